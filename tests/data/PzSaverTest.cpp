/*
 * Checks the save cipher, the file store built on it and the typed record layer on top. The cipher
 * cases hold Encrypt and TryDecrypt against a file made by other means, against damaged input and,
 * where the openssl command is available, against that command in both directions. The file cases
 * share a fixture that points the process-wide settings and data folder at a temporary directory;
 * they follow text through SaveJson to disk and back through LoadJson, and watch the dirty flag,
 * which a successful save clears and a failed one leaves set. The record cases pass a small struct
 * through the same files as JSON.
 */
#include "data/PzSaver.h"
#include "data/PzSaverRecord.h"
#include "engine/core/Application.h"
#include "engine/core/Settings.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sys/resource.h>

using Pz::PzSaver;
using Pz::PzSaverRecord;

namespace {

// KNOWN_FILE was made with this phrase, so changing one means making the other again.
constexpr const char* PASS = "TestPhrase";

// Written with the openssl command line, not with our code: IV 0102030405060708,
// key = PBKDF2-HMAC-SHA1("TestPhrase", IV, 5)[0..8) = 37be7e7e6180b0b4.
constexpr const char* KNOWN_FILE = "AQIDBAUGBwiOq/kH7qc9wtcuvDMxh+bjUTP+I66W9faIGi88oi6Kvg==";
// 28 bytes, padded to 32; with the 8-byte IV in front the file holds 40 bytes, or 56 Base64
// characters ending in "==".
constexpr const char* KNOWN_TEXT = R"({"m_level":7,"m_name":"Ann"})";

std::string Decoded(const std::string& cipher)
{
    // Starts non-empty, so that a TryDecrypt that reports success without writing the text is
    // caught.
    std::string plain = "left over";
    EXPECT_TRUE(PzSaver::TryDecrypt(cipher, PASS, plain)) << cipher;
    return plain;
}

// Flips one bit of the byte at `index` of the decoded data, re-encoding by hand so
// that only that byte changes.
std::string FlipDecodedByte(std::string base64, size_t index)
{
    // Each group of 4 characters holds 3 bytes; flip the low bit of the byte's last
    // 6-bit digit inside its group.
    static const std::string ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Byte 39 is in group 13 at position 0, so its low bits sit in character 53 with shift 4. In
    // KNOWN_FILE that turns the final "vg==" into "vw==".
    const size_t group = index / 3;
    const size_t inGroup = index % 3;
    const size_t charIndex = group * 4 + inGroup + 1; // the digit holding the byte's low bits
    const size_t shift = (2 - inGroup) * 2;           // where those bits sit in that digit
    const size_t v = ALPHABET.find(base64[charIndex]);
    // Flipping one bit of a 6-bit value stays within 0..63, so the result is still valid Base64
    // and the failure must come from the cipher. index has to name a real data byte, since "=" is
    // not in ALPHABET.
    base64[charIndex] = ALPHABET[v ^ (size_t(1) << shift)];
    return base64;
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces any earlier content. The stream closes on return, so a command started next sees the
// whole file.
void WriteAll(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Counts the direct entries of the folder, which exposes a leftover temporary file as well as a
// missing save.
size_t FileCount(const std::string& folder)
{
    size_t n = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder))
        ++n;
    return n;
}

// ---- Encrypt and TryDecrypt ----

TEST(PzSaverCipher, KnownFileFromAnIndependentCipherDeciphers)
{
    EXPECT_EQ(Decoded(KNOWN_FILE), KNOWN_TEXT);
}

TEST(PzSaverCipher, RoundTripsTextsOfEveryBlockShape)
{
    // Whole-block texts gain a padding block; 24, 32 and 40 encoded bytes end the Base64
    // text with no "=", one and two.
    const std::vector<std::string> texts = {
        "", "a", "1234567", "12345678", "123456789", "12345678901234567890", R"({"name":"Ünïcödé ✓ 🎮"})",
        std::string(10 * 1024, 'x'),
    };
    for (const auto& text : texts) {
        const auto cipher = PzSaver::Encrypt(text, PASS);
        ASSERT_TRUE(cipher) << text.size();
        EXPECT_EQ(Decoded(*cipher), text);
        // One ASCII line of standard Base64: IV plus whole blocks, padding always added.
        EXPECT_EQ(cipher->find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        // Four characters stand for three bytes, less one byte for each "=": 56 characters with
        // two "=" give 42 - 2 = 40.
        const size_t bytes = cipher->size() / 4 * 3 - std::count(cipher->begin(), cipher->end(), '=');
        // Text that fills its blocks still gains one: 8 bytes give 8 + (1 + 1) * 8 = 24, and the
        // empty text gives 16.
        EXPECT_EQ(bytes, 8 + (text.size() / 8 + 1) * 8) << text.size();
    }
}

TEST(PzSaverCipher, TwoEncodesOfTheSameTextDifferAndBothDecipher)
{
    const auto a = PzSaver::Encrypt(KNOWN_TEXT, PASS);
    const auto b = PzSaver::Encrypt(KNOWN_TEXT, PASS);
    ASSERT_TRUE(a && b);
    EXPECT_NE(*a, *b);
    // Eleven characters carry 66 bits, the smallest number that takes in the 64 bits of the IV.
    EXPECT_NE(a->substr(0, 11), b->substr(0, 11)); // the IV (first 8 bytes) differs
    EXPECT_EQ(Decoded(*a), KNOWN_TEXT);
    EXPECT_EQ(Decoded(*b), KNOWN_TEXT);
}

TEST(PzSaverCipher, AbsentArgumentsAreReportedByName)
{
    struct Case {
        std::optional<std::string_view> text;
        std::optional<std::string_view> password;
        const char* message;
    };
    // An empty password counts as absent, whereas an empty text is valid input. With both missing,
    // the text is the one reported.
    const Case cases[] = {
        {std::nullopt, PASS, "PlainText NULL"},
        {"text", std::nullopt, "password NULL"},
        {"text", "", "password NULL"},
        {std::nullopt, std::nullopt, "PlainText NULL"},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so that a message from an earlier one cannot satisfy the
        // check.
        datatest::LogCapture log;
        EXPECT_FALSE(PzSaver::Encrypt(c.text, c.password));
        EXPECT_TRUE(log.Contains(c.message)) << log.All();
    }
}

TEST(PzSaverCipher, RefusesTextThatIsNotUtf8)
{
    datatest::LogCapture log;
    EXPECT_FALSE(PzSaver::Encrypt(std::string_view("\xff\xfe", 2), PASS));
    EXPECT_FALSE(PzSaver::Encrypt(std::string_view("\xed\xa0\x80", 3), PASS)); // a lone surrogate
    // The length is given because a view of the bare literal would end at the NUL, after one byte.
    EXPECT_TRUE(PzSaver::Encrypt(std::string_view("a\0b", 3), PASS));          // NUL is valid UTF-8
}

TEST(PzSaverCipher, WhatDoesNotDecipherGivesFalseAndAnEmptyText)
{
    const std::string known = KNOWN_FILE;
    // Cutting the "==" leaves 54 characters, which is not a multiple of 4.
    const std::string noPadding = known.substr(0, known.size() - 2);
    struct Case {
        const char* what;
        std::string cipher;
        std::string password;
    };
    // The partial block case decodes to 15 bytes, the IV and 7 more. The IV is also the salt of
    // the key, so an altered IV byte yields another key and spoils the whole text, where plain CBC
    // would change just one bit of the first block. Byte 39 is the last cipher byte (8 + 32 - 1).
    const Case cases[] = {
        {"empty cipher text", "", PASS},
        {"empty pass phrase", known, ""},
        {"other pass phrase", known, "OtherPhrase"},
        {"pass phrase in other case", known, "testphrase"},
        {"bad Base64 character", "AQIDBAUG*wiOq/kH7qc9wtcuvDMxh+bjUTP+I66W9faIGi88oi6Kvg==", PASS},
        {"Base64 without its padding", noPadding, PASS},
        {"Base64 with data after the padding", known + "AAAA", PASS},
        {"IV only", "AQIDBAUGBwg=", PASS},
        {"IV and a partial block", "AQIDBAUGBwiOq/kH7qc9", PASS},
        {"altered IV byte 0", FlipDecodedByte(known, 0), PASS},
        {"altered IV byte 7", FlipDecodedByte(known, 7), PASS},
        {"bad pad (last cipher byte)", FlipDecodedByte(known, 39), PASS},
    };
    for (const auto& c : cases) {
        datatest::LogCapture log;
        // A failed call has to empty the output, not leave the old content for a caller who
        // ignores the return value.
        std::string plain = "left over";
        EXPECT_FALSE(PzSaver::TryDecrypt(c.cipher, c.password, plain)) << c.what;
        EXPECT_EQ(plain, "") << c.what;
        EXPECT_FALSE(log.Contains(PASS)) << c.what << ": " << log.All();
    }
}

TEST(PzSaverCipher, ToleratesAFinalLineBreak)
{
    // A trailing CR LF is accepted, although further data after the padding is refused.
    EXPECT_EQ(Decoded(std::string(KNOWN_FILE) + "\r\n"), KNOWN_TEXT);
}

// The provider is loaded once per process, so this runs in a fresh one.
TEST(PzSaverCipherDeathTest, AMissingLegacyProviderIsAClearError)
{
    // The threadsafe style starts the test program anew for the child. A plain fork would inherit
    // a provider that an earlier test had already loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 when both calls failed and the log names the
    // provider. The changed environment variable ends with the child.
    EXPECT_EXIT(
        {
            ::setenv("OPENSSL_MODULES", "/nonexistent-openssl-modules", 1);
            datatest::LogCapture log;
            std::string plain;
            const bool failed = !PzSaver::Encrypt("text", PASS) && !PzSaver::TryDecrypt(KNOWN_FILE, PASS, plain);
            std::exit(failed && log.Contains("legacy provider") ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- against the openssl command line ----

std::string Shell(const std::string& command, int* status = nullptr)
{
    std::string out;
    FILE* pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
    if (!pipe) {
        if (status)
            *status = -1;
        return out;
    }
    char buf[4096];
    size_t n = 0;
    // Reads by count, so NUL bytes in cipher output survive, and reads to the end before pclose
    // waits for the command.
    while ((n = std::fread(buf, 1, sizeof buf, pipe)) > 0)
        out.append(buf, n);
    const int rc = ::pclose(pipe);
    if (status)
        *status = rc;
    return out;
}

bool HaveOpenSslWithDes()
{
    int status = 0;
    // A shell that cannot find openssl also returns a non-zero status, so one check covers a
    // missing command and a missing provider.
    Shell("openssl list -providers -provider legacy -provider default", &status);
    return status == 0;
}

std::string Hex(const std::string& bytes)
{
    static const char* const DIGITS = "0123456789abcdef";
    std::string hex;
    // unsigned char matters: a byte such as 0x8e in a signed char would be negative and index
    // outside DIGITS. Here it gives "8" and "e".
    for (const unsigned char c : bytes) {
        hex += DIGITS[c >> 4];
        hex += DIGITS[c & 15];
    }
    return hex;
}

std::string KeyFromCli(const std::string& ivHex)
{
    // The IV doubles as the salt. These parameters must match the ones PzSaver uses: SHA1, 5
    // rounds, 8 bytes of key. PASS is not quoted for the shell.
    std::string key = Shell(std::string("openssl kdf -keylen 8 -kdfopt digest:SHA1 -kdfopt pass:") + PASS +
                          " -kdfopt hexsalt:" + ivHex + " -kdfopt iter:5 PBKDF2");
    // The command prints hex pairs with colons and a line break, while the -K option wants bare
    // digits.
    std::erase_if(key, [](char c) { return c == ':' || c == '\n' || c == '\r'; });
    return key;
}

class PzSaverOpenSslCli : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skips on a machine without a suitable openssl, where these cases could prove nothing.
        if (!HaveOpenSslWithDes())
            GTEST_SKIP() << "no openssl command with the legacy provider";
    }
    datatest::TempDir m_dir;
};

TEST_F(PzSaverOpenSslCli, ReadsAFileTheCommandLineWrote)
{
    std::random_device rd;
    std::string iv(8, '\0');
    for (auto& c : iv)
        c = static_cast<char>(rd() & 0xFF);
    const std::string key = KeyFromCli(Hex(iv));
    // 8 key bytes are 16 hex digits. A failed command yields an empty string and stops here,
    // before a wrong key can blur the result.
    ASSERT_EQ(key.size(), 16u);

    const std::string text = R"({"m_best":1234,"m_title":"Bottle Kicker ✓","m_list":[1,2,3]})";
    WriteAll(m_dir.File("plain"), text);
    int status = 0;
    // With -K and -iv given, openssl derives no key and writes no header of its own, so the output
    // is bare cipher blocks.
    Shell("openssl enc -des-cbc -provider legacy -provider default -K " + key + " -iv " + Hex(iv) + " -in " +
            m_dir.File("plain") + " -out " + m_dir.File("cipher"),
        &status);
    ASSERT_EQ(status, 0);
    // The save format expects the IV in front of the cipher blocks, and openssl enc does not put
    // it there.
    WriteAll(m_dir.File("blob"), iv + ReadAll(m_dir.File("cipher")));
    // -A keeps the Base64 on a single line.
    const std::string file = Shell("openssl base64 -A -in " + m_dir.File("blob"));
    ASSERT_FALSE(file.empty());

    EXPECT_EQ(Decoded(file), text);

    // The same file through the store.
    eng::Settings::Set(PzSaver::PASSWORD_SETTING, PASS);
    eng::Application::persistentDataPath = m_dir.Path();
    // The extension follows the base name directly, so "_cli" below finds this file.
    WriteAll(m_dir.File("pz_savedata_cli"), file);
    EXPECT_EQ(PzSaver::LoadJson("_cli"), text);
}

TEST_F(PzSaverOpenSslCli, TheCommandLineReadsWhatWeWrite)
{
    const std::string text = R"({"m_diamonds":250})";
    const auto cipher = PzSaver::Encrypt(text, PASS);
    ASSERT_TRUE(cipher);
    WriteAll(m_dir.File("file"), *cipher);
    WriteAll(m_dir.File("blob"), Shell("openssl base64 -d -A -in " + m_dir.File("file")));
    const std::string blob = ReadAll(m_dir.File("blob"));
    ASSERT_GT(blob.size(), 8u);
    // The first 8 bytes serve twice, as the IV and as the salt for the key.
    const std::string ivHex = Hex(blob.substr(0, 8));
    WriteAll(m_dir.File("cipher"), blob.substr(8));
    int status = 0;
    const std::string plain = Shell("openssl enc -d -des-cbc -provider legacy -provider default -K " +
                                      KeyFromCli(ivHex) + " -iv " + ivHex + " -in " + m_dir.File("cipher"),
                                  &status);
    EXPECT_EQ(status, 0);
    // openssl checks and strips the padding itself, so equal text also confirms that Encrypt pads
    // in the standard way.
    EXPECT_EQ(plain, text);
}

// ---- files ----

class PzSaverFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(m_dir.Path().empty());
        // Settings belong to the whole process; clearing them first removes what an earlier test
        // left.
        eng::Settings::Clear();
        eng::Settings::Set(PzSaver::PASSWORD_SETTING, PASS);
        eng::Application::persistentDataPath = m_dir.Path();
        // The flag is shared by the whole process too. It starts raised so that a test can see
        // whether a save lowers it.
        PzSaver::SetDirty(true);
    }
    // Later tests must not go on using this test's temporary folder.
    void TearDown() override { eng::Application::persistentDataPath = "."; }

    datatest::TempDir m_dir;
};

TEST_F(PzSaverFiles, SaveThenLoadRoundTripsAndClearsTheDirtyFlag)
{
    EXPECT_TRUE(PzSaver::IsDirty());
    EXPECT_FALSE(PzSaver::IsExists());
    ASSERT_TRUE(PzSaver::SaveJson(KNOWN_TEXT));
    EXPECT_FALSE(PzSaver::IsDirty());
    EXPECT_TRUE(PzSaver::IsExists());
    EXPECT_EQ(PzSaver::LoadJson(), KNOWN_TEXT);

    const std::string file = ReadAll(m_dir.File("pz_savedata"));
    // The writer adds no line break, although the reader accepts one at the end.
    EXPECT_EQ(file.find('\n'), std::string::npos);
    EXPECT_EQ(Decoded(file), KNOWN_TEXT);
    EXPECT_EQ(FileCount(m_dir.Path()), 1u); // no temporary file left behind
}

TEST_F(PzSaverFiles, EmptyAndNullExtensionsNameTheSameFile)
{
    ASSERT_TRUE(PzSaver::SaveJson(R"({"a":1})", ""));
    // A default string_view has a null data pointer and "" has not; both have length 0 and must
    // mean the bare file name.
    EXPECT_EQ(PzSaver::LoadJson(std::string_view{}), R"({"a":1})");
    EXPECT_EQ(PzSaver::LoadJson(""), R"({"a":1})");
    EXPECT_EQ(PzSaver::GetFilePath(""), m_dir.File("pz_savedata"));
    EXPECT_EQ(PzSaver::GetFilePath(std::string_view{}), m_dir.File("pz_savedata"));
}

TEST_F(PzSaverFiles, TheExtensionIsAppendedWithoutASeparator)
{
    ASSERT_TRUE(PzSaver::SaveJson(R"({"slot":2})", "_2"));
    EXPECT_TRUE(std::filesystem::exists(m_dir.File("pz_savedata_2")));
    // Saving under an extension leaves the default slot untouched.
    EXPECT_FALSE(PzSaver::IsExists());
    EXPECT_TRUE(PzSaver::IsExists("_2"));
    EXPECT_EQ(PzSaver::LoadJson("_2"), R"({"slot":2})");
}

TEST_F(PzSaverFiles, AnExtensionThatLeavesTheFolderIsRefused)
{
    datatest::LogCapture log;
    EXPECT_FALSE(PzSaver::SaveJson("{}", "/../escape"));
    EXPECT_FALSE(PzSaver::LoadJson("/../escape"));
    EXPECT_FALSE(PzSaver::IsExists("/../escape"));
    EXPECT_TRUE(log.Contains("path separator"));
    // A refused save changed nothing on disk, so the data still counts as unsaved.
    EXPECT_TRUE(PzSaver::IsDirty());
}

TEST_F(PzSaverFiles, AMissingFileLoadsAsNone)
{
    datatest::LogCapture log;
    EXPECT_FALSE(PzSaver::LoadJson());
    EXPECT_TRUE(log.Contains("First load game m_data!"));
}

TEST_F(PzSaverFiles, AFileThatDoesNotDecipherLoadsAsNoneAndStays)
{
    // In turn: no valid Base64, a changed IV byte, and an empty file.
    const std::vector<std::string> damaged = {
        "not a save file",
        FlipDecodedByte(KNOWN_FILE, 3),
        "",
    };
    for (const auto& text : damaged) {
        WriteAll(m_dir.File("pz_savedata"), text);
        EXPECT_FALSE(PzSaver::LoadJson()) << text;
        EXPECT_EQ(ReadAll(m_dir.File("pz_savedata")), text);
    }
}

TEST_F(PzSaverFiles, AnotherPassPhraseReadsNothing)
{
    WriteAll(m_dir.File("pz_savedata"), KNOWN_FILE);
    // Shows that the file is good, so the failure after the change of phrase has just one cause.
    // It also shows that the setting is read again at each load.
    EXPECT_EQ(PzSaver::LoadJson(), KNOWN_TEXT);
    eng::Settings::Set(PzSaver::PASSWORD_SETTING, "OtherPhrase");
    datatest::LogCapture log;
    EXPECT_FALSE(PzSaver::LoadJson());
    EXPECT_FALSE(log.Contains("OtherPhrase")) << log.All();
}

TEST_F(PzSaverFiles, NoPassPhraseSavesAndLoadsNothingAndKeepsTheOldFile)
{
    ASSERT_TRUE(PzSaver::SaveJson(KNOWN_TEXT));
    // The save above lowered the flag; it goes up again so that the failed save can be seen to
    // leave it alone.
    PzSaver::SetDirty(true);
    eng::Settings::Set(PzSaver::PASSWORD_SETTING, "");
    datatest::LogCapture log;
    EXPECT_FALSE(PzSaver::SaveJson(R"({"new":1})"));
    EXPECT_TRUE(PzSaver::IsDirty());
    EXPECT_FALSE(PzSaver::LoadJson());
    EXPECT_TRUE(log.Contains("password NULL"));
    // With the phrase back, the old text loads, so the refused save did not touch the file.
    eng::Settings::Set(PzSaver::PASSWORD_SETTING, PASS);
    EXPECT_EQ(PzSaver::LoadJson(), KNOWN_TEXT);
}

TEST_F(PzSaverFiles, AFailedWriteKeepsTheOldFileWhole)
{
    ASSERT_TRUE(PzSaver::SaveJson(KNOWN_TEXT));
    const std::string before = ReadAll(m_dir.File("pz_savedata"));
    PzSaver::SetDirty(true);

    // Let the write run out of room part way through (as on a full disk).
    struct rlimit old {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Writing past the limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
    // the write fail with an error that SaveJson can report.
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // The text of 4106 bytes becomes 5496 Base64 characters, far over 64. Lowering just the soft
    // limit lets the test raise it again without privileges.
    small.rlim_cur = 64;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool saved = true;
    {
        datatest::LogCapture log;
        saved = PzSaver::SaveJson("{\"big\":\"" + std::string(4096, 'x') + "\"}");
        EXPECT_TRUE(log.Contains("cannot write")) << log.All();
    }
    ::setrlimit(RLIMIT_FSIZE, &old);
    // The limit and the handler affect the whole process, so both go back before the remaining
    // checks, which may write output themselves.
    std::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(saved);
    EXPECT_TRUE(PzSaver::IsDirty());
    // The old file must match byte for byte, not merely decipher.
    EXPECT_EQ(ReadAll(m_dir.File("pz_savedata")), before);
    // The partly written temporary file has to be gone as well.
    EXPECT_EQ(FileCount(m_dir.Path()), 1u);
    EXPECT_EQ(PzSaver::LoadJson(), KNOWN_TEXT);
}

TEST_F(PzSaverFiles, AMissingFolderIsAnErrorNotACrash)
{
    // SaveJson does not create missing folders; it reports the error.
    eng::Application::persistentDataPath = m_dir.File("no/such/folder");
    datatest::LogCapture log;
    EXPECT_FALSE(PzSaver::SaveJson("{}"));
    EXPECT_TRUE(log.Contains("cannot create a temporary file"));
    // An empty path is a separate case with its own message, not a reference to the current
    // directory.
    eng::Application::persistentDataPath = "";
    EXPECT_FALSE(PzSaver::SaveJson("{}"));
    EXPECT_FALSE(PzSaver::LoadJson());
    EXPECT_TRUE(log.Contains("no data folder"));
}

TEST_F(PzSaverFiles, GetStringDataDoesNotTouchTheFolder)
{
    // Yields the same encoded text a save would write, but in memory.
    const auto text = PzSaver::GetStringDataJson(KNOWN_TEXT);
    ASSERT_TRUE(text);
    EXPECT_EQ(Decoded(*text), KNOWN_TEXT);
    EXPECT_EQ(FileCount(m_dir.Path()), 0u);
}

// ---- typed records ----

struct Progress {
    int m_level = 0;
    std::string m_name;
    std::vector<int> m_owned;
    bool operator==(const Progress&) const = default;
};
// The member names become the JSON keys. Reading requires each listed key, so adding a member here
// makes older texts without it fail to load.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Progress, m_level, m_name, m_owned)

TEST_F(PzSaverFiles, RecordsRoundTripByFieldName)
{
    const Progress p{12, "Zoë", {0, 1, 5}};
    ASSERT_TRUE(PzSaverRecord::Save(p, "_rec"));
    EXPECT_EQ(PzSaverRecord::Load<Progress>("_rec"), p);

    const auto text = PzSaverRecord::GetStringData(p);
    ASSERT_TRUE(text);
    // Looks at the raw JSON, because a round trip alone would also pass with other key names.
    const auto json = nlohmann::json::parse(Decoded(*text));
    EXPECT_EQ(json.at("m_level"), 12);
    EXPECT_EQ(json.at("m_name"), "Zoë");
}

TEST_F(PzSaverFiles, ARecordReadsTheKnownFile)
{
    WriteAll(m_dir.File("pz_savedata"), KNOWN_FILE);
    // The known text has no m_owned, so loading it as Progress would fail; it is parsed as plain
    // JSON instead.
    const auto text = PzSaver::LoadJson();
    ASSERT_TRUE(text);
    const auto json = nlohmann::json::parse(*text);
    EXPECT_EQ(json.at("m_level"), 7);
    EXPECT_EQ(json.at("m_name"), "Ann");
}

TEST_F(PzSaverFiles, ATextThatDoesNotFitTheRecordIsNoneWithTheParserError)
{
    // In turn: a member of the wrong type, missing members, an array instead of an object, and
    // text that is no JSON.
    const std::vector<std::string> texts = {
        R"({"m_level":"seven","m_name":"x","m_owned":[]})",
        R"({"m_level":1})",
        R"([1,2,3])",
        R"(not json)",
    };
    for (const auto& t : texts) {
        // SaveJson does not check that the text is JSON, so even the last case is stored and the
        // failure arises on loading.
        ASSERT_TRUE(PzSaver::SaveJson(t));
        std::string error;
        datatest::LogCapture log;
        // The empty extension names the default file, the one SaveJson just wrote.
        EXPECT_FALSE(PzSaverRecord::Load<Progress>({}, &error)) << t;
        EXPECT_FALSE(error.empty()) << t;
        EXPECT_TRUE(log.Contains("does not parse")) << t;
    }
}

} // namespace

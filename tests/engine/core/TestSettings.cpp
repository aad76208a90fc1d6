#include "engine/core/Log.h"
#include "engine/core/Settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using eng::Log;
using eng::LogLevel;
using eng::Settings;

namespace {

// Keeps a temporary folder, the names of the variables it has set and the lines logged during one
// test, so that TearDown can undo what reaches beyond the test object.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Settings::Clear();
        std::string pattern = (fs::temp_directory_path() / "vantrel-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        // The sink writes into m_log of this fixture, so TearDown removes it before anything else;
        // a later log line would otherwise reach a destroyed object.
        Log::SetSink([this](LogLevel level, std::string_view line) { m_log.push_back({level, std::string(line)}); });
    }
    void TearDown() override
    {
        Log::SetSink(nullptr);
        // Variables outlive the test in this process and could override the file values of the
        // next one.
        for (const std::string& name : m_env)
            unsetenv(name.c_str());
        Settings::Clear();
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }

    std::string File(const std::string& name, const std::string& text)
    {
        const std::string path = (m_dir / name).string();
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is handed to LoadFile.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void SetEnv(const std::string& name, const std::string& value)
    {
        // The 1 lets setenv replace a value that is already there.
        setenv(name.c_str(), value.c_str(), 1);
        m_env.push_back(name);
    }
    std::vector<std::string> Lines(LogLevel level) const
    {
        std::vector<std::string> lines;
        for (const auto& [l, line] : m_log)
            if (l == level)
                lines.push_back(line);
        return lines;
    }
    // Joins the lines of all levels, so that a search for a secret covers everything logged and
    // not just the errors.
    std::string AllLog() const
    {
        std::string all;
        for (const auto& entry : m_log)
            all += entry.second + "\n";
        return all;
    }

    fs::path m_dir;
    std::vector<std::string> m_env;
    std::vector<std::pair<LogLevel, std::string>> m_log;
};

TEST_F(SettingsTest, NestedObjectsFlattenToDottedKeysHoldingText)
{
    // The values cover each JSON type the store turns into text. 4000000000 does not fit a 32-bit
    // int and must still come out digit for digit.
    ASSERT_TRUE(Settings::LoadFile(File("s.json", R"({
        "secret_keys": ["ads.account"],
        "game": {"start_scene": "FirstScene", "target_frame_rate": 60, "nested": {"deep": {"value": "d"}}},
        "ads": {"account": "acct-1", "empty": {}},
        "log": {"enabled": true, "verbose": false},
        "ratio": 0.25,
        "big": 4000000000,
        "negative": -3,
        "dotted.key": "x",
        "nothing": null
    })")));
    EXPECT_EQ(Settings::GetString("game.start_scene"), "FirstScene");
    EXPECT_EQ(Settings::GetString("game.target_frame_rate"), "60");
    EXPECT_EQ(Settings::GetString("game.nested.deep.value"), "d");
    EXPECT_EQ(Settings::GetString("log.enabled"), "true");
    EXPECT_EQ(Settings::GetString("log.verbose"), "false");
    EXPECT_EQ(Settings::GetString("ratio"), "0.25");
    EXPECT_EQ(Settings::GetString("big"), "4000000000");
    EXPECT_EQ(Settings::GetString("negative"), "-3");
    // A dot inside a JSON name gives the same kind of key as nesting does, so both spellings share
    // one namespace.
    EXPECT_EQ(Settings::GetString("dotted.key"), "x");
    EXPECT_FALSE(Settings::Has("nothing"));
    // Only leaves become settings: an object has no value of its own, and an empty one leaves no
    // trace.
    EXPECT_FALSE(Settings::Has("game"));
    EXPECT_FALSE(Settings::Has("ads.empty"));
    EXPECT_FALSE(Settings::Has("secret_keys")) << "the secret list is not a setting";
    EXPECT_TRUE(Settings::IsSecret("ads.account"));
    EXPECT_EQ(Settings::GetString("missing", "fallback"), "fallback");

    // A later file wins key by key; null removes.
    ASSERT_TRUE(Settings::LoadFile(File("t.json", R"({"game": {"start_scene": "Other"}, "ratio": null})")));
    EXPECT_EQ(Settings::GetString("game.start_scene"), "Other");
    // The second file has a game object without this key. Objects are merged key by key, so the
    // earlier 60 stays.
    EXPECT_EQ(Settings::GetInt("game.target_frame_rate"), 60);
    EXPECT_FALSE(Settings::Has("ratio"));
}

TEST_F(SettingsTest, FileIsBelowEnvironmentIsBelowOverridesInAnyCallOrder)
{
    SetEnv("VANTREL_SET_SAVE_PASSPHRASE", "from-env");
    SetEnv("VANTREL_SET_GAME_START_SCENE", "EnvScene");
    // No file mentions this key, so it shows that a variable can supply a setting by itself.
    SetEnv("VANTREL_SET_HOSTS_NOT_IN_FILE", "https://env.invalid/");
    EXPECT_EQ(Settings::EnvironmentName("save.passphrase"), "VANTREL_SET_SAVE_PASSPHRASE");
    // Dot, hyphen and underscore all come out as an underscore, so a variable's name alone does
    // not tell which key it stands for.
    EXPECT_EQ(Settings::EnvironmentName("ads.app-open_unit"), "VANTREL_SET_ADS_APP_OPEN_UNIT");

    // Overrides and environment first, the file last: precedence must not change.
    ASSERT_TRUE(Settings::ApplyOverride("save.passphrase=from-command-line"));
    Settings::ApplyEnvironment();
    const std::string file = File("s.json", R"({"save": {"passphrase": "from-file"},
        "game": {"start_scene": "FileScene", "package_id": "com.file"}})");
    ASSERT_TRUE(Settings::LoadFile(file));
    EXPECT_EQ(Settings::GetString("save.passphrase"), "from-command-line");
    EXPECT_EQ(Settings::GetString("game.start_scene"), "EnvScene");
    EXPECT_EQ(Settings::GetString("game.package_id"), "com.file");
    EXPECT_EQ(Settings::GetString("hosts.not_in_file"), "https://env.invalid/");
    EXPECT_TRUE(Settings::Has("hosts.not_in_file"));

    // A fresh snapshot of the environment drops what is no longer set.
    unsetenv("VANTREL_SET_GAME_START_SCENE");
    Settings::ApplyEnvironment();
    // The file's value was kept beneath the environment's and shows again once that is gone.
    EXPECT_EQ(Settings::GetString("game.start_scene"), "FileScene");
    Settings::Set("game.start_scene", "CodeScene");
    // Loading the file again must not displace a value set from code, which ranks with the
    // overrides.
    ASSERT_TRUE(Settings::LoadFile(file));
    EXPECT_EQ(Settings::GetString("game.start_scene"), "CodeScene");
}

TEST_F(SettingsTest, OverrideMustBeKeyEqualsValue)
{
    // The text is split at the first equals sign, so the address keeps its ?x=1. An empty value is
    // accepted but an empty key is not, nor is a key with a space.
    const struct {
        const char* text;
        bool accepted;
        const char* key;
        const char* value;
    } CASES[] = {
        {"game.start_scene=Menu", true, "game.start_scene", "Menu"},
        {"hosts.cross_promo=https://a.invalid/?x=1", true, "hosts.cross_promo", "https://a.invalid/?x=1"},
        {"log.enabled=", true, "log.enabled", ""},
        {"", false, nullptr, nullptr},
        {"game.start_scene", false, nullptr, nullptr},
        {"=orphan-value", false, nullptr, nullptr},
        {"with space=1", false, nullptr, nullptr},
    };
    for (const auto& c : CASES) {
        // Starting each case with an empty log makes the count of one error below belong to that
        // case.
        m_log.clear();
        EXPECT_EQ(Settings::ApplyOverride(c.text), c.accepted) << c.text;
        if (c.accepted) {
            // The default "unset" separates an empty value that was stored from a key that is
            // missing.
            EXPECT_EQ(Settings::GetString(c.key, "unset"), c.value) << c.text;
        } else {
            ASSERT_EQ(Lines(LogLevel::Error).size(), 1u) << c.text;
            EXPECT_NE(Lines(LogLevel::Error)[0].find("KEY=VALUE"), std::string::npos);
            // The rejected text may hold a secret typed without its key, so the message gives the
            // expected form only.
            EXPECT_EQ(AllLog().find("orphan-value"), std::string::npos) << "a value is never echoed";
        }
    }
}

TEST_F(SettingsTest, BadFileIsReportedWithItsNameAndChangesNothing)
{
    // Gives the setting a known value that the bad files below must leave alone.
    ASSERT_TRUE(Settings::LoadFile(File("good.json", R"({"game": {"start_scene": "FirstScene"}})")));
    const struct {
        const char* name;
        const char* text;
        const char* reason;
    } CASES[] = {
        {"syntax.json", "{\"game\": {\"start_scene\": \"Broken\",}", "invalid JSON"},
        {"array.json", "[1, 2]", "not a JSON object"},
        {"list.json", R"({"game": {"start_scene": "Broken", "levels": [1, 2]}})", "game.levels"},
        {"twice.json", R"({"game": {"start_scene": "Broken"}, "game.start_scene": "Again"})", "twice"},
        {"secrets.json", R"({"secret_keys": "save.passphrase", "game": {"start_scene": "Broken"}})", "secret_keys"},
    };
    for (const auto& c : CASES) {
        m_log.clear();
        const std::string path = File(c.name, c.text);
        EXPECT_FALSE(Settings::LoadFile(path)) << c.name;
        ASSERT_EQ(Lines(LogLevel::Error).size(), 1u) << c.name;
        const std::string line = Lines(LogLevel::Error)[0];
        EXPECT_NE(line.find(path), std::string::npos) << line;
        // The reason points at the cause: for a list it is the full dotted key, game.levels.
        EXPECT_NE(line.find(c.reason), std::string::npos) << line;
        EXPECT_EQ(Settings::GetString("game.start_scene"), "FirstScene") << c.name;
    }
    m_log.clear();
    const std::string missing = (m_dir / "missing.json").string();
    EXPECT_FALSE(Settings::LoadFile(missing));
    ASSERT_EQ(Lines(LogLevel::Error).size(), 1u);
    EXPECT_NE(Lines(LogLevel::Error)[0].find(missing), std::string::npos);
}

TEST_F(SettingsTest, ParseErrorNeverQuotesTheFileText)
{
    // The parser stops inside the unterminated secret; its own message would quote it.
    const std::string path = File("s.json", "{\"save\": {\"passphrase\": \"Xq9-secret-words\n");
    EXPECT_FALSE(Settings::LoadFile(path));
    // The position in the file is reported in place of the text, so the error can still be found.
    const std::string log = AllLog();
    EXPECT_NE(log.find(path), std::string::npos);
    EXPECT_NE(log.find("line"), std::string::npos) << log;
    EXPECT_EQ(log.find("Xq9"), std::string::npos) << log;
}

TEST_F(SettingsTest, TypedReads)
{
    // A whole number may be written as 60.0 or 1e3 and still read as an int, but 0.25 may not.
    // 2147483648 is one past the largest int, so it gives the int default while the float holds it
    // exactly. For bool the default is true, so only the rows with false prove that the text was
    // understood.
    const struct {
        const char* text;
        int asInt;
        float asFloat;
        bool asBool;
    } CASES[] = {
        // Read with the defaults -1, -1.5 and true: a default in a column means "does not parse".
        {"60", 60, 60.0f, true},
        {" 42 ", 42, 42.0f, true},
        {"+7", 7, 7.0f, true},
        {"-3", -3, -3.0f, true},
        {"60.0", 60, 60.0f, true},
        {"0.25", -1, 0.25f, true},
        {"1e3", 1000, 1000.0f, true},
        {"2147483648", -1, 2147483648.0f, true},
        {"1", 1, 1.0f, true},
        {"0", 0, 0.0f, false},
        {"true", -1, -1.5f, true},
        {"FALSE", -1, -1.5f, false},
        {"yes", -1, -1.5f, true},
        {"No", -1, -1.5f, false},
        {"off", -1, -1.5f, false},
        {"0x10", -1, -1.5f, true},
        {"inf", -1, -1.5f, true},
        {"nan", -1, -1.5f, true},
        {"1e999", -1, -1.5f, true},
        {"12abc", -1, -1.5f, true},
        {"", -1, -1.5f, true},
    };
    for (const auto& c : CASES) {
        // One key serves all the cases, each Set replacing the value before it.
        Settings::Set("value", c.text);
        EXPECT_EQ(Settings::GetInt("value", -1), c.asInt) << '"' << c.text << '"';
        EXPECT_FLOAT_EQ(Settings::GetFloat("value", -1.5f), c.asFloat) << '"' << c.text << '"';
        EXPECT_EQ(Settings::GetBool("value", true), c.asBool) << '"' << c.text << '"';
    }
    EXPECT_EQ(Settings::GetInt("absent", 5), 5);
    EXPECT_FLOAT_EQ(Settings::GetFloat("absent", 0.5f), 0.5f);
    EXPECT_FALSE(Settings::GetBool("absent"));
}

TEST_F(SettingsTest, BadValueIsLoggedOnceAndSecretValuesNever)
{
    Settings::Set("game.target_frame_rate", "fast");
    EXPECT_EQ(Settings::GetInt("game.target_frame_rate", 60), 60);
    // The second read fails the same way and must add no second warning; a value read once per
    // frame would otherwise flood the log.
    EXPECT_EQ(Settings::GetInt("game.target_frame_rate", 60), 60);
    ASSERT_EQ(Lines(LogLevel::Warning).size(), 1u);
    EXPECT_NE(Lines(LogLevel::Warning)[0].find("game.target_frame_rate"), std::string::npos);
    EXPECT_NE(Lines(LogLevel::Warning)[0].find("fast"), std::string::npos);

    // A new value is a new chance to be wrong, and is reported again.
    Settings::Set("game.target_frame_rate", "faster");
    Settings::GetInt("game.target_frame_rate", 60);
    EXPECT_EQ(Lines(LogLevel::Warning).size(), 2u);

    // Two routes to secrecy are tested together: save.passphrase is secret by its name, clock.seed
    // only through the list in the file.
    ASSERT_TRUE(Settings::LoadFile(File("s.json", R"({"secret_keys": ["clock.seed"],
        "save": {"passphrase": "Zr81-not-a-number"}, "clock": {"seed": "Kq77-hidden"}})")));
    m_log.clear();
    EXPECT_EQ(Settings::GetInt("save.passphrase", 3), 3);
    EXPECT_FALSE(Settings::GetBool("clock.seed"));
    EXPECT_FLOAT_EQ(Settings::GetFloat("clock.seed", 1.0f), 1.0f);
    // Three reads failed but only two keys were involved. The warning is given once per key, even
    // when the second read asks for another type.
    ASSERT_EQ(Lines(LogLevel::Warning).size(), 2u) << AllLog();
    EXPECT_NE(AllLog().find("save.passphrase"), std::string::npos);
    // The warning still names the key and puts this mark where the value would stand.
    EXPECT_NE(AllLog().find("(secret)"), std::string::npos);
    EXPECT_EQ(AllLog().find("Zr81"), std::string::npos) << AllLog();
    EXPECT_EQ(AllLog().find("Kq77"), std::string::npos) << AllLog();
}

TEST_F(SettingsTest, SecretKeysByListOrByName)
{
    // No file is loaded yet, so these are recognised by name alone, and SAVE.PASSWD shows that
    // case does not matter.
    for (const char* key : {"save.passphrase", "account.password", "SAVE.PASSWD", "api.secret", "auth.token", "net.credentials", "private.key"})
        EXPECT_TRUE(Settings::IsSecret(key)) << key;
    // The name keyboard contains "key" but is not secret, unlike private.key above.
    for (const char* key : {"game.start_scene", "ads.banner_unit", "leaderboard.top_score", "hosts.cross_promo", "keyboard"})
        EXPECT_FALSE(Settings::IsSecret(key)) << key;
    ASSERT_TRUE(Settings::LoadFile(File("s.json", R"({"secret_keys": ["ads.test_device"]})")));
    EXPECT_TRUE(Settings::IsSecret("ads.test_device"));
    Settings::Clear();
    // Clear drops the list as well as the values, so one test's secrets do not carry over to the
    // next.
    EXPECT_FALSE(Settings::IsSecret("ads.test_device"));
}

TEST_F(SettingsTest, DefaultFileHoldsTheBuildSettings)
{
    ASSERT_TRUE(Settings::LoadDefault()) << AllLog();
    EXPECT_EQ(Settings::GetString("game.start_scene"), "FirstScene");
    EXPECT_EQ(Settings::GetString("game.package_id"), "com.vantrel.kickcaps");
    EXPECT_FALSE(Settings::GetString("game.store_link").empty());
    EXPECT_EQ(Settings::GetInt("game.target_frame_rate"), 60);
    EXPECT_GE(Settings::GetString("save.passphrase").size(), 16u);
    EXPECT_TRUE(Settings::IsSecret("save.passphrase"));
    EXPECT_EQ(Settings::GetString("leaderboard.top_score").size(), 18u);
    for (const char* key : {"ads.banner_unit", "ads.interstitial_unit", "ads.rewarded_unit", "ads.app_open_unit", "ads.test_device"})
        EXPECT_FALSE(Settings::GetString(key).empty()) << key;
    EXPECT_EQ(Settings::GetString("hosts.cross_promo"), "https://example.invalid/vantrel/");
    EXPECT_FALSE(Settings::GetBool("log.enabled")); // shipped without the debug output
    EXPECT_EQ(Settings::GetInt("clock.day_offset", -1), 0);
    EXPECT_TRUE(Lines(LogLevel::Warning).empty()) << AllLog();
}

} // namespace

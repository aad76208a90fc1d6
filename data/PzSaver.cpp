#include "data/PzSaver.h"
#include "data/PzSaverRecord.h"
#include "data/SaveCipher.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Settings.h"


#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Pz {
namespace {

using Bytes = std::vector<unsigned char>;
using Key = std::array<unsigned char, PzSaver::KEY_SIZE>;
using Iv = std::array<unsigned char, PzSaver::IV_SIZE>;

// The ciphers' lengths are int; a save record is never near this size.
constexpr size_t MAX_PLAIN_TEXT = size_t(1) << 30;

// Starts as true, so a run that has not saved yet counts as having unsaved data.
bool g_dirty = true;

void LogError(std::string_view operation, std::string_view detail)
{
    std::string line = "PzSaver: ";
    line.append(operation).append(": ").append(detail);
    eng::Log::Error(line);
}

// ---- Base64 (RFC 4648 standard alphabet, "=" padding) ----

constexpr char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

std::string Base64Encode(const Bytes& data)
{
    // The size is rounded up to whole groups of three bytes, each giving four characters: 4 bytes
    // need (4 + 2) / 3 * 4 = 8.
    std::string out((data.size() + 2) / 3 * 4, '=');
    char* o = out.data();
    size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        // Three bytes form 24 bits, which are cut into four 6-bit indexes. The bytes of "Man" give
        // 19, 22, 5 and 46, so "TWFu".
        const uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        *o++ = BASE64_ALPHABET[v >> 18 & 63];
        *o++ = BASE64_ALPHABET[v >> 12 & 63];
        *o++ = BASE64_ALPHABET[v >> 6 & 63];
        *o++ = BASE64_ALPHABET[v & 63];
    }
    const size_t rest = data.size() - i;
    if (rest > 0) { // the "=" already stand where the missing characters go
        // The missing bytes count as zero bits. A single byte 0x4D gives the indexes 19 and 16, so
        // the output is "TQ==".
        uint32_t v = uint32_t(data[i]) << 16;
        if (rest == 2)
            v |= uint32_t(data[i + 1]) << 8;
        *o++ = BASE64_ALPHABET[v >> 18 & 63];
        *o++ = BASE64_ALPHABET[v >> 12 & 63];
        if (rest == 2)
            *o = BASE64_ALPHABET[v >> 6 & 63];
    }
    return out;
}

// Character -> 6-bit value; -1 for anything outside the alphabet, -2 for white space.
struct Base64Table {
    int8_t value[256];
    constexpr Base64Table() : value()
    {
        for (int c = 0; c < 256; ++c)
            value[c] = -1;
        for (int k = 0; k < 64; ++k)
            value[static_cast<unsigned char>(BASE64_ALPHABET[k])] = static_cast<int8_t>(k);
        value[' '] = value['\t'] = value['\r'] = value['\n'] = -2;
    }
};

// Strict apart from white space, which is skipped: a file touched by an editor may have
// gained a final line break.
std::optional<Bytes> Base64Decode(std::string_view text)
{
    static constexpr Base64Table TABLE;
    // An upper bound: a full group of four characters yields three bytes, and the extra 3 cover
    // the rounding. The buffer is cut to the bytes written at the end.
    Bytes out(text.size() / 4 * 3 + 3);
    size_t o = 0;
    uint32_t quad = 0;
    int count = 0;   // characters in the current group of four
    int padding = 0; // "=" seen; only white space may follow the group they close
    for (const char ch : text) {
        // The cast keeps bytes above 127 from becoming negative indexes.
        const int v = TABLE.value[static_cast<unsigned char>(ch)];
        if (v >= 0 && padding == 0) {
            quad = quad << 6 | uint32_t(v);
            if (++count == 4) {
                out[o++] = static_cast<unsigned char>(quad >> 16 & 0xFF);
                out[o++] = static_cast<unsigned char>(quad >> 8 & 0xFF);
                out[o++] = static_cast<unsigned char>(quad & 0xFF);
                quad = 0;
                count = 0;
            }
            continue;
        }
        if (v == -2)
            continue;
        // Padding is accepted only after two or three characters of a group, and only until the
        // group holds four. A character outside the alphabet, or a data character after padding,
        // also ends here.
        if (ch != '=' || count < 2 || ++padding + count > 4)
            return std::nullopt;
        if (padding + count == 4) {
            if (count == 2) { // 12 bits: one byte
                // For "TQ==" quad is 19 * 64 + 16 = 0x4D0, and dropping the low 4 bits gives back
                // 0x4D.
                out[o++] = static_cast<unsigned char>(quad >> 4 & 0xFF);
            } else {          // 18 bits: two bytes
                out[o++] = static_cast<unsigned char>(quad >> 10 & 0xFF);
                out[o++] = static_cast<unsigned char>(quad >> 2 & 0xFF);
            }
            count = 4; // group closed; anything but white space now fails
        }
    }
    // The text must end on a group boundary or with a closed padded group. "TWF" and "TQ=" both
    // fail, while an empty text decodes to no bytes.
    if (count != 0 && !(padding > 0 && count == 4))
        return std::nullopt;
    out.resize(o);
    return out;
}

// ---- UTF-8 ----

bool IsUtf8(std::string_view s)
{
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        // JSON text is mostly ASCII: skip it eight bytes at a time.
        if (i + 8 <= n) {
            // memcpy allows the read at any alignment. The mask tests the top bit of all eight
            // bytes at once, so byte order does not matter.
            uint64_t word = 0;
            std::memcpy(&word, s.data() + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int len = 0;
        uint32_t cp = 0;
        // The lead byte fixes the length. 0x80 to 0xBF can only continue a sequence, 0xC0 and 0xC1
        // could only start overlong forms, and bytes above 0xF4 lie past the last code point.
        if (c >= 0xC2 && c <= 0xDF) {
            len = 2;
            cp = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            len = 3;
            cp = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            len = 4;
            cp = c & 0x07;
        } else {
            return false;
        }
        // A sequence cut off by the end of the text is refused before its missing bytes are read.
        if (i + len > n)
            return false;
        for (int k = 1; k < len; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC grows from 0x2 to 0x82 to 0x20AC.
            cp = cp << 6 | (cc & 0x3F);
        }
        // Refuses values written with more bytes than they need, such as E0 80 80 for 0, as well
        // as surrogates and values above 0x10FFFF.
        if ((len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += len;
    }
    return true;
}

// ---- key and cipher ----

bool DeriveKey(std::string_view password, const Iv& iv, Key& key, std::string& error)
{
    return SaveCipher::Default().DeriveKey(password, iv.data(), iv.size(), PzSaver::Iterations, key.data(), key.size(),
                                           error);
}

// One DES-CBC-PKCS#7 pass over `in`; `out` receives the result.
bool RunCipher(bool encrypt, const Key& key, const Iv& iv, const unsigned char* in, size_t inSize, Bytes& out,
               std::string& error)
{
    return SaveCipher::Default().Run(encrypt, key.data(), iv.data(), in, inSize, out, error);
}

// ---- files ----

bool IsRegularFile(const std::string& path)
{
    // stat follows symbolic links, so a link to a regular file counts. A folder or a missing path
    // does not.
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::string ErrnoText(int err) { return std::strerror(err); }

// Writes `text` to a new file beside `path` and renames it over `path`: either the old
// or the new save is on disk at every moment, whatever fails or crashes in between.
bool ReplaceFile(const std::string& path, std::string_view text, std::string& error)
{
    // The temporary file shares the folder of the target because a rename cannot cross file
    // systems. mkstemp replaces the X characters in place, so tmp then holds the real name.
    std::string tmp = path + ".tmp.XXXXXX";
    const int fd = ::mkstemp(tmp.data());
    if (fd < 0) {
        error = "cannot create a temporary file beside " + path + ": " + ErrnoText(errno);
        return false;
    }
    size_t done = 0;
    // One write may take fewer bytes than asked for, so the loop goes on from the first unwritten
    // byte.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        // A signal interrupted the call before anything was written, so it is simply repeated.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A result of 0 sets no errno, so EIO is reported instead. The message is built before
            // close and unlink, which could change errno.
            error = "cannot write " + tmp + ": " + ErrnoText(n < 0 ? errno : EIO);
            ::close(fd);
            ::unlink(tmp.c_str());
            return false;
        }
        done += static_cast<size_t>(n);
    }
    // The data must reach the disk before the rename. Otherwise a crash could leave the save's
    // name on a file with missing content.
    if (::fsync(fd) != 0) {
        error = "cannot flush " + tmp + ": " + ErrnoText(errno);
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    // Some file systems report a failed write only on close, so the old save is not replaced until
    // this has succeeded.
    if (::close(fd) != 0) {
        error = "cannot close " + tmp + ": " + ErrnoText(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = "cannot replace " + path + ": " + ErrnoText(errno);
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable; a folder that cannot be opened or flushed still
    // holds the new file, so this is best effort.
    const size_t slash = path.find_last_of('/');
    // A path without a slash means the current folder. For "/save" the slash is at 0 and is kept,
    // which gives "/" and not an empty name.
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dirFd >= 0) {
        (void)::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool IsSafeExtension(std::string_view extend)
{
    // The explicit length 3 keeps the zero byte in the search set. That byte matters because the
    // system calls take C strings, which would end the path there.
    return extend.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

// The full path for `extend`, or none (with the reason logged) when there is no data
// folder or the extension would leave it.
std::optional<std::string> PathFor(std::string_view operation, std::string_view extend)
{
    if (PzSaver::GetDataFolder().empty()) {
        LogError(operation, "no data folder set (Application::persistentDataPath)");
        return std::nullopt;
    }
    if (!IsSafeExtension(extend)) {
        LogError(operation, "the extension \"" + std::string(extend) + "\" holds a path separator");
        return std::nullopt;
    }
    return PzSaver::GetFilePath(extend);
}

std::string Password() { return eng::Settings::GetString(PzSaver::PASSWORD_SETTING); }

} // namespace

const std::string& PzSaver::GetDataFolder() { return eng::Application::persistentDataPath; }

std::string PzSaver::GetFilePath(std::string_view extend)
{
    // The slash is added only if the folder lacks one. An empty folder would give a relative name,
    // which is why PathFor and IsExists test for it first.
    std::string path = GetDataFolder();
    if (!path.empty() && path.back() != '/')
        path += '/';
    path.append(SAVE_FILE_NAME).append(extend);
    return path;
}

bool PzSaver::SaveJson(std::string_view jsonText, std::string_view extend)
{
    const auto path = PathFor("Save", extend);
    if (!path)
        return false;
    // Enciphering comes before any disk access, so a failure here leaves the existing save as it
    // was. Encrypt has already logged the reason.
    const auto cipherText = Encrypt(jsonText, Password());
    if (!cipherText)
        return false;
    std::string error;
    if (!ReplaceFile(*path, *cipherText, error)) {
        LogError("Save", error);
        return false;
    }
    // Reached only once the file has been replaced. The flag is shared by all extensions, so
    // saving any of them clears it.
    g_dirty = false;
    return true;
}

std::optional<std::string> PzSaver::LoadJson(std::string_view extend)
{
    const auto path = PathFor("Load", extend);
    if (!path)
        return std::nullopt;
    // No file is the normal state on a first start, so it is logged as information and not as an
    // error.
    if (!IsRegularFile(*path)) {
        eng::Log::Info("First load game m_data!");
        return std::nullopt;
    }
    const auto cipherText = eng::ReadFile(*path);
    if (!cipherText) {
        LogError("Load", "cannot read " + *path);
        return std::nullopt;
    }
    // Tested here to get a clear log line, because TryDecrypt returns false for an empty pass
    // phrase without logging.
    const std::string password = Password();
    if (password.empty()) {
        LogError("Load", "the setting " + std::string(PASSWORD_SETTING) + " is empty");
        return std::nullopt;
    }
    std::string plainText;
    if (!TryDecrypt(*cipherText, password, plainText)) {
        LogError("Load", *path + " does not decipher; it is left as it is");
        return std::nullopt;
    }
    return plainText;
}

bool PzSaver::IsExists(std::string_view extend)
{
    // Makes the same checks as PathFor but without logging, since a plain question about existence
    // is no failure.
    if (GetDataFolder().empty() || !IsSafeExtension(extend))
        return false;
    return IsRegularFile(GetFilePath(extend));
}

// Gives text in the form SaveJson writes. Each call draws a new IV, so the same input gives
// different output each time.
std::optional<std::string> PzSaver::GetStringDataJson(std::string_view jsonText) { return Encrypt(jsonText, Password()); }

void PzSaver::SetDirty(bool bB) { g_dirty = bB; }
bool PzSaver::IsDirty() { return g_dirty; }

std::optional<std::string> PzSaver::Encrypt(std::optional<std::string_view> plainText,
                                            std::optional<std::string_view> password)
{
    if (!plainText) {
        LogError("Encrypt", "argument null: PlainText NULL");
        return std::nullopt;
    }
    if (!password || password->empty()) {
        LogError("Encrypt", "argument null: password NULL");
        return std::nullopt;
    }
    if (plainText->size() > MAX_PLAIN_TEXT) {
        LogError("Encrypt", "the text is too large (" + std::to_string(plainText->size()) + " bytes)");
        return std::nullopt;
    }
    if (!IsUtf8(*plainText)) {
        LogError("Encrypt", "the text is not UTF-8");
        return std::nullopt;
    }
    std::string error;
    if (!SaveCipher::Default().Ready(error)) {
        LogError("Encrypt", error);
        return std::nullopt;
    }
    Iv iv{};
    if (!SaveCipher::Default().RandomBytes(iv.data(), iv.size(), error)) {
        LogError("Encrypt", "no IV: " + error);
        return std::nullopt;
    }
    Key key{};
    Bytes buffer(iv.begin(), iv.end());
    const bool ok = DeriveKey(*password, iv, key, error) &&
                    RunCipher(true, key, iv, reinterpret_cast<const unsigned char*>(plainText->data()),
                              plainText->size(), buffer, error);
    SaveCipher::Cleanse(key.data(), key.size());
    if (!ok) {
        LogError("Encrypt", error);
        return std::nullopt;
    }
    return Base64Encode(buffer);
}

bool PzSaver::TryDecrypt(std::string_view cipherText, std::string_view password, std::string& plainText)
{
    plainText.clear();
    if (cipherText.empty() || password.empty())
        return false;
    const auto data = Base64Decode(cipherText);
    if (!data) {
        LogError("TryDecrypt", "the text is not Base64");
        return false;
    }
    // The IV, then at least one whole cipher block (PKCS#7 always adds one).
    if (data->size() < size_t(IV_SIZE) * 2 || (data->size() - IV_SIZE) % 8 != 0) {
        LogError("TryDecrypt", "truncated data (" + std::to_string(data->size()) + " bytes)");
        return false;
    }
    std::string error;
    if (!SaveCipher::Default().Ready(error)) {
        LogError("TryDecrypt", error);
        return false;
    }
    Iv iv{};
    std::memcpy(iv.data(), data->data(), iv.size());
    Key key{};
    Bytes plain;
    const bool ok = DeriveKey(password, iv, key, error) &&
                    RunCipher(false, key, iv, data->data() + IV_SIZE, data->size() - IV_SIZE, plain, error);
    SaveCipher::Cleanse(key.data(), key.size());
    if (!ok) {
        LogError("TryDecrypt", error);
        return false;
    }
    std::string text(plain.begin(), plain.end());
    SaveCipher::Cleanse(plain.data(), plain.size());
    // A wrong key passes the padding check about once in 256 tries; such output is
    // random bytes, which are almost never valid UTF-8.
    if (!IsUtf8(text)) {
        LogError("TryDecrypt", "the deciphered bytes are not UTF-8 text: wrong pass phrase or damaged data");
        return false;
    }
    plainText = std::move(text);
    return true;
}

} // namespace Pz

// Typed records share the store's log line.
namespace Pz {

// Defined here because LogError is local to this source file. parseError may be null when the
// caller needs only the log line.
void PzSaverRecord::ReportParseError(const std::string& error, std::string* parseError)
{
    LogError("Load", "the record does not parse: " + error);
    if (parseError)
        *parseError = error;
}

} // namespace Pz

#pragma once
// Encrypted object store: one record as enciphered JSON text in one file of the data folder.
//
// File format (one line of ASCII, no line break): Base64 (RFC 4648, "=" padded) of
//   IV (8 random bytes) || DES-CBC-PKCS#7(key, IV, UTF-8 JSON text)
// with key = first 8 bytes of PBKDF2-HMAC-SHA1(pass phrase, salt = IV, 5 iterations).
// The pass phrase is the setting "save.passphrase"; it is never logged.
//
// This header works on JSON text only; PzSaverRecord.h adds typed records.
// Main thread only; every call runs synchronously.
#include <optional>
#include <string>
#include <string_view>

namespace Pz {

class PzSaver {
public:
    static constexpr std::string_view SAVE_FILE_NAME = "pz_savedata";
    static constexpr std::string_view PASSWORD_SETTING = "save.passphrase";
    static constexpr int Iterations = 5;
    static constexpr int IV_SIZE = 8;
    static constexpr int KEY_SIZE = 8;

    // The persistent data folder the save files live in: eng::Application's
    // persistentDataPath, which the game sets at start. While it is empty, saves fail and
    // loads find nothing.
    static const std::string& GetDataFolder();

    // Path of SAVE_FILE_NAME + extend in the data folder. An empty (or default, "null")
    // extend means no extension; it is appended without a separator.
    static std::string GetFilePath(std::string_view extend = {});

    // Enciphers the JSON text with the configured pass phrase and replaces the file. The
    // new text goes to a temporary file in the same folder that is then renamed over the
    // old one, so a failed write never loses the previous save. Returns false (with an
    // error in the log) on failure; the dirty flag is cleared only on success.
    static bool SaveJson(std::string_view jsonText, std::string_view extend = {});

    // The deciphered JSON text of the file; none when it is missing ("First load game
    // m_data!" in the log) or does not decipher (the error is logged, the file is kept).
    static std::optional<std::string> LoadJson(std::string_view extend = {});

    static bool IsExists(std::string_view extend = {});

    // What SaveJson would write for this text, without touching the file system.
    static std::optional<std::string> GetStringDataJson(std::string_view jsonText);

    // True from the first use of the store until a save succeeds.
    static void SetDirty(bool bB);
    static bool IsDirty();

    // Base64 text of a fresh random IV followed by the ciphertext. Returns none with an
    // error in the log when plainText is absent ("PlainText NULL"), the password is absent
    // or empty ("password NULL"), the text is not UTF-8, or the cipher is unavailable.
    static std::optional<std::string> Encrypt(std::optional<std::string_view> plainText,
                                              std::optional<std::string_view> password);

    // True with the plain text when cipherText deciphers to UTF-8 text with this password;
    // otherwise false and an empty plainText (the reason is logged, never the password).
    static bool TryDecrypt(std::string_view cipherText, std::string_view password, std::string& plainText);
};

} // namespace Pz

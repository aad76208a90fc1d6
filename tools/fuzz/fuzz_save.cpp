// libFuzzer target for reading the save file: the deciphering (Base64, lengths, padding)
// and the typed record read from the deciphered JSON. Bytes that start with '{' are
// taken as deciphered text, the rest as the file.
#include "FuzzSupport.h"

#include "data/PzSaver.h"
#include "data/PzSaverRecord.h"

#include <map>
#include <string>
#include <vector>

namespace {
struct FuzzSave {
    int level = 0;
    long long diamonds = 0;
    float volume = 1;
    std::string name;
    std::vector<int> recent;
    std::map<std::string, int> counts;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(FuzzSave, level, diamonds, volume, name, recent, counts)
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text = fuzz::Quietly(data, size);
    if (!text.empty() && text.front() == '{') {
        std::string error;
        const auto record = Pz::PzSaverRecord::FromJson<FuzzSave>(text, &error);
        fuzz::Agree(record.has_value(), error);
        return 0;
    }
    std::string plain;
    if (Pz::PzSaver::TryDecrypt(text, "fuzz-passphrase", plain))
        Pz::PzSaverRecord::FromJson<FuzzSave>(plain);
    return 0;
}

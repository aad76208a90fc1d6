// The encrypted store on a 10 kB record, and UserData's cached reads (which must not
// reach the preferences store once loaded).
#include "data/PzSaver.h"
#include "data/UserData.h"
#include "engine/core/Prefs.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr const char* PASS = "BenchPhrase";

// A JSON record of about 10 kB.
std::string Record10k()
{
    std::string json = "{\"m_entries\":[";
    // The 40 bytes held back leave room for the last entry (31 bytes with its comma and a
    // three-digit id) and the closing brackets. The loop stops after id 335 at 10,209 bytes, so
    // the record ends at 10,211, just under 10,240.
    for (int i = 0; json.size() < 10 * 1024 - 40; ++i) {
        if (i > 0)
            json += ',';
        json += "{\"id\":" + std::to_string(i) + ",\"name\":\"bottle-" + std::to_string(i) + "\"}";
    }
    json += "]}";
    return json;
}

void BM_PzSaverEncrypt10k(benchmark::State& state)
{
    const std::string record = Record10k();
    for (auto _ : state)
        benchmark::DoNotOptimize(Pz::PzSaver::Encrypt(record, PASS));
    // Counts the bytes of the plain record, not of the cipher text, so that the rates of all three
    // store benchmarks can be compared.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(record.size()));
}
BENCHMARK(BM_PzSaverEncrypt10k);

void BM_PzSaverDecrypt10k(benchmark::State& state)
{
    const std::string record = Record10k();
    // Encrypted once, before the timed loop, so that only decryption is measured; it must use the
    // same phrase as TryDecrypt below.
    const std::string cipher = *Pz::PzSaver::Encrypt(record, PASS);
    std::string plain;
    for (auto _ : state) {
        benchmark::DoNotOptimize(Pz::PzSaver::TryDecrypt(cipher, PASS, plain));
        benchmark::DoNotOptimize(plain.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(record.size()));
}
BENCHMARK(BM_PzSaverDecrypt10k);

void BM_PzSaverEncryptDecrypt10k(benchmark::State& state)
{
    const std::string record = Record10k();
    std::string plain;
    for (auto _ : state) {
        const auto cipher = Pz::PzSaver::Encrypt(record, PASS);
        benchmark::DoNotOptimize(Pz::PzSaver::TryDecrypt(*cipher, PASS, plain));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(record.size()));
}
BENCHMARK(BM_PzSaverEncryptDecrypt10k);

// The four cached values, as the level manager and screens read them every frame.
void BM_UserDataCachedReads(benchmark::State& state)
{
    // The store is emptied and the caches dropped before the values are set, so that nothing left
    // by an earlier benchmark is read.
    eng::Prefs::DeleteAll();
    UserData::ResetCaches();
    UserData::SetDiamonds(250);
    UserData::SetCurrLevel(12);
    for (auto _ : state) {
        benchmark::DoNotOptimize(UserData::GetDiamonds());
        benchmark::DoNotOptimize(UserData::GetCurrLevel());
        benchmark::DoNotOptimize(UserData::GetCurrCharacter());
        benchmark::DoNotOptimize(UserData::GetCurrentBottle());
    }
    // Each iteration makes four reads, so the item rate is in single reads.
    state.SetItemsProcessed(int64_t(state.iterations()) * 4);
}
BENCHMARK(BM_UserDataCachedReads);

// For comparison: reads that go to the preferences store every time.
void BM_UserDataStoreReads(benchmark::State& state)
{
    eng::Prefs::DeleteAll();
    // Only this value is written here; the other three getters read from a store that has just
    // been cleared.
    UserData::SetCharacterOwned(5, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(UserData::GetBestScore());
        benchmark::DoNotOptimize(UserData::IsCharacterOwned(5));
        benchmark::DoNotOptimize(UserData::IsVibrateOn());
        benchmark::DoNotOptimize(UserData::GetLastRandomLevel(2));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * 4);
}
BENCHMARK(BM_UserDataStoreReads);

} // namespace

BENCHMARK_MAIN();

// Save-store speed: a get is a cache lookup, a set is one committed SQLite row.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/prefs/player_prefs.h"
#include "engine/util/debug.h"

namespace fs = std::filesystem;
using engine::PlayerPrefs;

namespace {

// Each benchmark that builds this gets its own store in a new temporary directory, filled before
// the timed loop starts and removed when the function returns.
struct TempStore {
  fs::path dir;
  TempStore() {
    engine::Debug::SetLevel("warn");
    std::string tmpl = (fs::temp_directory_path() / "lastsquad-bench-XXXXXX").string();
    // mkdtemp replaces the trailing X characters in place, so it needs the string's own writable
    // buffer, and tmpl names the real directory only after this call.
    if (!mkdtemp(tmpl.data())) std::abort();
    dir = tmpl;
    if (!PlayerPrefs::Open(dir)) std::abort();
    // A store about the size of a long-played save.
    for (int i = 0; i < 300; ++i) PlayerPrefs::SetString("WeaponIsUnlock" + std::to_string(i), "Unlocked");
    PlayerPrefs::SetInt("Cash", 1000);
    PlayerPrefs::SetFloat("TouchSens", 2.f);
  }
  ~TempStore() {
    // Closing comes before the delete so the store is no longer using its files. The error_code
    // overload reports failure without throwing from a destructor.
    PlayerPrefs::Close();
    std::error_code ec;
    fs::remove_all(dir, ec);
  }
};

void BM_GetInt(benchmark::State& state) {
  TempStore store;
  for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefs::GetInt("Cash"));
}
BENCHMARK(BM_GetInt);

void BM_GetFloatAbsent(benchmark::State& state) {
  TempStore store;
  // TempStore does not write this key, so the call takes the fallback path with 5.
  for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefs::GetFloat("PlayerMove_Speed", 5.f));
}
BENCHMARK(BM_GetFloatAbsent);

void BM_HasKeyComposed(benchmark::State& state) {
  TempStore store;
  for (auto _ : state) benchmark::DoNotOptimize(PlayerPrefs::HasKey("WeaponIsUnlock150"));
}
BENCHMARK(BM_HasKeyComposed);

void BM_SetInt(benchmark::State& state) {
  TempStore store;
  int cash = 0;
  for (auto _ : state) PlayerPrefs::SetInt("Cash", ++cash);
}
BENCHMARK(BM_SetInt)->Repetitions(5)->ReportAggregatesOnly(true);  // the target is on the median

void BM_SetString(benchmark::State& state) {
  TempStore store;
  int n = 0;
  // The first pass writes the 1/1/2027 text and later ones alternate, so consecutive writes
  // differ.
  for (auto _ : state) PlayerPrefs::SetString("Reward_Claim_Datetime", n++ % 2 ? "12/23/2026 3:04:05 PM" : "1/1/2027 12:00:00 AM");
}
BENCHMARK(BM_SetString);

void BM_SetMemoryStore(benchmark::State& state) {
  // No TempStore is built here, so the sets run after Close with no directory opened.
  PlayerPrefs::Close();
  int cash = 0;
  for (auto _ : state) PlayerPrefs::SetInt("Cash", ++cash);
}
BENCHMARK(BM_SetMemoryStore);

}  // namespace

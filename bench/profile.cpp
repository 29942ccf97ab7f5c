// Settings files of 2,000 keys: read from disk, looked up key by key, and rewritten whole.
#include "core/linelist.h"
#include "core/settings.h"
#include "platform/profile.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

static constexpr int kKeys = 2000;

static std::string MakeSettingsFile() {
  char folder[] = "/tmp/wyst-bench-XXXXXX";
  if (mkdtemp(folder) == nullptr) std::abort();
  std::string path = std::string(folder) + "/wyst.ini";
  FILE* file = std::fopen(path.c_str(), "w");
  std::fputs("[options]\nn0=1,0,1\n\n[list]\n", file);
  for (int i = 0; i < kKeys; ++i) std::fprintf(file, "n%d=entry number %d with some text to it\n", i, i);
  std::fclose(file);
  return path;
}

// Every key read once after the file changed on disk, so the file is parsed again each time.
static void BM_ReadAllKeys(benchmark::State& state) {
  std::string path = MakeSettingsFile();
  char buffer[kSettingsTextSize];
  for (auto _ : state) {
    timespec now[2] = {{0, UTIME_NOW}, {0, UTIME_NOW}};
    utimensat(AT_FDCWD, path.c_str(), now, 0);
    for (int i = 0; i < kKeys; ++i) {
      std::string key = "n" + std::to_string(i);
      GetPrivateProfileString("list", key.c_str(), "", buffer, sizeof buffer, path.c_str());
    }
    benchmark::DoNotOptimize(buffer);
  }
}
BENCHMARK(BM_ReadAllKeys)->Unit(benchmark::kMillisecond);

// A numbered list loaded and saved back whole, then written to disk.
static void BM_LoadSaveFlush(benchmark::State& state) {
  gSettingsFile = MakeSettingsFile();
  for (auto _ : state) {
    Linklist list = LoadSettingList("list", "n", nullptr, gSettingsFile.c_str(), 0);
    SaveSettingList(list, "list", "n", 0);
    ListFree(list);
    if (!FlushPrivateProfiles()) state.SkipWithError("flush failed");
  }
}
BENCHMARK(BM_LoadSaveFlush)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// A script reading a 10,000-line file line by line with $read -l, and one writing such a file with
// /write, one line per command.
#include "commands/commands.h"
#include "core/linelist.h"
#include "core/settings.h"
#include "script/script.h"
#include "script/variables.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// Runs two looping scripts through the interpreter, one reading bench.txt line by line and one
// writing it, and reports the time per line. ScriptBench redirects the program folder and installs
// an empty variable file, and its destructor undoes both, so it has to exist before bench.txt is
// made. The label shows a value the script left behind, which tells whether the loop reached its
// end.
constexpr int kLines = 10000;

// The 10000 in the last line has to match kLines, which the time per line is worked out from.
static const char* const kReadLoop[] = {
    "set %i 0",
    ":loop",
    "inc %i",
    "set %s -l $+ %i",
    "set %line $read %s bench.txt",
    "if (%i < 10000) goto loop",
};

// Removing the file first makes each run start from nothing, so later iterations do the same work
// as the first.
static const char* const kWriteLoop[] = {
    "remove bench.txt",
    "set %i 0",
    ":loop",
    "inc %i",
    "write bench.txt line %i of the benchmark file, with a few more words after it",
    "if (%i < 10000) goto loop",
};

struct ScriptBench {
  ScriptFile variables;
  Linklist lines = nullptr;
  std::string savedDir;
  // mkdtemp fills in the X's in place, so this also keeps the folder's name for the clean-up.
  char folder[32] = "/tmp/wyst_files_XXXXXX";

  explicit ScriptBench(const char* const* script, std::size_t count) {
    savedDir = gProgramDir;
    if (mkdtemp(folder) != nullptr) gProgramDir = std::string(folder) + "/";
    variables.type = SFT_VARIABLES;
    gRemoteFiles = &variables;
    BuildVariableIndex();
    for (std::size_t i = 0; i < count; ++i) lines = ListAdd(lines, script[i], LIST_APPEND, 0);
  }
  ~ScriptBench() {
    ListFree(lines);
    ClearVariableIndex();
    ListFree(variables.lines);
    gRemoteFiles = nullptr;
    // rmdir takes only an empty folder, so the file goes first, while gProgramDir still leads to
    // it.
    unlink((gProgramDir + "bench.txt").c_str());
    rmdir(folder);
    gProgramDir = savedDir;
  }
  void Run() { ExecuteScript(nullptr, lines, nullptr, LK_SCRIPT, 0, nullptr, nullptr, nullptr, nullptr, 1); }
  std::string Value(const char* name) {
    char value[kEvaluateBufferSize] = {};
    GetVariable(name, value);
    return value;
  }
};

static void BM_ReadEveryLine(benchmark::State& state) {
  ScriptBench bench(kReadLoop, std::size(kReadLoop));
  std::FILE* file = std::fopen((gProgramDir + "bench.txt").c_str(), "w");
  for (int i = 1; file != nullptr && i <= kLines; ++i)
    std::fprintf(file, "line %d of the benchmark file, with a few more words after it\n", i);
  if (file != nullptr) std::fclose(file);
  for (auto _ : state) bench.Run();
  // The rate is inverted to give seconds per line: an iteration of 50 ms comes out as 5
  // microseconds.
  state.counters["per_line"] =
      benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel("last: " + bench.Value("%line"));
}
BENCHMARK(BM_ReadEveryLine)->Unit(benchmark::kMillisecond);

static void BM_WriteEveryLine(benchmark::State& state) {
  ScriptBench bench(kWriteLoop, std::size(kWriteLoop));
  for (auto _ : state) bench.Run();
  state.counters["per_line"] =
      benchmark::Counter(kLines, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel("%i = " + bench.Value("%i"));
}
BENCHMARK(BM_WriteEveryLine)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

// A script loop of 100,000 iterations with /inc, /if and a %variable, and /goto back to its label,
// beside the same loop in tclsh (timed by Tcl's own "time" command) in the same run.
#include "commands/commands.h"
#include "core/linelist.h"
#include "script/script.h"
#include "script/variables.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

constexpr int kIterations = 100000;

static const char* const kLoop[] = {
    "set %i 0",
    ":loop",
    "inc %i",
    "if (%i < 100000) goto loop",
};

// The same loop in Tcl: a global variable, incremented and tested each time round.
static const char kTclScript[] =
    "proc loop {} {\n"
    "  set ::i 0\n"
    "  while 1 {\n"
    "    incr ::i\n"
    "    if {$::i >= 100000} break\n"
    "  }\n"
    "  return $::i\n"
    "}\n"
    "puts [loop]\n"
    "puts [lindex [time {loop} 5] 0]\n";

static void BM_ScriptLoop(benchmark::State& state) {
  ScriptFile variables;
  variables.type = SFT_VARIABLES;
  gRemoteFiles = &variables;
  BuildVariableIndex();
  Linklist lines = nullptr;
  for (const char* line : kLoop) lines = ListAdd(lines, line, LIST_APPEND, 0);
  char value[kEvaluateBufferSize] = {};
  for (auto _ : state) {
    ExecuteScript(nullptr, lines, nullptr, LK_SCRIPT, 0, nullptr, nullptr, nullptr, nullptr, 1);
    GetVariable("%i", value);
  }
  state.counters["per_iteration"] =
      benchmark::Counter(kIterations, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetLabel(std::string("%i = ") + value);
  ListFree(lines);
  ClearVariableIndex();
  ListFree(variables.lines);
  variables.lines = nullptr;
  gRemoteFiles = nullptr;
}
BENCHMARK(BM_ScriptLoop)->Unit(benchmark::kMillisecond);

// One tclsh run: five timed loops of 100,000; the time is Tcl's microseconds per loop, so process
// start-up is not counted.
static void BM_TclshSameLoop(benchmark::State& state) {
  char path[] = "/tmp/wyst_loop_XXXXXX.tcl";
  int fd = mkstemps(path, 4);
  if (fd < 0 || write(fd, kTclScript, sizeof kTclScript - 1) != static_cast<ssize_t>(sizeof kTclScript - 1)) {
    state.SkipWithError("cannot write the Tcl script");
    return;
  }
  close(fd);
  std::string command = std::string("tclsh ") + path;
  double totalMicroseconds = 0;
  int runs = 0;
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    char value[64] = {};
    char perLoop[64] = {};
    bool read = pipe != nullptr && std::fgets(value, sizeof value, pipe) != nullptr &&
                std::fgets(perLoop, sizeof perLoop, pipe) != nullptr;
    if (pipe != nullptr) pclose(pipe);
    if (!read) {
      state.SkipWithError("tclsh did not answer (is the tcl package installed?)");
      break;
    }
    value[std::strcspn(value, "\n")] = '\0';
    double microseconds = std::strtod(perLoop, nullptr);
    state.SetIterationTime(microseconds / 1e6);
    totalMicroseconds += microseconds;
    ++runs;
    state.SetLabel(std::string("i = ") + value);
  }
  // The mean of the runs, as the time column is.
  if (runs > 0) state.counters["per_iteration"] = totalMicroseconds / runs / 1e6 / kIterations;
  unlink(path);
}
BENCHMARK(BM_TclshSameLoop)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

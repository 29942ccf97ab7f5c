// Evaluating a line of ten identifiers and two nested $calc 100,000 times, beside the same work in
// tclsh (Tcl's own loop, timed by its "time" command) in the same run.
#include "script/script.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

constexpr int kLines = 100000;

static const char kLine[] =
    "$len(hello world) $upper(abc) $left(abcdef, 3) $right(abcdef, 2) $mid(abcdef, 2, 3) "
    "$gettok(a b c d, 2-3, 32) $replace(aXbX, x, yy) $pos(hello, l) $str(ab, 3) $abs(-2.5) "
    "$calc(1 + $calc(2 * 3) / 4)";

// The same values computed by Tcl: string, list and expr commands in one procedure.
static const char kTclScript[] =
    "proc line {} {\n"
    "  return \"[string length {hello world}] [string toupper abc] [string range abcdef 0 2]"
    " [string range abcdef end-1 end] [string range abcdef 1 3] [join [lrange {a b c d} 1 2] { }]"
    " [string map -nocase {x yy} aXbX] [expr {[string first l hello] + 1}] [string repeat ab 3]"
    " [expr {abs(-2.5)}] [expr {1 + [expr {2 * 3}] / 4.0}]\"\n"
    "}\n"
    "puts [line]\n"
    "puts [lindex [time {line} 100000] 0]\n";

// One iteration is the whole 100,000 lines; per_line is seconds per line, as for tclsh below.
static void BM_EvaluateLine(benchmark::State& state) {
  char text[kEvaluateBufferSize];
  for (auto _ : state) {
    for (int i = 0; i < kLines; ++i) {
      std::memcpy(text, kLine, sizeof kLine);
      EvaluateText(nullptr, text, 0);
      benchmark::DoNotOptimize(text);
    }
  }
  state.counters["per_line"] = benchmark::Counter(kLines, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetLabel(text);
}
BENCHMARK(BM_EvaluateLine)->Iterations(1)->Unit(benchmark::kMillisecond);

// One tclsh run of 100,000 calls; the time is Tcl's microseconds per call, so process start-up is not
// counted.
static void BM_TclshSameLine(benchmark::State& state) {
  char path[] = "/tmp/wyst_bench_XXXXXX.tcl";
  int fd = mkstemps(path, 4);
  if (fd < 0 || write(fd, kTclScript, sizeof kTclScript - 1) != static_cast<ssize_t>(sizeof kTclScript - 1)) {
    state.SkipWithError("cannot write the Tcl script");
    return;
  }
  close(fd);
  std::string command = std::string("tclsh ") + path;
  for (auto _ : state) {
    FILE* pipe = popen(command.c_str(), "r");
    char value[kEvaluateBufferSize] = {};
    char perCall[64] = {};
    bool read = pipe != nullptr && std::fgets(value, sizeof value, pipe) != nullptr &&
                std::fgets(perCall, sizeof perCall, pipe) != nullptr;
    if (pipe != nullptr) pclose(pipe);
    if (!read) {
      state.SkipWithError("tclsh did not answer (is the tcl package installed?)");
      break;
    }
    value[std::strcspn(value, "\n")] = '\0';
    double microseconds = std::strtod(perCall, nullptr);
    state.SetIterationTime(microseconds * kLines / 1e6);
    state.counters["per_line"] = microseconds / 1e6;
    state.SetLabel(value);
  }
  unlink(path);
}
BENCHMARK(BM_TclshSameLine)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();

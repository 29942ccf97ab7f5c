// Line list: appending, sorted insertion and pushing to the front with removal of an equal text.
#include "core/linelist.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

static std::vector<std::string> Nicks(int count) {
  std::vector<std::string> nicks;
  unsigned seed = 12345;
  for (int i = 0; i < count; ++i) {
    seed = seed * 1103515245u + 12345u;
    nicks.push_back("nick" + std::to_string(seed % 100000));
  }
  return nicks;
}

static void BM_Append(benchmark::State& state) {
  std::vector<std::string> nicks = Nicks(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Linklist head = nullptr;
    for (const std::string& nick : nicks) head = ListAdd(head, nick.c_str(), LIST_APPEND, 0);
    benchmark::DoNotOptimize(head);
    ListFree(head);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Append)->Arg(1000)->Arg(10000);

// A channel's nick list of a few hundred names, kept sorted.
static void BM_Sorted(benchmark::State& state) {
  std::vector<std::string> nicks = Nicks(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Linklist head = nullptr;
    for (const std::string& nick : nicks) head = ListAdd(head, nick.c_str(), LIST_SORTED, 0);
    benchmark::DoNotOptimize(head);
    ListFree(head);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Sorted)->Arg(100)->Arg(1000);

// An input history: each line goes to the front and its older copy is dropped.
static void BM_PushFrontRemoveEqual(benchmark::State& state) {
  std::vector<std::string> lines = Nicks(200);
  Linklist head = nullptr;
  for (const std::string& line : lines) head = ListAdd(head, line.c_str(), LIST_APPEND, 0);
  size_t i = 0;
  for (auto _ : state) {
    head = ListPushFront(head, lines[i++ % lines.size()].c_str(), 1, 0);
    benchmark::DoNotOptimize(head);
  }
  ListFree(head);
}
BENCHMARK(BM_PushFrontRemoveEqual);

BENCHMARK_MAIN();

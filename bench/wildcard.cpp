// Wildcard matching on network-sized texts, with patterns that make a backtracking matcher explode.
#include "core/textutil.h"

#include <benchmark/benchmark.h>

#include <string>

// Ten "*" runs against 500 bytes that almost match: every split of the text would be tried.
static void BM_TenStarsNoMatch(benchmark::State& state) {
  std::string text(500, 'a');
  const char* pattern = "*a*a*a*a*a*a*a*a*a*a*b";
  for (auto _ : state) benchmark::DoNotOptimize(MatchWildcard(pattern, text.c_str()));
}
BENCHMARK(BM_TenStarsNoMatch);

static void BM_TenStarsWithWords(benchmark::State& state) {
  std::string text;
  while (text.size() < 500) text += "word ";
  const char* pattern = "*w*o*r*d*w*o*r*d* & *x";
  for (auto _ : state) benchmark::DoNotOptimize(MatchWildcard(pattern, text.c_str()));
}
BENCHMARK(BM_TenStarsWithWords);

// The usual case: a host mask against a user's address.
static void BM_HostMask(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(MatchWildcard("*!*@*.example.org", "SomeNick!someuser@dialup-42.example.org"));
  }
}
BENCHMARK(BM_HostMask);

static void BM_BothMasks(benchmark::State& state) {
  std::string first(200, 'a');
  std::string second = "*a*a*a*a*a*a*a*a*a*a*b";
  for (auto _ : state) benchmark::DoNotOptimize(MatchWildcardBoth(first.c_str(), second.c_str()));
}
BENCHMARK(BM_BothMasks);

BENCHMARK_MAIN();

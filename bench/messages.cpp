// Cost of the message queue: a million posted and dispatched messages, and a million sent ones.
#include "platform/app.h"
#include "platform/window.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Times two ways of delivering WM_USER to one window: posted messages, which are queued and then
// drained, and sent ones, which call the window procedure directly. Both benchmarks get the window
// from BenchWindow, which creates it on first use, and both count in gHandled, so main brings up
// the platform before it runs them.
constexpr int kMessages = 1000000;
long gHandled = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER) {
    gHandled += static_cast<long>(wParam);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

HWND BenchWindow() {
  static HWND window = [] {
    WNDCLASS cls{};
    cls.lpfnWndProc = CountingProc;
    cls.lpszClassName = "benchwindow";
    RegisterClass(&cls);
    return CreateWindow("benchwindow", "bench", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
  }();
  return window;
}

void BM_PostAndDispatch(benchmark::State& state) {
  HWND window = BenchWindow();
  for (auto _ : state) {
    // The whole million is queued before the first one is taken out, so an iteration also measures
    // the queue at that depth. The wParam of 1 makes gHandled grow by one per message.
    for (int i = 0; i < kMessages; ++i) PostMessage(window, WM_USER, 1, i);
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
  }
  benchmark::DoNotOptimize(gHandled);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_PostAndDispatch)->Unit(benchmark::kMillisecond);

void BM_SendMessage(benchmark::State& state) {
  HWND window = BenchWindow();
  for (auto _ : state)
    for (int i = 0; i < kMessages; ++i) SendMessage(window, WM_USER, 1, i);
  benchmark::DoNotOptimize(gHandled);
  state.SetItemsProcessed(state.iterations() * kMessages);
}
BENCHMARK(BM_SendMessage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The final 0 leaves a value already in the environment alone.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!PlatformInit(argc, argv)) return 2;
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

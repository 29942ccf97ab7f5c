// Printing wrapped coloured lines into a text window, painting a full window, and scrollback memory.
#include "core/colours.h"
#include "core/config.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/paint.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/window.h"
#include "platform/app.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

namespace {

// Builds one MDI frame with a status window, then measures what its scrollback rows take in
// memory, how fast wrapped lines print into it and how fast the filled window paints. BenchWindow
// makes the windows once and the benchmarks share them, so ClearRows is what keeps the rows of one
// from carrying over into the next. MakeLines starts from a fixed seed, so repeated runs print the
// same text.
LRESULT CALLBACK BenchFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefFrameProc(window, gMdiClient, message, wParam, lParam);
}

HWND gBenchWindow = nullptr;

// A frame, its MDI client and one status window, offscreen.
HWND BenchWindow() {
  // Only a window that was really created is remembered; after a failure the next call goes
  // through the setup again.
  if (gBenchWindow != nullptr) return gBenchWindow;
  char dir[] = "/tmp/wyst-bench-XXXXXX";
  if (mkdtemp(dir) == nullptr) return nullptr;
  // Home, settings and log paths point into the new temporary folder before the first window is
  // created.
  setenv("WYST_HOME", dir, 1);
  gProgramDir = std::string(dir) + "/";
  gSettingsFile = gProgramDir + "wyst.ini";
  gLogDir = gProgramDir;
  WNDCLASS status{};
  status.lpfnWndProc = ChildWndProc;
  status.lpszClassName = "status";
  RegisterClass(&status);
  WNDCLASS frame{};
  frame.lpfnWndProc = BenchFrameProc;
  frame.lpszClassName = "WystBenchFrame";
  RegisterClass(&frame);
  InitColourAssignments();
  RefreshColourCache();
  InitColourPalette();
  gMainWnd = CreateWindowEx(0, "WystBenchFrame", "Wyst", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 1000, 800,
                            nullptr, nullptr, nullptr, nullptr);
  // No window menu, and child windows numbered from 500.
  CLIENTCREATESTRUCT client{nullptr, 500};
  gMdiClient = CreateWindowEx(0, "MDICLIENT", "", WS_CHILD | WS_VISIBLE, 0, 0, 1000, 800, gMainWnd, nullptr, nullptr,
                              &client);
  ShowWindow(gMainWnd, SW_SHOWNORMAL);
  gAppActive = gMainWnd;
  gBenchWindow = CreateWindowOfType("Status Window", WT_STATUS, 0);
  return gBenchWindow;
}

// Lines of 80 to 400 characters with colour, bold and reverse codes and blanks between words.
std::vector<std::string> MakeLines(size_t count) {
  std::mt19937 random(7);
  std::vector<std::string> lines;
  lines.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    size_t length = 80 + random() % 321;
    std::string line;
    while (line.size() < length) {
      // Three of the eight values add a code: about one word in eight gets a colour, one bold and
      // one reverse, and the other five stay plain.
      switch (random() % 8) {
        case 0: line += "\x03" + std::to_string(random() % 16) + "," + std::to_string(random() % 16); break;
        case 1: line += '\x02'; break;
        case 2: line += '\x16'; break;
        default: break;
      }
      size_t word = 2 + random() % 9;
      for (size_t k = 0; k < word; ++k) line += static_cast<char>('a' + random() % 26);
      line += ' ';
    }
    // The last word usually runs past the drawn length. With 78 characters so far and a length of
    // 80, only two more are kept, so the cut can fall inside a word or even a colour code.
    line.resize(length);
    lines.push_back(line);
  }
  return lines;
}

// Heap bytes in use: freed memory that the allocator keeps does not hide what the rows take.
double HeapKiB() {
  struct mallinfo2 info = mallinfo2();
  // uordblks counts the bytes in use inside the arenas and hblkhd those mapped separately for
  // large blocks, so both kinds are covered.
  return static_cast<double>(info.uordblks + info.hblkhd) / 1024.0;
}

long ResidentKiB() {
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  long size = 0, resident = 0;
  if (std::fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
  std::fclose(f);
  // The second field of statm is in pages, taken here as 4 KiB each: 2,500 pages are 10,000 KiB.
  return resident * 4;
}

// The list, its count and the scroll range describe the same rows, so they are reset together.
void ClearRows(HWND window) {
  WindowInfo* r = FindWindowByHandle(window);
  ListFree(r->rows);
  r->rows = nullptr;
  r->rowCount = 0;
  r->scrollMax = r->scrollPos = 0;
}

void BM_ScrollbackMemory(benchmark::State& state) {
  HWND window = BenchWindow();
  const std::vector<std::string> lines = MakeLines(50000);
  for (auto _ : state) {
    ClearRows(window);
    // Leaves room for 20 rows to each of the 50,000 lines, so rows are kept while their memory is
    // measured.
    gScrollbackLines = 1000000;
    long before = ResidentKiB();
    double heapBefore = HeapKiB();
    for (const std::string& line : lines) {
      gPrintWrap = 0;
      PrintToWindow(window, line.c_str(), 1);
    }
    long after = ResidentKiB();
    double heapAfter = HeapKiB();
    int rows = FindWindowByHandle(window)->rowCount;
    state.counters["rows"] = rows;
    // Growth scaled to 10,000 rows: 30,000 KiB over 150,000 rows gives 2,000. With no rows the
    // counter is 0 instead of a division by zero.
    state.counters["heap KiB/10k rows"] = rows > 0 ? (heapAfter - heapBefore) * 10000.0 / rows : 0;
    state.counters["resident KiB/10k rows"] = rows > 0 ? (after - before) * 10000.0 / rows : 0;
  }
  ClearRows(window);
  // The limit is global and BM_PaintFullWindow sets none of its own, so the million must not stay
  // in force.
  gScrollbackLines = 1000;
}
// One iteration only: a second would refill memory the allocator kept from the first, and the
// resident figure would show little growth.
BENCHMARK(BM_ScrollbackMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PrintWrappedLines(benchmark::State& state) {
  HWND window = BenchWindow();
  const std::vector<std::string> lines = MakeLines(200000);
  gScrollbackLines = 1000;
  std::clock_t cpu = 0;
  for (auto _ : state) {
    std::clock_t before = std::clock();
    for (const std::string& line : lines) {
      gPrintWrap = 0;
      PrintToWindow(window, line.c_str(), 1);
    }
    cpu += std::clock() - before;
  }
  const double printed = static_cast<double>(lines.size()) * static_cast<double>(state.iterations());
  state.counters["lines/s"] = benchmark::Counter(printed, benchmark::Counter::kIsRate);
  // Clock ticks to microseconds per line: 3 seconds of processor time over 200,000 lines is 15.
  state.counters["CPU us/line"] = static_cast<double>(cpu) * 1e6 / CLOCKS_PER_SEC / printed;
  ClearRows(window);
}
BENCHMARK(BM_PrintWrappedLines)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PaintFullWindow(benchmark::State& state) {
  HWND window = BenchWindow();
  ClearRows(window);
  // The window is filled ahead of the timed loop, so the loop measures painting without printing.
  for (const std::string& line : MakeLines(2000)) {
    gPrintWrap = 0;
    PrintToWindow(window, line.c_str(), 1);
  }
  RECT area;
  WindowInfo* record = GetTextArea(window, &area, 1);
  for (auto _ : state) {
    // Getting and releasing the device context is part of each timed paint.
    HDC dc = GetDC(window);
    PaintTextWindow(record, dc, area.left, area.top, area.right, area.bottom);
    ReleaseDC(window, dc);
  }
  state.counters["paints/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PaintFullWindow)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (!PlatformInit(argc, argv)) return 2;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

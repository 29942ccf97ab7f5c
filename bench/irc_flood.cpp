// A flood of server lines into the whole program: a loopback server sends 500,000 lines (PRIVMSG, NOTICE
// and numerics) as fast as the socket takes them and then a PING; measured is the time until the PONG
// arrives, with the status window printing every line.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include <unistd.h>

#include "core/core.h"
#include "core/menucmd.h"
#include "core/startup.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/bsdnet.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/socket.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLines = 500000;

std::string MakeFlood() {
  std::string flood;
  flood.reserve(static_cast<std::size_t>(kLines) * 64);
  for (int i = 0; i < kLines; ++i) {
    switch (i % 4) {
      case 0: flood += ":alice!al@host.example PRIVMSG #wyst :message number " + std::to_string(i) + "\r\n"; break;
      case 1: flood += ":bob!bo@host.example NOTICE wyst :notice number " + std::to_string(i) + "\r\n"; break;
      case 2: flood += ":irc.test 372 wyst :- line " + std::to_string(i) + " of the message of the day\r\n"; break;
      default: flood += ":irc.test 322 wyst #chan" + std::to_string(i) + " 12 :a channel topic\r\n"; break;
    }
  }
  flood += "PING :flood-done\r\n";
  return flood;
}

// The loopback server: accepts one client, reads its registration, sends the flood and waits for the
// PONG, noting when it came. The client's connection stays open until the program has ended: a
// connection closed under it would show the connection problem dialog, whose modal loop holds the
// benchmark's own loop for ever.
struct FloodServer {
  int listener = -1;
  int client = -1;
  std::uint16_t port = 0;  // network order
  std::string flood;
  std::atomic<bool> sawPong{false};
  std::atomic<bool> stop{false};
  Clock::time_point floodStart, pongTime;
  std::thread thread;

  bool Open() {
    listener = BsdOpenTcp();
    if (listener < 0 || BsdBind(listener, htonl(INADDR_LOOPBACK), 0) != 0 || BsdListen(listener, 1) != 0) return false;
    std::uint32_t address = 0;
    return BsdLocalAddress(listener, &address, &port) == 0;
  }
  void Run() {
    while (!stop && client < 0) {
      std::uint32_t address;
      std::uint16_t peerPort;
      client = BsdAccept(listener, &address, &peerPort);
      if (client < 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (client < 0) return;
    std::string received;
    char buffer[4096];
    auto readSome = [&] {
      long got = BsdRecv(client, buffer, sizeof buffer, false, false);
      if (got > 0) received.append(buffer, static_cast<std::size_t>(got));
      return got;
    };
    while (!stop && received.find("USER ") == std::string::npos) {
      if (readSome() <= 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    floodStart = Clock::now();
    std::size_t sent = 0;
    while (!stop && sent < flood.size()) {
      long put = BsdSend(client, flood.data() + sent, flood.size() - sent, false);
      if (put > 0) {
        sent += static_cast<std::size_t>(put);
      }
      else {
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      }
      readSome();
    }
    while (!stop && received.find("PONG :flood-done") == std::string::npos) {
      if (readSome() <= 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    pongTime = Clock::now();
    sawPong = true;
  }
};

LRESULT CALLBACK WakeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

// A window whose timer keeps the loop from waiting for ever once the flood server has seen the PONG:
// after that, nothing else may arrive to wake it.
HWND MakeWakeWindow() {
  WNDCLASS cls{};
  cls.lpfnWndProc = WakeWndProc;
  cls.lpszClassName = "WystBenchWake";
  RegisterClass(&cls);
  HWND window = CreateWindow("WystBenchWake", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  if (window != nullptr) SetTimer(window, 1, 20, nullptr);
  return window;
}

// The program's own loop, run until the PONG has arrived.
bool RunLoopUntilPong(FloodServer& server) {
  auto deadline = Clock::now() + std::chrono::minutes(5);
  HWND wake = MakeWakeWindow();
  MSG message;
  bool ponged = true;
  while (!server.sawPong) {
    if (Clock::now() > deadline) {
      ponged = false;
      break;
    }
    if (!PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
      WaitMessage();
      continue;
    }
    if (message.message == WM_QUIT) {
      ponged = false;
      break;
    }
    if (gMdiClient && TranslateMDISysAccel(gMdiClient, &message)) continue;
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
  if (wake != nullptr) DestroyWindow(wake);
  return ponged;
}

// The whole program with its status window, connected to the flood server through the Connect command.
void BM_ServerLineFlood(benchmark::State& state) {
  std::string home = "/tmp/wyst-bench-" + std::to_string(getpid());
  MakeDirectories(home.c_str());
  setenv("WYST_HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  static char name[] = "bench_irc_flood";
  static char* argv[] = {name, nullptr};
  if (!PlatformInit(1, argv)) {
    state.SkipWithError("no display");
    return;
  }
  std::string flood = MakeFlood();
  for (auto _ : state) {
    FloodServer server;
    server.flood = flood;
    if (!server.Open()) {
      state.SkipWithError("no loopback listener");
      return;
    }
    std::string settings = "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nanick=wyst_\nhost=Bench SERVER:127.0.0.1:" +
                           std::to_string(ntohs(server.port)) +
                           // No setup dialog at start (second field of n2), no channels folder on connect (twentieth
                           // of n4): a modal dialog would hold the flood.
                           "\n[options]\nn2=,0\nn4=,,,,,,,,,,,,,,,,,,,0\n";
    WriteFileReplacing((home + "/wyst.ini").c_str(), settings);
    if (!StartWyst(reinterpret_cast<HINSTANCE>(1), "", SW_SHOWNORMAL)) {
      state.SkipWithError("the program did not start");
      return;
    }
    server.thread = std::thread([&] { server.Run(); });
    std::clock_t cpuBefore = std::clock();
    PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
    bool ponged = RunLoopUntilPong(server);
    std::clock_t cpuAfter = std::clock();
    server.stop = true;
    server.thread.join();
    BsdClose(server.listener);
    if (!ponged) {
      state.SkipWithError("no PONG within five minutes");
      return;
    }
    double seconds = std::chrono::duration<double>(server.pongTime - server.floodStart).count();
    std::fprintf(stderr, "PONG after %.1f s, %.0f lines/s, CPU %.1f s\n", seconds, kLines / seconds,
                 static_cast<double>(cpuAfter - cpuBefore) / CLOCKS_PER_SEC);
    state.SetIterationTime(seconds);
    state.counters["pong_s"] = seconds;
    // CPU time of the whole process: the program and the flood server's thread.
    state.counters["cpu_s"] = static_cast<double>(cpuAfter - cpuBefore) / CLOCKS_PER_SEC;
    state.counters["lines_per_s"] = kLines / seconds;
    state.counters["cpu_us_per_line"] = static_cast<double>(cpuAfter - cpuBefore) * 1e6 / CLOCKS_PER_SEC / kLines;
    state.counters["status_rows"] = FindWindowByHandle(gStatusWnd) ? FindWindowByHandle(gStatusWnd)->rowCount : 0;
    gQuietClose = 1;
    PostMessage(gMainWnd, WM_CLOSE, 0, 0);
    RunMessageLoop();
    FinishWyst();
    if (server.client >= 0) BsdClose(server.client);
  }
}
BENCHMARK(BM_ServerLineFlood)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

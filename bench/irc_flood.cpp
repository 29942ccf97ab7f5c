// A flood of server lines: a loopback server sends 500,000 lines (PRIVMSG, NOTICE and numerics) as fast
// as the socket takes them and then a PING; measured is the time until the client's PONG arrives.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "core/core.h"
#include "irc/irc.h"
#include "platform/bsdnet.h"
#include "platform/socket.h"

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
// PONG, noting when it came.
struct FloodServer {
  int listener = -1;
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
    int client = -1;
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
      if (put > 0)
        sent += static_cast<std::size_t>(put);
      else
        std::this_thread::sleep_for(std::chrono::microseconds(50));
      readSome();
    }
    while (!stop && received.find("PONG :flood-done") == std::string::npos) {
      if (readSome() <= 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    pongTime = Clock::now();
    sawPong = true;
    BsdClose(client);
  }
};

// The client side: the server socket's notices served as the frame serves them.
void ServeUntil(FloodServer& server) {
  bool handedOver = false;
  while (!server.sawPong && gServerSocket != INVALID_SOCKET) {
    if (!handedOver) {
      sockaddr_in peer;
      int length = sizeof peer;
      if (getpeername(gServerSocket, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
        handedOver = true;
        OnServerConnect(0);
      }
      continue;
    }
    if (!OnServerRead(0)) std::this_thread::sleep_for(std::chrono::microseconds(20));
  }
}

void BM_ServerLineFlood(benchmark::State& state) {
  WSADATA data;
  WSAStartup(MAKEWORD(1, 1), &data);
  gWinsockReady = 1;
  std::strcpy(gNick, "wyst");
  std::strcpy(gFullName, "Wyst User");
  std::strcpy(gEmail, "joe@example.org");
  std::strcpy(gServerHost, "127.0.0.1");
  gLocalIpByServer = 1;
  std::string flood = MakeFlood();
  for (auto _ : state) {
    FloodServer server;
    server.flood = flood;
    if (!server.Open()) {
      state.SkipWithError("no loopback listener");
      return;
    }
    server.thread = std::thread([&] { server.Run(); });
    gServerPort = ntohs(server.port);
    std::clock_t cpuBefore = std::clock();
    ConnectToServer(1);
    ServeUntil(server);
    std::clock_t cpuAfter = std::clock();
    server.stop = true;
    server.thread.join();
    BsdClose(server.listener);
    double seconds = std::chrono::duration<double>(server.pongTime - server.floodStart).count();
    state.SetIterationTime(seconds);
    state.counters["pong_s"] = seconds;
    state.counters["cpu_s"] = static_cast<double>(cpuAfter - cpuBefore) / CLOCKS_PER_SEC;
    state.counters["lines_per_s"] = kLines / seconds;
    gQuitSent = 1;
    CloseServerConnection("");
    gQuitSent = 0;
  }
}
BENCHMARK(BM_ServerLineFlood)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// DCC file transfers over loopback through the whole program: Wyst sends a file to a DCC peer (reached
// on the peer's DCC server), and a peer sends one to Wyst's own DCC server; each run is measured beside
// a plain copy of the same file over a socket made just before it, so that the ratio holds under any
// load. Every side reads what it sends from a file and writes what it receives to one.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <pthread.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include "core/config.h"
#include "core/core.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/window.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileSize = 200u * 1000 * 1000;
constexpr std::size_t kCopyChunk = 64 * 1024;  // what the plain copy and the peers move per call
constexpr int kPeerBlock = 4096;                 // the sending peer's blocks

std::string gHome;

std::string SourcePath() { return gHome + "/bench-out.bin"; }

// Writes all of the bytes to the file; false on failure.
bool WriteFileAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t put = ::write(fd, bytes, size);
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

int CreateTarget(const std::string& name) {
  return ::open((gHome + "/" + name).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
}

// CPU seconds of the calling thread (the program's one thread).
double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }
double MegabytesPerSecond(double seconds) { return static_cast<double>(kFileSize) / 1e6 / seconds; }

int OpenListener(std::uint16_t* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 4) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  *port = ntohs(address.sin_port);
  return fd;
}

int ConnectTo(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return fd;
  if (fd >= 0) ::close(fd);
  return -1;
}

bool WriteAll(int fd, const char* bytes, std::size_t size) {
  while (size > 0) {
    ssize_t put = ::send(fd, bytes, size, MSG_NOSIGNAL);
    if (put <= 0) return false;
    bytes += put;
    size -= static_cast<std::size_t>(put);
  }
  return true;
}

// One line up to its line feed, a byte at a time (the DCC-server dialogue is a line each way).
std::string ReadLine(int fd) {
  std::string line;
  char c = 0;
  while (::recv(fd, &c, 1, 0) == 1) {
    line += c;
    if (c == '\n') break;
  }
  return line;
}

void Ack(int fd, std::uint32_t count) {
  unsigned char bytes[4] = {static_cast<unsigned char>(count >> 24), static_cast<unsigned char>(count >> 16),
                            static_cast<unsigned char>(count >> 8), static_cast<unsigned char>(count)};
  WriteAll(fd, reinterpret_cast<const char*>(bytes), 4);
}

// A plain copy of the file from one thread to another over loopback, read and written a chunk at a
// time; its seconds.
double PlainCopySeconds() {
  std::uint16_t port = 0;
  int listener = OpenListener(&port);
  if (listener < 0) return 0;
  std::thread writer([port] {
    pthread_setname_np(pthread_self(), "plain-copy");
    int fd = ConnectTo(port);
    int file = ::open(SourcePath().c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> chunk(kCopyChunk);
    for (;;) {
      ssize_t n = fd >= 0 && file >= 0 ? ::read(file, chunk.data(), chunk.size()) : 0;
      if (n <= 0 || !WriteAll(fd, chunk.data(), static_cast<std::size_t>(n))) break;
    }
    if (file >= 0) ::close(file);
    if (fd >= 0) ::close(fd);
  });
  int fd = ::accept(listener, nullptr, nullptr);
  int target = CreateTarget("bench-copy.bin");
  std::vector<char> buffer(kCopyChunk);
  Clock::time_point start = Clock::now();
  std::size_t got = 0;
  while (fd >= 0 && got < kFileSize) {
    ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
    if (n <= 0 || !WriteFileAll(target, buffer.data(), static_cast<std::size_t>(n))) break;
    got += static_cast<std::size_t>(n);
  }
  Clock::time_point end = Clock::now();
  writer.join();
  if (fd >= 0) ::close(fd);
  ::close(target);
  ::unlink((gHome + "/bench-copy.bin").c_str());
  ::close(listener);
  return got == kFileSize ? Seconds(start, end) : 0;
}

// The peer's DCC server taking Wyst's file: "120" answered "121", every read written to a file and
// acknowledged with the running total, the connection closed once the last acknowledgement is out.
struct ReceivingPeer {
  int listener = -1;
  std::uint16_t port = 0;
  std::atomic<bool> done{false};
  std::size_t received = 0;
  Clock::time_point start, end;
  std::thread thread;
  void Run() {
    pthread_setname_np(pthread_self(), "dcc-peer");
    int fd = ::accept(listener, nullptr, nullptr);
    if (fd < 0) return;
    ReadLine(fd);
    start = Clock::now();
    WriteAll(fd, "121 peer 0\n", 11);
    int target = CreateTarget("bench-peer-in.bin");
    std::vector<char> buffer(kCopyChunk);
    while (received < kFileSize) {
      ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
      if (n <= 0 || !WriteFileAll(target, buffer.data(), static_cast<std::size_t>(n))) break;
      received += static_cast<std::size_t>(n);
      Ack(fd, static_cast<std::uint32_t>(received));
    }
    end = Clock::now();
    ::close(target);
    ::unlink((gHome + "/bench-peer-in.bin").c_str());
    ::shutdown(fd, SHUT_WR);
    char rest[64];
    while (::recv(fd, rest, sizeof rest, 0) > 0) {
    }
    ::close(fd);
    done = true;
  }
};

// A peer offering its file to Wyst's DCC server: "120", then blocks read from the file as fast as the
// socket takes them, reading the acknowledgements as they come, until the last one covers the file.
struct SendingPeer {
  std::uint16_t serverPort = 0;
  std::atomic<bool> done{false};
  std::uint32_t lastAck = 0;
  Clock::time_point start, end;
  std::thread thread;
  std::size_t partial = 0;
  unsigned char pending[4] = {};
  // Reads what has come of the acknowledgements; the recv's result.
  ssize_t ReadAcks(int fd, int flags) {
    unsigned char bytes[4096];
    ssize_t n = ::recv(fd, bytes, sizeof bytes, flags);
    for (ssize_t i = 0; i < n; ++i) {
      pending[partial++] = bytes[i];
      if (partial == 4) {
        lastAck = (std::uint32_t{pending[0]} << 24) | (std::uint32_t{pending[1]} << 16) | (std::uint32_t{pending[2]} << 8) |
                  pending[3];
        partial = 0;
      }
    }
    return n;
  }
  void Run() {
    pthread_setname_np(pthread_self(), "dcc-peer");
    int fd = ConnectTo(serverPort);
    if (fd < 0) return;
    std::string offer = "120 peer " + std::to_string(kFileSize) + " bench-in.bin\n";
    WriteAll(fd, offer.data(), offer.size());
    ReadLine(fd);
    start = Clock::now();
    int file = ::open(SourcePath().c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<char> block(kPeerBlock);
    for (;;) {
      ssize_t n = file >= 0 ? ::read(file, block.data(), block.size()) : 0;
      if (n <= 0 || !WriteAll(fd, block.data(), static_cast<std::size_t>(n))) break;
      ReadAcks(fd, MSG_DONTWAIT);
    }
    if (file >= 0) ::close(file);
    while (lastAck < kFileSize && ReadAcks(fd, 0) > 0) {
    }
    end = Clock::now();
    ::close(fd);
    done = true;
  }
};

LRESULT CALLBACK WakeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

// The program's own loop until the condition holds, or five minutes.
template <typename Condition>
bool RunLoopUntil(Condition condition) {
  static HWND wake = nullptr;
  if (wake == nullptr) {
    WNDCLASS cls{};
    cls.lpfnWndProc = WakeWndProc;
    cls.lpszClassName = "WystBenchWake";
    RegisterClass(&cls);
    wake = CreateWindow("WystBenchWake", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    SetTimer(wake, 1, 20, nullptr);  // the loop never waits for ever once the peer is done
  }
  auto deadline = Clock::now() + std::chrono::minutes(5);
  MSG message;
  while (!condition()) {
    if (Clock::now() > deadline) return false;
    if (!PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
      WaitMessage();
      continue;
    }
    if (message.message == WM_QUIT) return false;
    if (gMdiClient && TranslateMDISysAccel(gMdiClient, &message)) continue;
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
  return true;
}

bool StartProgram() {
  static bool started = false;
  if (started) return true;
  gHome = "/tmp/wyst-bench-dcc-" + std::to_string(getpid());
  MakeDirectories(gHome.c_str());
  setenv("WYST_HOME", gHome.c_str(), 1);
  setenv("XDG_DATA_HOME", gHome.c_str(), 1);
  static char name[] = "bench_dcc_transfer";
  static char* argv[] = {name, nullptr};
  if (!PlatformInit(1, argv)) return false;
  // No setup dialog at start (second field of n2), no channels folder on connect (twentieth of n4).
  WriteFileReplacing((gHome + "/wyst.ini").c_str(),
                     "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nanick=wyst_\n"
                     "[options]\nn2=,0\nn4=,,,,,,,,,,,,,,,,,,,0\n");
  if (!StartWyst(reinterpret_cast<HINSTANCE>(1), "", SW_SHOWNORMAL)) return false;
  std::string file(kFileSize, '\0');
  for (std::size_t i = 0; i < kFileSize; ++i) file[i] = static_cast<char>((i * 131) >> 7);
  WriteFileReplacing(SourcePath().c_str(), file);
  started = true;
  return true;
}

void Report(benchmark::State& state, const std::string& name, double seconds, double plainSeconds) {
  state.SetIterationTime(seconds);
  state.counters["MB_per_s"] = MegabytesPerSecond(seconds);
  state.counters["plain_MB_per_s"] = MegabytesPerSecond(plainSeconds);
  state.counters["of_plain"] = plainSeconds / seconds;
  std::fprintf(stderr, "%s: %.1f MB/s, plain copy %.1f MB/s, %.3f of it, %.2f s on the program's thread for %.2f s\n",
               name.c_str(), MegabytesPerSecond(seconds), MegabytesPerSecond(plainSeconds), plainSeconds / seconds,
               state.counters["program_cpu_s"].value, seconds);
}

// Wyst sends to the peer's DCC server: arguments are the block size, fast send and the pump's bytes.
void BM_DccSend(benchmark::State& state) {
  if (!StartProgram()) {
    state.SkipWithError("the program did not start");
    return;
  }
  for (auto _ : state) {
    double plain = PlainCopySeconds();
    gDccPacketSize = static_cast<int>(state.range(0));
    gFastSend = static_cast<int>(state.range(1));
    gPumpDcc = static_cast<int>(state.range(2));
    ReceivingPeer peer;
    peer.listener = OpenListener(&peer.port);
    peer.thread = std::thread([&] { peer.Run(); });
    std::string target = "peer 127.0.0.1:" + std::to_string(peer.port);
    StartDccSend(target.c_str(), SourcePath().c_str(), 0);
    DccSendSession* session = gDccSends;
    while (session != nullptr && session->next != nullptr) session = session->next;
    double cpuBefore = ThreadCpuSeconds();
    bool ended = RunLoopUntil([&] { return peer.done && (session == nullptr || session->state == DSEND_IDLE); });
    state.counters["program_cpu_s"] = ThreadCpuSeconds() - cpuBefore;
    peer.thread.join();
    ::close(peer.listener);
    bool whole = session != nullptr && session->acknowledged == kFileSize && peer.received == kFileSize;
    if (session != nullptr) SendMessage(session->window, WM_SYSCOMMAND, SC_CLOSE, 0);
    if (!ended || !whole || plain <= 0) {
      state.SkipWithError("the send did not complete");
      return;
    }
    Report(state,
           "send block " + std::to_string(state.range(0)) + " fast " + std::to_string(state.range(1)) + " pump " +
               std::to_string(state.range(2)),
           Seconds(peer.start, peer.end), plain);
  }
}
BENCHMARK(BM_DccSend)
    ->ArgNames({"block", "fast", "pump"})
    ->Args({512, 1, 0})
    ->Args({4096, 1, 0})
    ->Args({4096, 0, 0})
    ->Args({4096, 1, 65536})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// The peer offers its file to Wyst's own DCC server, which gets it automatically.
void BM_DccGet(benchmark::State& state) {
  if (!StartProgram()) {
    state.SkipWithError("the program did not start");
    return;
  }
  for (auto _ : state) {
    double plain = PlainCopySeconds();
    std::uint16_t port = 0;
    int probe = OpenListener(&port);  // a free port for the own DCC server
    ::close(probe);
    gDccServerPort = port;
    gDccServerSend = 1;
    gDccSendRequestMode = 1;
    gDccWarning = 0;
    gAutoGetExists = 2;
    StartDccServer();
    SendingPeer peer;
    peer.serverPort = port;
    peer.thread = std::thread([&] { peer.Run(); });
    DccGetSession* session = nullptr;
    double cpuBefore = ThreadCpuSeconds();
    bool ended = RunLoopUntil([&] {
      if (session == nullptr) session = gDccGets;
      return peer.done && session != nullptr && session->state != DGET_RECEIVING;
    });
    state.counters["program_cpu_s"] = ThreadCpuSeconds() - cpuBefore;
    peer.thread.join();
    bool whole = session != nullptr && session->received == kFileSize && peer.lastAck == kFileSize;
    std::string path = session != nullptr ? session->folder + session->fileName : std::string();
    if (session != nullptr) SendMessage(session->window, WM_SYSCOMMAND, SC_CLOSE, 0);
    CloseDccServerRequest(0);
    if (!path.empty()) ::unlink(path.c_str());
    if (!ended || !whole || plain <= 0) {
      state.SkipWithError("the get did not complete");
      return;
    }
    Report(state, "get", Seconds(peer.start, peer.end), plain);
  }
}
BENCHMARK(BM_DccGet)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (!gHome.empty()) {
    gQuietClose = 1;
    PostMessage(gMainWnd, WM_CLOSE, 0, 0);
    RunMessageLoop();
    FinishWyst();
    std::error_code error;
    std::filesystem::remove_all(gHome, error);
  }
  return 0;
}

// The session against ngircd on 127.0.0.1: registration and a quiet stretch kept alive by PONGs.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "core/core.h"
#include "irc/irc.h"
#include "platform/socket.h"
#include "core/settings.h"
#include "support/ngircd.h"
#include "support/tempdir.h"

namespace {

using Clock = std::chrono::steady_clock;

struct IrcNgircd : ::testing::Test {
  NgircdServer server;

  void Start(const NgircdOptions& options) {
    std::string why;
    ASSERT_TRUE(StartNgircd(server, options, &why)) << why;
    WSADATA data;
    WSAStartup(MAKEWORD(1, 1), &data);
    gWinsockReady = 1;
    std::strcpy(gNick, "wysty");
    std::strcpy(gAltNick, "wysty_");
    std::strcpy(gFullName, "Wyst User");
    std::strcpy(gEmail, "joe@example.org");
    std::strcpy(gServerHost, "127.0.0.1");
    gServerPassword[0] = '\0';
    gServerPort = static_cast<std::uint16_t>(server.port);
    gLocalIpByServer = 1;
    gRetryOn = 0;
    gReconnectOn = 0;
    gStartConnect = 0;
  }
  void TearDown() override {
    gQuitSent = 1;
    CloseServerConnection("");
    gQuitSent = 0;
    StopNgircd(server);
  }
  // Serves the socket as the frame's notices would, until test holds or the time is up.
  bool Serve(const std::function<bool()>& test, int timeoutMs) {
    bool handedOver = false;
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
      if (test()) return true;
      if (gServerSocket == INVALID_SOCKET) return test();
      if (!handedOver && gConnecting) {
        sockaddr_in peer;
        int length = sizeof peer;
        if (getpeername(gServerSocket, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
          handedOver = true;
          OnServerConnect(0);
        }
      }
      if ((handedOver || !gConnecting) && OnServerRead(0)) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return test();
  }
};

TEST_F(IrcNgircd, RegistersAndStaysThroughAQuietStretch) {
  NgircdOptions options;
  options.pingTimeout = 2;
  options.pongTimeout = 2;
  Start(options);
  ConnectToServer(1);
  ASSERT_TRUE(Serve([] { return gRegistered == 1 && gMotdPending == 0; }, 10000));
  EXPECT_STREQ(gServerName, "irc.wyst.test");
  EXPECT_STREQ(gNick, "wysty");
  // A quiet stretch with the server's shortest time-outs (it takes no less than some seconds): two of
  // its PINGs go by, each answered (an unanswered one would end the session), as the debug log shows.
  TempDir dir = MakeTempDir("irc-quiet");
  std::string savedDir = gProgramDir;
  gProgramDir = dir.path + "/";
  gDebugOn = 1;
  auto count = [&](const std::string& what) {
    std::string log = ReadWholeFile(dir.path + "/debug.log");
    int n = 0;
    for (std::size_t at = 0; (at = log.find(what, at)) != std::string::npos; at += what.size()) ++n;
    return n;
  };
  bool answered = Serve([&] { return count("PING :") >= 2 && count("PONG ") >= 2; }, 30000);
  gDebugOn = 0;
  gProgramDir = savedDir;
  EXPECT_TRUE(answered) << ReadWholeFile(dir.path + "/debug.log");
  RemoveTempDir(dir);
  EXPECT_EQ(gConnected, 1);
  EXPECT_NE(gServerSocket, INVALID_SOCKET);

  SendQuit();
  EXPECT_EQ(gQuitSent, 1);
  ASSERT_TRUE(Serve([] { return gServerSocket == INVALID_SOCKET; }, 5000));
  EXPECT_EQ(gRetryScheduled, 0);
}

TEST_F(IrcNgircd, PasswordIsGivenFirst) {
  NgircdOptions options;
  options.password = "letmein";
  Start(options);
  std::strcpy(gServerPassword, "letmein");
  ConnectToServer(1);
  ASSERT_TRUE(Serve([] { return gRegistered == 1; }, 10000));
}

}  // namespace

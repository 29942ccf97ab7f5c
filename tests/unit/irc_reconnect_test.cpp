// What follows a failed or lost connection: counted retries, the host's further addresses, spacing.
#include <gtest/gtest.h>

#include <cstring>

#include "core/core.h"
#include "core/linelist.h"
#include "irc/handlers.h"
#include "irc/irc.h"

namespace {

// Sets up the globals of a failed or lost connection, calls ScheduleReconnect and reads what it
// decided from gRetryScheduled, gConnectAttempt and gConnectFailure. The fixture starts as a first
// attempt that failed, with retries and reconnecting off, so each test turns on just what it is
// about. TearDown also forgets the address taken as target, which would otherwise reach the next
// test.
struct Reconnect : ::testing::Test {
  void SetUp() override {
    gQuitSent = 0;
    gConnected = 0;
    gConnecting = 1;
    gRegistered = 0;
    gRetryOn = 0;
    gReconnectOn = 0;
    gRetryCount = 2;
    gConnectAttempt = 1;
    gConnectFailure = CF_CONNECT_FAILED;
    std::strcpy(gServerHost, "irc.example.net");
    ListFree(gServerGroup);
    gServerGroup = nullptr;
  }
  void TearDown() override {
    ListFree(gOtherAddresses);
    gOtherAddresses = nullptr;
    ForgetServerTarget();
    gConnecting = 0;
    gRetryScheduled = 0;
  }
};

TEST_F(Reconnect, CountedRetriesEndAfterTheCount) {
  // With a count of 2 the run goes from attempt 1 to 2 and 3; the third call finds the count used
  // up and sets the attempt back to 0.
  gRetryOn = 1;
  ScheduleReconnect(0);
  EXPECT_EQ(gRetryScheduled, 1);
  EXPECT_EQ(gConnectAttempt, 2);
  EXPECT_EQ(gConnectFailure, CF_NONE);  // the problem dialog waits for the end of the run
  ScheduleReconnect(0);
  EXPECT_EQ(gConnectAttempt, 3);
  // The earlier calls cleared the failure, so the last attempt has to fail anew; this time the
  // reason stays.
  gConnectFailure = CF_CONNECT_FAILED;
  ScheduleReconnect(0);
  EXPECT_EQ(gRetryScheduled, 0);
  EXPECT_EQ(gConnectAttempt, 0);
  EXPECT_EQ(gConnectFailure, CF_CONNECT_FAILED);
}

TEST_F(Reconnect, FurtherAddressesNeverReplaceTheHostName) {
  gOtherAddresses = ListAdd(gOtherAddresses, "10.0.0.2", LIST_APPEND, 0);
  gOtherAddresses = ListAdd(gOtherAddresses, "10.0.0.3", LIST_APPEND, 0);
  // Counted retries are off here, so the waiting address alone is the reason to try again. Each
  // call takes the first one off the list.
  ScheduleReconnect(0);
  EXPECT_EQ(gRetryScheduled, 1);
  EXPECT_STREQ(ServerTarget(), "10.0.0.2");
  EXPECT_STREQ(gServerHost, "irc.example.net");
  ScheduleReconnect(0);
  EXPECT_STREQ(ServerTarget(), "10.0.0.3");
  EXPECT_EQ(gOtherAddresses, nullptr);
  ScheduleReconnect(0);
  EXPECT_EQ(gRetryScheduled, 0);
  EXPECT_STREQ(gServerHost, "irc.example.net");
}

TEST_F(Reconnect, NothingAfterTheUsersQuit) {
  gConnected = 1;
  gRegistered = 1;
  gReconnectOn = 1;
  // The quit outweighs gReconnectOn, which would otherwise bring the lost session back.
  gQuitSent = 1;
  ScheduleReconnect(0);
  EXPECT_EQ(gRetryScheduled, 0);
}

TEST_F(Reconnect, LostSessionReconnectsOnlyWhenAsked) {
  gConnecting = 0;
  gConnected = 1;
  gRegistered = 1;
  ScheduleReconnect(0);
  EXPECT_EQ(gRetryScheduled, 0);
  // SetUp left a connect failure here; losing a registered session clears it.
  EXPECT_EQ(gConnectFailure, CF_NONE);
  gReconnectOn = 1;
  ScheduleReconnect(0);
  EXPECT_EQ(gRetryScheduled, 1);
}

TEST_F(Reconnect, LostBeforeTheWelcomeWithNothingLeft) {
  gConnecting = 0;
  gConnected = 1;
  ScheduleReconnect(0);
  EXPECT_EQ(gRetryScheduled, 0);
  // Connected but not registered: the loss gets its own reason instead of the one left by SetUp.
  EXPECT_EQ(gConnectFailure, CF_LOST_BEFORE_WELCOME);
}

TEST(IrcReconnectSpacing, FirstDelaysStayThenGrow) {
  struct Case {
    int delay, failures, expected;
  } cases[] = {
      {1500, 1, 1500}, {1500, 3, 1500}, {1500, 4, 3000}, {1500, 5, 6000},
      {3000, 2, 3000}, {3000, 6, 24000}, {1500, 40, 300000},
  };
  for (const Case& c : cases)
    EXPECT_EQ(SpacedReconnectDelay(c.delay, c.failures), c.expected) << c.delay << " " << c.failures;
}

}  // namespace

namespace {

// A server given on the command line; nothing else rewrites the current server's port.
struct StartServer : ::testing::Test {
  void SetUp() override {
    gWinsockReady = 1;
    std::strcpy(gNick, "wyst");
    std::strcpy(gFullName, "Wyst User");
    std::strcpy(gEmail, "joe@example.org");
    std::strcpy(gServerHost, "127.0.0.6");
    gServerPort = 6668;
    gDefaultPort = 6667;
    gLocalIpByServer = 1;
    gRetryOn = 0;
  }
  void TearDown() override {
    // Set before closing, so that the close counts as the user's quit and schedules no reconnect.
    gQuitSent = 1;
    CloseServerConnection("");
    gQuitSent = 0;
    gStartConnect = 0;
  }
};

TEST_F(StartServer, HostAndPortFromTheCommandLine) {
  struct Case {
    const char* text;
    const char* host;
    int port;
  } cases[] = {
      {"127.0.0.5:7000", "127.0.0.5", 7000},
      {"127.0.0.5:", "127.0.0.5", 6667},
      {"127.0.0.5:0", "127.0.0.5", 6667},
      {"127.0.0.5", "127.0.0.5", 6667},
  };
  for (const Case& c : cases) {
    // Each case starts from another host and port, so a result of 6667 must come from gDefaultPort
    // and not from the old 6668.
    std::strcpy(gServerHost, "127.0.0.6");
    gServerPort = 6668;
    std::strcpy(gServerName, c.text);
    // Tells ConnectToServer to take the server from gServerName; the call clears the flag, so a
    // later connect uses the current server again.
    gStartConnect = 1;
    ConnectToServer(1);
    EXPECT_STREQ(gServerHost, c.host) << c.text;
    EXPECT_EQ(gServerPort, c.port) << c.text;
    EXPECT_EQ(gStartConnect, 0);
    gQuitSent = 1;
    CloseServerConnection("");
    gQuitSent = 0;
  }
}

TEST_F(StartServer, AnOrdinaryConnectKeepsTheEntrysPort) {
  std::strcpy(gServerName, "127.0.0.5:7000");  // left from the command line or an earlier session
  gStartConnect = 0;
  ConnectToServer(1);
  EXPECT_STREQ(gServerHost, "127.0.0.6");
  EXPECT_EQ(gServerPort, 6668);
  // The leftover text is not read but replaced by the host in use.
  EXPECT_STREQ(gServerName, "127.0.0.6");
}

TEST_F(StartServer, UnknownGroupLeavesTheAttemptPending) {
  std::strcpy(gServerName, "NoSuchGroup");
  gStartConnect = 1;
  ConnectToServer(1);
  EXPECT_EQ(gConnecting, 1);
  // No socket is opened for a name that is not found, though gConnecting stays set.
  EXPECT_EQ(gServerSocket, INVALID_SOCKET);
}

}  // namespace

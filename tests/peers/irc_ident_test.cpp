// The ident server on a test port: answers, refused queries, the 30-second drop, a listener that cannot
// bind, and ngircd's own ident look-up of a connecting Wyst.
#include <gtest/gtest.h>

#include <string>

#include "core/core.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/window.h"
#include "irc/irc.h"
#include "support/app_fixture.h"
#include "support/netutil.h"
#include "support/ngircd.h"
#include "support/peerclient.h"

namespace {

// Talks to the program's ident server over real sockets while the program's loop runs in the same
// thread, so waits for an answer go through the loop. The Ident fixture starts the listener itself
// on a free port with a fixed user and system, and Ask carries one query from connecting to the
// server's closing. IdentNgircd starts nothing by hand: the ini file turns ident on, and a real
// server asks while the program registers. The ident options are globals, so the tests set them
// before the step that reads them.
bool HasRow(const std::string& text) { return WindowText(gStatusWnd).find(text) != std::string::npos; }

// Counts rows that hold the text, not occurrences within a row, to show that a message was printed
// once and not again.
int CountRows(const std::string& text) {
  int count = 0;
  for (const std::string& row : WindowRows(gStatusWnd))
    if (row.find(text) != std::string::npos) ++count;
  return count;
}

struct Ident : WystAppTest {
  void SetUp() override {
    WystAppTest::SetUp();
    std::snprintf(gIdentUserId, sizeof gIdentUserId, "user");
    std::snprintf(gIdentSystem, sizeof gIdentSystem, "UNIX");
    // With this off the listener stays open after a reply, so one test can call Ask several times.
    gIdentOnlyConnecting = 0;
    // Must be set before StartIdentServer, which opens the listener on this port.
    gIdentPort = FindFreePort();
    StartIdentServer();
    ASSERT_EQ(IdentListening(), 1);
  }
  void TearDown() override {
    CloseIdentSockets(0);
    WystAppTest::TearDown();
  }
  // Connects, sends the query and runs the loop until the server closes; what it answered.
  std::string Ask(const std::string& query) {
    int fd = ConnectLoopback(gIdentPort, 2000);
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns a string.
    EXPECT_GE(fd, 0);
    PeerSend(fd, query);
    std::string answer;
    // PeerRead turns false when the other side has closed. Until then it adds what has arrived to
    // answer, so a reply in several pieces comes out whole.
    RunLoopUntil([&] { return !PeerRead(fd, answer); }, 5000, "the ident server to close the query");
    PeerClose(fd);
    return answer;
  }
};

TEST_F(Ident, AnswersAWellFormedQuery) {
  gIdentShowRequests = 1;
  EXPECT_EQ(Ask("6667, 1025\r\n"), "6667, 1025 : USERID : UNIX : user\r\n");
  EXPECT_TRUE(HasRow("*** Identd request from 127.0.0.1"));
  EXPECT_TRUE(HasRow("*** Identd replied: 6667, 1025 : USERID : UNIX : user"));
  EXPECT_EQ(IdentListening(), 1);
  // Stray spaces and a missing line end are accepted, and the reply writes the ports in one fixed
  // form: "113, 40000".
  EXPECT_EQ(Ask(" 113 ,  40000"), "113, 40000 : USERID : UNIX : user\r\n");
  gIdentShowRequests = 0;
}

TEST_F(Ident, MalformedQueriesAreClosedUnanswered) {
  // In turn: a lone digit, 26 digits before the comma, two ports run together without a comma, and
  // nothing after the comma.
  for (const std::string& query : {std::string("6"), std::string(26, '1') + ",", std::string("66671025\r\n"),
                                   std::string("6667,")})
    EXPECT_EQ(Ask(query), "") << query;
  // A short valid query afterwards shows that the refusals left the listener working.
  EXPECT_EQ(Ask("1,2"), "1, 2 : USERID : UNIX : user\r\n");
}

TEST_F(Ident, SilentPeerIsDroppedAfter30Ticks) {
  int silent = ConnectLoopback(gIdentPort, 2000);
  ASSERT_GE(silent, 0);
  ASSERT_TRUE(RunLoopUntil([] { return gIdentCountdown == 30; }, 5000, "the query to be accepted"));
  // A second query waits while the first is open.
  int second = ConnectLoopback(gIdentPort, 2000);
  // The connection succeeds although the program has not accepted it yet: the system completes it
  // and keeps it in the listener's queue.
  ASSERT_GE(second, 0);
  PeerSend(second, "7000, 7001\r\n");
  std::string answer;
  // Called directly so that the test need not last half a minute. 29 ticks take the countdown from
  // 30 to 1, so both connections must still be open.
  for (int i = 0; i < 29; ++i) OnSecondTickAt(0);
  RunLoopFor(50);
  EXPECT_TRUE(PeerRead(silent, answer));
  EXPECT_TRUE(PeerRead(second, answer));
  // The 30th tick brings the countdown to 0 and drops the silent peer, which lets the waiting one
  // be served.
  OnSecondTickAt(0);
  EXPECT_TRUE(RunLoopUntil([&] { return !PeerRead(silent, answer); }, 5000, "the silent query to be dropped"));
  EXPECT_TRUE(RunLoopUntil([&] { return !PeerRead(second, answer); }, 5000, "the waiting query's answer"));
  // Both peers were read into the same string, so equality also shows that the silent one was sent
  // nothing.
  EXPECT_EQ(answer, "7000, 7001 : USERID : UNIX : user\r\n");
  EXPECT_EQ(IdentListening(), 1);
  PeerClose(silent);
  PeerClose(second);
}

TEST_F(Ident, ListenerOnlyWhileConnectingClosesAfterItsReply) {
  gIdentOnlyConnecting = 1;
  // Set by hand to put the program in the connecting state without a server. SetUp opened the
  // listener with the option off, so what follows is about closing it.
  gConnecting = 1;
  EXPECT_EQ(Ask("6667, 1025\r\n"), "6667, 1025 : USERID : UNIX : user\r\n");
  EXPECT_EQ(IdentListening(), 0);
  gConnecting = 0;
}

TEST_F(Ident, APortThatCannotBeHadIsReportedOnce) {
  // The listener from SetUp has to go first, so that StartIdentServer opens a socket on the
  // occupied port.
  CloseIdentSockets(0);
  int taken = 0;
  int holder = PeerListen(&taken, true);
  ASSERT_GE(holder, 0);
  gIdentPort = taken;
  StartIdentServer();
  // The second attempt fails in the same way but must not add a second row.
  StartIdentServer();
  EXPECT_EQ(IdentListening(), 0);
  std::string line = "*** Identd: unable to listen on port " + std::to_string(taken);
  EXPECT_EQ(CountRows(line), 1) << WindowText(gStatusWnd);
  EXPECT_TRUE(HasRow("Address already in use"));
  PeerClose(holder);
  // Once the port is free the same call succeeds, so the earlier failure does not block later
  // attempts.
  StartIdentServer();
  EXPECT_EQ(IdentListening(), 1);
}

// ngircd asks the ident port of the connecting client; that is port 113, which only a privileged user
// may open.
struct IdentNgircd : WystAppTest {
  NgircdServer server;
  int port = 0;
  void Prepare() override {
    NgircdOptions options;
    options.ident = true;
    options.dns = true;  // ngircd asks ident only together with its DNS look-up
    std::string why;
    ASSERT_TRUE(StartNgircd(server, options, &why)) << why;
    port = server.port;
    WriteHomeFile("wyst.ini", "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nhost=Test SERVER:127.0.0.1:" +
                                  std::to_string(port) + "\n[ident]\nactive=yes\nuserid=wystid\nport=113\n");
  }
  void TearDown() override {
    CloseIdentSockets(0);
    WystAppTest::TearDown();
    // The server stops after the base class has shut the program down, so the program does not see
    // its connection break during the test.
    StopNgircd(server);
  }
};

TEST_F(IdentNgircd, AnswersTheServersLookUp) {
  int probe = 113;
  int holder = PeerListen(&probe, true);
  if (holder < 0) GTEST_SKIP() << "port 113 cannot be opened here";
  // The probe must let go of the port before connecting, or it would itself keep the program's
  // listener from opening.
  PeerClose(holder);
  gIdentShowRequests = 1;
  PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
  ASSERT_TRUE(RunLoopUntil([] { return gRegistered == 1; }, 15000, "registration"));
  EXPECT_TRUE(HasRow("*** Identd replied: ")) << WindowText(gStatusWnd);
  EXPECT_TRUE(HasRow(" : USERID : UNIX : wystid"));
  // Running only while connecting, the listener has closed by the welcome.
  EXPECT_EQ(IdentListening(), 0);
  ASSERT_TRUE(RunLoopUntil([] { return HasRow("~wystid") || HasRow("wystid@"); }, 5000, "the ident user in the welcome"))
      << WindowText(gStatusWnd);
  gIdentShowRequests = 0;
}

}  // namespace

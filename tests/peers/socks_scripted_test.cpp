// The SOCKS client against a scripted firewall, byte for byte: the greeting, the login and the request
// by name, SOCKS 4 with its user id, replies cut at every byte or followed at once by the server's first
// bytes, a BIND whose two replies come together, refusals and a firewall that never answers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core.h"
#include "core/menucmd.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "support/app_fixture.h"
#include "support/scripted_server.h"

namespace {

// Plays the firewall's side of the SOCKS dialogue by hand and compares what the client sent with
// literal byte strings. Prepare starts the scripted server and writes an ini that names it as the
// firewall, with derived fixtures changing method, host or password first. A test then alternates
// between Got, which waits for the client's bytes, and a scripted reply; the next request comes
// only after the reply to the previous one, so the order of these steps matters. Results are read
// from the status window, gFirewallRequests and the chat session.
bool HasRow(const std::string& text) { return WindowText(gStatusWnd).find(text) != std::string::npos; }

std::vector<size_t> EveryByte(const std::string& bytes) {
  std::vector<size_t> cuts;
  // Cuts lie strictly inside the text: the 10-byte grant gives 1 to 9, and a text of one byte or
  // none gives no cuts.
  for (size_t i = 1; i < bytes.size(); ++i) cuts.push_back(i);
  return cuts;
}

// Version 5 and two offered methods, 0 for no authentication and 2 for user and password. The
// explicit lengths here and below are needed because a string built from the bare literal would
// end at its first zero byte.
const std::string kSocks5Greeting("\x05\x02\x00\x02", 4);
// Login version 1, then each text after its length: 1 + 1 + 3 + 1 + 6 = 12 bytes.
const std::string kLogin("\x01\x03joe\x06passwd", 12);
// Command 1 is connect and address type 3 a name, preceded by its length 0x0b = 11. The port comes
// high byte first: 0x1a0b = 6667.
const std::string kRequestByName("\x05\x01\x00\x03\x0birc.example\x1a\x0b", 18);
const std::string kGranted("\x05\x00\x00\x01\x7f\x00\x00\x01\x04\x38", 10);
const std::string kWelcome = ":irc.test NOTICE AUTH :*** Hello through the tunnel\r\n";

struct SocksScripted : WystAppTest {
  ScriptedServer firewall;
  std::string method = "5";
  std::string host = "irc.example";
  std::string password = "passwd";
  std::string firewallHost = "127.0.0.1";
  void Prepare() override {
    ASSERT_TRUE(StartScriptedServer(firewall, SB_TALK));
    std::string ini = "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nhost=Test SERVER:" + host +
                      ":6667\n[Socks]\nEnabled=yes\nHostName=" + firewallHost + "\nPort=" + std::to_string(firewall.port) +
                      "\nMethod=" + method + "\nUserID=joe\n";
    if (!password.empty()) ini += "Password=" + password + "\n";
    WriteHomeFile("wyst.ini", ini);
  }
  void TearDown() override {
    // Deletes the sessions without closing their sockets, so a test that gets a connected session
    // closes that socket itself.
    while (gDccChats) {
      DccChatSession* chat = gDccChats;
      gDccChats = chat->next;
      delete chat;
    }
    WystAppTest::TearDown();
    StopScriptedServer(firewall);
  }
  void Connect() { PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0); }
  // Compares everything received since the start, not just the newest bytes. Each step therefore
  // expects the earlier messages joined with the new one, and a surplus or repeated byte makes it
  // time out.
  bool Got(const std::string& bytes) {
    return RunLoopUntil([&] { return ScriptedReceived(firewall) == bytes; }, 5000,
                        "the firewall to have received " + std::to_string(bytes.size()) + " bytes");
  }
  // Runs the SOCKS 5 exchange with each reply cut as given.
  void Socks5Exchange(bool cutEveryByte) {
    Connect();
    ASSERT_TRUE(Got(kSocks5Greeting));
    std::string choice("\x05\x02", 2);
    ScriptedSendInPieces(firewall, choice, cutEveryByte ? EveryByte(choice) : std::vector<size_t>{});
    ASSERT_TRUE(Got(kSocks5Greeting + kLogin));
    std::string accepted("\x01\x00", 2);
    ScriptedSendInPieces(firewall, accepted, cutEveryByte ? EveryByte(accepted) : std::vector<size_t>{});
    ASSERT_TRUE(Got(kSocks5Greeting + kLogin + kRequestByName));
    // The grant and the server's first line in one write, or byte by byte.
    std::string rest = kGranted + kWelcome;
    // The cuts cover the grant only, so its last byte still travels with the welcome line. Both
    // runs thus check that bytes following the reply are passed on to the IRC session and not lost
    // with the SOCKS buffer.
    ScriptedSendInPieces(firewall, rest, cutEveryByte ? EveryByte(kGranted) : std::vector<size_t>{});
    ASSERT_TRUE(RunLoopUntil([] { return HasRow("*** Hello through the tunnel"); }, 10000, "the server's first line"))
        << WindowText(gStatusWnd);
    ASSERT_TRUE(RunLoopUntil(
        [&] { return ScriptedReceived(firewall).find("NICK wyst\r\n") != std::string::npos; }, 5000,
        "registration through the tunnel"));
    EXPECT_EQ(gFirewallRequests, nullptr);
    EXPECT_EQ(WindowText(gStatusWnd).find("passwd"), std::string::npos);
  }
};

TEST_F(SocksScripted, Socks5LoginAndConnectByName) { Socks5Exchange(false); }

TEST_F(SocksScripted, Socks5RepliesCutAtEveryByte) { Socks5Exchange(true); }

TEST_F(SocksScripted, FirewallThatNeverAnswersTimesOut) {
  SetScriptedBehaviour(firewall, SB_SILENT);
  Connect();
  ASSERT_TRUE(Got(kSocks5Greeting));
  // The ticks are called directly, so no real minute passes: after 59 the request must still be
  // there, and the 60th ends it.
  for (int i = 0; i < 59; ++i) OnSecondTickAt(0);
  EXPECT_NE(gFirewallRequests, nullptr);
  OnSecondTickAt(0);
  EXPECT_EQ(gFirewallRequests, nullptr);
  EXPECT_TRUE(HasRow("*** Firewall: Connection timed out"));
  EXPECT_EQ(gConnecting, 0);
}

TEST_F(SocksScripted, UnknownMethodIsReported) {
  Connect();
  ASSERT_TRUE(Got(kSocks5Greeting));
  // Method 0xff is the SOCKS 5 answer that none of the offered methods is acceptable.
  ScriptedSend(firewall, std::string("\x05\xff", 2));
  ASSERT_TRUE(RunLoopUntil([] { return HasRow("*** Firewall: Unknown method"); }, 5000, "the refusal"));
}

TEST_F(SocksScripted, ClosedFirewallIsReported) {
  Connect();
  ASSERT_TRUE(Got(kSocks5Greeting));
  ScriptedCloseClient(firewall);
  ASSERT_TRUE(RunLoopUntil([] { return HasRow("*** Firewall: Closed connection"); }, 5000, "the close"));
}

struct SocksScriptedNoPassword : SocksScripted {
  void Prepare() override {
    password.clear();
    SocksScripted::Prepare();
  }
};

// Without a password the greeting lists method 0 alone. The firewall picks method 2 all the same,
// and the client answers with joe and a password of length 0, which makes 6 bytes.
TEST_F(SocksScriptedNoPassword, GreetingOffersNoAuthenticationOnlyYetAnswersALogin) {
  Connect();
  ASSERT_TRUE(Got(std::string("\x05\x01\x00", 3)));
  ScriptedSend(firewall, std::string("\x05\x02", 2));
  ASSERT_TRUE(Got(std::string("\x05\x01\x00", 3) + std::string("\x01\x03joe\x00", 6)));
}

TEST_F(SocksScripted, BindRepliesThatComeTogether) {
  auto* chat = new DccChatSession;
  chat->window = CreateWindowOfType("Chat with bob", WT_QUERY, 5);
  chat->nick = "bob";
  chat->ownToken = 9;
  gDccChats = chat;
  ASSERT_EQ(ConnectThroughFirewall("10.0.0.5", 0, 1, 9), 1);
  ASSERT_TRUE(Got(kSocks5Greeting));
  ScriptedSend(firewall, std::string("\x05\x00", 2));
  ASSERT_TRUE(Got(kSocks5Greeting + std::string("\x05\x02\x00\x01\x0a\x00\x00\x05\x00\x00", 10)));
  // The first reply names the listening port, 0x1388 = 5000; the second names the peer that
  // connected, from port 0x9c40 = 40000. The chat must keep 5000, the port a peer is told to
  // connect to.
  std::string bound("\x05\x00\x00\x01\x0a\x00\x00\x01\x13\x88", 10);
  std::string peer("\x05\x00\x00\x01\x0a\x00\x00\x05\x9c\x40", 10);
  // One write carries both replies and the first chat line, so the client has to split 30 bytes
  // into 10, 10 and 10 by the replies' own lengths.
  ScriptedSend(firewall, bound + peer + "chat line\n");
  ASSERT_TRUE(RunLoopUntil([&] { return chat->socket != -1; }, 5000, "the bind hand-over"));
  EXPECT_EQ(chat->port, 5000);
  // The accepted session reads the bytes that came after the second reply.
  ASSERT_TRUE(RunLoopUntil([&] { return WindowText(chat->window).find("<bob> chat line") != std::string::npos; }, 5000,
                           "the bytes after the second reply"));
  EXPECT_EQ(chat->state, DCHAT_CONNECTED);
  closesocket(chat->socket);
  chat->socket = -1;
}

struct SocksScripted4 : SocksScripted {
  void Prepare() override {
    method = "4";
    // An address replaces the name, because a SOCKS 4 request for a name is turned down, as the
    // refusal test shows.
    host = "127.0.0.1";
    SocksScripted::Prepare();
  }
};

TEST_F(SocksScripted4, Socks4RequestCarriesTheUserId) {
  Connect();
  ASSERT_TRUE(Got(std::string("\x04\x01\x1a\x0b\x7f\x00\x00\x01joe\x00", 12)));
  // Code 0x5a grants the request. Cutting the 8-byte reply at 3 and 7 leaves its last byte in the
  // same piece as the welcome line.
  ScriptedSendInPieces(firewall, std::string("\x00\x5a\x00\x00\x00\x00\x00\x00", 8) + kWelcome, {3, 7});
  ASSERT_TRUE(RunLoopUntil([] { return HasRow("*** Hello through the tunnel"); }, 10000, "the server's first line"));
}

TEST_F(SocksScripted4, Socks4RefusalsAndNames) {
  Connect();
  ASSERT_TRUE(Got(std::string("\x04\x01\x1a\x0b\x7f\x00\x00\x01joe\x00", 12)));
  // Code 0x5c means the SOCKS server could not reach an identd on the client's host, hence the row
  // expected next.
  ScriptedSend(firewall, std::string("\x00\x5c\x00\x00\x00\x00\x00\x00", 8));
  ASSERT_TRUE(RunLoopUntil([] { return HasRow("*** Firewall: No identd"); }, 5000, "the refusal"));
  // A host name cannot go through SOCKS 4, nor a BIND; DCC sessions lose the "*** ".
  auto* chat = new DccChatSession;
  chat->ownToken = 4;
  chat->nick = "carol";
  chat->remote = 1;  // the session's failure is reported in the status window
  gDccChats = chat;
  // These requests fail before anything is sent, so the result is 0 and the row is there without
  // running the loop.
  EXPECT_EQ(ConnectThroughFirewall("irc.example", 6667, 0, 4), 0);
  EXPECT_TRUE(HasRow("DCC Chat with carol: Firewall: Must use IP address with SOCKS4"));
  EXPECT_EQ(chat->ownToken, 0);
  // The failure cleared the token; it is set again so that the second request finds the session to
  // report to.
  chat->ownToken = 4;
  EXPECT_EQ(ConnectThroughFirewall("10.0.0.1", 6667, 1, 4), 0);
  EXPECT_TRUE(HasRow("DCC Chat with carol: Firewall: Must be using SOCKS5"));
}

struct SocksScriptedFirewallName : SocksScripted {
  void Prepare() override {
    firewallHost = "localhost";
    SocksScripted::Prepare();
  }
};

// The lookup must change nothing on the wire, so the same exchange is expected byte for byte.
TEST_F(SocksScriptedFirewallName, FirewallHostIsLookedUpFirst) { Socks5Exchange(false); }

}  // namespace

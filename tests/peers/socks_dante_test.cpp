// The session through dante's SOCKS server: SOCKS 4 and 5 to ngircd by address and by name, user and
// password, a refused target, and BIND for a passive chat offer.
#include <gtest/gtest.h>

#include <string>

#include "core/core.h"
#include "core/menucmd.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/socket.h"
#include "support/app_fixture.h"
#include "support/dante.h"
#include "support/netutil.h"
#include "support/ngircd.h"
#include "support/peerclient.h"
#include "support/scripted_server.h"

namespace {

// Runs the client's event loop in the test process against server processes on the loopback
// address and judges the result by the client's globals and the rows of the status window. A
// fixture's Prepare starts the servers and writes their ports into wyst.ini; the derived fixtures
// change fields such as method or serverHost and then hand over to the base Prepare. Tests then
// either post the connect command or call ConnectThroughFirewall directly, and pump the loop until
// gRegistered, gFirewallRequests or a chat session changes. TearDown runs the application's own
// teardown before it stops the servers.
bool HasRow(const std::string& text) { return WindowText(gStatusWnd).find(text) != std::string::npos; }

// The port at the other end of the server socket.
int ServerPeerPort() {
  // Returns 0 when the socket has no peer, so a lost connection fails the comparison with dante's
  // port instead of matching by chance.
  sockaddr_in peer = {};
  int length = sizeof peer;
  if (getpeername(gServerSocket, reinterpret_cast<sockaddr*>(&peer), &length) != 0) return 0;
  return ntohs(peer.sin_port);
}

struct SocksDante : WystAppTest {
  DanteServer dante;
  NgircdServer irc;
  DanteOptions danteOptions;
  std::string serverHost = "127.0.0.1";
  std::string method = "5";
  std::string user;
  std::string password;

  // Builds the ini text from the fields, so a derived Prepare must set them before it calls this
  // one; a later change would not reach the file.
  void Prepare() override {
    std::string why;
    ASSERT_TRUE(StartDante(dante, danteOptions, &why)) << why;
    ASSERT_TRUE(StartNgircd(irc, {}, &why)) << why;
    std::string ini = "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nhost=Test SERVER:" + serverHost +
                      ":" + std::to_string(irc.port) + "\n";
    ini += "[Socks]\nEnabled=yes\nHostName=127.0.0.1\nPort=" + std::to_string(dante.port) + "\nMethod=" + method + "\n";
    // The UserID and Password lines are left out when empty, so the plain fixture configures no
    // login at all.
    if (!user.empty()) ini += "UserID=" + user + "\n";
    if (!password.empty()) ini += "Password=" + password + "\n";
    WriteHomeFile("wyst.ini", ini);
  }
  void TearDown() override {
    WystAppTest::TearDown();
    StopNgircd(irc);
    StopDante(dante);
  }
  void Connect() { PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0); }
  // The peer of gServerSocket must be dante's port: a direct connection to ngircd would register
  // just as well, and only this check tells the two apart. The request list must also be empty,
  // since a finished request has to leave it.
  void ExpectRegisteredThroughTheFirewall() {
    ASSERT_TRUE(RunLoopUntil([] { return gRegistered == 1; }, 15000, "registration through the firewall"))
        << WindowText(gStatusWnd);
    EXPECT_EQ(ServerPeerPort(), dante.port);
    EXPECT_EQ(gFirewallRequests, nullptr);
  }
};

TEST_F(SocksDante, Socks5ConnectsByAddress) {
  Connect();
  ExpectRegisteredThroughTheFirewall();
}

struct SocksDanteByName : SocksDante {
  void Prepare() override {
    // With a name in the server entry the SOCKS 5 request can carry the name itself instead of an
    // address.
    serverHost = "localhost";
    SocksDante::Prepare();
  }
};

TEST_F(SocksDanteByName, Socks5LetsTheFirewallResolveTheName) {
  Connect();
  ExpectRegisteredThroughTheFirewall();
}

struct SocksDante4 : SocksDante {
  void Prepare() override {
    method = "4";
    user = "joe";
    SocksDante::Prepare();
  }
};

TEST_F(SocksDante4, Socks4ConnectsByAddress) {
  Connect();
  ExpectRegisteredThroughTheFirewall();
}

TEST_F(SocksDante4, RefusedTargetIsRejected) {
  int closed = FindFreePort();
  // The last two arguments are 0 here, where the BIND test passes 1 and its chat's token: this is
  // a plain connect that belongs to no chat session. The return value 1 says only that the request
  // was started; the refusal arrives later through the loop.
  ASSERT_EQ(ConnectThroughFirewall("127.0.0.1", static_cast<std::uint16_t>(closed), 0, 0), 1);
  gConnecting = 1;
  ASSERT_TRUE(RunLoopUntil([] { return gFirewallRequests == nullptr; }, 10000, "the refusal"));
  // SOCKS 4 has one general code for a rejected or failed request, so the row cannot be as exact
  // as the SOCKS 5 one in the next test.
  EXPECT_TRUE(HasRow("*** Firewall: Connection rejected/failed")) << WindowText(gStatusWnd);
}

TEST_F(SocksDante, Socks5RefusedTargetSaysSo) {
  int closed = FindFreePort();
  gConnecting = 1;
  ASSERT_EQ(ConnectThroughFirewall("127.0.0.1", static_cast<std::uint16_t>(closed), 0, 0), 1);
  ASSERT_TRUE(RunLoopUntil([] { return gFirewallRequests == nullptr; }, 10000, "the refusal"));
  EXPECT_TRUE(HasRow("*** Firewall: Connection refused")) << WindowText(gStatusWnd);
}

struct SocksDanteLogin : SocksDante {
  void Prepare() override {
    danteOptions.userPassword = true;
    user = "wysttest";
    // GoodPassword is called from Prepare, not from a constructor, so the override in
    // SocksDanteBadLogin takes effect and picks "wrong".
    password = GoodPassword() ? "secret" : "wrong";
    SocksDante::Prepare();
  }
  virtual bool GoodPassword() { return true; }
};

TEST_F(SocksDanteLogin, GoodPasswordLogsIn) {
  Connect();
  ExpectRegisteredThroughTheFirewall();
  // The plain password of the file was written back sealed.
  std::string ini = ReadHomeFile("wyst.ini");
  EXPECT_EQ(ini.find("secret"), std::string::npos);
  // Checks for the sealed prefix as well, because the absence of "secret" alone would also hold if
  // the password line had been dropped.
  EXPECT_NE(ini.find("Password=wyst-sealed1-"), std::string::npos);
  EXPECT_EQ(WindowText(gStatusWnd).find("secret"), std::string::npos);
}

struct SocksDanteBadLogin : SocksDanteLogin {
  bool GoodPassword() override { return false; }
};

TEST_F(SocksDanteBadLogin, BadPasswordIsRejected) {
  Connect();
  ASSERT_TRUE(RunLoopUntil([] { return HasRow("*** Firewall: Connection rejected/failed"); }, 10000,
                           "the rejected login"))
      << WindowText(gStatusWnd);
  EXPECT_EQ(gRegistered, 0);
}

// BIND for a passive chat offer: the offer names the firewall's bound port, and the peer that connects
// there reaches the chat session.
struct SocksDanteBind : WystAppTest {
  DanteServer dante;
  ScriptedServer irc;
  void Prepare() override {
    std::string why;
    ASSERT_TRUE(StartDante(dante, {}, &why)) << why;
    ASSERT_TRUE(StartScriptedServer(irc));
    ScriptedAutoRegister(irc, "irc.test");
    // Unlike SocksDante's ini, this one has no Enabled line; the test asks for the firewall itself
    // by calling ConnectThroughFirewall.
    WriteHomeFile("wyst.ini", "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nhost=Test SERVER:127.0.0.1:" +
                                  std::to_string(irc.port) + "\n[Socks]\nHostName=127.0.0.1\nPort=" +
                                  std::to_string(dante.port) + "\nMethod=5\n");
  }
  void TearDown() override {
    // Takes each session off the list before deleting it, and closes its socket unless it is still
    // -1, the value for no connection.
    while (gDccChats) {
      DccChatSession* chat = gDccChats;
      gDccChats = chat->next;
      if (chat->socket != -1) closesocket(chat->socket);
      delete chat;
    }
    WystAppTest::TearDown();
    StopScriptedServer(irc);
    StopDante(dante);
  }
};

TEST_F(SocksDanteBind, PassiveChatOfferThroughTheFirewall) {
  PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
  ASSERT_TRUE(RunLoopUntil([] { return gRegistered == 1; }, 10000, "registration"));
  auto* chat = new DccChatSession;
  chat->window = CreateWindowOfType("Chat with bob", WT_QUERY, 5);
  chat->nick = "bob";
  // ownToken ties the session to the firewall request, which is given the same 77; peerToken is
  // the 5 that ends the offer sent to bob.
  chat->ownToken = 77;
  chat->peerToken = 5;
  gDccChats = chat;
  ASSERT_EQ(ConnectThroughFirewall("127.0.0.1", 0, 1, 77), 1);
  ASSERT_TRUE(RunLoopUntil([&] { return chat->port != 0; }, 10000, "the bound port"));
  std::string offer = "PRIVMSG bob :\x01" "DCC CHAT chat 2130706433 " + std::to_string(chat->port) + " 5\x01\n";
  ASSERT_TRUE(RunLoopUntil([&] { return ScriptedReceived(irc).find(offer) != std::string::npos; }, 5000,
                           "the offer with the bound address"));
  int peer = ConnectLoopback(chat->port, 2000);
  ASSERT_GE(peer, 0);
  PeerSend(peer, "hello\n");
  // The socket stays -1 while the firewall waits for a peer; it is set once the connection made
  // above has been reported and the session takes over the tunnel.
  ASSERT_TRUE(RunLoopUntil([&] { return chat->socket != -1; }, 10000, "the peer handed over"));
  EXPECT_EQ(gFirewallRequests, nullptr);
  // The accepted session reads the peer's line through the firewall.
  ASSERT_TRUE(RunLoopUntil([&] { return WindowText(chat->window).find("<bob> hello") != std::string::npos; }, 5000,
                           "the peer's line"));
  EXPECT_EQ(chat->state, DCHAT_CONNECTED);
  PeerClose(peer);
}

}  // namespace

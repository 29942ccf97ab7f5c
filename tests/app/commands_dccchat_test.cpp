// Text and commands in DCC chat windows and to "=nick": what goes to the peer, what the window shows,
// and the refusals of sessions that are not connected. No server connection is needed for any of it.
#include <gtest/gtest.h>

#include <string>

#include "core/core.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "platform/socket.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "support/dccpeer.h"
#include "support/filepeer.h"

namespace {

struct CommandsDccChat : WystAppTest {
  DccChatSession session;
  DccPeerPair peer;
  std::string received;
  HWND chat = nullptr;

  void SetUp() override {
    WystAppTest::SetUp();
    chat = CreateWindowOfType("Chat carol", WT_QUERY, 5);
    ASSERT_NE(chat, nullptr);
    ASSERT_EQ(FindWindowByHandle(chat)->subType, WST_CHAT);
    session.window = chat;
    session.nick = "carol";
    session.state = DCHAT_CONNECTED;
    ASSERT_TRUE(MakeDccPeerPair(&peer));
    session.socket = peer.sessionSocket;
    gDccChats = &session;
  }
  void Prepare() override { WriteHomeFile("wyst.ini", "[wyst]\nnick=wyst\nanick=wyst_\n"); }
  void TearDown() override {
    if (session.socket != -1) closesocket(session.socket);
    ClosePeer(&peer);
    gDccChats = nullptr;  // the session is the test's own
    WystAppTest::TearDown();
  }
  // What the peer received, until it holds want.
  bool PeerGot(const std::string& want) {
    return RunLoopUntil([&] {
      received += PeerRead(peer.peerFd, 0);
      return received.find(want) != std::string::npos;
    }, 5000, "the peer to receive " + want);
  }
  void Type(HWND window, const std::string& line) { RunCommandLine(window, line.c_str(), "", LK_TYPED); }
  static bool Shows(HWND window, const std::string& text) {
    return RunLoopUntil([&] { return WindowText(window).find(text) != std::string::npos; }, 5000,
                        "the window to show " + text);
  }
};

TEST_F(CommandsDccChat, TextActionsAndMessagesGoToThePeer) {
  Type(chat, "hello peer");
  EXPECT_TRUE(PeerGot("hello peer\n"));
  EXPECT_TRUE(Shows(chat, "<wyst> hello peer"));

  Type(chat, "/me smiles");
  EXPECT_TRUE(PeerGot("\001ACTION smiles\x01\n"));
  EXPECT_TRUE(Shows(chat, "* wyst smiles"));

  Type(gStatusWnd, "/msg =carol from the status window");
  EXPECT_TRUE(PeerGot("from the status window\n"));
  EXPECT_TRUE(Shows(chat, "<wyst> from the status window"));

  Type(gStatusWnd, "/describe =carol grins");
  EXPECT_TRUE(PeerGot("\001ACTION grins\x01\n"));
  EXPECT_TRUE(Shows(chat, "* wyst grins"));
}

TEST_F(CommandsDccChat, SessionsNotConnectedRefuse) {
  session.state = DCHAT_CONNECTING;
  Type(gStatusWnd, "/describe =carol waves");
  EXPECT_TRUE(Shows(gStatusWnd, "* /describe: inactive window"));
  Type(gStatusWnd, "/msg =carol hi");
  EXPECT_TRUE(Shows(gStatusWnd, "* /msg: no such nick"));
  Type(gStatusWnd, "/describe =dave waves");
  EXPECT_TRUE(Shows(gStatusWnd, "* /describe: no such nick"));
  session.state = DCHAT_IDLE;
  Type(chat, "into the void");
  RunLoopFor(100);
  EXPECT_EQ(PeerRead(peer.peerFd, 50), "");
}

TEST_F(CommandsDccChat, GetOnAPeersFileserverStartsTheGet) {
  FilePeer server;  // the peer's DCC server, where the get asks for the file
  int port = FilePeerListen(server);
  ASSERT_NE(port, 0);
  session.dccServerRole = DSROLE_DONE;
  session.requestKind = 1;  // this side asked the peer's DCC server for a fileserver
  session.ipText = "127.0.0.1";
  session.port = static_cast<std::uint16_t>(port);
  session.remoteDir = "\\music";  // as the peer's last prompt named it
  Type(chat, "  GET   song.mp3");
  EXPECT_TRUE(PeerGot("  GET   song.mp3\n"));
  EXPECT_TRUE(RunLoopUntil([&] {
    if (FilePeerAccept(server)) FilePeerRead(server);
    return server.received == "130 wyst \\music\\song.mp3\n";
  }, 5000, "the request on the peer's DCC server"));
  Type(chat, "get ");
  ASSERT_NE(gDccGets, nullptr);
  EXPECT_EQ(gDccGets->next, nullptr);  // a get without a name asks for nothing
  while (gDccGets != nullptr) FreeDccGetSession(gDccGets, 0);
}

}  // namespace

// Text and commands in DCC chat windows and to "=nick": what goes to the peer, what the window shows,
// and the refusals of sessions that are not connected. No server connection is needed for any of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "core/core.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "script/script.h"
#include "support/app_fixture.h"

namespace {

struct CommandsDccChat : WystAppTest {
  DccChatSession session;
  HWND chat = nullptr;

  void SetUp() override {
    WystAppTest::SetUp();
    chat = CreateWindowOfType("Chat carol", WT_QUERY, 5);
    ASSERT_NE(chat, nullptr);
    ASSERT_EQ(FindWindowByHandle(chat)->subType, WST_CHAT);
    session.window = chat;
    session.nick = "carol";
    session.state = DCHAT_CONNECTED;
    gDccChats = &session;
    gFakeCalls.clear();
  }
  void Prepare() override { WriteHomeFile("wyst.ini", "[wyst]\nnick=wyst\nanick=wyst_\n"); }
  void TearDown() override {
    gDccChats = nullptr;  // the session is the test's own
    WystAppTest::TearDown();
  }
  void Type(HWND window, const std::string& line) { RunCommandLine(window, line.c_str(), "", LK_TYPED); }
  static bool Called(const std::string& call) {
    return std::find(gFakeCalls.begin(), gFakeCalls.end(), call) != gFakeCalls.end();
  }
  static bool Shows(HWND window, const std::string& text) {
    return RunLoopUntil([&] { return WindowText(window).find(text) != std::string::npos; }, 5000,
                        "the window to show " + text);
  }
};

TEST_F(CommandsDccChat, TextActionsAndMessagesGoToThePeer) {
  Type(chat, "hello peer");
  EXPECT_TRUE(Called("SendDccChatText:hello peer\n"));
  EXPECT_TRUE(Shows(chat, "<wyst> hello peer"));

  Type(chat, "/me smiles");
  EXPECT_TRUE(Called("SendDccChatText:\001ACTION smiles\x01\n"));
  EXPECT_TRUE(Shows(chat, "* wyst smiles"));

  Type(gStatusWnd, "/msg =carol from the status window");
  EXPECT_TRUE(Called("SendDccChatText:from the status window\n"));
  EXPECT_TRUE(Shows(chat, "<wyst> from the status window"));

  Type(gStatusWnd, "/describe =carol grins");
  EXPECT_TRUE(Called("SendDccChatText:\001ACTION grins\x01\n"));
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
  for (const std::string& call : gFakeCalls) EXPECT_EQ(call.rfind("SendDccChatText", 0), std::string::npos) << call;
}

TEST_F(CommandsDccChat, GetOnAPeersFileserverStartsTheGet) {
  session.dccServerRole = 1;
  session.fileserver = 1;
  Type(chat, "  GET   song.mp3");
  EXPECT_TRUE(Called("SendDccChatText:  GET   song.mp3\n"));
  EXPECT_TRUE(Called("RequestDccServerGet:song.mp3"));
  gFakeCalls.clear();
  Type(chat, "get ");
  EXPECT_FALSE(Called("RequestDccServerGet:"));
}

}  // namespace

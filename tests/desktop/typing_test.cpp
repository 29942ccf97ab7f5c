// Keys a user types on a real desktop reach the window the program focuses: a query that opens minimised
// while the user types in a channel leaves the keyboard in the channel's input line.
#include "support/app_fixture.h"
#include "support/app_session.h"
#include "support/desktop.h"

#include "core/core.h"
#include "core/options.h"
#include "core/window.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kFrameWaitMs = 20000;  // generous: the window manager may be slow on a loaded machine
constexpr int kServerWaitMs = 10000;

bool ServerGot(ScriptedServer& server, const std::string& line) {
  for (const std::string& got : ScriptedLines(server))
    if (got == line) return true;
  return false;
}

class TypingOnTheDesktop : public ScriptedServerAppTest {
 protected:
  void Prepare() override { WriteHomeFile("wyst.ini", ScriptedIdentitySettings(server)); }
  void SetUp() override {
    ScriptedServerAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr && WindowFrameArrived(gMainWnd); }, kFrameWaitMs,
                             "the main window framed by the window manager"));
    // The window manager gives the new main window the keyboard.
    ASSERT_TRUE(RunLoopUntil([] { return GetForegroundWindow() == gMainWnd; }, kFrameWaitMs, "the activation"));
    ASSERT_TRUE(ConnectProgram());
  }
};

// With the switchbar the query is minimised into it; without, it is shown as an icon and the focus given
// back to the window that was active. Either way the keys typed next go to the channel.
TEST_F(TypingOnTheDesktop, KeysTypedAfterAQueryOpensMinimisedGoToTheChannel) {
  struct Case {
    int switchbar;
    const char* channel;
    const char* sender;
  };
  for (const Case& c : {Case{1, "#t", "aa"}, Case{0, "#u", "bb"}}) {
    SCOPED_TRACE(c.switchbar ? "with the switchbar" : "without the switchbar");
    gSwitchbarOn = c.switchbar;
    ScriptedSend(server, std::string(":wyst!u@h JOIN :") + c.channel + "\r\n");
    ASSERT_TRUE(RunLoopUntil([&] { return FindWindowByName(c.channel) != nullptr; }, kServerWaitMs, c.channel));
    HWND channel = FindWindowByName(c.channel)->hwnd;
    ASSERT_TRUE(RunLoopUntil([&] { return GetFocus() == FindWindowByHandle(channel)->inputWnd; }, kServerWaitMs,
                             "the channel's input line focused"));
    ScriptedSend(server, std::string(":") + c.sender + "!u@h PRIVMSG wyst :hi\r\n");
    ASSERT_TRUE(RunLoopUntil([&] { return FindWindowByName(c.sender) != nullptr; }, kServerWaitMs, c.sender));
    DrainMessages();
    EXPECT_TRUE(IsIconic(FindWindowByName(c.sender)->hwnd) || !IsWindowVisible(FindWindowByName(c.sender)->hwnd));

    const std::string text = std::string("typed after pm to ") + c.channel;
    ASSERT_TRUE(TypeOnDesktop(text));
    ASSERT_TRUE(PressKeysOnDesktop({"Return"}));
    const std::string sent = std::string("PRIVMSG ") + c.channel + " :" + text;
    EXPECT_TRUE(RunLoopUntil([&] { return ServerGot(server, sent); }, kServerWaitMs, "the server to get " + sent));
    EXPECT_EQ(GetWindowTextLength(FindWindowByName(c.sender)->inputWnd), 0);
  }
}

}  // namespace

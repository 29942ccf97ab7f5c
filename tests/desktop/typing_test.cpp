// Keys a user types on a real desktop reach the window the program focuses: a query that opens minimised,
// or a top-level window shown without activation, while the user types in a channel leaves the keyboard
// in the channel's input line; the script editor takes typing into its text at once and after Ctrl+Tab,
// and shows no focus rectangle on its tabs meanwhile.
#include "support/app_fixture.h"
#include "support/app_session.h"
#include "support/desktop.h"

#include "commands/commands.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "script/aliases.h"
#include "ui/editor.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr int kFrameWaitMs = 20000;  // generous: the window manager may be slow on a loaded machine
constexpr int kServerWaitMs = 10000;

std::string TextOf(HWND window) {
  std::string text(static_cast<size_t>(GetWindowTextLength(window)) + 1, '\0');
  text.resize(static_cast<size_t>(GetWindowText(window, text.data(), static_cast<int>(text.size()))));
  return text;
}

// Whether a focus rectangle is drawn on the tab: its left side lies inside the tab's face-coloured box.
bool FocusRectangleOnTab(HWND dialog, int tab) {
  const RECT place = ChildRectInDialog(dialog, GetDlgItem(dialog, IDC_EDITOR_FIRST_TAB + tab));
  UpdateWindow(dialog);
  HDC dc = GetDC(dialog);
  bool drawn = false;
  for (int y = place.top - 1; y < place.bottom - 3; ++y)
    if (GetPixel(dc, place.left + 1, y) != GetSysColor(COLOR_BTNFACE)) drawn = true;
  ReleaseDC(dialog, dc);
  return drawn;
}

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
  // The server joins the program to the channel; true once its input line has the keyboard.
  bool JoinChannel(const std::string& name) {
    ScriptedSend(server, ":wyst!u@h JOIN :" + name + "\r\n");
    return RunLoopUntil([&] { return FindWindowByName(name.c_str()) != nullptr; }, kServerWaitMs, name) &&
           RunLoopUntil([&] { return GetFocus() == FindWindowByName(name.c_str())->inputWnd; }, kServerWaitMs,
                        name + "'s input line focused");
  }
  // Types a line with a user's keys; true once the server got it as a message to the channel.
  bool TypeLineOnDesktop(const std::string& channel, const std::string& text) {
    if (!TypeOnDesktop(text) || !PressKeysOnDesktop({"Return"})) return false;
    const std::string sent = "PRIVMSG " + channel + " :" + text;
    return RunLoopUntil([&] { return ServerGot(server, sent); }, kServerWaitMs, "the server to get " + sent);
  }
};

// With the switchbar the query is minimised into it; without, it is shown as an icon and the focus given
// back to the window that was active. Either way the keys typed next go to the channel.
TEST_F(TypingOnTheDesktop, KeysTypedAfterAQueryOpensMinimisedGoToTheChannel) {
  struct Case {
    const char* how;
    int switchbar;
    int queryInMdi;
    const char* channel;
    const char* sender;
  };
  for (const Case& c : {Case{"with the switchbar", 1, 1, "#t", "aa"}, Case{"without the switchbar", 0, 1, "#u", "bb"},
                        Case{"a query on the desktop", 1, 0, "#v", "cc"}}) {
    SCOPED_TRACE(c.how);
    gSwitchbarOn = c.switchbar;
    gQueryInMdi = c.queryInMdi;
    ASSERT_TRUE(JoinChannel(c.channel));
    ScriptedSend(server, std::string(":") + c.sender + "!u@h PRIVMSG wyst :hi\r\n");
    ASSERT_TRUE(RunLoopUntil([&] { return FindWindowByName(c.sender) != nullptr; }, kServerWaitMs, c.sender));
    DrainMessages();
    EXPECT_TRUE(IsIconic(FindWindowByName(c.sender)->hwnd) || !IsWindowVisible(FindWindowByName(c.sender)->hwnd));
    EXPECT_TRUE(TypeLineOnDesktop(c.channel, std::string("typed after pm to ") + c.channel));
    EXPECT_EQ(GetWindowTextLength(FindWindowByName(c.sender)->inputWnd), 0);
  }
}

// The window manager would give a newly shown top-level window the keyboard.
TEST_F(TypingOnTheDesktop, ATopLevelWindowShownWithoutActivationLeavesTheKeysToTheChannel) {
  ASSERT_TRUE(JoinChannel("#t"));
  HWND apart = CreateWindow("status", "Apart", WS_OVERLAPPEDWINDOW, 50, 50, 300, 200, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(apart, nullptr);
  ShowWindow(apart, SW_SHOWNOACTIVATE);
  EXPECT_TRUE(RunLoopUntil([&] { return WindowFrameArrived(apart); }, kFrameWaitMs, "the window framed"));
  EXPECT_TRUE(TypeLineOnDesktop("#t", "typed after a window showed"));
  EXPECT_EQ(GetForegroundWindow(), gMainWnd);
  DestroyWindow(apart);
}

// Inside the open script editor; its caller closes it whatever fails here.
void TypeIntoScriptEditor(HWND dialog) {
  HWND edit = GetDlgItem(dialog, IDC_EDITOR_TEXT);
  ASSERT_TRUE(RunLoopUntil([&] { return WindowFrameArrived(dialog) && GetForegroundWindow() == dialog; },
                           kFrameWaitMs, "the script editor framed and active"));
  EXPECT_EQ(gScriptEditorPage, SEP_ALIASES);
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_FALSE(FocusRectangleOnTab(dialog, SEP_ALIASES));
  ASSERT_TRUE(TypeOnDesktop("abc"));
  EXPECT_TRUE(RunLoopUntil([&] { return TextOf(edit) == "abc"; }, kServerWaitMs, "the text to hold abc"));

  ASSERT_TRUE(PressKeysOnDesktop({"ctrl+Tab"}));
  ASSERT_TRUE(RunLoopUntil([] { return gScriptEditorPage == SEP_POPUPS; }, kServerWaitMs, "the Popups page"));
  ScriptFile* aliases = GetEditedAliasFile();
  ASSERT_TRUE(aliases != nullptr && aliases->lines != nullptr);
  EXPECT_STREQ(aliases->lines->text, "abc");  // the page left is stored
  ASSERT_TRUE(TypeOnDesktop("def"));
  EXPECT_TRUE(RunLoopUntil([&] { return TextOf(edit).rfind("def", 0) == 0; }, kServerWaitMs,
                           "the Popups text to begin with def"));
  // The page's fill gave the keyboard to the text: the tab selector has none to show on either tab.
  EXPECT_EQ(GetFocus(), edit);
  EXPECT_FALSE(FocusRectangleOnTab(dialog, SEP_ALIASES));
  EXPECT_FALSE(FocusRectangleOnTab(dialog, SEP_POPUPS));
}

TEST_F(TypingOnTheDesktop, TheScriptEditorTakesTypingAtOnceAndAfterCtrlTab) {
  bool ran = false;
  gInsideDialog = [&](HWND dialog) {
    ran = true;
    TypeIntoScriptEditor(dialog);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  SetModalDialogObserver(RunInsideDialog);
  SendMessage(gMainWnd, WM_COMMAND, IDM_ALIASES, 0);
  SetModalDialogObserver(nullptr);
  gInsideDialog = nullptr;
  EXPECT_TRUE(ran);
}

}  // namespace

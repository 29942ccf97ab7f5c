// Keys a user types on a real desktop reach the window the program focuses: a query that opens minimised
// while the user types in a channel leaves the keyboard in the channel's input line; the script editor
// takes typing into its text at once and after Ctrl+Tab, and shows no focus rectangle on its tabs meanwhile.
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

// The keyboard hook in the running program: window keys with Alt, Esc on release, the list keys, Shift+Tab,
// Ctrl+N, the two-line input line's Up key, and function keys without an alias.
#include "support/app_fixture.h"
#include "support/app_session.h"

#include "core/core.h"
#include "core/input.h"
#include "core/options.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/simulate.h"
#include "platform/testing.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

// Key presses are simulated on real windows, and the tests check what the keyboard hook made of
// them: focus moved, windows minimised or closed, text changed or lines sent. Chord is the usual
// path, holding the modifiers around one stroke and then letting the message loop run. Options are
// globals that a test sets before the keys they affect. SetUp waits for the status window, since
// several tests start from its input line.
class HookKeys : public ScriptedServerAppTest {
 protected:
  // A test that sends connects to the scripted server first.
  void SetUp() override {
    ScriptedServerAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    DrainMessages();
  }
  void Prepare() override { WriteHomeFile("wyst.ini", ScriptedIdentitySettings(server)); }
  // Modifiers go down in the order given and come up in reverse, as on a real keyboard. They are
  // released at the same window even if the stroke moved the focus. The text is the character the
  // key would type, null when it types none. The loop then runs for 50 ms so that posted work can
  // finish; slower effects need RunLoopUntil.
  void Chord(HWND at, std::initializer_list<UINT> held, UINT key, const char* text = nullptr) {
    for (UINT k : held) SimulateKey(at, k, true);
    SimulateKeyStroke(at, key, text);
    for (auto it = std::rbegin(held); it != std::rend(held); ++it) SimulateKey(at, *it, false);
    RunLoopFor(50);
  }
};

TEST_F(HookKeys, AltOneMinimisesTheActiveStatusWindowAndBringsItBack) {
  HWND input = FindWindowByHandle(gStatusWnd)->inputWnd;
  SetFocus(input);
  Chord(input, {VK_LMENU}, '1');
  EXPECT_TRUE(IsIconic(gStatusWnd));
  // Minimising may have moved the focus, so the second chord goes to whatever window has it now.
  Chord(GetFocus(), {VK_LMENU}, '1');
  EXPECT_FALSE(IsIconic(gStatusWnd));
  EXPECT_EQ(GetFocus(), input);
}

TEST_F(HookKeys, AltTwoGoesToTheSecondWindow) {
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  HWND statusInput = FindWindowByHandle(gStatusWnd)->inputWnd;
  SetFocus(statusInput);
  // The status window is the first and the channel, made after it, the second.
  Chord(statusInput, {VK_LMENU}, '2');
  EXPECT_EQ(GetFocus(), FindWindowByHandle(channel)->inputWnd);
}

TEST_F(HookKeys, EscMinimisesWhenReleased) {
  gEscMinimises = 1;
  HWND input = FindWindowByHandle(gStatusWnd)->inputWnd;
  SetFocus(input);
  SimulateKey(input, VK_ESCAPE, true);
  // The loop runs between press and release, so a window minimised on the press would be caught by
  // the next check.
  RunLoopFor(50);
  EXPECT_FALSE(IsIconic(gStatusWnd));
  SimulateKey(input, VK_ESCAPE, false);
  RunLoopFor(50);
  EXPECT_TRUE(IsIconic(gStatusWnd));
}

TEST_F(HookKeys, ShiftTabMovesBetweenNickListAndInputLine) {
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  WindowInfo* record = FindWindowByHandle(channel);
  SetFocus(record->inputWnd);
  Chord(record->inputWnd, {VK_SHIFT}, VK_TAB);
  EXPECT_EQ(GetFocus(), record->listWnd);
  Chord(record->listWnd, {VK_SHIFT}, VK_TAB);
  EXPECT_EQ(GetFocus(), record->inputWnd);
}

TEST_F(HookKeys, EnterOnANickRunsTheNickListCommand) {
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  WindowInfo* record = FindWindowByHandle(channel);
  SendMessage(record->listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("@alice"));
  SendMessage(record->listWnd, LB_SETSEL, TRUE, 0);
  // With several items selectable, the selection and the caret are separate, so both are put on
  // the nick before Enter.
  SendMessage(record->listWnd, LB_SETCARETINDEX, 0, 0);
  SetFocus(record->listWnd);
  // No query may exist yet, or finding one later would prove nothing.
  ASSERT_EQ(FindWindowByName("alice"), nullptr);
  Chord(record->listWnd, {}, VK_RETURN, "\r");
  // "/query $1" ran with the nick without its mark.
  WindowInfo* query = FindWindowByName("alice");
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->type, WT_QUERY);
  EXPECT_EQ(FindWindowByName("@alice"), nullptr);
}

TEST_F(HookKeys, CtrlNGoesToTheNextChannel) {
  HWND one = CreateWindowOfType("#one", WT_CHANNEL, 0);
  CreateWindowOfType("bob", WT_QUERY, 0);
  HWND two = CreateWindowOfType("#two", WT_CHANNEL, 0);
  SetFocus(FindWindowByHandle(one)->inputWnd);
  // From #one the key passes over the query bob to #two, and from there it wraps round to #one.
  Chord(GetFocus(), {VK_CONTROL}, 'N');
  EXPECT_EQ(GetFocus(), FindWindowByHandle(two)->inputWnd);
  Chord(GetFocus(), {VK_CONTROL}, 'N');
  EXPECT_EQ(GetFocus(), FindWindowByHandle(one)->inputWnd);
}

TEST_F(HookKeys, UpInATwoLineInputMovesTheCaretCtrlUpBrowses) {
  // The option is set before the channel is created, and the window's record is then checked for
  // having a two-line input.
  gMultiLineEditbox = 1;
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  WindowInfo* record = FindWindowByHandle(channel);
  ASSERT_TRUE(record->twoLineInput);
  AddInputHistory(channel, "older line");
  SetFocus(record->inputWnd);
  SimulateTyping(record->inputWnd, "abcd");
  HWND input = record->inputWnd;
  // Typed characters arrive through the message queue, so the test waits for the whole text before
  // it places the caret in it.
  ASSERT_TRUE(RunLoopUntil([input] {
    char typed[16] = {};
    GetWindowText(input, typed, sizeof typed);
    return std::string(typed) == "abcd";
  }, 5000, "the typed text"));
  SendMessage(record->inputWnd, EM_SETSEL, 2, 2);
  Chord(record->inputWnd, {}, VK_RETURN, "\r");  // in the middle: only breaks the line
  char text[64] = {};
  GetWindowText(record->inputWnd, text, sizeof text);
  ASSERT_STREQ(text, "ab\r\ncd");
  Chord(record->inputWnd, {}, VK_UP);
  // The start value of 99 makes the check fail if no caret position is written. In "ab\r\ncd" the
  // first line covers positions 0 to 2 and the second starts at 4, so a caret below 3 has moved
  // up.
  DWORD caret = 99;
  SendMessage(record->inputWnd, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
  EXPECT_LT(caret, 3u);  // on the first line now
  GetWindowText(record->inputWnd, text, sizeof text);
  EXPECT_STREQ(text, "ab\r\ncd");
  // With Ctrl the key leaves the caret alone and recalls the line added to the history above.
  Chord(record->inputWnd, {VK_CONTROL}, VK_UP);
  GetWindowText(record->inputWnd, text, sizeof text);
  EXPECT_STREQ(text, "older line");
  Chord(record->inputWnd, {VK_CONTROL}, VK_DOWN);
  GetWindowText(record->inputWnd, text, sizeof text);
  EXPECT_STREQ(text, "ab");  // the typed text's first line was kept as the newest
}

TEST_F(HookKeys, ATwoLineInputSendsOnlyFromItsEndAndAltEnterBreaksThere) {
  // The connection comes first, because what was sent is judged by the lines the scripted server
  // received.
  ASSERT_TRUE(ConnectProgram());
  gMultiLineEditbox = 1;
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  HWND input = FindWindowByHandle(channel)->inputWnd;
  SetFocus(input);
  SimulateTyping(input, "one");
  RunLoopFor(50);
  Chord(input, {VK_LMENU}, VK_RETURN, "\r");  // at the end: a line break, nothing sent
  char text[64] = {};
  GetWindowText(input, text, sizeof text);
  EXPECT_STREQ(text, "one\r\n");
  EXPECT_TRUE(ReceivedLinesStarting(server, "PRIVMSG #wyst :").empty());
  SimulateTyping(input, "two");
  RunLoopFor(50);
  Chord(input, {}, VK_RETURN, "\r");  // at the end, leaving the caret on an empty line: sends both lines
  // Each line of the box arrives as a message of its own, in order, and the box is empty
  // afterwards.
  EXPECT_EQ(ReceivedLinesStarting(server, "PRIVMSG #wyst :"), (std::vector<std::string>{"one", "two"}));
  GetWindowText(input, text, sizeof text);
  EXPECT_STREQ(text, "");
}

TEST_F(HookKeys, AltZClosesTheWindowOfTheFocus) {
  HWND query = CreateWindowOfType("bob", WT_QUERY, 0);
  SetFocus(FindWindowByHandle(query)->inputWnd);
  Chord(GetFocus(), {VK_LMENU}, 'Z');
  // The close is posted; under load it may come after the chord's own wait.
  EXPECT_TRUE(RunLoopUntil([&] { return !IsWindow(query); }, 2000, "the query to close"));
}

TEST_F(HookKeys, AFunctionKeyWithoutAnAliasGoesOn) {
  HWND input = FindWindowByHandle(gStatusWnd)->inputWnd;
  SetFocus(input);
  // The count before the stroke is the measure, since earlier beeps may already be in it.
  int beeps = BeepsSoFar();
  Chord(input, {VK_SHIFT}, VK_F5);
  EXPECT_EQ(BeepsSoFar(), beeps);  // no alias: the key goes on, and nothing beeps
}

// The dialog template below points to this array instead of copying it, so both are constants that
// outlive the dialog. 101 is the id by which the test finds the edit.
const DialogItemTemplate kDialogItems[] = {{"edit", 101, "", WS_TABSTOP | WS_BORDER, 10, 10, 100, 12, 0}};
const DialogTemplate kDialog = {WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 20, 20, 120, 40, "Codes", nullptr, 0, kDialogItems, 1};

// TRUE for WM_INITDIALOG lets the system set the first focus; FALSE leaves other messages to the
// default handling.
INT_PTR CALLBACK PlainDlgProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

TEST_F(HookKeys, DialogEditsTakeCodesOnlyWhenTheyAskAndAltGrTypes) {
  HWND dialog = CreateDialogIndirectParam(nullptr, &kDialog, gMainWnd, PlainDlgProc, 0);
  ASSERT_NE(dialog, nullptr);
  HWND edit = GetDlgItem(dialog, 101);
  SetFocus(edit);
  RunLoopFor(50);
  char text[32] = {};
  // The same Ctrl+K is tried with the setting at 0 and at 1, so the difference in the text comes
  // from the setting alone.
  gCodeEditDialogs = 0;
  Chord(edit, {VK_CONTROL}, 'K');
  GetWindowText(edit, text, sizeof text);
  EXPECT_STREQ(text, "");  // the key went on and the edit ignores it
  gCodeEditDialogs = 1;
  Chord(edit, {VK_CONTROL}, 'K');
  // AltGr arrives as the right Alt key. It has to type its character here and not act as an Alt
  // shortcut, so "@" follows the code \x03 from Ctrl+K.
  Chord(edit, {VK_RMENU}, 'Q', "@");
  GetWindowText(edit, text, sizeof text);
  EXPECT_STREQ(text, "\x03@");
  // The setting is a global, so it is put back before the dialog goes.
  gCodeEditDialogs = 0;
  DestroyWindow(dialog);
}

}  // namespace

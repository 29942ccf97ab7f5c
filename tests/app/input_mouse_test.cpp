// Double-clicks in text windows and their lists run the [clicks] commands with the right nick; the
// program is connected to a scripted server, which receives what the commands send.
#include "support/app_fixture.h"
#include "support/app_session.h"

#include "core/core.h"
#include "core/input.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Starts the program against a scripted server, sends it simulated mouse and list messages, and
// compares what comes back. SetUp has to finish connecting before a test clicks, because Sent
// reads its evidence from the lines the server received. The picture-window test is the exception:
// it checks the points stored in the window's record and the selection globals.
class DoubleClicks : public ScriptedServerAppTest {
 protected:
  void SetUp() override {
    ScriptedServerAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    ASSERT_TRUE(ConnectProgram());
    DrainMessages();
    // Emptied after the connection's messages are drained, so no sender is remembered when a test
    // begins; the beep check in the message window test relies on this.
    ListFree(gMsgNicks);
    gMsgNicks = nullptr;
  }
  void Prepare() override { WriteHomeFile("wyst.ini", ScriptedIdentitySettings(server)); }
  // Windows delivers a double-click as down, up, double-click, up: the double-click message takes
  // the place of the second down.
  void DoubleClick(HWND window) {
    SimulateMouse(window, WM_LBUTTONDOWN, 30, 20);
    SimulateMouse(window, WM_LBUTTONUP, 30, 20);
    SimulateMouse(window, WM_LBUTTONDBLCLK, 30, 20);
    SimulateMouse(window, WM_LBUTTONUP, 30, 20);
    DrainMessages();
  }
  // The lines of one command word that the server received.
  std::vector<std::string> Sent(const std::string& command) {
    // What comes back lacks the command, so it is put in front again. The rest must be empty or
    // start with a space: for "JOIN", a rest of " #wyst" is kept, while "ED #wyst" from a longer
    // word is dropped.
    std::vector<std::string> lines = ReceivedLinesStarting(server, command);
    std::vector<std::string> found;
    for (const std::string& line : lines)
      if (line.empty() || line[0] == ' ') found.push_back(command + line);
    return found;
  }
};

// The default commands: "/lusers" in the status window, "/whois $1" with the query's nick.
TEST_F(DoubleClicks, StatusAndQueryWindowsRunTheirCommands) {
  DoubleClick(gStatusWnd);
  EXPECT_EQ(Sent("LUSERS"), (std::vector<std::string>{"LUSERS"}));
  HWND query = CreateWindowOfType("bob", WT_QUERY, 0);
  DoubleClick(query);
  EXPECT_EQ(Sent("WHOIS"), (std::vector<std::string>{"WHOIS bob"}));
}

TEST_F(DoubleClicks, TheMessageWindowTakesTheNewestSender) {
  HWND messages = CreateWindowOfType("Message Window", WT_QUERY, 0);
  ASSERT_NE(messages, nullptr);
  const int beeps = BeepsSoFar();
  DoubleClick(messages);
  // With no sender remembered the click beeps once and sends nothing; the count is compared with
  // its value before the click.
  EXPECT_EQ(BeepsSoFar(), beeps + 1);
  EXPECT_TRUE(Sent("WHOIS").empty());
  RememberMsgNick("ann");
  RememberMsgNick("zed");
  DoubleClick(messages);
  EXPECT_EQ(Sent("WHOIS"), (std::vector<std::string>{"WHOIS zed"}));
}

TEST_F(DoubleClicks, AChannelsListLineJoinsItsChannel) {
  HWND list = CreateWindowOfType("Channels List", WT_CHANNEL_LIST, 0);
  ASSERT_NE(list, nullptr);
  WindowInfo* record = FindWindowByHandle(list);
  SendMessage(record->listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("#wyst\t12\tthe topic"));
  SendMessage(record->listWnd, LB_SETCURSEL, 0, 0);
  // LB_SETCURSEL sends no notification, so the parent is told of the double-click here, after the
  // row is selected. Of the tab-separated row, just the first field reaches JOIN.
  SendMessage(list, WM_COMMAND, MAKEWPARAM(IDC_LISTBOX, LBN_DBLCLK), reinterpret_cast<LPARAM>(record->listWnd));
  EXPECT_EQ(Sent("JOIN"), (std::vector<std::string>{"JOIN #wyst"}));
}

TEST_F(DoubleClicks, PictureWindowPressesAreKeptAsClickPointsAndSelectNothing) {
  // Reset first so no field of an earlier request carries over, and filled before the window is
  // created.
  gCustomWindowRequest = CustomWindowRequest{};
  gCustomWindowRequest.width = gCustomWindowRequest.height = 120;
  HWND picture = CreateWindowOfType("@picture", WT_CUSTOM, 0);
  ASSERT_NE(picture, nullptr);
  WindowInfo* record = FindWindowByHandle(picture);
  ASSERT_EQ(record->scrollWnd, nullptr);
  if (record->bgCache == nullptr) {  // the picture's bitmap, as drawing into the window makes it
    HDC dc = GetDC(picture);
    record->bgCache = CreateCompatibleBitmap(dc, 120, 120);
    ReleaseDC(picture, dc);
  }
  ActivateWindow(picture);
  DrainMessages();
  SimulateMouse(picture, WM_LBUTTONDOWN, 10, 12);
  SimulateMouse(picture, WM_LBUTTONUP, 10, 12);
  SimulateMouse(picture, WM_LBUTTONDOWN, 20, 5);
  SimulateMouse(picture, WM_MOUSEMOVE, 24, 5);
  // The second press moves from 20,5 to 25,5 before release, yet its point stays where the button
  // went down.
  SimulateMouse(picture, WM_LBUTTONUP, 25, 5);
  DrainMessages();
  std::vector<std::string> points;
  for (ListNode* n = record->clickPoints; n != nullptr; n = n->next) points.emplace_back(n->text);
  EXPECT_EQ(points, (std::vector<std::string>{"10,12", "20,5"}));
  EXPECT_EQ(gSelectionWnd, nullptr);
  EXPECT_EQ(gMouseX, -1);
}

}  // namespace

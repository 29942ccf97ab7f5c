// The tray icon in the running program: its tip, minimising into it with and without Shift, its clicks,
// its menu of windows, and a desktop without a notification area.
#include "support/app_fixture.h"

#include "commands/commands.h"
#include "core/appmsg.h"
#include "core/core.h"
#include "core/options.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/testing.h"
#include "platform/tray.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// InTray and the click simulations find the icon by this id together with gMainWnd, so it has to
// equal the id the program registers its icon under.
constexpr UINT kTrayId = 5;

class Tray : public WystAppTest {
 protected:
  void SetUp() override {
    // Set before the base SetUp, because the program looks for a notification area while it
    // starts; gTraySupported below holds what it found.
    SetNotifyAreaForTests(1);
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    ASSERT_EQ(gTraySupported, 1) << "the start-up found the tray";
  }
  void TearDown() override {
    // GoogleTest runs TearDown even after a failed ASSERT, so a test that stops early can't leave
    // Shift held down for the next one.
    SimulateKey(nullptr, VK_SHIFT, false);
    WystAppTest::TearDown();
    SetNotifyAreaForTests(-1);
  }
  static bool InTray() { return GetNotifyIcon(gMainWnd, kTrayId, nullptr); }
};

TEST_F(Tray, TheTipNamesTheProgramAndTheTitle) {
  gAppTitle.clear();
  EXPECT_EQ(TrayTipText(), "Wyst");
  // The literal is split after \x02 because a hex escape takes every hex digit that follows, and
  // the "a" of "away" is one. The expected tip has both control bytes removed.
  gAppTitle = "\x02" "away\x02 for lunch";
  EXPECT_EQ(TrayTipText(), "Wyst away for lunch");
  // Of the 60 characters 50 are kept: 5 for "Wyst " plus 50 makes 55, and the three dots come on
  // top.
  gAppTitle = std::string(60, 't');
  EXPECT_EQ(TrayTipText(), "Wyst " + std::string(50, 't') + "...") << "55 characters and dots";
  gAppTitle.clear();
}

TEST_F(Tray, MinimisingGoesToTheTrayByTheOptionAndShiftInvertsIt) {
  struct Case {
    int option;
    bool shift;
    bool toTray;
  } cases[] = {{1, false, true}, {1, true, false}, {0, false, false}, {0, true, true}};
  // The frame goes to the tray when exactly one of option and Shift is set. With option 1 and
  // Shift down the two cancel out, so MinimizeToTray returns 0 and the frame stays visible.
  for (const Case& c : cases) {
    gMinimiseToTray = c.option;
    SimulateKey(nullptr, VK_SHIFT, c.shift);
    DrainMessages();
    EXPECT_EQ(MinimizeToTray() != 0, c.toTray) << c.option << c.shift;
    EXPECT_EQ(InTray(), c.toTray);
    EXPECT_EQ(IsWindowVisible(gMainWnd) == 0, c.toTray);
    SimulateKey(nullptr, VK_SHIFT, false);
    DrainMessages();
    RestoreFromTray();
    EXPECT_FALSE(InTray());
    EXPECT_TRUE(IsWindowVisible(gMainWnd));
  }
  gMinimiseToTray = 0;
}

TEST_F(Tray, ALeftClickBringsTheFrameBackAndAFlashAlternatesTheIcon) {
  gMinimiseToTray = 1;
  // Goes through the frame's own minimise command instead of calling MinimizeToTray, so the
  // message handling is tested too.
  SendMessage(gMainWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  ASSERT_TRUE(InTray());
  EXPECT_FALSE(IsWindowVisible(gMainWnd));
  NotifyIconShown shown = {};
  ASSERT_TRUE(GetNotifyIcon(gMainWnd, kTrayId, &shown));
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(shown.icon), 1u);
  EXPECT_EQ(UpdateTrayIcon(TRAY_ALERT), 1);
  GetNotifyIcon(gMainWnd, kTrayId, &shown);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(shown.icon), 17u);
  EXPECT_EQ(UpdateTrayIcon(TRAY_NORMAL), 1);
  GetNotifyIcon(gMainWnd, kTrayId, &shown);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(shown.icon), 1u);
  EXPECT_EQ(UpdateTrayIcon(TRAY_ADD), 1) << "already there";
  ASSERT_TRUE(SimulateNotifyIconClick(gMainWnd, kTrayId, WM_LBUTTONUP));
  EXPECT_TRUE(RunLoopUntil([] { return IsWindowVisible(gMainWnd) != 0; }, 2000, "the frame shown"));
  EXPECT_FALSE(InTray());
  // UpdateTrayIcon reports 1 here although the icon is gone, whereas a bare Shell_NotifyIcon with
  // NIM_DELETE returns FALSE for a missing icon.
  EXPECT_EQ(UpdateTrayIcon(TRAY_DELETE), 1) << "deleting an icon that is not there does nothing";
  gMinimiseToTray = 0;
}

// Turns a menu into comparable lines: "-" for a separator, otherwise id, text and " *" when
// checked, as in "1227 #a *".
std::vector<std::string> MenuLines(HMENU menu) {
  std::vector<std::string> lines;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[100] = {};
    UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    if (state & MF_SEPARATOR) {
      lines.push_back("-");
      continue;
    }
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    lines.push_back(std::to_string(GetMenuItemID(menu, i)) + " " + text + ((state & MF_CHECKED) ? " *" : ""));
  }
  return lines;
}

TEST_F(Tray, ARightClickShowsTheWindowsWithTheExitItemFirst) {
  HWND a = CreateWindowOfType("#a", WT_CHANNEL, 1);
  CreateWindowOfType("#b", WT_CHANNEL, 1);
  CreateWindowOfType("bob", WT_QUERY, 1);
  // The activity mark is what puts the check on "#a" in the expected menu; "#b" and "bob" have
  // none.
  FindWindowByHandle(a)->activity = 1;
  gMinimiseToTray = 1;
  ASSERT_TRUE(MinimizeToTray());
  // The menu is answered (with no choice) where it is tracked; what it showed is kept.
  static std::vector<std::string> shown;
  // The vector is static so that the lambda can fill it without a capture. It therefore outlives
  // the test and must be emptied, or a repeated run would end the wait below at once.
  shown.clear();
  SetMenuChooser([](HMENU menu, HWND) -> UINT {
    shown = MenuLines(menu);
    return 0;
  });
  ASSERT_TRUE(SimulateNotifyIconClick(gMainWnd, kTrayId, WM_RBUTTONUP));
  ASSERT_TRUE(RunLoopUntil([] { return !shown.empty(); }, 2000, "the tray menu"));
  SetMenuChooser(nullptr);
  std::string status = FindWindowByHandle(gStatusWnd)->name;
  EXPECT_EQ(shown, (std::vector<std::string>{"1224 E&xit Wyst", "-", "1226 " + status, "-",
                                             "1227 #a *", "1228 #b", "-", "1229 bob"}));
  EXPECT_TRUE(InTray()) << "the menu leaves the frame in the tray";
  RestoreFromTray();
  gMinimiseToTray = 0;
}

TEST_F(Tray, TheNotificationCallRefusesWhatDoesNotMatchItsIcons) {
  NOTIFYICONDATA data = {};
  data.cbSize = sizeof data;
  data.hWnd = gMainWnd;
  // An id other than kTrayId keeps this test apart from the program's own icon.
  data.uID = 77;
  data.uFlags = NIF_TIP;
  EXPECT_FALSE(Shell_NotifyIcon(NIM_MODIFY, &data)) << "no such icon";
  EXPECT_FALSE(Shell_NotifyIcon(NIM_DELETE, &data));
  EXPECT_TRUE(Shell_NotifyIcon(NIM_ADD, &data));
  EXPECT_FALSE(Shell_NotifyIcon(NIM_ADD, &data)) << "already there";
  std::strcpy(data.szTip, "changed");
  EXPECT_TRUE(Shell_NotifyIcon(NIM_MODIFY, &data));
  NotifyIconShown shown = {};
  ASSERT_TRUE(GetNotifyIcon(gMainWnd, 77, &shown));
  EXPECT_EQ(shown.tip, "changed");
  EXPECT_TRUE(Shell_NotifyIcon(NIM_DELETE, &data));
  EXPECT_FALSE(GetNotifyIcon(gMainWnd, 77, nullptr));
}

class NoTray : public WystAppTest {
 protected:
  void SetUp() override {
    // As in Tray, this must precede the base SetUp to affect the start-up check.
    SetNotifyAreaForTests(0);
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
  }
  void TearDown() override {
    WystAppTest::TearDown();
    SetNotifyAreaForTests(-1);
  }
};

TEST_F(NoTray, MinimisingWorksNormallyAndOperationsReportNothing) {
  EXPECT_EQ(gTraySupported, 0);
  EXPECT_EQ(UpdateTrayIcon(TRAY_PROBE), 0);
  gMinimiseToTray = 1;
  EXPECT_EQ(MinimizeToTray(), 0);
  // The option is still on, but MinimizeToTray returns 0 without a tray, so the command ends in an
  // ordinary minimise. RestoreFromTray has to undo that as well.
  SendMessage(gMainWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
  EXPECT_TRUE(IsIconic(gMainWnd)) << "the frame minimises as usual";
  EXPECT_FALSE(GetNotifyIcon(gMainWnd, kTrayId, nullptr));
  RestoreFromTray();
  EXPECT_FALSE(IsIconic(gMainWnd));
  EXPECT_TRUE(IsWindowVisible(gMainWnd));
  gMinimiseToTray = 0;
}

}  // namespace

// The program in-process: first start, frame dispatch, closing saves, the next start restores, signals.
#include <gtest/gtest.h>

#include <algorithm>

#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "core/core.h"
#include "core/colours.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/util.h"
#include "core/window.h"
#include "core/winsettings.h"
#include "irc/irc.h"
#include "platform/profile.h"
#include "platform/testing.h"
#include "support/app_fixture.h"
#include "dcc/dcc.h"
#include "platform/files.h"
#include "platform/window.h"
#include "support/app_fixture.h"
#include "support/tempdir.h"
#include "ui/ui.h"

namespace {

// A made-up non-null handle, which the tests just pass on to StartWyst.
HINSTANCE TestInstance() { return reinterpret_cast<HINSTANCE>(1); }

// Runs the message loop until done() holds or the time is up; false on time-out.
bool PumpUntil(const std::function<bool()>& done, int milliseconds = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  MSG message;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
      // PeekMessage has already removed the quit message, so the wait ends here and the result is
      // whether the condition holds at this moment.
      if (message.message == WM_QUIT) return done();
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
    // The condition is tested again before sleeping: a message just handled may have met it, and
    // with nothing more to come WaitMessage would block.
    if (!done()) WaitMessage();
  }
  return true;
}

// Handles every message that is waiting now.
void Drain() {
  MSG message;
  // The cap of 1000 ends the loop even when handlers keep posting new messages.
  for (int round = 0; round < 1000 && PeekMessage(&message, nullptr, 0, 0, PM_REMOVE); ++round) {
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
}

bool MenuHasItem(HMENU menu, UINT id) {
  // An invalid menu has a count of -1, so the loop is skipped and the answer is false.
  for (int i = 0; i < GetMenuItemCount(menu); ++i)
    if (GetMenuItemID(menu, i) == id) return true;
  return false;
}

// Gives each test an empty home folder and drives the whole program in it. Start runs StartWyst
// and handles what it posted; Close takes the ordinary way out, after which Settings shows what
// was saved. The pair may be called repeatedly in one test, and a later Start then reads the file
// that the earlier Close left.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = MakeTempDir("wyst-frame");
    ASSERT_FALSE(home_.path.empty());
    // Must be set before the first Start, since the program looks up its home from it and would
    // otherwise use another folder.
    setenv("WYST_HOME", home_.path.c_str(), 1);
    gDialogsShown.clear();
    SetModalDialogObserver(CancelShownDialog);  // no user answers the dialogs a start or a command opens
  }
  void TearDown() override {
    // A test that stopped at a failed ASSERT leaves the frame open. It is closed before the folder
    // goes, because closing still writes the settings there.
    if (gMainWnd != nullptr) Close();
    SetModalDialogObserver(nullptr);
    RemoveTempDir(home_);
  }
  void Start(const char* commandLine = "") {
    // A failed ASSERT in a helper returns from the helper alone; the calling test runs on.
    ASSERT_TRUE(StartWyst(TestInstance(), commandLine, SW_SHOWNORMAL));
    Drain();
  }
  // The ordinary close: WM_CLOSE through the loop, then the shut-down.
  int Close() {
    // Posted, not sent, so that the close is handled inside RunMessageLoop, which then returns.
    PostMessage(gMainWnd, WM_CLOSE, 0, 0);
    RunMessageLoop();
    return FinishWyst();
  }
  std::string Settings() const { return ReadWholeFile(home_.path + "/wyst.ini"); }
  TempDir home_;
};

}  // namespace

TEST_F(FrameTest, FirstStartOpensTheFrameWithItsMenuAndStatusWindow) {
  Start();
  ASSERT_NE(gMainWnd, nullptr);
  char title[64] = {};
  GetWindowText(gMainWnd, title, sizeof title);
  EXPECT_STREQ(title, "Wyst");
  ASSERT_NE(gMainSubMenus[0], nullptr);
  // The first item of the first submenu is checked by position, so a reordered menu fails here;
  // the other items are looked for anywhere in their submenus.
  EXPECT_EQ(GetMenuItemID(gMainSubMenus[0], 0), static_cast<UINT>(IDM_CONNECT));
  EXPECT_TRUE(MenuHasItem(gMainSubMenus[3], IDM_AUTO_TILE));
  EXPECT_TRUE(MenuHasItem(gMainSubMenus[3], IDM_AUTO_CASCADE));
  EXPECT_TRUE(MenuHasItem(gMainSubMenus[4], IDM_HELP_CONTENTS));
  EXPECT_NE(gMdiClient, nullptr);
  ASSERT_NE(gStatusWnd, nullptr);
  EXPECT_TRUE(IsWindow(gStatusWnd));
  EXPECT_EQ(GetParent(gStatusWnd), gMdiClient);
  EXPECT_EQ(Close(), 0);
  // TearDown relies on this null to know that nothing is left to close.
  EXPECT_EQ(gMainWnd, nullptr);
}

TEST_F(FrameTest, ClosingSavesAndTheNextStartRestores) {
  Start();
  MoveWindow(gMainWnd, 40, 50, 640, 480, TRUE);
  gBeepCount = 9;
  gSwitchbarSide = 2;
  Close();
  std::string settings = Settings();
  // The entry's order is left, width, top, height: a 640 by 480 window at 40,50 is stored as
  // 40,640,50,480.
  EXPECT_NE(settings.find("main=40,640,50,480,0"), std::string::npos) << settings;
  EXPECT_NE(settings.find("n1=9,50,"), std::string::npos) << settings;
  EXPECT_NE(settings.find("[options]"), std::string::npos);

  // Both runs share one process and its globals. Without other values here, 9 and 2 could simply
  // have stayed in memory and the test would pass without any reading.
  gBeepCount = 5;
  gSwitchbarSide = 1;
  Start();
  EXPECT_EQ(gBeepCount, 9);
  EXPECT_EQ(gSwitchbarSide, 2);
  RECT rect = {};
  GetWindowRect(gMainWnd, &rect);
  EXPECT_EQ(rect.left, 40);
  EXPECT_EQ(rect.top, 50);
  EXPECT_EQ(rect.right - rect.left, 640);
  EXPECT_EQ(rect.bottom - rect.top, 480);
  Close();
}

// Saved frame rectangles come back exactly, and one larger than the screen is bounded to it rather
// than making a window (and its backing image) of gigabytes.
TEST_F(FrameTest, SavedFrameRectanglesComeBackExactlyOrBoundedToTheScreen) {
  RECT screen = {};
  GetWindowRect(GetDesktopWindow(), &screen);
  struct Case {
    const char* saved;
    int left, top, width, height;
  } cases[] = {
      {"-9,700,-9,500,0", -9, -9, 700, 500},
      {"0,99999,0,99999,0", 0, 0, screen.right - screen.left, screen.bottom - screen.top},
  };
  for (const Case& c : cases) {
    // The first start reads the entry written by the test, the second reads what the first close
    // saved. A rectangle that shifts by a pixel in one round trip, or a bounded size that is saved
    // wrongly, shows up in the second.
    for (int start = 1; start <= 2; ++start) {
      if (start == 1) {
        ASSERT_TRUE(WriteWholeFile(home_.path + "/wyst.ini", std::string("[windows]\nmain=") + c.saved + "\n"));
      }
      Start();
      RECT rect = {};
      GetWindowRect(gMainWnd, &rect);
      EXPECT_EQ(rect.left, c.left) << c.saved << " start " << start;
      EXPECT_EQ(rect.top, c.top) << c.saved << " start " << start;
      EXPECT_EQ(rect.right - rect.left, c.width) << c.saved << " start " << start;
      EXPECT_EQ(rect.bottom - rect.top, c.height) << c.saved << " start " << start;
      Close();
    }
  }
}

// The status window logging from its creation: its log moves into the new folder with the others and
// logging goes on there.
TEST_F(FrameTest, TheStatusLogGoesOnInTheNewLogsFolder) {
  // Written before the start, because the status window is created during it and takes up logging
  // then.
  ASSERT_TRUE(WriteWholeFile(home_.path + "/wyst.ini", "[logging]\nstatus=on\n"));
  Start();
  WindowInfo* status = FindWindowByHandle(gStatusWnd);
  ASSERT_NE(status, nullptr);
  // The path already names the logs folder when the start is over, so the line printed next must
  // land there.
  EXPECT_EQ(status->logPath, gProgramDir + "logs/status.log");
  PrintToWindow(gStatusWnd, "after the move", 1);
  Close();
  EXPECT_FALSE(FileExists((home_.path + "/status.log").c_str())) << "a log was begun again at the old place";
  // Read after the close, when the log is no longer being written.
  std::string log = ReadWholeFile(home_.path + "/logs/status.log");
  EXPECT_NE(log.find("after the move"), std::string::npos) << log;
}

TEST_F(FrameTest, StartEmptiesTheEventTextAndCloseFreesTheMessageNicks) {
  // A leftover in the global stands for an earlier run in the same process; the start must clear
  // it.
  gEventText = "left from before";
  Start();
  EXPECT_EQ(gEventText, "");
  RememberMsgNick("joe");
  // Shows that there was a list to free; without this the null check after the close would prove
  // nothing.
  ASSERT_NE(gMsgNicks, nullptr);
  Close();
  EXPECT_EQ(gMsgNicks, nullptr);
}

TEST_F(FrameTest, FirstStartMakesTheLogsAndSoundsFolders) {
  Start();
  Close();
  // In memory the folders are full paths below gProgramDir, while the settings file holds them
  // relative to it, as logs/.
  EXPECT_EQ(gLogDir, gProgramDir + "logs/");
  EXPECT_EQ(gWaveDir, gProgramDir + "sounds/");
  EXPECT_NE(Settings().find("logdir=logs/"), std::string::npos) << Settings();
}

TEST_F(FrameTest, FirstStartWritesEveryOptionDefault) {
  Start();
  Close();
  // Each text ends in a newline, so a list that gained a value at its end fails as surely as one
  // with a changed value.
  const char* lists[] = {
      "n0=0,1,0,0,0,0,300,0,0,0,1,0,0,0,0,0,1,0,0,0,512,0,1,0,0,0,1\n",
      "n1=5,50,0,0,0,0,0,0,0,1,0,1,0,0,1,1,1,1,0,0,1,1,1,0,5,0,0\n",
      "n2=0,1,0,1,1,1,1,1,0,60,120,0,0,1,1,0,1,1,0,120,20,10,0,1,1,0,0\n",
      "n3=500,0,0,0,0,0,1,1,1,1,0,1,0,0,0,0,3,1,0,1,0,0,0,0,1,1,0,0,0\n",
      "n4=1,0,1,1,0,3,999,0,0,0,1,0,1024,0,0,99,60,0,0,1,1,1,1,1,1,5000\n",
      "n5=1,1,1,1,1,1,1,1,1,1,6667,0,0,0,1,0,1,0,300,10,4,0,1,24,0,0,1\n",
  };
  std::string settings = Settings();
  for (const char* list : lists) EXPECT_NE(settings.find(list), std::string::npos) << list << settings;
}

// Every socket notice of the peer services reaches its handler, which leaves an unknown socket alone:
// no session, window or state appears, and the frame goes on.
TEST_F(FrameTest, SocketNoticesOfAnUnknownSocketChangeNothing) {
  Start();
  // The low word of lParam is the socket event and the high word an error code, as in Winsock
  // notices: MAKELPARAM(16, 10061) is a connect event that failed, a plain 16 one that succeeded.
  struct Case {
    UINT message;
    LPARAM lParam;
  } cases[] = {
      {WMU_DCCGET_CONNECT, 16},
      {WMU_DCCGET_CONNECT, 1},
      {WMU_DCCGET_CONNECT, 8},  // a passive get's own listener
      {WMU_DCCGET_CONNECT, MAKELPARAM(16, 10061)},
      {WMU_DCCGET_READ, 1},
      {WMU_DCCGET_READ, MAKELPARAM(1, 10054)},  // an error takes the finish path
      {WMU_DCCGET_WRITE, 2},
      {WMU_DCCGET_WRITE, 32},
      {WMU_DCCGET_QUEUE, 0},
      {WMU_DCCSEND_SERVER, 16},
      {WMU_DCCSEND_SERVER, 1},
      {WMU_DCCSEND_SERVER, 32},
      {WMU_DCCSEND_ACCEPT, 8},
      {WMU_DCCSEND_ACCEPT, MAKELPARAM(8, 10053)},
      {WMU_DCCSEND_DATA, 1},
      {WMU_DCCSEND_DATA, 2},
      {WMU_DCCSEND_DATA, 32},
      {WMU_DCCCHAT_CONNECT, 16},
      {WMU_DCCCHAT_CONNECT, MAKELPARAM(16, 10061)},
      {WMU_DCCCHAT_DATA, 1},
      {WMU_DCCCHAT_DATA, 2},
      {WMU_DCCCHAT_DATA, MAKELPARAM(1, 10054)},
      {WMU_DCCCHAT_ACCEPT, 8},
      {WMU_DCCCHAT_ACCEPT, 32},
      {WMU_DCCCHAT_QUEUE, 0},
      {WMU_FINGER_RESOLVED, 0},
      {WMU_FINGER_CONNECT, 16},
      {WMU_FINGER_READ, 1},
      {WMU_FINGERD_ACCEPT, 8},
      {WMU_FINGERD_READ, 1},
      {WMU_FINGERD_WRITE, 2},
      {WMU_DCCSERVER_ACCEPT, 8},
      {WMU_DCCSERVER_READ, 1},
  };
  auto countWindows = [] {
    int n = 0;
    for (WindowInfo* w = gWindowList; w != nullptr; w = w->next) ++n;
    return n;
  };
  // Counted after the start, so that the status window is part of the number compared at the end.
  const int windows = countWindows();
  // 77 is a socket that no session here owns. SendMessage returns after the handler has run, so
  // the checks below need no message loop.
  for (const Case& c : cases) SendMessage(gMainWnd, c.message, 77, c.lParam);
  // Script sockets have their own handlers (their tests are the socket tests); other events of a script
  // socket, and the numbers the frame leaves alone, do nothing.
  for (UINT message : {static_cast<UINT>(WMU_SOCK_DATA), 1044u, 1057u, 1088u}) SendMessage(gMainWnd, message, 77, 8);
  EXPECT_EQ(gDccChats, nullptr);
  EXPECT_EQ(gDccSends, nullptr);
  EXPECT_EQ(gDccGets, nullptr);
  EXPECT_EQ(gFingerActive, 0);
  EXPECT_EQ(countWindows(), windows);
  EXPECT_TRUE(IsWindow(gMainWnd));
  Close();
}

TEST_F(FrameTest, ToolbarButtonsMapToCommands) {
  Start();
  // 0 means that the number is not a toolbar button and was left alone; 1 means that it was
  // consumed, with or without a command behind it.
  EXPECT_EQ(MapToolbarCommand(1200), 0);
  EXPECT_EQ(MapToolbarCommand(1123), 0);
  EXPECT_EQ(MapToolbarCommand(1130), 1);  // inside the range without a command: consumed
  // Starts from 0 so that the 2 can come from the button alone.
  gDialogPlacement = 0;
  EXPECT_EQ(MapToolbarCommand(1141), 1);
  EXPECT_EQ(gDialogPlacement, 2);
  // Empties the queue before the message boxes are cleared, so that effects of the earlier buttons
  // are not counted against the next one.
  Drain();
  gMessageBoxesShown.clear();
  // The observer is a lambda without captures and can reach just static variables. A static
  // outlives the test, so it is set to 0 separately for a repeated run.
  static int sDccOptionsShown;
  sDccOptionsShown = 0;
  // Replaces the fixture's observer, so it must cancel the dialogs itself; a modal dialog left
  // open would hold up the loop.
  SetModalDialogObserver([](HWND dialog) {
    char title[64] = {};
    GetWindowText(dialog, title, sizeof title);
    if (std::string(title) == "DCC Options") ++sDccOptionsShown;
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(MapToolbarCommand(1149), 1);  // posts IDM_DCC_OPTIONS
  // The button merely posts its command, so the dialog appears once messages are handled.
  ASSERT_TRUE(PumpUntil([] { return sDccOptionsShown == 1; }));
  SetModalDialogObserver(nullptr);
  EXPECT_TRUE(gMessageBoxesShown.empty());
  Close();
}

TEST_F(FrameTest, ClosingEndsWithARecordThatHasNoWindow) {
  Start();
  // A record in the window list that no window's destruction will ever remove; the close has to
  // free it by itself, or it would wait for an empty list without end.
  WindowInfo* orphan = NewWindowRecord(1);
  ASSERT_NE(orphan, nullptr);
  orphan->name = "#orphan";
  orphan->type = WT_CHANNEL;
  EXPECT_EQ(Close(), 0);
  EXPECT_EQ(gWindowList, nullptr);
}

TEST_F(FrameTest, TermSignalClosesThroughTheFrameAndSaves) {
  Start();
  gBeepCount = 7;
  // raise returns after the signal handler has run. The test posts no WM_CLOSE, so the loop below
  // ends just because the handler asked for the close.
  raise(SIGTERM);
  int code = RunMessageLoop();
  EXPECT_EQ(code, 0);
  // FinishWyst is called directly because Close would post a second WM_CLOSE to a frame that is
  // already gone.
  EXPECT_EQ(FinishWyst(), 0);
  EXPECT_NE(Settings().find("n1=7,"), std::string::npos) << Settings();
}

TEST_F(FrameTest, AutoTileAndAutoCascadeExcludeEachOther) {
  Start();
  // Sets a known start, as the saved options may have either one on.
  gAutoTile = gAutoCascade = 0;
  SendMessage(gMainWnd, WM_COMMAND, IDM_AUTO_CASCADE, 0);
  EXPECT_EQ(gAutoCascade, 1);
  SendMessage(gMainWnd, WM_COMMAND, IDM_AUTO_TILE, 0);
  EXPECT_EQ(gAutoTile, 1);
  EXPECT_EQ(gAutoCascade, 0);
  // The check marks in the menu must follow the two flags.
  EXPECT_TRUE(GetMenuState(gMainSubMenus[3], IDM_AUTO_TILE, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_FALSE(GetMenuState(gMainSubMenus[3], IDM_AUTO_CASCADE, MF_BYCOMMAND) & MF_CHECKED);
  // Choosing the active item again switches it off and does not bring the other one back.
  SendMessage(gMainWnd, WM_COMMAND, IDM_AUTO_TILE, 0);
  EXPECT_EQ(gAutoTile, 0);
  EXPECT_EQ(gAutoCascade, 0);
  Close();
}

TEST_F(FrameTest, ScriptEditorPages) {
  Start();
  gScriptEditorPage = SEP_VARIABLES;
  SendMessage(gMainWnd, WM_COMMAND, IDM_REMOTE, 0);
  EXPECT_EQ(gScriptEditorPage, SEP_VARIABLES);  // users and variables pages are kept
  SendMessage(gMainWnd, WM_COMMAND, IDM_POPUPS, 0);
  EXPECT_EQ(gScriptEditorPage, SEP_POPUPS);
  // The popups page is not among the kept ones, so the same command now turns to the remote page.
  SendMessage(gMainWnd, WM_COMMAND, IDM_REMOTE, 0);
  EXPECT_EQ(gScriptEditorPage, SEP_REMOTE);
  Close();
}

TEST_F(FrameTest, ResetMovesTheStatusWindowIntoItsArea) {
  Start();
  RECT area = {};
  GetClientRect(gMdiClient, &area);
  char entry[64];
  // The first four numbers are left 5, width, top 10 and height 60. The width is 100 more than the
  // area has, so both the left edge and the width must be corrected.
  std::snprintf(entry, sizeof entry, "5,%d,10,60,0,1,0", static_cast<int>(area.right) + 100);
  WriteSetting("windows", "status", entry, nullptr);
  EXPECT_EQ(HandleWindowMenuCommand(gStatusWnd, IDM_WIN_RESET), 1);
  WINDOWPLACEMENT placement = {};
  // GetWindowPlacement requires the structure's size to be filled in first.
  placement.length = sizeof placement;
  GetWindowPlacement(gStatusWnd, &placement);
  const RECT& r = placement.rcNormalPosition;
  EXPECT_EQ(r.left, 0);  // wider than the area: at its left edge with its width
  EXPECT_EQ(r.right - r.left, area.right);
  EXPECT_EQ(r.bottom - r.top, 100);  // a height of 60 becomes 100
  Close();
}

TEST_F(FrameTest, RememberStoresOnlyStatusAndChannelWindows) {
  Start();
  EXPECT_EQ(HandleWindowMenuCommand(gStatusWnd, IDM_WIN_REMEMBER), 1);
  char value[128] = {};
  GetPrivateProfileString("windows", "status", "", value, sizeof value, gSettingsFile.c_str());
  EXPECT_NE(std::string(value), "");
  HWND query = CreateWindowOfType("bob", WT_QUERY, 1);
  ASSERT_NE(query, nullptr);
  // The command counts as handled and returns 1 although nothing is stored for a query.
  EXPECT_EQ(HandleWindowMenuCommand(query, IDM_WIN_REMEMBER), 1);
  GetPrivateProfileString("windows", "bob", "", value, sizeof value, gSettingsFile.c_str());
  EXPECT_STREQ(value, "");
  Close();
}

TEST_F(FrameTest, StatusWindowMovesToTheDesktopAndBack) {
  Start();
  WindowInfo* status = FindWindowByHandle(gStatusWnd);
  ASSERT_NE(status, nullptr);
  // Gives the record a row of its own, so that the row count compared after the move means
  // something.
  PrintToWindow(gStatusWnd, "kept across the move", gColourNormal);
  int rows = status->rowCount;
  HWND before = gStatusWnd;
  // The move makes a new window and destroys the old one, so handles kept from before are dead
  // afterwards; gStatusWnd and the record are what carries on. Here -1 takes the window out to the
  // desktop and 1, further down, puts it back.
  ToggleDesktopWindow(gStatusWnd, -1);
  ASSERT_NE(gStatusWnd, before);
  EXPECT_FALSE(IsWindow(before));
  EXPECT_NE(GetParent(gStatusWnd), gMdiClient);
  EXPECT_EQ(gStatusInMdi, 0);
  EXPECT_EQ(FindWindowByHandle(gStatusWnd), status);  // the same record, with its rows
  EXPECT_EQ(status->rowCount, rows);
  // One record in the list shows that the new window took over the old record and did not add a
  // second.
  int records = 0;
  for (WindowInfo* w = gWindowList; w != nullptr; w = w->next) ++records;
  EXPECT_EQ(records, 1);
  ToggleDesktopWindow(gStatusWnd, 1);
  EXPECT_EQ(GetParent(gStatusWnd), gMdiClient);
  EXPECT_EQ(gStatusInMdi, 1);
  EXPECT_EQ(FindWindowByHandle(gStatusWnd), status);
  Close();
}

TEST_F(FrameTest, ConnectAskedWithoutIdentityOpensTheSetupDialog) {
  // A page other than 0, so that the check below can tell that the start reset it.
  gSetupPage = 3;
  // Called directly, not through Start, because Start would drain the queue and open the dialog
  // before the parsed command line is checked. The channel and the key given with -p are joined
  // into "#wyst key".
  ASSERT_TRUE(StartWyst(TestInstance(), "-nTester #wyst -pkey", SW_SHOWNORMAL));
  EXPECT_EQ(gStartConnect, 1);
  EXPECT_EQ(gStartChannels, "#wyst key");
  EXPECT_STREQ(gNick, "Tester");
  EXPECT_EQ(gSetupPage, 0);
  // Cleared between the start and the drain, so that boxes shown while the posted work runs are
  // the ones judged.
  gMessageBoxesShown.clear();
  Drain();
  // Only the setup dialog: neither a connect attempt nor a second setup for the setup-on-start option.
  EXPECT_EQ(gDialogsShown, std::vector<std::string>{"Wyst Setup"});
  EXPECT_EQ(gMessageBoxesShown, std::vector<std::string>{});
  EXPECT_EQ(gConnecting, 0);
  Close();
}

TEST_F(FrameTest, StatusLinesAndCaptionOfTheUtilities) {
  Start();
  EXPECT_EQ(IsConnected(1), 0);
  gLocalIp = 0;
  // No local address is known and no lookup is running, so each purpose is refused with 0. Three
  // of the expected lines name what the address was wanted for.
  for (int purpose = 0; purpose <= 3; ++purpose) EXPECT_EQ(CheckLocalHost(purpose), 0);
  // Any non-null handle means that a lookup is under way, which changes the message. It is taken
  // back at once because it is no real handle.
  gLocalLookup = reinterpret_cast<HANDLE>(1);
  EXPECT_EQ(CheckLocalHost(1), 0);
  gLocalLookup = nullptr;
  std::string shown;
  // A newline after each row lets the search below match to the end of a row, so extra text behind
  // a message fails.
  for (const std::string& row : WindowRows(gStatusWnd)) shown += row + "\n";
  for (const char* line : {"*** Not connected to server", "*** Unable to resolve local host for Fileserver",
                           "*** Unable to resolve local host for DCC Send",
                           "*** Unable to resolve local host for DCC Chat",
                           "*** Still attempting to resolve local host..."}) {
    EXPECT_NE(shown.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << shown;
  }

  char caption[128] = {};
  SetStatusCaption(1);
  GetWindowText(gStatusWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Status");
  gConnected = 1;
  gServerSocket = 1000000;  // never a real socket: only looked at
  std::snprintf(gNick, sizeof gNick, "bob");
  std::snprintf(gUserModes, sizeof gUserModes, "[+i]");
  std::snprintf(gServerName, sizeof gServerName, "irc.test");
  gOnlineTimerOn = 1;
  gOnlineHours = 3;
  gOnlineMinutes = 7;
  SetStatusCaption(1);
  GetWindowText(gStatusWnd, caption, sizeof caption);
  // Hours and minutes are padded to two digits: 3 and 7 give 03:07.
  EXPECT_STREQ(caption, "Status: bob [+i] on irc.test (03:07)");
  gUserModes[0] = '\0';
  gOnlineTimerOn = 0;
  // Without modes and with the online timer off, those parts vanish from the caption. The argument
  // 0 shows [no nick] although gNick still holds bob.
  SetStatusCaption(0);
  GetWindowText(gStatusWnd, caption, sizeof caption);
  EXPECT_STREQ(caption, "Status: [no nick] on irc.test");
  // Undone before the close, which would otherwise deal with the invented socket as a live
  // connection.
  gConnected = 0;
  gServerSocket = -1;
  Close();
}

TEST_F(FrameTest, ASecondBeepRequestWhileBeepingIsIgnored) {
  Start();
  // A short delay keeps the wait for the beeps brief.
  gBeepDelay = 5;
  StartBeeps(2);
  StartBeeps(9);
  // The running request keeps its own count: the 9 neither replaces the 2 nor adds to it.
  EXPECT_EQ(gBeepsLeft, 2);
  // The timer going back to 0 is the sign that the last beep is done and a new request will be
  // taken.
  ASSERT_TRUE(PumpUntil([] { return gBeepTimer == 0; }));
  EXPECT_EQ(gBeepsLeft, 0);
  StartBeeps(1);  // the repeater is free again
  EXPECT_EQ(gBeepsLeft, 1);
  Close();
}

// What the close writes, in its order: the settings file is emptied after the start, so its sections
// stand in the order the savers first wrote them.
TEST_F(FrameTest, ClosingSavesEveryListInItsOrder) {
  Start();
  // Entries still held by the profile code are written out first; written later, they would land
  // in the emptied file and spoil the order.
  FlushPrivateProfiles();
  ASSERT_TRUE(WriteWholeFile(home_.path + "/wyst.ini", ""));
  Close();
  std::vector<std::string> sections;
  std::string settings = Settings();
  for (std::size_t at = 0; (at = settings.find('[', at)) != std::string::npos; ++at) {
    // A bracket counts as a section just at the start of a line, so one inside a value, such as a
    // mode text, is passed over.
    if (at != 0 && settings[at - 1] != '\n') continue;
    sections.push_back(settings.substr(at, settings.find(']', at) - at + 1));
  }
  // The alias file list saves the options again (the alias editor's file is one of them), so the
  // options section, deleted and written anew, ends up last.
  const std::vector<std::string> expected = {"[windows]", "[text]",   "[files]",  "[dirs]",   "[dde]",
                                             "[colours]", "[afiles]", "[pfiles]", "[rfiles]", "[options]"};
  EXPECT_EQ(sections, expected) << settings;
}

TEST_F(FrameTest, ChannelEntriesKeepTheirStateOnlyUnderTheirOwnName) {
  Start();
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  ASSERT_NE(channel, nullptr);
  // Maximized on purpose: the state must be kept under the channel's own name but not in the
  // shared entry.
  ShowWindow(channel, SW_SHOWMAXIMIZED);
  ASSERT_TRUE(IsZoomed(channel));
  EXPECT_EQ(HandleWindowMenuCommand(channel, IDM_WIN_REMEMBER), 1);
  SaveWindowPosition(channel, "wchannel", -1);
  WindowPosition own, shared;
  ASSERT_EQ(ReadWindowPosition("#wyst", &own), 1);
  ASSERT_EQ(ReadWindowPosition("wchannel", &shared), 1);
  // 2 is the maximized state. The shared entry gets 0 from the same window, so one maximized
  // channel does not decide how others open.
  EXPECT_EQ(own.state, 2);
  EXPECT_EQ(own.inside, 1);
  EXPECT_EQ(shared.state, 0);
  ToggleBeeping(channel);
  Close();
  Start();
  EXPECT_EQ(IsBeepingSetting("#wyst"), 1);  // the switch outlives the run
  EXPECT_EQ(IsBeepingSetting("#other"), 0);
  WindowPosition none;
  EXPECT_EQ(ReadWindowPosition("#never", &none), 0);
  EXPECT_EQ(none.inside, 1);  // a missing entry reads as 0,0,0,0,0,1,0
  Close();
}

namespace {

// Globals, because the message box responder is a plain function and cannot carry state of its
// own. Tests that use it clear the list and set the answer first.
std::vector<std::string> gAsked;
int gAnswer = IDNO;

int AnswerBox(HWND, const char* text, const char* title, UINT) {
  gAsked.push_back(std::string(title) + "|" + text);
  return gAnswer;
}

// Puts a session at the head of the program's own list. From then on the list owns it and the
// close frees it, so a test must not delete it.
DccGetSession* AddGet(int state) {
  auto* get = new DccGetSession;
  get->state = state;
  get->next = gDccGets;
  gDccGets = get;
  return get;
}

}  // namespace

TEST_F(FrameTest, TheDccWarningAsksOnlyWhileATransferMoves) {
  Start();
  SetMessageBoxResponder(AnswerBox);
  gAsked.clear();
  gAnswer = IDNO;
  DccGetSession* get = AddGet(DGET_RECEIVING);
  // Sent directly, not through Close: the answer No keeps the program running, and RunMessageLoop
  // would not return.
  SendMessage(gMainWnd, WM_CLOSE, 0, 0);
  ASSERT_EQ(gAsked, std::vector<std::string>{
                        "Wyst DCC Warning!|There are DCC transfers in progress!\r\r      Are you sure you want to quit?"});
  EXPECT_TRUE(IsWindow(gMainWnd));  // No keeps the program running
  EXPECT_EQ(gExiting, 0);
  get->state = DGET_CONNECTING;  // only connecting: closing asks nothing
  EXPECT_EQ(Close(), 0);
  // Still the one question from before, so the second close asked none.
  EXPECT_EQ(gAsked.size(), 1u);
  EXPECT_EQ(gDccGets, nullptr);
  SetMessageBoxResponder(nullptr);
}

TEST_F(FrameTest, ASignalClosesWithoutTheQuestions) {
  Start();
  SetMessageBoxResponder(AnswerBox);
  gAsked.clear();
  // No would stop the close if a question came up, so this test can finish just when none is
  // asked. Both reasons for asking are present: a receiving transfer and Winsock not ready.
  gAnswer = IDNO;
  AddGet(DGET_RECEIVING);
  gWinsockReady = 0;
  raise(SIGTERM);
  EXPECT_EQ(RunMessageLoop(), 0);
  EXPECT_EQ(FinishWyst(), 0);
  EXPECT_TRUE(gAsked.empty());
  SetMessageBoxResponder(nullptr);
}

TEST_F(FrameTest, ClosingBeforeWinsockIsReadyAsksFirst) {
  Start();
  SetMessageBoxResponder(AnswerBox);
  gAsked.clear();
  gAnswer = IDNO;
  gWinsockReady = 0;
  SendMessage(gMainWnd, WM_CLOSE, 0, 0);
  ASSERT_EQ(gAsked, std::vector<std::string>{"Wyst Warning!|Wyst is still trying to initialize Winsock...\rif you "
                                             "quit now this WILL cause problems!\r\r     Are you sure you want to "
                                             "quit?"});
  EXPECT_TRUE(IsWindow(gMainWnd));
  gAnswer = IDYES;
  EXPECT_EQ(Close(), 0);
  // One question for each attempt, the refused one and the accepted one.
  EXPECT_EQ(gAsked.size(), 2u);
  SetMessageBoxResponder(nullptr);
}

// The options dialog driven as a user would: two rows of tabs, list pages edited as working copies,
// OK applying the limits of the number fields, Cancel dropping everything.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "commands/commands.h"
#include "commands/dde.h"
#include "core/config.h"
#include "core/core.h"
#include "core/input.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/profile.h"
#include "platform/testing.h"
#include "resources/dialogs.h"
#include "resources/filedialogs.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "support/test_desktop.h"
#include "ui/options.h"
#include "ui/tabstrip.h"
#include "ui/ui.h"

namespace {

// Gives the text of a control by its dialog id. The buffer holds 1023 characters and the
// terminating null, so a longer text comes back cut off.
std::string Text(HWND dialog, int id) {
  char text[1024] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// The top edge is in screen coordinates, so two results can be compared only while the dialog
// stays where it is. A smaller value is higher on the screen.
int TopOf(HWND dialog, int id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  return rect.top;
}

// Copies the texts out of the linked list, so the result stays valid after OK frees or rebuilds
// that list. A null list gives an empty vector.
std::vector<std::string> Texts(const ListNode* list) {
  std::vector<std::string> texts;
  for (; list != nullptr; list = list->next) texts.emplace_back(list->text);
  return texts;
}

// Runs the options dialog modally with a callback that plays the user. DialogBoxParam returns only
// once the dialog has ended, so each callback has to close it with OK or Cancel, and what the
// dialog stored is checked after Run.
class OptionsDialog : public ModalDialogTest {
 protected:
  void SetUp() override {
    ModalDialogTest::SetUp();
    // The page outlives the dialog, so a test would otherwise open on the page an earlier one
    // left. Tests that need another page set it after this.
    gOptionsPage = 0;
  }
  void Run(std::function<void(HWND)> inside) {
    // The hook is called for every modal dialog that opens, including one opened from the options
    // dialog. Messages already queued are handled first, so the callback meets a settled dialog.
    gInsideDialog = [inside](HWND dialog) {
      DrainMessages();
      inside(dialog);
    };
    DialogBoxParam(gInstance, MAKEINTRESOURCE(IDD_OPTIONS), gMainWnd, OptionsDlgProc, 0);
  }
  // Sends the notification a click would cause and returns after the dialog has handled it. It
  // does not toggle a check box itself, so tests set the state with CheckDlgButton before pressing
  // one.
  static void Press(HWND dialog, int id) {
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }
};

TEST_F(OptionsDialog, SelectingATabOfTheBackRowSwapsTheRowsAndThePageIsRemembered) {
  Run([&](HWND dialog) {
    EXPECT_EQ(gOptionsDlg, dialog);
    // Both tops are taken before the switch and serve as the reference afterwards. The rows have
    // traded places when the extras tab stands at frontTop and the first tab at backTop.
    const int frontTop = TopOf(dialog, IDC_TAB_FIRST);
    const int backTop = TopOf(dialog, IDC_TAB_FIRST + OP_EXTRAS);
    EXPECT_LT(backTop, frontTop);
    // Control 119 belongs to the first page and 290 to the extras page, so their visibility tells
    // which page is shown.
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 119)));
    EXPECT_TRUE(GrabWindowPng(dialog, HomePath("options-switches.png")));
    SetDialogTab(dialog, OP_EXTRAS);
    EXPECT_EQ(gOptionsPage, OP_EXTRAS);
    EXPECT_EQ(TopOf(dialog, IDC_TAB_FIRST + OP_EXTRAS), frontTop);
    EXPECT_EQ(TopOf(dialog, IDC_TAB_FIRST), backTop);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 119)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 290)));
    // Without a system tray, control 292 stays hidden even while its own page is shown.
    if (!gTraySupported) {
      EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, 292)));
    }
    UpdateWindow(dialog);
    EXPECT_TRUE(GrabWindowPng(dialog, HomePath("options-extras.png")));
    // Posted, not sent: the dialog ends after the callback has returned, so no check runs on a
    // closed dialog.
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(gOptionsDlg, nullptr);
  EXPECT_EQ(gOptionsPage, OP_EXTRAS);
  // No page is set before this second run. Control 290 being visible shows that the dialog opens
  // on the remembered page, although the first run ended with Cancel.
  Run([&](HWND dialog) {
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 290)));
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  // The pictures are written to the test's home folder; they are copied elsewhere only when the
  // variable names a destination.
  if (const char* keep = std::getenv("WYST_KEEP_PICTURES")) {
    const std::string copy = "cp " + HomePath("options-switches.png") + " " + HomePath("options-extras.png") + " " + keep;
    EXPECT_EQ(std::system(copy.c_str()), 0);
  }
}

TEST_F(OptionsDialog, AChosenFileKeepsItsCase) {
  WriteHomeFile("Fingers.TXT", "[default]\nhello\n");
  int opened = 0;
  Run([&](HWND dialog) {
    // The callback runs twice, nested. The first call sees opened as 0 and presses button 269; the
    // file dialog this opens calls it again with opened as 1. Only when that inner dialog has
    // ended does the outer call go on to press OK.
    if (opened++ > 0) {  // the file dialog of the finger file's button
      SetDlgItemText(dialog, IDC_FILE_NAME, "Fingers.TXT");
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
      return;
    }
    Press(dialog, 269);
    Press(dialog, IDOK);
  });
  EXPECT_EQ(opened, 2);
  // The comparison is case-sensitive, so a path folded to lower case on its way through the dialog
  // would fail here.
  EXPECT_EQ(gFingerFile, HomePath("Fingers.TXT"));
}

TEST_F(OptionsDialog, TheDdePageShowsTheServerAndOkSwitchesAndRenamesIt) {
  // The server comes up while messages are being processed, so the test waits up to five seconds
  // for its handle before it looks at the page.
  ASSERT_TRUE(RunLoopUntil([] { return gDdeServiceHandle != nullptr; }, 5000, "the DDE server"));
  Run([&](HWND dialog) {
    EXPECT_TRUE(IsDlgButtonChecked(dialog, 259));
    EXPECT_EQ(Text(dialog, 261), "Wyst");
    CheckDlgButton(dialog, 259, BST_UNCHECKED);
    SetDlgItemText(dialog, 261, "Other");
    Press(dialog, IDOK);
  });
  EXPECT_EQ(gDdeServiceHandle, nullptr);
  EXPECT_EQ(gDdeServiceName, "Other");
  // OK changes the running state; the settings file is written here, so that the status can be
  // read back from it as "off".
  SaveDdeSettings();
  char status[16] = {};
  GetPrivateProfileString("dde", "ServerStatus", "", status, sizeof status, gSettingsFile.c_str());
  EXPECT_STREQ(status, "off");
  Run([&](HWND dialog) {
    EXPECT_FALSE(IsDlgButtonChecked(dialog, 259));
    EXPECT_EQ(Text(dialog, 261), "Other");
    CheckDlgButton(dialog, 259, BST_CHECKED);
    SetDlgItemText(dialog, 261, "");
    Press(dialog, IDOK);
  });
  EXPECT_NE(gDdeServiceHandle, nullptr);
  EXPECT_EQ(gDdeServiceName, "Wyst");  // an empty name is the default
  EXPECT_EQ(ProbeDdeService("Wyst", nullptr), 1);
}

TEST_F(OptionsDialog, OkTakesTheNumberLimitsAndTheDefaultsOfEmptyFields) {
  Run([&](HWND dialog) {
    // The value is above the upper limit of the switchbar size and is stored as 30. Text that is
    // no number, as in field 290, and an empty field, as in 289, get defaults instead: 200 lines
    // and the character '/'.
    SetDlgItemText(dialog, 282, "40");
    SetDlgItemText(dialog, 290, "abc");
    SetDlgItemText(dialog, 289, "");
    SetDlgItemText(dialog, 196, "0");
    SetDlgItemText(dialog, 193, "5000");
    CheckDlgButton(dialog, 226, BST_UNCHECKED);
    CheckDlgButton(dialog, 227, BST_UNCHECKED);
    CheckDlgButton(dialog, 279, BST_UNCHECKED);
    // CheckDlgButton changes only the mark. The click notification makes the dialog react to it
    // and disable control 280.
    Press(dialog, 279);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 280)));
    Press(dialog, IDOK);
  });
  EXPECT_EQ(gSwitchbarSize, 30);
  EXPECT_EQ(gScrollbackLines, 200);
  EXPECT_EQ(gCommandChar, '/');
  EXPECT_EQ(gFloodQueueLines, 20);
  EXPECT_EQ(gFloodTrigger, 1000);
  EXPECT_EQ(gUrlSendParts, 1);
  EXPECT_EQ(gToolbarOn, 0);
}

TEST_F(OptionsDialog, ControlListsAreWorkingCopiesKeptAcrossSwitchesAndSavedCollapsedOnOk) {
  // The list must be empty at the start, since the test later compares its whole contents.
  ListFree(gIgnoreList);
  gIgnoreList = nullptr;
  Run([&](HWND dialog) {
    SetDialogTab(dialog, OP_CONTROL);
    SetDlgItemText(dialog, 163, "  a   b \r\n\r\nnick!*@*\r\n");
    CheckDlgButton(dialog, 162, BST_CHECKED);
    // Switching to the other list takes the box's text into the working copy of the first one and
    // then shows the second, which is empty here.
    Press(dialog, 159);
    EXPECT_EQ(Text(dialog, 163), "");
    SetDlgItemText(dialog, 163, "op!*@host");
    Press(dialog, 160);
    // The text has been through the working list: runs of spaces become one, outer spaces go and
    // the blank line is dropped, so "  a   b " returns as "a b". Each entry ends with a line
    // break.
    EXPECT_EQ(Text(dialog, 163), "a b\r\nnick!*@*\r\n");
    EXPECT_TRUE(IsDlgButtonChecked(dialog, 162));
    Press(dialog, IDOK);
  });
  EXPECT_EQ(Texts(gIgnoreList), (std::vector<std::string>{"a b", "nick!*@*"}));
  EXPECT_EQ(gIgnoreOn, 1);
  ASSERT_NE(gAutoOpList, nullptr);
  // Only the nine characters that were typed are compared, as the stored entry may carry more
  // after them.
  EXPECT_EQ(std::string(gAutoOpList->text).substr(0, 9), "op!*@host");
}

TEST_F(OptionsDialog, CancelDropsTheWorkingListsAndEmptyDropRulesGetTheDefaultsOnOk) {
  // A copy of the texts, not the list pointer, so the check after Cancel compares contents even if
  // the list was rebuilt.
  const std::vector<std::string> before = Texts(gIgnoreList);
  const int size = gSwitchbarSize;
  Run([&](HWND dialog) {
    SetDialogTab(dialog, OP_CONTROL);
    SetDlgItemText(dialog, 163, "dropped!*@*");
    SetDlgItemText(dialog, 282, "25");
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(Texts(gIgnoreList), before);
  EXPECT_EQ(gSwitchbarSize, size);
  Run([&](HWND dialog) {
    SetDialogTab(dialog, OP_DRAG_DROP);
    SetDlgItemText(dialog, 188, "");
    // Button 187 switches to the other set of drop rules, so both are emptied before OK. Their
    // defaults differ: the plain set gets a rule for *.wav and one for *.*, the Shift set only the
    // one for *.*.
    Press(dialog, 187);
    SetDlgItemText(dialog, 188, "");
    Press(dialog, IDOK);
  });
  EXPECT_EQ(Texts(gDropRules), (std::vector<std::string>{"*.wav:/sound $1 $2-", "*.*:/dcc send $1 $2-"}));
  EXPECT_EQ(Texts(gShiftDropRules), (std::vector<std::string>{"*.*:/dcc send $1 $2-"}));
}

TEST_F(OptionsDialog, CtrlTabStepsThePagesAndWrapsBothWays) {
  gOptionsPage = OP_EXTRAS;
  Run([&](HWND dialog) {
    SetActiveWindow(dialog);
    // Simulated keys need an active dialog. Cancel is posted before the skip because GTEST_SKIP
    // returns from the callback only, and the dialog would stay open.
    if (GetActiveWindow() != dialog) {
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      GTEST_SKIP() << "the dialog could not be made active";
    }
    SimulateKey(dialog, VK_CONTROL, true);
    SimulateKeyStroke(dialog, VK_TAB);
    // Stepping forward from the last page wraps to the first. With Shift held, the next stroke
    // wraps back to OP_EXTRAS and the one after it moves on to OP_SERVERS.
    EXPECT_EQ(gOptionsPage, OP_IRC_SWITCHES);
    SimulateKey(dialog, VK_SHIFT, true);
    SimulateKeyStroke(dialog, VK_TAB);
    EXPECT_EQ(gOptionsPage, OP_EXTRAS);
    SimulateKeyStroke(dialog, VK_TAB);
    EXPECT_EQ(gOptionsPage, OP_SERVERS);
    // Both keys are released while the dialog is still there, so that no later test starts with a
    // modifier held down.
    SimulateKey(dialog, VK_SHIFT, false);
    SimulateKey(dialog, VK_CONTROL, false);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST_F(OptionsDialog, HighlightWordsAreStoredLowerCaseAndAnEmptyPerformListLeavesItsBoxClear) {
  ListFree(gPerformList);
  gPerformList = nullptr;
  // The option is on but its list is empty, and the box must open clear all the same: it reflects
  // both.
  gPerformOn = 1;
  Run([&](HWND dialog) {
    SetDialogTab(dialog, OP_PERFORM);
    EXPECT_FALSE(IsDlgButtonChecked(dialog, 152));
    SetDlgItemText(dialog, 148, "Nick,Word");
    CheckDlgButton(dialog, 146, BST_CHECKED);
    CheckDlgButton(dialog, 152, BST_CHECKED);
    // The blank line is dropped and spaces are collapsed, which leaves the two commands "/join #a"
    // and "/msg x hi".
    SetDlgItemText(dialog, 153, "/join #a\r\n\r\n  /msg   x  hi \r\n");
    Press(dialog, IDOK);
  });
  EXPECT_EQ(gHighlightOn, 1);
  EXPECT_EQ(Texts(gPerformList), (std::vector<std::string>{"/join #a", "/msg x hi"}));
  Run([&](HWND dialog) {
    EXPECT_EQ(Text(dialog, 148), "nick,word");
    EXPECT_TRUE(IsDlgButtonChecked(dialog, 152));
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST_F(OptionsDialog, TurningTheSwitchbarOffShowsAgainAWindowHiddenInIt) {
  HWND channel = CreateWindowOfType("#c", WT_CHANNEL, 0);
  ASSERT_NE(channel, nullptr);
  ShowWindow(channel, SW_HIDE);
  gSwitchbarOn = 1;
  Run([&](HWND dialog) {
    CheckDlgButton(dialog, 281, BST_UNCHECKED);
    Press(dialog, 281);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, 282)));
    Press(dialog, IDOK);
  });
  EXPECT_EQ(gSwitchbarOn, 0);
  EXPECT_TRUE(IsWindowVisible(channel));
}

// An open channel's input line takes the new style at OK: two lines high and wrapping, or one line again.
TEST_F(OptionsDialog, MultiLineSwitchRemakesTheInputLinesOfOpenWindows) {
  HWND channel = CreateWindowOfType("#multi", WT_CHANNEL, 0);
  ASSERT_NE(channel, nullptr);
  WindowInfo* record = FindWindowByHandle(channel);
  WindowInfo* status = FindWindowByHandle(gStatusWnd);
  // The text stands for a line being typed when the options change; it must still be there after
  // the input control is remade.
  SetWindowText(record->inputWnd, "typed so far");
  auto height = [](HWND input) {
    RECT rect{};
    GetWindowRect(input, &rect);
    return rect.bottom - rect.top;
  };
  // Measured before any switch, this is the base for both rounds: two-line mode adds one
  // lineHeight to it, and one-line mode must return to exactly this height.
  const int oneLine = height(record->inputWnd);
  // 60 times 5 characters make 300, enough to wrap in a two-line input and still under the limit
  // of 600.
  std::string longText;
  for (int i = 0; i < 60; ++i) longText += "word ";
  // The order matters: the first round goes from one line to two, the second starts from two and
  // goes back.
  for (int multi : {1, 0}) {
    Run([&](HWND dialog) {
      SetDialogTab(dialog, OP_EXTRAS);
      CheckDlgButton(dialog, 278, multi ? BST_CHECKED : BST_UNCHECKED);
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    // The handle is read from the record again in every round, since OK replaces the control and
    // an earlier handle would be stale.
    ASSERT_NE(record->inputWnd, nullptr);
    EXPECT_EQ(record->twoLineInput, multi);
    EXPECT_EQ(GetDlgCtrlID(record->inputWnd), IDC_INPUT);
    EXPECT_EQ(height(record->inputWnd), multi ? oneLine + record->lineHeight : oneLine);
    EXPECT_EQ(SendMessage(record->inputWnd, EM_GETLIMITTEXT, 0, 0), 600);
    char typed[64] = "";
    GetWindowText(record->inputWnd, typed, sizeof typed);
    EXPECT_STREQ(typed, "typed so far");
    SetWindowText(record->inputWnd, longText.c_str());
    EXPECT_EQ(SendMessage(record->inputWnd, EM_GETLINECOUNT, 0, 0) > 1, multi == 1);
    // Puts the short text back, as the next round expects to find it after its own switch.
    SetWindowText(record->inputWnd, "typed so far");
    EXPECT_EQ(status->twoLineInput, 0);  // the status window keeps its one line
  }
}

// The browser button shows what the desktop answers, at opening and again at OK; a browser that failed
// to start leaves the button empty with the focus on it.
TEST_F(OptionsDialog, BrowserButtonAsksTheDesktop) {
  TestDesktop desktop;
  ASSERT_TRUE(StartTestDesktop(desktop, true));
  // With no browser stored, the name on the button can only come from the desktop's answer.
  gBrowser.clear();
  gOptionsPage = OP_CATCHER;
  Run([&](HWND dialog) {
    EXPECT_EQ(Text(dialog, 230), desktop.browser);
    Press(dialog, 230);  // a button that shows a browser is emptied
    EXPECT_EQ(Text(dialog, 230), "");
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  // The button was empty at OK, so the desktop was asked once more and its answer stored.
  EXPECT_EQ(gBrowser, desktop.browser);
  // This value marks a browser that could not be started. Opening the dialog clears it, and the
  // desktop is not asked in its place.
  gBrowser = "unknown";
  Run([&](HWND dialog) {
    EXPECT_EQ(Text(dialog, 230), "");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 230));
    EXPECT_EQ(gBrowser, "");
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  StopTestDesktop(desktop);
}

}  // namespace

// The list channels dialog and its lock, driven as a user would: what closing saves, the file and match
// histories, Apply and Get List!, and locking and unlocking the hide options.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>

#include "core/config.h"
#include "core/core.h"
#include "core/options.h"
#include "core/scramble.h"
#include "core/settings.h"
#include "core/window.h"
#include "irc/irc.h"
#include "irc_fixture.h"
#include "platform/controls.h"
#include "platform/profile.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "resources/dialogs.h"
#include "ui/ui.h"

namespace {

using ::testing::HasSubstr;

// What the test does in each modal dialog, in the order they open (the lock dialog opens inside).
std::deque<std::function<void(HWND)>> gInsideDialogs;
// Takes the next step off the queue before running it. A step may press Lock, which opens the lock
// dialog and enters this function again, and that call has to find the following step in front.
// Moving the step to a local also keeps it alive while it runs. With an empty queue the dialog is
// left as it is.
void OnModalDialog(HWND dialog) {
  if (gInsideDialogs.empty()) return;
  std::function<void(HWND)> inside = std::move(gInsideDialogs.front());
  gInsideDialogs.pop_front();
  inside(dialog);
}

// The notification can be chosen because the file combo box reports a picked or edited name with
// its own codes, not with a click.
void Press(HWND dialog, int id, int notification = BN_CLICKED) {
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, notification), 0);
}

int Height(HWND dialog) {
  RECT rect{};
  GetWindowRect(dialog, &rect);
  return rect.bottom - rect.top;
}

struct ListDialog : IrcHandlers {
  void SetUp() override {
    IrcHandlers::SetUp();
    SetModalDialogObserver(OnModalDialog);
    // The password and the words are globals; a password left by an earlier test would open the
    // dialog locked.
    gListLockPassword.clear();
    gListHideText.clear();
    gListMatchText.clear();
  }
  void TearDown() override {
    SetModalDialogObserver(nullptr);
    // Steps that never ran hold references to locals of the finished test, so they are dropped.
    gInsideDialogs.clear();
    IrcHandlers::TearDown();
  }
  // The first step is for the list dialog itself and the later ones for the lock dialogs it opens,
  // in order. The first has to close the list dialog, or this call does not return.
  INT_PTR Run(std::initializer_list<std::function<void(HWND)>> inside) {
    gInsideDialogs.assign(inside.begin(), inside.end());
    return DialogBoxParam(gInstance, MAKEINTRESOURCE(IDD_LIST_CHANNELS_DIALOG), gMainWnd, ListChannelsDlgProc, 0);
  }
  std::string Setting(const char* section, const char* key) {
    char value[700] = "";
    GetPrivateProfileString(section, key, "", value, sizeof value, gSettingsFile.c_str());
    return value;
  }
};

TEST_F(ListDialog, EscSavesTheFiltersAndTheirHistory) {
  INT_PTR result = Run({[](HWND dialog) {
    SetDlgItemText(dialog, IDC_LIST_MATCH, "Linux Help");
    SetDlgItemText(dialog, IDC_LIST_HIDE_TEXT, "WAREZ");
    SetDlgItemText(dialog, IDC_LIST_MIN, "5");
    SetDlgItemText(dialog, IDC_LIST_MAX, "2");
    CheckDlgButton(dialog, IDC_LIST_TOPICS, BST_CHECKED);
    Press(dialog, IDCANCEL);
  }});
  // Esc is no way to discard changes here: it stores the filters as OK would.
  EXPECT_EQ(result, 1);
  // Words are turned to lower case before they are kept.
  EXPECT_EQ(gListMatchText, "linux help");
  EXPECT_EQ(gListHideText, "warez");
  EXPECT_EQ(gListMinUsers, 5);
  // The maximum of 2 lies below the minimum of 5 and is raised to it.
  EXPECT_EQ(gListMaxUsers, 5);
  EXPECT_EQ(gListMatchTopics, 1);
  EXPECT_EQ(Setting("ChannelsList", "n0"), "linux help");
  EXPECT_NE(Setting("ChannelsList", "hide"), "");
  EXPECT_NE(Setting("ChannelsList", "hide"), "warez");
  EXPECT_EQ(Setting("ChannelFiles", "n0"), "channels.txt");
}

// Hide words whose scrambled bytes the settings file could not hold as they stand come back whole after
// OK, exit and start; a value stored by an older version still reads.
TEST_F(ListDialog, HideWordsSurviveExitAndStartByteForByte) {
  const std::string words = "привет спам 日本語 ©mark";
  Run({[&](HWND dialog) {
    SetDlgItemText(dialog, IDC_LIST_HIDE_TEXT, words.c_str());
    Press(dialog, IDOK);
  }});
  ASSERT_EQ(gListHideText, words);
  ASSERT_TRUE(CloseProgram());
  // Emptied while the program is closed, so the words checked after the start have to come from
  // the settings file.
  gListHideText.clear();
  ASSERT_TRUE(RestartProgram());
  EXPECT_EQ(gListHideText, words);

  ASSERT_TRUE(CloseProgram());
  char old[] = "warez spam";
  ScrambleText(old);
  // The older form is written between exit and start, so that the start is what reads it.
  WritePrivateProfileString("ChannelsList", "hide", old, gSettingsFile.c_str());
  ASSERT_TRUE(FlushPrivateProfiles());
  ASSERT_TRUE(RestartProgram());
  EXPECT_EQ(gListHideText, "warez spam");
}

TEST_F(ListDialog, ChosenFileMovesToTheFrontAndHistoryKeepsTwenty) {
  std::string ini;
  for (int i = 0; i < 22; ++i)
    WritePrivateProfileString("ChannelFiles", ("n" + std::to_string(i)).c_str(), ("list" + std::to_string(i) + ".txt").c_str(),
                              gSettingsFile.c_str());
  Run({[](HWND dialog) {
    // Selecting by program sends no notification, so CBN_SELCHANGE follows by hand.
    SendDlgItemMessage(dialog, IDC_LIST_FILE, CB_SETCURSEL, 5, 0);
    Press(dialog, IDC_LIST_FILE, CBN_SELCHANGE);
    Press(dialog, IDOK);
  }});
  EXPECT_EQ(gChannelsListFileName, "list5.txt");
  EXPECT_EQ(Setting("ChannelFiles", "n0"), "list5.txt");
  // list5 moves to the front and list0 to list4 each go down one place, while list6 to list19 keep
  // their numbers. That makes twenty, so list20 and list21 drop out.
  EXPECT_EQ(Setting("ChannelFiles", "n1"), "list0.txt");
  EXPECT_EQ(Setting("ChannelFiles", "n19"), "list19.txt");
  EXPECT_EQ(Setting("ChannelFiles", "n20"), "");
  gChannelsListFileName = "channels.txt";
}

TEST_F(ListDialog, ApplyNeedsAnExistingFileAndRefillsTheWindow) {
  WriteHomeFile("saved.txt", "irc.test then\n#one 5 hello\n#two 7\n");
  bool before = true;
  bool after = false;
  Run({[&](HWND dialog) {
    before = IsWindowEnabled(GetDlgItem(dialog, IDC_LIST_APPLY));
    SetDlgItemText(dialog, IDC_LIST_FILE, "saved.txt");
    // The edit notification makes the dialog look again whether the named file exists, which is
    // what enables Apply.
    Press(dialog, IDC_LIST_FILE, CBN_EDITCHANGE);
    after = IsWindowEnabled(GetDlgItem(dialog, IDC_LIST_APPLY));
    // The user limits are not reset by SetUp, so the minimum is lowered here to let both rows
    // through.
    SetDlgItemText(dialog, IDC_LIST_MIN, "0");
    CheckDlgButton(dialog, IDC_LIST_HIDE_NONALNUM, BST_UNCHECKED);
    Press(dialog, IDC_LIST_APPLY);
  }});
  EXPECT_FALSE(before);
  EXPECT_TRUE(after);
  ASSERT_NE(gChannelsListWnd, nullptr);
  EXPECT_EQ(ListLines(FindWindowByHandle(gChannelsListWnd)).size(), 2u);
  gChannelsListFileName = "channels.txt";
}

TEST_F(ListDialog, GetListSendsTheRequest) {
  Sent();
  Run({[](HWND dialog) {
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_LIST_GET)));
    Press(dialog, IDC_LIST_GET);
  }});
  // Only the command is checked, because its arguments depend on the limits that earlier tests may
  // have left.
  EXPECT_THAT(Sent(), HasSubstr("LIST"));
  EXPECT_EQ(gChannelsListState, 1);
}

TEST_F(ListDialog, LockGreysOutTheHideOptionsUntilUnlockedWithTheSamePassword) {
  int unlocked = 0;
  int locked = 0;
  int regrown = 0;
  int beeps = 0;
  bool hideEnabled = true;
  // Makes a step for the lock dialog. A refused password leaves that dialog open, so it is then
  // cancelled; otherwise the press of Lock that opened it would never return.
  auto lockWith = [](const char* password, const char* confirm) {
    return [=](HWND lock) {
      SetDlgItemText(lock, IDC_LOCK_PASSWORD, password);
      SetDlgItemText(lock, IDC_LOCK_CONFIRM, confirm);
      Press(lock, IDOK);
      if (IsWindow(lock)) Press(lock, IDCANCEL);
    };
  };
  Run({[&](HWND dialog) {
         unlocked = Height(dialog);
         beeps = BeepsSoFar();
         // Returns only when the lock dialog has closed, so the lines after it see the outcome.
         // The first try has four characters and is refused with a beep; the second has five and
         // is accepted.
         Press(dialog, IDC_LIST_LOCK);  // four characters: refused
         beeps = BeepsSoFar() - beeps;
         EXPECT_TRUE(gListLockPassword.empty());
         Press(dialog, IDC_LIST_LOCK);
         locked = Height(dialog);
         hideEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_LIST_HIDE_TEXT));
         Press(dialog, IDOK);
       },
       lockWith("abcd", "abcd"), lockWith("abcde", "abcde")});
  EXPECT_EQ(beeps, 1);
  // Locking folds away the part with the hide options, which makes the dialog 68 pixels lower.
  EXPECT_EQ(locked, unlocked - 68);
  EXPECT_FALSE(hideEnabled);
  EXPECT_EQ(gListLockPassword, "abcde");
  EXPECT_THAT(Setting("ChannelsList", "lock"), ::testing::StartsWith("wyst-sealed1-"));

  Run({[&](HWND dialog) {
         // A stored password makes the dialog open in its locked, lower form.
         EXPECT_EQ(Height(dialog), locked);
         Press(dialog, IDC_LIST_LOCK);  // wrong case: refused
         EXPECT_EQ(gListLockPassword, "abcde");
         Press(dialog, IDC_LIST_LOCK);
         regrown = Height(dialog);
         hideEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_LIST_HIDE_TEXT));
         Press(dialog, IDOK);
       },
       lockWith("ABCDE", ""), lockWith("abcde", "")});
  EXPECT_EQ(regrown, unlocked);
  EXPECT_TRUE(hideEnabled);
  // Unlocking forgets the password, and OK then stores an empty one, so the next opening is
  // unlocked.
  EXPECT_TRUE(gListLockPassword.empty());
  EXPECT_EQ(Setting("ChannelsList", "lock"), "");
}

}  // namespace

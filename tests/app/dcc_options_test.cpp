// The DCC options dialog driven as a user would: its six pages, OK storing the settings with their
// limits and saving them, Cancel keeping nothing, the DCC server restarted only when it changed, and
// the file-type rules edited through the rule dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/profile.h"
#include "platform/testing.h"
#include "resources/dccoptions.h"
#include "support/app_fixture.h"
#include "support/netutil.h"
#include "ui/tabstrip.h"
#include "ui/ui.h"

namespace {

// The dialogs that open, by title, each driven by its own part of the test.
std::function<void(HWND)> gInsideOptions;
// Drives the dialogs whose title is not "DCC Options": the rule dialog, and also the warnings and
// folder choosers opened from inside it or from the options. It stays set between visits until a
// test replaces it or TearDown clears it.
std::function<void(HWND)> gInsideRule;
// Grows by one title for each dialog reported to the observer, the options dialog included, so its
// size tells a test whether a click opened something.
std::vector<std::string> gTitlesShown;
// Picks the driver by window title. With no driver set, the dialog gets a queued Cancel, so one
// that a test did not prepare for closes instead of holding the modal loop.
void OnModalDialog(HWND dialog) {
  char title[80] = {};
  GetWindowText(dialog, title, sizeof title);
  gTitlesShown.emplace_back(title);
  std::function<void(HWND)> inside = std::string(title) == "DCC Options" ? gInsideOptions : gInsideRule;
  if (inside) {
    inside(dialog);
  } else {
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  }
}

std::string Text(HWND dialog, int id) {
  char text[1024] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// Copies the texts in list order so they can be compared as a whole; a null list gives an empty
// vector.
std::vector<std::string> Texts(const ListNode* list) {
  std::vector<std::string> texts;
  for (; list != nullptr; list = list->next) texts.emplace_back(list->text);
  return texts;
}

// Reads the rule entries as the combo box 170 shows them. They differ from the stored rules in
// gExtensionRules, which Texts reads, by the blanks between masks and "EXTDIR:".
std::vector<std::string> ListEntries(HWND dialog) {
  std::vector<std::string> entries;
  HWND list = GetDlgItem(dialog, 170);
  const int count = static_cast<int>(SendMessage(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[800] = {};
    SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    entries.emplace_back(text);
  }
  return entries;
}

// Fixture for the options dialog. A test hands its steps to Run, the observer calls them once the
// dialog is up, and the globals are checked after Run returns.
class DccOptions : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    SetModalDialogObserver(OnModalDialog);
    // The page number outlives the dialog and the test, so it goes back to the first page here;
    // otherwise a test would open on the page its predecessor left.
    gDccOptionsPage = 0;
    gTitlesShown.clear();
  }
  // The drivers are dropped because they may capture a test's local variables by reference, and
  // those are gone by now. The observer goes first, so no dialog can reach them during the base
  // teardown.
  void TearDown() override {
    SetModalDialogObserver(nullptr);
    gInsideOptions = nullptr;
    gInsideRule = nullptr;
    WystAppTest::TearDown();
  }
  // Returns when the dialog has ended, so the steps in inside must finish by posting IDOK or
  // IDCANCEL. Messages queued while the dialog opened are handled before the first step.
  int Run(std::function<void(HWND)> inside) {
    gInsideOptions = [inside](HWND dialog) {
      DrainMessages();
      inside(dialog);
    };
    return RunModalDialog(gMainWnd, IDD_DCC_OPTIONS, DccOptionsDlgProc);
  }
  // Sends the click notification and comes back when the dialog procedure has handled it,
  // including a nested dialog it runs. It does not change the button's own state, so a test that
  // needs a box ticked calls Check first.
  static void Press(HWND dialog, int id) {
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }
  // Sets the mark without notifying the dialog procedure, and leaves the other buttons of a radio
  // group alone. That is why the tests clear one button and set its neighbour in two calls.
  static void Check(HWND dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
};

TEST_F(DccOptions, EachPageShowsItsOwnControlsAndTheLastPageIsRemembered) {
  // One control id stands for each page, with the page number as index: on page 2 control 137 must
  // be visible and the other five hidden.
  const int firstOfPage[] = {119, 131, 137, 147, 169, 175};
  Run([&](HWND dialog) {
    for (int page = 0; page < 6; ++page) {
      SetDialogTab(dialog, page);
      EXPECT_EQ(gDccOptionsPage, page);
      for (int other = 0; other < 6; ++other) {
        EXPECT_EQ(IsWindowVisible(GetDlgItem(dialog, firstOfPage[other])) != 0, other == page) << page << " " << other;
      }
      // Paints now, so that the picture taken next shows this page.
      UpdateWindow(dialog);
      const std::string picture = HomePath("dcc-options-" + std::to_string(page) + ".png");
      EXPECT_TRUE(GrabWindowPng(dialog, picture));
      // When the variable is set, its value is the target of the copy, which keeps the pictures
      // for viewing after the test.
      if (const char* keep = std::getenv("WYST_KEEP_PICTURES")) {
        EXPECT_EQ(std::system(("cp " + picture + " " + keep).c_str()), 0);
      }
    }
    // Leaves on a page other than the first and the last one visited by the loop, so the second
    // visit can open on page 2 only by remembering it. Cancelling does not undo that.
    SetDialogTab(dialog, 2);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(gDccOptionsPage, 2);
  Run([&](HWND dialog) {
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, 138)));
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST_F(DccOptions, OkStoresEverySettingWithItsLimitsAndSavesThem) {
  const std::string root = HomePath("shared");
  ASSERT_EQ(std::system(("mkdir -p " + root).c_str()), 0);
  // Known starting values, so each later check sees a real change: mode 0 opens with button 120
  // marked, and choosing 121 stores 2.
  gDccSendRequestMode = 0;
  gDccChatRequestMode = 0;
  gDccSendDoneBeep = 1;
  Run([&](HWND dialog) {
    EXPECT_EQ(IsDlgButtonChecked(dialog, 120), BST_CHECKED);
    EXPECT_EQ(Text(dialog, 123), std::to_string(gMaxDccSends));
    Check(dialog, 120, false);
    Check(dialog, 121, true);     // ignore offered files
    Check(dialog, 132, false);
    Check(dialog, 133, true);     // auto-accept chats
    Check(dialog, 134, true);
    Check(dialog, 127, false);
    Check(dialog, 128, true);     // resume existing files
    Check(dialog, 149, false);
    Check(dialog, 155, true);
    Check(dialog, 145, false);
    SetDlgItemText(dialog, 123, "0");     // at least 1
    SetDlgItemText(dialog, 140, "50");    // at most 20
    SetDlgItemText(dialog, 158, "2");     // time-outs at least 5
    // Text that is not a number ends at the same lower limit as the "2" above: both time-outs come
    // out as 5.
    SetDlgItemText(dialog, 160, "abc");
    SetDlgItemText(dialog, 162, "300");
    SetDlgItemText(dialog, 165, "1000");  // ports 1000 and 900: back to 1024 and 5000
    SetDlgItemText(dialog, 167, "900");
    // Typed with a slash at the end but expected back without it.
    SetDlgItemText(dialog, 142, (root + "/").c_str());
    // Posted rather than sent, so the dialog ends from its own loop after these steps have
    // returned.
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(gDccSendRequestMode, 2);
  EXPECT_EQ(gDccChatRequestMode, 1);
  EXPECT_EQ(gAutoChatMinimised, 1);
  EXPECT_EQ(gAutoGetExists, 1);
  EXPECT_EQ(gDccSendDoneBeep, 0);
  EXPECT_EQ(gDccChatCloseOnEnd, 1);
  EXPECT_EQ(gFserveWarning, 0);
  EXPECT_EQ(gMaxDccSends, 1);
  EXPECT_EQ(gMaxGetsPerUser, 20);
  EXPECT_EQ(gRequestDialogTimeout, 5);
  EXPECT_EQ(gDccTransferTimeout, 5);
  EXPECT_EQ(gFserveTimeout, 300);
  EXPECT_EQ(gDccFirstPort, 1024);
  EXPECT_EQ(gDccLastPort, 5000);
  EXPECT_EQ(gFserveHome, root);
  // The settings have to reach the disk before wyst.ini is read back as plain text.
  FlushPrivateProfiles();
  const std::string settings = ReadHomeFile("wyst.ini");
  // Memory holds the full path, while the file holds just the part below the test's home folder:
  // "shared".
  EXPECT_NE(settings.find("homedir=shared\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("fserve=off"), std::string::npos) << settings;
  EXPECT_NE(settings.find("[dccserver]"), std::string::npos) << settings;
  EXPECT_NE(settings.find("[extensions]"), std::string::npos) << settings;
}

// Here the first port is acceptable and just the last one is too high, so 2000 is kept and 65000
// is cut to 64000. In the test above, 1000 and 900 made both ports fall back to 1024 and 5000.
TEST_F(DccOptions, TheHighestLastPortIs64000AndCancelKeepsNothing) {
  Run([&](HWND dialog) {
    SetDlgItemText(dialog, 165, "2000");
    SetDlgItemText(dialog, 167, "65000");
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(gDccFirstPort, 2000);
  EXPECT_EQ(gDccLastPort, 64000);
  Run([&](HWND dialog) {
    SetDlgItemText(dialog, 165, "3000");
    // Ticks the server switch as well, so that a Cancel which stored or acted on it would show in
    // gDccServerOn or in the socket.
    Check(dialog, 175, true);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  // Still the value from the first visit, not the 3000 typed before Cancel.
  EXPECT_EQ(gDccFirstPort, 2000);
  EXPECT_EQ(gDccServerOn, 0);
  EXPECT_EQ(gDccServerSocket, -1);  // no server was started
}

TEST_F(DccOptions, TheDccServerRestartsOnlyWhenSwitchedOrMoved) {
  // The switch is set directly and no server is started, so the socket stays at -1. A socket that
  // opens later can come only from the dialog's restart.
  gDccServerOn = 1;
  gDccServerPort = 59;
  // Off and on again in one visit: nothing changed, no restart.
  Run([&](HWND dialog) {
    Check(dialog, 175, false);
    Check(dialog, 175, true);
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  // Handles whatever OK left in the queue, so that a restart waiting there would show before the
  // socket is checked.
  DrainMessages();
  EXPECT_EQ(gDccServerSocket, -1);
  // A new port: closed and started again.
  const int port = FindFreePort();
  Run([&](HWND dialog) {
    SetDlgItemText(dialog, 177, std::to_string(port).c_str());
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(gDccServerPort, port);
  // The socket need not be open when the dialog returns, so the message loop runs for up to five
  // seconds until it is.
  ASSERT_TRUE(RunLoopUntil([&] { return gDccServerSocket != -1; }, 5000, "the restart"));
  EXPECT_TRUE(PortAnswers(port));
  FlushPrivateProfiles();
  // The saved line starts with 1 and then the port: port 40000 would give "n0=1,40000,".
  EXPECT_NE(ReadHomeFile("wyst.ini").find("n0=1," + std::to_string(port) + ","), std::string::npos);
  // Switched off: closed, not started.
  Run([&](HWND dialog) {
    Check(dialog, 175, false);
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  DrainMessages();
  EXPECT_EQ(gDccServerSocket, -1);
  // Connecting from outside confirms that the listener itself is gone, not just the number in
  // gDccServerSocket.
  EXPECT_FALSE(PortAnswers(port));
}

TEST_F(DccOptions, AnsweringTheAutoGetWarningWithCancelKeepsTheGetDialog) {
  Run([&](HWND dialog) {
    // Makes the state a user's click on 124 would leave, before Press tells the dialog about it.
    // Cancelling the warning has to undo both marks.
    Check(dialog, 120, false);
    Check(dialog, 124, true);
    Press(dialog, 124);  // the warning is cancelled by the observer
    EXPECT_EQ(IsDlgButtonChecked(dialog, 120), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, 124), BST_UNCHECKED);
    // A shown root folder is emptied by a click.
    SetDlgItemText(dialog, 142, "/somewhere/");
    Press(dialog, 142);
    EXPECT_EQ(Text(dialog, 142), "");
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  // The options dialog and the warning. A third title would mean that the click on the filled
  // folder field had opened a chooser instead of emptying it.
  EXPECT_EQ(gTitlesShown.size(), 2u);
}

int gRootAnswer = IDNO;
// One "title|text" entry per message box, in the order they were shown.
std::vector<std::string> gRootBoxes;
// Stands in for the user at the message box: notes what was asked and returns the answer the test
// has chosen beforehand.
int AnswerRootWarning(HWND, const char* text, const char* title, UINT) {
  gRootBoxes.push_back(std::string(title) + "|" + text);
  return gRootAnswer;
}

TEST_F(DccOptions, AChosenRootFolderIsKeptOnlyWhenTheWarningIsAnsweredYes) {
  // The chooser's title is not that of the options dialog, so the observer hands it to this
  // driver, which accepts the folder unchanged.
  gInsideRule = [](HWND chooser) { PostMessage(chooser, WM_COMMAND, IDOK, 0); };  // the folder it starts in
  SetMessageBoxResponder(AnswerRootWarning);
  gRootBoxes.clear();
  Run([&](HWND dialog) {
    SetDlgItemText(dialog, 142, "");
    // After No the field is still empty, so the next press opens the chooser again. Had the folder
    // been kept, that press would have emptied the field instead.
    gRootAnswer = IDNO;
    Press(dialog, 142);
    EXPECT_EQ(Text(dialog, 142), "");
    gRootAnswer = IDYES;
    Press(dialog, 142);
    EXPECT_EQ(Text(dialog, 142), gProgramDir);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  // The responder is global, so the default one is put back for the tests that follow.
  SetMessageBoxResponder(AnswerDefaultButton);
  // One box for No and one for Yes. The check stops the test here, before the entries are indexed.
  ASSERT_EQ(gRootBoxes.size(), 2u);
  EXPECT_EQ(gRootBoxes[0], "Fileserver Warning!|All users who connect to your fileserver will be\r\nable to access all "
                           "files and directories in:\r\n\r\n   " + gProgramDir +
                               "\r\n\r\nAre you sure this is what you want?");
}

TEST_F(DccOptions, AChosenFolderKeepsItsCaseAndTheServerPortIsAtLeastOne) {
  const std::string mixed = HomePath("Mixed Case");
  ASSERT_TRUE(std::filesystem::create_directory(mixed));
  std::string shown;
  // Serves two nested dialogs. Pressing the folder field of the rule dialog opens the chooser,
  // which enters this same function again before Press returns, so the title decides which part
  // runs.
  gInsideRule = [&](HWND dialog) {
    char title[80] = {};
    GetWindowText(dialog, title, sizeof title);
    if (std::string(title) == "Wyst Extension directory") {  // the chooser, at the folder the rule shows
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
      return;
    }
    SetDlgItemText(dialog, IDC_RULE_FOLDER, mixed.c_str());
    Press(dialog, IDC_RULE_FOLDER);
    // The chooser has closed by now, so the field holds the path it handed back.
    shown = Text(dialog, IDC_RULE_FOLDER);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  Run([&](HWND dialog) {
    Press(dialog, 171);
    SetDlgItemText(dialog, 177, "0");
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  while (shown.size() > 1 && shown.back() == '/') shown.pop_back();
  // Trailing slashes were removed above, so the comparison is about the path and its upper and
  // lower case.
  EXPECT_EQ(shown, mixed);
  EXPECT_EQ(gDccServerPort, 1);
}

// Follows one list of rules through add, edit, refused edit and delete. Each step relies on the
// order the one before it left, so steps cannot be moved or removed on their own.
TEST_F(DccOptions, RulesAreAddedAtTheEndAndTheDefaultRuleStaysFirst) {
  // Replaces the rules loaded at start with three known ones. A rule is one string: the masks,
  // then "EXTDIR:" and the folder, then an optional "EXTAPP:" or "EXTCOM:" part.
  ListFree(gExtensionRules);
  gExtensionRules = ListAdd(nullptr, ("defaultEXTDIR:" + gProgramDir + "download/").c_str(), LIST_APPEND, 0);
  gExtensionRules = ListAdd(gExtensionRules, "*.wavEXTDIR:/sounds/", LIST_APPEND, 0);
  gExtensionRules = ListAdd(gExtensionRules, "*.jpgEXTDIR:/pictures/EXTAPP:/usr/bin/viewer", LIST_APPEND, 0);
  // The dialog shows this many blanks between masks and "EXTDIR:"; the stored rules have none, as
  // the last check shows.
  const std::string blanks(83, ' ');
  Run([&](HWND dialog) {
    std::vector<std::string> entries = ListEntries(dialog);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0], "default" + blanks + "EXTDIR:" + gProgramDir + "download/");
    // The default rule cannot be deleted.
    SendDlgItemMessage(dialog, 170, CB_SETCURSEL, 0, 0);
    Press(dialog, 173);
    EXPECT_EQ(ListEntries(dialog).size(), 3u);
    // A new rule: only the masks before a blank are kept; it goes last.
    gInsideRule = [](HWND rule) {
      EXPECT_EQ(Text(rule, IDC_RULE_FOLDER), gProgramDir);
      SetDlgItemText(rule, IDC_RULE_MASKS, "*.txt,*.doc *.wri");
      // Given without a slash at the end; the entry below shows that the dialog adds one.
      SetDlgItemText(rule, IDC_RULE_FOLDER, "/texts");
      SetDlgItemText(rule, IDC_RULE_COMMAND, "/echo got $1");
      PostMessage(rule, WM_COMMAND, IDOK, 0);
    };
    Press(dialog, 171);
    entries = ListEntries(dialog);
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[3], "*.txt,*.doc" + blanks + "EXTDIR:/texts/EXTCOM:/echo got $1");
    // Editing a rule that is not the default one moves it to the end.
    SendDlgItemMessage(dialog, 170, CB_SETCURSEL, 1, 0);
    gInsideRule = [](HWND rule) {
      EXPECT_EQ(Text(rule, IDC_RULE_MASKS), "*.wav");
      EXPECT_EQ(Text(rule, IDC_RULE_FOLDER), "/sounds/");
      PostMessage(rule, WM_COMMAND, IDOK, 0);
    };
    Press(dialog, 172);
    entries = ListEntries(dialog);
    // Nothing was changed in the rule, yet OK moved it. The order is now default, *.jpg,
    // *.txt,*.doc, *.wav.
    EXPECT_EQ(entries[3], "*.wav" + blanks + "EXTDIR:/sounds/");
    // The selection follows the edited rule from index 1 to its new place.
    EXPECT_EQ(SendDlgItemMessage(dialog, 170, CB_GETCURSEL, 0, 0), 3);
    // The default rule's masks cannot be changed; it stays first.
    SendDlgItemMessage(dialog, 170, CB_SETCURSEL, 0, 0);
    gInsideRule = [](HWND rule) {
      EXPECT_FALSE(IsWindowEnabled(GetDlgItem(rule, IDC_RULE_MASKS)));
      SetDlgItemText(rule, IDC_RULE_FOLDER, "/incoming");
      PostMessage(rule, WM_COMMAND, IDOK, 0);
    };
    Press(dialog, 172);
    entries = ListEntries(dialog);
    EXPECT_EQ(entries[0], "default" + blanks + "EXTDIR:/incoming/");
    // An empty folder keeps the rule dialog open.
    SendDlgItemMessage(dialog, 170, CB_SETCURSEL, 2, 0);
    gInsideRule = [](HWND rule) {
      SetDlgItemText(rule, IDC_RULE_FOLDER, "");
      // Sent, not posted, so OK has been handled by the time the next line asks whether the dialog
      // still exists.
      SendMessage(rule, WM_COMMAND, IDOK, 0);
      EXPECT_TRUE(IsWindow(rule));
      PostMessage(rule, WM_COMMAND, IDCANCEL, 0);
    };
    Press(dialog, 172);
    EXPECT_EQ(ListEntries(dialog), entries);
    // Deleting the last entry selects the one before it.
    SendDlgItemMessage(dialog, 170, CB_SETCURSEL, 3, 0);
    Press(dialog, 173);
    EXPECT_EQ(SendDlgItemMessage(dialog, 170, CB_GETCURSEL, 0, 0), 2);
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  // The stored form after OK: the default rule with its new folder, no padding blanks, and no
  // *.wav rule.
  const std::vector<std::string> expected = {"defaultEXTDIR:/incoming/", "*.jpgEXTDIR:/pictures/EXTAPP:/usr/bin/viewer",
                                             "*.txt,*.docEXTDIR:/texts/EXTCOM:/echo got $1"};
  EXPECT_EQ(Texts(gExtensionRules), expected);
}

}  // namespace

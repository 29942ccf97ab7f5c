// The modal dialog runner and the peer services' prompts, driven as a user would through the real dialogs.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/config.h"
#include "core/core.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing.h"
#include "resources/dccdialogs.h"
#include "support/app_fixture.h"
#include "ui/ui.h"

namespace {

// Counts the dialogs that really opened, which lets a test tell a failed opening from one that was
// closed again.
int gDialogsShown = 0;
// An empty gInsideDialog leaves the dialog to itself, as the time-out test needs.
void OnModalDialog(HWND dialog) {
  ++gDialogsShown;
  if (gInsideDialog) gInsideDialog(dialog);
}

// The default "(missing)" separates a key that is absent from one that is present but empty.
std::string Setting(const char* section, const char* key) {
  char buffer[kSettingsTextSize];
  GetPrivateProfileString(section, key, "(missing)", buffer, sizeof buffer, gSettingsFile.c_str());
  return buffer;
}

std::string Text(HWND dialog, int id) {
  char buffer[300] = {};
  GetDlgItemText(dialog, id, buffer, sizeof buffer);
  return buffer;
}

// Fixture that runs one prompt at a time by resource and dialog procedure. Prompts take their
// input from globals such as gDccDialogText and answer through them and the result of Run.
class DccPrompts : public WystAppTest {
 protected:
  // The settings the program starts with: a history of two nicks, and an old key that start-up is
  // expected to remove.
  void Prepare() override { WriteHomeFile("wyst.ini", "[DCCNicks]\nn0=alice\nn1=bob\n[Text]\nnicks=old\n"); }
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    SetModalDialogObserver(OnModalDialog);
    gDialogsShown = 0;
  }
  void TearDown() override {
    SetModalDialogObserver(nullptr);
    gInsideDialog = nullptr;
    gRequestDialogTimeout = savedTimeout_;
    gAutoGetExists = savedExists_;
    WystAppTest::TearDown();
  }
  // Returns when the dialog ends. Unless the dialog closes by itself, inside must post the button
  // that closes it; nullptr means nobody answers.
  int Run(int resource, DLGPROC procedure, std::function<void(HWND)> inside) {
    gInsideDialog = std::move(inside);
    return RunModalDialog(gMainWnd, resource, procedure);
  }
  // Read when the fixture object is built, which is before SetUp, so TearDown can put back what
  // the test changed.
  int savedTimeout_ = gRequestDialogTimeout;
  int savedExists_ = gAutoGetExists;
};

TEST_F(DccPrompts, ADialogThatCannotOpenSaysSoAndCountsAsCancel) {
  // No dialog has this resource number, so the runner returns -1 and the observer is not called.
  EXPECT_EQ(Run(9999, DccChatNickDlgProc, nullptr), -1);
  EXPECT_EQ(gDialogsShown, 0);
  // Comparing the whole vector also proves that just one box was shown.
  EXPECT_EQ(gMessageBoxesShown, std::vector<std::string>{"System Error|Unable to open dialog"});
}

TEST_F(DccPrompts, TheNickPromptOffersTheHistoryAndSavesTheNewNickAlone) {
  EXPECT_EQ(Setting("Text", "nicks"), "(missing)");  // the old key goes at start
  // With no nick given, the prompt shows the first of the history, "alice".
  gDccDialogText[0] = '\0';
  std::string shown;
  int beeps = 0;
  int result = Run(IDD_DCC_CHAT_NICK, DccChatNickDlgProc, [&](HWND dialog) {
    shown = Text(dialog, IDC_DCC_NICK);
    for (int i = 0; i < 2; ++i) {
      // Index 0 both times: once alice is deleted, bob moves up into her place.
      SendDlgItemMessage(dialog, IDC_DCC_NICK, CB_SETCURSEL, 0, 0);
      SendMessage(dialog, WM_COMMAND, IDC_DCC_NICK_DELETE, 0);
    }
    EXPECT_EQ(SendDlgItemMessage(dialog, IDC_DCC_NICK, CB_GETCOUNT, 0, 0), 0);
    // The counter runs on through the program, so the difference across one delete is what gets
    // checked.
    beeps = BeepsSoFar();
    SendMessage(dialog, WM_COMMAND, IDC_DCC_NICK_DELETE, 0);  // nothing selected
    beeps = BeepsSoFar() - beeps;
    // The blanks around the nick must be gone both in gDccDialogText and in the saved history.
    SetDlgItemText(dialog, IDC_DCC_NICK, "  carol ");
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(shown, "alice");
  EXPECT_EQ(beeps, 1);
  EXPECT_STREQ(gDccDialogText, "carol");
  EXPECT_EQ(Setting("DCCNicks", "n0"), "carol");
  // The deletes reached the file too: n1, once bob, no longer exists.
  EXPECT_EQ(Setting("DCCNicks", "n1"), "(missing)");
}

TEST_F(DccPrompts, TheNickPromptPutsAGivenNickFirstAndCancelEmptiesIt) {
  std::snprintf(gDccDialogText, sizeof gDccDialogText, "%s", "bob");
  std::string shown;
  EXPECT_EQ(Run(IDD_DCC_CHAT_NICK, DccChatNickDlgProc, [&](HWND dialog) {
              shown = Text(dialog, IDC_DCC_NICK);
              PostMessage(dialog, WM_COMMAND, IDOK, 0);
            }),
            1);
  EXPECT_EQ(shown, "bob");
  EXPECT_EQ(Setting("DCCNicks", "n0"), "bob");
  EXPECT_EQ(Setting("DCCNicks", "n1"), "alice");
  // bob was moved from second to first place, not added again, so the history still has two
  // entries.
  EXPECT_EQ(Setting("DCCNicks", "n2"), "(missing)");
  EXPECT_EQ(Run(IDD_DCC_CHAT_NICK, DccChatNickDlgProc, [](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); }),
            0);
  // Cancel clears the text, so a caller cannot take the earlier nick for an answer.
  EXPECT_STREQ(gDccDialogText, "");
}

TEST_F(DccPrompts, TheChatOfferAnswersByItsButtonsAndCancelsItselfAfterTheTimeout) {
  std::snprintf(gDccDialogText, sizeof gDccDialogText, "%s", "bob\r(bob@example.org)");
  // Ignore has a result of its own, 2, so the caller can tell it from a plain Cancel.
  struct Case {
    int button;
    int result;
  } cases[] = {{IDOK, 1}, {IDCANCEL, 0}, {IDC_CHAT_IGNORE, 2}};
  for (const Case& c : cases) {
    std::string text;
    EXPECT_EQ(Run(IDD_CHAT_ACCEPT, ChatAcceptDlgProc, [&](HWND dialog) {
                text = Text(dialog, IDC_CHAT_TEXT);
                // The global names the dialog while it is open; the checks after the run want it
                // back at null and the count at 0 for each of the three answers.
                EXPECT_EQ(gChatRequestDlg, dialog);
                PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(c.button), 0);
              }),
              c.result);
    EXPECT_EQ(text, "bob\r(bob@example.org)");
    EXPECT_EQ(gChatRequestCount, 0);
    EXPECT_EQ(gChatRequestDlg, nullptr);
  }
  // One second, so the test does not wait long. TearDown restores the old value.
  gRequestDialogTimeout = 1;
  EXPECT_EQ(Run(IDD_CHAT_ACCEPT, ChatAcceptDlgProc, nullptr), 0);  // left alone: the tick closes it
  EXPECT_EQ(gChatRequestDlg, nullptr);
}

TEST_F(DccPrompts, TheFileExistsQuestionSetsTheResumeSizeByItsAnswer) {
  std::string path = HomePath("song.mp3");
  WriteHomeFile("song.mp3", "12345");
  // With 0 the question waits for a button; the next test covers 1, where it answers itself.
  gAutoGetExists = 0;
  struct Case {
    int button;
    int result;
    // Resuming starts at the length of the file already there, 5 for "12345"; overwriting and
    // cancelling leave 0.
    std::uint32_t resume;
    std::string pathAfter;
  } cases[] = {{IDC_EXISTS_RESUME, 1, 5, path}, {IDC_EXISTS_OVERWRITE, 1, 0, path}, {IDCANCEL, 0, 0, ""}};
  for (const Case& c : cases) {
    // Set again in each round because Cancel empties the path.
    gDccGetPath = path;
    std::string name, size;
    EXPECT_EQ(Run(IDD_FILE_EXISTS, FileExistsDlgProc, [&](HWND dialog) {
                name = Text(dialog, IDC_OFFER_FILE);
                size = Text(dialog, IDC_EXISTS_SIZE);
                PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(c.button), 0);
              }),
              c.result);
    EXPECT_EQ(name, "song.mp3");
    EXPECT_EQ(size, "5 bytes");
    EXPECT_EQ(gDccGetResumeSize, c.resume);
    EXPECT_EQ(gDccGetPath, c.pathAfter);
    EXPECT_EQ(gFileRequestCount, 0);
  }
  gDccGetPath = HomePath("missing.bin");
  std::string size;
  Run(IDD_FILE_EXISTS, FileExistsDlgProc, [&](HWND dialog) {
    size = Text(dialog, IDC_EXISTS_SIZE);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(size, "Unable to access");
}

TEST_F(DccPrompts, WithResumeSetTheFileExistsQuestionNeverWaits) {
  WriteHomeFile("part.zip", "1234567");
  gDccGetPath = HomePath("part.zip");
  gAutoGetExists = 1;
  // The driver does nothing, so the run can end only if the dialog answers itself. It chooses to
  // resume at 7, the length of "1234567".
  EXPECT_EQ(Run(IDD_FILE_EXISTS, FileExistsDlgProc, [](HWND) {}), 1);
  EXPECT_EQ(gDccGetResumeSize, 7u);
  EXPECT_EQ(gFileRequestCount, 0);
}

TEST_F(DccPrompts, TheGetOfferKeepsAWrongFolderOpenAndTakesABareNameIntoAnExistingFolder) {
  std::string folder = HomePath("incoming") + "/";
  MakeDirectories(folder.c_str());
  // The offer is linked into gDccGets and also named by gDccGetAsking, as the dialog expects to
  // find it in both. The test owns it and frees it below.
  auto* offer = new DccGetSession;
  offer->nick = "bob";
  offer->senderAddress = "bob@example.org";
  offer->fileName = "notes.txt";
  offer->folder = folder;
  // A size of 0 means unknown and is shown as "[unknown]", not as 0 bytes.
  offer->size = 0;
  offer->next = gDccGets;
  gDccGets = offer;
  gDccGetAsking = offer;
  std::string sender, size, saveAs;
  bool stayedOpen = false;
  int beeps = 0;
  int result = Run(IDD_DCC_GET_ACCEPT, DccGetAcceptDlgProc, [&](HWND dialog) {
    sender = Text(dialog, IDC_GET_SENDER);
    size = Text(dialog, IDC_GET_SIZE);
    saveAs = Text(dialog, IDC_GET_SAVE_AS);
    int before = BeepsSoFar();
    // A folder that does not exist, a name of blanks, and ".." in place of a file name. Each must
    // beep and leave the dialog open, hence three beeps, and each is sent so it is finished before
    // the next.
    for (const std::string& wrong : {std::string("/no/such/folder/x.txt"), std::string("  "), folder + ".."}) {
      SetDlgItemText(dialog, IDC_GET_SAVE_AS, wrong.c_str());
      SendMessage(dialog, WM_COMMAND, IDC_GET_ACCEPT, 0);
    }
    beeps = BeepsSoFar() - before;
    stayedOpen = IsWindow(dialog) != 0;
    CheckDlgButton(dialog, IDC_GET_MINIMISE, BST_CHECKED);
    // A full path that is split on accepting: the folder part stays in offer->folder and
    // "renamed.txt" becomes the file name.
    SetDlgItemText(dialog, IDC_GET_SAVE_AS, (folder + "renamed.txt").c_str());
    PostMessage(dialog, WM_COMMAND, IDC_GET_ACCEPT, 0);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(sender, "bob\rbob@example.org");
  EXPECT_EQ(size, "[unknown]");
  EXPECT_EQ(saveAs, folder + "notes.txt");
  EXPECT_TRUE(stayedOpen);
  EXPECT_EQ(beeps, 3);
  EXPECT_EQ(offer->folder, folder);
  EXPECT_EQ(offer->fileName, "renamed.txt");
  EXPECT_EQ(gDccGetMinimise, 1);
  // The ticked box is both remembered for the next offer and passed on to the window about to
  // open.
  EXPECT_EQ(gMinimiseNextDcc, 1);
  // An offer that is gone ends the dialog at once.
  gDccGets = offer->next;
  delete offer;
  // gDccGetAsking still holds the old pointer, but the list no longer contains it. Nobody answers
  // this dialog, so the run returning 0 shows that it ended by itself.
  EXPECT_EQ(Run(IDD_DCC_GET_ACCEPT, DccGetAcceptDlgProc, nullptr), 0);
  // TearDown does not reset these three globals, so the test does it before the next one starts.
  gDccGetAsking = nullptr;
  gMinimiseNextDcc = 0;
  gDccGetMinimise = 0;
}

TEST_F(DccPrompts, TheWarningsStoreTheirDontShowBoxes) {
  std::snprintf(gDccDialogText, sizeof gDccDialogText, "%s", "bob");
  // This prompt reads two globals: the nick from gDccDialogText and the folder from gTextBuf.
  std::snprintf(gTextBuf, sizeof gTextBuf, "%s", "/srv/files");
  std::string nick, home;
  EXPECT_EQ(Run(IDD_FSERVE_WARNING, FserveWarningDlgProc, [&](HWND dialog) {
              nick = Text(dialog, IDC_FSERVE_NICK);
              home = Text(dialog, IDC_FSERVE_HOME);
              CheckDlgButton(dialog, IDC_DONT_SHOW_AGAIN, BST_CHECKED);
              PostMessage(dialog, WM_COMMAND, IDOK, 0);
            }),
            1);
  EXPECT_EQ(nick, "bob");
  EXPECT_EQ(home, "/srv/files");
  // A ticked box turns the warning off both in memory and in the file, where it is stored as "off"
  // rather than 0.
  EXPECT_EQ(gFserveWarning, 0);
  EXPECT_EQ(Setting("warn", "fserve"), "off");
  bool stayed = false;
  EXPECT_EQ(Run(IDD_DCC_WARNING, DccWarningDlgProc, [&](HWND dialog) {
              // Neither Cancel nor the close command may end this warning; just OK does. Both are
              // sent, so they have been handled when IsWindow is asked.
              SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
              SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
              stayed = IsWindow(dialog) != 0;
              CheckDlgButton(dialog, IDC_DONT_SHOW_AGAIN, BST_UNCHECKED);
              PostMessage(dialog, WM_COMMAND, IDOK, 0);
            }),
            1);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(gDccWarning, 1);
  EXPECT_EQ(Setting("warn", "dcc"), "on");
  // Unlike the warning before it, this one does close by the close command and reports it as 0,
  // the same as Cancel.
  EXPECT_EQ(Run(IDD_AUTOGET_WARNING, AutoGetWarningDlgProc,
                [](HWND dialog) { PostMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0); }),
            0);
}

}  // namespace

// The setup dialog and its server entry dialog driven as a user would: pages switched on the tab
// strip, fields typed, OK and its checks, the settings and files written.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/core.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/profile.h"
#include "platform/testing.h"
#include "resources/dialogs.h"
#include "support/app_fixture.h"
#include "ui/setup.h"
#include "ui/tabstrip.h"
#include "ui/ui.h"

namespace {

// AnswerBox overwrites both strings at each message box, so they hold the last one only. SetUp
// empties them; a test that wants to prove that a later step raised no box must clear them again
// itself.
std::string gBoxTitle;
std::string gBoxText;
// Answers OK without showing a window, so a check that complains doesn't block the run.
int AnswerBox(HWND, const char* text, const char* title, UINT) {
  gBoxTitle = title;
  gBoxText = text;
  return IDOK;
}

// Reads the settings file itself rather than the program's variables, which shows that a value was
// written. A missing key and an empty value both come back as "".
std::string Setting(const char* section, const char* key) {
  char value[700] = {};
  GetPrivateProfileString(section, key, "", value, sizeof value, gSettingsFile.c_str());
  return value;
}

std::string Text(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// Gives screen coordinates, so two results compare only while the dialog stays where it is.
RECT RectOf(HWND dialog, int id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  return rect;
}

class SetupDialog : public ModalDialogTest {
 protected:
  void SetUp() override {
    ModalDialogTest::SetUp();
    SetMessageBoxResponder(AnswerBox);
    gBoxTitle.clear();
    gBoxText.clear();
    // The page number is a global that outlives the dialog. Without this reset, a test that ended
    // on page 3 would make the next one open there instead of on the nickname page.
    gSetupPage = 0;
  }
  void TearDown() override {
    SetMessageBoxResponder(nullptr);
    ModalDialogTest::TearDown();
  }
  // Runs the dialog; inside runs once it shows (after its own opening work), then the dialog is left
  // open for `then`, which is given the dialog and must end it.
  INT_PTR Run(std::function<void(HWND)> inside) {
    gInsideDialog = [inside](HWND dialog) {
      DrainMessages();
      inside(dialog);
    };
    // Returns only when the dialog has ended. That lets the callbacks capture a test's locals by
    // reference, and lets results be checked after Run.
    return DialogBoxParam(gInstance, MAKEINTRESOURCE(IDD_SETUP), gMainWnd, SetupDlgProc, 0);
  }
  static void Type(HWND dialog, int id, const char* text) { SetDlgItemText(dialog, id, text); }
  // Delivers the click notification straight to the dialog procedure and returns once it is
  // handled. The button itself is not clicked, so a check box keeps its mark; tests set that first
  // with CheckDlgButton.
  static void Press(HWND dialog, int id) {
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
  }
  // Called before OK is pressed in the setup dialog, so that the identity fields hold known
  // values: the nick and mail address are looked up again in the settings file, and an empty ident
  // id borrows from the mail address.
  static void FillIdentity(HWND dialog) {
    Type(dialog, IDC_SETUP_FULL_NAME, "Ann Example");
    Type(dialog, IDC_SETUP_EMAIL, "ann@example.org");
    Type(dialog, IDC_SETUP_NICK, "ann");
  }
};

TEST_F(SetupDialog, PagesSwitchShowingOnlyTheirControlsAndMoveIntoTheFrameOnce) {
  const std::string picture = HomePath("setup.png");
  Run([&](HWND dialog) {
    ASSERT_EQ(gSetupDlg, dialog);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_SETUP_NICK)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_SETUP_IDENT_USER)));
    // A label on the showing page has its "&", while one on a hidden page has \x01 in that place
    // and so has no mnemonic. The escape ends before the "U" because that is not a hex digit; a
    // label starting with A to F would need its literal split.
    EXPECT_EQ(Text(dialog, 131), "&Nickname:");
    EXPECT_EQ(Text(dialog, 165), "\x01User ID:");
    const RECT frame = RectOf(dialog, IDC_TAB_FRAME);
    const RECT nick = RectOf(dialog, IDC_SETUP_NICK);
    EXPECT_GT(nick.top, frame.top);
    EXPECT_LT(nick.bottom, frame.bottom);
    EXPECT_TRUE(GrabWindowPng(dialog, picture));

    SetDialogTab(dialog, 3);
    EXPECT_EQ(gSetupPage, 3);
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_SETUP_NICK)));
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_SETUP_IDENT_USER)));
    EXPECT_EQ(Text(dialog, 131), "\x01Nickname:");
    EXPECT_EQ(Text(dialog, 165), "&User ID:");
    const RECT identUser = RectOf(dialog, IDC_SETUP_IDENT_USER);
    EXPECT_LT(identUser.bottom, frame.bottom);
    EXPECT_TRUE(GrabWindowPng(dialog, HomePath("setup-identd.png")));

    SetDialogTab(dialog, 0);
    // Coming back to page 0 must find the field exactly where it was. If the move into the frame
    // were repeated at each switch, top and left would have shifted by now.
    const RECT again = RectOf(dialog, IDC_SETUP_NICK);
    EXPECT_EQ(again.top, nick.top);
    EXPECT_EQ(again.left, nick.left);
    // A typed text holding "&" is never turned into a mnemonic marker.
    Type(dialog, IDC_SETUP_FULL_NAME, "Ann & Bob");
    SetDialogTab(dialog, 1);
    EXPECT_EQ(Text(dialog, IDC_SETUP_FULL_NAME), "Ann & Bob");
    // Posted rather than sent, so the callback finishes before the dialog starts to close.
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(gSetupDlg, nullptr);
  // Copies both pictures out of the test's home folder, and only when the environment variable
  // names a target folder.
  if (const char* keep = std::getenv("WYST_KEEP_PICTURES")) {
    std::string copy = std::string("cp ") + picture + " " + HomePath("setup-identd.png") + " " + keep;
    EXPECT_EQ(std::system(copy.c_str()), 0);
  }
}

TEST_F(SetupDialog, OkSavesTheNumbersWithTheirLimitsAndSealsTheFirewallPassword) {
  Run([&](HWND dialog) {
    FillIdentity(dialog);
    SetDialogTab(dialog, 2);
    CheckDlgButton(dialog, IDC_SETUP_RETRY, BST_CHECKED);
    // CheckDlgButton changes the mark without notifying the dialog. The click is what makes the
    // dialog look at the mark and enable the retry count.
    Press(dialog, IDC_SETUP_RETRY);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_SETUP_RETRY_COUNT)));
    Type(dialog, IDC_SETUP_RETRY_COUNT, "0");
    Type(dialog, IDC_SETUP_RETRY_DELAY, "5");
    SetDialogTab(dialog, 3);
    Type(dialog, IDC_SETUP_IDENT_USER, "longer than ten");
    SetDialogTab(dialog, 4);
    CheckDlgButton(dialog, IDC_SETUP_SOCKS_ON, BST_CHECKED);
    Type(dialog, IDC_SETUP_SOCKS_HOST, "127.0.0.1");
    Type(dialog, IDC_SETUP_SOCKS_PASSWORD, "hunter2");
    Press(dialog, IDOK);
  });
  EXPECT_EQ(gSetupDlg, nullptr);
  // Both numbers were typed below their lower limits and are raised, not refused: 0 retries become
  // 1 and a delay of 5 becomes 10.
  EXPECT_EQ(gRetryCount, 1);
  EXPECT_EQ(gRetryDelay, 10);
  // The id is cut at its first space as well as at ten characters, so "longer than ten" leaves
  // "longer".
  EXPECT_EQ(std::string(gIdentUserId), "longer");
  EXPECT_EQ(Setting("ident", "userid"), "longer");
  EXPECT_EQ(Setting("Wyst", "nick"), "ann");
  EXPECT_EQ(Setting("Wyst", "email"), "ann@example.org");
  EXPECT_EQ(std::string(gSocksPassword), "hunter2");
  const std::string stored = Setting("Socks", "Password");
  // Checked first because an empty value would pass the search for the plain password as well. The
  // whole file is then searched, so the password may not appear under another key either.
  EXPECT_FALSE(stored.empty());
  EXPECT_EQ(stored.find("hunter2"), std::string::npos);
  EXPECT_EQ(ReadHomeFile("wyst.ini").find("hunter2"), std::string::npos);
}

TEST_F(SetupDialog, AnEmptyIdentIdBorrowsTheMailUserAndAnInvalidOneKeepsTheDialogOpen) {
  int stayedOpen = 0;
  Run([&](HWND dialog) {
    FillIdentity(dialog);
    // The "+" is what makes the borrowed name invalid: the empty id becomes "ann+irc", which is
    // refused.
    Type(dialog, IDC_SETUP_EMAIL, "ann+irc@example.org");
    SetDialogTab(dialog, 3);
    Type(dialog, IDC_SETUP_IDENT_USER, "");
    Press(dialog, IDOK);
    // Noted here because gSetupDlg is null again once Run returns. Press has already been handled,
    // so a dialog that closed on this OK would show up.
    stayedOpen = gSetupDlg == dialog;
    EXPECT_EQ(gBoxTitle, "Identd User ID");
    EXPECT_NE(gBoxText.find("contains invalid characters"), std::string::npos);
    EXPECT_EQ(gSetupPage, 3);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_SETUP_IDENT_USER));
    // Only the mail address is corrected. The id field is not typed again, so the second OK
    // succeeds by borrowing "ann" from the new address.
    Type(dialog, IDC_SETUP_EMAIL, "ann@example.org");
    Press(dialog, IDOK);
  });
  EXPECT_EQ(stayedOpen, 1);
  EXPECT_EQ(gIdentOn, 1);
  EXPECT_EQ(std::string(gIdentUserId), "ann");
}

TEST_F(SetupDialog, AnIpAddressOfThreeNumbersBeepsAndStaysAndAnEmptyOneClearsTheAddress) {
  // Starts from a known address so that the clearing at the end can be seen; with zero to begin
  // with, the last checks would prove nothing.
  gLocalIp = 0x01020304;
  std::snprintf(gLocalIpText, sizeof gLocalIpText, "1.2.3.4");
  Run([&](HWND dialog) {
    FillIdentity(dialog);
    SetDialogTab(dialog, 1);
    HWND ip = GetDlgItem(dialog, IDC_SETUP_LOCAL_IP);
    SetFocus(ip);
    Type(dialog, IDC_SETUP_LOCAL_IP, "10.0.1");
    EXPECT_FALSE(IsDlgButtonChecked(dialog, IDC_SETUP_ALWAYS_IP));
    // The beep counter runs on across tests, so only the difference counts.
    const int beeps = BeepsSoFar();
    Press(dialog, IDOK);
    EXPECT_EQ(gSetupDlg, dialog);
    EXPECT_EQ(BeepsSoFar(), beeps + 1);
    SetFocus(ip);
    Type(dialog, IDC_SETUP_LOCAL_IP, "");
    Press(dialog, IDOK);
  });
  EXPECT_EQ(gSetupDlg, nullptr);
  EXPECT_EQ(gLocalIp, 0u);
  EXPECT_EQ(std::string(gLocalIpText), "");
}

TEST_F(SetupDialog, TickingAlwaysGetHostTicksAndGreysAlwaysGetIp) {
  Run([&](HWND dialog) {
    SetDialogTab(dialog, 1);
    // Puts the dialog in the opposite state first: host unticked and the IP box enabled. Unticking
    // the IP box next means that its later tick can only come from the host box's handler.
    CheckDlgButton(dialog, IDC_SETUP_ALWAYS_HOST, BST_UNCHECKED);
    Press(dialog, IDC_SETUP_ALWAYS_HOST);
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_SETUP_ALWAYS_IP)));
    CheckDlgButton(dialog, IDC_SETUP_ALWAYS_IP, BST_UNCHECKED);
    CheckDlgButton(dialog, IDC_SETUP_ALWAYS_HOST, BST_CHECKED);
    Press(dialog, IDC_SETUP_ALWAYS_HOST);
    EXPECT_TRUE(IsDlgButtonChecked(dialog, IDC_SETUP_ALWAYS_IP));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_SETUP_ALWAYS_IP)));
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST(CheckIdentUserId, CutsBorrowsAndValidates) {
  // The email goes into the global gEmail, which the function borrows from when the id is empty;
  // after is what the id buffer must hold on return. A refused id stays as typed ("ann!"), while a
  // refused borrowed name leaves the buffer empty.
  struct Case {
    const char* id;
    const char* email;
    int valid;
    const char* after;
  };
  const Case cases[] = {
      {"abcdefghijklmno", "", 1, "abcdefghij"},
      {"ann smith", "", 1, "ann"},
      {"", "bob@example.org", 1, "bob"},
      {"", "bob+irc@example.org", 0, ""},
      {"", "no-at-sign", 0, ""},
      {"a_b-c.d", "", 1, "a_b-c.d"},
      {"ann!", "", 0, "ann!"},
  };
  for (const Case& c : cases) {
    std::snprintf(gEmail, sizeof gEmail, "%s", c.email);
    // Filled afresh for each case because the function edits the buffer in place.
    char id[IRC_FIELD_SIZE] = {};
    std::snprintf(id, sizeof id, "%s", c.id);
    EXPECT_EQ(CheckIdentUserId(id), c.valid) << c.id << " / " << c.email;
    EXPECT_STREQ(id, c.after) << c.id << " / " << c.email;
  }
  gEmail[0] = '\0';
}

class ServerEntryDialog : public SetupDialog {
 protected:
  INT_PTR RunEntry(const char* text, std::function<void(HWND)> inside) {
    // gDialogText carries the row both ways: the text to edit goes in, with "" for a new entry,
    // and the finished row comes out, or "" if there is none.
    std::snprintf(gDialogText, sizeof gDialogText, "%s", text);
    gInsideDialog = std::move(inside);
    return DialogBoxParam(gInstance, MAKEINTRESOURCE(IDD_SERVER_ENTRY), gSetupDlg, ServerEntryDlgProc, 0);
  }
};

TEST_F(ServerEntryDialog, AddBuildsTheRowAndADuplicateDescriptionIsRefused) {
  Run([&](HWND setup) {
    // A row is the description, 70 spaces, then "SERVER:" with host, ports and password parted by
    // colons, and "GROUP:" directly after the password with nothing between.
    const std::string padding(70, ' ');
    RunEntry("", [&](HWND dialog) {
      EXPECT_EQ(Text(dialog, IDC_SERVER_PORTS), "6667");
      // The typed values are tidied on OK: trailing spaces leave the description, and the host
      // ends at its first space.
      Type(dialog, IDC_SERVER_DESCRIPTION, "Home  ");
      Type(dialog, IDC_SERVER_HOST, "irc.example.org extra");
      Type(dialog, IDC_SERVER_PASSWORD, "pw");
      Type(dialog, IDC_SERVER_GROUP, "Net");
      Press(dialog, IDOK);
    });
    EXPECT_EQ(std::string(gDialogText), "Home" + padding + "SERVER:irc.example.org:6667:pwGROUP:Net");
    // The entry dialog only hands back text. The test adds the row to the list itself, giving the
    // next entry something to clash with; "HOME" against "Home" shows that case is ignored.
    SendDlgItemMessage(setup, IDC_SETUP_SERVERS, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(gDialogText));

    RunEntry("", [&](HWND dialog) {
      Type(dialog, IDC_SERVER_DESCRIPTION, "HOME");
      Type(dialog, IDC_SERVER_HOST, "irc.other.org");
      Press(dialog, IDOK);
      EXPECT_EQ(gBoxText, "An entry with this description already exists!");
      Press(dialog, IDCANCEL);
    });
    EXPECT_EQ(std::string(gDialogText), "");

    const int row = static_cast<int>(SendDlgItemMessage(setup, IDC_SETUP_SERVERS, CB_GETCOUNT, 0, 0)) - 1;
    // Marks the row as the one being edited, so that its unchanged description does not count as a
    // duplicate of itself. It is set back to -1 afterwards because the global outlives the entry
    // dialog.
    gServerEditIndex = row;
    gBoxText.clear();
    const std::string edited = "Home" + padding + "SERVER:irc.example.org:6667:pwGROUP:Net";
    RunEntry(edited.c_str(), [&](HWND dialog) {
      EXPECT_EQ(Text(dialog, IDC_SERVER_DESCRIPTION), "Home");
      EXPECT_EQ(Text(dialog, IDC_SERVER_HOST), "irc.example.org");
      EXPECT_EQ(Text(dialog, IDC_SERVER_PORTS), "6667");
      EXPECT_EQ(Text(dialog, IDC_SERVER_PASSWORD), "pw");
      EXPECT_EQ(Text(dialog, IDC_SERVER_GROUP), "Net");
      Type(dialog, IDC_SERVER_PORTS, "7000");
      Press(dialog, IDOK);
    });
    gServerEditIndex = -1;
    EXPECT_EQ(gBoxText, "");
    EXPECT_EQ(std::string(gDialogText), "Home" + padding + "SERVER:irc.example.org:7000:pwGROUP:Net");
    PostMessage(setup, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST_F(ServerEntryDialog, AMalformedRowClosesAtOnceWithAnEmptyResult) {
  const int beeps = BeepsSoFar();
  // The posted Cancel ends the dialog should it stay open, so the test can't hang. As Cancel also
  // empties the text, the beep is what tells the two endings apart.
  RunEntry("no marker here", [](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(std::string(gDialogText), "");
  EXPECT_EQ(BeepsSoFar(), beeps + 1);
}

}  // namespace

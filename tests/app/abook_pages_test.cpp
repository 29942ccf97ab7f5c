// The address book's tabbed pages driven as a user would: switching pages, the Who is? page's answer and
// its buttons, the Notify page editing the notify list (applied on OK, dropped on Cancel) and the Options
// page's mail program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/config.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/snapshot.h"
#include "platform/testing.h"
#include "resources/dialogs.h"
#include "resources/filedialogs.h"
#include "support/app_fixture.h"
#include "support/bmp_writer.h"
#include "support/tempdir.h"
#include "support/test_desktop.h"
#include "ui/tabstrip.h"
#include "ui/ui.h"

namespace {

// Runs the address book inside the started application: a test presets globals, opens the modal
// dialog with Run, and its lambda works the controls as a user would. An observer sends each modal
// dialog to one of two lambdas by its title, which keeps a file chooser opened from within the
// address book apart from the book itself. gAddressBookStartPage follows the shown page, so the
// tests read it to learn which page is current. What should last, in the book, the settings and
// the notify list, is checked after the dialog has closed.
std::function<void(HWND)> gInsideFileDialog;
// Dialogs nest here: a click made by the address book's lambda can open a file chooser before that
// click returns. A title other than "Address Book" counts as a chooser, and a dialog whose lambda
// is not set is left alone.
void OnModalDialog(HWND dialog) {
  char title[64] = "";
  GetWindowText(dialog, title, sizeof title);
  if (std::string(title) != "Address Book") {
    if (gInsideFileDialog) gInsideFileDialog(dialog);
    return;
  }
  if (gInsideDialog) gInsideDialog(dialog);
}

// The box responder is a plain function without captures, so its answer is kept in a global that a
// test can change between two clicks.
int gBoxAnswer = IDYES;
int AnswerBox(HWND, const char* text, const char* title, UINT) {
  gMessageBoxesShown.push_back(std::string(title) + "|" + text);
  return gBoxAnswer;
}

std::string Text(HWND dialog, int id) {
  // The buffer starts empty, so a read that stores nothing gives an empty string; longer texts are
  // cut at 799 characters.
  char text[800] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

std::vector<std::string> Rows(HWND dialog) {
  std::vector<std::string> rows;
  const int count = static_cast<int>(SendDlgItemMessage(dialog, IDC_NOTIFY_LIST, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[800] = "";
    // LB_GETTEXT takes no buffer size, so the buffer must be larger than the longest row a test
    // creates.
    SendDlgItemMessage(dialog, IDC_NOTIFY_LIST, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    rows.emplace_back(text);
  }
  return rows;
}

// SendMessage returns after the handler has run, including a file chooser the click opened, so its
// result can be checked on the next line.
void Click(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

void Type(HWND dialog, int id, const char* text) {
  SetDlgItemText(dialog, id, text);
  // The notification is sent by hand. The Addresses page's nick field is a combo box, which
  // reports typing under another code than an edit field; with the wrong code the dialog would not
  // take it for typing.
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, id == IDC_ABOOK_NICK ? CBN_EDITCHANGE : EN_CHANGE), 0);
}

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void ShowPage(HWND dialog, int page) { SetDialogTab(dialog, page); }

// Who is? answer as the server's replies leave it.
ListNode* Answer(const char* nick, std::initializer_list<std::pair<const char*, int>> fields) {
  // The nick comes first with kind 0 and the fields follow with their WIK_ kinds. Tests store the
  // list in gAddressBookWhois before the dialog opens.
  ListNode* list = ListAdd(nullptr, nick, LIST_APPEND, 0);
  for (const auto& field : fields) list = ListAdd(list, field.first, LIST_APPEND, field.second);
  return list;
}

class AddressBookPages : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    // The application starts up through its message loop, so the tests wait for its status window
    // before they open a dialog over the main window.
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    SetModalDialogObserver(OnModalDialog);
    // Both globals outlive a dialog, so each test starts from the same selection and page.
    gAddressBookSelection = -1;
    gAddressBookStartPage = ABP_ADDRESSES;
  }
  void TearDown() override {
    SetModalDialogObserver(nullptr);
    SetMessageBoxResponder(AnswerDefaultButton);
    // The lambdas can hold references to a test's local variables and must not be called after it
    // has ended.
    gInsideDialog = nullptr;
    gInsideFileDialog = nullptr;
    gBoxAnswer = IDYES;
    // The notify list and its switch belong to the whole process; entries left here would show up
    // in the next test.
    FreeNotifyList();
    gNotifyOn = 0;
    WystAppTest::TearDown();
  }
  INT_PTR Run(std::function<void(HWND)> inside) {
    gInsideDialog = std::move(inside);
    return DialogBoxParam(gInstance, MAKEINTRESOURCE(IDD_ADDRESS_BOOK_DIALOG), gMainWnd, AddressBookDlgProc, 0);
  }
  std::string Book() { return ReadWholeFile(gAddressBookFile); }
  std::string NotifySection() {
    char value[400] = "";
    std::string section;
    for (int i = 0;; ++i) {
      GetPrivateProfileString("notify", ("n" + std::to_string(i)).c_str(), "", value, sizeof value, gSettingsFile.c_str());
      // Reading stops at the first missing or empty number, so an expected text also shows that
      // the entries were numbered from n0 without a gap.
      if (!value[0]) return section;
      section += std::string(value) + "\n";
    }
  }
};

void ClickPicture(HWND dialog, UINT message) {
  RECT frame{};
  // GetWindowRect also works for a hidden control, and the picture control is hidden.
  GetWindowRect(GetDlgItem(dialog, IDC_ABOOK_PICTURE), &frame);
  POINT centre{(frame.left + frame.right) / 2, (frame.top + frame.bottom) / 2};
  ScreenToClient(dialog, &centre);
  // The mouse message goes to the dialog, not to the control, with the point in the dialog's
  // client coordinates; the dialog works out for itself that the picture was hit.
  SendMessage(dialog, message, 0, MAKELPARAM(centre.x, centre.y));
}

bool Visible(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != 0; }

bool InsideFrame(HWND dialog, int id) {
  RECT frame{}, control{};
  GetWindowRect(GetDlgItem(dialog, IDC_TAB_FRAME), &frame);
  GetWindowRect(GetDlgItem(dialog, id), &control);
  // Both rectangles are in screen coordinates and can be compared directly; touching the frame's
  // edge counts as inside.
  return control.left >= frame.left && control.right <= frame.right && control.top >= frame.top &&
         control.bottom <= frame.bottom;
}

TEST_F(AddressBookPages, EachPageShowsAloneInsideTheFrame) {
  struct Page {
    int page;
    const char* name;
    int first, last;  // controls that must show inside the frame
  } pages[] = {{ABP_ADDRESSES, "addresses", IDC_ABOOK_NICK, IDC_ABOOK_NOTIFY},
               {ABP_WHOIS, "whois", IDC_WHOIS_NICK, IDC_WHOIS_FINGER},
               {ABP_NOTIFY, "notify", IDC_NOTIFY_ON, IDC_NOTIFY_ADDRESS},
               {ABP_OPTIONS, "options", IDC_ABOOK_MAIL_PROGRAM, IDC_ABOOK_MAIL_PROGRAM}};
  AddNotifyEntry("ann", "a friend", nullptr);
  WriteWholeFile(gAddressBookFile, "[ann]\nname=Ann A\nemail=ann@x.org\nnote1=met on #wyst\n");
  Run([&](HWND dialog) {
    // One stored entry is enough for the Addresses page to open on it, which the Update label
    // shows.
    EXPECT_EQ(Text(dialog, IDC_ABOOK_ADD), "Upd&ate");
    for (const Page& page : pages) {
      ShowPage(dialog, page.page);
      EXPECT_EQ(gAddressBookStartPage, page.page);
      // For each shown page the first and last controls of all four pages are looked at, 4 x 4 x 2
      // = 32 visibility checks, so a control left over from another page is noticed. Options names
      // its one control twice.
      for (const Page& other : pages) {
        for (int id : {other.first, other.last}) {
          EXPECT_EQ(Visible(dialog, id), other.page == page.page) << page.name << " " << id;
          if (other.page == page.page) {
            EXPECT_TRUE(InsideFrame(dialog, id)) << page.name << " " << id;
          }
        }
      }
      // Only the shown page's labels carry a working mnemonic.
      EXPECT_EQ(Text(dialog, IDC_NOTIFY_ON), page.page == ABP_NOTIFY ? "Enable &Notify:" : "Enable \x01Notify:");
      EXPECT_FALSE(Visible(dialog, IDC_ABOOK_PICTURE));
      // Pictures are taken only when the environment names a folder; the loop runs for a moment
      // first so that the page is painted.
      if (const char* folder = std::getenv("WYST_SCREENSHOT")) {
        RunLoopFor(100);
        EXPECT_TRUE(GrabWindowPng(dialog, std::string(folder) + "/abook_" + page.name + ".png"));
      }
    }
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(gAddressBookStartPage, ABP_OPTIONS);  // the next opening starts there
}

TEST_F(AddressBookPages, QueriesWithoutAConnectionSayNotConnected) {
  Run([](HWND dialog) {
    ShowPage(dialog, ABP_WHOIS);
    Type(dialog, IDC_WHOIS_NICK, "ann");
    const int beeps = BeepsSoFar();
    Click(dialog, IDC_WHOIS_ASK);
    // The Ask button reports in the nick field itself, overwriting the nick, whereas the version
    // query reports in the reply field.
    EXPECT_EQ(Text(dialog, IDC_WHOIS_NICK), "Not connected to server");
    Click(dialog, IDC_WHOIS_VERSION);
    EXPECT_EQ(Text(dialog, IDC_WHOIS_REPLY), "Not connected to server");
    EXPECT_EQ(BeepsSoFar(), beeps + 2);
    // A refused query must leave no question pending, or later replies would be collected for it.
    EXPECT_EQ(gAddressBookWhoisPage, 0);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST_F(AddressBookPages, AnswerFillsThePageAndIsCopied) {
  // An answer already in the global, with the Who is? page as start page, is how the dialog finds
  // a finished query when it opens.
  gAddressBookWhois = Answer("ann", {{"ann@host.org", WIK_ADDRESS}, {"Ann A", WIK_NAME}, {"irc.x.org A server", WIK_SERVER},
                                     {"5mins 2secs", WIK_IDLE}});
  gAddressBookStartPage = ABP_WHOIS;
  Run([](HWND dialog) {
    EXPECT_EQ(Text(dialog, IDC_WHOIS_NICK), "ann");
    EXPECT_EQ(Text(dialog, IDC_WHOIS_NAME), "Ann A");
    EXPECT_EQ(Text(dialog, IDC_WHOIS_ADDRESS), "ann@host.org");
    // No channels, away text or status came with the answer, so the page fills in these words
    // itself.
    EXPECT_EQ(Text(dialog, IDC_WHOIS_CHANNELS), "none");
    EXPECT_EQ(Text(dialog, IDC_WHOIS_AWAY), "none");
    EXPECT_EQ(Text(dialog, IDC_WHOIS_STATUS), "Normal user");
    EXPECT_EQ(Text(dialog, IDC_ABOOK_NICK), "");  // no nick selected on the Addresses page
    Click(dialog, IDC_WHOIS_COPY);
    // The copy takes the eight fields as shown, filled-in words included, with \r\n between the
    // lines and none after the last.
    EXPECT_EQ(GetClipboardText(),
              "Nick: ann\r\nName: Ann A\r\nAddress: ann@host.org\r\nChannels: none\r\nIdle time: 5mins 2secs\r\n"
              "Away info: none\r\nServer: irc.x.org A server\r\nStatus: Normal user");
    // Without a nick the copy is refused with a beep, although the other fields are still filled.
    SetDlgItemText(dialog, IDC_WHOIS_NICK, "");
    const int beeps = BeepsSoFar();
    Click(dialog, IDC_WHOIS_COPY);
    EXPECT_EQ(BeepsSoFar(), beeps + 1);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

// An away text is kind 6 of the answer, the same number as a stored entry's picture: it must not be
// saved as the picture's path.
TEST_F(AddressBookPages, AddSavesTheAnswerAndAsksBeforeReplacing) {
  SetMessageBoxResponder(AnswerBox);
  WriteWholeFile(gAddressBookFile, "[bob]\nname=Bob\n");
  gAddressBookWhois = Answer("bob", {{"bob@b.org", WIK_ADDRESS}, {"Bob B", WIK_NAME}, {"gone fishing", WIK_AWAY}});
  gAddressBookStartPage = ABP_WHOIS;
  Run([](HWND dialog) {
    // No leaves the page as it is, so the same click can be repeated with Yes.
    gBoxAnswer = IDNO;
    Click(dialog, IDC_WHOIS_ADD);
    ASSERT_EQ(gMessageBoxesShown.size(), 1u);
    EXPECT_EQ(gMessageBoxesShown[0],
              "Address Book|This nickname is currently listed in your address book.\r\n\r\nDo you want to replace it?");
    EXPECT_EQ(gAddressBookStartPage, ABP_WHOIS);
    gBoxAnswer = IDYES;
    Click(dialog, IDC_WHOIS_ADD);
    // After saving, the dialog moves to the Addresses page with the new entry selected, hence the
    // Update label.
    EXPECT_EQ(gAddressBookStartPage, ABP_ADDRESSES);
    EXPECT_EQ(Text(dialog, IDC_ABOOK_NICK), "bob");
    EXPECT_EQ(Text(dialog, IDC_ABOOK_ADD), "Upd&ate");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_ABOOK_NICK));
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  // The answer's address became the email field, and the away text left no picture line.
  EXPECT_EQ(Book(), "\n[bob]\nname=Bob B\nemail=bob@b.org\n");
}

TEST_F(AddressBookPages, AddWithoutANameBeeps) {
  // The list holds the nick alone, so the name field stays empty and there is nothing worth
  // storing.
  gAddressBookWhois = Answer("cy", {});
  gAddressBookStartPage = ABP_WHOIS;
  Run([](HWND dialog) {
    const int beeps = BeepsSoFar();
    Click(dialog, IDC_WHOIS_ADD);
    EXPECT_EQ(BeepsSoFar(), beeps + 1);
    EXPECT_EQ(gAddressBookStartPage, ABP_WHOIS);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(Book(), "");
}

TEST_F(AddressBookPages, FindShowsTheStoredEntry) {
  WriteWholeFile(gAddressBookFile, "[ann]\nname=Ann\n[dee]\nname=Dee D\nwebsite=www.dee.org\n");
  // The stored entry and the answer differ, so the website checked below can only come from the
  // book.
  gAddressBookWhois = Answer("dee", {{"Dee", WIK_NAME}});
  gAddressBookStartPage = ABP_WHOIS;
  Run([](HWND dialog) {
    Click(dialog, IDC_WHOIS_FIND);
    EXPECT_EQ(gAddressBookStartPage, ABP_ADDRESSES);
    EXPECT_EQ(Text(dialog, IDC_ABOOK_NICK), "dee");
    EXPECT_EQ(Text(dialog, IDC_ABOOK_WEBSITE), "www.dee.org");
    ShowPage(dialog, ABP_WHOIS);
    SetDlgItemText(dialog, IDC_WHOIS_NICK, "nobody");
    const int beeps = BeepsSoFar();
    Click(dialog, IDC_WHOIS_FIND);
    EXPECT_EQ(BeepsSoFar(), beeps + 1);
    // A nick that is not in the book leaves the Who is? page open.
    EXPECT_EQ(gAddressBookStartPage, ABP_WHOIS);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST_F(AddressBookPages, ConnectRunsServerWithTheShownServerAndCloses) {
  gAddressBookWhois = Answer("ann", {{"127.0.0.1 A test server", WIK_SERVER}});
  gAddressBookStartPage = ABP_WHOIS;
  // No closing message is posted here: Connect itself ends the dialog with IDOK. If it did not,
  // Run would never return.
  const INT_PTR result = Run([](HWND dialog) { Click(dialog, IDC_WHOIS_CONNECT); });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(gAddressBookDlg, nullptr);
  EXPECT_STREQ(gServerHost, "127.0.0.1");
}

TEST_F(AddressBookPages, NotifyPageEditsTheListAndOkSavesIt) {
  const std::string sound = HomePath("ding.wav");
  WriteHomeFile("ding.wav", "RIFF");
  // The leading "+" marks a nick for who-is. The page shows the nick without it and ticks the box
  // instead, and saving puts it back.
  AddNotifyEntry("+ann", "a friend", sound.c_str());
  AddNotifyEntry("zed", nullptr, nullptr);
  gAddressBookStartPage = ABP_NOTIFY;
  Run([&](HWND dialog) {
    // A row is nick, note and full sound path with tabs between them, kept even when empty. The
    // field below shows the sound's file name only.
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"ann\ta friend\t" + sound, "zed\t\t"}));
    // The first entry is shown.
    EXPECT_EQ(Text(dialog, IDC_NOTIFY_NICK), "ann");
    EXPECT_EQ(Text(dialog, IDC_NOTIFY_NOTE), "a friend");
    EXPECT_EQ(Text(dialog, IDC_NOTIFY_SOUND), "ding.wav");
    EXPECT_TRUE(Checked(dialog, IDC_NOTIFY_WHOIS));
    EXPECT_EQ(Text(dialog, IDC_NOTIFY_ADD), "Upd&ate");
    // A new nick, typed with runs of blanks.
    Type(dialog, IDC_NOTIFY_NICK, "bob");
    EXPECT_EQ(Text(dialog, IDC_NOTIFY_ADD), "&Add");
    SetDlgItemText(dialog, IDC_NOTIFY_NOTE, "from work");
    Click(dialog, IDC_NOTIFY_SOUND);  // a shown sound is emptied by a click
    EXPECT_EQ(Text(dialog, IDC_NOTIFY_SOUND), "");
    CheckDlgButton(dialog, IDC_NOTIFY_WHOIS, BST_UNCHECKED);
    Click(dialog, IDC_NOTIFY_ADD);
    EXPECT_EQ(Text(dialog, IDC_NOTIFY_ADD), "Upd&ate");
    // A nick typed in another case selects its entry without touching the typing.
    Type(dialog, IDC_NOTIFY_NICK, "ZED");
    // The new entry went in before zed: the rows are ann, bob, zed, so zed is at 2.
    EXPECT_EQ(SendDlgItemMessage(dialog, IDC_NOTIFY_LIST, LB_GETCURSEL, 0, 0), 2);
    EXPECT_EQ(Text(dialog, IDC_NOTIFY_NICK), "ZED");
    Click(dialog, IDC_NOTIFY_DELETE);
    // The fields are emptied even though a neighbour becomes selected in the list.
    EXPECT_EQ(Text(dialog, IDC_NOTIFY_NICK), "");
    EXPECT_EQ(SendDlgItemMessage(dialog, IDC_NOTIFY_LIST, LB_GETCURSEL, 0, 0), 1);  // the nearest before it
    // The first entry's sound is emptied: it keeps its nick and note.
    SendDlgItemMessage(dialog, IDC_NOTIFY_LIST, LB_SETCURSEL, 0, 0);
    // LB_SETCURSEL does not notify the parent, so the page would not load ann without this.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_NOTIFY_LIST, LBN_SELCHANGE), 0);
    EXPECT_EQ(Text(dialog, IDC_NOTIFY_NICK), "ann");
    // No Update click follows: for a listed nick the emptied sound goes straight into its entry,
    // as the check after OK shows.
    Click(dialog, IDC_NOTIFY_SOUND);
    CheckDlgButton(dialog, IDC_NOTIFY_POPUP, BST_CHECKED);
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  // The note follows the nick after NOTE:. Bob has no "+" because the who-is box was cleared, and
  // ann's line names no sound any more.
  EXPECT_EQ(NotifySection(), "+annNOTE:a friend\nbobNOTE:from work\n");
  ASSERT_NE(FindNotifyEntry("bob"), nullptr);
  EXPECT_EQ(FindNotifyEntry("zed"), nullptr);
  EXPECT_STREQ(FindNotifyEntry("ann")->sound, "");
  EXPECT_EQ(gNotifyPopupOnConnect, 1);
}

TEST_F(AddressBookPages, NotifyActionsWithoutTheirNickOrSelectionBeep) {
  gAddressBookStartPage = ABP_NOTIFY;
  Run([](HWND dialog) {
    const int beeps = BeepsSoFar();
    // The nick field is empty and nothing is selected, so each of the four buttons has nothing to
    // work on and beeps once.
    for (int id : {IDC_NOTIFY_ADD, IDC_NOTIFY_DELETE, IDC_NOTIFY_PLAY, IDC_NOTIFY_ADDRESS}) Click(dialog, id);
    EXPECT_EQ(BeepsSoFar(), beeps + 4);
    EXPECT_TRUE(Rows(dialog).empty());
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  // OK with an empty list writes no entry.
  EXPECT_EQ(NotifySection(), "");
}

TEST_F(AddressBookPages, CancelDropsTheNotifyChanges) {
  AddNotifyEntry("ann", nullptr, nullptr);
  gNotifyOn = 0;
  Run([](HWND dialog) {
    ShowPage(dialog, ABP_NOTIFY);
    Type(dialog, IDC_NOTIFY_NICK, "bob");
    Click(dialog, IDC_NOTIFY_ADD);
    Click(dialog, IDC_NOTIFY_ON);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  // Edits on the page reach the live list only through OK; ann must still be there, as dropping
  // the changes must not empty the list.
  EXPECT_EQ(FindNotifyEntry("bob"), nullptr);
  EXPECT_NE(FindNotifyEntry("ann"), nullptr);
  EXPECT_EQ(gNotifyOn, 0);
}

// The notify state is reset only when the list or the notify switch changed.
TEST_F(AddressBookPages, OnlyAChangeResetsTheNotifyState) {
  AddNotifyEntry("ann", nullptr, nullptr);
  struct Case {
    bool toggle;
    int onIrcAfter;
  } cases[] = {{false, 1}, {true, 0}};
  for (const Case& c : cases) {
    gNotifyOn = 1;
    // A 1 here stands for what was learnt while running. It has to survive an OK without changes,
    // otherwise opening and closing the book would make ann count as newly arrived. The entry is
    // looked up afresh before and after the dialog, since a pointer kept across OK need not stay
    // valid.
    FindNotifyEntry("ann")->onIrc = 1;
    Run([&](HWND dialog) {
      // The box is set without a click notification, so the change has to be noticed from its
      // state at OK.
      if (c.toggle) CheckDlgButton(dialog, IDC_NOTIFY_ON, BST_UNCHECKED);
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(FindNotifyEntry("ann")->onIrc, c.onIrcAfter) << c.toggle;
    EXPECT_EQ(gNotifyOn, c.toggle ? 0 : 1);
  }
}

TEST_F(AddressBookPages, ChosenSoundKeepsTheCaseOfItsFolder) {
  MakeDirectories(HomePath("Sounds").c_str());
  WriteHomeFile("Sounds/Bell.wav", "RIFF");
  // The chooser starts in this folder, which is why the bare name typed below is found.
  gWaveDir = HomePath("Sounds/");
  AddNotifyEntry("ann", nullptr, nullptr);
  gAddressBookStartPage = ABP_NOTIFY;
  std::string fileDialogTitle;
  gInsideFileDialog = [&](HWND dialog) {
    char title[64] = "";
    GetWindowText(dialog, title, sizeof title);
    fileDialogTitle = title;
    SetDlgItemText(dialog, IDC_FILE_NAME, "Bell.wav");
    // The message is posted so that the chooser handles it in its own loop after the lambda has
    // returned.
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  Run([](HWND dialog) {
    // The click returns only after the chooser has closed, so the name can be read at once.
    Click(dialog, IDC_NOTIFY_SOUND);
    EXPECT_EQ(Text(dialog, IDC_NOTIFY_SOUND), "Bell.wav");
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(fileDialogTitle, "Wyst Select sound");
  // The nick was listed, so its entry took the sound at once.
  EXPECT_EQ(std::string(FindNotifyEntry("ann")->sound), HomePath("Sounds/Bell.wav"));
}

// A crossing between the pages takes the nick along and succeeds even when the other page has no
// such entry; a beep and the Add label tell that nothing was found.
TEST_F(AddressBookPages, NotifyAndAddressButtonsCrossBetweenPages) {
  WriteWholeFile(gAddressBookFile, "[ann]\nname=Ann A\n");
  AddNotifyEntry("ann", "listed", nullptr);
  Run([](HWND dialog) {
    // Addresses -> Notify: a listed nick selects its entry.
    EXPECT_EQ(Text(dialog, IDC_ABOOK_NICK), "ann");
    Click(dialog, IDC_ABOOK_NOTIFY);
    EXPECT_EQ(gAddressBookStartPage, ABP_NOTIFY);
    EXPECT_EQ(Text(dialog, IDC_NOTIFY_NICK), "ann");
    EXPECT_EQ(Text(dialog, IDC_NOTIFY_NOTE), "listed");
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_NOTIFY_LIST));
    // Notify -> Addresses for a nick without an entry: the nick alone, with a beep.
    Type(dialog, IDC_NOTIFY_NICK, "newbie");
    int beeps = BeepsSoFar();
    Click(dialog, IDC_NOTIFY_ADDRESS);
    EXPECT_EQ(BeepsSoFar(), beeps + 1);
    EXPECT_EQ(gAddressBookStartPage, ABP_ADDRESSES);
    EXPECT_EQ(Text(dialog, IDC_ABOOK_NICK), "newbie");
    EXPECT_EQ(Text(dialog, IDC_ABOOK_NAME), "");
    EXPECT_EQ(Text(dialog, IDC_ABOOK_ADD), "&Add");
    // An unlisted nick goes to the Notify page's nick field with a beep, the list unselected.
    beeps = BeepsSoFar();
    Click(dialog, IDC_ABOOK_NOTIFY);
    EXPECT_EQ(BeepsSoFar(), beeps + 1);
    EXPECT_EQ(Text(dialog, IDC_NOTIFY_NICK), "newbie");
    EXPECT_EQ(SendDlgItemMessage(dialog, IDC_NOTIFY_LIST, LB_GETCURSEL, 0, 0), LB_ERR);
    EXPECT_EQ(Text(dialog, IDC_NOTIFY_ADD), "&Add");
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

// The path is chosen with the file dialog; OK keeps it only while the program exists, also when the
// page is not the one shown (its button's "&" is then stored as 0x01).
// A program that is gone, or none, is replaced at OK by the desktop's mail program.
TEST_F(AddressBookPages, OptionsPageKeepsAnExistingMailProgram) {
  TestDesktop desktop;
  // The test desktop provides the mail program that OK falls back to.
  ASSERT_TRUE(StartTestDesktop(desktop, true));
  // A hidden page's '&' handling reaches only so far into a text: the programs live in a short folder.
  TempDir programs = MakeShortTempDir("wyst-mail");
  ASSERT_FALSE(programs.path.empty());
  // Going to another page swaps the "&" in mail&news for 0x01, and a path stored in that form
  // would name no file.
  const std::string mailNews = programs.path + "/mail&news", gone = programs.path + "/gone";
  ASSERT_TRUE(WriteWholeFile(mailNews, "#!/bin/sh\n"));
  ASSERT_TRUE(WriteWholeFile(gone, "#!/bin/sh\n"));
  struct Case {
    std::string path;
    bool removedBeforeOk;
    // The first program still exists at OK and is kept. The second is deleted after it was chosen,
    // so the desktop's program takes its place.
    std::string kept;
  } cases[] = {{mailNews, false, mailNews}, {gone, true, desktop.mailProgram}};
  for (const Case& c : cases) {
    gMailProgram = "";
    std::string chooserTitle;
    gInsideFileDialog = [&](HWND dialog) {
      char title[64] = "";
      GetWindowText(dialog, title, sizeof title);
      chooserTitle = title;
      SetDlgItemText(dialog, IDC_FILE_NAME, c.path.c_str());
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    Run([&](HWND dialog) {
      ShowPage(dialog, ABP_OPTIONS);
      EXPECT_EQ(Text(dialog, IDC_ABOOK_MAIL_PROGRAM), "");
      Click(dialog, IDC_ABOOK_MAIL_PROGRAM);
      EXPECT_EQ(Text(dialog, IDC_ABOOK_MAIL_PROGRAM), c.path);
      // Leaving the page puts its texts into their hidden form before OK reads the path.
      ShowPage(dialog, ABP_ADDRESSES);
      EXPECT_EQ(Text(dialog, IDC_ABOOK_MAIL_PROGRAM).find('&'), std::string::npos);
      // The file goes only now because the chooser should still accept it; what counts is whether
      // it exists at OK.
      if (c.removedBeforeOk) std::remove(c.path.c_str());
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(chooserTitle, "Wyst Email Program");
    EXPECT_EQ(gMailProgram, c.kept) << c.path;
  }
  gMailProgram = mailNews;
  // With the stored path shown on its own page, the "&" appears unchanged.
  Run([&](HWND dialog) {
    ShowPage(dialog, ABP_OPTIONS);
    EXPECT_EQ(Text(dialog, IDC_ABOOK_MAIL_PROGRAM), mailNews);
    Click(dialog, IDC_ABOOK_MAIL_PROGRAM);  // a shown program is emptied by a click
    EXPECT_EQ(Text(dialog, IDC_ABOOK_MAIL_PROGRAM), "");
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(gMailProgram, desktop.mailProgram);
  StopTestDesktop(desktop);
  RemoveTempDir(programs);
}

TEST_F(AddressBookPages, PictureIsChosenAndRemovedAndSavedAtOnce) {
  MakeDirectories(HomePath("pics").c_str());
  WriteHomeFile("pics/Face.bmp", MakeBmp24(8, 8, [](int, int) { return RGB(200, 0, 0); }));
  WriteHomeFile("pics/notes.txt", "not a picture");
  WriteWholeFile(gAddressBookFile, "[ann]\nname=Ann\n");
  SetMessageBoxResponder(AnswerBox);
  // The chooser's lambda reads this variable by reference, so changing it later makes the next
  // click choose another file.
  std::string chosen = "Face.bmp", chooserTitle, chooserStart;
  gInsideFileDialog = [&](HWND dialog) {
    char title[64] = "";
    GetWindowText(dialog, title, sizeof title);
    chooserTitle = title;
    // gFileBuf is a shared buffer, so its starting pattern is copied while the chooser is still
    // open.
    chooserStart = gFileBuf;
    SetDlgItemText(dialog, IDC_FILE_NAME, chosen.c_str());
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  gPicsDir = HomePath("pics/");
  Run([&](HWND dialog) {
    EXPECT_EQ(gAddressPicture, nullptr);
    EXPECT_TRUE(Visible(dialog, IDC_ABOOK_PICTURE_PROMPT));
    // The left button chooses a picture and the right one removes it. Both write the book at once,
    // so it can be read while the dialog is open.
    ClickPicture(dialog, WM_LBUTTONDOWN);
    EXPECT_EQ(chooserTitle, "Select BMP picture");
    EXPECT_EQ(chooserStart, HomePath("pics/*.bmp"));
    EXPECT_NE(gAddressPicture, nullptr);
    // The path is stored without the home folder in front, although the chooser started from a
    // full path.
    EXPECT_EQ(Book(), "\n[ann]\nname=Ann\npicture=pics/Face.bmp\n");
    // Another file is refused, and the entry stays as saved.
    ClickPicture(dialog, WM_RBUTTONDOWN);
    EXPECT_EQ(gAddressPicture, nullptr);
    EXPECT_EQ(Book(), "\n[ann]\nname=Ann\n");
    chosen = "notes.txt";
    ClickPicture(dialog, WM_LBUTTONDOWN);
    ASSERT_EQ(gMessageBoxesShown.size(), 1u);
    EXPECT_EQ(gMessageBoxesShown[0], "Address Book|The file you selected is either not a BMP picture file or is "
                                     "corrupted.\r\rThe picture file must be in BMP format!");
    // A refused picture leaves neither a path on the page nor a line in the book.
    EXPECT_EQ(Text(dialog, IDC_ABOOK_PICTURE_PATH), "");
    EXPECT_EQ(Book(), "\n[ann]\nname=Ann\n");
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(gAddressPicture, nullptr);
}

TEST_F(AddressBookPages, StoredPictureShowsWithItsEntryOnly) {
  WriteHomeFile("Face.bmp", MakeBmp24(4, 4, [](int, int) { return RGB(0, 0, 255); }));
  WriteWholeFile(gAddressBookFile, "[ann]\nname=Ann\npicture=Face.bmp\n[bob]\nname=Bob\n");
  Run([](HWND dialog) {
    EXPECT_EQ(Text(dialog, IDC_ABOOK_NICK), "ann");
    EXPECT_NE(gAddressPicture, nullptr);
    if (const char* folder = std::getenv("WYST_SCREENSHOT")) {
      RunLoopFor(100);
      EXPECT_TRUE(GrabWindowPng(dialog, std::string(folder) + "/abook_picture.png"));
    }
    SendDlgItemMessage(dialog, IDC_ABOOK_NICK, CB_SETCURSEL, 1, 0);
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_ABOOK_NICK, CBN_SELCHANGE), 0);
    // Bob has no picture, so the one loaded for ann must not stay on the page.
    EXPECT_EQ(gAddressPicture, nullptr);
    // Saving bob from the page keeps ann's picture line where it is.
    SendMessage(dialog, WM_COMMAND, IDC_ABOOK_ADD, 0);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  // Saving replaces bob's section alone and puts it at the end after a blank line.
  EXPECT_EQ(Book(), "[ann]\nname=Ann\npicture=Face.bmp\n\n[bob]\nname=Bob\n");
}

}  // namespace

namespace {

// The pixels of the ring in which the outline around the picture prompt is drawn, read from the dialog.
std::vector<COLORREF> PromptOutlineRing(HWND dialog) {
  RECT prompt{};
  GetWindowRect(GetDlgItem(dialog, IDC_ABOOK_PICTURE_PROMPT), &prompt);
  POINT corners[2] = {{prompt.left, prompt.top}, {prompt.right, prompt.bottom}};
  ScreenToClient(dialog, &corners[0]);
  ScreenToClient(dialog, &corners[1]);
  // The ring lies 6 pixels outside the prompt at the sides, 11 above and 10 below, and has to
  // match where the dialog draws. A prompt from (50, 40) to (150, 60) gives x 44 to 156 and y 29
  // to 70.
  const int left = corners[0].x - 6, top = corners[0].y - 11, right = corners[1].x + 6, bottom = corners[1].y + 10;
  std::vector<COLORREF> ring;
  HDC dc = GetDC(dialog);
  // Both loops include their ends, so the corners are read twice: the example gives 2 x 113 + 2 x
  // 42 = 310 pixels. The callers only compare counts with the ring's size, so this does not
  // matter.
  for (int x = left; x <= right; ++x) {
    ring.push_back(GetPixel(dc, x, top));
    ring.push_back(GetPixel(dc, x, bottom));
  }
  for (int y = top; y <= bottom; ++y) {
    ring.push_back(GetPixel(dc, left, y));
    ring.push_back(GetPixel(dc, right, y));
  }
  ReleaseDC(dialog, dc);
  return ring;
}

TEST_F(AddressBookPages, PictureOutlineIsClearedOnTheOtherPages) {
  Run([](HWND dialog) {
    RunLoopFor(100);
    // The face as the dialog shows it, in its bottom left corner where no control stands.
    RECT client{};
    GetClientRect(dialog, &client);
    // The reference colour is taken from the dialog as displayed, so the test does not depend on a
    // fixed face colour.
    const COLORREF face = GrabbedPixel(dialog, 1, client.bottom - 2);
    std::vector<COLORREF> drawn = PromptOutlineRing(dialog);
    // At least one pixel must differ from the face. This proves that the ring meets the outline;
    // otherwise the checks on the other pages would pass even with a ring in the wrong place.
    EXPECT_NE(std::count(drawn.begin(), drawn.end(), face), static_cast<long>(drawn.size()));
    for (int page : {ABP_WHOIS, ABP_NOTIFY, ABP_OPTIONS}) {
      ShowPage(dialog, page);
      // The page has to be repainted before the pixels are read, or the old outline could still be
      // found.
      RunLoopFor(100);
      std::vector<COLORREF> ring = PromptOutlineRing(dialog);
      // Every pixel must have the face colour again: even one remaining pixel of the outline makes
      // the counts differ.
      EXPECT_EQ(std::count(ring.begin(), ring.end(), face), static_cast<long>(ring.size())) << "page " << page;
    }
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

}  // namespace

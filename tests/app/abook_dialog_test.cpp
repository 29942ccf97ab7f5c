// The address book dialog's Addresses page driven as a user would: an entry typed and added, a stored
// entry chosen and shown, a nick deleted, /abook of a nick.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "core/config.h"
#include "core/core.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/testing.h"
#include "resources/dialogs.h"
#include "support/app_fixture.h"
#include "ui/ui.h"

namespace {

// Works the dialogs from inside: a test leaves a lambda in gInsideDialog, DialogBoxParam blocks,
// and the lambda runs with the live dialog, filling controls, giving commands and checking what
// shows. Commands whose effect is checked next go through SendMessage, which returns after the
// handler has run, while the closing IDCANCEL or IDOK of the address book is posted, so that the
// lambda ends first. What a dialog leaves behind, in the address book file or in globals, is
// checked once it has closed.
std::string Text(HWND dialog, int id) {
  char text[800] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

class AddressBookDialog : public ModalDialogTest {
 protected:
  void SetUp() override {
    ModalDialogTest::SetUp();
    // The selection is a global and would carry the entry chosen in one test into the next.
    gAddressBookSelection = -1;
  }
  // The defaults open the address book; the URL tests pass their own template and procedure.
  INT_PTR Run(std::function<void(HWND)> inside, int resource = IDD_ADDRESS_BOOK_DIALOG,
              DLGPROC procedure = AddressBookDlgProc) {
    // The lambda has to be in place before DialogBoxParam, which returns only when the dialog has
    // ended, with the value given to EndDialog.
    gInsideDialog = std::move(inside);
    return DialogBoxParam(gInstance, MAKEINTRESOURCE(resource), gMainWnd, procedure, 0);
  }
  std::string Book() { return ReadWholeFile(gAddressBookFile); }
};

TEST_F(AddressBookDialog, TypedEntryIsAddedAndShownAgain) {
  Run([](HWND dialog) {
    EXPECT_EQ(Text(dialog, IDC_ABOOK_ADD), "&Add");
    SetDlgItemText(dialog, IDC_ABOOK_NICK, "ann");
    SetDlgItemText(dialog, IDC_ABOOK_NAME, "Ann A");
    SetDlgItemText(dialog, IDC_ABOOK_EMAIL, "ann@x.org");
    SetDlgItemText(dialog, IDC_ABOOK_NOTES, "one\r\ntwo");
    // A bare id as wParam leaves the high word 0, which is BN_CLICKED, so the dialog takes this
    // for a button click.
    SendMessage(dialog, WM_COMMAND, IDC_ABOOK_ADD, 0);
    EXPECT_EQ(Text(dialog, IDC_ABOOK_ADD), "Upd&ate");
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(gAddressBookDlg, nullptr);
  // The section gets a blank line in front even in an empty book, fields left empty get no line,
  // and the \r\n splits the notes into note1 and note2.
  EXPECT_EQ(Book(), "\n[ann]\nname=Ann A\nemail=ann@x.org\nnote1=one\nnote2=two\n");
  Run([](HWND dialog) {
    EXPECT_EQ(Text(dialog, IDC_ABOOK_NICK), "ann");
    EXPECT_EQ(Text(dialog, IDC_ABOOK_EMAIL), "ann@x.org");
    EXPECT_EQ(Text(dialog, IDC_ABOOK_NOTES), "one\r\ntwo");
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST_F(AddressBookDialog, ChoosingDeletingAndOkSaving) {
  WriteWholeFile(gAddressBookFile, "[ann]\nname=Ann\n\n[bob]\nname=Bob\nwebsite=www.bob.org\n");
  Run([](HWND dialog) {
    SendDlgItemMessage(dialog, IDC_ABOOK_NICK, CB_SETCURSEL, 1, 0);
    // CB_SETCURSEL does not notify the parent, so the change is announced by hand; index 1 is bob,
    // the second section.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_ABOOK_NICK, CBN_SELCHANGE), 0);
    EXPECT_EQ(Text(dialog, IDC_ABOOK_NAME), "Bob");
    EXPECT_EQ(Text(dialog, IDC_ABOOK_WEBSITE), "www.bob.org");
    SendMessage(dialog, WM_COMMAND, IDC_ABOOK_DELETE, 0);
    EXPECT_EQ(Text(dialog, IDC_ABOOK_NAME), "");
    const int beeps = BeepsSoFar();
    SendMessage(dialog, WM_COMMAND, IDC_ABOOK_DELETE, 0);  // nothing selected
    SendMessage(dialog, WM_COMMAND, IDC_ABOOK_SEND_MAIL, 0);  // no e-mail address
    // Beeps are counted across the whole run, so only the difference means something: two refused
    // commands, one beep each.
    EXPECT_EQ(BeepsSoFar(), beeps + 2);
    SetDlgItemText(dialog, IDC_ABOOK_NICK, "cy");
    SetDlgItemText(dialog, IDC_ABOOK_NAME, "Cy");
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  // OK itself stored cy, who was typed but never added with the button.
  EXPECT_EQ(Book(), "[ann]\nname=Ann\n\n[cy]\nname=Cy\n");
}

TEST_F(AddressBookDialog, AbookOfANickShowsItsEntry) {
  WriteWholeFile(gAddressBookFile, "[ann]\nname=Ann\n[bob]\nname=Bob\n");
  bool shown = false;
  // The typed command opens this dialog, not Run, so the lambda is set directly.
  gInsideDialog = [&shown](HWND dialog) {
    shown = true;
    EXPECT_NE(gAddressBookWhois, nullptr);
    EXPECT_EQ(Text(dialog, IDC_ABOOK_NICK), "bob");
    EXPECT_EQ(Text(dialog, IDC_ABOOK_NAME), "Bob");
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  TypeLine(gStatusWnd, "/abook bob");
  ASSERT_TRUE(RunLoopUntil([&shown] { return shown; }, 5000, "the address book"));
  // shown only tells that the dialog opened; draining the queue lets the posted IDCANCEL finish
  // before the who-is list is checked.
  DrainMessages();
  EXPECT_EQ(gAddressBookWhois, nullptr);
}

using UrlDialogs = AddressBookDialog;

TEST_F(UrlDialogs, EntryDialogKeepsAnEmptyMarkerOpen) {
  std::snprintf(gUrlEditDescription, sizeof gUrlEditDescription, "Site");
  std::snprintf(gUrlEditAddress, sizeof gUrlEditAddress, "http://a.org");
  std::snprintf(gUrlEditMarker, sizeof gUrlEditMarker, "?");
  const INT_PTR result = Run(
      [](HWND dialog) {
        char title[64] = "";
        GetWindowText(dialog, title, sizeof title);
        EXPECT_STREQ(title, "Wyst Edit URL");
        SetDlgItemText(dialog, IDC_URL_MARKER, "");
        // OK with an empty marker does not end the dialog but moves the focus to that field, so
        // the same dialog can take the second OK below.
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_URL_MARKER));
        SetDlgItemText(dialog, IDC_URL_MARKER, "*");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
      },
      IDD_URL_ENTRY, UrlEntryDlgProc);
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(gUrlEditMarker, "*");
  EXPECT_STREQ(gUrlEditAddress, "http://a.org");
}

TEST_F(UrlDialogs, SeveralEntriesChangeOnlyTheMarker) {
  // With this marker the dialog opens for several entries: the address is a disabled placeholder
  // and the marker field shows a single "?".
  std::snprintf(gUrlEditMarker, sizeof gUrlEditMarker, "????");
  const INT_PTR result = Run(
      [](HWND dialog) {
        EXPECT_EQ(Text(dialog, IDC_URL_ADDRESS), "<multiple selections>");
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_URL_ADDRESS)));
        EXPECT_EQ(Text(dialog, IDC_URL_MARKER), "?");
        SetDlgItemText(dialog, IDC_URL_MARKER, "x");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
      },
      IDD_URL_ENTRY, UrlEntryDlgProc);
  EXPECT_EQ(result, 1);
  EXPECT_STREQ(gUrlEditMarker, "x");
}

TEST_F(UrlDialogs, MatchTextIsLeftForTheCaller) {
  const INT_PTR result = Run(
      [](HWND dialog) {
        SetDlgItemText(dialog, IDC_URL_MATCH_TEXT, "example");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
      },
      IDD_URL_MATCH, UrlMatchDlgProc);
  EXPECT_EQ(result, 1);
  EXPECT_EQ(gUrlMatchText, "example");
}

}  // namespace

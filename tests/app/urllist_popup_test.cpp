// The URL List window's popup in the running program: which items a selection enables, adding, editing,
// re-marking, copying and deleting entries through their dialogs, and sending rows to a channel.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/popups.h"
#include "core/config.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/window.h"
#include "irc_fixture.h"
#include "platform/controls.h"
#include "platform/testing.h"
#include "resources/dialogs.h"
#include "resources/filedialogs.h"
#include "ui/ui.h"

namespace {

using ::testing::HasSubstr;

// Drives the URL list window's popup by item text and checks what each command does to the stored
// entries and the displayed rows. Choose puts the item text in gChoose, Chooser finds it in the
// menu about to be shown, and draining the messages runs the command. AnswerOk, the dialog
// observer, fills any dialog on the way from the globals below, so a test must set those before it
// calls Choose. The outcome is read back from gUrlList through Entries and from the listbox
// through Rows.
std::string gChoose;               // the item the chooser picks
std::vector<std::string> gShown;   // the items of the menu shown last, greyed ones marked "(grey)"
std::string gDescription, gAddress, gMarker;  // what the entry dialog is given before OK
std::string gFileName = "Mine.INI";             // what the file dialog is given

// Walks the menu depth first and notes every item, while the first match for gChoose sets the id.
// A submenu's own title is listed but can't be chosen, and greyed items aren't excluded from
// matching.
void ListItems(HMENU menu, const std::string& indent, UINT* chosen) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[200] = "";
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    const bool grey = (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0;
    // The indent goes only into gShown. Matching uses the bare text, so "#wyst" is found although
    // it is listed as "  #wyst".
    gShown.push_back(indent + (text[0] != '\0' ? text : "-") + (grey ? " (grey)" : ""));
    if (HMENU sub = GetSubMenu(menu, i)) ListItems(sub, indent + "  ", chosen);
    else if (*chosen == 0 && gChoose == text) *chosen = GetMenuItemID(menu, i);
  }
}

// Returns 0 when no item matches, which lets a test open the menu just to read gShown.
UINT Chooser(HMENU menu, HWND) {
  gShown.clear();
  UINT chosen = 0;
  ListItems(menu, "", &chosen);
  return chosen;
}

// Fills the entry dialog (when it is the one shown) and answers every dialog with OK.
void AnswerOk(HWND dialog) {
  // The dialogs are told apart by the controls they contain, since the observer gets only a
  // handle.
  if (GetDlgItem(dialog, IDC_URL_ADDRESS) != nullptr) {
    // With the address box disabled only the marker is typed, so leftover values in gDescription
    // and gAddress don't reach the dialog.
    if (IsWindowEnabled(GetDlgItem(dialog, IDC_URL_ADDRESS))) {
      SetDlgItemText(dialog, IDC_URL_DESCRIPTION, gDescription.c_str());
      SetDlgItemText(dialog, IDC_URL_ADDRESS, gAddress.c_str());
    }
    SetDlgItemText(dialog, IDC_URL_MARKER, gMarker.c_str());
  }
  if (GetDlgItem(dialog, IDC_FILE_NAME) != nullptr) SetDlgItemText(dialog, IDC_FILE_NAME, gFileName.c_str());
  // Posted rather than sent, so this function returns before the dialog handles OK.
  PostMessage(dialog, WM_COMMAND, IDOK, 0);
}

class UrlPopup : public IrcHandlers {
 protected:
  void SetUp() override {
    IrcHandlers::SetUp();
    // ListFree leaves gUrlList pointing at freed nodes, so it must be null before ListAdd builds
    // the new list.
    ListFree(gUrlList);
    gUrlList = nullptr;
    for (const char* entry : {"a:AyURL:http://a.org", "b:BeeURL:http://b.org", "?:mail meURL:ann@example.org"})
      gUrlList = ListAdd(gUrlList, entry, LIST_APPEND, 0);
    gUrlMarkedTop = 0;
    OpenUrlWindow();
    ASSERT_NE(gUrlListWnd, nullptr);
    list = GetDlgItem(gUrlListWnd, IDC_LISTBOX);
    SetMenuChooser(Chooser);
    SetModalDialogObserver(AnswerOk);
  }
  void TearDown() override {
    // Both hooks are global, so they are removed before the base teardown runs. The dialog texts
    // are not reset here and carry over to the next test.
    SetModalDialogObserver(nullptr);
    SetMenuChooser(nullptr);
    gChoose.clear();
    IrcHandlers::TearDown();
  }
  void Select(std::initializer_list<int> rows) {
    // Index -1 clears the whole selection of a multiple-selection listbox, so Select({}) leaves no
    // row selected.
    SendMessage(list, LB_SETSEL, FALSE, -1);
    for (int row : rows) SendMessage(list, LB_SETSEL, TRUE, row);
  }
  void Choose(const std::string& item) {
    gChoose = item;
    ShowWindowPopup(gUrlListWnd, 0);
    DrainMessages();  // the chosen command, with any dialog it runs
  }
  // Reads the rows in display order, which can differ from the order of Entries. Select takes
  // these row numbers, not positions in gUrlList.
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    for (int i = 0; i < static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); i++) {
      char text[800] = "";
      SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      rows.push_back(text);
    }
    return rows;
  }
  std::vector<std::string> Entries() {
    std::vector<std::string> entries;
    for (ListNode* node = gUrlList; node != nullptr; node = node->next) entries.push_back(node->text);
    return entries;
  }
  HWND list = nullptr;
};

TEST_F(UrlPopup, ASelectionEnablesTheRowItemsAndSendToListsTheConversations) {
  JoinChannel("#wyst", "@wyst joe");
  Feed(":joe!j@h PRIVMSG wyst :hi");  // opens a query with joe
  Choose("");
  EXPECT_EQ(gShown, (std::vector<std::string>{"&Add...", "&Edit... (grey)", "&Copy (grey)", "&Delete (grey)", "-",
                                              "&Find...", "-", "&View (grey)", "&Send to (grey)", "  #wyst", "  joe",
                                              "-", "&Load...", "&Save As...", "-", "&Options..."}));
  Select({0, 1});
  Choose("");
  EXPECT_EQ(gShown[1], "&Edit...");
  EXPECT_EQ(gShown[7], "&View (grey)");  // only one row at a time
  EXPECT_EQ(gShown[8], "&Send to");
  // Counted just before the command, so earlier beeps don't matter.
  const int beeps = BeepsSoFar();
  Select({});
  // No popup is opened for this call, so the kind of menu the command belongs to is set by hand.
  gPopupKind = PK_URL_LIST;  // as the Delete key posts it: without a row only a beep
  HandlePopupCommand(gUrlListWnd, 1227);
  EXPECT_EQ(BeepsSoFar(), beeps + 1);
}

TEST_F(UrlPopup, AddEditAndRemarkKeepEntriesAndRowsTogether) {
  gDescription = "New";
  gAddress = "http://new.org";
  gMarker = "n";
  Choose("&Add...");
  // A new entry goes to the end of gUrlList, while its row is placed by marker, here between "b"
  // and "?".
  EXPECT_EQ(Entries().back(), "n:NewURL:http://new.org");
  EXPECT_EQ(Rows(), (std::vector<std::string>{" a\tAy\tURL:http://a.org", " b\tBee\tURL:http://b.org",
                                              " n\tNew\tURL:http://new.org", " ?\tmail me\tURL:ann@example.org"}));
  // Editing a row's address replaces its entry and its row.
  Select({1});
  gDescription = "Bee two";
  gAddress = "http://b2.org";
  gMarker = "b";
  Choose("&Edit...");
  // The edited entry leaves second place and returns at the end, yet its row is still row 1
  // because rows are ordered by marker.
  EXPECT_EQ(Entries(), (std::vector<std::string>{"a:AyURL:http://a.org", "?:mail meURL:ann@example.org",
                                                 "n:NewURL:http://new.org", "b:Bee twoURL:http://b2.org"}));
  EXPECT_EQ(Rows()[1], " b\tBee two\tURL:http://b2.org");
  EXPECT_EQ(Rows().size(), 4u);
  // Several rows: only their marker changes.
  Select({0, 1});
  gMarker = "z";
  Choose("&Edit...");
  // Re-marking keeps each entry's place in gUrlList, but both rows move behind "n". "Ay" keeps its
  // description although gDescription still holds "Bee two".
  EXPECT_EQ(Entries(), (std::vector<std::string>{"z:AyURL:http://a.org", "?:mail meURL:ann@example.org",
                                                 "n:NewURL:http://new.org", "z:Bee twoURL:http://b2.org"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{" n\tNew\tURL:http://new.org", " z\tAy\tURL:http://a.org",
                                              " z\tBee two\tURL:http://b2.org", " ?\tmail me\tURL:ann@example.org"}));
}

TEST_F(UrlPopup, CopyJoinsTheAddressesAndDeleteRemovesTheSelectedEntries) {
  Select({0, 2});
  Choose("&Copy");
  EXPECT_EQ(GetClipboardText(), "http://a.org\r\nann@example.org");
  // Uses the selection made before Copy, rows 0 and 2, so only "b" is left.
  Choose("&Delete");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"b:BeeURL:http://b.org"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{" b\tBee\tURL:http://b.org"}));
  // LB_GETSEL gives a positive value only for a selected row, so this means the remaining row ends
  // up selected.
  EXPECT_GT(SendMessage(list, LB_GETSEL, 0, 0), 0);
}

TEST_F(UrlPopup, SendToRunsEachRowAsTextInTheChosenWindow) {
  JoinChannel("#wyst", "@wyst joe");
  // The result is dropped so that output from joining doesn't mix with what the rows send.
  Sent();
  Select({0, 1});
  gUrlSendParts = 3;
  Choose("#wyst");
  std::string sent = Sent();
  EXPECT_THAT(sent, HasSubstr("PRIVMSG #wyst :Ay http://a.org\n"));
  EXPECT_THAT(sent, HasSubstr("PRIVMSG #wyst :Bee http://b.org\n"));
  // With 3 the description and address were both sent; with 2 only the description goes out.
  gUrlSendParts = 2;
  Select({2});
  Choose("#wyst");
  EXPECT_THAT(Sent(), HasSubstr("PRIVMSG #wyst :mail me\n"));
  gUrlSendParts = 3;
}

TEST_F(UrlPopup, SaveAsMovesTheListToANewFileThatLoadBringsBack) {
  Choose("&Save As...");
  EXPECT_EQ(gUrlFile, HomePath("Mine.INI"));  // in its own case
  EXPECT_NE(ReadHomeFile("Mine.INI").find("n0=a:AyURL:http://a.org"), std::string::npos) << ReadHomeFile("Mine.INI");
  char title[100] = "";
  GetWindowText(gUrlListWnd, title, sizeof title);
  EXPECT_STREQ(title, "URL List [Mine.INI]");
  ListFree(gUrlList);
  gUrlList = nullptr;
  // Mine.INI is both the current list file and the one chosen, so its three saved entries are
  // overwritten by the empty list before it is read.
  Choose("&Load...");  // saves the emptied list first, then reads the chosen file
  EXPECT_EQ(Entries(), std::vector<std::string>{});
  WriteHomeFile("Other.ini", "[urls]\nn0=k:KeptURL:http://kept.org\n");
  gFileName = "Other.ini";
  Choose("&Load...");
  // Restored by hand, since TearDown leaves gFileName alone.
  gFileName = "Mine.INI";
  EXPECT_EQ(Entries(), std::vector<std::string>{"k:KeptURL:http://kept.org"});
  EXPECT_EQ(Rows(), std::vector<std::string>{" k\tKept\tURL:http://kept.org"});
}

}  // namespace

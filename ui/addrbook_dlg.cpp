// The address book dialog: its four tabbed pages, and the Addresses page that shows and edits one nick's
// entry of the address book file.
#include <cstring>
#include <string>

#include "core/bmpfile.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "resources/dialogs.h"
#include "script/script.h"
#include "ui/tabstrip.h"
#include "ui/ui.h"

// Drives the address book dialog from its first message to EndDialog. AddressBookDlgProc passes
// set-up to InitAddressBook, commands to OnAddressBookCommand and closing to CloseAddressBook.
// Choosing or typing a nick loads its entry into the fields, and SaveAddressEntry writes the
// fields back. The entry on show is held in gAddressBookWhois, which the dialog owns and swaps
// through ReplaceAddressBookList. The tab strip works from a global table, so BuildAddressBookTabs
// runs again before painting, tab clicks and help.
HWND gAddressBookDlg = nullptr;
// Row of the nick box at the last close, where the next opening starts; -1 stands for no row and
// makes InitAddressBook take row 0.
int gAddressBookSelection = -1;
// Becomes 1 when one of kAddressEdits reports a change, and 0 again after an entry is loaded,
// added or deleted.
int gAddressChanged = 0;

namespace {

// Limit for text read through FieldText. Notes and the picture path are saved through ItemText and
// are not cut.
constexpr int kAddressTextMax = 700;
constexpr int kAddressBookHelp = 91;
constexpr int kAddressBookPlacement = 30;
// ClearAddressFields empties these. The picture path is not among them and needs its own reset.
const int kAddressEdits[] = {IDC_ABOOK_NAME, IDC_ABOOK_EMAIL, IDC_ABOOK_WEBSITE, IDC_ABOOK_ADDRESS, IDC_ABOOK_NOTES};

constexpr DialogTabRow kAddressBookTabs[] = {
    {"Addresses", 119, 0, 0, 1, kAddressBookHelp},
    {"Who is?", 142, 0, 0, 0, kAddressBookHelp},
    {"Notify", 170, 0, 0, 0, kAddressBookHelp},
    {"Options", 187, 0, 0, 0, kAddressBookHelp},
};
constexpr int kAddressBookTabCount = static_cast<int>(sizeof kAddressBookTabs / sizeof kAddressBookTabs[0]);

int gAddressBookFocusDrawn = 1;

std::string ItemText(HWND dialog, int id) { return AddressItemText(dialog, id, 0); }

std::string FieldText(HWND dialog, int id) { return AddressItemText(dialog, id, kAddressTextMax); }

std::string FirstWord(const std::string& text) { return FirstWordOf(text); }

HWND NickBox(HWND dialog) { return GetDlgItem(dialog, IDC_ABOOK_NICK); }

// Gives the row whose whole text equals the nick, letter case aside, or -1. The search start of -1
// covers the box from its first row.
int FindNick(HWND dialog, const std::string& nick) {
  if (nick.empty()) return -1;
  return static_cast<int>(
      SendMessage(NickBox(dialog), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(nick.c_str())));
}

void ReplaceHeldList(ListNode* list) { ReplaceAddressBookList(list); }

// Chooses what to show first: a held who-is answer if there is one, otherwise the row remembered
// from the last close. The answer goes to the Who is? page unless the dialog opens on Addresses.
void InitAddressBook(HWND dialog) {
  gAddressBookDlg = dialog;
  gAddressBookFocusDrawn = 1;
  BuildAddressBookTabs(dialog, 1);
  HWND box = NickBox(dialog);
  ListNode* nicks = ReadAddressBook(nullptr, 0);
  for (ListNode* node = nicks; node != nullptr; node = node->next)
    SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(node->text));
  // The combo box keeps its own copies of the strings, so the list can be freed at once.
  ListFree(nicks);
  if (gAddressBookWhois != nullptr && gAddressBookStartPage != ABP_ADDRESSES) {
    FillWhoisPage(dialog, gAddressBookWhois);
  } else if (gAddressBookWhois != nullptr) {
    const int found = FindNick(dialog, gAddressBookWhois->text ? gAddressBookWhois->text : "");
    if (found >= 0) {
      SendMessage(box, CB_SETCURSEL, found, 0);
      // A nick already in the book shows its stored entry. When that load succeeds it frees the
      // who-is answer, and gAddressBookWhois then points to the stored entry.
      LoadSelectedAddress(dialog);
    } else {
      SetWindowText(box, gAddressBookWhois->text);
      ShowAddressEntry(dialog, gAddressBookWhois);
    }
  } else if (SendMessage(box, CB_GETCOUNT, 0, 0) > 0) {
    SendMessage(box, CB_SETCURSEL, gAddressBookSelection < 0 ? 0 : gAddressBookSelection, 0);
    LoadSelectedAddress(dialog);
  }
  UpdateAddressButton(dialog);
  FillNotifyPage(dialog);
  FillAddressOptionsPage(dialog);
  // Filling the edits can itself send EN_CHANGE, so the mark is cleared after all the pages are
  // filled.
  gAddressChanged = 0;
  SelectDialogTab(dialog, 1, &gAddressBookStartPage);
}

void RunForFirstWord(HWND dialog, int id, int (*open)(const char*)) {
  const std::string word = FirstWord(FieldText(dialog, id));
  if (word.empty())
    MessageBeep(0);
  else
    open(word.c_str());
}

void ChatWithEntry(HWND dialog) {
  std::string target = FirstWord(FieldText(dialog, IDC_ABOOK_ADDRESS));
  if (target.empty()) target = FirstWord(FieldText(dialog, IDC_ABOOK_NICK));
  if (target.empty()) {
    MessageBeep(0);
    return;
  }
  RunCommandLine(gStatusWnd, ("/dcc chat " + target).c_str(), nullptr, LK_TYPED);
  // The command may have closed the dialog already. CloseAddressBook clears gAddressBookDlg, so
  // this test prevents a second save and a second EndDialog.
  if (gAddressBookDlg == dialog) CloseAddressBook(dialog, IDOK);
}

// The Addresses page's Notify? button: the nick of the nick box on the Notify page.
void ShowNickOnNotifyPage(HWND dialog) {
  const std::string nick = FirstWord(FieldText(dialog, IDC_ABOOK_NICK));
  if (nick.empty()) {
    MessageBeep(0);
    return;
  }
  const int found = FindNotifyListItem(dialog, nick.c_str());
  // With no matching item the old selection is dropped, so that the nick set next does not appear
  // to belong to it.
  if (found < 0) ClearNotifySelection(dialog);
  SetNotifyNick(dialog, nick.c_str());
  UpdateNotifyButton(dialog);
  SetDialogTab(dialog, ABP_NOTIFY);
  if (found >= 0) {
    SetFocus(GetDlgItem(dialog, IDC_NOTIFY_LIST));
    return;
  }
  HWND field = GetDlgItem(dialog, IDC_NOTIFY_NICK);
  SetFocus(field);
  const int end = GetWindowTextLength(field);
  // Equal start and end put the caret behind the nick with nothing selected, so typing extends it
  // instead of replacing it.
  SendMessage(field, EM_SETSEL, static_cast<WPARAM>(end), end);
  MessageBeep(0);
}

INT_PTR OnAddressBookCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDC_ABOOK_NICK:
      if (code == CBN_SELCHANGE) LoadSelectedAddress(dialog);
      if (code == CBN_EDITCHANGE) MatchTypedAddressNick(dialog);
      // This has to follow the load, whose own writes to the edits can set the mark.
      if (code == CBN_SELCHANGE || code == CBN_EDITCHANGE) gAddressChanged = 0;
      return TRUE;
    case IDC_ABOOK_ADD:
      SaveAddressEntry(dialog, 0);
      gAddressChanged = 0;
      SetFocus(NickBox(dialog));
      return TRUE;
    case IDC_ABOOK_DELETE:
      DeleteAddressEntry(dialog);
      gAddressChanged = 0;
      SetFocus(NickBox(dialog));
      return TRUE;
    case IDC_ABOOK_SEND_MAIL: RunForFirstWord(dialog, IDC_ABOOK_EMAIL, SendMail); return TRUE;
    case IDC_ABOOK_VISIT: RunForFirstWord(dialog, IDC_ABOOK_WEBSITE, OpenUrl); return TRUE;
    case IDC_ABOOK_CHAT: ChatWithEntry(dialog); return TRUE;
    case IDC_ABOOK_WHOIS:
      SendAddressBookQuery(dialog, IDC_ABOOK_WHOIS, IDC_WHOIS_NICK);
      SetDialogTab(dialog, ABP_WHOIS);
      return TRUE;
    case IDC_ABOOK_NOTIFY: ShowNickOnNotifyPage(dialog); return TRUE;
    case IDC_TAB_SELECTOR:
      BuildAddressBookTabs(dialog, 0);
      HandleDialogTabNotify(dialog, code, &gAddressBookStartPage, &gAddressBookFocusDrawn);
      return TRUE;
    case IDC_DIALOG_HELP:
      BuildAddressBookTabs(dialog, 0);
      // The page number indexes the global tab table, so the table must be filled with this
      // dialog's rows first.
      ShowHelp(gDialogTabs[gAddressBookStartPage].helpId);
      return TRUE;
    case IDOK: CloseAddressBook(dialog, IDOK); return TRUE;
    case IDCANCEL: CloseAddressBook(dialog, IDCANCEL); return TRUE;
    default:
      // A change is only noted here; the command still goes on to the other pages' handlers, and
      // the first that takes it ends the search.
      for (int edit : kAddressEdits)
        if (id == edit && code == EN_CHANGE) gAddressChanged = 1;
      if (OnWhoisPageCommand(dialog, id, code) || OnNotifyPageCommand(dialog, id, code) ||
          OnAddressOptionsCommand(dialog, id, code))
        return TRUE;
      return FALSE;
  }
}

}  // namespace

// Reads an item's text, giving an empty string when the item does not exist. A max of 0 means no
// limit.
std::string AddressItemText(HWND dialog, int id, size_t max) {
  HWND item = GetDlgItem(dialog, id);
  const int length = item ? GetWindowTextLength(item) : 0;
  std::string text(length + 1, '\0');
  if (item) GetWindowText(item, text.data(), length + 1);
  // GetWindowTextLength may report more than is copied, so the string is cut at the terminator
  // actually written.
  text.resize(std::strlen(text.c_str()));
  if (max > 0 && text.size() > max) text.resize(max);
  return text;
}

// Only the space character separates words. "  bob x" starts at 2 and has its next blank at 5, so
// 3 characters are taken. With no blank behind the word, the length runs past the end and substr
// takes the rest.
std::string FirstWordOf(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  return text.substr(start, text.find(' ', start) - start);
}

// Takes ownership of the list and frees the one held before. Without the first test, passing the
// held list again would free it and keep the dead pointer. Passing null just drops the held list.
void ReplaceAddressBookList(ListNode* list) {
  if (list == gAddressBookWhois) return;
  ListFree(gAddressBookWhois);
  gAddressBookWhois = list;
}

// FillDialogTabs returns the page to use, which replaces the start page. An init of 1 belongs to
// opening the dialog, as it also hides the pages; later calls pass 0 and leave the visible page
// up.
void BuildAddressBookTabs(HWND dialog, int init) {
  gAddressBookStartPage = FillDialogTabs(dialog, kAddressBookTabs, kAddressBookTabCount, init, gAddressBookStartPage);
  if (init) HideDialogTabPages(dialog);
}

void CloseAddressBook(HWND dialog, int result) {
  if (result == IDOK) {
    // The nick is tested first because SaveAddressEntry beeps on an empty one.
    if (!FirstWord(FieldText(dialog, IDC_ABOOK_NICK)).empty()) SaveAddressEntry(dialog, 0);
    ApplyNotifyPage(dialog);
    ApplyAddressOptionsPage(dialog);
  }
  // Read after the save, which selects the saved nick's row, and while the box still exists.
  gAddressBookSelection = static_cast<int>(SendMessage(NickBox(dialog), CB_GETCURSEL, 0, 0));
  ReplaceHeldList(nullptr);
  FreeAddressPicture();
  gAddressBookPaintedPage = -1;
  gAddressBookDlg = nullptr;
  EndDialog(dialog, result);
}

void ClearAddressFields(HWND dialog) {
  for (int edit : kAddressEdits) SetDlgItemText(dialog, edit, "");
}

// Only reads the entry; ownership stays with the caller, which may hand the list to
// ReplaceHeldList afterwards.
void ShowAddressEntry(HWND dialog, ListNode* entry) {
  ClearAddressFields(dialog);
  SetDlgItemText(dialog, IDC_ABOOK_NAME, FindAddressField(entry, ABF_NAME).c_str());
  SetDlgItemText(dialog, IDC_ABOOK_EMAIL, FindAddressField(entry, ABF_EMAIL).c_str());
  SetDlgItemText(dialog, IDC_ABOOK_WEBSITE, FindAddressField(entry, ABF_WEBSITE).c_str());
  SetDlgItemText(dialog, IDC_ABOOK_ADDRESS, FindAddressField(entry, ABF_IPADDR).c_str());
  SetDlgItemText(dialog, IDC_ABOOK_PICTURE_PATH, FindAddressField(entry, ABF_PICTURE).c_str());
  // The path goes into its item first, because this call is given the dialog and no path.
  LoadAddressPicture(dialog);
  std::string notes;
  bool first = true;
  for (ListNode* node = entry; node != nullptr; node = node->next) {
    if (node->value != ABF_NOTE) continue;
    // The flag, unlike a test for empty notes, keeps a blank first line: notes "" and "b" give
    // "\r\nb".
    if (!first) notes += "\r\n";
    notes += node->text;
    first = false;
  }
  SetDlgItemText(dialog, IDC_ABOOK_NOTES, notes.c_str());
}

// Returns 0 and leaves the page and the held list untouched when no entry is read; the caller then
// decides whether to clear the fields.
int LoadAddressForNick(HWND dialog, const char* nick) {
  ListNode* entry = ReadAddressBook(nick, 1);
  if (entry == nullptr) return 0;
  ShowAddressEntry(dialog, entry);
  ReplaceHeldList(entry);
  return 1;
}

void LoadSelectedAddress(HWND dialog) {
  HWND box = NickBox(dialog);
  const int index = static_cast<int>(SendMessage(box, CB_GETCURSEL, 0, 0));
  if (index < 0) return;
  const int length = static_cast<int>(SendMessage(box, CB_GETLBTEXTLEN, index, 0));
  if (length <= 0) return;
  std::string nick(length + 1, '\0');
  // The nick comes from the list row because the box's edit part still holds the old text during
  // CBN_SELCHANGE.
  SendMessage(box, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(nick.data()));
  nick.resize(std::strlen(nick.c_str()));
  if (!LoadAddressForNick(dialog, nick.c_str())) ClearAddressFields(dialog);
}

void MatchTypedAddressNick(HWND dialog) {
  // Cleared up front since ClearAddressFields leaves the path alone; a successful load fills it
  // again.
  SetDlgItemText(dialog, IDC_ABOOK_PICTURE_PATH, "");
  const std::string typed = ItemText(dialog, IDC_ABOOK_NICK);
  // FindNick comes first, so the entry is not read for a typed nick that is not listed.
  if (FindNick(dialog, typed) < 0 || !LoadAddressForNick(dialog, typed.c_str())) {
    ClearAddressFields(dialog);
    LoadAddressPicture(dialog);
  }
  UpdateAddressButton(dialog);
}

void UpdateAddressButton(HWND dialog) {
  // A hidden page keeps its mnemonic as 0x01, which the tab strip turns back into "&" when it shows.
  const char marker = gAddressBookStartPage == ABP_ADDRESSES ? '&' : '\x01';
  const bool listed = FindNick(dialog, FirstWord(ItemText(dialog, IDC_ABOOK_NICK))) >= 0;
  const std::string label = listed ? std::string("Upd") + marker + "ate" : std::string(1, marker) + "Add";
  // This runs on each edit of the nick, so the label is set only when it differs, which spares
  // needless redrawing.
  if (ItemText(dialog, IDC_ABOOK_ADD) != label) SetDlgItemText(dialog, IDC_ABOOK_ADD, label.c_str());
}

// The Who is? page's answer becomes the Addresses page's entry: nick, name and user@host.
int TakeWhoisAnswer(HWND dialog) {
  const std::string nick = FirstWord(FieldText(dialog, IDC_WHOIS_NICK));
  if (nick.empty() || FirstWord(FieldText(dialog, IDC_WHOIS_NAME)).empty()) {
    MessageBeep(0);
    return 0;
  }
  // Nothing on the page has changed yet, so answering No leaves the Addresses fields as they were.
  if (FindNick(dialog, nick) >= 0 &&
      MessageBox(dialog,
                 "This nickname is currently listed in your address book.\r\n\r\nDo you want to replace it?",
                 "Address Book", MB_YESNO | MB_ICONWARNING) == IDNO)
    return 0;
  ClearAddressFields(dialog);
  SetDlgItemText(dialog, IDC_ABOOK_PICTURE_PATH, "");
  LoadAddressPicture(dialog);
  SetWindowText(NickBox(dialog), nick.c_str());
  SetDlgItemText(dialog, IDC_ABOOK_NAME, FieldText(dialog, IDC_WHOIS_NAME).c_str());
  SetDlgItemText(dialog, IDC_ABOOK_EMAIL, FieldText(dialog, IDC_WHOIS_ADDRESS).c_str());
  return 1;
}

// Returns 1 once the entry is written and its nick selected, and 0 when the user declines, the
// nick is empty or the write fails. With fromWhois set, the answer is first copied into the
// Addresses fields, so both ways read the same items.
int SaveAddressEntry(HWND dialog, int fromWhois) {
  if (fromWhois && !TakeWhoisAnswer(dialog)) return 0;
  AddressFields entry;
  entry.nick = FirstWord(FieldText(dialog, fromWhois ? IDC_WHOIS_NICK : IDC_ABOOK_NICK));
  entry.name = FieldText(dialog, IDC_ABOOK_NAME);
  entry.email = FieldText(dialog, IDC_ABOOK_EMAIL);
  entry.website = FieldText(dialog, IDC_ABOOK_WEBSITE);
  entry.address = FieldText(dialog, IDC_ABOOK_ADDRESS);
  // The path comes from the page, never from the held list: a who-is answer's kinds overlap the fields'.
  entry.picture = ItemText(dialog, IDC_ABOOK_PICTURE_PATH);
  entry.notes = ItemText(dialog, IDC_ABOOK_NOTES);
  if (entry.nick.empty() || !WriteAddressEntry(entry)) {
    MessageBeep(0);
    return 0;
  }
  // The box changes only after the write has succeeded. A listed nick keeps its row, so an update
  // adds no duplicate.
  const int found = FindNick(dialog, entry.nick);
  HWND box = NickBox(dialog);
  const int index = found >= 0 ? found
                               : static_cast<int>(SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.nick.c_str())));
  SendMessage(box, CB_SETCURSEL, index, 0);
  UpdateAddressButton(dialog);
  return 1;
}

void DeleteAddressEntry(HWND dialog) {
  HWND box = NickBox(dialog);
  // Deleting goes by the selected row; a nick that is typed without a selected row just beeps.
  const int index = static_cast<int>(SendMessage(box, CB_GETCURSEL, 0, 0));
  if (index < 0) {
    MessageBeep(0);
    return;
  }
  const int length = static_cast<int>(SendMessage(box, CB_GETLBTEXTLEN, index, 0));
  // Leaves room for the terminator even when the reported length is 0 or the error value -1.
  std::string nick(length > 0 ? length + 1 : 1, '\0');
  SendMessage(box, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(nick.data()));
  nick.resize(std::strlen(nick.c_str()));
  RemoveAddressEntry(nick.c_str());
  SendMessage(box, CB_DELETESTRING, index, 0);
  SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetWindowText(box, "");
  ClearAddressFields(dialog);
  SetDlgItemText(dialog, IDC_ABOOK_PICTURE_PATH, "");
  LoadAddressPicture(dialog);
  ReplaceHeldList(nullptr);
  UpdateAddressButton(dialog);
}

INT_PTR AddressBookDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitAddressBook(dialog);
      PlaceDialog(dialog, kAddressBookPlacement);
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) {
        gHelpContext = kAddressBookHelp;
        RealizeWindowPalette(dialog, gAddressPalette);
      }
      // FALSE lets the dialog's default handling of activation, such as restoring the focus, still
      // run.
      return FALSE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint marks the area as painted; without it WM_PAINT would keep coming.
      BeginPaint(dialog, &paint);
      BuildAddressBookTabs(dialog, 0);
      PaintDialogTabs(dialog, gAddressBookStartPage);
      PaintAddressPicture(dialog);
      EndPaint(dialog, &paint);
      return TRUE;
    }
    case WM_RBUTTONDOWN: {
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      return OnAddressPictureClick(dialog, point, 1) ? TRUE : FALSE;
    }
    case WM_LBUTTONDOWN: {
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The picture is asked first, and a click it does not take goes on to the tabs.
      if (OnAddressPictureClick(dialog, point, 0)) return TRUE;
      BuildAddressBookTabs(dialog, 0);
      HandleDialogTabClick(dialog, point, &gAddressBookStartPage, &gAddressBookFocusDrawn);
      return TRUE;
    }
    case WM_COMMAND: return OnAddressBookCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    // Closing the window counts as Cancel, so nothing is saved or applied.
    case WM_CLOSE: CloseAddressBook(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
  }
}

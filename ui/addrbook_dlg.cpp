// The address book dialog: its Addresses page shows and edits one nick's entry of the address book file.
#include <cstring>
#include <string>

#include "core/linelist.h"
#include "core/textutil.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "resources/dialogs.h"
#include "script/script.h"
#include "ui/ui.h"

HWND gAddressBookDlg = nullptr;
int gAddressBookSelection = -1;
int gAddressChanged = 0;

namespace {

constexpr int kAddressTextMax = 700;
const int kAddressEdits[] = {IDC_ABOOK_NAME, IDC_ABOOK_EMAIL, IDC_ABOOK_WEBSITE, IDC_ABOOK_ADDRESS, IDC_ABOOK_NOTES};

std::string ItemText(HWND dialog, int id) {
  HWND item = GetDlgItem(dialog, id);
  const int length = item ? GetWindowTextLength(item) : 0;
  std::string text(length + 1, '\0');
  if (item) GetWindowText(item, text.data(), length + 1);
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::string FieldText(HWND dialog, int id) {
  std::string text = ItemText(dialog, id);
  if (text.size() > kAddressTextMax) text.resize(kAddressTextMax);
  return text;
}

std::string FirstWord(const std::string& text) {
  const size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return {};
  return text.substr(start, text.find(' ', start) - start);
}

HWND NickBox(HWND dialog) { return GetDlgItem(dialog, IDC_ABOOK_NICK); }

int FindNick(HWND dialog, const std::string& nick) {
  if (nick.empty()) return -1;
  return static_cast<int>(
      SendMessage(NickBox(dialog), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(nick.c_str())));
}

void ReplaceHeldList(ListNode* list) {
  ListFree(gAddressBookWhois);
  gAddressBookWhois = list;
}

void EndAddressBook(HWND dialog, int result) {
  gAddressBookSelection = static_cast<int>(SendMessage(NickBox(dialog), CB_GETCURSEL, 0, 0));
  ReplaceHeldList(nullptr);
  gAddressBookDlg = nullptr;
  EndDialog(dialog, result);
}

void InitAddressBook(HWND dialog) {
  gAddressBookDlg = dialog;
  HWND box = NickBox(dialog);
  ListNode* nicks = ReadAddressBook(nullptr, 0);
  for (ListNode* node = nicks; node != nullptr; node = node->next)
    SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(node->text));
  ListFree(nicks);
  if (gAddressBookWhois != nullptr && gAddressBookStartPage != ABP_ADDRESSES) {
    FillWhoisPage(dialog, gAddressBookWhois);
  } else if (gAddressBookWhois != nullptr) {
    const int found = FindNick(dialog, gAddressBookWhois->text ? gAddressBookWhois->text : "");
    if (found >= 0) {
      SendMessage(box, CB_SETCURSEL, found, 0);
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
  gAddressChanged = 0;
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
  if (gAddressBookDlg == dialog) EndAddressBook(dialog, IDOK);
}

INT_PTR OnAddressBookCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDC_ABOOK_NICK:
      if (code == CBN_SELCHANGE) LoadSelectedAddress(dialog);
      if (code == CBN_EDITCHANGE) MatchTypedAddressNick(dialog);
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
    case IDOK:
      if (!FirstWord(FieldText(dialog, IDC_ABOOK_NICK)).empty()) SaveAddressEntry(dialog, 0);
      EndAddressBook(dialog, IDOK);
      return TRUE;
    case IDCANCEL: EndAddressBook(dialog, IDCANCEL); return TRUE;
    default:
      for (int edit : kAddressEdits)
        if (id == edit && code == EN_CHANGE) gAddressChanged = 1;
      return FALSE;
  }
}

}  // namespace

void ClearAddressFields(HWND dialog) {
  for (int edit : kAddressEdits) SetDlgItemText(dialog, edit, "");
}

void ShowAddressEntry(HWND dialog, ListNode* entry) {
  ClearAddressFields(dialog);
  SetDlgItemText(dialog, IDC_ABOOK_NAME, FindAddressField(entry, ABF_NAME).c_str());
  SetDlgItemText(dialog, IDC_ABOOK_EMAIL, FindAddressField(entry, ABF_EMAIL).c_str());
  SetDlgItemText(dialog, IDC_ABOOK_WEBSITE, FindAddressField(entry, ABF_WEBSITE).c_str());
  SetDlgItemText(dialog, IDC_ABOOK_ADDRESS, FindAddressField(entry, ABF_IPADDR).c_str());
  std::string notes;
  bool first = true;
  for (ListNode* node = entry; node != nullptr; node = node->next) {
    if (node->value != ABF_NOTE) continue;
    if (!first) notes += "\r\n";
    notes += node->text;
    first = false;
  }
  SetDlgItemText(dialog, IDC_ABOOK_NOTES, notes.c_str());
}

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
  SendMessage(box, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(nick.data()));
  nick.resize(std::strlen(nick.c_str()));
  if (!LoadAddressForNick(dialog, nick.c_str())) ClearAddressFields(dialog);
}

void MatchTypedAddressNick(HWND dialog) {
  const std::string typed = ItemText(dialog, IDC_ABOOK_NICK);
  if (FindNick(dialog, typed) < 0 || !LoadAddressForNick(dialog, typed.c_str())) ClearAddressFields(dialog);
  UpdateAddressButton(dialog);
}

void UpdateAddressButton(HWND dialog) {
  const char* label = FindNick(dialog, FirstWord(ItemText(dialog, IDC_ABOOK_NICK))) >= 0 ? "Upd&ate" : "&Add";
  if (ItemText(dialog, IDC_ABOOK_ADD) != label) SetDlgItemText(dialog, IDC_ABOOK_ADD, label);
}

int SaveAddressEntry(HWND dialog, int fromWhois) {
  (void)fromWhois;
  AddressFields entry;
  entry.nick = FirstWord(FieldText(dialog, IDC_ABOOK_NICK));
  entry.name = FieldText(dialog, IDC_ABOOK_NAME);
  entry.email = FieldText(dialog, IDC_ABOOK_EMAIL);
  entry.website = FieldText(dialog, IDC_ABOOK_WEBSITE);
  entry.address = FieldText(dialog, IDC_ABOOK_ADDRESS);
  entry.picture = FindAddressField(gAddressBookWhois, ABF_PICTURE);
  entry.notes = ItemText(dialog, IDC_ABOOK_NOTES);
  if (entry.nick.empty() || !WriteAddressEntry(entry)) {
    MessageBeep(0);
    return 0;
  }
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
  const int index = static_cast<int>(SendMessage(box, CB_GETCURSEL, 0, 0));
  if (index < 0) {
    MessageBeep(0);
    return;
  }
  const int length = static_cast<int>(SendMessage(box, CB_GETLBTEXTLEN, index, 0));
  std::string nick(length > 0 ? length + 1 : 1, '\0');
  SendMessage(box, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(nick.data()));
  nick.resize(std::strlen(nick.c_str()));
  RemoveAddressEntry(nick.c_str());
  SendMessage(box, CB_DELETESTRING, index, 0);
  SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetWindowText(box, "");
  ClearAddressFields(dialog);
  ReplaceHeldList(nullptr);
  UpdateAddressButton(dialog);
}

INT_PTR AddressBookDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: InitAddressBook(dialog); return TRUE;
    case WM_COMMAND: return OnAddressBookCommand(dialog, LOWORD(wParam), HIWORD(wParam));
    case WM_CLOSE: EndAddressBook(dialog, IDCANCEL); return TRUE;
    default: return FALSE;
  }
}

// The address book's who-is answer: the WHOIS replies collected for the nick it asked about, and the
// Who is? page that shows them.
#include <cstring>
#include <string>

#include "core/core.h"
#include "core/linelist.h"
#include "core/menucmd.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "ui/ui.h"

// Collects WHOIS replies in a list whose first node holds the nick asked about and whose later
// nodes hold one reply each, marked by kind. gAddressBookWhoisPage tracks the request: 0 is none,
// a positive number is the control that gets the failure text, and -1 is a failed request. At the
// end an open dialog is filled, or else the main window is asked to open the book on its Who is?
// page.
ListNode* gAddressBookWhois = nullptr;
int gAddressBookWhoisPage = 0;
int gAddressBookStartPage = 0;

int IsAddressBookWhois(const char* nick) {
  return gAddressBookWhoisPage != 0 && nick != nullptr && gAddressBookWhois != nullptr &&
         gAddressBookWhois->text != nullptr && CompareNoCase(gAddressBookWhois->text, nick) == 0;
}

void AddAddressBookWhois(const char* text, int kind) {
  if (gAddressBookWhois == nullptr) return;
  if (Linklist added = ListAdd(gAddressBookWhois, text, LIST_APPEND, kind)) gAddressBookWhois = added;
}

void NoSuchAddressBookWhois() {
  if (gAddressBookDlg != nullptr && gAddressBookWhoisPage > 0)
    SetDlgItemText(gAddressBookDlg, gAddressBookWhoisPage, "No such user on IRC");
  // With -1 EndAddressBookWhois skips filling the page, while IsAddressBookWhois still accepts
  // further replies for the nick.
  gAddressBookWhoisPage = -1;
}

void EndAddressBookWhois() {
  const int pending = gAddressBookWhoisPage;
  // Reset before the tests, so the request is over however it went.
  gAddressBookWhoisPage = 0;
  if (pending == 0 || pending == -1 || gAddressBookWhois == nullptr) return;
  if (gAddressBookDlg != nullptr) {
    FillWhoisPage(gAddressBookDlg, gAddressBookWhois);
    return;
  }
  gAddressBookStartPage = ABP_WHOIS;
  // Posted rather than sent, so the command runs after this call has returned.
  if (gMainWnd != nullptr) PostMessage(gMainWnd, WM_COMMAND, IDM_ADDRESS_BOOK, 0);
}

// "Oper" with the detail "on net." gives "Oper (on net)"; without an operator reply the detail is
// dropped.
std::string WhoisStatus(Linklist list) {
  const std::string oper = FindAddressField(list, WIK_OPERATOR);
  std::string detail = FindAddressField(list, WIK_STATUS);
  if (oper.empty()) return "Normal user";
  if (detail.empty()) return oper;
  if (detail.back() == '.') detail.pop_back();
  return oper + " (" + detail + ")";
}

void FillWhoisPage(HWND dialog, Linklist list) {
  if (dialog == nullptr || list == nullptr) return;
  auto orNone = [](std::string text) { return text.empty() ? std::string("none") : text; };
  SetDlgItemText(dialog, 143, list->text);
  SetDlgItemText(dialog, 146, FindAddressField(list, WIK_NAME).c_str());
  SetDlgItemText(dialog, 149, FindAddressField(list, WIK_ADDRESS).c_str());
  SetDlgItemText(dialog, 152, orNone(FindAddressField(list, WIK_CHANNELS)).c_str());
  SetDlgItemText(dialog, 154, orNone(FindAddressField(list, WIK_IDLE)).c_str());
  SetDlgItemText(dialog, 157, orNone(FindAddressField(list, WIK_AWAY)).c_str());
  SetDlgItemText(dialog, 159, FindAddressField(list, WIK_SERVER).c_str());
  SetDlgItemText(dialog, 162, WhoisStatus(list).c_str());
  SetDlgItemText(dialog, 164, "");
}

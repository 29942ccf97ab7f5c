// The URL catcher and the URL list: addresses found in printed lines, kept in their own file and shown in
// the URL List window.
#include <cctype>
#include <cstring>
#include <string>

#include "core/colours.h"
#include "core/config.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "core/winsettings.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "script/errors.h"
#include "ui/ui.h"

// Finds web and mail addresses in lines of text and keeps them in gUrlList as entries of marker,
// colon, description, "URL:" and address. CatchUrls searches a lower-cased copy of the line, first
// by prefix and then by "@". An accepted candidate is looked up with FindUrl and, if new, goes to
// AddUrl, which extends the list and, when the window exists, its list box. FillUrlWindow rebuilds
// the box from the list, and SaveUrlList writes the list, not the box.
ListNode* gUrlList = nullptr;

namespace {

// Set during a scan, so that a line printed because of it, such as an error reported by AddUrl, is
// not scanned in turn.
int gCatchingUrls = 0;

constexpr size_t kUrlMaxLength = 200;
constexpr size_t kMailMinLength = 6;
constexpr size_t kMailMaxLength = 100;

// Searched in this order; "https://" comes before "www." so that such an address is caught once.
const char* const kWebPrefixes[] = {"http://", "https://", "ftp://", "www.", "ftp."};

bool IsMailChar(unsigned char c) { return std::isalnum(c) || c == '.' || c == '-' || c == '_'; }
bool EndsWebCandidate(unsigned char c) { return c < 33 || c > 126 || c == ')' || c == '>' || c == ']'; }

std::string Lowered(const char* text) {
  std::string lowered(text);
  // Works byte by byte and keeps the length, so an offset in the copy is valid in the original
  // line. The cast keeps tolower from receiving a negative value.
  for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lowered;
}

// One scan of the line: the state shared by the web and the mail searches.
struct UrlScan {
  const char* line;
  std::string work;  // lower-cased; caught candidates are blanked out
  std::string* first;
  int result = 0;
  bool stop = false;  // the whole scan of the line ends
};

// Takes the candidate [start, end) of the line; false when adding failed (the scan ends).
bool AcceptCandidate(UrlScan& scan, size_t start, size_t end, bool mail) {
  // A known address or a failed add still counts as found. The result becomes 2 only when the
  // caller asked for the first address and that one is mail.
  scan.result = scan.result ? scan.result : 1;
  if (scan.first != nullptr && scan.first->empty()) {
    *scan.first = std::string(scan.line + start, end - start);  // in the line's own case: paths may need it
    if (mail) {
      scan.result = 2;
      MessageBeep(0);
    }
  }
  std::string address(scan.line + start, end - start);
  StripCtrlFSpans(address);
  StripCodes(address, kStripAll);
  if (!address.empty() && FindUrl(address.c_str(), 0) == nullptr && !AddUrl(address.c_str())) return false;
  scan.work.replace(start, end - start, end - start, ' ');
  return true;
}

void ScanWebPrefix(UrlScan& scan, const char* prefix) {
  const size_t prefixLength = std::strlen(prefix);
  size_t from = 0;
  while (!scan.stop) {
    const size_t start = scan.work.find(prefix, from);
    if (start == std::string::npos) return;
    size_t end = start;
    while (end < scan.work.size() && !EndsWebCandidate(static_cast<unsigned char>(scan.work[end]))) end++;
    const size_t length = end - start;
    if (length > kUrlMaxLength || length <= prefixLength + 3 || !AcceptCandidate(scan, start, end, false)) {
      scan.stop = true;
      return;
    }
    from = end;
  }
}

void ScanMail(UrlScan& scan) {
  size_t from = 0;
  while (!scan.stop) {
    const size_t at = scan.work.find('@', from);
    if (at == std::string::npos || at == from) return;
    size_t end = at + 1;
    while (end < scan.work.size() && IsMailChar(static_cast<unsigned char>(scan.work[end]))) end++;
    // The count includes the "@", so the host needs at least three characters here. The next step
    // then drops trailing punctuation: the host text "ab.cd." loses its last dot.
    if (end - at <= 3) return;
    while (end > at + 1 && !std::isalnum(static_cast<unsigned char>(scan.work[end - 1]))) end--;
    // The walk to the left stops at the end of the previous address, so two never overlap.
    size_t start = at;
    while (start > from && IsMailChar(static_cast<unsigned char>(scan.work[start - 1]))) start--;
    if (start == at) return;
    const size_t length = end - start;
    if (length < kMailMinLength || length > kMailMaxLength || !AcceptCandidate(scan, start, end, true)) {
      scan.stop = true;
      return;
    }
    from = end;
  }
}

HWND UrlListBox() { return gUrlListWnd ? GetDlgItem(gUrlListWnd, IDC_LISTBOX) : nullptr; }

std::string ListBoxText(HWND list, int index) {
  const int length = static_cast<int>(SendMessage(list, LB_GETTEXTLEN, index, 0));
  if (length < 0) return {};
  std::string text(length + 1, '\0');
  SendMessage(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The marker of a row: " " + marker + tab + ...
char RowMarker(const std::string& row) { return row.size() > 1 ? row[1] : '\0'; }

void InsertUrlRow(HWND list, const std::string& row) {
  int index = FindUrlInsertPos(row.c_str());
  // Index -1 appends the row. The message returns the row's real index, or a negative value on
  // failure.
  index = static_cast<int>(SendMessage(list, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(row.c_str())));
  if (index >= 0) SendMessage(list, LB_SETITEMDATA, index, gColourListboxText);
}

}  // namespace

int CatchUrls(const char* line, std::string* firstUrl) {
  if (gCatchingUrls || line == nullptr) return 0;
  if (firstUrl != nullptr) firstUrl->clear();
  UrlScan scan{line, Lowered(line), firstUrl};
  // Mail addresses are looked for only in a line that contains "mail", but even when web catching
  // is off.
  const bool mail = gCatchEmails && gPrintUserText && scan.work.find("mail") != std::string::npos;
  if (!gCatchUrls && !mail) return 0;
  gCatchingUrls = 1;
  if (gCatchUrls) {
    for (const char* prefix : kWebPrefixes) {
      if (scan.stop) break;
      ScanWebPrefix(scan, prefix);
    }
  }
  if (mail && !scan.stop) ScanMail(scan);
  gCatchingUrls = 0;
  return scan.result;
}

int AddUrl(const char* address) {
  const std::string entry = std::string("?:") + address + "URL:" + address;
  ListNode* added = ListAdd(gUrlList, entry.c_str(), LIST_APPEND, 0);
  if (added == nullptr) {
    ReportCommandError(gStatusWnd, "URL", nullptr, CE_NO_MEMORY);
    return 0;
  }
  gUrlList = added;
  HWND list = UrlListBox();
  if (list == nullptr) {
    SetToolbarUrlImage(1);
    return 1;
  }
  // Has to match the layout that UrlRow gives. A new entry uses its address as its description
  // too.
  InsertUrlRow(list, std::string(" ?\t") + address + "\tURL:" + address);
  if (IsIconic(gUrlListWnd) || !IsWindowVisible(gUrlListWnd)) {
    SetToolbarUrlImage(1);
    MarkWindowActivity(gUrlListWnd);
  } else if (gUrlListWnd != gActiveChild) {
    SetToolbarUrlImage(1);
  }
  return 1;
}

ListNode* FindUrl(const char* text, int fromTag) {
  for (ListNode* node = gUrlList; node != nullptr; node = node->next) {
    if (node->text == nullptr) continue;
    const char* tag = std::strstr(node->text, "URL:");
    if (tag == nullptr) continue;
    const char* address = fromTag ? tag : tag + 4;
    if (CompareNoCase(address, text) == 0) return node;
    // A text without a scheme finds an address stored with one, but not the other way round.
    const char* scheme = std::strstr(address, "://");
    if (scheme != nullptr && CompareNoCase(scheme + 3, text) == 0) return node;
  }
  return nullptr;
}

int FindUrlInsertPos(const char* row) {
  HWND list = UrlListBox();
  if (list == nullptr) return -1;
  const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  const std::string text(row);
  // Rows marked "?" are not sorted: with gUrlMarkedTop each goes to the very top, else to the end
  // in order of arrival.
  if (RowMarker(text) == '?') return gUrlMarkedTop ? 0 : count;
  for (int index = 0; index < count; index++) {
    const std::string other = ListBoxText(list, index);
    const bool unmarked = RowMarker(other) == '?';
    if (gUrlMarkedTop) {
      // The comparison covers the whole row, so the marker counts before the description. With
      // rows marked ?, ?, A and C, a new row marked B skips the first two, passes A and gets index
      // 3.
      if (!unmarked && CompareNoCase(other.c_str(), row) > 0) return index;
    } else if (unmarked || CompareNoCase(other.c_str(), row) > 0) {
      return index;
    }
  }
  return -1;
}

// The row of an entry: " " + marker + tab + description + tab + "URL:" + address; empty for an entry
// without an address.
std::string UrlRow(const char* entry) {
  const char* tag = std::strstr(entry, "URL:");
  if (tag == nullptr || tag[4] == '\0') return {};
  std::string head(entry, tag - entry);
  // The search starts at 1 so that a marker that is itself a colon is not taken for the separator.
  // "?:NewsURL:x" becomes a blank, "?", a tab, "News", a tab and "URL:x".
  const size_t colon = head.find(':', 1);
  if (colon != std::string::npos) head[colon] = '\t';
  return " " + head + "\t" + tag;
}

int FillUrlWindow(const char* match) {
  HWND list = UrlListBox();
  if (list == nullptr) return 1;
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  ShowWindow(list, SW_HIDE);
  const std::string wanted = Lowered(match ? match : "");
  for (ListNode* node = gUrlList; node != nullptr; node = node->next) {
    // The search covers the entire entry, marker and tag included, and empty text matches every
    // entry.
    if (node->text == nullptr || Lowered(node->text).find(wanted) == std::string::npos) continue;
    const std::string row = UrlRow(node->text);
    if (!row.empty()) InsertUrlRow(list, row);
  }
  SetListHorizontalExtent(gUrlListWnd, IDC_LISTBOX, "\tURL:", 0);
  ShowWindow(list, SW_SHOW);
  InvalidateRect(list, nullptr, TRUE);
  SetUrlWindowTitle();
  return 1;
}

void SetUrlWindowTitle() {
  if (gUrlListWnd == nullptr) return;
  const size_t slash = gUrlFile.find_last_of('/');
  const std::string name = slash == std::string::npos ? gUrlFile : gUrlFile.substr(slash + 1);
  SetWindowText(gUrlListWnd, ("URL List [" + name + "]").c_str());
}

void SaveUrlList(int dropUnmarked) {
  if (dropUnmarked) {
    // Dropped from the list, so that the file holds no empty entries.
    for (ListNode* node = gUrlList; node != nullptr && node->text != nullptr;) {
      // Read before the removal, after which the node can no longer be relied on.
      ListNode* next = node->next;
      if (node->text[0] == '?') gUrlList = ListRemove(gUrlList, node);
      node = next;
    }
  }
  SaveLines(gUrlFile.c_str(), "[urls]", gUrlList);
}

void OpenUrlWindow() {
  SetToolbarUrlImage(0);
  if (gUrlListWnd != nullptr) {
    if (IsIconic(gUrlListWnd) || !IsWindowVisible(gUrlListWnd))
      ShowWindow(gUrlListWnd, SW_RESTORE);
    else
      BringWindowToTop(gUrlListWnd);
    return;
  }
  // FillUrlWindow reaches the list box through gUrlListWnd, so a created window is not enough:
  // that handle must be set too.
  if (CreateWindowOfType("URL List", WT_URL_LIST, 0) == nullptr || gUrlListWnd == nullptr) return;
  FillUrlWindow("");
}

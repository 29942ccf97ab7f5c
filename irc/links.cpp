// Links window: the servers of a LINKS answer shown as a tree under their hubs, and connecting to one.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/colours.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/window.h"
#include "core/winsettings.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/socket.h"
#include "platform/window.h"
#include "script/script.h"

// Turns collected LINKS entries of the form "server,hub,rest" into a tree in the links window, and
// reads its rows back to connect to a server or pick out a field. gCollectedLinks is the shared
// work list: ShowLinksTree chooses a root, and AddLinksBranch shows an entry, removes it and
// recurses into the entries that name it as their hub. Entries that no branch reaches start trees
// of their own until the list is empty. ConnectToLinkedServer and GetLinksField depend on the row
// layout that AddLinksBranch builds.
ListNode* gCollectedLinks = nullptr;

// A chain of hubs deeper than this is shown as further trees, so a hostile answer cannot exhaust the stack.
static constexpr int kLinksMaxDepth = 32;

void FreeLinksList() {
  ListFree(gCollectedLinks);
  gCollectedLinks = nullptr;
}

static int DepthColour(int depth) {
  // Colours repeat every five levels, so depth 5 looks like depth 0 and depth 9 like depth 4.
  switch (depth % 5) {
    case 0: return gColourNormal;
    case 1: return gColourInfo;
    case 2: return gColourInfo2;
    case 3: return gColourCtcp;
    default: return gColourOther;
  }
}

// The server and hub of an entry "server,hub,rest"; false for an entry without a comma.
static bool SplitEntry(const char* text, std::string* server, std::string* hub, std::string* rest) {
  const char* comma = std::strchr(text, ',');
  if (!comma) return false;
  server->assign(text, comma);
  // Only the first two commas split, so later ones stay in rest: "a.net,b.net,2 One, two" leaves
  // "2 One, two".
  const char* second = std::strchr(comma + 1, ',');
  if (second) {
    hub->assign(comma + 1, second);
    *rest = second + 1;
  } else {
    *hub = comma + 1;
    rest->clear();
  }
  return true;
}

void AddLinksBranch(ListNode* entry, int depth, WindowInfo* record) {
  std::string server, hub, rest;
  // A malformed entry is still removed, because the loop in ShowLinksTree runs until the list is
  // empty and would otherwise never end.
  if (!SplitEntry(entry->text, &server, &hub, &rest)) {
    gCollectedLinks = ListRemove(gCollectedLinks, entry);
    return;
  }
  std::string line(static_cast<std::size_t>(depth), '\t');
  if (rest.empty()) {
    line += server;
  } else {
    // The hop count runs up to the first blank: at depth 1, "a.net,b.net,2 Test" becomes a tab and
    // "a.net (2) Test".
    std::size_t blank = rest.find(' ');
    std::string hops = rest.substr(0, blank);
    std::string description = blank == std::string::npos ? std::string() : rest.substr(blank + 1);
    line += server + " (" + hops + ")";
    if (!description.empty()) line += " " + description;
  }
  int colour = DepthColour(depth);
  if (record->listWnd) {
    LRESULT index = SendMessage(record->listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
    if (index >= 0) SendMessage(record->listWnd, LB_SETITEMDATA, static_cast<WPARAM>(index), colour);
  }
  std::string text = line;
  for (char& c : text)
    if (c == '\t') c = ' ';
  gPrintWrap = 0;
  gPrintIndent = 0;
  PrintToWindow(record->hwnd, text, colour);
  // Removed before the search for children, so that a root naming itself as its hub is not found
  // as its own child. The name in server is a copy and stays usable.
  gCollectedLinks = ListRemove(gCollectedLinks, entry);
  if (depth + 1 >= kLinksMaxDepth) return;
  // Each pass searches from the head again, because the recursive call takes entries out of the
  // list and a remembered node could be among them.
  for (;;) {
    ListNode* child = nullptr;
    for (ListNode* node = gCollectedLinks; node; node = node->next) {
      if (!std::strchr(node->text, ',')) break;
      std::string childServer, childHub, childRest;
      SplitEntry(node->text, &childServer, &childHub, &childRest);
      if (MatchWildcard(server.c_str(), childHub.c_str())) {
        child = node;
        break;
      }
    }
    if (!child) return;
    AddLinksBranch(child, depth + 1, record);
  }
}

void ShowLinksTree() {
  if (!gLinksWnd) CreateWindowOfType("Links List", WT_LINKS, 0);
  WindowInfo* record = gLinksWnd ? FindWindowByHandle(gLinksWnd) : nullptr;
  if (!record) {
    // The entries are dropped even when there is no window, so they do not linger into the next
    // answer.
    FreeLinksList();
    return;
  }
  HCURSOR cursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  HWND list = record->listWnd;
  if (list) {
    ShowWindow(list, SW_HIDE);
    EnableWindow(list, FALSE);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
  }
  ListFree(record->rows);
  record->rows = nullptr;
  record->rowCount = 0;
  SetWindowPos(gLinksWnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);

  ListNode* root = nullptr;
  for (ListNode* node = gCollectedLinks; node && !root; node = node->next) {
    std::string server, hub, rest;
    if (SplitEntry(node->text, &server, &hub, &rest) && CompareNoCase(server.c_str(), hub.c_str()) == 0) root = node;
  }
  // When no server is its own hub, the first entry becomes the root. The loop that follows ends
  // because each AddLinksBranch call removes at least the entry it was given.
  if (!root) root = gCollectedLinks;
  if (root) AddLinksBranch(root, 0, record);
  while (gCollectedLinks) AddLinksBranch(gCollectedLinks, 0, record);

  record->scrollPos = 0;
  UpdateScrollRange(record, 0);
  if (gLinksAsList && list) {
    SetListHorizontalExtent(gLinksWnd, IDC_LISTBOX, nullptr, 2);
    EnableWindow(list, TRUE);
    ShowWindow(list, SW_SHOW);
  }
  ActivateWindow(gLinksWnd);
  if (list) SendMessage(list, LB_SETCURSEL, 0, 0);
  SetCursor(cursor);
  FreeLinksList();
  if (!gLinksAsList) LayoutWindowControls(gLinksWnd, 0);
}

// The text between open and close, empty when either is missing.
static std::string Between(const char* line, char open, char close) {
  const char* from = std::strchr(line, open);
  if (!from) return std::string();
  const char* to = std::strchr(from + 1, close);
  if (!to) return std::string();
  return std::string(from + 1, to);
}

static bool StartsWithPositiveNumber(const std::string& text) { return ToInt(text.c_str()) > 0; }

// A server name or address that may go into a command: host characters only, so that a description
// such as "[1.2.3.4|/quit]" never becomes a command of its own.
static bool IsPlainHost(const std::string& text) {
  if (text.empty() || text.size() >= IRC_FIELD_SIZE) return false;
  for (char c : text) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
              c == '_';
    if (!ok) return false;
  }
  return true;
}

static bool IsDottedAddress(const std::string& text) {
  // The character test comes first because inet_addr also takes other notations, such as
  // hexadecimal. INADDR_NONE is also its result for the all-ones broadcast address, which
  // therefore gives false here.
  if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
  return inet_addr(text.c_str()) != INADDR_NONE;
}

static void ServerAddressNotAvailable() {
  PrintSeparated(gStatusWnd, "*** Server address not available", gColourInfo);
}

// Returns 1 once the server command has been run, otherwise 0. A bracketed address is preferred
// over the name, but for an ordinary name it must start with a positive number, so "a.net (2)
// [v1.2] Test" connects to a.net. A name starting with '*' is a mask and cannot be connected to,
// so there a bracketed host name will do as well.
int ConnectToLinkedServer(char* line) {
  if (!line || !line[0]) return 0;
  const char* name = line + std::strspn(line, "\t");
  std::string bracketed = Between(line, '[', ']');
  std::string target;
  if (bracketed.find('.') != std::string::npos && (StartsWithPositiveNumber(bracketed) || name[0] == '*')) {
    target = bracketed;
    if (!IsDottedAddress(target) && !IsPlainHost(target)) {
      ServerAddressNotAvailable();
      return 0;
    }
  } else if (name[0] == '*') {
    ServerAddressNotAvailable();
    return 0;
  } else {
    const char* blank = std::strchr(name, ' ');
    if (!blank) return 0;
    target.assign(name, blank);
    if (!IsPlainHost(target)) {
      ServerAddressNotAvailable();
      return 0;
    }
  }
  std::string command = std::string(1, gCommandChar) + "server " + target;
  RunCommandLine(gStatusWnd, command.c_str(), nullptr, LK_TYPED);
  return 1;
}

// Fields are 0 the name, 1 the bracketed address, 2 the hop count and 3 the description; other
// numbers, a null line or a missing part give an empty string.
std::string GetLinksField(const char* line, int field) {
  if (!line) return std::string();
  switch (field) {
    case 0: {
      // Blanks are skipped as well as tabs, because the printed copy of a row has its tabs turned
      // into blanks.
      const char* name = line + std::strspn(line, "\t ");
      const char* blank = std::strchr(name, ' ');
      if (name[0] == '*' || !blank) return std::string();
      return std::string(name, blank);
    }
    case 1: {
      std::string address = Between(line, '[', ']');
      if (address.empty() || address.find('.') == std::string::npos || !StartsWithPositiveNumber(address))
        return std::string();
      return address;
    }
    case 2: {
      std::string hops = Between(line, '(', ')');
      return !hops.empty() && hops[0] >= '0' && hops[0] <= '9' ? hops : std::string();
    }
    case 3: {
      // The description follows the address if there is one, otherwise the hop count, and keeps
      // its leading blank: "a.net (2) Test" gives " Test".
      const char* after = std::strchr(line, ']');
      if (!after) after = std::strchr(line, ')');
      return after ? std::string(after + 1) : std::string();
    }
    default:
      return std::string();
  }
}

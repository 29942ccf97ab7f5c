// Channel nick lists: the model (a window's nick list) and its view (the list box) kept in one order.
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "core/colours.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/paint.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "irc/nickorder.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/window.h"

int gNickListKeepSelection = 0;

// The line of a removed nick, kept for the insertion that follows it (gNickListKeepSelection).
static LPARAM sKeptItemData = 0;

static int FoldFirst(const char* nick) {
  int c = static_cast<unsigned char>(nick[0]);
  return (c >= 'A' && c <= 'Z') ? c + 32 : c;
}

static std::string NickLine(const char* nick, int bits) {
  std::string line;
  if (bits & NICK_OP)
    line = "@";
  else if (bits & NICK_HALFOP)
    line = "%";
  else if (bits & NICK_VOICE)
    line = "+";
  return line + nick;
}

constexpr int kRowsUnknown = std::numeric_limits<int>::min();  // no item height: nothing is taken as hidden

// The rows below the top one that the window's list box shows.
static int RowsBelowTop(WindowInfo* window) {
  int height = static_cast<int>(SendMessage(window->listWnd, LB_GETITEMHEIGHT, 0, 0));
  if (height <= 0) return kRowsUnknown;
  RECT client;
  GetClientRect(window->listWnd, &client);
  return (client.bottom - client.top) / height - 1;
}

static void ForgetIndexBelow(int top, int rowsBelowTop, int* index) {
  if (*index >= 0 && rowsBelowTop != kRowsUnknown && *index > top + rowsBelowTop) *index = -1;
}

void ForgetHiddenListIndex(WindowInfo* window, int top, int* index) {
  if (!window->listWnd || *index < 0) return;
  ForgetIndexBelow(top, RowsBelowTop(window), index);
}

// The view state kept across one change of the list box.
struct ListView {
  HWND box = nullptr;
  int top = 0;
  int caret = -1;
};

// redrawOff: the list box was told not to redraw in this run of changes and has not been shown since.
static ListView PrepareListBox(WindowInfo* window, bool redrawOff = false) {
  ListView view;
  view.box = window->listWnd;
  if (!view.box) return view;
  // A drag selection in progress would follow the moving lines: end it first.
  if (gAppActive && gActiveChild == window->hwnd && GetFocus() == view.box &&
      (GetKeyState(VK_LBUTTON) < 0 || GetKeyState(VK_RBUTTON) < 0)) {
    POINT cursor;
    GetCursorPos(&cursor);
    ScreenToClient(view.box, &cursor);
    SendMessage(view.box, WM_LBUTTONUP, 0, MAKELPARAM(0, cursor.y));
  }
  view.top = static_cast<int>(SendMessage(view.box, LB_GETTOPINDEX, 0, 0));
  view.caret = static_cast<int>(SendMessage(view.box, LB_GETCARETINDEX, 0, 0));
  if (!redrawOff) SendMessage(view.box, WM_SETREDRAW, FALSE, 0);
  return view;
}

// removed: the line index taken out, inserted: the index put in (-1 for neither). rowsBelowTop: what
// RowsBelowTop gives, when the caller has measured it for a run of changes.
static void FinishListBox(WindowInfo* window, ListView& view, int removed, int inserted, const int* rowsBelowTop = nullptr) {
  if (!view.box) return;
  if (removed >= 0) {
    if (view.top >= removed && view.top > 0) --view.top;
    if (view.caret >= removed && view.caret > 0) --view.caret;
  }
  if (inserted >= 0) {
    if (view.top >= inserted) ++view.top;
    if (view.caret >= inserted) ++view.caret;
  }
  if (view.caret < view.top)
    view.caret = -1;
  else if (rowsBelowTop)
    ForgetIndexBelow(view.top, *rowsBelowTop, &view.caret);
  else
    ForgetHiddenListIndex(window, view.top, &view.caret);
  SendMessage(view.box, LB_SETTOPINDEX, view.top, 0);
  if (view.caret >= 0) SendMessage(view.box, LB_SETCARETINDEX, view.caret, 0);
  ShowListAtFramePace(window);
}

static void RemoveLine(WindowInfo* window, HWND box, int index) {
  if (!box) return;
  if (gNickListKeepSelection) {
    gNickListKeepSelection = SendMessage(box, LB_GETSEL, index, 0) > 0 ? 2 : 3;
    sKeptItemData = SendMessage(box, LB_GETITEMDATA, index, 0);
  }
  SendMessage(box, LB_DELETESTRING, index, 0);
  (void)window;
}

// Where a nick with these bits goes: the node to insert before (null: the end) and its line index.
static ListNode* FindInsertion(ListNode* head, const char* nick, int bits, int* index) {
  ListNode* node = head;
  *index = 0;
  auto step = [&]() {
    node = node->next;
    ++*index;
  };
  auto notLess = [&]() { return CompareNoCase(nick, node->text) >= 0; };
  if (bits & NICK_OP) {
    while (node && (node->value & NICK_OP) && notLess()) step();
  } else if (bits & NICK_HALFOP) {
    while (node && (node->value & NICK_OP)) step();
    while (node && (node->value & NICK_HALFOP) && notLess()) step();
  } else if (bits & NICK_VOICE) {
    while (node && (node->value & NICK_OP)) step();
    while (node && (node->value & NICK_HALFOP)) step();
    while (node && (node->value & NICK_VOICE) && notLess()) step();
  } else {
    while (node && node->value != NICK_ON_CHANNEL) step();
    while (node && node->value == NICK_ON_CHANNEL && notLess()) step();
  }
  return node;
}

// ordered: the window's index stands for its list (NickOrderReady).
static int ChangeBits(WindowInfo* window, const char* nick, ListNode* entry, int position, int bits, bool ordered) {
  ListView view = PrepareListBox(window);
  int removed = -1;
  if (entry) {
    RemoveLine(window, view.box, position);
    if (ordered) RemoveNickOrder(window, entry, position);
    window->nickList = ListRemove(window->nickList, entry);
    removed = position;
  }
  if (ordered && NickGroup(bits) < 0) {
    DropNickOrder(window);
    ordered = false;
  }
  int index = 0;
  ListNode* before = ordered ? FindNickPlace(window, nick, bits, &index) : FindInsertion(window->nickList, nick, bits, &index);
  if (ordered && before) {
    // The two entries the splice writes, asked of the memory while the line is made and shown.
    __builtin_prefetch(before, 1);
    __builtin_prefetch(NickAtLine(window, index - 1), 1);
  }
  ListNode* added = ListAdd(nullptr, nick, LIST_APPEND, bits);
  if (!added) {
    FinishListBox(window, view, removed, -1);
    return 0;
  }
  added->aux2 = FoldFirst(nick);
  std::string line = NickLine(nick, bits);
  int at;
  if (before)
    at = view.box ? static_cast<int>(SendMessage(view.box, LB_INSERTSTRING, index,
                                                 reinterpret_cast<LPARAM>(line.c_str())))
                  : index;
  else
    at = view.box ? static_cast<int>(SendMessage(view.box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str())))
                  : index;
  window->nickList = ListSplice(window->nickList, before, added);
  if (ordered) AddNickOrder(window, added, index);
  if (view.box && at >= 0) {
    if (gNickListKeepSelection) {
      SendMessage(view.box, LB_SETITEMDATA, at, sKeptItemData);
      if (gNickListKeepSelection == 2) SendMessage(view.box, LB_SETSEL, TRUE, at);
    } else {
      SendMessage(view.box, LB_SETITEMDATA, at, gColourListboxText);
    }
  }
  gNickListKeepSelection = 0;
  FinishListBox(window, view, removed, at >= 0 ? at : index);
  return bits;
}

// The nick's entry found by walking the list from the head, and its position.
static ListNode* WalkToEntry(WindowInfo* window, const char* nick, int* position) {
  int first = FoldFirst(nick);
  *position = 0;
  for (ListNode* node = window->nickList; node; node = node->next, ++*position)
    if (node->aux2 == first && CompareNoCase(node->text, nick) == 0) return node;
  return nullptr;
}

// The channel window whose NAMES nicks are held (null: none). They go into the list, its index and the
// list box together, before anything else runs: sorting a read's worth of nicks and merging them in costs
// far less than finding each one's place among 100,000.
static HWND sHeldWindow = nullptr;

bool NamesHeld() { return sHeldWindow != nullptr; }

void ReleaseHeldNames() {
  if (!sHeldWindow) return;
  WindowInfo* window = FindWindowByHandle(sHeldWindow);
  sHeldWindow = nullptr;
  std::vector<ListNode*> nodes;
  std::vector<int> lines;
  while (window && HeldNickCount(window) > 0) {
    int shown = window->listWnd ? static_cast<int>(SendMessage(window->listWnd, LB_GETCOUNT, 0, 0)) : 0;
    ListNode* named = PlaceHeldNicks(window, &nodes, &lines);
    // The list box takes them one by one in the order they came, as each would have gone in alone, so
    // that its top line and caret end where they would have. Nothing else runs meanwhile: its size stays,
    // and it stays told not to redraw until a frame shows it.
    const int rowsBelowTop = window->listWnd ? RowsBelowTop(window) : 0;
    long long shownAt = window->listShownAtMs;
    for (std::size_t k = 0; window->listWnd && k < nodes.size(); ++k) {
      ListView view = PrepareListBox(window, k > 0 && window->listShownAtMs == shownAt);
      shownAt = window->listShownAtMs;
      std::string line = NickLine(nodes[k]->text, nodes[k]->value);
      int index = lines[k];
      LPARAM text = reinterpret_cast<LPARAM>(line.c_str());
      int at = static_cast<int>(index < shown ? SendMessage(view.box, LB_INSERTSTRING, index, text)
                                              : SendMessage(view.box, LB_ADDSTRING, 0, text));
      ++shown;
      if (at >= 0) SendMessage(view.box, LB_SETITEMDATA, at, gColourListboxText);
      FinishListBox(window, view, -1, at >= 0 ? at : index, &rowsBelowTop);
    }
    if (named) {
      // A nick named again changes its entry as it would have at its turn.
      UpdateNickList(named->text, window, 1, named->value);
      ListFree(named);
    }
  }
}

// Whether the nick and window are ones the nick list takes notice of.
static bool NickListTakes(const char* nick, const WindowInfo* window) {
  return nick && nick[0] && std::strlen(nick) < kNickMax && window && window->type == WT_CHANNEL;
}

void HoldNamesNick(WindowInfo* window, const char* nick, int bits) {
  if (!NickListTakes(nick, window)) return;
  if (sHeldWindow && sHeldWindow != window->hwnd) ReleaseHeldNames();
  bool holds = ServerReadMayHoldNames() && window->hwnd && NickGroup(bits) >= 0 && !gNickListKeepSelection &&
               (sHeldWindow || NickOrderReady(window));
  ListNode* node = holds ? ListAdd(nullptr, nick, LIST_APPEND, bits) : nullptr;
  if (!node) {
    UpdateNickList(nick, window, 1, bits);  // after the held nicks, as it came
    return;
  }
  node->aux2 = FoldFirst(nick);
  HoldNickEntry(window, node);
  sHeldWindow = window->hwnd;
}

int UpdateNickList(const char* nick, WindowInfo* window, int op, int arg) {
  ReleaseHeldNames();
  if (!NickListTakes(nick, window)) return 0;
  bool ordered = NickOrderReady(window);
  int position = 0;
  ListNode* entry = ordered ? FindNickEntry(window, nick, &position) : WalkToEntry(window, nick, &position);
  switch (op) {
    case 0: {
      if (!entry) return 0;
      int bits = entry->value;
      ListView view = PrepareListBox(window);
      RemoveLine(window, view.box, position);
      if (ordered) RemoveNickOrder(window, entry, position);
      window->nickList = ListRemove(window->nickList, entry);
      FinishListBox(window, view, position, -1);
      return bits;
    }
    case 1: {
      if (arg == 0) return entry ? entry->value : 0;
      if (arg > 0) {
        if (entry && (entry->value & arg) == arg) return entry->value;
        int bits = (entry ? entry->value : 0) | arg;
        return ChangeBits(window, nick, entry, position, bits, ordered);
      }
      if (!entry) return 0;
      if (!(entry->value & -arg)) return entry->value;
      return ChangeBits(window, nick, entry, position, entry->value & ~(-arg), ordered);
    }
    case 2:
      if (!entry) return 0;
      if (arg == 0) return entry->value;
      return (entry->value & arg) ? arg : 0;
    case 3:
      if (!entry) return 0;
      entry->aux5 = arg;
      return entry->value;
    default:
      return 0;
  }
}

// Tab key completion: nicks of the window's list, evaluated words, and the ring of recent message senders.
#include "core/input.h"

#include "core/window.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "script/script.h"

#include <cstring>
#include <string>

// Completes the word at the caret on Tab, or cycles an input line through "/msg nick " for recent
// senders. TabComplete picks the way: an empty line, a running cycle, a bare "/msg" line or a
// window without a nick list goes to CycleMsgNick; other words are evaluated or looked up in the
// list. RememberMsgNick feeds the senders, oldest first, and a node value of 1 marks the one on
// show. ResetTabCompletion ends both the word and the cycle.
Linklist gMsgNicks = nullptr;
int gTabCycling = 0;
// List index of the last completion; -1 makes the next search start at the top.
int gTabLastIndex = -1;

namespace {

std::string gTabPrefix;  // the word that repeated Tabs complete; empty when none

bool StartsWithFolded(const char* text, const std::string& prefix) {
  // Folds only the letters a to z; other characters must match exactly.
  auto fold = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
  for (size_t i = 0; i < prefix.size(); ++i)
    if (text[i] == '\0' || fold(text[i]) != fold(prefix[i])) return false;
  return true;
}

std::string ReadInput(HWND edit) {
  // One character more than the limit leaves room for the terminator, and the resize then cuts the
  // text to what was copied.
  std::string text(static_cast<size_t>(kInputReadMax) + 1, '\0');
  int n = GetWindowText(edit, text.data(), kInputReadMax + 1);
  text.resize(static_cast<size_t>(n < 0 ? 0 : n));
  return text;
}

void PutTextAndCaret(HWND edit, const std::string& text, int caret) {
  // Redrawing is held while the text is swapped, then the whole field is repainted once.
  SendMessage(edit, WM_SETREDRAW, FALSE, 0);
  SetWindowText(edit, text.c_str());
  SendMessage(edit, WM_SETREDRAW, TRUE, 0);
  SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
  SendMessage(edit, EM_SCROLLCARET, 0, 0);
  InvalidateRect(edit, nullptr, TRUE);
  UpdateWindow(edit);
}

// The first nick of the list after the last completion (then from the top) that begins with the prefix.
bool CompleteFromList(HWND list, std::string* completion) {
  const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  // Pass 0 looks below the last completion, pass 1 from the top. With five entries and index 3 it
  // tries 4, then 0 to 4, so a sole match is found again.
  for (int pass = 0; pass < 2; ++pass) {
    const int skipThrough = gTabLastIndex;
    for (int i = 0; i < count; ++i) {
      if (pass == 0 && i <= skipThrough) continue;
      int length = static_cast<int>(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0));
      if (length <= 0) continue;
      std::string item(static_cast<size_t>(length) + 1, '\0');
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(item.data()));
      item.resize(std::strlen(item.c_str()));
      // Leading channel marks are skipped for the comparison and left out of the result: "@ann"
      // completes to "ann". An entry of marks alone is passed over.
      size_t marks = item.find_first_not_of("@+%");
      if (marks == std::string::npos) continue;
      if (!StartsWithFolded(item.c_str() + marks, gTabPrefix)) continue;
      *completion = item.substr(marks);
      gTabLastIndex = i;
      return true;
    }
    gTabLastIndex = -1;
  }
  return false;
}

}  // namespace

void RememberMsgNick(const char* nick) {
  if (nick == nullptr || nick[0] == '\0') return;
  int mark = 0;
  for (ListNode* n = gMsgNicks; n != nullptr; n = n->next) {
    if (CompareNoCase(n->text, nick) != 0) continue;
    // A known sender moves to the newest end but keeps its mark, so a running cycle does not lose
    // its place.
    mark = n->value;
    gMsgNicks = ListRemove(gMsgNicks, n);
    break;
  }
  while (ListCount(gMsgNicks) >= kMsgNicksMax) gMsgNicks = ListPopFront(gMsgNicks);
  // On failure the list without the new nick stays in use.
  ListNode* head = ListAdd(gMsgNicks, nick, LIST_APPEND, mark);
  if (head != nullptr) gMsgNicks = head;
}

int IsMsgNickLine(const char* text) {
  if (text == nullptr || !StartsWithFolded(text, "/msg ")) return 0;
  const char* p = text + 5;
  while (*p == ' ') ++p;
  if (*p == '\0') return 1;
  // A name beginning with $ or % still has to be evaluated, so such a line goes to word
  // completion. "/msg ann " counts as a bare line, while "/msg ann" and "/msg ann hi" do not.
  if (*p == '$' || *p == '%') return 0;
  while (*p != '\0' && *p != ' ') ++p;
  if (*p != ' ') return 0;
  while (*p == ' ') ++p;
  return *p == '\0' ? 1 : 0;
}

void ResetTabCompletion() {
  gTabPrefix.clear();
  gTabCycling = 0;
  // Without marks the next cycle begins at the newest sender again.
  for (ListNode* n = gMsgNicks; n != nullptr; n = n->next) n->value = 0;
}

void CycleMsgNick(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  if (gMsgNicks == nullptr || record == nullptr || record->inputWnd == nullptr || GetFocus() != record->inputWnd) {
    MessageBeep(0);
    return;
  }
  HWND input = record->inputWnd;
  // Typed text is replaced only when a cycle put it there.
  if (GetWindowTextLength(input) > 0 && !gTabCycling) {
    MessageBeep(0);
    return;
  }
  ListNode* marked = nullptr;
  for (ListNode* n = gMsgNicks; n != nullptr; n = n->next)
    if (n->value == 1) marked = n;
  // The head's prev is the tail of the list. With ann, bob and cat, cat being the newest,
  // successive Tabs show cat, bob, ann and then the empty line.
  ListNode* candidate = gMsgNicks->prev;  // the newest
  if (marked != nullptr) {
    marked->value = 0;
    // The head is the oldest sender. Its prev would lead round to the newest, so the cycle must
    // stop here.
    if (marked == gMsgNicks) {
      // The cycle is over: back to an empty line (the message window keeps its "/msg ").
      std::string rest = record->type == WT_QUERY && record->subType == WST_MESSAGES ? "/msg " : "";
      PutTextAndCaret(input, rest, static_cast<int>(rest.size()));
      // Stays set so that the next Tab starts over even when "/msg " remains in the line.
      gTabCycling = 1;
      return;
    }
    candidate = marked->prev;
  }
  candidate->value = 1;
  std::string line = std::string("/msg ") + candidate->text + " ";
  PutTextAndCaret(input, line, static_cast<int>(line.size()));
  gTabCycling = 1;
}

void TabComplete(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) {
    CycleMsgNick(window);
    return;
  }
  HWND input = record->inputWnd;
  if (input == nullptr || GetFocus() != input) {
    MessageBeep(0);
    return;
  }
  DWORD selStart = 0;
  SendMessage(input, EM_GETSEL, reinterpret_cast<WPARAM>(&selStart), 0);
  int caret = static_cast<int>(selStart);
  if (caret < 0) caret = 0;
  if (GetWindowTextLength(input) == 0 || gTabCycling) {
    CycleMsgNick(window);
    return;
  }
  std::string text = ReadInput(input);
  if (text.empty()) {
    MessageBeep(0);
    return;
  }
  if (IsMsgNickLine(text.c_str())) {
    // Emptied first, because CycleMsgNick refuses a line that has text while no cycle is running.
    SetWindowText(input, "");
    UpdateWindow(input);
    CycleMsgNick(window);
    return;
  }
  const int length = static_cast<int>(text.size());
  if (caret > length) caret = length;
  int end = caret;
  while (end < length && text[static_cast<size_t>(end)] != ' ') ++end;
  int from = caret;
  // A caret just behind a word belongs to it: in "hi an" with the caret at 5, from becomes 4,
  // start 3 and end 5, which gives "an".
  if (from >= length || text[static_cast<size_t>(from)] == ' ') --from;
  if (from < 0 || text[static_cast<size_t>(from)] == ' ') {
    MessageBeep(0);
    return;
  }
  int start = from;
  while (start > 0 && text[static_cast<size_t>(start - 1)] != ' ') --start;
  std::string word = text.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
  if (word.size() > static_cast<size_t>(kTabPrefixMax)) {
    MessageBeep(0);
    return;
  }
  // The typed prefix survives its own completions: after "an" became "ann", the word still begins
  // with "an", so the next Tab moves on to the next match. A word that does not fit starts a new
  // prefix.
  if (gTabPrefix.empty() || !StartsWithFolded(word.c_str(), gTabPrefix)) gTabPrefix = word;
  if (gTabPrefix.empty()) {
    MessageBeep(0);
    return;
  }
  std::string completion;
  const char first = gTabPrefix[0];
  if (first == '#' || first == '$' || first == '%') {
    char value[kEvaluateBufferSize] = {};
    // The buffer begins zeroed and its last byte is not copied over, so the text stays terminated.
    std::strncpy(value, gTabPrefix.c_str(), sizeof value - 1);
    if (!EvaluateText(window, value, 0) || value[0] == '\0') {
      MessageBeep(0);
      return;
    }
    completion = value;
  } else {
    bool hasList = record->listWnd != nullptr &&
                   (record->type == WT_CHANNEL || (record->type == WT_CUSTOM && record->subType == WST_CUSTOM_SIDELIST));
    if (!hasList) {
      CycleMsgNick(window);
      return;
    }
    if (!CompleteFromList(record->listWnd, &completion)) {
      MessageBeep(0);
      return;
    }
  }
  // Only the word between start and end is replaced, and the caret lands right behind the
  // completion.
  std::string result = text.substr(0, static_cast<size_t>(start)) + completion + text.substr(static_cast<size_t>(end));
  PutTextAndCaret(input, result, start + static_cast<int>(completion.size()));
}

// The input line: control-code keys, submitting typed and pasted lines, and the per-window history.
#include "core/input.h"

#include "core/coloursdlg.h"
#include "core/core.h"
#include "core/options.h"
#include "core/paint.h"
#include "core/window.h"
#include "commands/commands.h"
#include "dcc/dcc.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "script/script.h"
#include "ui/ui.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Carries a line from the edit box to the command interpreter and keeps a history for each window.
// SubmitInputLine empties the box, splits the text at line breaks and hands each piece to
// RunSubmittedPiece, which files it in the history, fires the INPUT event and runs it unless
// halted. While a piece runs, gSubmittedLine is set, and that blocks a second submission. History
// browsing marks the line on show with value 1 in its list node, and adding a line clears those
// marks.
char* gSubmittedLine = nullptr;
char* gLastInputLine = nullptr;
int gEnterPressed = 0;
std::time_t gLastInputTime = 0;

namespace {

// Length of text once a multi-byte character cut off at its end is dropped.
size_t WholeCharacters(const char* text, size_t length) {
  // Steps back over at most three continuation bytes to the lead byte, then compares the length it
  // announces with the bytes present. For "a" E2 82, the lead E2 needs 3 but has 2, so 1 is
  // returned and only "a" stays.
  size_t start = length;
  while (start > 0 && (static_cast<unsigned char>(text[start - 1]) & 0xC0) == 0x80 && length - start < 3) --start;
  if (start == 0) return length;
  unsigned char lead = static_cast<unsigned char>(text[start - 1]);
  size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  size_t have = length - start + 1;
  return need > have && lead >= 0xC0 ? start - 1 : length;
}

// The text of an edit control, at most `limit` bytes, never ending inside a character.
std::string ReadEdit(HWND edit, int limit) {
  // The extra byte is for the terminating null, which GetWindowText counts in its limit.
  std::string text(static_cast<size_t>(limit) + 1, '\0');
  int n = GetWindowText(edit, text.data(), limit + 1);
  text.resize(WholeCharacters(text.data(), static_cast<size_t>(n < 0 ? 0 : n)));
  return text;
}

std::string UpToLineBreak(const std::string& text) { return text.substr(0, text.find_first_of("\r\n")); }

// Leaves the caret at the end, where SubmitInputLine requires it in a two-line box, so a recalled
// line can be submitted at once.
void PutText(HWND edit, const char* text) {
  SetWindowText(edit, text);
  int end = GetWindowTextLength(edit);
  SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(end), end);
  SendMessage(edit, EM_SCROLLCARET, 0, 0);
}

// Selects nothing at the position first, so the text is inserted and no characters are
// overwritten.
void Replace(HWND edit, int at, const char* text) {
  SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(at), at);
  SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(text));
}

ListNode* ShownHistoryLine(const WindowInfo* record) {
  for (ListNode* n = record->history; n != nullptr; n = n->next)
    if (n->value == 1) return n;
  return nullptr;
}

// The caller must clear the previous mark first, because ShownHistoryLine returns the first marked
// node it meets.
void ShowHistoryLine(WindowInfo* record, ListNode* node) {
  node->value = 1;
  PutText(record->inputWnd, node->text);
}

void ClearHistoryMarks(WindowInfo* record) {
  for (ListNode* n = record->history; n != nullptr; n = n->next) n->value = 0;
}

// The copy comes from malloc and must be released with free; null when memory runs out.
char* CopyOf(const char* text) {
  size_t n = std::strlen(text);
  auto* copy = static_cast<char*>(std::malloc(n + 1));
  if (copy != nullptr) std::memcpy(copy, text, n + 1);
  return copy;
}

// False for a window without a chat session, so ordinary windows are not held back.
bool ChatNotConnected(HWND window) {
  DccChatSession* chat = FindDccChatByWindow(window);
  return chat != nullptr && chat->state != DCHAT_CONNECTED;
}

// Runs one line of a submission; false when the window went away meanwhile.
bool RunSubmittedPiece(HWND window, WindowInfo* record, const std::string& piece) {
  gSubmittedLine = CopyOf(piece.c_str());
  if (gSubmittedLine == nullptr) return false;
  std::free(gLastInputLine);
  gLastInputLine = CopyOf(gSubmittedLine);
  AddInputHistory(window, gSubmittedLine);
  bool halted = false;
  if (gEventsOn) {
    gEventWindow = window;
    gEventText = gSubmittedLine;
    gHalted = 0;
    // A result of 0 from the event stops the command, but the line is already in the history and
    // in gLastInputLine.
    halted = FireEvent("INPUT", EP_ON) == 0;
    gEventWindow = nullptr;
    gEventText.clear();
  }
  // The event's script may have closed the window, so both handle and record are checked again
  // before use. Ctrl held down passes the line as LK_TEXT instead of LK_TYPED.
  if (!halted && IsWindow(window) && IsWindowRecord(record))
    RunCommandLine(window, gSubmittedLine, nullptr, GetKeyState(VK_CONTROL) < 0 ? LK_TEXT : LK_TYPED);
  std::free(gSubmittedLine);
  gSubmittedLine = nullptr;
  // The record is confirmed before its hwnd is read; the order of these tests matters.
  return IsWindow(window) && IsWindowRecord(record) && record->hwnd == window;
}

}  // namespace

int InsertControlCode(char code) {
  HWND edit = GetFocus();
  char className[21] = {};
  if (edit != nullptr) GetClassName(edit, className, sizeof className);
  // With no focus the class name stays empty, so this test also covers that case.
  if (CompareNoCase(className, "edit") != 0 && CompareNoCase(className, "richedit") != 0) {
    MessageBeep(0);
    return 0;
  }
  int kind = 1;
  // An edit control whose parent has no window record is accepted only while gCodeEditDialogs is
  // above zero.
  if (FindWindowByHandle(GetParent(edit)) == nullptr) {
    if (gCodeEditDialogs <= 0) {
      gCodeEditDialogs = 0;
      return 0;
    }
    kind = 2;
  }
  if (code == kCodeColour && gColourIndexPopup) ShowColourPopup(edit, kind);
  DWORD start = 0, end = 0;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const char text[2] = {code, '\0'};
  const int from = static_cast<int>(start), to = static_cast<int>(end);
  int caret;
  if (from == to) {
    Replace(edit, from, text);
    // With Shift held a pair is inserted, and the caret ends up between the two codes.
    if (GetKeyState(VK_SHIFT) < 0) Replace(edit, from + 1, text);
    caret = from + 1;
  } else if (code != kCodeColour) {
    Replace(edit, from, text);
    // The first insertion moved the end by one. For a selection from 2 to 5, the codes go in at 2
    // and 6 and the caret to 7.
    Replace(edit, to + 1, text);
    caret = to + 2;
  } else {
    // The end goes first so that from stays valid; the caret then lands just after the opening
    // code, before the selected text.
    Replace(edit, to, text);
    Replace(edit, from, text);
    caret = from + 1;
  }
  SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
  SendMessage(edit, EM_SCROLLCARET, 0, 0);
  return 1;
}

int SubmitInputLine(HWND window, int mode) {
  // A line still being run refuses another, since RunSubmittedPiece holds its text in this one
  // global.
  if (gSubmittedLine != nullptr) return 0;
  if (gSelectionWnd != nullptr && gSelectionWnd == window) EndSelection(window);
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) {
    MessageBeep(0);
    return 0;
  }
  HWND input = record->inputWnd;
  if (input == nullptr) return 0;
  if (record->twoLineInput) {
    DWORD end = 0;
    SendMessage(input, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
    // In a two-line box nothing is submitted unless the selection or caret reaches the end of the
    // text.
    if (static_cast<int>(end) < GetWindowTextLength(input)) return 0;
    if (mode == 3) {
      std::string text = ReadEdit(input, kInputTaken);
      if (text.empty()) return 0;
      text += "\r\n";
      PutText(input, text.c_str());
      return 2;
    }
  }
  // Alt+Enter on a one-line box ends here as handled, with the text left alone.
  if (mode >= 2) return 1;
  std::string text = ReadEdit(input, kInputTaken);
  if (text.empty()) {
    SetWindowText(input, "");
    if (mode != 0) MessageBeep(0);
    return 1;
  }
  // Emptied before anything runs, so text that a command puts in the box is not wiped afterwards.
  SetWindowText(input, "");
  UpdateWindow(input);
  if (!record->twoLineInput && gEnterPressed) {
    // The break came from the Enter key, wherever the caret stood: one line.
    std::string joined;
    // Only "\r\n" pairs are dropped: "hel\r\nlo" becomes "hello", while a lone "\r" or "\n" stays
    // and still splits the text below.
    for (size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
        ++i;
        continue;
      }
      joined += text[i];
    }
    text = joined;
    if (text.empty()) {
      MessageBeep(0);
      return 0;
    }
  }
  const std::string first = UpToLineBreak(text);
  // True when nothing, or just one closing "\r\n", follows the first line. A longer paste that
  // starts with "/" or "/!" is therefore run as ordinary lines.
  const bool alone = first.size() == text.size() || text.compare(first.size(), std::string::npos, "\r\n") == 0;
  if (alone && first == "/") {
    RecallOlderInput(window);
    return 1;
  }
  if (alone && first == "/!") {
    if (gLastInputLine == nullptr) {
      MessageBeep(0);
      return 0;
    }
    // The last line is only put back for editing; it runs when submitted again.
    PutText(input, UpToLineBreak(gLastInputLine).c_str());
    return 1;
  }
  for (ListNode* n = gMsgNicks; n != nullptr; n = n->next) n->value = 0;
  gLastInputTime = GetTimeNow();
  if (ChatNotConnected(window)) {
    MessageBeep(0);
    return 0;
  }
  size_t at = 0;
  while (at <= text.size()) {
    size_t stop = text.find_first_of("\r\n", at);
    if (stop == std::string::npos) stop = text.size();
    std::string piece = text.substr(at, stop - at);
    // A "\r\n" pair counts as one break: in "a\r\nb" stop is 1 and the next piece starts at 3.
    // Empty pieces are skipped.
    at = stop < text.size() && text[stop] == '\r' && stop + 1 < text.size() && text[stop + 1] == '\n' ? stop + 2 : stop + 1;
    // On false the record may be gone, so the loop leaves without touching it.
    if (!piece.empty() && !RunSubmittedPiece(window, record, piece)) return 1;
    // A non-empty inputCommand goes into the box and ends the submission; pieces not yet reached
    // are dropped.
    if (!record->inputCommand.empty()) {
      PutText(record->inputWnd, record->inputCommand.c_str());
      return 1;
    }
    if (stop >= text.size()) break;
  }
  return 1;
}

// Keeps the newest line at the tail and each text once. Moving an equal line leaves the count
// unchanged, so only a new text can push out the oldest.
Linklist AddInputHistory(HWND window, const char* text) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return nullptr;
  if (text == nullptr || text[0] == '\0') return record->history;
  ClearHistoryMarks(record);
  for (ListNode* n = record->history; n != nullptr; n = n->next) {
    if (std::strcmp(n->text, text) != 0) continue;
    if (n->next == nullptr) return record->history;  // already the newest
    // Copied first, so the text does not depend on the node once it leaves the list.
    std::string kept = n->text;
    record->history = ListRemove(record->history, n);
    ListNode* head = ListAdd(record->history, kept.c_str(), LIST_APPEND, 0);
    // A null result means the add failed, and the old head is kept.
    if (head != nullptr) record->history = head;
    return record->history;
  }
  if (ListCount(record->history) >= kInputHistoryMax) record->history = ListPopFront(record->history);
  ListNode* head = ListAdd(record->history, text, LIST_APPEND, 0);
  if (head != nullptr) record->history = head;
  return record->history;
}

void SaveTypedInput(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  // A line already on show from the history is not stored again, even if it was edited.
  if (record == nullptr || record->inputWnd == nullptr || ShownHistoryLine(record) != nullptr) return;
  std::string typed = UpToLineBreak(ReadEdit(record->inputWnd, kInputReadMax));
  if (typed.empty()) return;
  AddInputHistory(window, typed.c_str());
  // The head's prev is the tail, the line just added. Marking it makes RecallOlderInput go on to
  // the line before it instead of showing the same text.
  if (record->history != nullptr) record->history->prev->value = 1;
}

void RecallOlderInput(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr || record->inputWnd == nullptr) return;
  if (record->history == nullptr) {
    MessageBeep(0);
    return;
  }
  ListNode* shown = ShownHistoryLine(record);
  if (shown == nullptr) {
    ShowHistoryLine(record, record->history->prev);
    return;
  }
  // The head is tested first because its prev wraps round to the newest line.
  if (shown == record->history || shown->prev->text[0] == '\0') {
    MessageBeep(0);
    return;
  }
  shown->value = 0;
  ShowHistoryLine(record, shown->prev);
}

void RecallNewerInput(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr || record->inputWnd == nullptr) return;
  ListNode* shown = ShownHistoryLine(record);
  // Going past the newest line leaves the history with an empty box.
  if (shown != nullptr && shown->next == nullptr) {
    ClearHistoryMarks(record);
    SetWindowText(record->inputWnd, "");
    return;
  }
  if (shown != nullptr && shown->next->text[0] != '\0') {
    shown->value = 0;
    ShowHistoryLine(record, shown->next);
    return;
  }
  // With no line on show, typed text is filed in the history and the box cleared, so it can be
  // recalled later.
  std::string typed = UpToLineBreak(ReadEdit(record->inputWnd, kInputReadMax));
  if (!typed.empty()) AddInputHistory(window, typed.c_str());
  else MessageBeep(0);
  SetWindowText(record->inputWnd, "");
}

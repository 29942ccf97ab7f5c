// Output commands: lines printed in windows, the separator line, the input line, the clipboard and the
// message-waiting flash of the main window's title.
#include "commands/output.h"

#include "commands/customwin.h"
#include "commands/echo.h"
#include "core/appmsg.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "script/errors.h"
#include "script/texthelpers.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Carries out commands that act on the client's own windows: printing text and separators, filling
// an input line, copying to the clipboard and flashing the title. The handlers that take switches
// step an index past them and past a window name, and what remains is the text. CmdEcho passes its
// layout to the print code through globals, and CmdFlash keeps its title in gFlashPending between
// calls.
constexpr int kPaletteColours = 16;
constexpr int kDefaultIndent = 2;
constexpr int kMaxEchoIndent = 50;
constexpr UINT kFlashMs = 500;
constexpr const char* kFlashTitle = "Wyst ";

CommandResult Fail(const CommandCall& call, int kind) {
  ReportCommandError(nullptr, WordAt(call, 0), nullptr, kind);
  return CR_ERROR;
}

// The search starts after the first character, so the word must not be empty; CmdEcho tests for
// '-' first.
bool HasLetter(const char* word, const char* letters) { return std::strpbrk(word + 1, letters) != nullptr; }

// The window of a =nick word, or null.
HWND ChatWindowOf(const char* word, bool connectedOnly) {
  if (word[0] != '=' || word[1] == '\0') return nullptr;
  DccChatSession* chat = FindChatByNick(word + 1, connectedOnly);
  return chat != nullptr ? chat->window : nullptr;
}

// Decides whether CmdEcho may print in a window; where this is false the text goes to the status
// window instead.
bool TakesEcho(const WindowInfo* record) {
  if (record == nullptr) return false;
  switch (record->type) {
    case WT_STATUS:
    case WT_CHANNEL:
    case WT_QUERY: return true;
    case WT_CUSTOM: return record->subType != WST_CUSTOM_LIST && !IsPictureWindow(record);
    default: return false;
  }
}

}  // namespace

// The event's session is taken first, whatever its state, so connectedOnly filters only the list.
// Sessions without a window are passed over in both places.
DccChatSession* FindChatByNick(const char* nick, bool connectedOnly) {
  if (gEventDccChat != nullptr && gEventDccChat->window != nullptr && EqualsNoCase(gEventDccChat->nick.c_str(), nick))
    return gEventDccChat;
  for (DccChatSession* chat = gDccChats; chat != nullptr; chat = chat->next) {
    if (chat->window == nullptr || !EqualsNoCase(chat->nick.c_str(), nick)) continue;
    if (connectedOnly && chat->state != DCHAT_CONNECTED) continue;
    return chat;
  }
  return nullptr;
}

// The order is fixed: colour, switches, window, text. "/echo 4 -s hi" prints "hi" in colour 4 in
// the status window.
CommandResult CmdEcho(const CommandCall& call) {
  int i = 1;
  if (!HasWord(call, i)) return CR_CONTINUE;
  int colour = gColourNormal;
  if (IsInteger(WordAt(call, i))) {
    // 20 becomes 20 % 16 = 4, while -3 keeps its sign through % and is raised to 0.
    colour = ToInt(WordAt(call, i)) % kPaletteColours;
    if (colour < 0) colour = 0;
    if (!HasWord(call, ++i)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  }
  HWND window = nullptr;
  bool chosen = false, separated = false, ownRows = false, timestamp = false;
  int indent = 0;
  const char* word = WordAt(call, i);
  // A word with none of these letters, such as "-", is kept as text, but "-hello" counts as
  // switches because it has an 'h' and an 'e'.
  if (word[0] == '-' && HasLetter(word, "sadehti")) {
    if (std::strchr(word, 's')) {
      window = gStatusWnd;
      chosen = true;
    } else if (std::strchr(word, 'a')) {
      window = gActiveChild;
      chosen = true;
    } else if (std::strchr(word, 'd')) {
      if (gMessageWnd == nullptr) return CR_CONTINUE;
      window = gMessageWnd;
      chosen = true;
    }
    separated = std::strchr(word, 'e') != nullptr;
    ownRows = std::strchr(word, 'h') != nullptr;
    timestamp = std::strchr(word, 't') != nullptr;
    if (const char* in = std::strchr(word, 'i')) {
      // "-i4" indents by 4, a bare "-i" by 2, and "-i80" is held to 50.
      indent = (in[1] >= '0' && in[1] <= '9') ? ToInt(in + 1) : kDefaultIndent;
      if (indent > kMaxEchoIndent) indent = kMaxEchoIndent;
    }
    if (!HasWord(call, ++i)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  }
  // Without -s, -a or -d the first word may name the window. If it names none, i does not move and
  // the word is printed with the text.
  if (!chosen) {
    word = WordAt(call, i);
    if (HWND chat = ChatWindowOf(word, true)) {
      window = chat;
      chosen = true;
    } else if (WindowInfo* named = word[0] != '=' ? FindWindowByName(word) : nullptr) {
      window = named->hwnd;
      chosen = true;
    }
    if (chosen && !HasWord(call, ++i)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  }
  if (!chosen) window = call.window;
  if (!TakesEcho(window != nullptr ? FindWindowByHandle(window) : nullptr)) window = gStatusWnd;
  call.work1[0] = '\0';
  JoinArgsFrom(i, call.work1, call.words, 0);
  if (separated) PrintSeparator(window, gColourInfo);
  // These globals are set after the first separator and directly before the text, the print they
  // are meant for.
  gPrintWrap = ownRows ? -1 : 0;
  gPrintIndent = indent;
  if (timestamp) gPrintTimestamp = 1;
  PrintToWindow(window, call.work1, colour);
  if (separated) PrintSeparator(window, gColourInfo);
  return CR_CONTINUE;
}

// A window name after -s overrides it, and a name that matches no window ends the command quietly
// without falling back to another window.
CommandResult CmdLinesep(const CommandCall& call) {
  int i = 1;
  HWND window = call.window;
  const char* word = WordAt(call, i);
  if (word[0] == '-') {
    if (std::strchr(word, 's')) window = gStatusWnd;
    word = WordAt(call, ++i);
  }
  if (word[0] != '\0') {
    WindowInfo* named = FindWindowByName(word);
    if (named == nullptr) return CR_CONTINUE;
    window = named->hwnd;
  }
  if (window == nullptr) window = gStatusWnd;
  PrintSeparator(window, gColourInfo);
  return CR_CONTINUE;
}

CommandResult CmdEditbox(const CommandCall& call) {
  int i = 1;
  if (!HasWord(call, i)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  HWND window = nullptr;
  bool append = false, submit = false, chosen = false;
  const char* word = WordAt(call, i);
  if (word[0] == '-') {
    if (std::strchr(word, 'a')) window = gActiveChild;
    else if (std::strchr(word, 's')) window = gStatusWnd;
    chosen = std::strchr(word, 'a') || std::strchr(word, 's');
    append = std::strchr(word, 'p') != nullptr;
    submit = std::strchr(word, 'n') != nullptr;
    ++i;
  }
  if (!chosen) {
    word = WordAt(call, i);
    if (word[0] == '=') {
      if (word[1] == '\0') return Fail(call, CE_INVALID_PARAMS);
      window = ChatWindowOf(word, false);
      if (window == nullptr) {
        ReportCommandError(nullptr, "* /editbox: no such nick", nullptr, CE_TEXT);
        return CR_ERROR;
      }
      ++i;
    } else if (WindowInfo* named = word[0] != '\0' ? FindWindowByName(word) : nullptr) {
      window = named->hwnd;
      ++i;
    }
  }
  // Also catches -a or -s when that window is null, because chosen is set by the letter alone.
  if (window == nullptr) window = call.window != nullptr ? call.window : gStatusWnd;
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr || record->inputWnd == nullptr) return Fail(call, CE_INVALID_WINDOW);
  std::string text = JoinWordsFrom(call, i);
  const size_t lineEnd = text.find_first_of("\r\n");
  if (lineEnd != std::string::npos) {
    submit = true;
    // The text ends at its first line break, which also asks for submission. "hi\r\nthere" is cut
    // at '\n' to "hi\r" and then at '\r' to "hi". The space for -p is added only when there is no
    // line break.
    text.resize(text.find('\n') != std::string::npos ? text.find('\n') : text.size());
    if (text.find('\r') != std::string::npos) text.resize(text.find('\r'));
  } else if (append) {
    text += ' ';
  }
  SetWindowText(record->inputWnd, text.c_str());
  const LPARAM end = static_cast<LPARAM>(text.size());
  // Equal start and end select nothing and put the caret after the text.
  SendMessage(record->inputWnd, EM_SETSEL, static_cast<WPARAM>(end), end);
  SendMessage(record->inputWnd, EM_SCROLLCARET, 0, 0);
  InvalidateRect(record->inputWnd, nullptr, TRUE);
  // Posted rather than sent, so it is handled from the message queue later, when the text is
  // already in the input line.
  if (submit) PostMessage(window, WMU_INPUT_KEY, 13, 0);
  return CR_CONTINUE;
}

CommandResult CmdClipboard(const CommandCall& call) {
  CopyToClipboard(JoinWordsFrom(call, 1).c_str());
  return CR_CONTINUE;
}

CommandResult CmdFlash(const CommandCall& call) {
  int i = 1;
  int mode = 0;
  const char* word = WordAt(call, i);
  if (word[0] == '-') {
    if (std::strchr(word, 'w')) mode = 2;
    else if (std::strchr(word, 'b')) mode = 1;
    ++i;
  }
  // Remembered before the old title is freed, because it tells below whether the timer is already
  // running.
  const bool wasPending = gFlashPending != nullptr;
  if (wasPending) {
    ListFree(gFlashPending);
    gFlashPending = nullptr;
  }
  if (gAppActive == nullptr && HasWord(call, i)) {
    std::string title = kFlashTitle + JoinWordsFrom(call, i);
    gFlashPending = ListAdd(nullptr, title.c_str(), LIST_APPEND, mode);
  }
  // Without a new title, because gAppActive is set or no text was given, the flash is stopped and
  // the normal title put back. A title that replaces a pending one keeps the running timer, so its
  // 500 ms beat is not restarted.
  if (gFlashPending == nullptr) {
    FlashWindow(gMainWnd, FALSE);
    KillTimer(gMainWnd, TIMER_FLASH);
    SetMainTitle();
  } else if (!wasPending) {
    SetTimer(gMainWnd, TIMER_FLASH, kFlashMs, nullptr);
  }
  return CR_CONTINUE;
}

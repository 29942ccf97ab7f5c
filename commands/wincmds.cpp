// Window commands: what they change goes through the window, font, background and bar services of the
// core; their status lines are printed framed in the "Info text" colour when the command shows them.
#include "commands/wincmds.h"

#include "commands/commands.h"
#include "commands/echo.h"
#include "commands/output.h"
#include "core/background.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/fonts.h"
#include "core/linelist.h"
#include "core/log.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "core/winsettings.h"
#include "dcc/dcc.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "script/errors.h"
#include "script/texthelpers.h"
#include "ui/ui.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kFontNameMax = 90;
constexpr size_t kTitlebarTextMax = 250;  // what /titlebar keeps of its words
constexpr size_t kFileWordMax = 256;
// A font size carries its weight: 400 plus the given number, and 300 more for bold. So 12 becomes
// 412, or 712 in bold, and -12 becomes 388.
constexpr int kSizeBase = 400;
constexpr int kBoldExtra = 300;

// Reports under the command's own name, word 0, and returns CR_ERROR so that callers can report
// and leave in one statement.
CommandResult Fail(const CommandCall& call, int kind, const char* detail = nullptr) {
  ReportCommandError(nullptr, WordAt(call, 0), detail, kind);
  return CR_ERROR;
}

// Prints nothing when the command is silenced. A null window falls back to the status window.
void Say(const CommandCall& call, HWND window, const std::string& text) {
  if (!call.show) return;
  PrintSeparated(window != nullptr ? window : gStatusWnd, text, gColourInfo);
}

// True only for a word that begins with "-" and has the letter after it. Case counts, so "-S" is
// not "-s".
bool Has(const char* word, char letter) { return word[0] == '-' && std::strchr(word + 1, letter) != nullptr; }

// GetMenuState returns -1 for an item the menu does not have, so this tells whether a window
// offers the command at all.
bool HasSystemMenuItem(HWND window, UINT id) {
  HMENU menu = GetSystemMenu(window, FALSE);
  return menu != nullptr && GetMenuState(menu, id, MF_BYCOMMAND) != static_cast<UINT>(-1);
}

// The loops of CmdClose skip such windows; without this they would pick the same window again and
// never end.
bool ClosePending(const WindowInfo* record) { return record->closeRequested || record->closing; }

// Closes a window through its system menu; the close path fires CLOSE.
void CloseByMenu(WindowInfo* record) {
  // Set before the message, because SendMessage returns only after the window has handled it. The
  // record may be gone by then and is not touched again.
  record->closeRequested = 1;
  SendMessage(record->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
}

// The defaults clear the text and repaint; repaint is the one member that a switch turns off.
struct ClearSwitches {
  bool list = false, clicks = false, history = false, repaint = true;
};

void ClearOne(WindowInfo* record, const ClearSwitches& s) {
  // Only one thing is cleared per call: click points come before history, and either leaves the
  // window's text alone. The pointers are set to null so that no freed list stays reachable.
  if (s.clicks) {
    ListFree(record->clickPoints);
    record->clickPoints = nullptr;
  } else if (s.history) {
    ListFree(record->history);
    record->history = nullptr;
  } else {
    ClearBuffer(record->hwnd, s.list ? 1 : 0, s.repaint ? 1 : 0);
  }
}

bool NameListed(const CommandCall& call, const std::string& name) {
  // Names start at word 2, behind the switch word. Without any, every window of the chosen kind
  // passes; otherwise a whole name must match, in any case.
  if (!HasWord(call, 2)) return true;
  for (int i = 2; HasWord(call, i); ++i)
    if (EqualsNoCase(WordAt(call, i), name.c_str())) return true;
  return false;
}

// The system's title text of a custom window: its name, a blank and the words, without codes.
std::string CleanTitle(const std::string& name, const std::string& words) {
  std::string title = name + " " + words;
  StripCtrlFSpans(title);
  StripCodes(title, 15);
  return title;
}

}  // namespace

CommandResult CmdClear(const CommandCall& call) {
  ClearSwitches s;
  int i = 1;
  HWND chosen = nullptr;
  bool named = false;
  const char* word = WordAt(call, i);
  if (word[0] == '-') {
    s.list = Has(word, 'l');
    s.clicks = Has(word, 'c');
    s.history = Has(word, 'h');
    s.repaint = !Has(word, 'n');
    // "g" wins over "s" when both are given. A chosen window that is not open ends the command
    // with an error code but no message.
    if (Has(word, 'g') || Has(word, 's')) {
      chosen = Has(word, 'g') ? gFingerWnd : gStatusWnd;
      if (chosen == nullptr || FindWindowByHandle(chosen) == nullptr) return CR_ERROR;
      named = true;
    }
    ++i;
  }
  // A command run without a window, and without "g" or "s", clears all status, channel, query and
  // custom windows. A window name after it is not read in this case.
  if (call.window == nullptr && !named) {
    for (WindowInfo* record = gWindowList; record != nullptr; record = record->next) {
      if (record->hwnd == nullptr) continue;
      const int t = record->type;
      if (t == WT_STATUS || t == WT_CHANNEL || t == WT_QUERY || t == WT_CUSTOM) ClearOne(record, s);
    }
    return CR_CONTINUE;
  }
  WindowInfo* record = FindWindowByHandle(named ? chosen : call.window);
  // The remaining words form one name, which replaces the command's own window. After "g" or "s"
  // they are ignored, and an unknown name ends the command quietly.
  if (!named && HasWord(call, i)) record = FindWindowByName(JoinWordsFrom(call, i));
  if (record == nullptr) return CR_CONTINUE;
  ClearOne(record, s);
  return CR_CONTINUE;
}

// Each letter runs its own pass, so "-cs" closes chats and then sends. The "i" only narrows the
// session passes and closes nothing by itself.
CommandResult CmdClose(const CommandCall& call) {
  const char* word = WordAt(call, 1);
  if (word[0] != '-') return Fail(call, CE_INVALID_PARAMS);
  const bool idleOnly = Has(word, 'i');
  auto closeWindows = [&](auto matches) {
    // Closing a window can change the list while it is being walked, so the walk starts over from
    // the head after each close. It ends because a closed window is either gone or marked as
    // pending.
    for (bool again = true; again;) {
      again = false;
      for (WindowInfo* record = gWindowList; record != nullptr; record = record->next) {
        if (record->hwnd == nullptr || ClosePending(record) || !matches(record) || !NameListed(call, record->name)) continue;
        CloseByMenu(record);
        again = true;
        break;
      }
    }
  };
  if (Has(word, '@')) closeWindows([](const WindowInfo* r) { return r->type == WT_CUSTOM; });
  // The sub type keeps other windows of type WT_QUERY out of this pass.
  if (Has(word, 'm')) closeWindows([](const WindowInfo* r) { return r->type == WT_QUERY && r->subType == WST_QUERY; });
  // Sessions: by the nick, through their window's record.
  auto closeSession = [&](HWND window, const std::string& nick, int state) {
    WindowInfo* record = window != nullptr ? FindWindowByHandle(window) : nullptr;
    // False means that nothing was closed and the caller may go on to the next session. With "i",
    // only sessions in state 0 are closed; those without a window record are always skipped.
    if (record == nullptr || ClosePending(record) || (idleOnly && state != 0) || !NameListed(call, nick)) return false;
    CloseByMenu(record);
    return true;
  };
  const bool chats = Has(word, 'c'), fileservers = Has(word, 'f');
  if (chats || fileservers) {
    // Chats and file servers share one list, so a single loop serves both letters. It restarts
    // after each close, as the window loop does, because the session may have left the list.
    for (bool again = true; again;) {
      again = false;
      for (DccChatSession* chat = gDccChats; chat != nullptr; chat = chat->next) {
        // A file server session needs "f" and any other chat needs "c".
        if (!(chat->fileserver ? fileservers : chats)) continue;
        if (closeSession(chat->window, chat->nick, chat->state)) {
          again = true;
          break;
        }
      }
    }
  }
  if (Has(word, 's')) {
    for (bool again = true; again;) {
      again = false;
      // Returns to the head of the list after each close, so the next pointer of a closed session
      // is never read.
      for (DccSendSession* send = gDccSends; send != nullptr; send = send->next)
        if (closeSession(send->window, send->nick, send->state)) {
          again = true;
          break;
        }
    }
  }
  if (Has(word, 'g')) {
    for (bool again = true; again;) {
      again = false;
      for (DccGetSession* get = gDccGets; get != nullptr; get = get->next)
        if (closeSession(get->window, get->nick, get->state)) {
          again = true;
          break;
        }
    }
  }
  return CR_CONTINUE;
}

CommandResult CmdClosemsg(const CommandCall& call) {
  if (!HasWord(call, 1)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  WindowInfo* record = FindWindowByName(WordAt(call, 1));
  // Unknown names and windows of other types are ignored without an error.
  if (record == nullptr || record->type != WT_QUERY) return CR_CONTINUE;
  record->closeRequested = 1;
  // Posted rather than sent, so the command returns before the window closes. The flag set above
  // already makes /close pass over it.
  PostMessage(record->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  return CR_CONTINUE;
}

CommandResult CmdRenwin(const CommandCall& call) {
  if (!HasWord(call, 1) || !HasWord(call, 2)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  WindowInfo* record = FindWindowByName(WordAt(call, 1));
  if (record == nullptr || record->type != WT_CUSTOM) return Fail(call, CE_INVALID_WINDOW);
  const std::string name = WordAt(call, 2);
  // A custom window's name needs the "@" and at least one character behind it.
  if (name[0] != '@' || name.size() < 2) return Fail(call, CE_INVALID_PARAMS);
  // The search covers windows of all types and runs before any change, so a refused rename leaves
  // name and title as they were.
  if (FindWindowByName(name) != nullptr) return ReportText("* /renwin: window exists");
  std::string title;
  if (HasWord(call, 3)) {
    title = CleanTitle(name.substr(0, kWindowNameMax), JoinWordsFrom(call, 3));
  } else {
    char old[kWindowNameMax + 300] = {};
    GetWindowText(record->hwnd, old, sizeof old);
    // Without new title words, the old title is kept from its first blank on: "@old some notes"
    // renamed to @new becomes "@new some notes". A title without a blank becomes the bare name.
    const char* blank = std::strchr(old, ' ');
    title = name.substr(0, kWindowNameMax) + (blank != nullptr ? blank : "");
  }
  record->name = name.substr(0, kWindowNameMax);
  SetWindowText(record->hwnd, title.c_str());
  if (gSwitchbarOn) PaintSwitchbar(record);
  return CR_CONTINUE;
}

CommandResult CmdTitlebar(const CommandCall& call) {
  const char* first = WordAt(call, 1);
  // An "@" word selects a custom window; anything else is text for the main window's title.
  if (first[0] == '@') {
    WindowInfo* record = FindWindowByName(first);
    if (record == nullptr) return Fail(call, CE_INVALID_WINDOW);
    const std::string title = CleanTitle(record->name, JoinWordsFrom(call, 2));
    char present[kWindowNameMax + 300] = {};
    GetWindowText(record->hwnd, present, sizeof present);
    // The title is set only when it differs, which spares a redraw when a script repeats the same
    // text.
    if (title != present) SetWindowText(record->hwnd, title.c_str());
    return CR_CONTINUE;
  }
  // A leading "-m" is dropped, not shown. Without further words the text is empty, which clears
  // the earlier one.
  std::string text = JoinWordsFrom(call, std::strcmp(first, "-m") == 0 ? 2 : 1);
  if (text.size() > kTitlebarTextMax) text.resize(kTitlebarTextMax);
  gAppTitle = text;
  SetMainTitle();
  return CR_CONTINUE;
}

namespace {

// One window on or off, with its line; false when it has no Timestamp item.
bool TimestampWindow(const CommandCall& call, WindowInfo* record, bool on) {
  // A null record is accepted, so callers can pass a lookup's result straight on.
  if (record == nullptr || !HasSystemMenuItem(record->hwnd, IDM_WIN_TIMESTAMP)) return false;
  SetWindowTimestamp(record->hwnd, on ? 1 : 0);
  Say(call, record->hwnd, "* Timestamp for " + record->name + (on ? " is ON" : " is OFF"));
  return true;
}

}  // namespace

CommandResult CmdTimestamp(const CommandCall& call) {
  const char* word = WordAt(call, 1);
  if (word[0] == '-') {
    char last = 0;
    // Only the last of the three letters decides about "e": "-se on" goes to all windows, while
    // "-es on" goes to the status window alone.
    for (const char* c = word + 1; *c != '\0'; ++c)
      if (*c == 'a' || *c == 's' || *c == 'e') last = *c;
    const char* state = WordAt(call, 2);
    // A missing state, or one that is neither "on" nor "off", ends the command quietly.
    if (state[0] == '\0') return CR_CONTINUE;
    const bool on = EqualsNoCase(state, "on");
    if (!on && !EqualsNoCase(state, "off")) return CR_CONTINUE;
    if (last == 'e') {
      // The result is ignored, so windows without a Timestamp item are skipped and the rest are
      // still switched.
      for (WindowInfo* record = gWindowList; record != nullptr; record = record->next)
        if (record->hwnd != nullptr) TimestampWindow(call, record, on);
      return CR_CONTINUE;
    }
    // An "s" anywhere in the word wins over "a", whatever their order.
    HWND window = Has(word, 's') ? gStatusWnd : call.window;
    return TimestampWindow(call, window ? FindWindowByHandle(window) : nullptr, on) ? CR_CONTINUE : CR_ERROR;
  }
  HWND here = call.window != nullptr ? call.window : gStatusWnd;
  if (!HasWord(call, 1)) {
    Say(call, here, gTimestampAll ? "* Global timestamp is ON" : "* Global timestamp is OFF");
    return CR_CONTINUE;
  }
  const bool on = EqualsNoCase(word, "on"), off = EqualsNoCase(word, "off");
  // A single word is the global switch. If it is neither "on" nor "off", the present state is only
  // reported.
  if (!HasWord(call, 2)) {
    if (on || off) gTimestampAll = on ? 1 : 0;
    Say(call, here, gTimestampAll ? "* Global timestamp is ON" : "* Global timestamp is OFF");
    return CR_CONTINUE;
  }
  const std::string name = JoinWordsFrom(call, 2);
  WindowInfo* record = FindWindowByName(name);
  // An open window is switched directly; a name without an open window goes to the settings file
  // instead.
  if (record != nullptr) {
    if (!on && !off) return CR_CONTINUE;
    return TimestampWindow(call, record, on) ? CR_CONTINUE : CR_ERROR;
  }
  if (on) {
    // A name the settings file cannot hold as a key (an "=" in it) would be reported on and never kept.
    if (!WriteSetting("timestamp", name.c_str(), "on", gSettingsFile.c_str())) return Fail(call, CE_INVALID_PARAMS);
    Say(call, here, "* Timestamp for " + name + " is ON");
  } else if (off) {
    WriteSetting("timestamp", name.c_str(), nullptr, gSettingsFile.c_str());
    Say(call, here, "* Timestamp for " + name + " is OFF");
  }
  return CR_CONTINUE;
}

CommandResult CmdFont(const CommandCall& call) {
  int i = 1;
  if (!HasWord(call, i)) {
    // An event must not open the fonts command on its own, so a call without words is an error
    // there. Elsewhere the menu command is posted and runs after this one returns.
    if (call.fromEvent) return Fail(call, CE_INSUFFICIENT_PARAMS);
    PostMessage(gMainWnd, WM_COMMAND, IDM_FONTS, 0);
    return CR_CONTINUE;
  }
  HWND window = nullptr;
  bool bold = false;
  const char* word = WordAt(call, i);
  // A negative size such as "-12" also begins with "-", so it is ruled out before the word is read
  // as switches.
  if (word[0] == '-' && !IsInteger(word)) {
    // The first match in the order a, s, g wins.
    if (Has(word, 'a')) window = gActiveChild;
    else if (Has(word, 's')) window = gStatusWnd;
    else if (Has(word, 'g')) window = gFingerWnd;
    bool chosen = Has(word, 'a') || Has(word, 's') || Has(word, 'g');
    bold = Has(word, 'b');
    ++i;
    // A window that was asked for but is not open is an error. Without this test the next word
    // would be taken for a window name.
    if (chosen && window == nullptr) return Fail(call, CE_INVALID_PARAMS);
  }
  if (window == nullptr) {
    word = WordAt(call, i);
    // A number here means that no window was named, so the command's own window is used and the
    // number stays in place to be read as the size. Any other word must name a window.
    if (IsInteger(word)) {
      window = call.window;
    } else {
      WindowInfo* named = FindWindowByName(word);
      if (named == nullptr) return Fail(call, CE_INVALID_PARAMS);
      window = named->hwnd;
      ++i;
    }
  }
  WindowInfo* record = window != nullptr ? FindWindowByHandle(window) : nullptr;
  if (record == nullptr) return Fail(call, CE_INVALID_PARAMS);
  // The present size stands when no number is given.
  int size = record->fontSize;
  // Held so that the weights added to it cannot overflow.
  if (IsInteger(WordAt(call, i)))
    size = kSizeBase + ClampedNumber(WordAt(call, i++), -INT_MAX + kSizeBase, INT_MAX - kSizeBase - kBoldExtra);
  if (bold) size += kBoldExtra;
  // All remaining words make up the font name, so a name with blanks needs no quotes. An empty
  // name is refused before anything is changed.
  std::string name = JoinWordsFrom(call, i);
  if (name.size() > kFontNameMax) name.resize(kFontNameMax);
  if (name.empty()) return Fail(call, CE_INVALID_PARAMS);
  SetWindowFont(window, name.c_str(), size);
  return CR_CONTINUE;
}

namespace {

// The style number is the letter's position in the string, from 0 for "c" to 5 for "p", so the
// order of the string must not change. The first letter in that order wins: "-tc" gives 0. Without
// a style letter the result is -1.
int StyleOf(const char* word) {
  static const char kStyles[] = "cfnrtp";
  for (int s = 0; kStyles[s] != '\0'; ++s)
    if (Has(word, kStyles[s])) return s;
  return -1;
}

// The file word at index made a full path; 0 none, -1 unresolvable, 1 done.
int BackgroundFile(const CommandCall& call, int index, std::string& path) {
  // A missing word is kept apart from a bad one, because /background may go without a file when
  // only the style changes.
  if (!HasWord(call, index)) return 0;
  char word[kFileWordMax + 1] = {};
  if (TakeQuotedArg(call.words, index, word, sizeof word, 0) < 0 || !ResolveFileArgument(word, &path)) return -1;
  return 1;
}

}  // namespace

CommandResult CmdBackground(const CommandCall& call) {
  int i = 1;
  if (!HasWord(call, i)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  const char* word = WordAt(call, i);
  const char* switches = word[0] == '-' ? word : "";
  if (word[0] == '-') ++i;
  const int style = StyleOf(switches);
  const bool remove = Has(switches, 'x');
  BarPicture* bar = nullptr;
  WindowInfo* record = nullptr;
  bool chosen = true;
  // One target is taken, the first in this order. The letters l, u and h choose a bar and leave
  // record null; the others choose a window.
  if (Has(switches, 'a')) {
    record = FindWindowByHandle(call.window);
  } else if (Has(switches, 's')) {
    record = gStatusWnd != nullptr ? FindWindowByHandle(gStatusWnd) : nullptr;
  } else if (Has(switches, 'g')) {
    record = gFingerWnd != nullptr ? FindWindowByHandle(gFingerWnd) : nullptr;
  } else if (Has(switches, 'm')) {
    record = gMdiClientInfo;
  } else if (Has(switches, 'd')) {
    record = gMessageWnd != nullptr ? FindWindowByHandle(gMessageWnd) : nullptr;
  } else if (Has(switches, 'l')) {
    bar = &gToolbarPicture;
  } else if (Has(switches, 'u')) {
    bar = &gToolButtonsPicture;
  } else if (Has(switches, 'h')) {
    bar = &gSwitchbarPicture;
  } else {
    chosen = false;
  }
  // A chosen window that is not open fails here rather than letting the next word be read as a
  // window name.
  if (chosen && bar == nullptr && record == nullptr) return Fail(call, CE_INVALID_PARAMS);
  std::string path;
  // Bars take only a picture file or "x"; the style letters have no effect on them.
  if (bar != nullptr) {
    if (remove) {
      ClearBarPicture(bar, 1);
      return CR_CONTINUE;
    }
    const int file = BackgroundFile(call, i, path);
    if (file == 0) return Fail(call, CE_INSUFFICIENT_PARAMS);
    if (file < 0) return Fail(call, CE_INVALID_PARAMS);
    if (!FileExists(path.c_str())) return Fail(call, CE_NO_SUCH_FILE, path.c_str());
    if (!SetBarPicture(bar, path.c_str(), 1)) return ReportText("* /background: unable to load '" + path + "'");
    return CR_CONTINUE;
  }
  if (record == nullptr) {
    word = WordAt(call, i);
    // "=nick" names a chat, which is found through its session and not by a window name.
    if (word[0] == '=') {
      DccChatSession* chat = FindChatByNick(word + 1, false);
      record = chat != nullptr ? FindWindowByHandle(chat->window) : nullptr;
    } else if (word[0] != '\0') {
      // "@mdi" is tested before the name search, so it always means the main window's background
      // area.
      record = EqualsNoCase(word, "@mdi") ? gMdiClientInfo : FindWindowByName(word);
    }
    if (record == nullptr) return Fail(call, CE_INVALID_PARAMS);
    // Only a target given as a word is stepped over; after a target letter, i already points at
    // the file.
    ++i;
  }
  const int t = record->type;
  // The check comes after both ways of choosing a target, so custom windows are refused however
  // they were reached.
  if (record != gMdiClientInfo && t != WT_STATUS && t != WT_CHANNEL && t != WT_QUERY && t != WT_FINGER)
    return Fail(call, CE_INVALID_PARAMS);
  if (remove) {
    RemoveBackgroundPicture(record->hwnd);
    return CR_CONTINUE;
  }
  const int file = BackgroundFile(call, i, path);
  // Without a file, a style letter changes just the style of the present picture. With neither
  // there is nothing to do, which is an error.
  if (file == 0) {
    if (style < 0) return Fail(call, CE_INSUFFICIENT_PARAMS);
    SetBackgroundStyle(record->hwnd, style);
    return CR_CONTINUE;
  }
  if (file < 0) return Fail(call, CE_INVALID_PARAMS);
  if (style >= 0) record->bgStyle = style;
  if (!FileExists(path.c_str())) return Fail(call, CE_NO_SUCH_FILE, path.c_str());
  if (!SetBackgroundPicture(record->hwnd, path.c_str())) return ReportText("* /background: unable to load '" + path + "'");
  // The background area is painted directly and the main window brought up to date with it; other
  // windows are invalidated and repaint themselves at once through UpdateWindow.
  if (record == gMdiClientInfo) {
    PaintPictureWindow(record);
    UpdateWindow(record->hwnd);
    UpdateWindow(gMainWnd);
  } else {
    InvalidateRect(record->hwnd, nullptr, TRUE);
    UpdateWindow(record->hwnd);
  }
  // Saved only after the picture has loaded, so a failed load never reaches the settings.
  SaveBackgroundSetting(record, 1);
  return CR_CONTINUE;
}

CommandResult CmdDqwindow(const CommandCall& call) {
  const char* word = WordAt(call, 1);
  HWND here = call.window != nullptr ? call.window : gStatusWnd;
  // Only "on" and "off" change the setting. They then fall through to the status line, which an
  // empty or unknown word also reaches; the other words return before it.
  if (EqualsNoCase(word, "on") || EqualsNoCase(word, "off")) {
    gUseMessageWindow = EqualsNoCase(word, "on") ? 1 : 0;
  } else if (EqualsNoCase(word, "open") || EqualsNoCase(word, "show")) {
    if (gMessageWnd == nullptr) CreateWindowOfType("Message Window", WT_QUERY, 0);
    // Tested again because creating the window can fail.
    if (gMessageWnd != nullptr) {
      ShowWindow(gMessageWnd, SW_SHOWNORMAL);
      ActivateWindow(gMessageWnd);
    }
    return CR_CONTINUE;
  } else if (EqualsNoCase(word, "close") || EqualsNoCase(word, "hide")) {
    if (gMessageWnd != nullptr) SendMessage(gMessageWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return CR_CONTINUE;
  } else if (EqualsNoCase(word, "min")) {
    if (gMessageWnd != nullptr) SendMessage(gMessageWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return CR_CONTINUE;
  }
  Say(call, here, gUseMessageWindow ? "* Dedicated query window ON" : "* Dedicated query window OFF");
  return CR_CONTINUE;
}

namespace {

// Does nothing unless the main window is in the tray. The icon goes and the flag drops before the
// window is shown. Callers pass false when they show the window themselves right after.
void LeaveTray(bool show) {
  if (!gFrameInTray) return;
  UpdateTrayIcon(TRAY_DELETE);
  gFrameInTray = 0;
  if (show) ShowWindow(gMainWnd, SW_SHOWNOACTIVATE);
}

}  // namespace

CommandResult CmdShowwyst(const CommandCall& call) {
  const char* word = WordAt(call, 1);
  if (word[0] != '-') return CR_CONTINUE;
  static const char kOrder[] = "nxsrt";
  char letter = 0;
  // The order of kOrder decides when several letters are given: "-rx" maximises, because "x"
  // stands before "r".
  for (const char* c = kOrder; *c != '\0' && letter == 0; ++c)
    if (Has(word, *c)) letter = *c;
  switch (letter) {
    case 'n': {
      LeaveTray(true);
      // Never to the tray: the minimise must not be turned into hiding.
      const int toTray = gMinimiseToTray, tray = gTraySupported;
      gMinimiseToTray = 0;
      gTraySupported = 0;
      ShowWindow(gMainWnd, SW_SHOWMINNOACTIVE);
      // ShowWindow has the window handle its messages before it returns, so the user's settings
      // can be put back at once.
      gMinimiseToTray = toTray;
      gTraySupported = tray;
      // Leaves before the activation at the end, so the minimised window does not take the focus.
      return CR_CONTINUE;
    }
    case 'x':
      LeaveTray(false);
      ShowWindow(gMainWnd, SW_MAXIMIZE);
      break;
    case 's':
      LeaveTray(false);
      ShowWindow(gMainWnd, SW_SHOWNOACTIVATE);
      break;
    case 'r':
      LeaveTray(true);
      ShowWindow(gMainWnd, SW_RESTORE);
      break;
    case 't': {
      const int toTray = gMinimiseToTray;
      gMinimiseToTray = 1;
      // The window is hidden only once its tray icon exists. If the tray is unsupported or adding
      // the icon fails, it is minimised instead, since a hidden window without an icon could not
      // be brought back.
      if (gTraySupported && UpdateTrayIcon(TRAY_ADD)) {
        gFrameInTray = 1;
        ShowWindow(gMainWnd, SW_HIDE);
      } else {
        ShowWindow(gMainWnd, SW_SHOWMINNOACTIVE);
      }
      gMinimiseToTray = toTray;
      return CR_CONTINUE;
    }
    default: return CR_CONTINUE;
  }
  // Reached by "x", "s" and "r" only, the letters that leave the window visible and ready for
  // input.
  SetForegroundWindow(gMainWnd);
  SetActiveWindow(gMainWnd);
  SetFocus(gMainWnd);
  return CR_CONTINUE;
}

namespace {

// The sign of letters before any "+" or "-" of a /strip word: "-" at start-up, then the last one given.
char gStripSign = '-';

}  // namespace

CommandResult CmdStrip(const CommandCall& call) {
  // Signs and letters take effect from left to right. With a mask of 8, "+bu-c" sets bits 1 and 2
  // and then clears 8, leaving 3. The sign outlives the call, so "/strip +b" followed by "/strip
  // u" adds underline as well.
  for (const char* c = WordAt(call, 1); *c != '\0'; ++c) {
    int bit = 0;
    switch (*c) {
      case '+':
      case '-': gStripSign = *c; continue;
      case 'b': bit = 1; break;
      case 'u': bit = 2; break;
      case 'r': bit = 4; break;
      case 'c': bit = 8; break;
      // Unknown letters are skipped and leave both mask and sign alone.
      default: continue;
    }
    gStripMask = gStripSign == '+' ? (gStripMask | bit) : (gStripMask & ~bit);
  }
  // Keeps only the four known bits, whatever the mask held before.
  gStripMask &= 15;
  if (!call.show) return CR_CONTINUE;
  std::string state;
  static const char* const kNames[] = {"Bold", "Underline", "Reverse", "Colour"};
  // The position of a name matches its bit: kNames[2], "Reverse", belongs to bit 4.
  for (int k = 0; k < 4; ++k) {
    if (!(gStripMask & (1 << k))) continue;
    if (!state.empty()) state += ", ";
    state += kNames[k];
  }
  Say(call, call.window, state.empty() ? "*** Stripping is OFF" : "*** Stripping: " + state);
  return CR_CONTINUE;
}

CommandResult CmdUrl(const CommandCall& call) {
  const char* word = WordAt(call, 1);
  if (EqualsNoCase(word, "on") || EqualsNoCase(word, "off")) {
    gCatchUrls = EqualsNoCase(word, "on") ? 1 : 0;
    Say(call, call.window, gCatchUrls ? "*** URL Catcher is ON" : "*** URL Catcher is OFF");
    return CR_CONTINUE;
  }
  // Posted, so the command does not wait for the window to close; without a window it does
  // nothing.
  if (EqualsNoCase(word, "hide")) {
    if (gUrlListWnd != nullptr) PostMessage(gUrlListWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
    return CR_CONTINUE;
  }
  // A window that exists is only restored or raised. The "-d" below is not looked at in this case.
  if (gUrlListWnd != nullptr) {
    if (IsIconic(gUrlListWnd) || !IsWindowVisible(gUrlListWnd)) ShowWindow(gUrlListWnd, SW_RESTORE);
    else BringWindowToTop(gUrlListWnd);
    return CR_CONTINUE;
  }
  if (std::strcmp(word, "-d") == 0) {
    for (ListNode* node = gUrlList; node != nullptr;) {
      // The next node is read before the removal, because the node's own link can no longer be
      // used afterwards. ListRemove returns the new head, which matters when the first entry goes.
      ListNode* next = node->next;
      if (node->text[0] == '?') gUrlList = ListRemove(gUrlList, node);
      node = next;
    }
  }
  OpenUrlWindow();
  // Success is judged by the window handle, since OpenUrlWindow's result is not used.
  return gUrlListWnd != nullptr ? CR_CONTINUE : CR_ERROR;
}

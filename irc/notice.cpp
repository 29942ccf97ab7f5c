// Notices: channel and private notices, server and DCC notices, CTCP replies.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "script/script.h"
#include "ui/ui.h"

// Takes a received notice from the server tokens to the windows that show it. OnIrcNotice brings
// the shared gServerTokens into one shape (0 sender, 2 target, 3 text), then hands over by target
// and text: channel, CTCP reply, DCC announcement or private notice. These handlers read the same
// tokens, fire the script events around the display, and print notices through PrintNotice, which
// passes its settings on in globals. The tokens must therefore stay in place until the last window
// is printed.
constexpr int kAddressBookReplyField = 164;

// Prints the notice of the current line, "prefix" and its text, in a window with the message settings;
// framed when the window is the status window.
static void PrintNotice(HWND window, const std::string& prefix, int beep) {
  SetMessagePrintSettings(beep);
  gPrintHighlight = 0;
  gLineWindow = window;
  gLineColour = GetColourByName("Notice text");
  gLineSeparatorBefore = 1;
  gLineSeparatorAfter = 1;
  gServerText[0] = '\0';
  AppendServerText(prefix.c_str());
  gPrintUserText = 1;
  PrintServerTokens(3);
  gPrintUserText = 0;
}

// The active window when notices are shown there: a channel or query window, else null.
static WindowInfo* ActiveNoticeWindow() {
  if (!gNoticesInActive) return nullptr;
  WindowInfo* active = FindWindowByHandle(gActiveChild);
  return active && (active->type == WT_CHANNEL || active->type == WT_QUERY) ? active : nullptr;
}

// Returns 1 when the reply belongs to the address book dialog, so that the caller prints nothing.
// A null text only asks that question and leaves the field alone.
int ShowReplyInAddressBook(const char* text) {
  if (!gAddressBookDlg || !IsAddressBookWhois(gServerTokens[0])) return 0;
  const char* reply = text ? std::strstr(text, "]:") : nullptr;
  // From "[bob TIME reply]: noon", reply points at "]" and reply + 3 at "noon". The test of
  // reply[2] keeps a text that ends in "]:" from being read past its terminator.
  if (reply && reply[2]) SetDlgItemText(gAddressBookDlg, kAddressBookReplyField, reply + 3);
  return 1;
}

void OnCtcpReply() {
  const char* nick = gServerTokens[0];
  // Callers have checked that token 3 begins with \x01, which the + 1 skips.
  std::string text = gServerTokens[3] + 1;
  std::size_t last = text.rfind('\x01');
  if (last != std::string::npos) text.resize(last);
  if (gEventsOn) {
    gHalted = 0;
    // A zero result from the event ends the reply here, unless the address book is waiting for
    // this nick.
    if (!FireEvent("CTCPREPLY", EP_ON) && !ShowReplyInAddressBook(nullptr)) return;
  }
  std::string shown;
  if (text.size() >= 5 && CompareNoCase(text.substr(0, 5).c_str(), "PING ") == 0) {
    shown = std::string("[") + nick + " PING reply]";
    std::string argument = text.substr(5);
    char* end = nullptr;
    long long sent = std::strtoll(argument.c_str(), &end, 10);
    // The digit test turns away the sign and leading blanks that strtoll would accept. Sent 1000
    // and now 1003 gives 3; a sent time ahead of the clock gives 0.
    if (!argument.empty() && argument[0] >= '0' && argument[0] <= '9' && sent > 0) {
      long long elapsed = static_cast<long long>(GetTimeNow()) - sent;
      shown += std::string(": ") + FormatDuration("0", elapsed > 0 ? static_cast<long>(elapsed) : 0, 0);
    } else if (!argument.empty()) {
      shown += ": " + argument;
    }
  } else {
    std::size_t start = text.find_first_not_of(' ');
    if (start == std::string::npos) {
      if (text.empty()) return;
      shown = std::string("[") + nick + " " + text + "]";
    } else {
      std::size_t blank = text.find(' ', start);
      std::string name = text.substr(start, blank == std::string::npos ? std::string::npos : blank - start);
      shown = std::string("[") + nick + " " + name + " reply]";
      if (blank != std::string::npos) {
        std::size_t rest = text.find_first_not_of(' ', blank);
        if (rest != std::string::npos) shown += ": " + text.substr(rest);
      }
    }
  }
  if (ShowReplyInAddressBook(shown.c_str())) return;
  gPrintWrap = 0;
  PrintSeparated(gStatusWnd, shown, gColourCtcp);
}

// NOTICE #channel :text, to the channel's window (and the active window when so set).
static void OnChannelNotice(const char* nick, const char* target) {
  WindowInfo* window = OpenChannelWindow(target);
  if (!window && !std::strchr(target, '.')) return;
  // Runs before the ignore test, so the address of an ignored sender is recorded too.
  if (window && gIalOn && gSenderAddress && UpdateNickList(nick, window, 2, 0)) AddIalEntry(nick, gSenderAddress, 0);
  if (gIgnoreOn && IsSenderIgnored("notice")) return;
  if (gServerTokens[3][0] == '\x01') {
    OnCtcpReply();
    return;
  }
  // A copy of the name, because the window is looked up again by name after the event has run.
  std::string name = window ? window->name : std::string(target);
  PlayEventSound(gNoticeSoundMode, 1);
  if (FirePreDisplay("NOTICE")) {
    std::string prefix = std::string("-") + nick + ":";
    // The marks the notice was aimed at: bits 6 from bob to #chat give "-bob:@+#chat-".
    if (gTargetPrefixBits & 2) prefix += '@';
    if (gTargetPrefixBits & 4) prefix += '+';
    if (gTargetPrefixBits & 8) prefix += '%';
    prefix += name + "-";
    window = OpenChannelWindow(name.c_str());
    HWND own = window ? window->hwnd : gStatusWnd;
    WindowInfo* active = ActiveNoticeWindow();
    if (active) PrintNotice(active->hwnd, prefix, 0);
    if (!active || active->hwnd != own) PrintNotice(own, prefix, 1);
  }
  FireAfter("NOTICE");
}

static void OnDccNotice(const char* nick) {
  const char* text = gServerTokens[3];
  if (CompareNoCase(std::string(text).substr(0, 9).c_str(), "DCC Send ") == 0)
    PlayEventSound(gDccSoundMode, 4);
  else if (CompareNoCase(std::string(text).substr(0, 9).c_str(), "DCC Chat ") == 0)
    PlayEventSound(gMessageSoundMode, 0);
  else
    PlayEventSound(gNoticeSoundMode, 1);
  if (FirePreDisplay("NOTICE")) PrintNotice(gStatusWnd, std::string("-") + nick + "-", 1);
  FireAfter("NOTICE");
}

static void OnPrivateNotice(const char* nick) {
  bool server = std::strchr(nick, '.') != nullptr;
  const char* event = server ? "SNOTICE" : "NOTICE";
  if (gEventsOn) {
    gHalted = 0;
    // When the display is refused, the EP_ON event still fires; gHalted is cleared first so that
    // the halt of one event does not carry into the other.
    if (!FireEvent(event, EP_PRE_DISPLAY)) {
      gHalted = 0;
      FireEvent(event, EP_ON);
      return;
    }
  }
  int beep = 0;
  if (gEventBeeps) {
    // Mode 0 leaves the beep to each PrintNotice; other modes play their sound here, once for
    // however many windows follow.
    if (gNoticeSoundMode == 0)
      beep = 1;
    else
      PlayEventSound(gNoticeSoundMode, 1);
  }
  std::string prefix = std::string("-") + nick + "-";
  // The window already printed in, which each later step skips so that it shows the notice once.
  HWND remembered = nullptr;
  if (WindowInfo* active = ActiveNoticeWindow()) {
    remembered = active->hwnd;
    PrintNotice(remembered, prefix, beep);
  }
  if (server) {
    if (remembered != gStatusWnd) PrintNotice(gStatusWnd, prefix, beep);
    FireAfter("SNOTICE");
    return;
  }
  WindowInfo* active = FindWindowByHandle(gActiveChild);
  // A sender found in the active channel is shown there, and the other channels are not searched.
  if (active && active->type == WT_CHANNEL && UpdateNickList(nick, active, 2, 0)) {
    if (active->hwnd != remembered) PrintNotice(active->hwnd, prefix, beep);
    FireAfter("NOTICE");
    return;
  }
  bool anywhere = false;
  for (WindowInfo* record = gWindowList; record; record = record->next) {
    if (record->type != WT_CHANNEL || !record->hwnd || !UpdateNickList(nick, record, 2, 0)) continue;
    anywhere = true;
    if (record->hwnd != remembered) PrintNotice(record->hwnd, prefix, beep);
  }
  // Reached with no shared channel found: the status window takes the notice, even if an active
  // query has shown it.
  if (!anywhere && remembered != gStatusWnd) PrintNotice(gStatusWnd, prefix, beep);
  FireAfter("NOTICE");
}

// NOTICE target :text
void OnIrcNotice() {
  const char* nick = gServerTokens[0];
  gTargetPrefixBits = 0;
  gLineColour = GetColourByName("Notice text");
  UpdateNotifyPresence(nick, 1);
  // Without a target the text sits in token 2: it moves to 3, our own nick becomes the target, and
  // the null in token 4 ends the list.
  if (gServerTokenCount == 3) {
    gServerTokens[3] = gServerTokens[2];
    gServerTokens[2] = CurrentNick();
    gServerTokens[4] = nullptr;
    gServerTokenCount = 4;
  }
  if (!CleanMessageText()) return;
  StripTargetPrefixes();
  // Read only after StripTargetPrefixes, so that IsChannelName sees the target without its marks.
  const char* target = gServerTokens[2];
  if (!target || !target[0]) return;
  if (IsChannelName(target)) {
    OnChannelNotice(nick, target);
    return;
  }
  if (gIgnoreOn && IsSenderIgnored("notice")) return;
  if (gServerTokens[3][0] == '\x01') {
    OnCtcpReply();
    return;
  }
  if (CompareNoCase(std::string(gServerTokens[3]).substr(0, 4).c_str(), "DCC ") == 0 && !std::strchr(nick, '.')) {
    OnDccNotice(nick);
    return;
  }
  OnPrivateNotice(nick);
}

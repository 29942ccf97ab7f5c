// CTCP requests: actions, VERSION, PING, FINGER, TIME, SOUND and the tag lines of the others.
#include <cstdio>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "commands/sounds.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/input.h"
#include "core/options.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/clock.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "script/script.h"

// The VERSION reply goes out at most once per sender address in this many seconds, and so does the
// WHOIS of a query that an action opens.
constexpr int kVersionReplySeconds = 30;
constexpr int kQueryWhoisSeconds = 30;
constexpr std::size_t kPingArgumentMax = 25;  // an argument this long (closing byte 1 included) is not echoed

// Ignores case. A text shorter than the prefix does not match.
static bool HasPrefix(const char* text, const char* prefix) {
  std::size_t length = std::strlen(prefix);
  return std::strlen(text) >= length && CompareNoCase(std::string(text, length).c_str(), prefix) == 0;
}

static const char* SenderNick() { return gServerTokens[0]; }

// Leaves the tag in gServerText, replacing what was there. A request to an open channel gives
// "[ann:#c PING]"; a private one, or one to a channel without a window, gives "[ann PING]".
void FormatCtcpTag(const char* request) {
  const char* target = gServerTokens[2];
  std::string tag;
  if (target && IsChannelName(target) && FindWindowByName(target))
    tag = std::string("[") + SenderNick() + ":" + target + " " + request + "]";
  else
    tag = std::string("[") + SenderNick() + " " + request + "]";
  gServerText[0] = '\0';
  AppendServerText(tag.c_str());
}

static void PrintCtcpTag(const char* request) {
  FormatCtcpTag(request);
  PrintSeparated(gStatusWnd, gServerText, gColourCtcp);
}

// Replies go out as kind 1, unlike the WHOIS in OpenActionQuery, which uses kind 0 to get past a
// flood hold.
static void SendCtcpReply(const std::string& line) { SendToServer(line.c_str(), 1); }

// ---------------------------------------------------------------------------------------------------
// Actions.

int OpenActionQuery() {
  const char* nick = SenderNick();
  if (gEventsOn) {
    gEventWindow = nullptr;
    gHalted = 0;
    // A script that halts OPEN prevents the query window, but it still gets the ACTION event. The
    // 0 returned tells the caller to print nothing.
    if (!FireEvent("OPEN", EP_ON)) {
      gHalted = 0;
      FireEvent("ACTION", EP_ON);
      return 0;
    }
  }
  if (!MayOpenRemoteQuery()) {  // too many new queries this minute: the action shows in the status window
    gLineWindow = gStatusWnd;
    return 1;
  }
  if (!CreateWindowOfType(nick, WT_QUERY, 0)) return 0;
  // Looked up again by name and checked for its type, because the code below needs the record of a
  // query and not merely a window of that name.
  WindowInfo* query = FindWindowByName(nick);
  if (!query || query->type != WT_QUERY) return 0;
  gLineWindow = query->hwnd;
  SetQueryAddress(query);
  if (gWhoisOnQuery && MayAnswerSender(gWhoisThrottle, kQueryWhoisSeconds)) {
    QueueWhoisTarget(query, nick);
    // The user's own look-up (kind 0), which a flood hold does not keep back; the throttle bounds it.
    SendToServer((std::string("WHOIS ") + nick + "\n").c_str(), 0);
  }
  if (gEventBeeps) {
    if (gMessageSoundMode == 1) {
      StartBeeps(gBeepCount);
    } else if (gMessageSoundMode == 2) {
      char path[kEvaluateBufferSize];
      char scratch[kEvaluateBufferSize];
      const char* file = GetEventSound(0, path);
      if (file) PlaySoundFile(file, scratch, 1);
    }
  }
  return 1;
}

// Picks the window for an action and fires the ACTION event on the way; 0 means print nothing. The
// order is the given window, the message window, a channel target, the active channel, and last a
// new query. The event comes before gLineWindow is set or the message window is opened, so a
// halted action leaves both alone.
int ChooseActionWindow(WindowInfo* window) {
  // With events off the action counts as not halted.
  auto fireAction = [] {
    if (!gEventsOn) return true;
    gHalted = 0;
    return FireEvent("ACTION", EP_ON) != 0;
  };
  if (window) {
    if (!fireAction()) return 0;
    // The script may have closed the window during the event, so the record is checked before it
    // is read. The active window below is looked up again for the same reason.
    if (!IsWindowRecord(window)) return 0;
    gLineWindow = window->hwnd;
    return 1;
  }
  if (gUseMessageWindow) {
    if (!fireAction()) return 0;
    OpenMessageWindow(0);
    return 1;
  }
  // A channel without a window leaves gLineWindow as it was.
  if (IsChannelName(gServerTokens[2])) return fireAction() ? 1 : 0;
  WindowInfo* active = FindWindowByHandle(gActiveChild);
  if (gQueriesInActive && active && active->type == WT_CHANNEL) {
    if (!fireAction()) return 0;
    active = FindWindowByHandle(gActiveChild);
    if (!active) return 0;
    gLineWindow = active->hwnd;
    return 1;
  }
  return OpenActionQuery();
}

// Builds the line and sets the print options for it; out stays empty when the text has no blank.
// "waves" from ann becomes "* ann waves". A private action shown in the active channel becomes
// "*ann* * waves", which sets it apart from the channel's own. The text keeps its leading blank,
// so none is added.
void FormatAction(const char* nick, const char* text, std::string& out) {
  out.clear();
  const char* blank = std::strchr(text, ' ');
  if (!blank) return;
  gPrintWrap = 0;
  gPrintIndent = 2;
  gPrintHighlight = 1;
  gLineColour = gColourAction;
  WindowInfo* active = FindWindowByHandle(gActiveChild);
  const char* target = gServerTokens[2];
  if (gQueriesInActive && !gMessageWnd && !IsChannelName(target) && !FindWindowByName(target) && active &&
      active->type == WT_CHANNEL) {
    gLineWindow = active->hwnd;
    out = std::string("*") + nick + "* *" + blank;
  } else {
    out = std::string("* ") + nick + blank;
  }
  std::size_t end = out.find('\x01');
  if (end != std::string::npos) out.resize(end);
}

static void OnCtcpAction(WindowInfo* window, char* text) {
  char* end = std::strchr(text + 1, '\x01');
  if (end) *end = '\0';
  gServerText[0] = '\0';
  // Byte 1, "ACTION" and the blank make 8 characters, so a text no longer than that carries no
  // action.
  if (std::strlen(text) <= 8) return;
  // Has to come before FormatAction, which may replace the window chosen here.
  if (!ChooseActionWindow(window)) return;
  std::string line;
  FormatAction(SenderNick(), text, line);
  if (line.empty()) return;
  gPrintBeep = 1;
  gPrintTimestamp = 1;
  gPrintUserText = 1;
  PrintSeparated(gLineWindow, line, gLineColour);
  // Reset so that lines printed later are not marked as user text.
  gPrintUserText = 0;
}

// ---------------------------------------------------------------------------------------------------
// Sound requests: the name is a bare file name inside the sound folders.

void HandleCtcpSound(HWND window, const char* nick, const char* text, std::string& out) {
  out.clear();
  const char* blank = std::strchr(text, ' ');
  if (!blank) return;
  const char* start = blank;
  while (*start == ' ') ++start;
  if (!*start) return;
  const char* nameEnd = std::strchr(start, ' ');
  // For "SOUND ding.wav hello" the name is "ding.wav" and the message "hello". Without a message
  // the name may still carry the closing byte 1, which is cut below.
  std::string name = nameEnd ? std::string(start, nameEnd) : std::string(start);
  std::string message;
  if (nameEnd && nameEnd[1]) message = nameEnd + 1;
  std::size_t marker = name.find('\x01');
  if (marker != std::string::npos) name.resize(marker);
  std::string file = BareFileName(name);

  if (gAcceptSounds && !file.empty()) {
    std::string path;
    char scratch[kEvaluateBufferSize];
    if (FindSoundFile(file.c_str(), &path, SLM_LOCAL)) {
      // When requests are ignored during playback, a sound that does not start is passed over
      // silently; otherwise the failure is reported.
      if (gSoundIgnoreWhilePlaying) {
        PlaySoundFile(path.c_str(), scratch, 1);
      } else if (!PlaySoundFile(path.c_str(), scratch, 0)) {
        gPrintWrap = 0;
        PrintToWindow(window, "* Sound request: unable to play '" + file + "'", gColourInfo);
      }
    } else {
      if (gEventsOn) {
        gHalted = 0;
        // A script that halts NOSOUND leaves out empty, so the caller prints no line for the
        // request.
        if (!FireEvent("NOSOUND", EP_ON)) return;
      }
      if (gSoundWarnMissing) {
        gPrintWrap = 0;
        PrintToWindow(window, "* Sound request: can't find '" + file + "'", gColourInfo);
      }
    }
  } else if (gAcceptSounds && gSoundWarnMissing) {
    gPrintWrap = 0;
    PrintToWindow(window, "* Sound request: can't find '" + name + "'", gColourInfo);
  }
  gPrintWrap = 0;
  gPrintIndent = 2;
  gPrintHighlight = 1;
  // With a message, and outside the status window, the request reads like an action: "* ann
  // hello". Otherwise it gets a tag such as "[ann SOUND]", followed by the message if there is
  // one.
  if (window != gStatusWnd && !message.empty()) {
    out = std::string("* ") + nick;
    gLineColour = gColourAction;
  } else {
    out = std::string("[") + nick + " SOUND]";
    gLineColour = gColourCtcp;
  }
  if (!message.empty()) {
    out += " " + message;
    std::size_t end = out.find('\x01');
    if (end != std::string::npos) out.resize(end);
  }
}

static void OnCtcpSound(WindowInfo* window, char* text) {
  char* last = std::strrchr(text, '\x01');
  // Cuts at the last byte 1 unless that is the opening one, which would empty the whole text.
  if (last && last != text) *last = '\0';
  gServerText[0] = '\0';
  // Byte 1, "SOUND" and the blank make 7 characters, so a shorter or equal text names no file.
  if (std::strlen(text) <= 7) return;
  gLineWindow = window ? window->hwnd : gStatusWnd;
  std::string line;
  HandleCtcpSound(gLineWindow, SenderNick(), text, line);
  if (line.empty()) return;
  gPrintUserText = 1;
  PrintSeparated(gLineWindow, line, gLineColour);
  gPrintUserText = 0;
}

// ---------------------------------------------------------------------------------------------------
// Standard queries.

static void OnCtcpPing(const char* text) {
  const char* blank = std::strchr(text, ' ');
  std::string argument = blank ? blank + 1 : "";
  // Echoes an argument that starts with a digit and has at most 24 characters, closing byte
  // included. Others get no reply, though the tag is still printed.
  bool echo = !argument.empty() && argument[0] >= '0' && argument[0] <= '9' && argument.size() < kPingArgumentMax;
  if (echo) {
    std::string line = std::string("NOTICE ") + SenderNick() + " :\x01PING " + argument;
    // The argument normally brings its own closing byte, so one is added just when it is missing.
    line += line.back() == '\x01' ? "\n" : "\x01\n";
    SendCtcpReply(line);
  }
  PrintCtcpTag("PING");
}

static void OnCtcpFinger() {
  long long idle = static_cast<long long>(GetTimeNow()) - gLastInputTime;
  char text[kSettingsTextSize] = "";
  GetPrivateProfileString("text", "finger", "", text, sizeof text, gSettingsFile.c_str());
  // "\x01" and "FINGER" are separate literals because F is a hex digit and would otherwise become
  // part of the escape. The same holds for ACTION and DCC below.
  std::string line = std::string("NOTICE ") + SenderNick() + " :\x01" "FINGER " + gFullName + " (" + gEmail +
                     ") Idle " + std::to_string(idle) + " seconds";
  line += text[0] ? std::string(" (") + text + ")\x01\n" : std::string("\x01\n");
  SendCtcpReply(line);
  PrintCtcpTag("FINGER");
}

static void OnCtcpTime() {
  const char* now = FormatCTime(static_cast<long long>(GetTimeNow()));
  if (now) {
    std::string text = now;
    // The line break is cut off, as it would end the IRC line before the closing byte.
    std::size_t end = text.find('\n');
    if (end != std::string::npos) text.resize(end);
    SendCtcpReply(std::string("NOTICE ") + SenderNick() + " :\x01TIME " + text + "\x01\n");
  }
  PrintCtcpTag("TIME");
}

static void OnCtcpVersion() {
  // The throttle limits the reply alone; the tag is printed for every request.
  if (MayAnswerSender(gReplyThrottle, kVersionReplySeconds))
    SendCtcpReply(std::string("NOTICE ") + SenderNick() + " :\x01VERSION Wyst " + gVersion + "\x01\n");
  PrintCtcpTag("VERSION");
}

// The ctcp event of remote scripts; 0 when a script halted the request.
static int FireCtcpEvent(const char* text) {
  if (!gCtcpsOn) return 1;
  std::string request = text + 1;
  std::size_t last = request.rfind('\x01');
  if (last != std::string::npos) request.resize(last);
  // A request with nothing between its marks counts as halted, so it is neither answered nor
  // printed.
  if (request.empty()) return 0;
  gHalted = 0;
  return FireEvent(request.c_str(), EP_CTCP);
}

// Cuts the text in place into a request word and its arguments: "FOO a b" from ann prints as "[ann
// FOO] a b".
static void OnOtherCtcp(char* text) {
  if (!text[1]) return;
  char* end = std::strchr(text + 1, '\x01');
  if (end) *end = '\0';
  char* blank = std::strchr(text + 1, ' ');
  if (blank) *blank = '\0';
  FormatCtcpTag(text + 1);
  if (blank) {
    AppendServerText(" ");
    AppendServerText(blank + 1);
  }
  // gLineWindow is pointed at the status window for this one line and then put back for the code
  // that runs after.
  HWND window = gLineWindow;
  gLineWindow = gStatusWnd;
  PrintSeparated(gStatusWnd, gServerText, gColourCtcp);
  gLineWindow = window;
}

// Sends a request to its handler. ACTION comes first because it fires its own event in
// ChooseActionWindow; the requests after VERSION run just when no script halts them. The handlers
// may cut the token in place, so its text is not to be relied on afterwards.
void HandleCtcpRequest(WindowInfo* window) {
  char* text = gServerTokens[3];
  if (!text || text[0] != '\x01') return;
  if (HasPrefix(text, "\x01" "ACTION ")) {
    OnCtcpAction(window, text);
    return;
  }
  if (CompareNoCase(text, "\x01VERSION\x01") == 0) {
    // The reply goes out before the event, and the event's result is ignored, so a script can see
    // a VERSION request but not stop the answer.
    OnCtcpVersion();
    FireCtcpEvent(text);
    return;
  }
  if (!FireCtcpEvent(text)) return;
  if (HasPrefix(text, "\x01SOUND ")) {
    OnCtcpSound(window, text);
  } else if (HasPrefix(text, "\x01PING ")) {
    // PING, SOUND and DCC match by prefix because they carry arguments. FINGER and TIME must match
    // whole, so "TIME x" ends up in OnOtherCtcp and gets a tag line without a reply.
    OnCtcpPing(text);
  } else if (CompareNoCase(text, "\x01" "FINGER\x01") == 0) {
    OnCtcpFinger();
  } else if (CompareNoCase(text, "\x01TIME\x01") == 0) {
    OnCtcpTime();
  } else if (HasPrefix(text, "\x01" "DCC CHAT ")) {
    OnDccChatOffer(text);
  } else if (HasPrefix(text, "\x01" "DCC SEND ")) {
    OnDccSendOffer(text);
  } else if (HasPrefix(text, "\x01" "DCC RESUME ")) {
    OnDccResume(text);
  } else if (HasPrefix(text, "\x01" "DCC ACCEPT ")) {
    OnDccAccept(text);
  } else {
    OnOtherCtcp(text);
  }
}

// Server line dispatcher: splits a line into tokens and hands it to its handler.
#include <cstdlib>
#include <cstring>

#include "commands/commands.h"
#include "core/colours.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/irc.h"
#include "irc/handlers.h"
#include "script/script.h"

// Takes one raw server line, cuts it into tokens in place and calls the handler for its numeric or
// command word. The results live in these globals, which the handlers read instead of taking
// arguments, so they describe one line at a time. HandleServerLine resets the print state before
// each split, and the tokens mostly point into the caller's buffer, so they hold only as long as
// that buffer does. The rest are helpers the handlers share: printing, ignore tests, script
// events, sounds and throttling.
char* gServerTokens[SERVER_TOKENS_MAX];
int gServerTokenCount = 0;
// 0 means the line had no trailing part, since slot 0 always holds the first word.
int gTrailingIndex = 0;
char* gSenderAddress = nullptr;
HWND gLineWindow = nullptr;
int gLineColour = 0;
int gLineSeparatorBefore = 0;
int gLineSeparatorAfter = 0;
int gTargetPrefixBits = 0;
char gServerText[SERVER_TEXT_SIZE];

// Words put into the tokens of a rewritten line; the tokens point at writable text.
static char sWordNotice[] = "NOTICE";
// Writable arrays, because the token slots are plain char pointers and cannot take a string
// literal.
static char sWordPong[] = "PONG";

using ServerHandler = void (*)();

struct CommandRow {
  const char* word;
  ServerHandler handler;
};

// Named commands, by word.
static constexpr CommandRow kCommands[] = {
    {"INVITE", OnIrcInvite},    // :nick!user@host INVITE me :#channel
    {"JOIN", OnIrcJoin},        // :nick!user@host JOIN :#channel
    {"KICK", OnIrcKick},        // :nick!user@host KICK #channel victim :reason
    {"KILL", OnIrcKill},        // :killer KILL victim :reason
    {"MODE", OnIrcMode},        // :nick!user@host MODE target modes params...
    {"NICK", OnIrcNick},        // :old!user@host NICK :new
    {"NOTICE", OnIrcNotice},    // :nick!user@host NOTICE target :text
    {"PART", OnIrcPart},        // :nick!user@host PART #channel :reason
    {"PONG", OnIrcPong},        // :server PONG server :text
    {"PRIVMSG", OnIrcPrivmsg},  // :nick!user@host PRIVMSG target :text
    {"QUIT", OnIrcQuit},        // :nick!user@host QUIT :reason
    {"TOPIC", OnIrcTopic},      // :nick!user@host TOPIC #channel :topic
    {"WALLOPS", OnIrcWallops},  // :nick WALLOPS :text
};

static int FoldLetter(int c) { return (c >= 'a' && c <= 'z') ? c - 32 : c; }

// The loop stops at the end of the shorter word; the last comparison is true only if both ended
// together, so "PON" does not match "PONG".
static bool SameWord(const char* a, const char* b) {
  for (; *a && *b; ++a, ++b)
    if (FoldLetter(static_cast<unsigned char>(*a)) != FoldLetter(static_cast<unsigned char>(*b))) return false;
  return *a == *b;
}

char* CurrentNick() { return gAltNickInUse ? gAltNick : gNick; }

void PrintUnknownLine() { PrintServerTokens(0); }

// Text that does not fit is cut without notice; one byte is always kept for the terminator.
void AppendServerText(const char* text) {
  std::size_t used = std::strlen(gServerText);
  std::size_t room = sizeof gServerText - 1 - used;
  std::size_t length = std::strlen(text);
  if (length > room) length = room;
  std::memcpy(gServerText + used, text, length);
  gServerText[used + length] = '\0';
}

// Overwrites blanks in the line with terminators. ":srv PONG a :b c" gives "srv", "PONG", "a" and
// "b c", with a count of 4 and a trailing index of 3. Two blanks in a row give an empty token.
int SplitServerLine(char* line) {
  for (int i = 0; i < SERVER_TOKENS_MAX; ++i) gServerTokens[i] = nullptr;
  gTrailingIndex = 0;
  char* token = line;
  // The colon is skipped without a trace, so a caller that needs to know about a prefix must look
  // before the split.
  if (*token == ':') ++token;
  int count = 0;
  gServerTokens[count++] = token;
  // The last slot stays null; when the array is full, the last token keeps the rest of the line.
  while (count < SERVER_TOKENS_MAX - 1) {
    char* blank = std::strchr(token, ' ');
    if (!blank) break;
    *blank = '\0';
    token = blank + 1;
    if (*token == ':') {
      gServerTokens[count] = token + 1;
      gTrailingIndex = count++;
      break;
    }
    gServerTokens[count++] = token;
  }
  gServerTokenCount = count;
  return count;
}

// A line without a prefix made into one from the server: NOTICE AUTH :text, PONG server :text.
static void RewriteAsFromServer(char* word, char* target) {
  // The text must be fetched before the slots are overwritten. "NOTICE AUTH :hi" has its text in
  // slot 2, which is about to take the target; afterwards the slots hold server name, NOTICE, own
  // nick and "hi".
  char* text = gTrailingIndex ? gServerTokens[gTrailingIndex] : gServerTokens[3];
  gServerTokens[3] = text;
  gServerTokens[4] = nullptr;
  gServerTokens[2] = target;
  gServerTokens[1] = word;
  gServerTokens[0] = gServerName;
  gServerTokenCount = text ? 4 : 3;
  if (gTrailingIndex) gTrailingIndex = 3;
}

// Handlers change these settings freely and do not put them back, so without this reset one line's
// colour, window or halt would carry over to the next.
static void ResetLineState() {
  gPrintWrap = kDefaultPrintWrap;
  gPrintIndent = 0;
  gPrintBeep = 0;
  gPrintHighlight = 0;
  gPrintTimestamp = 0;
  gServerText[0] = '\0';
  gTargetPrefixBits = 0;
  gHalted = 0;
  gLineColour = gColourNormal;
  gLineWindow = gStatusWnd;
  gLineSeparatorBefore = 0;
  gLineSeparatorAfter = 0;
  gSenderAddress = nullptr;
}

// Gives 0 for a word that does not start with a digit, which the caller takes as a named command.
// Digits past the ninth are ignored, so the int cannot overflow.
static int ReadNumeric(const char* word) {
  int number = 0;
  int digits = 0;
  for (; *word >= '0' && *word <= '9'; ++word)
    if (++digits <= 9) number = number * 10 + (*word - '0');
  return number;
}

void HandleServerLine(char* line) {
  // Logged before the split, which would cut the line at its first blank.
  if (gDebugOn) WriteDebugLine(line);
  ResetLineState();
  bool prefixed = line[0] == ':';
  SplitServerLine(line);
  // Held NAMES nicks go in before any other line is handled.
  if (NamesHeld() && !(prefixed && gServerTokens[1] && ReadNumeric(gServerTokens[1]) == 353)) ReleaseHeldNames();

  if (!prefixed) {
    char* word = gServerTokens[0];
    // ERROR and PING are handled in their prefixless form, so for them slot 0 is the command and
    // the parameters start at slot 1.
    if (SameWord(word, "ERROR")) {
      OnIrcError();
      return;
    }
    if (SameWord(word, "PING")) {
      OnIrcPing();
      return;
    }
    if (SameWord(word, "NOTICE")) {
      RewriteAsFromServer(sWordNotice, CurrentNick());
    } else if (SameWord(word, "PONG")) {
      RewriteAsFromServer(sWordPong, gServerTokens[1]);
    }
  }
  if (!gServerTokens[1]) return;

  // In a rewritten line slot 0 is the global server name itself, not part of the line, so it is
  // left out of the cut below. For "nick!user@host" the cut leaves "nick" in slot 0 and
  // "user@host" as the sender address.
  char* bang = gServerTokens[0] == gServerName ? nullptr : std::strchr(gServerTokens[0], '!');
  if (bang) {
    *bang = '\0';
    gSenderAddress = bang + 1;
  }

  int number = ReadNumeric(gServerTokens[1]);
  if (number >= 1) {
    HandleNumericReply(number, gTrailingIndex);
    return;
  }
  // Comparing the first letter spares the full comparison for most rows; the table words must
  // therefore be in capitals.
  int first = FoldLetter(static_cast<unsigned char>(gServerTokens[1][0]));
  for (const CommandRow& row : kCommands) {
    if (row.word[0] == first && SameWord(row.word, gServerTokens[1])) {
      row.handler();
      return;
    }
  }
  PrintUnknownLine();
}

// Appends the tokens to whatever a handler has already put into the server text, then prints the
// whole. An index outside the tokens adds nothing, so only the prepared text is printed. Printing
// of tokens stops at the first empty one.
void PrintServerTokens(int from) {
  if (from >= 0 && from < gServerTokenCount) {
    for (int i = from; i < gServerTokenCount && gServerTokens[i] && gServerTokens[i][0]; ++i) {
      if (gServerText[0]) AppendServerText(" ");
      AppendServerText(gServerTokens[i]);
    }
  }
  if (!gServerText[0]) return;
  // Separators belong to the status window only; any other window gets the bare line.
  if (gLineWindow != gStatusWnd) {
    PrintToWindow(gLineWindow, gServerText, gLineColour);
    return;
  }
  if (gLineSeparatorBefore) PrintSeparator(gStatusWnd, gColourInfo);
  if (gServerTokens[1] && SameWord(gServerTokens[1], "NOTICE")) gLineSeparatorAfter = 1;
  PrintToWindow(gStatusWnd, gServerText, gLineColour);
  if (gLineSeparatorAfter) PrintSeparator(gStatusWnd, gColourInfo);
}

// Puts nick and address back together as nick!user@host, as the split had cut them apart, and
// lowers the ASCII capitals before the lookup. A line without a sender address is never ignored.
int IsSenderIgnored(const char* kind) {
  if (!gSenderAddress) return 0;
  char address[SERVER_TEXT_SIZE];
  std::size_t nick = std::strlen(gServerTokens[0]);
  std::size_t rest = std::strlen(gSenderAddress);
  if (nick + 1 + rest >= sizeof address) rest = sizeof address - 2 - nick;
  std::memcpy(address, gServerTokens[0], nick);
  address[nick] = '!';
  std::memcpy(address + nick + 1, gSenderAddress, rest);
  address[nick + 1 + rest] = '\0';
  for (char* p = address; *p; ++p)
    if (*p >= 'A' && *p <= 'Z') *p = static_cast<char>(*p + 32);
  return FindIgnore(address, kind) ? 1 : 0;
}

// Returns the prefix character itself, so callers can use it as a yes or no or see which kind it
// is. A missing name gives 0.
int IsChannelName(const char* name) {
  if (!name) return 0;
  return (*name == '#' || *name == '&' || *name == '+') ? *name : 0;
}

// ---------------------------------------------------------------------------------------------------
// What the handlers share.

int FirePreDisplay(const char* name) {
  // With events off the answer is 1 without any script being run.
  if (!gEventsOn) return 1;
  // Cleared so that a halt left by an earlier event on the same line does not count for this one.
  gHalted = 0;
  return FireEvent(name, EP_PRE_DISPLAY);
}

void FireAfter(const char* name) {
  if (!gEventsOn) return;
  gHalted = 0;
  FireEvent(name, EP_ON);
}

// Null unless the name belongs to a channel record that also has a window, so callers need no
// further test before printing.
WindowInfo* OpenChannelWindow(const char* name) {
  WindowInfo* record = FindWindowByName(name);
  return record && record->type == WT_CHANNEL && record->hwnd ? record : nullptr;
}

// Changes the text in place. A sender on the ignore list for codes loses every kind of code; for
// others the user's strip mask decides.
void CleanRemoteText(char* text) {
  if (!text) return;
  StripCtrlFSpans(text);
  if (gIgnoreOn && IsSenderIgnored("codes"))
    StripCodes(text, kStripAll);
  else
    StripCodes(text, gStripMask);
}

void PlayEventSound(int mode, int index) {
  if (!gEventBeeps) return;
  if (mode == 1) {
    StartBeeps(gBeepCount);
  } else if (mode == 2) {
    char path[kEvaluateBufferSize];
    char scratch[kEvaluateBufferSize];
    const char* file = GetEventSound(index, path);
    if (file) PlaySoundFile(file, scratch, 0);
  }
}

void SetMessagePrintSettings(int beep) {
  gPrintWrap = 0;
  gPrintIndent = 2;
  gPrintTimestamp = 1;
  gPrintBeep = beep;
  gPrintHighlight = 1;
}

// Compares with the nick in use at the moment, which may be the alternative one.
int IsOwnNick(const char* nick) { return nick && CompareNoCase(nick, CurrentNick()) == 0; }

// Throttles by user@host where there is one, so a change of nick alone does not start a new count;
// otherwise slot 0 is the key.
int MayAnswerSender(ListNode*& throttle, int seconds) {
  const char* address = gSenderAddress ? gSenderAddress : gServerTokens[0];
  return CheckThrottle(throttle, address ? address : "", seconds) == 0;
}

void FreeSessionLists() {
  ClearIal();
  // Loops over the addresses of the globals so that each can be set to null after freeing; a later
  // use then finds an empty list instead of freed nodes.
  for (ListNode** list : {&gWhoisTargets, &gWhoMasks, &gModeChanges}) {
    ListFree(*list);
    *list = nullptr;
  }
}

// Channel and user modes: the MODE walk with the server's mode classes, the caption's mode text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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
#include "platform/window.h"

// Applies MODE lines to the channel's mode text, key, limit and nick statuses, or to the user's
// own modes in gUserModes. ReadServerFeatures replaces the default letter sets, on which
// WalkChannelModes relies to pair letters with parameters. OnIrcMode runs the walk, rebuilds the
// caption, sends the queued lines, then fires events and prints. gModeChanges holds the nick and
// ban changes of one MODE line while its events run. OnIrcJoinModes turns a joiner's status into
// such a line and sends it down the same path.
ListNode* gModeChanges = nullptr;
std::string gChanModesList = "beI";
std::string gChanModesAlways = "k";
std::string gChanModesOnSet = "l";
// The two prefix strings are parallel: the mode letter at one position belongs to the character at
// the same position in the other.
std::string gPrefixModes = "ohv";
std::string gPrefixChars = "@%+";

// The closing bracket is added after this cut, so a mode text has at most 99 characters.
constexpr std::size_t kModeTextCut = 98;
// Simple modes shown in the caption, in this order.
static constexpr const char kShownModes[] = "spmtinaqrRc";

void ResetServerFeatures() {
  // These values repeat the initial ones above and must change together with them, or a reset
  // would give other sets than a fresh start.
  gChanModesList = "beI";
  gChanModesAlways = "k";
  gChanModesOnSet = "l";
  gPrefixModes = "ohv";
  gPrefixChars = "@%+";
}

static bool Has(const std::string& set, char letter) { return letter && set.find(letter) != std::string::npos; }

// :server 005 nick KEY=VALUE ... :are supported by this server
void ReadServerFeatures() {
  // The walk stops before the trailing text, whose words are not features; a trailing index of 0
  // means there is none.
  int last = gTrailingIndex ? gTrailingIndex : gServerTokenCount;
  for (int i = 3; i < last && gServerTokens[i]; ++i) {
    const char* word = gServerTokens[i];
    if (std::strncmp(word, "CHANMODES=", 10) == 0) {
      // "CHANMODES=beI,k,l,imnpst" fills the classes with "beI", "k", "l" and "imnpst". The last
      // class takes no parameter and is not stored; a fourth comma ends the reading.
      std::string classes[4];
      int index = 0;
      for (const char* c = word + 10; *c && index < 4; ++c) {
        if (*c == ',')
          ++index;
        else if (static_cast<unsigned char>(*c) > ' ')
          classes[index] += *c;
      }
      gChanModesList = classes[0];
      gChanModesAlways = classes[1];
      gChanModesOnSet = classes[2];
    } else if (std::strncmp(word, "PREFIX=(", 8) == 0) {
      const char* close = std::strchr(word + 8, ')');
      if (!close) continue;
      std::string modes(word + 8, close);
      std::string chars(close + 1);
      // Sets of unequal length would break the pairing by position, so the previous pair is kept.
      // "PREFIX=(ohv)@%+" passes with three on each side.
      if (modes.size() != chars.size()) continue;
      gPrefixModes = modes;
      gPrefixChars = chars;
    }
  }
}

// ---------------------------------------------------------------------------------------------------
// The caption.

void FormatChannelModes(WindowInfo* window, const char* letters) {
  // Going through kShownModes gives a fixed order and drops duplicates and unlisted letters.
  // Letters "[+ntlk" with limit 50 and key "abc" give "[+tnlk 50 abc]".
  std::string text = "[+";
  for (const char* c = kShownModes; *c; ++c)
    if (std::strchr(letters, *c)) text += *c;
  // An 'l' without a nonzero limit is not shown. The stored limit and key are cleared when their
  // letter is not in force, so they do not outlive the mode.
  bool limit = std::strchr(letters, 'l') && window->limit;
  if (limit)
    text += 'l';
  else
    window->limit = 0;
  bool key = std::strchr(letters, 'k') != nullptr;
  if (key)
    text += 'k';
  else
    window->key.clear();
  if (limit) text += " " + std::to_string(window->limit);
  if (key && !window->key.empty()) text += " " + window->key;
  if (text.size() > kModeTextCut) text.resize(kModeTextCut);
  window->modes = text + "]";
}

void SetChannelTitle(WindowInfo* window) {
  if (!window || !window->hwnd) return;
  std::string caption = window->name;
  // "[+]" has three characters and means no modes, so only longer texts go into the caption.
  if (window->modes.size() > 3) caption += " " + window->modes;
  if (!window->topic.empty()) {
    // Codes are stripped from a copy; the window's topic keeps them.
    std::string topic = window->topic;
    StripCodes(topic, kStripAll);
    if (!topic.empty()) caption += ": " + topic;
  }
  SetWindowText(window->hwnd, caption.c_str());
}

// ---------------------------------------------------------------------------------------------------
// MODE target modes params...

static void AddModeChange(const char* text, int kind) {
  if (!gEventsOn) return;
  ListNode* head = ListAdd(gModeChanges, text, LIST_APPEND, kind);
  if (head) gModeChanges = head;
}

// The letters of a window's mode text, without its limit and key ("[+" stays and is passed over).
static std::string CurrentModeLetters(WindowInfo* window) {
  if (window->modes.size() <= 3) return std::string();
  // Cutting at the first blank keeps letters in the limit or key from being read as modes: "[+tnk
  // nt]" gives "[+tnk". Without a blank the closing bracket stays, and FormatChannelModes ignores
  // it.
  return window->modes.substr(0, window->modes.find(' '));
}

// Walks a channel's mode string; 1 when its simple modes changed. changes: nick or ban changes made.
// Lines to send that the walk asked for; sent once the walk is over, since a send that fails closes the
// channel windows.
static int WalkChannelModes(WindowInfo* window, std::string& letters, int* changes, std::vector<std::string>& sends) {
  const char* modes = gServerTokenCount > 3 ? gServerTokens[3] : nullptr;
  if (!modes) return 0;
  int next = 4;
  // Hands out the parameters in order, one per letter that has one. A letter that skips its
  // parameter would shift those of all letters after it.
  auto take = [&]() -> const char* {
    if (next >= gServerTokenCount || !gServerTokens[next]) return nullptr;
    return gServerTokens[next++];
  };
  // Until a '+' or '-' has been seen the sign is 0, and letters change no state.
  int sign = 0;
  int simpleChanged = 0;
  bool requeried = false;
  const std::string name = window->name;
  for (const char* c = modes; *c; ++c) {
    char letter = *c;
    if (letter == '+' || letter == '-') {
      sign = letter == '+' ? 1 : -1;
      continue;
    }
    // Prefix modes without a bit here still use up their nick. If 'q' is a prefix mode, "+qo alice
    // bob" gives alice to q and bob to o.
    if (Has(gPrefixModes, letter) || letter == 'o' || letter == 'v' || letter == 'h') {
      const char* nick = take();
      if (!nick) break;
      int bit = letter == 'o' ? NICK_OP : letter == 'v' ? NICK_VOICE : letter == 'h' ? NICK_HALFOP : 0;
      if (!bit || !sign || !UpdateNickList(nick, window, 2, 0)) continue;
      // The status change removes the nick's line and inserts it at its new place; the flag
      // carries its selection and item data across. It is reset afterwards because UpdateNickList
      // can return without moving a line.
      gNickListKeepSelection = 1;
      UpdateNickList(nick, window, 1, sign > 0 ? bit : -bit);
      gNickListKeepSelection = 0;
      int kind = bit == NICK_OP ? MCK_OP : bit == NICK_VOICE ? MCK_VOICE : MCK_HELP;
      // The kind for taking a status away must directly follow the kind for giving it.
      if (sign < 0) ++kind;
      AddModeChange(nick, kind);
      ++*changes;
      if (bit != NICK_OP) continue;
      // The modes are asked for again when the user gains op and they are unknown, or a key is set
      // whose text is unknown. The flag limits this to one request for each MODE line.
      if (sign > 0 && (gServerKind & 4) && !requeried && IsOwnNick(nick) &&
          (window->modes.empty() || (window->modes.find('k') != std::string::npos && window->key.empty()))) {
        requeried = true;
        ++window->pendingModes;
        sends.push_back("MODE " + name + "\n");
      }
      // The user's own op is tested after the change was applied, so losing op by this very letter
      // queues no answer. Only another nick's removal of a protected nick's op is answered.
      if (sign < 0 && gProtectOn && !IsOwnNick(gServerTokens[0]) && UpdateNickList(CurrentNick(), window, 2, NICK_OP) &&
          FindProtectOnChannel(nick, name.c_str()))
        sends.push_back("MODE " + name + " -o " + gServerTokens[0] + "\n");
      continue;
    }
    if (letter == 'b') {
      if (!sign) continue;
      const char* mask = take();
      if (!mask) break;
      // The ban is already gone, so its pending timed removal is dropped.
      if (sign < 0) CancelTimedUnban(name.c_str(), mask);
      AddModeChange(mask, sign > 0 ? MCK_BAN : MCK_UNBAN);
      ++*changes;
      continue;
    }
    if (Has(gChanModesList, letter)) {  // other list modes (+e, +I): a mask, no simple mode
      take();
      continue;
    }
    if (!sign) continue;
    if (letter == 'k') {
      // A key parameter is taken for both signs, a limit parameter only for '+', as their default
      // classes say.
      const char* key = take();
      if (sign > 0)
        window->key = key ? std::string(key).substr(0, kKeyMax) : std::string();
      else
        window->key.clear();
    } else if (letter == 'l') {
      const char* limit = sign > 0 ? take() : nullptr;
      // Parameters of other modes are taken and dropped, just to keep the later ones in line.
      window->limit = limit ? ToInt(limit) : 0;
    } else if (Has(gChanModesAlways, letter) || (sign > 0 && Has(gChanModesOnSet, letter))) {
      take();
    }
    if (sign > 0) {
      letters += letter;
    } else {
      for (std::size_t i = 2; i < letters.size(); ++i)
        if (letters[i] == letter) letters[i] = '*';
    }
    simpleChanged = 1;
  }
  return simpleChanged;
}

static void ApplyUserModes(const char* modes) {
  std::string letters;
  const char* inner = std::strchr(gUserModes, '+');
  if (inner) {
    for (const char* c = inner + 1; *c && *c != ']'; ++c) letters += *c;
  }
  // User modes without a leading sign count as added, unlike in the channel walk.
  int sign = 1;
  for (const char* c = modes; *c; ++c) {
    if (*c == '+' || *c == '-') {
      sign = *c == '+' ? 1 : -1;
    } else if (sign > 0) {
      letters += *c;
    } else {
      // Removed letters turn into '*', which the letter test below filters out. From "[+iw]", the
      // change "-w+s" makes "i*s" and then "[+is]".
      for (char& l : letters)
        if (l == *c) l = '*';
    }
  }
  std::string shown = "[+";
  for (char l : letters) {
    bool alpha = (l >= 'a' && l <= 'z') || (l >= 'A' && l <= 'Z');
    if (alpha && shown.find(l, 2) == std::string::npos) shown += l;
  }
  shown += "]";
  CopyField(gUserModes, shown.c_str());
  SetStatusCaption(1);
}

void OnIrcMode() {
  const char* setter = gServerTokens[0];
  const char* target = gServerTokens[2];
  UpdateNotifyPresence(setter, 1);
  // Changes left from an earlier line are dropped before the early returns, so none of them can
  // leave old entries behind.
  ListFree(gModeChanges);
  gModeChanges = nullptr;
  if (!target || gServerTokenCount <= 3) return;
  const char* event = nullptr;
  std::string channel;
  if (IsChannelName(target)) {
    WindowInfo* window = OpenChannelWindow(target);
    if (!window) return;
    channel = window->name;
    // The address is recorded only for a setter who is in this channel's nick list.
    if (gIalOn && gSenderAddress && UpdateNickList(setter, window, 2, 0)) AddIalEntry(setter, gSenderAddress, 0);
    std::string letters = CurrentModeLetters(window);
    gLineWindow = window->hwnd;
    int changes = 0;
    std::vector<std::string> sends;
    if (WalkChannelModes(window, letters, &changes, sends)) {
      FormatChannelModes(window, letters.c_str());
      SetChannelTitle(window);
      if (gEventsOn) event = "MODE";
    }
    if (changes && gEventsOn) event = "MODE";
    // The window pointer must not be used after this loop, since a failed send can close the
    // channel windows. The display step looks the window up again by name.
    for (const std::string& line : sends) SendToServer(line.c_str(), 0);
  } else {
    if (!IsOwnNick(target)) return;
    ApplyUserModes(gServerTokens[3]);
    if (gEventsOn) event = "USERMODE";
  }
  // With events off there is no handler to ask, so the line is shown.
  bool show = event ? FirePreDisplay(event) != 0 : true;
  if (show) {
    WindowInfo* window = channel.empty() ? nullptr : OpenChannelWindow(channel.c_str());
    std::string text;
    if (gShowModes && (channel.empty() || window)) {
      gLineWindow = window ? window->hwnd : gStatusWnd;
      text = std::string("*** ") + setter + " sets mode:";
    } else {
      gLineWindow = gStatusWnd;
      // In the status window the target is named, unless setter and target are the same nick.
      text = CompareNoCase(setter, target) == 0 ? std::string("*** ") + setter + " sets mode:"
                                                : std::string("*** ") + setter + " sets " + target + " mode:";
    }
    gServerText[0] = '\0';
    AppendServerText(text.c_str());
    gLineColour = GetColourByName("Mode text");
    gLineSeparatorBefore = 1;
    gLineSeparatorAfter = 1;
    gPrintTimestamp = 1;
    PrintServerTokens(3);
  }
  if (event) FireAfter(event);
  ListFree(gModeChanges);
  gModeChanges = nullptr;
}

// The joiner's status from a JOIN as the server's MODE line: MODE #channel +ovh nick nick nick.
void OnIrcJoinModes(int flags) {
  // The buffers are static because gServerTokens still points at them after this function returns.
  static char sMode[] = "MODE";
  static char sLetters[8];
  static char sChannel[SERVER_TEXT_SIZE];
  static char sNick[SERVER_TEXT_SIZE];
  // Channel and nick are copied before the tokens are cleared below, which would lose them.
  std::snprintf(sChannel, sizeof sChannel, "%s", gServerTokens[2] ? gServerTokens[2] : "");
  std::snprintf(sNick, sizeof sNick, "%s", gServerTokens[0] ? gServerTokens[0] : "");
  int count = 0;
  char* letter = sLetters;
  *letter++ = '+';
  // Op and voice together make "+ov", a count of 2 and the nick twice, giving six tokens in all.
  for (auto [bit, c] : {std::pair{NICK_OP, 'o'}, std::pair{NICK_VOICE, 'v'}, std::pair{NICK_HALFOP, 'h'}}) {
    if (!(flags & bit)) continue;
    *letter++ = c;
    ++count;
  }
  *letter = '\0';
  // Without a status the JOIN's tokens stay untouched; past this point they are replaced for good.
  if (!count) return;
  for (int i = 0; i < SERVER_TOKENS_MAX; ++i) gServerTokens[i] = nullptr;
  gServerTokens[0] = gServerName;
  gServerTokens[1] = sMode;
  gServerTokens[2] = sChannel;
  gServerTokens[3] = sLetters;
  for (int i = 0; i < count; ++i) gServerTokens[4 + i] = sNick;
  gServerTokenCount = 4 + count;
  gTrailingIndex = 0;
  // The setter is now the server, so the joiner's address must not be recorded under its name.
  gSenderAddress = nullptr;
  gServerText[0] = '\0';
  OnIrcMode();
}

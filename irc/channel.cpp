// Channel events: joins, parts, kicks, quits, nick changes, topics and invitations; delayed ops.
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
#include "platform/window.h"
#include "script/script.h"
#include "ui/ui.h"

// Turns server messages about channels into changes of nick lists, windows and printed lines. The
// handlers read the split line from gServerTokens, with the sender's nick at 0 and parameters from
// 2 on. They usually run FirePreDisplay, which decides whether the standard line is printed, then
// FireAfter, and leave the removal of a departing nick to the end so that scripts still find it.
// Events and failed sends can close windows, so names are copied and windows looked up again
// afterwards.
ListNode* gDelayedOps = nullptr;
// A part, kick or quit clears this first. If it is set once the events have run, the removal has
// already been applied and the handler skips its own.
int gNickListUpdated = 0;
std::string gOwnAddress;
std::string gLastInvite;

constexpr std::size_t kChannelNameMax = 90;  // a longer name is parted at once
constexpr std::size_t kTopicKept = 390;
constexpr std::size_t kPartReasonMax = 70;   // a reason this long is cut to 67 and "..."
constexpr std::size_t kPartReasonCut = 67;
constexpr int kInviteThrottleSeconds = 30;

static void SendLine(const std::string& line, int kind) { SendToServer(line.c_str(), kind); }

// The reason of a kick, part or quit: " (reason\x0f)", or nothing for an empty one.
static std::string ReasonSuffix(const char* reason) {
  if (!reason || !reason[0]) return std::string();
  // The \x0f ends any colour or bold still open in the reason, so the closing bracket prints
  // plainly.
  return std::string(" (") + reason + "\x0f)";
}

static void PrintFramed(HWND window, const std::string& text, int colour) {
  gPrintTimestamp = 1;
  PrintSeparated(window, text, colour);
}

// The nick is shown as leaving while its event runs; /updatenl applies it during the event.
static void MarkLeaving(WindowInfo* window, const char* nick, int value) { UpdateNickList(nick, window, 3, value); }

// ---------------------------------------------------------------------------------------------------
// Delayed ops and timed unbans.

void QueueDelayedOp(int baseDelay, const char* channel, const char* nick) {
  char line[SERVER_TEXT_SIZE];
  // A base of zero or less sends the op at once and queues nothing.
  if (baseDelay <= 0) {
    std::snprintf(line, sizeof line, "MODE %s +o %s\n", channel, nick);
    SendToServer(line, 0);
    return;
  }
  // The spread is 0 to 3 and is added or subtracted with even odds, so a base of 7 gives a delay
  // from 4 to 10.
  int spread = std::rand() % 4;
  int delay = (std::rand() % 10 < 5) ? baseDelay + spread : baseDelay - spread;
  if (delay < 2) delay = 2;
  // Too long a delay falls back to 8, not to the limit: base 14 with a spread of 2 gives 16 and
  // becomes 8.
  if (delay > 15) delay = 8;
  std::snprintf(line, sizeof line, "%s %s", channel, nick);
  // The text is the channel, a blank and the nick; ExpireDelayedOps relies on that blank to find
  // the nick.
  ListNode* head = ListAdd(gDelayedOps, line, LIST_APPEND, delay);
  if (head) gDelayedOps = head;
}

// Zeroes the value of the nick's entries on all channels and leaves the nodes linked. An entry
// without a blank names no nick and is zeroed too.
void ExpireDelayedOps(const char* nick) {
  if (!nick) return;
  for (ListNode* entry = gDelayedOps; entry; entry = entry->next) {
    const char* blank = std::strchr(entry->text, ' ');
    if (!blank || CompareNoCase(blank + 1, nick) == 0) entry->value = 0;
  }
}

// The entry text has to be the channel, one blank and the mask. The walk goes on after a hit, so
// duplicates go as well.
void CancelTimedUnban(const char* channel, const char* mask) {
  std::string wanted = std::string(channel) + " " + mask;
  for (ListNode* entry = gTimedUnbans; entry;) {
    // The successor is read first, because entry may not be used once ListRemove has taken it out.
    ListNode* next = entry->next;
    if (CompareNoCase(entry->text, wanted.c_str()) == 0) gTimedUnbans = ListRemove(gTimedUnbans, entry);
    entry = next;
  }
}

// ---------------------------------------------------------------------------------------------------
// JOIN :#channel (some servers append byte 7 and the joiner's status letters)

static int TakeJoinFlags(char* channel) {
  int flags = NICK_ON_CHANNEL;
  // The token is cut in place, so the caller goes on with the bare name. "#c", byte 7 and "ov"
  // leave "#c" and return the channel, op and voice bits; unknown letters are skipped.
  char* bell = std::strchr(channel, '\a');
  if (!bell) return flags;
  *bell = '\0';
  for (const char* c = bell + 1; *c; ++c) {
    if (*c == 'o') flags |= NICK_OP;
    if (*c == 'v') flags |= NICK_VOICE;
    if (*c == 'h') flags |= NICK_HALFOP;
  }
  return flags;
}

static void QueryChannelModes(WindowInfo* window) {
  // The count tells OnChannelModesReply that the client asked, so the answer isn't printed. It is
  // raised before the send, since a failed send can close this window.
  ++window->pendingModes;
  SendLine("MODE " + window->name + "\n", 0);
}

// Handles three cases: an invalid name is parted at once, an existing window is taken back into
// use, and otherwise a new window is created. The own nick goes into the list before the JOIN
// event runs.
static void OnOwnJoin(const char* channel, WindowInfo* window, int flags) {
  // The own join shows the address as the server presents it to others.
  gOwnAddress = gSenderAddress ? gSenderAddress : "";
  if (!IsChannelName(channel)) {
    SendLine(std::string("PART ") + channel + "\n", 0);
    return;
  }
  if (window) {
    // State 3 leaves the window as it lies, without restoring or raising it.
    if (window->joinState != 3) {
      if (IsIconic(window->hwnd) || !IsWindowVisible(window->hwnd)) ShowWindow(window->hwnd, SW_RESTORE);
      BringWindowToTop(window->hwnd);
    }
    // With state 0 no join was pending for this window, so nothing is reset or announced.
    if (window->joinState == 0) return;
    window->joinState = 0;
    if (gAppActive && gActiveChild == window->hwnd && window->inputWnd) SetFocus(window->inputWnd);
    PurgeIalChannel(channel);
    UpdateNickList(CurrentNick(), window, 1, flags);
    QueryChannelModes(window);  // a failed send closes the channel windows
    if (!OpenChannelWindow(channel)) return;
    if (FirePreDisplay("JOIN")) {
      window = OpenChannelWindow(channel);
      if (window) PrintToWindow(window->hwnd, std::string("*** Rejoined channel ") + channel, GetColourByName("Join text"));
    }
    FireAfter("JOIN");
    // Status letters that came with the join are reported separately, after the join events, so
    // scripts see the join first.
    if (flags != NICK_ON_CHANNEL) OnIrcJoinModes(flags);
    return;
  }
  // The length counts just for a new window, and the channel is parted before one is created.
  if (std::strlen(channel) > kChannelNameMax) {
    SendLine(std::string("PART ") + channel + "\n", 0);
    return;
  }
  if (!CreateWindowOfType(channel, WT_CHANNEL, 0)) return;
  window = OpenChannelWindow(channel);
  if (!window) return;
  QueryChannelModes(window);
  window = OpenChannelWindow(channel);  // a failed send closes the channel windows
  if (!window) return;
  UpdateNickList(CurrentNick(), window, 1, flags);
  if (gIalOn && gSenderAddress) AddIalEntry(CurrentNick(), gSenderAddress, 0);
  if (FirePreDisplay("JOIN")) {
    window = OpenChannelWindow(channel);
    if (window) PrintFramed(window->hwnd, std::string("*** Now talking in ") + channel, GetColourByName("Join text"));
  }
  FireAfter("JOIN");
  if (flags != NICK_ON_CHANNEL) OnIrcJoinModes(flags);
}

static void OnOtherJoin(const char* nick, const char* channel, WindowInfo* window, int flags) {
  // The target is chosen before the events run, so a channel window must be checked again before
  // printing.
  HWND shown = gShowJoinsParts ? window->hwnd : gStatusWnd;
  UpdateNickList(nick, window, 1, flags);
  // Action 2 of UpdateNickList asks without changing the list. Without op on the channel the
  // server would refuse the MODE line.
  if (gAutoOpOn && gSenderAddress && UpdateNickList(CurrentNick(), window, 2, NICK_OP)) {
    // Masks cover nick!user@host, while gSenderAddress lacks the nick, so it is put in front.
    std::string address = std::string(nick) + "!" + gSenderAddress;
    // Without the random delay the op is sent right here, and a failed send can close the channel
    // window; hence the lookup on the next line.
    if (FindAutoOpOnChannel(address.c_str(), channel)) QueueDelayedOp(gAutoOpRandomDelay ? 7 : 0, channel, nick);
    if (!OpenChannelWindow(channel)) return;
  }
  if (gIalOn && gSenderAddress) AddIalEntry(nick, gSenderAddress, 0);
  if (FirePreDisplay("JOIN")) {
    std::string text;
    const char* address = gSenderAddress ? gSenderAddress : "";
    bool withAddress = gShowAddresses && gSenderAddress;
    // The short form names the channel just in the status window, where the reader couldn't tell
    // it otherwise.
    if (!gAltJoinPartQuit)
      text = withAddress ? "*** " + std::string(nick) + " (" + address + ") has joined " + channel
                         : "*** " + std::string(nick) + " has joined " + channel;
    else if (shown != gStatusWnd)
      text = withAddress ? "*** Joins: " + std::string(nick) + " (" + address + ")" : "*** Joins: " + std::string(nick);
    else
      text = withAddress ? "*** Joins " + std::string(channel) + ": " + nick + " (" + address + ")"
                         : "*** Joins " + std::string(channel) + ": " + nick;
    if (shown == gStatusWnd || OpenChannelWindow(channel)) PrintFramed(shown, text, GetColourByName("Join text"));
  }
  FireAfter("JOIN");
  if (flags != NICK_ON_CHANNEL) OnIrcJoinModes(flags);
}

void OnIrcJoin() {
  char* channel = gServerTokens[2];
  const char* nick = gServerTokens[0];
  if (!channel || !channel[0]) return;
  // The status letters must come off before the lookup, or the window wouldn't be found by name.
  int flags = TakeJoinFlags(channel);
  WindowInfo* window = OpenChannelWindow(channel);
  UpdateNotifyPresence(nick, 1);
  // Ops queued before this join are expired first. Done after OnOtherJoin, this would also expire
  // the op queued for this very join.
  ExpireDelayedOps(nick);
  if (IsOwnNick(nick)) {
    OnOwnJoin(channel, window, flags);
    return;
  }
  // Another user's join to a channel without a window changes no list and fires no JOIN event.
  if (window) OnOtherJoin(nick, channel, window, flags);
}

// ---------------------------------------------------------------------------------------------------
// PART #channel :reason

static std::string PartReason() {
  std::string reason;
  // The reason may be spread over several tokens, so they are joined with single blanks. A token
  // left empty by the cleaning is skipped and adds no second blank.
  for (int i = 3; i < gServerTokenCount && gServerTokens[i]; ++i) {
    CleanRemoteText(gServerTokens[i]);
    if (!gServerTokens[i][0]) continue;
    if (!reason.empty()) reason += ' ';
    reason += gServerTokens[i];
  }
  if (reason.empty()) return reason;
  // A reason of exactly 70 characters is already cut: 67 plus three dots makes 70 again.
  if (reason.size() >= kPartReasonMax) reason = reason.substr(0, kPartReasonCut) + "...";
  return " (" + reason + "\x0f)";
}

// Closes a channel window the user left or was kicked from; closing sends no PART.
static void CloseLeftChannel(const char* channel) {
  WindowInfo* window = OpenChannelWindow(channel);
  // The closing flag also stops a second close while the first is under way.
  if (!window || window->closing) return;
  window->closing = 1;
  window->joinState = 0;  // a window waiting for a rejoin would refuse to close
  // SendMessage runs the close handler before it returns, so both fields must be set by now, and
  // window must not be used afterwards.
  SendMessage(window->hwnd, WM_CLOSE, 0, 0);
}

void OnIrcPart() {
  const char* nick = gServerTokens[0];
  const char* channel = gServerTokens[2];
  gNickListUpdated = 0;
  UpdateNotifyPresence(nick, 1);
  ExpireDelayedOps(nick);
  if (!channel) return;
  WindowInfo* window = OpenChannelWindow(channel);
  if (!window) return;
  // The record can vanish during the events, so the lookups below use this copy.
  std::string name = window->name;
  if (IsOwnNick(nick)) {
    // The value is 2 when the user leaves and 1 when somebody else does.
    MarkLeaving(window, nick, 2);
    // The result is ignored because the user's own part prints no line; the window is about to
    // close.
    FirePreDisplay("PART");
    FireAfter("PART");
    window = OpenChannelWindow(name.c_str());
    if (window && !gNickListUpdated) {
      UpdateNickList(nick, window, 0, 0);
      if (gIalOn) RemoveIalNick(nick, 1);
    }
    CloseLeftChannel(name.c_str());
    return;
  }
  MarkLeaving(window, nick, 1);
  std::string reason = PartReason();
  if (FirePreDisplay("PART")) {
    window = OpenChannelWindow(name.c_str());
    // If the channel window is gone by now, the line goes to the status window.
    HWND shown = gShowJoinsParts && window ? window->hwnd : gStatusWnd;
    const char* address = gSenderAddress ? gSenderAddress : "";
    bool withAddress = gShowAddresses && gSenderAddress;
    std::string text;
    if (!gAltJoinPartQuit)
      text = withAddress ? "*** " + std::string(nick) + " (" + address + ") has left " + name
                         : "*** " + std::string(nick) + " has left " + name;
    else if (shown != gStatusWnd)
      text = withAddress ? "*** Parts: " + std::string(nick) + " (" + address + ")" : "*** Parts: " + std::string(nick);
    else
      text = withAddress ? "*** Parts " + name + ": " + nick + " (" + address + ")" : "*** Parts " + name + ": " + nick;
    PrintFramed(shown, text + reason, GetColourByName("Part text"));
  }
  FireAfter("PART");
  window = OpenChannelWindow(name.c_str());
  if (window && !gNickListUpdated) {
    UpdateNickList(nick, window, 0, 0);
    if (gIalOn) RemoveIalNick(nick, 0);
  }
}

// ---------------------------------------------------------------------------------------------------
// KICK #channel victim :reason

void OnIrcKick() {
  const char* kicker = gServerTokens[0];
  const char* channel = gServerTokens[2];
  const char* victim = gServerTokenCount > 3 ? gServerTokens[3] : nullptr;
  if (!channel || !victim || !victim[0]) return;
  WindowInfo* window = OpenChannelWindow(channel);
  if (!window) return;
  std::string name = window->name;
  gNickListUpdated = 0;
  int colour = GetColourByName("Kick text");
  UpdateNotifyPresence(kicker, 1);
  // An op still queued for the victim is expired, since the nick is leaving the channel.
  ExpireDelayedOps(victim);

  char* reasonText = gServerTokenCount > 4 ? gServerTokens[4] : nullptr;
  if (reasonText) {
    StripCtrlFSpans(reasonText);
    // A sender on the ignore list for codes loses all of them, others lose those in gStripMask,
    // and a kick by the user keeps its codes unless the first case applies.
    if (gIgnoreOn && IsSenderIgnored("codes"))
      StripCodes(reasonText, kStripAll);
    else if (!IsOwnNick(kicker))
      StripCodes(reasonText, gStripMask);
  }
  std::string reason = ReasonSuffix(reasonText);
  bool ownKick = IsOwnNick(victim);
  // The user is brought back after a kick by someone else, but not after kicking their own nick.
  bool rejoin = ownKick && gRejoinOnKick && !IsOwnNick(kicker);

  if (!ownKick) {
    MarkLeaving(window, victim, 1);
    // Kicks back for a protected victim. This needs op on the channel, and the user's own kicks
    // don't count.
    if (gProtectOn && !IsOwnNick(kicker) && UpdateNickList(CurrentNick(), window, 2, NICK_OP) &&
        FindProtectOnChannel(victim, name.c_str())) {
      SendLine("KICK " + name + " " + kicker + "\n", 0);
      // The send may have failed and closed the window, which ends the handler here.
      window = OpenChannelWindow(name.c_str());
      if (!window) return;
    }
    // A kicker who is also the victim is left out, because that nick is about to be removed.
    if (gIalOn && CompareNoCase(kicker, victim) != 0 && gSenderAddress && UpdateNickList(kicker, window, 2, 0))
      AddIalEntry(kicker, gSenderAddress, 0);
    if (FirePreDisplay("KICK")) {
      window = OpenChannelWindow(name.c_str());
      if (window) PrintFramed(window->hwnd, std::string("*** ") + victim + " was kicked by " + kicker + reason, colour);
    }
    FireAfter("KICK");
  } else {
    MarkLeaving(window, victim, 2);
    if (rejoin) {
      // The state is set before the JOIN goes out. It makes OnOwnJoin reuse this window, and
      // OnJoinFailedReply close it if the server refuses.
      window->joinState = 1;
      // A stored channel key is sent along, since a channel with a key would refuse the JOIN
      // without it.
      SendLine(window->key.empty() ? "JOIN " + name + "\n" : "JOIN " + name + " " + window->key + "\n", 0);
    }
    bool show = FirePreDisplay("KICK");
    window = OpenChannelWindow(name.c_str());
    // The channel window gets these lines just when it stays open for the rejoin; the status
    // window gets its line in both cases.
    if (show && rejoin && window) {
      PrintToWindow(window->hwnd, std::string("*** You were kicked by ") + kicker + reason, colour);
      PrintToWindow(window->hwnd, "*** Attempting to rejoin...", gColourInfo);
    }
    if (show) PrintFramed(gStatusWnd, "*** You were kicked from " + name + " by " + kicker + reason, colour);
    FireAfter("KICK");
  }
  // The lists forget the victim first; a window the user was kicked from closes last.
  window = OpenChannelWindow(name.c_str());
  if (window && !gNickListUpdated) {
    UpdateNickList(victim, window, 0, 0);
    if (gIalOn) RemoveIalNick(victim, ownKick);
  }
  window = OpenChannelWindow(name.c_str());
  // A window waiting for the rejoin stays open.
  if (ownKick && !rejoin) CloseLeftChannel(name.c_str());
}

// ---------------------------------------------------------------------------------------------------
// QUIT :reason

void OnIrcQuit() {
  const char* nick = gServerTokens[0];
  gNickListUpdated = 0;
  int colour = GetColourByName("Quit text");
  ExpireDelayedOps(nick);
  UpdateNotifyPresence(nick, 0);
  char* reasonText = gServerTokenCount > 2 ? gServerTokens[2] : nullptr;
  CleanRemoteText(reasonText);
  std::string reason = ReasonSuffix(reasonText);

  // Only channels that list the nick are marked, as a quit names no channel.
  for (WindowInfo* record = gWindowList; record; record = record->next)
    if (record->type == WT_CHANNEL && UpdateNickList(nick, record, 2, 0)) MarkLeaving(record, nick, 1);

  bool show = FirePreDisplay("QUIT");
  if (show && gShowQuits) {
    std::string text = gAltJoinPartQuit ? "*** Quits: " + std::string(nick) : "*** " + std::string(nick) + " has quit IRC";
    // The nick must still be in the lists here, because they decide which channels show the line.
    // The removal therefore waits until FireAfter has run.
    for (WindowInfo* record = gWindowList; record; record = record->next) {
      if (record->type != WT_CHANNEL || !record->hwnd || !UpdateNickList(nick, record, 2, 0)) continue;
      gPrintWrap = 0;
      gPrintIndent = 0;
      PrintToWindow(record->hwnd, text + reason, colour);
    }
  }
  FireAfter("QUIT");
  if (!gNickListUpdated) {
    for (WindowInfo* record = gWindowList; record; record = record->next)
      if (record->type == WT_CHANNEL) UpdateNickList(nick, record, 0, 0);
    if (gIalOn) RemoveIalNick(nick, 0);
  }
  // This line doesn't depend on gShowQuits, so hiding quits in channels still leaves a record in
  // the status window.
  if (show) {
    std::string address = gSenderAddress ? gSenderAddress : "";
    PrintFramed(gStatusWnd, "*** " + std::string(nick) + " (" + address + ") Quit" + reason, colour);
  }
}

// ---------------------------------------------------------------------------------------------------
// NICK :newnick

static void RenameQuery(const char* oldNick, const char* newNick) {
  WindowInfo* existing = FindWindowByName(newNick);
  // If a query with the new nick is already open, the old one keeps its name, so no two queries
  // share one.
  if (existing && existing->type == WT_QUERY) return;
  for (WindowInfo* record = gWindowList; record; record = record->next) {
    if (record->type != WT_QUERY || !record->hwnd || CompareNoCase(record->name.c_str(), oldNick) != 0) continue;
    // A message window that happens to carry the old nick as its name is not renamed.
    if (record->subType == WST_MESSAGES) continue;
    record->name = newNick;
    std::string caption = gSenderAddress ? std::string(newNick) + " (" + gSenderAddress + ")" : std::string(newNick);
    SetWindowText(record->hwnd, caption.c_str());
    if (gSwitchbarOn) PaintSwitchbar(record);
    return;
  }
}

void OnIrcNick() {
  const char* oldNick = gServerTokens[0];
  const char* newNick = gServerTokens[2];
  if (!newNick || !newNick[0]) return;
  int colour = GetColourByName("Nick text");
  UpdateNotifyPresence(oldNick, 0);
  UpdateNotifyPresence(newNick, 1);
  // Decided before gNick is overwritten at the end. The comparison is exact, with case.
  bool own = std::strcmp(oldNick, CurrentNick()) == 0;
  RenameQuery(oldNick, newNick);
  for (WindowInfo* record = gWindowList; record; record = record->next) {
    if (record->type != WT_CHANNEL) continue;
    gNickListKeepSelection = 1;
    // Action 0 removes the nick and returns its status bits, and action 1 adds the new nick with
    // them, so an op stays an op. Zero means the nick wasn't on this channel and nothing is added.
    int bits = UpdateNickList(oldNick, record, 0, 0);
    if (bits) UpdateNickList(newNick, record, 1, bits);
    gNickListKeepSelection = 0;
  }
  // With 1 as the last argument the second one is the new nick instead of an address. The test for
  // the new nick works because the lists were renamed above.
  if (gIalOn && IsNickOnAnyChannel(newNick)) AddIalEntry(oldNick, newNick, 1);
  if (FirePreDisplay("NICK")) {
    std::string text = std::string("*** ") + oldNick + " is now known as " + newNick;
    for (WindowInfo* record = gWindowList; record; record = record->next)
      if (record->type == WT_CHANNEL && record->hwnd && UpdateNickList(newNick, record, 2, 0))
        PrintToWindow(record->hwnd, text, colour);
    if (own) PrintFramed(gStatusWnd, std::string("*** Your nick is now ") + newNick, colour);
  }
  FireAfter("NICK");
  // The own nick is stored and saved after both events have run.
  if (own) {
    gAltNickInUse = 0;
    CopyField(gNick, newNick);
    SetStatusCaption(1);
    SaveIdentitySettings(2);
  }
}

// ---------------------------------------------------------------------------------------------------
// TOPIC #channel :topic

void OnIrcTopic() {
  const char* setter = gServerTokens[0];
  const char* channel = gServerTokens[2];
  if (!channel) return;
  WindowInfo* window = OpenChannelWindow(channel);
  if (!window) return;
  std::string name = window->name;
  if (gIalOn && gSenderAddress && UpdateNickList(setter, window, 2, 0)) AddIalEntry(setter, gSenderAddress, 0);
  char* topic = gServerTokenCount > 3 ? gServerTokens[3] : nullptr;
  if (topic) StripCtrlFSpans(topic);
  // An empty or absent topic clears the stored one; a longer one keeps its first 390 bytes.
  if (topic && topic[0])
    window->topic.assign(topic, std::min(std::strlen(topic), kTopicKept));
  else
    window->topic.clear();
  SetChannelTitle(window);
  if (FirePreDisplay("TOPIC")) {
    window = OpenChannelWindow(name.c_str());
    if (window) {
      // The line is built from the stored topic, so it has the same length limit. The codes are
      // stripped from the line alone, and the stored topic keeps them.
      std::string text = std::string("*** ") + setter + " changes topic to '" + window->topic + "\x0f'";
      StripCodes(text, gStripMask);
      PrintFramed(window->hwnd, text, GetColourByName("Topic text"));
    }
  }
  FireAfter("TOPIC");
}

// ---------------------------------------------------------------------------------------------------
// INVITE nick :#channel

// A channel an invitation may make the client join: one channel name, no list, key or control byte.
static bool IsJoinableInvite(const char* channel) {
  std::size_t length = std::strlen(channel);
  // The minimum of 2 refuses a bare #, and the maximum is the length beyond which OnOwnJoin would
  // part the channel again.
  if (!IsChannelName(channel) || length < 2 || length > kChannelNameMax) return false;
  // The cast keeps bytes above 127, which can be negative as plain char, from counting as control
  // bytes.
  for (const char* c = channel; *c; ++c)
    if (*c == ',' || *c == ' ' || static_cast<unsigned char>(*c) < 32) return false;
  return true;
}

void OnIrcInvite() {
  const char* inviter = gServerTokens[0];
  const char* channel = gServerTokenCount > 3 ? gServerTokens[3] : nullptr;
  UpdateNotifyPresence(inviter, 1);
  // An invitation dropped here or by the ignore list plays no sound, fires no event and doesn't
  // replace gLastInvite.
  if (!channel || !IsJoinableInvite(channel)) return;
  if (gIgnoreOn && IsSenderIgnored("invite")) return;
  PlayEventSound(gInviteSoundMode, 2);
  if (FirePreDisplay("INVITE")) {
    std::string text = gShowAddresses && gSenderAddress
                           ? "*** " + std::string(inviter) + " (" + gSenderAddress + ") invites you to join " + channel
                           : "*** " + std::string(inviter) + " invites you to join " + channel;
    HWND shown = gStatusWnd;
    WindowInfo* active = gInvitesInActive ? FindWindowByHandle(gActiveChild) : nullptr;
    // Just a channel or a query outside the WST_FSERV kind may take the line; with another window
    // active it stays in the status window.
    if (active && (active->type == WT_CHANNEL || (active->type == WT_QUERY && active->subType != WST_FSERV)))
      shown = active->hwnd;
    PrintFramed(shown, text, GetColourByName("Invite text"));
  }
  FireAfter("INVITE");
  // Set after both events, so code run by them still finds the previous invitation here.
  gLastInvite = channel;
  // The throttle is consulted just when joining on invitation is on, and limits how often an
  // invitation makes the client send a JOIN.
  if (gJoinOnInvite && MayAnswerSender(gInviteThrottle, kInviteThrottleSeconds))
    SendLine(std::string("JOIN ") + channel + "\n", 1);
}

// The one-second tick: every count-down in seconds, in one fixed order.
#include "core/tick.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "script/script.h"
#include "ui/ui.h"

// Runs once a second and ends whatever has waited too long: requests, throttles, transfers, idle
// chats and delayed channel modes. Two kinds of deadline are used: counters lowered by one per
// tick, and comparisons of the given time with a session's last activity. OnSecondTickAt holds
// gTickBusy for the whole pass and calls the walks in a fixed order, the last four only with a
// live server connection. Since events and window closing can change the lists midway, most walks
// look a record up again before using it.
int gTickBusy = 0;
long long gOnlineTimeMark = 0;

namespace {

// The handlers a walk calls may free any record of the list, not only the current one (closing a window
// frees its session; a pumped message may end others). So each walk takes a copy of the list first and
// acts only on records that are still linked when their turn comes.
template <typename Record>
std::vector<Record*> Snapshot(Record* head) {
  std::vector<Record*> records;
  for (Record* r = head; r != nullptr; r = r->next) records.push_back(r);
  return records;
}

template <typename Record>
bool StillListed(Record* head, const Record* record) {
  // Only addresses are compared; the record itself is never read, because it may already be freed.
  for (Record* r = head; r != nullptr; r = r->next)
    if (r == record) return true;
  return false;
}

void CloseDialogWindow(HWND dialog) {
  if (dialog != nullptr && IsWindow(dialog)) SendMessage(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void CloseSessionWindow(HWND window) {
  // Sent, not posted, so the window has handled the close before this returns; TickDccSends looks
  // right afterwards whether the session is still listed.
  if (window != nullptr && IsWindow(window)) SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
}

void TickFirewallRequests() {
  for (FirewallRequest* request : Snapshot(gFirewallRequests)) {
    if (!StillListed(gFirewallRequests, request)) continue;
    if (--request->seconds <= 0) ReportFirewallError(request, request->ownerKey, 9);
  }
}

void TickReplyThrottle() {
  // Pointers to the list heads are walked, since removing an entry can change the head and the
  // result has to be stored back in the right global.
  for (ListNode** list : {&gReplyThrottle, &gWhoisThrottle, &gInviteThrottle}) {
    for (ListNode* entry : Snapshot(*list)) {
      // The two counters run independently: aux1 stops at zero, while value running out removes
      // the entry. This walk calls nothing but ListRemove on the current entry, so it needs no
      // StillListed test.
      if (entry->aux1 > 0) --entry->aux1;
      if (--entry->value <= 0) *list = ListRemove(*list, entry);
    }
  }
}

void TickDccSends(long long now) {
  for (DccSendSession* send : Snapshot(gDccSends)) {
    if (!StillListed(gDccSends, send)) continue;
    if (send->state != DSEND_STARTING && send->state != DSEND_SENDING) continue;
    send->endTime = now;
    if (now - send->lastActivity > gDccTransferTimeout) {
      // The state changes before the event fires, so a script sees the send as timed out, and a
      // session that stays listed in this state is passed over on later ticks.
      send->state = DSEND_TIMED_OUT;
      if (gDccSendCloseOnEnd || send->remote) {
        BeepDccSendEnd(send);
        FireDccSendFailEvent(send);
        std::string text = "DCC Send of " + send->fileName + " to " + send->nick + " timed out...";
        PrintSeparated(gStatusWnd, text, gColourCtcp);
        CloseSessionWindow(send->window);
        // A send that never had a window (a "130" answered with "131", its "132" never come) ends here.
        if (StillListed(gDccSends, send)) FreeDccSendSession(send, 0);
      } else {
        FailDccSend("DCC Send timed out...", send);
      }
    } else {
      send->paneUpdateTime = now;
      DrawDccSendPane(send, DCC_PANE_TIMES);
    }
  }
}

void TickDccGets(long long now) {
  for (DccGetSession* get : Snapshot(gDccGets)) {
    if (!StillListed(gDccGets, get)) continue;
    if (get->dccServerMode == DGMODE_REQUEST_130 && get->subState == 131) {
      // A "130" whose "131" never comes is freed, as every failure of that exchange is.
      if (now - get->lastActivity > gDccTransferTimeout) FreeDccGetSession(get, 0);
      // The record is finished for this tick in either case, and after the free it must not be
      // read again.
      continue;
    }
    if (get->state != DGET_RESUME_ASKED && get->state != DGET_RECEIVING) continue;
    if (now - get->lastActivity > gDccTransferTimeout) {
      // As with sends, the state is set ahead of the event and the close, so the transfer no
      // longer counts as running while they work.
      get->state = DGET_TIMED_OUT;
      if (gDccGetCloseOnEnd) {
        BeepDccGetEnd();
        FireDccGetFailEvent(get);
        std::string text = "DCC Get of " + get->fileName + " from " + get->nick + " timed out...";
        PrintSeparated(gStatusWnd, text, gColourCtcp);
        CloseSessionWindow(get->window);
      } else {
        FailDccGet("DCC Get timed out...", get, 1);
      }
    } else {
      get->paneUpdateTime = now;
      DrawDccGetPane(get, DCC_PANE_TIMES);
    }
  }
}

void TickFileservers(long long now) {
  for (DccChatSession* chat : Snapshot(gDccChats)) {
    if (!StillListed(gDccChats, chat)) continue;
    if (!chat->fileserver || chat->state <= 0) continue;
    long long idle = now - chat->lastActivity;
    // Equality makes this hold for a single second of idleness: with a timeout of 300 the warning
    // falls at 270 and the close at 301. A timeout of 30 or less gives no warning.
    if (gFserveTimeout > 30 && idle == gFserveTimeout - 30) {
      if (chat->state == DCHAT_CONNECTED && chat->outputState == FSERVE_OUTPUT_IDLE) {
        chat->nextOutput = "Closing Idle connection in 30 seconds...\n";
        chat->outputState = FSERVE_OUTPUT_WARNING;
        PumpFileserverOutput(chat);
      }
    } else if (idle > gFserveTimeout) {
      chat->state = DCHAT_IDLE;
      if (gEventsOn) FireDccChatEvent("CLOSE", chat, EP_ON);
      // The event may have freed the chat, so it is looked up again before its nick and window are
      // read.
      if (!StillListed(gDccChats, chat)) continue;
      std::string text = "Fileserver to " + chat->nick + " timed out...";
      PrintSeparated(gStatusWnd, text, gColourCtcp);
      CloseSessionWindow(chat->window);
    }
  }
}

// The text "channel rest" split at its first blank.
void SplitChannelEntry(const char* text, std::string* channel, std::string* rest) {
  const char* blank = std::strchr(text, ' ');
  if (blank == nullptr) {
    *channel = text;
    // Without a blank the second part is empty, which both callers take as nothing to send.
    rest->clear();
    return;
  }
  channel->assign(text, blank);
  *rest = blank + 1;
}

const char* OwnNick() { return gAltNickInUse ? gAltNick : gNick; }

void TickTimedUnbans() {
  for (ListNode* entry : Snapshot(gTimedUnbans)) {
    if (!StillListed(gTimedUnbans, entry)) continue;
    if (--entry->value > 0) continue;
    std::string channel, mask;
    SplitChannelEntry(entry->text, &channel, &mask);
    // The entry goes before anything is looked up or sent, and its text was copied out beforehand.
    // An unban that cannot be sent now is therefore dropped, not tried again.
    gTimedUnbans = ListRemove(gTimedUnbans, entry);
    WindowInfo* window = FindWindowByName(channel.c_str());
    if (!mask.empty() && window != nullptr && UpdateNickList(OwnNick(), window, 2, NICK_OP) != 0) {
      std::string line = "MODE " + channel + " -b " + mask + "\n";
      SendToServer(line.c_str(), 0);
    }
  }
}

void TickDelayedOps() {
  for (ListNode* entry : Snapshot(gDelayedOps)) {
    if (!StillListed(gDelayedOps, entry)) continue;
    if (--entry->value > 0) continue;
    std::string channel, nick;
    SplitChannelEntry(entry->text, &channel, &nick);
    gDelayedOps = ListRemove(gDelayedOps, entry);
    WindowInfo* window = FindWindowByName(channel.c_str());
    if (nick.empty() || window == nullptr) continue;
    // The mode is sent only while the nick list still answers nonzero for the own nick with
    // NICK_OP.
    if (UpdateNickList(OwnNick(), window, 2, NICK_OP) == 0) continue;
    int bits = UpdateNickList(nick.c_str(), window, 2, 0);
    // Zero bits leave nobody to op, and a nick that already has NICK_OP needs no MODE line.
    if (bits == 0 || (bits & NICK_OP) != 0) continue;
    std::string line = "MODE " + channel + " +o " + nick + "\n";
    SendToServer(line.c_str(), 0);
  }
}

void TickOnlineTime(long long now) {
  if (!gOnlineTimerOn) return;
  // Adds the time passed since the mark, not a fixed second, so skipped or late ticks are made up.
  gOnlineSeconds += static_cast<int>(now - gOnlineTimeMark);
  gOnlineTimeMark = now;
  int carried = 0;
  if (gOnlineSeconds > 59) {
    // From 58 seconds, a step of 5 gives 63: one minute is carried and 3 seconds remain.
    carried = gOnlineSeconds / 60;
    gOnlineMinutes += carried;
    gOnlineSeconds %= 60;
  }
  if (gOnlineMinutes > 59) {
    gOnlineHours += gOnlineMinutes / 60;
    gOnlineMinutes %= 60;
  }
  // A clock set back makes the difference negative; the whole count then restarts from zero.
  if (gOnlineHours < 0 || gOnlineMinutes < 0 || gOnlineSeconds < 0) gOnlineHours = gOnlineMinutes = gOnlineSeconds = 0;
  if (gOnlineTimerDlg != nullptr && IsWindow(gOnlineTimerDlg)) {
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", gOnlineHours, gOnlineMinutes, gOnlineSeconds);
    SetDlgItemText(gOnlineTimerDlg, kOnlineTimerTimeField, text);
  }
  // The status caption shows hours and minutes only, so it is rebuilt just when a minute was
  // carried.
  if (carried > 0) SetStatusCaption(1);
}

void TickNotify() {
  // While any of these holds, the poll counter stands still instead of running on.
  if (!gNotifyOn || gIsonPending != nullptr || gMotdPending != 0) return;
  // The counter is not reset here: once it has reached the period, every further tick calls
  // PollNotifyList until something else lowers it.
  if (gNotifyPollCounter < gNotifyPollPeriod)
    ++gNotifyPollCounter;
  else
    PollNotifyList(0);
}

}  // namespace

// The mail step comes before the gTickBusy test, so it also runs when the tick itself turns back.
void OnSecondTick() {
  SettleMailProgram();  // left by a start that connects until its registration is out
  OnSecondTickAt(static_cast<long long>(GetTimeNow()));
}

void OnSecondTickAt(long long now) {
  // A handler that pumps messages can bring in another tick. That one is dropped, so the counters
  // lose a second while the comparisons with the clock do not.
  if (gTickBusy) return;
  gTickBusy = 1;
  gServerLinesPrinted = 0;
  if (gDdeIdleCount != 0) {
    if (--gDdeIdleCount <= 0) {
      gDdeIdleCount = 0;
      CloseDdeConversation();
    }
  }
  if (gTimedVariables != nullptr) TickTimedVariables(0);
  if (gTimedIgnores != nullptr) TickTimedIgnores(0);
  TickFirewallRequests();
  TickReplyThrottle();
  TickConnectAttempt();
  // Zero means switched off. Testing for a positive count first keeps it from going negative and
  // makes the action run once, on the step from 1 to 0; the similar lines below work the same way.
  if (gIdentCountdown > 0 && --gIdentCountdown == 0) CloseIdentSockets(1);
  if (gDccServerRequestCount > 0 && --gDccServerRequestCount == 0) CloseDccServerRequest(1);
  if (gFingerServerCountdown > 0 && --gFingerServerCountdown == 0) CloseFingerServerClient(1);
  // Only counted here; reaching zero triggers nothing in this pass.
  if (gChannelCentralCountdown > 0) --gChannelCentralCountdown;
  if (gChatRequestCount > 0 && --gChatRequestCount == 0) CloseDialogWindow(gChatRequestDlg);
  if (gFileRequestCount > 0 && --gFileRequestCount == 0) CloseDialogWindow(gFileRequestDlg);
  TickDccSends(now);
  TickDccGets(now);
  TickFileservers(now);
  if (gScriptTimers != nullptr) {
    char scratch[700] = {};
    TickTimers(0, scratch);
  }
  // Without a connection these counters pause, so a pending unban or op keeps its remaining
  // seconds until the server is back.
  if (gConnected && gServerSocket != -1) {
    TickTimedUnbans();
    TickDelayedOps();
    TickOnlineTime(now);
    TickNotify();
  }
  gTickBusy = 0;
}

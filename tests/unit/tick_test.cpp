// The one-second tick with a fixed clock: its count-downs run in their fixed order.
#include "core/tick.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/commands.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/util.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "script/script.h"

namespace {

constexpr long long kNow = 1000000;

class TickTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gDccTransferTimeout = 120;
    gDccSendCloseOnEnd = 0;
  }
  void TearDown() override {
    ListFree(gTimedVariables);
    gTimedVariables = nullptr;
    ListFree(gTimedIgnores);
    gTimedIgnores = nullptr;
    ListFree(gTimedUnbans);
    gTimedUnbans = nullptr;
    while (gDccSends != nullptr) FreeDccSendSession(gDccSends, 0);
    delete gScriptTimers;
    gScriptTimers = nullptr;
    gConnected = 0;
    gServerSocket = -1;
    gNotifyOn = 0;
    FreeNotifyList();
    ListFree(gIsonPending);
    gIsonPending = nullptr;
  }
  static DccSendSession* AddSend(int state, long long idleSeconds) {
    auto* send = new DccSendSession;
    send->state = state;
    send->lastActivity = kNow - idleSeconds;
    send->fileName = "a.txt";
    send->nick = "bob";
    send->next = gDccSends;
    gDccSends = send;
    return send;
  }
};

}  // namespace

TEST_F(TickTest, CountDownsRunInTheirOrder) {
  gDdeIdleCount = 1;
  gTimedVariables = ListAdd(nullptr, "%x", LIST_APPEND, 5);
  gTimedIgnores = ListAdd(nullptr, "*!*@host", LIST_APPEND, 5);
  gIdentCountdown = 1;
  gDccServerRequestCount = 1;
  DccSendSession* idle = AddSend(DSEND_SENDING, 121);
  gScriptTimers = new ScriptTimer;
  gScriptTimers->delay = 1;
  gScriptTimers->repetitionsLeft = 1;
  gScriptTimers->command = "haltdef";
  gConnected = 1;
  gServerSocket = 7;
  gTimedUnbans = ListAdd(nullptr, "#gone *!*@x", LIST_APPEND, 1);
  gNotifyOn = 1;
  gNotifyPollCounter = gNotifyPollPeriod;

  OnSecondTickAt(kNow);

  EXPECT_FALSE(IsDccSendSession(idle));  // the idle send ended; without a window to show it, it went
  EXPECT_EQ(gDccServerRequestCount, 0);  // the request's time-out ran out and closed it
  EXPECT_EQ(gDdeIdleCount, 0);        // the idle DDE conversation was closed first
  EXPECT_EQ(gScriptTimers, nullptr);  // the timer ran its one time and was swept
  EXPECT_EQ(gTimedIgnores->value, 4);
  EXPECT_EQ(gIdentCountdown, 0);
  EXPECT_EQ(gNotifyPollCounter, 0);  // the notify poll restarted its count
  EXPECT_EQ(gTimedUnbans, nullptr);  // its channel window is gone: removed without a MODE line
  EXPECT_EQ(gDdeIdleCount, 0);
  EXPECT_EQ(gTickBusy, 0);
}

TEST_F(TickTest, IdleExactlyTheTimeoutIsNotTimedOut) {
  DccSendSession* send = AddSend(DSEND_SENDING, 120);
  OnSecondTickAt(kNow);
  EXPECT_EQ(send->state, DSEND_SENDING);
  EXPECT_EQ(send->endTime, kNow);
  OnSecondTickAt(kNow + 1);
  EXPECT_FALSE(IsDccSendSession(send));  // timed out and ended
}

TEST_F(TickTest, DisconnectedTicksLeaveTheSessionCountsAlone) {
  gTimedUnbans = ListAdd(nullptr, "#chan *!*@x", LIST_APPEND, 3);
  gNotifyOn = 1;
  gNotifyPollCounter = 0;
  OnSecondTickAt(kNow);
  EXPECT_EQ(gTimedUnbans->value, 3);
  EXPECT_EQ(gNotifyPollCounter, 0);
}

TEST_F(TickTest, ATickInsideATickReturnsAtOnce) {
  gDdeIdleCount = 1;
  gTickBusy = 1;
  OnSecondTickAt(kNow);
  EXPECT_EQ(gDdeIdleCount, 1);
  gTickBusy = 0;
}

TEST_F(TickTest, IdleFileserversAreWarnedThenClosed) {
  struct Case {
    int timeout;
    long long idle;
    int outputState;
    bool warned;
    int stateAfter;
  } cases[] = {
      {120, 89, FSERVE_OUTPUT_IDLE, false, DCHAT_CONNECTED},
      {120, 90, FSERVE_OUTPUT_IDLE, true, DCHAT_CONNECTED},
      {120, 90, 3, false, DCHAT_CONNECTED},  // output still busy: no warning
      {120, 120, FSERVE_OUTPUT_IDLE, false, DCHAT_CONNECTED},
      {120, 121, FSERVE_OUTPUT_IDLE, false, DCHAT_IDLE},  // closed, with its CLOSE event
      {30, 0, FSERVE_OUTPUT_IDLE, false, DCHAT_CONNECTED},  // too short a time-out for a warning
      {30, 31, FSERVE_OUTPUT_IDLE, false, DCHAT_IDLE},
  };
  gEventsOn = 1;
  for (const Case& c : cases) {
    auto* chat = new DccChatSession;
    chat->fileserver = 1;
    chat->state = DCHAT_CONNECTED;
    chat->outputState = c.outputState;
    chat->lastActivity = kNow - c.idle;
    gDccChats = chat;
    gFserveTimeout = c.timeout;
    OnSecondTickAt(kNow);
    EXPECT_EQ(chat->state, c.stateAfter) << c.timeout << " " << c.idle;
    // The warning waits in the reply state (this session has no socket to send it on).
    EXPECT_EQ(chat->nextOutput == "Closing Idle connection in 30 seconds...\n", c.warned) << c.timeout << " " << c.idle;
    if (c.warned) {
      EXPECT_EQ(chat->outputState, FSERVE_OUTPUT_WARNING);
    }
    gDccChats = nullptr;
    delete chat;
  }
  gFserveTimeout = 120;
}

TEST_F(TickTest, OnlineTimeAdvancesOnlyWhileConnectedAndCarries) {
  gOnlineTimerOn = 1;
  gOnlineHours = 1;
  gOnlineMinutes = 59;
  gOnlineSeconds = 50;
  gOnlineTimeMark = kNow - 15;
  OnSecondTickAt(kNow);  // not connected: nothing moves
  EXPECT_EQ(gOnlineSeconds, 50);
  gConnected = 1;
  gServerSocket = 7;
  OnSecondTickAt(kNow);
  EXPECT_EQ(gOnlineHours, 2);
  EXPECT_EQ(gOnlineMinutes, 0);
  EXPECT_EQ(gOnlineSeconds, 5);
  EXPECT_EQ(gOnlineTimeMark, kNow);
  gOnlineTimeMark = kNow + 100;  // a clock set back: the time goes negative and is reset
  OnSecondTickAt(kNow);
  EXPECT_EQ(gOnlineHours + gOnlineMinutes + gOnlineSeconds, 0);
  gOnlineTimerOn = 0;
}

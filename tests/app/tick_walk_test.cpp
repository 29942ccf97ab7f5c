// The tick's walk over DCC sends survives a window close that frees the following record too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/options.h"
#include "core/tick.h"
#include "core/util.h"
#include "dcc/dcc.h"
#include "platform/window.h"

namespace {

constexpr long long kNow = 2000000;
DccSendSession* gSecondSend = nullptr;

// Closing the first send's window frees that send and, as a pumped handler might, the next one.
LRESULT CALLBACK SendWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
    FreeDccSendSession(FindDccSendByWindow(window), 0);
    if (gSecondSend != nullptr) FreeDccSendSession(gSecondSend, 0);
    gSecondSend = nullptr;
    DestroyWindow(window);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace

TEST(TickWalk, AFreedNextSendIsNeverTouched) {
  static bool registered = false;
  if (!registered) {
    WNDCLASS windowClass = {};
    windowClass.lpfnWndProc = SendWindowProc;
    windowClass.lpszClassName = "tick-walk-send";
    ASSERT_NE(RegisterClass(&windowClass), 0);
    registered = true;
  }
  gDccTransferTimeout = 10;
  gDccSendCloseOnEnd = 1;
  auto* first = new DccSendSession;
  first->state = DSEND_SENDING;
  first->lastActivity = kNow - 100;
  first->window = CreateWindow("tick-walk-send", "send", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(first->window, nullptr);
  HWND window = first->window;
  auto* second = new DccSendSession;
  second->state = DSEND_SENDING;
  second->lastActivity = kNow - 100;
  first->next = second;
  gDccSends = first;
  gSecondSend = second;

  OnSecondTickAt(kNow);  // under the sanitizers, a touch of the freed second send fails here

  EXPECT_EQ(gDccSends, nullptr);
  EXPECT_FALSE(IsWindow(window));  // the first send's window closed; the freed second one was left alone
  gDccSendCloseOnEnd = 0;
}

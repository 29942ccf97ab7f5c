// Window timers: reported by the loop as WM_TIMER when nothing else waits, once however late.
#include "platform/internal.h"

#include <algorithm>
#include <chrono>

namespace {
using Clock = std::chrono::steady_clock;

// Keeps all window timers in one list and works out which is due. SetTimer adds or restarts an
// entry found by window and id, KillTimer and KillWindowTimers take entries out, and TakeDueTimer
// turns the longest overdue one into a WM_TIMER message. Nothing fires by itself: a timer is
// noticed only when TakeDueTimer is called, and MillisecondsToNextTimer tells a waiting caller how
// long it may sleep.
struct Timer {
  HWND window;
  UINT_PTR id;
  UINT interval;  // milliseconds
  TIMERPROC proc;
  Clock::time_point due;
};

std::vector<Timer> gTimers;
UINT_PTR gNextThreadTimerId = 0x7F00;

// An interval of 0 counts as 1 ms.
Clock::time_point DueAfter(UINT interval) { return Clock::now() + std::chrono::milliseconds(std::max<UINT>(interval, 1)); }
}  // namespace

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC procedure) {
  if (window != nullptr && !IsWindow(window)) return 0;
  if (window == nullptr) {
    // Timers without a window get an id of their own, unless id names one of them already.
    auto it = std::find_if(gTimers.begin(), gTimers.end(), [&](const Timer& t) { return t.window == nullptr && t.id == id; });
    // Counted up before use, so the first id given is 0x7F01.
    if (it == gTimers.end()) id = ++gNextThreadTimerId;
  }
  for (Timer& timer : gTimers) {
    if (timer.window == window && timer.id == id) {
      timer.interval = milliseconds;
      timer.proc = procedure;
      timer.due = DueAfter(milliseconds);
      // 0 would mean failure, so a timer with id 0 is reported as 1, though its entry keeps 0.
      return id != 0 ? id : 1;
    }
  }
  gTimers.push_back(Timer{window, id, milliseconds, procedure, DueAfter(milliseconds)});
  return id != 0 ? id : 1;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
  auto it = std::find_if(gTimers.begin(), gTimers.end(), [&](const Timer& t) { return t.window == window && t.id == id; });
  if (it == gTimers.end()) return FALSE;
  gTimers.erase(it);
  return TRUE;
}

void KillWindowTimers(HWND window) {
  gTimers.erase(std::remove_if(gTimers.begin(), gTimers.end(), [&](const Timer& t) { return t.window == window; }),
                gTimers.end());
}

bool TakeDueTimer(HWND filter, bool remove, MSG* message) {
  Clock::time_point now = Clock::now();
  Timer* best = nullptr;
  for (Timer& timer : gTimers) {
    if (timer.due > now || (filter != nullptr && timer.window != filter)) continue;
    // On equal times the entry earlier in the list wins.
    if (best == nullptr || timer.due < best->due) best = &timer;
  }
  if (best == nullptr) return false;
  *message = MSG{best->window, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), TickNow(), gCursorPos, 0};
  // However many intervals were missed, the timer fires once and starts a fresh interval.
  if (remove) best->due = DueAfter(best->interval);
  return true;
}

int MillisecondsToNextTimer() {
  if (gTimers.empty()) return -1;
  Clock::time_point now = Clock::now();
  Clock::time_point first = gTimers.front().due;
  for (const Timer& timer : gTimers) first = std::min(first, timer.due);
  if (first <= now) return 0;
  // Rounded up, so that the sleep does not end before the timer is due: 2.4 ms left gives 3.
  auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(first - now).count() + 1;
  return static_cast<int>(std::min<long long>(wait, 1 << 30));
}

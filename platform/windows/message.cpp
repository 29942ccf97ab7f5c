// The one message queue: posting, sending, waiting, peeking, translating and dispatching.
#include "platform/internal.h"

#include <QCoreApplication>
#include <QApplication>
#include <QGuiApplication>
#include <QEventLoop>
#include <QTimer>

#include <deque>
#include <unordered_map>
#include <time.h>

namespace {
// Feeds the program's message loop from four sources: messages queued here, a pending quit,
// windows with something to paint and timers that are due. PeekMessage tries them in that order,
// GetMessage and WaitMessage repeat it and sleep in the toolkit between tries, and DispatchMessage
// hands the message to a window or timer procedure or, for the WMP_ range, to HandlePrivate.
// Messages enter and leave the queue through Enqueue and Dequeue, so that gQueuedCounts stays in
// step with it. gDispatchDepth is raised around the procedures called here, which keeps
// FreeBuriedWidgets from freeing what they may still use.
std::deque<MSG> gQueue;
// How many queued messages each message number has, so that a peek for a range the queue does not hold
// (the server reader's pump during a flood, with its own notices queued) skips the walk.
std::unordered_map<UINT, unsigned> gQueuedCounts;
// A flag, not a queued message, so that the quit is reported only once the queue holds nothing the
// caller asked for.
bool gQuitPending = false;
int gQuitCode = 0;
// Time of the last queued message or timer that PeekMessage reported, removed or not; paints and
// quits leave it alone.
DWORD gMessageTime = 0;
unsigned gPeekCount = 0;
QTimer* gWakeTimer = nullptr;

// The toolkit gets a turn every so many messages, so that a busy queue does not starve it, and no sooner
// than a third of a frame after the last one: a turn costs its poll, its posted events and the repaint of
// every widget changed since, and a flood peeks thousands of times a frame.
constexpr unsigned kToolkitTurnEvery = 32;
constexpr long long kToolkitTurnGapUs = 5000;
long long gLastToolkitTurnUs = 0;

long long MonotonicUs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// Counts the call as well as answering. The count starts again only when both limits are met, so
// after the 32nd peek each further one reads the clock until 5000 microseconds have passed.
bool ToolkitTurnDue() {
  if (++gPeekCount < kToolkitTurnEvery) return false;
  if (MonotonicUs() - gLastToolkitTurnUs < kToolkitTurnGapUs) return false;
  gPeekCount = 0;
  return true;
}

bool InRange(UINT message, UINT first, UINT last) {
  return (first == 0 && last == 0) || (message >= first && message <= last);
}

// Null takes messages for any window, -1 only those posted without one. Otherwise the handle must
// be the same: children of the window do not count.
bool MatchesWindow(HWND want, HWND have) {
  if (want == nullptr) return true;
  if (want == reinterpret_cast<HWND>(-1)) return have == nullptr;
  return want == have;
}

void Enqueue(const MSG& message) {
  gQueue.push_back(message);
  ++gQueuedCounts[message.message];
}

// The count goes down first, because erasing makes the iterator useless. A number that reaches 0
// leaves the map, so QueueHoldsRange may take an entry's presence as proof of a queued message.
void Dequeue(std::deque<MSG>::iterator it) {
  auto count = gQueuedCounts.find(it->message);
  if (count != gQueuedCounts.end() && --count->second == 0) gQueuedCounts.erase(count);
  gQueue.erase(it);
}

bool QueueHoldsRange(UINT first, UINT last) {
  if (first == 0 && last == 0) return !gQueue.empty();
  for (const auto& [message, count] : gQueuedCounts)
    if (message >= first && message <= last) return true;
  return false;
}

bool IsKeyMessage(UINT message) { return message >= WM_KEYFIRST && message <= WM_KEYLAST; }

void HandlePrivate(const MSG* message) {
  switch (message->message) {
    case WMP_ACTIVATE:
      // wParam 1: a click asks; 0: the toolkit reported an activation, which may have been overtaken.
      if (WindowRecord* record = FindWindowRecord(message->hwnd))
        if (record->visible && record->enabled && (message->wParam != 0 || QApplication::activeWindow() == record->outer))
          ActivateTopLevel(message->hwnd);
      break;
    // The focus is followed only if the toolkit's focus widget still belongs to this window when
    // the message is handled; it may have moved on since.
    case WMP_SYNCFOCUS:
      if (IsWindow(message->hwnd) && gFocusWnd != message->hwnd &&
          RecordAtOrAbove(QApplication::focusWidget()) == FindWindowRecord(message->hwnd))
        SetFocus(message->hwnd);
      break;
    case WMP_MDIACTIVATE:
      if (IsWindow(message->hwnd) && IsWindow(reinterpret_cast<HWND>(message->wParam)))
        MdiActivate(message->hwnd, reinterpret_cast<HWND>(message->wParam), true);
      break;
    case WMP_IME_COMMIT:
      RedeliverInputMethod(FindWindowRecord(message->hwnd), static_cast<DWORD>(message->wParam));
      break;
    case WMP_REAPPLY:
      if (WindowRecord* record = FindWindowRecord(message->hwnd)) ApplyShowState(record);
      break;
    case WMP_APPSTATE: {
      // Passing states (one window hides, the next shows) are over by now: go by the state as it is.
      bool active = QGuiApplication::applicationState() == Qt::ApplicationActive;
      // A notice that no longer agrees with the present state is dropped.
      if ((message->wParam != 0) == active) ApplicationStateChanged(active);
      break;
    }
    default: break;
  }
}
}  // namespace

// Milliseconds cut to 32 bits: the value wraps after about 49.7 days, so compare two of them by
// unsigned subtraction.
DWORD TickNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<DWORD>(static_cast<std::uint64_t>(now.tv_sec) * 1000u + static_cast<std::uint64_t>(now.tv_nsec) / 1000000u);
}

// Zero handles what is waiting and returns, a positive value waits at most that long, and a
// negative one waits for an event or the next window timer. With 50 given and a timer 20 ms away
// it waits 20; with no timers (-1) it waits 50.
void PumpToolkitEvents(int maxWaitMs) {
  if (QCoreApplication::instance() == nullptr) return;
  // The toolkit may show and paint the windows now: what was held is painted as usual from here on.
  ReleaseHeldPaints();
  gLastToolkitTurnUs = MonotonicUs();
  int delay = maxWaitMs == 0 ? 0 : MillisecondsToNextTimer();
  if (maxWaitMs > 0 && (delay < 0 || delay > maxWaitMs)) delay = maxWaitMs;
  if (delay == 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return;
  }
  // The timer's handler is empty because the timeout itself is the event that ends the wait below.
  if (gWakeTimer == nullptr) {
    gWakeTimer = new QTimer(QCoreApplication::instance());
    gWakeTimer->setSingleShot(true);
    gWakeTimer->setTimerType(Qt::PreciseTimer);
    QObject::connect(gWakeTimer, &QTimer::timeout, [] {});
  }
  // A delay still negative means no window timer is set: only a toolkit event ends the wait then.
  if (delay > 0) gWakeTimer->start(delay);
  QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  gWakeTimer->stop();
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A null window is accepted and makes a message without a window; a handle that leads to no
  // record is refused.
  if (window != nullptr && FindWindowRecord(window) == nullptr) return FALSE;
  Enqueue(MSG{window, message, wParam, lParam, TickNow(), gCursorPos, 0});
  return TRUE;
}

// Queues a key message tied to the toolkit event that made it.
void PostKeyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD serial) {
  Enqueue(MSG{window, message, wParam, lParam, TickNow(), gCursorPos, serial});
}

BOOL PostThreadMessage(DWORD, UINT message, WPARAM wParam, LPARAM lParam) {
  return PostMessage(nullptr, message, wParam, lParam);
}

// Calls the procedure at once, past the queue. The procedure may destroy its own window, so the
// record is not touched after the call.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->proc == nullptr) return 0;
  WNDPROC proc = record->proc;
  ++gDispatchDepth;
  LRESULT result = proc(window, message, wParam, lParam);
  --gDispatchDepth;
  return result;
}

BOOL PeekMessage(MSG* message, HWND window, UINT first, UINT last, UINT removeFlags) {
  if (message == nullptr) return FALSE;
  bool remove = (removeFlags & PM_REMOVE) != 0;
  FreeBuriedWidgets();
  // An empty queue gives the toolkit a turn at every peek, since its events may fill the queue; a
  // filled one only when a turn is due.
  if (gQueue.empty() || ToolkitTurnDue()) PumpToolkitEvents(0);
  // Asked after the pump, which may have queued messages.
  const bool wanted = QueueHoldsRange(first, last);
  for (auto it = gQueue.begin(); wanted && it != gQueue.end(); ++it) {
    if (!MatchesWindow(window, it->hwnd) || !InRange(it->message, first, last)) continue;
    *message = *it;
    if (remove) {
      Dequeue(it);
      SyncKeyState(*message);
    }
    gMessageTime = message->time;
    return TRUE;
  }
  // Reported only to callers that name no window; a peek that does not remove leaves it pending.
  if (gQuitPending && window == nullptr && InRange(WM_QUIT, first, last)) {
    *message = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(gQuitCode), 0, TickNow(), gCursorPos, 0};
    if (remove) gQuitPending = false;
    return TRUE;
  }
  // Paint messages are made on the spot and PM_REMOVE does not use them up: the window is reported
  // again until its invalid region is empty or it is hidden.
  if (InRange(WM_PAINT, first, last) && window != reinterpret_cast<HWND>(-1)) {
    if (HWND paint = NextWindowToPaint(window)) {
      ReleaseHeldPaints();
      *message = MSG{paint, WM_PAINT, 0, 0, TickNow(), gCursorPos, 0};
      return TRUE;
    }
  }
  if (InRange(WM_TIMER, first, last) && window != reinterpret_cast<HWND>(-1) && TakeDueTimer(window, remove, message)) {
    gMessageTime = message->time;
    return TRUE;
  }
  return FALSE;
}

// Gives -1 for a null message pointer, FALSE for WM_QUIT and TRUE otherwise.
BOOL GetMessage(MSG* message, HWND window, UINT first, UINT last) {
  if (message == nullptr) return -1;
  while (!PeekMessage(message, window, first, last, PM_REMOVE)) PumpToolkitEvents(-1);
  return message->message == WM_QUIT ? FALSE : TRUE;
}

BOOL WaitMessage() {
  MSG probe{};
  while (!PeekMessage(&probe, nullptr, 0, 0, PM_NOREMOVE)) PumpToolkitEvents(-1);
  return TRUE;
}

void PostQuitMessage(int exitCode) {
  gQuitPending = true;
  gQuitCode = exitCode;
}

BOOL TranslateMessage(const MSG* message) {
  if (message == nullptr || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)) return FALSE;
  std::string text;
  if (message->lPrivate != 0) {
    text = StoredKeyText(message->lPrivate);
  } else {
    UINT vk = static_cast<UINT>(message->wParam);
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    // Without stored text the character comes from the key code: 'C' (67) gives 3 with Ctrl, 67
    // with Shift and 99 ('c') alone. Digits ignore Shift.
    if (vk >= 'A' && vk <= 'Z')
      text = std::string(1, static_cast<char>(control ? vk - 'A' + 1 : shift ? vk : vk + 32));
    else if ((vk >= '0' && vk <= '9') || vk == VK_SPACE || vk == VK_RETURN || vk == VK_TAB || vk == VK_BACK || vk == VK_ESCAPE)
      text = std::string(1, static_cast<char>(vk));
  }
  if (text.empty()) return FALSE;
  UINT charMessage = message->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // One message per byte, put at the end of the queue; unsigned char keeps bytes above 127 from
  // turning negative.
  for (unsigned char c : text) PostKeyMessage(message->hwnd, charMessage, c, message->lParam, message->lPrivate);
  return TRUE;
}

LRESULT DispatchMessage(const MSG* message) {
  if (message == nullptr) return 0;
  if (message->message >= WMP_FIRST && message->message <= WMP_LAST) {
    HandlePrivate(message);
    return 0;
  }
  // A timer with its own procedure bypasses the window's, and so works without a window.
  if (message->message == WM_TIMER && message->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(message->lParam);
    ++gDispatchDepth;
    proc(message->hwnd, WM_TIMER, static_cast<UINT_PTR>(message->wParam), TickNow());
    --gDispatchDepth;
    return 0;
  }
  WindowRecord* record = FindWindowRecord(message->hwnd);
  if (record == nullptr || record->proc == nullptr) return 0;
  WNDPROC proc = record->proc;
  // Saved and restored because the procedure may run a loop that dispatches other messages; those
  // without a key see serial 0.
  DWORD savedSerial = gDispatchKeySerial;
  gDispatchKeySerial = IsKeyMessage(message->message) ? message->lPrivate : 0;
  ++gDispatchDepth;
  LRESULT result = proc(message->hwnd, message->message, message->wParam, message->lParam);
  --gDispatchDepth;
  gDispatchKeySerial = savedSerial;
  return result;
}

BOOL SetMessageQueue(int size) { return size > 0 ? TRUE : FALSE; }
DWORD GetMessageTime() { return gMessageTime; }
BOOL InSendMessage() { return FALSE; }
DWORD GetCurrentThreadId() { return 1; }

DWORD GetQueueStatus(UINT) {
  return gQueue.empty() ? 0 : MAKELONG(0x0008, 0x0008);
}

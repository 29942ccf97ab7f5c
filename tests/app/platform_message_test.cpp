// The message loop: posted and sent order, WM_PAINT and WM_TIMER last, late timers, pumps, destroyed handles.
#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QWidget>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

// RecordingProc and Subclass append to this in the order they handle messages, and the tests
// compare it whole. Drain empties it, so what window creation logs doesn't count.
std::vector<std::string> gLog;
// The current nesting of the procedure and the deepest nesting reached. The first must be back at
// 0 once the outermost SendMessage returns.
int gReentryDepth = 0;
int gMaxDepth = 0;

// Gives a message its log entry, with wParam telling equal messages apart: WM_USER with 2 is
// "user2". An empty name means not recorded, and RecordingProc then leaves the message to the
// default.
std::string Name(UINT message, WPARAM wParam) {
  switch (message) {
    case WM_PAINT: return "paint";
    case WM_TIMER: return "timer" + std::to_string(wParam);
    case WM_USER: return "user" + std::to_string(wParam);
    case WM_USER + 1: return "other" + std::to_string(wParam);
    default: return {};
  }
}

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A window that stays invalid gets WM_PAINT again and again, so the default must still run after
  // logging.
  if (message == WM_PAINT) {
    gLog.push_back("paint");
    return DefWindowProc(window, message, wParam, lParam);  // validates
  }
  if (message == WM_USER + 3) {
    // Queues two more, the second from the first's handling.
    PostMessage(window, WM_USER, 1, 0);
    // Handling this message queues "user2", so that one enters the queue only while the loop is
    // already running.
    PostMessage(window, WM_USER + 4, 0, 0);
    return 0;
  }
  if (message == WM_USER + 4) {
    PostMessage(window, WM_USER, 2, 0);
    return 0;
  }
  if (message == WM_USER + 2) {
    // Re-enters itself through SendMessage down to depth wParam.
    ++gReentryDepth;
    gMaxDepth = std::max(gMaxDepth, gReentryDepth);
    if (wParam > 1) SendMessage(window, WM_USER + 2, wParam - 1, 0);
    --gReentryDepth;
    // Each level answers for its own wParam, so the caller sees the outermost result: 5 gives 50,
    // whatever the inner calls returned.
    return static_cast<LRESULT>(wParam) * 10;
  }
  std::string name = Name(message, wParam);
  if (!name.empty()) {
    gLog.push_back(name);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// Gives each test a visible window with an empty queue and log. The class name and the procedure
// are shared, so a test can create further windows of the same kind.
struct Loop : ::testing::Test {
  HWND window = nullptr;
  void SetUp() override {
    gLog.clear();
    WNDCLASS cls{};
    cls.lpfnWndProc = RecordingProc;
    cls.lpszClassName = "looptest";
    RegisterClass(&cls);
    window = CreateWindow("looptest", "loop", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 200, 100, nullptr, nullptr,
                          nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    Drain();
  }
  void TearDown() override {
    // Some tests destroy the window themselves.
    if (IsWindow(window)) DestroyWindow(window);
  }
  // Dispatches everything that is ready now.
  void Drain() {
    MSG message;
    while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
    gLog.clear();
  }
  // Dispatches exactly count messages unless a quit comes first. GetMessage waits when nothing is
  // ready, so a count above what will arrive hangs the test. Messages that aren't logged count
  // too, and the result is the whole log, with entries from before the call.
  std::vector<std::string> Run(int count) {
    MSG message;
    for (int i = 0; i < count && GetMessage(&message, nullptr, 0, 0); ++i) DispatchMessage(&message);
    return gLog;
  }
};

TEST_F(Loop, PostedMessagesComeInOrderSentOnesAtOnce) {
  PostMessage(window, WM_USER, 1, 0);
  PostMessage(window, WM_USER + 1, 2, 0);
  SendMessage(window, WM_USER, 3, 0);
  EXPECT_EQ(gLog, (std::vector<std::string>{"user3"}));
  // The sent message is already in the log, ahead of the two posted before it.
  EXPECT_EQ(Run(2), (std::vector<std::string>{"user3", "user1", "other2"}));
}

TEST_F(Loop, PaintAndTimerWaitUntilNothingElseIsQueued) {
  SetTimer(window, 7, 1, nullptr);
  // Makes the timer of 1 ms due before anything is posted. Timer and paint are both ready first
  // and still come after the posted messages.
  std::this_thread::sleep_for(std::chrono::milliseconds(5));
  InvalidateRecord(FindWindowRecord(window), nullptr, false);
  PostMessage(window, WM_USER, 1, 0);
  PostMessage(window, WM_USER, 2, 0);
  EXPECT_EQ(Run(4), (std::vector<std::string>{"user1", "user2", "paint", "timer7"}));
  KillTimer(window, 7);
}

// Held paints (the program's start): UpdateWindow paints nothing, and the paint comes after every message
// queued meanwhile, also those queued by their handling, as the start's connect queues its FD_CONNECT.
TEST_F(Loop, HeldPaintsComeWhenTheQueueFirstRunsEmpty) {
  HoldPaintsUntilIdle();
  InvalidateRecord(FindWindowRecord(window), nullptr, false);
  UpdateWindow(window);
  PostMessage(window, WM_USER + 3, 0, 0);
  EXPECT_TRUE(gLog.empty());
  // Five messages for three entries: WM_USER + 3 and WM_USER + 4 are handled without a log entry.
  // "user2" is queued last of all and still comes before the paint.
  EXPECT_EQ(Run(5), (std::vector<std::string>{"user1", "user2", "paint"}));
  EXPECT_FALSE(PaintsHeld());
  gLog.clear();
  // With the hold over, UpdateWindow paints at once, without the loop.
  InvalidateRecord(FindWindowRecord(window), nullptr, false);
  UpdateWindow(window);
  EXPECT_EQ(gLog, (std::vector<std::string>{"paint"}));
}

// A cursor set while paints are held reaches the screen when the queue first runs empty: the one set last.
TEST_F(Loop, ACursorSetWhilePaintsAreHeldIsGivenWhenTheyEnd) {
  HoldPaintsUntilIdle();
  HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursor(nullptr, IDC_WAIT);
  SetCursor(arrow);
  SetCursor(wait);
  // The program sees its new cursor immediately; only the toolkit's override waits for the hold to
  // end.
  EXPECT_EQ(GetCursor(), wait);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  Drain();
  EXPECT_FALSE(PaintsHeld());
  ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
  // Released, a cursor is given at once.
  SetCursor(arrow);
  // The arrow is shown by having no override at all, so a null pointer is the right result here.
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(Loop, ALateTimerFiresOnce) {
  SetTimer(window, 3, 10, nullptr);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // five intervals missed
  MSG message;
  int fired = 0;
  // Messages are taken but not dispatched, since only their number matters. The missed intervals
  // must collapse into one message, or a slow handler would face a growing backlog.
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
    if (message.message == WM_TIMER) ++fired;
  EXPECT_EQ(fired, 1);
  EXPECT_TRUE(KillTimer(window, 3));
  EXPECT_FALSE(KillTimer(window, 3));
}

TEST_F(Loop, APumpCanLeaveOneMessageNumberQueued) {
  constexpr UINT kServer = WM_USER + 1;
  PostMessage(window, kServer, 1, 0);
  PostMessage(window, WM_USER, 2, 0);
  PostMessage(window, kServer, 3, 0);
  PostMessage(window, WM_USER, 4, 0);
  MSG message;
  // Two ranges leave out just kServer: 0 to kServer - 1, then kServer + 1 up to the largest
  // number. The second is tried only when the first finds nothing. A range of 0 to 0 would mean no
  // filter and take everything.
  while (PeekMessage(&message, nullptr, 0, kServer - 1, PM_REMOVE) ||
         PeekMessage(&message, nullptr, kServer + 1, 0xFFFFFFFFu, PM_REMOVE))
    DispatchMessage(&message);
  EXPECT_EQ(gLog, (std::vector<std::string>{"user2", "user4"}));
  gLog.clear();
  // The messages left behind keep their order.
  EXPECT_EQ(Run(2), (std::vector<std::string>{"other1", "other3"}));
}

TEST_F(Loop, NoRemoveLeavesTheMessageAndWindowFilterSelects) {
  HWND second = CreateWindow("looptest", "two", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  PostMessage(window, WM_USER, 1, 0);
  PostMessage(second, WM_USER, 2, 0);
  MSG message;
  // The filter passes over the older message of the first window. PM_NOREMOVE leaves the match
  // queued, so the next call finds it again.
  ASSERT_TRUE(PeekMessage(&message, second, 0, 0, PM_NOREMOVE));
  EXPECT_EQ(message.wParam, 2u);
  ASSERT_TRUE(PeekMessage(&message, second, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.wParam, 2u);
  ASSERT_TRUE(PeekMessage(&message, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(message.wParam, 1u);
  DestroyWindow(second);
}

TEST_F(Loop, SendMessageReentersTheProcedure) {
  EXPECT_EQ(SendMessage(window, WM_USER + 2, 5, 0), 50);
  EXPECT_EQ(gMaxDepth, 5);
  EXPECT_EQ(gReentryDepth, 0);
}

TEST_F(Loop, ADestroyedHandleIsCheckableAndHarmless) {
  HWND child = CreateWindow("looptest", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window, nullptr, nullptr, nullptr);
  ASSERT_TRUE(IsWindow(child));
  // Posted while the child still exists, so the message is in the queue when its window goes.
  PostMessage(child, WM_USER, 9, 0);
  DestroyWindow(window);  // takes the child with it
  EXPECT_FALSE(IsWindow(window));
  EXPECT_FALSE(IsWindow(child));
  // Calls on a dead handle fail quietly with 0, false or null, so a caller who needs to know must
  // check IsWindow or the result.
  EXPECT_EQ(SendMessage(child, WM_USER, 1, 0), 0);
  EXPECT_FALSE(PostMessage(child, WM_USER, 1, 0));
  EXPECT_FALSE(ShowWindow(child, SW_SHOW));
  EXPECT_EQ(GetParent(child), nullptr);
  EXPECT_EQ(SetTimer(child, 1, 10, nullptr), 0u);
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);  // the stale post goes nowhere
  EXPECT_TRUE(gLog.empty());
}

TEST_F(Loop, QuitEndsGetMessageAfterThePostedOnes) {
  PostMessage(window, WM_USER, 1, 0);
  // The quit waits behind posted messages. GetMessage then returns false, with the exit code in
  // wParam.
  PostQuitMessage(4);
  MSG message;
  ASSERT_TRUE(GetMessage(&message, nullptr, 0, 0));
  EXPECT_EQ(message.message, static_cast<UINT>(WM_USER));
  EXPECT_FALSE(GetMessage(&message, nullptr, 0, 0));
  EXPECT_EQ(message.wParam, 4u);
}

LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
WNDPROC gOriginal = nullptr;
// Keeps WM_USER with 1 to itself and hands everything else to the procedure it replaced. gOriginal
// must hold that procedure before a message is passed on.
LRESULT CALLBACK Subclass(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER && wParam == 1) {
    gLog.push_back("swallowed");
    return 0;
  }
  return CallWindowProc(gOriginal, window, message, wParam, lParam);
}

TEST_F(Loop, SubclassingSeesMessagesFirst) {
  // The call returns the procedure it replaces, which is the one Subclass must go on to.
  gOriginal = reinterpret_cast<WNDPROC>(SetWindowLong(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(Subclass)));
  SendMessage(window, WM_USER, 1, 0);
  SendMessage(window, WM_USER, 2, 0);
  EXPECT_EQ(gLog, (std::vector<std::string>{"swallowed", "user2"}));
  SetWindowLong(window, GWL_USERDATA, 42);
  EXPECT_EQ(GetWindowLong(window, GWL_USERDATA), 42);
}

TEST_F(Loop, TextAndDefaultClose) {
  EXPECT_TRUE(SetWindowText(window, "new caption"));
  char text[8];
  // Eight bytes hold seven characters and the terminator. The result counts the characters copied,
  // while GetWindowTextLength below still gives the full 11.
  EXPECT_EQ(GetWindowText(window, text, sizeof text), 7);
  EXPECT_STREQ(text, "new cap");  // cut to the buffer
  EXPECT_EQ(GetWindowTextLength(window), 11);
  SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);  // default: WM_CLOSE, then destruction
  EXPECT_FALSE(IsWindow(window));
}

TEST_F(Loop, CaptionsAndMenuItemsShowBytesAsTheTextIsShown) {
  // UTF-8 where it is valid, else the byte as a CP-1252 character.
  struct Case {
    const char* bytes;
    const char16_t* shown;
  };
  // The first text is valid UTF-8. In the second, E9 would start a longer sequence but nothing
  // follows, so it is read as the single character. In the third, 93 and 94 can't start a sequence
  // and become curly quotes.
  for (Case c : {Case{"caf\xc3\xa9", u"caf\u00e9"}, Case{"caf\xe9", u"caf\u00e9"}, Case{"\x93q\x94", u"\u201cq\u201d"}}) {
    SetWindowText(window, c.bytes);
    EXPECT_EQ(FindWindowRecord(window)->outer->windowTitle(), QString::fromUtf16(c.shown)) << c.bytes;
    HMENU menu = CreatePopupMenu();
    AppendMenu(menu, MF_STRING, 5, c.bytes);
    // Built without a parent widget, so the test owns the result and must free it.
    std::unique_ptr<QMenu> shown(BuildMenuForToolkit(menu, window, false, nullptr));
    ASSERT_FALSE(shown->actions().isEmpty());
    EXPECT_EQ(shown->actions().front()->text(), QString::fromUtf16(c.shown)) << c.bytes;
    DestroyMenu(menu);
  }
}

}  // namespace

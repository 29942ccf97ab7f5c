// The whole program in the test process: start, run the loop until a condition holds, close.
#include "support/app_fixture.h"

#include <chrono>
#include <cstdlib>

#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/window.h"
#include "platform/snapshot.h"
#include "platform/testing.h"

namespace {

// Runs the program inside the test process and pumps its messages from here. RestartProgram starts
// it, RunLoopUntil passes queued messages one at a time through Dispatch and tests a condition in
// between, and CloseProgram posts WM_CLOSE and pumps until Dispatch has seen WM_QUIT. Message
// boxes and start dialogs are answered by responders that also record them in globals. The
// fixtures keep to one order: folders and environment first, then Prepare, then the start; the
// folders go last.
constexpr UINT_PTR kWakeTimer = 0x7e57;
constexpr int kWakeMs = 10;
constexpr int kCloseTimeoutMs = 15000;

// Set by Dispatch on WM_QUIT, awaited by CloseProgram and cleared by RestartProgram.
bool gQuitSeen = false;

// Keeps the loop from sleeping longer than kWakeMs while a test waits.
LRESULT CALLBACK WakeWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProc(window, message, wParam, lParam);
}

HWND WakeWindow() {
  static HWND window = nullptr;
  // The window is reused between waits and made again if it has been destroyed; its class is
  // registered once for the process.
  if (window != nullptr && IsWindow(window)) return window;
  static bool registered = false;
  if (!registered) {
    WNDCLASS cls{};
    cls.lpfnWndProc = WakeWndProc;
    cls.lpszClassName = "WystTestWake";
    registered = RegisterClass(&cls) != 0;
  }
  window = CreateWindow("WystTestWake", "", 0, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
  return window;
}

// One message the way the program's loop takes it.
void Dispatch(MSG& message) {
  // PeekMessage hands out WM_QUIT like any other message, so it is noted here and not dispatched;
  // the loop itself goes on.
  if (message.message == WM_QUIT) {
    gQuitSeen = true;
    return;
  }
  // The MDI client gets its accelerator keys first; a key it takes must not be translated and
  // dispatched as well.
  if (gMdiClient != nullptr && TranslateMDISysAccel(gMdiClient, &message)) return;
  TranslateMessage(&message);
  DispatchMessage(&message);
}

// The button of a box's kind at a position (0 first), 0 when the kind has no such button.
int ButtonOfKind(UINT kind, int position) {
  // Rows follow the MB_ type values from MB_OK (0) to MB_RETRYCANCEL (5): kind 4, MB_YESNO, at
  // position 1 gives IDNO. A zero marks a button the kind lacks.
  static constexpr int kButtons[][3] = {
      {IDOK, 0, 0},          {IDOK, IDCANCEL, 0}, {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
      {IDYES, IDNO, 0},      {IDRETRY, IDCANCEL, 0},
  };
  if (kind >= sizeof kButtons / sizeof kButtons[0] || position < 0 || position > 2) return 0;
  return kButtons[kind][position];
}

// Installs the default responder before each test's own set-up, which may replace it.
class DefaultBoxListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    gMessageBoxesShown.clear();
    SetMessageBoxResponder(AnswerDefaultButton);
  }
};

// The initializer runs before main, so the listener is in place for the first test. Append hands
// its ownership to the test framework.
[[maybe_unused]] const bool gDefaultBoxListenerAdded = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new DefaultBoxListener);
  return true;
}();

}  // namespace

std::vector<std::string> gMessageBoxesShown;
std::vector<std::string> gDialogsShown;

std::function<void(HWND)> gInsideDialog;

void RunInsideDialog(HWND dialog) {
  std::function<void(HWND)> inside = gInsideDialog;
  if (inside) inside(dialog);
}

void CancelShownDialog(HWND dialog) {
  char title[256] = {};
  GetWindowText(dialog, title, sizeof title);
  gDialogsShown.push_back(title);
  // Posted, not sent, so this function returns to its caller before the dialog handles the cancel.
  PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
}

int AnswerDefaultButton(HWND, const char* text, const char* title, UINT type) {
  gMessageBoxesShown.push_back(std::string(title != nullptr ? title : "") + "|" + (text != nullptr ? text : ""));
  // The default button's number sits in bits 8 to 11: MB_DEFBUTTON2 is 0x100 and gives position 1,
  // so a MB_YESNO box with it is answered IDNO.
  int position = static_cast<int>((type & 0xF00u) >> 8);
  int button = ButtonOfKind(type & MB_TYPEMASK, position);
  // A default position the kind lacks falls back to the first button: MB_OK with MB_DEFBUTTON2
  // finds 0 at position 1 and answers IDOK.
  return button != 0 ? button : ButtonOfKind(type & MB_TYPEMASK, 0);
}

void DrainMessages() {
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) Dispatch(message);
}

bool RunLoopUntil(const std::function<bool()>& condition, int timeoutMs, std::string_view what) {
  HWND wake = WakeWindow();
  // Without this timer WaitMessage could sleep past the deadline, or miss a condition that becomes
  // true without a message.
  SetTimer(wake, kWakeTimer, kWakeMs, nullptr);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  // Tested before any message is taken, so a condition that already holds returns at once and
  // leaves the queue untouched.
  bool held = condition();
  while (!held && std::chrono::steady_clock::now() < deadline) {
    MSG message;
    // One message per test of the condition: the loop stops right after the message that made it
    // true, and later ones stay queued.
    if (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
      Dispatch(message);
    } else {
      WaitMessage();
    }
    held = condition();
  }
  KillTimer(wake, kWakeTimer);
  if (!held) ADD_FAILURE() << "timed out after " << timeoutMs << " ms waiting for " << what;
  return held;
}

void RunLoopFor(int ms) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  DrainMessages();  // what is queued now is handled, however long the machine kept this process waiting
  // The extra second keeps the time-out behind the awaited moment, so a normal wait ends by its
  // condition.
  RunLoopUntil([&] { return std::chrono::steady_clock::now() >= until; }, ms + 1000, "the time to pass");
}

bool RunUntilPainted(HWND window, int timeoutMs) {
  return RunLoopUntil(
      [window] {
        // The record is looked up on each check, as the window may go while messages run. A window
        // without a record never counts as painted, so the wait times out.
        WindowInfo* record = FindWindowByHandle(window);
        RECT due;
        return record != nullptr && record->unpaintedRows == 0 && record->frameTimerWnd == nullptr &&
               !GetUpdateRect(window, &due, FALSE);
      },
      timeoutMs, "the window's paint");
}

std::vector<std::string> WindowRows(HWND window) {
  std::vector<std::string> rows;
  WindowInfo* info = FindWindowByHandle(window);
  if (info == nullptr) return rows;
  for (ListNode* row = info->rows; row != nullptr; row = row->next) rows.emplace_back(row->text != nullptr ? row->text : "");
  return rows;
}

std::string WindowText(HWND window) {
  std::string text;
  for (const std::string& row : WindowRows(window)) text += row + "\n";
  return text;
}

std::vector<std::string> WindowLines(HWND window) {
  std::vector<std::string> lines;
  WindowInfo* info = FindWindowByHandle(window);
  if (info == nullptr) return lines;
  const ListNode* first = nullptr;
  for (const ListNode* row = info->rows; row != nullptr; row = row->next) {
    const char* text = row->text != nullptr ? row->text : "";
    // Rows broken from one printed line share aux1; a different value starts a new line, and its
    // first row supplies the indent for the rows that follow.
    if (first == nullptr || row->aux1 != first->aux1) {
      first = row;
      lines.emplace_back(text);
      continue;
    }
    // A continuation row begins with the line's indent; a row of the indent alone stood for one blank.
    int skipped = 0;
    while (skipped < first->aux3 && *text == ' ') ++text, ++skipped;
    // At most aux3 blanks are dropped: with aux3 at 2, a row of two blanks and "abc" adds "abc",
    // three blanks and "abc" add " abc", and two blanks alone add " ".
    lines.back() += *text == '\0' && skipped > 0 ? " " : text;
  }
  return lines;
}

std::string WindowLinesText(HWND window) {
  std::string text;
  for (const std::string& line : WindowLines(window)) text += line + "\n";
  return text;
}

void TypeLine(HWND window, std::string_view text) {
  WindowInfo* info = FindWindowByHandle(window);
  ASSERT_NE(info, nullptr) << "no text window to type into";
  ASSERT_NE(info->inputWnd, nullptr) << "the window has no input line";
  std::string line(text);
  SetWindowText(info->inputWnd, line.c_str());
  SetFocus(info->inputWnd);
  // Enter is posted as a full key press so that it takes the same path through Dispatch as a
  // user's key; the drain below handles it before the function returns.
  PostMessage(info->inputWnd, WM_KEYDOWN, VK_RETURN, 1);
  PostMessage(info->inputWnd, WM_CHAR, '\r', 1);
  PostMessage(info->inputWnd, WM_KEYUP, VK_RETURN, static_cast<LPARAM>(0xC0000001u));
  DrainMessages();
}

bool GrabWindowPng(HWND window, const std::string& path) { return SaveWindowPng(window, path.c_str()); }

void WystAppTest::SetUp() {
  home = MakeTempDir("wyst-home");
  dataHome = MakeTempDir("wyst-data");
  runtimeHome = MakeShortTempDir("wyst-run");
  ASSERT_FALSE(home.path.empty());
  ASSERT_FALSE(runtimeHome.path.empty());
  // The program runs in this process, so the variables must be set before it starts; each test
  // overwrites those of the test before.
  setenv("WYST_HOME", home.path.c_str(), 1);
  setenv("XDG_DATA_HOME", dataHome.path.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtimeHome.path.c_str(), 1);  // DDE service sockets stay private to the test
  // Runs once the home folder exists and before the program starts, so the program finds the
  // files.
  Prepare();
  ASSERT_TRUE(RestartProgram()) << "the program did not start";
}

void WystAppTest::TearDown() {
  // False when the start failed or the test has closed the program itself; then only the folders
  // are left to remove.
  if (running) {
    EXPECT_TRUE(CloseProgram()) << "the program did not close";
  }
  RemoveTempDir(home);
  RemoveTempDir(dataHome);
  RemoveTempDir(runtimeHome);
}

void ModalDialogTest::SetUp() {
  WystAppTest::SetUp();
  // The observer is set after the base set-up because RestartProgram resets it to null on its way
  // out.
  ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
  SetModalDialogObserver(RunInsideDialog);
}

void ScriptedServerAppTest::SetUp() {
  // The server starts before the base set-up so that its port is known when Prepare writes the
  // settings.
  ASSERT_TRUE(StartScriptedServer(server));
  ScriptedAutoRegister(server, "irc.test");
  WystAppTest::SetUp();
}

void ScriptedServerAppTest::TearDown() {
  WystAppTest::TearDown();
  StopScriptedServer(server);
}

void ModalDialogTest::TearDown() {
  // Removed before the program closes, so a dialog shown during the close does not run the test's
  // action.
  SetModalDialogObserver(nullptr);
  gInsideDialog = nullptr;
  WystAppTest::TearDown();
}

bool WystAppTest::RestartProgram() {
  // A WM_QUIT left over from an earlier run would make the next CloseProgram return before the
  // program has ended.
  gQuitSeen = false;
  std::string commandLine = CommandLine();
  // A start without an identity opens the setup dialog; no user is there to close it.
  gDialogsShown.clear();
  SetModalDialogObserver(startDialogObserver);
  running = StartWyst(reinterpret_cast<HINSTANCE>(1), commandLine.c_str(), SW_SHOWNORMAL);
  if (running) DrainMessages();
  SetModalDialogObserver(nullptr);
  gChannelsFolderOnConnect = 0;  // the folder would wait for a user after every connect
  return running;
}

bool WystAppTest::CloseProgram() {
  if (!running) return true;
  gQuietClose = 1;
  if (gMainWnd != nullptr && IsWindow(gMainWnd)) PostMessage(gMainWnd, WM_CLOSE, 0, 0);
  // A time-out does not skip the clean-up: FinishWyst still runs and running is cleared, so
  // TearDown makes no second attempt.
  bool ended = RunLoopUntil([] { return gQuitSeen; }, kCloseTimeoutMs, "the program's loop to end after WM_CLOSE");
  FinishWyst();
  running = false;
  return ended;
}

std::string WystAppTest::ReadHomeFile(const std::string& name) const { return ReadWholeFile(HomePath(name)); }

void WystAppTest::WriteHomeFile(const std::string& name, const std::string& bytes) const {
  ASSERT_TRUE(WriteWholeFile(HomePath(name), bytes)) << "cannot write " << name;
}

// A frame with an MDI client and the text window classes, for tests of text windows.
#include "textwindow_fixture.h"

#include "core/colours.h"
#include "core/config.h"
#include "core/core.h"
#include "core/settings.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Builds a real main frame with an MDI client, so that tests can create text windows in it and
// look at their pixels. SetUp points the settings and log globals at a fresh temporary folder,
// prepares window classes, colours and brushes, and creates the frame before the client that is
// its child. TearDown closes the text windows first, then destroys the frame and clears the window
// globals. The pumping and pixel helpers are called from the tests themselves.
LRESULT CALLBACK TestFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefFrameProc(window, gMdiClient, message, wParam, lParam);
}

void RegisterOnce() {
  // Registered classes stay until the process ends, so later fixtures reuse them.
  static bool done = false;
  if (done) return;
  done = true;
  const char* classes[] = {"status", "channel", "query", "list", "chat", "fserv", "finger",
                           "url",    "notify",  "links", "send", "get"};
  for (const char* name : classes) {
    WNDCLASS wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = ChildWndProc;
    wc.hInstance = gInstance;
    wc.lpszClassName = name;
    RegisterClass(&wc);
  }
  WNDCLASS frame{};
  frame.lpfnWndProc = TestFrameProc;
  frame.hInstance = gInstance;
  frame.lpszClassName = "WystTestFrame";
  RegisterClass(&frame);
}

}  // namespace

void TextWindowFixture::SetUp() {
  home = MakeTempDir("wyst-textwin");
  setenv("WYST_HOME", home.path.c_str(), 1);
  gProgramDir = home.path + "/";
  gSettingsFile = gProgramDir + "wyst.ini";
  gLogDir = gProgramDir;
  gExiting = 0;
  RegisterOnce();
  InitColourAssignments();
  RefreshColourCache();
  InitColourPalette();
  UpdateControlBrushes();
  gMainWnd = CreateWindowEx(0, "WystTestFrame", "Wyst", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 0, 0, 900, 700,
                            nullptr, nullptr, gInstance, nullptr);
  CLIENTCREATESTRUCT client{nullptr, 500};
  RECT c;
  GetClientRect(gMainWnd, &c);
  gMdiClient = CreateWindowEx(0, "MDICLIENT", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, c.right, c.bottom,
                              gMainWnd, nullptr, gInstance, &client);
  ShowWindow(gMainWnd, SW_SHOWNORMAL);
  gAppActive = gMainWnd;
  PumpMessages();
}

void TextWindowFixture::CloseAll() {
  // While this is 1 the status window agrees to close too; otherwise CloseTextWindow refuses it.
  gExiting = 1;
  // The head is read afresh in each round, and a round must free that record or the loop would not
  // end. A window that ignores WM_CLOSE is therefore freed and destroyed by force.
  while (gWindowList != nullptr) {
    HWND w = gWindowList->hwnd;
    if (w == nullptr) {
      FreeWindowRecord(gWindowList);
      continue;
    }
    SendMessage(w, WM_CLOSE, 0, 0);
    if (FindWindowByHandle(w) != nullptr) FreeWindowRecord(FindWindowByHandle(w));
    if (IsWindow(w)) DestroyWindow(w);
  }
  gExiting = 0;
  PumpMessages();
}

void TextWindowFixture::TearDown() {
  CloseAll();
  if (gMainWnd != nullptr) DestroyWindow(gMainWnd);
  gMainWnd = gMdiClient = gAppActive = nullptr;
  gStatusWnd = gActiveChild = nullptr;
  PumpMessages();
  RemoveTempDir(home);
}

void PumpMessages() {
  MSG message;
  // The cap ends the loop even when handling a message keeps posting new ones.
  for (int i = 0; i < 10000 && PeekMessage(&message, nullptr, 0, 0, PM_REMOVE); ++i) {
    if (message.message == WM_QUIT) break;
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
}

COLORREF PixelAt(HWND window, int x, int y) {
  HDC dc = GetDC(window);
  COLORREF c = GetPixel(dc, x, y);
  ReleaseDC(window, dc);
  return c;
}

int CountPixels(HWND window, int top, int bottom, int right, COLORREF colour) {
  HDC dc = GetDC(window);
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = 0; x < right; ++x)
      if (GetPixel(dc, x, y) == colour) ++count;
  ReleaseDC(window, dc);
  return count;
}


// A frame with an MDI client and the text window classes, for tests of text windows.
#include "textwindow_fixture.h"

#include "core/colours.h"
#include "core/config.h"
#include "core/core.h"
#include "core/settings.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

LRESULT CALLBACK TestFrameProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefFrameProc(window, gMdiClient, message, wParam, lParam);
}

void RegisterOnce() {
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
  gExiting = 1;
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

namespace {

std::uint32_t Crc32(const unsigned char* data, size_t size, std::uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBig32(std::string& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>((v >> shift) & 0xFF);
}

void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBig32(out, static_cast<std::uint32_t>(data.size()));
  std::string body = std::string(type, 4) + data;
  out += body;
  PutBig32(out, Crc32(reinterpret_cast<const unsigned char*>(body.data()), body.size()));
}

// A zlib stream of stored (uncompressed) blocks.
std::string StoredZlib(const std::string& raw) {
  std::string z = "\x78\x01";
  size_t at = 0;
  do {
    size_t n = std::min<size_t>(65535, raw.size() - at);
    bool last = at + n == raw.size();
    z += static_cast<char>(last ? 1 : 0);
    z += static_cast<char>(n & 0xFF);
    z += static_cast<char>(n >> 8);
    z += static_cast<char>(~n & 0xFF);
    z += static_cast<char>((~n >> 8) & 0xFF);
    z.append(raw, at, n);
    at += n;
  } while (at < raw.size());
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : raw) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  PutBig32(z, (b << 16) | a);
  return z;
}

}  // namespace

bool SaveWindowImage(HWND window, const std::string& path) {
  RECT c;
  GetClientRect(window, &c);
  std::string raw;
  HDC dc = GetDC(window);
  for (int y = 0; y < c.bottom; ++y) {
    raw += '\0';
    for (int x = 0; x < c.right; ++x) {
      COLORREF p = GetPixel(dc, x, y);
      raw += static_cast<char>(GetRValue(p));
      raw += static_cast<char>(GetGValue(p));
      raw += static_cast<char>(GetBValue(p));
    }
  }
  ReleaseDC(window, dc);
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string header;
  PutBig32(header, static_cast<std::uint32_t>(c.right));
  PutBig32(header, static_cast<std::uint32_t>(c.bottom));
  header += std::string("\x08\x02\x00\x00\x00", 5);
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", StoredZlib(raw));
  PutChunk(png, "IEND", "");
  return WriteWholeFile(path, png);
}

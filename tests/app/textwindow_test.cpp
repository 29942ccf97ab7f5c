// Text windows: creating and closing every kind, printing and painting by pixels, activity marks, logs.
#include "textwindow_fixture.h"
#include "netpeer.h"

#include "core/colours.h"
#include "core/config.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/log.h"
#include "core/options.h"
#include "core/paint.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/util.h"
#include "irc/irc.h"
#include "commands/commands.h"
#include "commands/remote.h"
#include "platform/gdi.h"
#include "platform/controls.h"
#include "platform/profile.h"
#include "platform/socket.h"
#include "platform/window.h"
#include "support/app_fixture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Exercises text windows from creation to close: their controls, the rows that printing adds, the
// pixels that painting draws, activity marks and log files. A test makes a window, prints into it
// and reads the outcome from its WindowInfo, its backing image or the file on disk. The paint
// tests compare what incremental painting left on screen with a forced full repaint. Print
// options, log options and the scrollback size are globals, and closing a window frees its record,
// so a test copies a path it needs before it closes the window.
struct TextWindows : ::testing::Test {
  TextWindowFixture fixture;
  void SetUp() override { fixture.SetUp(); }
  void TearDown() override {
    // The highlight list is global and outlives the window, so it is freed and cleared here; a
    // later print would otherwise walk freed words.
    ListFree(gHighlightWords);
    gHighlightWords = nullptr;
    gHighlightOn = 0;
    fixture.TearDown();
  }
  HWND Make(const char* title, int type) {
    HWND w = CreateWindowOfType(title, type, 0);
    PumpMessages();
    return w;
  }
  // The head's prev is the newest row, so 0 gives the last row and 1 the one above it. The window
  // must have rows, and fromBottom must be below rowCount, or the walk wraps round to the newest
  // row again.
  static std::string RowText(WindowInfo* r, int fromBottom) {
    ListNode* row = r->rows->prev;
    while (fromBottom-- > 0) row = row->prev;
    return row->text;
  }
};

TEST_F(TextWindows, EveryTypeOpensWithItsControlsAndCloses) {
  struct Kind {
    const char* title;
    int type;
    BYTE subType;
    bool input, list, scroll;
    // Global that holds the window of a kind that exists once; null for kinds that may be open
    // several times.
    HWND* single;
    const char* caption;  // the request's title, not the record's name
  };
  // Several rows share a type and differ in title alone: for WT_QUERY and WT_DCC the opening word
  // of the title picks the subtype, so "Chat carol" becomes WST_CHAT and "bob" stays WST_QUERY.
  const Kind kinds[] = {
      {"Status Window", WT_STATUS, WST_NONE, true, false, true, &gStatusWnd, "Status"},
      {"#wyst", WT_CHANNEL, WST_NONE, true, true, true, nullptr, "#wyst"},
      {"bob", WT_QUERY, WST_QUERY, true, false, true, nullptr, "bob"},
      {"Message Window", WT_QUERY, WST_MESSAGES, true, false, true, &gMessageWnd, "Messages"},
      {"Chat carol", WT_QUERY, WST_CHAT, true, false, true, nullptr, "Chat carol"},
      {"Serving dave", WT_QUERY, WST_FSERV, true, false, true, nullptr, "Serving dave"},
      {"Send x.txt", WT_DCC, WST_SEND, false, false, false, nullptr, "Send x.txt"},
      {"Get y.txt", WT_DCC, WST_GET, false, false, false, nullptr, "Get y.txt"},
      {"Channels List", WT_CHANNEL_LIST, WST_NONE, false, true, false, &gChannelsListWnd, "Channels List"},
      {"Finger Window", WT_FINGER, WST_NONE, false, false, true, &gFingerWnd, "Finger"},
      {"URL List", WT_URL_LIST, WST_NONE, false, true, false, &gUrlListWnd, "URL List"},
      {"Notify List", WT_NOTIFY_LIST, WST_NONE, false, true, false, &gNotifyWnd, "Notify List"},
      {"Links List", WT_LINKS, WST_NONE, false, true, true, &gLinksWnd, "Links List"},
  };
  for (const Kind& k : kinds) {
    HWND w = Make(k.title, k.type);
    ASSERT_NE(w, nullptr) << k.title;
    WindowInfo* r = FindWindowByHandle(w);
    ASSERT_NE(r, nullptr) << k.title;
    EXPECT_EQ(r->type, k.type) << k.title;
    EXPECT_EQ(r->subType, k.subType) << k.title;
    EXPECT_EQ(r->inputWnd != nullptr, k.input) << k.title;
    EXPECT_EQ(r->listWnd != nullptr, k.list) << k.title;
    EXPECT_EQ(r->scrollWnd != nullptr, k.scroll) << k.title;
    EXPECT_GT(r->lineHeight, 0) << k.title;
    char caption[64] = {};
    GetWindowText(w, caption, sizeof caption);
    EXPECT_STREQ(caption, k.caption) << k.title;
    if (k.type == WT_NOTIFY_LIST) {
      EXPECT_NE(GetWindowLong(r->listWnd, GWL_STYLE) & LBS_SORT, 0) << "the notify list is sorted";
      EXPECT_EQ(GetWindowLong(r->listWnd, GWL_STYLE) & LBS_USETABSTOPS, 0);
    }
    if (k.single) {
      EXPECT_EQ(*k.single, w) << k.title;
    }
    if (k.type == WT_QUERY && k.subType == WST_MESSAGES) {
      char text[16] = {};
      GetWindowText(r->inputWnd, text, sizeof text);
      EXPECT_STREQ(text, "/msg ");
    }
  }
  gCustomWindowRequest = CustomWindowRequest{};
  // The request has to be complete before Make, as creation reads it. Input line and scroll bar
  // without a list give the text subtype.
  gCustomWindowRequest.flags = CWF_INPUT | CWF_SCROLLBAR;
  gCustomWindowRequest.x = gCustomWindowRequest.y = gCustomWindowRequest.width = gCustomWindowRequest.height = CW_USEDEFAULT;
  HWND custom = Make("@custom", WT_CUSTOM);
  ASSERT_NE(custom, nullptr);
  EXPECT_EQ(FindWindowByHandle(custom)->subType, WST_CUSTOM_TEXT);

  // Everything but the status window closes while the program runs.
  for (WindowInfo* w = gWindowList; w != nullptr;) {
    HWND h = w->hwnd;
    // Closing frees the record, so the next one is taken before the message is sent.
    w = w->next;
    // With gExiting at 0 the status window would refuse to close.
    if (h == gStatusWnd) continue;
    SendMessage(h, WM_CLOSE, 0, 0);
    EXPECT_EQ(FindWindowByHandle(h), nullptr);
  }
  EXPECT_EQ(gWindowList, FindWindowByHandle(gStatusWnd));
  EXPECT_EQ(gChannelsListWnd, nullptr);
  EXPECT_EQ(gMessageWnd, nullptr);
}

// CloseTextWindow returns 1 when the window is gone and 0 when it refuses and leaves the record in
// place. A channel refuses in join states 1 and 3 and closes in 2; the status window refuses until
// gExiting is set.
TEST_F(TextWindows, ClosingRefusesTheStatusWindowAndAChannelAwaitingRejoin) {
  HWND status = Make("Status Window", WT_STATUS);
  HWND channel = Make("#rejoin", WT_CHANNEL);
  EXPECT_EQ(CloseTextWindow(status), 0);
  EXPECT_NE(FindWindowByHandle(status), nullptr);
  for (BYTE state : {BYTE{1}, BYTE{3}}) {
    FindWindowByHandle(channel)->joinState = state;
    EXPECT_EQ(CloseTextWindow(channel), 0);
    EXPECT_NE(FindWindowByHandle(channel), nullptr);
  }
  FindWindowByHandle(channel)->joinState = 2;
  EXPECT_EQ(CloseTextWindow(channel), 1);
  EXPECT_EQ(FindWindowByHandle(channel), nullptr);
  gExiting = 1;
  EXPECT_EQ(CloseTextWindow(status), 1);
  EXPECT_EQ(gStatusWnd, nullptr);
}

// A nonzero gChannelsListState means the window is still being filled. The refusal also has to
// leave gChannelsListWnd as it was, and the later close has to clear it.
TEST_F(TextWindows, ClosingTheChannelsListIsRefusedDuringAListing) {
  HWND list = Make("Channels List", WT_CHANNEL_LIST);
  ShowWindow(gMainWnd, SW_SHOW);
  gChannelsListState = 1;
  EXPECT_EQ(CloseTextWindow(list), 0);
  EXPECT_EQ(gChannelsListWnd, list);
  gChannelsListState = 0;
  EXPECT_EQ(CloseTextWindow(list), 1);
  EXPECT_EQ(gChannelsListWnd, nullptr);
}

TEST_F(TextWindows, CloseEventFiresOnceWithItsWindowAndOnlyWithRemoteEvents) {
  // A remote script adds each nick whose CLOSE event it sees to the users list.
  std::string path = fixture.home.path + "/close.wys";
  FILE* file = std::fopen(path.c_str(), "w");
  ASSERT_NE(file, nullptr);
  std::fputs("on 1:CLOSE:?:/auser 5 $nick\n", file);
  std::fclose(file);
  ScriptFile* script = LoadRemoteFile(path.c_str(), RFT_SCRIPT);
  // No users.txt exists in the fresh folder, yet the load must return a record, which /auser then
  // fills.
  ScriptFile* users = LoadRemoteFile((fixture.home.path + "/users.txt").c_str(), RFT_USERS);
  ASSERT_NE(script, nullptr);
  ASSERT_NE(users, nullptr);
  // The script adds one line for each event, so the length of the users list is the number of
  // CLOSE events so far.
  auto closeEvents = [users] { return ListCount(users->lines); };
  HWND quiet = Make("alice", WT_QUERY);
  gEventsOn = 0;
  SendMessage(quiet, WM_CLOSE, 0, 0);
  EXPECT_EQ(closeEvents(), 0);
  gEventsOn = 1;
  HWND query = Make("bob", WT_QUERY);
  // The closing flag stops a second event, but the window still has to close, so the count stays 0
  // while the record goes.
  FindWindowByHandle(query)->closing = 1;  // the event has fired already
  SendMessage(query, WM_CLOSE, 0, 0);
  EXPECT_EQ(closeEvents(), 0);
  EXPECT_EQ(FindWindowByHandle(query), nullptr);
  HWND other = Make("carol", WT_QUERY);
  SendMessage(other, WM_CLOSE, 0, 0);
  EXPECT_EQ(closeEvents(), 1);
  // The event's window is set only while its script runs; left behind it would point at a closed
  // window.
  EXPECT_EQ(gEventWindow, nullptr);
  EXPECT_EQ(FindWindowByHandle(other), nullptr);
  UnloadRemoteFile(script);
  UnloadRemoteFile(users);
}

// A loopback connection plays the server, so the test reads exactly what the program sends. Both
// channels count as joined with joinState 0; the one already marked as closing must send nothing.
TEST_F(TextWindows, ClosingAJoinedChannelSendsOnePartAndNoneWhenAlreadyClosing) {
  std::uint16_t port = 0;
  int listener = PeerListen(&port);
  ASSERT_GE(listener, 0);
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = inet_addr("127.0.0.1");
  connect(s, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
  int peer = PeerAccept(listener, 3000);
  ASSERT_GE(peer, 0);
  gServerSocket = s;
  gRegistered = 1;
  std::snprintf(gNick, sizeof gNick, "%s", "me");
  HWND leaving = Make("#leaving", WT_CHANNEL);
  HWND already = Make("#already", WT_CHANNEL);
  FindWindowByHandle(leaving)->joinState = 0;
  FindWindowByHandle(already)->joinState = 0;
  FindWindowByHandle(already)->closing = 1;
  // This window is closed first, so a PART wrongly sent for it would stand at the front of the
  // received text.
  SendMessage(already, WM_CLOSE, 0, 0);
  SendMessage(leaving, WM_CLOSE, 0, 0);
  std::string sent = PeerReceive(peer, 4096, 500);
  // The global is cleared before the socket is closed, so that the windows closed in TearDown do
  // not write to a dead connection.
  gServerSocket = INVALID_SOCKET;
  gRegistered = 0;
  closesocket(s);
  PeerClose(peer);
  PeerClose(listener);
  EXPECT_EQ(sent.find("#already"), std::string::npos);
  EXPECT_EQ(sent.substr(0, 14), "PART #leaving\n");
  // The search starts at 1, past the first PART, and so finds only a second one.
  EXPECT_EQ(sent.find("PART", 1), std::string::npos);
  EXPECT_EQ(FindWindowByHandle(leaving), nullptr);
}

TEST_F(TextWindows, ClosingStoresThePositionUnderTheTypesKey) {
  HWND urls = Make("URL List", WT_URL_LIST);
  ASSERT_NE(urls, nullptr);
  ASSERT_TRUE(IsMdiChild(urls));
  // Four different numbers make a swapped field visible: x 12, y 34, width 300 and height 200 are
  // stored as 12,300,34,200.
  MoveWindow(urls, 12, 34, 300, 200, TRUE);
  SendMessage(urls, WM_CLOSE, 0, 0);
  FlushPrivateProfiles();
  char value[100] = {};
  GetPrivateProfileString("windows", "wwwwlist", "", value, sizeof value, gSettingsFile.c_str());
  // left, width, top, height, state (always 0 but for status and channel windows), inside, on top
  EXPECT_STREQ(value, "12,300,34,200,0,1,0");
}

TEST_F(TextWindows, PrintedLinesWrapAndGetOneLineIdPerLine) {
  HWND status = Make("Status Window", WT_STATUS);
  WindowInfo* r = FindWindowByHandle(status);
  std::string words;
  for (int i = 0; i < 60; ++i) words += "word" + std::to_string(i) + " ";
  gPrintWrap = 0;
  PrintToWindow(status, words.c_str(), 1);
  ASSERT_GT(r->rowCount, 1);
  // aux1 is the line's id, shared by the rows it was broken into. The 60 words make 410
  // characters, far more than one row, and still carry one id.
  for (ListNode* row = r->rows; row != nullptr; row = row->next) EXPECT_EQ(row->aux1, r->rows->aux1);
  PrintToWindow(status, "next line", 1);
  EXPECT_NE(r->rows->prev->aux1, r->rows->aux1);
  // The wrap setting serves a single print and then returns to 85.
  EXPECT_EQ(gPrintWrap, 85);
  // The text is cut at entry to what one print may hold, timestamp included.
  std::string huge(2000, 'z');
  gPrintTimestamp = 1;
  // The global asks for a stamp on the next print, and the window's own flag allows it there.
  r->timestamp = 1;
  int before = r->rowCount;
  PrintToWindow(status, huge.c_str(), 1);
  size_t total = 0;
  int id = r->rows->prev->aux1;
  // Adding up the rows with the newest id gives the length of the last line alone. The stamp sits
  // in its first row and so counts towards the limit.
  for (ListNode* row = r->rows; row != nullptr; row = row->next)
    if (row->aux1 == id) total += std::strlen(row->text);
  EXPECT_EQ(total, kPrintTextMax);
  EXPECT_GT(r->rowCount, before);
}

TEST_F(TextWindows, PaintingShowsColourBoldUnderlineAndReverse) {
  HWND status = Make("Status Window", WT_STATUS);
  WindowInfo* r = FindWindowByHandle(status);
  RECT area;
  GetTextArea(status, &area, 1);
  // Rows stand on the bottom of the text area, one line height each, so a row's place follows from
  // its distance to the bottom.
  const int lh = r->lineHeight;
  const COLORREF black = ColourOf(1), red = ColourOf(4), white = ColourOf(0);
  // Bottom row last: reverse, underlined blanks, bold, plain, red.
  PrintToWindow(status, "\x03" "4XXXXXXXX", 1);
  PrintToWindow(status, "XXXXXXXX", 1);
  PrintToWindow(status, "\x02XXXXXXXX", 1);
  PrintToWindow(status, "\x1f        ", 1);
  PrintToWindow(status, "\x16        ", 1);
  InvalidateRect(status, nullptr, TRUE);
  UpdateWindow(status);
  auto band = [&](int fromBottom, COLORREF colour) {
    // Gives the first pixel row below the wanted text row. With an area bottom of 400 and rows of
    // 16, row 2 from the bottom ends before 400 - 1 - 32 = 367 and covers 351 to 366.
    int bottom = area.bottom - 1 - fromBottom * lh;
    return CountPixels(status, bottom - lh, bottom, area.right, colour);
  };
  EXPECT_GT(band(4, red), 0);
  EXPECT_EQ(band(3, red), 0);
  // Plain and bold rows hold the same letters, so more dark pixels can only come from the heavier
  // face.
  EXPECT_GT(band(2, black), band(3, black));  // bold is heavier than plain
  EXPECT_GT(band(1, black), 0);               // the underline under blanks
  EXPECT_GT(band(0, black), band(3, black));  // reverse: background colour on normal text
  EXPECT_GT(band(0, white), 0);
  // Above the rows the area is the background colour.
  EXPECT_EQ(PixelAt(status, 5, 2), white);
}

// What the text area of a window shows, every other pixel.
std::string GrabTextArea(HWND window) {
  RECT area;
  GetTextArea(window, &area, 0);
  std::string pixels;
  HDC dc = GetDC(window);
  // Sampling every second pixel both ways reads a quarter of the area. The values are joined in a
  // fixed order, so two grabs are equal only if the samples agree in colour and place.
  for (int y = 0; y < area.bottom; y += 2)
    for (int x = 0; x < area.right; x += 2) pixels += std::to_string(GetPixel(dc, x, y)) + ",";
  ReleaseDC(window, dc);
  return pixels;
}

// Invalidates the entire window and lets UpdateWindow paint it at once, which makes the result a
// reference drawn without any scrolling of old pixels.
std::string FullPaintOf(HWND window) {
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  return GrabTextArea(window);
}

// Runs the loop until the rows that wait for the window's frame timer are painted and no paint is due.
void RunUntilRowsPainted(WindowInfo* record) {
  RunUntilPainted(record->hwnd);
  PumpMessages();
}

// Runs the loop until the window is idle: its rows are painted and a whole frame has passed on the frame
// clock since its last paint, so that the next line printed is painted at once.
void RunUntilIdleForAFrame(WindowInfo* record) {
  RunUntilRowsPainted(record);
  RunLoopUntil(
      [&] {
        using namespace std::chrono;
        // The painter's stamp and this value must come from the same clock in the same unit, or
        // their difference would not be the time since the last paint.
        const long long now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
        return now - record->paintedAtMs >= kFrameMs;
      },
      10000, "a frame since the last paint");
}

// Builds the same text for the same i, so a test can work out later what a row should hold. Colour
// and length vary: 50 gives colour 2 and 350 % 150 = 50 letters. Reverse is left on at the end,
// which would show if it leaked into the next line.
std::string FloodLine(int i) {
  return "\x03" + std::to_string(i % 16) + "line " + std::to_string(i) + " \x02bold\x02 " +
         std::string(static_cast<size_t>(i * 7 % 150), 'w') + " \x16rev";
}

TEST_F(TextWindows, RowsPaintedAsTheyArriveMatchAFullPaint) {
  HWND status = Make("Status Window", WT_STATUS);
  WindowInfo* r = FindWindowByHandle(status);
  // Lines a frame apart are each painted at once (scrolled in); lines of a burst wait for the next frame,
  // and a burst longer than the window scrolls out rows that are never drawn.
  struct Case {
    const char* what;
    int lines;
    bool frameApart;
  } cases[] = {{"one line a frame", 12, true}, {"a short burst", 5, false}, {"a flood", 600, false}};
  // The number runs on through the cases, so rows left from one case differ from those of the
  // next.
  int n = 0;
  for (const Case& c : cases) {
    // Each case starts from an idle window, since whether a line is painted at once depends on the
    // time since the last paint.
    RunUntilIdleForAFrame(r);
    for (int i = 0; i < c.lines; ++i, ++n) {
      gPrintWrap = 0;
      PrintToWindow(status, FloodLine(n).c_str(), 1);
      if (c.frameApart) RunUntilIdleForAFrame(r);
    }
    RunUntilRowsPainted(r);
    // Grabbed before FullPaintOf redraws the window; afterwards both pictures would be the full
    // paint.
    std::string shown = GrabTextArea(status);
    EXPECT_TRUE(shown == FullPaintOf(status)) << c.what;
  }
}

TEST_F(TextWindows, ALinePrintedIntoAnIdleWindowIsPaintedAtOnceAndABurstWithinAFrame) {
  HWND status = Make("Status Window", WT_STATUS);
  WindowInfo* r = FindWindowByHandle(status);
  gScrollbackLines = 200;
  for (int i = 0; i < 50; ++i) PrintToWindow(status, FloodLine(i).c_str(), 1);
  RunUntilIdleForAFrame(r);
  // Idle for a frame: the next line is in the picture as soon as it is printed, with nothing pumped.
  PrintToWindow(status, FloodLine(50).c_str(), 1);
  // Checked with no message handled since the print: the print itself must have painted the row.
  EXPECT_EQ(r->unpaintedRows, 0);
  std::string shown = GrabTextArea(status);
  EXPECT_TRUE(shown == FullPaintOf(status));
  // A flood: rows printed less than a frame after a paint wait for the next one, which shows the last rows.
  for (int i = 51; i < 2000; ++i) PrintToWindow(status, FloodLine(i).c_str(), 1);
  RunUntilRowsPainted(r);
  EXPECT_EQ(r->unpaintedRows, 0);
  // Two thousand lines were printed, but the buffer is trimmed to gScrollbackLines.
  EXPECT_EQ(r->rowCount, 200);
  EXPECT_EQ(RowText(r, 0), FloodLine(1999));
  shown = GrabTextArea(status);
  EXPECT_TRUE(shown == FullPaintOf(status));
}

TEST_F(TextWindows, BoldCarriesToTheNextRowOfALineButNotToTheNextLine) {
  HWND status = Make("Status Window", WT_STATUS);
  WindowInfo* r = FindWindowByHandle(status);
  // Set before both prints, since a print puts it back. At 20 columns the 40 letters make two rows
  // of 20, with the bold code not counted.
  gPrintWrap = 20;
  PrintToWindow(status, ("\x02" + std::string(40, 'A')).c_str(), 1);  // two rows, bold set on the first
  gPrintWrap = 20;
  PrintToWindow(status, std::string(40, 'A').c_str(), 1);
  InvalidateRect(status, nullptr, TRUE);
  UpdateWindow(status);
  RECT area;
  GetTextArea(status, &area, 0);
  const int lh = r->lineHeight;
  auto dark = [&](int fromBottom) {
    int bottom = area.bottom - 1 - fromBottom * lh;
    // Only the first ten columns are counted, well inside the 20 letters of a row, so the bands
    // cover the same text.
    return CountPixels(status, bottom - lh, bottom, 10 * r->charWidth, ColourOf(1));
  };
  // Rows from the bottom: plain continuation, plain first row, bold continuation, bold first row.
  ASSERT_EQ(r->rowCount, 4);
  // The continuation row holds no bold code of its own, so its bold face has to come from the
  // state carried over from the row above.
  EXPECT_EQ(RowText(r, 2), std::string(20, 'A'));
  EXPECT_GT(dark(2), dark(0));
  EXPECT_GT(dark(3), dark(1));
}

TEST_F(TextWindows, NarrowingAWindowRebreaksTheVisibleLines) {
  HWND status = Make("Status Window", WT_STATUS);
  WindowInfo* r = FindWindowByHandle(status);
  std::string words;
  for (int i = 0; i < 30; ++i) words += "abc ";
  gPrintWrap = 0;
  PrintToWindow(status, words.c_str(), 1);
  int before = r->rowCount;
  RECT rect;
  GetNormalRect(status, &rect);
  MoveWindow(status, rect.left, rect.top, rect.right / 2, rect.bottom, TRUE);
  PumpMessages();
  InvalidateRect(status, nullptr, TRUE);
  UpdateWindow(status);
  EXPECT_GT(r->rowCount, before);
  RECT area;
  GetTextArea(status, &area, 0);
  // aux4 records the width a row was broken for. Rows still bearing the old width would mean that
  // the narrowing had not rebroken them.
  for (ListNode* row = r->rows; row != nullptr; row = row->next) EXPECT_EQ(row->aux4, area.right);
}

TEST_F(TextWindows, ScrolledBackViewStaysOnItsRowsWhileTheBufferIsTrimmed) {
  HWND status = Make("Status Window", WT_STATUS);
  WindowInfo* r = FindWindowByHandle(status);
  gScrollbackLines = 200;
  for (int i = 0; i < 200; ++i) PrintToWindow(status, ("line " + std::to_string(i)).c_str(), 1);
  SendMessage(status, WM_VSCROLL, SB_PAGEUP, 0);
  // The distance to the bottom identifies the row at the view's lower edge while the view is
  // scrolled back.
  int distance = r->scrollMax - r->scrollPos;
  ASSERT_GT(distance, 0);
  std::string shown = RowText(r, distance);
  for (int i = 200; i < 220; ++i) PrintToWindow(status, ("line " + std::to_string(i)).c_str(), 1);
  EXPECT_EQ(r->rowCount, 200);
  EXPECT_EQ(RowText(r, r->scrollMax - r->scrollPos), shown);
  SendMessage(status, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(r->scrollPos, r->scrollMax);
}

TEST_F(TextWindows, ScrolledBackViewWhoseRowsAreTrimmedShowsTheOldestRowsKept) {
  HWND status = Make("Status Window", WT_STATUS);
  WindowInfo* r = FindWindowByHandle(status);
  gScrollbackLines = 200;
  for (int i = 0; i < 200; ++i) PrintToWindow(status, ("line " + std::to_string(i)).c_str(), 1);
  SendMessage(status, WM_VSCROLL, SB_PAGEUP, 0);
  RunUntilRowsPainted(r);
  ASSERT_LT(r->scrollPos, r->scrollMax);
  // So many lines arrive that the rows in view are trimmed away, and the view has nothing left to
  // stay on.
  for (int i = 200; i < 5000; ++i) PrintToWindow(status, ("line " + std::to_string(i)).c_str(), 1);
  RunUntilRowsPainted(r);
  EXPECT_EQ(r->rowCount, 200);
  RECT area;
  GetTextArea(status, &area, 0);
  const int visible = area.bottom / r->lineHeight;
  ASSERT_GT(visible, 1);
  // A whole screen of the oldest rows kept, still scrolled back.
  EXPECT_EQ(r->scrollPos, visible - 1);
  EXPECT_LT(r->scrollPos, r->scrollMax);
  EXPECT_EQ(RowText(r, r->scrollMax - r->scrollPos), "line " + std::to_string(4800 + visible - 1));
  // What the window shows is what a full repaint of those rows draws, not the rows long gone.
  const std::string shown = GrabTextArea(status);
  EXPECT_EQ(shown, FullPaintOf(status));
  // Paging down and back up shows whole screens, not a single row.
  SendMessage(status, WM_VSCROLL, SB_PAGEDOWN, 0);
  SendMessage(status, WM_VSCROLL, SB_PAGEUP, 0);
  EXPECT_GE(r->scrollPos, visible - 1);
}

// Thousands of lines through the rows' pool, some wrapped onto several rows: the scrollback keeps the last
// lines whole and in order, and what the window shows is what a full repaint draws.
TEST_F(TextWindows, FloodAtTheBottomKeepsTheLastLinesInOrderAndPaintsAsAFullRepaint) {
  HWND status = Make("Status Window", WT_STATUS);
  WindowInfo* r = FindWindowByHandle(status);
  gScrollbackLines = 300;
  const int lines = 20000;
  for (int i = 0; i < lines; ++i) {
    std::string text = "line " + std::to_string(i);
    // Every seventh line gets 300 to 349 more letters, so the trimming must cope with lines of
    // several rows as well as lines of one.
    if (i % 7 == 0) text += " " + std::string(300 + i % 50, 'w');  // several rows
    PrintToWindow(status, text.c_str(), 1 + i % 3);
  }
  RunUntilRowsPainted(r);
  ASSERT_EQ(r->rowCount, 300);
  ASSERT_EQ(ListCount(r->rows), 300);
  // Read back from the newest row: each line number once, one less than the one after it.
  int expected = lines - 1;
  // The walk goes backwards from the tail. The head's prev is the tail again, not null, so the
  // loop has to stop by comparing with the head.
  for (ListNode* row = r->rows->prev;; row = row->prev) {
    // Continuation rows hold only the run of letters and are passed over; the first row of a line
    // carries its number.
    if (std::strncmp(row->text, "line ", 5) == 0) {
      EXPECT_EQ(std::atoi(row->text + 5), expected) << row->text;
      --expected;
    }
    if (row == r->rows) break;
  }
  // Makes sure that at least 100 line numbers were compared, so the loop cannot pass by finding
  // hardly any.
  EXPECT_LT(expected, lines - 100);
  EXPECT_EQ(r->scrollPos, r->scrollMax);
  EXPECT_EQ(GrabTextArea(status), FullPaintOf(status));
}

// The activity field is 0 for nothing new, 1 for new text and 2 for a highlighted line, and it
// only rises while text arrives. The DCC window takes no mark from printing.
TEST_F(TextWindows, ActivityMarks) {
  HWND status = Make("Status Window", WT_STATUS);
  HWND channel = Make("#quiet", WT_CHANNEL);
  HWND dcc = Make("Send file.txt", WT_DCC);
  ShowWindow(channel, SW_HIDE);
  ShowWindow(dcc, SW_HIDE);
  WindowInfo* c = FindWindowByHandle(channel);
  c->activity = 0;
  gHighlightOn = 1;
  gHighlightWords = ListAdd(gHighlightWords, "wyst", LIST_APPEND, 0);
  PrintToWindow(channel, "plain", 1);
  EXPECT_EQ(c->activity, 1);
  gPrintHighlight = 1;
  // The word in the list is "wyst", so the match must ignore case.
  PrintToWindow(channel, "about Wyst here", 1);
  EXPECT_EQ(c->activity, 2);
  // The matching row is stored with the highlight colour in place of the 1 passed to the print.
  EXPECT_EQ(c->rows->prev->value, gColourHighlight);
  PrintToWindow(channel, "plain again", 1);
  EXPECT_EQ(c->activity, 2);
  PrintToWindow(dcc, "transfer", 1);
  EXPECT_EQ(FindWindowByHandle(dcc)->activity, 0);
  // MarkWindowActivity never marks the active window and never lowers a highlight.
  gActiveChild = status;
  FindWindowByHandle(status)->activity = 0;
  MarkWindowActivity(status);
  EXPECT_EQ(FindWindowByHandle(status)->activity, 0);
  MarkWindowActivity(channel);
  EXPECT_EQ(c->activity, 2);
}

TEST_F(TextWindows, SeparatorsFrameStatusLinesOnceAndAreNeverDoubled) {
  HWND status = Make("Status Window", WT_STATUS);
  HWND channel = Make("#sep", WT_CHANNEL);
  WindowInfo* r = FindWindowByHandle(status);
  std::string saved = gLineSeparator;
  gLineSeparator = "-";
  PrintSeparated(status, "framed", 1);
  PrintSeparator(status, 1);
  PrintToWindow(status, "-", 1);
  // Three calls leave three rows, "-", "framed" and "-": a separator printed straight after
  // another adds nothing.
  ASSERT_EQ(r->rowCount, 3);
  EXPECT_EQ(RowText(r, 2), "-");
  EXPECT_EQ(RowText(r, 1), "framed");
  EXPECT_EQ(RowText(r, 0), "-");
  // Framing applies to the status window; in a channel the same call adds just the text.
  PrintSeparated(channel, "not framed", 1);
  EXPECT_EQ(FindWindowByHandle(channel)->rowCount, 1);
  gLineSeparator = saved;
}

TEST_F(TextWindows, TimestampGoesOnTheFirstRowAndTheLogGetsTheWholeLineOnce) {
  HWND channel = Make("#stamp", WT_CHANNEL);
  WindowInfo* r = FindWindowByHandle(channel);
  ToggleLogging(channel, 0, 0, "on");
  gTimestampAll = 1;
  gPrintTimestamp = 1;
  gPrintIndent = 2;
  std::string text(150, 'q');
  PrintToWindow(channel, text.c_str(), 1);
  gTimestampAll = 0;
  // The stamp takes 8 characters, so 158 characters break at 85 into two rows.
  ASSERT_EQ(r->rowCount, 2);
  EXPECT_EQ(RowText(r, 1)[0], '[');
  // In "[12:34] " the closing bracket is at index 6, after the opening one and five characters of
  // time.
  EXPECT_EQ(RowText(r, 1).substr(6, 2), "] ");
  // The continuation row starts with the two spaces asked for by gPrintIndent. They belong to the
  // display only; the log has the 150 letters unbroken.
  EXPECT_EQ(RowText(r, 0).substr(0, 3), "  q");
  // Copied now, because the record is gone once the window has closed.
  std::string path = r->logPath;
  SendMessage(channel, WM_CLOSE, 0, 0);
  std::string log = ReadWholeFile(path);
  size_t at = log.find("] " + text + "\r\n");
  EXPECT_NE(at, std::string::npos);
  // The search begins behind the first copy, so any hit would be a second copy of the line in the
  // log.
  EXPECT_EQ(log.find(text, at + 2 + text.size()), std::string::npos);
}

TEST_F(TextWindows, RowsLeftToBreakLaterAreBrokenWhenPainted) {
  HWND status = Make("Status Window", WT_STATUS);
  WindowInfo* r = FindWindowByHandle(status);
  char empty[4] = "";
  char word[8] = "word";
  // These rows enter the buffer without being broken for a width. Painting has to give them one,
  // and an empty row needs it as well, or the painter would find it unbroken again and again.
  AddBufferLine(r, empty, 0, 1, 1);  // broken when next painted, even when there is nothing to break
  AddBufferLine(r, word, 0, 1, 1);
  UpdateScrollRange(r, 1);
  InvalidateRect(status, nullptr, TRUE);
  UpdateWindow(status);  // returns: the painter's re-wrap loop ends
  RECT area;
  GetTextArea(status, &area, 0);
  for (ListNode* row = r->rows; row != nullptr; row = row->next) EXPECT_EQ(row->aux4, area.right);
  EXPECT_EQ(r->rowCount, 2);
}

// A stored "on" or "off" for the channel's name decides first; gAutoLogChannels applies where
// nothing is stored. So #never stays silent although automatic logging is on, and #other is
// logged.
TEST_F(TextWindows, StoredLoggingSettingStartsLoggingAtCreation) {
  WritePrivateProfileString("logging", "#auto", "on", gSettingsFile.c_str());
  WritePrivateProfileString("logging", "#never", "off", gSettingsFile.c_str());
  gAutoLogChannels = 1;
  HWND a = Make("#auto", WT_CHANNEL);
  HWND b = Make("#never", WT_CHANNEL);
  HWND c = Make("#other", WT_CHANNEL);
  gAutoLogChannels = 0;
  EXPECT_EQ(FindWindowByHandle(a)->logPath, gLogDir + "#auto.log");
  EXPECT_TRUE(FindWindowByHandle(b)->logPath.empty());
  EXPECT_EQ(FindWindowByHandle(c)->logPath, gLogDir + "#other.log");
}

TEST_F(TextWindows, ClosingLogsAfterEveryLineKeepsNoFileOpenAndWritesTheSame) {
  HWND channel = Make("#each", WT_CHANNEL);
  gCloseLogsAfterWrite = 1;
  ToggleLogging(channel, 0, 0, "on");
  WindowInfo* r = FindWindowByHandle(channel);
  // -1 means that no file is open. With this option logPath alone shows that logging is on, and
  // the file is opened anew for a line.
  EXPECT_EQ(r->logFile, -1);
  PrintToWindow(channel, "one", 1);
  EXPECT_EQ(r->logFile, -1);
  PrintToWindow(channel, "two", 1);
  std::string path = r->logPath;
  SendMessage(channel, WM_CLOSE, 0, 0);
  gCloseLogsAfterWrite = 0;
  std::string log = ReadWholeFile(path);
  // One unbroken match proves that reopening the file appended the lines in order, with no further
  // session header between them.
  EXPECT_NE(log.find("\r\none\r\ntwo\r\nSession Close: "), std::string::npos);
}

std::string ReadFile(const std::string& path) { return ReadWholeFile(path); }

TEST_F(TextWindows, LoggingWritesSessionsAndWholeLines) {
  HWND channel = Make("#my/chan", WT_CHANNEL);
  ToggleLogging(channel, 0, 0, "on");
  // A slash cannot stand in a file name, so the channel's name is written with an underscore.
  std::string path = gLogDir + "#my_chan.log";
  ASSERT_EQ(FindWindowByHandle(channel)->logPath, path);
  struct stat st{};
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  // The log is readable and writable by its owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  gLogStripCodes = 1;
  PrintToWindow(channel, "\x02hello\x02 there", 1);
  PrintToWindow(channel, "second", 1);
  SendMessage(channel, WM_CLOSE, 0, 0);
  std::string log = ReadFile(path);
  EXPECT_EQ(log.find("\r\nSession Start: "), 0u);
  // The bold codes are gone from the log since gLogStripCodes was set before printing.
  EXPECT_NE(log.find("\r\nhello there\r\nsecond\r\n"), std::string::npos);
  EXPECT_NE(log.find("Session Close: "), std::string::npos);
  // A session ends with an empty line, which sets it apart from the next one in the same file.
  EXPECT_EQ(log.substr(log.size() - 4), "\r\n\r\n");
  gLogStripCodes = 0;
}

TEST_F(TextWindows, LinesGatheredForTheLogAreWrittenInOrderByTheFlushOrTheClose) {
  HWND channel = Make("#gathered", WT_CHANNEL);
  HWND status = Make("Status Window", WT_STATUS);
  ToggleLogging(channel, 0, 0, "on");
  ToggleLogging(status, 0, 0, "on");
  const std::string channelLog = FindWindowByHandle(channel)->logPath, statusLog = FindWindowByHandle(status)->logPath;
  // From here printed lines are held in memory per window until FlushLogBatches or the window's
  // close writes them. The two windows take turns, so mixing up their batches would show.
  BeginLogBatch();
  PrintToWindow(status, "status one", 1);
  PrintToWindow(channel, "channel one", 1);
  PrintToWindow(status, "status two", 1);
  PrintToWindow(channel, "channel two", 1);
  // Closing a window during the batch writes its lines before the session's close.
  SendMessage(channel, WM_CLOSE, 0, 0);
  std::string log = ReadFile(channelLog);
  ASSERT_NE(log.find("\r\nchannel one\r\nchannel two\r\nSession Close"), std::string::npos) << log;
  FlushLogBatches();
  EXPECT_NE(ReadFile(statusLog).find("\r\nstatus one\r\nstatus two\r\n"), std::string::npos);
  // A batch that cannot be written stops logging and says so once.
  HWND query = Make("dave", WT_QUERY);
  WindowInfo* r = FindWindowByHandle(query);
  r->logPath = "/dev/full";
  // Opening /dev/full succeeds but writes to it fail as on a full disk, which lets the failure
  // appear at the write and not at the open.
  r->logFile = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(r->logFile, 0);
  BeginLogBatch();
  PrintToWindow(query, "gathered but never written", 1);
  // The print only gathers the line, so the failure cannot be known before the flush.
  EXPECT_FALSE(r->logPath.empty());
  FlushLogBatches();
  EXPECT_TRUE(r->logPath.empty());
  EXPECT_EQ(r->logFile, -1);
  EXPECT_EQ(RowText(r, 0), "* Unable to write to log file 'full', logging halted");
}

// The file size limit stands in for a full disk: with SIGXFSZ ignored a write past it fails with EFBIG.
struct FileSizeLimit {
  // Lowers the soft limit only. The hard limit is kept, so an ordinary process may raise the soft
  // one again when the object goes.
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process; ignored, it leaves the failed write to report the
    // error.
    previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = saved;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
  }
  rlimit saved{};
  void (*previous)(int) = SIG_DFL;
};

TEST_F(TextWindows, AFullDiskStopsLoggingAndKeepsTheWindow) {
  HWND query = Make("bob", WT_QUERY);
  gCloseLogsAfterWrite = 1;  // the log is opened again for every line
  ToggleLogging(query, 0, 0, "on");
  WindowInfo* r = FindWindowByHandle(query);
  ASSERT_FALSE(r->logPath.empty());
  ASSERT_EQ(r->logFile, -1);
  const std::string path = r->logPath;
  struct stat before {};
  ASSERT_EQ(stat(path.c_str(), &before), 0);
  {
    // The limit is the file's present size, so not one more byte fits. It holds for the whole
    // process, and the block ends it right after the single print.
    FileSizeLimit full(static_cast<rlim_t>(before.st_size));
    PrintToWindow(query, "this line cannot be written", 1);
  }
  gCloseLogsAfterWrite = 0;
  ASSERT_NE(FindWindowByHandle(query), nullptr);
  EXPECT_TRUE(r->logPath.empty());
  // The message names the file without its folder. It is printed after logging has stopped, so it
  // does not try to reach the log itself.
  EXPECT_EQ(RowText(r, 0), "* Unable to write to log file 'bob.log', logging halted");
  EXPECT_EQ(ReadFile(path).find("cannot be written"), std::string::npos);
  // With logPath empty a print no longer touches the log, so this row follows with no second
  // message.
  PrintToWindow(query, "later lines are printed only", 1);
  EXPECT_EQ(RowText(r, 0), "later lines are printed only");
}

TEST_F(TextWindows, ALogThatCanNoLongerBeOpenedStopsWithItsMessage) {
  HWND query = Make("dave", WT_QUERY);
  gCloseLogsAfterWrite = 1;
  ToggleLogging(query, 0, 0, "on");
  WindowInfo* r = FindWindowByHandle(query);
  ASSERT_FALSE(r->logPath.empty());
  // The folder does not exist, so the next line fails at the opening of the file, before anything
  // is written.
  r->logPath = gLogDir + "gone/dave.log";  // its folder was removed while the window logged
  PrintToWindow(query, "this line has no file", 1);
  gCloseLogsAfterWrite = 0;
  EXPECT_TRUE(r->logPath.empty());
  EXPECT_EQ(RowText(r, 0), "* Unable to write to log file 'dave.log', logging halted");
}

// Here the file stays open between lines and the write fails on the open descriptor, so stopping
// must also close it and set logFile to -1.
TEST_F(TextWindows, AFullDiskUnderAnOpenLogStopsLoggingAndClosesTheFile) {
  HWND query = Make("carol", WT_QUERY);
  WindowInfo* r = FindWindowByHandle(query);
  r->logPath = "/dev/full";
  r->logFile = open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(r->logFile, 0);
  PrintToWindow(query, "this line cannot be written either", 1);
  EXPECT_EQ(r->logFile, -1);
  EXPECT_TRUE(r->logPath.empty());
  EXPECT_EQ(RowText(r, 0), "* Unable to write to log file 'full', logging halted");
  PrintToWindow(query, "later lines are printed only", 1);
  EXPECT_EQ(RowText(r, 0), "later lines are printed only");
}

TEST_F(TextWindows, SavedBufferHoldsTheScrollback) {
  HWND status = Make("Status Window", WT_STATUS);
  PrintToWindow(status, "\x03" "4first", 1);
  PrintToWindow(status, "second", 1);
  std::string path = gLogDir + "buffer.txt";
  ASSERT_EQ(WriteBufferFile(status, path.c_str()), 1);
  std::string text = ReadFile(path);
  EXPECT_EQ(text.find("\r\nStart of Status Window buffer: "), 0u);
  // The saved rows keep their colour codes, unlike a log written with gLogStripCodes.
  size_t end = text.find("\r\n\x03" "4first\r\nsecond\r\nEnd of Status Window buffer    ");
  ASSERT_NE(end, std::string::npos);
  // The closing line carries the time and is followed by one empty line.
  EXPECT_EQ(text.find("\r\n", text.find("buffer    ", end)), text.size() - 4);
}

TEST_F(TextWindows, ALongLineIsCutWithItsTimestampToTheRowBuffer) {
  HWND channel = Make("#long", WT_CHANNEL);
  WindowInfo* r = FindWindowByHandle(channel);
  ToggleLogging(channel, 0, 0, "on");
  gTimestampAll = 1;
  gPrintTimestamp = 1;
  PrintToWindow(channel, std::string(2000, 'x').c_str(), 1);
  gTimestampAll = 0;
  size_t shown = 0;
  for (ListNode* row = r->rows; row != nullptr; row = row->next) shown += std::strlen(row->text);
  // The 2000 letters and the stamp are cut together, so the sum over the rows is the limit itself
  // and not the limit plus 8.
  EXPECT_EQ(shown, kPrintTextMax);
  std::string path = r->logPath;
  SendMessage(channel, WM_CLOSE, 0, 0);
  std::string log = ReadWholeFile(path);
  size_t at = log.find("] x");
  ASSERT_NE(at, std::string::npos);
  // The stamp opens 6 characters before its closing bracket, so the difference is the length of
  // the whole logged line, cut at the same limit as the display.
  EXPECT_EQ(log.find("\r\n", at) - (at - 6), kPrintTextMax);
}

TEST_F(TextWindows, LoggingFromTheMenuReportsStartAndHalt) {
  HWND channel = Make("#told", WT_CHANNEL);
  WindowInfo* r = FindWindowByHandle(channel);
  // The 1 asks for a message in the window; the tests that pass 0 get none. "on" starts logging,
  // and null in its place switches the running log off.
  ToggleLogging(channel, 1, 0, "on");
  EXPECT_EQ(RowText(r, 0), "* Logging #told to '#told.log'");
  ToggleLogging(channel, 1, 0, nullptr);
  EXPECT_EQ(RowText(r, 0), "* Logging for #told halted");
  EXPECT_TRUE(r->logPath.empty());
}

}  // namespace

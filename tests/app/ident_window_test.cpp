// Window and picture identifiers in the running program: channels with their topic and modes, queries,
// custom windows with their list boxes, printed lines and geometry, the clipboard, clicks, bitmaps and
// the mouse.
#include "support/app_fixture.h"

#include "core/colours.h"
#include "core/core.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/print.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/testing.h"
#include "script/errors.h"
#include "script/script.h"

#include <cstdio>
#include <string>

namespace {

// Script identifiers are expanded as text against state that each test builds first through window
// calls, record fields, messages or globals. Lines go through EvaluateText, which overwrites its
// buffer with the result, and tables pair a line with the text it must become. The window passed
// along matters: it settles what a bare $chan means and whether $mouse reads the pointer or an
// event. Indices in the identifiers count from 1, and 0 asks for the count.
class IdentWindowTest : public WystAppTest {
 protected:
  // EvaluateText works in place, so the line is copied into a buffer of the full evaluation size.
  // A failed evaluation is reported with the script error but doesn't stop the test; the text left
  // in the buffer is still returned.
  std::string Evaluate(HWND window, const std::string& line) {
    char text[kEvaluateBufferSize] = {};
    std::snprintf(text, sizeof text, "%s", line.c_str());
    EXPECT_EQ(EvaluateText(window, text, 0), 1) << line << ": " << gScriptError;
    return text;
  }

  // The request is a global that window creation reads, so it is reset in full before the flags go
  // in; nothing from an earlier custom window carries over. The result may be null, and callers
  // assert on it.
  HWND MakeCustom(const char* name, int flags) {
    gCustomWindowRequest = CustomWindowRequest{};
    gCustomWindowRequest.flags = flags;
    return CreateWindowOfType(name, WT_CUSTOM, 0);
  }
};

TEST_F(IdentWindowTest, ChannelsAndQueries) {
  HWND first = CreateWindowOfType("#First", WT_CHANNEL, 0);
  HWND second = CreateWindowOfType("#second", WT_CHANNEL, 0);
  CreateWindowOfType("bob", WT_QUERY, 0);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  WindowInfo* record = FindWindowByHandle(second);
  record->topic = "the topic";
  // Modes are kept with their brackets, while $chan(2).mode must give "+ntkl pass 50" without
  // them.
  record->modes = "[+ntkl pass 50]";
  record->key = "pass";
  record->limit = 50;

  // A parameter that is neither a number nor a channel name, such as "abc", counts as 0 and gives
  // 2. Names match in either case but come back as the window spells them, and an unknown one
  // gives empty text rather than an error. $window(0) stays 0 because channels and queries aren't
  // custom windows.
  struct Case {
    const char* line;
    const char* value;
  } cases[] = {
      {"$chan(0)", "2"},
      {"$chan(abc)", "2"},
      {"$chan(1)", "#First"},
      {"$chan(#first)", "#First"},
      {"$chan(#none)", ""},
      {"$chan(2).topic", "the topic"},
      {"$chan(2).mode", "+ntkl pass 50"},
      {"$chan(2).key", "pass"},
      {"$chan(2).limit", "50"},
      {"$chan(1).mode", ""},
      {"$chan(1).status", "joined"},
      {"$channel(2)", "#second"},
      {"$query(0)", "1"},
      {"$query(1)", "bob"},
      {"$query(BOB).address", "bob"},
      {"$query(9999)", ""},
      {"$window(0)", "0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Evaluate(second, c.line), c.value) << c.line;
  // The comma ends the identifier and stays in the output.
  EXPECT_EQ(Evaluate(second, "$chan,"), "#second,");
  EXPECT_EQ(Evaluate(first, "$chan"), "#First");
}

TEST_F(IdentWindowTest, CustomWindowsListsAndLines) {
  HWND list = MakeCustom("@list", CWF_LIST);
  // Both hidden and minimised are asked for; the state must then read "hidden".
  HWND text = MakeCustom("@text", CWF_SCROLLBAR | CWF_HIDDEN | CWF_MINIMISED);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(text, nullptr);
  HWND listBox = FindWindowByHandle(list)->listWnd;
  ASSERT_NE(listBox, nullptr);
  for (const char* line : {"alpha", "beta", "gamma"}) SendMessage(listBox, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line));
  // LB_SETSEL counts from 0 and $sline from 1. Items 1 and 2 are beta and gamma, so $sline(@list,
  // 1) is beta and the .ln of the second selected line is 3.
  SendMessage(listBox, LB_SETSEL, TRUE, 1);
  SendMessage(listBox, LB_SETSEL, TRUE, 2);
  PrintToWindow(text, "first printed line", 1);
  PrintToWindow(text, "an error here", 1);
  DrainMessages();

  // $fline gives a line number, not the text: alpha, beta and gamma all match *a, so the second
  // match is 2. $sline on a window without a list gives empty text.
  struct Case {
    const char* line;
    const char* value;
  } cases[] = {
      {"$window(0)", "2"},
      {"$window(2)", "@text"},
      {"$window(@LIST)", "@list"},
      {"$window(@text).state", "hidden"},
      {"$window(@list).mdi", "$true"},
      {"$window(-1)", ""},
      {"$line(@list, 0)", "3"},
      {"$line(@list, 2)", "beta"},
      {"$line(@list, 4)", ""},
      {"$line(@text, 0)", "2"},
      {"$line(@text, 2)", "an error here"},
      {"$fline(@text, *error*, 0)", "1"},
      {"$fline(@text, *error*, 1)", "2"},
      {"$fline(@list, *a, 2)", "2"},
      {"$sline(@list, 0)", "2"},
      {"$sline(@list, 1)", "beta"},
      {"$sline(@list, 2).ln", "3"},
      {"$sline(@text, 1)", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Evaluate(nullptr, c.line), c.value) << c.line;
  EXPECT_NE(Evaluate(nullptr, "$window(-1).w"), "");

  // The line number is missing, so evaluation must return 0. Evaluate can't be used here, as it
  // expects 1.
  char line[kEvaluateBufferSize] = "$line(@list)";
  EXPECT_EQ(EvaluateText(nullptr, line, 0), 0);
  EXPECT_STREQ(gScriptError, "* Invalid parameters: $line");
  gScriptError[0] = '\0';
}

TEST_F(IdentWindowTest, ClipboardClicksColoursAndBitmaps) {
  ASSERT_TRUE(SetClipboardText("a\r\nb\r\n"));
  HWND picture = MakeCustom("@pic", 0);
  ASSERT_NE(picture, nullptr);
  WindowInfo* record = FindWindowByHandle(picture);
  for (const char* point : {"1,2", "30,40", "5,6"}) record->clickPoints = ListAdd(record->clickPoints, point, LIST_APPEND, 0);
  // A bitmap file header: "BM", the file size at 2, the width at 18 and the height at 22.
  std::string bitmap(54, '\0');
  bitmap[0] = 'B';
  bitmap[1] = 'M';
  bitmap[2] = 54;
  // The width is stored low byte first: 640 is 0x280, so 0x80 goes to offset 18 and 0x02 to 19.
  // The height of 48 fits in one byte.
  bitmap[18] = static_cast<char>(640 & 0xFF);
  bitmap[19] = static_cast<char>(640 >> 8);
  bitmap[22] = 48;
  WriteHomeFile("picture.bmp", bitmap);
  WriteHomeFile("text.bmp", "not a bitmap at all, but long enough");

  std::string nick = std::to_string(GetColourByName("Nick text"));
  std::string normal = std::to_string(gColourNormal);
  // The strings are owned here because the expected colours are looked up at run time. For the
  // clipboard, the last line break opens no third line; $cb(2).len leaves the break out, while
  // $cb(0).len counts all 6 characters.
  struct Case {
    std::string line, value;
  } cases[] = {
      {"$cb(0)", "2"},
      {"$cb", "a"},
      {"$cb(2).len", "1"},
      {"$cb(0).len", "6"},
      {"$cb(3)", ""},
      {"$click(@pic, 0)", "3"},
      {"$click(@pic, 2)", "30 40"},
      {"$click(@pic, 2).y", "40"},
      {"$click(@pic, 4)", ""},
      {"$colour(nick)", nick},
      {"$colour(zzz)", normal},
      {"$pic(picture.bmp).width", "640"},
      {"$pic(picture.bmp).height", "48"},
      {"$pic(picture.bmp).size", "54"},
      {"$pic(picture.bmp)", ""},
      {"$pic(text.bmp).width", ""},
      {"$pic(missing.bmp).width", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Evaluate(nullptr, c.line), c.value) << c.line;
}

// Over a text window the pointer is told in its client area; in a picture window's mouse event, the
// event's point, keys and window are told instead.
TEST_F(IdentWindowTest, TheMouseOverAWindowAndInAMouseEvent) {
  HWND channel = CreateWindowOfType("#m", WT_CHANNEL, 0);
  ASSERT_NE(channel, nullptr);
  ShowWindow(channel, SW_MAXIMIZE);
  DrainMessages();
  SimulateMouse(channel, WM_MOUSEMOVE, 7, 9);
  // The expected values come from the same point converted twice, from the client area to the
  // screen and from there to the MDI client, so they hold wherever the window lies.
  POINT screen{7, 9};
  ClientToScreen(channel, &screen);
  POINT mdi = screen;
  ScreenToClient(gMdiClient, &mdi);
  EXPECT_EQ(Evaluate(nullptr, "$mouse.x $mouse.y $mouse.win $mouse.key"), "7 9 #m 0");
  EXPECT_EQ(Evaluate(nullptr, "$mouse.dx $mouse.dy"), std::to_string(screen.x) + " " + std::to_string(screen.y));
  EXPECT_EQ(Evaluate(nullptr, "$mouse.mx $mouse.my"), std::to_string(mdi.x) + " " + std::to_string(mdi.y));

  HWND picture = MakeCustom("@pic", 0);
  ASSERT_NE(picture, nullptr);
  // The event's point differs from the simulated pointer at 7,9, so the answers show which of the
  // two was used.
  gMouseX = 5;
  gMouseY = 6;
  gMouseKeys = 3;
  POINT event{5, 6};
  ClientToScreen(picture, &event);
  // The property xtra answers 5, the same as x.
  EXPECT_EQ(Evaluate(picture, "$mouse.x $mouse.y $mouse.win $mouse.key $mouse.xtra"), "5 6 @pic 3 5");
  EXPECT_EQ(Evaluate(picture, "$mouse.dx"), std::to_string(event.x));
  gMouseX = gMouseY = -1;
  gMouseKeys = 0;
}

}  // namespace

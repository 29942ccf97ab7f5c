// Custom windows in the running program: /window kinds, switches and settings, the /aline family on text
// buffers, lists and nick lists, /echo's choice of window; with WYST_SCREENSHOT naming a folder, a
// picture of a custom window with a side list and coloured lines is saved there.
#include "support/app_fixture.h"

#include "core/colours.h"
#include "core/core.h"
#include "platform/gdi.h"
#include "core/linelist.h"
#include "core/print.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/snapshot.h"
#include "script/errors.h"
#include "script/script.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Drives the custom window commands in the running program and checks the window records, list
// controls and pixels they leave. Run executes one script line and returns the first error printed
// in the status window; Lines and ListItems then read back text buffers and list controls. Most
// tests make a window with /window and change it step by step, so later expectations rest on the
// commands before them. CountShown serves the closing test, which compares what is on the screen
// with the stored colours and selection.
class CustomWindowTest : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
  }

  // Runs a script line in the status window; the error line it printed there ("" when none).
  std::string Run(const std::string& line, HWND window = nullptr) {
    // The error text is global, so it is emptied to keep an earlier line's error out of this run.
    gScriptError[0] = '\0';
    std::string copy = line;
    const size_t before = WindowLines(gStatusWnd).size();
    // The command may run in another window, but errors are looked for in the status window only.
    RunCommandLine(window ? window : gStatusWnd, copy.c_str(), nullptr, LK_SCRIPT);
    DrainMessages();
    std::vector<std::string> lines = WindowLines(gStatusWnd);
    for (size_t i = before; i < lines.size(); ++i)
      if (lines[i].rfind("* /", 0) == 0) return lines[i];
    return "";
  }

  // The texts of the logical lines of a window (continuation rows joined).
  std::vector<std::string> Lines(const char* name) {
    std::vector<std::string> lines;
    WindowInfo* record = FindWindowByName(name);
    // An unknown name gives the same empty result as an empty buffer, so tests that need the
    // difference check the record first.
    if (record == nullptr) return lines;
    // No row is expected to carry -1, so the first row always opens a new string before text is
    // added to back().
    int id = -1;
    for (ListNode* row = record->rows; row != nullptr; row = row->next) {
      // Rows of one logical line share aux1: rows with 7, 7, 8 give two strings, the first joined
      // from two rows.
      if (row->aux1 != id) lines.emplace_back();
      lines.back() += row->text;
      id = row->aux1;
    }
    return lines;
  }

  std::vector<std::string> ListItems(HWND list) {
    std::vector<std::string> items;
    int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      // LB_GETTEXT takes no buffer size, so items read here must be shorter than 1024 characters.
      char text[1024] = {};
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
      items.emplace_back(text);
    }
    return items;
  }

  std::string LastStatusRow() {
    std::vector<std::string> rows = WindowRows(gStatusWnd);
    return rows.empty() ? "" : rows.back();
  }
};

// Switches alone are too few parameters, a name needs @ and more after it, and @MDI is refused.
// Closing a window that does not exist is quiet and must not create it.
TEST_F(CustomWindowTest, WindowWordsAndErrors) {
  struct Case {
    const char* line;
    const char* error;
  } cases[] = {
      {"window", "* /window: insufficient parameters"},
      {"window -l12e", "* /window: insufficient parameters"},
      {"window @", "* /window: invalid parameters"},
      {"window @MDI", "* /window: invalid parameters"},
      {"window name", "* /window: invalid parameters"},
      {"window -c @nothing", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Run(c.line), c.error) << c.line;
  EXPECT_EQ(FindWindowByName("@nothing"), nullptr);
}

TEST_F(CustomWindowTest, KindsFromSwitches) {
  // One line sets everything: a side list 12 characters wide, an input line, tab stops, the
  // command /say, and a font whose name has a space, followed by its size.
  ASSERT_EQ(Run("window -l12e -t5,3,0,9 @side /say Courier New 10"), "");
  WindowInfo* side = FindWindowByName("@side");
  ASSERT_NE(side, nullptr);
  EXPECT_EQ(side->type, WT_CUSTOM);
  EXPECT_EQ(side->subType, WST_CUSTOM_SIDELIST);
  EXPECT_EQ(side->listWidthChars, 12);
  EXPECT_NE(side->listWnd, nullptr);
  EXPECT_NE(side->inputWnd, nullptr);
  EXPECT_NE(side->scrollWnd, nullptr);
  EXPECT_EQ(side->tabStops[0], 5);
  // Stops must rise: 3 is not past 5, so it becomes 6. The 0 ends the list and the 9 after it is
  // not stored.
  EXPECT_EQ(side->tabStops[1], 6);
  EXPECT_EQ(side->tabStops[2], 0);
  EXPECT_EQ(side->fontFace, "Courier New");
  EXPECT_EQ(side->fontSize, 10);
  // The stored command ends in a space, and the input line starts out filled with it, ready for
  // text to follow.
  EXPECT_EQ(side->inputCommand, "/say ");
  char input[64] = {};
  GetWindowText(side->inputWnd, input, sizeof input);
  EXPECT_STREQ(input, "/say ");

  ASSERT_EQ(Run("window -pl @listonly Arial"), "");
  WindowInfo* list = FindWindowByName("@listonly");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->subType, WST_CUSTOM_LIST);
  // With both p and l the window is a plain list, and no picture bitmap is kept for it.
  EXPECT_EQ(list->bgCache, nullptr);
  EXPECT_EQ(list->fontFace, "Arial");
  // The font was given without a size, which leaves 12.
  EXPECT_EQ(list->fontSize, 12);

  ASSERT_EQ(Run("window -p @pic"), "");
  WindowInfo* picture = FindWindowByName("@pic");
  ASSERT_NE(picture, nullptr);
  EXPECT_NE(picture->bgCache, nullptr);
  EXPECT_EQ(Run("aline @pic text"), "* /aline: invalid window");

  // A popup word and a new command on the existing window.
  ASSERT_EQ(Run("window @side /me @menu"), "");
  EXPECT_EQ(side->inputCommand, "/me ");
  EXPECT_EQ(side->popupName, "@menu");
  ASSERT_EQ(Run("window -c @side"), "");
  RunLoopUntil([] { return FindWindowByName("@side") == nullptr; }, 3000, "the closed window");
}

TEST_F(CustomWindowTest, ExistingWindowMovesAndHides) {
  ASSERT_EQ(Run("window @move 10 20 300 200"), "");
  WindowInfo* record = FindWindowByName("@move");
  ASSERT_NE(record, nullptr);
  // Brings the window to its normal state before the first rectangle is taken, so both
  // measurements compare like with like.
  ShowWindow(record->hwnd, SW_RESTORE);
  RECT before;
  GetNormalRect(record->hwnd, &before);
  ASSERT_EQ(Run("window @move 40 50"), "");
  RECT after;
  GetNormalRect(record->hwnd, &after);
  EXPECT_EQ(after.left, 40);
  EXPECT_EQ(after.top, 50);
  // Two numbers give a position only; right and bottom must read as they did before the move.
  EXPECT_EQ(after.right, before.right);
  EXPECT_EQ(after.bottom, before.bottom);
  ASSERT_EQ(Run("window -h @move"), "");
  EXPECT_EQ(record->inSwitchbar, 0);
  // A hidden window and a minimised one both pass; what fails is a window still open to view. Its
  // record stays alive either way.
  EXPECT_FALSE(IsWindowVisible(record->hwnd) && !IsIconic(record->hwnd));
}

// With f the size words are the text area's, whether /window makes the window or moves it; the text
// area is what $window().dw and .dh give.
TEST_F(CustomWindowTest, TheFSwitchSizesTheTextArea) {
  // Text area alone, with a side list, with an input line, with both, and as a picture window:
  // each takes different room from the window around the area.
  const char* cases[] = {"-f", "-fl10", "-fe", "-fl6e", "-fp"};
  int n = 0;
  for (const char* switches : cases) {
    const std::string name = "@f" + std::to_string(n++);
    ASSERT_EQ(Run(std::string("window ") + switches + " " + name + " 20 10 300 200"), "") << switches;
    DrainMessages();
    // The text is evaluated in place, so the buffer has the full evaluation size and not just room
    // for the identifiers.
    char size[kEvaluateBufferSize] = {};
    std::snprintf(size, sizeof size, "$window(%s).dw $window(%s).dh", name.c_str(), name.c_str());
    ASSERT_EQ(EvaluateText(gStatusWnd, size, 0), 1);
    EXPECT_STREQ(size, "300 200") << switches << " when made";
    // Resized without f first, so the f command that follows has a real change to make and cannot
    // pass on the size left from creation.
    ASSERT_EQ(Run("window " + name + " 20 10 200 100"), "");
    ASSERT_EQ(Run(std::string("window ") + switches + " " + name + " 20 10 250 150"), "");
    DrainMessages();
    RECT area;
    // Measured from the window itself this time, independently of the $window identifiers.
    GetTextArea(FindWindowByName(name.c_str())->hwnd, &area, 0);
    EXPECT_EQ(area.right - area.left, 250) << switches << " when moved";
    EXPECT_EQ(area.bottom - area.top, 150) << switches << " when moved";
  }
}

TEST_F(CustomWindowTest, BufferLinesAreLogicalLines) {
  ASSERT_EQ(Run("window @buf"), "");
  for (int i = 1; i <= 10; ++i) ASSERT_EQ(Run("aline @buf line " + std::to_string(i)), "");
  EXPECT_EQ(Lines("@buf").size(), 10u);
  // A bare number is the colour; c-1 the default.
  ASSERT_EQ(Run("aline 4 @buf coloured"), "");
  WindowInfo* record = FindWindowByName("@buf");
  // The first row's prev points to the last row, which is how the newest line is reached here and
  // in later tests.
  EXPECT_EQ(record->rows->prev->value, 4);
  ASSERT_EQ(Run("aline -c-1 @buf plain"), "");
  EXPECT_EQ(record->rows->prev->value, gColourNormal);
  ASSERT_EQ(Run("dline @buf 11-"), "");
  EXPECT_EQ(Lines("@buf").size(), 10u);
  ASSERT_EQ(Run("iline @buf 50 appended"), "");
  EXPECT_EQ(Lines("@buf").back(), "appended");
  ASSERT_EQ(Run("iline @buf 2 second"), "");
  EXPECT_EQ(Lines("@buf")[1], "second");
  ASSERT_EQ(Run("rline 3 @buf 3 replaced"), "");
  EXPECT_EQ(Lines("@buf")[2], "replaced");
  EXPECT_EQ(record->rows->next->next->value, 3);
  ASSERT_EQ(Run("rline @buf 99 nothing"), "");
  ASSERT_EQ(Run("cline 7 @buf 1"), "");
  EXPECT_EQ(record->rows->value, 7);
  ASSERT_EQ(Run("dline @buf 0"), "");
  ASSERT_EQ(Run("dline @buf 2-3"), "");
  std::vector<std::string> lines = Lines("@buf");
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "line 1");
  EXPECT_EQ(lines[1], "line 3");
  // A range reaching far past the end is cut to the lines that exist.
  ASSERT_EQ(Run("dline @buf 1-30000"), "");
  EXPECT_TRUE(Lines("@buf").empty());
  EXPECT_EQ(record->rowCount, 0);

  // A wrapping line stays one line for the family.
  ASSERT_EQ(Run("window @wrap 0 0 200 150"), "");
  ASSERT_EQ(Run("aline -p @wrap " + std::string(40, 'a') + " " + std::string(40, 'b') + " " + std::string(40, 'c')), "");
  ASSERT_EQ(Run("aline @wrap after"), "");
  RunLoopFor(100);
  WindowInfo* wrapped = FindWindowByName("@wrap");
  // The row count is read only after the window has had time to lay out and paint the wrapped
  // text.
  UpdateWindow(wrapped->hwnd);
  EXPECT_GT(wrapped->rowCount, 2);
  ASSERT_EQ(Run("dline @wrap 1"), "");
  ASSERT_EQ(Lines("@wrap").size(), 1u);
  EXPECT_EQ(Lines("@wrap")[0], "after");
}

TEST_F(CustomWindowTest, ListLinesSelectAndColour) {
  ASSERT_EQ(Run("window -l @list"), "");
  WindowInfo* record = FindWindowByName("@list");
  ASSERT_NE(record, nullptr);
  for (const char* item : {"one", "two", "three"}) ASSERT_EQ(Run(std::string("aline @list ") + item), "");
  EXPECT_EQ(SendMessage(record->listWnd, LB_GETITEMDATA, 0, 0), gColourListboxText);
  // The switches combine: s selects the new item and c5 sets its colour, kept as the item's data.
  ASSERT_EQ(Run("aline -sc5 @list four"), "");
  EXPECT_EQ(SendMessage(record->listWnd, LB_GETITEMDATA, 3, 0), 5);
  EXPECT_GT(SendMessage(record->listWnd, LB_GETSEL, 3, 0), 0);
  ASSERT_EQ(Run("iline @list 1 zero"), "");
  ASSERT_EQ(Run("rline @list 3 TWO"), "");
  EXPECT_EQ(ListItems(record->listWnd), (std::vector<std::string>{"zero", "one", "TWO", "three", "four"}));
  // A list position starts at 1; 0 is an error here, although /dline on a text buffer lets it pass
  // quietly.
  EXPECT_EQ(Run("iline @list 0 bad"), "* /iline: invalid parameters");
  ASSERT_EQ(Run("sline -a @list 1"), "");
  ASSERT_EQ(Run("sline @list 99"), "");  // beyond the end: the last line
  EXPECT_GT(SendMessage(record->listWnd, LB_GETSEL, 4, 0), 0);
  EXPECT_EQ(SendMessage(record->listWnd, LB_GETSEL, 0, 0), 0);
  ASSERT_EQ(Run("sline -r @list"), "");
  EXPECT_EQ(SendMessage(record->listWnd, LB_GETSELCOUNT, 0, 0), 0);
  ASSERT_EQ(Run("cline 9 @list 2"), "");
  EXPECT_EQ(SendMessage(record->listWnd, LB_GETITEMDATA, 1, 0), 9);
  ASSERT_EQ(Run("dline @list 2-"), "");
  EXPECT_EQ(ListItems(record->listWnd), (std::vector<std::string>{"zero"}));
}

// Past the last line /iline appends as /aline does and /rline changes nothing, quietly, in lists and
// text buffers, sorted or not.
TEST_F(CustomWindowTest, InsertAndReplacePastTheEnd) {
  struct Case {
    const char* switches;
    const char* line;
    std::vector<std::string> expected;
  };
  // Each window gets "b" and then "a". Unsorted ones keep that order and put the new line last;
  // with s the order is a, b and the inserted "0" sorts to the front, whatever position was asked
  // for.
  const Case cases[] = {
      {"-l", "iline @w 9 c", {"b", "a", "c"}},
      {"-l", "rline @w 9 c", {"b", "a"}},
      {"-ls", "iline @w 9 0", {"0", "a", "b"}},
      {"-ls", "rline @w 9 c", {"a", "b"}},
      {"", "iline @w 9 c", {"b", "a", "c"}},
      {"", "rline @w 9 c", {"b", "a"}},
      {"-s", "iline @w 9 0", {"0", "a", "b"}},
      {"-s", "rline @w 9 c", {"a", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.switches) + " " + c.line);
    ASSERT_EQ(Run(std::string("window ") + c.switches + " @w"), "");
    ASSERT_EQ(Run("aline @w b"), "");
    ASSERT_EQ(Run("aline @w a"), "");
    EXPECT_EQ(Run(c.line), "");
    WindowInfo* record = FindWindowByName("@w");
    ASSERT_NE(record, nullptr);
    // Only list windows have a list control, so its presence decides which reader fits.
    EXPECT_EQ(record->listWnd != nullptr ? ListItems(record->listWnd) : Lines("@w"), c.expected);
    ASSERT_EQ(Run("window -c @w"), "");
    // The next case uses the same name; while the old window is still there, /window would change
    // it instead of making a new one.
    ASSERT_TRUE(RunLoopUntil([] { return FindWindowByName("@w") == nullptr; }, 5000, "the window to close"));
  }
}

// Side-list widths and tab stops are bytes: a larger number is held at the largest, never wrapped.
TEST_F(CustomWindowTest, SideListWidthAndTabStopsHoldAtTheirLargest) {
  int widest = 0;
  // Stored in a byte unchecked, 256 would become 0 and 300 would become 44; the last number does
  // not even fit a signed 32-bit integer.
  for (const char* width : {"255", "256", "300", "3000000000"}) {
    SCOPED_TRACE(width);
    const std::string name = std::string("@w") + width;
    ASSERT_EQ(Run("window -l" + std::string(width) + " " + name + " 0 0 400 200"), "");
    WindowInfo* record = FindWindowByName(name.c_str());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->listWidthChars, 255);
    RECT list{};
    GetWindowRect(record->listWnd, &list);
    // The first width, 255, sets the measure that the larger numbers must match on the screen.
    if (widest == 0) widest = list.right - list.left;
    EXPECT_GT(list.right - list.left, 0);
    EXPECT_EQ(list.right - list.left, widest);
  }
  ASSERT_EQ(Run("window -l0 @narrow"), "");
  // The lower end is held too: 0 becomes 1.
  EXPECT_EQ(FindWindowByName("@narrow")->listWidthChars, 1);
  ASSERT_EQ(Run("window -l -t100,256,2,300 @tabs"), "");
  const BYTE* stops = FindWindowByName("@tabs")->tabStops;
  // 256 is held at 255. No larger byte is left for the stop after it, so the third entry is 0.
  EXPECT_EQ((std::vector<int>{stops[0], stops[1], stops[2]}), (std::vector<int>{100, 255, 0}));
}

TEST_F(CustomWindowTest, ChannelNickListOnly) {
  // Made directly by type, so the test needs no server connection.
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  ASSERT_NE(channel, nullptr);
  // A channel's text area does not take /aline, which is a different error from a window that is
  // not found. Selecting an absent nick is quiet.
  EXPECT_EQ(Run("aline #wyst text"), "* /aline: invalid parameters");
  EXPECT_EQ(Run("aline @missing text"), "* /aline: invalid window");
  EXPECT_EQ(Run("sline #wyst nobody"), "");
}

TEST_F(CustomWindowTest, EchoChoosesItsWindow) {
  ASSERT_EQ(Run("window -l @list"), "");
  ASSERT_EQ(Run("window @text"), "");
  // A null window means that only the absence of an error is checked, and colour -1 stands for the
  // normal colour. Colour 20 wraps to 4 (20 - 16) and -3 becomes 0. Switches after the window name
  // are plain text. A list window has no text area, so its text goes to the status window without
  // the name; an unknown name stays in the text.
  struct Case {
    const char* line;
    const char* window;
    const char* text;
    int colour;
  } cases[] = {
      {"echo 20 @text twenty", "@text", "twenty", 4},
      {"echo -3 @text minus", "@text", "minus", 0},
      {"echo @text -x word", "@text", "-x word", -1},
      {"echo @list to status", "Status Window", "to status", -1},
      {"echo @nowhere here", "Status Window", "@nowhere here", -1},
      {"echo -d nothing", nullptr, nullptr, -1},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run(c.line), "") << c.line;
    if (c.window == nullptr) continue;
    WindowInfo* record = FindWindowByName(c.window);
    ASSERT_NE(record, nullptr) << c.window;
    ASSERT_NE(record->rows, nullptr) << c.line;
    EXPECT_EQ(std::string(record->rows->prev->text), c.text) << c.line;
    EXPECT_EQ(record->rows->prev->value, c.colour < 0 ? gColourNormal : c.colour) << c.line;
  }
  EXPECT_EQ(Run("echo 4"), "* /echo: insufficient parameters");
  EXPECT_EQ(Run("echo"), "");
  ASSERT_EQ(Run("echo -i99 @text indented"), "");
  // An indent of 99 is held at the largest allowed, and the row keeps it in aux3.
  EXPECT_EQ(FindWindowByName("@text")->rows->prev->aux3, kMaxIndent);
}

TEST_F(CustomWindowTest, EditboxFillsAndSubmits) {
  ASSERT_EQ(Run("window -e @in"), "");
  WindowInfo* record = FindWindowByName("@in");
  ASSERT_NE(record, nullptr);
  // The p switch adds the space after "hello".
  ASSERT_EQ(Run("editbox -p @in hello"), "");
  char text[128] = {};
  GetWindowText(record->inputWnd, text, sizeof text);
  EXPECT_STREQ(text, "hello ");
  EXPECT_EQ(Run("editbox =nobody text"), "* /editbox: no such nick");
  // An equals sign with no nick is a bad parameter; with a nick that has no chat window it is "no
  // such nick".
  EXPECT_EQ(Run("editbox = text"), "* /editbox: invalid parameters");
  // n presses Enter in the input line once the command is done: the line runs as typed.
  ASSERT_EQ(Run("editbox -n @in /echo @in submitted"), "");
  // The line runs after the command has returned, so the loop must turn until it arrives. The
  // empty check comes first because back() needs at least one line.
  ASSERT_TRUE(RunLoopUntil([this] { return !Lines("@in").empty() && Lines("@in").back() == "submitted"; }, 3000,
                           "the submitted line"));
  ASSERT_EQ(Run("window @noinput"), "");
  // The window was made without e, so there is no input line to fill.
  EXPECT_EQ(Run("editbox @noinput text"), "* /editbox: invalid window");
}

TEST_F(CustomWindowTest, FlashOnlyWhileInactive) {
  HWND active = gAppActive;
  // A null active window makes the program count as inactive, the state in which a flash is kept
  // pending. The old value is put back at the end.
  gAppActive = nullptr;
  ASSERT_EQ(Run("flash -w new mail"), "");
  ASSERT_NE(gFlashPending, nullptr);
  EXPECT_STREQ(gFlashPending->text, "Wyst new mail");
  EXPECT_EQ(gFlashPending->value, 2);
  ASSERT_EQ(Run("flash -b other"), "");
  // The second flash takes the place of the first: the text changes and the value goes from 2 for
  // -w to 1 for -b.
  ASSERT_NE(gFlashPending, nullptr);
  EXPECT_STREQ(gFlashPending->text, "Wyst other");
  EXPECT_EQ(gFlashPending->value, 1);
  gAppActive = gMainWnd;
  ASSERT_EQ(Run("flash again"), "");
  // While the program is active, a flash is not kept and the pending one is cleared.
  EXPECT_EQ(gFlashPending, nullptr);
  gAppActive = active;
}

// How many pixels of a rectangle of what the window shows have the colour.
int CountShown(HWND window, const RECT& area, COLORREF colour) {
  // Only exact matches count, so pixels blended at the edges of smoothed letters are left out.
  std::vector<COLORREF> pixels = GrabbedPixels(window, area);
  return static_cast<int>(std::count(pixels.begin(), pixels.end(), colour));
}

// What a side-list window shows once the family has filled it: the text lines in their colours, each list
// line in its own colour, the selected one in the selection colours, and the text after a tab at its stop.
TEST_F(CustomWindowTest, ASideListWindowShowsTheColoursTabStopsAndSelectionTheCommandsSet) {
  ASSERT_EQ(Run("window -l14 -t6 @colours 10 10 460 260"), "");
  WindowInfo* record = FindWindowByName("@colours");
  ASSERT_NE(record, nullptr);
  for (int colour = 2; colour <= 7; ++colour)
    ASSERT_EQ(Run("aline " + std::to_string(colour) + " @colours line in colour " + std::to_string(colour)), "");
  // The literals are split after \x02 and \x03 because a hex escape takes in every hex digit that
  // follows; unsplit, the b of "bold" or the 4 would become part of the code.
  ASSERT_EQ(Run("aline @colours \x02" "bold\x02 \x03" "4red\x03 \x16reverse\x16 \x1funder\x1f"), "");
  for (const char* line : {"alice", "\x03" "4bob", "\x02" "carol", "dave", "tab\tstop"})
    ASSERT_EQ(Run(std::string("aline -l @colours ") + line), "");
  ASSERT_EQ(Run("cline -l 12 @colours 4"), "");
  ASSERT_EQ(Run("sline -l @colours 1"), "");
  // Painting must be finished before pixels are grabbed, or the counts would be of an earlier
  // picture.
  ASSERT_TRUE(RunUntilPainted(record->hwnd));

  // The text area: each line in the colour it was added with.
  RECT text;
  ASSERT_NE(GetTextArea(record->hwnd, &text, 0), nullptr);
  for (int colour = 2; colour <= 7; ++colour)
    EXPECT_GT(CountShown(record->hwnd, text, ColourOf(colour)), 0) << "colour " << colour;

  // The list: the lines' colours and selection, held and shown.
  HWND list = record->listWnd;
  ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 5);
  // Only the item coloured by /cline has its own value. The code in front of "bob" is part of the
  // text, so that item keeps the default.
  const int kColours[] = {gColourListboxText, gColourListboxText, gColourListboxText, 12, gColourListboxText};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0), kColours[i]) << "line " << i + 1;
    EXPECT_EQ(SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0, i == 0) << "line " << i + 1;
  }
  auto item = [&](int index) {
    RECT r{};
    SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
    return r;
  };
  const COLORREF selected = GetSysColor(COLOR_HIGHLIGHT);
  // If the two backgrounds were the same colour, the pixel counts below could not tell a selected
  // line from the others.
  ASSERT_NE(selected, ColourOf(gColourListbox));
  // The selected line's background is the selection colour, its text drawn over it.
  const RECT first = item(0);
  const int area = (first.right - first.left) * (first.bottom - first.top);
  // Letters cover part of the line, so more than half of its area is asked for, not all of it.
  EXPECT_GT(CountShown(list, first, selected), area / 2) << "the selected line";
  EXPECT_EQ(CountShown(list, item(1), selected), 0);
  EXPECT_GT(CountShown(list, item(1), ColourOf(4)), 0) << "a colour code in a list line";
  EXPECT_GT(CountShown(list, item(3), ColourOf(12)), 0) << "the line /cline coloured";
  EXPECT_EQ(CountShown(list, item(2), ColourOf(12)), 0);

  // "tab\tstop": "stop" begins at the sixth character of the list, nothing drawn between the words.
  ASSERT_EQ(record->listWidthChars, 14);
  // The width of one character follows from the list's pixel width, rounded down; tab stops are
  // counted in these units.
  const int perChar = record->listWidth / record->listWidthChars;
  ASSERT_GT(perChar, 0);
  RECT tabbed = item(4);
  const COLORREF ink = ColourOf(gColourListboxText);
  auto inkBetween = [&](int fromChar, int toChar) {
    // The text starts 2 pixels in from the item's edge, so each band is shifted by the same
    // amount.
    RECT band = {tabbed.left + 2 + fromChar * perChar, tabbed.top, tabbed.left + 2 + toChar * perChar, tabbed.bottom};
    return CountShown(list, band, ink);
  };
  EXPECT_GT(inkBetween(0, 3), 0) << "tab";
  // "tab" fills characters 0 to 2 and the stop is at 6. Ink between 4 and 6 would mean that the
  // tab was drawn or "stop" began too early.
  EXPECT_EQ(inkBetween(4, 6), 0) << "the gap up to the stop";
  EXPECT_GT(inkBetween(6, 10), 0) << "stop";

  const char* folder = std::getenv("WYST_SCREENSHOT");
  // The picture is an extra: without the variable nothing is saved and the checks above stand
  // alone.
  if (folder != nullptr) {
    EXPECT_TRUE(GrabWindowPng(gMainWnd, std::string(folder) + "/customwin.png"));
  }
}

}  // namespace

// Standard controls as child windows: list box, edit, buttons, scroll bar, and the notices to the parent.
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/simulate.h"
#include "platform/snapshot.h"
#include "platform/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <QWidget>

#include "platform/snapshot.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// What the parent window received.
struct Received {
  std::vector<std::pair<int, int>> commands;  // (control id, notice code)
  std::vector<std::pair<int, int>> scrolls;   // (code, position) of WM_VSCROLL from a control
  std::vector<std::pair<int, int>> ownScrolls;  // the same from the window's own bar (lParam 0)
  int measures = 0;
  std::vector<UINT> drawnItems;
  // Stays CLR_INVALID until an item has been drawn, so a missing WM_DRAWITEM cannot pass for a
  // colour.
  COLORREF drawnPixel = CLR_INVALID;
  // The answer ParentProc gives to WM_MEASUREITEM. A test that wants another height sets it before
  // making its list.
  UINT measureHeight = 13;
  int erases = 0;
};
// Shared by the windows of the test class, since ParentProc has no state per window. SetUp empties
// it, and tests clear parts of it before the step they measure.
Received gReceived;

// Stands in for a program's window procedure: it notes the messages under test in gReceived,
// answers them, and leaves the rest to DefWindowProc.
LRESULT CALLBACK ParentProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    // Counted, then still erased by DefWindowProc with the class brush; its result tells
    // BeginPaint that the background is done.
    case WM_ERASEBKGND: ++gReceived.erases; return DefWindowProc(window, message, wParam, lParam);
    case WM_COMMAND: gReceived.commands.emplace_back(LOWORD(wParam), HIWORD(wParam)); return 0;
    // lParam holds the bar's handle when a control scrolls and 0 for the window's own bar. The
    // cast to short keeps the sign of the position: 0xFFFF is recorded as -1.
    case WM_VSCROLL:
      (lParam != 0 ? gReceived.scrolls : gReceived.ownScrolls).emplace_back(LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
      return 0;
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      ++gReceived.measures;
      EXPECT_EQ(measure->CtlType, static_cast<UINT>(ODT_LISTBOX));
      measure->itemHeight = gReceived.measureHeight;
      return TRUE;
    }
    case WM_DRAWITEM: {
      auto* draw = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      gReceived.drawnItems.push_back(draw->itemID);
      HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
      FillRect(draw->hDC, &draw->rcItem, red);
      DeleteObject(red);
      // Read through the same DC, one pixel inside the item's corner, so it is red only if rcItem
      // and the DC's origin agree.
      gReceived.drawnPixel = GetPixel(draw->hDC, draw->rcItem.left + 1, draw->rcItem.top + 1);
      return TRUE;
    }
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

// Empties the queue without blocking, as PeekMessage returns at once when nothing waits. The
// further rounds pick up messages that appear after the queue was found empty.
void Pump() {
  MSG msg;
  for (int round = 0; round < 5; ++round) {
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessage(&msg);
    }
  }
}

// Gives a test a fresh visible parent and an empty record. Controls made with Child are child
// windows of parent_, so destroying it in TearDown takes them along and most tests need no cleanup
// of their own.
class PlatformControls : public ::testing::Test {
 protected:
  void SetUp() override {
    // A window class stays registered for the whole process, and a second registration under the
    // same name would fail, so the flag outlives the fixture object.
    static bool registered = false;
    if (!registered) {
      WNDCLASS cls{};
      cls.lpfnWndProc = ParentProc;
      // A class brush may be a system colour index plus one; the one keeps index 0 apart from a
      // null brush.
      cls.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_WINDOW + 1));
      cls.lpszClassName = "ControlsTestParent";
      ASSERT_NE(RegisterClass(&cls), 0);
      registered = true;
    }
    // Reset before CreateWindow, because creating and showing the window can already send messages
    // to ParentProc.
    gReceived = Received{};
    parent_ = CreateWindow("ControlsTestParent", "parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr,
                           nullptr, nullptr, nullptr);
    ASSERT_NE(parent_, nullptr);
  }
  void TearDown() override {
    DestroyWindow(parent_);
    // Runs what the destruction left in the queue, so that it does not turn up in the next test's
    // record.
    Pump();
  }
  // For a child window the menu argument carries the control id, which comes back as the low word
  // of wParam in WM_COMMAND. A failed creation is reported with the class name, but the test goes
  // on with the null handle.
  HWND Child(const char* cls, DWORD style, int id, const char* text = "", int width = 200, int height = 100) {
    HWND child = CreateWindow(cls, text, WS_CHILD | WS_VISIBLE | style, 10, 10, width, height, parent_,
                              reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
    EXPECT_NE(child, nullptr) << cls;
    return child;
  }
  std::string ItemText(HWND list, int index) {
    LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
    // Turns LB_ERR into a text that a comparison will show, instead of casting -1 to a huge size.
    if (length < 0) return "<error>";
    // One byte more than the length, for the terminator LB_GETTEXT writes; the resize below drops
    // it again.
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    return text;
  }
  // Holds up to 511 bytes of text plus the terminator; a longer text comes back cut.
  std::string Text(HWND window) {
    char buffer[512];
    int n = GetWindowText(window, buffer, sizeof buffer);
    return std::string(buffer, static_cast<std::size_t>(std::max(0, n)));
  }
  // Counts the WM_COMMAND notices with this id and code since the record was last cleared. Posted
  // ones show up only after Pump.
  int Count(int id, int code) {
    int n = 0;
    for (auto& c : gReceived.commands) n += c.first == id && c.second == code;
    return n;
  }
  HWND parent_ = nullptr;
};

// The pointer has to stay valid just for the SendMessage call, so a temporary such as
// std::to_string(i).c_str() in the same expression will do.
LPARAM Str(const char* s) { return reinterpret_cast<LPARAM>(s); }

// The program gives a drop-down box the height of its opened list; the closed box shows its edit text,
// also when it was made before its parent showed (as in a dialog).
TEST_F(PlatformControls, AnEditableComboBoxShowsItsTextInTheClosedBox) {
  // SetUp has already shown the parent, so it is hidden again to get a box made before its parent
  // shows.
  ShowWindow(parent_, SW_HIDE);
  Pump();
  HWND box = Child("combobox", CBS_DROPDOWN, 7, "", 200, 150);
  SendMessage(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("first"));
  SetWindowText(box, "WWWWWWWW");
  ShowWindow(parent_, SW_SHOW);
  Pump();
  RECT closed{};
  GetClientRect(box, &closed);
  // The box was asked to be 150 high, the size of the opened list; under 40 means that the closed
  // part is what gets measured.
  ASSERT_LT(closed.bottom, 40);
  int dark = 0;
  // Looks at the left half, where the text starts, to keep the drop-down button on the right out
  // of the count.
  for (int y = 0; y < closed.bottom; ++y)
    for (int x = 0; x < closed.right / 2; ++x) {
      const COLORREF colour = GrabbedPixel(box, x, y);
      // The three channels of a dark pixel add up to less than 200 out of 765: black text gives 0,
      // while a middle grey of 128 gives 384 and is not counted.
      dark += colour != CLR_INVALID && GetRValue(colour) + GetGValue(colour) + GetBValue(colour) < 200;
    }
  EXPECT_GT(dark, 20) << "the edit text is drawn inside the closed box";
}

TEST_F(PlatformControls, SortedListBoxInsertsAfterEqualTextsCaseInsensitively) {
  HWND list = Child("listbox", LBS_SORT | LBS_HASSTRINGS | LBS_NOTIFY, 1061);
  struct Add {
    const char* text;
    int index;
  };
  // Each index is the place at the moment of adding. With Alpha, delta in the list, charlie goes
  // to 1; bravo then takes 1 as well, and alpha lands at 1, behind its equal Alpha and before
  // bravo.
  const Add adds[] = {{"delta", 0}, {"Alpha", 0}, {"charlie", 1}, {"bravo", 1}, {"alpha", 1}, {"Echo", 5}};
  for (const Add& a : adds) EXPECT_EQ(SendMessage(list, LB_ADDSTRING, 0, Str(a.text)), a.index) << a.text;
  const char* order[] = {"Alpha", "alpha", "bravo", "charlie", "delta", "Echo"};
  ASSERT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(ItemText(list, i), order[i]);
  // Starting from -1 searches from the top; CH matches the beginning of charlie, whatever the
  // case.
  EXPECT_EQ(SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), Str("CH")), 3);
  EXPECT_EQ(SendMessage(list, LB_FINDSTRING, 0, Str("al")), 1) << "the search starts after the given item";
  EXPECT_EQ(SendMessage(list, LB_FINDSTRING, 1, Str("al")), 0) << "and wraps round";
  EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), Str("ECHO")), 5);
  // The exact search wants the whole text, so the beginning of Echo is not enough.
  EXPECT_EQ(SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), Str("ech")), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_GETTEXTLEN, 9, 0), LB_ERR);
  // The result is the number of items left, 6 - 1 = 5, not an index.
  EXPECT_EQ(SendMessage(list, LB_DELETESTRING, 0, 0), 5);
  EXPECT_EQ(ItemText(list, 0), "alpha");
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(list, LB_GETCOUNT, 0, 0), 0);
}

TEST_F(PlatformControls, ItemDataTravelsWithItsItem) {
  HWND list = Child("listbox", LBS_HASSTRINGS, 1061);
  SendMessage(list, LB_ADDSTRING, 0, Str("first"));
  SendMessage(list, LB_ADDSTRING, 0, Str("second"));
  // Attached to "second" at index 1. Inserting "zero" in front moves that item to 2, and the value
  // must be found there.
  SendMessage(list, LB_SETITEMDATA, 1, 4242);
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 0, Str("zero")), 0);
  // Index -1 appends, even in a sorted list, and the result is the new item's place: 3 after zero,
  // first, second.
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(-1), Str("last")), 3);
  // With four items, 9 lies beyond the end; the call must fail and add nothing.
  EXPECT_EQ(SendMessage(list, LB_INSERTSTRING, 9, Str("past the end")), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 2, 0), 4242);
  EXPECT_EQ(ItemText(list, 2), "second");
  EXPECT_EQ(SendMessage(list, LB_GETITEMDATA, 0, 0), 0);
  // Texts are bytes: what goes in comes out, UTF-8 or not.
  SendMessage(list, LB_ADDSTRING, 0, Str("caf\xC3\xA9 \xE9t\xE9"));
  // Index 4 also proves that the refused insertion above left no item behind.
  EXPECT_EQ(ItemText(list, 4), "caf\xC3\xA9 \xE9t\xE9");
}

TEST_F(PlatformControls, SingleSelectionChangedByTheProgramSendsNoNotice) {
  HWND list = Child("listbox", LBS_HASSTRINGS | LBS_NOTIFY, 1061);
  for (const char* s : {"a", "b", "c", "d"}) SendMessage(list, LB_ADDSTRING, 0, Str(s));
  // Adding items selects none of them.
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 2, 0), 2);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
  EXPECT_EQ(SendMessage(list, LB_GETSEL, 2, 0), 1);
  EXPECT_EQ(SendMessage(list, LB_GETSEL, 1, 0), 0);
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), LB_ERR) << "single selection has no count";
  // Clears the selection. LB_SETCURSEL returns LB_ERR for -1 even when it works, so the result is
  // not checked and the selection is asked for instead.
  SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);
  // A posted notice would arrive here, so the count of 0 covers both sent and posted ones.
  Pump();
  EXPECT_EQ(Count(1061, LBN_SELCHANGE), 0);
}

TEST_F(PlatformControls, ExtendedSelectionKeepsSelectionCaretAndAnchorApart) {
  HWND list = Child("listbox", LBS_HASSTRINGS | LBS_EXTENDEDSEL | LBS_NOTIFY, 1061);
  for (const char* s : {"a", "b", "c", "d", "e"}) SendMessage(list, LB_ADDSTRING, 0, Str(s));
  // LB_SETSEL takes the state in wParam and the index in lParam, the reverse of what one might
  // expect.
  SendMessage(list, LB_SETSEL, TRUE, 1);
  SendMessage(list, LB_SETSEL, TRUE, 3);
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 2);
  // Filled with -1, which is no valid index, so a slot that was not written is easy to tell.
  int items[4] = {-1, -1, -1, -1};
  EXPECT_EQ(SendMessage(list, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)), 2);
  EXPECT_EQ(items[0], 1);
  EXPECT_EQ(items[1], 3);
  EXPECT_EQ(SendMessage(list, LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(items)), 1) << "no more than asked";
  // The anchor follows the last item set with LB_SETSEL, here 3.
  EXPECT_EQ(SendMessage(list, LB_GETANCHORINDEX, 0, 0), 3);
  SendMessage(list, LB_SETCARETINDEX, 4, FALSE);
  EXPECT_EQ(SendMessage(list, LB_GETCARETINDEX, 0, 0), 4);
  EXPECT_EQ(SendMessage(list, LB_GETSEL, 4, 0), 0) << "the caret does not select";
  // Index -1 addresses the whole list, so FALSE clears both selected items at once.
  SendMessage(list, LB_SETSEL, FALSE, static_cast<LPARAM>(-1));
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 0);
  // Both ends belong to the range: 1 to 3 selects b, c and d. The first index must be the smaller
  // one, as the reverse order deselects.
  SendMessage(list, LB_SELITEMRANGEEX, 1, 3);
  EXPECT_EQ(SendMessage(list, LB_GETSELCOUNT, 0, 0), 3);
  // LB_SETCURSEL is meant for single-selection lists and must be refused here.
  EXPECT_EQ(SendMessage(list, LB_SETCURSEL, 1, 0), LB_ERR);
  Pump();
  EXPECT_EQ(Count(1061, LBN_SELCHANGE), 0);
}

TEST_F(PlatformControls, UserClickSelectsAndTellsTheParent) {
  HWND list = Child("listbox", LBS_HASSTRINGS | LBS_NOTIFY, 1061);
  for (const char* s : {"a", "b", "c"}) SendMessage(list, LB_ADDSTRING, 0, Str(s));
  RECT item{};
  // The list itself tells where item 1 lies, so the click hits it whatever the font's height.
  ASSERT_EQ(SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item)), 0);
  SimulateClick(list, (item.left + item.right) / 2, (item.top + item.bottom) / 2, 1);
  Pump();
  EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Count(1061, LBN_SELCHANGE), 1);
  // The last argument asks for a double click this time, which has a notice code of its own.
  SimulateClick(list, (item.left + item.right) / 2, (item.top + item.bottom) / 2, 2);
  Pump();
  EXPECT_EQ(Count(1061, LBN_DBLCLK), 1);
}

TEST_F(PlatformControls, TopIndexScrollsByWholeItems) {
  // LBS_NOINTEGRALHEIGHT keeps the height at 100 instead of trimming it to whole items. Fifty
  // items are far more than fit, so item 10 can really become the top one.
  HWND list = Child("listbox", LBS_HASSTRINGS | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 1061, "", 200, 100);
  for (int i = 0; i < 50; ++i) SendMessage(list, LB_ADDSTRING, 0, Str(std::to_string(i).c_str()));
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 0);
  SendMessage(list, LB_SETTOPINDEX, 10, 0);
  EXPECT_EQ(SendMessage(list, LB_GETTOPINDEX, 0, 0), 10);
  SendMessage(list, LB_SETHORIZONTALEXTENT, 500, 0);
  EXPECT_EQ(SendMessage(list, LB_GETHORIZONTALEXTENT, 0, 0), 500);
}

TEST_F(PlatformControls, OwnerDrawnListAsksItsParentToMeasureAndDraw) {
  // Has to precede the creation of the list: the height is asked once, and a later change would go
  // unnoticed.
  gReceived.measureHeight = 17;
  HWND list = Child("listbox", LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOINTEGRALHEIGHT, 1061, "", 200, 100);
  SendMessage(list, LB_ADDSTRING, 0, Str("one"));
  SendMessage(list, LB_ADDSTRING, 0, Str("two"));
  EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 17);
  EXPECT_EQ(gReceived.measures, 1) << "the fixed height is asked once";
  RECT second{};
  SendMessage(list, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&second));
  EXPECT_EQ(second.bottom - second.top, 17);
  UpdateWindow(parent_);
  // Painting may need several pumps. The loop stops once two draws are recorded and gives up after
  // 20 tries, so a missing paint fails the assertion below instead of hanging.
  for (int i = 0; i < 20 && gReceived.drawnItems.size() < 2; ++i) Pump();
  ASSERT_GE(gReceived.drawnItems.size(), 2u);
  EXPECT_EQ(gReceived.drawnPixel, RGB(255, 0, 0)) << "the item DC draws where the item is";
  // The new height travels in the low word of lParam and replaces the measured 17 without asking
  // the parent again.
  SendMessage(list, LB_SETITEMHEIGHT, 0, MAKELPARAM(20, 0));
  EXPECT_EQ(SendMessage(list, LB_GETITEMHEIGHT, 0, 0), 20);
  EXPECT_EQ(gReceived.measures, 1);
}

TEST_F(PlatformControls, EditSelectionAndReplaceCountBytes) {
  HWND edit = Child("edit", WS_BORDER | ES_AUTOHSCROLL, 1063);
  SetWindowText(edit, "caf\xC3\xA9 noir");
  EXPECT_EQ(Text(edit), "caf\xC3\xA9 noir");
  // The accented letter takes two bytes: 3 + 2 + 1 for the space + 4 = 10.
  EXPECT_EQ(GetWindowTextLength(edit), 10);
  // An end of -1 means the end of the text, so the selection is bytes 6 to 10, "noir".
  SendMessage(edit, EM_SETSEL, 6, -1);
  DWORD start = 0, end = 0;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 6u);
  EXPECT_EQ(end, 10u);
  // SetWindowText on a one-line edit sends notices too; they must not mix with those of the
  // replacement.
  gReceived.commands.clear();
  SendMessage(edit, EM_REPLACESEL, TRUE, Str("au lait"));
  EXPECT_EQ(Text(edit), "caf\xC3\xA9 au lait");
  ASSERT_EQ(gReceived.commands.size(), 2u) << "sent at once, not posted";
  EXPECT_EQ(gReceived.commands[0], std::make_pair(1063, EN_UPDATE));
  EXPECT_EQ(gReceived.commands[1], std::make_pair(1063, EN_CHANGE));
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // The replacement starts at 6 and is 7 bytes long, so the caret stands at 13.
  EXPECT_EQ(start, 13u) << "the caret stands after the replacement";
  EXPECT_EQ(end, 13u);
  SendMessage(edit, EM_SETSEL, 0, 4);  // up to the middle of the two-byte character
  SendMessage(edit, EM_REPLACESEL, TRUE, Str("X"));
  // Position 4 falls back to 3, so just "caf" is replaced and the two-byte letter stays whole.
  EXPECT_EQ(Text(edit), "X\xC3\xA9 au lait") << "a position inside a character counts from its start";
}

TEST_F(PlatformControls, SettingTheWholeTextNotifiesOnlyAOneLineEdit) {
  HWND line = Child("edit", ES_AUTOHSCROLL, 20);
  HWND box = Child("edit", ES_MULTILINE | ES_AUTOHSCROLL, 21);
  gReceived.commands.clear();
  SetWindowText(line, "one");
  SetWindowText(box, "two");
  EXPECT_EQ(Count(20, EN_UPDATE), 1);
  EXPECT_EQ(Count(20, EN_CHANGE), 1);
  EXPECT_EQ(Count(21, EN_UPDATE), 0);
  EXPECT_EQ(Count(21, EN_CHANGE), 0);
  SendMessage(box, EM_REPLACESEL, TRUE, Str("!"));
  EXPECT_EQ(Count(21, EN_UPDATE), 1) << "but a replacement in it does";
  // Setting the text leaves the caret at 0, so the insertion goes in front.
  EXPECT_EQ(Text(box), "!two");
}

TEST_F(PlatformControls, EditLimitHoldsForInsertedTextOnly) {
  HWND edit = Child("edit", WS_BORDER | ES_AUTOHSCROLL, 1063);
  SendMessage(edit, EM_LIMITTEXT, 5, 0);
  SetWindowText(edit, "abcdefgh");
  EXPECT_EQ(Text(edit), "abcdefgh") << "the program's own text may be longer";
  SetWindowText(edit, "ab");
  SendMessage(edit, EM_SETSEL, 2, 2);
  // Two bytes are there and the limit is 5, so just "cde" of the six bytes fits. The rest is
  // dropped rather than the whole replacement refused.
  SendMessage(edit, EM_REPLACESEL, TRUE, Str("cdefgh"));
  EXPECT_EQ(Text(edit), "abcde");
  // The edit is full now, so a typed letter must vanish too.
  SimulateTyping(edit, "z");
  EXPECT_EQ(Text(edit), "abcde");
}

TEST_F(PlatformControls, MultiLineEditCountsLinesAndBytesWithLineBreaks) {
  HWND edit = Child("edit", ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN, 1063);
  // The lines start at bytes 0, 5 and 10, as a break counts as two. The third line has 3 + 2 + 2 =
  // 7 bytes and ends with byte 16.
  SetWindowText(edit, "one\r\ntwo\r\nthr\xC3\xA9\xC3\xA9");
  EXPECT_EQ(Text(edit), "one\r\ntwo\r\nthr\xC3\xA9\xC3\xA9");
  EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 3);
  struct Case {
    int byte;
    int line;
  };
  // Bytes 4 and 9 are the second half of a break and still belong to the line they end. Byte 16
  // lies inside the last two-byte letter.
  for (Case c : {Case{0, 0}, Case{4, 0}, Case{5, 1}, Case{9, 1}, Case{10, 2}, Case{16, 2}})
    EXPECT_EQ(SendMessage(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(c.byte), 0), c.line) << c.byte;
  EXPECT_EQ(SendMessage(edit, EM_LINEINDEX, 2, 0), 10);
  // The argument is a position in the text, not a line number: 10 picks the third line, whose
  // length leaves out any break.
  EXPECT_EQ(SendMessage(edit, EM_LINELENGTH, 10, 0), 7);
  // EM_GETLINE reads the buffer's size from its first WORD, so that has to be stored before the
  // call; the text then overwrites it.
  char line[16] = {};
  *reinterpret_cast<WORD*>(line) = sizeof line;
  EXPECT_EQ(SendMessage(edit, EM_GETLINE, 1, reinterpret_cast<LPARAM>(line)), 3);
  // Built with the returned length, because EM_GETLINE writes no terminator.
  EXPECT_EQ(std::string(line, 3), "two");
  SendMessage(edit, EM_SETSEL, 7, 7);
  EXPECT_EQ(SendMessage(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 1) << "-1: the caret's line";
  // Typing Enter breaks the line; the change reaches the parent posted.
  SetWindowText(edit, "hello");
  SendMessage(edit, EM_SETSEL, 5, 5);
  gReceived.commands.clear();
  SimulateTyping(edit, "\n");
  // EM_REPLACESEL, by contrast, tells the parent before SendMessage returns.
  EXPECT_TRUE(gReceived.commands.empty());
  Pump();
  EXPECT_EQ(Count(1063, EN_UPDATE), 1);
  EXPECT_EQ(Count(1063, EN_CHANGE), 1);
  // The empty line after the break counts as well.
  EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 2);
  EXPECT_EQ(Text(edit), "hello\r\n");
}

TEST_F(PlatformControls, WrappingEditCountsTheRowsItShows) {
  // Without ES_AUTOHSCROLL a multi-line edit wraps at its width, here 120.
  HWND edit = Child("edit", ES_MULTILINE | ES_AUTOVSCROLL | ES_WANTRETURN, 1063, "", 120, 60);
  SetWindowText(edit, "a line of text long enough to need several rows in a narrow box");
  Pump();
  LRESULT rows = SendMessage(edit, EM_GETLINECOUNT, 0, 0);
  EXPECT_GT(rows, 1);
  SendMessage(edit, EM_SETSEL, 0, 0);
  EXPECT_EQ(SendMessage(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0), 0);
  // Where the second row begins depends on the font, so no fixed number is expected: the position
  // must lie past 0 and lead back to row 1.
  LRESULT second = SendMessage(edit, EM_LINEINDEX, 1, 0);
  EXPECT_GT(second, 0);
  EXPECT_EQ(SendMessage(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(second), 0), 1);
  EXPECT_EQ(Text(edit), "a line of text long enough to need several rows in a narrow box") << "no soft breaks";
}

// Ctrl with a letter belongs to the program (its hook gives Ctrl+B, Ctrl+K, Ctrl+U ... their meaning);
// the toolkit's own bindings, such as Ctrl+Y for redo, must not act in the edit.
TEST_F(PlatformControls, ControlKeysOfTheToolkitDoNothingInAnEdit) {
  HWND edit = Child("edit", ES_MULTILINE | ES_AUTOHSCROLL, 1063);
  SetWindowText(edit, "some text");
  SendMessage(edit, EM_SETSEL, 4, 4);
  SetFocus(edit);
  // Ctrl is released again before the pump, so that it does not stick to the next key; pumping
  // then lets any effect of the key show in the text.
  auto withControl = [&](UINT key) {
    SimulateKey(edit, VK_CONTROL, true);
    SimulateKeyStroke(edit, key);
    SimulateKey(edit, VK_CONTROL, false);
    Pump();
  };
  // Types a letter at position 4, so that Ctrl+Z has something to undo.
  SimulateKeyStroke(edit, 'X', "x");
  Pump();
  EXPECT_EQ(Text(edit), "somex text");
  withControl('Z');
  EXPECT_EQ(Text(edit), "some text") << "Ctrl+Z undoes, as in any edit control";
  // Y comes right after the undo, while a redo is still possible: if the toolkit's binding acted,
  // the text would be "somex text" again.
  for (UINT key : {UINT('Y'), UINT('K'), UINT('U'), UINT('B'), UINT('E')}) {
    withControl(key);
    EXPECT_EQ(Text(edit), "some text") << static_cast<char>(key);
  }
}

TEST_F(PlatformControls, FocusMovesAreToldToTheParent) {
  HWND edit = Child("edit", ES_AUTOHSCROLL, 1063);
  HWND list = Child("listbox", LBS_HASSTRINGS, 1061);
  SetFocus(edit);
  Pump();
  SetFocus(list);
  // Pumped after each move, so the notices are in the record whether they were sent or posted.
  Pump();
  EXPECT_EQ(Count(1063, EN_SETFOCUS), 1);
  EXPECT_EQ(Count(1063, EN_KILLFOCUS), 1);
  EXPECT_EQ(Count(1061, LBN_SETFOCUS), 1);
  SetFocus(edit);
  Pump();
  EXPECT_EQ(Count(1061, LBN_KILLFOCUS), 1);
}

TEST_F(PlatformControls, PasteInsertsTheClipboardAtTheSelection) {
  HWND edit = Child("edit", ES_MULTILINE | ES_AUTOHSCROLL, 1063);
  SetWindowText(edit, "<>");
  SendMessage(edit, EM_SETSEL, 1, 1);
  // An assertion, since otherwise the paste would insert whatever the clipboard held before.
  ASSERT_TRUE(SetClipboardText("line one\r\nline two"));
  SendMessage(edit, WM_PASTE, 0, 0);
  EXPECT_EQ(Text(edit), "<line one\r\nline two>");
  EXPECT_EQ(SendMessage(edit, EM_GETLINECOUNT, 0, 0), 2);
}

TEST_F(PlatformControls, ButtonsCheckAndClick) {
  HWND check = Child("button", BS_AUTOCHECKBOX, 10, "&Check");
  // WS_GROUP starts a group that lasts until the next control with that style. One and Two thus
  // form a group and the third radio button begins another, so the order of creation matters.
  HWND first = Child("button", BS_AUTORADIOBUTTON | WS_GROUP, 11, "One");
  HWND second = Child("button", BS_AUTORADIOBUTTON, 12, "Two");
  HWND other = Child("button", BS_AUTORADIOBUTTON | WS_GROUP, 13, "Other group");
  HWND push = Child("button", BS_PUSHBUTTON, 14, "Push");
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  SendMessage(check, BM_SETCHECK, BST_CHECKED, 0);
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_CHECKED);
  // An automatic check box toggles itself when clicked; the program does not set the new state.
  SendMessage(check, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessage(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // Checks one button in both groups first, so that the click on the second button can show which
  // of them it clears.
  SendMessage(first, BM_SETCHECK, BST_CHECKED, 0);
  SendMessage(other, BM_SETCHECK, BST_CHECKED, 0);
  gReceived.commands.clear();
  SendMessage(second, BM_CLICK, 0, 0);
  EXPECT_EQ(SendMessage(second, BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(SendMessage(first, BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessage(other, BM_GETCHECK, 0, 0), BST_CHECKED) << "another group keeps its choice";
  SendMessage(push, BM_CLICK, 0, 0);
  Pump();
  EXPECT_EQ(Count(12, BN_CLICKED), 1);
  EXPECT_EQ(Count(14, BN_CLICKED), 1);
  SetWindowText(push, "Pushed");
  EXPECT_EQ(Text(push), "Pushed");
}

TEST_F(PlatformControls, ScrollBarKeepsItsPositionUntilTheProgramMovesIt) {
  HWND bar = Child("scrollbar", SBS_VERT, 1062, "", 16, 200);
  SetScrollRange(bar, SB_CTL, 0, 50, FALSE);
  // The result is the previous position, 0, not the new one.
  EXPECT_EQ(SetScrollPos(bar, SB_CTL, 70, TRUE), 0);
  EXPECT_EQ(GetScrollPos(bar, SB_CTL), 50) << "clamped to the range";
  int low = -1, high = -1;
  GetScrollRange(bar, SB_CTL, &low, &high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 50);
  // The mask names page and position, so the zeros in the range fields are ignored and the range
  // stays 0 to 50. Position 60 is cut to 50 - 10 + 1 = 41.
  SCROLLINFO info{sizeof info, SIF_PAGE | SIF_POS, 0, 0, 10, 60, 0};
  EXPECT_EQ(SetScrollInfo(bar, SB_CTL, &info, TRUE), 41) << "the last position leaves a page in view";
  SCROLLINFO out{sizeof out, SIF_ALL, 0, 0, 0, 0, 0};
  GetScrollInfo(bar, SB_CTL, &out);
  EXPECT_EQ(out.nPage, 10u);
  EXPECT_EQ(out.nMax, 50);
  SetScrollPos(bar, SB_CTL, 20, TRUE);
  struct Case {
    int code;
    int position;
  };
  // The simulated scroll passes 33 for each code, but only thumb tracking may report it; the
  // others carry the bar's present position, 20.
  const Case cases[] = {{SB_LINEDOWN, 20}, {SB_LINEUP, 20}, {SB_PAGEDOWN, 20}, {SB_PAGEUP, 20},
                        {SB_TOP, 20},      {SB_BOTTOM, 20}, {SB_THUMBTRACK, 33}};
  for (const Case& c : cases) {
    gReceived.scrolls.clear();
    SimulateScroll(bar, SB_CTL, c.code, 33);
    Pump();
    ASSERT_EQ(gReceived.scrolls.size(), 1u) << c.code;
    EXPECT_EQ(gReceived.scrolls[0].first, c.code);
    EXPECT_EQ(gReceived.scrolls[0].second, c.position);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 20) << "only the program moves the position";
  }
  gReceived.scrolls.clear();
  SimulateScroll(bar, SB_CTL, SB_THUMBPOSITION, 35);
  Pump();
  // Letting go of the thumb reports its position and then the end of scrolling. Further messages
  // may come before these two, so they are counted from the back.
  ASSERT_GE(gReceived.scrolls.size(), 2u);
  EXPECT_EQ(gReceived.scrolls[gReceived.scrolls.size() - 2], std::make_pair(SB_THUMBPOSITION, 35));
  EXPECT_EQ(gReceived.scrolls.back().first, SB_ENDSCROLL);
}

TEST_F(PlatformControls, WindowsOwnBarReportsWithoutAControl) {
  // A second window of the same class, so its scroll messages reach ParentProc too, but with
  // lParam 0, and land in ownScrolls.
  HWND own = CreateWindow("ControlsTestParent", "own bar", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 0, 0, 300, 200,
                          nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(own, nullptr);
  SetScrollRange(own, SB_VERT, 0, 30, TRUE);
  SetScrollPos(own, SB_VERT, 12, TRUE);
  EXPECT_EQ(GetScrollPos(own, SB_VERT), 12);
  SimulateScroll(own, SB_VERT, SB_PAGEDOWN, 0);
  Pump();
  ASSERT_EQ(gReceived.ownScrolls.size(), 1u);
  EXPECT_EQ(gReceived.ownScrolls[0].first, SB_PAGEDOWN);
  // As with a control, the report alone does not move the bar.
  EXPECT_EQ(GetScrollPos(own, SB_VERT), 12);
  DestroyWindow(own);
  // A list box's bar is its own toolkit bar.
  HWND list = Child("listbox", LBS_HASSTRINGS | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 1061, "", 200, 60);
  for (int i = 0; i < 40; ++i) SendMessage(list, LB_ADDSTRING, 0, Str("item"));
  SendMessage(list, LB_SETTOPINDEX, 7, 0);
  // The list scrolls by items, so the bar's position equals the top index.
  EXPECT_EQ(GetScrollPos(list, SB_VERT), 7);
}

TEST_F(PlatformControls, WindowsOwnBarsLieBesideItsClientArea) {
  // Makes a window of fixed outer size and returns it with its client rectangle, measured after a
  // pump so that the layout has settled. The caller destroys the window.
  auto clientOf = [](DWORD bars) {
    HWND w = CreateWindow("ControlsTestParent", "bars", WS_OVERLAPPEDWINDOW | WS_VISIBLE | bars, 0, 0, 300, 200,
                          nullptr, nullptr, nullptr, nullptr);
    Pump();
    RECT c{};
    GetClientRect(w, &c);
    return std::make_pair(w, c);
  };
  // The window without bars is the yardstick, so the test need not know how thick frame and title
  // are.
  auto [plain, whole] = clientOf(0);
  auto [own, left] = clientOf(WS_VSCROLL | WS_HSCROLL);
  const int thick = GetSystemMetrics(SM_CXVSCROLL);
  // One thickness serves both directions: the vertical bar takes it from the width, the horizontal
  // one from the height.
  EXPECT_EQ(left.right, whole.right - thick);
  EXPECT_EQ(left.bottom, whole.bottom - thick);
  // What is drawn at the client area's right edge is not under the bar: the picture holds it.
  HDC dc = GetDC(own);
  EXPECT_NE(SetPixel(dc, left.right - 1, 5, RGB(255, 0, 0)), CLR_INVALID);
  EXPECT_EQ(GetPixel(dc, left.right - 1, 5), RGB(255, 0, 0));
  // The right edge is exclusive: left.right is the first column outside the client area, where no
  // pixel can be read.
  EXPECT_EQ(GetPixel(dc, left.right, 5), CLR_INVALID);
  ReleaseDC(own, dc);
  // Hiding the vertical bar must give back the width alone, as the horizontal one stays.
  ShowScrollBar(own, SB_VERT, FALSE);
  RECT wider{};
  GetClientRect(own, &wider);
  EXPECT_EQ(wider.right, whole.right);
  EXPECT_EQ(wider.bottom, whole.bottom - thick);
  DestroyWindow(own);
  DestroyWindow(plain);
}

TEST_F(PlatformControls, FontsGoToControlsAndComeBack) {
  HWND edit = Child("edit", ES_AUTOHSCROLL, 1063);
  HFONT font = CreateFont(-14, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "FixedSys");
  SendMessage(edit, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  // The very handle must come back, not that of an equal font.
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(edit, WM_GETFONT, 0, 0)), font);
  // The edit goes first, because it uses the font until then.
  DestroyWindow(edit);
  DeleteObject(font);
}

// Edit boxes made while paints are held (the program's start) get the default font when the hold ends,
// the same one a box made later gets at once; a box given a font meanwhile keeps that one.
TEST_F(PlatformControls, EditsMadeWhilePaintsAreHeldGetTheirFontsByTheFirstPaint) {
  // Runs what SetUp left waiting before the hold begins.
  Pump();
  HoldPaintsUntilIdle();
  HWND plain = Child("edit", ES_AUTOHSCROLL, 1064);
  HWND given = Child("edit", ES_MULTILINE, 1065);
  HFONT font = CreateFont(-17, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "FixedSys");
  SendMessage(given, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
  Pump();
  // If the hold were still on, the fonts compared below might not be set yet.
  ASSERT_FALSE(PaintsHeld());
  // Made after the hold, so its font is the default to compare with; the test need not name a face
  // or size.
  HWND later = Child("edit", ES_AUTOHSCROLL, 1066);
  QWidget* plainWidget = FindWindowRecord(plain)->outer;
  QWidget* givenWidget = FindWindowRecord(given)->outer;
  EXPECT_EQ(plainWidget->font(), FindWindowRecord(later)->outer->font());
  // Asks the Qt widget itself, as WM_GETFONT would tell which handle was given, not what is shown.
  // The height of -17 means 17 pixels for the characters.
  EXPECT_EQ(givenWidget->font().pixelSize(), 17);
  EXPECT_TRUE(givenWidget->font().bold());
  EXPECT_NE(plainWidget->font(), givenWidget->font());
  for (HWND edit : {plain, given, later}) DestroyWindow(edit);
  DeleteObject(font);
}

TEST_F(PlatformControls, TextDrawnOnAWindowLandsInItsBackingImage) {
  HDC dc = GetDC(parent_);
  ASSERT_NE(dc, nullptr);
  HFONT font = CreateFont(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, "FixedSys");
  // The old font is kept and selected again later, since a font must not be deleted while a DC
  // holds it.
  HFONT old = SelectObject(dc, font);
  RECT area{250, 150, 390, 190};
  // Paints a known background first, which the single pixel checked at the end relies on.
  FillRect(dc, &area, GetSysColorBrush(COLOR_WINDOW));
  SetTextColor(dc, RGB(0, 128, 0));
  SetBkMode(dc, TRANSPARENT);
  TextOut(dc, 260, 160, "HIH", 3);
  SelectObject(dc, old);
  ReleaseDC(parent_, dc);
  // Read back through a fresh DC of the same window.
  HDC again = GetDC(parent_);
  int green = 0;
  for (int y = 160; y < 180; ++y) {
    // Counts exact matches of the text colour, so blended pixels at the edges of the letters do
    // not help; more than 5 are enough, whatever shape the letters have.
    for (int x = 260; x < 290; ++x) green += GetPixel(again, x, y) == RGB(0, 128, 0);
  }
  EXPECT_GT(green, 5);
  // Lies inside the filled area but left of and above the text, so it must still show the
  // background.
  EXPECT_EQ(GetPixel(again, 255, 155), GetSysColor(COLOR_WINDOW));
  ReleaseDC(parent_, again);
  DeleteObject(font);
}

TEST_F(PlatformControls, BeginPaintClipsToTheInvalidPart) {
  UpdateWindow(parent_);
  Pump();
  RECT part{0, 0, 20, 20};
  // Empties the update region first, so that it then consists of the 20 by 20 part alone.
  ValidateRect(parent_, nullptr);
  InvalidateRect(parent_, &part, FALSE);
  RECT update{};
  EXPECT_TRUE(GetUpdateRect(parent_, &update, FALSE));
  EXPECT_EQ(update.right, 20);
  PAINTSTRUCT paint{};
  HDC dc = BeginPaint(parent_, &paint);
  EXPECT_EQ(paint.rcPaint.right, 20);
  // The part was invalidated with FALSE, so there is nothing to erase.
  EXPECT_FALSE(paint.fErase);
  // Larger than the invalid part on purpose: the fill has to be cut off at 20, which the two
  // pixels below prove.
  RECT all{0, 0, 100, 100};
  HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
  FillRect(dc, &all, blue);
  EndPaint(parent_, &paint);
  EXPECT_FALSE(GetUpdateRect(parent_, nullptr, FALSE)) << "painting validates";
  HDC check = GetDC(parent_);
  EXPECT_EQ(GetPixel(check, 5, 5), RGB(0, 0, 255));
  EXPECT_NE(GetPixel(check, 50, 50), RGB(0, 0, 255)) << "outside the invalid part nothing changed";
  ReleaseDC(parent_, check);
  DeleteObject(blue);
}

TEST_F(PlatformControls, ErasingHappensInBeginPaintOnlyWhenAsked) {
  Pump();
  ValidateRect(parent_, nullptr);
  // Showing the window has already erased it, so the count starts afresh after the pump.
  gReceived.erases = 0;
  RECT part{0, 0, 10, 10};
  InvalidateRect(parent_, &part, TRUE);
  PAINTSTRUCT paint{};
  BeginPaint(parent_, &paint);
  EndPaint(parent_, &paint);
  EXPECT_EQ(gReceived.erases, 1);
  EXPECT_FALSE(paint.fErase) << "the procedure erased it";
  // The same part without the erase flag: the count must stay at 1.
  InvalidateRect(parent_, &part, FALSE);
  BeginPaint(parent_, &paint);
  EndPaint(parent_, &paint);
  EXPECT_EQ(gReceived.erases, 1);
}

TEST_F(PlatformControls, ScrollWindowMovesPixelsAndInvalidatesWhatItUncovers) {
  Pump();
  // Clears the update region, so that the rectangle read at the end is the uncovered strip and
  // nothing older.
  ValidateRect(parent_, nullptr);
  HDC dc = GetDC(parent_);
  RECT all{0, 0, 100, 100};
  // An even background makes the red pixel the one mark that can be followed, and lets its old
  // place be checked against a known colour.
  FillRect(dc, &all, GetSysColorBrush(COLOR_WINDOW));
  SetPixel(dc, 20, 50, RGB(255, 0, 0));
  RECT area{0, 0, 100, 100};
  // Moves the content up by 10: the mark goes from row 50 to 40, and row 60 takes its place. Rows
  // 90 to 100 have nothing to follow them and become invalid.
  ASSERT_TRUE(ScrollWindow(parent_, 0, -10, &area, &area));
  EXPECT_EQ(GetPixel(dc, 20, 40), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(dc, 20, 50), GetSysColor(COLOR_WINDOW));
  ReleaseDC(parent_, dc);
  RECT update{};
  ASSERT_TRUE(GetUpdateRect(parent_, &update, FALSE));
  EXPECT_EQ(update.top, 90);
  EXPECT_EQ(update.bottom, 100);
}

}  // namespace

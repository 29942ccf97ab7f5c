// Custom windows: /window makes, moves, shows, hides and closes them; the /aline family adds, deletes,
// inserts, replaces, selects and colours their lines and list entries.
#include "commands/customwin.h"

#include "commands/echo.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/fonts.h"
#include "core/linelist.h"
#include "core/print.h"
#include "core/util.h"
#include "core/window.h"
#include "core/winsettings.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "script/errors.h"
#include "script/texthelpers.h"
#include "ui/ui.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr int kPaletteColours = 16;
constexpr size_t kPopupPathMax = 256;
constexpr int kDefaultCustomFontSize = 12;
constexpr int kWindowCoordMax = 32767;   // positions and sizes of windows, as window coordinates hold them

// Gives every error exit one shape: the report carries word 0 of the call, and the CR_ERROR it
// returns lets a caller report and leave in one statement.
CommandResult Fail(const CommandCall& call, int kind) {
  ReportCommandError(nullptr, WordAt(call, 0), nullptr, kind);
  return CR_ERROR;
}

// The /window request of one call.
struct WindowRequest {
  int flags = 0;            // CWF_*
  // Kept beside flags because c, r, a, u and b set no flag; ChangeExisting looks them up here
  // through Has. The search is case-sensitive, since s and S mean different things.
  std::string letters;      // the switch word's letters
  bool picture = false;
  bool hasList = false;
  int listChars = 0;
  bool hasPosition = false, hasSize = false;
  int x = CW_USEDEFAULT, y = CW_USEDEFAULT, width = CW_USEDEFAULT, height = CW_USEDEFAULT;
  BYTE tabStops[kTabStopCount] = {};
  std::string command;
  bool hasCommand = false;
  std::string popup;
  bool hasPopup = false;
  std::string fontFace;
  int fontSize = 0;
  std::string className = "status";
};

bool Has(const WindowRequest& r, char letter) { return r.letters.find(letter) != std::string::npos; }

void ReadSwitchLetters(WindowRequest& r, const char* word) {
  r.letters = word + 1;
  for (const char* c = word + 1; *c != '\0'; ++c) {
    switch (*c) {
      case 'd': r.flags |= CWF_DESKTOP; break;
      case 'o': r.flags |= CWF_ON_TOP; break;
      case 's': r.flags |= CWF_SORTED; break;
      case 'S': r.flags |= CWF_SORT_LIST; break;
      case 'e': r.flags |= CWF_INPUT; break;
      case 'n': r.flags |= CWF_MINIMISED; break;
      case 'h': r.flags |= CWF_HIDDEN; break;
      case 'x': r.flags |= CWF_MAXIMISED; break;
      case 'f': r.flags |= CWF_TEXT_SIZE; break;
      case 'p': r.picture = true; break;
      case 'l':
        r.hasList = true;
        r.flags |= CWF_LIST;
        // A digit straight after l turns the list into a side list of that many characters: "-l20"
        // gives listChars 20, while a plain "-l" leaves a list-only window. The digits themselves
        // then pass through the default case of this loop without effect.
        if (c[1] >= '0' && c[1] <= '9') {
          r.listChars = ClampedNumber(c + 1, 1, kListCharsMax);
          r.flags |= CWF_SIDE_LIST;
          r.className = "channel";
        }
        break;
      default: break;
    }
  }
}

// "-t5,3,0,9": increasing stops; a 0 ends them, and so does the last character column.
void ReadTabStops(WindowRequest& r, const char* word) {
  const char* p = word + 2;
  int previous = 0;
  for (int i = 0; i < kTabStopCount && *p != '\0'; ++i) {
    // The lower limit of -1 keeps a negative stop distinct from the 0 that ends the list; it is
    // then raised like any other stop that is too small.
    int stop = ClampedNumber(p, -1, kListCharsMax);
    if (stop == 0) break;
    // Keeps the stops strictly increasing. For "5,3,0,9" the 3 is not above 5 and becomes 6, then
    // the 0 ends the loop, so the stored stops are 5 and 6 and the 9 is not read.
    if (stop <= previous) stop = previous + 1;
    if (stop > kListCharsMax) break;
    r.tabStops[i] = static_cast<BYTE>(stop);
    previous = stop;
    const char* comma = std::strchr(p, ',');
    if (comma == nullptr) break;
    p = comma + 1;
  }
}

void ReadFrameStyles(WindowRequest& r, const char* word) {
  for (const char* c = word + 1; *c != '\0'; ++c) {
    switch (*c) {
      case 't': r.flags |= CWF_CAPTION; break;
      case 'f': r.flags |= CWF_DLGFRAME; break;
      case 'n': r.flags |= CWF_MINBOX; break;
      case 'x': r.flags |= CWF_MAXBOX; break;
      case 's': r.flags |= CWF_THICKFRAME; break;
      case 'b': r.flags |= CWF_BORDER; break;
      default: break;
    }
  }
  // A "+" word with none of the frame letters still asks for the dialog frame.
  if (!(r.flags & (CWF_CAPTION | CWF_DLGFRAME | CWF_THICKFRAME | CWF_BORDER | CWF_MINBOX | CWF_MAXBOX)))
    r.flags |= CWF_DLGFRAME;
}

// CreateWindowOfType takes only a name and a type, so the rest of the request travels in the
// global gCustomWindowRequest. It is reset first so that nothing from an earlier window carries
// over, and it must be complete before the create call.
HWND CreateCustom(const std::string& name, const WindowRequest& r) {
  gCustomWindowRequest = CustomWindowRequest{};
  CustomWindowRequest& out = gCustomWindowRequest;
  out.className = r.className;
  out.x = r.x;
  out.y = r.y;
  out.width = r.width;
  out.height = r.height;
  out.listWidthChars = r.listChars;
  out.flags = r.flags;
  // A scroll bar belongs to windows that show text: no picture, and either no list at all or a
  // list at the side. IsPictureWindow later relies on a picture window having none.
  if (!r.picture && (!r.hasList || (r.flags & CWF_SIDE_LIST))) out.flags |= CWF_SCROLLBAR;
  // p with l and no width is list only, without a picture.
  std::memcpy(out.tabStops, r.tabStops, sizeof out.tabStops);
  HWND window = CreateWindowOfType(name.c_str(), WT_CUSTOM, 0);
  WindowInfo* record = window != nullptr ? FindWindowByHandle(window) : nullptr;
  // The font words give this window its own font; only /font stores one.
  if (record != nullptr && !r.fontFace.empty() && CreateWindowFont(record, r.fontFace.c_str(), r.fontSize)) {
    record->fontFace = r.fontFace;
    record->fontSize = r.fontSize;
    ApplyWindowFont(record);
  }
  return window;
}

// The test leaves a window that is already on view alone, because SW_SHOWNOACTIVATE would also put
// a maximised one back to its normal size.
void ShowNoActivate(HWND window) {
  if (!IsWindowVisible(window) || IsIconic(window)) ShowWindow(window, SW_SHOWNOACTIVATE);
}

void MinimiseOrHide(HWND window, bool hide) {
  // An MDI child with a switchbar button goes to the switchbar whether it was to be hidden or
  // minimised; the hide argument counts only for the other windows.
  if (gSwitchbarOn && HasSwitchbarButton(window) && IsMdiChild(window)) {
    MinimizeToSwitchbar(window, 1);
    return;
  }
  ShowWindow(window, hide ? SW_HIDE : SW_MINIMIZE);
}

void ActivateCustom(HWND window) {
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  else if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWNOACTIVATE);
  // An MDI child cannot be the foreground window itself, so the main window is raised in its
  // place, and only while gAppActive is set. A desktop window is brought forward directly.
  if (IsMdiChild(window)) {
    if (gAppActive != nullptr) SetForegroundWindow(gMainWnd);
  } else {
    SetForegroundWindow(window);
  }
  BringWindowToTop(window);
}

// Moves (and, with w h, sizes) the window; with r restores it first when iconic, hidden or maximised.
void MoveCustom(WindowInfo* record, const WindowRequest& r) {
  HWND window = record->hwnd;
  RECT normal;
  GetNormalRect(window, &normal);
  // The right and bottom members of normal serve as width and height here, not as edges. A call
  // that gives only x and y therefore keeps the window's normal size.
  int width = r.hasSize ? r.width : normal.right, height = r.hasSize ? r.height : normal.bottom;
  if (r.hasSize && (r.flags & CWF_TEXT_SIZE)) {
    RECT area;
    GetTextArea(window, &area, 1);
    RECT outer;
    GetWindowRect(window, &outer);
    // With f the requested size is that of the text area, so the frame and everything else around
    // it is added. If the window is 420 wide and its text area 400, a request for 300 becomes 320.
    width += (outer.right - outer.left) - (area.right - area.left);
    height += (outer.bottom - outer.top) - (area.bottom - area.top);
  }
  const bool away = IsIconic(window) || !IsWindowVisible(window) || IsZoomed(window);
  if (away) {
    // Without r the new position is dropped, so that moving a minimised, hidden or maximised
    // window does not bring it back into view.
    if (!Has(r, 'r')) return;
    WINDOWPLACEMENT place{};
    // GetWindowPlacement needs the length set beforehand. Reading the placement first keeps its
    // other members as they were; only the normal rectangle and the show state are replaced.
    place.length = sizeof place;
    GetWindowPlacement(window, &place);
    place.rcNormalPosition = {r.x, r.y, r.x + width, r.y + height};
    place.showCmd = SW_RESTORE;
    SetWindowPlacement(window, &place);
    return;
  }
  MoveWindow(window, r.x, r.y, width, height, TRUE);
}

// The letters have an order of precedence: c, then n or h, then x, and each of these returns
// before position, activation or topmost state is looked at. Within the second group h wins over
// n. Only windows that existed before the call come here; a new one received its switches as
// creation flags.
void ChangeExisting(WindowInfo* record, const WindowRequest& r) {
  HWND window = record->hwnd;
  if (Has(r, 'c')) {
    // A second close request while the first is still under way is ignored, which keeps the close
    // from being run again from within itself.
    if (record->closeRequested || record->closing) return;
    record->closeRequested = 1;  // the close path still fires CLOSE
    // SendMessage returns only after the window has dealt with the close, so the record may be
    // gone by then and must not be used after this line.
    SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return;
  }
  if (Has(r, 'n') || Has(r, 'h')) {
    if (Has(r, 'h')) {
      record->inSwitchbar = 0;
      MinimiseOrHide(window, true);
    } else {
      MinimiseOrHide(window, false);
    }
    return;
  }
  if (Has(r, 'x')) {
    if (gActiveChild != nullptr && !IsZoomed(gActiveChild)) ShowWindow(window, SW_MAXIMIZE);
    if (Has(r, 'a')) BringWindowToTop(window);
    return;
  }
  if (r.hasPosition) MoveCustom(record, r);
  if (Has(r, 'b') && record->subType == WST_CUSTOM_LIST && record->listWnd != nullptr)
    SetListHorizontalExtent(window, IDC_LISTBOX, nullptr, 3);
  if (Has(r, 'a')) ActivateCustom(window);
  if (Has(r, 'o')) {
    ShowNoActivate(window);
    // The zero coordinates are ignored because of SWP_NOMOVE and SWP_NOSIZE; only the stacking
    // order changes, and SWP_NOACTIVATE leaves the focus where it is.
    SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  } else if (Has(r, 'u')) {
    if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOWNOACTIVATE);
    SetWindowPos(window, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  }
}

}  // namespace

bool IsPictureWindow(const WindowInfo* record) {
  return record != nullptr && record->type == WT_CUSTOM && record->subType != WST_CUSTOM_LIST &&
         record->scrollWnd == nullptr && record->bgCache != nullptr;
}

// Tells whether a line command goes to the list box or to the text. A list-only window has nothing
// but the list, so it qualifies without the l switch; a window with a side list qualifies only
// when sideList is set.
bool UsesListBox(const WindowInfo* record, bool sideList) {
  if (record == nullptr || record->type != WT_CUSTOM || record->listWnd == nullptr) return false;
  return record->subType == WST_CUSTOM_LIST || (record->subType == WST_CUSTOM_SIDELIST && sideList);
}

void SelectListItem(HWND list, int index, bool clearOthers) {
  // For LB_SETSEL an index of -1 stands for all items, so this clears the whole selection. The
  // message works only on multiple-selection list boxes.
  if (clearOthers) SendMessage(list, LB_SETSEL, FALSE, static_cast<LPARAM>(-1));
  SendMessage(list, LB_SETSEL, TRUE, index);
}

// The index i walks the words in a fixed order: switches, tab stops, frame styles, name, position
// and size, command, popup, font. Each optional part moves i on only when it recognises its word,
// so the next part sees an unrecognised word again. No window is looked up or changed until all
// words are read, so a bad word leaves existing windows as they were.
CommandResult CmdWindow(const CommandCall& call) {
  int i = 1;
  if (!HasWord(call, i)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  WindowRequest r;
  const char* word = WordAt(call, i);
  // A first word starting with "-t" or "-T" is left for the tab stop step below, so a switch word
  // cannot begin with the letter t.
  if (word[0] == '-' && FoldLower(word[1]) != 't') {
    ReadSwitchLetters(r, word);
    if (!HasWord(call, ++i)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  }
  word = WordAt(call, i);
  if (word[0] == '-' && FoldLower(word[1]) == 't') {
    ReadTabStops(r, word);
    if (!HasWord(call, ++i)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  }
  word = WordAt(call, i);
  if (word[0] == '+') {
    ReadFrameStyles(r, word);
    if (!HasWord(call, ++i)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  }
  std::string name = WordAt(call, i++);
  if (name[0] != '@' || name.size() < 2 || EqualsNoCase(name.c_str(), "@mdi")) return Fail(call, CE_INVALID_PARAMS);
  if (name.size() > kCustomNameMax) name.resize(kCustomNameMax);
  // Coordinates are taken only in pairs. "10 20 300 200" gives x, y, width and height; "10 20 300"
  // sets the position alone, and the 300 is then passed over by the later steps.
  if (IsInteger(WordAt(call, i)) && IsInteger(WordAt(call, i + 1))) {
    r.hasPosition = true;
    r.x = ClampedNumber(WordAt(call, i), -kWindowCoordMax, kWindowCoordMax);
    r.y = ClampedNumber(WordAt(call, i + 1), -kWindowCoordMax, kWindowCoordMax);
    i += 2;
    if (IsInteger(WordAt(call, i)) && IsInteger(WordAt(call, i + 1))) {
      r.hasSize = true;
      r.width = ClampedNumber(WordAt(call, i), -kWindowCoordMax, kWindowCoordMax);
      r.height = ClampedNumber(WordAt(call, i + 1), -kWindowCoordMax, kWindowCoordMax);
      i += 2;
    }
  }
  if (WordAt(call, i)[0] == '/') {
    r.hasCommand = true;
    // The space is added after the cut to kCustomCommandMax, so it survives even for a long
    // command, and text typed behind the command in the input box is already separated from it.
    r.command = std::string(WordAt(call, i++)).substr(0, kCustomCommandMax) + " ";
  }
  word = WordAt(call, i);
  if (word[0] == '@') {
    r.hasPopup = true;
    r.popup = word;
    ++i;
  } else if (word[0] == '"' || (word[0] != '\0' && std::strchr(word, '.') != nullptr)) {
    char path[kPopupPathMax + 1] = {};
    int last = TakeQuotedArg(call.words, i, path, sizeof path, 0);
    std::string resolved;
    if (last < 0 || !ResolveFileArgument(path, &resolved)) return Fail(call, CE_INVALID_PARAMS);
    r.hasPopup = true;
    r.popup = resolved;
    // A quoted path can span several words, so reading goes on behind the last one that
    // TakeQuotedArg used.
    i = last + 1;
  }
  std::string face;
  // A font name may have several words, and the first integer ends it: "Courier New 14" gives the
  // face "Courier New" and the size 14. Without a number the size is kDefaultCustomFontSize.
  // Negative sizes pass through unchanged.
  while (HasWord(call, i) && !IsInteger(WordAt(call, i))) {
    if (!face.empty()) face += ' ';
    face += WordAt(call, i++);
  }
  if (!face.empty()) {
    r.fontFace = face.substr(0, kFontFaceMax);
    r.fontSize = HasWord(call, i) ? ClampedNumber(WordAt(call, i), -INT_MAX, INT_MAX) : kDefaultCustomFontSize;
  }

  WindowInfo* record = FindWindowByName(name.c_str());
  const bool created = record == nullptr;
  if (created) {
    // Closing a window that does not exist is no error, and it must not create one just to close
    // it.
    if (Has(r, 'c')) return CR_CONTINUE;
    HWND window = CreateCustom(name, r);
    if (window == nullptr) return CR_ERROR;
    record = FindWindowByHandle(window);
    if (record == nullptr) return CR_ERROR;
  }
  if (r.hasCommand) {
    record->inputCommand = r.command;
    record->dclickCommand = r.command;
    if (record->inputWnd != nullptr) {
      SetWindowText(record->inputWnd, r.command.c_str());
      // Puts the caret behind the command with nothing selected, so that typing continues it
      // instead of replacing it.
      const LPARAM end = static_cast<LPARAM>(r.command.size());
      SendMessage(record->inputWnd, EM_SETSEL, static_cast<WPARAM>(end), end);
    }
  }
  if (r.hasPopup) record->popupName = r.popup.substr(0, kPopupNameMax);
  if (!created) ChangeExisting(record, r);
  return CR_CONTINUE;
}

namespace {

struct LineRequest {
  int colour = 0;
  bool colourGiven = false;
  bool select = false, keepOthers = false, deselect = false;
  bool mark = false, wrap = false, sideList = false;
};

// The first row of logical line n (from 1), or null past the end.
ListNode* LineStart(WindowInfo* record, int n) {
  ListNode* row = record->rows;
  for (int line = 1; row != nullptr && line < n; ++line) {
    const int id = row->aux1;
    while (row != nullptr && row->aux1 == id) row = row->next;
  }
  return row;
}

int RowsBefore(WindowInfo* record, ListNode* target) {
  int count = 0;
  for (ListNode* row = record->rows; row != nullptr && row != target; row = row->next) ++count;
  return count;
}

// LineStart tells lines apart only by a change of id, so a new line must differ from both
// neighbours; the same id further away does no harm. Each neighbour can rule out one value, hence
// three tries: with the counter at 4 and neighbours 5 and 6, the result is 7. Ids wrap from
// kMaxLineId to 1.
int FreshLineId(const ListNode* before, const ListNode* after) {
  for (int tries = 0; tries < 3; ++tries) {
    gNextLineId = gNextLineId >= kMaxLineId ? 1 : gNextLineId + 1;
    if ((before == nullptr || before->aux1 != gNextLineId) && (after == nullptr || after->aux1 != gNextLineId)) break;
  }
  return gNextLineId;
}

// One new row of text before `before` (appended when null); null on allocation failure.
ListNode* InsertRow(WindowInfo* record, ListNode* before, const char* text, int colour, bool wrap) {
  std::string cut(text);
  if (cut.size() > kBufferLineMax) cut.resize(kBufferLineMax);
  ListNode* row = ListAdd(nullptr, cut.c_str(), LIST_APPEND, colour);
  if (row == nullptr) return nullptr;
  // The prev of the first row points to the last row of the list. That gives the neighbour when
  // appending, but before the first row it would name the wrong one, so null is used there.
  const ListNode* previous = before == nullptr ? (record->rows ? record->rows->prev : nullptr)
                                               : (before == record->rows ? nullptr : before->prev);
  row->aux1 = FreshLineId(previous, before);
  row->aux3 = 0;
  row->aux6 = 0;
  if (wrap) {
    row->aux2 = 0;
    row->aux4 = row->aux5 = 0;
  } else {
    RECT area = {0, 0, 0, 0};
    GetTextArea(record->hwnd, &area, 0);
    // An unbroken row is stamped with the text area's right edge and the character width it was
    // made for; a row that is to wrap leaves these fields at zero.
    row->aux2 = kWrapUnbroken;
    row->aux4 = area.right;
    row->aux5 = record->charWidth;
  }
  // The head changes when the row goes in first, so the returned list must be stored. The row
  // count is kept by hand and has to follow each insertion and removal.
  record->rows = ListSplice(record->rows, before, row);
  ++record->rowCount;
  return row;
}

void RepaintText(WindowInfo* record) {
  RECT area;
  GetTextArea(record->hwnd, &area, 0);
  InvalidateRect(record->hwnd, &area, FALSE);
}

// Changes the rows of a text window. Where rows may come or go, the scroll range is brought up to
// date before the repaint; colouring changes no count and only repaints. atBottom was measured by
// the caller before the change, so a view that stood at the end can stay there.
CommandResult BufferLine(const CommandCall& call, WindowInfo* record, const LineRequest& req, int n, int m,
                         const char* text, bool atBottom) {
  const int kind = call.mode;
  switch (kind) {
    case LCK_ADD: {
      call.work1[0] = '\0';
      // strncat appends, so the buffer is emptied first; unlike strncpy it also ends the text with
      // a null when it cuts, for which the last byte is reserved.
      std::strncat(call.work1, text, kEvaluateBufferSize - 1);
      ListNode* rows = AddBufferLine(record, call.work1, record->sortFlags & 1, req.colour, req.wrap);
      if (rows == nullptr) return Fail(call, CE_NO_MEMORY);
      UpdateScrollRange(record, (req.select || req.keepOthers || atBottom) ? 1 : 0);
      RepaintText(record);
      break;
    }
    case LCK_DELETE: {
      ListNode* row = LineStart(record, n);
      if (row == nullptr) return CR_CONTINUE;
      // The row pointer moves on through the list, so line numbers are not looked up again while
      // lines disappear. A range whose end lies below its start deletes nothing.
      for (int line = n; line <= m && row != nullptr; ++line) {
        const int id = row->aux1;
        while (row != nullptr && row->aux1 == id) {
          ListNode* next = row->next;
          record->rows = ListRemove(record->rows, row);
          --record->rowCount;
          row = next;
        }
      }
      UpdateScrollRange(record, atBottom ? 1 : 0);
      RepaintText(record);
      break;
    }
    case LCK_INSERT: {
      ListNode* row = LineStart(record, n);
      // Past the last line the text is added as LCK_ADD adds it, sorting included. Before an
      // existing line it goes exactly where asked, even in a sorted window.
      if (row == nullptr) {
        call.work1[0] = '\0';
        std::strncat(call.work1, text, kEvaluateBufferSize - 1);
        if (AddBufferLine(record, call.work1, record->sortFlags & 1, req.colour, req.wrap) == nullptr)
          return Fail(call, CE_NO_MEMORY);
      } else if (InsertRow(record, row, text, req.colour, req.wrap) == nullptr) {
        return Fail(call, CE_NO_MEMORY);
      }
      UpdateScrollRange(record, (req.select || req.keepOthers || atBottom) ? 1 : 0);
      RepaintText(record);
      break;
    }
    case LCK_REPLACE: {
      ListNode* row = LineStart(record, n);
      if (row == nullptr) return CR_CONTINUE;
      // The id, wrap mode and indent are saved because the old row is removed before this case
      // ends; the new row takes them over and so remains the same logical line.
      const int id = row->aux1, mode = row->aux2, indent = row->aux3;
      // Drops the continuation rows so that one row is left. That one is then exchanged for the
      // new row, which is why rowCount changes only in this loop.
      while (row->next != nullptr && row->next->aux1 == id) {
        record->rows = ListRemove(record->rows, row->next);
        --record->rowCount;
      }
      std::string cut(text);
      if (cut.size() > kBufferLineMax) cut.resize(kBufferLineMax);
      ListNode* fresh = ListAdd(nullptr, cut.c_str(), LIST_APPEND, req.colour);
      if (fresh == nullptr) return Fail(call, CE_NO_MEMORY);
      fresh->aux1 = id;
      fresh->aux2 = mode;
      fresh->aux3 = indent;
      fresh->aux4 = fresh->aux5 = fresh->aux6 = 0;
      // Must be read before the row is removed; null means the line was the last and the new row
      // goes to the end.
      ListNode* after = row->next;
      record->rows = ListRemove(record->rows, row);
      record->rows = ListSplice(record->rows, after, fresh);
      UpdateScrollRange(record, atBottom ? 1 : 0);
      RepaintText(record);
      break;
    }
    case LCK_SELECT: {
      ListNode* row = LineStart(record, n);
      if (row == nullptr) row = record->rows ? record->rows->prev : nullptr;
      if (row == nullptr) return CR_CONTINUE;
      int position = RowsBefore(record, row);
      // The scroll position counts rows, not lines, and stops at scrollMax: with scrollMax 40, a
      // line starting at row 55 scrolls to 40.
      record->scrollPos = position > record->scrollMax ? record->scrollMax : position;
      UpdateScrollRange(record, 0);
      RepaintText(record);
      break;
    }
    case LCK_COLOUR: {
      ListNode* row = LineStart(record, n);
      if (row == nullptr) return CR_CONTINUE;
      for (const int id = row->aux1; row != nullptr && row->aux1 == id; row = row->next) row->value = req.colour;
      RepaintText(record);
      break;
    }
    default: break;
  }
  return CR_CONTINUE;
}

// The list index of a nick in a channel window's nick list, or -1.
int NickIndex(const WindowInfo* record, const char* nick) {
  int index = 0;
  for (const ListNode* node = record->nickList; node != nullptr; node = node->next, ++index) {
    const char* text = node->text;
    while (*text == '@' || *text == '+' || *text == '%') ++text;
    // Comparing with and without the leading @, + and % lets both "bob" and "@bob" find the entry
    // "@bob". ListLine uses the index for the list box, so both must hold the nicks in the same
    // order.
    if (EqualsNoCase(text, nick) || EqualsNoCase(node->text, nick)) return index;
  }
  return -1;
}

CommandResult ListLine(const CommandCall& call, WindowInfo* record, const LineRequest& req, int n, int m,
                       const char* text, const char* lineWord) {
  HWND list = record->listWnd;
  const int kind = call.mode;
  // Bit 1 of sortFlags covers the window's main content, which in a list-only window is the list
  // itself; bit 2 covers a side list.
  const bool sorted = (record->sortFlags & (record->subType == WST_CUSTOM_LIST ? 1 : 2)) != 0;
  auto finish = [&](LRESULT at) {
    // LB_ERR and LB_ERRSPACE are both negative, so one test catches every failed insertion. The
    // colour is stored as the item's data and therefore has to be set again for each new item.
    if (at < 0) return Fail(call, CE_NO_MEMORY);
    SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(at), req.colour);
    if (req.select || req.keepOthers) SelectListItem(list, static_cast<int>(at), req.select && !req.keepOthers);
    if (req.mark) MarkWindowActivity(record->hwnd);
    return CR_CONTINUE;
  };
  switch (kind) {
    case LCK_ADD:
      return finish(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
    case LCK_DELETE:
      for (int k = n; k <= m; ++k)
        if (SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(n - 1), 0) < 0) break;
      return CR_CONTINUE;
    case LCK_INSERT:
      if (n < 1) return Fail(call, CE_INVALID_PARAMS);
      // Beyond the last line the text is appended as /aline appends it.
      if (n > SendMessage(list, LB_GETCOUNT, 0, 0))
        return finish(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
      return finish(SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(n - 1), reinterpret_cast<LPARAM>(text)));
    case LCK_REPLACE:
      if (n < 1) return Fail(call, CE_INVALID_PARAMS);
      if (SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(n - 1), 0) < 0) return CR_CONTINUE;  // no line N
      // LB_INSERTSTRING does not sort, so in a sorted list the new text is added afresh and may
      // land on another line. Its colour and selection follow the index that the message returns.
      if (sorted) return finish(SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)));
      return finish(SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(n - 1), reinterpret_cast<LPARAM>(text)));
    default: break;
  }
  // Select and colour.
  int index;
  // In a channel window the word is a nick unless it is a positive integer, which is taken as a
  // position in the list.
  if (record->type == WT_CHANNEL && !(IsInteger(lineWord) && n > 0)) {
    index = NickIndex(record, lineWord);
    if (index < 0) return CR_CONTINUE;
  } else {
    if (n < 1) return Fail(call, CE_INVALID_PARAMS);
    index = n - 1;
  }
  const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  if (count <= 0) return CR_CONTINUE;
  if (index >= count) index = count - 1;
  // Selecting leaves the item's colour alone unless the call named one, because req.colour holds a
  // default by then.
  if (kind == LCK_COLOUR || req.colourGiven) SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(index), req.colour);
  if (kind == LCK_SELECT) {
    if (req.deselect) {
      SendMessage(list, LB_SETSEL, FALSE, index);
    } else {
      SelectListItem(list, index, !req.keepOthers);
    }
  }
  RECT item;
  if (SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)) != LB_ERR)
    InvalidateRect(list, &item, TRUE);
  if (req.mark) MarkWindowActivity(record->hwnd);
  return CR_CONTINUE;
}

}  // namespace

// Common entry of the line commands, with call.mode saying which one runs. It reads switches,
// colour, target window and line number, settles the colour and the scroll state, and then hands
// over to ListLine or BufferLine. Channel windows accept only selecting and colouring, as their
// list holds nicks.
CommandResult CmdAline(const CommandCall& call) {
  if (!HasWord(call, 1) || !HasWord(call, 2)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  LineRequest req;
  int i = 1;
  const char* word = WordAt(call, i);
  // A negative number such as "-1" is not a switch word; it is read as the colour below, where a
  // negative value selects the default.
  if (word[0] == '-' && !IsInteger(word)) {
    for (const char* c = word + 1; *c != '\0'; ++c) {
      switch (*c) {
        case 'c':
          if ((c[1] >= '0' && c[1] <= '9') || c[1] == '-') {
            req.colourGiven = true;
            req.colour = ClampedNumber(c + 1, INT_MIN, INT_MAX);
            // Steps over the first digit or the minus sign, and the loop after it over the
            // remaining digits. In "-c12s" this ends on the 2, so the outer loop goes on with s.
            ++c;
            while (c[1] >= '0' && c[1] <= '9') ++c;
          }
          break;
        case 's': req.select = true; break;
        case 'a': req.keepOthers = true; break;
        case 'r': req.deselect = true; break;
        case 'h': req.mark = true; break;
        case 'p': req.wrap = true; break;
        case 'l': req.sideList = true; break;
        default: break;
      }
    }
    if (!HasWord(call, ++i)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  }
  if (IsInteger(WordAt(call, i))) {
    req.colourGiven = true;
    req.colour = ClampedNumber(WordAt(call, i), INT_MIN, INT_MAX);
    if (!HasWord(call, ++i)) return Fail(call, CE_INSUFFICIENT_PARAMS);
  }
  WindowInfo* record = nullptr;
  word = WordAt(call, i);
  if (word[0] == '@' || IsChannelName(word)) {
    record = FindWindowByName(word);
    ++i;
  } else {
    record = FindWindowByHandle(call.window);
  }
  if (record == nullptr || (record->type != WT_CHANNEL && record->type != WT_CUSTOM))
    return Fail(call, CE_INVALID_WINDOW);
  const int kind = call.mode;
  if (record->type == WT_CHANNEL && kind != LCK_SELECT && kind != LCK_COLOUR) return Fail(call, CE_INVALID_PARAMS);
  const bool toList = record->type == WT_CHANNEL || UsesListBox(record, req.sideList);
  if (!toList && IsPictureWindow(record)) return Fail(call, CE_INVALID_WINDOW);
  // The default depends on the target, so it can be chosen only once toList is known. It replaces
  // negative values before the remainder is taken, which then wraps larger numbers: 20 becomes 4.
  if (req.colour < 0 || !req.colourGiven) req.colour = toList ? gColourListboxText : gColourNormal;
  req.colour %= kPaletteColours;
  // There is nothing to mark when the window already shows activity or is the active child.
  if (req.mark && (record->activity != 0 || record->hwnd == gActiveChild)) req.mark = false;
  // Taken before any line changes, since an insertion or deletion alters scrollMax and the answer
  // would be lost.
  const bool atBottom = record->scrollPos == record->scrollMax;

  // Line numbers and the text after them.
  int n = 0, m = 0;
  const char* lineWord = "";
  int textFrom = i;
  if (kind != LCK_ADD) {
    lineWord = WordAt(call, i);
    n = ClampedNumber(lineWord, -kLineNumberMax, kLineNumberMax);
    m = n;
    if (kind == LCK_DELETE) {
      const char* dash = std::strchr(lineWord, '-');
      if (dash != nullptr && dash != lineWord)
        m = dash[1] == '\0' ? kListLineMax : ClampedNumber(dash + 1, -kLineNumberMax, kLineNumberMax);
      if (n <= 0) return CR_CONTINUE;
    }
    textFrom = i + 1;
    // Without a line number there is nothing to select, but r on a list clears the whole
    // selection.
    if (kind == LCK_SELECT && !HasWord(call, i)) {
      if (req.deselect && toList) SendMessage(record->listWnd, LB_SETSEL, FALSE, static_cast<LPARAM>(-1));
      return CR_CONTINUE;
    }
  }
  std::string text = JoinWordsFrom(call, textFrom);
  if ((kind == LCK_ADD || kind == LCK_INSERT || kind == LCK_REPLACE) && !HasWord(call, textFrom))
    return Fail(call, CE_INSUFFICIENT_PARAMS);
  if (toList) {
    if (record->listWnd == nullptr) return Fail(call, CE_INVALID_WINDOW);
    return ListLine(call, record, req, n, m, text.c_str(), lineWord);
  }
  CommandResult result = BufferLine(call, record, req, n, m, text.c_str(), atBottom);
  // ListLine does its own marking, so this covers text windows only; a deletion does not count as
  // activity.
  if (result == CR_CONTINUE && req.mark && kind != LCK_DELETE) MarkWindowActivity(record->hwnd);
  return result;
}

// The text window procedure: painting, erasing, owner-drawn lists, scrolling, keys and mouse.
#include "core/input.h"
#include "core/window.h"

#include "core/background.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/paint.h"
#include "core/print.h"
#include "commands/codedtext.h"
#include "commands/commands.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "ui/ui.h"

#include <cstdio>
#include <string>

// Handles the messages of text windows: it paints them, draws their list boxes, scrolls them and
// acts on keys typed in the input line. ChildWndProc sends each message to a handler; a case that
// breaks goes on to DefMDIChildProc, while one that returns has settled the answer itself.
// Handlers look up the WindowInfo for the window handle and cope with finding none. Scroll keys
// are turned into WM_VSCROLL messages, so keyboard and scroll bar share OnVScroll. The globals
// carry focus, pending switchbar repaints and the open find dialog from one message to the next.
HWND gLastFocusWnd = nullptr;
// Counts the WMU_SWITCHBAR_REFRESH messages still in the queue. OnChildFocus adds one for each it
// posts and ChildWndProc takes one off on arrival.
int gSwitchbarRefreshPending = 0;
int gFindDialogOpen = 0;

namespace {

// Top and bottom are asked for as steps of this many rows, which OnVScroll cuts to the distance
// left. It must therefore be no smaller than the longest scroll range.
constexpr int kScrollFar = 32000;
constexpr int kBusyInputLength = 500;
constexpr int kListTextMax = 1023;  // the longest list line drawn

// Where the frame posts layout work after a window was destroyed, shown or hidden.
void PostArrangeCommands() {
  if (gAutoArrange) PostMessage(gMainWnd, WM_COMMAND, IDM_ARRANGE_ICONS, 0);
  if (gAutoTile) PostMessage(gMainWnd, WM_COMMAND, IDM_TILE, 0);
  else if (gAutoCascade) PostMessage(gMainWnd, WM_COMMAND, IDM_CASCADE, 0);
}

bool IsListWindow(const WindowInfo* record) {
  return record->type == WT_CHANNEL_LIST || record->type == WT_URL_LIST || record->type == WT_NOTIFY_LIST ||
         record->type == WT_LINKS || (record->type == WT_CUSTOM && record->subType == WST_CUSTOM_LIST);
}

void FillWith(HDC dc, const RECT* r, COLORREF colour) {
  HBRUSH brush = CreateSolidBrush(colour);
  if (brush == nullptr) return;
  FillRect(dc, r, brush);
  DeleteObject(brush);
}

// Returns 1 on every path, which tells Windows that no further erasing is needed. Where a picture
// is present the fill is skipped, because a flat colour shown before the picture is painted would
// flicker.
LRESULT OnEraseBackground(HWND window, HDC dc) {
  WindowInfo* record = FindWindowByHandle(window);
  RECT r;
  GetClientRect(window, &r);
  if (record == nullptr) {
    // The workspace has no record that the lookup finds, so its picture is checked through
    // gMdiClientInfo.
    if (gMdiClientInfo != nullptr && gMdiClientInfo->hwnd == window && gMdiClientInfo->bgPicture != nullptr) return 1;
    FillWith(dc, &r, GetSysColor(COLOR_APPWORKSPACE));
    return 1;
  }
  if (record->bgCache != nullptr) return 1;
  FillWith(dc, &r, ColourOf(IsListWindow(record) ? gColourListbox : gColourBackground));
  return 1;
}

// Draws one piece of a line opaque from x to the item's right, so a piece ends where the next begins.
void DrawPlain(HDC dc, const RECT& item, int x, const char* text, int count) {
  RECT piece = {item.left + x, item.top, item.right, item.bottom};
  ExtTextOut(dc, piece.left, item.top, ETO_OPAQUE | ETO_CLIPPED, &piece, text, static_cast<UINT>(count), nullptr);
}

// The colours and state of the list item being drawn.
struct ListItemLook {
  const WindowInfo* record;
  // The item's data value, a colour index and not a COLORREF; OnDrawItem passes the same number
  // through ColourOf for plain text.
  int colour;
  int selected;
};

void DrawCoded(HDC dc, const RECT& item, int x, const std::string& text, const ListItemLook& look) {
  RECT r = item;
  r.left += x;
  DrawCodedText(dc, text.c_str(), &r, look.colour, gColourListbox, look.record->fontSize, look.record->fontFace.c_str(),
                look.selected, 1);
}

// Splits the line at its tabs by window type and places the pieces at fixed pixel offsets. The
// caller has already filled the item and set font and colours, so returning early leaves an empty
// row in the right colour.
void DrawListLine(WindowInfo* record, HDC dc, const RECT& item, const std::string& text, const ListItemLook& look) {
  const int c = record->charWidth;
  switch (record->type) {
    case WT_CHANNEL_LIST: {
      size_t tab = text.find('\t');
      // A line without a second field is not drawn at all. With a character width of 8 the three
      // columns begin at 2, 176 and 216 pixels.
      if (tab == std::string::npos || tab + 1 >= text.size()) return;
      size_t tab2 = text.find('\t', tab + 1);
      std::string users = text.substr(tab + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab - 1);
      DrawPlain(dc, item, 2, text.c_str(), static_cast<int>(tab));
      DrawPlain(dc, item, 22 * c, users.c_str(), static_cast<int>(users.size()));
      if (tab2 != std::string::npos && tab2 + 1 < text.size()) DrawCoded(dc, item, 27 * c, text.substr(tab2 + 1), look);
      return;
    }
    case WT_URL_LIST: {
      size_t tab = text.find('\t');
      if (tab == std::string::npos || tab + 1 >= text.size()) return;
      size_t tab2 = text.find('\t', tab + 1);
      DrawPlain(dc, item, 2, text.c_str(), static_cast<int>(tab));
      DrawCoded(dc, item, 3 * c, text.substr(tab + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab - 1), look);
      return;
    }
    case WT_LINKS: {
      FillWith(dc, &item, GetBkColor(dc));
      // Leading tabs count as indentation: two of them with a character width of 8 put the text at
      // 2 + 2 * 8 = 18. A line made up of tabs alone shows nothing.
      size_t tabs = text.find_first_not_of('\t');
      if (tabs == std::string::npos) return;
      DrawCoded(dc, item, 2 + static_cast<int>(tabs) * c, text.substr(tabs), look);
      return;
    }
    case WT_CUSTOM: {
      RECT strip = {item.left, item.top, item.left + 2, item.bottom};
      FillWith(dc, &strip, GetBkColor(dc));
      if (record->tabStops[0] == 0) {
        DrawCoded(dc, item, 2, text, look);
        return;
      }
      // Tab stops are in characters, so they are scaled by the list's own pixels per character. A
      // list 400 wide for 50 characters gives 8, and a stop of 10 places the next column at 82.
      // The record's character width serves when the list has no character count.
      const int perChar = record->listWidthChars ? record->listWidth / record->listWidthChars : c;
      int x = 2;
      size_t start = 0;
      for (int column = 0;; ++column) {
        size_t tab = text.find('\t', start);
        // The column limit is tested before tabStops is indexed. Once the stops run out, the rest
        // of the line is drawn as one piece with its tabs turned into spaces.
        if (tab == std::string::npos || column >= kTabStopCount || record->tabStops[column] == 0) {
          std::string rest = text.substr(start);
          for (char& ch : rest)
            if (ch == '\t') ch = ' ';
          DrawCoded(dc, item, x, rest, look);
          return;
        }
        DrawCoded(dc, item, x, text.substr(start, tab - start), look);
        x = perChar * record->tabStops[column] + 2;
        start = tab + 1;
      }
    }
    default:
      DrawPlain(dc, item, 2, text.c_str(), static_cast<int>(text.size()));
      return;
  }
}

LRESULT OnDrawItem(HWND window, DRAWITEMSTRUCT* d) {
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr || d == nullptr) return 0;
  if (d->itemAction != ODA_DRAWENTIRE && d->itemAction != ODA_SELECT && d->itemAction != ODA_FOCUS) return 1;
  HDC dc = d->hDC;
  // An item number of -1 means the list is empty but has the focus, so there is no text to fetch.
  if (static_cast<int>(d->itemID) < 0) {
    DrawFocusRect(dc, &d->rcItem);
    return 1;
  }
  char text[kListTextMax + 1] = {};
  LRESULT length = SendMessage(d->hwndItem, LB_GETTEXTLEN, d->itemID, 0);
  // LB_GETTEXT takes no buffer size, so the length must be known to fit first. A longer line, or
  // an error from the length query, leaves the text empty.
  if (length >= 0 && length <= static_cast<LRESULT>(kListTextMax))
    SendMessage(d->hwndItem, LB_GETTEXT, d->itemID, reinterpret_cast<LPARAM>(text));
  COLORREF oldText, oldBack;
  if (d->itemState & ODS_SELECTED) {
    oldText = SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    oldBack = SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
  } else {
    oldText = SetTextColor(dc, ColourOf(static_cast<int>(d->itemData)));
    oldBack = SetBkColor(dc, ColourOf(gColourListbox));
  }
  // The whole item is refilled for every action, focus changes included. DrawFocusRect inverts
  // pixels, so an old focus rectangle would otherwise remain or be cancelled by the next one.
  FillWith(dc, &d->rcItem, GetBkColor(dc));
  HFONT oldFont = record->font ? SelectObject(dc, record->font) : nullptr;
  DrawListLine(record, dc, d->rcItem, text, {record, static_cast<int>(d->itemData), (d->itemState & ODS_SELECTED) ? 1 : 0});
  if (oldFont != nullptr) SelectObject(dc, oldFont);
  if (d->itemState & ODS_FOCUS) DrawFocusRect(dc, &d->rcItem);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  return 1;
}

// Runs on each edit of the input line and submits it once a line break shows up. One-line inputs
// submit as soon as there is a second line. Two-line inputs may wrap, so they wait until the caret
// stands on an empty line, as it does after Enter at the end of the text.
void OnInputChanged(HWND window, WindowInfo* record) {
  ResetTabCompletion();
  HWND input = record->inputWnd;
  int lines = static_cast<int>(SendMessage(input, EM_GETLINECOUNT, 0, 0));
  if (lines > 1) {
    if (!record->twoLineInput) {
      SubmitInputLine(window, 0);
    } else {
      int caretLine = static_cast<int>(SendMessage(input, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0));
      int at = static_cast<int>(SendMessage(input, EM_LINEINDEX, static_cast<WPARAM>(caretLine), 0));
      // EM_LINELENGTH expects a character position and not a line number, which is why
      // EM_LINEINDEX is asked first.
      if (SendMessage(input, EM_LINELENGTH, static_cast<WPARAM>(at), 0) == 0) SubmitInputLine(window, 0);
    }
  } else if (GetWindowTextLength(input) > kBusyInputLength) {
    MessageBeep(0);
  }
  gEnterPressed = 0;
}

LRESULT OnCommand(HWND window, WPARAM wParam, LPARAM lParam) {
  WindowInfo* record = FindWindowByHandle(window);
  const int id = LOWORD(wParam), code = HIWORD(wParam);
  if (id == IDC_LISTBOX) {
    if (record == nullptr) return 0;
    // A double click that OnListDoubleClick handles ends here; otherwise the notification
    // continues to the default procedure.
    if (code == LBN_DBLCLK && OnListDoubleClick(window)) return 0;
    if (code == LBN_SETFOCUS) record->listFocus = 1;
    else if (code == LBN_KILLFOCUS) record->listFocus = 0;
    return DefMDIChildProc(window, WM_COMMAND, wParam, lParam);
  }
  if (id == IDC_INPUT) {
    if (record != nullptr && code == EN_UPDATE && record->inputWnd != nullptr) OnInputChanged(window, record);
    return DefMDIChildProc(window, WM_COMMAND, wParam, lParam);
  }
  // Other commands come back as WM_SYSCOMMAND, where ChildWndProc offers them to
  // HandleWindowMenuCommand. Window menu and ordinary menu commands thus share one handler.
  PostMessage(window, WM_SYSCOMMAND, wParam, lParam);
  return DefMDIChildProc(window, WM_COMMAND, wParam, lParam);
}

// Moves the focused list box's current item by step instead of the text.
void StepListSelection(WindowInfo* record, int step) {
  HWND list = record->listWnd;
  int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  if (count <= 0) return;
  // These types are treated as multiple-selection lists, where the caret index is the current item
  // and LB_SETCURSEL does not work. The other types use the plain current selection.
  bool multiple = record->type == WT_CHANNEL || record->type == WT_URL_LIST || record->type == WT_CUSTOM;
  int current = static_cast<int>(SendMessage(list, multiple ? LB_GETCARETINDEX : LB_GETCURSEL, 0, 0));
  if (current < 0) current = 0;
  long target = static_cast<long>(current) + step;
  // The target is held within the list: from item 3 of 10, a page of 20 lands on item 9 and a jump
  // to the top on item 0.
  if (target < 0) target = 0;
  if (target >= count) target = count - 1;
  if (multiple) {
    // An index of -1 addresses all items, so the old selection is cleared before the target is
    // selected.
    SendMessage(list, LB_SETSEL, FALSE, -1);
    SendMessage(list, LB_SETSEL, TRUE, target);
    SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(target), 0);
  } else {
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(target), 0);
  }
}

// Turns each scroll code into a signed number of rows, cuts it to the range 0 to scrollMax and
// repaints only if the position moves. A page is the number of whole lines in the text area, at
// least one, so a very low window still scrolls.
LRESULT OnVScroll(HWND window, WPARAM wParam, LPARAM lParam) {
  RECT area;
  WindowInfo* record = GetTextArea(window, &area, 0);
  if (record == nullptr) return DefMDIChildProc(window, WM_VSCROLL, wParam, lParam);
  const int lh = record->lineHeight > 0 ? record->lineHeight : 1;
  int page = (area.bottom - area.top) / lh;
  if (page < 1) page = 1;
  int step;
  switch (LOWORD(wParam)) {
    case SB_LINEUP: step = -1; break;
    case SB_LINEDOWN: step = 1; break;
    case SB_PAGEUP: step = -page; break;
    case SB_PAGEDOWN: step = page; break;
    case SB_THUMBPOSITION:
    // The high word is the thumb's absolute position, so the current position is taken off to get
    // a step.
    case SB_THUMBTRACK: step = static_cast<short>(HIWORD(wParam)) - record->scrollPos; break;
    case SB_TOP: step = -kScrollFar; break;
    case SB_BOTTOM: step = kScrollFar; break;
    default: return 0;
  }
  HWND from = reinterpret_cast<HWND>(lParam);
  // A list box with the focus takes the step instead of the text, unless the message came from the
  // window's own scroll bar.
  if (from != record->scrollWnd && record->listWnd != nullptr && GetFocus() == record->listWnd) {
    StepListSelection(record, step);
    return 0;
  }
  if (step < -record->scrollPos) step = -record->scrollPos;
  // At position 95 of 100, a page of 25 becomes a step of 5.
  if (step > record->scrollMax - record->scrollPos) step = record->scrollMax - record->scrollPos;
  if (step == 0) return 0;
  record->scrollPos += step;
  if (record->scrollWnd != nullptr) SetScrollPos(record->scrollWnd, SB_CTL, record->scrollPos, TRUE);
  InvalidateRect(window, &area, FALSE);
  // Painting at once, without waiting for the queue to empty, lets the text keep up while the
  // thumb is dragged.
  UpdateWindow(window);
  return 0;
}

// A message the frame's background picture must answer: the frame repaints the workspace once.
LRESULT BackgroundRepaintCheck(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  bool repaintMessage = message == WM_MOVE || message == WM_CHILDACTIVATE || message == WM_WINDOWPOSCHANGED ||
                        message == WM_NCPAINT;
  // The repaint is requested only while the workspace has a rendered picture and an area still
  // waiting to be painted. A nonzero guard sends the message straight to the default procedure.
  if (gRepaintGuard != 0 || gMdiClientInfo == nullptr || gMdiClientInfo->bgCache == nullptr || !repaintMessage ||
      !GetUpdateRect(gMdiClient, nullptr, FALSE))
    return DefMDIChildProc(window, message, wParam, lParam);
  LRESULT result = DefMDIChildProc(window, message, wParam, lParam);
  // The guard must be set before the send: the repaint can cause more of these messages, which
  // would otherwise ask for another repaint from within the first.
  gRepaintGuard = 2;
  SendMessage(gMainWnd, WMU_REPAINT_BACKGROUND, 0, 0);
  return result;
}

// Scrolls as if by scroll bar, but with a nonzero lParam. Zero would equal a null scrollWnd, and
// OnVScroll would then take the key for the scroll bar and never move a focused list.
void SendScroll(HWND window, int code) {
  SendMessage(window, WM_VSCROLL, static_cast<WPARAM>(code), static_cast<LPARAM>(MAKELONG(0, 1)));
}

void OnInputKey(HWND window, WPARAM key) {
  EndSelection(gSelectionWnd);
  WindowInfo* record = FindWindowByHandle(window);
  bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  switch (key) {
    case VK_TAB: TabComplete(window); return;
    case VK_RETURN: SubmitInputLine(window, 1); return;
    case VK_ESCAPE:
      if (!gEscMinimises || record == nullptr || !IsWindowVisible(window) || IsIconic(window)) return;
      if (IsMdiChild(window) && gSwitchbarOn && (record->type == WT_URL_LIST || record->type == WT_NOTIFY_LIST)) {
        // Posted so that this key is fully handled before closing begins.
        PostMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      } else if (IsMdiChild(window) && gSwitchbarOn && HasSwitchbarButton(window)) {
        MinimizeToSwitchbar(window, 1);  // the user's own minimise: the other iconic children hide too
      } else {
        ShowWindow(window, SW_MINIMIZE);
      }
      return;
    case VK_PRIOR: SendScroll(window, ctrl ? SB_LINEUP : SB_PAGEUP); return;
    case VK_NEXT: SendScroll(window, ctrl ? SB_LINEDOWN : SB_PAGEDOWN); return;
    case VK_END: SendScroll(window, SB_BOTTOM); return;
    case VK_HOME: SendScroll(window, SB_TOP); return;
    case VK_UP:
      // The unfinished line is saved first, because recalling an older one replaces the text in
      // the input.
      SaveTypedInput(window);
      RecallOlderInput(window);
      return;
    case VK_DOWN: RecallNewerInput(window); return;
    case VK_INSERT:
      if (record == nullptr || record->inputWnd == nullptr) return;
      SendMessage(record->inputWnd, WM_PASTE, 0, 0);
      if (!record->twoLineInput && SendMessage(record->inputWnd, EM_GETLINECOUNT, 0, 0) > 1) SubmitInputLine(window, 1);
      return;
    case 'F':
      if (record != nullptr && record->rows != nullptr && !gFindDialogOpen) {
        // The modal dialog runs its own message loop, so another key message can arrive while it
        // is open. The flag keeps that from opening a second one.
        gFindDialogOpen = 1;
        RunModalDialog(window, IDD_FIND_TEXT, FindWindowTextDlgProc);
        gFindDialogOpen = 0;
      }
      return;
    default:
      break;
  }
  if (key >= VK_F1 && key <= VK_F12) {
    char alias[16];
    // VK_F1 is 112, so taking off 111 gives the key's number: 116 becomes 5 and the alias "F5 ",
    // or "sF5 " with Shift. Shift wins when Ctrl is held too.
    int n = static_cast<int>(key) - 111;
    std::snprintf(alias, sizeof alias, shift ? "sF%d " : ctrl ? "cF%d " : "F%d ", n);
    if (!RunFunctionKey(alias)) MessageBeep(0);
  }
}

}  // namespace

// Makes the window the active child, clears its activity mark and passes the focus on to its input
// line, or to its list when it has no input.
void OnChildFocus(HWND window) {
  CloseColourPopup();
  EndSelection(gSelectionWnd);
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return;
  gHelpContext = 1;
  gActiveChild = window;
  RealizeTopPalette(window, nullptr);
  if (record->bgPicture != nullptr) {
    // The picture is painted again after RealizeTopPalette, since a change of palette can alter
    // how its colours appear.
    InvalidateRect(window, nullptr, FALSE);
    UpdateWindow(window);
  }
  record->activity = 0;
  if (window == gNotifyWnd) SetToolbarNotifyImage(0);
  if (window == gUrlListWnd) SetToolbarUrlImage(0);
  if (record->inputWnd != nullptr) SetFocus(record->inputWnd);
  else if (record->listWnd != nullptr) SetFocus(record->listWnd);
  if (gSwitchbarOn) {
    if (IsZoomed(window)) {
      // Counting lets a burst of focus changes end in one delayed repaint: three posts bring the
      // count to 3, and only the message that lowers it to 0 repaints.
      ++gSwitchbarRefreshPending;
      PostMessage(window, WMU_SWITCHBAR_REFRESH, 0, 0);
    }
    PaintSwitchbar(nullptr);
  }
}

LRESULT CALLBACK ChildWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETTEXT:
      if (gNewShell) RedrawIconActivityMarks();
      break;
    case WM_SIZE:
      LayoutWindowControls(window, static_cast<int>(wParam));
      break;
    case WM_SETFOCUS:
      ResetTabCompletion();
      gLastFocusWnd = window;
      OnChildFocus(window);
      break;
    case WM_PAINT: {
      RECT area;
      WindowInfo* record = GetTextArea(window, &area, 0);
      // BeginPaint takes over the update region, so anything invalidated by this call still
      // becomes part of the same paint.
      if (record != nullptr) BeforeTextAreaPaint(record);
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      if (record != nullptr && dc != nullptr) {
        PaintTextWindow(record, dc, area.left, area.top, area.right, area.bottom);
        // The selection goes on after the text, which would otherwise cover it. BeginPaint and
        // EndPaint run even without a record, because an update region left in place would bring
        // WM_PAINT back endlessly.
        PaintSelection(record, dc, area);
      }
      EndPaint(window, &paint);
      return 0;
    }
    case WM_CLOSE:
      // A zero result calls off the close, and the default procedure that would destroy the window
      // is not reached.
      if (!CloseTextWindow(window)) return 0;
      if (gStatusWnd == nullptr) {
        if (gEditboxBrush) DeleteObject(gEditboxBrush);
        if (gListboxBrush) DeleteObject(gListboxBrush);
        // Both handles are cleared so that a later close does not delete them twice; the control
        // colour cases below return the same two brushes.
        gEditboxBrush = gListboxBrush = nullptr;
      }
      break;
    case WM_DESTROY:
      PostArrangeCommands();
      break;
    case WM_SHOWWINDOW:
      // A zero lParam means ShowWindow was called for this window. Other values report changes to
      // other windows, such as the parent being minimized, and need no new layout.
      if (lParam == 0) PostArrangeCommands();
      break;
    case WM_ERASEBKGND:
      return OnEraseBackground(window, reinterpret_cast<HDC>(wParam));
    case WM_ICONERASEBKGND: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      RECT r = {0, 0, 50, 50};
      FillWith(dc, &r, GetSysColor(COLOR_APPWORKSPACE));
      WindowInfo* record = FindWindowByHandle(window);
      if (record != nullptr && record->activity != 0) DrawIconActivity(record, dc, window);
      return 0;
    }
    case WM_MEASUREITEM: {
      WindowInfo* record = FindWindowByHandle(window);
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (record != nullptr && m != nullptr) {
        // List rows are one pixel lower than text lines: a line height of 16 gives rows of 15.
        m->itemHeight = static_cast<UINT>(record->lineHeight - 1);
        return 1;
      }
      break;
    }
    case WM_DRAWITEM:
      return OnDrawItem(window, reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    case WM_CTLCOLOREDIT: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, ColourOf(GetColourByName("Editbox text")));
      SetBkColor(dc, ColourOf(GetColourByName("Editbox")));
      // The brush fills the parts of the control without text, while the background colour set
      // above lies only behind the characters.
      return reinterpret_cast<LRESULT>(gEditboxBrush);
    }
    case WM_CTLCOLORLISTBOX: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      SetTextColor(dc, ColourOf(GetColourByName("Listbox text")));
      SetBkColor(dc, ColourOf(GetColourByName("Listbox")));
      return reinterpret_cast<LRESULT>(gListboxBrush);
    }
    case WM_COMMAND:
      return OnCommand(window, wParam, lParam);
    case WM_SYSCOMMAND:
      if (HandleWindowMenuCommand(window, wParam)) return 0;
      break;
    case WM_VSCROLL:
      return OnVScroll(window, wParam, lParam);
    case WM_TIMER:
      if (wParam == kListFramePaintTimer) {
        ShowWaitingList(window);
        return 0;
      }
      if (wParam != kFramePaintTimer) break;
      PaintWaitingRows(window);
      return 0;
    case WM_MOUSEMOVE:
      OnTextMouseMove(window, lParam, wParam);
      break;
    case WM_LBUTTONDOWN:
      OnTextButtonDown(window, lParam, wParam);
      break;
    case WM_LBUTTONUP:
      OnTextButtonUp(window, lParam, wParam);
      break;
    case WM_LBUTTONDBLCLK:
      if (!OnTextDoubleClick(window)) MessageBeep(0);
      break;
    case WM_RBUTTONDOWN:
      if (ShowWindowPopup(window, lParam)) return 0;
      break;
    case WM_PARENTNOTIFY:
      // Right clicks on a child control arrive here with the position in this window's
      // coordinates, packed as in WM_RBUTTONDOWN, so the same popup call serves both.
      if (LOWORD(wParam) == WM_RBUTTONDOWN && ShowWindowPopup(window, lParam)) return 0;
      break;
    case WM_DROPFILES:
      OnDropFiles(window, wParam);
      return 0;
    case WMU_INPUT_KEY:
      OnInputKey(window, wParam);
      return 0;
    case WMU_SWITCHBAR_REFRESH:
      if (--gSwitchbarRefreshPending <= 0) {
        gSwitchbarRefreshPending = 0;
        PaintSwitchbar(nullptr);
      }
      return 0;
    default:
      return BackgroundRepaintCheck(window, message, wParam, lParam);
  }
  return DefMDIChildProc(window, message, wParam, lParam);
}

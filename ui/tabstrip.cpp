// The tab strip of tabbed dialogs: the shared tab table, drawing the tabs and the page frame, switching
// pages by moving, showing and hiding ranges of controls, and the mouse and keyboard rules.
#include "ui/tabstrip.h"

#include <strings.h>

#include <cstring>
#include <string>

#include "core/core.h"
#include "core/util.h"
#include "platform/controls.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "ui/ui.h"

// Switches, draws and hit-tests the pages of a tabbed dialog through one shared table, so it
// serves one dialog's tabs at a time. FillDialogTabs must run first, because the rest looks up tab
// windows and control ids there. A click or a selector change ends in SelectDialogTab, which hides
// the old page, shows the new one and has ArrangeTabRows bring its row next to the page. The
// caller owns the current page number and passes its address; a negative number turns switching
// off. The tab statics serve as position marks, and the strip is painted on the dialog itself.
DialogTab gDialogTabs[kDialogTabsMax] = {};
HWND gTabPageOwner = nullptr;

namespace {

constexpr int kOptionsTrayBox = 292;
constexpr int kAddressBookHidden1 = 120;
constexpr int kAddressBookHidden2 = 138;
constexpr int kTabTextMax = 100;

// Scratch list of one page's controls, refilled by each CollectPageControls call; entries from
// gPageControlCount on are leftovers of a longer page.
HWND gPageControls[kTabPageControlsMax] = {};
int gPageControlCount = 0;

// GDI objects for one pass of DrawTabStrip, created afresh each time so that the pens follow the
// current system colours.
struct TabObjects {
  HFONT font = nullptr;
  HPEN face = nullptr;
  HPEN shadow = nullptr;
  HPEN highlight = nullptr;
  HPEN black = nullptr;
};
TabObjects gTabObjects;

COLORREF FaceColour() { return GetSysColor(COLOR_BTNFACE); }

void CreateTabObjects() {
  gTabObjects.font = CreateFont(-8, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, 0,
                                "MS Sans Serif");
  gTabObjects.face = CreatePen(PS_SOLID, 1, FaceColour());
  gTabObjects.shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  gTabObjects.highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
  gTabObjects.black = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
}

void DeleteTabObjects() {
  if (gTabObjects.font != nullptr) DeleteObject(gTabObjects.font);
  for (HPEN pen : {gTabObjects.face, gTabObjects.shadow, gTabObjects.highlight, gTabObjects.black}) {
    if (pen != nullptr) DeleteObject(pen);
  }
  gTabObjects = {};
}

// Counts up to the first null tabWnd, so a tab static that the dialog lacks ends the table there,
// even if later rows were filled.
int TabCount() {
  int count = 0;
  while (count < kDialogTabsMax && gDialogTabs[count].tabWnd != nullptr) ++count;
  return count;
}

void Line(HDC dc, HPEN pen, int x1, int y1, int x2, int y2) {
  SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
}

// A non-empty edit box keeps its text: only labels carry mnemonics.
bool HoldsUserText(HWND control) {
  char className[32] = {};
  GetClassName(control, className, sizeof className);
  return strcasecmp(className, "edit") == 0 && GetWindowTextLength(control) > 0;
}

// Replaces the first match in a label. ShowTabPage turns '&' into the character 1 when it hides a
// page and back when it shows it, so that a hidden label has no mnemonic competing for an Alt key
// with the visible page.
void SwapMnemonic(HWND control, char from, char to) {
  if (HoldsUserText(control)) return;
  char text[kTabTextMax + 1] = {};
  GetWindowText(control, text, sizeof text);
  char* at = std::strchr(text, from);
  if (at == nullptr) return;
  *at = to;
  SetWindowText(control, text);
}

// Gathers controls by counting up from firstId until the dialog lacks an id. The ids of a page
// must run without a gap, and a gap must follow them: with controls 200, 201 and 203 and firstId
// 200, the page is 200 and 201, and 203 is not switched with it.
void CollectPageControls(HWND dialog, int tab) {
  gPageControlCount = 0;
  const int first = gDialogTabs[tab].firstId;
  for (int id = first; id < first + kTabPageControlsMax; ++id) {
    HWND control = GetDlgItem(dialog, id);
    if (control == nullptr) break;
    gPageControls[gPageControlCount++] = control;
  }
  gTabPageOwner = dialog;
}

bool StaysHidden(HWND dialog, HWND control) {
  const int id = GetDlgCtrlID(control);
  // The global dialog handle can be null, and a null dialog would then compare equal to it, hence
  // the extra test.
  if (dialog == gAddressBookDlg && dialog != nullptr && (id == kAddressBookHidden1 || id == kAddressBookHidden2)) {
    return true;
  }
  return dialog == gOptionsDlg && dialog != nullptr && id == kOptionsTrayBox && !gTraySupported;
}

// Moves the page from its stored place below the frame into the frame, once.
void PlacePage(HWND dialog, int tab) {
  if (gPageControlCount == 0) return;
  const RECT frame = ChildRectInDialog(dialog, GetDlgItem(dialog, IDC_TAB_FRAME));
  const RECT firstRect = ChildRectInDialog(dialog, gPageControls[0]);
  // The first control stands for the whole page: if it is not below the frame, an earlier call has
  // already moved the page.
  if (firstRect.top <= frame.bottom) return;
  RECT bounds = firstRect;
  for (int i = 1; i < gPageControlCount; ++i) {
    const RECT rect = ChildRectInDialog(dialog, gPageControls[i]);
    if (rect.left < bounds.left) bounds.left = rect.left;
    if (rect.top < bounds.top) bounds.top = rect.top;
    if (rect.right > bounds.right) bounds.right = rect.right;
    if (rect.bottom > bounds.bottom) bounds.bottom = rect.bottom;
  }
  // Centres the box around the page's controls, then applies the table's offsets. With a frame
  // from 10 to 310, a page from 20 to 220 and an xOffset of 5, left is 10 + 50 - 5 + 1 = 56 and dx
  // is 36.
  const int left = frame.left + ((frame.right - frame.left) - (bounds.right - bounds.left)) / 2 -
                   gDialogTabs[tab].xOffset + 1;
  const int top = frame.top + ((frame.bottom - frame.top) - (bounds.bottom - bounds.top)) / 2 -
                  gDialogTabs[tab].yOffset + 3;
  const int dx = left - bounds.left;
  const int dy = top - bounds.top;
  for (int i = 0; i < gPageControlCount; ++i) {
    const RECT rect = ChildRectInDialog(dialog, gPageControls[i]);
    SetWindowPos(gPageControls[i], nullptr, rect.left + dx, rect.top + dy, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  }
}

// Derives the painted tab from its static, larger at the left, top and right and shorter at the
// bottom: (10, 20, 60, 40) becomes (8, 16, 61, 38).
RECT TabBox(HWND dialog, int tab) {
  RECT box = ChildRectInDialog(dialog, gDialogTabs[tab].tabWnd);
  return RECT{box.left - 2, box.top - 4, box.right + 1, box.bottom - 2};
}

void DrawTabLabel(HDC dc, const RECT& box, int tab, bool selected) {
  SetBkMode(dc, TRANSPARENT);
  RECT area = box;
  std::string text = gDialogTabs[tab].label;
  if (selected) {
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHT));
  } else {
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    text = "   " + text + "   ";
    OffsetRect(&area, 2, 3);
  }
  HFONT old = SelectObject(dc, gTabObjects.font);
  DrawText(dc, text.c_str(), -1, &area, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  SelectObject(dc, old);
}

void DrawTab(HDC dc, HWND dialog, int tab, int shape, bool selected) {
  RECT box = TabBox(dialog, tab);
  if (selected) {
    // The selected tab grows over its neighbours, from (8, 16, 61, 38) to (5, 14, 66, 38). Its
    // fill wipes out their edges and reaches below the box, across the top edge of the page.
    box.left -= 3;
    box.right += 5;
    box.top -= 2;
    HBRUSH face = CreateSolidBrush(FaceColour());
    RECT fill{box.left + 1, box.top + 1, box.right - 1, box.bottom + 3};
    FillRect(dc, &fill, face);
    DeleteObject(face);
  }
  const int leftDrop = shape == 1 ? 4 : 0;
  const int rightDrop = shape == 2 ? 4 : 0;
  Line(dc, gTabObjects.highlight, box.left, box.bottom + leftDrop, box.left, box.top + 2);
  Line(dc, gTabObjects.highlight, box.left, box.top + 2, box.left + 2, box.top);
  Line(dc, gTabObjects.highlight, box.left + 2, box.top, box.right - 2, box.top);
  Line(dc, gTabObjects.black, box.right - 2, box.top, box.right, box.top + 2);
  Line(dc, gTabObjects.black, box.right, box.top + 2, box.right, box.bottom + rightDrop);
  Line(dc, gTabObjects.shadow, box.right - 1, box.top + 2, box.right - 1, box.bottom + rightDrop);
  DrawTabLabel(dc, box, tab, selected);
}

void DrawTabFrame(HDC dc, HWND dialog, int selected, bool topEdge) {
  const RECT frame = ChildRectInDialog(dialog, GetDlgItem(dialog, IDC_TAB_FRAME));
  const int top = frame.top + 7;
  Line(dc, gTabObjects.highlight, frame.left, frame.bottom - 1, frame.left, top);
  Line(dc, gTabObjects.black, frame.left, frame.bottom - 1, frame.right - 1, frame.bottom - 1);
  Line(dc, gTabObjects.black, frame.right - 1, top, frame.right - 1, frame.bottom);
  Line(dc, gTabObjects.shadow, frame.left + 1, frame.bottom - 2, frame.right - 2, frame.bottom - 2);
  Line(dc, gTabObjects.shadow, frame.right - 2, top, frame.right - 2, frame.bottom - 1);
  if (!topEdge) return;
  RECT box = TabBox(dialog, selected);
  const int edge = box.bottom + 1;
  Line(dc, gTabObjects.highlight, frame.left, edge, frame.right - 1, edge);
  // Reopens the edge below the selected tab in the face colour, so that tab and page look joined.
  Line(dc, gTabObjects.face, box.left - 3, edge, box.right + 3, edge);
}

// Paints from back to front: the row away from the page, the other tabs of the near row, the
// frame, then the selected tab over them. Another order would let a neighbour cut into the
// selected tab. rowTop is the top of the row next to the page.
void DrawTabStrip(HWND dialog, int selected, int rowTop) {
  const RECT frame = ChildRectInDialog(dialog, GetDlgItem(dialog, IDC_TAB_FRAME));
  RECT client{};
  GetClientRect(dialog, &client);
  HDC dc = GetDC(dialog);
  CreateTabObjects();
  RECT strip{0, 0, client.right, frame.top + 8};
  HBRUSH face = CreateSolidBrush(FaceColour());
  FillRect(dc, &strip, face);
  DeleteObject(face);
  const int count = TabCount();
  for (int tab = 0; tab < count; ++tab) {
    if (ChildRectInDialog(dialog, gDialogTabs[tab].tabWnd).top != rowTop) DrawTab(dc, dialog, tab, gDialogTabs[tab].shape, false);
  }
  for (int tab = 0; tab < count; ++tab) {
    if (tab != selected && ChildRectInDialog(dialog, gDialogTabs[tab].tabWnd).top == rowTop) DrawTab(dc, dialog, tab, 0, false);
  }
  if (selected >= 0 && selected < count) {
    DrawTabFrame(dc, dialog, selected, true);
    DrawTab(dc, dialog, selected, gDialogTabs[selected].shape, true);
  }
  // The selected tab may have painted over the frame's sides, so they are drawn again; the top
  // edge is already in place.
  DrawTabFrame(dc, dialog, selected, false);
  DeleteTabObjects();
  ReleaseDC(dialog, dc);
}

int SelectorSelection(HWND dialog) {
  return static_cast<int>(SendDlgItemMessage(dialog, IDC_TAB_SELECTOR, LB_GETCURSEL, 0, 0));
}

bool SelectorHasFocus(HWND dialog) { return GetFocus() == GetDlgItem(dialog, IDC_TAB_SELECTOR); }

}  // namespace

int FillDialogTabs(HWND dialog, const DialogTabRow* rows, int count, int init, int page) {
  std::memset(gDialogTabs, 0, sizeof gDialogTabs);
  // The last entry stays zeroed as the end mark for TabCount, so at most 12 rows fit. The zeroing
  // also terminates labels cut at 19 characters.
  for (int i = 0; i < count && i < kDialogTabsMax - 1; ++i) {
    DialogTab& tab = gDialogTabs[i];
    std::strncpy(tab.label, rows[i].label, kTabLabelSize - 1);
    tab.tabWnd = GetDlgItem(dialog, IDC_TAB_FIRST + i);
    tab.firstId = rows[i].firstId;
    tab.xOffset = rows[i].xOffset;
    tab.yOffset = rows[i].yOffset;
    tab.shape = rows[i].shape;
    tab.helpId = rows[i].helpId;
  }
  if (!init) return page;
  HWND selector = GetDlgItem(dialog, IDC_TAB_SELECTOR);
  SendMessage(selector, LB_RESETCONTENT, 0, 0);
  // The entries go in table order, because a selection index is later used directly as a tab
  // index.
  for (int i = 0; i < count; ++i) SendMessage(selector, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(rows[i].label));
  if (SendMessage(selector, LB_SETCURSEL, static_cast<WPARAM>(page), 0) == LB_ERR) {
    page = 0;
    SendMessage(selector, LB_SETCURSEL, 0, 0);
  }
  return page;
}

// Hides the controls directly instead of through ShowTabPage, so their mnemonics stay as they are
// and no repaint is requested.
void HideDialogTabPages(HWND dialog) {
  for (int tab = 0; tab < TabCount(); ++tab) {
    ShowWindow(gDialogTabs[tab].tabWnd, SW_HIDE);
    if (gDialogTabs[tab].firstId == -1) continue;
    CollectPageControls(dialog, tab);
    for (int i = 0; i < gPageControlCount; ++i) ShowWindow(gPageControls[i], SW_HIDE);
  }
}

// Mnemonics and positions are settled before the controls are shown, so they first appear finished
// and in place. A tab outside the table or with firstId -1 is left alone.
void ShowTabPage(HWND dialog, int show, int tab) {
  if (tab < 0 || tab >= kDialogTabsMax || gDialogTabs[tab].firstId == -1) return;
  if (show) {
    CollectPageControls(dialog, tab);
    for (int i = 0; i < gPageControlCount; ++i) SwapMnemonic(gPageControls[i], '\x01', '&');
    PlacePage(dialog, tab);
    for (int i = 0; i < gPageControlCount; ++i) {
      if (!StaysHidden(dialog, gPageControls[i])) ShowWindow(gPageControls[i], SW_SHOWNA);
    }
    return;
  }
  CollectPageControls(dialog, tab);
  RECT uncovered{};
  for (int i = 0; i < gPageControlCount; ++i) {
    const RECT place = ChildRectInDialog(dialog, gPageControls[i]);
    // Visibility must be read before ShowWindow clears it. UnionRect ignores an empty rectangle,
    // so the first visible control starts the area.
    if (IsWindowVisible(gPageControls[i])) UnionRect(&uncovered, &uncovered, &place);
    ShowWindow(gPageControls[i], SW_HIDE);
    SwapMnemonic(gPageControls[i], '&', '\x01');
  }
  // What the hidden controls covered is painted again, as a hidden child leaves its place to be repainted.
  if (!IsRectEmpty(&uncovered)) InvalidateRect(dialog, &uncovered, TRUE);
}

// Keeps the selected tab's row lowest, next to the page, for strips of one or two rows. If the
// other row is lower, the two trade places: with the selected row at 10 and the other at 30, tabs
// at 10 go to 30 and the rest to 10, and the dialog is invalidated. Otherwise the strip is drawn
// at once.
void ArrangeTabRows(HWND dialog, int tab) {
  const int count = TabCount();
  if (tab < 0 || tab >= count) return;
  const int selectedTop = ChildRectInDialog(dialog, gDialogTabs[tab].tabWnd).top;
  int otherTop = selectedTop;
  for (int i = 0; i < count; ++i) {
    const int top = ChildRectInDialog(dialog, gDialogTabs[i].tabWnd).top;
    if (top != selectedTop) otherTop = top;
  }
  if (otherTop == selectedTop || otherTop < selectedTop) {
    DrawTabStrip(dialog, tab, selectedTop);
    UpdateWindow(dialog);
    return;
  }
  for (int i = 0; i < count; ++i) {
    const RECT rect = ChildRectInDialog(dialog, gDialogTabs[i].tabWnd);
    const int top = rect.top == selectedTop ? otherTop : selectedTop;
    SetWindowPos(gDialogTabs[i].tabWnd, nullptr, rect.left, top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
  }
  InvalidateRect(dialog, nullptr, TRUE);
}

// With flag 0 the new page is read from the selector, so the selection must be set before the
// call; without a selection it beeps and keeps the page. A nonzero flag shows the page already in
// *page and hides nothing. The old page is hidden before *page is overwritten, since its number is
// lost afterwards.
void SelectDialogTab(HWND dialog, int flag, int* page) {
  if (*page < 0) return;
  if (!flag) {
    const int chosen = SelectorSelection(dialog);
    if (chosen < 0) {
      MessageBeep(0);
      return;
    }
    ShowTabPage(dialog, 0, *page);
    *page = chosen;
  }
  ShowTabPage(dialog, 1, *page);
  ArrangeTabRows(dialog, *page);
}

void PaintDialogTabs(HWND dialog, int page) {
  if (page < 0 || page >= TabCount()) return;
  const int selectedTop = ChildRectInDialog(dialog, gDialogTabs[page].tabWnd).top;
  // The lowest row counts as the one next to the page, whichever row holds the selected tab.
  int rowTop = selectedTop;
  for (int i = 0; i < TabCount(); ++i) {
    const int top = ChildRectInDialog(dialog, gDialogTabs[i].tabWnd).top;
    if (top > rowTop) rowTop = top;
  }
  DrawTabStrip(dialog, page, rowTop);
  if (SelectorHasFocus(dialog)) DrawTabFocus(dialog, gDialogTabs[page].tabWnd, 1);
}

// DrawFocusRect works by XOR, so a second call would erase the first. Drawing the outline in the
// face colour beforehand makes the result depend on flag alone, however often this runs.
void DrawTabFocus(HWND dialog, HWND tab, int flag) {
  RECT rect = ChildRectInDialog(dialog, tab);
  rect.left += 1;
  rect.right -= 1;
  rect.top -= 2;
  rect.bottom -= 2;
  HDC dc = GetDC(dialog);
  HPEN pen = CreatePen(PS_SOLID, 1, FaceColour());
  HPEN old = SelectObject(dc, pen);
  // Without the null brush, Rectangle would fill the tab and cover its label.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, rect.left, rect.top, rect.right, rect.bottom);
  SelectObject(dc, oldBrush);
  SelectObject(dc, old);
  DeleteObject(pen);
  if (flag) DrawFocusRect(dc, &rect);
  ReleaseDC(dialog, dc);
}

void HandleDialogTabClick(HWND dialog, POINT point, int* page, int* focusDrawn) {
  if (*page < 0) return;
  HWND hit = ChildWindowFromPoint(dialog, point);
  int tab = -1;
  for (int i = 0; i < TabCount(); ++i) {
    if (gDialogTabs[i].tabWnd == hit) tab = i;
  }
  if (hit == nullptr || tab < 0) {
    // Invisible statics may not be hit-tested: look at their rectangles.
    for (int i = 0; i < TabCount(); ++i) {
      const RECT rect = ChildRectInDialog(dialog, gDialogTabs[i].tabWnd);
      if (PtInRect(&rect, point)) tab = i;
    }
  }
  if (tab < 0) return;
  if (SelectorHasFocus(dialog)) {
    if (tab != *page) DrawTabFocus(dialog, gDialogTabs[*page].tabWnd, 0);
  } else {
    // SetFocus can bring in LBN_SETFOCUS before it returns, while *page still names the old tab.
    // Clearing the flag first keeps HandleDialogTabNotify from drawing the focus there.
    if (tab != *page) *focusDrawn = 0;
    SetFocus(GetDlgItem(dialog, IDC_TAB_SELECTOR));
  }
  // LB_SETCURSEL sends no LBN_SELCHANGE, so the switch is made by a direct call, which reads this
  // selection back.
  SendDlgItemMessage(dialog, IDC_TAB_SELECTOR, LB_SETCURSEL, static_cast<WPARAM>(tab), 0);
  SelectDialogTab(dialog, 0, page);
}

void HandleDialogTabNotify(HWND dialog, int notification, int* page, int* focusDrawn) {
  if (*page < 0 || *page >= TabCount()) return;
  if (notification == LBN_SELCHANGE) {
    // The focus must be erased before SelectDialogTab changes *page to the new tab.
    DrawTabFocus(dialog, gDialogTabs[*page].tabWnd, 0);
    SelectDialogTab(dialog, 0, page);
  } else if (notification == LBN_SETFOCUS) {
    if (*focusDrawn) DrawTabFocus(dialog, gDialogTabs[*page].tabWnd, 1);
    *focusDrawn = 1;
  } else if (notification == LBN_KILLFOCUS) {
    DrawTabFocus(dialog, gDialogTabs[*page].tabWnd, 0);
  }
}

// Takes the selector or the dialog that holds it.
void SetDialogTab(HWND window, int index) {
  HWND selector = GetDlgItem(window, IDC_TAB_SELECTOR);
  if (selector == nullptr) selector = window;
  SetFocus(selector);
  SendMessage(selector, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  // LB_SETCURSEL is silent, so the dialog is sent the notification that a choice by the user would
  // cause.
  SendMessage(GetParent(selector), WM_COMMAND, MAKEWPARAM(IDC_TAB_SELECTOR, LBN_SELCHANGE),
              reinterpret_cast<LPARAM>(selector));
}

// Shifts a control by dx and widens it by dw, keeping its top and height. Nothing is redrawn, so a
// visible dialog needs a repaint from the caller.
void MoveDialogItem(HWND dialog, int id, int dx, int dw) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return;
  const RECT rect = ChildRectInDialog(dialog, control);
  SetWindowPos(control, nullptr, rect.left + dx, rect.top, rect.right - rect.left + dw, rect.bottom - rect.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

int StepActiveDialogTab(int back, int repeat) {
  HWND dialog = GetActiveWindow();
  HWND selector = dialog != nullptr ? GetDlgItem(dialog, IDC_TAB_SELECTOR) : nullptr;
  if (selector == nullptr) return 0;
  if (repeat) return 1;
  const int current = static_cast<int>(SendMessage(selector, LB_GETCURSEL, 0, 0));
  int next = 0;
  if (!back) {
    next = current + 1;
    // LB_ERR means there is no such entry: with five pages, a step from 4 asks for 5 and wraps to
    // 0.
    if (SendMessage(selector, LB_GETTEXTLEN, static_cast<WPARAM>(next), 0) == LB_ERR) next = 0;
  } else if (current > 0) {
    next = current - 1;
  } else {
    // The last existing entry, found by probing downward.
    for (next = 20; next > 0; --next) {
      if (SendMessage(selector, LB_GETTEXTLEN, static_cast<WPARAM>(next), 0) != LB_ERR) break;
    }
  }
  SetDialogTab(selector, next);
  return 1;
}

// The switchbar: its window, button labels, layout and painting.
#include "ui/switchbar.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/background.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/options.h"
#include "core/paint.h"
#include "core/settings.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "platform/profile.h"
#include "ui/toolbar.h"
#include "ui/ui.h"

// Gives a button to every listed window that is marked for the bar and has a label, and paints
// those buttons. LayoutSwitchbar numbers the records and stores their rectangles in buttonPos and
// buttonRect, which drawing and hit testing read, so layout has to run before either.
// PaintSwitchbar is the way in for painting: a null record paints the whole bar, a record repaints
// just its own button, and both paths end in DrawSwitchbarButton. The window procedure sends paint
// and erase messages there and button presses to HandleSwitchbarClick. gSwitchbarButtonWidth
// carries the current width to FitSwitchbarLabel.
HWND gSwitchbarWnd = nullptr;
// Loaded by the first DrawSwitchbarIcon that needs it. WM_DESTROY deletes it and sets it back to
// null, so a later bar loads it again.
HBITMAP gSwitchbarIcons = nullptr;
int gSwitchbarButtonWidth = 0;
// The client width PaintSwitchbar last saw. A different width makes it lay out again before it
// draws.
int gSwitchbarLastWidth = 0;

namespace {

constexpr char kSwitchbarClass[] = "WystSB32";
constexpr int kMaxLayoutRestarts = 3;

bool IsHorizontal() { return gSwitchbarSide != SBS_LEFT && gSwitchbarSide != SBS_RIGHT; }

// A null label keeps a window off the bar even when inSwitchbar is set. DrawAllButtons applies the
// same two conditions; if they differed from these, its count would disagree with the positions
// from LayoutSwitchbar.
bool ShownInBar(WindowInfo* record) { return record->inSwitchbar && GetSwitchbarLabel(record) != nullptr; }

// The text after the last blank of a name, or the whole name.
const char* LastWord(const std::string& name) {
  // "Chat bob" gives "bob". The result points into the name itself, so it is valid only while that
  // string is unchanged.
  size_t blank = name.rfind(' ');
  return blank == std::string::npos ? name.c_str() : name.c_str() + blank + 1;
}

COLORREF Palette(int entry) { return gColourPalette[entry]; }

// LineTo leaves out its end point, which is why the bottom edge of a button is drawn to r.right +
// 1. The old pen goes back into the DC first because a selected pen must not be deleted.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
  HPEN pen = CreatePen(PS_SOLID, 1, colour);
  HPEN old = SelectObject(dc, pen);
  MoveToEx(dc, x0, y0, nullptr);
  LineTo(dc, x1, y1);
  SelectObject(dc, old);
  DeleteObject(pen);
}

HFONT CreateButtonFont() {
  return CreateFont(-8, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, 0, "MS Sans Serif");
}

// Draws the bar's background picture over the parts of the bar that no button covers.
void FillGapsWithPicture(HDC dc, const RECT& client) {
  if (gSwitchbarPicture.bitmap == nullptr) return;
  TileBarPicture(&gSwitchbarPicture, client.right, client.bottom);
  HDC picture = CreateCompatibleDC(dc);
  if (picture == nullptr) return;
  HBITMAP old = SelectObject(picture, gSwitchbarPicture.bitmap);
  // Clip the buttons out and copy the picture over the rest.
  SaveDC(dc);
  for (WindowInfo* w = gWindowList; w != nullptr; w = w->next) {
    if (w->buttonPos == 0 || !ShownInBar(w)) continue;
    // buttonRect includes its right and bottom pixels, while ExcludeClipRect stops short of them,
    // hence the + 1.
    ExcludeClipRect(dc, w->buttonRect.left, w->buttonRect.top, w->buttonRect.right + 1, w->buttonRect.bottom + 1);
  }
  BitBlt(dc, 0, 0, client.right, client.bottom, picture, 0, 0, SRCCOPY);
  // Lifts the clipping again; otherwise later drawing on this DC would still skip the button
  // areas.
  RestoreDC(dc, -1);
  SelectObject(picture, old);
  DeleteDC(picture);
}

// The two lines of the edge towards the MDI client.
void DrawBarEdge(HDC dc, const RECT& client, bool wholeBar) {
  int w = client.right, h = client.bottom;
  switch (gSwitchbarSide) {
    case SBS_TOP:
      Line(dc, 0, h - 2, w, h - 2, Palette(kPaletteActiveBorder));
      Line(dc, 0, h - 1, w, h - 1, Palette(kPaletteButtonShadow));
      break;
    case SBS_LEFT:
      if (!wholeBar) break;
      Line(dc, w - 1, 0, w - 1, h, Palette(kPaletteButtonShadow));
      Line(dc, w - 2, 0, w - 2, h, Palette(kPaletteActiveBorder));
      break;
    case SBS_RIGHT:
      if (!wholeBar) break;
      Line(dc, 0, 0, 0, h, Palette(kPaletteActiveBorder));
      Line(dc, 1, 0, 1, h, Palette(kPaletteButtonHighlight));
      break;
    default:
      Line(dc, 0, 0, w, 0, Palette(kPaletteActiveBorder));
      Line(dc, 0, 1, w, 1, Palette(kPaletteButtonHighlight));
      break;
  }
}

// Draws every button in list order; false when a position is not the one expected.
bool DrawAllButtons(HDC dc) {
  // Positions have to run 1, 2, 3 in list order. A mismatch means the list has changed since the
  // last layout, so the rectangles are stale and the caller has to lay out before drawing again.
  int expected = 1;
  for (WindowInfo* w = gWindowList; w != nullptr; w = w->next) {
    const char* label = GetSwitchbarLabel(w);
    if (!w->inSwitchbar || label == nullptr) continue;
    if (w->buttonPos != expected) return false;
    DrawSwitchbarButton(w, dc, label);
    ++expected;
  }
  return true;
}

// Composes the bar in a memory bitmap and copies it in one go, which avoids flicker. When no
// bitmap can be made, target is the screen itself and the final copy is skipped.
void PaintWholeBar(HDC screen, const RECT& client) {
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = dc != nullptr ? CreateCompatibleBitmap(screen, client.right, client.bottom) : nullptr;
  HDC target = bitmap != nullptr ? dc : screen;
  HBITMAP oldBitmap = bitmap != nullptr ? SelectObject(dc, bitmap) : nullptr;
  HBRUSH face = CreateSolidBrush(Palette(kPaletteButtonFace));
  FillRect(target, &client, face);
  DeleteObject(face);
  HFONT font = CreateButtonFont();
  HFONT oldFont = SelectObject(target, font);
  if (gStatusWnd != nullptr) {
    // At most three drawing passes, with a new layout after each failed one, so positions that
    // never match cannot keep the loop running.
    for (int restarts = 0; restarts <= kMaxLayoutRestarts; ++restarts) {
      if (restarts == kMaxLayoutRestarts) break;
      if (DrawAllButtons(target)) break;
      LayoutSwitchbar();
    }
    if (gWindowList != nullptr) FillGapsWithPicture(target, client);
  }
  DrawBarEdge(target, client, true);
  SelectObject(target, oldFont);
  DeleteObject(font);
  if (bitmap != nullptr) {
    BitBlt(screen, 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
  }
  if (dc != nullptr) DeleteDC(dc);
}

void PaintOneButton(HDC screen, const RECT& client, WindowInfo* record) {
  // Position 0 means the record has no current rectangle, as for a window added since the last
  // layout.
  if (record->buttonPos == 0) LayoutSwitchbar();
  const char* label = GetSwitchbarLabel(record);
  if (!record->inSwitchbar || label == nullptr || gStatusWnd == nullptr) return;
  const RECT r = record->buttonRect;
  bool horizontal = IsHorizontal();
  int width = horizontal ? r.right - r.left + 1 : client.right;
  int height = horizontal ? client.bottom : r.bottom - r.top + 1;
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bitmap = dc != nullptr ? CreateCompatibleBitmap(screen, width, height) : nullptr;
  // With no bitmap the button keeps its old look on the screen; there is no direct drawing as in
  // PaintWholeBar.
  if (bitmap == nullptr) {
    if (dc != nullptr) DeleteDC(dc);
    return;
  }
  HBITMAP oldBitmap = SelectObject(dc, bitmap);
  RECT area = {0, 0, width, height};
  HBRUSH face = CreateSolidBrush(Palette(kPaletteButtonFace));
  FillRect(dc, &area, face);
  DeleteObject(face);
  HFONT font = CreateButtonFont();
  HFONT oldFont = SelectObject(dc, font);
  // Draw the button at the bitmap's edge by shifting the origin of its rectangle.
  WindowInfo shifted = {};
  // The copy carries just what DrawSwitchbarButton reads: hwnd decides the pressed look and finds
  // the DCC session, the types choose the icon, activity the text colour. A further field read
  // there has to be copied here too. The real record keeps its bar coordinates.
  shifted.hwnd = record->hwnd;
  shifted.type = record->type;
  shifted.subType = record->subType;
  shifted.activity = record->activity;
  shifted.buttonRect = r;
  OffsetRect(&shifted.buttonRect, -r.left, horizontal ? 0 : -r.top);
  DrawSwitchbarButton(&shifted, dc, label);
  if (horizontal) {
    RECT edge = {0, 0, width, client.bottom};
    DrawBarEdge(dc, edge, false);
    // These are the rows the layout gives a button. With a bar 26 pixels high, a top bar has
    // buttons in rows 2 to 22 and a bottom bar in rows 4 to 24, 21 rows or 26 - 5 either way. The
    // edge rows on the screen stay untouched.
    int top = gSwitchbarSide == SBS_TOP ? 2 : 4;
    BitBlt(screen, r.left, top, width, client.bottom - 5, dc, 0, top, SRCCOPY);
  } else {
    BitBlt(screen, 0, r.top, client.right, r.bottom - r.top + 2, dc, 0, 0, SRCCOPY);
  }
  SelectObject(dc, oldFont);
  DeleteObject(font);
  SelectObject(dc, oldBitmap);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

}  // namespace

// Null means the window gets no button, as for a DCC window unless gSwitchbarDccs is 1. Labels
// taken from the name point into the record, so they must not be kept past a change of the name or
// the end of the record.
const char* GetSwitchbarLabel(WindowInfo* record) {
  if (record == nullptr) return nullptr;
  switch (record->type) {
    case WT_STATUS: return "Status";
    case WT_CHANNEL:
    case WT_CUSTOM: return record->name.c_str();
    case WT_QUERY:
      if (record->subType == WST_QUERY) return record->name.c_str();
      if (record->subType == WST_MESSAGES) return "Messages";
      return LastWord(record->name);
    case WT_DCC: return gSwitchbarDccs == 1 ? record->name.c_str() : nullptr;
    case WT_CHANNEL_LIST: return "Channels";
    case WT_FINGER: return "Finger";
    case WT_LINKS: return "Links";
    default: return nullptr;
  }
}

int HasSwitchbarButton(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  return record != nullptr && GetSwitchbarLabel(record) != nullptr;
}

// Icons lie side by side, kSwitchbarIconWidth (14) apart, so a chat at 42 is the fourth one, 42 /
// 14 = 3 counted from zero.
int SwitchbarIconOffset(const WindowInfo* record) {
  switch (record->type) {
    case WT_STATUS: return 0;
    case WT_CHANNEL: return 14;
    case WT_QUERY:
      if (record->subType == WST_CHAT) return 42;
      if (record->subType == WST_FSERV) return 84;
      return 28;
    case WT_DCC: return record->subType == WST_GET ? 70 : 56;
    case WT_FINGER: return 98;
    case WT_LINKS: return 112;
    case WT_CHANNEL_LIST: return 126;
    case WT_CUSTOM: return 140;
    default: return -1;
  }
}

int RegisterSwitchbarClass() {
  WNDCLASS existing = {};
  // Registering a class name twice fails, so an existing registration counts as success.
  if (GetClassInfo(gInstance, kSwitchbarClass, &existing)) return 1;
  WNDCLASS wc = {};
  wc.style = CS_PARENTDC | CS_BYTEALIGNCLIENT | CS_BYTEALIGNWINDOW;
  wc.lpfnWndProc = SwitchbarWndProc;
  wc.hInstance = gInstance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // Windows accepts a system colour index plus one in place of a brush handle; the + 1 keeps index
  // 0 distinct from a null brush.
  wc.hbrBackground = CanBitBlt() ? reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1))
                                 : CreateSolidBrush(Palette(kPaletteButtonFace));
  wc.lpszClassName = kSwitchbarClass;
  return RegisterClass(&wc) != 0;
}

void CreateSwitchbar(HWND frame) {
  if (!RegisterSwitchbarClass()) return;
  // Created hidden and with no size. While CreateWindow runs for the first bar, gSwitchbarWnd is
  // still null, so layout and painting return early for messages that arrive in that time.
  HWND bar = CreateWindow(kSwitchbarClass, "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, frame, nullptr, gInstance,
                          nullptr);
  if (bar == nullptr) return;
  gSwitchbarWnd = bar;
  gSwitchbarPicture.window = bar;
  char path[kSettingsTextSize] = {};
  GetPrivateProfileString("background", "switchbar", "", path, sizeof path, gSettingsFile.c_str());
  if (path[0] != '\0') {
    std::string absolute = path;
    MakeAbsolutePath(absolute);
    SetBarPicture(&gSwitchbarPicture, absolute.c_str(), 0);
  }
  ShowWindow(bar, gSwitchbarOn == 1 ? SW_SHOW : SW_HIDE);
}

LRESULT CALLBACK SwitchbarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint = {};
      // Drawing goes through the DC that PaintSwitchbar gets for itself, so the whole bar is
      // redrawn and not just the invalid part. BeginPaint is still needed to clear the update
      // region, or WM_PAINT would keep coming.
      BeginPaint(window, &paint);
      LayoutSwitchbar();
      PaintSwitchbar(nullptr);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      LayoutSwitchbar();
      PaintSwitchbar(nullptr);
      // Tells Windows that the background is done, so it does not erase the bar with the class
      // brush.
      return 1;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      // The docking loop dispatches other messages while it runs, so a press can arrive in the
      // middle of a drag; it must not start a second one.
      if (gSwitchbarDragState == SBD_IDLE) {
        POINT point = {static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
        HandleSwitchbarClick(point, message == WM_RBUTTONDOWN ? 1 : 0);
      }
      return 0;
    case WM_DESTROY:
      if (gSwitchbarPicture.bitmap != nullptr) DeleteObject(gSwitchbarPicture.bitmap);
      if (gSwitchbarPicture.palette != nullptr) DeleteObject(gSwitchbarPicture.palette);
      gSwitchbarPicture.bitmap = nullptr;
      gSwitchbarPicture.palette = nullptr;
      if (gSwitchbarIcons != nullptr) DeleteObject(gSwitchbarIcons);
      gSwitchbarIcons = nullptr;
      return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

void LayoutSwitchbar() {
  if (gSwitchbarWnd == nullptr) return;
  RECT client = {};
  GetClientRect(gSwitchbarWnd, &client);
  int n = 0;
  for (WindowInfo* w = gWindowList; w != nullptr; w = w->next)
    if (ShownInBar(w)) ++n;
  // Also guards the divisions by n below.
  if (n == 0) return;
  bool horizontal = IsHorizontal();
  int w = 0, h = 0;
  if (horizontal) {
    // Each button takes w + 8 pixels, so the row fills the bar: 800 pixels and 4 buttons give (800
    // - 28) / 4 - 1 = 192, a step of 200. Fixed buttons stop at 80, which puts the first at 1 to
    // 86 and the next at 89. The minimum of 21 can push buttons past the right end.
    w = (client.right - 7 * n) / n - 1;
    if (w <= 20) w = 21;
    if (w > 80 && gSwitchbarFixedButtons == 1) w = 80;
    gSwitchbarButtonWidth = w;
  } else {
    h = client.bottom / n - 1;
    if (h < gSwitchbarSize - 1) h = gSwitchbarSize - 1;
    if (gSwitchbarFixedButtons == 1 && h > gSwitchbarSize - 1) h = gSwitchbarSize - 3;
  }
  int position = 0;
  int next = horizontal ? 1 : 2;
  for (WindowInfo* r = gWindowList; r != nullptr; r = r->next) {
    // Cleared for every record, so that a window without a button is neither hit by a click nor
    // cut out of the background picture.
    r->buttonPos = 0;
    if (!ShownInBar(r)) continue;
    r->buttonPos = ++position;
    RECT& b = r->buttonRect;
    if (horizontal) {
      b.top = gSwitchbarSide == SBS_BOTTOM ? 4 : 2;
      b.bottom = gSwitchbarSide == SBS_BOTTOM ? gSwitchbarSize - 2 : gSwitchbarSize - 4;
      b.left = next;
      b.right = next + w + 5;
      next = b.right + 3;
    } else {
      b.left = gSwitchbarSide == SBS_LEFT ? 1 : 4;
      b.right = gSwitchbarSide == SBS_LEFT ? client.right - 4 : client.right - 2;
      b.top = next;
      b.bottom = next + h - 3;
      next = b.bottom + 4;
    }
  }
}

std::string FitSwitchbarLabel(HDC dc, const char* label) {
  std::string text(label, std::min<size_t>(std::strlen(label), kSwitchbarLabelMax));
  if (gSwitchbarButtonWidth <= 0) return text;
  const std::string whole = text;
  // The first cut drops two characters and adds the dots, then each round drops one more:
  // "channel" becomes "chann...", then "chan...". One character and the dots is the shortest
  // result, even if that is still too wide. The 17 pixels taken off the width leave room for the
  // icon.
  int keep = static_cast<int>(whole.size()) - 2;
  while (GetTextWidth(dc, text.c_str(), static_cast<int>(text.size())) >= gSwitchbarButtonWidth - 17) {
    if (keep < 1) break;
    text = whole.substr(0, static_cast<size_t>(keep)) + "...";
    --keep;
  }
  return text;
}

void DrawSwitchbarIcon(WindowInfo* record, HDC dc, int x, int y) {
  int offset = SwitchbarIconOffset(record);
  if (offset < 0) return;
  if (gSwitchbarIcons == nullptr) gSwitchbarIcons = LoadBitmapResource(gInstance, kSwitchbarIconBitmap);
  if (gSwitchbarIcons == nullptr) return;
  HDC icons = CreateCompatibleDC(dc);
  if (icons == nullptr) return;
  HBITMAP old = SelectObject(icons, gSwitchbarIcons);
  // If the transparent copy fails, the icon is copied with its grey background rather than left
  // out.
  if (!BlitTransparent(icons, offset, 0, kSwitchbarIconWidth, kSwitchbarIconHeight, dc, x, y, -1, -1,
                       kTransparentGrey))
    BitBlt(dc, x, y, kSwitchbarIconWidth, kSwitchbarIconHeight, icons, offset, 0, SRCCOPY);
  SelectObject(icons, old);
  DeleteDC(icons);
}

void DrawSwitchbarButton(WindowInfo* record, HDC dc, const char* label) {
  const RECT r = record->buttonRect;
  // Sunken only for the active child while it can be seen; a minimised or hidden window gets a
  // raised button even if it is still gActiveChild.
  bool pressed = record->hwnd != nullptr && record->hwnd == gActiveChild && !IsIconic(record->hwnd) &&
                 IsWindowVisible(record->hwnd);
  if (pressed) {
    Line(dc, r.left, r.bottom, r.left, r.top, 0x000000);
    Line(dc, r.left, r.top, r.right, r.top, 0x000000);
    Line(dc, r.left + 1, r.bottom - 1, r.left + 1, r.top + 1, Palette(kPaletteButtonShadow));
    Line(dc, r.left + 1, r.top + 1, r.right - 1, r.top + 1, Palette(kPaletteButtonShadow));
    Line(dc, r.right, r.top, r.right, r.bottom, Palette(kPaletteButtonHighlight));
    Line(dc, r.left, r.bottom, r.right + 1, r.bottom, Palette(kPaletteButtonHighlight));
  } else {
    Line(dc, r.left, r.bottom, r.left, r.top, Palette(kPaletteButtonHighlight));
    Line(dc, r.left, r.top, r.right, r.top, Palette(kPaletteButtonHighlight));
    Line(dc, r.right, r.top, r.right, r.bottom, Palette(kPaletteButtonShadow));
    Line(dc, r.left, r.bottom, r.right + 1, r.bottom, Palette(kPaletteButtonShadow));
  }

  // Progress of a DCC transfer, as a filled area under the label.
  RECT progress = {};
  bool filled = false;
  if (record->type == WT_DCC) {
    int inset = pressed ? 3 : 2;
    progress = {r.left + inset, r.top + inset, r.right - 1, r.bottom};
    int areaWidth = progress.right - progress.left;
    int percent = -1;
    int* threshold = nullptr;
    bool send = record->subType == WST_SEND;
    if (send) {
      if (DccSendSession* s = FindDccSendByWindow(record->hwnd)) {
        percent = s->percentage;
        threshold = &s->switchbarThreshold;
      }
    } else if (DccGetSession* g = FindDccGetByWindow(record->hwnd)) {
      percent = g->percentage;
      threshold = &g->switchbarThreshold;
    }
    if (percent > 0 && threshold != nullptr) {
      // The extra pixel makes up for the larger inset of a pressed send button. For a rectangle
      // from 1 to 86 at 50 percent, raised gives 50 * 82 / 100 = 41 and pressed 50 * (81 + 1) /
      // 100 = 41. A transfer under way shows at least one pixel.
      int width = (send && pressed ? percent * (areaWidth + 1) : percent * areaWidth) / 100;
      width = std::max(width, 1);
      progress.right = progress.left + width;
      HBRUSH brush = CreateSolidBrush(*threshold < 0 ? 0x808080 : 0xFFFFFF);
      FillRect(dc, &progress, brush);
      DeleteObject(brush);
      // A negative threshold stays as it is and selects the grey fill. Otherwise it moves to one
      // above the percentage just drawn, 41 after 40.
      if (*threshold >= 0) *threshold = percent + 1;
      filled = true;
    }
  }

  // In a vertical bar the layout leaves this width alone, so it has to be set here before the
  // label is fitted.
  if (!IsHorizontal()) gSwitchbarButtonWidth = r.right - r.left - 2;
  std::string text = FitSwitchbarLabel(dc, label);
  COLORREF colour = record->activity == SBM_NEW_TEXT    ? kSwitchbarNewTextColour
                    : record->activity == SBM_HIGHLIGHT ? kSwitchbarHighlightColour
                                                        : Palette(kPaletteButtonText);
  COLORREF oldColour = SetTextColor(dc, colour);
  int oldMode = SetBkMode(dc, TRANSPARENT);
  int h = r.bottom - r.top + 1;
  // Pressed text and icon sit one pixel lower and further right than raised ones, so the button
  // seems to move in.
  int textTop = r.top + h / 2 - (pressed ? 5 : 6);
  RECT textRect = {r.left + (pressed ? 20 : 19), textTop, r.right, r.bottom};
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &textRect, DT_SINGLELINE | DT_NOPREFIX);
  // Inverting after the text is drawn turns the white fill black and black letters over it white,
  // so the label stays readable across the end of the filled part.
  if (filled) InvertRect(dc, &progress);
  SetBkMode(dc, oldMode);
  SetTextColor(dc, oldColour);
  DrawSwitchbarIcon(record, dc, r.left + (pressed ? 4 : 3), textTop);
}

void PaintSwitchbar(WindowInfo* record) {
  if (!gSwitchbarOn || gSwitchbarWnd == nullptr) return;
  // Nothing may be drawn now, so the bar is only marked invalid, which leaves a WM_PAINT to bring
  // it up to date.
  if (PaintsHeld()) {
    InvalidateRect(gSwitchbarWnd, nullptr, FALSE);
    return;
  }
  HDC screen = GetDC(gSwitchbarWnd);
  if (screen == nullptr) return;
  RECT client = {};
  GetClientRect(gSwitchbarWnd, &client);
  // A new width makes the stored rectangles wrong, even for a single button.
  if (client.right != gSwitchbarLastWidth) {
    LayoutSwitchbar();
    gSwitchbarLastWidth = client.right;
  }
  if (record == nullptr)
    PaintWholeBar(screen, client);
  else if (IsWindowRecord(record))
    PaintOneButton(screen, client, record);
  ReleaseDC(gSwitchbarWnd, screen);
}

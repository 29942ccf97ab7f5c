// The toolbar: its window, the toolbar messages, the mouse, the buttons' state images and its sizes.
#include "ui/toolbar.h"

#include <algorithm>
#include <ctime>
#include <string>

#include "commands/commands.h"
#include "core/background.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/util.h"
#include "platform/profile.h"
#include "ui/ui.h"

// Runs the toolbar as a window class of its own that answers TB_ messages, tracks the mouse and
// sends WM_COMMAND to its parent. CreateToolbar fills the template gToolbarButtons, creates the
// window and adds the buttons by message. From then on the ToolbarData attached in WM_CREATE holds
// a separate copy, which the mouse and state code changes. It also keeps the hot and pressed
// buttons as indices, -1 for none. The mouse is not captured; a timer notices that the cursor has
// left and ends the hover or press.
HWND gToolbarWnd = nullptr;
int gToolbarHeight = 0;
int gToolbarImageWidth = 15;
int gToolbarImageHeight = 15;
int gToolbarButtonWidth = 24;
int gToolbarButtonHeight = 24;
// Template for the next toolbar window. TB_ADDBUTTONS copies it, so a later change here does not
// reach an existing toolbar.
ToolbarButton gToolbarButtons[kToolbarButtonCount];

namespace {

constexpr char kToolbarClass[] = "WystTB32";
constexpr int kConnectButton = 0;
constexpr int kRemoteButton = 11;
constexpr int kFingerButton = 16;
constexpr int kNotifyButton = 26;
constexpr int kUrlButton = 28;
constexpr int kServerPopupButton = 3;
constexpr int kNotifyCommand = 1151;
constexpr int kListCommand = 1132;
constexpr int kAlwaysOnlineCommands[] = {1131, 1132, 1147, 1148};

// The initial state of each button; -1 marks a separator. Buttons without a frame command are hidden and
// hold the alternative images.
struct InitialButton {
  int image;
  BYTE state;
};
constexpr BYTE kOn = TBSTATE_ENABLED;
constexpr BYTE kHide = TBSTATE_HIDDEN;
// The position is the button index, and apart from separators the image number equals it. State 0,
// as on button 26, means shown but disabled.
constexpr InitialButton kInitialButtons[kToolbarButtonCount] = {
    {0, kOn},   {1, kHide}, {-1, 0},    {3, kOn},   {4, kOn},   {-1, 0},    {6, kOn},   {7, kOn},   {-1, 0},
    {9, kOn},   {10, kOn},  {11, kOn},  {12, kHide}, {13, kHide}, {14, kHide}, {-1, 0}, {16, kOn},  {17, kHide},
    {18, kOn},  {19, kOn},  {20, kOn},  {-1, 0},    {22, kOn},  {23, kOn},  {24, kOn},  {-1, 0},    {26, 0},
    {27, kHide}, {28, kOn}, {29, kHide}, {-1, 0},   {31, kOn},  {32, kOn},  {33, kOn},  {-1, 0},    {35, kOn},
};

void FillInitialButtons() {
  for (int i = 0; i < kToolbarButtonCount; ++i) {
    ToolbarButton& b = gToolbarButtons[i];
    b = {};
    b.command = kToolbarFirstCommand + i;
    if (kInitialButtons[i].image < 0) {
      // A separator's image field holds its width; InsertToolbarButtons replaces this -1 with
      // kSeparatorWidth.
      b.image = -1;
      b.state = TBSTATE_ENABLED;
      b.style = TBSTYLE_SEP;
    } else {
      b.image = kInitialButtons[i].image;
      b.state = kInitialButtons[i].state;
    }
  }
}

long long NowSeconds() { return static_cast<long long>(time(nullptr)); }

bool AppIsActive() { return gAppActive != nullptr; }

// Paints before it returns, so callers must store the new state or index first.
void RepaintButton(HWND window, ToolbarData* data, int button) {
  InvalidateToolbarButton(window, data, button);
  UpdateWindow(window);
}

// Shows image on a button of the toolbar's own copy, repainting it at once.
void SetButtonImage(int button, int image) {
  ToolbarData* data = GetToolbarData(gToolbarWnd);
  // Before the window exists there is no data, and the image change is dropped.
  if (data == nullptr || button >= static_cast<int>(data->buttons.size())) return;
  if (data->buttons[button].image == image) return;
  data->buttons[button].image = image;
  RepaintButton(gToolbarWnd, data, button);
}

void ClearHot(HWND window, ToolbarData* data) {
  if (data->hot < 0) return;
  int old = data->hot;
  data->hot = -1;
  KillTimer(window, TIMER_TOOLBAR_HOVER);
  RepaintButton(window, data, old);
}

// Takes the negative results of HitTestToolbar as well and answers false for them.
bool Enabled(const ToolbarData* data, int button) {
  return button >= 0 && button < static_cast<int>(data->buttons.size()) &&
         (data->buttons[button].state & TBSTATE_ENABLED) != 0;
}

void OnLeftDown(HWND window, ToolbarData* data, int button) {
  DestroyTooltip();
  gTooltipTime = NowSeconds() - 2;
  ClearHot(window, data);
  if (button < 0) return;
  // A disabled button is recorded too, though it is not drawn as pressed: the press is followed
  // until the release and then sends no command.
  data->pressed = button;
  // Without capture, no mouse message reports a release outside the window, so OnHoverTimer checks
  // the cursor every 100 ms.
  SetTimer(window, TIMER_TOOLBAR_HOVER, 100, nullptr);
  if (Enabled(data, button)) {
    data->buttons[button].state |= TBSTATE_PRESSED;
    RepaintButton(window, data, button);
  }
}

void OnMouseMove(HWND window, ToolbarData* data, WPARAM keys, int x, int y) {
  if (!AppIsActive()) {
    // In an inactive application both hover and press are dropped. The indices are copied first,
    // because they must be cleared before the repaints but are still needed to choose the buttons.
    int hot = data->hot, pressed = data->pressed;
    data->hot = -1;
    data->pressed = -1;
    if (pressed >= 0 && pressed < static_cast<int>(data->buttons.size()))
      data->buttons[pressed].state &= static_cast<BYTE>(~TBSTATE_PRESSED);
    if (hot >= 0) RepaintButton(window, data, hot);
    if (pressed >= 0 && pressed != hot) RepaintButton(window, data, pressed);
    gTooltipTime = NowSeconds() - 2;
    DestroyTooltip();
    return;
  }
  int button = HitTestToolbar(data, x, y);
  if (data->pressed >= 0) {
    ToolbarButton& b = data->buttons[data->pressed];
    // During a press the button looks pressed just while the cursor is over it. The bit is flipped
    // and painted on a change alone, so moves within the button cost no repaint, and hover and
    // tooltips wait until the press ends.
    bool over = button == data->pressed && Enabled(data, button);
    bool was = (b.state & TBSTATE_PRESSED) != 0;
    if (over != was) {
      b.state ^= TBSTATE_PRESSED;
      RepaintButton(window, data, data->pressed);
    }
    return;
  }
  if (button >= 0) {
    if (data->hot >= 0 && data->hot != button) {
      int old = data->hot;
      data->hot = -1;
      RepaintButton(window, data, old);
      // When the highlight passes from one enabled button to another, the running timer is kept;
      // on a disabled one it stops, as nothing is hot any more.
      if (Enabled(data, button)) {
        data->hot = button;
        RepaintButton(window, data, button);
      } else {
        KillTimer(window, TIMER_TOOLBAR_HOVER);
      }
    } else if (data->hot < 0 && (keys & MK_LBUTTON)) {
      // The cursor came onto a button with the left button already held down, which counts as
      // pressing it here.
      OnLeftDown(window, data, button);
      return;
    } else if (data->hot < 0 && Enabled(data, button)) {
      data->hot = button;
      RepaintButton(window, data, button);
      SetTimer(window, TIMER_TOOLBAR_HOVER, 100, nullptr);
    }
  } else {
    ClearHot(window, data);
  }
  if (!gTooltipsOn) return;
  if (button < 0) {
    DestroyTooltip();
  } else if (gTooltipWnd == nullptr || gTooltipButton != button) {
    ShowTooltip(POINT{x, y}, button, 0);
  }
}

void OnLeftUp(HWND window, ToolbarData* data, int x, int y) {
  if (data->pressed < 0) return;
  KillTimer(window, TIMER_TOOLBAR_HOVER);
  int button = data->pressed;
  // Cleared before the command is sent, so that messages handled during SendMessage find no press
  // in progress.
  data->pressed = -1;
  ToolbarButton& b = data->buttons[button];
  if ((b.state & TBSTATE_PRESSED) && !Enabled(data, button)) b.state &= static_cast<BYTE>(~TBSTATE_PRESSED);
  // The command needs a release over the same button that was pressed, so dragging off before
  // letting go cancels it.
  if (Enabled(data, button) && HitTestToolbar(data, x, y) == button) {
    b.state &= static_cast<BYTE>(~TBSTATE_PRESSED);
    RepaintButton(window, data, button);
    // b refers into the button vector, which the parent's handler may change, so nothing may use b
    // after this call.
    SendMessage(data->parent, WM_COMMAND, static_cast<WPARAM>(b.command), 0);
  } else if (b.state & TBSTATE_PRESSED) {
    b.state &= static_cast<BYTE>(~TBSTATE_PRESSED);
    RepaintButton(window, data, button);
  }
}

void OnRightDown(HWND window, ToolbarData* data, int x, int y) {
  int button = HitTestToolbar(data, x, y);
  POINT point = {x, y};
  // Separators and empty space give a negative index and open the toolbar's menu, which is passed
  // screen coordinates.
  if (button < 0 || (data->buttons[button].style & TBSTYLE_SEP)) {
    ClientToScreen(window, &point);
    ShowToolbarPopup(MAKELPARAM(point.x, point.y));
  } else if (button == kServerPopupButton) {
    ClearHot(window, data);
    ShowServerPopup();
  } else if (gTooltipsOn) {
    ShowTooltip(point, button, 1);
  }
}

void OnHoverTimer(HWND window) {
  POINT cursor = {};
  GetCursorPos(&cursor);
  if (WindowFromPoint(cursor) == window) return;
  // The point (0, 0) is outside the buttons, since HitTestToolbar takes a left margin of 4 off x.
  // The move therefore clears the highlight or the pressed look, and the release after it ends a
  // press without sending a command.
  SendMessage(window, WM_MOUSEMOVE, 0, 0);
  SendMessage(window, WM_LBUTTONUP, 0, 0);
}

void LoadBarPicture(BarPicture* bar, const char* key) {
  char path[kSettingsTextSize] = {};
  GetPrivateProfileString("background", key, "", path, sizeof path, gSettingsFile.c_str());
  if (path[0] == '\0') return;
  std::string absolute = path;
  MakeAbsolutePath(absolute);
  SetBarPicture(bar, absolute.c_str(), 0);
}

LRESULT OnCreate(HWND window, const CREATESTRUCT* create) {
  gToolbarPicture.window = window;
  gToolButtonsPicture.window = window;
  LoadBarPicture(&gToolbarPicture, "toolbar");
  LoadBarPicture(&gToolButtonsPicture, "toolbuttons");
  // The order matters: the sizes come from the picture loaded above, and the mask is made for
  // those sizes. Returning -1 makes CreateWindow fail.
  MeasureToolbarButtons();
  if (!CreateToolbarMask()) return -1;
  auto* data = new ToolbarData();
  data->parent = create != nullptr ? create->hwndParent : GetParent(window);
  SetWindowLong(window, GWL_USERDATA, reinterpret_cast<LONG_PTR>(data));
  return 0;
}

void OnDestroy(HWND window) {
  ToolbarData* data = GetToolbarData(window);
  if (data != nullptr) FreeToolbarBitmaps(data);
  for (BarPicture* bar : {&gToolbarPicture, &gToolButtonsPicture}) {
    if (bar->bitmap != nullptr) DeleteObject(bar->bitmap);
    if (bar->palette != nullptr) DeleteObject(bar->palette);
    bar->bitmap = nullptr;
    bar->palette = nullptr;
  }
  delete data;
  // With the pointer cleared, GetToolbarData gives null, and messages after WM_DESTROY, such as
  // WM_NCDESTROY, go to DefWindowProc.
  SetWindowLong(window, GWL_USERDATA, 0);
  KillTimer(window, TIMER_TOOLBAR_HOVER);
  DestroyTooltip();
  ReleaseToolbarMask();
}

// The toolbar messages by command id: the button's index, or -1 (answered with 0).
LRESULT OnButtonMessage(HWND window, ToolbarData* data, UINT message, WPARAM wParam, LPARAM lParam) {
  int index = FindToolbarCommand(data, static_cast<int>(wParam));
  // For the two messages that return a value, an unknown command gives -1, because 0 can be a real
  // state or index. The others return 0 for failure and 1 for success.
  if (index < 0) return message == TB_GETSTATE || message == TB_COMMANDTOINDEX ? -1 : 0;
  ToolbarButton& b = data->buttons[index];
  BYTE old = b.state;
  switch (message) {
    case TB_ENABLEBUTTON:
      if (LOWORD(lParam))
        b.state |= TBSTATE_ENABLED;
      else
        b.state &= static_cast<BYTE>(~TBSTATE_ENABLED);
      if (b.state != old) InvalidateToolbarButton(window, data, index);
      return 1;
    case TB_HIDEBUTTON:
      if (LOWORD(lParam))
        b.state |= TBSTATE_HIDDEN;
      else
        b.state &= static_cast<BYTE>(~TBSTATE_HIDDEN);
      // Hidden buttons take no room, so the buttons to the right move and the whole bar is
      // repainted. A change of another state bit needs just the one button.
      if (b.state != old) InvalidateRect(window, nullptr, TRUE);
      return 1;
    case TB_SETSTATE:
      b.state = static_cast<BYTE>(lParam);
      if ((b.state ^ old) & TBSTATE_HIDDEN)
        InvalidateRect(window, nullptr, TRUE);
      else if (b.state != old)
        InvalidateToolbarButton(window, data, index);
      return 1;
    case TB_GETSTATE: return b.state;
    default: return index;  // TB_COMMANDTOINDEX
  }
}

}  // namespace

ToolbarData* GetToolbarData(HWND toolbar) {
  if (toolbar == nullptr || !IsWindow(toolbar)) return nullptr;
  return reinterpret_cast<ToolbarData*>(GetWindowLong(toolbar, GWL_USERDATA));
}

// A separator keeps its width in the image field. Buttons 0 and 1 are 8 pixels wider than the
// rest: 32 instead of 24 with images 15 pixels wide.
int ToolbarButtonWidth(const ToolbarData* data, int index) {
  const ToolbarButton& b = data->buttons[index];
  if (b.style & TBSTYLE_SEP) return b.image;
  return index <= 1 ? gToolbarButtonWidth + 8 : gToolbarButtonWidth;
}

// Returns the index of a button, or a negative value for anything else: ~i on separator i, ~count
// past the end, -1 outside the row. With 15 pixel images and gNewShell off, the top offset is (28
// - 24) / 2 = 2, so y from 2 to 23 counts. Button 0 then covers x from 4 to 34, hidden button 1
// adds nothing, and x = 35 falls on separator 2, giving ~2 = -3.
int HitTestToolbar(const ToolbarData* data, int x, int y) {
  if (data == nullptr) return -1;
  x -= 4;
  y -= (gToolbarHeight - gToolbarButtonHeight) / 2 + (gNewShell ? 2 : 0);
  if (x < 0 || y < 0 || y >= gToolbarButtonHeight - 2) return -1;
  int left = 0;
  int count = static_cast<int>(data->buttons.size());
  int i = 0;
  for (; i < count; ++i) {
    const ToolbarButton& b = data->buttons[i];
    if (b.state & TBSTATE_HIDDEN) continue;
    // Neighbouring buttons share one pixel column, so each advances by its width less one.
    int width = (b.style & TBSTYLE_SEP) ? b.image : ToolbarButtonWidth(data, i) - 1;
    if (x < left + width) return (b.style & TBSTYLE_SEP) ? ~i : i;
    left += width;
  }
  return ~i;
}

int FindToolbarCommand(const ToolbarData* data, int command) {
  if (data == nullptr) return -1;
  for (size_t i = 0; i < data->buttons.size(); ++i)
    if (data->buttons[i].command == command) return static_cast<int>(i);
  return -1;
}

// Returns the number of the bitmap's first image, counted through all the bitmaps in order. A
// known bitmap with enough images is reused. If it has too few, it can grow only as the last
// entry, because growing an earlier one would renumber the images after it; otherwise it is added
// again. After entries of 16 and 10 images, a new one starts at 26.
int AddToolbarBitmap(ToolbarData* data, int images, HINSTANCE module, std::uintptr_t id) {
  int first = 0;
  for (size_t i = 0; i < data->bitmaps.size(); ++i) {
    ToolbarBitmap& entry = data->bitmaps[i];
    if (entry.module == module && entry.id == id) {
      if (entry.images >= images) return first;
      if (i + 1 == data->bitmaps.size()) {
        entry.images = images;
        return first;
      }
    }
    first += entry.images;
  }
  data->bitmaps.push_back(ToolbarBitmap{images, module, id, nullptr, false});
  return first;
}

// Puts copies of the buttons in at position, which is clamped to the list, so one past the end
// appends. Separators without a width get the default.
int InsertToolbarButtons(HWND window, ToolbarData* data, int position, const ToolbarButton* buttons, int count) {
  if (buttons == nullptr || count <= 0) return 0;
  position = std::clamp(position, 0, static_cast<int>(data->buttons.size()));
  std::vector<ToolbarButton> added(buttons, buttons + count);
  for (ToolbarButton& b : added)
    if ((b.style & TBSTYLE_SEP) && b.image <= 0) b.image = kSeparatorWidth;
  data->buttons.insert(data->buttons.begin() + position, added.begin(), added.end());
  InvalidateRect(window, nullptr, TRUE);
  return 1;
}

int DeleteToolbarButton(HWND window, ToolbarData* data, int index) {
  if (index < 0 || index >= static_cast<int>(data->buttons.size())) return 0;
  data->buttons.erase(data->buttons.begin() + index);
  if (data->pressed == index) data->pressed = -1;
  if (data->hot == index) data->hot = -1;
  InvalidateRect(window, nullptr, TRUE);
  return 1;
}

int RegisterToolbarClass() {
  WNDCLASS existing = {};
  // An already registered class counts as success, so the toolbar can be created more than once.
  if (GetClassInfo(gInstance, kToolbarClass, &existing)) return 1;
  WNDCLASS wc = {};
  wc.style = CS_PARENTDC | CS_BYTEALIGNCLIENT | CS_BYTEALIGNWINDOW;
  wc.lpfnWndProc = ToolbarWndProc;
  wc.cbWndExtra = sizeof(void*);
  wc.hInstance = gInstance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  // A class background may be a system colour number plus one in place of a brush handle.
  wc.hbrBackground = CanBitBlt() ? reinterpret_cast<HBRUSH>(static_cast<std::uintptr_t>(COLOR_BTNFACE + 1))
                                 : CreateSolidBrush(gColourPalette[kPaletteButtonFace]);
  wc.lpszClassName = kToolbarClass;
  return RegisterClass(&wc) != 0;
}

void CreateToolbar(HWND frame) {
  FillInitialButtons();
  // Argument 0 writes to the template, so this must come before TB_ADDBUTTONS copies it.
  SetToolbarRemoteImage(0);
  if (!RegisterToolbarClass() || !RegisterTooltipClass()) return;
  HWND bar = CreateWindow(kToolbarClass, "", WS_CHILD | WS_CLIPCHILDREN, 0, 0, 0, 0, frame,
                          reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(kToolbarWindowId)), gInstance, nullptr);
  if (bar == nullptr) return;
  gToolbarWnd = bar;
  gToolbarPicture.window = bar;
  gToolButtonsPicture.window = bar;
  // The resource id goes in the high word of lParam, which is where ToolbarWndProc reads it.
  SendMessage(bar, TB_ADDBITMAP, kToolbarImageCount, MAKELPARAM(0, kToolbarBitmap));
  SendMessage(bar, TB_ADDBUTTONS, kToolbarButtonCount, reinterpret_cast<LPARAM>(gToolbarButtons));
  if (gToolbarOn == 1) ShowWindow(bar, SW_SHOW);
}

LRESULT CALLBACK ToolbarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CREATE) return OnCreate(window, reinterpret_cast<const CREATESTRUCT*>(lParam));
  ToolbarData* data = GetToolbarData(window);
  // Messages that arrive before WM_CREATE, such as WM_NCCREATE, find no data yet.
  if (data == nullptr) return DefWindowProc(window, message, wParam, lParam);
  // The casts to short keep coordinates left of or above the window negative.
  int x = static_cast<short>(LOWORD(lParam)), y = static_cast<short>(HIWORD(lParam));
  switch (message) {
    case WM_DESTROY: OnDestroy(window); return 0;
    case WM_PAINT: PaintToolbar(window, data); return 0;
    case WM_COMMAND:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_VKEYTOITEM:
    case WM_CHARTOITEM: return SendMessage(data->parent, message, wParam, lParam);
    case TB_ENABLEBUTTON:
    case TB_HIDEBUTTON:
    case TB_SETSTATE:
    case TB_GETSTATE:
    case TB_COMMANDTOINDEX: return OnButtonMessage(window, data, message, wParam, lParam);
    case TB_ADDBITMAP:
      return AddToolbarBitmap(data, static_cast<int>(wParam), gInstance, static_cast<std::uintptr_t>(HIWORD(lParam)));
    case TB_ADDBUTTONS:
      return InsertToolbarButtons(window, data, static_cast<int>(data->buttons.size()),
                                  reinterpret_cast<const ToolbarButton*>(lParam), static_cast<int>(wParam));
    case TB_INSERTBUTTON:
      return InsertToolbarButtons(window, data, static_cast<int>(wParam), reinterpret_cast<const ToolbarButton*>(lParam),
                                  1);
    case TB_DELETEBUTTON: return DeleteToolbarButton(window, data, static_cast<int>(wParam));
    case TB_GETBUTTON: {
      int index = static_cast<int>(wParam);
      auto* out = reinterpret_cast<ToolbarButton*>(lParam);
      if (out == nullptr || index < 0 || index >= static_cast<int>(data->buttons.size())) return 0;
      *out = data->buttons[index];
      return 1;
    }
    case TB_BUTTONCOUNT: return static_cast<LRESULT>(data->buttons.size());
    case WM_MOUSEMOVE: OnMouseMove(window, data, wParam, x, y); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      // A press is ignored in an inactive application, while a release is handled regardless, so
      // that a press begun earlier can still end.
      if (AppIsActive()) OnLeftDown(window, data, HitTestToolbar(data, x, y));
      return 0;
    case WM_LBUTTONUP: OnLeftUp(window, data, x, y); return 0;
    case WM_RBUTTONDOWN:
      if (AppIsActive()) OnRightDown(window, data, x, y);
      return 0;
    case WM_TIMER:
      if (wParam == TIMER_TOOLBAR_HOVER) OnHoverTimer(window);
      return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

// Takes the image size from the picture, a single row of kToolbarImageCount images, or 15 by 15
// without one; max keeps a tiny picture from giving 0. With 15 by 15, buttons are 24 by 24 and the
// bar is 28 high, or 30 with gNewShell. Returns 1 if the image size changed.
int MeasureToolbarButtons() {
  int width = 15, height = 15;
  if (gToolButtonsPicture.bitmap != nullptr) {
    width = std::max(1, gToolButtonsPicture.width / kToolbarImageCount);
    height = std::max(1, gToolButtonsPicture.height);
  }
  bool changed = width != gToolbarImageWidth || height != gToolbarImageHeight;
  gToolbarImageWidth = width;
  gToolbarImageHeight = height;
  gToolbarButtonWidth = width + 9;
  gToolbarButtonHeight = height + 9;
  gToolbarHeight = height + (gNewShell ? 15 : 13);
  // During the first creation gToolbarWnd is still null, and OnCreate makes the mask itself.
  if (changed && gToolbarWnd != nullptr) CreateToolbarMask();
  return changed ? 1 : 0;
}

void EnableToolbarOnlineButtons(int on) {
  if (gToolbarWnd == nullptr) return;
  SendMessage(gToolbarWnd, TB_ENABLEBUTTON, kNotifyCommand, MAKELPARAM(on ? 1 : 0, 0));
  // These buttons are enabled whatever the value of on. The list button is among them, so a call
  // here undoes an earlier EnableToolbarListButton(0).
  for (int command : kAlwaysOnlineCommands) SendMessage(gToolbarWnd, TB_ENABLEBUTTON, command, MAKELPARAM(1, 0));
}

void EnableToolbarListButton(int on) {
  if (gToolbarWnd == nullptr) return;
  SendMessage(gToolbarWnd, TB_ENABLEBUTTON, kListCommand, MAKELPARAM(on ? 1 : 0, 0));
}

// In these setters the second image is the one that belongs to the hidden button right after the
// button itself.
void SetToolbarConnectImage(int connected) { SetButtonImage(kConnectButton, connected ? 1 : 0); }
void SetToolbarFingerImage(int lit) { SetButtonImage(kFingerButton, lit ? 17 : 16); }
void SetToolbarNotifyImage(int lit) { SetButtonImage(kNotifyButton, lit ? 27 : 26); }
void SetToolbarUrlImage(int lit) { SetButtonImage(kUrlButton, lit ? 29 : 28); }

void SetToolbarRemoteImage(int ownButton) {
  // Both options on give 12, events alone 13, CTCPs alone 14 and neither 11.
  int image = gEventsOn && gCtcpsOn ? 12 : gEventsOn ? 13 : gCtcpsOn ? 14 : 11;
  // A nonzero ownButton changes the existing toolbar at once; zero changes just the template for
  // the next one.
  if (ownButton)
    SetButtonImage(kRemoteButton, image);
  else
    gToolbarButtons[kRemoteButton].image = image;
}

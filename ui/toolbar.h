// The toolbar's own records and operations, shared by its window, its drawing and its tool tip.
#pragma once

#include <vector>

#include "platform/gdi.h"
#include "platform/window.h"

// Toolbar messages, answered by their numbers.
#define TB_ENABLEBUTTON (WM_USER + 1)
#define TB_HIDEBUTTON (WM_USER + 4)
#define TB_SETSTATE (WM_USER + 17)
#define TB_GETSTATE (WM_USER + 18)
#define TB_ADDBITMAP (WM_USER + 19)
#define TB_ADDBUTTONS (WM_USER + 20)
#define TB_INSERTBUTTON (WM_USER + 21)
#define TB_DELETEBUTTON (WM_USER + 22)
#define TB_GETBUTTON (WM_USER + 23)
#define TB_BUTTONCOUNT (WM_USER + 24)
#define TB_COMMANDTOINDEX (WM_USER + 25)

// Button state bits and styles.
#define TBSTATE_CHECKED 0x01
#define TBSTATE_PRESSED 0x02
#define TBSTATE_ENABLED 0x04
#define TBSTATE_HIDDEN 0x08
#define TBSTATE_INDETERMINATE 0x10
#define TBSTYLE_SEP 0x01

constexpr int kToolbarImageCount = 37;
constexpr int kToolbarButtonCount = 36;
constexpr int kToolbarBitmap = 24;        // bitmap resource of the button images
constexpr int kTooltipPatternBitmap = 23;  // bitmap resource behind the tip on the older shell
constexpr int kToolbarFirstCommand = 1125;
constexpr int kToolbarWindowId = 1124;
constexpr int kSeparatorWidth = 5;
constexpr UINT TIMER_TOOLBAR_HOVER = 126;
constexpr int kHotButtonEdge = 99;  // DrawButtonEdge's state for the hot button

// One button.
struct ToolbarButton {
  int image;    // image index; a separator's width
  int command;  // sent to the parent on a click
  BYTE state;   // TBSTATE_*
  BYTE style;   // TBSTYLE_SEP or 0
  BYTE reserved[2];
};

// One bitmap added with TB_ADDBITMAP.
struct ToolbarBitmap {
  int images;
  HINSTANCE module;       // null for a bitmap given by handle
  std::uintptr_t id;      // resource id, or the bitmap itself without a module
  HBITMAP loaded;         // null until first use
  bool fromPicture;       // loaded is the user's button picture, owned by gToolButtonsPicture
};

// The toolbar window's own record (its GWL_USERDATA).
struct ToolbarData {
  int pressed = -1;  // button the left button went down on
  int hot = -1;      // button raised under the mouse
  HWND parent = nullptr;
  std::vector<ToolbarBitmap> bitmaps;
  std::vector<ToolbarButton> buttons;
};

extern int gToolbarImageWidth;
extern int gToolbarImageHeight;
extern int gToolbarButtonWidth;
extern int gToolbarButtonHeight;
extern ToolbarButton gToolbarButtons[kToolbarButtonCount];

ToolbarData* GetToolbarData(HWND toolbar);
int RegisterToolbarClass();
LRESULT CALLBACK ToolbarWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void SetToolbarRemoteImage(int ownButton);
void SetToolbarFingerImage(int lit);
int HitTestToolbar(const ToolbarData* data, int x, int y);
int FindToolbarCommand(const ToolbarData* data, int command);
int ToolbarButtonWidth(const ToolbarData* data, int index);
int AddToolbarBitmap(ToolbarData* data, int images, HINSTANCE module, std::uintptr_t id);
int InsertToolbarButtons(HWND window, ToolbarData* data, int position, const ToolbarButton* buttons, int count);
int DeleteToolbarButton(HWND window, ToolbarData* data, int index);

// Drawing and bitmaps.
HBITMAP LoadBitmapResource(HINSTANCE module, int id);
BOOL BlitTransparent(HDC source, int sx, int sy, int width, int height, HDC target, int tx, int ty, int tw, int th,
                     COLORREF transparent);
void FillColourRect(HDC dc, int x, int y, int width, int height, COLORREF colour);
void CheckToolbarColours(ToolbarData* data);
int CreateToolbarMask();
void ReleaseToolbarMask();
void PaintToolbar(HWND window, ToolbarData* data);
void DrawToolbarButton(HDC dc, int x, int y, int width, int height, ToolbarData* data, int button);
void DrawButtonEdge(HDC dc, int x, int y, int width, int height, int state);
int GetToolbarButtonRect(const ToolbarData* data, int index, RECT* out);
void InvalidateToolbarButton(HWND window, const ToolbarData* data, int button);
void FreeToolbarBitmaps(ToolbarData* data);

// The tool tip.
extern HWND gTooltipWnd;
extern int gTooltipButton;
extern long long gTooltipTime;
int RegisterTooltipClass();
void ShowTooltip(POINT point, int button, int rightClick);
int CheckTooltip();
void DestroyTooltip();
// The hover text of a button, following its state.
const char* TooltipHoverText(int button);

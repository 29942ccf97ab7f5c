// The platform layer's private records: windows, classes, the handle table and the control-class hook.
#pragma once

#include "platform/window.h"

#include <QImage>
#include <QRegion>

#include <string>
#include <vector>

class QWidget;
class QEvent;

// A built-in control class ("edit", "listbox", ...) makes a real toolkit widget for its window. The
// factory gets the new record (class, style, text, id and parent are filled in) and the widget to live
// in, and returns the widget or null. The class procedure handles the control's messages and passes the
// rest to DefWindowProc. Notices to the parent that arise inside toolkit event handlers (a click, a
// selection) are posted, never sent, so that no program code runs inside the toolkit's own handlers.
using ControlWidgetFactory = QWidget* (*)(struct WindowRecord* window, QWidget* parent);

struct WindowClass {
  std::string name;                     // compared without regard to case
  UINT style = 0;                       // CS_ bits
  WNDPROC proc = nullptr;
  HICON icon = nullptr;
  HCURSOR cursor = nullptr;
  HBRUSH background = nullptr;          // a brush, or a COLOR_ number + 1
  std::string menuName;                 // "#n" for MAKEINTRESOURCE(n)
  ControlWidgetFactory factory = nullptr;  // set for built-in controls only
};

// The placement state; whether the window is shown at all is WS_VISIBLE (visible).
enum ShowState { SHOW_NORMAL, SHOW_MINIMIZED, SHOW_MAXIMIZED };

struct WindowRecord {
  HWND handle = nullptr;
  WindowClass* cls = nullptr;
  WNDPROC proc = nullptr;               // GWL_WNDPROC, replaced by subclassing
  HWND parent = nullptr;                // child windows: the parent; MDI children: the MDI client
  HWND owner = nullptr;                 // top-level windows: the owner (dialogs, boxes)
  std::string text;                     // caption or control text
  DWORD style = 0;
  DWORD exStyle = 0;
  int id = 0;                           // GWL_ID of child windows
  LONG_PTR userData = 0;                // GWL_USERDATA
  HMENU menu = nullptr;                 // menu bar of a top-level window
  HMENU systemMenu = nullptr;           // made on the first GetSystemMenu
  HFONT font = nullptr;                 // WM_SETFONT on windows of our own classes
  ShowState show = SHOW_NORMAL;
  bool visible = false;                 // WS_VISIBLE
  bool enabled = true;
  bool destroying = false;
  bool flashed = false;                 // FlashWindow state
  bool mdiChild = false;
  bool restoreToMax = false;            // minimised from maximised: SW_RESTORE maximises again
  RECT normalRect{};                    // restored rectangle, in parent client (or screen) coordinates
  POINT lastClientSize{-1, -1};         // last size reported by WM_SIZE
  UINT lastSizeKind = SIZE_RESTORED;    // and its SIZE_ kind
  POINT lastPosition{-32768, -32768};   // last position reported by WM_MOVE
  // A top-level window's outer rectangle as placed at its first showing, put back when the window
  // system nudges it there (it may move a window that reaches past the screen's edge) for a few rounds.
  RECT settleOuter{};
  int settleRounds = 0;

  // The toolkit side. outer is the widget that is moved and shown (a top-level window, an MDI
  // sub-window or the control itself); client is the client area (the same widget for plain children).
  QWidget* outer = nullptr;
  QWidget* client = nullptr;

  // Every HDC of this window draws into image (the client area's size); the paint event copies it to
  // the screen. invalid is the region a WM_PAINT will report; erase asks BeginPaint for WM_ERASEBKGND.
  // A client area wholly under opaque child windows shows nothing of its own: it keeps no image
  // (imageDropped) until a part of it shows again, when it is made anew and invalidated whole.
  QImage image;
  bool imageDropped = false;
  QRegion invalid;
  bool erase = false;
  bool paintQueued = false;             // in the list of windows that may need a WM_PAINT

  // Dialogs
  DLGPROC dlgProc = nullptr;
  LONG_PTR dlgResultValue = 0;          // DWL_MSGRESULT
  LONG_PTR dlgUser = 0;                 // DWL_USER
  bool dlgEnded = false;
  HWND dlgFocus = nullptr;              // the control that had the focus when the dialog lost it
  INT_PTR dlgResult = 0;
  int dlgQuartersX = 24;                // pixels across 4 dialog units, in quarters of a pixel
  int dlgBaseY = 13;                    // pixels down 8 dialog units

  // MDI client only
  UINT mdiFirstId = 500;
  HWND mdiActive = nullptr;
  std::vector<HWND> mdiChildren;        // in id order: child i has id mdiFirstId + i

  // Built-in controls keep their own state here and free it on WM_NCDESTROY.
  void* controlData = nullptr;
};

// The handle table: handles are never reused, so a destroyed handle stays checkable.
WindowRecord* FindWindowRecord(HWND window);  // null for a destroyed or unknown handle
WindowRecord* RecordOfWidget(const QWidget* widget);  // the window whose outer or client it is, or null
WindowRecord* RecordAtOrAbove(const QWidget* widget); // the nearest window at or above widget

// Registers a built-in control class with its widget factory; plat controls call this from
// RegisterControlClasses, which PlatformInit runs once.
BOOL RegisterControlClass(LPCSTR name, UINT classStyle, WNDPROC proc, ControlWidgetFactory factory);
void RegisterControlClasses();

// Marks part of a window's client area for the next WM_PAINT (null: all of it).
void InvalidateRecord(WindowRecord* window, const QRegion* region, bool erase);
// Resizes the backing image to the client area, keeping what was drawn; a window that its children cover
// whole keeps none, and one that kept none gets a blank image and is invalidated whole.
void SyncBackingImage(WindowRecord* window);
void SizeBackingImage(WindowRecord* window);  // SyncBackingImage for a window made or resized
// Lets the backing image go when child windows now cover the whole client area.
void DropCoveredImage(WindowRecord* window);
// The client area that WM_PAINT reports, also while the window keeps no image (covered by its children).
QRect PaintArea(const WindowRecord* window);
// The client area: the client widget less the window's own scroll bars along its right and bottom edges.
QSize ClientAreaSize(const WindowRecord* window);
// The room the window's own shown scroll bars (WS_VSCROLL, WS_HSCROLL) take at the right and the bottom.
QSize OwnScrollBarRoom(const WindowRecord* window);

// The colour a class background brush paints with (brushes belong to the painting code); FALSE when
// the brush paints nothing.
BOOL GetBrushColour(HBRUSH brush, COLORREF* colour);

// Toolkit side of the loop: processes pending toolkit events. With maxWaitMs above 0 it sleeps until
// one arrives, the next timer is due or that long has passed; below 0 without the last limit.
void PumpToolkitEvents(int maxWaitMs);

// ---- Between the window-system files of the layer ----

// Registers the built-in classes and starts turning toolkit events into messages; PlatformInit runs it.
void InitWindowSystem();

// Private messages that DispatchMessage carries out itself; they come from toolkit events.
#define WMP_FIRST 0x03E0
#define WMP_ACTIVATE 0x03E0       // activate the top-level window hwnd
#define WMP_SYNCFOCUS 0x03E1      // the toolkit moved the focus to hwnd
#define WMP_MDIACTIVATE 0x03E2    // the toolkit activated MDI child wParam of client hwnd
#define WMP_REAPPLY 0x03E3        // put the widgets back into the window's recorded show state
#define WMP_APPSTATE 0x03E4       // the toolkit says the program became active (wParam 1) or not (0)
#define WMP_IME_COMMIT 0x03E5    // text an input method committed to control hwnd, queued as keys are
#define WMP_LAST 0x03EF

extern bool gApplyingState;       // the layer itself is changing a widget's state or geometry
extern int gDispatchDepth;        // procedures running (sent or dispatched)
extern POINT gCursorPos;          // last known mouse position, screen coordinates

HWND NewWindowHandle(WindowRecord* window);
void ForgetWindowHandle(HWND window);
void MapWidget(QWidget* widget, WindowRecord* window);
void UnmapWidget(QWidget* widget);
void BuryWidget(QWidget* widget);     // hidden now, deleted when no procedure runs
void FreeBuriedWidgets();
WindowClass* FindWindowClass(LPCSTR name);
std::string ResourceKey(LPCSTR name);  // "#n" for MAKEINTRESOURCE(n), else the name in lower case
WindowRecord* DesktopRecord();
QWidget* ParentClientWidget(const WindowRecord* window);  // null for top-level windows
WindowRecord* TopLevelOf(WindowRecord* window);
WindowRecord* MdiChildOf(WindowRecord* window);           // the MDI child at or above window, or null
std::vector<HWND> ChildrenInZOrder(HWND parent);          // top first; null parent: top-level windows
void RaiseTopLevel(HWND window);
bool ToolkitStacksWindows();  // false where the toolkit has no window stacking (offscreen)
void LowerTopLevel(HWND window);
void ForgetTopLevel(HWND window);
QWidget* NewClientWidget(WindowRecord* window, QWidget* parent);
QWidget* NewTopLevelFrame(WindowRecord* window);
class QMenuBar* FrameMenuBar(WindowRecord* window, bool make);  // null for windows without a frame
void LayoutFrame(WindowRecord* window);

// Geometry and show state
RECT WindowRectInParent(const WindowRecord* window);      // screen for top-level windows
void NotifyGeometry(WindowRecord* window, bool send);     // WM_SIZE / WM_MOVE when they changed
void SettleOuterRect(WindowRecord* window);               // puts a just shown top-level window back
class QIcon IconOfHandle(HICON icon);                     // a built-in icon by its resource number
void ApplyClassIcon(WindowRecord* window);                // the window's frame shows its class icon
void ApplyShowState(WindowRecord* window);                // pushes visible and show to the widgets
void SetOuterGeometry(WindowRecord* window, const RECT& rect);
// The first top-level window of its kind asks the window manager which frame it will get, before the
// window is sized and shown; the answer stands for the frame of its kind until a real one is seen.
void LearnFrameBeforeShowing(WindowRecord* window);
bool AskFrameExtents(QWidget* outer, class QMargins* frame);  // X11 only; false when not told in time

// Activation and focus
void ActivateTopLevel(HWND window);
void ActivateAnotherTopLevel(HWND except);
void DropFocusFrom(WindowRecord* window);                 // the window is going away
void ApplicationStateChanged(bool active);
extern HWND gFocusWnd;
extern HWND gActiveWnd;
extern HWND gCaptureWnd;

// MDI
void RegisterMdiClientClass();
void MdiChildCreated(WindowRecord* client, WindowRecord* child);
void MdiChildGone(WindowRecord* child);
void MdiActivate(HWND client, HWND child, bool focus);
void MdiActivateNext(HWND client, HWND except);
void MdiChildMaximised(WindowRecord* child);
QWidget* NewMdiSubWindow(WindowRecord* client, WindowRecord* child);

// Painting and timers in the loop
void ForgetPaint(WindowRecord* window);
HWND NextWindowToPaint(HWND filter);
void ReleaseHeldPaints();  // the toolkit's turn or a WM_PAINT: UpdateWindow paints again
void GiveDueDefaultFonts();  // controls made while paints were held get the default font
void ApplyDueCursor();       // the cursor set while paints were held
void NoteShowStateChange();  // a window's visibility, show state, style or parent may have changed
void KillWindowTimers(HWND window);
bool TakeDueTimer(HWND filter, bool remove, MSG* message);
int MillisecondsToNextTimer();  // -1: no timer
DWORD TickNow();

// Keys
void InstallEventTranslation();
void PostKeyMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam, DWORD serial);
UINT VirtualKeyOfEvent(const class QKeyEvent* event, bool* extended);
int QtKeyOfVirtualKey(UINT virtualKey);
void RedeliverKey(WindowRecord* window, UINT message, WPARAM wParam, LPARAM lParam);
std::string StoredKeyText(DWORD serial);
void RedeliverInputMethod(WindowRecord* window, DWORD serial);  // a queued input method commit  // the UTF-8 text a queued key produced
extern DWORD gDispatchKeySerial;
bool RunKeyboardHooks(UINT virtualKey, LPARAM flags);     // true: swallowed
void TrackKeyState(UINT virtualKey, bool down, bool extended);
void TrackModifierState(unsigned qtModifiers);
// Drag enter, move and drop events of files over a window that accepts them; true when taken.
bool TranslateDrop(QWidget* widget, QEvent* event);
void SyncKeyState(const MSG& message);  // a key message leaves the queue

// Menus
void RebuildMenuBar(WindowRecord* window);
bool OpenMenuByMnemonic(WindowRecord* window, char letter);
void ForgetWindowMenus(WindowRecord* window);
class QMenu* BuildMenuForToolkit(HMENU menu, HWND owner, bool system, QWidget* parent);

// Dialogs
void RegisterDialogClass();
bool IsDialogRecord(const WindowRecord* window);
// Horizontal dialog units of a dialog in its pixels; of any other window, in the default face's.
int DialogUnitsToPixelsX(HWND window, int units);
// Shows a made dialog and runs the loop until EndDialog; the owner is disabled meanwhile.
INT_PTR RunDialogLoop(HWND dialog, HWND owner, bool focusFirst);

// The platform layer's private records: windows, classes, the handle table and the control-class hook.
#pragma once

#include "platform/window.h"

#include <QImage>
#include <QRegion>

#include <string>
#include <vector>

class QWidget;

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

enum ShowState { SHOW_HIDDEN, SHOW_NORMAL, SHOW_MINIMIZED, SHOW_MAXIMIZED };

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
  ShowState show = SHOW_HIDDEN;
  bool visible = false;                 // WS_VISIBLE
  bool enabled = true;
  bool destroying = false;
  bool flashed = false;                 // FlashWindow state
  bool mdiChild = false;
  RECT normalRect{};                    // restored rectangle, in parent client (or screen) coordinates
  POINT lastClientSize{-1, -1};         // last size reported by WM_SIZE
  POINT lastPosition{-32768, -32768};   // last position reported by WM_MOVE

  // The toolkit side. outer is the widget that is moved and shown (a top-level window, an MDI
  // sub-window or the control itself); client is the client area (the same widget for plain children).
  QWidget* outer = nullptr;
  QWidget* client = nullptr;

  // Every HDC of this window draws into image (the client area's size); the paint event copies it to
  // the screen. invalid is the region a WM_PAINT will report; erase asks BeginPaint for WM_ERASEBKGND.
  QImage image;
  QRegion invalid;
  bool erase = false;

  // Dialogs
  DLGPROC dlgProc = nullptr;
  LONG_PTR dlgResultValue = 0;          // DWL_MSGRESULT
  LONG_PTR dlgUser = 0;                 // DWL_USER
  bool dlgEnded = false;
  INT_PTR dlgResult = 0;
  int dlgBaseX = 6;                     // dialog base units in pixels
  int dlgBaseY = 13;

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
// Resizes the backing image to the client area, keeping what was drawn.
void SyncBackingImage(WindowRecord* window);

// The colour a class background brush paints with (brushes belong to the painting code); FALSE when
// the brush paints nothing.
BOOL GetBrushColour(HBRUSH brush, COLORREF* colour);

// Toolkit side of the loop: processes pending toolkit events; with wait, sleeps until at least one
// arrives or the next timer is due.
void PumpToolkitEvents(bool wait);

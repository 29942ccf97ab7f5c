// Window classes, the handle table, creating and destroying windows, window words and relations.
#include "platform/gdi/gdi_internal.h"
#include "platform/internal.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <cstring>
#include <memory>
#include <strings.h>

namespace {
// Keeps the window classes and the table that leads from a handle to its WindowRecord, on which
// the other calls here work. CreateWindowEx makes the record and its widgets, places them and only
// then sends WM_CREATE; DestroyWindow sends the closing messages and then empties the handle's
// slot. Records and widgets are set aside, not freed, until FreeBuriedWidgets runs with
// gDispatchDepth at 0. A window procedure may destroy windows, so handles are looked up again
// after messages that could do so. gApplyingState is set while this code itself changes a widget's
// parent, order or visibility.
constexpr std::uintptr_t kHandleBase = 0x10000;  // keeps handles apart from HWND_TOP, HWND_BOTTOM and -1

// Held by pointer, so that a class keeps its address when the list grows: each record's cls points
// at it.
std::vector<std::unique_ptr<WindowClass>> gClasses;
// Kept for the whole run (never destroyed), so that records stay reachable until the very end.
auto* const gHandleTable = new std::vector<WindowRecord*>();  // index = handle - kHandleBase; null once destroyed
// Both the outer and the client widget of a window lead to its record; they may be the same
// widget.
QHash<const QWidget*, WindowRecord*> gWidgetMap;
// QPointer turns null when a widget is deleted elsewhere, for example by its parent.
std::vector<QPointer<QWidget>> gBuried;
// Records whose handle is already gone, waiting to be freed.
auto* const gDeadRecords = new std::vector<WindowRecord*>();
WindowRecord* gDesktop = nullptr;
}  // namespace

bool gApplyingState = false;
// How many window and timer procedures are running inside one another.
int gDispatchDepth = 0;

// Slots are never used twice, so a stale handle cannot come to mean a newer window. The first
// handle is 0x10000, the next 0x10001.
HWND NewWindowHandle(WindowRecord* window) {
  gHandleTable->push_back(window);
  return reinterpret_cast<HWND>(kHandleBase + gHandleTable->size() - 1);
}

// The one test of a handle: null comes back for values below the base (null, HWND_BOTTOM), past
// the table's end (-1) and for destroyed windows.
WindowRecord* FindWindowRecord(HWND window) {
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(window);
  if (value < kHandleBase || value - kHandleBase >= gHandleTable->size()) return nullptr;
  return (*gHandleTable)[value - kHandleBase];
}

void ForgetWindowHandle(HWND window) {
  std::uintptr_t value = reinterpret_cast<std::uintptr_t>(window);
  if (value < kHandleBase || value - kHandleBase >= gHandleTable->size()) return;
  WindowRecord* record = (*gHandleTable)[value - kHandleBase];
  (*gHandleTable)[value - kHandleBase] = nullptr;
  // Code up the stack may still hold the record; it is freed with the buried widgets.
  if (record != nullptr) gDeadRecords->push_back(record);
}

void MapWidget(QWidget* widget, WindowRecord* window) {
  if (widget != nullptr) gWidgetMap.insert(widget, window);
}

void UnmapWidget(QWidget* widget) { gWidgetMap.remove(widget); }

WindowRecord* RecordOfWidget(const QWidget* widget) { return gWidgetMap.value(widget, nullptr); }

// Starts with the widget itself, then climbs its parents, so a widget inside a control leads to
// the control's window.
WindowRecord* RecordAtOrAbove(const QWidget* widget) {
  for (const QWidget* w = widget; w != nullptr; w = w->parentWidget()) {
    WindowRecord* record = gWidgetMap.value(w, nullptr);
    if (record != nullptr) return record;
  }
  return nullptr;
}

// Only hides the widget now: it may be in the middle of handling an event, so deleting it waits
// for FreeBuriedWidgets.
void BuryWidget(QWidget* widget) {
  if (widget == nullptr) return;
  widget->hide();
  gBuried.emplace_back(widget);
}

void FreeBuriedWidgets() {
  // A procedure further up the stack may still use a buried widget or a dead record, so nothing is
  // freed until the outermost one has returned.
  if (gDispatchDepth > 0) return;
  std::vector<QPointer<QWidget>> buried;
  // Swapped out first, so that anything buried during the deletions lands in a fresh list and not
  // in the one being walked.
  buried.swap(gBuried);
  for (QPointer<QWidget>& widget : buried) delete widget.data();  // a parent may have taken it already
  std::vector<WindowRecord*> dead;
  dead.swap(*gDeadRecords);
  for (WindowRecord* record : dead) delete record;
}

// ---- Classes ----

WindowClass* FindWindowClass(LPCSTR name) {
  if (name == nullptr) return nullptr;
  for (auto& cls : gClasses)
    if (strcasecmp(cls->name.c_str(), name) == 0) return cls.get();
  return nullptr;
}

// Turns a resource name into a text key: the number 101 becomes "#101", the name "MainMenu"
// becomes "mainmenu", and null gives an empty key.
std::string ResourceKey(LPCSTR name) {
  if (name == nullptr) return {};
  if (IS_INTRESOURCE(name)) return "#" + std::to_string(reinterpret_cast<std::uintptr_t>(name));
  std::string key = name;
  for (char& c : key) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
  return key;
}

static ATOM AddClass(std::unique_ptr<WindowClass> cls) {
  // Names are compared without regard to case, so "Edit" is refused when "EDIT" exists.
  if (cls->name.empty() || FindWindowClass(cls->name.c_str()) != nullptr) return 0;
  gClasses.push_back(std::move(cls));
  // Taken after the class is added, so the first one gets 0xC001 and 0 stays free to mean failure.
  return static_cast<ATOM>(0xC000 + gClasses.size());
}

ATOM RegisterClass(const WNDCLASS* windowClass) {
  if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr) return 0;
  auto cls = std::make_unique<WindowClass>();
  cls->name = windowClass->lpszClassName;
  cls->style = windowClass->style;
  cls->proc = windowClass->lpfnWndProc;
  cls->icon = windowClass->hIcon;
  cls->cursor = windowClass->hCursor;
  cls->background = windowClass->hbrBackground;
  // A numbered menu is kept as "#101", which CreateWindowEx turns back into a number; a named one
  // is kept as given.
  if (windowClass->lpszMenuName != nullptr)
    cls->menuName = IS_INTRESOURCE(windowClass->lpszMenuName) ? ResourceKey(windowClass->lpszMenuName) : windowClass->lpszMenuName;
  return AddClass(std::move(cls));
}

// The factory marks a control class: CreateWindowEx lets it make the widget, and such windows get
// no backing image.
BOOL RegisterControlClass(LPCSTR name, UINT classStyle, WNDPROC proc, ControlWidgetFactory factory) {
  if (name == nullptr || proc == nullptr || factory == nullptr) return FALSE;
  auto cls = std::make_unique<WindowClass>();
  cls->name = name;
  cls->style = classStyle;
  cls->proc = proc;
  cls->factory = factory;
  return AddClass(std::move(cls)) != 0;
}

BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
  for (auto it = gClasses.begin(); it != gClasses.end(); ++it) {
    if (strcasecmp((*it)->name.c_str(), className) != 0) continue;
    // Walks the whole table, because live records point at the class and would be left with a
    // dangling pointer.
    for (WindowRecord* record : *gHandleTable)
      if (record != nullptr && record->cls == it->get()) return FALSE;  // still in use
    gClasses.erase(it);
    return TRUE;
  }
  return FALSE;
}

BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* out) {
  WindowClass* cls = FindWindowClass(className);
  if (cls == nullptr || out == nullptr) return FALSE;
  *out = WNDCLASS{};
  out->style = cls->style;
  out->lpfnWndProc = cls->proc;
  out->hIcon = cls->icon;
  out->hCursor = cls->cursor;
  out->hbrBackground = cls->background;
  // Points into the class itself, so it holds only as long as the class stays registered. The menu
  // name is left null.
  out->lpszClassName = cls->name.c_str();
  return TRUE;
}

int GetClassName(HWND window, LPSTR buffer, int size) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->cls == nullptr || buffer == nullptr || size <= 0) return 0;
  // Leaves room for the closing zero: a size of 5 turns "BUTTON" into "BUTT" and returns 4.
  int n = std::min<int>(size - 1, static_cast<int>(record->cls->name.size()));
  std::memcpy(buffer, record->cls->name.data(), n);
  buffer[n] = '\0';
  return n;
}

// ---- The desktop ----

WindowRecord* DesktopRecord() {
  // Made at the first call. It is given no class, procedure or widgets here, so code that may meet
  // it must check for null.
  if (gDesktop == nullptr) {
    gDesktop = new WindowRecord;
    gDesktop->handle = NewWindowHandle(gDesktop);
    gDesktop->visible = true;
    gDesktop->style = WS_VISIBLE;
  }
  return gDesktop;
}

HWND GetDesktopWindow() { return DesktopRecord()->handle; }

// ---- Creating ----

static void SetTopLevelFlags(WindowRecord* record);

// Returns the window itself unless it is a child. MDI children carry WS_CHILD too, so the climb
// goes on past them to the frame.
WindowRecord* TopLevelOf(WindowRecord* window) {
  while (window != nullptr && (window->style & WS_CHILD) != 0) window = FindWindowRecord(window->parent);
  return window;
}

WindowRecord* MdiChildOf(WindowRecord* window) {
  for (; window != nullptr; window = FindWindowRecord(window->parent))
    if (window->mdiChild) return window;
  return nullptr;
}

QWidget* ParentClientWidget(const WindowRecord* window) {
  WindowRecord* parent = FindWindowRecord(window->parent);
  return parent != nullptr ? parent->client : nullptr;
}

// x alone decides whether both x and y are chosen here, and width does the same for both sizes.
// Plain children get 0 for what is left open.
static void DefaultPlacement(WindowRecord* record, int& x, int& y, int& width, int& height) {
  if ((record->style & WS_CHILD) != 0 && !record->mdiChild) {
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
    return;
  }
  RECT area{};
  if (record->mdiChild)
    GetClientRect(record->parent, &area);
  else
    GetClientRect(GetDesktopWindow(), &area);
  static int cascade = 0;
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  // Three quarters of the area: 1000 by 800 gives 750 by 600.
  if (width == CW_USEDEFAULT) {
    width = area.right * 3 / 4;
    height = area.bottom * 3 / 4;
  }
  if (x == CW_USEDEFAULT) {
    // Eight steps down the diagonal, then back to the corner: with a step of 24 the places are 0,
    // 24 and so on to 168, then 0 again. Top-level windows and MDI children share the counter.
    x = y = step * (cascade++ % 8);
  }
}

HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU menuOrId, HINSTANCE instance, void* param) {
  WindowClass* cls = FindWindowClass(className);
  if (cls == nullptr) return nullptr;
  WindowRecord* parentRecord = FindWindowRecord(parent);
  // The desktop as parent means no parent, so a child of the desktop is refused below.
  if (parentRecord == DesktopRecord()) parentRecord = nullptr;
  bool child = (style & WS_CHILD) != 0;
  if (child && (parentRecord == nullptr || parentRecord->client == nullptr)) return nullptr;

  auto* record = new WindowRecord;
  // The handle must exist before the widgets are made, since they keep it to find their record.
  record->handle = NewWindowHandle(record);
  record->cls = cls;
  record->proc = cls->proc;
  record->text = title != nullptr ? title : "";
  // The shown, minimised and maximised bits are kept out of the stored style: the fields visible
  // and show hold that state, and GetWindowLong puts the bits back in.
  record->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
  record->exStyle = exStyle;
  record->mdiChild = (exStyle & WS_EX_MDICHILD) != 0 && child;
  if (child) {
    record->parent = parentRecord->handle;
    // The same argument is a control id for a child and a menu for any other window.
    record->id = static_cast<int>(reinterpret_cast<std::intptr_t>(menuOrId));
  } else {
    // Whatever is given as parent, the owner is its top-level window: a button passed here makes
    // its dialog the owner.
    WindowRecord* ownerTop = TopLevelOf(parentRecord);
    record->owner = ownerTop != nullptr ? ownerTop->handle : nullptr;
    record->menu = menuOrId;
    if (record->menu == nullptr && !cls->menuName.empty()) {
      std::string name = cls->menuName;
      if (name[0] == '#')
        record->menu = LoadMenu(instance, MAKEINTRESOURCE(std::stoi(name.substr(1))));
      else
        record->menu = LoadMenu(instance, name.c_str());
    }
  }
  HWND handle = record->handle;

  if (cls->factory != nullptr) {
    // A factory may set client itself (the MDI client's is its viewport).
    record->outer = cls->factory(record, child ? parentRecord->client : nullptr);
    if (record->client == nullptr) record->client = record->outer;
  } else if (record->mdiChild) {
    record->client = NewClientWidget(record, nullptr);
    record->outer = NewMdiSubWindow(parentRecord, record);
  } else if (child) {
    record->outer = record->client = NewClientWidget(record, parentRecord->client);
  } else {
    record->outer = NewTopLevelFrame(record);
  }
  if (record->outer == nullptr || record->client == nullptr) {
    // The record is not deleted here; it joins the dead ones and is freed with them.
    ForgetWindowHandle(handle);
    return nullptr;
  }
  MapWidget(record->outer, record);
  MapWidget(record->client, record);
  if (!child || record->mdiChild) ApplyClassIcon(record);
  if (record->exStyle & WS_EX_ACCEPTFILES) record->client->setAcceptDrops(true);
  if (!child) {
    SetTopLevelFlags(record);
    LearnFrameBeforeShowing(record);
  }
  record->outer->hide();
  if (child && !record->mdiChild) {
    // A new child goes below its siblings: the first one made stays on top, and the z-order is the
    // creation order that dialog tab order and radio groups walk.
    bool saved = gApplyingState;
    gApplyingState = true;
    record->outer->lower();
    gApplyingState = saved;
  }
  if (!child) RaiseTopLevel(handle);
  if (record->mdiChild) MdiChildCreated(parentRecord, record);

  DefaultPlacement(record, x, y, width, height);
  if (!child) {
    MINMAXINFO info{};
    info.ptMaxTrackSize = {32767, 32767};
    // This message reaches the procedure before WM_CREATE, so the procedure must cope with it
    // before it has set anything up. Only the minimum size is read back.
    SendMessage(handle, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    // The procedure may have destroyed the window, and the record must not be used then.
    if (FindWindowRecord(handle) == nullptr) return nullptr;
    if (info.ptMinTrackSize.x > 0 || info.ptMinTrackSize.y > 0)
      record->outer->setMinimumSize(std::max<int>(0, info.ptMinTrackSize.x), std::max<int>(0, info.ptMinTrackSize.y));
  }
  // Negative sizes count as 0.
  SetOuterGeometry(record, RECT{x, y, x + std::max(0, width), y + std::max(0, height)});
  if (!record->mdiChild && !child)
    record->outer->setWindowTitle(DecodeText(record->text.data(), static_cast<int>(record->text.size())));
  record->normalRect = WindowRectInParent(record);
  SizeBackingImage(record);
  InvalidateRecord(record, nullptr, true);

  CREATESTRUCT create{};
  create.lpCreateParams = param;
  create.hInstance = instance;
  create.hMenu = menuOrId;
  create.hwndParent = parent;
  create.cx = width;
  create.cy = height;
  create.x = x;
  create.y = y;
  create.style = static_cast<LONG>(style);
  create.lpszName = title;
  create.lpszClass = className;
  create.dwExStyle = exStyle;
  // An answer of -1 refuses the window, which is then destroyed in the usual way, closing messages
  // included.
  if (SendMessage(handle, WM_CREATE, 0, reinterpret_cast<LPARAM>(&create)) == -1) {
    DestroyWindow(handle);
    return nullptr;
  }
  // Any other answer does not prove that the window survived its own WM_CREATE, so it is looked up
  // again.
  record = FindWindowRecord(handle);
  if (record == nullptr) return nullptr;
  NotifyGeometry(record, true);

  // Shown only after WM_CREATE has been handled. The caller's style is read here, since the stored
  // one no longer has these bits.
  if ((style & WS_VISIBLE) != 0) {
    int command = SW_SHOW;
    if ((style & WS_MAXIMIZE) != 0)
      command = SW_SHOWMAXIMIZED;
    else if ((style & WS_MINIMIZE) != 0)
      command = SW_SHOWMINIMIZED;
    else if (record->mdiChild) {
      // A new child joins a maximised set.
      WindowRecord* client = FindWindowRecord(record->parent);
      if (client != nullptr && client->mdiActive != nullptr && IsZoomed(client->mdiActive)) command = SW_SHOWMAXIMIZED;
    }
    // This also overrides a maximise or minimise chosen above.
    if (child && !record->mdiChild) command = SW_SHOWNA;  // plain children never take the activation
    ShowWindow(handle, command);
  } else if ((style & WS_MAXIMIZE) != 0) {
    // A window made hidden only has its state noted, without being shown.
    record->show = SHOW_MAXIMIZED;
  } else if ((style & WS_MINIMIZE) != 0) {
    record->show = SHOW_MINIMIZED;
  }
  // Showing runs window procedures too, so the window may be gone by now.
  return FindWindowRecord(handle) != nullptr ? handle : nullptr;
}

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width, int height, HWND parent,
                  HMENU menuOrId, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menuOrId, instance, param);
}

// The toolkit's frame of a top-level window: owned windows stay above their owner, windows without a
// caption have no frame, tool pop-ups (tips) never take the focus.
static void SetTopLevelFlags(WindowRecord* record) {
  Qt::WindowFlags flags = record->owner != nullptr ? Qt::Dialog : Qt::Window;
  // WS_CAPTION is made of two bits, so the whole mask is compared: a window with only WS_BORDER
  // still has no frame.
  if ((record->style & WS_CAPTION) != WS_CAPTION) {
    flags |= Qt::FramelessWindowHint;
  } else {
    flags |= Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    if ((record->style & WS_SYSMENU) != 0) flags |= Qt::WindowSystemMenuHint;
    if ((record->style & WS_MINIMIZEBOX) != 0) flags |= Qt::WindowMinimizeButtonHint;
    if ((record->style & WS_MAXIMIZEBOX) != 0) flags |= Qt::WindowMaximizeButtonHint;
  }
  if ((record->exStyle & WS_EX_TOOLWINDOW) != 0) {
    // The window type is a single value inside the flags, so the old one is cleared before Tool is
    // set.
    flags &= ~(Qt::Window | Qt::Dialog);
    flags |= Qt::Tool | Qt::WindowDoesNotAcceptFocus;
  }
  if ((record->exStyle & WS_EX_TOPMOST) != 0) flags |= Qt::WindowStaysOnTopHint;
  WindowRecord* owner = FindWindowRecord(record->owner);
  // The old value is put back instead of false, because a window may be made while an outer change
  // is still being applied.
  bool saved = gApplyingState;
  gApplyingState = true;
  record->outer->setParent(owner != nullptr ? owner->outer : nullptr, flags);
  gApplyingState = saved;
}

// ---- Destroying ----

static void CollectTree(HWND window, std::vector<HWND>& out) {
  out.push_back(window);
  for (HWND child : ChildrenInZOrder(window)) CollectTree(child, out);
}

BOOL DestroyWindow(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  // The destroying mark makes a second call from inside a WM_DESTROY handler return FALSE instead
  // of starting again. The desktop cannot be destroyed.
  if (record == nullptr || record == DesktopRecord() || record->destroying) return FALSE;
  // Owned windows (dialogs, boxes) go first.
  if ((record->style & WS_CHILD) == 0) {
    for (HWND top : ChildrenInZOrder(nullptr)) {
      WindowRecord* owned = FindWindowRecord(top);
      if (owned != nullptr && owned->owner == window) DestroyWindow(top);
    }
  }
  // The tree is listed once, before any of its messages go out. Handlers may still destroy
  // windows, so every later step looks the handle up again.
  std::vector<HWND> tree;
  CollectTree(window, tree);
  for (HWND h : tree)
    if (WindowRecord* r = FindWindowRecord(h)) r->destroying = true;

  if (record->visible && record->outer != nullptr) {
    gApplyingState = true;
    record->outer->hide();
    gApplyingState = false;
  }
  if (record->mdiChild) MdiChildGone(record);
  if ((record->style & WS_CHILD) == 0 && gActiveWnd == window) ActivateAnotherTopLevel(window);
  // Capture, focus and timers are taken away before WM_DESTROY, so they no longer point at windows
  // that are going.
  for (HWND h : tree) {
    if (gCaptureWnd == h) gCaptureWnd = nullptr;
    if (gFocusWnd == h) gFocusWnd = nullptr;
    KillWindowTimers(h);
  }
  // WM_DESTROY goes to the parent first, while its children still exist; WM_NCDESTROY below goes
  // to the children first.
  for (HWND h : tree)
    if (FindWindowRecord(h) != nullptr) SendMessage(h, WM_DESTROY, 0, 0);
  for (auto it = tree.rbegin(); it != tree.rend(); ++it)
    if (FindWindowRecord(*it) != nullptr) SendMessage(*it, WM_NCDESTROY, 0, 0);
  // The handles stay good until all messages are out. The paint, menu and widget entries go before
  // the handle, as they are found through the record.
  for (HWND h : tree) {
    WindowRecord* r = FindWindowRecord(h);
    if (r == nullptr) continue;
    ForgetPaint(r);
    ForgetWindowMenus(r);
    UnmapWidget(r->outer);
    UnmapWidget(r->client);
    if ((r->style & WS_CHILD) == 0) ForgetTopLevel(h);
    if (gActiveWnd == h) gActiveWnd = nullptr;
    ForgetWindowHandle(h);
  }
  // Only the root's widget is buried: the widgets inside it are deleted with it by the toolkit.
  BuryWidget(record->outer);
  return TRUE;
}

// ---- State and relations ----

BOOL IsWindow(HWND window) { return FindWindowRecord(window) != nullptr; }

// True only if the window and each parent up to its top-level window are visible. A minimised
// window still counts as visible, since show is not looked at.
BOOL IsWindowVisible(HWND window) {
  for (WindowRecord* record = FindWindowRecord(window); record != nullptr;
       record = FindWindowRecord(record->parent)) {
    if (!record->visible) return FALSE;
    if ((record->style & WS_CHILD) == 0) return TRUE;
  }
  return FALSE;
}

BOOL IsWindowEnabled(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  return record != nullptr && record->enabled;
}

// Returns whether the window was disabled before, not whether the call succeeded.
BOOL EnableWindow(HWND window, BOOL enable) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  BOOL wasDisabled = !record->enabled;
  bool now = enable != FALSE;
  if (record->enabled != now) {
    record->enabled = now;
    if (now)
      record->style &= ~WS_DISABLED;
    else
      record->style |= WS_DISABLED;
    if ((record->style & WS_CHILD) == 0) {
      // A disabled top-level window (the owner of a modal dialog) refuses input but keeps its looks;
      // the event translation drops what is meant for it.
    } else if (record->outer != nullptr) {
      record->outer->setEnabled(now);
    }
    if (!now && gFocusWnd != nullptr) {
      WindowRecord* focus = FindWindowRecord(gFocusWnd);
      // The focus is dropped only when this very window has it; a focused child of it keeps the
      // focus.
      if (focus == record) SetFocus(nullptr);
    }
    // Sent only when the state really changes.
    SendMessage(window, WM_ENABLE, now, 0);
  }
  return wasDisabled;
}

BOOL IsIconic(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  return record != nullptr && record->show == SHOW_MINIMIZED;
}

BOOL IsZoomed(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  return record != nullptr && record->show == SHOW_MAXIMIZED;
}

// A window is not its own child, and being owned does not count: the climb follows WS_CHILD links
// alone.
BOOL IsChild(HWND parent, HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  while (record != nullptr && (record->style & WS_CHILD) != 0) {
    if (record->parent == parent) return TRUE;
    record = FindWindowRecord(record->parent);
  }
  return FALSE;
}

// A child answers with its parent, any other window with its owner, which may be null.
HWND GetParent(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return nullptr;
  return (record->style & WS_CHILD) != 0 ? record->parent : record->owner;
}

HWND SetParent(HWND window, HWND newParent) {
  WindowRecord* record = FindWindowRecord(window);
  WindowRecord* parent = FindWindowRecord(newParent);
  // Only plain children can move. Top-level windows and MDI children are refused, and so is the
  // desktop as the new parent.
  if (record == nullptr || (record->style & WS_CHILD) == 0 || record->mdiChild || parent == nullptr ||
      parent->client == nullptr || parent == DesktopRecord())
    return nullptr;
  HWND old = record->parent;
  // Read while the old parent still holds, because the place is relative to the parent; the window
  // keeps the same coordinates inside the new one.
  RECT rect = WindowRectInParent(record);
  record->parent = newParent;
  gApplyingState = true;
  record->outer->setParent(parent->client);
  gApplyingState = false;
  SetOuterGeometry(record, rect);
  // The toolkit hides a widget when its parent changes, so the show state must be applied again.
  ApplyShowState(record);
  return old;
}

HWND GetTopWindow(HWND parent) {
  // Null asks for the list of top-level windows, so the desktop's handle is turned into it.
  std::vector<HWND> children = ChildrenInZOrder(parent == GetDesktopWindow() ? nullptr : parent);
  return children.empty() ? nullptr : children.front();
}

HWND GetWindow(HWND window, UINT relation) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return nullptr;
  if (relation == GW_CHILD) return GetTopWindow(window);
  if (relation == GW_OWNER) return (record->style & WS_CHILD) != 0 ? nullptr : record->owner;
  // The siblings of a top-level window are all top-level windows, whoever owns them.
  std::vector<HWND> siblings = ChildrenInZOrder((record->style & WS_CHILD) != 0 ? record->parent : nullptr);
  auto it = std::find(siblings.begin(), siblings.end(), window);
  // A window outside the list has no neighbours, and the code below relies on a valid position.
  if (it == siblings.end()) return nullptr;
  switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return it + 1 != siblings.end() ? *(it + 1) : nullptr;
    case GW_HWNDPREV: return it != siblings.begin() ? *(it - 1) : nullptr;
    default: return nullptr;
  }
}

// Visits each child and then its descendants before the next sibling. One false from the callback
// ends the walk at every depth.
static bool EnumTree(HWND parent, WNDENUMPROC callback, LPARAM lParam) {
  for (HWND child : ChildrenInZOrder(parent)) {
    // An earlier callback may have destroyed this window.
    if (FindWindowRecord(child) == nullptr) continue;
    if (!callback(child, lParam)) return false;
    if (!EnumTree(child, callback, lParam)) return false;
  }
  return true;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM lParam) {
  if (callback == nullptr || FindWindowRecord(parent) == nullptr) return FALSE;
  return EnumTree(parent, callback, lParam) ? TRUE : FALSE;
}

BOOL EnumWindows(WNDENUMPROC callback, LPARAM lParam) {
  if (callback == nullptr) return FALSE;
  for (HWND top : ChildrenInZOrder(nullptr))
    if (FindWindowRecord(top) != nullptr && !callback(top, lParam)) return FALSE;
  return TRUE;
}

// A null class or title matches anything. The class is compared without regard to case, the title
// exactly, and only top-level windows are searched.
HWND FindWindow(LPCSTR className, LPCSTR title) {
  for (HWND top : ChildrenInZOrder(nullptr)) {
    WindowRecord* record = FindWindowRecord(top);
    if (record == nullptr) continue;
    if (className != nullptr && strcasecmp(record->cls->name.c_str(), className) != 0) continue;
    if (title != nullptr && record->text != title) continue;
    return top;
  }
  return nullptr;
}

int GetDlgCtrlID(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  return record != nullptr && (record->style & WS_CHILD) != 0 ? record->id : 0;
}

// ---- Window words ----

LONG_PTR GetWindowLong(HWND window, int index) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return 0;
  // The DWL_ indexes mean something only on dialogs; on other windows they fall through to the
  // switch.
  if (IsDialogRecord(record)) {
    if (index == DWL_MSGRESULT) return record->dlgResultValue;
    if (index == DWL_DLGPROC) return reinterpret_cast<LONG_PTR>(record->dlgProc);
    if (index == DWL_USER) return record->dlgUser;
  }
  switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(record->proc);
    case GWL_HINSTANCE: return 1;
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>(GetParent(window));
    case GWL_ID: return record->id;
    case GWL_STYLE:
      // The show bits are worked out from the present state, as the stored style does not hold
      // them.
      return static_cast<LONG_PTR>(record->style | (record->visible ? WS_VISIBLE : 0) |
                                   (record->show == SHOW_MINIMIZED ? WS_MINIMIZE : 0) |
                                   (record->show == SHOW_MAXIMIZED ? WS_MAXIMIZE : 0));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(record->exStyle);
    case GWL_USERDATA: return record->userData;
    default: return 0;
  }
}

LONG_PTR SetWindowLong(HWND window, int index, LONG_PTR value) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return 0;
  // Read before any change, since the old value is the answer. An index that cannot be set gives
  // 0.
  LONG_PTR old = GetWindowLong(window, index);
  if (IsDialogRecord(record)) {
    if (index == DWL_MSGRESULT) {
      record->dlgResultValue = value;
      return old;
    }
    if (index == DWL_DLGPROC) {
      record->dlgProc = reinterpret_cast<DLGPROC>(value);
      return old;
    }
    if (index == DWL_USER) {
      record->dlgUser = value;
      return old;
    }
  }
  switch (index) {
    case GWL_WNDPROC:
      // A null procedure is ignored, so the window keeps the one it has.
      if (value != 0) record->proc = reinterpret_cast<WNDPROC>(value);
      break;
    case GWL_ID: record->id = static_cast<int>(value); break;
    case GWL_USERDATA: record->userData = value; break;
    case GWL_EXSTYLE: record->exStyle = static_cast<DWORD>(value); break;
    case GWL_STYLE: {
      DWORD style = static_cast<DWORD>(value);
      // WS_CHILD cannot be changed this way, as parent and owner depend on it. The minimise and
      // maximise bits are dropped, and visibility is applied separately below.
      record->style = (record->style & WS_CHILD) | (style & ~(WS_CHILD | WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE));
      bool visible = (style & WS_VISIBLE) != 0;
      if (visible != record->visible) {
        record->visible = visible;
        ApplyShowState(record);
      }
      break;
    }
    default: return 0;
  }
  return old;
}

LRESULT CallWindowProc(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (procedure == nullptr) return 0;
  // Counted like SendMessage, so that nothing is freed under a procedure called through here.
  ++gDispatchDepth;
  LRESULT result = procedure(window, message, wParam, lParam);
  --gDispatchDepth;
  return result;
}

// ---- Text ----

BOOL SetWindowText(HWND window, LPCSTR text) {
  if (FindWindowRecord(window) == nullptr) return FALSE;
  // The text is not stored here: the window's procedure gets WM_SETTEXT and decides, so a control
  // or a replaced procedure can treat it in its own way.
  return SendMessage(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : "")) != 0;
}

int GetWindowText(HWND window, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) return 0;
  // Emptied first, so that the caller gets a terminated string even when the window does not
  // exist.
  buffer[0] = '\0';
  if (FindWindowRecord(window) == nullptr) return 0;
  return static_cast<int>(SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLength(HWND window) {
  if (FindWindowRecord(window) == nullptr) return 0;
  return static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
}

// ---- Start ----

void InitWindowSystem() {
  // Later calls do nothing, so the classes are registered and the event translation installed
  // once.
  static bool done = false;
  if (done) return;
  done = true;
  DesktopRecord();
  RegisterMdiClientClass();
  RegisterDialogClass();
  RegisterControlClasses();
  InstallEventTranslation();
}

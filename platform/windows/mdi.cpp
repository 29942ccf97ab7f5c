// The MDI client: children with ids from the first child id, activation, tiling, cascading and icons.
#include "platform/gdi/gdi_internal.h"
#include "platform/internal.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// The workspace shows the MDI client's backing image, so that the program can paint it.
class MdiArea : public QMdiArea {
 public:
  MdiArea(HWND handle, QWidget* parent) : QMdiArea(parent), handle_(handle) {
    // MdiActivate carries the maximised state from one child to the next itself, so the toolkit
    // must not do it as well.
    setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    setActivationOrder(QMdiArea::StackingOrder);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Handles activation that starts in the toolkit, such as a click on a subwindow. The request
    // is posted, not run here, so the activation messages go out after the toolkit has finished
    // its own switch. Changes made under gApplyingState, and a child that is already active, are
    // ignored; otherwise MdiActivate would trigger itself again.
    connect(this, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
      if (gApplyingState || sub == nullptr) return;
      WindowRecord* client = FindWindowRecord(handle_);
      WindowRecord* child = RecordOfWidget(sub);
      if (client != nullptr && child != nullptr && client->mdiActive != child->handle)
        PostMessage(handle_, WMP_MDIACTIVATE, reinterpret_cast<WPARAM>(child->handle), 0);
    });
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    // A scroll area draws on its viewport, so the painter must be opened on that and not on the
    // area itself.
    QPainter painter(viewport());
    WindowRecord* record = FindWindowRecord(handle_);
    if (record == nullptr || record->image.isNull()) {
      painter.fillRect(event->rect(), palette().dark());
      return;
    }
    // Source and target rectangles are the same, so the image must be laid out in viewport
    // coordinates. Only the exposed parts are copied.
    for (const QRect& rect : event->region()) painter.drawImage(rect, record->image, rect);
  }

 private:
  HWND handle_;
};

constexpr int kAppWorkspaceBrush = 12 + 1;  // COLOR_APPWORKSPACE + 1

QWidget* MakeMdiArea(WindowRecord* window, QWidget* parent) {
  auto* area = new MdiArea(window->handle, parent);
  // Drawing and child content belong to the viewport, while the area itself is returned as the
  // outer widget, which is where AreaOf looks for it.
  window->client = area->viewport();
  return area;
}

MdiArea* AreaOf(WindowRecord* client) { return client != nullptr ? dynamic_cast<MdiArea*>(client->outer) : nullptr; }

// Keeps the order of ChildrenInZOrder, topmost first. With iconic set it picks the minimised
// children, otherwise all other visible ones, a maximised one included; that is why Tile and
// Cascade restore those first.
std::vector<HWND> ArrangeableChildren(HWND client, bool iconic, bool skipDisabled) {
  std::vector<HWND> out;
  for (HWND child : ChildrenInZOrder(client)) {
    WindowRecord* record = FindWindowRecord(child);
    if (record == nullptr || !record->mdiChild || !record->visible || record->destroying) continue;
    if ((record->show == SHOW_MINIMIZED) != iconic) continue;
    if (skipDisabled && !record->enabled) continue;
    out.push_back(child);
  }
  return out;
}

// Minimised children sit in rows along the bottom edge; returns the height they take.
int ArrangeIcons(HWND client) {
  RECT area{};
  GetClientRect(client, &area);
  std::vector<HWND> icons = ArrangeableChildren(client, true, false);
  std::reverse(icons.begin(), icons.end());  // bottom of the z-order first
  int width = GetSystemMetrics(SM_CXMINIMIZED);
  int height = GetSystemMetrics(SM_CYMINIMIZED);
  // At least one icon per row, which also keeps the divisions below from dividing by zero. With an
  // area 500 wide and icons 160 wide, three fit, so the fourth (i = 3) goes to row 1, column 0,
  // and two rows are reported.
  int perRow = std::max(1, static_cast<int>(area.right) / width);
  int rows = 0;
  for (size_t i = 0; i < icons.size(); ++i) {
    WindowRecord* record = FindWindowRecord(icons[i]);
    int row = static_cast<int>(i) / perRow;
    int col = static_cast<int>(i) % perRow;
    rows = row + 1;
    // The previous value is saved and put back, not simply cleared, so that a caller which has
    // already set the flag keeps it.
    bool saved = gApplyingState;
    gApplyingState = true;
    // Row 0 touches the bottom edge and further rows stack upwards.
    record->outer->move(col * width, area.bottom - (row + 1) * height);
    gApplyingState = saved;
  }
  return rows * height;
}

void PlaceChild(HWND child, int x, int y, int width, int height) {
  // A size of zero or less becomes one pixel. The null insert-after handle has no effect because
  // of SWP_NOZORDER.
  SetWindowPos(child, nullptr, x, y, std::max(1, width), std::max(1, height), SWP_NOZORDER | SWP_NOACTIVATE);
}

// Brings maximised children back to normal size without activating them, so that the sizes set
// afterwards show.
void RestoreMaximised(HWND client) {
  for (HWND child : ChildrenInZOrder(client))
    if (IsZoomed(child)) ShowWindow(child, SW_SHOWNOACTIVATE);
}

BOOL Tile(HWND client, UINT how) {
  RestoreMaximised(client);
  std::vector<HWND> children = ArrangeableChildren(client, false, (how & MDITILE_SKIPDISABLED) != 0);
  // The icons are arranged even when there is nothing to tile. Their height is taken off the area
  // below, so that tiled windows do not cover them.
  int iconHeight = ArrangeIcons(client);
  if (children.empty()) return FALSE;
  RECT area{};
  GetClientRect(client, &area);
  // However many icon rows there are, at least one pixel of height is left to share out.
  area.bottom = std::max<LONG>(area.top + 1, area.bottom - iconHeight);
  int n = static_cast<int>(children.size());
  // Vertical: columns side by side; horizontal: rows one above another. Later lines take the extra windows.
  int lines = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  if (n == 2) lines = 2;
  bool horizontal = (how & MDITILE_HORIZONTAL) != 0;
  int along = horizontal ? area.bottom : area.right;
  int across = horizontal ? area.right : area.bottom;
  int index = 0;
  for (int line = 0; line < lines; ++line) {
    // Five windows give three lines: 5 / 3 is 1 with 2 left over, so the lines hold 1, 2 and 2
    // windows. There are never more lines than windows, so inLine is at least 1 and the divisions
    // by it hold.
    int inLine = n / lines + (line >= lines - n % lines ? 1 : 0);
    // Multiplying before dividing makes each line start exactly where the one before ended, and
    // the last one reach the edge. A length of 100 in three lines gives the edges 0, 33, 66 and
    // 100; a fixed width of 33 would leave a gap.
    int start = along * line / lines;
    int end = along * (line + 1) / lines;
    for (int k = 0; k < inLine && index < n; ++k, ++index) {
      int from = across * k / inLine;
      int to = across * (k + 1) / inLine;
      if (horizontal)
        PlaceChild(children[index], from, start, to - from, end - start);
      else
        PlaceChild(children[index], start, from, end - start, to - from);
    }
  }
  return TRUE;
}

BOOL Cascade(HWND client, UINT how) {
  RestoreMaximised(client);
  std::vector<HWND> children = ArrangeableChildren(client, false, (how & MDITILE_SKIPDISABLED) != 0);
  int iconHeight = ArrangeIcons(client);
  if (children.empty()) return FALSE;
  RECT area{};
  GetClientRect(client, &area);
  area.bottom = std::max<LONG>(area.top + 1, area.bottom - iconHeight);
  // One step is the height of a title bar and its frame, so the title of each window stays visible
  // under the next.
  int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  int n = static_cast<int>(children.size());
  // The number of windows in one stair before it starts again at the top left; offsets stay within
  // about half of the shorter side. With an area of 800 by 600 and a step of 30, at most 600 / 2 /
  // 30 + 1 = 11 fit, and four windows use 4.
  int fit = std::max(1, std::min(n, static_cast<int>(std::min(area.right, area.bottom) / 2 / std::max(1, step)) + 1));
  // The size is chosen so that the last window of the stair ends at the edge, but is never below
  // half the area. In the same example four windows are 800 - 90 = 710 wide and 510 high, and the
  // last one starts at 90.
  int width = std::max<int>(area.right / 2, area.right - step * (fit - 1));
  int height = std::max<int>(area.bottom / 2, area.bottom - step * (fit - 1));
  // The bottom of the z-order goes first, so that the active child ends on top, last in the stair.
  for (int i = 0; i < n; ++i) {
    HWND child = children[static_cast<size_t>(n - 1 - i)];
    int offset = step * (i % fit);
    PlaceChild(child, offset, offset, width, height);
    // Raising each window as it is placed builds the stacking order to match the stair. The record
    // is looked up anew because placing a window sends it messages.
    if (WindowRecord* record = FindWindowRecord(child)) record->outer->raise();
  }
  return TRUE;
}

void Next(WindowRecord* client, HWND from, bool previous) {
  std::vector<HWND> order;
  for (HWND child : ChildrenInZOrder(client->handle)) {
    WindowRecord* record = FindWindowRecord(child);
    if (record != nullptr && record->mdiChild && record->visible && record->enabled && !record->destroying)
      order.push_back(child);
  }
  // Without a starting window the search begins at the active child.
  if (from == nullptr) from = client->mdiActive;
  auto it = std::find(order.begin(), order.end(), from);
  // Nothing happens when there is no other child to go to, or when the starting one is hidden,
  // disabled or being destroyed.
  if (order.size() < 2 || it == order.end()) return;
  if (previous) {
    // Backwards means the child just above in the z-order; from the top it wraps to the bottom
    // one.
    MdiActivate(client->handle, it != order.begin() ? *(it - 1) : order.back(), true);
    return;
  }
  HWND target = it + 1 != order.end() ? *(it + 1) : order.front();
  MdiActivate(client->handle, target, true);
  // Sending the child just left to the bottom makes repeated calls visit all of them. From A, B, C
  // the first call activates B and leaves B, C, A; the next one reaches C. Without it, the two
  // topmost would just take turns. Activation sends messages, so the record is looked up again.
  if (WindowRecord* record = FindWindowRecord(from)) record->outer->lower();
}

HWND CreateChild(WindowRecord* client, const MDICREATESTRUCT* request) {
  if (request == nullptr) return nullptr;
  DWORD style = request->style;
  // Unless the client was created with MDIS_ALLCHILDSTYLES, each child gets a full frame and is
  // visible, whatever the request asked for.
  if ((client->style & MDIS_ALLCHILDSTYLES) == 0) style |= WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  style |= WS_CHILD | WS_CLIPSIBLINGS;
  // The new child goes to the end of the list, so its id is the first id plus the current count:
  // with a first id of 100 and three children, 103. MdiChildCreated works it out by the same rule.
  UINT id = client->mdiFirstId + static_cast<UINT>(client->mdiChildren.size());
  // The whole request travels as the creation parameter, so the child finds its MDICREATESTRUCT in
  // lpCreateParams.
  return CreateWindowEx(WS_EX_MDICHILD, request->szClass, request->szTitle, style, request->x, request->y, request->cx,
                        request->cy, client->handle, reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)),
                        request->hOwner, const_cast<MDICREATESTRUCT*>(request));
}

LRESULT CALLBACK MdiClientProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* client = FindWindowRecord(window);
  if (client == nullptr) return 0;
  switch (message) {
    case WM_CREATE: {
      auto* create = reinterpret_cast<const CREATESTRUCT*>(lParam);
      auto* request = create != nullptr ? static_cast<const CLIENTCREATESTRUCT*>(create->lpCreateParams) : nullptr;
      // A missing structure or a zero id leaves the first id already in the record.
      if (request != nullptr && request->idFirstChild != 0) client->mdiFirstId = request->idFirstChild;
      if ((client->style & (WS_HSCROLL | WS_VSCROLL)) != 0 && AreaOf(client) != nullptr) {
        AreaOf(client)->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        AreaOf(client)->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
      }
      return 0;
    }
    case WM_MDICREATE: return reinterpret_cast<LRESULT>(CreateChild(client, reinterpret_cast<const MDICREATESTRUCT*>(lParam)));
    case WM_MDIDESTROY: {
      WindowRecord* child = FindWindowRecord(reinterpret_cast<HWND>(wParam));
      // Only a direct child of this client is destroyed; any other handle is ignored.
      if (child != nullptr && child->parent == window) DestroyWindow(child->handle);
      return 0;
    }
    case WM_MDIACTIVATE: MdiActivate(window, reinterpret_cast<HWND>(wParam), true); return 0;
    case WM_MDIGETACTIVE: {
      // A handle whose window has gone is reported as no active child.
      HWND active = IsWindow(client->mdiActive) ? client->mdiActive : nullptr;
      // The caller may pass a pointer in lParam to learn whether the active child is maximised;
      // zero means it does not ask.
      if (lParam != 0) *reinterpret_cast<BOOL*>(lParam) = active != nullptr && IsZoomed(active);
      return reinterpret_cast<LRESULT>(active);
    }
    case WM_MDINEXT: Next(client, reinterpret_cast<HWND>(wParam), lParam != 0); return 0;
    case WM_MDIMAXIMIZE: ShowWindow(reinterpret_cast<HWND>(wParam), SW_SHOWMAXIMIZED); return 0;
    case WM_MDIRESTORE: ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE); return 0;
    case WM_MDITILE: return Tile(window, static_cast<UINT>(wParam));
    case WM_MDICASCADE: return Cascade(window, static_cast<UINT>(wParam));
    case WM_MDIICONARRANGE: ArrangeIcons(window); return 0;
    case WM_MDISETMENU: return 0;
    case WM_SETFOCUS:
      // The client does not keep the focus when it has a visible active child, but hands it on.
      if (IsWindow(client->mdiActive) && IsWindowVisible(client->mdiActive)) SetFocus(client->mdiActive);
      return 0;
    case WM_ERASEBKGND: {
      COLORREF colour = RGB(128, 128, 128);
      GetBrushColour(reinterpret_cast<HBRUSH>(static_cast<std::intptr_t>(kAppWorkspaceBrush)), &colour);
      // Erasing fills the backing image, not the screen; the update then makes paintEvent copy it
      // to the viewport.
      client->image.fill(QColor(GetRValue(colour), GetGValue(colour), GetBValue(colour)));
      client->client->update();
      return 1;
    }
    case WM_PAINT:
      if (client->erase) SendMessage(window, WM_ERASEBKGND, 0, 0);
      // The erase message may run program code that destroys the window, so the record is fetched
      // again before it is touched.
      if ((client = FindWindowRecord(window)) != nullptr) {
        client->invalid = QRegion();
        client->erase = false;
      }
      return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}
}  // namespace

void RegisterMdiClientClass() { RegisterControlClass("mdiclient", 0, MdiClientProc, MakeMdiArea); }

QWidget* NewMdiSubWindow(WindowRecord* client, WindowRecord* child) {
  MdiArea* area = AreaOf(client);
  if (area == nullptr) return nullptr;
  auto* sub = new QMdiSubWindow();
  // Closing the subwindow must not delete it, because the window record still points to it.
  sub->setAttribute(Qt::WA_DeleteOnClose, false);
  Qt::WindowFlags flags = Qt::SubWindow;
  // WS_CAPTION consists of two bits, so both must be set; a child with only a border counts as
  // having no caption and becomes frameless.
  if ((child->style & WS_CAPTION) == WS_CAPTION) {
    flags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if ((child->style & WS_MINIMIZEBOX) != 0) flags |= Qt::WindowMinimizeButtonHint;
    if ((child->style & WS_MAXIMIZEBOX) != 0) flags |= Qt::WindowMaximizeButtonHint;
  } else {
    flags |= Qt::FramelessWindowHint;
  }
  sub->setWindowFlags(flags);
  sub->setWidget(child->client);
  sub->setWindowTitle(DecodeText(child->text.data(), static_cast<int>(child->text.size())));
  // The menu handler keeps the handle, not the record pointer, because the menu may open long
  // after this call.
  HWND handle = child->handle;
  auto* menu = new QMenu(sub);
  // The menu is filled each time it opens. The program first gets WM_INITMENUPOPUP, with TRUE in
  // the high word for a system menu, so that its changes to the items show in the menu built right
  // after.
  QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, handle] {
    HMENU system = GetSystemMenu(handle, FALSE);
    if (system != nullptr) {
      SendMessage(handle, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(system), MAKELPARAM(0, TRUE));
      BuildMenuForToolkit(system, handle, true, menu);
    }
  });
  sub->setSystemMenu(menu);
  bool saved = gApplyingState;
  // Adding a subwindow can make the toolkit activate it; the flag keeps that from being posted as
  // an activation. The child then stays hidden until it is shown explicitly.
  gApplyingState = true;
  area->addSubWindow(sub);
  sub->hide();
  gApplyingState = saved;
  return sub;
}

void MdiChildCreated(WindowRecord* client, WindowRecord* child) {
  // A child already in the list keeps its place and id. Each id is the first id plus the list
  // index, which DefFrameProc uses to find the child from a menu command.
  if (std::find(client->mdiChildren.begin(), client->mdiChildren.end(), child->handle) != client->mdiChildren.end()) return;
  child->id = static_cast<int>(client->mdiFirstId + client->mdiChildren.size());
  client->mdiChildren.push_back(child->handle);
}

void MdiChildGone(WindowRecord* child) {
  WindowRecord* client = FindWindowRecord(child->parent);
  if (client == nullptr) return;
  std::vector<HWND>& list = client->mdiChildren;
  auto it = std::find(list.begin(), list.end(), child->handle);
  if (it != list.end()) {
    // The child with the highest id takes the freed one, so that the ids stay contiguous.
    size_t index = static_cast<size_t>(it - list.begin());
    if (index + 1 != list.size()) {
      // With a first id of 100 and children A, B, C, removing B moves C to index 1 and changes its
      // id from 102 to 101. When the last child goes, nothing has to move.
      list[index] = list.back();
      if (WindowRecord* moved = FindWindowRecord(list[index])) moved->id = static_cast<int>(client->mdiFirstId + index);
    }
    list.pop_back();
  }
  // The list is already up to date here, so code that runs during the next activation sees the
  // right ids.
  if (client->mdiActive == child->handle) MdiActivateNext(client->handle, child->handle);
  if (MdiArea* area = AreaOf(client))
    if (auto* sub = qobject_cast<QMdiSubWindow*>(child->outer)) {
      bool saved = gApplyingState;
      gApplyingState = true;
      // This takes the subwindow out of the area without deleting it. The flag hides the toolkit's
      // own choice of a new active subwindow, since that was settled above.
      area->removeSubWindow(sub);
      gApplyingState = saved;
    }
}

// Keeps at most one child of a client maximised, by returning the others to normal.
void MdiChildMaximised(WindowRecord* child) {
  WindowRecord* client = FindWindowRecord(child->parent);
  if (client == nullptr) return;
  for (HWND other : client->mdiChildren) {
    WindowRecord* record = FindWindowRecord(other);
    if (record == nullptr || record == child || record->show != SHOW_MAXIMIZED) continue;
    record->show = SHOW_NORMAL;
    ApplyShowState(record);
  }
}

void MdiActivate(HWND clientHandle, HWND childHandle, bool focus) {
  WindowRecord* client = FindWindowRecord(clientHandle);
  WindowRecord* child = FindWindowRecord(childHandle);
  // A null child is accepted and means that no child is active any more; a window that is not an
  // MDI child of this client is refused.
  if (client == nullptr || (child != nullptr && (child->parent != clientHandle || !child->mdiChild))) return;
  HWND old = IsWindow(client->mdiActive) ? client->mdiActive : nullptr;
  // Activating the active child again only raises it; no messages are sent.
  if (old == childHandle) {
    if (child != nullptr) child->outer->raise();
    return;
  }
  bool followMaximised = old != nullptr && IsZoomed(old);
  // The new handle is stored before any message goes out, so a handler that asks for the active
  // child, or activates this one again, sees the new state.
  client->mdiActive = childHandle;
  if (old != nullptr) SendMessage(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(childHandle));
  // The old child's handler may have destroyed the new child or activated another one; in either
  // case this activation is over.
  if ((child = FindWindowRecord(childHandle)) == nullptr || client->mdiActive != childHandle) return;
  if (followMaximised && child->visible && child->show != SHOW_MAXIMIZED) {
    // A maximised set stays maximised: the one that leaves is restored, the new one maximised.
    child->restoreToMax = false;
    child->show = SHOW_MAXIMIZED;
    // The other maximised children are restored before the new one is shown maximised, so two are
    // never marked so at the end.
    MdiChildMaximised(child);
    ApplyShowState(child);
    if ((child = FindWindowRecord(childHandle)) == nullptr) return;
  }
  bool saved = gApplyingState;
  // The toolkit now follows the choice made here; without the flag its signal could come back as
  // another request.
  gApplyingState = true;
  child->outer->raise();
  if (MdiArea* area = AreaOf(client))
    if (auto* sub = qobject_cast<QMdiSubWindow*>(child->outer))
      if (child->visible) area->setActiveSubWindow(sub);
  gApplyingState = saved;
  // Both children get the same pair of handles, the one leaving in wParam and the one arriving in
  // lParam. Each compares them with its own handle to see which it is.
  SendMessage(childHandle, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(childHandle));
  if (!focus || !IsWindow(childHandle) || client->mdiActive != childHandle) return;
  WindowRecord* top = TopLevelOf(client);
  // Focus moves only when the frame is the active top-level window, so activating a child in the
  // background does not pull the focus out of another window.
  if (top == nullptr || top->handle != gActiveWnd) return;
  // Focus that is already on the child or a control inside it stays there.
  if (MdiChildOf(FindWindowRecord(gFocusWnd)) != FindWindowRecord(childHandle)) SetFocus(childHandle);
}

// Activates the topmost visible child other than the given one, which is usually on its way out.
void MdiActivateNext(HWND clientHandle, HWND except) {
  WindowRecord* client = FindWindowRecord(clientHandle);
  if (client == nullptr) return;
  for (HWND child : ChildrenInZOrder(clientHandle)) {
    WindowRecord* record = FindWindowRecord(child);
    if (child == except || record == nullptr || !record->mdiChild || !record->visible || record->destroying) continue;
    MdiActivate(clientHandle, child, true);
    return;
  }
  // With no candidate left the client has no active child. The old one is told so with a null
  // successor, if it still exists.
  if (client->mdiActive == except) {
    client->mdiActive = nullptr;
    if (IsWindow(except)) SendMessage(except, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(except), 0);
  }
}

// ---- Default procedures of the frame and its children ----

LRESULT DefFrameProc(HWND frame, HWND mdiClient, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* client = FindWindowRecord(mdiClient);
  switch (message) {
    case WM_COMMAND: {
      if (client == nullptr) break;
      UINT id = LOWORD(wParam);
      // Ids from the first id up to the number of children are the window list entries of the
      // menu; the offset is the index into the list.
      if (id >= client->mdiFirstId && id < client->mdiFirstId + client->mdiChildren.size()) {
        HWND child = client->mdiChildren[id - client->mdiFirstId];
        if (IsIconic(child)) ShowWindow(child, SW_RESTORE);
        MdiActivate(mdiClient, child, true);
        return 0;
      }
      // Ids from 0xF000 are system commands, such as SC_CLOSE, and go to the active child instead
      // of the frame.
      if (id >= 0xF000 && IsWindow(client->mdiActive)) return SendMessage(client->mdiActive, WM_SYSCOMMAND, wParam, lParam);
      break;
    }
    case WM_SETFOCUS:
      if (client != nullptr && IsWindowVisible(mdiClient)) SetFocus(mdiClient);
      return 0;
    case WM_SIZE:
      // The client fills the whole frame. A frame that needs room for a tool or status bar must
      // place the client itself and not pass WM_SIZE on to here.
      if (client != nullptr) MoveWindow(mdiClient, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
      return 0;
    default: break;
  }
  return DefWindowProc(frame, message, wParam, lParam);
}

LRESULT DefMDIChildProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || !record->mdiChild) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    // Closing goes through the client, whose WM_MDIDESTROY handler destroys the window.
    case WM_CLOSE: SendMessage(record->parent, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0); return 0;
    case WM_CHILDACTIVATE: MdiActivate(record->parent, window, true); return 0;
    case WM_SETFOCUS: {
      WindowRecord* client = FindWindowRecord(record->parent);
      // The child is getting the focus right now, so it is activated without asking for the focus
      // again.
      if (client != nullptr && client->mdiActive != window) MdiActivate(record->parent, window, false);
      break;
    }
    case WM_SYSCOMMAND:
      // The system uses the low four bits of a system command itself, so they are masked off
      // before comparing.
      if ((wParam & 0xFFF0) == SC_NEXTWINDOW || (wParam & 0xFFF0) == SC_PREVWINDOW) {
        SendMessage(record->parent, WM_MDINEXT, reinterpret_cast<WPARAM>(window), (wParam & 0xFFF0) == SC_PREVWINDOW);
        return 0;
      }
      break;
    default: break;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// TRUE means the key was used up, and the message loop should not translate or dispatch it.
BOOL TranslateMDISysAccel(HWND mdiClient, MSG* message) {
  if (message == nullptr || (message->message != WM_KEYDOWN && message->message != WM_SYSKEYDOWN)) return FALSE;
  WindowRecord* client = FindWindowRecord(mdiClient);
  WindowRecord* target = FindWindowRecord(message->hwnd);
  if (client == nullptr || target == nullptr || TopLevelOf(target) != TopLevelOf(client)) return FALSE;
  // A negative state means down: Control must be held and Alt must not.
  if (GetKeyState(VK_CONTROL) >= 0 || GetKeyState(VK_MENU) < 0) return FALSE;
  HWND active = IsWindow(client->mdiActive) ? client->mdiActive : nullptr;
  if (active == nullptr || !IsWindowEnabled(active)) return FALSE;
  if (message->wParam == VK_F4) {
    // The close request goes as a system command, so the child can still refuse or ask first.
    SendMessage(active, WM_SYSCOMMAND, SC_CLOSE, 0);
    return TRUE;
  }
  if (message->wParam == VK_F6) {
    // With Shift held as well, the order is reversed.
    SendMessage(mdiClient, WM_MDINEXT, reinterpret_cast<WPARAM>(active), GetKeyState(VK_SHIFT) < 0);
    return TRUE;
  }
  return FALSE;
}

UINT ArrangeIconicWindows(HWND parent) {
  WindowRecord* client = FindWindowRecord(parent);
  if (client == nullptr) return 0;
  ArrangeIcons(parent);
  // Returns the height of a single icon row, however many rows were filled.
  return static_cast<UINT>(GetSystemMetrics(SM_CYMINIMIZED));
}

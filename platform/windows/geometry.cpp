// Show states, placement, rectangles, coordinate mapping, z-order, system metrics and cursors.
#include "platform/gdi.h"
#include "platform/internal.h"
#include "platform/testing.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMargins>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>
#include <map>

// Turns show commands, positions and z-order requests into calls on Qt widgets, and reads
// rectangles back as the program expects them. Changes pass through SetOuterGeometry and
// ApplyShowState, which set gApplyingState while they touch the widget; NotifyGeometry then
// compares the result with the size and position last reported and issues WM_SIZE or WM_MOVE for a
// difference. A top-level window's outer rectangle is its client size plus a frame, which is
// remembered or asked for until the real one is seen. ShowWindow fetches the record again after
// steps that send messages, because a handler may destroy the window.
POINT gCursorPos{0, 0};

namespace {
// RaiseTopLevel and LowerTopLevel erase a handle before they insert it, so the same call serves
// for a new window and for a known one, and no handle is listed twice.
std::vector<HWND> gTopLevels;  // top-level windows, top first
HCURSOR gCursor = nullptr;

// Right and bottom are exclusive here, while QRect::right() is inclusive. A QRect at x 10 with
// width 100 gives right 110, where QRect::right() would say 109.
RECT ToRect(const QRect& r) { return RECT{r.x(), r.y(), r.x() + r.width(), r.y() + r.height()}; }

QRect ScreenRect() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->geometry() : QRect(0, 0, 800, 600);
}

bool IsTopLevel(const WindowRecord* record) { return (record->style & WS_CHILD) == 0; }

// The window manager's frame arrives only after a window is first shown. Until then a top-level window is
// taken to get the frame last seen on a decorated window of its kind (or of any kind), or, for the first
// window of its kind, the frame the manager said it would draw; so the outer and client sizes the program
// sets are still the ones it set once the frame is there.
std::map<int, QMargins> gFramesSeen;  // by Qt::WindowType
// Set from real frames alone, not from what the manager announced. It starts as zero margins, so a
// window shown with nothing known is taken to have no frame.
QMargins gLastFrameSeen;

bool Decorated(const QWidget* outer) {
  Qt::WindowFlags flags = outer->windowFlags();
  return (flags & Qt::FramelessWindowHint) == 0 && outer->windowType() != Qt::Popup &&
         outer->windowType() != Qt::ToolTip;
}

// Needs a window with an outer widget. Besides returning the margins it records them, so an
// ordinary rectangle query also teaches later windows their frame.
QMargins FrameMargins(const WindowRecord* window) {
  QWidget* outer = window->outer;
  if (!Decorated(outer)) return QMargins();
  QRect frame = outer->frameGeometry();
  QRect inner = outer->geometry();
  // Both right edges are inclusive, so the offset cancels. A frame at 100,100 of 808x634 around an
  // inner area at 104,130 of 800x600 gives left 4, top 30, right 907 - 903 = 4 and bottom 733 -
  // 729 = 4.
  QMargins real(inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
                frame.bottom() - inner.bottom());
  if (!real.isNull()) {
    gFramesSeen[outer->windowType()] = real;
    gLastFrameSeen = real;
    return real;
  }
  auto seen = gFramesSeen.find(outer->windowType());
  return seen != gFramesSeen.end() ? seen->second : gLastFrameSeen;
}

bool RealFrameKnown(const QWidget* outer) { return outer->frameGeometry() != outer->geometry(); }
}  // namespace

void LearnFrameBeforeShowing(WindowRecord* window) {
  if (window == nullptr || window->outer == nullptr || !IsTopLevel(window) || !Decorated(window->outer)) return;
  const Qt::WindowType kind = window->outer->windowType();
  // Asking can block for a while, so it is skipped once the kind is known. A failed question
  // stores nothing, and the next window of that kind asks again; a real frame later overwrites the
  // announced one.
  if (gFramesSeen.count(kind) != 0) return;
  QMargins told;
  if (AskFrameExtents(window->outer, &told)) gFramesSeen[kind] = told;
}

namespace {

// Placed by the toolkit's frame corner (which, before the frame is known, is where the window was moved
// to), sized by the client area and the frame.
RECT OuterRectOnScreen(const WindowRecord* window) {
  QPoint corner = window->outer->frameGeometry().topLeft();
  QSize size = window->outer->geometry().size();
  QMargins frame = FrameMargins(window);
  // With the corner at 100,100, a client size of 800x600 and margins of 4, 30, 4 and 4 (left, top,
  // right, bottom), this is {100, 100, 908, 734}.
  return RECT{corner.x(), corner.y(), corner.x() + size.width() + frame.left() + frame.right(),
              corner.y() + size.height() + frame.top() + frame.bottom()};
}

QSize LargestScreenSize() {
  QSize largest = ScreenRect().size();
  // Width and height grow independently: screens of 1920x1080 and 1080x1920 give 1920x1920, so a
  // window can fill either of them.
  for (QScreen* screen : QGuiApplication::screens()) largest = largest.expandedTo(screen->geometry().size());
  return largest;
}
}  // namespace

bool WindowFrameArrived(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  // An undecorated window keeps equal frame and inner rectangles for good, so being visible is
  // enough for it; a decorated one must show a difference first.
  return record != nullptr && record->outer != nullptr && IsTopLevel(record) && record->outer->isVisible() &&
         (!Decorated(record->outer) || RealFrameKnown(record->outer));
}

void ForgetWindowFramesSeen() {
  gFramesSeen.clear();
  gLastFrameSeen = QMargins();
}

// ---- Top-level z-order ----

void RaiseTopLevel(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return;
  gTopLevels.erase(std::remove(gTopLevels.begin(), gTopLevels.end(), window), gTopLevels.end());
  auto at = gTopLevels.begin();
  if ((record->exStyle & WS_EX_TOPMOST) == 0) {
    // Below every topmost window.
    while (at != gTopLevels.end()) {
      WindowRecord* other = FindWindowRecord(*at);
      // Stops at the first window that is not topmost, which relies on the topmost ones standing
      // together at the front. Raising B in {T, A, B}, where T is topmost, gives {T, B, A};
      // raising a topmost window puts it at the very front.
      if (other == nullptr || (other->exStyle & WS_EX_TOPMOST) == 0) break;
      ++at;
    }
  }
  gTopLevels.insert(at, window);
  if (record->outer != nullptr && record->visible && ToolkitStacksWindows()) record->outer->raise();
}

bool ToolkitStacksWindows() {
  // Worked out at the first call and kept. On the offscreen platform, raising and lowering
  // top-level windows changes gTopLevels but not the toolkit's stacking.
  static const bool stacks = QGuiApplication::platformName() != QLatin1String("offscreen");
  return stacks;
}

void LowerTopLevel(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  // A topmost window stays where it is: at the back of the list it would lie behind ordinary
  // windows and break the grouping RaiseTopLevel counts on.
  if (record == nullptr || (record->exStyle & WS_EX_TOPMOST) != 0) return;
  gTopLevels.erase(std::remove(gTopLevels.begin(), gTopLevels.end(), window), gTopLevels.end());
  gTopLevels.push_back(window);
  if (record->outer != nullptr && ToolkitStacksWindows()) record->outer->lower();
}

void ForgetTopLevel(HWND window) {
  gTopLevels.erase(std::remove(gTopLevels.begin(), gTopLevels.end(), window), gTopLevels.end());
}

std::vector<HWND> ChildrenInZOrder(HWND parent) {
  std::vector<HWND> out;
  // A null parent asks for the top-level windows. The result is a copy, so callers may send
  // messages while they walk it.
  if (parent == nullptr) {
    for (HWND h : gTopLevels)
      if (FindWindowRecord(h) != nullptr) out.push_back(h);
    return out;
  }
  WindowRecord* record = FindWindowRecord(parent);
  if (record == nullptr || record->client == nullptr) return out;
  const QObjectList& children = record->client->children();
  // Qt keeps sibling widgets in stacking order with the topmost last, so walking backwards gives
  // top first.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    if (!(*it)->isWidgetType()) continue;
    auto* widget = static_cast<QWidget*>(*it);
    WindowRecord* child = RecordOfWidget(widget);
    // A window may have a separate outer and client widget; taking just the outer one, directly
    // under this parent, keeps helper widgets out of the list.
    if (child != nullptr && child->outer == widget && child->parent == parent && child->handle != parent)
      out.push_back(child->handle);
  }
  return out;
}

// ---- Rectangles ----

RECT WindowRectInParent(const WindowRecord* window) {
  if (window->outer == nullptr) return ToRect(ScreenRect());
  if (IsTopLevel(window)) return OuterRectOnScreen(window);
  return ToRect(window->outer->geometry());
}

void SetOuterGeometry(WindowRecord* window, const RECT& rect) {
  if (window->outer == nullptr) return;
  // While a first show is still settling, a new request replaces the target. Otherwise
  // SettleOuterRect would move the window back to the rectangle it had before this call.
  if (window->settleRounds > 0) window->settleOuter = rect;
  // No window is larger than every screen: its backing image would take gigabytes.
  QSize largest = LargestScreenSize();
  // An inverted rectangle collapses to nothing: left 50 and right 20 give -30, clamped to 0.
  int width = std::clamp<long>(static_cast<long>(rect.right) - rect.left, 0, largest.width());
  int height = std::clamp<long>(static_cast<long>(rect.bottom) - rect.top, 0, largest.height());
  bool saved = gApplyingState;
  gApplyingState = true;
  if (IsTopLevel(window)) {
    QMargins frame = FrameMargins(window);
    // The toolkit sizes a top-level widget without its frame, so the margins come off first: an
    // outer width of 808 with 4 on both sides leaves 800. A rectangle smaller than the frame ends
    // at size 0.
    int extraW = frame.left() + frame.right();
    int extraH = frame.top() + frame.bottom();
    // Sized first, then placed by its frame's corner: a resize may let the window system nudge a
    // window that reaches past the screen's left or top edge, and the move puts it back exactly.
    window->outer->resize(std::max(0, width - extraW), std::max(0, height - extraH));
    window->outer->move(rect.left, rect.top);
    LayoutFrame(window);
  } else {
    window->outer->setGeometry(rect.left, rect.top, width, height);
  }
  gApplyingState = saved;
}

// Where the client area starts: parent client coordinates, or the screen for top-level windows.
static POINT ClientOrigin(const WindowRecord* window) {
  if (window->client == nullptr) return POINT{0, 0};
  QWidget* parent = window->outer->parentWidget();
  // A child whose client is its outer widget is placed by that widget's position. One with a
  // separate client inside a frame needs mapTo, which adds the inset of the frame.
  QPoint p = IsTopLevel(window) || parent == nullptr ? window->client->mapToGlobal(QPoint(0, 0))
             : window->client == window->outer       ? window->outer->pos()
                                                     : window->client->mapTo(parent, QPoint(0, 0));
  return POINT{p.x(), p.y()};
}

// With send the messages are handled before this returns, and the window may be gone afterwards;
// without it they are posted and handled later.
void NotifyGeometry(WindowRecord* window, bool send) {
  if (window == nullptr || window->client == nullptr) return;
  HWND handle = window->handle;
  // A child that now covers its parent whole lets the parent's image go (it comes back when a part shows).
  if (WindowRecord* parent = IsTopLevel(window) ? nullptr : FindWindowRecord(window->parent)) DropCoveredImage(parent);
  QSize size = ClientAreaSize(window);
  UINT kind = window->show == SHOW_MINIMIZED ? SIZE_MINIMIZED
              : window->show == SHOW_MAXIMIZED ? SIZE_MAXIMIZED
                                               : SIZE_RESTORED;
  // Refreshed in the normal state alone, so the rectangle to restore to survives while the window
  // is minimised or maximised.
  if (window->show == SHOW_NORMAL) window->normalRect = WindowRectInParent(window);
  POINT origin = ClientOrigin(window);
  // The kind counts as a change by itself: going from restored to maximised at the same client
  // size must still produce WM_SIZE.
  bool sized = size.width() != window->lastClientSize.x || size.height() != window->lastClientSize.y ||
               kind != window->lastSizeKind;
  bool moved = origin.x != window->lastPosition.x || origin.y != window->lastPosition.y;
  if (sized) {
    bool grew = size.width() > window->lastClientSize.x || size.height() > window->lastClientSize.y;
    // Stored before the message goes out, so a handler that causes another NotifyGeometry finds no
    // difference and WM_SIZE does not repeat endlessly.
    window->lastClientSize = POINT{size.width(), size.height()};
    window->lastSizeKind = kind;
    if (kind != SIZE_MINIMIZED) {
      SizeBackingImage(window);
      // Growing uncovers new area and repaints the whole client. Shrinking repaints just for
      // classes with either redraw style, whichever of the two sides changed.
      if (grew || (window->cls->style & (CS_HREDRAW | CS_VREDRAW)) != 0) InvalidateRecord(window, nullptr, true);
    }
    LPARAM lParam = kind == SIZE_MINIMIZED ? 0 : MAKELPARAM(size.width(), size.height());
    if (send)
      SendMessage(handle, WM_SIZE, kind, lParam);
    else
      PostMessage(handle, WM_SIZE, kind, lParam);
    window = FindWindowRecord(handle);
    if (window == nullptr) return;
  }
  if (moved) {
    window->lastPosition = origin;
    if (send)
      SendMessage(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
    else
      PostMessage(handle, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
  }
}

// A top-level window's frame margins are known only once it is first shown; its outer rectangle stays
// the one it was given (else a saved and restored frame would grow by its margins at every start).
static void ShowKeepingOuterRect(WindowRecord* window) {
  QWidget* outer = window->outer;
  bool firstShow = IsTopLevel(window) && !outer->isVisible();
  // Must be read before show(): once the real frame is there, the same question may give a
  // different answer.
  RECT wanted = WindowRectInParent(window);
  outer->show();
  if (!firstShow) return;
  window->settleOuter = wanted;
  // One round is spent by the call just below and two remain for later calls. The limit keeps us
  // from moving the window forever against a window manager that insists on another place.
  window->settleRounds = 3;
  SettleOuterRect(window);
}

void SettleOuterRect(WindowRecord* window) {
  if (window->settleRounds <= 0 || window->outer == nullptr || !window->outer->isVisible()) return;
  // A round is used up even when the rectangle already fits, so settling ends after a fixed number
  // of calls.
  --window->settleRounds;
  RECT now = WindowRectInParent(window);
  const RECT& wanted = window->settleOuter;
  if (now.left != wanted.left || now.top != wanted.top || now.right != wanted.right || now.bottom != wanted.bottom)
    SetOuterGeometry(window, wanted);
}

// Showing, hiding or minimising a window does not move the keyboard by itself (activation and SetFocus
// do): the toolkit gives it to an MDI sub-window that it minimises, which would then take the keys typed
// into the window the program focuses. It goes back to the widget that had it, unless that widget left the
// screen with the window shown or hidden here.
static void KeepKeyboard(QWidget* before) {
  if (before == nullptr || QApplication::focusWidget() == before || !before->isVisible()) return;
  before->setFocus(Qt::OtherFocusReason);
}

void ApplyShowState(WindowRecord* window) {
  NoteShowStateChange();
  if (window == nullptr || window->outer == nullptr) return;
  bool saved = gApplyingState;
  gApplyingState = true;
  // A guarded pointer, because showing or hiding can delete the widget; it then reads as null and
  // KeepKeyboard does nothing.
  QPointer<QWidget> keyboard = QApplication::focusWidget();
  QWidget* outer = window->outer;
  if (!window->visible) {
    outer->hide();
  } else if (IsTopLevel(window) || window->mdiChild) {
    // Asked of the toolkit, since ShowWindow has already written the new state into the record and
    // the old one can no longer be read there.
    bool wasSpecial = outer->isMinimized() || outer->isMaximized();
    switch (window->show) {
      case SHOW_MINIMIZED: outer->showMinimized(); break;
      case SHOW_MAXIMIZED: outer->showMaximized(); break;
      case SHOW_NORMAL:
        if (wasSpecial) {
          outer->showNormal();
          // The program may have changed normalRect while the window was minimised or maximised,
          // which the toolkit has not heard of, so the rectangle is set explicitly after
          // showNormal.
          SetOuterGeometry(window, window->normalRect);
        } else {
          ShowKeepingOuterRect(window);
        }
        break;
    }
    if (window->mdiChild && window->show != SHOW_MINIMIZED) window->client->show();
    LayoutFrame(window);
  } else {
    outer->show();
  }
  KeepKeyboard(keyboard);
  // Put back before the notification, so that the handlers of WM_SIZE and WM_MOVE do not run with
  // the flag this call set.
  gApplyingState = saved;
  NotifyGeometry(window, true);
}

// Works in two stages: first the new visibility and state are applied, then activation and focus
// follow from the command. The second stage also runs when nothing changed, so SW_SHOW on a
// visible window still activates it. The result tells whether the window was visible before, not
// whether the call worked.
BOOL ShowWindow(HWND window, int command) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record == DesktopRecord()) return FALSE;
  BOOL wasVisible = record->visible ? TRUE : FALSE;
  bool special = IsTopLevel(record) || record->mdiChild;
  ShowState state = record->show;
  bool visible = true;
  bool activate = false;
  bool activateNext = false;
  switch (command) {
    case SW_HIDE: visible = false; break;
    case SW_SHOWNORMAL:
    case SW_SHOWDEFAULT: state = SHOW_NORMAL; activate = true; break;
    case SW_RESTORE:
      // A window minimised from the maximised state returns to maximised; from any other state
      // SW_RESTORE gives the normal one.
      state = record->show == SHOW_MINIMIZED && record->restoreToMax ? SHOW_MAXIMIZED : SHOW_NORMAL;
      activate = true;
      break;
    case SW_SHOWMINIMIZED: state = SHOW_MINIMIZED; activate = true; break;
    // Three ways to minimise differ in activation: SW_SHOWMINIMIZED activates the window itself,
    // this one passes the activation on, and SW_SHOWMINNOACTIVE leaves it alone.
    case SW_MINIMIZE: state = SHOW_MINIMIZED; activateNext = true; break;
    case SW_SHOWMINNOACTIVE: state = SHOW_MINIMIZED; break;
    case SW_SHOWMAXIMIZED: state = SHOW_MAXIMIZED; activate = true; break;
    case SW_SHOWNOACTIVATE: state = SHOW_NORMAL; break;
    case SW_SHOW: activate = true; break;
    case SW_SHOWNA: break;
    default: return wasVisible;
  }
  // An ordinary child has no minimised or maximised form, so such commands just make it visible.
  if (!special) state = SHOW_NORMAL;
  if (visible != record->visible || state != record->show) {
    if (visible != record->visible) {
      // Sent while the record still holds the old visibility.
      SendMessage(window, WM_SHOWWINDOW, visible ? TRUE : FALSE, 0);
      record = FindWindowRecord(window);
      if (record == nullptr) return wasVisible;
    }
    // Noted on entering the minimised state alone; minimising a second time would otherwise read
    // the state as not maximised and forget it.
    if (state == SHOW_MINIMIZED && record->show != SHOW_MINIMIZED) record->restoreToMax = record->show == SHOW_MAXIMIZED;
    // A window manager gives a newly shown top-level window the keyboard unless told it was not asked for.
    if (IsTopLevel(record) && record->outer != nullptr) record->outer->setAttribute(Qt::WA_ShowWithoutActivating, !activate);
    // A minimised window counts as not shown, so coming back from it repaints the client in full
    // just like a first show.
    bool wasShown = record->visible && record->show != SHOW_MINIMIZED;
    record->visible = visible;
    record->show = state;
    if (visible && state == SHOW_MAXIMIZED && record->mdiChild) MdiChildMaximised(record);
    ApplyShowState(record);
    record = FindWindowRecord(window);
    if (record == nullptr) return wasVisible;
    if (visible && state != SHOW_MINIMIZED && !wasShown) InvalidateRecord(record, nullptr, true);
  }
  if (!visible) {
    if (record->mdiChild) {
      WindowRecord* client = FindWindowRecord(record->parent);
      if (client != nullptr && client->mdiActive == window) MdiActivateNext(client->handle, window);
    } else if (IsTopLevel(record) && gActiveWnd == window) {
      ActivateAnotherTopLevel(window);
    }
    // Comes after the activation has moved on, since that may already have taken the focus
    // elsewhere, in which case nothing is left to drop.
    if ((record = FindWindowRecord(window)) != nullptr) DropFocusFrom(record);
  } else if (activate) {
    if (record->mdiChild)
      MdiActivate(record->parent, window, true);
    else if (IsTopLevel(record))
      ActivateTopLevel(window);
  } else if (activateNext) {
    if (record->mdiChild) {
      WindowRecord* client = FindWindowRecord(record->parent);
      if (client != nullptr && client->mdiActive == window) MdiActivateNext(client->handle, window);
    } else if (IsTopLevel(record) && gActiveWnd == window) {
      ActivateAnotherTopLevel(window);
    }
  }
  return wasVisible;
}

// The comma discards ShowWindow's result, which is the former visibility; what is reported is
// whether the window still exists.
BOOL CloseWindow(HWND window) { return ShowWindow(window, SW_MINIMIZE), IsWindow(window); }
BOOL OpenIcon(HWND window) { return ShowWindow(window, SW_SHOWNORMAL), IsWindow(window); }

static void ApplyZOrder(WindowRecord* record, HWND after) {
  HWND handle = record->handle;
  if (after == HWND_TOPMOST || after == HWND_NOTOPMOST) {
    bool on = after == HWND_TOPMOST;
    if (on)
      record->exStyle |= WS_EX_TOPMOST;
    else
      record->exStyle &= ~WS_EX_TOPMOST;
    if (IsTopLevel(record)) {
      bool saved = gApplyingState;
      gApplyingState = true;
      // Changing a window flag makes Qt hide the widget, so a visible window is shown again just
      // below.
      record->outer->setWindowFlag(Qt::WindowStaysOnTopHint, on);
      gApplyingState = saved;
      if (record->visible) ApplyShowState(record);
      // The style bit is already changed, so the window lands in its new group: at the very front
      // when topmost, else right behind the topmost ones.
      RaiseTopLevel(handle);
    }
    return;
  }
  if (after == HWND_TOP) {
    if (IsTopLevel(record))
      RaiseTopLevel(handle);
    else
      record->outer->raise();
  } else if (after == HWND_BOTTOM) {
    if (IsTopLevel(record))
      LowerTopLevel(handle);
    else
      record->outer->lower();
  } else if (WindowRecord* other = FindWindowRecord(after)) {
    if (IsTopLevel(record)) {
      // Erased before the search, because removing the handle shifts the positions. Placing C
      // after A in {A, B, C} leaves {A, B}, then gives {A, C, B}. If the reference window is not
      // in the list, the handle goes to the end.
      gTopLevels.erase(std::remove(gTopLevels.begin(), gTopLevels.end(), handle), gTopLevels.end());
      auto it = std::find(gTopLevels.begin(), gTopLevels.end(), after);
      gTopLevels.insert(it == gTopLevels.end() ? it : it + 1, handle);
    } else if (other->parent == record->parent && other->outer != nullptr) {
      record->outer->stackUnder(other->outer);
    }
  }
}

BOOL SetWindowPos(HWND window, HWND insertAfter, int x, int y, int width, int height, UINT flags) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record == DesktopRecord()) return FALSE;
  if ((flags & (SWP_NOMOVE | SWP_NOSIZE)) != (SWP_NOMOVE | SWP_NOSIZE)) {
    // A minimised or maximised window is not moved now; the change goes into normalRect and shows
    // when the window is restored.
    RECT current = record->show == SHOW_NORMAL ? WindowRectInParent(record) : record->normalRect;
    RECT next = current;
    if ((flags & SWP_NOMOVE) == 0) {
      next.left = x;
      next.top = y;
      // Moving keeps the size: with edges 100 and 908, a new x of 20 gives right 20 + 808 = 828. A
      // new size is applied afterwards from the moved corner, so both can change in one call.
      next.right = x + (current.right - current.left);
      next.bottom = y + (current.bottom - current.top);
    }
    if ((flags & SWP_NOSIZE) == 0) {
      next.right = next.left + std::max(0, width);
      next.bottom = next.top + std::max(0, height);
    }
    if (record->show == SHOW_NORMAL)
      SetOuterGeometry(record, next);
    else
      record->normalRect = next;
  }
  if ((flags & SWP_NOZORDER) == 0) ApplyZOrder(record, insertAfter);
  NotifyGeometry(record, true);
  if ((record = FindWindowRecord(window)) == nullptr) return TRUE;
  // Shown without activation, because SWP_NOACTIVATE decides about that separately below.
  if ((flags & SWP_SHOWWINDOW) != 0) ShowWindow(window, SW_SHOWNA);
  if ((flags & SWP_HIDEWINDOW) != 0) ShowWindow(window, SW_HIDE);
  if ((record = FindWindowRecord(window)) == nullptr) return TRUE;
  if ((flags & SWP_NOACTIVATE) == 0 && IsWindowVisible(window)) {
    if (IsTopLevel(record))
      ActivateTopLevel(window);
    else if (record->mdiChild)
      SendMessage(window, WM_CHILDACTIVATE, 0, 0);
  }
  return TRUE;
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  // With SWP_NOZORDER the null insertAfter is not looked at, so moving a window does not raise it.
  if (!SetWindowPos(window, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE)) return FALSE;
  if (repaint)
    if (WindowRecord* record = FindWindowRecord(window)) InvalidateRecord(record, nullptr, true);
  return TRUE;
}

// SWP_NOACTIVATE is not passed, so a visible top-level window also becomes the active one.
BOOL BringWindowToTop(HWND window) { return SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE); }

BOOL GetWindowRect(HWND window, RECT* rect) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || rect == nullptr) return FALSE;
  if (record->outer == nullptr) {
    *rect = ToRect(ScreenRect());
    return TRUE;
  }
  if (IsTopLevel(record)) {
    *rect = OuterRectOnScreen(record);
    return TRUE;
  }
  QWidget* parent = record->outer->parentWidget();
  QRect g = record->outer->geometry();
  // A child's geometry is relative to its parent widget and has to be mapped to get screen
  // coordinates.
  QPoint at = parent != nullptr ? parent->mapToGlobal(g.topLeft()) : g.topLeft();
  *rect = RECT{at.x(), at.y(), at.x() + g.width(), at.y() + g.height()};
  return TRUE;
}

BOOL GetClientRect(HWND window, RECT* rect) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || rect == nullptr) return FALSE;
  if (record->client == nullptr) {
    QRect screen = ScreenRect();
    *rect = RECT{0, 0, screen.width(), screen.height()};
    return TRUE;
  }
  QSize size = ClientAreaSize(record);
  *rect = RECT{0, 0, size.width(), size.height()};
  return TRUE;
}

BOOL GetWindowPlacement(HWND window, WINDOWPLACEMENT* placement) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || placement == nullptr) return FALSE;
  placement->length = sizeof(WINDOWPLACEMENT);
  // Reported while minimised alone, though restoreToMax may keep its value after the window has
  // been restored.
  placement->flags = record->restoreToMax && record->show == SHOW_MINIMIZED ? WPF_RESTORETOMAXIMIZED : 0;
  placement->showCmd = record->show == SHOW_MINIMIZED   ? SW_SHOWMINIMIZED
                       : record->show == SHOW_MAXIMIZED ? SW_SHOWMAXIMIZED
                                                         : SW_SHOWNORMAL;
  placement->ptMinPosition = POINT{-1, -1};
  placement->ptMaxPosition = POINT{-1, -1};
  placement->rcNormalPosition = record->show == SHOW_NORMAL ? WindowRectInParent(record) : record->normalRect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND window, const WINDOWPLACEMENT* placement) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || placement == nullptr) return FALSE;
  // Stored before ShowWindow runs, because a return from the minimised or maximised state takes
  // its rectangle from here. A window in the normal state is moved at once, so it does not first
  // appear at its old place.
  record->normalRect = placement->rcNormalPosition;
  if (record->show == SHOW_NORMAL) SetOuterGeometry(record, record->normalRect);
  NotifyGeometry(record, true);
  if (IsWindow(window)) ShowWindow(window, static_cast<int>(placement->showCmd));
  return TRUE;
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL hasMenu, DWORD exStyle) {
  if (rect == nullptr) return FALSE;
  int edge = 0;
  // The styles are tried from the widest edge to the narrowest and the first match wins, so a
  // sizable window with a caption gets the sizing edge and not the sum of both.
  if ((style & WS_THICKFRAME) != 0)
    edge = GetSystemMetrics(SM_CXFRAME);
  else if ((style & WS_DLGFRAME) != 0 || (exStyle & WS_EX_DLGMODALFRAME) != 0)
    edge = GetSystemMetrics(SM_CXDLGFRAME);
  else if ((style & WS_BORDER) != 0)
    edge = GetSystemMetrics(SM_CXBORDER);
  int top = edge;
  // WS_CAPTION consists of two bits, one of which is WS_BORDER, so both must be present. With a
  // sizing edge of 4, a caption of 19 and a menu of 19, {0, 0, 800, 600} becomes {-4, -42, 804,
  // 604}.
  if ((style & WS_CAPTION) == WS_CAPTION) top += GetSystemMetrics(SM_CYCAPTION);
  if (hasMenu) top += GetSystemMetrics(SM_CYMENU);
  rect->left -= edge;
  rect->right += edge;
  rect->top -= top;
  rect->bottom += edge;
  return TRUE;
}

BOOL AdjustWindowRect(RECT* rect, DWORD style, BOOL hasMenu) { return AdjustWindowRectEx(rect, style, hasMenu, 0); }

// ---- Mapping ----

BOOL ClientToScreen(HWND window, POINT* point) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || point == nullptr) return FALSE;
  // Without a client widget, client and screen coordinates are the same and the point stays as it
  // is.
  if (record->client == nullptr) return TRUE;
  QPoint p = record->client->mapToGlobal(QPoint(point->x, point->y));
  *point = POINT{p.x(), p.y()};
  return TRUE;
}

BOOL ScreenToClient(HWND window, POINT* point) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || point == nullptr) return FALSE;
  if (record->client == nullptr) return TRUE;
  QPoint p = record->client->mapFromGlobal(QPoint(point->x, point->y));
  *point = POINT{p.x(), p.y()};
  return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count) {
  POINT origin{0, 0};
  // Null stands for the screen, whose origin is 0,0. With the source origin at 100,200 and the
  // target origin at 30,50 the shift is 70,150, and the point 5,5 becomes 75,155.
  if (from != nullptr) ClientToScreen(from, &origin);
  POINT target{0, 0};
  if (to != nullptr) ClientToScreen(to, &target);
  int dx = origin.x - target.x;
  int dy = origin.y - target.y;
  for (UINT i = 0; points != nullptr && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Carries the horizontal shift in the low word and the vertical one in the high word, even when
  // there are no points to move.
  return MAKELONG(dx, dy);
}

// Right and bottom do not belong to the rectangle, so a point on the shared edge of two adjoining
// windows hits just one of them.
static bool Contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

static HWND DeepestAt(HWND window, POINT screen) {
  for (HWND child : ChildrenInZOrder(window)) {
    RECT r{};
    if (!IsWindowVisible(child) || !GetWindowRect(child, &r) || !Contains(r, screen)) continue;
    // The topmost visible child under the point settles the matter; siblings behind it are not
    // tried, even if the search inside it finds nothing deeper.
    return DeepestAt(child, screen);
  }
  return window;
}

HWND WindowFromPoint(POINT screenPoint) {
  for (HWND top : ChildrenInZOrder(nullptr)) {
    RECT r{};
    if (!IsWindowVisible(top) || IsIconic(top) || !GetWindowRect(top, &r) || !Contains(r, screenPoint)) continue;
    return DeepestAt(top, screenPoint);
  }
  return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT clientPoint) {
  RECT client{};
  if (!GetClientRect(parent, &client) || !Contains(client, clientPoint)) return nullptr;
  POINT screen = clientPoint;
  ClientToScreen(parent, &screen);
  for (HWND child : ChildrenInZOrder(parent)) {
    RECT r{};
    // Visibility is not tested and grandchildren are not searched, unlike in WindowFromPoint, so a
    // hidden direct child can be the answer.
    if (GetWindowRect(child, &r) && Contains(r, screen)) return child;
  }
  return parent;
}

// ---- Metrics ----

int GetSystemMetrics(int index) {
  // Metrics that depend on the style have a fixed fallback for when there is none. An index not
  // listed below yields 0.
  QStyle* style = QApplication::style();
  switch (index) {
    case SM_CXSCREEN:
    case SM_CXFULLSCREEN:
    case SM_CXMAXIMIZED: return ScreenRect().width();
    case SM_CYSCREEN:
    case SM_CYFULLSCREEN:
    case SM_CYMAXIMIZED: return ScreenRect().height();
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL: return style != nullptr ? style->pixelMetric(QStyle::PM_ScrollBarExtent) : 16;
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return 16;
    case SM_CYCAPTION: return style != nullptr ? std::max(18, style->pixelMetric(QStyle::PM_TitleBarHeight)) : 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    // These fixed edges feed AdjustWindowRectEx. The frame really drawn is measured by
    // FrameMargins and may be wider or narrower.
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    case SM_CXEDGE:
    case SM_CYEDGE: return 2;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CXSMICON:
    case SM_CYSMICON: return 16;
    case SM_CYMENU: return 19;
    case SM_CXSIZE:
    case SM_CYSIZE: return 18;
    case SM_CXMIN: return 112;
    case SM_CYMIN: return 27;
    case SM_CXMINTRACK: return 112;
    case SM_CYMINTRACK: return 27;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 75;
    case SM_CXMINIMIZED: return 160;
    case SM_CYMINIMIZED: return 24;
    default: return 0;
  }
}

// ---- Cursors and icons ----

HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) {
  // The numeric id itself serves as the handle, so nothing is loaded or freed. Cursors of a
  // module, or those given by a text name, become the arrow.
  if (instance != nullptr || !IS_INTRESOURCE(name)) return reinterpret_cast<HCURSOR>(std::uintptr_t{32512});
  return reinterpret_cast<HCURSOR>(const_cast<char*>(name));
}

static Qt::CursorShape ShapeOf(HCURSOR cursor) {
  struct Row {
    std::uintptr_t id;
    Qt::CursorShape shape;
  };
  static constexpr Row kShapes[] = {
      {32512, Qt::ArrowCursor},   {32513, Qt::IBeamCursor},     {32514, Qt::WaitCursor},
      {32515, Qt::CrossCursor},   {32516, Qt::UpArrowCursor},   {32642, Qt::SizeFDiagCursor},
      {32643, Qt::SizeBDiagCursor}, {32644, Qt::SizeHorCursor}, {32645, Qt::SizeVerCursor},
      {32646, Qt::SizeAllCursor}, {32648, Qt::ForbiddenCursor}, {32649, Qt::PointingHandCursor},
      {32650, Qt::BusyCursor},
  };
  std::uintptr_t id = reinterpret_cast<std::uintptr_t>(cursor);
  for (const Row& row : kShapes)
    if (row.id == id) return row.shape;
  // An id not in the table shows as the arrow, so an unknown handle still leaves a visible cursor.
  return Qt::ArrowCursor;
}

namespace {
bool gCursorDue = false;

void ApplyCursor(HCURSOR cursor) {
  Qt::CursorShape shape = cursor == nullptr ? Qt::BlankCursor : ShapeOf(cursor);
  // The arrow means having no override at all, so the whole stack is emptied and widgets show
  // their own cursors again. A null cursor is a different case: it becomes the blank shape and
  // hides the pointer.
  if (shape == Qt::ArrowCursor) {
    while (QGuiApplication::overrideCursor() != nullptr) QGuiApplication::restoreOverrideCursor();
  } else if (QGuiApplication::overrideCursor() != nullptr) {
    // Replaces the top entry instead of pushing another, so the override stack does not grow as
    // shapes change.
    QGuiApplication::changeOverrideCursor(QCursor(shape));
  } else {
    QGuiApplication::setOverrideCursor(QCursor(shape));
  }
}
}  // namespace

HCURSOR SetCursor(HCURSOR cursor) {
  HCURSOR old = gCursor;
  gCursor = cursor;
  // While paints are held no window of ours is on the screen: ReleaseHeldPaints gives the shape set last
  // (ApplyDueCursor), so a window shown meanwhile does not load the cursor theme for a shape never seen.
  if (PaintsHeld()) gCursorDue = true;
  else ApplyCursor(cursor);
  return old;
}

void ApplyDueCursor() {
  if (!gCursorDue) return;
  gCursorDue = false;
  ApplyCursor(gCursor);
}

HCURSOR GetCursor() { return gCursor; }

BOOL GetCursorPos(POINT* point) {
  if (point == nullptr) return FALSE;
  *point = gCursorPos;
  return TRUE;
}

HICON LoadIcon(HINSTANCE, LPCSTR name) {
  // As with cursors, the id is the handle; the module is ignored and an icon given by a text name
  // gets the default id.
  std::uintptr_t id = IS_INTRESOURCE(name) ? reinterpret_cast<std::uintptr_t>(name) : 32512;
  return reinterpret_cast<HICON>(id);
}

// Scroll bars: the control, a window's own bars, and the calls that set and read them.
#include "platform/controls/control_internal.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <map>

namespace {

// One bar as the program sees it; the toolkit bar only shows it. The thumb moves when the program says
// so, never by itself.
struct BarState {
  int minimum = 0;
  int maximum = 100;
  UINT page = 0;
  int position = 0;
  // Where the user last held or dropped the thumb. It is kept apart from position because a drag
  // leaves position alone until the program sets it; SIF_TRACKPOS reads this field.
  int track = 0;
  bool vertical = true;
  bool shown = true;
  QScrollBar* bar = nullptr;  // window bars: made when first needed
  // What the toolkit bar shows, so that it is touched (and repainted) only when that changes.
  int shownLow = 0, shownHigh = -1, shownPage = 0, shownPosition = 0;
};

struct WindowBars {
  BarState horizontal;
  BarState vertical;
};

// A map keeps its nodes in place when other windows are added, so a BarState pointer handed out by
// barOf stays good across later insertions.
std::map<HWND, WindowBars> gWindowBars;  // bars of windows of our own classes (WS_HSCROLL, WS_VSCROLL)

// Both range ends are inclusive and the page covers its own share of them, so 0..100 with page 10
// can scroll to 91, and with page 0 to 100. A page larger than the range would give a value under
// the minimum; the max returns the minimum instead.
int highestPosition(const BarState& s) {
  int top = s.page > 0 ? s.maximum - static_cast<int>(s.page) + 1 : s.maximum;
  return std::max(s.minimum, top);
}

// std::clamp needs its low bound not above its high one, which highestPosition guarantees. Call
// this after a change to range, page or position, and before the state is shown.
void clampPosition(BarState& s) { s.position = std::clamp(s.position, s.minimum, highestPosition(s)); }

// Pushes the state to the toolkit bar. A state without a bar is still valid: its numbers are kept
// and nothing is drawn.
void showOnBar(BarState& s) {
  if (s.bar == nullptr) return;
  const int high = highestPosition(s);
  // With no page set, a click in the trough still needs a step: a tenth of the range, at least 1.
  // So 0..100 gives 10 and 0..5 gives 1.
  const int page = s.page > 0 ? static_cast<int>(s.page) : std::max(1, (s.maximum - s.minimum) / 10);
  // The bar's live value and slider are compared too, since a drag moves them without touching the
  // shown fields. In a new state shownHigh is -1, which differs from the default high of 100, so
  // the first call writes.
  if (s.shownLow == s.minimum && s.shownHigh == high && s.shownPage == page && s.shownPosition == s.position &&
      s.bar->value() == s.position && s.bar->sliderPosition() == s.position)
    return;
  s.shownLow = s.minimum;
  s.shownHigh = high;
  s.shownPage = page;
  s.shownPosition = s.position;
  // Without the blocker, setSliderPosition could raise a SliderMove action, and wireBar would send
  // the owner a thumb request for a move the program made itself.
  QSignalBlocker quiet(s.bar);
  // The range goes first because the toolkit bounds a value to the range in force when it is set.
  s.bar->setRange(s.minimum, high);
  s.bar->setPageStep(page);
  s.bar->setSingleStep(1);
  s.bar->setValue(s.position);
  s.bar->setSliderPosition(s.position);
}

// Turns a toolkit action into the request the owner gets: WM_VSCROLL or WM_HSCROLL with the code and, for
// the thumb, the position in the high word; lParam is the control, or 0 for a window's own bar.
void deliverRequest(HWND owner, HWND control, bool vertical, int code, int position) {
  // The high word holds 16 bits, so position 70000 arrives as 4464. The whole number stays in
  // track, where SIF_TRACKPOS finds it.
  DeliverToWindow(owner, vertical ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, static_cast<WORD>(position)),
                  reinterpret_cast<LPARAM>(control));
}

// One table serves both directions, because the horizontal codes have the same numbers as the
// vertical ones (SB_LINELEFT is SB_LINEUP). An action without a request gives -1, which wireBar
// drops.
int codeOfAction(int action) {
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: return SB_LINEDOWN;
    case QAbstractSlider::SliderSingleStepSub: return SB_LINEUP;
    case QAbstractSlider::SliderPageStepAdd: return SB_PAGEDOWN;
    case QAbstractSlider::SliderPageStepSub: return SB_PAGEUP;
    case QAbstractSlider::SliderToMinimum: return SB_TOP;
    case QAbstractSlider::SliderToMaximum: return SB_BOTTOM;
    case QAbstractSlider::SliderMove: return SB_THUMBTRACK;
    default: return -1;
  }
}

// Wires a toolkit bar to the state found by lookup(); requests go to owner() with the given lParam.
template <typename Lookup, typename Owner>
void wireBar(QScrollBar* bar, Lookup lookup, Owner owner, HWND control) {
  // The state is looked up at each signal instead of being captured, so a control or window that
  // has gone yields null and the signal is ignored. Passing bar as context ends the connection
  // with the bar.
  QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [=](int action) {
    BarState* s = lookup();
    int code = codeOfAction(action);
    if (s == nullptr || code < 0) return;
    // During a drag the thumb may follow the mouse; only track is recorded, and position waits for
    // the program.
    if (code == SB_THUMBTRACK) {
      s->track = bar->sliderPosition();
      deliverRequest(owner(), control, s->vertical, code, s->track);
      return;
    }
    // The toolkit has already moved the slider but takes over its value only after this slot.
    // Putting the slider back cancels that move, and the owner's answer to the request then
    // decides the new position.
    bar->setSliderPosition(s->position);
    deliverRequest(owner(), control, s->vertical, code, s->position);
  });
  QObject::connect(bar, &QAbstractSlider::sliderReleased, bar, [=] {
    BarState* s = lookup();
    if (s == nullptr) return;
    s->track = bar->sliderPosition();
    // The owner is asked for once, so that the final position and the end of scrolling go to the
    // same window, in that order.
    HWND to = owner();
    deliverRequest(to, control, s->vertical, SB_THUMBPOSITION, s->track);
    deliverRequest(to, control, s->vertical, SB_ENDSCROLL, 0);
    QSignalBlocker quiet(bar);
    // If the owner left position alone, the thumb jumps back: dropped at 40 with position still
    // 10, it returns to 10. The blocker keeps this from counting as another drag.
    bar->setSliderPosition(s->position);
  });
}

BarState* controlState(HWND control) {
  WindowRecord* record = FindWindowRecord(control);
  // The procedure is checked before the cast because controlData means something else in other
  // controls; a static control keeps its bitmap handle there.
  if (record == nullptr || record->proc != ScrollBarProc) return nullptr;
  return static_cast<BarState*>(record->controlData);
}

int ownBarThickness() {
  // Asked at every drawing into a text window: the style's answer is kept while the style stays.
  static const QStyle* sAsked = nullptr;
  static int sThick = 16;
  const QStyle* style = QApplication::style();
  // Without a style there is nothing to tie the answer to, so the metric is then asked for at
  // every call.
  if (style == nullptr || style != sAsked) {
    int thick = GetSystemMetrics(SM_CXVSCROLL);
    sThick = thick > 0 ? thick : 16;
    sAsked = style;
  }
  return sThick;
}

// Keeps a window's own bars along the right and bottom edges of its client widget, beside the client area.
class BarPlacer : public QObject {
 public:
  // The client widget owns the placer, so the filter lasts exactly as long as the widget it
  // watches.
  BarPlacer(QWidget* client, HWND window) : QObject(client), window_(window) { client->installEventFilter(this); }
  // Lays out both bars together, since the length of each depends on whether the other shows. It
  // does nothing for a window without an entry or a client widget.
  static void place(HWND window) {
    auto found = gWindowBars.find(window);
    WindowRecord* record = FindWindowRecord(window);
    if (found == gWindowBars.end() || record == nullptr || record->client == nullptr) return;
    QWidget* client = record->client;
    const int thick = ownBarThickness();
    BarState& v = found->second.vertical;
    BarState& h = found->second.horizontal;
    bool showV = v.bar != nullptr && v.shown;
    bool showH = h.bar != nullptr && h.shown;
    if (v.bar != nullptr) {
      // Each bar stops short of the corner when the other shows. In a 300 by 200 client with
      // thickness 16 and both bars, the vertical one is 16 by 184 at x 284 and the horizontal one
      // 284 by 16 at y 184.
      v.bar->setGeometry(client->width() - thick, 0, thick, client->height() - (showH ? thick : 0));
      v.bar->setVisible(showV);
      // Raised so that child widgets of the client do not cover it.
      v.bar->raise();
    }
    if (h.bar != nullptr) {
      h.bar->setGeometry(0, client->height() - thick, client->width() - (showV ? thick : 0), thick);
      h.bar->setVisible(showH);
      h.bar->raise();
    }
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) place(window_);
    // False lets the client widget handle its own resize as well.
    return false;
  }

 private:
  HWND window_;
};

// The state of a bar of any window: the control's own, a list's or edit's toolkit bar, or a window bar.
BarState* barOf(HWND window, int which, BarState* scratch) {
  if (which == SB_CTL) return controlState(window);
  WindowRecord* record = FindWindowRecord(window);
  // SB_BOTH is refused here: a call that accepts it must ask for each bar in turn.
  if (record == nullptr || (which != SB_VERT && which != SB_HORZ)) return nullptr;
  // For a list or edit the toolkit bar itself holds the truth. The caller's scratch is filled from
  // it on each call, and changes to scratch are lost unless storeBar writes them back.
  if (auto* area = dynamic_cast<QAbstractScrollArea*>(record->outer)) {
    QScrollBar* bar = which == SB_VERT ? area->verticalScrollBar() : area->horizontalScrollBar();
    scratch->minimum = bar->minimum();
    scratch->page = static_cast<UINT>(bar->pageStep());
    // The toolkit's maximum is the highest position, the program's is the end of the range.
    // Toolkit 0..91 with page 10 becomes 0..100, and highestPosition turns that back into 91.
    scratch->maximum = bar->maximum() + bar->pageStep() - 1;
    scratch->position = bar->value();
    scratch->vertical = which == SB_VERT;
    scratch->bar = bar;
    return scratch;
  }
  // Tested before the subscript below creates the entry, so that a later call does not install a
  // second placer.
  bool fresh = gWindowBars.count(window) == 0;
  WindowBars& bars = gWindowBars[window];
  if (fresh && record->client != nullptr) new BarPlacer(record->client, window);
  BarState& s = which == SB_VERT ? bars.vertical : bars.horizontal;
  // Set on every call because both states of a new entry start out as vertical.
  s.vertical = which == SB_VERT;
  // A toolkit bar is made only if the window's style asks for one; otherwise the program can still
  // set and read the numbers.
  if (s.bar == nullptr && record->client != nullptr && (record->style & (which == SB_VERT ? WS_VSCROLL : WS_HSCROLL))) {
    s.bar = new QScrollBar(s.vertical ? Qt::Vertical : Qt::Horizontal, record->client);
    bool vertical = s.vertical;
    wireBar(
        s.bar,
        [window, vertical]() -> BarState* {
          auto f = gWindowBars.find(window);
          if (f == gWindowBars.end()) return nullptr;
          return vertical ? &f->second.vertical : &f->second.horizontal;
        },
        [window] { return window; }, nullptr);
    // Range and position are filled in before place gives the bar its geometry and makes it
    // visible.
    showOnBar(s);
    BarPlacer::place(window);
  }
  return &s;
}

// Writes back a list's or edit's toolkit bar after the state changed.
void storeBar(HWND window, int which, BarState* s, BarState* scratch) {
  // The address tells the two cases apart: scratch means a list's or edit's bar, anything else is
  // a lasting state that showOnBar can present.
  if (s == scratch) {
    QSignalBlocker quiet(s->bar);
    s->bar->setRange(s->minimum, highestPosition(*s));
    // A page of 0 leaves the toolkit's own page step as it was.
    if (s->page > 0) s->bar->setPageStep(static_cast<int>(s->page));
    s->bar->setValue(s->position);
    return;
  }
  showOnBar(*s);
  (void)window;
  (void)which;
}

LRESULT scrollMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleCommonControlMessage(window, message, wParam, lParam, &result)) return result;
  WindowRecord* record = FindWindowRecord(window);
  BarState* s = controlState(window);
  if (s == nullptr) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case SBM_SETPOS: {
      int old = s->position;
      // Going through LONG brings back the sign: a position of -5 travels as a huge unsigned
      // WPARAM and comes out as -5.
      s->position = static_cast<int>(static_cast<LONG>(wParam));
      clampPosition(*s);
      showOnBar(*s);
      return old;
    }
    case SBM_GETPOS: return s->position;
    // Both messages act alike, since showOnBar brings the bar up to date in either case. The new
    // range can push position to another value; the result is the one from before.
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      s->minimum = static_cast<int>(static_cast<LONG>(wParam));
      s->maximum = static_cast<int>(static_cast<LONG>(lParam));
      int old = s->position;
      clampPosition(*s);
      showOnBar(*s);
      return old;
    }
    case SBM_GETRANGE:
      if (wParam != 0) *reinterpret_cast<int*>(wParam) = s->minimum;
      if (lParam != 0) *reinterpret_cast<int*>(lParam) = s->maximum;
      return 0;
    case SBM_SETSCROLLINFO:
    case SBM_GETSCROLLINFO: {
      auto* info = reinterpret_cast<SCROLLINFO*>(lParam);
      if (info == nullptr) return 0;
      if (message == SBM_GETSCROLLINFO) {
        if (info->fMask & SIF_RANGE) {
          info->nMin = s->minimum;
          info->nMax = s->maximum;
        }
        if (info->fMask & SIF_PAGE) info->nPage = s->page;
        if (info->fMask & SIF_POS) info->nPos = s->position;
        if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->track;
        return TRUE;
      }
      if (info->fMask & SIF_RANGE) {
        s->minimum = info->nMin;
        s->maximum = info->nMax;
      }
      // The range is stored first because the page is limited by it: range 0..9 with page 20
      // stores page 10, which leaves 0 as the only position. Position comes last and is clamped
      // against both.
      if (info->fMask & SIF_PAGE) s->page = std::min<UINT>(info->nPage, static_cast<UINT>(std::max(0, s->maximum - s->minimum + 1)));
      if (info->fMask & SIF_POS) s->position = info->nPos;
      clampPosition(*s);
      showOnBar(*s);
      return s->position;
    }
    // The record owns the state through controlData. Clearing the pointer makes controlState
    // return null, so a late signal from the toolkit bar finds nothing to use.
    case WM_NCDESTROY:
      delete s;
      record->controlData = nullptr;
      return DefWindowProc(window, message, wParam, lParam);
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

LRESULT ScrollBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The counter is kept in this wrapper because scrollMessage returns from many places; here each
  // increment meets its decrement.
  ++gControlCallDepth;
  LRESULT result = scrollMessage(window, message, wParam, lParam);
  --gControlCallDepth;
  return result;
}

QWidget* MakeScrollBarWidget(WindowRecord* record, QWidget* parent) {
  NoteControlCreated(record->handle);
  auto* state = new BarState;
  // SBS_HORZ is 0 and cannot be tested for, so a missing SBS_VERT means horizontal.
  state->vertical = (record->style & SBS_VERT) != 0;
  record->controlData = state;
  auto* bar = new QScrollBar(state->vertical ? Qt::Vertical : Qt::Horizontal, parent);
  HWND control = record->handle;
  // Both lambdas hold the handle and not the record. The parent is read anew for each request, so
  // requests follow a change of parent.
  wireBar(
      bar, [control] { return controlState(control); },
      [control] {
        WindowRecord* r = FindWindowRecord(control);
        return r != nullptr ? r->parent : nullptr;
      },
      control);
  // Must come before showOnBar, which returns at once while bar is null.
  state->bar = bar;
  showOnBar(*state);
  return bar;
}

int SetScrollPos(HWND window, int which, int position, BOOL redraw) {
  if (which == SB_CTL) return static_cast<int>(SendMessage(window, SBM_SETPOS, static_cast<WPARAM>(position), redraw));
  BarState scratch;
  BarState* s = barOf(window, which, &scratch);
  if (s == nullptr) return 0;
  int old = s->position;
  s->position = position;
  clampPosition(*s);
  storeBar(window, which, s, &scratch);
  return old;
}

// Not a pure read: for a window with the scroll style, barOf may create the toolkit bar on this
// first call.
int GetScrollPos(HWND window, int which) {
  if (which == SB_CTL) return static_cast<int>(SendMessage(window, SBM_GETPOS, 0, 0));
  BarState scratch;
  BarState* s = barOf(window, which, &scratch);
  return s != nullptr ? s->position : 0;
}

BOOL SetScrollRange(HWND window, int which, int minimum, int maximum, BOOL redraw) {
  if (which == SB_CTL) {
    // Checked beforehand, since the message returns the old position and a 0 from it would not
    // reveal a missing window.
    if (FindWindowRecord(window) == nullptr) return FALSE;
    SendMessage(window, redraw ? SBM_SETRANGEREDRAW : SBM_SETRANGE, static_cast<WPARAM>(minimum), maximum);
    return TRUE;
  }
  BarState scratch;
  BarState* s = barOf(window, which, &scratch);
  if (s == nullptr) return FALSE;
  s->minimum = minimum;
  s->maximum = maximum;
  clampPosition(*s);
  storeBar(window, which, s, &scratch);
  return TRUE;
}

// SB_CTL needs no message here, as barOf goes straight to the control's state.
BOOL GetScrollRange(HWND window, int which, int* minimum, int* maximum) {
  BarState scratch;
  BarState* s = barOf(window, which, &scratch);
  if (s == nullptr) return FALSE;
  if (minimum != nullptr) *minimum = s->minimum;
  if (maximum != nullptr) *maximum = s->maximum;
  return TRUE;
}

int SetScrollInfo(HWND window, int which, const SCROLLINFO* info, BOOL) {
  if (info == nullptr) return 0;
  if (which == SB_CTL) {
    // The message carries a pointer to a writable structure, so the caller's const one is copied.
    SCROLLINFO copy = *info;
    return static_cast<int>(SendMessage(window, SBM_SETSCROLLINFO, TRUE, reinterpret_cast<LPARAM>(&copy)));
  }
  BarState scratch;
  BarState* s = barOf(window, which, &scratch);
  if (s == nullptr) return 0;
  if (info->fMask & SIF_RANGE) {
    s->minimum = info->nMin;
    s->maximum = info->nMax;
  }
  // Same order as in SBM_SETSCROLLINFO: range, page, position, then the clamp.
  if (info->fMask & SIF_PAGE) s->page = std::min<UINT>(info->nPage, static_cast<UINT>(std::max(0, s->maximum - s->minimum + 1)));
  if (info->fMask & SIF_POS) s->position = info->nPos;
  clampPosition(*s);
  storeBar(window, which, s, &scratch);
  return s->position;
}

BOOL GetScrollInfo(HWND window, int which, SCROLLINFO* info) {
  if (info == nullptr) return FALSE;
  if (which == SB_CTL) return SendMessage(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) != 0;
  BarState scratch;
  BarState* s = barOf(window, which, &scratch);
  if (s == nullptr) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = s->minimum;
    info->nMax = s->maximum;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s->page;
  if (info->fMask & SIF_POS) info->nPos = s->position;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s->track;
  return TRUE;
}

BOOL ShowScrollBar(HWND window, int which, BOOL show) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return FALSE;
  if (which == SB_CTL) {
    ShowWindow(window, show ? SW_SHOWNA : SW_HIDE);
    return TRUE;
  }
  if (auto* area = dynamic_cast<QAbstractScrollArea*>(record->outer)) {
    // Shown means as needed, so a list or edit with nothing to scroll still has no bar after this
    // call.
    Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    if (which == SB_VERT || which == SB_BOTH) area->setVerticalScrollBarPolicy(policy);
    if (which == SB_HORZ || which == SB_BOTH) area->setHorizontalScrollBarPolicy(policy);
    return TRUE;
  }
  BarState scratch;
  // Both flags are set before place runs once, because each bar's length depends on the other's
  // flag.
  for (int bar : {SB_HORZ, SB_VERT}) {
    if (which != bar && which != SB_BOTH) continue;
    if (BarState* s = barOf(window, bar, &scratch)) s->shown = show != FALSE;
  }
  BarPlacer::place(window);
  NotifyGeometry(record, true);  // the client area changed with the bars
  return TRUE;
}

// The width is what the vertical bar takes and the height what the horizontal one takes:
// WS_VSCROLL alone at thickness 16 gives 16 by 0. Classes with a widget factory get no room here.
QSize OwnScrollBarRoom(const WindowRecord* window) {
  if (window->cls == nullptr || window->cls->factory != nullptr) return QSize(0, 0);
  auto found = gWindowBars.find(window->handle);
  auto shown = [&](DWORD style, bool vertical) {
    if ((window->style & style) == 0) return false;
    // Before the first scroll call there is no entry yet, and the style alone decides, matching
    // the default of shown.
    if (found == gWindowBars.end()) return true;
    return vertical ? found->second.vertical.shown : found->second.horizontal.shown;
  };
  const int thick = ownBarThickness();
  return QSize(shown(WS_VSCROLL, true) ? thick : 0, shown(WS_HSCROLL, false) ? thick : 0);
}

// Null when the window is unknown or its style has no such bar; like the other calls through
// barOf, it may create the bar.
QScrollBar* ScrollBarWidget(HWND window, int which) {
  if (which == SB_CTL) {
    BarState* s = controlState(window);
    return s != nullptr ? s->bar : nullptr;
  }
  BarState scratch;
  BarState* s = barOf(window, which, &scratch);
  return s != nullptr ? s->bar : nullptr;
}

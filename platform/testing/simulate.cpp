// User input made up for tests: toolkit mouse, key and scroll events sent as if a user made them.
#include "platform/simulate.h"

#include "platform/controls/control_internal.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

namespace {

// Turns simulated clicks, scrolling and typing into toolkit events or scroll bar actions on the
// widgets behind a window handle. Mouse and key events go through sendEvent, so their handlers
// have run by the time a call returns. Mouse events are for the left button without modifiers; the
// held set describes the state after the event, so a press carries the button and a release
// carries none. The entry points return FALSE when the window or scroll bar cannot be found.
void sendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButtons held) {
  QMouseEvent event(type, QPointF(at), QPointF(target->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
  QApplication::sendEvent(target, &event);
}

int actionOfCode(int code) {
  switch (code) {
    case SB_LINEUP: return QAbstractSlider::SliderSingleStepSub;
    case SB_LINEDOWN: return QAbstractSlider::SliderSingleStepAdd;
    case SB_PAGEUP: return QAbstractSlider::SliderPageStepSub;
    case SB_PAGEDOWN: return QAbstractSlider::SliderPageStepAdd;
    case SB_TOP: return QAbstractSlider::SliderToMinimum;
    case SB_BOTTOM: return QAbstractSlider::SliderToMaximum;
    default: return -1;
  }
}

}  // namespace

BOOL SimulateClick(HWND window, int x, int y, int clicks) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->client == nullptr) return FALSE;
  QWidget* base = record->client;
  // A scroll area shows its content in the viewport, so x and y are taken from the viewport's
  // corner.
  if (auto* area = dynamic_cast<QAbstractScrollArea*>(base)) base = area->viewport();
  QPoint at(x, y);
  QWidget* target = base->childAt(at);
  if (target == nullptr) target = base;
  at = target->mapFrom(base, at);
  sendMouse(target, QEvent::MouseButtonPress, at, Qt::LeftButton);
  sendMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
  // A double click is press, release, double-click, release: the second press is replaced by the
  // double-click event, as the toolkit reports it.
  if (clicks >= 2) {
    sendMouse(target, QEvent::MouseButtonDblClick, at, Qt::LeftButton);
    sendMouse(target, QEvent::MouseButtonRelease, at, Qt::NoButton);
  }
  return TRUE;
}

BOOL SimulateScroll(HWND window, int bar, int code, int position) {
  QScrollBar* scroll = ScrollBarWidget(window, bar);
  if (scroll == nullptr) return FALSE;
  if (code == SB_THUMBTRACK || code == SB_THUMBPOSITION) {
    // Tracking leaves the slider held down, so a run of SB_THUMBTRACK calls acts as one drag;
    // SB_THUMBPOSITION ends it by letting go.
    scroll->setSliderDown(true);
    scroll->setSliderPosition(position);
    if (code == SB_THUMBPOSITION) scroll->setSliderDown(false);
    return TRUE;
  }
  int action = actionOfCode(code);
  if (action < 0) return FALSE;
  scroll->triggerAction(static_cast<QAbstractSlider::SliderAction>(action));
  return TRUE;
}

BOOL SimulateTyping(HWND window, const char* text) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->outer == nullptr || text == nullptr) return FALSE;
  QWidget* target = record->outer;
  const QString typed = QtText(text);
  for (int i = 0; i < typed.size(); ++i) {
    // A character outside the basic plane takes two UTF-16 units and must go out as one key. An
    // "a" followed by an emoji has size 3 but makes two presses.
    bool pair = typed.at(i).isHighSurrogate() && i + 1 < typed.size();
    QString piece = typed.mid(i, pair ? 2 : 1);
    if (pair) ++i;
    // A newline is sent as the Return key with the text "\r"; other characters have key code 0 and
    // are carried by their text alone.
    int key = piece == QStringLiteral("\n") ? Qt::Key_Return : 0;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, key == Qt::Key_Return ? QStringLiteral("\r") : piece);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, piece);
    QApplication::sendEvent(target, &release);
  }
  return TRUE;
}

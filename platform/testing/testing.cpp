// Test hooks: simulated keys and mouse events that take the toolkit's road, and bounded loop runs.
#include "platform/testing.h"

#include "platform/internal.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QUrl>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <chrono>

// Builds toolkit events for keys, mouse, file drops and input methods and sends them straight to a
// window's widget, and runs the message loop for a limited time. Keys and committed text go to the
// client's focus proxy if it has one, with the focused window standing in for a null handle; mouse
// events go to the client itself, and drops to the child under the point. The handlers run inside
// the send, but messages they post wait in the queue until a loop such as RunMessagesUntil fetches
// them. An event whose widget cannot be found is silently dropped.
static QWidget* TargetWidget(HWND window) {
  WindowRecord* record = FindWindowRecord(window != nullptr ? window : GetFocus());
  if (record == nullptr || record->client == nullptr) return nullptr;
  return record->client->focusProxy() != nullptr ? record->client->focusProxy() : record->client;
}

static Qt::KeyboardModifiers HeldModifiers() {
  Qt::KeyboardModifiers modifiers;
  // GetAsyncKeyState sets the top bit of a signed 16-bit value for a key that is down, so a held
  // key reads as negative. Alt is tested by its left key only, which keeps AltGr from counting as
  // Alt.
  if (GetAsyncKeyState(VK_SHIFT) < 0) modifiers |= Qt::ShiftModifier;
  if (GetAsyncKeyState(VK_CONTROL) < 0) modifiers |= Qt::ControlModifier;
  if (GetAsyncKeyState(VK_LMENU) < 0) modifiers |= Qt::AltModifier;
  return modifiers;
}

void SimulateKey(HWND window, UINT virtualKey, bool down, const char* text, bool autoRepeat) {
  QWidget* widget = TargetWidget(window);
  if (widget == nullptr) return;
  // The left and right forms of a modifier become the toolkit's single key here; only the
  // remaining codes go through QtKeyOfVirtualKey. A key it maps to 0 is not sent.
  int key = virtualKey == VK_RMENU ? Qt::Key_AltGr
            : virtualKey == VK_LMENU ? Qt::Key_Alt
            : virtualKey == VK_LSHIFT || virtualKey == VK_RSHIFT ? Qt::Key_Shift
            : virtualKey == VK_LCONTROL || virtualKey == VK_RCONTROL ? Qt::Key_Control
                                                                     : QtKeyOfVirtualKey(virtualKey);
  if (key == 0) return;
  Qt::KeyboardModifiers modifiers = HeldModifiers();
  Qt::KeyboardModifier own = key == Qt::Key_Shift ? Qt::ShiftModifier
                             : key == Qt::Key_Control ? Qt::ControlModifier
                             : key == Qt::Key_Alt ? Qt::AltModifier
                                                  : Qt::NoModifier;
  // A modifier key's own flag follows this event and not the state read above: a Shift press
  // carries ShiftModifier, its release does not. AltGr has no flag of its own here.
  if (own != Qt::NoModifier) modifiers.setFlag(own, down);
  if (virtualKey >= VK_NUMPAD0 && virtualKey <= VK_DIVIDE) modifiers |= Qt::KeypadModifier;
  // The virtual key also travels as the event's native key, which still tells left from right
  // Shift after both have become Key_Shift.
  QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers, 0, virtualKey, 0,
                  text != nullptr ? QString::fromUtf8(text) : QString(), autoRepeat);
  QCoreApplication::sendEvent(widget, &event);
}

void SimulateKeyStroke(HWND window, UINT virtualKey, const char* text) {
  SimulateKey(window, virtualKey, true, text);
  SimulateKey(window, virtualKey, false);
}

void SimulateMouse(HWND window, UINT message, int x, int y) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->client == nullptr) return;
  QEvent::Type type = QEvent::MouseMove;
  Qt::MouseButton button = Qt::NoButton;
  switch (message) {
    case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
    case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
    case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
    case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
    case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
    case WM_RBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::RightButton; break;
    // Any other message is sent as a move.
    default: break;
  }
  // A press or double click reports just its own button, and a release reports none, even if the
  // other button is still down.
  Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::MouseButtons() : Qt::MouseButtons(button);
  if (type == QEvent::MouseMove) {  // a move carries the buttons still held
    if (GetAsyncKeyState(VK_LBUTTON) < 0) buttons |= Qt::LeftButton;
    if (GetAsyncKeyState(VK_RBUTTON) < 0) buttons |= Qt::RightButton;
  }
  QPointF local(x, y);
  QPointF global = record->client->mapToGlobal(local);
  QMouseEvent event(type, local, global, button, buttons, HeldModifiers());
  QCoreApplication::sendEvent(record->client, &event);
}

void SimulateFileDrop(HWND window, int x, int y, const std::vector<std::string>& paths) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->client == nullptr) return;
  QWidget* widget = record->client->childAt(x, y);
  if (widget == nullptr) widget = record->client;
  // The point is given in client coordinates, but the events need it relative to the child that
  // receives them.
  QPointF at = widget->mapFrom(record->client, QPoint(x, y));
  QMimeData data;
  QList<QUrl> urls;
  for (const std::string& path : paths) urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
  data.setUrls(urls);
  const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
  // The three events only point to data, which lives on this stack; that works because sendEvent
  // returns after the handlers are done. Posting them instead would leave the pointer dangling.
  QDragEnterEvent enter(at.toPoint(), actions, &data, Qt::NoButton, HeldModifiers());
  QCoreApplication::sendEvent(widget, &enter);
  QDragMoveEvent move(at.toPoint(), actions, &data, Qt::NoButton, HeldModifiers());
  QCoreApplication::sendEvent(widget, &move);
  QDropEvent drop(at, actions, &data, Qt::NoButton, HeldModifiers());
  QCoreApplication::sendEvent(widget, &drop);
}

void SimulateInputMethodCommit(HWND window, const char* text) {
  QWidget* widget = TargetWidget(window);
  if (widget == nullptr) return;
  // The text is first shown as a composition and then committed. The commit event has an empty
  // composition string, which clears the first one, so the text does not appear twice.
  QInputMethodEvent preedit(QString::fromUtf8(text), {});
  QCoreApplication::sendEvent(widget, &preedit);
  QInputMethodEvent commit;
  commit.setCommitString(QString::fromUtf8(text));
  QCoreApplication::sendEvent(widget, &commit);
}

BOOL RunMessagesUntil(bool (*done)(void* context), void* context, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    // Tested before each message is fetched, so a condition that already holds gives TRUE even
    // with a timeout of 0, and messages behind it stay queued.
    if (done != nullptr && done(context)) return TRUE;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    // The time is checked only between messages, so a slow handler can overrun it. Without a done
    // function the run ends here or at WM_QUIT, with FALSE.
    if (left <= 0) return done != nullptr && done(context) ? TRUE : FALSE;
    MSG message{};
    if (!PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
      // With the queue empty, the toolkit is given at most 20 ms at a time so that done is asked
      // again soon: with 500 ms left it gets 20, with 7 left it gets 7.
      PumpToolkitEvents(static_cast<int>(std::min<long long>(left, 20)));
      continue;
    }
    if (message.message == WM_QUIT) {
      // Posted again so that the loop outside this run also sees the quit; the return must follow,
      // or this loop would fetch it again and again.
      PostQuitMessage(static_cast<int>(message.wParam));
      return done != nullptr && done(context) ? TRUE : FALSE;
    }
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
}

void RunMessagesFor(int milliseconds) { RunMessagesUntil(nullptr, nullptr, milliseconds); }

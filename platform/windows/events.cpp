// Toolkit events turned into queued messages: keys, mouse, focus, activation, moves, sizes and closing.
#include "platform/internal.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPointer>
#include <QWidget>

#include <deque>
#include <memory>

// Turns toolkit events into queued messages through one filter on the application, and later hands
// keys and committed text back to toolkit controls. The filter finds the window of a widget, posts
// the matching message and often keeps the event from the widget. A key is cloned and stored under
// a serial number that travels with its message. If the window's procedure leaves the key alone,
// RedeliverKey finds the clone through gDispatchKeySerial and sends it to the control, with
// gRedelivered marking it so that the filter lets it pass.
DWORD gDispatchKeySerial = 0;

namespace {
// The queued key or text going back to its control: let it through. Only that event: a modal loop that
// its handling runs (a prompt opened by Enter in an input line) translates the keys typed meanwhile.
const QEvent* gRedelivered = nullptr;

// A QPointer turns null when its widget is deleted, so a key may wait here longer than its
// receiver lives.
struct StoredKey {
  DWORD serial;
  std::unique_ptr<QKeyEvent> event;
  QPointer<QWidget> receiver;
};
std::deque<StoredKey> gStoredKeys;

// Text committed by an input method waits in the queue behind the keys typed before it.
struct StoredCommit {
  DWORD serial;
  std::unique_ptr<QInputMethodEvent> event;
  QPointer<QWidget> receiver;
};
std::deque<StoredCommit> gStoredCommits;
// Keys and commits share this counter. 0 is skipped when it wraps, as it stands for "no stored
// event".
DWORD gNextKeySerial = 0;
constexpr size_t kStoredKeysKept = 256;  // keys not dispatched by then are past caring

// The tables are searched from the top and the first match wins. This matters from virtual key to
// toolkit key, where several rows share a number: VK_TAB must find Key_Tab before Key_Backtab.
struct KeyRow {
  int qtKey;
  UINT vk;
  bool extended;
};

// Keys whose virtual-key number is not their character; shifted symbols map to their US-layout key.
constexpr KeyRow kKeys[] = {
    {Qt::Key_Escape, VK_ESCAPE, false},   {Qt::Key_Tab, VK_TAB, false},         {Qt::Key_Backtab, VK_TAB, false},
    {Qt::Key_Backspace, VK_BACK, false},  {Qt::Key_Return, VK_RETURN, false},   {Qt::Key_Enter, VK_RETURN, true},
    {Qt::Key_Insert, VK_INSERT, true},    {Qt::Key_Delete, VK_DELETE, true},    {Qt::Key_Pause, VK_PAUSE, false},
    {Qt::Key_Print, VK_SNAPSHOT, true},   {Qt::Key_Clear, VK_CLEAR, false},     {Qt::Key_Home, VK_HOME, true},
    {Qt::Key_End, VK_END, true},          {Qt::Key_Left, VK_LEFT, true},        {Qt::Key_Up, VK_UP, true},
    {Qt::Key_Right, VK_RIGHT, true},      {Qt::Key_Down, VK_DOWN, true},        {Qt::Key_PageUp, VK_PRIOR, true},
    {Qt::Key_PageDown, VK_NEXT, true},    {Qt::Key_Shift, VK_SHIFT, false},     {Qt::Key_Control, VK_CONTROL, false},
    {Qt::Key_Meta, VK_LWIN, true},        {Qt::Key_Alt, VK_MENU, false},        {Qt::Key_AltGr, VK_MENU, true},
    {Qt::Key_CapsLock, VK_CAPITAL, false}, {Qt::Key_NumLock, VK_NUMLOCK, true}, {Qt::Key_ScrollLock, VK_SCROLL, false},
    {Qt::Key_Menu, VK_APPS, true},        {Qt::Key_Space, VK_SPACE, false},     {Qt::Key_Help, VK_HELP, false},
    {Qt::Key_Semicolon, VK_OEM_1, false}, {Qt::Key_Colon, VK_OEM_1, false},     {Qt::Key_Equal, VK_OEM_PLUS, false},
    {Qt::Key_Plus, VK_OEM_PLUS, false},   {Qt::Key_Comma, VK_OEM_COMMA, false}, {Qt::Key_Less, VK_OEM_COMMA, false},
    {Qt::Key_Minus, VK_OEM_MINUS, false}, {Qt::Key_Underscore, VK_OEM_MINUS, false}, {Qt::Key_Period, VK_OEM_PERIOD, false},
    {Qt::Key_Greater, VK_OEM_PERIOD, false}, {Qt::Key_Slash, VK_OEM_2, false}, {Qt::Key_Question, VK_OEM_2, false},
    {Qt::Key_QuoteLeft, VK_OEM_3, false}, {Qt::Key_AsciiTilde, VK_OEM_3, false}, {Qt::Key_BracketLeft, VK_OEM_4, false},
    {Qt::Key_BraceLeft, VK_OEM_4, false}, {Qt::Key_Backslash, VK_OEM_5, false}, {Qt::Key_Bar, VK_OEM_5, false},
    {Qt::Key_BracketRight, VK_OEM_6, false}, {Qt::Key_BraceRight, VK_OEM_6, false}, {Qt::Key_Apostrophe, VK_OEM_7, false},
    {Qt::Key_QuoteDbl, VK_OEM_7, false},  {Qt::Key_Exclam, '1', false},         {Qt::Key_At, '2', false},
    {Qt::Key_NumberSign, '3', false},     {Qt::Key_Dollar, '4', false},         {Qt::Key_Percent, '5', false},
    {Qt::Key_AsciiCircum, '6', false},    {Qt::Key_Ampersand, '7', false},      {Qt::Key_Asterisk, '8', false},
    {Qt::Key_ParenLeft, '9', false},      {Qt::Key_ParenRight, '0', false},
};

// Keypad keys, told apart by the keypad modifier.
constexpr KeyRow kKeypad[] = {
    {Qt::Key_Asterisk, VK_MULTIPLY, false}, {Qt::Key_Plus, VK_ADD, false},     {Qt::Key_Minus, VK_SUBTRACT, false},
    {Qt::Key_Period, VK_DECIMAL, false},    {Qt::Key_Comma, VK_DECIMAL, false}, {Qt::Key_Slash, VK_DIVIDE, true},
    {Qt::Key_Enter, VK_RETURN, true},       {Qt::Key_Insert, VK_INSERT, false}, {Qt::Key_Delete, VK_DELETE, false},
    {Qt::Key_Home, VK_HOME, false},         {Qt::Key_End, VK_END, false},       {Qt::Key_Left, VK_LEFT, false},
    {Qt::Key_Up, VK_UP, false},             {Qt::Key_Right, VK_RIGHT, false},   {Qt::Key_Down, VK_DOWN, false},
    {Qt::Key_PageUp, VK_PRIOR, false},      {Qt::Key_PageDown, VK_NEXT, false},
};

UINT MouseKeys(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers) {
  UINT keys = 0;
  if (buttons & Qt::LeftButton) keys |= MK_LBUTTON;
  if (buttons & Qt::RightButton) keys |= MK_RBUTTON;
  if (buttons & Qt::MiddleButton) keys |= MK_MBUTTON;
  if (modifiers & Qt::ShiftModifier) keys |= MK_SHIFT;
  if (modifiers & Qt::ControlModifier) keys |= MK_CONTROL;
  return keys;
}

// WM_PARENTNOTIFY for a button press goes up to the enclosing MDI child or top-level window.
void NotifyParents(WindowRecord* clicked, UINT downMessage, QPoint global) {
  for (WindowRecord* r = clicked; r != nullptr && (r->style & WS_CHILD) != 0 && !r->mdiChild;) {
    // One window with this style ends the whole climb, so the windows above it hear nothing
    // either.
    if ((r->exStyle & WS_EX_NOPARENTNOTIFY) != 0) return;
    WindowRecord* parent = FindWindowRecord(r->parent);
    if (parent == nullptr || parent->client == nullptr) return;
    // Computed anew at each level, since each parent gets the point in its own client coordinates.
    QPoint at = parent->client->mapFromGlobal(global);
    PostMessage(parent->handle, WM_PARENTNOTIFY, MAKEWPARAM(downMessage, r->id), MAKELPARAM(at.x(), at.y()));
    r = parent;
  }
}

// A press inside an inactive window activates it first, as a click does.
void ActivateOnClick(WindowRecord* record) {
  if (WindowRecord* mdi = MdiChildOf(record)) {
    // An MDI child is activated through the client window that holds it, and separately from the
    // top-level window below: a click may have to activate both.
    WindowRecord* client = FindWindowRecord(mdi->parent);
    if (client != nullptr && client->mdiActive != mdi->handle)
      PostMessage(client->handle, WMP_MDIACTIVATE, reinterpret_cast<WPARAM>(mdi->handle), 0);
  }
  WindowRecord* top = TopLevelOf(record);
  if (top != nullptr && top->handle != gActiveWnd) PostMessage(top->handle, WMP_ACTIVATE, 1, 0);
}

// A disabled top-level window (the owner of a modal dialog) takes no input.
bool InputBlocked(WindowRecord* record) {
  // The disabled flag sits on the top-level window, so a control inside it is blocked even if it
  // is enabled itself.
  WindowRecord* top = TopLevelOf(record);
  return top != nullptr && !top->enabled;
}

// Returns true when the event must not reach the widget. Windows of the program's own classes get
// messages instead of events, while toolkit controls keep theirs.
bool TranslateMouse(QWidget* widget, QMouseEvent* event) {
  WindowRecord* record = RecordAtOrAbove(widget);
  if (record == nullptr) return false;
  // Returning true swallows the event, so toolkit controls in a blocked window don't react either.
  if (InputBlocked(record)) return true;
  QPoint global = event->globalPosition().toPoint();
  // Stored before the test for the kind of window, so that the cursor position is also right over
  // toolkit controls.
  gCursorPos = POINT{global.x(), global.y()};
  QEvent::Type type = event->type();
  bool press = type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick;
  // A button other than right or middle counts as the left one. For a plain move the value is not
  // used.
  UINT down = event->button() == Qt::RightButton ? WM_RBUTTONDOWN : event->button() == Qt::MiddleButton ? WM_MBUTTONDOWN : WM_LBUTTONDOWN;
  if (press) {
    TrackKeyState(down == WM_RBUTTONDOWN ? VK_RBUTTON : down == WM_MBUTTONDOWN ? VK_MBUTTON : VK_LBUTTON, true, false);
    ActivateOnClick(record);
  } else if (type == QEvent::MouseButtonRelease) {
    TrackKeyState(down == WM_RBUTTONDOWN ? VK_RBUTTON : down == WM_MBUTTONDOWN ? VK_MBUTTON : VK_LBUTTON, false, false);
  }
  // True for the client area of a class without a toolkit factory. Frames and toolkit controls
  // fail the test.
  bool ownClass = record->cls != nullptr && record->cls->factory == nullptr && widget == record->client;
  if (!ownClass) {
    // Controls and frames handle their own clicks; their parents hear of presses.
    if (press && type == QEvent::MouseButtonPress) NotifyParents(record, down, global);
    return false;
  }
  // A window that holds the capture gets the mouse wherever it is, so the point is mapped to its
  // client area and may lie outside it or be negative.
  WindowRecord* target = FindWindowRecord(gCaptureWnd);
  if (target == nullptr || target->client == nullptr) target = record;
  QPoint at = target->client->mapFromGlobal(global);
  UINT keys = MouseKeys(event->buttons(), event->modifiers());
  UINT message = WM_MOUSEMOVE;
  int offset = 0;  // from the DOWN message: UP is +1, DBLCLK +2
  switch (type) {
    case QEvent::MouseButtonPress: message = down; break;
    case QEvent::MouseButtonRelease: message = down; offset = 1; break;
    case QEvent::MouseButtonDblClick:
      message = down;
      // A class without CS_DBLCLKS gets the second press as another plain press. With it,
      // WM_LBUTTONDOWN 0x0201 plus 2 is WM_LBUTTONDBLCLK 0x0203.
      offset = (target->cls->style & CS_DBLCLKS) != 0 ? 2 : 0;
      break;
    default: break;
  }
  // A second press that is reported as a plain one counts as a press for the parents too.
  if (type == QEvent::MouseButtonPress || (type == QEvent::MouseButtonDblClick && offset == 0))
    NotifyParents(record, down, global);
  PostMessage(target->handle, message + offset, keys, MAKELPARAM(at.x(), at.y()));
  return true;
}

// Turns a key event into a key message and stores the event for a later return. The order matters:
// the old key state is read before it is updated, and hooks see the key before it is stored or
// posted.
bool TranslateKey(QWidget* widget, QKeyEvent* event) {
  WindowRecord* record = RecordAtOrAbove(widget);
  if (record == nullptr) return false;
  if (InputBlocked(record)) return true;
  bool release = event->type() == QEvent::KeyRelease;
  // The toolkit repeats a held key as release and press pairs; the window system sends presses only.
  if (release && event->isAutoRepeat()) return true;
  bool extended = false;
  UINT vk = VirtualKeyOfEvent(event, &extended);
  // A key without a number can't become a message, so the toolkit handles it directly.
  if (vk == 0) return false;
  // Pause with Ctrl is the Break key, which the window system reports as VK_CANCEL.
  if (vk == VK_PAUSE && (event->modifiers() & Qt::ControlModifier) != 0) vk = VK_CANCEL;
  TrackModifierState(static_cast<unsigned>(event->modifiers()));
  // Asked before TrackKeyState marks the key as down; afterwards a first press would look like a
  // repeat.
  bool repeat = !release && (event->isAutoRepeat() || GetAsyncKeyState(static_cast<int>(vk)) < 0);
  TrackKeyState(vk, !release, extended);
  // The AltGr key itself, the extended VK_MENU, doesn't count as Alt, so it makes an ordinary key
  // message and not a system one.
  bool alt = (event->modifiers() & Qt::AltModifier) != 0 && !(vk == VK_MENU && extended);
  // The event of the Alt key may not list Alt among its modifiers, so it is set here.
  if (vk == VK_MENU && !extended) alt = true;
  // The low word is a repeat count of 1 and the next byte the scan code: 0x1E gives 0x001E0001.
  // The KF_ flags are defined for the high word, hence their shift by 16.
  DWORD flags = 1u | ((event->nativeScanCode() & 0xFFu) << 16);
  if (extended) flags |= static_cast<DWORD>(KF_EXTENDED) << 16;
  if (alt) flags |= static_cast<DWORD>(KF_ALTDOWN) << 16;
  // This bit says that the key was down before, which holds for a release as well as for a repeat.
  if (repeat || release) flags |= static_cast<DWORD>(KF_REPEAT) << 16;
  if (release) flags |= static_cast<DWORD>(KF_UP) << 16;
  LPARAM lParam = static_cast<LPARAM>(flags);
  // A hook that takes the key ends it here: nothing is stored or posted.
  if (RunKeyboardHooks(vk, lParam)) return true;
  // F10 makes system key messages even without Alt, as it opens the menu.
  UINT message = alt || vk == VK_F10 ? (release ? WM_SYSKEYUP : WM_SYSKEYDOWN) : (release ? WM_KEYUP : WM_KEYDOWN);
  DWORD serial = ++gNextKeySerial;
  if (serial == 0) serial = ++gNextKeySerial;
  // The toolkit's event ends with this call, while the message is handled later, so a clone is
  // kept.
  gStoredKeys.push_back(StoredKey{serial, std::unique_ptr<QKeyEvent>(static_cast<QKeyEvent*>(event->clone())), widget});
  while (gStoredKeys.size() > kStoredKeysKept) gStoredKeys.pop_front();
  PostKeyMessage(record->handle, message, vk, lParam, serial);
  return true;
}

// Keeps committed text for toolkit controls in a store and posts its serial number. Other windows
// return false and leave the event to the toolkit.
bool TranslateInputMethod(QWidget* widget, QInputMethodEvent* event) {
  WindowRecord* record = RecordAtOrAbove(widget);
  if (record == nullptr || record->cls == nullptr || record->cls->factory == nullptr) return false;
  if (event->commitString().isEmpty()) return false;  // composition in progress shows at once
  if (InputBlocked(record)) return true;
  DWORD serial = ++gNextKeySerial;
  if (serial == 0) serial = ++gNextKeySerial;
  gStoredCommits.push_back(StoredCommit{serial, std::unique_ptr<QInputMethodEvent>(static_cast<QInputMethodEvent*>(event->clone())), widget});
  while (gStoredCommits.size() > kStoredKeysKept) gStoredCommits.pop_front();
  // The message carries just the serial; RedeliverInputMethod takes the text from the store with
  // it.
  PostMessage(record->handle, WMP_IME_COMMIT, serial, 0);
  return true;
}

bool TranslateWheel(QWidget* widget, QWheelEvent* event) {
  WindowRecord* record = RecordAtOrAbove(widget);
  // Toolkit controls and frames keep their wheel events and scroll by themselves.
  if (record == nullptr || record->cls == nullptr || record->cls->factory != nullptr || widget != record->client) return false;
  if (InputBlocked(record)) return true;
  QPoint global = event->globalPosition().toPoint();
  int delta = event->angleDelta().y();
  // A purely sideways turn has no message here and is swallowed.
  if (delta == 0) return true;
  UINT keys = MouseKeys(event->buttons(), event->modifiers());
  // The cast keeps the sign within the high word: -120 becomes 0xFF88, which the receiver reads
  // back as a short. The position stays in screen coordinates.
  PostMessage(record->handle, WM_MOUSEWHEEL, MAKEWPARAM(keys, static_cast<short>(delta)), MAKELPARAM(global.x(), global.y()));
  return true;
}

StoredKey* FindStoredKey(DWORD serial) {
  if (serial == 0) return nullptr;
  // Searched from the newest end. The pointer returned is good until its entry drops off the front
  // of the store.
  for (auto it = gStoredKeys.rbegin(); it != gStoredKeys.rend(); ++it)
    if (it->serial == serial) return &*it;
  return nullptr;
}

// Installed on the application object, so it sees events before the widgets do. True from the
// filter stops an event, false lets it go on.
class EventTranslator : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* object, QEvent* event) override {
    if (event->type() == QEvent::ApplicationStateChange && object == QCoreApplication::instance()) {
      bool active = static_cast<QApplicationStateChangeEvent*>(event)->applicationState() == Qt::ApplicationActive;
      // Belongs to no single window, hence the null handle.
      PostMessage(nullptr, WMP_APPSTATE, active ? 1 : 0, 0);
      return false;
    }
    if (!object->isWidgetType()) return false;
    auto* widget = static_cast<QWidget*>(object);
    switch (event->type()) {
      case QEvent::ShortcutOverride:
        // No toolkit shortcut takes a key from our windows; the program's own tables see it.
        if (event != gRedelivered && RecordAtOrAbove(widget) != nullptr) {
          // Accepting the override makes the toolkit deliver the key as an ordinary press, which
          // then comes through this filter again.
          event->accept();
          return true;
        }
        return false;
      case QEvent::KeyPress:
      case QEvent::KeyRelease:
        // Without this test a key sent back by RedeliverKey would be queued again, round and
        // round.
        if (event == gRedelivered) return false;
        // An open menu keeps its keys, as the system's menu loop does.
        if (widget->window()->windowType() == Qt::Popup) return false;
        return TranslateKey(widget, static_cast<QKeyEvent*>(event));
      case QEvent::MouseButtonPress:
      case QEvent::MouseButtonRelease:
      case QEvent::MouseButtonDblClick:
      case QEvent::MouseMove:
        return TranslateMouse(widget, static_cast<QMouseEvent*>(event));
      case QEvent::Wheel:
        return TranslateWheel(widget, static_cast<QWheelEvent*>(event));
      case QEvent::InputMethod:
        if (event == gRedelivered) return false;
        return TranslateInputMethod(widget, static_cast<QInputMethodEvent*>(event));
      case QEvent::DragEnter:
      case QEvent::DragMove:
      case QEvent::Drop:
        return TranslateDrop(widget, event);
      case QEvent::FocusIn:
        // While gApplyingState is set, the change comes from this program's own state being
        // applied to the toolkit. Posting it back would echo it.
        if (!gApplyingState)
          if (WindowRecord* record = RecordAtOrAbove(widget))
            if (record->handle != gFocusWnd) PostMessage(record->handle, WMP_SYNCFOCUS, 0, 0);
        return false;
      case QEvent::Resize:
      case QEvent::Move:
        if (!gApplyingState)
          if (WindowRecord* record = RecordOfWidget(widget)) {
            // Only the outer widget carries the window's frame; a move or resize of an inner one
            // still reports the geometry.
            if (record->outer == widget) SettleOuterRect(record);
            NotifyGeometry(record, false);
          }
        return false;
      case QEvent::WindowStateChange:
        if (!gApplyingState) {
          WindowRecord* record = RecordOfWidget(widget);
          if (record != nullptr && record->outer == widget) {
            // Asked from the toolkit's own buttons: go back, and let the program decide.
            Qt::WindowStates state = widget->windowState();
            // A window can be minimized and maximized at once in the toolkit's flags, and
            // minimized is tested first.
            UINT command = (state & Qt::WindowMinimized) ? SC_MINIMIZE : (state & Qt::WindowMaximized) ? SC_MAXIMIZE : SC_RESTORE;
            // Posted ahead of the command, so that the old state is put back before the program
            // hears the request.
            PostMessage(record->handle, WMP_REAPPLY, 0, 0);
            PostMessage(record->handle, WM_SYSCOMMAND, command, 0);
          }
        }
        return false;
      case QEvent::Close: {
        WindowRecord* record = RecordOfWidget(widget);
        if (record == nullptr || record->outer != widget) return false;
        // The toolkit must not close the window itself. It stays open until the program answers
        // SC_CLOSE, for which DefWindowProc sends WM_CLOSE.
        event->ignore();
        PostMessage(record->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
      }
      case QEvent::WindowActivate:
        if (!gApplyingState)
          if (WindowRecord* record = RecordOfWidget(widget))
            if ((record->style & WS_CHILD) == 0 && record->handle != gActiveWnd) PostMessage(record->handle, WMP_ACTIVATE, 0, 0);
        return false;
      default: return false;
    }
  }
};
}  // namespace

// Works once. A call before the application object exists does nothing and can be repeated later.
// The application owns the translator as its parent and deletes it.
void InstallEventTranslation() {
  static EventTranslator* translator = nullptr;
  if (translator != nullptr || QCoreApplication::instance() == nullptr) return;
  translator = new EventTranslator(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(translator);
}

UINT VirtualKeyOfEvent(const QKeyEvent* event, bool* extended) {
  *extended = false;
  int key = event->key();
  // The keypad comes first, since keys such as plus or Home stand in both tables with other
  // numbers or flags: Home is extended only outside the keypad. A keypad key without a row there
  // falls through to the general rules.
  if ((event->modifiers() & Qt::KeypadModifier) != 0) {
    if (key >= Qt::Key_0 && key <= Qt::Key_9) return VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0);
    for (const KeyRow& row : kKeypad)
      if (row.qtKey == key) {
        *extended = row.extended;
        return row.vk;
      }
  }
  // The toolkit gives the same key for "a" and "A", so the letter's number doesn't depend on
  // Shift.
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return static_cast<UINT>('A' + (key - Qt::Key_A));
  if (key >= Qt::Key_0 && key <= Qt::Key_9) return static_cast<UINT>('0' + (key - Qt::Key_0));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
  for (const KeyRow& row : kKeys)
    if (row.qtKey == key) {
      *extended = row.extended;
      return row.vk;
    }
  // A key of another layout that only types its character (AltGr symbols, composed letters) still
  // takes the queue, so that it keeps its place among the keys typed before it.
  if (!event->text().isEmpty() && event->text().at(0).isPrint()) return VK_PACKET;
  // Tells TranslateKey to leave the event to the toolkit.
  return 0;
}

// The toolkit key of a virtual key, for keys the program sends itself.
int QtKeyOfVirtualKey(UINT vk) {
  if (vk >= 'A' && vk <= 'Z') return Qt::Key_A + static_cast<int>(vk - 'A');
  if (vk >= '0' && vk <= '9') return Qt::Key_0 + static_cast<int>(vk - '0');
  if (vk >= VK_F1 && vk <= VK_F24) return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return Qt::Key_0 + static_cast<int>(vk - VK_NUMPAD0);
  // The first row with the number decides, so the unshifted key is found where it is listed first:
  // VK_OEM_1 gives the semicolon, not the colon.
  for (const KeyRow& row : kKeys)
    if (row.vk == vk) return row.qtKey;
  return 0;
}

// Empty for serial 0, and for a key that has dropped out of the store.
std::string StoredKeyText(DWORD serial) {
  StoredKey* stored = FindStoredKey(serial);
  return stored != nullptr ? stored->event->text().toStdString() : std::string();
}

// Taken from the tracked key state, for events that are made here and have no toolkit event to
// copy the modifiers from.
static Qt::KeyboardModifiers CurrentModifiers() {
  Qt::KeyboardModifiers modifiers;
  if (GetKeyState(VK_SHIFT) < 0) modifiers |= Qt::ShiftModifier;
  if (GetKeyState(VK_CONTROL) < 0) modifiers |= Qt::ControlModifier;
  if (GetKeyState(VK_MENU) < 0) modifiers |= Qt::AltModifier;
  return modifiers;
}

// Sends a key that the window's procedure left alone to the toolkit control behind it, as the
// stored clone if there is one, else as a new event. Windows without a factory have no such
// control, and nothing happens.
void RedeliverKey(WindowRecord* window, UINT message, WPARAM wParam, LPARAM) {
  if (window == nullptr || window->cls == nullptr || window->cls->factory == nullptr || window->client == nullptr) return;
  bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
  bool up = message == WM_KEYUP || message == WM_SYSKEYUP;
  bool character = message == WM_CHAR || message == WM_SYSCHAR;
  std::unique_ptr<QKeyEvent> event;
  QWidget* receiver = window->client;
  StoredKey* stored = FindStoredKey(gDispatchKeySerial);
  if (character) {
    if (stored != nullptr) return;  // the key press carried the text already
    // The character is one byte, taken as the code of the same value: 0xE9 becomes U+00E9.
    QString text = QString(QChar(static_cast<char16_t>(wParam & 0xFF)));
    event = std::make_unique<QKeyEvent>(QEvent::KeyPress, 0, CurrentModifiers(), text);
  } else if (down || up) {
    // The stored event must go the same way as the message. If a handler sends WM_KEYUP while a
    // press is being dispatched, the clone of the press would be wrong, and a release is built
    // instead.
    if (stored != nullptr && (stored->event->type() == QEvent::KeyPress) == down) {
      event.reset(static_cast<QKeyEvent*>(stored->event->clone()));
      QWidget* original = stored->receiver.data();
      // The key goes back to the very widget that got it, if that still exists and belongs to this
      // window; otherwise to the client.
      if (original != nullptr && RecordAtOrAbove(original) == window) receiver = original;
    } else {
      int key = QtKeyOfVirtualKey(static_cast<UINT>(wParam));
      if (key == 0) return;
      event = std::make_unique<QKeyEvent>(down ? QEvent::KeyPress : QEvent::KeyRelease, key, CurrentModifiers());
    }
  } else {
    return;
  }
  // A control may leave its input to an inner widget, its focus proxy, and an event sent directly
  // doesn't follow that by itself.
  if (receiver == window->client && window->client->focusProxy() != nullptr) receiver = window->client->focusProxy();
  // Handling the key may run a modal loop that redelivers other keys, so the outer mark is kept
  // and put back. It also must not point to the event once that is gone.
  const QEvent* saved = gRedelivered;
  gRedelivered = event.get();
  QCoreApplication::sendEvent(receiver, event.get());
  gRedelivered = saved;
}

void RedeliverInputMethod(WindowRecord* window, DWORD serial) {
  for (auto it = gStoredCommits.begin(); it != gStoredCommits.end(); ++it) {
    if (it->serial != serial) continue;
    // Moved out and erased before it is sent, because the handling may run a loop that changes the
    // store and makes the iterator invalid.
    StoredCommit commit = std::move(*it);
    gStoredCommits.erase(it);
    QWidget* receiver = commit.receiver.data();
    // The text is dropped if its widget is gone or now belongs to another window.
    if (window == nullptr || receiver == nullptr || RecordAtOrAbove(receiver) != window) return;
    const QEvent* saved = gRedelivered;
    gRedelivered = commit.event.get();
    QCoreApplication::sendEvent(receiver, commit.event.get());
    gRedelivered = saved;
    return;
  }
}

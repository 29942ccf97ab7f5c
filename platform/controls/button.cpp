// Buttons: push buttons, check boxes, radio buttons and group boxes, with BN_CLICKED to the parent.
#include "platform/controls/control_internal.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>
#include <vector>

namespace {

// Maps Win32 button messages to calls on Qt widgets, and Qt clicks to BN_CLICKED. MakeButtonWidget
// picks the widget class from the type bits of the style and connects its clicked signal to
// onClicked, which clears the group of an automatic radio button and then tells the parent. In the
// other direction ButtonProc passes a message to buttonMessage, which finds the widget through the
// window's record and reads or changes it. Both paths share the style kept in that record.
UINT kindOf(DWORD style) { return style & BS_TYPEMASK; }

bool isRadio(UINT kind) { return kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON; }
bool isCheck(UINT kind) { return kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE; }
bool isAuto(UINT kind) { return kind == BS_AUTOCHECKBOX || kind == BS_AUTO3STATE || kind == BS_AUTORADIOBUTTON; }

// An automatic radio button that is chosen clears the other automatic radio buttons of its group: in
// creation order, the siblings from the nearest WS_GROUP at or before it up to the next WS_GROUP.
void clearRadioGroup(HWND chosen) {
  // GetWindow walks the children in stacking order, which can change while the dialog is open, so
  // the list is sorted by creation number instead. A child whose number is 0 is left out.
  std::vector<HWND> siblings;
  for (HWND h = GetWindow(GetParent(chosen), GW_CHILD); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
    if (ControlCreationOrder(h) != 0) siblings.push_back(h);
  }
  std::sort(siblings.begin(), siblings.end(),
            [](HWND a, HWND b) { return ControlCreationOrder(a) < ControlCreationOrder(b); });
  auto at = std::find(siblings.begin(), siblings.end(), chosen);
  if (at == siblings.end()) return;
  // With A (WS_GROUP), B, C and D (WS_GROUP) and C chosen, first steps back from C to A; the loop
  // below then clears A and B, passes over C and stops at D.
  auto first = at;
  while (first != siblings.begin() && !(GetWindowLong(*first, GWL_STYLE) & WS_GROUP)) --first;
  for (auto it = first; it != siblings.end(); ++it) {
    if (it != first && (GetWindowLong(*it, GWL_STYLE) & WS_GROUP)) break;
    WindowRecord* record = FindWindowRecord(*it);
    // The low style bits name a button type only for windows run by ButtonProc, so the procedure
    // is tested before the type.
    if (*it == chosen || record == nullptr || record->proc != ButtonProc) continue;
    if (kindOf(record->style) == BS_AUTORADIOBUTTON) SendMessage(*it, BM_SETCHECK, BST_UNCHECKED, 0);
  }
}

// Check boxes and radio buttons that are not automatic keep their state until the program sets it.
class CheckButton : public QCheckBox {
 public:
  CheckButton(const QString& text, QWidget* parent, bool automatic) : QCheckBox(text, parent), automatic_(automatic) {}

 protected:
  // Qt calls this on a click before it emits clicked. Doing nothing keeps the old state, yet
  // BN_CLICKED still goes out and the parent can answer with BM_SETCHECK.
  void nextCheckState() override {
    if (automatic_) QCheckBox::nextCheckState();
  }

 private:
  bool automatic_;
};

class RadioButton : public QRadioButton {
 public:
  RadioButton(const QString& text, QWidget* parent, bool automatic) : QRadioButton(text, parent), automatic_(automatic) {}

 protected:
  // Sets rather than toggles, so a second click leaves the button chosen. The other buttons of the
  // group are cleared later, in onClicked.
  void nextCheckState() override {
    if (automatic_) setChecked(true);
  }

 private:
  bool automatic_;
};

void onClicked(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return;
  // Clearing comes before the notification, so a parent that reads the group while handling
  // BN_CLICKED finds the old choice already gone.
  if (kindOf(record->style) == BS_AUTORADIOBUTTON) clearRadioGroup(window);
  NotifyParent(window, BN_CLICKED);
}

LRESULT buttonMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleCommonControlMessage(window, message, wParam, lParam, &result)) return result;
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->outer == nullptr) return DefWindowProc(window, message, wParam, lParam);
  // For a group box this cast gives null, and the check messages below then answer BST_UNCHECKED
  // or do nothing.
  auto* button = dynamic_cast<QAbstractButton*>(record->outer);
  auto* box = dynamic_cast<QGroupBox*>(record->outer);
  switch (message) {
    case BM_GETCHECK: {
      auto* check = dynamic_cast<QCheckBox*>(button);
      // Qt also reports a partly checked box as checked, so the third state has to be tested
      // first.
      if (check != nullptr && check->checkState() == Qt::PartiallyChecked) return BST_INDETERMINATE;
      return button != nullptr && button->isCheckable() && button->isChecked() ? BST_CHECKED : BST_UNCHECKED;
    }
    // Setting a state from code does not emit clicked, so the parent is not notified and
    // clearRadioGroup can send this message without starting another round.
    case BM_SETCHECK:
      if (auto* check = dynamic_cast<QCheckBox*>(button)) {
        check->setCheckState(wParam == BST_CHECKED ? Qt::Checked : wParam == BST_INDETERMINATE ? Qt::PartiallyChecked : Qt::Unchecked);
      } else if (button != nullptr && button->isCheckable()) {
        button->setChecked(wParam == BST_CHECKED);
      }
      return 0;
    case BM_GETSTATE: {
      // The flags are added to the check state: a checked box that is held down and has the focus
      // gives 1 | 4 | 8 = 13.
      LRESULT state = buttonMessage(window, BM_GETCHECK, 0, 0);
      if (button != nullptr && button->isDown()) state |= BST_PUSHED;
      if (button != nullptr && button->hasFocus()) state |= BST_FOCUS;
      return state;
    }
    case BM_SETSTATE:
      if (button != nullptr) button->setDown(wParam != 0);
      return 0;
    case BM_SETSTYLE:
      // Replaces the button styles in the low word and keeps the window styles, such as WS_GROUP,
      // in the high word.
      record->style = (record->style & ~0xFFFFu) | LOWORD(wParam);
      if (auto* push = dynamic_cast<QPushButton*>(button)) push->setDefault(kindOf(record->style) == BS_DEFPUSHBUTTON);
      return 0;
    case BM_CLICK:
      // click() emits its signal before it returns, so the parent's BN_CLICKED handler runs inside
      // this message.
      if (button != nullptr && button->isEnabled()) button->click();
      return 0;
    case WM_SETTEXT: {
      LRESULT done = DefWindowProc(window, message, wParam, lParam);
      QString text = QtText(reinterpret_cast<const char*>(lParam));
      if (button != nullptr) button->setText(text);
      if (box != nullptr) box->setTitle(text);
      return done;
    }
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // The count stays raised during nested messages and during signals emitted on the way, such as
  // the one from BM_CLICK.
  ++gControlCallDepth;
  LRESULT result = buttonMessage(window, message, wParam, lParam);
  --gControlCallDepth;
  return result;
}

QWidget* MakeButtonWidget(WindowRecord* record, QWidget* parent) {
  NoteControlCreated(record->handle);
  UINT kind = kindOf(record->style);
  HWND window = record->handle;
  QString text = QtText(record->text.c_str());
  QWidget* widget;
  if (kind == BS_GROUPBOX) {
    auto* box = new QGroupBox(text, parent);
    // The frame may lie over the controls it surrounds, so mouse events pass through it to them.
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    widget = box;
  } else {
    QAbstractButton* button;
    if (isCheck(kind)) {
      auto* check = new CheckButton(text, parent, isAuto(kind));
      check->setTristate(kind == BS_3STATE || kind == BS_AUTO3STATE);
      button = check;
    } else if (isRadio(kind)) {
      auto* radio = new RadioButton(text, parent, isAuto(kind));
      // Qt's own exclusion would take in all sibling radio buttons whatever their WS_GROUP, and
      // would refuse to uncheck the chosen one. clearRadioGroup does that work instead.
      radio->setAutoExclusive(false);
      button = radio;
    } else {
      auto* push = new QPushButton(text, parent);
      push->setDefault(kind == BS_DEFPUSHBUTTON);
      push->setAutoDefault(false);
      button = push;
    }
    // With the button as context the connection ends when the button is destroyed. The handle is
    // captured, not the record, and onClicked looks the record up again.
    QObject::connect(button, &QAbstractButton::clicked, button, [window] { onClicked(window); });
    widget = button;
  }
  widget->setFont(ControlFont(window));
  return widget;
}

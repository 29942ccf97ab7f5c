// The combo box: a list of byte texts with item data, sorted or not, with or without an edit field.
#include "platform/controls/control_internal.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QResizeEvent>

#include <algorithm>

namespace {

// Runs a Win32 combo box on a QComboBox. Each row keeps its text as the bytes the program passed,
// next to the decoded text Qt shows, so that searching, sorting and reading back work on the
// original bytes. ComboBoxProc passes messages to comboMessage, which works on the rows through
// findItem and insertItem. What the user does travels the other way, from overridden events and
// connected signals to NotifyParent. Changes to the rows or the selection made by the program
// block the box's signals.
constexpr int kTextRole = Qt::UserRole;
// Holds the program's item value as 64 bits, wide enough for a pointer. A new row starts with 0.
constexpr int kDataRole = Qt::UserRole + 1;

// Folds only the letters A to Z; other bytes, including those of accented letters, compare as they
// are. The result is an int, so subtracting two of them cannot wrap.
int foldByte(unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }

// Negative, zero or positive, like strcmp. When one text begins the other, the shorter comes
// first: "Arial" against "Arial Black" gives 5 - 11 = -6.
int compareFolded(const QByteArray& a, const QByteArray& b) {
  int n = static_cast<int>(std::min(a.size(), b.size()));
  for (int i = 0; i < n; ++i) {
    int d = foldByte(static_cast<unsigned char>(a[i])) - foldByte(static_cast<unsigned char>(b[i]));
    if (d != 0) return d;
  }
  return static_cast<int>(a.size()) - static_cast<int>(b.size());
}

QByteArray itemBytes(QComboBox* box, int row) { return box->itemData(row, kTextRole).toByteArray(); }

// Searches from the row after start, wraps round and tries start itself last. With 5 rows and
// start 3 the order is 4, 0, 1, 2, 3. A start outside the list, such as -1, begins at row 0.
// Without exact, a row matches if it begins with the key.
int findItem(QComboBox* box, int start, const char* key, bool exact) {
  int count = box->count();
  if (count == 0 || key == nullptr) return CB_ERR;
  QByteArray wanted(key);
  int first = start < 0 || start >= count ? 0 : start + 1;
  for (int k = 0; k < count; ++k) {
    int row = (first + k) % count;
    QByteArray text = itemBytes(box, row);
    if (exact ? compareFolded(text, wanted) == 0 : compareFolded(text.left(wanted.size()), wanted) == 0) return row;
  }
  return CB_ERR;
}

class ComboBox : public QComboBox {
 public:
  using QComboBox::QComboBox;
  void showPopup() override {
    // Sent before the list opens, so a parent can still fill it while handling CBN_DROPDOWN.
    NotifyParent(HandleOfWidget(this), CBN_DROPDOWN);
    QComboBox::showPopup();
  }
  void hidePopup() override {
    QComboBox::hidePopup();
    NotifyParent(HandleOfWidget(this), CBN_CLOSEUP);
  }

 protected:
  // The height the program gives includes the dropped-down list; the closed box keeps its own height.
  void resizeEvent(QResizeEvent* event) override {
    int closed = sizeHint().height();
    // The resize brings another resize event. The height test ends that round once the closed
    // height is reached.
    if (height() != closed) resize(width(), closed);
    QComboBox::resizeEvent(event);  // lays the edit field out in the closed height
  }
  void focusInEvent(QFocusEvent* event) override {
    QComboBox::focusInEvent(event);
    NotifyParent(HandleOfWidget(this), CBN_SETFOCUS);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QComboBox::focusOutEvent(event);
    NotifyParent(HandleOfWidget(this), CBN_KILLFOCUS);
  }
};

// A negative row appends and one past the end fails. The rows are changed with signals blocked,
// and the selection and edit text are put back afterwards.
int insertItem(WindowRecord* record, QComboBox* box, int row, const char* text) {
  QByteArray bytes = text != nullptr ? QByteArray(text) : QByteArray();
  if (row < 0) row = box->count();
  if (row > box->count()) return CB_ERR;
  QSignalBlocker quiet(box);
  // Both are saved first because Qt selects the first item added to an empty box, and a change of
  // selection overwrites the edit field.
  int current = box->currentIndex();
  QString edit = box->isEditable() ? box->currentText() : QString();
  box->insertItem(row, DecodeText(bytes.constData(), static_cast<int>(bytes.size())));
  box->setItemData(row, bytes, kTextRole);
  box->setItemData(row, QVariant::fromValue<qulonglong>(0), kDataRole);
  // Adding never chooses an item.
  box->setCurrentIndex(current >= row ? current + 1 : current);
  if (current < 0) box->setCurrentIndex(-1);
  if (box->isEditable()) box->setEditText(edit);
  (void)record;
  return row;
}

// An edit field may hold text that is in no row, so it is read directly. Otherwise the chosen
// row's stored bytes are used, or an empty string when nothing is chosen.
std::string currentText(QComboBox* box) {
  if (box->isEditable()) return BytesOf(box->currentText(), false);
  int row = box->currentIndex();
  return row >= 0 ? itemBytes(box, row).toStdString() : std::string();
}

LRESULT comboMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleCommonControlMessage(window, message, wParam, lParam, &result)) return result;
  WindowRecord* record = FindWindowRecord(window);
  auto* box = record != nullptr ? dynamic_cast<QComboBox*>(record->outer) : nullptr;
  if (box == nullptr) return DefWindowProc(window, message, wParam, lParam);
  int count = box->count();
  // Going through LONG turns a wParam of -1 back into a negative int. The row is worked out for
  // every message but has a meaning only for those that pass an index.
  int row = static_cast<int>(static_cast<LONG>(wParam));
  bool inRange = row >= 0 && row < count;
  switch (message) {
    case CB_ADDSTRING: {
      const char* text = reinterpret_cast<const char*>(lParam);
      int place = count;
      // Looks for the first row that sorts after the new text, so equal texts keep the order in
      // which they were added. With "Arial" and "Courier" listed, "bold" goes to row 1.
      if ((record->style & CBS_SORT) && text != nullptr) {
        QByteArray bytes(text);
        place = 0;
        while (place < count && compareFolded(itemBytes(box, place), bytes) <= 0) ++place;
      }
      return insertItem(record, box, place, text);
    }
    // Takes the row as given even when the style has CBS_SORT; -1 appends.
    case CB_INSERTSTRING: return insertItem(record, box, row, reinterpret_cast<const char*>(lParam));
    case CB_DELETESTRING: {
      if (!inRange) return CB_ERR;
      QSignalBlocker quiet(box);
      box->removeItem(row);
      return box->count();
    }
    case CB_RESETCONTENT: {
      QSignalBlocker quiet(box);
      box->clear();
      return CB_OKAY;
    }
    case CB_GETCOUNT: return count;
    case CB_GETCURSEL: return box->currentIndex() >= 0 ? box->currentIndex() : CB_ERR;
    case CB_SETCURSEL: {
      QSignalBlocker quiet(box);
      // An index out of range clears the selection and the edit field and returns CB_ERR, so -1 is
      // the way to choose nothing.
      box->setCurrentIndex(inRange ? row : -1);
      if (box->isEditable()) box->setEditText(inRange ? box->itemText(row) : QString());
      return inRange ? row : CB_ERR;
    }
    case CB_GETLBTEXT: {
      if (!inRange || lParam == 0) return CB_ERR;
      QByteArray text = itemBytes(box, row);
      auto* buffer = reinterpret_cast<char*>(lParam);
      std::copy(text.begin(), text.end(), buffer);  // the caller's buffer holds CB_GETLBTEXTLEN + 1 bytes
      buffer[text.size()] = '\0';
      return static_cast<LRESULT>(text.size());
    }
    // Counts stored bytes without the terminating zero, so a caller adds one for the buffer it
    // hands to CB_GETLBTEXT.
    case CB_GETLBTEXTLEN: return inRange ? static_cast<LRESULT>(itemBytes(box, row).size()) : CB_ERR;
    case CB_GETITEMDATA: return inRange ? static_cast<LRESULT>(box->itemData(row, kDataRole).toULongLong()) : CB_ERR;
    case CB_SETITEMDATA:
      if (!inRange) return CB_ERR;
      box->setItemData(row, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)), kDataRole);
      return CB_OKAY;
    case CB_FINDSTRING:
    case CB_FINDSTRINGEXACT: return findItem(box, row, reinterpret_cast<const char*>(lParam), message == CB_FINDSTRINGEXACT);
    case CB_SELECTSTRING: {
      int found = findItem(box, row, reinterpret_cast<const char*>(lParam), false);
      // When nothing matches, the present selection stays as it was.
      if (found != CB_ERR) comboMessage(window, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
      return found;
    }
    case CB_LIMITTEXT:
      // A limit of 0 asks for the largest one, here 32767.
      if (box->lineEdit() != nullptr) box->lineEdit()->setMaxLength(wParam == 0 ? 32767 : static_cast<int>(wParam));
      return TRUE;
    case CB_GETEDITSEL: {
      QLineEdit* edit = box->lineEdit();
      if (edit == nullptr) return CB_ERR;
      // Without a selection, start and end are both the cursor position.
      int start = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
      int end = edit->hasSelectedText() ? edit->selectionEnd() : start;
      // Qt counts characters but the program expects byte offsets, so the text before each
      // position is encoded and its bytes are counted.
      DWORD from = static_cast<DWORD>(BytesOf(edit->text().left(start), false).size());
      DWORD to = static_cast<DWORD>(BytesOf(edit->text().left(end), false).size());
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = from;
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = to;
      return static_cast<LRESULT>(MAKELONG(from, to));
    }
    case CB_SETEDITSEL: {
      QLineEdit* edit = box->lineEdit();
      if (edit == nullptr) return CB_ERR;
      // The halves are read as signed, so 0xFFFF becomes -1. A start of -1 removes the selection,
      // and an end of -1 reaches to the end of the text.
      int from = static_cast<short>(LOWORD(lParam)), to = static_cast<short>(HIWORD(lParam));
      int length = static_cast<int>(edit->text().size());
      if (from < 0) edit->deselect();
      else edit->setSelection(std::min(from, length), (to < 0 ? length : std::min(to, length)) - std::min(from, length));
      return TRUE;
    }
    case CB_SHOWDROPDOWN:
      if (wParam) box->showPopup();
      else box->hidePopup();
      return TRUE;
    case CB_GETDROPPEDSTATE: return box->view() != nullptr && box->view()->isVisible();
    case CB_SETITEMHEIGHT: return CB_OKAY;
    // Rows are as high as the font's line, and CB_SETITEMHEIGHT above is accepted without changing
    // that.
    case CB_GETITEMHEIGHT: return QFontMetrics(box->font()).height();
    case WM_GETTEXT: return CopyText(currentText(box), reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(currentText(box).size());
    case WM_SETTEXT: {
      DefWindowProc(window, message, wParam, lParam);
      QString text = QtText(reinterpret_cast<const char*>(lParam));
      QSignalBlocker quiet(box);
      if (box->isEditable()) {
        box->setEditText(text);
        // Brings the start of a long text into view, where Qt would leave the cursor at its end.
        box->lineEdit()->setCursorPosition(0);
        return TRUE;
      }
      // Without an edit field the text has to name a row. CB_ERR is -1, so a text that is not
      // found clears the selection.
      int found = findItem(box, -1, reinterpret_cast<const char*>(lParam), true);
      box->setCurrentIndex(found);
      return found != CB_ERR ? TRUE : CB_ERR;
    }
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

LRESULT ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Stays raised while the message is handled, so notifications sent from within it, such as
  // CBN_DROPDOWN from CB_SHOWDROPDOWN, go out with the count above zero.
  ++gControlCallDepth;
  LRESULT result = comboMessage(window, message, wParam, lParam);
  --gControlCallDepth;
  return result;
}

QWidget* MakeComboBoxWidget(WindowRecord* record, QWidget* parent) {
  NoteControlCreated(record->handle);
  auto* box = new ComboBox(parent);
  HWND window = record->handle;
  // The two low bits hold the combo type. Only CBS_DROPDOWNLIST, with both bits set, has no edit
  // field.
  bool editable = (record->style & 0x3) != CBS_DROPDOWNLIST;
  box->setEditable(editable);
  // Otherwise Qt would add the typed text to the list when the user presses Enter.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setMaxVisibleItems(12);
  if (editable) {
    box->setEditText(QtText(record->text.c_str()));
    // textEdited reports only the user's typing, so text set by the program sends no notification.
    // The line edit exists only once the box is editable.
    QObject::connect(box->lineEdit(), &QLineEdit::textEdited, box, [window] {
      NotifyParent(window, CBN_EDITUPDATE);
      NotifyParent(window, CBN_EDITCHANGE);
    });
  }
  // activated fires when the user picks a row, even the one already chosen, and not for
  // CB_SETCURSEL. By then the row and the edit text are up to date, so a parent can read them at
  // once.
  QObject::connect(box, QOverload<int>::of(&QComboBox::activated), box, [window](int) {
    NotifyParent(window, CBN_SELCHANGE);
    NotifyParent(window, CBN_SELENDOK);
  });
  box->setCurrentIndex(-1);
  box->setFont(ControlFont(window));
  return box;
}

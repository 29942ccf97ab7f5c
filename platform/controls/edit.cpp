// The edit control: one line (QLineEdit) or many (QPlainTextEdit, or the rich edit control's QTextEdit),
// texts and positions in bytes.
#include "platform/controls/control_internal.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace {

// Carries out the edit control's messages on toolkit text widgets. EditProc hands each message to
// editMessage, which converts between the program's byte offsets and toolkit positions; in
// multi-line boxes a line break counts as two bytes, CR LF. Changes, whether typed or made by a
// message, come back through the widget's textChanged signal to onTextChanged, which holds the
// limit, refreshes the record's text and notifies the parent. The EditState they share hangs on
// the window record from AttachEditState until WM_NCDESTROY.
constexpr int kDefaultLimit = 30000;  // bytes, until EM_LIMITTEXT says otherwise

struct EditState {
  int limit = kDefaultLimit;
  QString lastText;  // the text before the latest change, to undo what passes the limit
  // Set by each change that onTextChanged accepts and cleared after WM_SETTEXT; the program can
  // also set it with EM_SETMODIFY.
  bool modified = false;
  bool setting = false;  // WM_SETTEXT: the limit holds for what is typed or inserted, not for this
};

// Control keys the edit control keeps; every other Ctrl combination does nothing here, so that the
// program's keyboard hook gives them their meaning.
bool editKeepsControlKey(int key) {
  constexpr int kKept[] = {Qt::Key_C,    Qt::Key_V,     Qt::Key_X,    Qt::Key_Z,   Qt::Key_A,
                           Qt::Key_Insert, Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Left, Qt::Key_Right,
                           Qt::Key_Up,   Qt::Key_Down,  Qt::Key_Home, Qt::Key_End, Qt::Key_Control,
                           Qt::Key_Return, Qt::Key_Enter};
  return std::find(std::begin(kKept), std::end(kKept), key) != std::end(kKept);
}

}  // namespace

bool SwallowEditControlKey(QKeyEvent* event) {
  Qt::KeyboardModifiers mods = event->modifiers();
  // Ctrl with Alt passes through, because AltGr can arrive as that pair and type ordinary
  // characters.
  if (!(mods & Qt::ControlModifier) || (mods & Qt::AltModifier)) return false;
  if (editKeepsControlKey(event->key())) return false;
  // Accepting the event keeps the toolkit from offering the key to the parent widget.
  event->accept();
  return true;
}

void NotifyEditFocus(QWidget* widget, bool in) { NotifyParent(HandleOfWidget(widget), in ? EN_SETFOCUS : EN_KILLFOCUS); }

void AskEditColours(QWidget* widget) {
  QPalette palette = widget->palette();
  // This runs inside paintEvent, and setting a palette asks for another paint, so it is set only
  // when it differs; otherwise the control would repaint without end.
  if (AskControlColours(HandleOfWidget(widget), WM_CTLCOLOREDIT, &palette) && palette != widget->palette())
    widget->setPalette(palette);
}

namespace {

class EditLine : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (!SwallowEditControlKey(event)) QLineEdit::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    NotifyEditFocus(this, true);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    NotifyEditFocus(this, false);
  }
  void paintEvent(QPaintEvent* event) override {
    // Asked at each paint, so the parent can change the colours just by having the control
    // redrawn.
    AskEditColours(this);
    QLineEdit::paintEvent(event);
  }
};

class EditBox : public MultiLineBox<QPlainTextEdit> {
 public:
  using MultiLineBox::MultiLineBox;

 protected:
  void paintEvent(QPaintEvent* event) override {
    AskEditColours(this);
    // The text is drawn on the viewport, which is a widget of its own, so the palette is handed on
    // to it. The comparison again prevents a paint loop.
    if (viewport()->palette() != palette()) viewport()->setPalette(palette());
    QPlainTextEdit::paintEvent(event);
  }
};

EditState* stateOf(WindowRecord* record) { return static_cast<EditState*>(record->controlData); }

// The widget's real type, not the style bits, tells one line from many; null means it is not a
// one-line edit.
QLineEdit* lineOf(WindowRecord* record) { return dynamic_cast<QLineEdit*>(record->outer); }

// The multi-line box of an edit control: the plain one, or the rich text one of the rich edit control.
struct TextBox {
  QPlainTextEdit* plain = nullptr;
  QTextEdit* rich = nullptr;

  // Test this before calling the methods below: they fall through to the rich pointer when plain
  // is null, so with neither set they would use a null pointer.
  explicit operator bool() const { return plain != nullptr || rich != nullptr; }
  QTextDocument* document() const { return plain != nullptr ? plain->document() : rich->document(); }
  QTextCursor cursor() const { return plain != nullptr ? plain->textCursor() : rich->textCursor(); }
  void setCursor(const QTextCursor& cursor) const {
    if (plain != nullptr) plain->setTextCursor(cursor);
    else rich->setTextCursor(cursor);
  }
  QString text() const { return plain != nullptr ? plain->toPlainText() : rich->toPlainText(); }
  void setText(const QString& text) const {
    if (plain != nullptr) plain->setPlainText(text);
    else rich->setPlainText(text);
  }
  bool wraps() const {
    return plain != nullptr ? plain->lineWrapMode() != QPlainTextEdit::NoWrap : rich->lineWrapMode() != QTextEdit::NoWrap;
  }
  void paste() const { plain != nullptr ? plain->paste() : rich->paste(); }
  void copy() const { plain != nullptr ? plain->copy() : rich->copy(); }
  void cut() const { plain != nullptr ? plain->cut() : rich->cut(); }
  void undo() const { plain != nullptr ? plain->undo() : rich->undo(); }
  void setReadOnly(bool on) const { plain != nullptr ? plain->setReadOnly(on) : rich->setReadOnly(on); }
  void ensureCursorVisible() const { plain != nullptr ? plain->ensureCursorVisible() : rich->ensureCursorVisible(); }
  // The first line shown: the plain box scrolls by lines, the rich one by pixels.
  int firstVisibleBlock() const {
    if (plain != nullptr) return plain->verticalScrollBar()->value();
    return rich->cursorForPosition(QPoint(0, 0)).blockNumber();
  }
  void scrollToBlock(int number) const {
    if (plain != nullptr) {
      plain->verticalScrollBar()->setValue(number);
      return;
    }
    // The rich box needs a real block to measure, so a number outside the document, such as a
    // scroll above the top, is brought to the nearest block. The scroll bar of the plain box
    // limits its value itself.
    QTextBlock block = document()->findBlockByNumber(std::clamp(number, 0, document()->blockCount() - 1));
    rich->verticalScrollBar()->setValue(static_cast<int>(document()->documentLayout()->blockBoundingRect(block).top()));
  }
};

TextBox boxOf(WindowRecord* record) {
  // The two toolkit classes are not derived from each other, so at most one of the casts succeeds.
  return TextBox{dynamic_cast<QPlainTextEdit*>(record->outer), dynamic_cast<QTextEdit*>(record->outer)};
}

QString textOf(WindowRecord* record) {
  if (QLineEdit* line = lineOf(record)) return line->text();
  if (TextBox box = boxOf(record)) return box.text();
  return QString();
}

// The result also serves as the crlf flag through the rest of the code: only multi-line texts
// count a break as CR LF.
bool multiLine(WindowRecord* record) { return static_cast<bool>(boxOf(record)); }

// Byte offset of a toolkit position in the text, and back (a byte inside a character counts as its start).
int bytesBefore(const QString& text, int position, bool crlf) {
  // Converts the text before the position and counts its bytes. In "é\nb" with crlf, position 2
  // gives 2 + 2 = 4.
  return static_cast<int>(BytesOf(text.left(std::clamp<int>(position, 0, static_cast<int>(text.size()))), crlf).size());
}

// Adds up whole characters until the next would pass the offset. In "aéb", byte 2 lies inside the
// é (1 + 2 > 2), so the answer is position 1. An offset between CR and LF gives the position
// before the break, one past the end gives the text's length, and a negative one gives 0.
int positionOfByte(const QString& text, int byteOffset, bool crlf) {
  int bytes = 0;
  int i = 0;
  while (i < text.size()) {
    // A surrogate pair is converted as one character, since half a pair has no UTF-8 form and
    // would give a wrong size.
    int units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    int size = static_cast<int>(BytesOf(text.mid(i, units), crlf).size());
    if (bytes + size > byteOffset) break;
    bytes += size;
    i += units;
  }
  return i;
}

// Toolkit text of program bytes: CR LF and lone CR become line feeds.
QString fromProgramText(const char* text) {
  QString out = QtText(text);
  // The pairs must go first: replacing lone CRs before them would turn each CR LF into two line
  // breaks.
  out.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  out.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return out;
}

// The lines as shown (a wrapped line counts once per row): start and length in toolkit positions.
struct LineSpan {
  int start;
  int length;
};

std::vector<LineSpan> linesOf(WindowRecord* record) {
  std::vector<LineSpan> lines;
  TextBox box = boxOf(record);
  if (!box) {
    // A one-line edit is a single span over its whole text.
    lines.push_back({0, static_cast<int>(textOf(record).size())});
    return lines;
  }
  auto* layout = qobject_cast<QPlainTextDocumentLayout*>(box.document()->documentLayout());
  for (QTextBlock block = box.document()->begin(); block.isValid(); block = block.next()) {
    // The plain box's layout works out blocks only when needed, so a block not yet shown could
    // report no rows. For a rich box the cast gives null and this step is skipped.
    if (layout != nullptr && box.wraps()) layout->ensureBlockLayout(block);
    QTextLayout* text = block.layout();
    int rows = text != nullptr ? text->lineCount() : 0;
    if (rows <= 1 || !box.wraps()) {
      // A block's length includes its closing separator, which is not part of the line.
      lines.push_back({block.position(), block.length() - 1});
      continue;
    }
    for (int i = 0; i < rows; ++i) {
      QTextLine row = text->lineAt(i);
      // Row starts count from the block's start: a row starting at 7 in a block at position 10
      // begins at 17.
      lines.push_back({block.position() + row.textStart(), row.textLength()});
    }
  }
  // Callers index the list with what lineOfPosition returns, which is at least 0, so it must not
  // be empty.
  if (lines.empty()) lines.push_back({0, 0});
  return lines;
}

int lineOfPosition(const std::vector<LineSpan>& lines, int position) {
  int found = 0;
  for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
    if (lines[static_cast<std::size_t>(i)].start <= position) found = i;
  }
  return found;
}

// Start is never above end here, while the caret may be at either side, depending on the direction
// of the selection.
void selection(WindowRecord* record, int* start, int* end, int* caret) {
  if (QLineEdit* line = lineOf(record)) {
    *caret = line->cursorPosition();
    if (line->hasSelectedText()) {
      *start = line->selectionStart();
      *end = line->selectionEnd();
    } else {
      *start = *end = *caret;
    }
  } else if (TextBox box = boxOf(record)) {
    QTextCursor cursor = box.cursor();
    *start = cursor.selectionStart();
    *end = cursor.selectionEnd();
    *caret = cursor.position();
  } else {
    *start = *end = *caret = 0;
  }
}

void setSelection(WindowRecord* record, int anchor, int caret) {
  if (QLineEdit* line = lineOf(record)) {
    // The toolkit wants a length, which may be negative: anchor 5 and caret 2 give -3, leaving the
    // caret at 2.
    line->setSelection(anchor, caret - anchor);
    // An empty selection has no side to put the caret on, so it is placed by itself.
    if (anchor == caret) line->setCursorPosition(caret);
  } else if (TextBox box = boxOf(record)) {
    // This is a copy of the box's cursor; moving it shows nothing until it is set back.
    QTextCursor cursor = box.cursor();
    cursor.setPosition(anchor);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    box.setCursor(cursor);
  }
}

void setAllText(WindowRecord* record, const QString& text) {
  if (QLineEdit* line = lineOf(record)) line->setText(text);
  else if (TextBox box = boxOf(record)) box.setText(text);
}

// After every change: keep the text within the limit (cutting what was inserted), record it, and tell the
// parent, first that the control is about to show it, then that it changed.
void onTextChanged(HWND window) {
  // The signal brings only the handle, so a control that is already gone is found missing here and
  // skipped.
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->controlData == nullptr) return;
  EditState* state = stateOf(record);
  bool crlf = multiLine(record);
  QString text = textOf(record);
  bool cut = false;
  if (!state->setting && static_cast<int>(BytesOf(text, crlf).size()) > state->limit) {
    // The inserted part is found by comparing the old and new texts from both ends. With limit 5,
    // "abcd" becoming "abXYcd" gives prefix 2, suffix 2 and inserted "XY". Head and tail use 4
    // bytes, so X fits and Y does not: kept is 1, the text becomes "abXcd" and the caret goes to
    // 3.
    const QString& old = state->lastText;
    int prefix = 0;
    while (prefix < old.size() && prefix < text.size() && old.at(prefix) == text.at(prefix)) ++prefix;
    int suffix = 0;
    // The suffix may not run into the prefix. When "aa" becomes "aaa", the prefix takes both old
    // characters, so the suffix stays 0 and one "a" counts as inserted.
    while (suffix < old.size() - prefix && suffix < text.size() - prefix &&
           old.at(old.size() - 1 - suffix) == text.at(text.size() - 1 - suffix))
      ++suffix;
    const QString inserted = text.mid(prefix, text.size() - prefix - suffix);
    const QString head = text.left(prefix), tail = text.right(suffix);
    // The inserted characters that fit, whole characters only, counted once.
    int used = static_cast<int>(BytesOf(head, crlf).size() + BytesOf(tail, crlf).size());
    // False when the unchanged parts alone pass the limit, which can happen after EM_LIMITTEXT set
    // it below the present length. Nothing can be kept then, and the old text comes back.
    const bool fits = used <= state->limit;
    int kept = 0;
    while (fits && kept < inserted.size()) {
      int units = inserted.at(kept).isHighSurrogate() && kept + 1 < inserted.size() ? 2 : 1;
      int size = static_cast<int>(BytesOf(inserted.mid(kept, units), crlf).size());
      if (used + size > state->limit) break;
      used += size;
      kept += units;
    }
    // The correction below changes the text again; with signals on it would enter this function a
    // second time.
    record->outer->blockSignals(true);
    TextBox box = boxOf(record);
    if (fits && box) {
      // Only what passes the limit goes: a long text is not set again whole.
      QTextCursor cursor = box.cursor();
      // Selects just the surplus, in the example above positions 3 to 4, and removes it.
      cursor.setPosition(prefix + kept);
      cursor.setPosition(prefix + static_cast<int>(inserted.size()), QTextCursor::KeepAnchor);
      cursor.removeSelectedText();
      text = head + inserted.left(kept) + tail;
    } else {
      text = fits ? head + inserted.left(kept) + tail : old;
      setAllText(record, text);
    }
    int caret = prefix + kept;
    setSelection(record, caret, caret);
    record->outer->blockSignals(false);
    cut = true;
  }
  // Nothing of the insertion was kept, so for the parent the text has not changed: it hears of the
  // limit only, and the modified mark stays as it was.
  if (text == state->lastText && cut) {
    NotifyParent(window, EN_MAXTEXT);
    return;
  }
  // Recorded before the notices go out, because a parent's handler may change the text again at
  // once, and that change is compared with this one.
  state->lastText = text;
  state->modified = true;
  record->text = BytesOf(text, crlf);
  // A multi-line edit says nothing when the program sets its whole text; a one-line edit does.
  if (state->setting && crlf) return;
  // A notice sent directly can lead the parent to destroy the control, so from here on only the
  // handle and locals are used, not the record or the state.
  NotifyParent(window, EN_UPDATE);
  NotifyParent(window, EN_CHANGE);
  if (cut) NotifyParent(window, EN_MAXTEXT);
}

LRESULT editMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleCommonControlMessage(window, message, wParam, lParam, &result)) return result;
  WindowRecord* record = FindWindowRecord(window);
  // Messages that come before the state is attached, or after WM_NCDESTROY freed it, get the
  // default handling.
  if (record == nullptr || record->controlData == nullptr || record->outer == nullptr)
    return DefWindowProc(window, message, wParam, lParam);
  EditState* state = stateOf(record);
  bool crlf = multiLine(record);
  // Text and selection are read once, before the switch. They describe the control before the
  // message, so a case that changes the text must not rely on them afterwards.
  QString text = textOf(record);
  int start, end, caret;
  selection(record, &start, &end, &caret);
  switch (message) {
    case WM_GETTEXT: return CopyText(BytesOf(text, crlf), reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    // Counts each break of a multi-line box as two bytes and leaves out the NUL, so a buffer of
    // this size plus one holds all that WM_GETTEXT copies.
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(BytesOf(text, crlf).size());
    case WM_SETTEXT:
      // Must be set first, because the change signal runs inside setAllText and looks at it.
      state->setting = true;
      setAllText(record, fromProgramText(reinterpret_cast<const char*>(lParam)));
      record = FindWindowRecord(window);  // the parent's notice handler may have destroyed it
      if (record == nullptr || record->controlData == nullptr) return TRUE;
      state = stateOf(record);
      state->setting = false;
      // The change handler has just marked the text as modified, but a text set by the program
      // counts as unmodified.
      state->modified = false;
      return TRUE;
    case EM_GETSEL: {
      DWORD from = static_cast<DWORD>(bytesBefore(text, start, crlf));
      DWORD to = static_cast<DWORD>(bytesBefore(text, end, crlf));
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = from;
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = to;
      // The result has only 16 bits for each end, so larger offsets are held at 65535: a selection
      // from 70000 to 70010 returns 65535 twice. The pointers receive the full values.
      return static_cast<LRESULT>(MAKELONG(std::min<DWORD>(from, 0xFFFF), std::min<DWORD>(to, 0xFFFF)));
    }
    case EM_SETSEL: {
      int from = static_cast<int>(static_cast<LONG>(wParam));
      int to = static_cast<int>(static_cast<LONG>(lParam));
      int total = static_cast<int>(BytesOf(text, crlf).size());
      if (from < 0) {  // -1: no selection, the caret stays
        setSelection(record, caret, caret);
        return 0;
      }
      // An end of -1 means the end of the text, so 0 and -1 select everything. A start above the
      // end is allowed: the start becomes the anchor and the caret goes to the other offset.
      if (to < 0 || to > total) to = total;
      from = std::min(from, total);
      setSelection(record, positionOfByte(text, from, crlf), positionOfByte(text, to, crlf));
      return 0;
    }
    case EM_REPLACESEL: {
      QString insert = fromProgramText(reinterpret_cast<const char*>(lParam));
      // Both ways replace the selection, if there is one. The box's cursor is a copy but edits the
      // same document. The limit is applied afterwards by onTextChanged, through the signal.
      if (QLineEdit* line = lineOf(record)) line->insert(insert);
      else if (TextBox box = boxOf(record)) box.cursor().insertText(insert);
      return 0;
    }
    // 0 asks for the largest limit, and higher values are lowered to it so that they fit an int.
    // Text already in the control is not cut here; the limit is looked at on the next change.
    case EM_LIMITTEXT: state->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)); return 0;
    case EM_GETLIMITTEXT: return state->limit;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(linesOf(record).size());
    case EM_LINEFROMCHAR: {
      // A negative offset asks for the line where the selection starts.
      int position = static_cast<LONG>(wParam) < 0 ? start : positionOfByte(text, static_cast<int>(wParam), crlf);
      return lineOfPosition(linesOf(record), position);
    }
    case EM_LINEINDEX: {
      std::vector<LineSpan> lines = linesOf(record);
      // A negative number asks for the caret's line; a line past the last gives -1.
      int line = static_cast<LONG>(wParam) < 0 ? lineOfPosition(lines, caret) : static_cast<int>(wParam);
      if (line >= static_cast<int>(lines.size())) return -1;
      return bytesBefore(text, lines[static_cast<std::size_t>(line)].start, crlf);
    }
    case EM_LINELENGTH: {
      std::vector<LineSpan> lines = linesOf(record);
      int position = static_cast<LONG>(wParam) < 0 ? caret : positionOfByte(text, static_cast<int>(wParam), crlf);
      const LineSpan& span = lines[static_cast<std::size_t>(lineOfPosition(lines, position))];
      return static_cast<LRESULT>(BytesOf(text.mid(span.start, span.length), false).size());
    }
    case EM_GETLINE: {
      std::vector<LineSpan> lines = linesOf(record);
      auto* buffer = reinterpret_cast<char*>(lParam);
      if (buffer == nullptr || wParam >= lines.size()) return 0;
      // The caller passes the buffer's size in its first two bytes, so it has to be read before
      // the copy overwrites them.
      WORD size = *reinterpret_cast<WORD*>(buffer);
      const LineSpan& span = lines[wParam];
      std::string line = BytesOf(text.mid(span.start, span.length), false);
      int n = std::min<int>(static_cast<int>(line.size()), size);
      std::copy_n(line.data(), n, buffer);  // not terminated
      return n;
    }
    case WM_PASTE:
      if (QLineEdit* line = lineOf(record)) line->paste();
      else if (TextBox box = boxOf(record)) box.paste();
      return 0;
    case WM_COPY:
      if (QLineEdit* line = lineOf(record)) line->copy();
      else if (TextBox box = boxOf(record)) box.copy();
      return 0;
    case WM_CUT:
      if (QLineEdit* line = lineOf(record)) line->cut();
      else if (TextBox box = boxOf(record)) box.cut();
      return 0;
    case WM_CLEAR:
      // Without a selection, del would remove the character after the caret.
      if (start != end) {
        if (QLineEdit* line = lineOf(record)) line->del();
        else if (TextBox box = boxOf(record)) box.cursor().removeSelectedText();
      }
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      if (QLineEdit* line = lineOf(record)) line->undo();
      else if (TextBox box = boxOf(record)) box.undo();
      return TRUE;
    case EM_CANUNDO:
      if (QLineEdit* line = lineOf(record)) return line->isUndoAvailable();
      return boxOf(record).document()->isUndoAvailable();
    case EM_EMPTYUNDOBUFFER:
      if (TextBox box = boxOf(record)) box.document()->clearUndoRedoStacks();
      return 0;
    case EM_GETMODIFY: return state->modified;
    case EM_SETMODIFY: state->modified = wParam != 0; return 0;
    case EM_SETREADONLY:
      if (QLineEdit* line = lineOf(record)) line->setReadOnly(wParam != 0);
      else if (TextBox box = boxOf(record)) box.setReadOnly(wParam != 0);
      return TRUE;
    case EM_SETPASSWORDCHAR:
      // Only zero or not matters: the character itself is not used, and the toolkit draws its own
      // mask.
      if (QLineEdit* line = lineOf(record)) line->setEchoMode(wParam != 0 ? QLineEdit::Password : QLineEdit::Normal);
      return 0;
    case EM_SCROLLCARET:
      if (TextBox box = boxOf(record)) box.ensureCursorVisible();
      return TRUE;
    case EM_GETFIRSTVISIBLELINE:
      if (TextBox box = boxOf(record)) return box.firstVisibleBlock();
      return 0;
    case EM_LINESCROLL:
      if (TextBox box = boxOf(record)) box.scrollToBlock(box.firstVisibleBlock() + static_cast<int>(lParam));
      return TRUE;
    case EM_GETRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (rect != nullptr) *rect = RECT{0, 0, record->outer->width(), record->outer->height()};
      return 0;
    }
    case EM_FMTLINES: return wParam;  // soft breaks are never put into the text
    case EM_SETTABSTOPS: return TRUE;
    case WM_NCDESTROY:
      // HandleCommonControlMessage has let this message through on purpose. The pointer is cleared
      // after the delete so that a late change signal or message finds no state and stops.
      delete state;
      record->controlData = nullptr;
      return DefWindowProc(window, message, wParam, lParam);
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A counter rather than a flag, because a parent's handler may send another message to a control
  // while this one is running; when the inner call returns, the outer one must still count as a
  // program call.
  ++gControlCallDepth;
  LRESULT result = editMessage(window, message, wParam, lParam);
  --gControlCallDepth;
  return result;
}

QWidget* MakeEditWidget(WindowRecord* record, QWidget* parent) {
  NoteControlCreated(record->handle);
  DWORD style = record->style;
  QString text = fromProgramText(record->text.c_str());
  QWidget* widget;
  if (style & ES_MULTILINE) {
    auto* box = new EditBox(parent);
    // Without ES_AUTOHSCROLL the lines wrap at the widget's width, and linesOf then counts each
    // row as a line.
    box->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    box->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (!(style & WS_BORDER) && !(record->exStyle & WS_EX_CLIENTEDGE)) box->setFrameShape(QFrame::NoFrame);
    box->setReadOnly((style & ES_READONLY) != 0);
    box->setTabChangesFocus(false);
    box->document()->setDocumentMargin(1);
    box->setPlainText(text);
    widget = box;
  } else {
    auto* line = new EditLine(parent);
    line->setFrame((style & WS_BORDER) || (record->exStyle & WS_EX_CLIENTEDGE));
    line->setReadOnly((style & ES_READONLY) != 0);
    if (style & ES_PASSWORD) line->setEchoMode(QLineEdit::Password);
    // The pattern also matches an empty text, so the field can be cleared. The line edit is the
    // validator's parent and deletes it.
    if (style & ES_NUMBER) line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), line));
    line->setAlignment((style & ES_RIGHT) ? Qt::AlignRight : (style & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
    line->setText(text);
    widget = line;
  }
  // Comes after the first text is set, so that this text raises no notice and becomes the one
  // later changes are compared with.
  AttachEditState(record, widget);
  return widget;
}

void AttachEditState(WindowRecord* record, QWidget* widget) {
  HWND window = record->handle;
  auto* state = new EditState;
  record->controlData = state;
  if (auto* line = dynamic_cast<QLineEdit*>(widget)) {
    state->lastText = line->text();
    // The slot keeps the handle and not the record, which may be gone by the time of a change.
    // With the widget as context, the connection ends when the widget does.
    QObject::connect(line, &QLineEdit::textChanged, line, [window] { onTextChanged(window); });
  } else if (auto* plain = dynamic_cast<QPlainTextEdit*>(widget)) {
    state->lastText = plain->toPlainText();
    QObject::connect(plain, &QPlainTextEdit::textChanged, plain, [window] { onTextChanged(window); });
  } else if (auto* rich = dynamic_cast<QTextEdit*>(widget)) {
    state->lastText = rich->toPlainText();
    QObject::connect(rich, &QTextEdit::textChanged, rich, [window] { onTextChanged(window); });
  }
  ApplyDefaultFont(window, widget);
}

// The edit control: one line (QLineEdit) or many (QPlainTextEdit), texts and positions in bytes.
#include "platform/controls/control_internal.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <vector>

namespace {

constexpr int kDefaultLimit = 30000;  // bytes, until EM_LIMITTEXT says otherwise

struct EditState {
  int limit = kDefaultLimit;
  QString lastText;  // the text before the latest change, to undo what passes the limit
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

bool swallowControlKey(QKeyEvent* event) {
  Qt::KeyboardModifiers mods = event->modifiers();
  if (!(mods & Qt::ControlModifier) || (mods & Qt::AltModifier)) return false;
  if (editKeepsControlKey(event->key())) return false;
  event->accept();
  return true;
}

void onEditFocus(QWidget* widget, bool in) { NotifyParent(HandleOfWidget(widget), in ? EN_SETFOCUS : EN_KILLFOCUS); }

void askEditColours(QWidget* widget) {
  QPalette palette = widget->palette();
  if (AskControlColours(HandleOfWidget(widget), WM_CTLCOLOREDIT, &palette) && palette != widget->palette())
    widget->setPalette(palette);
}

class EditLine : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (!swallowControlKey(event)) QLineEdit::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    onEditFocus(this, true);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QLineEdit::focusOutEvent(event);
    onEditFocus(this, false);
  }
  void paintEvent(QPaintEvent* event) override {
    askEditColours(this);
    QLineEdit::paintEvent(event);
  }
};

class EditBox : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (swallowControlKey(event)) return;
    if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
      event->accept();  // no overwrite mode here
      return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !isReadOnly()) {
      // A plain line break whatever the modifiers (Shift+Enter would insert a line separator).
      textCursor().insertText(QStringLiteral("\n"));
      ensureCursorVisible();
      event->accept();
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    QPlainTextEdit::focusInEvent(event);
    onEditFocus(this, true);
  }
  void focusOutEvent(QFocusEvent* event) override {
    QPlainTextEdit::focusOutEvent(event);
    onEditFocus(this, false);
  }
  void paintEvent(QPaintEvent* event) override {
    askEditColours(this);
    if (viewport()->palette() != palette()) viewport()->setPalette(palette());
    QPlainTextEdit::paintEvent(event);
  }
};

EditState* stateOf(WindowRecord* record) { return static_cast<EditState*>(record->controlData); }

QLineEdit* lineOf(WindowRecord* record) { return dynamic_cast<QLineEdit*>(record->outer); }
QPlainTextEdit* boxOf(WindowRecord* record) { return dynamic_cast<QPlainTextEdit*>(record->outer); }

QString textOf(WindowRecord* record) {
  if (QLineEdit* line = lineOf(record)) return line->text();
  if (QPlainTextEdit* box = boxOf(record)) return box->toPlainText();
  return QString();
}

bool multiLine(WindowRecord* record) { return boxOf(record) != nullptr; }

// Byte offset of a toolkit position in the text, and back (a byte inside a character counts as its start).
int bytesBefore(const QString& text, int position, bool crlf) {
  return static_cast<int>(BytesOf(text.left(std::clamp<int>(position, 0, static_cast<int>(text.size()))), crlf).size());
}

int positionOfByte(const QString& text, int byteOffset, bool crlf) {
  int bytes = 0;
  int i = 0;
  while (i < text.size()) {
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
  QPlainTextEdit* box = boxOf(record);
  if (box == nullptr) {
    lines.push_back({0, static_cast<int>(textOf(record).size())});
    return lines;
  }
  auto* layout = qobject_cast<QPlainTextDocumentLayout*>(box->document()->documentLayout());
  for (QTextBlock block = box->document()->begin(); block.isValid(); block = block.next()) {
    if (layout != nullptr && box->lineWrapMode() != QPlainTextEdit::NoWrap) layout->ensureBlockLayout(block);
    QTextLayout* text = block.layout();
    int rows = text != nullptr ? text->lineCount() : 0;
    if (rows <= 1 || box->lineWrapMode() == QPlainTextEdit::NoWrap) {
      lines.push_back({block.position(), block.length() - 1});
      continue;
    }
    for (int i = 0; i < rows; ++i) {
      QTextLine row = text->lineAt(i);
      lines.push_back({block.position() + row.textStart(), row.textLength()});
    }
  }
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

void selection(WindowRecord* record, int* start, int* end, int* caret) {
  if (QLineEdit* line = lineOf(record)) {
    *caret = line->cursorPosition();
    if (line->hasSelectedText()) {
      *start = line->selectionStart();
      *end = line->selectionEnd();
    } else {
      *start = *end = *caret;
    }
  } else if (QPlainTextEdit* box = boxOf(record)) {
    QTextCursor cursor = box->textCursor();
    *start = cursor.selectionStart();
    *end = cursor.selectionEnd();
    *caret = cursor.position();
  } else {
    *start = *end = *caret = 0;
  }
}

void setSelection(WindowRecord* record, int anchor, int caret) {
  if (QLineEdit* line = lineOf(record)) {
    line->setSelection(anchor, caret - anchor);
    if (anchor == caret) line->setCursorPosition(caret);
  } else if (QPlainTextEdit* box = boxOf(record)) {
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(anchor);
    cursor.setPosition(caret, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
  }
}

void setAllText(WindowRecord* record, const QString& text) {
  if (QLineEdit* line = lineOf(record)) line->setText(text);
  else if (QPlainTextEdit* box = boxOf(record)) box->setPlainText(text);
}

// After every change: keep the text within the limit (cutting what was inserted), record it, and tell the
// parent, first that the control is about to show it, then that it changed.
void onTextChanged(HWND window) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->controlData == nullptr) return;
  EditState* state = stateOf(record);
  bool crlf = multiLine(record);
  QString text = textOf(record);
  bool cut = false;
  if (!state->setting && static_cast<int>(BytesOf(text, crlf).size()) > state->limit) {
    const QString& old = state->lastText;
    int prefix = 0;
    while (prefix < old.size() && prefix < text.size() && old.at(prefix) == text.at(prefix)) ++prefix;
    int suffix = 0;
    while (suffix < old.size() - prefix && suffix < text.size() - prefix &&
           old.at(old.size() - 1 - suffix) == text.at(text.size() - 1 - suffix))
      ++suffix;
    QString inserted = text.mid(prefix, text.size() - prefix - suffix);
    QString head = text.left(prefix), tail = text.right(suffix);
    while (!inserted.isEmpty() && static_cast<int>(BytesOf(head + inserted + tail, crlf).size()) > state->limit) {
      inserted.chop(inserted.size() >= 2 && inserted.at(inserted.size() - 1).isLowSurrogate() ? 2 : 1);
    }
    text = head + inserted + tail;
    if (static_cast<int>(BytesOf(text, crlf).size()) > state->limit) text = old;
    record->outer->blockSignals(true);
    setAllText(record, text);
    int caret = prefix + static_cast<int>(inserted.size());
    setSelection(record, caret, caret);
    record->outer->blockSignals(false);
    cut = true;
  }
  if (text == state->lastText && cut) {
    NotifyParent(window, EN_MAXTEXT);
    return;
  }
  state->lastText = text;
  state->modified = true;
  record->text = BytesOf(text, crlf);
  // A multi-line edit says nothing when the program sets its whole text; a one-line edit does.
  if (state->setting && crlf) return;
  NotifyParent(window, EN_UPDATE);
  NotifyParent(window, EN_CHANGE);
  if (cut) NotifyParent(window, EN_MAXTEXT);
}

LRESULT editMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleCommonControlMessage(window, message, wParam, lParam, &result)) return result;
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr || record->controlData == nullptr || record->outer == nullptr)
    return DefWindowProc(window, message, wParam, lParam);
  EditState* state = stateOf(record);
  bool crlf = multiLine(record);
  QString text = textOf(record);
  int start, end, caret;
  selection(record, &start, &end, &caret);
  switch (message) {
    case WM_GETTEXT: return CopyText(BytesOf(text, crlf), reinterpret_cast<char*>(lParam), static_cast<int>(wParam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(BytesOf(text, crlf).size());
    case WM_SETTEXT:
      state->setting = true;
      setAllText(record, fromProgramText(reinterpret_cast<const char*>(lParam)));
      record = FindWindowRecord(window);  // the parent's notice handler may have destroyed it
      if (record == nullptr || record->controlData == nullptr) return TRUE;
      state = stateOf(record);
      state->setting = false;
      state->modified = false;
      return TRUE;
    case EM_GETSEL: {
      DWORD from = static_cast<DWORD>(bytesBefore(text, start, crlf));
      DWORD to = static_cast<DWORD>(bytesBefore(text, end, crlf));
      if (wParam != 0) *reinterpret_cast<DWORD*>(wParam) = from;
      if (lParam != 0) *reinterpret_cast<DWORD*>(lParam) = to;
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
      if (to < 0 || to > total) to = total;
      from = std::min(from, total);
      setSelection(record, positionOfByte(text, from, crlf), positionOfByte(text, to, crlf));
      return 0;
    }
    case EM_REPLACESEL: {
      QString insert = fromProgramText(reinterpret_cast<const char*>(lParam));
      if (QLineEdit* line = lineOf(record)) line->insert(insert);
      else if (QPlainTextEdit* box = boxOf(record)) box->textCursor().insertText(insert);
      return 0;
    }
    case EM_LIMITTEXT: state->limit = wParam == 0 ? 0x7FFFFFFE : static_cast<int>(std::min<WPARAM>(wParam, 0x7FFFFFFE)); return 0;
    case EM_GETLIMITTEXT: return state->limit;
    case EM_GETLINECOUNT: return static_cast<LRESULT>(linesOf(record).size());
    case EM_LINEFROMCHAR: {
      int position = static_cast<LONG>(wParam) < 0 ? start : positionOfByte(text, static_cast<int>(wParam), crlf);
      return lineOfPosition(linesOf(record), position);
    }
    case EM_LINEINDEX: {
      std::vector<LineSpan> lines = linesOf(record);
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
      WORD size = *reinterpret_cast<WORD*>(buffer);
      const LineSpan& span = lines[wParam];
      std::string line = BytesOf(text.mid(span.start, span.length), false);
      int n = std::min<int>(static_cast<int>(line.size()), size);
      std::copy_n(line.data(), n, buffer);  // not terminated
      return n;
    }
    case WM_PASTE:
      if (QLineEdit* line = lineOf(record)) line->paste();
      else if (QPlainTextEdit* box = boxOf(record)) box->paste();
      return 0;
    case WM_COPY:
      if (QLineEdit* line = lineOf(record)) line->copy();
      else if (QPlainTextEdit* box = boxOf(record)) box->copy();
      return 0;
    case WM_CUT:
      if (QLineEdit* line = lineOf(record)) line->cut();
      else if (QPlainTextEdit* box = boxOf(record)) box->cut();
      return 0;
    case WM_CLEAR:
      if (start != end) {
        if (QLineEdit* line = lineOf(record)) line->del();
        else if (QPlainTextEdit* box = boxOf(record)) box->textCursor().removeSelectedText();
      }
      return 0;
    case WM_UNDO:
    case EM_UNDO:
      if (QLineEdit* line = lineOf(record)) line->undo();
      else if (QPlainTextEdit* box = boxOf(record)) box->undo();
      return TRUE;
    case EM_CANUNDO:
      if (QLineEdit* line = lineOf(record)) return line->isUndoAvailable();
      return boxOf(record)->document()->isUndoAvailable();
    case EM_EMPTYUNDOBUFFER:
      if (QPlainTextEdit* box = boxOf(record)) box->document()->clearUndoRedoStacks();
      return 0;
    case EM_GETMODIFY: return state->modified;
    case EM_SETMODIFY: state->modified = wParam != 0; return 0;
    case EM_SETREADONLY:
      if (QLineEdit* line = lineOf(record)) line->setReadOnly(wParam != 0);
      else if (QPlainTextEdit* box = boxOf(record)) box->setReadOnly(wParam != 0);
      return TRUE;
    case EM_SETPASSWORDCHAR:
      if (QLineEdit* line = lineOf(record)) line->setEchoMode(wParam != 0 ? QLineEdit::Password : QLineEdit::Normal);
      return 0;
    case EM_SCROLLCARET:
      if (QPlainTextEdit* box = boxOf(record)) box->ensureCursorVisible();
      return TRUE;
    case EM_GETFIRSTVISIBLELINE:
      if (QPlainTextEdit* box = boxOf(record)) return box->verticalScrollBar()->value();
      return 0;
    case EM_LINESCROLL:
      if (QPlainTextEdit* box = boxOf(record)) box->verticalScrollBar()->setValue(box->verticalScrollBar()->value() + static_cast<int>(lParam));
      return TRUE;
    case EM_GETRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (rect != nullptr) *rect = RECT{0, 0, record->outer->width(), record->outer->height()};
      return 0;
    }
    case EM_FMTLINES: return wParam;  // soft breaks are never put into the text
    case EM_SETTABSTOPS: return TRUE;
    case WM_NCDESTROY:
      delete state;
      record->controlData = nullptr;
      return DefWindowProc(window, message, wParam, lParam);
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  ++gControlCallDepth;
  LRESULT result = editMessage(window, message, wParam, lParam);
  --gControlCallDepth;
  return result;
}

QWidget* MakeEditWidget(WindowRecord* record, QWidget* parent) {
  NoteControlCreated(record->handle);
  DWORD style = record->style;
  HWND window = record->handle;
  auto* state = new EditState;
  record->controlData = state;
  QString text = fromProgramText(record->text.c_str());
  QWidget* widget;
  if (style & ES_MULTILINE) {
    auto* box = new EditBox(parent);
    box->setLineWrapMode((style & ES_AUTOHSCROLL) ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth);
    box->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    box->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (!(style & WS_BORDER) && !(record->exStyle & WS_EX_CLIENTEDGE)) box->setFrameShape(QFrame::NoFrame);
    box->setReadOnly((style & ES_READONLY) != 0);
    box->setTabChangesFocus(false);
    box->document()->setDocumentMargin(1);
    box->setPlainText(text);
    QObject::connect(box, &QPlainTextEdit::textChanged, box, [window] { onTextChanged(window); });
    widget = box;
  } else {
    auto* line = new EditLine(parent);
    line->setFrame((style & WS_BORDER) || (record->exStyle & WS_EX_CLIENTEDGE));
    line->setReadOnly((style & ES_READONLY) != 0);
    if (style & ES_PASSWORD) line->setEchoMode(QLineEdit::Password);
    if (style & ES_NUMBER) line->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), line));
    line->setAlignment((style & ES_RIGHT) ? Qt::AlignRight : (style & ES_CENTER) ? Qt::AlignHCenter : Qt::AlignLeft);
    line->setText(text);
    QObject::connect(line, &QLineEdit::textChanged, line, [window] { onTextChanged(window); });
    widget = line;
  }
  state->lastText = text;
  widget->setFont(ControlFont(window));
  return widget;
}

// The rich edit control ("richedit"): the edit control's messages over a toolkit rich text box. It has no
// menu of its own: a right-button release asks the parent with WM_SETCURSOR, as the system control does.
#include "platform/controls/control_internal.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextDocument>
#include <QTextEdit>

namespace {

class RichBox : public MultiLineBox<QTextEdit> {
 public:
  RichBox(QWidget* parent, bool keepSelection) : MultiLineBox(parent), keepSelection_(keepSelection) {
    setContextMenuPolicy(Qt::PreventContextMenu);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    AskEditColours(this);
    QPalette shown = palette();
    if (!keepSelection_) {  // without the focus the selection does not show
      shown.setColor(QPalette::Inactive, QPalette::Highlight, shown.color(QPalette::Inactive, QPalette::Base));
      shown.setColor(QPalette::Inactive, QPalette::HighlightedText, shown.color(QPalette::Inactive, QPalette::Text));
    }
    if (viewport()->palette() != shown) viewport()->setPalette(shown);
    QTextEdit::paintEvent(event);
  }
  bool viewportEvent(QEvent* event) override {
    AskParentOnRightRelease(event);
    return QTextEdit::viewportEvent(event);
  }
  bool event(QEvent* event) override {
    AskParentOnRightRelease(event);
    return QTextEdit::event(event);
  }

 private:
  void AskParentOnRightRelease(QEvent* event) {
    if (event->type() != QEvent::MouseButtonRelease || static_cast<QMouseEvent*>(event)->button() != Qt::RightButton)
      return;
    HWND window = HandleOfWidget(this);
    DeliverToWindow(GetParent(window), WM_SETCURSOR, reinterpret_cast<WPARAM>(window), MAKELPARAM(HTCLIENT, WM_RBUTTONUP));
  }

  bool keepSelection_;
};

}  // namespace

QWidget* MakeRichEditWidget(WindowRecord* record, QWidget* parent) {
  NoteControlCreated(record->handle);
  const DWORD style = record->style;
  auto* box = new RichBox(parent, (style & ES_NOHIDESEL) != 0);
  box->setAcceptRichText(false);  // pasted text comes as plain text, as the program reads it back
  const bool wraps = (style & ES_MULTILINE) && !(style & ES_AUTOHSCROLL);
  box->setLineWrapMode(wraps ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
  box->setVerticalScrollBarPolicy((style & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  box->setHorizontalScrollBarPolicy((style & WS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  if (!(style & WS_BORDER) && !(record->exStyle & WS_EX_CLIENTEDGE)) box->setFrameShape(QFrame::NoFrame);
  box->setReadOnly((style & ES_READONLY) != 0);
  box->setTabChangesFocus(false);
  box->document()->setDocumentMargin(1);
  box->setPlainText(QtText(record->text.c_str()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
  AttachEditState(record, box);
  return box;
}

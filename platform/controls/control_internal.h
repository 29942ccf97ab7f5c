// Helpers shared by the built-in controls: notices to the parent, fonts, colours, texts as bytes.
#pragma once

#include <QKeyEvent>
#include <QPalette>
#include <QString>

#include <string>

#include "platform/controls.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/internal.h"

class QWidget;

// Depth of control messages being handled for program code. While it is above 0, changes come from the
// program: notices are sent at once (as the program expects), and selection notices are not given.
// At 0 they come from the user inside a toolkit handler, and notices are posted.
extern int gControlCallDepth;

// Sends (inside a program call) or posts (from the toolkit) a WM_COMMAND notice to the control's parent.
void NotifyParent(HWND control, int code);
// The same rule for any message to a window.
void DeliverToWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The window of a control widget, the widget of a control window.
HWND HandleOfWidget(const QWidget* widget);
QWidget* WidgetOfControl(HWND control);

// Byte texts of the program as toolkit strings and back (UTF-8 out; CR LF for line breaks when asked).
QString QtText(const char* text);
std::string BytesOf(const QString& text, bool crlf);
// Copies a text into a caller's buffer of size bytes (NUL included); returns the bytes copied.
int CopyText(const std::string& text, char* buffer, int size);

// Font of a control: WM_SETFONT stores it in the record and gives it to the widget.
void ApplyControlFont(HWND control, HFONT font, BOOL redraw);
QFont ControlFont(HWND control);
GdiObject* ControlGdiFont(HWND control);  // the font record behind ControlFont
// A control made without a font gets the default one; while paints are held (the start) only when they
// are released, before the toolkit's first paint, since most controls are given a font of their own at
// once and loading the default face would be wasted.
void ApplyDefaultFont(HWND control, QWidget* widget);

// Asks the parent for the control's colours (WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX ...); fills the text,
// base and window roles of the palette and returns true when the parent answered with a brush.
bool AskControlColours(HWND control, UINT message, QPalette* palette);

// Creation order of controls (dialogs make theirs in template order): 1, 2, ... and 0 for any other window.
void NoteControlCreated(HWND control);
unsigned long ControlCreationOrder(HWND window);

// Messages every control class answers the same way (fonts, redraw); true when handled.
bool HandleCommonControlMessage(HWND control, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The toolkit bar behind a scroll bar control (SB_CTL) or a window's own bar; null when there is none.
class QScrollBar* ScrollBarWidget(HWND window, int bar);

// Class procedures and widget factories of each control, registered by RegisterControlClasses.
LRESULT EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QWidget* MakeEditWidget(WindowRecord* window, QWidget* parent);
// The rich edit control answers the edit control's messages (EditProc) over its own widget.
QWidget* MakeRichEditWidget(WindowRecord* window, QWidget* parent);
// What the edit widgets share: the edit state and change notices of a new widget, the control keys the
// program's keyboard hook keeps (true: swallowed), the focus notices and the parent's colours.
void AttachEditState(WindowRecord* window, QWidget* widget);
bool SwallowEditControlKey(class QKeyEvent* event);
void NotifyEditFocus(QWidget* widget, bool in);
void AskEditColours(QWidget* widget);
// The keys a multi-line box (plain or rich) takes itself before its toolkit class sees them: the hook's
// control keys, Insert (no overwrite mode) and Enter as a plain line break whatever the modifiers (Shift+
// Enter would insert a line separator, and a rich box a new paragraph). True: the key is taken.
template <class Box>
bool TakeMultiLineBoxKey(Box* box, QKeyEvent* event) {
  if (SwallowEditControlKey(event)) return true;
  if (event->key() == Qt::Key_Insert && event->modifiers() == Qt::NoModifier) {
    event->accept();
    return true;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !box->isReadOnly()) {
    box->textCursor().insertText(QStringLiteral("\n"));
    box->ensureCursorVisible();
    event->accept();
    return true;
  }
  return false;
}
// A multi-line box (plain or rich) with the keys above and the edit control's focus notices.
template <class Box>
class MultiLineBox : public Box {
 public:
  using Box::Box;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (!TakeMultiLineBoxKey(this, event)) Box::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    Box::focusInEvent(event);
    NotifyEditFocus(this, true);
  }
  void focusOutEvent(QFocusEvent* event) override {
    Box::focusOutEvent(event);
    NotifyEditFocus(this, false);
  }
};
LRESULT ListBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QWidget* MakeListBoxWidget(WindowRecord* window, QWidget* parent);
LRESULT ComboBoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QWidget* MakeComboBoxWidget(WindowRecord* window, QWidget* parent);
LRESULT ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QWidget* MakeButtonWidget(WindowRecord* window, QWidget* parent);
LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QWidget* MakeStaticWidget(WindowRecord* window, QWidget* parent);
LRESULT ScrollBarProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
QWidget* MakeScrollBarWidget(WindowRecord* window, QWidget* parent);

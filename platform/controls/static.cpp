// The static control: text (with & mnemonics), frames and rectangles, and bitmaps.
#include "platform/controls/control_internal.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {

// The kind is a number in the low bits, not a set of flags, and SS_LEFT is 0, so kinds are
// compared for equality and never tested as bits.
UINT kindOf(DWORD style) { return style & SS_TYPEMASK; }

// Text as shown: "&x" loses its marker, "&&" shows one "&" (unless SS_NOPREFIX); a carriage return,
// alone or before a line feed, breaks the line as DrawText does.
QString shownText(const char* text, DWORD style) {
  QString in = QtText(text);
  // Pairs go first; otherwise the carriage return of each pair would become a second line break.
  in.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  in.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  if (style & SS_NOPREFIX) return in;
  QString out;
  for (int i = 0; i < in.size(); ++i) {
    // A marker is skipped and the character after it copied unseen, even if that is another "&":
    // "&File" gives "File", "A&&B" gives "A&B". A lone "&" at the very end is dropped.
    if (in.at(i) == QLatin1Char('&') && i + 1 < in.size()) ++i;
    else if (in.at(i) == QLatin1Char('&')) continue;
    out += in.at(i);
  }
  return out;
}

// Other kinds keep their text in the window record, but the label never receives it.
bool showsText(DWORD style) {
  UINT kind = kindOf(style);
  return kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT || kind == SS_SIMPLE || kind == SS_LEFTNOWORDWRAP;
}

class StaticLabel : public QLabel {
 public:
  using QLabel::QLabel;

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    QLabel::mousePressEvent(event);
    notify(STN_CLICKED);
  }
  void mouseDoubleClickEvent(QMouseEvent* event) override {
    QLabel::mouseDoubleClickEvent(event);
    // The toolkit reports the second press of a double click here and not as a press, so the
    // parent gets STN_CLICKED for the first and STN_DBLCLK for the second.
    notify(STN_DBLCLK);
  }
  void paintEvent(QPaintEvent* event) override {
    QPalette palette = this->palette();
    // The palette is set only when it differs, because setting it asks for another paint, and
    // doing so at every paint would never settle.
    if (AskControlColours(HandleOfWidget(this), WM_CTLCOLORSTATIC, &palette) && palette != this->palette()) {
      setAutoFillBackground(true);
      setPalette(palette);
    }
    WindowRecord* record = RecordAtOrAbove(this);
    // Rectangles, frames and bitmaps are left to the label's own painting; only text goes through
    // drawLines.
    if (record == nullptr || !showsText(record->style) || !pixmap().isNull()) {
      QLabel::paintEvent(event);
      return;
    }
    // Calling QFrame skips QLabel, which would draw the text a second time, but still draws a
    // sunken border.
    QFrame::paintEvent(event);
    drawLines(record);
  }

 private:
  // The text in the lines that DrawText makes of it at the control's width, one every tmHeight pixels,
  // so that what a program measures with DrawText is what shows.
  void drawLines(WindowRecord* record) {
    GdiObject* font = ControlGdiFont(record->handle);
    const QRect inside = contentsRect();
    UINT kind = kindOf(record->style);
    // The markers were already taken out by shownText, so an "&" left in the text is meant to be
    // seen.
    UINT format = DT_NOPREFIX | (wordWrap() ? DT_WORDBREAK : 0);
    QPainter painter(this);
    painter.setClipRect(inside);
    painter.setFont(font->font);
    painter.setPen(this->palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    int y = inside.top();
    for (const QString& line : DrawTextLines(font, text(), format, inside.width())) {
      int width = TextWidth(font, line);
      // In a width of 100 a line of 40 starts at 30 when centred and at 60 when right aligned.
      // QRect's right() is the last pixel inside, hence the 1 added.
      int x = kind == SS_CENTER ? inside.left() + (inside.width() - width) / 2
              : kind == SS_RIGHT ? inside.right() + 1 - width
                                 : inside.left();
      // The point given to drawText is the baseline, so the ascent is added to the top of the
      // line.
      painter.drawText(QPoint(x, y + font->metrics.tmAscent), line);
      y += font->metrics.tmHeight;
    }
  }

  void notify(int code) {
    WindowRecord* record = RecordAtOrAbove(this);
    // Without SS_NOTIFY the parent hears nothing of clicks.
    if (record != nullptr && (record->style & SS_NOTIFY)) NotifyParent(record->handle, code);
  }
};

void shapeLabel(QLabel* label, DWORD style) {
  struct Shape {
    UINT kind;
    int colour;  // system colour filled, -1 none
    int frame;   // QFrame shape and shadow
  };
  constexpr Shape kShapes[] = {
      {SS_BLACKRECT, COLOR_WINDOWFRAME, 0},       {SS_GRAYRECT, COLOR_BTNSHADOW, 0},
      {SS_WHITERECT, COLOR_WINDOW, 0},            {SS_BLACKFRAME, -1, QFrame::Box | QFrame::Plain},
      {SS_GRAYFRAME, -1, QFrame::Box | QFrame::Plain}, {SS_WHITEFRAME, -1, QFrame::Box | QFrame::Plain},
      {SS_ETCHEDFRAME, -1, QFrame::Box | QFrame::Sunken},
  };
  // A kind found in the table ends the function, so the alignment, wrapping and SS_SUNKEN below
  // apply only to the remaining kinds.
  for (const Shape& shape : kShapes) {
    if (shape.kind != kindOf(style)) continue;
    if (shape.colour >= 0) {
      QPalette palette = label->palette();
      palette.setColor(QPalette::Window, ColourOf(GetSysColor(shape.colour)));
      label->setPalette(palette);
      // A child widget does not paint its Window colour by itself; without this the rectangle
      // would stay unfilled.
      label->setAutoFillBackground(true);
    }
    if (shape.frame != 0) label->setFrameStyle(shape.frame);
    return;
  }
  if (style & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  Qt::Alignment align = kindOf(style) == SS_CENTER ? Qt::AlignHCenter : kindOf(style) == SS_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
  label->setAlignment(align | Qt::AlignTop);
  // drawLines reads this flag back to choose DT_WORDBREAK. SS_SIMPLE and SS_LEFTNOWORDWRAP break
  // only where the text has line breaks.
  label->setWordWrap(kindOf(style) == SS_LEFT || kindOf(style) == SS_CENTER || kindOf(style) == SS_RIGHT);
}


LRESULT staticMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  if (HandleCommonControlMessage(window, message, wParam, lParam, &result)) return result;
  WindowRecord* record = FindWindowRecord(window);
  auto* label = record != nullptr ? dynamic_cast<QLabel*>(record->outer) : nullptr;
  if (label == nullptr) return DefWindowProc(window, message, wParam, lParam);
  switch (message) {
    case WM_SETTEXT: {
      // The default handling comes first and its result is what the sender gets; the label then
      // follows for the kinds that show text.
      LRESULT done = DefWindowProc(window, message, wParam, lParam);
      if (showsText(record->style)) label->setText(shownText(reinterpret_cast<const char*>(lParam), record->style));
      return done;
    }
    case STM_SETIMAGE: {
      // The previous handle goes back to the sender, who still owns it; nothing is freed here.
      HBITMAP old = reinterpret_cast<HBITMAP>(record->controlData);
      record->controlData = reinterpret_cast<void*>(lParam);
      // An image type other than IMAGE_BITMAP, or a handle that is not a bitmap, is still stored
      // for STM_GETIMAGE, but the label shows an empty picture.
      GdiObject* bitmap = wParam == IMAGE_BITMAP ? GdiLookup(reinterpret_cast<void*>(lParam), OBJ_BITMAP) : nullptr;
      label->setPixmap(bitmap != nullptr ? QPixmap::fromImage(bitmap->image) : QPixmap());
      return reinterpret_cast<LRESULT>(old);
    }
    case STM_GETIMAGE: return reinterpret_cast<LRESULT>(record->controlData);
    case WM_NCDESTROY:
      record->controlData = nullptr;  // the bitmap belongs to the program
      return DefWindowProc(window, message, wParam, lParam);
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace

LRESULT StaticProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Counted around the whole call, so the depth is right again whichever return staticMessage
  // takes.
  ++gControlCallDepth;
  LRESULT result = staticMessage(window, message, wParam, lParam);
  --gControlCallDepth;
  return result;
}

QWidget* MakeStaticWidget(WindowRecord* record, QWidget* parent) {
  NoteControlCreated(record->handle);
  auto* label = new StaticLabel(parent);
  // Left to itself the label would guess the format and could render a text such as "<b>x</b>" as
  // markup.
  label->setTextFormat(Qt::PlainText);
  shapeLabel(label, record->style);
  if (showsText(record->style)) label->setText(shownText(record->text.c_str(), record->style));
  // Without SS_NOTIFY the mouse passes through to the widget beneath, so the label's press
  // handlers do not run.
  if (!(record->style & SS_NOTIFY)) label->setAttribute(Qt::WA_TransparentForMouseEvents);
  label->setFont(ControlFont(record->handle));
  return label;
}

// Message boxes (a text, an icon and the buttons of MB_ flags) and beeps.
#include "platform/gdi/gdi_internal.h"
#include "platform/internal.h"
#include "platform/testing.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

#include <cstring>

namespace {
// Builds a message box as a dialog window filled with toolkit widgets and runs it until an answer
// is given. MessageBox picks the buttons by type and leaves the type in DWL_USER and the default
// button's id in GWL_USERDATA, where BoxProc finds them when Enter, Esc or a close arrives. A
// click does not pass through BoxProc: it ends the dialog with the button's own id. If a responder
// is set, it gives the answer and no window is made.
MessageBoxResponder gResponder = nullptr;

struct BoxButton {
  int id;
  const char* label;
};

// Entries of buttons past count are zero, so loops must stop at count.
struct BoxKind {
  UINT type;
  BoxButton buttons[3];
  int count;
};

constexpr BoxKind kKinds[] = {
    {MB_OK, {{IDOK, "OK"}}, 1},
    {MB_OKCANCEL, {{IDOK, "OK"}, {IDCANCEL, "Cancel"}}, 2},
    {MB_ABORTRETRYIGNORE, {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}}, 3},
    {MB_YESNOCANCEL, {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}}, 3},
    {MB_YESNO, {{IDYES, "&Yes"}, {IDNO, "&No"}}, 2},
    {MB_RETRYCANCEL, {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}}, 2},
};

// An unknown type falls back to the first row, so the OK box must stay there.
const BoxKind& KindOf(UINT type) {
  for (const BoxKind& kind : kKinds)
    if (kind.type == (type & MB_TYPEMASK)) return kind;
  return kKinds[0];
}

// Esc and closing answer Cancel when there is one, OK on a box with OK alone, and nothing otherwise.
int EscapeAnswer(UINT type) {
  const BoxKind& kind = KindOf(type);
  for (int i = 0; i < kind.count; ++i)
    if (kind.buttons[i].id == IDCANCEL) return IDCANCEL;
  // Yes/No and Abort/Retry/Ignore give 0, which BoxProc takes as no answer: the box stays open.
  return kind.type == MB_OK ? IDOK : 0;
}

INT_PTR CALLBACK BoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  UINT type = static_cast<UINT>(GetWindowLong(dialog, DWL_USER));
  if (message == WM_COMMAND) {
    // Buttons end the box themselves; what comes here is Enter (IDOK) and Esc (IDCANCEL).
    int id = LOWORD(wParam);
    if (id == IDCANCEL) id = EscapeAnswer(type);
    else if (id == IDOK) id = static_cast<int>(GetWindowLong(dialog, GWL_USERDATA));
    if (id != 0) EndDialog(dialog, id);
    return TRUE;
  }
  if (message == WM_CLOSE) {
    // TRUE is returned even when the box stays open, so that the close counts as handled.
    if (int id = EscapeAnswer(type)) EndDialog(dialog, id);
    return TRUE;
  }
  return FALSE;
}

// SP_CustomBase stands for no icon; MessageBox then leaves the picture out.
QStyle::StandardPixmap IconOf(UINT type) {
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return QStyle::SP_MessageBoxCritical;
    case MB_ICONQUESTION: return QStyle::SP_MessageBoxQuestion;
    case MB_ICONEXCLAMATION: return QStyle::SP_MessageBoxWarning;
    case MB_ICONASTERISK: return QStyle::SP_MessageBoxInformation;
    default: return QStyle::SP_CustomBase;
  }
}
}  // namespace

void SetMessageBoxResponder(MessageBoxResponder responder) { gResponder = responder; }

int MessageBox(HWND owner, LPCSTR text, LPCSTR title, UINT type) {
  if (gResponder != nullptr) return gResponder(owner, text != nullptr ? text : "", title != nullptr ? title : "", type);
  if (!IsWindow(owner)) owner = nullptr;
  // The size is a placeholder, and the window is made hidden: it is measured and centred once its
  // contents are known.
  HWND dialog = CreateWindowEx(WS_EX_DLGMODALFRAME, "#dialog", title != nullptr ? title : "Error",
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 10, 10, owner, nullptr, nullptr,
                               nullptr);
  WindowRecord* record = FindWindowRecord(dialog);
  if (record == nullptr) return 0;
  SetWindowLong(dialog, DWL_DLGPROC, reinterpret_cast<LONG_PTR>(BoxProc));
  SetWindowLong(dialog, DWL_USER, static_cast<LONG_PTR>(type));

  // The box's contents are plain widgets inside the dialog window; their clicks end the box.
  QString body = text != nullptr ? DecodeText(text, static_cast<int>(std::strlen(text))) : QString();
  // Pairs go first; otherwise "\r\n" would end up as two line breaks.
  body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
  auto* layout = new QVBoxLayout(record->client);
  auto* row = new QHBoxLayout;
  QStyle::StandardPixmap icon = IconOf(type);
  if (icon != QStyle::SP_CustomBase) {
    auto* picture = new QLabel;
    picture->setPixmap(QApplication::style()->standardIcon(icon).pixmap(32, 32));
    picture->setAlignment(Qt::AlignTop);
    row->addWidget(picture);
  }
  auto* label = new QLabel(body);
  // Keeps markup in the text from being interpreted: it shows as typed.
  label->setTextFormat(Qt::PlainText);
  row->addWidget(label, 1);
  layout->addLayout(row);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  const BoxKind& kind = KindOf(type);
  // The default button's number sits in bits 8 to 11: 0x100 gives 1, the second button. A number
  // past the last button falls back to the first.
  int defaultIndex = static_cast<int>((type & MB_DEFMASK) >> 8);
  if (defaultIndex >= kind.count) defaultIndex = 0;
  QPushButton* first = nullptr;
  for (int i = 0; i < kind.count; ++i) {
    auto* button = new QPushButton(QString::fromUtf8(kind.buttons[i].label));
    int id = kind.buttons[i].id;
    QObject::connect(button, &QPushButton::clicked, button, [dialog, id] { EndDialog(dialog, id); });
    buttons->addWidget(button);
    if (i == defaultIndex) first = button;
  }
  buttons->addStretch(1);
  layout->addLayout(buttons);
  QSize size = layout->sizeHint().expandedTo(QSize(200, 80));
  RECT area{};
  WindowRecord* ownerTop = TopLevelOf(FindWindowRecord(owner));
  // Centred on the owner's top-level window if that is visible, else on the desktop: an area from
  // 0 to 1000 and a box 200 wide give x = 400.
  GetWindowRect(ownerTop != nullptr && ownerTop->visible ? ownerTop->handle : GetDesktopWindow(), &area);
  int x = area.left + (area.right - area.left - size.width()) / 2;
  int y = area.top + (area.bottom - area.top - size.height()) / 2;
  MoveWindow(dialog, x, y, size.width(), size.height(), FALSE);
  if (first != nullptr) {
    first->setDefault(true);
    first->setFocus();
  }
  SetWindowLong(dialog, GWL_USERDATA, kind.buttons[defaultIndex].id);  // what Enter answers
  return static_cast<int>(RunDialogLoop(dialog, owner, false));
}

static int gBeeps = 0;

BOOL MessageBeep(UINT) {
  ++gBeeps;
  QApplication::beep();
  return TRUE;
}

int BeepsSoFar() { return gBeeps; }

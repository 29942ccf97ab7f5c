// Dialogs from templates: modal ones with their own turn of the one loop, modeless ones, their items.
#include "platform/controls.h"
#include "platform/gdi/gdi_internal.h"
#include "platform/internal.h"
#include "platform/testing.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <strings.h>

namespace {
// Builds dialogs from templates, runs the modal ones and gives access to their controls.
// MakeDialog works out the base units, creates the hidden window and its controls, and then sends
// WM_INITDIALOG; the callers show the result. A modal dialog stays in RunDialogLoop until
// EndDialog marks its record or the window goes. Messages reach the program's procedure through
// DialogWndProc first, and DefDlgProc takes what it leaves. The state of a dialog (units,
// procedure, result, last focus) lives in its WindowRecord, which is looked up again after calls
// that may destroy the window.
constexpr char kDialogClass[] = "#dialog";
// Button messages and styles of the button control, as the dialog functions need them.
constexpr UINT kButtonGetCheck = 0x00F0;
constexpr UINT kButtonSetCheck = 0x00F1;
constexpr DWORD kButtonTypeMask = 0x000F;
constexpr DWORD kDefaultPushButton = 0x0001;
constexpr DWORD kEditMultiLine = 0x0004;
constexpr DWORD kEditWantReturn = 0x1000;
constexpr UINT kBnClicked = 0;
constexpr LRESULT kWantTab = 0x0002;
constexpr LRESULT kWantAllKeys = 0x0004;
constexpr int kDefaultDialogPoints = 8;
constexpr int kScreenDpi = 96;
constexpr int kPointsPerInch = 72;

// Holds pointers, not copies, so a registered template must outlive its use here.
std::map<std::string, const DialogTemplate*> gDialogResources;
ModalDialogObserver gModalDialogObserver = nullptr;
// Null until RegisterDialogClass has run; until then IsDialogRecord says no to any window, and
// EndDialog fails with it.
WindowClass* gDialogClassRecord = nullptr;

// Asks the dialog procedure first. A nonzero answer means handled, and the result is then the
// value left in dlgResultValue, except for the few messages listed below.
LRESULT CALLBACK DialogWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = FindWindowRecord(window);
  if (record == nullptr) return 0;
  if (DLGPROC proc = record->dlgProc) {
    // Cleared before the call, so that a value set for an earlier message is not taken as the
    // answer to this one.
    record->dlgResultValue = 0;
    ++gDispatchDepth;
    INT_PTR handled = proc(window, message, wParam, lParam);
    --gDispatchDepth;
    if (handled != 0) {
      switch (message) {
        // These answer with the procedure's own value.
        case WM_INITDIALOG:
        case WM_CTLCOLORMSGBOX:
        case WM_CTLCOLOREDIT:
        case WM_CTLCOLORLISTBOX:
        case WM_CTLCOLORBTN:
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSCROLLBAR:
        case WM_CTLCOLORSTATIC:
        case WM_VKEYTOITEM:
        case WM_CHARTOITEM: return handled;
        default: {
          // The procedure may have destroyed the dialog, so the old record pointer can't be used
          // here.
          WindowRecord* still = FindWindowRecord(window);
          return still != nullptr ? still->dlgResultValue : 0;
        }
      }
    }
    // For WM_INITDIALOG zero is an answer in itself: MakeDialog reads it as "leave the focus
    // alone".
    if (message == WM_INITDIALOG) return 0;
  }
  return DefDlgProc(window, message, wParam, lParam);
}

std::vector<HWND> ControlsInOrder(HWND dialog) { return ChildrenInZOrder(dialog); }

bool IsClass(const WindowRecord* record, const char* name) {
  return record != nullptr && record->cls != nullptr && strcasecmp(record->cls->name.c_str(), name) == 0;
}

bool IsPushButton(const WindowRecord* record) {
  // The types 0 and 1 are the plain and the default push button; check boxes, radio buttons and
  // the rest have higher numbers.
  return IsClass(record, "button") && (record->style & kButtonTypeMask) <= kDefaultPushButton;
}

void FocusFirst(HWND dialog) {
  HWND first = GetNextDlgTabItem(dialog, nullptr, FALSE);
  if (first != nullptr) SetFocus(first);
}

// Reports a click without touching the button itself. A disabled button blocks it, but a missing
// one does not: Escape sends IDCANCEL with a null lParam even to a dialog that has no Cancel
// button.
void ClickButton(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  if (control != nullptr && !IsWindowEnabled(control)) return;
  SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, kBnClicked), reinterpret_cast<LPARAM>(control));
}

// The font a dialog's controls are drawn with: the template's face and size, else the controls' own
// default. Template fonts are made once and kept for the program's life.
GdiObject* DialogFace(const DialogTemplate* dialog) {
  if (dialog == nullptr || dialog->fontFace == nullptr) return ReadyFont(GdiDefaultFont());
  static std::map<std::pair<std::string, int>, HFONT> faces;
  // The lookup adds an empty entry for a new face and size, which the code below fills through the
  // reference.
  HFONT& font = faces[{dialog->fontFace, dialog->fontPoints}];
  if (font == nullptr) {
    int points = dialog->fontPoints > 0 ? dialog->fontPoints : kDefaultDialogPoints;
    // A negative height asks for the character height without the leading. Half a divisor is added
    // to round: 8 points give (8 * 96 + 36) / 72 = 11 pixels.
    font = CreateFont(-(points * kScreenDpi + kPointsPerInch / 2) / kPointsPerInch, 0, 0, 0, FW_NORMAL, 0, 0, 0,
                      DEFAULT_CHARSET, 0, 0, 0, DEFAULT_PITCH, dialog->fontFace);
  }
  return ReadyFont(GdiLookup(font, OBJ_FONT));
}

// The base width of a face: the average width of the letters, rounded.
int FaceBaseWidth(GdiObject* face) {
  int letters = TextWidth(face, QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  // There are 52 letters, so dividing by 26 gives twice the average, and the second step rounds
  // it: 338 pixels give 13, then 7. The result is at least 1, which keeps the units above zero.
  return std::max(1, (letters / 26 + 1) / 2);
}

// A template text as it is drawn: a hidden tab page's 0x01 stands where its "&" goes.
QString DrawnText(const DialogItemTemplate& item) {
  QString text = QString::fromUtf8(item.text != nullptr ? item.text : "");
  text.replace(QChar(1), QLatin1Char('&'));
  return text;
}

// The pixels across that a text control of the template needs to show its whole text in the face: a
// label of one line its text, a label of several lines its longest word, a check box or radio button
// its indicator and text; 0 for other controls.
int NeededWidth(const DialogItemTemplate& item, GdiObject* face, int lines) {
  QString text = DrawnText(item);
  if (text.isEmpty() || item.className == nullptr) return 0;
  QFontMetrics metrics(face->font);
  if (strcasecmp(item.className, "static") == 0) {
    DWORD kind = item.style & SS_TYPEMASK;
    if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT && kind != SS_SIMPLE && kind != SS_LEFTNOWORDWRAP) return 0;
    // Drops each "&" that has no other "&" after it: "&File" becomes "File", and "Save && exit"
    // becomes "Save & exit", as both are drawn.
    if ((item.style & SS_NOPREFIX) == 0) text.remove(QRegularExpression(QStringLiteral("&(?!&)")));
    // A label wraps only if its kind allows it and its height holds two lines or more; otherwise
    // the whole text must fit on one line.
    bool wraps = kind != SS_SIMPLE && kind != SS_LEFTNOWORDWRAP && lines > 1;
    if (!wraps) return TextWidth(face, text);
    int widest = 0;
    // Lines can break at white space, so the longest word sets the least width.
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
      widest = std::max(widest, TextWidth(face, word));
    return widest;
  }
  if (strcasecmp(item.className, "button") != 0) return 0;
  DWORD kind = item.style & BS_TYPEMASK;
  bool radio = kind == BS_RADIOBUTTON || kind == BS_AUTORADIOBUTTON;
  bool check = kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_3STATE || kind == BS_AUTO3STATE;
  if (!radio && !check) return 0;
  QStyle* style = QApplication::style();
  QStyleOptionButton option;
  option.fontMetrics = metrics;
  option.text = text;
  QSize textSize = style->itemTextRect(metrics, QRect(), Qt::TextShowMnemonic, false, text).size();
  // The style adds its own indicator and spacing to the text, so the result follows the look in
  // use.
  return style->sizeFromContents(radio ? QStyle::CT_RadioButton : QStyle::CT_CheckBox, &option, textSize, nullptr).width();
}

// The dialog's base units, from the face its controls are drawn with: the average width of the letters
// (rounded) and the height of a line, as the templates' units were meant. A template whose texts are
// wider in that face than in the one it was laid out for gets the base width (in quarters of a pixel)
// that its widest text needs, so that every label and box shows its whole text.
void SetBaseUnits(WindowRecord* record, const DialogTemplate* dialog) {
  GdiObject* face = DialogFace(dialog);
  int lineHeight = std::max(1, static_cast<int>(face->metrics.tmHeight));
  record->dlgBaseY = lineHeight;
  // Kept in quarters of a pixel, so that the loop below can widen the units in finer steps than
  // whole pixels of base width.
  record->dlgQuartersX = 4 * FaceBaseWidth(face);
  for (int i = 0; dialog != nullptr && dialog->items != nullptr && i < dialog->itemCount; ++i) {
    const DialogItemTemplate& item = dialog->items[i];
    // An item without width sets no demand, and its cx can't be divided by.
    if (item.cx <= 0) continue;
    int linesHeld = item.cy / 8;  // whole lines of the face in the item's height: a line is 8 units
    int needed = NeededWidth(item, face, linesHeld);
    // Rounded up, so that the later division doesn't cut the text: 75 pixels in 40 units need (75
    // * 16 + 39) / 40 = 30 quarters, and 40 * 30 / 16 is 75 again. The widest demand of the items
    // wins.
    record->dlgQuartersX = std::max(record->dlgQuartersX, (needed * 16 + item.cx - 1) / item.cx);
  }
}

// A horizontal unit is a quarter of the base width, which is itself in quarters, hence 16: with a
// base width of 7 (28 quarters) 40 units are 70 pixels. A vertical unit is an eighth of the line
// height.
int UnitsToPixelsX(const WindowRecord* record, int units) { return units * record->dlgQuartersX / 16; }
int UnitsToPixelsY(const WindowRecord* record, int units) { return units * record->dlgBaseY / 8; }

// The size is converted apart from the position, so that controls of equal size in units stay
// equal in pixels wherever they stand.
RECT DialogUnitsToPixels(const WindowRecord* record, int x, int y, int cx, int cy) {
  int left = UnitsToPixelsX(record, x);
  int top = UnitsToPixelsY(record, y);
  return RECT{left, top, left + UnitsToPixelsX(record, cx), top + UnitsToPixelsY(record, cy)};
}

// Makes the dialog and its controls and sends WM_INITDIALOG; *focusFirst tells whether the system
// should give the focus to the first control. The system does so before the dialog shows, so a control
// that the dialog focuses while it is shown (WM_SHOWWINDOW) keeps the focus.
HWND MakeDialog(const DialogTemplate* dialog, HWND owner, DLGPROC procedure, LPARAM param, bool* focusFirst) {
  *focusFirst = false;
  if (dialog == nullptr) return nullptr;
  bool child = (dialog->style & WS_CHILD) != 0;
  // The window's size depends on the units, but its record doesn't exist yet. A temporary record
  // holds them until they are copied below.
  WindowRecord probe;
  SetBaseUnits(&probe, dialog);
  RECT pixels = DialogUnitsToPixels(&probe, dialog->x, dialog->y, dialog->cx, dialog->cy);
  int width = pixels.right - pixels.left;
  int height = pixels.bottom - pixels.top;
  POINT at{pixels.left, pixels.top};
  if (!child) {
    RECT area{};
    // The owner serves as origin only for a dialog that is not centred.
    HWND reference = owner != nullptr && (dialog->style & DS_CENTER) == 0 ? owner : nullptr;
    if ((dialog->style & DS_CENTER) != 0) {
      if (owner != nullptr && IsWindowVisible(owner))
        GetWindowRect(owner, &area);
      else
        GetWindowRect(GetDesktopWindow(), &area);
      // Half of the room left over goes before the dialog: 300 pixels in an area 1000 wide start
      // 350 from its left edge.
      at = POINT{area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2};
    } else if (reference != nullptr && (dialog->style & DS_ABSALIGN) == 0) {
      // Template positions count from the owner's client area unless DS_ABSALIGN makes them screen
      // positions.
      ClientToScreen(reference, &at);
    }
  }
  // Created hidden even if the template says visible, so that the controls and WM_INITDIALOG come
  // before the first showing. The callers show it.
  DWORD style = dialog->style & ~WS_VISIBLE;
  HWND handle = CreateWindowEx(dialog->exStyle, kDialogClass, dialog->title != nullptr ? dialog->title : "", style, at.x,
                               at.y, width, height, owner, nullptr, nullptr, nullptr);
  WindowRecord* record = FindWindowRecord(handle);
  if (record == nullptr) return nullptr;
  // Must come before the controls are made, since their rectangles are computed from this record.
  record->dlgQuartersX = probe.dlgQuartersX;
  record->dlgBaseY = probe.dlgBaseY;
  // Null when the template names no face; the controls then get no WM_SETFONT and keep their own
  // default.
  HFONT font = dialog->fontFace != nullptr ? reinterpret_cast<HFONT>(DialogFace(dialog)) : nullptr;
  if (font != nullptr) SendMessage(handle, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // Make the client area the template's size, whatever the frame takes.
  if (!child) {
    RECT outer{};
    GetWindowRect(handle, &outer);
    RECT inner{};
    GetClientRect(handle, &inner);
    // A client rectangle starts at 0, so its right and bottom are its size. A window 300 wide with
    // 288 inside has a frame of 12 and grows to 312.
    int extraW = (outer.right - outer.left) - inner.right;
    int extraH = (outer.bottom - outer.top) - inner.bottom;
    if (extraW > 0 || extraH > 0)
      SetWindowPos(handle, nullptr, 0, 0, width + extraW, height + extraH, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  for (int i = 0; i < dialog->itemCount && dialog->items != nullptr; ++i) {
    const DialogItemTemplate& item = dialog->items[i];
    RECT r = DialogUnitsToPixels(record, item.x, item.y, item.cx, item.cy);
    HWND control = CreateWindowEx(item.exStyle, item.className, item.text != nullptr ? item.text : "",
                                  item.style | WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left, r.bottom - r.top,
                                  handle, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(item.id)), nullptr, nullptr);
    // Creating a control runs code that may destroy the dialog, so the record is fetched again
    // before the next item uses it.
    if ((record = FindWindowRecord(handle)) == nullptr) return nullptr;
    if (font != nullptr && control != nullptr) SendMessage(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  }
  // Set only now, so that the messages sent while the controls are made go to DefDlgProc and
  // WM_INITDIALOG finds the dialog complete.
  record->dlgProc = procedure;
  HWND first = GetNextDlgTabItem(handle, nullptr, FALSE);
  LRESULT answer = SendMessage(handle, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), param);
  // The procedure may destroy the dialog while it starts; the callers then get null, as after a
  // failed creation.
  if (!IsWindow(handle)) return nullptr;
  *focusFirst = answer != 0;
  return handle;
}

}  // namespace

// Must run before dialogs are made, as MakeDialog creates its windows from this class. Further
// calls do nothing.
void RegisterDialogClass() {
  if (gDialogClassRecord != nullptr) return;
  WNDCLASS cls{};
  cls.lpfnWndProc = DialogWndProc;
  cls.lpszClassName = kDialogClass;
  RegisterClass(&cls);
  gDialogClassRecord = FindWindowClass(kDialogClass);
}

bool IsDialogRecord(const WindowRecord* window) {
  return window != nullptr && gDialogClassRecord != nullptr && window->cls == gDialogClassRecord;
}

void SetModalDialogObserver(ModalDialogObserver observer) { gModalDialogObserver = observer; }

// A second template under the same key replaces the first.
void RegisterDialogResource(LPCSTR name, const DialogTemplate* dialog) { gDialogResources[ResourceKey(name)] = dialog; }

std::vector<const DialogTemplate*> RegisteredDialogTemplates() {
  std::vector<const DialogTemplate*> templates;
  for (const auto& [name, dialog] : gDialogResources) templates.push_back(dialog);
  return templates;
}

static const DialogTemplate* FindDialogResource(LPCSTR name) {
  auto it = gDialogResources.find(ResourceKey(name));
  return it == gDialogResources.end() ? nullptr : it->second;
}

// What a dialog does with messages its procedure didn't handle. The cases here differ from an
// ordinary window's; the rest goes on to DefWindowProc.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  WindowRecord* record = FindWindowRecord(dialog);
  if (record == nullptr) return 0;
  switch (message) {
    // Closing acts as a click on Cancel and destroys nothing here: the procedure decides, usually
    // by calling EndDialog.
    case WM_CLOSE: ClickButton(dialog, IDCANCEL); return 0;
    case WM_ERASEBKGND: {
      if (!record->image.isNull()) record->image.fill(ColourOf(GetSysColor(COLOR_BTNFACE)));
      if (record->client != nullptr) record->client->update();
      return 1;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) == WA_INACTIVE) {
        // The control that had the focus is remembered when the dialog loses activation, and the
        // branch below gives the focus back to it if it still exists.
        if (IsChild(dialog, gFocusWnd)) record->dlgFocus = gFocusWnd;
      } else if (IsWindow(record->dlgFocus) && IsChild(dialog, record->dlgFocus)) {
        SetFocus(record->dlgFocus);
      } else {
        FocusFirst(dialog);
      }
      return 0;
    case WM_SETFOCUS: FocusFirst(dialog); return 0;
    case WM_NEXTDLGCTL:
      // With a nonzero lParam, wParam is the control itself; otherwise it is a direction, nonzero
      // meaning the previous tab stop.
      if (lParam != 0)
        SetFocus(reinterpret_cast<HWND>(wParam));
      else
        SetFocus(GetNextDlgTabItem(dialog, GetFocus(), wParam != 0));
      return 0;
    default: return DefWindowProc(dialog, message, wParam, lParam);
  }
}

INT_PTR RunDialogLoop(HWND dialog, HWND owner, bool focusFirst) {
  // The owner may be a control or child window, but it is its top-level window that must be
  // disabled. The desktop is left out, as it must stay enabled.
  WindowRecord* ownerTop = TopLevelOf(FindWindowRecord(owner));
  HWND ownerHandle = ownerTop != nullptr && ownerTop != DesktopRecord() ? ownerTop->handle : nullptr;
  // An owner that was disabled already, perhaps by an outer dialog, is not enabled at the end,
  // since that is for whoever disabled it.
  bool reenable = ownerHandle != nullptr && IsWindowEnabled(ownerHandle);
  if (reenable) EnableWindow(ownerHandle, FALSE);
  WindowRecord* record = FindWindowRecord(dialog);
  // A procedure may call EndDialog during WM_INITDIALOG. The dialog is then not shown, and the
  // loop takes its result on the first turn.
  if (record != nullptr && !record->dlgEnded) {
    ShowWindow(dialog, SW_SHOWNORMAL);
    if (focusFirst && IsWindow(dialog) && !IsChild(dialog, GetFocus())) FocusFirst(dialog);
    if (gModalDialogObserver != nullptr && IsWindow(dialog)) gModalDialogObserver(dialog);
  }
  INT_PTR result = 0;
  for (;;) {
    // Looked up on each turn, because the last message may have destroyed the dialog; the result
    // then stays 0.
    record = FindWindowRecord(dialog);
    if (record == nullptr) break;
    if (record->dlgEnded) {
      result = record->dlgResult;
      break;
    }
    MSG message{};
    // With no message waiting the toolkit gets its turn, and the events it handles there may queue
    // new ones.
    if (!PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
      PumpToolkitEvents(-1);
      continue;
    }
    if (message.message == WM_QUIT) {
      // The quit message was taken off the queue here, so it is posted again for the loop outside;
      // this dialog ends with 0.
      PostQuitMessage(static_cast<int>(message.wParam));
      break;
    }
    // Messages for windows outside the dialog take the ordinary way, so the rest of the program
    // goes on working.
    if (!IsDialogMessage(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessage(&message);
    }
  }
  // The owner comes back before the dialog goes, so that the activation returns to it.
  if (reenable && IsWindow(ownerHandle)) EnableWindow(ownerHandle, TRUE);
  // Read before the window is destroyed, as the active window may change with it.
  bool wasActive = gActiveWnd == dialog;
  if (IsWindow(dialog)) DestroyWindow(dialog);
  if (wasActive && IsWindow(ownerHandle)) ActivateTopLevel(ownerHandle);
  return result;
}

INT_PTR DialogBoxIndirectParam(HINSTANCE, const DialogTemplate* dialog, HWND owner, DLGPROC procedure, LPARAM param) {
  bool focusFirst = false;
  HWND handle = MakeDialog(dialog, owner, procedure, param, &focusFirst);
  // The modal calls report failure as -1, also when the dialog was destroyed during its start.
  if (handle == nullptr) return -1;
  return RunDialogLoop(handle, owner, focusFirst);
}

INT_PTR DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM param) {
  const DialogTemplate* dialog = FindDialogResource(templateName);
  if (dialog == nullptr) return -1;
  return DialogBoxIndirectParam(instance, dialog, owner, procedure, param);
}

HWND CreateDialogIndirectParam(HINSTANCE, const DialogTemplate* dialog, HWND owner, DLGPROC procedure, LPARAM param) {
  bool focusFirst = false;
  HWND handle = MakeDialog(dialog, owner, procedure, param, &focusFirst);
  if (handle == nullptr) return nullptr;
  if ((dialog->style & WS_VISIBLE) != 0) ShowWindow(handle, SW_SHOWNORMAL);
  // An invisible dialog gets no focus, and a control that took it while the dialog was shown keeps
  // it.
  if (focusFirst && IsWindow(handle) && IsWindowVisible(handle) && !IsChild(handle, GetFocus())) FocusFirst(handle);
  return IsWindow(handle) ? handle : nullptr;
}

HWND CreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROC procedure, LPARAM param) {
  return CreateDialogIndirectParam(instance, FindDialogResource(templateName), owner, procedure, param);
}

// Only marks the record. RunDialogLoop sees the mark on its next turn and destroys the window, so
// the procedure can finish its current message first.
BOOL EndDialog(HWND dialog, INT_PTR result) {
  WindowRecord* record = FindWindowRecord(dialog);
  if (record == nullptr || !IsDialogRecord(record)) return FALSE;
  record->dlgEnded = true;
  record->dlgResult = result;
  return TRUE;
}

// TRUE means that the message has been dealt with, by a key action or by dispatching it here, so
// the caller must not dispatch it again. FALSE leaves it to the caller.
BOOL IsDialogMessage(HWND dialog, MSG* message) {
  WindowRecord* record = FindWindowRecord(dialog);
  WindowRecord* target = message != nullptr ? FindWindowRecord(message->hwnd) : nullptr;
  if (record == nullptr || target == nullptr || (target != record && !IsChild(dialog, message->hwnd))) return FALSE;
  if (message->message == WM_KEYDOWN) {
    // The control says which keys it wants for itself; the dialog window itself is not asked.
    LRESULT wants = target != record ? SendMessage(message->hwnd, WM_GETDLGCODE, message->wParam, reinterpret_cast<LPARAM>(message)) : 0;
    switch (message->wParam) {
      case VK_TAB:
        // A control that wants Tab gets it as an ordinary key: leaving the switch leads to the
        // dispatch at the end.
        if ((wants & (kWantTab | kWantAllKeys)) != 0) break;
        SetFocus(GetNextDlgTabItem(dialog, GetFocus(), GetKeyState(VK_SHIFT) < 0));
        return TRUE;
      case VK_RETURN: {
        // Enter starts a new line only in an edit control that has both styles; with one of them
        // alone it still presses the default button.
        bool editWantsReturn = (IsClass(target, "edit") || IsClass(target, "richedit")) && (target->style & (kEditMultiLine | kEditWantReturn)) == (kEditMultiLine | kEditWantReturn);
        if ((wants & kWantAllKeys) != 0 || editWantsReturn) break;
        int id = IDOK;
        // A push button with the focus is pressed itself. From elsewhere the first default button
        // in order is taken, and IDOK if there is none.
        if (IsPushButton(target) && target != record) {
          id = target->id;
        } else {
          for (HWND control : ControlsInOrder(dialog)) {
            WindowRecord* c = FindWindowRecord(control);
            if (IsClass(c, "button") && (c->style & kButtonTypeMask) == kDefaultPushButton) {
              id = c->id;
              break;
            }
          }
        }
        ClickButton(dialog, id);
        return TRUE;
      }
      case VK_ESCAPE:
        if ((wants & kWantAllKeys) != 0) break;
        ClickButton(dialog, IDCANCEL);
        return TRUE;
      default: break;
    }
  }
  TranslateMessage(message);
  DispatchMessage(message);
  return TRUE;
}

// With duplicate ids the first control in order is found. Null for a missing one, which the
// callers below handle or pass on.
HWND GetDlgItem(HWND dialog, int id) {
  for (HWND control : ControlsInOrder(dialog))
    if (GetDlgCtrlID(control) == id) return control;
  return nullptr;
}

// Tab order is the order of the children, round in a circle: with stops A, B, C the one after C is
// A, and the one before A is C. Hidden and disabled controls are left out. A control that is no
// stop, or null, gives the first stop, or the last when going back.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
  std::vector<HWND> stops;
  for (HWND c : ControlsInOrder(dialog)) {
    WindowRecord* r = FindWindowRecord(c);
    if (r != nullptr && (r->style & WS_TABSTOP) != 0 && r->visible && r->enabled) stops.push_back(c);
  }
  if (stops.empty()) return nullptr;
  auto it = std::find(stops.begin(), stops.end(), control);
  if (it == stops.end()) return previous ? stops.back() : stops.front();
  if (previous) return it == stops.begin() ? stops.back() : *(it - 1);
  return it + 1 == stops.end() ? stops.front() : *(it + 1);
}

BOOL SetDlgItemText(HWND dialog, int id, LPCSTR text) { return SetWindowText(GetDlgItem(dialog, id), text); }

UINT GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
  // Emptied first, so that the buffer holds a valid string even if no text arrives.
  if (buffer != nullptr && size > 0) buffer[0] = '\0';
  return static_cast<UINT>(GetWindowText(GetDlgItem(dialog, id), buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) {
  char text[16];
  if (isSigned)
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
  else
    std::snprintf(text, sizeof text, "%u", value);
  return SetDlgItemText(dialog, id, text);
}

// The whole text must be a number, with blanks around it allowed: "12 " is 12, but "12a" gives 0.
// As 0 is also a valid number, only *translated tells failure from it.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) {
  if (translated != nullptr) *translated = FALSE;
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return 0;
  int length = GetWindowTextLength(control);
  std::string text(static_cast<size_t>(std::max(0, length)) + 1, '\0');
  GetWindowText(control, text.data(), static_cast<int>(text.size()));
  const char* p = text.c_str();
  while (*p == ' ' || *p == '\t') ++p;
  bool negative = false;
  if (isSigned && *p == '-') {
    negative = true;
    ++p;
  }
  if (!std::isdigit(static_cast<unsigned char>(*p))) return 0;
  unsigned long long value = 0;
  while (std::isdigit(static_cast<unsigned char>(*p))) {
    value = value * 10 + static_cast<unsigned>(*p++ - '0');
    // Tested after each digit, so the 64-bit value stays far from overflow however long the text
    // is.
    if (value > UINT_MAX) return 0;
  }
  while (*p == ' ' || *p == '\t') ++p;
  if (*p != '\0') return 0;
  // The negative range reaches one further: "-2147483648" is accepted and "2147483648" is not.
  if (isSigned && value > (negative ? 2147483648ull : 2147483647ull)) return 0;
  if (translated != nullptr) *translated = TRUE;
  // A negative number comes back as its unsigned pattern: "-5" gives 4294967295 - 4, and a cast to
  // int restores -5.
  return negative ? static_cast<UINT>(-static_cast<long long>(value)) : static_cast<UINT>(value);
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
  HWND control = GetDlgItem(dialog, id);
  if (control == nullptr) return FALSE;
  SendMessage(control, kButtonSetCheck, check, 0);
  return TRUE;
}

// A missing control answers 0, the same as an unchecked one.
UINT IsDlgButtonChecked(HWND dialog, int id) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? static_cast<UINT>(SendMessage(control, kButtonGetCheck, 0, 0)) : 0;
}

// Both ends belong to the range, and ids without a control are skipped. A checkId outside the
// range clears the whole group.
BOOL CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId) {
  for (int id = firstId; id <= lastId; ++id)
    if (HWND control = GetDlgItem(dialog, id)) SendMessage(control, kButtonSetCheck, id == checkId ? 1 : 0, 0);
  return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
  HWND control = GetDlgItem(dialog, id);
  return control != nullptr ? SendMessage(control, message, wParam, lParam) : 0;
}

BOOL MapDialogRect(HWND dialog, RECT* rect) {
  WindowRecord* record = FindWindowRecord(dialog);
  if (record == nullptr || rect == nullptr) return FALSE;
  *rect = RECT{UnitsToPixelsX(record, rect->left), UnitsToPixelsY(record, rect->top), UnitsToPixelsX(record, rect->right),
               UnitsToPixelsY(record, rect->bottom)};
  return TRUE;
}

int DialogUnitsToPixelsX(HWND window, int units) {
  WindowRecord* record = FindWindowRecord(window);
  if (record != nullptr && IsDialogRecord(record)) return UnitsToPixelsX(record, units);
  // Other windows have no units of their own, so the general ones serve: with a base width of 7,
  // 40 units are 40 * 7 / 4 = 70 pixels.
  return units * LOWORD(GetDialogBaseUnits()) / 4;
}

// Taken from the default font, so a dialog with its own face may have other units. The width is in
// the low word, the height in the high word.
LONG GetDialogBaseUnits() {
  GdiObject* face = DialogFace(nullptr);
  return MAKELONG(FaceBaseWidth(face), std::max(1, static_cast<int>(face->metrics.tmHeight)));
}

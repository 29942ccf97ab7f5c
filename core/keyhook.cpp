// The keyboard hook: every key of the thread first; shortcuts acted on here or posted to the text window.
#include "core/input.h"

#include "core/appmsg.h"
#include "core/colours.h"
#include "core/coloursdlg.h"
#include "core/core.h"
#include "core/options.h"
#include "core/paint.h"
#include "core/window.h"
#include "commands/commands.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "script/aliases.h"
#include "script/script.h"
#include "ui/tabstrip.h"
#include "ui/ui.h"

#include <cstdio>

// Runs on key messages before the program dispatches them and decides whether a key is swallowed
// or goes on. A press is first filtered by its flag byte, then compared with the previous press to
// spot a repeat, then matched to the text window that owns the focus, and last handed to the Alt
// or the non-Alt branch. Those return 1 to swallow and 0 to pass on. Work for a text window is
// mostly posted, so it runs after the hook has returned. The repeat, Esc and right Alt flags carry
// over from one call to the next.
int gHelpContext = 0;

namespace {

UINT gLastKeyDown = 0;  // the last key pressed; 0 after any release
int gKeyRepeat = 0;     // the current press repeats the last one
int gEscPending = 0;    // Esc went down in a text window that Esc minimises; its release delivers it
int gAltGrDown = 0;     // the right Alt key is held

// Bits of the lParam a keyboard hook receives, laid out as in WM_KEYDOWN: extended key, Alt held,
// key going up.
constexpr DWORD kExtendedBit = 1u << 24;
constexpr DWORD kAltBit = 1u << 29;
constexpr DWORD kReleaseBit = 1u << 31;
constexpr int kPageSelectorId = 104;
constexpr int kEditorFileCommand = 1124;  // the script editor's first file entry
constexpr int kEditorGotoCommand = 1047;
constexpr int kEditorFindCommand = 1048;
constexpr int kUrlPopupCommand = 1224;     // the URL list popup's first entry
constexpr int kUrlDeleteCommand = 1227;

// The high bytes (bits 24 to 31) of the presses the hook handles: no Alt, or Alt neither extended nor repeated.
bool HandledPress(DWORD flags) {
  // Bit 24 of the flags is 0x01 here, Alt is 0x20, and 0x40 means the key was already down. A held
  // Ctrl+N gives 0x40 and is handled; Alt with an arrow key gives 0x21, is not in the table, and
  // goes on to the program untouched.
  static constexpr BYTE kHandled[] = {0x00, 0x01, 0x08, 0x09, 0x20, 0x28, 0x40, 0x41, 0x48, 0x49};
  BYTE high = static_cast<BYTE>(flags >> 24);
  for (BYTE b : kHandled)
    if (b == high) return true;
  return false;
}

// Where a key is headed, worked out afresh for the event. With no text window behind the focus,
// record and window stay null, so code that uses them has to test first.
struct Target {
  HWND focus = nullptr;
  WindowInfo* record = nullptr;  // of the focused control, or of its parent
  HWND window = nullptr;
  // The null tests matter: a record without an input line has a null inputWnd, which would
  // otherwise equal a null focus.
  bool inInput() const { return record != nullptr && focus != nullptr && focus == record->inputWnd; }
  bool inList() const { return record != nullptr && focus != nullptr && focus == record->listWnd; }
};

Target FindTarget() {
  Target t;
  t.focus = GetFocus();
  // With no child window focused, the MDI client itself holds the focus; the status window then
  // stands in, so shortcuts still have a target.
  if (t.focus != nullptr && t.focus == gMdiClient) t.focus = gStatusWnd;
  t.record = FindWindowByHandle(t.focus);
  if (t.record == nullptr && t.focus != nullptr) t.record = FindWindowByHandle(GetParent(t.focus));
  if (t.record != nullptr) t.window = t.record->hwnd;
  return t;
}

bool EditorActive() { return gScriptEditorDlg != nullptr && GetActiveWindow() == gScriptEditorDlg; }

// The message carries the key code alone, not the state of Shift or Ctrl.
void PostKey(HWND window, UINT key) { PostMessage(window, WMU_INPUT_KEY, key, 0); }

// Shows, raises and focuses a text window (Alt and a digit, Ctrl+N).
void BringUp(WindowInfo* record) {
  HWND window = record->hwnd;
  if (IsMdiChild(window)) RestoreFromTray();
  // Shown without activation first; raising, activating and focusing follow as separate steps.
  if (IsIconic(window) || !IsWindowVisible(window)) ShowWindow(window, SW_SHOWNOACTIVATE);
  BringWindowToTop(window);
  if (IsMdiChild(window) && gMdiClient != nullptr) SendMessage(gMdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
  SetForegroundWindow(window);
  SetFocus(window);
  // The focus given to the window just above is a fallback that holds when it has neither an input
  // line nor a list.
  if (record->inputWnd != nullptr) SetFocus(record->inputWnd);
  else if (record->listWnd != nullptr) SetFocus(record->listWnd);
  InvalidateRect(window, nullptr, FALSE);
  UpdateWindow(window);
  if (gSwitchbarOn) PaintSwitchbar(record);
}

WindowInfo* NthWindow(int n) {
  // Counts from 1 in list order: for n = 3 the countdown passes 2 and 1, moves twice and stops on
  // the third window. A number past the end gives null.
  WindowInfo* record = gWindowList;
  while (record != nullptr && --n > 0) record = record->next;
  return record;
}

bool AltDigit(const Target& t, int digit) {
  if (EditorActive()) {
    // Digit 1 posts 1124 and digit 9 posts 1132, so the editor's file entries must keep
    // consecutive ids.
    PostMessage(gScriptEditorDlg, WM_COMMAND, static_cast<WPARAM>(kEditorFileCommand + digit - 1), 0);
    return true;
  }
  WindowInfo* record = NthWindow(digit);
  if (record == nullptr || record->hwnd == nullptr) return false;
  // The digit works as a toggle: pressed for the window that already has the focus and is visible,
  // it minimises it.
  if (record->hwnd == t.window && !IsIconic(record->hwnd) && IsWindowVisible(record->hwnd)) {
    ShowWindow(record->hwnd, SW_MINIMIZE);
    return true;
  }
  BringUp(record);
  return true;
}

bool AltPage(UINT key) {
  if (!EditorActive()) return false;
  // B is the letter left over for the variables page; WithAlt lets no other letters through to
  // here.
  int page = key == 'A' ? SEP_ALIASES : key == 'P' ? SEP_POPUPS : key == 'R' ? SEP_REMOTE : key == 'U' ? SEP_USERS : SEP_VARIABLES;
  if (gScriptEditorPage != page && GetDlgItem(gScriptEditorDlg, kPageSelectorId) != nullptr) SetDialogTab(gScriptEditorDlg, page);
  return true;
}

// 1 swallow, 0 pass on.
int WithAlt(const Target& t, UINT key) {
  // Handled ahead of the right Alt test below, so either Alt key submits the line. The key is
  // swallowed whatever SubmitInputLine returns.
  if (key == VK_RETURN) {
    if (!t.inInput()) return 0;
    if (SubmitInputLine(t.window, 3) == 1) PostKey(t.window, VK_RETURN);
    return 1;
  }
  // Right Alt types extra characters on many keyboard layouts, so its combinations must reach the
  // input line.
  if (gAltGrDown || gKeyRepeat) return 0;
  if (key == '0') {
    RestoreFromTray();
    return 1;
  }
  if (key >= '1' && key <= '9') return AltDigit(t, static_cast<int>(key - '0')) ? 1 : 0;
  if (key == 'A' || key == 'B' || key == 'P' || key == 'R' || key == 'U') return AltPage(key) ? 1 : 0;
  if (key == 'Z' && t.window != nullptr) {
    PostMessage(t.window, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 1;
  }
  return 0;
}

bool ShiftTab(const Target& t) {
  WindowInfo* r = t.record;
  if (r == nullptr) return false;
  // A channel claims the key even if it has no control to move to; a custom window does so just
  // when it has a list.
  if (r->type == WT_CHANNEL) {
    if (t.inList() && r->inputWnd != nullptr) SetFocus(r->inputWnd);
    else if (r->listWnd != nullptr) SetFocus(r->listWnd);
    return true;
  }
  if (r->type == WT_CUSTOM && r->listWnd != nullptr) {
    if (t.inList() && r->inputWnd != nullptr) SetFocus(r->inputWnd);
    else SetFocus(r->listWnd);
    return true;
  }
  return false;
}

void NextChannel(const Target& t) {
  WindowInfo* from = t.record;
  // Goes round the list once, wrapping at the end, and stops on coming back to the start. A lone
  // channel therefore finds nothing and beeps. The start must not be null, which the caller
  // checks.
  for (WindowInfo* r = from->next != nullptr ? from->next : gWindowList; r != from;
       r = r->next != nullptr ? r->next : gWindowList) {
    if (r->type != WT_CHANNEL || r->hwnd == nullptr) continue;
    if (IsIconic(r->hwnd) || !IsWindowVisible(r->hwnd)) ShowWindow(r->hwnd, SW_SHOWNORMAL);
    if (IsMdiChild(r->hwnd) && gMdiClient != nullptr)
      SendMessage(gMdiClient, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(r->hwnd), 0);
    SetFocus(r->hwnd);
    return;
  }
  MessageBeep(0);
}

int FunctionKey(const Target& t, UINT key, bool shift, bool ctrl) {
  const int n = static_cast<int>(key - VK_F1) + 1;
  char alias[16];
  // Shift wins over Ctrl when both are held: Shift+F5 looks up "sF5 ", Ctrl+F5 "cF5 ". The blank
  // is part of the text looked up.
  std::snprintf(alias, sizeof alias, shift ? "sF%d " : ctrl ? "cF%d " : "F%d ", n);
  char scratch[kEvaluateBufferSize];
  ScriptFile* file = nullptr;
  bool exists = t.window != nullptr && FindAlias(alias, scratch, &file) != nullptr;
  // An alias for F1 takes precedence over help. Without a target window no alias counts as
  // existing, so help still opens.
  if (key == VK_F1 && !ctrl && !exists) {
    if (shift) ShowHelp(0);
    else if (!gKeyRepeat) ShowHelp(gHelpContext);
    return 1;
  }
  if (!exists) return 0;
  PostKey(t.window, key);
  return 1;
}

bool InputLineFull(HWND edit) {
  LRESULT limit = SendMessage(edit, EM_GETLIMITTEXT, 0, 0);
  // A line break takes two characters. With a limit of 100, a length of 98 still has room, while
  // 99 + 2 = 101 does not.
  return limit > 0 && GetWindowTextLength(edit) + 2 > limit;
}

char CodeOfKey(UINT key) {
  switch (key) {
    case 'B': return kCodeBold;
    case 'K': return kCodeColour;
    case 'O': return kCodePlain;
    case 'R': return kCodeReverse;
    case 'U': return kCodeUnderline;
    default: return 0;
  }
}

// 1 swallow, 0 pass on.
int WithoutAlt(const Target& t, UINT key) {
  const bool ctrl = GetKeyState(VK_CONTROL) < 0, shift = GetKeyState(VK_SHIFT) < 0;
  const bool repeat = gKeyRepeat != 0;
  switch (key) {
    case VK_TAB:
      // An open tabbed dialog gets Ctrl+Tab first; if it declines, the key is treated as an
      // ordinary Tab.
      if (ctrl && StepActiveDialogTab(shift ? 1 : 0, repeat ? 1 : 0)) return 1;
      if (shift && ShiftTab(t)) return 1;
      if (!shift && t.inInput()) {
        PostKey(t.window, VK_TAB);
        return 1;
      }
      return 0;
    case VK_RETURN:
      if (t.inList()) {
        // Enter on a list entry acts as a double click. Repeats are swallowed without posting, so
        // holding the key acts once.
        if (!repeat)
          PostMessage(t.window, WM_COMMAND, MAKEWPARAM(IDC_LISTBOX, LBN_DBLCLK), reinterpret_cast<LPARAM>(t.focus));
        return 1;
      }
      if (!t.inInput()) return 0;
      if (!t.record->twoLineInput && InputLineFull(t.focus)) {
        // No room left for the line break that would send the line: send it from here.
        PostKey(t.window, VK_RETURN);
        return 1;
      }
      // Marks that the coming line break was typed with Enter, then lets the edit control receive
      // the key.
      gEnterPressed = 1;
      return 0;
    case VK_ESCAPE:
      if (t.window != nullptr && gEscMinimises) gEscPending = 1;
      return 0;
    case VK_SPACE:
      if (!t.inList()) return 0;
      if (!repeat) PostMessage(t.window, WM_PARENTNOTIFY, WM_RBUTTONDOWN, 0);
      return 1;
    case VK_HOME:
    case VK_END:
      if (!ctrl) return 0;
      [[fallthrough]];
    case VK_PRIOR:
    case VK_NEXT:
      if (t.window == nullptr || shift) return 0;
      PostKey(t.window, key);
      return 1;
    case VK_UP:
    case VK_DOWN:
      // In a two-line input the plain arrows move the caret between the lines, so the text window
      // gets them with Ctrl alone.
      if (!t.inInput() || (t.record->twoLineInput && !ctrl)) return 0;
      PostKey(t.window, key);
      return 1;
    case VK_INSERT:
    case VK_DELETE:
      if (t.window != nullptr && t.window == gUrlListWnd && t.inList()) {
        if (!repeat) {
          // Set before the command is posted, so that the kind is already in place when the
          // command is carried out.
          gPopupKind = PK_URL_LIST;
          PostMessage(gMainWnd, WM_COMMAND, key == VK_INSERT ? kUrlPopupCommand : kUrlDeleteCommand, 0);
        }
        return 1;
      }
      if (key == VK_INSERT && shift && t.inInput()) {
        if (!repeat) PostKey(t.window, VK_INSERT);
        return 1;
      }
      return 0;
    case 'F':
      if (!ctrl || repeat) return 0;
      if (EditorActive()) {
        PostMessage(gScriptEditorDlg, WM_COMMAND, kEditorFindCommand, 0);
        return 1;
      }
      if (t.window == nullptr || (t.window == gLinksWnd && gLinksAsList)) return 0;
      PostKey(t.window, 'F');
      return 1;
    case 'G':
      if (!ctrl || repeat || !EditorActive()) return 0;
      PostMessage(gScriptEditorDlg, WM_COMMAND, kEditorGotoCommand, 0);
      return 1;
    case 'N':
      if (!ctrl || t.record == nullptr) return 0;
      NextChannel(t);
      return 1;
    default:
      break;
  }
  if (char code = CodeOfKey(key); code != 0 && ctrl && !repeat) return InsertControlCode(code);
  // Must stand before the general function key case, which would look up an alias instead.
  if (key == VK_F3 && EditorActive()) {
    if (!repeat) FindInEditor(gScriptEditorDlg);
    return 1;
  }
  if (key >= VK_F1 && key <= VK_F12) return FunctionKey(t, key, shift, ctrl);
  return 0;
}

}  // namespace

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  // The other hooks are called first, so they see keys that are swallowed here too.
  const LRESULT next = CallNextHookEx(gKeyboardHook, code, wParam, lParam);
  // A negative code must be passed on untouched. While a window has captured the mouse, shortcuts
  // are off as well.
  if (code < 0 || GetCapture() != nullptr) return next;
  const UINT key = static_cast<UINT>(wParam);
  const DWORD flags = static_cast<DWORD>(lParam);
  if (flags & kReleaseBit) {
    if (key == VK_MENU && (flags & kExtendedBit)) gAltGrDown = 0;
    if (gEscPending) {
      // Looked up again because the focus may have moved since Esc went down.
      Target t = FindTarget();
      if (t.window != nullptr) PostKey(t.window, key);
    }
    gKeyRepeat = 0;
    gLastKeyDown = 0;
    gEscPending = 0;
    return next;
  }
  if (key == VK_MENU && (flags & kExtendedBit)) {
    gAltGrDown = 1;
    return next;
  }
  if (!HandledPress(flags)) {
    // Forgetting the last key makes the next handled press count as a fresh one.
    gKeyRepeat = 0;
    gLastKeyDown = 0;
    gEscPending = 0;
    return next;
  }
  gKeyRepeat = key == gLastKeyDown ? 1 : 0;
  gLastKeyDown = key;
  gEscPending = 0;
  const bool ctrl = GetKeyState(VK_CONTROL) < 0;
  // Digits, the comma and Ctrl+K go on with a colour code and leave the popup open; other keys
  // close it. Esc is used up by the closing, so it does not also minimise the window.
  if (gColourPopup != nullptr && !(key >= '0' && key <= '9') && !(key == 'K' && ctrl) && key != VK_OEM_COMMA) {
    CloseColourPopup();
    if (key == VK_ESCAPE) return 1;
  }
  Target t = FindTarget();
  int swallow = (flags & kAltBit) ? WithAlt(t, key) : WithoutAlt(t, key);
  return swallow ? 1 : next;
}

// The general small dialogs: online timer, input prompt, confirmation, desktop windows, number prompts,
// the initialization warning and the connection-problem help offer.
#include "ui/prompts.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "core/config.h"
#include "core/core.h"
#include "core/input.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/tick.h"
#include "core/util.h"
#include "core/window.h"
#include "core/winsettings.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "resources/dialogs.h"
#include "ui/ui.h"

// Runs small dialogs that trade values with their callers through globals and the dialog's end
// code. The input prompt reads `gInputPrompt` and `gInputKind` while opening, so both must be set
// before, and leaves its text in `gInputReply`. The online timer dialog works on the live timer
// globals and keeps a copy to put back on Cancel. Plain OK and Cancel prompts share
// `AnswerOkCancel`, which closes them through a function passed in. `ShowConnectProblemHelp` opens
// its own dialog and remembers the user's wish not to see it again.
const char* gInputPrompt = nullptr;
int gInputKind = INPUT_TEXT;
std::string gInputReply;
// Holds the window only while the online timer dialog is open; null otherwise.
HWND gOnlineTimerDlg = nullptr;
// Raised when an input prompt opens and lowered in EndInputPrompt, so each opening has to end
// through that function once.
int gCodeEditDialogs = 0;

namespace {

constexpr int kLastResetMax = 60;
// Shown in place of an empty last-reset date; CloseOnlineTimer compares against it so that the
// placeholder is not stored as a date.
constexpr const char* kNoDate = "[no date]";
constexpr UINT kShownMessage = WM_USER + 0x231;  // posted at opening: runs once the dialog shows

int Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }
void Check(HWND dialog, int id, int on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

void SetHelpOnActivate(WPARAM wParam, int context) {
  if (LOWORD(wParam) != WA_INACTIVE) gHelpContext = context;
}

// Gives EndDialog the signature that AnswerOkCancel expects for `end`.
void EndPlainDialog(HWND dialog, int ok) { EndDialog(dialog, ok); }

// The rest of an OK and Cancel prompt once it is open: the help context on activation (none for 0), OK
// ends it through `end` with 1, Cancel and the close box with 0.
INT_PTR AnswerOkCancel(HWND dialog, UINT message, WPARAM wParam, int helpContext, void (*end)(HWND, int)) {
  switch (message) {
    case WM_ACTIVATE:
      if (helpContext > 0) SetHelpOnActivate(wParam, helpContext);
      return FALSE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) end(dialog, 1);
      if (LOWORD(wParam) == IDCANCEL) end(dialog, 0);
      // Other commands, such as an edit box's change notices, also count as handled.
      return TRUE;
    case WM_CLOSE: end(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

// ---- Online timer ----
struct OnlineTimerCopy {
  long long mark = 0;
  int on = 0;
  int resetOnConnect = 0;
  int hours = 0;
  int minutes = 0;
  int seconds = 0;
};
// The timer's state as the dialog found it, for Cancel to restore.
OnlineTimerCopy gOnlineCopy;

void ShowOnlineTime(HWND dialog, int hours, int minutes, int seconds) {
  char text[32];
  // Two digits are a minimum, not a limit: 7, 5, 9 gives 07:05:09, and 123 hours still show in
  // full.
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hours, minutes, seconds);
  SetDlgItemText(dialog, IDC_ONLINE_TIME, text);
}

void InitOnlineTimer(HWND dialog) {
  PlaceDialog(dialog, gDialogPlacement == 1 ? 19 : 3);
  // Cleared after use, so a placement request counts for one opening only.
  gDialogPlacement = 0;
  gOnlineTimerDlg = dialog;
  // The values are matched to the fields by position, so their order must follow the struct.
  gOnlineCopy = {gOnlineTimeMark, gOnlineTimerOn, gOnlineTimerResetOnConnect, gOnlineHours, gOnlineMinutes, gOnlineSeconds};
  Check(dialog, IDC_ONLINE_ON, gOnlineTimerOn);
  CheckRadioButton(dialog, IDC_ONLINE_RESET_ON_CONNECT, IDC_ONLINE_KEEP,
                   gOnlineTimerResetOnConnect ? IDC_ONLINE_RESET_ON_CONNECT : IDC_ONLINE_KEEP);
  ShowOnlineTime(dialog, gOnlineHours, gOnlineMinutes, gOnlineSeconds);
  SetDlgItemText(dialog, IDC_ONLINE_LAST_RESET, gOnlineLastReset.empty() ? kNoDate : gOnlineLastReset.c_str());
}

// Zeroes the live timer at once, but puts the new reset date only in the dialog. gOnlineLastReset
// changes on OK, so Cancel has no date to restore.
void ResetOnlineTimer(HWND dialog) {
  gOnlineHours = gOnlineMinutes = gOnlineSeconds = 0;
  const long long now = static_cast<long long>(std::time(nullptr));
  gOnlineTimeMark = now;
  ShowOnlineTime(dialog, 0, 0, 0);
  std::string date;
  if (const char* text = FormatCTime(now)) {
    date = text;
    // The ctime format ends in a newline, which the label should not receive.
    if (std::size_t end = date.find('\n'); end != std::string::npos) date.resize(end);
  }
  SetDlgItemText(dialog, IDC_ONLINE_LAST_RESET, date.c_str());
  SetStatusCaption(1);
}

void CloseOnlineTimer(HWND dialog, int ok) {
  if (ok) {
    // The times need no copying here, because the reset button has already written them to the
    // globals.
    gOnlineTimerOn = Checked(dialog, IDC_ONLINE_ON);
    gOnlineTimerResetOnConnect = Checked(dialog, IDC_ONLINE_RESET_ON_CONNECT);
    char date[kLastResetMax + 1] = {};
    GetDlgItemText(dialog, IDC_ONLINE_LAST_RESET, date, sizeof date);
    gOnlineLastReset = std::strcmp(date, kNoDate) == 0 ? "" : date;
    SaveTextAndFiles();
    SaveOptions();
  } else {
    // The check box and the reset button write to the live globals, so the mark and the counted
    // time have to come back together with the switches.
    gOnlineTimeMark = gOnlineCopy.mark;
    gOnlineTimerOn = gOnlineCopy.on;
    gOnlineTimerResetOnConnect = gOnlineCopy.resetOnConnect;
    gOnlineHours = gOnlineCopy.hours;
    gOnlineMinutes = gOnlineCopy.minutes;
    gOnlineSeconds = gOnlineCopy.seconds;
  }
  SetStatusCaption(1);
  gOnlineTimerDlg = nullptr;
  EndDialog(dialog, 0);
}

// ---- Input prompt ----
// The height the label needs for the whole prompt: its lines as the label breaks them at its width, each
// a whole line of the label's font, descent included.
int PromptHeight(HWND label, const char* prompt, int width) {
  HDC dc = GetDC(label);
  HFONT font = reinterpret_cast<HFONT>(SendMessage(label, WM_GETFONT, 0, 0));
  // A null font means the control uses the system font, which a fresh DC already has selected.
  HFONT old = font != nullptr ? SelectObject(dc, font) : nullptr;
  TEXTMETRIC metrics{};
  GetTextMetrics(dc, &metrics);
  RECT text{0, 0, width, 0};
  // DT_CALCRECT only measures: nothing is drawn, and text.bottom receives the height at the given
  // width. DT_NOPREFIX counts an ampersand as ordinary text.
  DrawText(dc, prompt, -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(label, dc);
  const int lineHeight = std::max(1, static_cast<int>(metrics.tmHeight));
  // Rounds up to whole lines: with a line height of 16, a measured 40 gives (40 + 15) / 16 = 3
  // lines, and an external leading of 2 makes the result 48 + 4 = 52. An empty prompt still gets
  // one line.
  const int lines = std::max(1, static_cast<int>(text.bottom - text.top + lineHeight - 1) / lineHeight);
  return lines * lineHeight + (lines - 1) * static_cast<int>(metrics.tmExternalLeading);
}

// Stacks the label, the box and the buttons downwards and then fits the window around them.
// `bottom` carries the lower edge of the last placed control in client coordinates, so the steps
// depend on their order.
void LayoutInputPrompt(HWND dialog) {
  // Every box and label starts hidden; the kind shows its own.
  for (int id = IDC_INPUT_BOX; id <= IDC_INPUT_LABEL_CENTRED; ++id) ShowWindow(GetDlgItem(dialog, id), SW_HIDE);
  const int labelId = gInputKind == INPUT_YES_NO ? IDC_INPUT_LABEL_CENTRED : IDC_INPUT_LABEL;
  HWND label = GetDlgItem(dialog, labelId);
  EnableWindow(label, TRUE);
  ShowWindow(label, SW_SHOW);
  RECT labelRect{};
  GetWindowRect(label, &labelRect);
  // GetWindowRect answers in screen coordinates, while SetWindowPos places a child relative to its
  // parent's client area.
  POINT labelAt{labelRect.left, labelRect.top};
  ScreenToClient(dialog, &labelAt);
  int bottom = labelAt.y + (labelRect.bottom - labelRect.top);
  // Without a prompt the label keeps its present text and height.
  if (gInputPrompt != nullptr) {
    const int height = PromptHeight(label, gInputPrompt, labelRect.right - labelRect.left);
    SetWindowPos(label, nullptr, 0, 0, labelRect.right - labelRect.left, height, SWP_NOMOVE | SWP_NOZORDER);
    SetWindowText(label, gInputPrompt);
    bottom = labelAt.y + height;
  }
  if (gInputKind == INPUT_YES_NO) {
    // Only the captions change; the buttons still end the dialog with 1 for Yes and 0 for No.
    SetDlgItemText(dialog, IDOK, "&Yes");
    SetDlgItemText(dialog, IDCANCEL, "&No");
    ShowWindow(GetDlgItem(dialog, IDC_INPUT_BOX), SW_HIDE);
  } else {
    HWND box = GetDlgItem(dialog, gInputKind == INPUT_HIDDEN ? IDC_INPUT_HIDDEN : IDC_INPUT_BOX);
    RECT boxRect{};
    GetWindowRect(box, &boxRect);
    SetWindowPos(box, nullptr, labelAt.x, bottom + 4, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    EnableWindow(box, TRUE);
    ShowWindow(box, SW_SHOW);
    SetFocus(box);
    // With the label ending at 42, the box starts at 46; if it is 20 high, bottom becomes 66 and
    // the buttons go to 74.
    bottom += 4 + (boxRect.bottom - boxRect.top);
  }
  int buttonsBottom = bottom;
  for (int id : {IDOK, IDCANCEL}) {
    HWND button = GetDlgItem(dialog, id);
    RECT rect{};
    GetWindowRect(button, &rect);
    POINT at{rect.left, rect.top};
    ScreenToClient(dialog, &at);
    // `bottom` stays unchanged in this loop, which keeps both buttons on one row; each keeps its
    // own horizontal place.
    SetWindowPos(button, nullptr, at.x, bottom + 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    buttonsBottom = bottom + 8 + (rect.bottom - rect.top);
  }
  RECT window{};
  GetWindowRect(dialog, &window);
  // The height set here is that of the whole window, so the caption and the upper and lower frame
  // are added to the client height.
  SetWindowPos(dialog, nullptr, 0, 0, window.right - window.left,
               buttonsBottom + 8 + GetSystemMetrics(SM_CYCAPTION) + 2 * GetSystemMetrics(SM_CYDLGFRAME),
               SWP_NOMOVE | SWP_NOZORDER);
}

void EndInputPrompt(HWND dialog, int ok) {
  if (ok) {
    // LayoutInputPrompt showed only the box for the current kind, so visibility tells which one
    // holds the reply. Text beyond kInputReplyMax is cut off.
    const int id = IsWindowVisible(GetDlgItem(dialog, IDC_INPUT_BOX)) ? IDC_INPUT_BOX : IDC_INPUT_HIDDEN;
    char reply[kInputReplyMax + 1] = {};
    GetDlgItemText(dialog, id, reply, sizeof reply);
    gInputReply = reply;
  } else {
    // Keeps the reply of an earlier prompt from being taken for this one.
    gInputReply.clear();
  }
  --gCodeEditDialogs;
  EndDialog(dialog, ok);
}

// ---- Desktop windows ----
int* const kDesktopFlags[] = {&gStatusInMdi, &gQueryInMdi,   &gChatInMdi,         &gChannelInMdi,
                              &gDccInMdi,    &gFserveInMdi,  &gFingerInMdi,       &gLinksInMdi,
                              &gChannelsListInMdi, &gUrlListInMdi, &gNotifyInMdi};

void ApplyDesktopWindows(HWND dialog) {
  // The check boxes mean "on the desktop", the flags "inside the main window", hence the
  // inversion. The ids must be consecutive and in the order of kDesktopFlags.
  for (int i = 0; i <= IDC_DESKTOP_LAST - IDC_DESKTOP_FIRST; ++i) *kDesktopFlags[i] = Checked(dialog, IDC_DESKTOP_FIRST + i) ? 0 : 1;
  // Windows that stay open move at once; the others take their place when opened again.
  const struct {
    HWND window;
    int flag;
  } moving[] = {{gStatusWnd, gStatusInMdi},       {gFingerWnd, gFingerInMdi},   {gLinksWnd, gLinksInMdi},
                {gChannelsListWnd, gChannelsListInMdi}, {gUrlListWnd, gUrlListInMdi}, {gNotifyWnd, gNotifyInMdi}};
  // The table was filled after the loop above, so it holds the new flags. Each open window is
  // passed on, whether or not its flag changed.
  for (const auto& item : moving) {
    if (item.window != nullptr) ToggleDesktopWindow(item.window, item.flag);
  }
}

// ---- Number prompts ----
// OK ends with the typed number (1 for none below 1), Cancel with 0.
void EndNumberPrompt(HWND dialog, int ok) {
  if (!ok) {
    EndDialog(dialog, 0);
    return;
  }
  char text[32] = {};
  GetDlgItemText(dialog, IDC_NUMBER_BOX, text, sizeof text);
  const long value = std::strtol(text, nullptr, 10);
  // strtol gives 0 for text without a leading number, so "abc" and "-5" both end with 1, and "12x"
  // with 12. Keeping the result at 1 or more sets OK apart from Cancel's 0.
  EndDialog(dialog, value <= 0 ? 1 : value);
}

INT_PTR NumberPromptProc(HWND dialog, UINT message, WPARAM wParam) {
  if (message == WM_INITDIALOG) {
    PlaceDialog(dialog, 30);
    return TRUE;
  }
  // The help context 0 leaves gHelpContext as it was.
  return AnswerOkCancel(dialog, message, wParam, 0, EndNumberPrompt);
}

// ---- Connection-problem help ----
int gConnectHelpOpen = 0;
// ShowConnectProblemHelp sets the text and the topic before opening the dialog, which reads them
// from here.
const char* gConnectHelpText = "";
int gConnectHelpTopic = 0;

// Maps a problem to its bit in gConnectHelpOff. Kinds that share a bit are silenced together, and
// 0 marks a kind with no help.
int ConnectProblemBit(int kind) {
  switch (kind) {
    case 1:
    case 2: return 1;
    case 3:
    case 4: return 2;
    case 5: return 4;
    default: return 0;
  }
}

}  // namespace

INT_PTR OnlineTimerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: InitOnlineTimer(dialog); return TRUE;
    case WM_ACTIVATE: SetHelpOnActivate(wParam, 22); return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_ONLINE_ON:
          gOnlineTimerOn = Checked(dialog, IDC_ONLINE_ON);
          // Switching on starts from the present moment. The change is live before OK, and Cancel
          // undoes it from gOnlineCopy.
          if (gOnlineTimerOn) gOnlineTimeMark = static_cast<long long>(std::time(nullptr));
          SetStatusCaption(1);
          return TRUE;
        case IDC_ONLINE_RESET: ResetOnlineTimer(dialog); return TRUE;
        case IDOK: CloseOnlineTimer(dialog, 1); return TRUE;
        case IDCANCEL: CloseOnlineTimer(dialog, 0); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: CloseOnlineTimer(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

INT_PTR InputDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    ++gCodeEditDialogs;
    PlaceDialog(dialog, 4);
    LayoutInputPrompt(dialog);
    // FALSE keeps the focus LayoutInputPrompt gave to the box; TRUE would let the dialog manager
    // set its own default.
    return FALSE;
  }
  return AnswerOkCancel(dialog, message, wParam, 1, EndInputPrompt);
}

INT_PTR ConfirmDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    // The question depends on which window is open, with the options dialog tested first. If
    // neither case fits, the text from the dialog resource stays.
    if (gOptionsDlg != nullptr) {
      SetDlgItemText(dialog, IDC_CONFIRM_QUESTION, "Delete log file(s)?");
      PlaceDialog(dialog, 30);
    } else if (gUrlListWnd != nullptr && GetActiveWindow() == gUrlListWnd) {
      SetDlgItemText(dialog, IDC_CONFIRM_QUESTION, "Delete selected URLs?");
      PlaceDialog(dialog, 4);
    }
    return TRUE;
  }
  return AnswerOkCancel(dialog, message, wParam, 1, EndPlainDialog);
}

INT_PTR DesktopWindowsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      PlaceDialog(dialog, 24);
      for (int i = 0; i <= IDC_DESKTOP_LAST - IDC_DESKTOP_FIRST; ++i) Check(dialog, IDC_DESKTOP_FIRST + i, *kDesktopFlags[i] == 0);
      return TRUE;
    case WM_ACTIVATE: SetHelpOnActivate(wParam, 6); return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          // The boxes have to be read before the dialog ends.
          ApplyDesktopWindows(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case IDC_DIALOG_HELP: ShowHelp(6); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

INT_PTR GotoLineDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) { return NumberPromptProc(dialog, message, wParam); }
INT_PTR UserLevelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) { return NumberPromptProc(dialog, message, wParam); }

INT_PTR InitWarningDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) {
    PlaceDialog(dialog, 30);
    return TRUE;
  }
  return AnswerOkCancel(dialog, message, wParam, 0, EndPlainDialog);
}

INT_PTR ConnectProblemDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      PlaceDialog(dialog, 30);
      SetDlgItemText(dialog, IDC_CONNECT_HELP_TEXT, gConnectHelpText);
      Check(dialog, IDC_CONNECT_HELP_NEVER, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        ShowHelp(gConnectHelpTopic);
        // The end code carries the "never" box and not the button pressed. EndDialog only marks
        // the dialog for closing, so the lines after it still run.
        EndDialog(dialog, Checked(dialog, IDC_CONNECT_HELP_NEVER));
        gSetupPage = gConnectHelpTopic == 50 ? 1 : 0;
        // Posted and not sent, so the setup command is not carried out inside this procedure.
        PostMessage(gMainWnd, WM_COMMAND, IDM_SETUP, 0);
      } else if (LOWORD(wParam) == IDCANCEL) {
        EndDialog(dialog, Checked(dialog, IDC_CONNECT_HELP_NEVER));
      }
      return TRUE;
    case WM_CLOSE: EndDialog(dialog, Checked(dialog, IDC_CONNECT_HELP_NEVER)); return TRUE;
    default: return FALSE;
  }
}

// Returns 1 if the help was offered and 0 if it was held back, whatever the user then chose.
int ShowConnectProblemHelp(int kind) {
  static const char* const kMessages[] = {"'Unable to get local host'", "'Unable to resolve local host'",
                                          "'Unable to resolve IRC server'", "'Unable to connect to IRC server'",
                                          "'Closing Link: etc.'"};
  const int bit = ConnectProblemBit(kind);
  // Modal dialogs keep dispatching messages, so another problem could arrive while one is shown;
  // the open flag turns it away. A nonzero bit also proves that kind is 1 to 5, which the index
  // below relies on.
  if (gConnectHelpOpen || bit == 0 || (gConnectHelpOff & bit) != 0) return 0;
  gConnectHelpText = kMessages[kind - 1];
  gConnectHelpTopic = kind <= 2 ? 50 : 88;
  gConnectAttempt = 0;
  gConnectHelpOpen = 1;
  MessageBeep(0);
  // 1 means the "never" box was ticked, by whichever way the dialog was closed.
  if (RunModalDialog(gMainWnd, IDD_CONNECT_HELP, ConnectProblemDlgProc) == 1) {
    // Adds to the bits already set: with 1 stored, kind 3 adds 2 and "3" is written. Kinds 1 to 4
    // are then quiet, while kind 5 still shows.
    gConnectHelpOff |= bit;
    WriteSetting("wizard", "warning", std::to_string(gConnectHelpOff).c_str(), nullptr);
  }
  gConnectHelpOpen = 0;
  return 1;
}

// The general small dialogs: online timer, the input prompt, confirmation, desktop windows, the number
// prompts, the initialization warning and the help offer after a connection problem.
#pragma once

#include <string>

#include "platform/window.h"

constexpr int IDD_CONFIRM = 57;
constexpr int IDD_GOTO_LINE = 69;
constexpr int IDD_USER_LEVEL = 71;
constexpr int IDD_INIT_WARNING = 85;
constexpr int IDD_CONNECT_HELP = 86;

constexpr int kInputReplyMax = 256;

// The input prompt's request and reply: the caller sets them and runs IDD_INPUT with InputDlgProc.
enum InputPromptKind : int { INPUT_TEXT = 0, INPUT_HIDDEN = 1, INPUT_YES_NO = 2 };
extern const char* gInputPrompt;  // owned by the caller while the dialog runs; null: no prompt
extern int gInputKind;
extern std::string gInputReply;

enum PromptControl : int {
  IDC_ONLINE_ON = 220,
  IDC_ONLINE_RESET_ON_CONNECT = 221,
  IDC_ONLINE_KEEP = 222,
  IDC_ONLINE_RESET = 223,
  IDC_ONLINE_LAST_RESET = 224,
  IDC_ONLINE_TIME = 225,
  IDC_INPUT_BOX = 180,
  IDC_INPUT_LABEL = 181,
  IDC_INPUT_HIDDEN = 182,
  IDC_INPUT_LABEL_CENTRED = 183,
  IDC_NUMBER_BOX = 180,
  IDC_CONFIRM_QUESTION = 196,
  IDC_DESKTOP_FIRST = 130,  // 130 status ... 140 notify list
  IDC_DESKTOP_LAST = 140,
  IDC_CONNECT_HELP_TEXT = 130,
  IDC_CONNECT_HELP_NEVER = 132,
};

INT_PTR InputDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ConfirmDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR GotoLineDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR UserLevelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR InitWarningDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ConnectProblemDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

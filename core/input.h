// What the user does in the text windows: the input line, the keyboard hook, Tab completion, mouse
// actions, the text selection and dropped files.
#pragma once

#include "core/linelist.h"
#include "platform/window.h"

#include <ctime>
#include <string>

struct WindowInfo;

// ---- Input line ----
constexpr int kInputTaken = 649;       // characters taken from an input line per submission
constexpr int kInputReadMax = 698;     // characters read for history browsing and completion
constexpr int kInputHistoryMax = 30;   // lines kept per window
extern char* gSubmittedLine;    // the line now being run from an input line, null otherwise
extern char* gLastInputLine;    // the last submitted line, for "/!"; null at first
extern int gEnterPressed;       // the hook saw Enter go down in an input line
extern std::time_t gLastInputTime;  // when the last line was submitted

// Ctrl+B, K, O, R, U: inserts the code into the focused edit control; 1 handled (the hook swallows the key).
int InsertControlCode(char code);
// Modes: 0 the text changed and holds a line break, 1 Enter as WMU_INPUT_KEY, 3 Alt+Enter from the hook.
// 0 nothing done or refused, 1 done, 2 a line break was added to a two-line box.
int SubmitInputLine(HWND window, int mode);
// Adds text as the newest history line (an equal line moves there); the history's head.
Linklist AddInputHistory(HWND window, const char* text);
void SaveTypedInput(HWND window);
void RecallOlderInput(HWND window);
void RecallNewerInput(HWND window);

// ---- Keyboard hook ----
extern int gHelpContext;  // help context of the F1 key, 0 the contents
LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);

// ---- Tab completion ----
constexpr int kMsgNicksMax = 5;
constexpr int kTabPrefixMax = 90;
extern Linklist gMsgNicks;  // the last nicks that sent private messages, newest at the tail; value 1 offered last
extern int gTabCycling;
extern int gTabLastIndex;  // nick-list index of the last completion, -1 at start
void RememberMsgNick(const char* nick);
void TabComplete(HWND window);
void CycleMsgNick(HWND window);
int IsMsgNickLine(const char* text);
void ResetTabCompletion();

// ---- Mouse actions ----
enum MenuMouseEvent : int {
  MME_DCLICK = 1,
  MME_SCLICK = 3,
  MME_MOUSE = 4,
  MME_DROP = 5,
  MME_UCLICK = 6,
};
extern int gMouseX;     // client coordinates while a picture window's event runs; -1 outside
extern int gMouseY;
extern int gMouseKeys;  // 1 left button, 2 Ctrl, 4 Shift
int FireMenuMouseEvent(WindowInfo* record, int event, int index);
int OnTextDoubleClick(HWND window);  // 0: the window beeps
int OnListDoubleClick(HWND window);
int ShowWindowPopup(HWND window, LPARAM point);  // 0: default processing goes on
void OnTextButtonDown(HWND window, LPARAM point, WPARAM keys);
void OnTextButtonUp(HWND window, LPARAM point, WPARAM keys);
void OnTextMouseMove(HWND window, LPARAM point, WPARAM keys);

// ---- Text selection ----
extern HWND gSelectionWnd;      // the text window in which the left button went down, null when none
extern HWND gSelectionCapture;  // holds the mouse capture while a selection is shown
void PrepareSelection(WindowInfo* record, LPARAM point);  // the press
void DragSelection(WindowInfo* record, LPARAM point);     // a move with the left button down
void ExtendSelection(HWND window, POINT point);
void CopySelection(HWND window);
void EndSelection(HWND window);
// Draws the selected characters over the rows just painted; called from the window's WM_PAINT.
void PaintSelection(WindowInfo* record, HDC dc, const RECT& area);

// ---- Dropped files ----
constexpr int kDropPathMax = 699;
extern Linklist gDropRules;       // "mask:command" for drops without Shift
extern Linklist gShiftDropRules;  // with Shift held
void LoadDragDropLists();
void SaveDragDropLists();
int MatchDropRule(const char* fileName, std::string* command, int shift);
void OnDropFiles(HWND window, WPARAM drop);

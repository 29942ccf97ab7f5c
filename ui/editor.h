// The script editor's shared services: the dialog (ui/editor.cpp), its pages (ui/editor_pages.cpp), find
// and replace (ui/findreplace.cpp) and the order dialog (ui/order.cpp).
#pragma once

#include "platform/window.h"

struct ScriptFile;

constexpr int IDD_FIND = 65;
constexpr int IDD_ORDER = 75;
constexpr int IDD_REPLACE_PROMPT = 78;

// Controls of the editor dialog.
constexpr int IDC_EDITOR_TEXT = 600;
constexpr int IDC_EDITOR_FILENAME = 601;
constexpr int IDC_EDITOR_STATUS = 602;
constexpr int IDC_EDITOR_EDITING = 603;
constexpr int IDC_EDITOR_GOTO = 604;
constexpr int IDC_EDITOR_FIND = 605;
constexpr int IDC_EDITOR_BRACES = 606;
constexpr int IDC_EDITOR_HELP = 701;
constexpr int IDC_EDITOR_TABS = 104;
constexpr int IDC_EDITOR_FIRST_TAB = 105;
constexpr int IDC_EDITOR_FRAME = 118;
constexpr int IDM_EDITOR_LINE_CHECK = 1223;

// Command ids the pages share.
constexpr int IDM_EDITOR_CUT = 1044;
constexpr int IDM_EDITOR_COPY = 1045;
constexpr int IDM_EDITOR_PASTE = 1046;
constexpr int IDM_EDITOR_GOTO = 1047;
constexpr int IDM_EDITOR_FIND = 1048;
constexpr int IDM_EDITOR_REPEAT_FIND = 1049;
constexpr int IDM_EDITOR_HELP_FIRST = 1104;
constexpr int IDM_EDITOR_HELP_LAST = 1123;
constexpr int IDM_EDITOR_VIEW_FIRST = 1124;
constexpr int IDM_EDITOR_VIEW_LAST = 1222;
constexpr int IDM_EDITOR_JUMP_FIRST = 1224;

constexpr int kEditorLineMax = 650;  // characters of one line read back from the control

extern int gOrderRemote;
// Runs the editor's own dialogs (find, replace prompt, order, number prompts); RunModalDialog unless a
// test replaces it.
extern int (*gRunEditorDialog)(HWND parent, int resource, DLGPROC procedure);

void UpdateEditorStatus(HWND dialog);
void ScrollEditorTo(HWND dialog, int firstLine, int caret);
HFONT SetEditorFont(HWND dialog, const char* key, HFONT oldFont, int ask);
void GotoEditorLine(HWND dialog, ScriptFile* file);
void ShowEditorHelp(int index);
int LayoutEditorDialog(HWND dialog, const char* key, int restore);
void SwitchEditorPage(HWND dialog, int page);
int EditorPageHelpContext(int page);
// Fills the shared tab table with the five tabs (first ids -1: the pages share the edit control); with
// init also the selector, the current page selected there (one that cannot be becomes SEP_ALIASES).
void BuildScriptEditorTabs(HWND dialog, int init);
// With [editor] rtf "on", puts the rich edit control (30000 characters) in place of the plain one; 1 when
// it is in use.
int CreateRichEditor(HWND dialog);
// The rich edit control's right-click menu: undo, cut, copy, paste, delete and select all.
void ShowEditorContextMenu(HWND dialog);

// Pages.
void FillEditorPage(HWND dialog, int page);
void ReadEditorPage(HWND dialog, int page);
void BuildEditorPageMenu(HWND dialog, int page);
void UpdateEditorViewMenu(HWND dialog, int page);
void RebuildEditorFourthMenu(HWND dialog, int page);
void HandleEditorPageCommand(HWND dialog, int page, int id, HFONT* font);
ScriptFile* GetEditedPopupFile();
void ReloadEditedPopupFiles();  // every modified popup file read again from disk
ScriptFile* EditorShownFile(int page);
void SortVariablesPage(HWND dialog);
// Loads a new empty script named after the shown file (store set: the page is stored first) or, without
// store, after the first loaded remote file, and shows it.
void NewRemoteScript(HWND dialog, int page, int store);

// Find and replace.
INT_PTR FindTextDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ReplacePromptDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FindInEditor(HWND editor);
void ResetEditorFind();  // test hook: the start state of the search texts

// Order dialog.
INT_PTR OrderDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void FillOrderList(HWND dialog);
void ApplyOrder(HWND dialog);

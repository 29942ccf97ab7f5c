// Find and replace in the script editor's edit control, with the find dialog and the replace prompt.
#include "ui/editor.h"

#include <cctype>
#include <cstdio>
#include <string>

#include "core/util.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "ui/ui.h"

namespace {

constexpr int kFindTextMax = 90;  // characters typed into either box
constexpr int IDC_FIND_TEXT = 130;
constexpr int IDC_FIND_REPLACE = 131;
constexpr int IDC_FIND_PROMPT = 132;
constexpr int IDC_FIND_NEXT = 133;
constexpr int IDC_FIND_REPLACE_ALL = 134;
constexpr int IDC_REPLACE_QUESTION = 196;
constexpr int kFindRow = 4;  // a match shows on the fifth visible row

std::string gFindText;
std::string gReplaceText;
// 0 replaces without asking, 1 asks at each match. The prompt's "All" button sets it to 0 for the
// rest of one run.
int gFindPrompt = -1;  // -1: nothing set up yet
// 0 stops at the first match; 1 goes on replacing towards the end of the text.
int gReplaceMode = 0;

void LowerCase(std::string& text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
}

std::string ReadLine(HWND edit, int index) {
  char buffer[kEditorLineMax + 2] = {};
  *reinterpret_cast<WORD*>(buffer) = kEditorLineMax;
  // EM_GETLINE takes the buffer's capacity from its first WORD and adds no terminator, so the
  // string is built from the returned count, held between 0 and kEditorLineMax.
  const int length = static_cast<int>(SendMessage(edit, EM_GETLINE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(buffer)));
  return std::string(buffer, static_cast<size_t>(length < 0 ? 0 : length > kEditorLineMax ? kEditorLineMax : length));
}

// Selects the next match from the end of the selection on; false when none follows.
bool FindNextMatch(HWND editor, HWND edit) {
  DWORD start = 0, end = 0;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  const int count = static_cast<int>(SendMessage(edit, EM_GETLINECOUNT, 0, 0));
  int line = static_cast<int>(SendMessage(edit, EM_LINEFROMCHAR, end, 0));
  // Only the first line searched can start in the middle: a selection ending at 120 on a line that
  // begins at 100 gives column 20, and later lines start from 0.
  int column = static_cast<int>(end) - static_cast<int>(SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
  for (; line < count; ++line, column = 0) {
    std::string text = ReadLine(edit, line);
    if (static_cast<int>(text.size()) <= column) continue;
    // Lowering the copy keeps its length, so a position found in it fits the real text. gFindText
    // must already be in lower case, which FindInEditor sees to.
    LowerCase(text);
    const size_t at = text.find(gFindText, static_cast<size_t>(column));
    if (at == std::string::npos) continue;
    const int first = static_cast<int>(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    SendMessage(edit, EM_LINESCROLL, 0, line - kFindRow - first);
    const int from = static_cast<int>(SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0)) + static_cast<int>(at);
    // The match stays selected so that EM_REPLACESEL replaces just that text and a further search
    // goes on from its end.
    SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(from), from + static_cast<int>(gFindText.size()));
    SendMessage(edit, EM_SCROLLCARET, 0, 0);
    return true;
  }
  (void)editor;
  return false;
}

void PlaceCaretAfterSelection(HWND edit) {
  DWORD end = 0;
  SendMessage(edit, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
  SendMessage(edit, EM_SETSEL, end, end);
}

void ReadFindDialog(HWND dialog) {
  char text[kFindTextMax + 10] = {};
  GetDlgItemText(dialog, IDC_FIND_TEXT, text, kFindTextMax + 1);
  gFindText = text;
  GetDlgItemText(dialog, IDC_FIND_REPLACE, text, kFindTextMax + 1);
  gReplaceText = text;
  gFindPrompt = IsDlgButtonChecked(dialog, IDC_FIND_PROMPT) == BST_CHECKED ? 1 : 0;
}

// An empty search text beeps and leaves the dialog open, though the globals have already taken
// over its contents. The mode must be set before FindInEditor, which reads it.
void RunFromDialog(HWND dialog, int replaceMode) {
  ReadFindDialog(dialog);
  if (gFindText.empty()) {
    MessageBeep(0);
    return;
  }
  HWND editor = GetParent(dialog);
  EndDialog(dialog, 1);
  gReplaceMode = replaceMode;
  FindInEditor(editor);
}

}  // namespace

void ResetEditorFind() {
  gFindText.clear();
  gReplaceText.clear();
  gFindPrompt = -1;
  gReplaceMode = 0;
}

// Runs one find or a whole replace pass from the end of the selection, without wrapping to the
// top. With no search text it posts the find command to the editor window and returns;
// RunFromDialog comes back here once a text is typed.
void FindInEditor(HWND editor) {
  if (editor == nullptr) return;
  if (gFindText.empty() || gFindPrompt < 0) {
    gFindPrompt = 1;
    gFindText.clear();
    gReplaceText.clear();
    PostMessage(editor, WM_COMMAND, IDM_EDITOR_FIND, 0);
    return;
  }
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  HWND edit = GetDlgItem(editor, IDC_EDITOR_TEXT);
  const int promptAtStart = gFindPrompt;
  bool redrawOff = gReplaceMode && !gFindPrompt;
  if (redrawOff) SendMessage(edit, WM_SETREDRAW, FALSE, 0);
  // Lowered in place, so the dialog and the replace prompt show the text in lower case from now
  // on.
  LowerCase(gFindText);
  bool first = true;
  bool foundAny = false;
  for (;;) {
    const bool found = FindNextMatch(editor, edit);
    // Only a failed first search beeps; running out of matches after some replacements is silent.
    if (first && !found) MessageBeep(0);
    first = false;
    if (!found) break;
    foundAny = true;
    if (!gReplaceMode) break;
    int answer = 1;
    if (gFindPrompt) {
      // The prompt answers 1 for replace, 0 for skip and 2 for cancel; a negative result means it
      // could not be shown and ends the run too.
      answer = gRunEditorDialog(editor, IDD_REPLACE_PROMPT, ReplacePromptDlgProc);
      if (answer == 2 || answer < 0) break;
      // "All" was just chosen: the remaining matches are replaced unasked, so drawing stops from
      // here on.
      if (gFindPrompt == 0 && !redrawOff) {
        redrawOff = true;
        SendMessage(edit, WM_SETREDRAW, FALSE, 0);
      }
    }
    // The caret ends up behind the inserted text, so a replacement is not searched again: turning
    // "a" into "aa" still comes to an end.
    if (answer == 1) SendMessage(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(gReplaceText.c_str()));
    else PlaceCaretAfterSelection(edit);
  }
  (void)foundAny;
  // Nothing was drawn while redraw was off, so the whole control is repainted.
  if (redrawOff) {
    SendMessage(edit, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(edit, nullptr, TRUE);
  }
  // Undoes the prompt's "All", so the next replace asks again if this one did.
  gFindPrompt = promptAtStart;
  SetFocus(edit);
  SetCursor(old);
}

INT_PTR FindTextDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      SendDlgItemMessage(dialog, IDC_FIND_TEXT, EM_LIMITTEXT, kFindTextMax, 0);
      SendDlgItemMessage(dialog, IDC_FIND_REPLACE, EM_LIMITTEXT, kFindTextMax, 0);
      SetDlgItemText(dialog, IDC_FIND_TEXT, gFindText.c_str());
      SetDlgItemText(dialog, IDC_FIND_REPLACE, gReplaceText.c_str());
      CheckDlgButton(dialog, IDC_FIND_PROMPT, gFindPrompt != 0 ? BST_CHECKED : BST_UNCHECKED);
      return TRUE;
    case WM_SHOWWINDOW:
      if (wParam) PlaceDialog(dialog, 30);
      return FALSE;
    case WM_SYSCOMMAND: return CloseBoxAsCancel(dialog, wParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_FIND_NEXT: RunFromDialog(dialog, 0); return TRUE;
        case IDC_FIND_REPLACE_ALL: RunFromDialog(dialog, 1); return TRUE;
        // Unlike IDCANCEL, this keeps the typed texts and the prompt choice for the next opening,
        // but starts no search.
        case IDOK:  // the button labelled "Cancel"
          ReadFindDialog(dialog);
          gReplaceMode = 0;
          EndDialog(dialog, 0);
          return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

INT_PTR ReplacePromptDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: {
      const std::string question = "Replace this occurrence of\r\n'" + gFindText + "'?";
      SetDlgItemText(dialog, IDC_REPLACE_QUESTION, question.c_str());
      return TRUE;
    }
    case WM_SHOWWINDOW:
      if (wParam) PlaceDialog(dialog, 30);
      return FALSE;
    case WM_SYSCOMMAND: return CloseBoxAsCancel(dialog, wParam);
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDYES: EndDialog(dialog, 1); return TRUE;
        // Returns the same 1 as Yes; FindInEditor tells the two apart by gFindPrompt.
        case IDOK:  // "&All"
          gFindPrompt = 0;
          EndDialog(dialog, 1);
          return TRUE;
        case IDNO: EndDialog(dialog, 0); return TRUE;
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        default: return FALSE;
      }
    default: return FALSE;
  }
}

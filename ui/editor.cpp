// The script editor dialog: opening on a page, page switches, the status text, the editor font, goto
// line, the bracket check and sort button, the lost-lines warning, the layout, and what OK and Cancel save
// or revert. The pages themselves live in ui/editor_pages.cpp.
#include "ui/editor.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "commands/remote.h"
#include "core/config.h"
#include "core/core.h"
#include "core/fonts.h"
#include "core/input.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/winsettings.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/font.h"
#include "platform/profile.h"
#include "script/aliases.h"
#include "script/script.h"
#include "script/texthelpers.h"
#include "ui/prompts.h"
#include "ui/tabstrip.h"
#include "ui/ui.h"

// Runs the script editor, a single dialog whose five pages take turns in one edit control. OnInit
// prepares the control, font, timer and a copy of the switches; OnShow then lays out the window
// and fills the first page. SwitchEditorPage is the path for every page change: it reads the old
// page back into its file, marks the file to show and refills the control. Text typed since the
// last read exists only in the control, so OK, the bracket check and the menu rebuild call
// ReadEditorPage first. OK saves all lists, while Cancel reloads the edited files and puts the
// switches back.
HWND gScriptEditorDlg = nullptr;
// The goto-line prompt is opened through this pointer, so another runner can be put in place of
// RunModalDialog.
int (*gRunEditorDialog)(HWND parent, int resource, DLGPROC procedure) = RunModalDialog;
// Keeps its value between openings, so the editor comes back on the page it was closed on. It is
// -1 for a moment while OnShow fills the first page.
int gScriptEditorPage = SEP_ALIASES;

namespace {

constexpr UINT_PTR TIMER_EDITOR_STATUS = 120;
constexpr int kPageCount = 5;
// Indexed by page number, so the order must follow the SEP_ values. The same numbers end the rows
// of kEditorTabs and must be changed together with them.
constexpr int kPageHelp[kPageCount] = {12, 13, 23, 25, 56};
// The pages share the one edit control: no page controls of their own (first id -1).
constexpr DialogTabRow kEditorTabs[kPageCount] = {
    {"Aliases", -1, 0, 0, 0, 12}, {"Popups", -1, 0, 0, 0, 13},    {"Remote", -1, 0, 0, 0, 23},
    {"Users", -1, 0, 0, 0, 25},   {"Variables", -1, 0, 0, 0, 56},
};
constexpr int kRichEditLimit = 30000;  // characters the rich edit control takes

// Right-click menu of the rich edit control.
enum RichMenuItem : UINT { RMI_UNDO = 1, RMI_CUT, RMI_COPY, RMI_PASTE, RMI_DELETE, RMI_SELECT_ALL };

int gSwitching = 0;        // a page switch runs
HFONT gEditorFont = nullptr;
int gStatusLines = -1;     // the numbers written last into the status text
int gStatusCaretLine = -1;
long gStatusBytes = -1;
// Set when the menu bar opens on the Aliases or Popups page and used up by the first opening of
// the fourth menu, so the rebuild runs at most once per visit to the menus.
int gMenuRebuildPending = 0;
int gRichEditor = 0;       // the rich edit control stands in for the plain one
int gTabPage = 0;          // the page the tab strip reports back
int gTabFocusDrawn = 1;
ScriptFile* gRemoteScript = nullptr;  // the script last shown on the Remote page
// OnInit fills this by position, so the order of the fields matters.
struct Switches {
  int ctcps, events, raw, ial, initWarning;
};
// The switches as they were when the editor opened, for OnCancel to restore.
Switches gOpeningSwitches{};

HWND Edit(HWND dialog) { return GetDlgItem(dialog, IDC_EDITOR_TEXT); }

void SetWaitCursor(HCURSOR* old) { *old = SetCursor(LoadCursor(nullptr, IDC_WAIT)); }

int ItemWidth(HWND item) {
  RECT r{};
  GetWindowRect(item, &r);
  return r.right - r.left;
}
int ItemHeight(HWND item) {
  RECT r{};
  GetWindowRect(item, &r);
  return r.bottom - r.top;
}
void Place(HWND item, int x, int y, int width, int height) {
  // Moves without repainting. LayoutEditorDialog redraws the whole dialog once at its end.
  if (item != nullptr) MoveWindow(item, x, y, width, height, FALSE);
}

void OnInit(HWND dialog) {
  gTabFocusDrawn = 1;
  gScriptEditorDlg = dialog;
  BuildScriptEditorTabs(dialog, 1);
  // Has to come before SetEditorFont, because it may replace the edit control and the font would
  // go to the destroyed one.
  gRichEditor = CreateRichEditor(dialog);
  ++gCodeEditDialogs;
  // A null dialog only forgets the last numbers, so the first timer tick is sure to write the
  // status text.
  UpdateEditorStatus(nullptr);
  gEditorFont = SetEditorFont(dialog, "fscripts", nullptr, 0);
  // The lists are saved before any page is edited, since OnCancel goes back by reloading the
  // edited files.
  SaveAliasFileList(1);
  SavePopupFileList(1);
  SaveRemoteFileList(1);
  gOpeningSwitches = {gCtcpsOn, gEventsOn, gRawOn, gIalOn, gInitWarning};
  if (gScriptEditorPage < SEP_ALIASES || gScriptEditorPage > SEP_VARIABLES) gScriptEditorPage = SEP_ALIASES;
  SetTimer(dialog, TIMER_EDITOR_STATUS, 250, nullptr);
}

void OnShow(HWND dialog) {
  // A result of 1 means that no stored position was found, so the dialog gets a default place.
  if (LayoutEditorDialog(dialog, "scripts", 1) == 1) PlaceDialog(dialog, 3);
  SetFocus(Edit(dialog));
  const int page = gScriptEditorPage;
  // With -1 as the current page, SwitchEditorPage skips reading the control, which is still empty
  // and would otherwise be stored as the text of the page.
  gScriptEditorPage = -1;
  SwitchEditorPage(dialog, page);
  // Without this, the first Undo could take back the text just filled in.
  SendMessage(Edit(dialog), EM_EMPTYUNDOBUFFER, 0, 0);
}

void CloseEditor(HWND dialog) {
  KillTimer(dialog, TIMER_EDITOR_STATUS);
  gRichEditor = 0;
  // The count goes up in OnInit and down here, and is kept from falling below 0.
  if (gCodeEditDialogs > 0) --gCodeEditDialogs;
  gScriptEditorDlg = nullptr;
  EndDialog(dialog, 0);
}

void DeleteEditorFont() {
  if (gEditorFont != nullptr) DeleteObject(gEditorFont);
  gEditorFont = nullptr;
}

void OnOk(HWND dialog) {
  HCURSOR old;
  SetWaitCursor(&old);
  // Comes before the saves, because the latest typing is so far only in the control.
  ReadEditorPage(dialog, gScriptEditorPage);
  SaveAliasFileList(1);
  SaveRemoteFileList(1);
  SetToolbarRemoteImage(1);
  SavePopupFileList(1);
  RebuildMenubarPopup(1, 1);
  SaveTextAndFiles();
  SaveOptions();
  SaveWindowPosition(dialog, "scripts", 0);
  SetCursor(old);
  // The font goes once the control no longer draws with it.
  SendMessage(Edit(dialog), WM_SETFONT, 0, 0);
  DeleteEditorFont();
  CloseEditor(dialog);
  // Runs last, when gScriptEditorDlg is already null and the dialog has been told to end.
  RunScriptInitEvents(1);
}

void OnCancel(HWND dialog) {
  // The text is given up, but the caret and scroll position of the shown file are still
  // remembered.
  if (ScriptFile* shown = EditorShownFile(gScriptEditorPage); shown != nullptr) {
    DWORD start = 0;
    SendMessage(Edit(dialog), EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
    shown->caret = static_cast<int>(start);
    shown->firstVisibleLine = static_cast<int>(SendMessage(Edit(dialog), EM_GETFIRSTVISIBLELINE, 0, 0));
  }
  // The page is deliberately not read back first: the edits in the control are to be dropped.
  ReloadEditedAliasFiles();
  SaveAliasFileList(0);
  gCtcpsOn = gOpeningSwitches.ctcps;
  gEventsOn = gOpeningSwitches.events;
  gRawOn = gOpeningSwitches.raw;
  gIalOn = gOpeningSwitches.ial;
  gInitWarning = gOpeningSwitches.initWarning;
  ReloadEditedRemoteFiles();
  SaveRemoteFileList(0);
  ReloadEditedPopupFiles();
  SavePopupFileList(0);
  RebuildMenubarPopup(1, 1);
  SaveWindowPosition(dialog, "scripts", 0);
  SendMessage(Edit(dialog), WM_SETFONT, 0, 0);
  DeleteEditorFont();
  CloseEditor(dialog);
}

void ScrollToLine(HWND dialog, int firstLine, int caretLine) {
  HWND edit = Edit(dialog);
  // EM_LINEINDEX gives -1 for a line past the end, which the next line turns into position 0.
  const int caret = static_cast<int>(SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(caretLine), 0));
  ScrollEditorTo(dialog, firstLine < 0 ? 0 : firstLine, caret < 0 ? 0 : caret);
}

void CheckBraces(HWND dialog) {
  const int page = gScriptEditorPage;
  // Reading stores the typed text in the file and refilling shows the file again, so a line number
  // found in the file also fits the control.
  ReadEditorPage(dialog, page);
  FillEditorPage(dialog, page);
  ScriptFile* file = EditorShownFile(page);
  const int line = file != nullptr ? CheckScriptBraces(file) : 0;
  if (line > 0) {
    ScrollToLine(dialog, line - 4 - 1, line - 1);
    MessageBeep(0);
    char text[160];
    std::snprintf(text, sizeof text, "There seems to be a bracket mis-match\rin the general area of line %d.", line);
    MessageBox(dialog, text, "Bracket Error!", MB_OK | MB_ICONWARNING);
  }
  SetFocus(Edit(dialog));
}

void OnBracesButton(HWND dialog) {
  // One button has two tasks: it sorts on the Variables page and checks brackets on the first
  // three. SwitchEditorPage changes its label and disables it on the Users page.
  if (gScriptEditorPage == SEP_VARIABLES) SortVariablesPage(dialog);
  else if (gScriptEditorPage >= SEP_ALIASES && gScriptEditorPage <= SEP_REMOTE) CheckBraces(dialog);
}

void CheckLostLines(HWND dialog, int linesPut) {
  const int shown = static_cast<int>(SendMessage(Edit(dialog), EM_GETLINECOUNT, 0, 0));
  const int difference = linesPut > shown ? linesPut - shown : shown - linesPut;
  // A difference of one line is accepted, as a line break at the end of the text makes the control
  // count one more line.
  if (difference < 2) return;
  char name[300] = {};
  GetDlgItemText(dialog, IDC_EDITOR_FILENAME, name, sizeof name);
  std::string text = "Warning: the editor is unable to display the whole of ";
  // What follows the first blank in the label is taken as the file name. Without a blank the
  // message says "this file".
  if (const char* blank = std::strchr(name, ' '); blank != nullptr) text += std::string("file: ") + (blank + 1) + ".\r\n\r\n";
  else text += "this file.\r\n\r\n";
  text += "You should click the Cancel button to avoid losing the end of the file.";
  MessageBox(dialog, text.c_str(), "Text Editor", MB_OK | MB_ICONINFORMATION);
}

void OnCommand(HWND dialog, int id, int code, LPARAM lParam) {
  switch (id) {
    case IDOK: OnOk(dialog); return;
    case IDCANCEL: OnCancel(dialog); return;
    case IDC_EDITOR_TABS:
      BuildScriptEditorTabs(dialog, 0);
      // Goes in as the current page and comes back as the chosen one. Comparing the two afterwards
      // avoids a switch when the page stays the same.
      gTabPage = gScriptEditorPage;
      HandleDialogTabNotify(dialog, code, &gTabPage, &gTabFocusDrawn);
      if (gTabPage != gScriptEditorPage) SwitchEditorPage(dialog, gTabPage);
      return;
    case IDC_EDITOR_GOTO: GotoEditorLine(dialog, EditorShownFile(gScriptEditorPage)); return;
    case IDC_EDITOR_FIND: HandleEditorPageCommand(dialog, gScriptEditorPage, IDM_EDITOR_FIND, &gEditorFont); return;
    case IDC_EDITOR_BRACES: OnBracesButton(dialog); return;
    case IDC_EDITOR_HELP:
      BuildScriptEditorTabs(dialog, 0);
      ShowHelp(EditorPageHelpContext(gScriptEditorPage));
      return;
    case IDM_EDITOR_LINE_CHECK: CheckLostLines(dialog, static_cast<int>(lParam)); return;
    // Everything else, including notifications from the edit control, goes to the page code.
    default: HandleEditorPageCommand(dialog, gScriptEditorPage, id, &gEditorFont);
  }
}

// Makes the file of the remote page current, the script last shown on the Remote page coming back.
void PickRemoteFile(HWND dialog) {
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
    // The marked script is remembered before its mark is cleared, so a visit to Users or Variables
    // does not lose it. After the loop no file is marked.
    if (file->type == SFT_SCRIPT && file->currentInEditor) gRemoteScript = file;
    file->currentInEditor = 0;
  }
  ScriptFile* current = nullptr;
  if (gScriptEditorPage == SEP_REMOTE) {
    // The remembered script may have been unloaded since, so it must still be in the list;
    // otherwise the first script found is used.
    current = gRemoteScript != nullptr && IsRemoteFile(gRemoteScript) ? gRemoteScript : FindRemoteFileByType(SFT_SCRIPT);
    if (current == nullptr) {
      // With no script loaded, a new one is made, and the marking below is skipped.
      NewRemoteScript(dialog, SEP_REMOTE, 0);
      return;
    }
  } else {
    current = FindRemoteFileByType(gScriptEditorPage == SEP_USERS ? SFT_USERS : SFT_VARIABLES);
  }
  if (current != nullptr) current->currentInEditor = 1;
}

}  // namespace

// Any page outside the table gives 0, including the -1 that is set during opening.
int EditorPageHelpContext(int page) { return page >= 0 && page < kPageCount ? kPageHelp[page] : 0; }

void BuildScriptEditorTabs(HWND dialog, int init) {
  const int page = FillDialogTabs(dialog, kEditorTabs, kPageCount, init, gScriptEditorPage);
  // Later calls only refresh the tabs. Just the opening call takes over the page that
  // FillDialogTabs returns.
  if (!init) return;
  gScriptEditorPage = page;
  HideDialogTabPages(dialog);
}

int CreateRichEditor(HWND dialog) {
  char value[8] = "";
  GetPrivateProfileString("editor", "rtf", "", value, sizeof value, gSettingsFile.c_str());
  // Only "on", in any case, asks for the rich control. The result 0 means that the plain one stays
  // in use.
  if (strcasecmp(value, "on") != 0) return 0;
  HWND plain = Edit(dialog);
  const RECT place = ChildRectInDialog(dialog, plain);
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP | WS_CLIPSIBLINGS |
                      ES_MULTILINE | ES_WANTRETURN | ES_AUTOHSCROLL | ES_AUTOVSCROLL;
  HWND rich = CreateWindowEx(0, WC_RICHEDIT, "", style, place.left, place.top, place.right - place.left,
                             place.bottom - place.top, dialog, nullptr, gInstance, nullptr);
  if (rich == nullptr) return 0;  // the plain control stays
  // Must happen while the plain control still exists, since it is the window to be placed behind.
  SetWindowPos(rich, plain, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);  // its place in the tab order
  DestroyWindow(plain);
  // Taking over the id lets Edit() and all other lookups find the new control. It is done after
  // the plain one is gone, so no two controls share the id.
  SetWindowLongPtr(rich, GWL_ID, IDC_EDITOR_TEXT);
  SendMessage(rich, EM_LIMITTEXT, kRichEditLimit, 0);
  return 1;
}

void ShowEditorContextMenu(HWND dialog) {
  HWND edit = Edit(dialog);
  DWORD start = 0, end = 0;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // Cut, Copy and Delete need a selection, so they are grey when start and end are equal.
  const UINT selection = start != end ? MF_ENABLED : MF_GRAYED;
  HMENU menu = CreatePopupMenu();
  AppendMenu(menu, SendMessage(edit, EM_CANUNDO, 0, 0) ? MF_ENABLED : MF_GRAYED, RMI_UNDO, "&Undo");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, selection, RMI_CUT, "Cu&t");
  AppendMenu(menu, selection, RMI_COPY, "&Copy");
  AppendMenu(menu, MF_ENABLED, RMI_PASTE, "&Paste");
  AppendMenu(menu, selection, RMI_DELETE, "&Delete");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_ENABLED, RMI_SELECT_ALL, "Select &All");
  POINT at{};
  GetCursorPos(&at);
  // TPM_RETURNCMD hands the choice back here instead of sending WM_COMMAND, so the small RMI_
  // numbers cannot be mistaken for control ids. Closing the menu without a choice gives 0.
  const UINT chosen =
      static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, 0, dialog, nullptr));
  DestroyMenu(menu);
  switch (chosen) {
    case RMI_UNDO: SendMessage(edit, WM_UNDO, 0, 0); break;
    case RMI_CUT: SendMessage(edit, WM_CUT, 0, 0); break;
    case RMI_COPY: SendMessage(edit, WM_COPY, 0, 0); break;
    case RMI_PASTE: SendMessage(edit, WM_PASTE, 0, 0); break;
    case RMI_DELETE: SendMessage(edit, WM_CLEAR, 0, 0); break;
    case RMI_SELECT_ALL: SendMessage(edit, EM_SETSEL, 0, -1); break;
    default: break;
  }
}

void SwitchEditorPage(HWND dialog, int page) {
  // Filling a page can set off messages that ask for another switch; such a nested call is
  // ignored.
  if (gSwitching) return;
  gSwitching = 1;
  // A negative page refills the current one from its file without reading the control first, so
  // unsaved typing is dropped.
  if (page >= 0) {
    if (gScriptEditorPage >= 0) ReadEditorPage(dialog, gScriptEditorPage);
    gScriptEditorPage = page;
  }
  // The pages from Remote on share gRemoteFiles, so one file must be marked before filling. This
  // follows the read above, which still belongs to the file shown before.
  if (gScriptEditorPage >= SEP_REMOTE) PickRemoteFile(dialog);
  HWND button = GetDlgItem(dialog, IDC_EDITOR_BRACES);
  SetWindowText(button, gScriptEditorPage == SEP_VARIABLES ? "az" : "{ }");
  EnableWindow(button, gScriptEditorPage != SEP_USERS);
  BuildEditorPageMenu(dialog, gScriptEditorPage);
  FillEditorPage(dialog, gScriptEditorPage);
  UpdateEditorViewMenu(dialog, gScriptEditorPage);
  gHelpContext = EditorPageHelpContext(gScriptEditorPage);
  gSwitching = 0;
}

void UpdateEditorStatus(HWND dialog) {
  if (dialog == nullptr) {
    gStatusLines = gStatusCaretLine = -1;
    gStatusBytes = -1;
    return;
  }
  HWND edit = Edit(dialog);
  // The control counts an empty line after the last line break. For "a", "b" and a final break it
  // says 3 and the status shows 2.
  int lines = static_cast<int>(SendMessage(edit, EM_GETLINECOUNT, 0, 0)) - 1;
  const int caretLine = static_cast<int>(SendMessage(edit, EM_LINEFROMCHAR, static_cast<WPARAM>(-1), 0)) + 1;
  if (lines < caretLine) lines = caretLine;
  const long bytes = static_cast<long>(SendMessage(edit, WM_GETTEXTLENGTH, 0, 0));
  // The byte count is compared too: typing on a line, or another page of as many lines, changes it alone.
  if (lines == gStatusLines && caretLine == gStatusCaretLine && bytes == gStatusBytes) return;
  char text[96];
  int used = std::snprintf(text, sizeof text, "%d/", caretLine);
  used += lines == 1 ? std::snprintf(text + used, sizeof text - used, "1 line")
                     : std::snprintf(text + used, sizeof text - used, "%d lines", lines);
  if (bytes == 1) std::snprintf(text + used, sizeof text - used, " (1 byte)");
  else std::snprintf(text + used, sizeof text - used, " (%ld bytes)", bytes);
  SetDlgItemText(dialog, IDC_EDITOR_STATUS, text);
  gStatusLines = lines;
  gStatusCaretLine = caretLine;
  gStatusBytes = bytes;
  InvalidateRect(dialog, nullptr, FALSE);
}

void ScrollEditorTo(HWND dialog, int firstLine, int caret) {
  HWND edit = Edit(dialog);
  const int first = static_cast<int>(SendMessage(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
  SendMessage(edit, EM_LINESCROLL, 0, firstLine - first);
  // Equal start and end set the caret without selecting anything.
  SendMessage(edit, EM_SETSEL, static_cast<WPARAM>(caret), caret);
  SendMessage(edit, EM_SCROLLCARET, 0, 0);
}

HFONT SetEditorFont(HWND dialog, const char* key, HFONT oldFont, int ask) {
  // The setting has the form "face,size". The caller must keep the returned handle in place of
  // oldFont, which may have been deleted, and has to delete it in the end.
  char value[128] = {};
  GetPrivateProfileString("fonts", key, "MS Sans Serif,8", value, sizeof value, gSettingsFile.c_str());
  std::string face = "MS Sans Serif";
  int size = 8;
  if (const char* comma = std::strchr(value, ','); comma != nullptr) {
    face.assign(value, static_cast<size_t>(comma - value));
    size = ToInt(comma + 1);
    // A size that is missing or below 1 falls back to 8.
    if (size < 1) size = 8;
  }
  // If the user leaves the font dialog without choosing, the old font stays and nothing is saved.
  if (ask && ChooseWindowFont(dialog, face, &size, 0) == 0) return oldFont;
  int height = size;
  int weight = 0;
  // The weight rides in the hundreds: 708 is weight 700 at size 8.
  while (height > 100) {
    // The loop stops at 100, so a stored 100 stays size 100 with weight 0, while 200 becomes size
    // 100 with weight 100.
    height -= 100;
    weight += 100;
  }
  // A negative height asks for the character height without the font's internal leading.
  HFONT font = CreateFont(-height, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, 0, face.c_str());
  HFONT result = oldFont;
  if (font != nullptr) {
    if (oldFont != nullptr) DeleteObject(oldFont);
    SendMessage(Edit(dialog), WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
    result = font;
  }
  if (ask) {
    char saved[160];
    // The size is saved with the weight still in its hundreds, as the loop above worked on a copy.
    std::snprintf(saved, sizeof saved, "%s,%d", face.c_str(), size);
    WriteSetting("fonts", key, saved, nullptr);
  }
  InvalidateRect(Edit(dialog), nullptr, TRUE);
  return result;
}

void GotoEditorLine(HWND dialog, ScriptFile* file) {
  HWND edit = Edit(dialog);
  if (file != nullptr) {
    const int answer = gRunEditorDialog(dialog, IDD_GOTO_LINE, GotoLineDlgProc);
    if (answer > 0) {
      const int count = static_cast<int>(SendMessage(edit, EM_GETLINECOUNT, 0, 0));
      // Typed lines count from 1. An answer of 500 in a text of 40 lines goes to the last one,
      // index 39.
      int line = (answer < count ? answer : count) - 1;
      if (line < 0) line = 0;
      file->firstVisibleLine = line;
      file->caret = static_cast<int>(SendMessage(edit, EM_LINEINDEX, static_cast<WPARAM>(line), 0));
      // Drawing is off during the jump so the steps do not show. Turning it on again repaints
      // nothing by itself, hence the InvalidateRect.
      SendMessage(edit, WM_SETREDRAW, FALSE, 0);
      ScrollEditorTo(dialog, file->firstVisibleLine, file->caret);
      SendMessage(edit, WM_SETREDRAW, TRUE, 0);
      InvalidateRect(edit, nullptr, TRUE);
    }
  }
  SetFocus(edit);
}

void ShowEditorHelp(int index) {
  static constexpr int kContexts[] = {1, 0, 12, 34, 63, 62, 13, 23, 56};
  if (index >= 0 && index < static_cast<int>(sizeof kContexts / sizeof kContexts[0])) ShowHelp(kContexts[index]);
}

int LayoutEditorDialog(HWND dialog, const char* key, int restore) {
  // Becomes 0 only when a stored position was applied, which tells OnShow to leave the placing
  // alone.
  int result = 1;
  if (restore) {
    WindowPosition position;
    if (ReadWindowPosition(key, &position)) {
      SetWindowPos(dialog, nullptr, position.left, position.top, position.width, position.height,
                   SWP_NOZORDER | SWP_NOREDRAW);
      result = 0;
    }
  }
  RECT client{};
  GetClientRect(dialog, &client);
  const int W = client.right;
  const int H = client.bottom;
  HWND ok = GetDlgItem(dialog, IDOK);
  const int w = ItemWidth(ok);
  const int buttonHeight = ItemHeight(ok);
  // Centres three buttons with gaps of 5. With W = 400 and w = 70 they start at 90, 165 and 240
  // and end at 310, leaving 90 on both sides.
  int x = W / 2 - w - w / 2 - 5;
  for (int id : {IDOK, IDCANCEL, IDC_EDITOR_HELP}) {
    Place(GetDlgItem(dialog, id), x, H - buttonHeight - 4, w, buttonHeight);
    x += w + 5;
  }
  const int tabHeight = ItemHeight(GetDlgItem(dialog, IDC_EDITOR_FIRST_TAB));
  const int frameHeight = H - buttonHeight - tabHeight - 11;
  Place(GetDlgItem(dialog, IDC_EDITOR_FRAME), 3, tabHeight, W - 6, frameHeight);
  int b = frameHeight - 2;
  HWND status = GetDlgItem(dialog, IDC_EDITOR_STATUS);
  HWND name = GetDlgItem(dialog, IDC_EDITOR_FILENAME);
  const int statusWidth = ItemWidth(status);
  Place(status, W - statusWidth - 13, b, statusWidth, ItemHeight(status));
  // The file name gets the width the status text leaves, less a gap, so long names do not run
  // under it.
  Place(name, 13, b, (W - statusWidth - 13) - 20, ItemHeight(name));
  b -= ItemHeight(name) + 14;
  HWND braces = GetDlgItem(dialog, IDC_EDITOR_BRACES);
  HWND gotoButton = GetDlgItem(dialog, IDC_EDITOR_GOTO);
  HWND find = GetDlgItem(dialog, IDC_EDITOR_FIND);
  const int bracesHeight = ItemHeight(braces);
  int right = W - 10;
  // Placed from the right edge leftwards, so Find ends up leftmost of the three.
  for (HWND button : {braces, gotoButton, find}) {
    const int width = ItemWidth(button);
    Place(button, right - width, 26, width, ItemHeight(button));
    right -= width + 4;
  }
  HWND editing = GetDlgItem(dialog, IDC_EDITOR_EDITING);
  Place(editing, 13, bracesHeight + 24 - ItemHeight(editing), ItemWidth(editing), ItemHeight(editing));
  Place(Edit(dialog), 6, bracesHeight + 29, W - 12, b - (bracesHeight + 4));
  InvalidateRect(dialog, nullptr, TRUE);
  return result;
}

INT_PTR ScriptEditorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OnInit(dialog); return TRUE;
    case WM_SHOWWINDOW:
      // The message also comes when the dialog is hidden, with wParam 0; filling the page then
      // would be wrong.
      if (wParam) OnShow(dialog);
      return FALSE;
    // Passes 0 for restore, so a resize by the user is not undone by the stored position.
    case WM_SIZE: LayoutEditorDialog(dialog, "scripts", 0); return TRUE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(dialog, &paint);
      BuildScriptEditorTabs(dialog, 0);
      PaintDialogTabs(dialog, gScriptEditorPage);
      EndPaint(dialog, &paint);
      return TRUE;
    }
    case WM_LBUTTONDOWN: {
      BuildScriptEditorTabs(dialog, 0);
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      gTabPage = gScriptEditorPage;
      HandleDialogTabClick(dialog, point, &gTabPage, &gTabFocusDrawn);
      if (gTabPage != gScriptEditorPage) SwitchEditorPage(dialog, gTabPage);
      return TRUE;
    }
    case WM_SETCURSOR:
      // A child control passes WM_SETCURSOR to its parent first, with the mouse message in the
      // high word. That is how the dialog learns of a right click in the rich control.
      if (gRichEditor && LOWORD(lParam) == HTCLIENT && HIWORD(lParam) == WM_RBUTTONUP) {
        ShowEditorContextMenu(dialog);
        return TRUE;
      }
      return FALSE;
    case WM_TIMER:
      if (wParam == TIMER_EDITOR_STATUS) UpdateEditorStatus(dialog);
      return TRUE;
    case WM_ACTIVATE:
      // Another window may have set its own help context in the meantime, so coming back sets this
      // page's again.
      if (LOWORD(wParam) != WA_INACTIVE) gHelpContext = EditorPageHelpContext(gScriptEditorPage);
      return FALSE;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize.x = gNewShell ? 350 : 400;
      info->ptMinTrackSize.y = 200;
      return TRUE;
    }
    case WM_INITMENU:
      UpdateEditorViewMenu(dialog, gScriptEditorPage);
      if (gScriptEditorPage == SEP_ALIASES || gScriptEditorPage == SEP_POPUPS) gMenuRebuildPending = 1;
      return FALSE;
    case WM_INITMENUPOPUP:
      // The low word is the position in the menu bar counted from 0, so 3 is the fourth menu. The
      // page is read first so that the rebuilt menu matches what has just been typed.
      if (gMenuRebuildPending && LOWORD(lParam) == 3) {
        gMenuRebuildPending = 0;
        HCURSOR old;
        SetWaitCursor(&old);
        ReadEditorPage(dialog, gScriptEditorPage);
        RebuildEditorFourthMenu(dialog, gScriptEditorPage);
        SetCursor(old);
      }
      return FALSE;
    case WM_SYSCOMMAND: return CloseBoxAsCancel(dialog, wParam);
    case WM_COMMAND: OnCommand(dialog, LOWORD(wParam), HIWORD(wParam), lParam); return TRUE;
    default: return FALSE;
  }
}

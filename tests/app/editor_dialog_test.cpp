// The script editor driven as a user would: a page filled from an alias file, the status text, the text
// stored back on OK and dropped on Cancel, find and replace, and the order dialog.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/remote.h"
#include "core/core.h"
#include "core/settings.h"
#include "core/util.h"
#include "core/window.h"
#include "core/linelist.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/profile.h"
#include "platform/snapshot.h"
#include "platform/testing.h"
#include "resources/dialogs.h"
#include "resources/filedialogs.h"
#include "script/aliases.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "ui/editor.h"
#include "ui/tabstrip.h"
#include "ui/ui.h"

namespace {

// What the test does inside each modal dialog, in the order they open.
std::vector<std::function<void(HWND)>> gInside;
// Takes the next step from the queue and runs it on the dialog that has just opened. A dialog that
// opens with the queue empty is left alone, so a test needs a step for each dialog that won't end
// by itself.
void OnModalDialog(HWND dialog) {
  if (gInside.empty()) return;
  // The step leaves the queue before it runs because it may open another modal dialog, which calls
  // this function again. Left in place, the same step would run twice, and removing it then would
  // destroy a function still in use.
  auto step = std::move(gInside.front());
  gInside.erase(gInside.begin());
  step(dialog);
}

std::string TextOf(HWND dialog, int id) {
  char text[4096] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// Copies the strings, so the result stays valid when the file is loaded again or its lines are
// replaced.
std::vector<std::string> LinesOf(const ScriptFile* file) {
  std::vector<std::string> lines;
  for (ListNode* line = file->lines; line != nullptr; line = line->next) lines.push_back(line->text);
  return lines;
}

// SetUp installs this as gRunEditorDialog, so the dialogs that the editor opens through it run as
// true modal dialogs over their parent and reach OnModalDialog.
int RunNested(HWND parent, int resource, DLGPROC procedure) {
  return static_cast<int>(DialogBoxParam(gInstance, MAKEINTRESOURCE(resource), parent, procedure, 0));
}

// Lets posted messages (the lost-lines check) reach the dialog.
void Pump() {
  MSG message{};
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
}

// Runs each test against the started program. LoadAliases prepares the file to be shown, Run
// queues one step per expected dialog and opens the editor, and the checks after Run see what
// remains once it has closed.
class ScriptEditor : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    // The status window appears only while the message loop runs. If it never comes, this fatal
    // check keeps the test body from running.
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    SetModalDialogObserver(OnModalDialog);
    // The search text and options outlive the editor dialog. Without the reset, a test of the
    // first search would find the settings of an earlier test.
    ResetEditorFind();
    gRunEditorDialog = RunNested;
  }
  void TearDown() override {
    SetModalDialogObserver(nullptr);
    // A test that fails early can leave steps behind. They hold references to locals that no
    // longer exist and must not run in a later dialog.
    gInside.clear();
    gRunEditorDialog = RunModalDialog;
    WystAppTest::TearDown();
  }
  ScriptFile* LoadAliases(const std::string& name, const std::string& text) {
    WriteHomeFile(name, text);
    // Unmarks the other files first, so that just the new one is current and the editor opens on
    // it. After several calls the last file loaded is the one shown.
    for (ScriptFile* file = gAliasFiles; file != nullptr; file = file->next) file->currentInEditor = 0;
    ScriptFile* file = LoadAliasFile(HomePath(name).c_str());
    if (file != nullptr) file->currentInEditor = 1;
    return file;
  }
  INT_PTR Run(std::vector<std::function<void(HWND)>> steps, int page = SEP_ALIASES) {
    // The first step runs once the fill's posted line check has been handled.
    if (!steps.empty()) {
      auto first = std::move(steps.front());
      // The wrapper holds its own copy of the step that was moved out, so putting it at the front
      // of the queue loses nothing.
      steps.front() = [first](HWND dialog) {
        Pump();
        first(dialog);
      };
    }
    gInside = std::move(steps);
    gScriptEditorPage = page;
    // Blocks until the editor has closed, so one of the steps must end it. Local variables
    // captured by reference stay valid for the same reason.
    return DialogBoxParam(gInstance, MAKEINTRESOURCE(IDD_SCRIPT_EDITOR_DIALOG), gMainWnd, ScriptEditorDlgProc, 0);
  }
  static void SetText(HWND dialog, const char* text) {
    HWND edit = GetDlgItem(dialog, IDC_EDITOR_TEXT);
    SetWindowText(edit, text);
    // Setting the text clears an edit control's modified flag. It is set again so that the editor
    // takes the text for the user's typing.
    SendMessage(edit, EM_SETMODIFY, TRUE, 0);
  }
};

TEST_F(ScriptEditor, FillIndentsByBraceDepthAndOkStoresTheEditedText) {
  ScriptFile* file = LoadAliases("one.txt", "x {\necho a\n}\n");
  ASSERT_NE(file, nullptr);
  std::string shown, editing, status;
  Run({[&](HWND dialog) {
    shown = TextOf(dialog, IDC_EDITOR_TEXT);
    editing = TextOf(dialog, IDC_EDITOR_EDITING);
    status = TextOf(dialog, IDC_EDITOR_STATUS);
    EXPECT_EQ(gScriptEditorDlg, dialog);
    // Ends in an additional empty line, which must not be stored: the file keeps three lines.
    SetText(dialog, "x {\r\n  echo b\r\n}\r\n\r\n");
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  }});
  EXPECT_EQ(shown, "x {\r\n  echo a\r\n}\r\n");
  EXPECT_EQ(editing, "Editing: one.txt");
  // The bytes are those of the shown text with its line breaks and indent: 5 for "x {", 10 for "
  // echo a" and 3 for "}" make 18. The empty line after the last break is not counted.
  EXPECT_EQ(status, "1/3 lines (18 bytes)");
  EXPECT_EQ(gScriptEditorDlg, nullptr);
  EXPECT_EQ(LinesOf(file), (std::vector<std::string>{"x {", "  echo b", "}"}));
  EXPECT_NE(ReadHomeFile("one.txt").find("  echo b"), std::string::npos);
}

// The file system tells cases apart: a file chosen in the file dialog is loaded under its own name.
TEST_F(ScriptEditor, LoadTakesTheChosenFileInItsOwnCase) {
  ASSERT_NE(LoadAliases("one.txt", "a echo 1\n"), nullptr);
  WriteHomeFile("Mixed.INI", "[aliases]\nn0=mixed echo mixed\n");
  // Posted, so this step has returned before the file dialog opens and takes the next step.
  Run({[&](HWND dialog) { PostMessage(dialog, WM_COMMAND, 1025, 0); },  // File > Load
       [&](HWND fileDialog) {
         SetDlgItemText(fileDialog, IDC_FILE_NAME, "Mixed.INI");
         PostMessage(fileDialog, WM_COMMAND, IDOK, 0);
         // Goes into the queue behind the file dialog's own OK, so the file is chosen before the
         // editor is told to close.
         PostMessage(gScriptEditorDlg, WM_COMMAND, IDOK, 0);
       }});
  ScriptFile* loaded = FindAliasFile(HomePath("Mixed.INI").c_str());
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->path, HomePath("Mixed.INI"));
  EXPECT_EQ(LinesOf(loaded), (std::vector<std::string>{"mixed echo mixed"}));
}

TEST_F(ScriptEditor, CancelReadsTheEditedFileAgainFromDisk) {
  ScriptFile* file = LoadAliases("one.txt", "a echo 1\n");
  ASSERT_NE(file, nullptr);
  Run({[&](HWND dialog) {
    SetText(dialog, "a echo 2\r\n");
    // Stores the edited text in the file's lines in memory, as leaving the page would. Without
    // this there would be nothing for Cancel to undo.
    ReadEditorPage(dialog, SEP_ALIASES);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  }});
  // Looked up again because reading the file from disk may have replaced the object behind the old
  // pointer.
  file = FindAliasFile(HomePath("one.txt").c_str());
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(LinesOf(file), (std::vector<std::string>{"a echo 1"}));
}

TEST_F(ScriptEditor, StatusTextCountsLinesCaretAndBytes) {
  LoadAliases("one.txt", "");
  struct Case {
    const char* text;
    int caret;
    const char* status;
  };
  // The empty line after a final break counts only while the caret is on it: "a\r\nb\r\n" is 1/2
  // with the caret at 0 and 3/3 with the caret at 6. The words line and byte turn plural by their
  // own counts.
  const Case cases[] = {{"", 0, "1/1 line (0 bytes)"},
                        {"a\r\nb\r\n", 0, "1/2 lines (6 bytes)"},
                        {"a\r\nb\r\n", 6, "3/3 lines (6 bytes)"},
                        {"a", 1, "1/1 line (1 byte)"}};
  Run({[&](HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_EDITOR_TEXT);
    for (const Case& c : cases) {
      SetWindowText(edit, c.text);
      SendMessage(edit, EM_SETSEL, c.caret, c.caret);
      UpdateEditorStatus(nullptr);
      UpdateEditorStatus(dialog);
      EXPECT_EQ(TextOf(dialog, IDC_EDITOR_STATUS), c.status) << c.text;
    }
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  }});
}

TEST_F(ScriptEditor, FindIgnoresCaseAndLowerCasesTheSearchText) {
  LoadAliases("one.txt", "a ECHO x\nb echo y\n");
  std::vector<std::pair<DWORD, DWORD>> selections;
  std::string shownInDialog;
  auto select = [&](HWND dialog) {
    DWORD start = 0, end = 0;
    SendDlgItemMessage(dialog, IDC_EDITOR_TEXT, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    selections.emplace_back(start, end);
  };
  Run({[&](HWND dialog) {
         // Sent, not posted: the call returns after the find dialog has closed, so the selection
         // can be read on the next line.
         SendMessage(dialog, WM_COMMAND, IDM_EDITOR_FIND, 0);
         select(dialog);
         FindInEditor(dialog);  // the second match
         select(dialog);
         FindInEditor(dialog);  // none more: the selection stays
         select(dialog);
         SendMessage(dialog, WM_COMMAND, IDM_EDITOR_FIND, 0);
         PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
       },
       [&](HWND find) {
         SetDlgItemText(find, 130, "Echo");
         // Command 133 starts the search for the text in field 130. The mixed case matters: "Echo"
         // must match both "ECHO" and "echo", and must come back as "echo" when the dialog opens
         // again.
         SendMessage(find, WM_COMMAND, 133, 0);
       },
       [&](HWND find) {
         shownInDialog = TextOf(find, 130);
         PostMessage(find, WM_COMMAND, IDCANCEL, 0);
       }});
  ASSERT_EQ(selections.size(), 3u);
  // Positions count the line breaks as two characters. The first line takes 10, so the second
  // match starts at 10 + 2 = 12.
  EXPECT_EQ(selections[0], (std::pair<DWORD, DWORD>{2, 6}));
  EXPECT_EQ(selections[1], (std::pair<DWORD, DWORD>{12, 16}));
  EXPECT_EQ(selections[2], selections[1]);
  EXPECT_EQ(shownInDialog, "echo");
}

TEST_F(ScriptEditor, ReplaceAllWithAndWithoutPrompting) {
  LoadAliases("one.txt", "");
  std::string withoutPrompt, withPrompt;
  Run({[&](HWND dialog) {
         HWND edit = GetDlgItem(dialog, IDC_EDITOR_TEXT);
         SetWindowText(edit, "a a a");
         SendMessage(dialog, WM_COMMAND, IDM_EDITOR_FIND, 0);
         withoutPrompt = TextOf(dialog, IDC_EDITOR_TEXT);
         SetWindowText(edit, "a a a");
         // Puts the caret back at the start, so that the second run meets all three matches again.
         SendMessage(edit, EM_SETSEL, 0, 0);
         SendMessage(dialog, WM_COMMAND, IDM_EDITOR_FIND, 0);
         withPrompt = TextOf(dialog, IDC_EDITOR_TEXT);
         PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
       },
       [](HWND find) {
         SetDlgItemText(find, 130, "a");
         SetDlgItemText(find, 131, "b");
         CheckDlgButton(find, 132, BST_UNCHECKED);
         // Command 134 replaces all matches. With box 132 unchecked, no prompt opens, so the next
         // step in the queue belongs to the second find dialog.
         SendMessage(find, WM_COMMAND, 134, 0);
       },
       [](HWND find) {
         // Only the check box is set here. The search and replacement texts are still those of the
         // first run.
         CheckDlgButton(find, 132, BST_CHECKED);
         SendMessage(find, WM_COMMAND, 134, 0);
       },
       [](HWND prompt) {
         // Answers the first of three matches with No, which skips just that one. The OK in the
         // next step replaces the second match and the rest without asking again, hence "a b b"
         // from two prompts.
         EXPECT_EQ(TextOf(prompt, 196), "Replace this occurrence of\r\n'a'?");
         PostMessage(prompt, WM_COMMAND, IDNO, 0);
       },
       [](HWND prompt) { PostMessage(prompt, WM_COMMAND, IDOK, 0); }});
  EXPECT_EQ(withoutPrompt, "b b b");
  EXPECT_EQ(withPrompt, "a b b");
}

TEST_F(ScriptEditor, RepeatFindWithNothingSetUpOpensTheFindDialogWithPromptChecked) {
  LoadAliases("one.txt", "a echo\n");
  std::string text;
  UINT prompt = 0;
  Run({[&](HWND dialog) {
         // SetUp has cleared the search, so there is nothing to repeat and this opens the find
         // dialog instead. It returns when the next step has cancelled that dialog.
         FindInEditor(dialog);
         Pump();
         PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
       },
       [&](HWND find) {
         text = TextOf(find, 130);
         prompt = IsDlgButtonChecked(find, 132);
         PostMessage(find, WM_COMMAND, IDCANCEL, 0);
       }});
  EXPECT_EQ(text, "");
  EXPECT_EQ(prompt, static_cast<UINT>(BST_CHECKED));
}

TEST_F(ScriptEditor, OrderDialogMovesRowsAndRelinksTheAliasFiles) {
  for (const char* name : {"a.txt", "b.txt", "c.txt"}) LoadAliases(name, "x echo\n");
  std::vector<std::string> rows;
  Run({[&](HWND dialog) {
         // Opens the order dialog and returns when it has closed, so the editor's own OK comes
         // after the new order is in place.
         SendMessage(dialog, WM_COMMAND, 1030, 0);
         PostMessage(dialog, WM_COMMAND, IDOK, 0);
       },
       [&](HWND order) {
         HWND list = GetDlgItem(order, 131);
         SendMessage(order, WM_COMMAND, 132, 0);  // Up on the first row: a beep, no change
         // Selects "c.txt", the last of the four rows. The selection moves along with the row, so
         // two Ups take it from index 3 to 1, just below "aliases.ini".
         SendMessage(list, LB_SETCURSEL, 3, 0);
         SendMessage(order, WM_COMMAND, 133, 0);  // Down on the last row: a beep, no change
         SendMessage(order, WM_COMMAND, 132, 0);
         SendMessage(order, WM_COMMAND, 132, 0);
         for (int row = 0; row < 4; ++row) {
           char text[64] = {};
           SendMessage(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
           rows.emplace_back(text);
         }
         PostMessage(order, WM_COMMAND, IDOK, 0);
       }});
  // The program's own aliases.ini comes first.
  EXPECT_EQ(rows, (std::vector<std::string>{"aliases.ini", "c.txt", "a.txt", "b.txt"}));
  std::vector<std::string> names;
  // Walks the linked list itself: OK must have relinked the files in the order of the rows, not
  // just rearranged the list box.
  for (ScriptFile* file = gAliasFiles; file != nullptr; file = file->next)
    names.push_back(file->path.substr(file->path.find_last_of('/') + 1));
  EXPECT_EQ(names, rows);
  EXPECT_NE(ReadHomeFile("wyst.ini").find("c.txt"), std::string::npos);
}

TEST_F(ScriptEditor, AliasJumpMenuGroupsNamesByLetter) {
  LoadAliases("one.txt", "apple echo\n/ban echo\nbob echo\n_x echo\ncat echo\nduck echo\n");
  std::vector<std::string> labels;
  Run({[&](HWND dialog) {
    RebuildEditorFourthMenu(dialog, SEP_ALIASES);
    // Index 3 is the fourth menu, which holds the jump list on this page. "/ban" is filed under b
    // together with "bob", as the slash is passed over, and "_x" gets no label since it starts
    // with no letter.
    HMENU jump = GetSubMenu(GetMenu(dialog), 3);
    for (int i = 0; i < GetMenuItemCount(jump); ++i) {
      char label[32] = {};
      GetMenuString(jump, static_cast<UINT>(i), label, sizeof label, MF_BYPOSITION);
      labels.emplace_back(label);
    }
    // Saves a picture only when the environment names a folder; no check depends on it.
    if (const char* folder = std::getenv("WYST_SCREENSHOT_DIR"); folder != nullptr)
      SaveWindowPng(dialog, (std::string(folder) + "/editor.png").c_str());
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  }});
  EXPECT_EQ(labels, (std::vector<std::string>{"a", "b", "c", "d"}));
}

int gGotoAnswer = 0;
// Takes the place of the dialog runner and returns the line number at once, so no dialog opens and
// no step is needed.
int AnswerGotoLine(HWND, int, DLGPROC) { return gGotoAnswer; }

TEST_F(ScriptEditor, GotoLineClampsToTheLastLineAndZeroDoesNothing) {
  LoadAliases("one.txt", "a echo\nb echo\nc echo\n");
  std::vector<DWORD> carets;
  Run({[&](HWND dialog) {
    // Replaced only now, when the editor is already open. TearDown puts the normal runner back.
    gRunEditorDialog = AnswerGotoLine;
    HWND edit = GetDlgItem(dialog, IDC_EDITOR_TEXT);
    // The order matters. Zero comes last, when the caret is at 24, so an unchanged 24 shows that
    // it did nothing; as the first answer it would look the same as a jump to the start.
    for (int answer : {2, 99, 0}) {
      gGotoAnswer = answer;
      SendMessage(dialog, WM_COMMAND, IDC_EDITOR_GOTO, 0);
      DWORD start = 0;
      SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), 0);
      carets.push_back(start);
    }
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  }});
  // Line 2 starts at 8; the control's last line is the empty one after the final line break (at 24).
  EXPECT_EQ(carets, (std::vector<DWORD>{8, 24, 24}));
}

// Holds title and text joined by "|". It is a separate variable from the one of the same name in
// the setup dialog tests, as each lives in its file's unnamed namespace.
std::string gBoxText;
int NoteBox(HWND, const char* text, const char* title, UINT) {
  gBoxText = std::string(title) + "|" + text;
  return IDOK;
}

TEST_F(ScriptEditor, BracketCheckReportsTheLineWhereTheDepthFallsBelowZero) {
  LoadAliases("one.txt", "a {\necho\n}\n}\nb echo\n");
  gBoxText.clear();
  SetMessageBoxResponder(NoteBox);
  DWORD caret = 0;
  Run({[&](HWND dialog) {
    SendMessage(dialog, WM_COMMAND, IDC_EDITOR_BRACES, 0);
    SendDlgItemMessage(dialog, IDC_EDITOR_TEXT, EM_GETSEL, reinterpret_cast<WPARAM>(&caret), 0);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  }});
  SetMessageBoxResponder(nullptr);
  EXPECT_EQ(gBoxText, "Bracket Error!|There seems to be a bracket mis-match\rin the general area of line 4.");
  EXPECT_EQ(caret, 16u);  // the start of line 4, after "a {", "  echo" and "}"
}

TEST_F(ScriptEditor, VariablesSortDropsEmptyLinesAndStoresTheSortedText) {
  ScriptFile* variables = FindRemoteFileByType(SFT_VARIABLES);
  ASSERT_NE(variables, nullptr);
  std::string shown, button;
  Run({[&](HWND dialog) {
         SetText(dialog, "%b 2\r\n%A 1\r\n\r\n%c 3\r\n");
         button = TextOf(dialog, IDC_EDITOR_BRACES);
         // The button that checks brackets on the other pages is labelled "az" on this one and
         // sorts the lines.
         SendMessage(dialog, WM_COMMAND, IDC_EDITOR_BRACES, 0);
         shown = TextOf(dialog, IDC_EDITOR_TEXT);
         PostMessage(dialog, WM_COMMAND, IDOK, 0);
       }},
      SEP_VARIABLES);
  EXPECT_EQ(button, "az");
  EXPECT_EQ(shown, "%A 1\r\n%b 2\r\n%c 3\r\n");
  EXPECT_EQ(LinesOf(variables), (std::vector<std::string>{"%A 1", "%b 2", "%c 3"}));
}

TEST_F(ScriptEditor, CancelPutsTheListenSwitchesBackAndKeepsTheDefaultLevel) {
  // The command switches events off at once, before any OK, so Cancel has to restore the value
  // that the editor found on opening. Starting from 1 makes that visible.
  gEventsOn = 1;
  Run({[&](HWND dialog) {
         SendMessage(dialog, WM_COMMAND, 1065, 0);
         EXPECT_EQ(gEventsOn, 0);
         PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
       }},
      SEP_REMOTE);
  EXPECT_EQ(gEventsOn, 1);
}

TEST_F(ScriptEditor, RemotePageWithNoScriptLoadedCreatesAnEmptyScript) {
  for (ScriptFile* file = gRemoteFiles; file != nullptr;) {
    // Fetched before the unload, because the file may no longer be there to read its successor
    // from. Only scripts are unloaded; the other remote files stay.
    ScriptFile* next = file->next;
    if (file->type == SFT_SCRIPT) UnloadRemoteFile(file);
    file = next;
  }
  ASSERT_EQ(FindRemoteFileByType(SFT_SCRIPT), nullptr);
  std::string editing, name;
  Run({[&](HWND dialog) {
         editing = TextOf(dialog, IDC_EDITOR_EDITING);
         name = TextOf(dialog, IDC_EDITOR_FILENAME);
         PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
       }},
      SEP_REMOTE);
  ScriptFile* script = FindRemoteFileByType(SFT_SCRIPT);
  ASSERT_NE(script, nullptr);
  EXPECT_EQ(editing, "Editing: script.ini");
  EXPECT_EQ(name, "Filename: " + script->path);
  // The script made for the page has a path but no lines, and it stays in the list although the
  // editor was cancelled.
  EXPECT_EQ(script->lines, nullptr);
}

// Does nothing unless WYST_SCREENSHOT names a folder, which is a different variable from the one
// read by the jump menu test. The loop runs for a moment first so that pending painting is done.
void SavePicture(HWND window, const char* name) {
  if (const char* folder = std::getenv("WYST_SCREENSHOT")) {
    RunLoopFor(100);
    EXPECT_TRUE(GrabWindowPng(window, std::string(folder) + "/" + name));
  }
}

// The five tabs are the tab strip's: painted by the dialog (their statics hidden), the selected one drawn
// open to the page, switched by a click, by the selector and by the pages' own commands.
TEST_F(ScriptEditor, TabsAreTheTabStripsAndSwitchThePages) {
  ASSERT_NE(LoadAliases("one.txt", "a echo 1\n"), nullptr);
  Run({[&](HWND dialog) {
    HWND selector = GetDlgItem(dialog, IDC_EDITOR_TABS);
    ASSERT_EQ(SendMessage(selector, LB_GETCOUNT, 0, 0), 5);
    char label[32] = "";
    SendMessage(selector, LB_GETTEXT, 4, reinterpret_cast<LPARAM>(label));
    EXPECT_STREQ(label, "Variables");
    // The statics are hidden but still there: their rectangles mark where each tab lies, and the
    // pixel checks and the click below are aimed by them.
    for (int id = IDC_EDITOR_FIRST_TAB; id < IDC_EDITOR_FIRST_TAB + 5; ++id) EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, id)));
    EXPECT_EQ(gDialogTabs[0].firstId, -1);
    // The selected tab is drawn a few pixels higher than the others.
    UpdateWindow(dialog);
    // The pixels are read from the screen, so the dialog must have finished painting.
    RunLoopFor(50);
    const RECT aliases = ChildRectInDialog(dialog, GetDlgItem(dialog, IDC_EDITOR_FIRST_TAB));
    const RECT popups = ChildRectInDialog(dialog, GetDlgItem(dialog, IDC_EDITOR_FIRST_TAB + 1));
    HDC dc = GetDC(dialog);
    const COLORREF highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
    const int x = (popups.left + popups.right) / 2;
    // The highlight on a tab's upper edge lies 6 pixels above its static when selected and 4 when
    // not. The last check makes sure that the unselected tab has none at 6.
    EXPECT_EQ(GetPixel(dc, (aliases.left + aliases.right) / 2, aliases.top - 6), highlight);  // selected
    EXPECT_EQ(GetPixel(dc, x, popups.top - 4), highlight);
    EXPECT_NE(GetPixel(dc, x, popups.top - 6), highlight);
    ReleaseDC(dialog, dc);
    SavePicture(dialog, "editor-tabs.png");
    // Sent to the dialog itself at the middle of the Popups tab, since the dialog handles clicks
    // on the strip. The page, the selector and the focus have all changed when it returns.
    SendMessage(dialog, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, (popups.top + popups.bottom) / 2));
    EXPECT_EQ(gScriptEditorPage, SEP_POPUPS);
    EXPECT_EQ(SendMessage(selector, LB_GETCURSEL, 0, 0), SEP_POPUPS);
    EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDC_EDITOR_TEXT));  // the page's fill focuses the text
    SetDialogTab(dialog, SEP_VARIABLES);
    EXPECT_EQ(gScriptEditorPage, SEP_VARIABLES);
    EXPECT_EQ(TextOf(dialog, IDC_EDITOR_BRACES), "az");
    SavePicture(dialog, "editor-tabs-variables.png");
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  }});
  EXPECT_EQ(gScriptEditorPage, SEP_VARIABLES);
}

// What the user types shows in the status text at the next tick, each byte on the first line too; a
// page of as many lines shows its own byte count.
TEST_F(ScriptEditor, StatusTextFollowsTyping) {
  ASSERT_NE(LoadAliases("one.txt", ""), nullptr);
  Run({[&](HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_EDITOR_TEXT);
    SetFocus(edit);
    EXPECT_EQ(TextOf(dialog, IDC_EDITOR_STATUS), "1/1 line (0 bytes)");
    auto shows = [&](const char* status) {
      // Keystrokes don't update the status at once, so this runs the message loop until the
      // expected text appears. It gives false if that never happens.
      return RunLoopUntil([&] { return TextOf(dialog, IDC_EDITOR_STATUS) == status; }, 5000, status);
    };
    SimulateKeyStroke(edit, 'A', "a");
    EXPECT_TRUE(shows("1/1 line (1 byte)"));
    SimulateKeyStroke(edit, 'B', "b");
    EXPECT_TRUE(shows("1/1 line (2 bytes)"));
    SimulateKeyStroke(edit, VK_RETURN);
    // Return adds two bytes, \r and \n. The new line is empty but holds the caret, so it counts.
    EXPECT_TRUE(shows("2/2 lines (4 bytes)"));
    SetDialogTab(dialog, SEP_VARIABLES);  // empty: one line, no bytes
    EXPECT_TRUE(shows("1/1 line (0 bytes)"));
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  }});
}

// The menu the rich edit control's right-click shows, item by item: its label and whether it is grayed.
std::vector<std::string> gRichMenu;
std::string gRichChoice;
// Plays the user at the popup menu: records the items, then picks the one whose label equals
// gRichChoice. Separators are recorded as empty labels, and with no match it returns 0, meaning
// nothing was chosen.
UINT ChooseFromRichMenu(HMENU menu, HWND) {
  UINT chosen = 0;
  gRichMenu.clear();
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char label[64] = "";
    GetMenuString(menu, static_cast<UINT>(i), label, sizeof label, MF_BYPOSITION);
    const bool grayed = (GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & MF_GRAYED) != 0;
    gRichMenu.push_back(std::string(label) + (grayed ? " (grayed)" : ""));
    if (label == gRichChoice) chosen = GetMenuItemID(menu, i);
  }
  return chosen;
}

TEST_F(ScriptEditor, RichEditorTakesThirtyThousandCharactersAndHasItsRightClickMenu) {
  // Must be written before the editor opens, as it decides which kind of control the dialog gets.
  WritePrivateProfileString("editor", "rtf", "On", gSettingsFile.c_str());
  std::string big;
  for (int i = 0; i < 1000; ++i) big += "line" + std::to_string(i) + " " + std::string(34, 'x') + "\n";  // 40 a line
  ASSERT_NE(LoadAliases("big.txt", big), nullptr);
  // Emptied so that the count below covers only boxes raised while the editor fills. The file has
  // over 40,000 characters against a limit of 30,000, so exactly one warning is due.
  gMessageBoxesShown.clear();
  Run({[&](HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_EDITOR_TEXT);
    char name[32] = "";
    GetClassName(edit, name, sizeof name);
    EXPECT_STREQ(name, "richedit");
    EXPECT_EQ(SendMessage(edit, EM_GETLIMITTEXT, 0, 0), 30000);
    EXPECT_LE(GetWindowTextLength(edit), 30000);
    EXPECT_GT(GetWindowTextLength(edit), 29000);
    ASSERT_EQ(gMessageBoxesShown.size(), 1u);
    EXPECT_NE(gMessageBoxesShown[0].find("Text Editor|Warning: the editor is unable to display the whole of file: "),
              std::string::npos);
    SetWindowText(edit, "one two");
    // With nothing selected, Cut, Copy and Delete must be grayed. The choice is set before the
    // click because the menu is answered as soon as it opens.
    SendMessage(edit, EM_SETSEL, 0, 0);
    SetMenuChooser(ChooseFromRichMenu);
    gRichChoice = "Select &All";
    SimulateMouse(edit, WM_RBUTTONDOWN, 20, 10);
    SimulateMouse(edit, WM_RBUTTONUP, 20, 10);
    RunLoopUntil([] { return !gRichMenu.empty(); }, 5000, "the right-click menu");
    EXPECT_EQ(gRichMenu, (std::vector<std::string>{"&Undo (grayed)", "", "Cu&t (grayed)", "&Copy (grayed)", "&Paste",
                                                   "&Delete (grayed)", "", "Select &All"}));
    DWORD start = 0, end = 0;
    SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    // "Select &All" was carried out: the selection spans the 7 characters of "one two".
    EXPECT_EQ(end - start, 7u);
    gRichChoice = "&Delete";
    gRichMenu.clear();
    // Brings up the same menu through the dialog's handling of a right button release over the
    // control. The text is still selected from before, so Delete is now enabled, and choosing it
    // empties the control.
    SendMessage(dialog, WM_SETCURSOR, reinterpret_cast<WPARAM>(edit), MAKELPARAM(HTCLIENT, WM_RBUTTONUP));
    EXPECT_EQ(gRichMenu[5], "&Delete");
    EXPECT_EQ(GetWindowTextLength(edit), 0);
    SetMenuChooser(nullptr);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  }});
}

}  // namespace

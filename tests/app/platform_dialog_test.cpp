// Dialogs from templates, modal and modeless; message boxes; the clipboard.
#include "platform/simulate.h"
#include "platform/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs dialogs and message boxes through their own loops, then checks what they answered, along
// with the clipboard's text conversion. A modal call does not return until its dialog ends, so the
// modal tests first arm a thread timer whose callback fires inside that loop and sends the keys or
// clicks. Dialog procedures record the dialog handle in gDialog and append to gSteps, which the
// test compares once the call is back. The fixture resets these two before each of its tests; the
// remaining globals are set by the tests and callbacks that use them.
constexpr int kName = 101;
constexpr int kCount = 102;
constexpr int kCheck = 103;

// The order of the rows is the tab order. The modeless test depends on it: going forward from the
// name edit must reach the count edit, and going back must reach Cancel, the last row.
const DialogItemTemplate kItems[] = {
    {"edit", kName, "", WS_TABSTOP | WS_BORDER, 10, 10, 100, 12, 0},
    {"edit", kCount, "", WS_TABSTOP | WS_BORDER, 10, 26, 40, 12, 0},
    {"button", kCheck, "&Remember", WS_TABSTOP | 0x0003 /* auto check box */, 10, 42, 80, 10, 0},
    {"button", IDOK, "OK", WS_TABSTOP | 0x0001 /* default push button */, 10, 60, 40, 14, 0},
    {"button", IDCANCEL, "Cancel", WS_TABSTOP, 60, 60, 40, 14, 0},
};
const DialogTemplate kDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 20, 20, 120, 80, "Test dialog",
                                nullptr, 0, kItems, static_cast<int>(std::size(kItems))};

std::vector<std::string> gSteps;
HWND gDialog = nullptr;
// The control that WM_INITDIALOG proposes in wParam for the initial focus.
HWND gInitFocus = nullptr;

// The creation parameter must point to a C string, because WM_INITDIALOG copies it into the name
// edit. OK ends the dialog with 77 rather than IDOK, so a result of 77 can only have come through
// EndDialog.
INT_PTR CALLBACK TestDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      gDialog = dialog;
      gInitFocus = reinterpret_cast<HWND>(wParam);
      SetDlgItemText(dialog, kName, reinterpret_cast<const char*>(lParam));
      SetDlgItemInt(dialog, kCount, 42, FALSE);
      CheckDlgButton(dialog, kCheck, 1);
      gSteps.push_back("init");
      // TRUE lets the dialog give the focus to the control named in wParam. The timer callbacks
      // count on that, as they send their key to GetFocus().
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        gSteps.push_back(LOWORD(wParam) == IDOK ? "ok" : "cancel");
        EndDialog(dialog, LOWORD(wParam) == IDOK ? 77 : 0);
        return TRUE;
      }
      return FALSE;
    // FALSE leaves the message to the default dialog handling.
    default: return FALSE;
  }
}

// Timer procedures that act while the modal loop runs.
void CALLBACK PressEnter(HWND, UINT, UINT_PTR id, DWORD) {
  // A timer repeats until killed, so each callback stops its own first. The id comes from the
  // system: without a window, SetTimer ignores the id it is passed.
  KillTimer(nullptr, id);
  BOOL translated = FALSE;
  UINT count = GetDlgItemInt(gDialog, kCount, &translated, FALSE);
  // The question mark marks a failed conversion, so "count 0?" could not pass for a real zero.
  gSteps.push_back("count " + std::to_string(count) + (translated ? "" : "?"));
  gSteps.push_back(IsDlgButtonChecked(gDialog, kCheck) ? "checked" : "unchecked");
  // The key goes to the focused control, and the dialog's loop turns Enter into a WM_COMMAND from
  // the default button, which reaches TestDlgProc as IDOK.
  SimulateKeyStroke(GetFocus(), VK_RETURN, "\r");
}

// Escape reaches the dialog procedure as a WM_COMMAND with IDCANCEL, without the Cancel button
// having the focus.
void CALLBACK PressEscape(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  SimulateKeyStroke(GetFocus(), VK_ESCAPE, "\x1b");
}

struct Dialogs : ::testing::Test {
  void SetUp() override {
    gSteps.clear();
    gDialog = nullptr;
  }
  // A responder left in place would go on answering the message boxes of later tests.
  void TearDown() override { SetMessageBoxResponder(nullptr); }
};

TEST_F(Dialogs, ModalDialogRunsItsLoopUntilEnterEndsIt) {
  // Named, not numbered: the program's own dialogs, registered for the process by any run of it, are.
  RegisterDialogResource("PlatformTestDialog", &kDialog);
  SetTimer(nullptr, 0, 20, PressEnter);
  INT_PTR result = DialogBoxParam(nullptr, "PlatformTestDialog", nullptr, TestDlgProc, reinterpret_cast<LPARAM>("joe"));
  EXPECT_EQ(result, 77);
  EXPECT_EQ(gSteps, (std::vector<std::string>{"init", "count 42", "checked", "ok"}));
  EXPECT_FALSE(IsWindow(gDialog));  // gone when the call returns
  // An unknown name fails with -1 before any dialog exists, so the null parameter is not read as a
  // string.
  EXPECT_EQ(DialogBoxParam(nullptr, "NoSuchDialog", nullptr, TestDlgProc, 0), -1);
}

TEST_F(Dialogs, EscapeCancels) {
  SetTimer(nullptr, 0, 20, PressEscape);
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kDialog, nullptr, TestDlgProc, reinterpret_cast<LPARAM>("x")), 0);
  EXPECT_EQ(gSteps.back(), "cancel");
}

// A multi-line edit leaves Enter to the default button unless it has ES_WANTRETURN; Escape is Cancel
// from either.
constexpr int kNotes = 104;
constexpr int kLines = 105;
const DialogItemTemplate kEditItems[] = {
    {"edit", kNotes, "", WS_TABSTOP | WS_BORDER | 0x0004 /* ES_MULTILINE */, 10, 10, 100, 24, 0},
    {"edit", kLines, "", WS_TABSTOP | WS_BORDER | 0x0004 | 0x1000 /* ES_WANTRETURN */, 10, 40, 100, 24, 0},
    {"button", IDOK, "OK", WS_TABSTOP | 0x0001 /* default push button */, 10, 70, 40, 14, 0},
    {"button", IDCANCEL, "Cancel", WS_TABSTOP, 60, 70, 40, 14, 0},
};
const DialogTemplate kEditDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 20, 20, 120, 90, "Edits",
                                    nullptr, 0, kEditItems, static_cast<int>(std::size(kEditItems))};
// Set by the test before each dialog opens: the edit that is typed into and read back at the end,
// and in gKeys the strokes that follow the typing.
int gKeyedEdit = 0;
std::vector<UINT> gKeys;

void CALLBACK TypeKeysIntoEdit(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  HWND edit = GetDlgItem(gDialog, gKeyedEdit);
  SetFocus(edit);
  SimulateTyping(edit, "ab");
  // Every key but Enter is sent with Escape's character, so gKeys may hold only these two. The
  // last one must close the dialog, or the modal call would not return.
  for (UINT key : gKeys) SimulateKeyStroke(edit, key, key == VK_RETURN ? "\r" : "\x1b");
}

// Reads the edit before calling EndDialog, while the control still exists. The text becomes the
// single step recorded, and the result is 1 for OK and 2 for Cancel.
INT_PTR CALLBACK EditDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) gDialog = dialog;
  if (message == WM_COMMAND && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL)) {
    char text[32] = {};
    GetDlgItemText(dialog, gKeyedEdit, text, sizeof text);
    gSteps.push_back(text);
    EndDialog(dialog, LOWORD(wParam) == IDOK ? 1 : 2);
    return TRUE;
  }
  return message == WM_INITDIALOG ? TRUE : FALSE;
}

TEST_F(Dialogs, EnterInAMultiLineEditIsTheDefaultButtonUnlessItWantsReturnAndEscapeCancels) {
  // In kNotes Enter presses OK and leaves "ab" as it was. In kLines it is text, giving "ab\r\n",
  // and the dialog stays open, so that case needs a following Escape to end it with 2.
  const struct {
    int edit;
    std::vector<UINT> keys;
    INT_PTR result;
    const char* text;
  } cases[] = {{kNotes, {VK_RETURN}, 1, "ab"},
               {kNotes, {VK_ESCAPE}, 2, "ab"},
               {kLines, {VK_RETURN, VK_ESCAPE}, 2, "ab\r\n"},
               {kLines, {VK_ESCAPE}, 2, "ab"}};
  for (const auto& c : cases) {
    gSteps.clear();
    gKeyedEdit = c.edit;
    gKeys = c.keys;
    SetTimer(nullptr, 0, 20, TypeKeysIntoEdit);
    EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kEditDialog, nullptr, EditDlgProc, 0), c.result) << c.edit;
    EXPECT_EQ(gSteps, (std::vector<std::string>{c.text})) << c.edit;
  }
}

TEST_F(Dialogs, ModelessDialogItemsAndTabOrder) {
  // A modeless dialog comes back at once and has no loop of its own, so this test has to pump the
  // messages itself.
  HWND dialog = CreateDialogIndirectParam(nullptr, &kDialog, nullptr, TestDlgProc, reinterpret_cast<LPARAM>("ann"));
  ASSERT_NE(dialog, nullptr);
  HWND name = GetDlgItem(dialog, kName);
  EXPECT_EQ(gInitFocus, name);
  char text[16];
  EXPECT_EQ(GetDlgItemText(dialog, kName, text, sizeof text), 3u);
  EXPECT_STREQ(text, "ann");
  struct Case {
    const char* text;
    BOOL isSigned;
    UINT value;
    BOOL translated;
  };
  // Blanks around the number are accepted, and a minus sign only when a signed value is asked for.
  // Trailing letters, no digits, or 4294967296, one more than a 32-bit UINT holds, give 0 with the
  // flag FALSE.
  for (Case c : {Case{"  12 ", FALSE, 12, TRUE}, Case{"-5", TRUE, static_cast<UINT>(-5), TRUE}, Case{"-5", FALSE, 0, FALSE},
                 Case{"7x", FALSE, 0, FALSE}, Case{"", FALSE, 0, FALSE}, Case{"4294967296", FALSE, 0, FALSE}}) {
    SetDlgItemText(dialog, kCount, c.text);
    // Neither TRUE nor FALSE, so the comparison below also shows that the call wrote the flag.
    BOOL translated = -1;
    EXPECT_EQ(GetDlgItemInt(dialog, kCount, &translated, c.isSigned), c.value) << c.text;
    EXPECT_EQ(translated, c.translated) << c.text;
  }
  EXPECT_EQ(GetNextDlgTabItem(dialog, name, FALSE), GetDlgItem(dialog, kCount));
  EXPECT_EQ(GetNextDlgTabItem(dialog, name, TRUE), GetDlgItem(dialog, IDCANCEL));  // wraps backwards
  SetFocus(name);
  SimulateKeyStroke(name, VK_TAB, "\t");
  MSG message;
  // IsDialogMessage consumes the Tab and moves the focus. Dispatching the message straight to the
  // edit would skip that step.
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE))
    if (!IsDialogMessage(dialog, &message)) DispatchMessage(&message);
  EXPECT_EQ(GetFocus(), GetDlgItem(dialog, kCount));
  // Four horizontal and eight vertical dialog units make one average character cell. Its pixel
  // size depends on the font, so only a positive result is required.
  RECT units{0, 0, 4, 8};
  MapDialogRect(dialog, &units);
  EXPECT_GT(units.right, 0);
  EXPECT_GT(units.bottom, 0);
  DestroyWindow(dialog);
  EXPECT_FALSE(IsWindow(name));
}

int gOwnerClicks = 0;
HWND gOwner = nullptr;
// Starts as TRUE so that the test fails if the callback never gets to run.
BOOL gOwnerEnabledDuringDialog = TRUE;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_LBUTTONDOWN) ++gOwnerClicks;
  return DefWindowProc(window, message, wParam, lParam);
}

// The click is sent before Enter, while the dialog is still open and the owner should be disabled.
void CALLBACK ClickOwnerThenEnter(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  gOwnerEnabledDuringDialog = IsWindowEnabled(gOwner);
  SimulateMouse(gOwner, WM_LBUTTONDOWN, 5, 5);
  SimulateMouse(gOwner, WM_LBUTTONUP, 5, 5);
  SimulateKeyStroke(GetFocus(), VK_RETURN, "\r");
}

TEST_F(Dialogs, TheOwnerTakesNoInputWhileTheModalDialogRunsAndIsActiveAfter) {
  WNDCLASS cls{};
  cls.lpfnWndProc = OwnerProc;
  cls.lpszClassName = "dialogowner";
  RegisterClass(&cls);
  gOwner = CreateWindow("dialogowner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                        nullptr, nullptr);
  SetTimer(nullptr, 0, 20, ClickOwnerThenEnter);
  EXPECT_EQ(DialogBoxIndirectParam(nullptr, &kDialog, gOwner, TestDlgProc, reinterpret_cast<LPARAM>("x")), 77);
  EXPECT_FALSE(gOwnerEnabledDuringDialog);
  EXPECT_EQ(gOwnerClicks, 0);
  EXPECT_TRUE(IsWindowEnabled(gOwner));
  EXPECT_EQ(GetActiveWindow(), gOwner);
  // The same click now counts, which shows that the earlier zero came from the disabled owner and
  // not from a click that misses the window.
  SimulateMouse(gOwner, WM_LBUTTONDOWN, 5, 5);
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
  EXPECT_EQ(gOwnerClicks, 1);
  DestroyWindow(gOwner);
}

// MB_TYPEMASK strips the icon and default-button bits, so MB_YESNO | MB_ICONEXCLAMATION is still
// recognised as a Yes/No box. Other types are answered with IDOK.
int Answer(HWND, const char* text, const char* title, UINT type) {
  gSteps.push_back(std::string(title) + ": " + text);
  return (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
}

TEST_F(Dialogs, MessageBoxAnswersFromTheResponder) {
  SetMessageBoxResponder(Answer);
  EXPECT_EQ(MessageBox(nullptr, "Are you sure?", "Wyst Warning!", MB_YESNO | MB_ICONEXCLAMATION), IDNO);
  EXPECT_EQ(gSteps, (std::vector<std::string>{"Wyst Warning!: Are you sure?"}));
}

// The test has no handle to the box, so the key goes to the active window, which is the box while
// its loop runs.
void CALLBACK PressEscapeInBox(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  SimulateKeyStroke(GetActiveWindow(), VK_ESCAPE, "\x1b");
}
void CALLBACK PressEnterInBox(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  SimulateKeyStroke(GetActiveWindow(), VK_RETURN, "\r");
}

TEST_F(Dialogs, ARealMessageBoxAnswersEnterWithItsDefaultAndEscapeOnlyWithCancel) {
  SetMessageBoxResponder(nullptr);  // the real box, in place of the fixture's default answers
  SetTimer(nullptr, 0, 20, PressEnterInBox);
  // The second button of a Yes/No box is No, so Enter must answer IDNO instead of the usual first
  // button.
  EXPECT_EQ(MessageBox(nullptr, "Quit?", "Wyst", MB_YESNO | MB_DEFBUTTON2), IDNO);
  SetTimer(nullptr, 0, 20, PressEscapeInBox);
  EXPECT_EQ(MessageBox(nullptr, "Text", "Wyst", MB_OKCANCEL), IDCANCEL);
  SetTimer(nullptr, 0, 20, PressEscapeInBox);
  // With OK as the only button there is no Cancel for Escape to choose, and the answer is IDOK.
  EXPECT_EQ(MessageBox(nullptr, "Done", "Wyst", MB_OK), IDOK);
}

TEST(Clipboard, TextGoesInAndComesBack) {
  EXPECT_TRUE(SetClipboardText("line one\r\nline two"));
  EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
  EXPECT_EQ(GetClipboardText(), "line one\r\nline two");
  SetClipboardText("caf\xe9 \x93q\x94");  // not UTF-8: read as CP-1252, as it is shown
  // The single byte 0xE9 becomes the pair C3 A9, and the curly quotes 0x93 and 0x94 become three
  // bytes each.
  EXPECT_EQ(GetClipboardText(), "caf\xc3\xa9 \xe2\x80\x9cq\xe2\x80\x9d");
}

}  // namespace

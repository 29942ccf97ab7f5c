// The small prompts driven as a user would: the number prompts, the input prompt's layouts and keys, the
// online timer's Reset and Cancel, the desktop windows flags and the connection-problem help switches.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "core/config.h"
#include "core/core.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/tick.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/profile.h"
#include "platform/simulate.h"
#include "platform/testing.h"
#include "resources/dialogs.h"
#include "support/app_fixture.h"
#include "ui/prompts.h"
#include "ui/ui.h"

namespace {

// Gives a control's text by its dialog id, at most 255 characters of it.
std::string Text(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// The rectangle is in screen coordinates. Controls of one dialog can be compared directly, but a
// comparison with the client area needs a conversion first.
RECT RectOf(HWND dialog, int id) {
  RECT rect{};
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  return rect;
}

// Runs one prompt modally and hands back the value it ended with. The callback acts as the user
// and must bring about the end of the dialog, because Run returns only then; prompts that take
// their text or kind from globals need those set before the call.
class Prompts : public ModalDialogTest {
 protected:
  INT_PTR Run(int resource, DLGPROC procedure, std::function<void(HWND)> inside) {
    // The hook is replaced by each run and stays set afterwards.
    gInsideDialog = std::move(inside);
    return DialogBoxParam(gInstance, MAKEINTRESOURCE(resource), gMainWnd, procedure, 0);
  }
};

// An accepted prompt never gives less than 1, so 0 can only mean Cancel. Typing "0" and pressing
// OK therefore gives 1, while "7" with Cancel gives 0.
TEST_F(Prompts, TheGotoPromptGivesOneForNoNumberOrANegativeAndZeroOnCancel) {
  const struct {
    const char* typed;
    int command;
    INT_PTR result;
  } cases[] = {{"12", IDOK, 12}, {"abc", IDOK, 1}, {"-5", IDOK, 1}, {"0", IDOK, 1}, {"7", IDCANCEL, 0}};
  for (const auto& c : cases) {
    const INT_PTR result = Run(IDD_GOTO_LINE_DIALOG, GotoLineDlgProc, [&](HWND dialog) {
      SetDlgItemText(dialog, IDC_NUMBER_BOX, c.typed);
      // Posted so that the dialog ends after the callback has returned.
      PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(c.command), 0);
    });
    EXPECT_EQ(result, c.result) << c.typed;
  }
}

TEST_F(Prompts, AThreeLinePromptMakesTheLabelThreeLinesHighAndMovesTheBoxBelowIt) {
  INT_PTR result = 0;
  // The first run only measures the label with a one-line prompt. That height is the unit for the
  // second run, where three lines must give exactly three times as much.
  gInputPrompt = "one";
  gInputKind = INPUT_TEXT;
  int oneLine = 0;
  Run(IDD_INPUT_DIALOG, InputDlgProc, [&](HWND dialog) {
    const RECT label = RectOf(dialog, IDC_INPUT_LABEL);
    oneLine = label.bottom - label.top;
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  gInputPrompt = "one\r\ntwo\r\nthree";
  result = Run(IDD_INPUT_DIALOG, InputDlgProc, [&](HWND dialog) {
    // The counter is 1 while the prompt is open and back at 0 once it has ended, which the last
    // line of the test checks.
    EXPECT_EQ(gCodeEditDialogs, 1);
    const RECT label = RectOf(dialog, IDC_INPUT_LABEL);
    EXPECT_EQ(label.bottom - label.top, 3 * oneLine);
    const RECT box = RectOf(dialog, IDC_INPUT_BOX);
    // The positions are checked from top to bottom: label, reply box, buttons. A label that grew
    // without moving the rest would cover the box.
    EXPECT_GE(box.top, label.bottom);
    EXPECT_GE(RectOf(dialog, IDOK).top, box.bottom);
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_INPUT_BOX)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_INPUT_HIDDEN)));
    SetDlgItemText(dialog, IDC_INPUT_BOX, "answer");
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  // The prompt is a plain pointer shared by all tests, so it is cleared as soon as the dialog is
  // done with it.
  gInputPrompt = nullptr;
  EXPECT_EQ(result, 1);
  EXPECT_EQ(gInputReply, "answer");
  EXPECT_EQ(gCodeEditDialogs, 0);
}

// What the label draws (its text broken into lines at its width, in its font) fits its height, last
// line whole, and the reply box and the buttons stand below it inside the dialog.
TEST_F(Prompts, EveryLineOfThePromptShowsWholeWrappedOrNot) {
  const struct {
    const char* prompt;
    int kind;
  } cases[] = {{"one\r\ntwo\r\nthree", INPUT_TEXT},
               {"A long question that the label cannot hold on one line, so that it wraps onto the next ones: "
                "which nick should the script use when it joins the channel?",
                INPUT_TEXT},
               {"A long question that the label cannot hold on one line, so that it wraps: do you want that?",
                INPUT_YES_NO}};
  for (const auto& c : cases) {
    gInputPrompt = c.prompt;
    gInputKind = c.kind;
    Run(IDD_INPUT_DIALOG, InputDlgProc, [&](HWND dialog) {
      // The message waits in the queue until the callback returns, so everything below is still
      // measured on the open dialog.
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
      // The Yes/No kind shows its question in a centred label of its own; the other kinds use the
      // ordinary one.
      const int labelId = c.kind == INPUT_YES_NO ? IDC_INPUT_LABEL_CENTRED : IDC_INPUT_LABEL;
      HWND label = GetDlgItem(dialog, labelId);
      RECT inside{};
      GetClientRect(label, &inside);
      HDC dc = GetDC(label);
      TEXTMETRIC metrics{};
      GetTextMetrics(dc, &metrics);
      RECT text{0, 0, inside.right, 0};
      // DT_CALCRECT draws nothing: it keeps the given width and sets text.bottom to the height
      // that the wrapped text needs.
      DrawText(dc, c.prompt, -1, &text, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
      ReleaseDC(label, dc);
      // Makes sure the prompt really takes two lines or more at this width. With a text that fits
      // on one line, the height check that follows would prove little.
      EXPECT_GE(text.bottom, 2 * metrics.tmHeight) << c.prompt;
      EXPECT_GE(inside.bottom, text.bottom) << c.prompt;
      const RECT labelRect = RectOf(dialog, labelId);
      const RECT ok = RectOf(dialog, IDOK);
      // The Yes/No kind has no reply box, so there only the label and the buttons are compared.
      if (c.kind != INPUT_YES_NO) {
        const RECT box = RectOf(dialog, IDC_INPUT_BOX);
        EXPECT_GE(box.top, labelRect.bottom) << c.prompt;
        EXPECT_GE(ok.top, box.bottom) << c.prompt;
      }
      EXPECT_GE(ok.top, labelRect.bottom) << c.prompt;
      // The button's corner is in screen coordinates and the client rectangle starts at 0,0, so
      // the point is converted before the two are compared.
      POINT okBottom{ok.right, ok.bottom};
      ScreenToClient(dialog, &okBottom);
      RECT client{};
      GetClientRect(dialog, &client);
      EXPECT_LE(okBottom.y, client.bottom) << c.prompt;
    });
  }
  gInputPrompt = nullptr;
  gInputKind = INPUT_TEXT;
}

TEST_F(Prompts, TheYesNoKindShowsButtonsOnlyAndTheHiddenKindAMaskedBox) {
  gInputPrompt = "Sure?";
  gInputKind = INPUT_YES_NO;
  Run(IDD_INPUT_DIALOG, InputDlgProc, [&](HWND dialog) {
    // The kind reuses the OK and Cancel buttons under new captions, so the command ids stay the
    // same as in the other prompts.
    EXPECT_EQ(Text(dialog, IDOK), "&Yes");
    EXPECT_EQ(Text(dialog, IDCANCEL), "&No");
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, IDC_INPUT_LABEL_CENTRED)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_INPUT_BOX)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, IDC_INPUT_HIDDEN)));
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  gInputKind = INPUT_HIDDEN;
  const INT_PTR result = Run(IDD_INPUT_DIALOG, InputDlgProc, [&](HWND dialog) {
    HWND hidden = GetDlgItem(dialog, IDC_INPUT_HIDDEN);
    EXPECT_TRUE(IsWindowVisible(hidden));
    EXPECT_TRUE(GetWindowLong(hidden, GWL_STYLE) & ES_PASSWORD);
    // The masked box is a separate control, yet its text arrives in the same gInputReply as that
    // of the visible box.
    SetWindowText(hidden, "secret");
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  gInputPrompt = nullptr;
  // Back to the ordinary kind, since the setting is global and would change the prompt of a later
  // test.
  gInputKind = INPUT_TEXT;
  EXPECT_EQ(result, 1);
  EXPECT_EQ(gInputReply, "secret");
}

// The prompt as a script user meets it: the line typed into the status window's input line opens it,
// the reply is typed into the box (a multi-line one without ES_WANTRETURN, or the hidden-text one) and
// Enter or Escape ends it, as in the Yes/No prompt; the answer reaches the line. The prompt runs
// inside the handling of the key that sent the line. The other button, posted after the keys, ends a
// prompt that ignored them.
TEST_F(Prompts, APromptOfATypedLineTakesItsReplyAndEnterOrEscapeFromTheKeyboard) {
  const struct {
    const char* line;
    UINT key;
    const char* echoed;
  } cases[] = {{"//echo -s reply: $?=\"Who?\" end", VK_RETURN, "reply: hello end"},
               {"//echo -s reply: $?=\"Who?\" end", VK_ESCAPE, "reply: end"},
               {"//echo -s reply: $?*=\"Secret?\" end", VK_RETURN, "reply: hello end"},
               {"//echo -s reply: $?*=\"Secret?\" end", VK_ESCAPE, "reply: end"},
               {"//echo -s reply: $?!=\"Sure?\" end", VK_RETURN, "reply: $true end"},
               {"//echo -s reply: $?!=\"Sure?\" end", VK_ESCAPE, "reply: $false end"}};
  HWND input = FindWindowByHandle(gStatusWnd)->inputWnd;
  for (const auto& c : cases) {
    SetFocus(input);
    // Only the "$?!" form asks a Yes/No question; it has no box to type into, so the callback just
    // presses the key there.
    const bool yesNo = std::strstr(c.line, "$?!") != nullptr;
    gInsideDialog = [&](HWND) {
      // The text goes to whatever has the focus, so this also shows that the prompt opens with its
      // reply box focused. For Escape it is typed as well and must not reach the echoed line.
      if (!yesNo) SimulateTyping(GetFocus(), "hello");
      SimulateKeyStroke(nullptr, c.key, c.key == VK_RETURN ? "\r" : "\x1b");
      // The opposite button makes an ignored key visible. If Enter did nothing in the first case,
      // Cancel would end the prompt and the echo would be "reply: end" instead of "reply: hello
      // end".
      PostMessage(GetActiveWindow(), WM_COMMAND, c.key == VK_RETURN ? IDCANCEL : IDOK, 0);
    };
    // Counted before the line is sent, so the wait below ends on a new row and not on one left by
    // the previous case.
    const std::size_t before = WindowRows(gStatusWnd).size();
    SimulateTyping(input, c.line);
    SimulateKeyStroke(input, VK_RETURN, "\r");
    ASSERT_TRUE(RunLoopUntil([&] { return WindowRows(gStatusWnd).size() > before; }, 10000, "the echoed reply"));
    EXPECT_EQ(WindowRows(gStatusWnd).back(), c.echoed) << c.line << ", key " << c.key;
  }
}

TEST_F(Prompts, CancelAfterResetRestoresTheOnlineTimeAndTheResetDate) {
  // Three different values, so that a mix-up of hours, minutes and seconds would show in
  // "03:04:05" and in the checks after Cancel.
  gOnlineHours = 3;
  gOnlineMinutes = 4;
  gOnlineSeconds = 5;
  gOnlineLastReset = "Mon Jan  1 00:00:00 2024";
  Run(IDD_ONLINE_TIMER_DIALOG, OnlineTimerDlgProc, [&](HWND dialog) {
    EXPECT_EQ(gOnlineTimerDlg, dialog);
    EXPECT_EQ(Text(dialog, IDC_ONLINE_TIME), "03:04:05");
    // Sent, not posted: the reset has been handled when the next line reads the time.
    SendMessage(dialog, WM_COMMAND, IDC_ONLINE_RESET, 0);
    EXPECT_EQ(Text(dialog, IDC_ONLINE_TIME), "00:00:00");
    EXPECT_NE(Text(dialog, IDC_ONLINE_LAST_RESET), "Mon Jan  1 00:00:00 2024");
    // Reset clears the running counters at once, before the dialog is closed. Cancel therefore has
    // to put back saved values, not merely skip storing new ones.
    EXPECT_EQ(gOnlineHours, 0);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(gOnlineTimerDlg, nullptr);
  EXPECT_EQ(gOnlineHours, 3);
  EXPECT_EQ(gOnlineMinutes, 4);
  EXPECT_EQ(gOnlineSeconds, 5);
  EXPECT_EQ(gOnlineLastReset, "Mon Jan  1 00:00:00 2024");
}

TEST_F(Prompts, WhileConnectedTheOnlineTimerLeavesTheNickInTheStatusCaption) {
  // Sets up the look of a connection through globals alone; the nick and server name are what the
  // caption has to show.
  gConnected = 1;
  gServerSocket = 1000000;  // never a real socket: only looked at
  std::snprintf(gNick, sizeof gNick, "bob");
  std::snprintf(gServerName, sizeof gServerName, "irc.test");
  gUserModes[0] = '\0';
  gAltNickInUse = 0;
  // Reads the caption anew on each call, so it can be checked both while the dialog is open and
  // after it has closed.
  const auto caption = [] {
    char text[128] = {};
    GetWindowText(gStatusWnd, text, sizeof text);
    return std::string(text);
  };
  // What the dialog does before it closes, then how it closes.
  const struct {
    int action;
    int close;
  } cases[] = {{IDC_ONLINE_RESET, IDCANCEL}, {IDC_ONLINE_ON, IDCANCEL}, {IDC_ONLINE_RESET, IDOK}};
  for (const auto& c : cases) {
    // Every case starts with the timer off, whatever the case before it left behind.
    gOnlineTimerOn = 0;
    Run(IDD_ONLINE_TIMER_DIALOG, OnlineTimerDlgProc, [&](HWND dialog) {
      SendMessage(dialog, WM_COMMAND, static_cast<WPARAM>(c.action), 0);
      // rfind with position 0 gives 0 only when the caption begins with this text; anything that
      // follows it is accepted.
      EXPECT_EQ(caption().rfind("Status: bob on irc.test", 0), 0u) << caption();
      PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(c.close), 0);
    });
    EXPECT_EQ(caption().rfind("Status: bob on irc.test", 0), 0u) << c.action << " " << c.close << ": " << caption();
  }
  // Takes the pretended connection back and redraws the caption, so that later tests find an
  // unconnected status window.
  gConnected = 0;
  gServerSocket = -1;
  SetStatusCaption(1);
}

TEST_F(Prompts, DesktopWindowsTicksAreTheFlagsInverted) {
  // A tick means a desktop window and the flag means the opposite, so 1 opens as a clear box 131
  // and 0 as a ticked box 136. Swapping both ticks must swap both flags at OK.
  gQueryInMdi = 1;
  gFingerInMdi = 0;
  const INT_PTR result = Run(IDD_DESKTOP_WINDOWS_DIALOG, DesktopWindowsDlgProc, [&](HWND dialog) {
    EXPECT_FALSE(IsDlgButtonChecked(dialog, 131));
    EXPECT_TRUE(IsDlgButtonChecked(dialog, 136));
    CheckDlgButton(dialog, 131, BST_CHECKED);
    CheckDlgButton(dialog, 136, BST_UNCHECKED);
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(gQueryInMdi, 0);
  EXPECT_EQ(gFingerInMdi, 1);
}

TEST_F(Prompts, TheConnectHelpDialogEndsWithItsBoxAndTheGroupBitsSilenceTheirKinds) {
  gConnectHelpOff = 0;
  // Not yet open: the offer is shown; closed without the tick, nothing is silenced.
  gInsideDialog = [](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); };
  EXPECT_EQ(ShowConnectProblemHelp(4), 1);
  EXPECT_EQ(gConnectHelpOff, 0);
  // The dialog's result is the state of the box, not the button used: it ends with Cancel here and
  // still gives 1 because the box was ticked.
  const INT_PTR ticked = Run(IDD_CONNECT_HELP_DIALOG, ConnectProblemDlgProc, [](HWND dialog) {
    EXPECT_FALSE(IsDlgButtonChecked(dialog, IDC_CONNECT_HELP_NEVER));
    CheckDlgButton(dialog, IDC_CONNECT_HELP_NEVER, BST_CHECKED);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(ticked, 1);
  // The value 2 silences kinds 3 and 4 together, while kinds 1 and 5 are still offered. A result
  // of 1 means the help was offered, 0 that it was not.
  gConnectHelpOff = 2;  // "don't help me again" for a server problem
  EXPECT_EQ(ShowConnectProblemHelp(3), 0);
  EXPECT_EQ(ShowConnectProblemHelp(4), 0);
  EXPECT_EQ(ShowConnectProblemHelp(1), 1);
  EXPECT_EQ(ShowConnectProblemHelp(5), 1);
  EXPECT_EQ(ShowConnectProblemHelp(9), 0);
  EXPECT_EQ(gConnectAttempt, 0);
  // The switches are global, so they are cleared again for the tests that follow.
  gConnectHelpOff = 0;
}

}  // namespace

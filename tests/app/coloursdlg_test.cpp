// The colours dialog driven as a user would (a row chosen, swatches clicked and dragged over, Reset,
// the colour chooser on a right click) and the colour-number popup over an input line.
#include "core/coloursdlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "core/colours.h"
#include "core/core.h"
#include "core/settings.h"
#include "core/window.h"
#include "platform/choosecolour.h"
#include "platform/controls.h"
#include "platform/profile.h"
#include "platform/testing.h"
#include "resources/dialogs.h"
#include "support/app_fixture.h"

namespace {

// What the test does inside each modal dialog, in the order they open.
POINT CentreOf(HWND dialog, int id) {
  // GetWindowRect answers in screen coordinates, while mouse messages sent to the dialog carry
  // client ones, hence the conversion at the end.
  RECT rect{};
  GetWindowRect(GetDlgItem(dialog, id), &rect);
  POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
  ScreenToClient(dialog, &centre);
  return centre;
}

// SendMessage returns only after the dialog has handled the click, so a test can read the outcome
// on its next line. The default keys say that the left button is held, which is what makes a
// WM_MOUSEMOVE count as a drag.
void Click(HWND dialog, UINT message, POINT at, WPARAM keys = MK_LBUTTON) {
  SendMessage(dialog, message, keys, MAKELPARAM(at.x, at.y));
}

bool SectionExists(const char* section) {
  char keys[64] = {};
  // A null key asks for the names of all keys in the section. A missing or empty section gives an
  // empty string, so testing the first character is enough.
  GetPrivateProfileString(section, nullptr, "", keys, sizeof keys, gSettingsFile.c_str());
  return keys[0] != '\0';
}

class ColoursDialog : public ModalDialogTest {
 protected:
  // DialogBoxParam blocks until the dialog ends, so the callback has to post IDOK or IDCANCEL
  // itself. Posting instead of sending lets the callback finish before the dialog goes away.
  INT_PTR Run(std::function<void(HWND)> inside) {
    gInsideDialog = std::move(inside);
    return DialogBoxParam(gInstance, MAKEINTRESOURCE(IDD_COLOURS_DIALOG), gMainWnd, ColoursDlgProc, 0);
  }
};

TEST_F(ColoursDialog, OkRecoloursNickListLinesOfTheOldListboxTextNumber) {
  HWND channel = CreateWindowOfType("#c", WT_CHANNEL, 0);
  ASSERT_NE(channel, nullptr);
  WindowInfo* record = FindWindowByHandle(channel);
  const int listboxText = FindColourRow("Listbox text");
  const int old = gColourAssignments[listboxText].colour;
  for (const char* nick : {"@op", "plain"}) {
    LRESULT at = SendMessage(record->listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(nick));
    // The item data of a nick is its colour number. Two nicks get the old "Listbox text" number
    // and a third gets 4, so the test relies on the old number not being 4.
    SendMessage(record->listWnd, LB_SETITEMDATA, static_cast<WPARAM>(at), old);
  }
  LRESULT other = SendMessage(record->listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("other"));
  SendMessage(record->listWnd, LB_SETITEMDATA, static_cast<WPARAM>(other), 4);
  const INT_PTR result = Run([&](HWND dialog) {
    SendDlgItemMessage(dialog, IDC_COLOUR_ROW_LIST, CB_SETCURSEL, listboxText, 0);
    // The swatch controls have consecutive ids, so first + 12 is the swatch of colour 12.
    Click(dialog, WM_LBUTTONDOWN, CentreOf(dialog, IDC_COLOUR_SWATCH_FIRST + 12));
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(gColourAssignments[listboxText].colour, 12);
  EXPECT_EQ(gColourListboxText, 12);
  int twelves = 0, fours = 0;
  for (WPARAM i = 0; i < 3; ++i) {
    const LRESULT data = SendMessage(record->listWnd, LB_GETITEMDATA, i, 0);
    twelves += data == 12;
    fours += data == 4;
  }
  // The two nicks that had the old number follow it to 12, while the one with 4 keeps its own
  // colour.
  EXPECT_EQ(twelves, 2);
  EXPECT_EQ(fours, 1);
  // The chosen row is still remembered after the dialog has closed.
  EXPECT_EQ(gColoursDlgSelection, listboxText);
}

TEST_F(ColoursDialog, ResetThenCancelKeepsTheDefaultPaletteAndTheNamedColours) {
  gColourPalette[4] = RGB(1, 2, 3);
  SavePaletteSettings();
  ASSERT_TRUE(SectionExists("rgb"));
  const int normal = FindColourRow("Normal text");
  gColourAssignments[normal].colour = 7;
  Run([](HWND dialog) {
    // Reset takes effect at once: it restores the palette and removes the [rgb] section, and the
    // Cancel that follows does not bring either back. The assignment of 7 made before the dialog
    // opened is left as it was.
    SendMessage(dialog, WM_COMMAND, IDC_COLOUR_RESET, 0);
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(gColourPalette[4], RGB(255, 0, 0));
  EXPECT_FALSE(SectionExists("rgb"));
  EXPECT_EQ(gColourAssignments[normal].colour, 7);
}

TEST_F(ColoursDialog, PreviewClicksSelectRowsAndDraggingOverSwatchesRecolours) {
  int selected = -1, working = -1, strip = -1;
  const int row = 3;
  Run([&](HWND dialog) {
    RECT preview{};
    GetWindowRect(GetDlgItem(dialog, IDC_COLOUR_PREVIEW), &preview);
    // Preview lines are 15 pixels high, start 3 pixels down, and the first one stands for row 1.
    // Row 3 gives 3 + 2 * 15 + 4 = 37, a point inside the third line.
    POINT name{preview.left + 6, preview.top + 3 + (row - 1) * 15 + 4};
    ScreenToClient(dialog, &name);
    Click(dialog, WM_LBUTTONDOWN, name);
    selected = static_cast<int>(SendDlgItemMessage(dialog, IDC_COLOUR_ROW_LIST, CB_GETCURSEL, 0, 0));
    Click(dialog, WM_MOUSEMOVE, CentreOf(dialog, IDC_COLOUR_SWATCH_FIRST + 2));
    Click(dialog, WM_MOUSEMOVE, CentreOf(dialog, IDC_COLOUR_SWATCH_FIRST + 9));
    Click(dialog, WM_MOUSEMOVE, CentreOf(dialog, IDC_COLOUR_SWATCH_FIRST + 3), 0);  // button up: nothing
    // Read while the dialog is still open, because the pending colour lives in the working field.
    // The drag passed over 2 and then 9, and the last move had no button down, so 9 is expected.
    working = gColourAssignments[row].working;
    // The right strip's top line is "Listbox text".
    POINT inStrip{preview.right - 40, preview.top + 8};
    ScreenToClient(dialog, &inStrip);
    Click(dialog, WM_LBUTTONDOWN, inStrip);
    strip = static_cast<int>(SendDlgItemMessage(dialog, IDC_COLOUR_ROW_LIST, CB_GETCURSEL, 0, 0));
    // Setting WYST_SCREENSHOT to a folder saves a picture of the dialog. The forced repaint comes
    // first so that the picture shows the latest selection.
    if (const char* folder = std::getenv("WYST_SCREENSHOT")) {
      InvalidateRect(dialog, nullptr, TRUE);
      UpdateWindow(dialog);
      GrabWindowPng(dialog, std::string(folder) + "/colours.png");
    }
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(selected, row);
  EXPECT_EQ(working, 9);
  EXPECT_EQ(strip, FindColourRow("Listbox text"));
}

TEST_F(ColoursDialog, RightClickOnASwatchChoosesItsColour) {
  std::string initial;
  Run([&](HWND dialog) {
    // The same callback runs for both dialogs, and the red field tells them apart, since the
    // colours dialog has none.
    if (GetDlgItem(dialog, IDC_COLOUR_RED) != nullptr) {  // the colour chooser, opened from the swatch
      char red[8] = {};
      GetDlgItemText(dialog, IDC_COLOUR_RED, red, sizeof red);
      initial = red;
      SetDlgItemInt(dialog, IDC_COLOUR_RED, 10, FALSE);
      SetDlgItemInt(dialog, IDC_COLOUR_GREEN, 20, FALSE);
      SetDlgItemInt(dialog, IDC_COLOUR_BLUE, 30, FALSE);
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
      return;
    }
    Click(dialog, WM_RBUTTONUP, CentreOf(dialog, IDC_COLOUR_SWATCH_FIRST + 4), 0);
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(initial, "255");  // colour 4 is red
  // The three numbers typed in the chooser become one palette entry, kept when the colours dialog
  // is closed with OK.
  EXPECT_EQ(gColourPalette[4], RGB(10, 20, 30));
}

TEST_F(ColoursDialog, ThePopupTypesTheClickedNumberBeforeTheSelection) {
  WindowInfo* status = FindWindowByHandle(gStatusWnd);
  ASSERT_NE(status, nullptr);
  HWND edit = status->inputWnd;
  SetWindowText(edit, "abcd");
  // Selects "bc", the characters from 1 up to but not including 3.
  SendMessage(edit, EM_SETSEL, 1, 3);
  ASSERT_EQ(ShowColourPopup(edit, 1), 1);
  EXPECT_EQ(ShowColourPopup(edit, 1), 0);  // one popup at a time
  HWND popup = gColourPopup;
  ASSERT_NE(popup, nullptr);
  RECT popupRect{}, editRect{};
  GetWindowRect(popup, &popupRect);
  GetWindowRect(edit, &editRect);
  // The popup sits above the input line with a gap of 3 pixels.
  EXPECT_EQ(popupRect.bottom, editRect.top - 3);
  Click(popup, WM_LBUTTONDOWN, CentreOf(popup, IDC_COLOUR_SWATCH_FIRST + 4));
  char text[32] = {};
  GetWindowText(edit, text, sizeof text);
  // The 4 goes in at position 1 and the selected "bc" is not replaced. The caret ends up behind
  // the digit, at 2, with nothing selected.
  EXPECT_STREQ(text, "a4bcd");
  DWORD start = 0, end = 0;
  SendMessage(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 2u);
  CloseColourPopup();
  EXPECT_EQ(gColourPopup, nullptr);
  EXPECT_FALSE(IsWindow(popup));
}

}  // namespace

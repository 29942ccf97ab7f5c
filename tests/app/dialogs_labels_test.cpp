// Text the dialogs draw themselves is of a readable size: the selected tab's label of the Setup, Options
// and Address Book tab strips, the names in the Colours preview and the script editor's text, measured
// in what is drawn. With WYST_SCREENSHOT naming a folder, pictures of those dialogs are saved there.
#include "support/app_fixture.h"

#include "core/coloursdlg.h"
#include "core/core.h"
#include "core/menucmd.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "resources/dialogs.h"
#include "ui/editor.h"
#include "ui/tabstrip.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

// The smallest readable height of a label's ink in pixels, from the top of its capitals down: the dialog
// font's capitals stand 8 pixels high, an 8-pixel font's 6 at most.
constexpr int kReadableInk = 8;

int Distance(COLORREF a, COLORREF b) {
  return std::abs(GetRValue(a) - GetRValue(b)) + std::abs(GetGValue(a) - GetGValue(b)) +
         std::abs(GetBValue(a) - GetBValue(b));
}

// The height of what is drawn in the rectangle of the window's client area: from the first to the last
// row with an ink pixel.
int InkHeight(HWND window, const RECT& area, const std::function<bool(COLORREF)>& isInk) {
  HDC dc = GetDC(window);
  int first = -1, last = -1;
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (!isInk(GetPixel(dc, x, y))) continue;
      if (first < 0) first = y;
      last = y;
      break;
    }
  }
  ReleaseDC(window, dc);
  return first < 0 ? 0 : last - first + 1;
}

RECT RectIn(HWND dialog, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

void SaveScreenshot(HWND dialog, const char* name) {
  if (const char* folder = std::getenv("WYST_SCREENSHOT")) {
    EXPECT_TRUE(GrabWindowPng(dialog, std::string(folder) + "/" + name));
  }
}

class DialogLabels : public ModalDialogTest {
 protected:
  void Run(int resource, DLGPROC procedure, const std::function<void(HWND)>& inside) {
    bool ran = false;
    gInsideDialog = [&](HWND dialog) {
      ran = true;
      UpdateWindow(dialog);
      DrainMessages();
      inside(dialog);
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    RunModalDialog(gMainWnd, resource, procedure);
    EXPECT_TRUE(ran) << "dialog " << resource;
  }
};

TEST_F(DialogLabels, TheSelectedTabsLabelIsAsHighAsTheDialogsText) {
  const struct {
    int resource;
    DLGPROC procedure;
    const char* picture;
  } dialogs[] = {{IDD_SETUP, SetupDlgProc, "setup.png"},
                 {IDD_OPTIONS, OptionsDlgProc, "options-tabs.png"},
                 {IDD_ADDRESS_BOOK, AddressBookDlgProc, "address-book.png"}};
  for (const auto& d : dialogs) {
    Run(d.resource, d.procedure, [&](HWND dialog) {
      // The selected label alone is drawn in the highlight colour, inside the strip above the frame.
      const RECT frame = RectIn(dialog, GetDlgItem(dialog, IDC_TAB_FRAME));
      RECT client{};
      GetClientRect(dialog, &client);
      const RECT strip{0, 0, client.right, frame.top + 8};
      const COLORREF label = GetSysColor(COLOR_HIGHLIGHT);
      const int ink = InkHeight(dialog, strip, [&](COLORREF c) { return Distance(c, label) < 48; });
      EXPECT_GE(ink, kReadableInk) << d.picture;
      SaveScreenshot(dialog, d.picture);
    });
  }
}

TEST_F(DialogLabels, TheColoursPreviewNamesAreAsHighAsTheDialogsText) {
  Run(IDD_COLOURS, ColoursDlgProc, [](HWND dialog) {
    // The first line of the preview's first column: one name in its own colour on the background colour.
    const RECT preview = RectIn(dialog, GetDlgItem(dialog, IDC_COLOUR_PREVIEW));
    const RECT line{preview.left + 1, preview.top + 1, preview.left + 90, preview.top + 18};
    HDC dc = GetDC(dialog);
    const COLORREF background = GetPixel(dc, preview.left + 2, preview.top + 2);
    ReleaseDC(dialog, dc);
    const int ink = InkHeight(dialog, line, [&](COLORREF c) { return Distance(c, background) > 150; });
    EXPECT_GE(ink, kReadableInk);
    SaveScreenshot(dialog, "colours.png");
  });
}

TEST_F(DialogLabels, TheScriptEditorsTextIsAsHighAsTheDialogsText) {
  Run(IDD_SCRIPT_EDITOR, ScriptEditorDlgProc, [](HWND dialog) {
    HWND edit = GetDlgItem(dialog, IDC_EDITOR_TEXT);
    HFONT font = reinterpret_cast<HFONT>(SendMessage(edit, WM_GETFONT, 0, 0));
    ASSERT_NE(font, nullptr);
    HDC dc = GetDC(edit);
    HFONT old = SelectObject(dc, font);
    TEXTMETRIC metrics{};
    GetTextMetrics(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(edit, dc);
    EXPECT_GE(metrics.tmHeight, 13);  // the cell of the dialog font
    SaveScreenshot(dialog, "script-editor.png");
  });
}

}  // namespace

// Text the dialogs draw themselves is of a readable size: the selected tab's label of the Setup, Options
// and Address Book tab strips, the names in the Colours preview and the script editor's text, measured
// in what is drawn; every label and box of every template shows its whole text; the tab strip is drawn
// in the dialogs' face. With WYST_SCREENSHOT naming a folder, pictures of those dialogs are saved there.
#include "support/app_fixture.h"

#include "core/coloursdlg.h"
#include "core/core.h"
#include "core/menucmd.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/snapshot.h"
#include "platform/testing.h"
#include "resources/dialogs.h"
#include "ui/editor.h"
#include "ui/tabstrip.h"
#include "ui/ui.h"

#include "platform/internal.h"

#include <QAbstractButton>
#include <QLabel>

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

const struct {
  int resource;
  DLGPROC procedure;
  const char* picture;
} kTabbedDialogs[] = {{IDD_SETUP, SetupDlgProc, "setup.png"},
                      {IDD_OPTIONS, OptionsDlgProc, "options-tabs.png"},
                      {IDD_ADDRESS_BOOK, AddressBookDlgProc, "address-book.png"}};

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
  for (const auto& d : kTabbedDialogs) {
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

// The tab strip's band, beside the last tab above the page frame, is the face the dialog is shown in
// (its bottom left corner, where no control stands), and so is the system's button face.
TEST_F(DialogLabels, TheTabStripsBandIsTheDialogsFace) {
  for (const auto& d : kTabbedDialogs) {
    Run(d.resource, d.procedure, [&](HWND dialog) {
      const RECT frame = RectIn(dialog, GetDlgItem(dialog, IDC_TAB_FRAME));
      RECT client{};
      GetClientRect(dialog, &client);
      const COLORREF face = GrabbedPixel(dialog, 1, client.bottom - 2);
      EXPECT_EQ(GrabbedPixel(dialog, frame.right - 3, frame.top - 3), face) << d.picture;
      EXPECT_EQ(GetSysColor(COLOR_BTNFACE), face) << d.picture;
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

// Every static label, check box and radio button of every template shows its whole text: a label's text,
// broken into lines at its width as the label draws it (DrawText's lines), fits its height with no line
// wider than it; a button's indicator and text fit its width. Hidden tab pages keep 0x01 where their
// mnemonic goes; it is read as the "&" it becomes. Every dialog fits the screen.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// The size the text of a label needs, measured with the label's font on its DC.
SIZE LabelTextSize(HWND label, const char* text, DWORD style, int width) {
  const DWORD kind = style & SS_TYPEMASK;
  UINT format = DT_CALCRECT | ((style & SS_NOPREFIX) ? DT_NOPREFIX : 0);
  if (kind == SS_LEFT || kind == SS_CENTER || kind == SS_RIGHT) format |= DT_WORDBREAK;
  HDC dc = GetDC(label);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(label, WM_GETFONT, 0, 0));
  HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  RECT r{0, 0, width, 0};
  DrawText(dc, text, -1, &r, format);
  if (old != nullptr) SelectObject(dc, old);
  ReleaseDC(label, dc);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

std::string WhatDoesNotFit(HWND control, const std::string& text) {
  WindowRecord* record = FindWindowRecord(control);
  if (record == nullptr || record->outer == nullptr || text.empty()) return "";
  RECT client{};
  GetClientRect(control, &client);
  if (dynamic_cast<QLabel*>(record->outer) != nullptr) {
    const DWORD kind = record->style & SS_TYPEMASK;
    if (kind != SS_LEFT && kind != SS_CENTER && kind != SS_RIGHT && kind != SS_SIMPLE && kind != SS_LEFTNOWORDWRAP) return "";
    const SIZE needed = LabelTextSize(control, text.c_str(), record->style, client.right);
    if (needed.cx <= client.right && needed.cy <= client.bottom) return "";
    return "label \"" + text + "\" needs " + std::to_string(needed.cx) + "x" + std::to_string(needed.cy) + " in " +
           std::to_string(client.right) + "x" + std::to_string(client.bottom);
  }
  auto* button = dynamic_cast<QAbstractButton*>(record->outer);
  if (button == nullptr || !button->isCheckable()) return "";
  const int wanted = button->sizeHint().width();
  if (wanted <= client.right) return "";
  return "button \"" + text + "\" needs " + std::to_string(wanted) + " in " + std::to_string(client.right);
}

TEST_F(DialogLabels, EveryLabelAndBoxOfEveryTemplateShowsItsWholeText) {
  ASSERT_FALSE(RegisteredDialogTemplates().empty());
  for (const DialogTemplate* dialogTemplate : RegisteredDialogTemplates()) {
    const std::string title = dialogTemplate->title != nullptr ? dialogTemplate->title : "(untitled)";
    HWND dialog = CreateDialogIndirectParam(gInstance, dialogTemplate, gMainWnd, PlainDialogProc, 0);
    ASSERT_NE(dialog, nullptr) << title;
    RECT client{}, desktop{};
    GetClientRect(dialog, &client);
    GetWindowRect(GetDesktopWindow(), &desktop);
    EXPECT_TRUE(client.right <= desktop.right - desktop.left && client.bottom <= desktop.bottom - desktop.top)
        << title << ": " << client.right << "x" << client.bottom << " on a screen of " << desktop.right - desktop.left << "x"
        << desktop.bottom - desktop.top;
    for (HWND control = GetWindow(dialog, GW_CHILD); control != nullptr; control = GetWindow(control, GW_HWNDNEXT)) {
      char text[256] = {};
      GetWindowText(control, text, sizeof text);
      std::string shown = text;
      if (std::size_t mark = shown.find('\x01'); mark != std::string::npos) {
        shown[mark] = '&';
        SetWindowText(control, shown.c_str());
      }
      const std::string fault = WhatDoesNotFit(control, shown);
      EXPECT_EQ(fault, "") << title << ", control " << GetDlgCtrlID(control);
    }
    DestroyWindow(dialog);
  }
}

}  // namespace

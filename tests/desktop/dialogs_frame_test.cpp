// Dialogs under a real window manager: every dialog keeps its template's client size and the outer
// rectangle it was placed at once the frame arrives, and the setup dialog that the first start opens has
// its template's client size; Options, DCC Chat Request and the Channels Folder show their buttons whole.
// With WYST_SCREENSHOT naming a folder, pictures of those three and of the first start's setup dialog are
// saved there.
#include "support/app_fixture.h"

#include "core/core.h"
#include "core/menucmd.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "platform/testing.h"
#include "resources/dccdialogs.h"
#include "resources/dialogs.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

constexpr int kFrameWaitMs = 20000;  // generous: the window manager may be slow on a loaded machine
constexpr int kAfterFrameMs = 300;   // the window manager's answers to what the frame's arrival set off

INT_PTR CALLBACK PlainDialogProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

SIZE ClientSize(HWND window) {
  RECT client{};
  GetClientRect(window, &client);
  return SIZE{client.right, client.bottom};
}

SIZE TemplateSize(HWND dialog, const DialogTemplate* dialogTemplate) {
  RECT units{0, 0, dialogTemplate->cx, dialogTemplate->cy};
  MapDialogRect(dialog, &units);
  return SIZE{units.right - units.left, units.bottom - units.top};
}

std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
}

bool SameRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Waits until the window manager has framed the shown window, and a little for its answers to come in.
bool AwaitFrame(HWND window) {
  char title[128] = {};
  GetWindowText(window, title, sizeof title);
  if (!RunLoopUntil([&] { return WindowFrameArrived(window); }, kFrameWaitMs,
                    std::string("the window manager's frame of ") + title))
    return false;
  RunLoopFor(kAfterFrameMs);
  return true;
}

void SaveScreenshot(HWND dialog, const char* name) {
  if (const char* folder = std::getenv("WYST_SCREENSHOT")) {
    EXPECT_TRUE(GrabWindowPng(dialog, std::string(folder) + "/" + name));
  }
}

// The controls lie inside the dialog's client area.
void ExpectInside(HWND dialog, std::initializer_list<int> ids, const char* what) {
  RECT client{};
  GetClientRect(dialog, &client);
  for (int id : ids) {
    HWND control = GetDlgItem(dialog, id);
    ASSERT_NE(control, nullptr) << what << ": control " << id;
    EXPECT_TRUE(IsWindowVisible(control)) << what << ": control " << id;
    RECT r{};
    GetWindowRect(control, &r);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
    EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
        << what << ": control " << id << " at " << Describe(r) << " outside the client area " << client.right << "x"
        << client.bottom;
  }
}

const DialogTemplate* TemplateTitled(std::string_view title) {
  for (const DialogTemplate* dialogTemplate : RegisteredDialogTemplates())
    if (dialogTemplate->title != nullptr && title == dialogTemplate->title) return dialogTemplate;
  return nullptr;
}

class FramedDialogs : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    ASSERT_TRUE(AwaitFrame(gMainWnd));
  }
  void TearDown() override {
    SetModalDialogObserver(nullptr);
    gInsideDialog = nullptr;
    WystAppTest::TearDown();
  }
  // Runs a dialog of the program from its menu command, with inside() called once it is framed.
  void RunFromMenu(UINT command, const std::function<void(HWND)>& inside) {
    bool ran = false;
    gInsideDialog = [&](HWND dialog) {
      ran = true;
      if (AwaitFrame(dialog)) inside(dialog);
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    };
    SetModalDialogObserver(RunInsideDialog);
    SendMessage(gMainWnd, WM_COMMAND, command, 0);
    EXPECT_TRUE(ran) << "menu command " << command << " showed no dialog";
  }
};

TEST_F(FramedDialogs, EveryDialogKeepsItsTemplatesClientSizeAndItsPlaceOnceFramed) {
  int checked = 0;
  for (const DialogTemplate* dialogTemplate : RegisteredDialogTemplates()) {
    if ((dialogTemplate->style & WS_CHILD) != 0) continue;  // pages live inside another dialog
    const std::string title = dialogTemplate->title != nullptr ? dialogTemplate->title : "(untitled)";
    HWND dialog = CreateDialogIndirectParam(gInstance, dialogTemplate, gMainWnd, PlainDialogProc, 0);
    ASSERT_NE(dialog, nullptr) << title;
    const SIZE wanted = TemplateSize(dialog, dialogTemplate);
    PlaceDialog(dialog, 0);
    RECT placed{};
    GetWindowRect(dialog, &placed);
    ShowWindow(dialog, SW_SHOWNORMAL);
    if (AwaitFrame(dialog)) {
      const SIZE client = ClientSize(dialog);
      EXPECT_TRUE(client.cx == wanted.cx && client.cy == wanted.cy)
          << title << ": client " << client.cx << "x" << client.cy << ", template " << wanted.cx << "x" << wanted.cy;
      RECT outer{};
      GetWindowRect(dialog, &outer);
      EXPECT_TRUE(SameRect(outer, placed)) << title << ": outer " << Describe(outer) << ", placed at " << Describe(placed);
      ++checked;
    }
    DestroyWindow(dialog);
  }
  EXPECT_GT(checked, 20);
}

TEST_F(FramedDialogs, OptionsShowsItsButtonsWhole) {
  RunFromMenu(IDM_OPTIONS, [](HWND dialog) {
    ExpectInside(dialog, {IDOK, IDCANCEL}, "Options");
    SaveScreenshot(dialog, "options.png");
  });
}

TEST_F(FramedDialogs, TheChannelsFolderShowsItsButtonsAndItsPopUpBox) {
  RunFromMenu(IDM_CHANNELS_FOLDER, [](HWND dialog) {
    ExpectInside(dialog, {IDOK, IDCANCEL, IDC_FOLDER_ON_CONNECT}, "Channels Folder");
    SaveScreenshot(dialog, "channels_folder.png");
  });
}

TEST_F(FramedDialogs, TheDccChatRequestShowsItsButtonsWhole) {
  std::snprintf(gDccDialogText, sizeof gDccDialogText, "%s", "bob\r(bob@example.org)");
  bool ran = false;
  gInsideDialog = [&](HWND dialog) {
    ran = true;
    if (AwaitFrame(dialog)) {
      ExpectInside(dialog, {IDOK, IDCANCEL, IDC_CHAT_IGNORE}, "DCC Chat Request");
      SaveScreenshot(dialog, "dcc_chat_request.png");
    }
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  SetModalDialogObserver(RunInsideDialog);
  RunModalDialog(gMainWnd, IDD_CHAT_ACCEPT, ChatAcceptDlgProc);
  EXPECT_TRUE(ran);
}

// A fresh folder: the start opens the setup dialog before the window manager has framed any window of
// the program, so no frame has been seen to go by.
class FirstStartSetup : public WystAppTest {
 protected:
  void SetUp() override {
    gInsideDialog = [this](HWND dialog) {
      char title[128] = {};
      GetWindowText(dialog, title, sizeof title);
      shown = title;
      const DialogTemplate* dialogTemplate = TemplateTitled(shown);
      EXPECT_NE(dialogTemplate, nullptr) << shown;
      if (dialogTemplate != nullptr && AwaitFrame(dialog)) {
        const SIZE wanted = TemplateSize(dialog, dialogTemplate);
        const SIZE client = ClientSize(dialog);
        EXPECT_TRUE(client.cx == wanted.cx && client.cy == wanted.cy)
            << "client " << client.cx << "x" << client.cy << ", template " << wanted.cx << "x" << wanted.cy;
        ExpectInside(dialog, {IDOK, IDCANCEL, IDC_DIALOG_HELP}, title);
        SaveScreenshot(dialog, "first_start_setup.png");
      }
      CancelShownDialog(dialog);
    };
    startDialogObserver = RunInsideDialog;
    ForgetWindowFramesSeen();  // the tests before saw frames in this process
    WystAppTest::SetUp();
  }
  void TearDown() override {
    gInsideDialog = nullptr;
    WystAppTest::TearDown();
  }
  std::string shown;
};

TEST_F(FirstStartSetup, HasItsTemplatesClientSizeOnceFramed) {
  EXPECT_EQ(shown, "Wyst Setup");
  EXPECT_EQ(gDialogsShown, std::vector<std::string>{"Wyst Setup"});
}

}  // namespace

// The frame with its toolbar and switchbar: several windows, one with new text, one minimised into the
// bar; with WYST_SCREENSHOT naming a folder, pictures of the main window are saved there.
#include "support/app_fixture.h"
#include "support/bmp_writer.h"

#include "core/background.h"
#include "core/core.h"
#include "core/frame.h"
#include "core/options.h"
#include "core/print.h"
#include "core/window.h"
#include "ui/switchbar.h"
#include "ui/ui.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class BarsPicture : public WystAppTest {};

// Does nothing unless WYST_SCREENSHOT is set, so the test's other checks run either way. A failed
// grab is recorded without ending the test.
void Save(const char* name) {
  const char* folder = std::getenv("WYST_SCREENSHOT");
  if (folder != nullptr) {
    EXPECT_TRUE(GrabWindowPng(gMainWnd, std::string(folder) + "/" + name));
  }
}

TEST_F(BarsPicture, ToolbarAndSwitchbarWithSeveralWindows) {
  ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
  ASSERT_NE(gToolbarWnd, nullptr);
  ASSERT_NE(gSwitchbarWnd, nullptr);
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  HWND other = CreateWindowOfType("#linux", WT_CHANNEL, 0);
  HWND query = CreateWindowOfType("bob", WT_QUERY, 0);
  HWND tucked = CreateWindowOfType("carol", WT_QUERY, 0);
  ASSERT_TRUE(channel && other && query && tucked);
  ShowWindow(tucked, SW_SHOWNORMAL);
  MinimizeToSwitchbar(tucked, 1);
  ActivateWindow(channel);
  PrintToWindow(channel, "<alice> hello", 1);
  PrintToWindow(other, "<dave> new text here", 1);
  // Activity is set by hand after the printing, so the picture shows one button of each kind; the
  // painting call below then shows the new states.
  FindWindowByHandle(other)->activity = SBM_NEW_TEXT;
  FindWindowByHandle(query)->activity = SBM_HIGHLIGHT;
  PaintSwitchbar(nullptr);
  RunLoopFor(300);
  EXPECT_TRUE(IsIconic(tucked));
  // Tucked away means minimised and hidden as well, unlike an ordinary minimised child, which
  // stays visible as an icon.
  EXPECT_FALSE(IsWindowVisible(tucked));
  Save("bars-top.png");
  for (int side : {SBS_BOTTOM, SBS_LEFT, SBS_RIGHT}) {
    // The variable alone moves nothing: LayoutFrame applies it, and the loop gives the windows
    // time to repaint before the grab.
    gSwitchbarSide = side;
    LayoutFrame();
    RunLoopFor(200);
    Save(("bars-side" + std::to_string(side) + ".png").c_str());
  }
  gSwitchbarSide = SBS_TOP;
  LayoutFrame();
  // Background pictures behind both bars: the buttons keep their face.
  std::string path = HomePath("bars.bmp");
  // The temporary stream closes at the end of this statement, so the file is complete before
  // SetBarPicture reads it.
  std::ofstream(path, std::ios::binary) << MakeBmp24(64, 40, [](int x, int y) {
    // Blue stays at 0x60, green runs from 32 to 221 across the 64 columns and red from 0 to 156
    // down the 40 rows, so no channel spills into the next.
    return static_cast<COLORREF>(0x602000 + ((x * 3) << 8) + y * 4);
  });
  ASSERT_EQ(SetBarPicture(&gToolbarPicture, path.c_str(), 0), 1);
  ASSERT_EQ(SetBarPicture(&gSwitchbarPicture, path.c_str(), 0), 1);
  InvalidateRect(gToolbarWnd, nullptr, TRUE);
  InvalidateRect(gSwitchbarWnd, nullptr, TRUE);
  RunLoopFor(200);
  Save("bars-pictures.png");
}

}  // namespace

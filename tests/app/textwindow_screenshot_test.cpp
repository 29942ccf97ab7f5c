// The running program with a status and a channel window of coloured, bold, reversed and wrapped lines;
// with WYST_SCREENSHOT naming a folder, a picture of the main window is saved there.
#include "support/app_fixture.h"

#include "core/colours.h"
#include "core/core.h"
#include "core/print.h"
#include "core/window.h"
#include "platform/controls.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Prints formatted lines into the status window and a channel of the running program, waits until
// they are painted, and can save a picture of the result. The row count is checked on every run;
// the picture is written only when the environment names a folder.
class TextWindowPicture : public WystAppTest {};

TEST_F(TextWindowPicture, StatusAndChannelWindows) {
  ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
  gPrintWrap = 0;
  PrintToWindow(gStatusWnd, "*** Connecting to irc.example.net (6667)", gColourInfo);
  // The literal is split after \x02 because B is a hex digit and would be read as part of the
  // escape.
  PrintToWindow(gStatusWnd, "\x02" "Bold\x02 and \x1funderlined\x1f and \x16reversed\x16 text", 1);
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  ASSERT_NE(channel, nullptr);
  WindowInfo* record = FindWindowByHandle(channel);
  for (const char* nick : {"@alice", "+bob", "carol"}) {
    // The colour goes to the index that LB_ADDSTRING returns, since a sorted list may insert the
    // nick anywhere.
    LRESULT at = SendMessage(record->listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(nick));
    SendMessage(record->listWnd, LB_SETITEMDATA, static_cast<WPARAM>(at), gColourListboxText);
  }
  PrintToWindow(channel, "* Now talking in #wyst", GetColourByName("Join text"));
  // Printing puts gPrintWrap back to its default, so it is set again before a print that should
  // break at the window's edge.
  gPrintWrap = 0;
  PrintToWindow(channel,
                "<alice> \x03" "4red \x03" "12,8blue on yellow\x03 plain \x02" "bold\x02 \x16reverse\x16 and a long "
                "line that goes on and on so that it has to wrap onto the next row of the window, at least once",
                1);
  gPrintWrap = 0;
  gPrintIndent = 4;
  PrintToWindow(channel, "<bob> indented continuation rows: lorem ipsum dolor sit amet, consectetur adipiscing "
                         "elit, sed do eiusmod tempor incididunt ut labore et dolore magna aliqua", 1);
  EXPECT_TRUE(RunUntilPainted(channel));
  // Two of the three channel lines have to wrap, which makes at least five rows; four is the lower
  // bound asked for.
  EXPECT_GE(record->rowCount, 4);
  const char* folder = std::getenv("WYST_SCREENSHOT");
  if (folder != nullptr) {
    EXPECT_TRUE(GrabWindowPng(gMainWnd, std::string(folder) + "/wyst.png"));
  }
}

}  // namespace

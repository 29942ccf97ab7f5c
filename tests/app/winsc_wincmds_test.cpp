// Window commands in the running program: /clear and /clearall, /close by kind and name, /renwin,
// /titlebar, /timestamp, /font, /background errors, /dqwindow, /strip and /url.
#include "support/app_fixture.h"

#include "commands/commands.h"
#include "commands/remote.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/profile.h"
#include "script/script.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs window commands as script lines and checks their effect on window records, global settings
// and the status window. Run hands back the error a command reported, or an empty string, so a
// test can assert success and failure in the same way. Shows looks for the ordinary messages that
// Run passes over. Closing may finish later than the command, so the close tests keep the message
// loop running until the window's record is gone.
class WindowCommandsTest : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
  }

  // Remembers how many lines the status window had and returns the first later one that starts
  // with "* /", the form of a command's error. Notices such as "* Timestamp for ..." do not match.
  // If the command empties the status window, as clearall does, the count before exceeds the new
  // size, the loop is skipped and the result is empty.
  std::string Run(const std::string& line, HWND window = nullptr) {
    std::string copy = line;
    const size_t before = WindowLines(gStatusWnd).size();
    RunCommandLine(window ? window : gStatusWnd, copy.c_str(), nullptr, LK_SCRIPT);
    DrainMessages();
    std::vector<std::string> lines = WindowLines(gStatusWnd);
    for (size_t i = before; i < lines.size(); ++i)
      if (lines[i].rfind("* /", 0) == 0) return lines[i];
    return "";
  }

  bool Shows(HWND window, const std::string& text) {
    std::vector<std::string> lines = WindowLines(window);
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
};

TEST_F(WindowCommandsTest, ClearAndClearall) {
  ASSERT_EQ(Run("window @a"), "");
  // Only the first word becomes the name: the window is looked up as @two below.
  ASSERT_EQ(Run("window @two words"), "");
  for (const char* w : {"@a", "@two"}) ASSERT_EQ(Run(std::string("echo ") + w + " text"), "");
  WindowInfo* a = FindWindowByName("@a");
  a->clickPoints = ListAdd(a->clickPoints, "1,1", LIST_APPEND, 0);
  // With -c the click points go and the text stays; the plain clear that follows removes the rows.
  ASSERT_EQ(Run("clear -c", a->hwnd), "");
  EXPECT_EQ(a->clickPoints, nullptr);
  EXPECT_NE(a->rows, nullptr);
  ASSERT_EQ(Run("clear", a->hwnd), "");
  EXPECT_EQ(a->rows, nullptr);
  ASSERT_EQ(Run("echo @a again"), "");
  ASSERT_EQ(Run("clearall"), "");
  EXPECT_EQ(a->rows, nullptr);
  EXPECT_EQ(FindWindowByName("@two")->rows, nullptr);
  EXPECT_EQ(FindWindowByHandle(gStatusWnd)->rows, nullptr);
}

TEST_F(WindowCommandsTest, CloseCustomWindowsByName) {
  for (const char* w : {"@one", "@two", "@three"}) ASSERT_EQ(Run(std::string("window ") + w), "");
  // A name without the -@ switch is refused, and @one must still be open further down.
  EXPECT_EQ(Run("close @one"), "* /close: invalid parameters");
  // Upper case on purpose: the name has to match @two whatever its case.
  ASSERT_EQ(Run("close -@ @TWO"), "");
  EXPECT_TRUE(RunLoopUntil([] { return FindWindowByName("@two") == nullptr; }, 5000, "@two closed"));
  EXPECT_NE(FindWindowByName("@one"), nullptr);
  // Without a name, -@ closes every custom window still open.
  ASSERT_EQ(Run("close -@"), "");
  EXPECT_TRUE(RunLoopUntil([] { return FindWindowByName("@one") == nullptr && FindWindowByName("@three") == nullptr; },
                           5000, "the custom windows closed"));
}

// Every way of closing a window fires CLOSE once.
TEST_F(WindowCommandsTest, EveryCloseFiresCloseOnce) {
  // The handler writes "closed" and the window's name to the status window, which makes each
  // firing a row that can be counted.
  WriteHomeFile("close.wys", "on 1:CLOSE:*:/echo -s closed $nick\n");
  ScriptFile* script = LoadRemoteFile(HomePath("close.wys").c_str(), RFT_SCRIPT);
  ASSERT_NE(script, nullptr);
  gEventsOn = 1;
  for (const char* w : {"@box", "@switch", "@bykind"}) ASSERT_EQ(Run(std::string("window ") + w), "");
  ASSERT_NE(CreateWindowOfType("carol", WT_QUERY, 0), nullptr);
  // The same message a user's Close in the system menu sends, so this path involves no command.
  SendMessage(FindWindowByName("@box")->hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  ASSERT_EQ(Run("window -c @switch"), "");
  ASSERT_EQ(Run("close -@ @bykind"), "");
  ASSERT_EQ(Run("closemsg carol"), "");
  RunLoopUntil([] { return FindWindowByName("carol") == nullptr; }, 5000, "the query to close");
  const std::vector<std::string> rows = WindowRows(gStatusWnd);
  for (const char* name : {"@box", "@switch", "@bykind", "carol"}) {
    // Exactly one row per name: 0 would mean a close that skipped the event, 2 one that fired it
    // twice.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), std::string("closed ") + name), 1) << name;
    EXPECT_EQ(FindWindowByName(name), nullptr) << name;
  }
  UnloadRemoteFile(script);
}

TEST_F(WindowCommandsTest, RenwinAndTitlebar) {
  ASSERT_EQ(Run("window @old"), "");
  ASSERT_EQ(Run("window @taken"), "");
  // Four refusals in turn: no new name, no such window, a new name without @, and a name already
  // in use. None may rename @old, which is needed below.
  EXPECT_EQ(Run("renwin @old"), "* /renwin: insufficient parameters");
  EXPECT_EQ(Run("renwin @none @new"), "* /renwin: invalid window");
  EXPECT_EQ(Run("renwin @old new"), "* /renwin: invalid parameters");
  EXPECT_EQ(Run("renwin @old @taken"), "* /renwin: window exists");
  // The \x02 control code must not reach the caption, which is the window's name, a space and the
  // plain text.
  ASSERT_EQ(Run("titlebar @old the \x02title"), "");
  char title[300] = {};
  GetWindowText(FindWindowByName("@old")->hwnd, title, sizeof title);
  EXPECT_STREQ(title, "@old the title");
  // Renaming replaces the name part of the caption and keeps the text set before.
  ASSERT_EQ(Run("renwin @old @new"), "");
  WindowInfo* record = FindWindowByName("@new");
  ASSERT_NE(record, nullptr);
  GetWindowText(record->hwnd, title, sizeof title);
  EXPECT_STREQ(title, "@new the title");
  // With -m even a word starting with @ is taken as title text, not as a window to look for.
  ASSERT_EQ(Run("titlebar -m @home"), "");
  EXPECT_EQ(gAppTitle, "@home");
  ASSERT_EQ(Run("titlebar"), "");
  EXPECT_EQ(gAppTitle, "");
}

TEST_F(WindowCommandsTest, TimestampForClosedAndOpenWindows) {
  // No window of this name is open, so the setting is checked in the settings file.
  ASSERT_EQ(Run("timestamp on #closed"), "");
  char value[32] = {};
  GetPrivateProfileString("timestamp", "#closed", "", value, sizeof value, gSettingsFile.c_str());
  EXPECT_STREQ(value, "on");
  EXPECT_TRUE(Shows(gStatusWnd, "* Timestamp for #closed is ON"));
  ASSERT_EQ(Run("timestamp on"), "");
  EXPECT_EQ(gTimestampAll, 1);
  ASSERT_EQ(Run("timestamp off"), "");
  EXPECT_EQ(gTimestampAll, 0);
  // With -s the flag changes on the status window's own record, while the commands without a name
  // above set the global one.
  ASSERT_EQ(Run("timestamp -s on"), "");
  EXPECT_EQ(FindWindowByHandle(gStatusWnd)->timestamp, 1);
  // A name that cannot be a key of the settings file is refused, not reported on.
  EXPECT_EQ(Run("timestamp on a=b[x]"), "* /timestamp: invalid parameters");
  EXPECT_FALSE(Shows(gStatusWnd, "* Timestamp for a=b[x] is ON"));
}

TEST_F(WindowCommandsTest, FontSizes) {
  ASSERT_EQ(Run("window @f"), "");
  WindowInfo* record = FindWindowByName("@f");
  ASSERT_EQ(Run("font 10 Arial", record->hwnd), "");
  EXPECT_EQ(record->fontFace, "Arial");
  // The stored size also carries the weight: 400 + 10 for plain text and 700 + 10 with -b, as in
  // FW_NORMAL and FW_BOLD.
  EXPECT_EQ(record->fontSize, 410);
  ASSERT_EQ(Run("font -b 10 Arial", record->hwnd), "");
  EXPECT_EQ(record->fontSize, 710);
  EXPECT_EQ(Run("font @nowhere 10 Arial"), "* /font: invalid parameters");
  EXPECT_EQ(Run("font 10", record->hwnd), "* /font: invalid parameters");
}

TEST_F(WindowCommandsTest, BackgroundErrors) {
  EXPECT_EQ(Run("background"), "* /background: insufficient parameters");
  // x.bmp is not created here, yet the complaint is about the parameters: the switches are judged
  // before the file is looked for.
  EXPECT_EQ(Run("background -g " + HomePath("x.bmp")), "* /background: invalid parameters");
  EXPECT_EQ(Run("background -s " + HomePath("missing.bmp")),
            "* /background: no such file '" + HomePath("missing.bmp") + "'");
  // An existing file that is no picture gets past the existence check and fails at loading, with a
  // different message.
  WriteHomeFile("bad.bmp", "not a picture");
  EXPECT_EQ(Run("background -s " + HomePath("bad.bmp")), "* /background: unable to load '" + HomePath("bad.bmp") + "'");
  EXPECT_EQ(Run("background -s"), "* /background: insufficient parameters");
}

TEST_F(WindowCommandsTest, StripUrlAndMessageWindow) {
  ASSERT_EQ(Run("strip +bu"), "");
  EXPECT_TRUE(Shows(gStatusWnd, "*** Stripping: Bold, Underline"));
  ASSERT_EQ(Run("strip -b"), "");
  // Taking bold away leaves underline alone, whose bit is 2.
  EXPECT_EQ(gStripMask, 2);
  ASSERT_EQ(Run("strip -u"), "");
  EXPECT_TRUE(Shows(gStatusWnd, "*** Stripping is OFF"));
  ASSERT_EQ(Run("url on"), "");
  EXPECT_EQ(gCatchUrls, 1);
  EXPECT_TRUE(Shows(gStatusWnd, "*** URL Catcher is ON"));
  ASSERT_EQ(Run("dqwindow on"), "");
  EXPECT_EQ(gUseMessageWindow, 1);
  EXPECT_TRUE(Shows(gStatusWnd, "* Dedicated query window ON"));
  ASSERT_EQ(Run("dqwindow open"), "");
  ASSERT_NE(gMessageWnd, nullptr);
  // Issued from the status window, yet -d sends the text to the message window opened just before.
  ASSERT_EQ(Run("echo -d to the message window"), "");
  EXPECT_TRUE(Shows(gMessageWnd, "to the message window"));
}

}  // namespace

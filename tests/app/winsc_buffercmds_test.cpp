// Buffer commands in the running program: /loadbuf ranges and lists, /savebuf of rows and lists, /filter
// between files, buffers and lists with $filtered, and /log for open and closed windows.
#include "support/app_fixture.h"

#include "commands/commands.h"
#include "core/colours.h"
#include "core/settings.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "script/script.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Runs the buffer commands through the script entry point of the running program and checks what
// they leave in windows, files and the settings file. SetUp waits for the status window and writes
// ten.txt, ten numbered lines that the load, save and filter tests read. Run hands back the first
// error line a command printed, so "" stands for a command that reported none. Windows and files
// made by one step are used by later steps of the same test, so the order of commands matters.
class BufferCommandsTest : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    std::string ten;
    for (int i = 1; i <= 10; ++i) ten += "line " + std::to_string(i) + "\n";
    WriteHomeFile("ten.txt", ten);
  }

  std::string Run(const std::string& line) {
    std::string copy = line;
    const size_t before = WindowLines(gStatusWnd).size();
    RunCommandLine(gStatusWnd, copy.c_str(), nullptr, LK_SCRIPT);
    DrainMessages();
    std::vector<std::string> lines = WindowLines(gStatusWnd);
    // Starting at the old count keeps an error from an earlier command from being reported again.
    for (size_t i = before; i < lines.size(); ++i)
      if (lines[i].rfind("* /", 0) == 0) return lines[i];
    return "";
  }

  // The window must exist: the lookup gives null for an unknown name and the result is used
  // unchecked.
  std::vector<std::string> Rows(const char* name) { return WindowRows(FindWindowByName(name)->hwnd); }
};

TEST_F(BufferCommandsTest, LoadbufRanges) {
  struct Case {
    const char* range;
    std::vector<std::string> rows;
  } cases[] = {
      {"3", {"line 8", "line 9", "line 10"}},
      {"4-6", {"line 4", "line 5", "line 6"}},
      {"4-", {"line 7", "line 8", "line 9", "line 10"}},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A new window for each range, so rows from one load are not counted with the next.
    std::string name = "@load" + std::to_string(n++);
    ASSERT_EQ(Run("window " + name), "");
    ASSERT_EQ(Run(std::string("loadbuf ") + c.range + " " + name + " " + HomePath("ten.txt")), "") << c.range;
    EXPECT_EQ(Rows(name.c_str()), c.rows) << c.range;
  }
  WriteHomeFile("gap.txt", "a\n\nb\n");
  ASSERT_EQ(Run("window @gap"), "");
  ASSERT_EQ(Run("loadbuf @gap " + HomePath("gap.txt")), "");
  // The empty line is kept as a row holding one space.
  EXPECT_EQ(Rows("@gap"), (std::vector<std::string>{"a", " ", "b"}));
  EXPECT_EQ(Run("loadbuf @gap"), "* /loadbuf: insufficient parameters");
  EXPECT_EQ(Run("loadbuf =nobody x.txt"), "* /loadbuf: no such nick");
  EXPECT_EQ(Run("loadbuf @gap " + HomePath("missing.txt")), "* /loadbuf: unable to open '" + HomePath("missing.txt") + "'");

  ASSERT_EQ(Run("window -l @list"), "");
  ASSERT_EQ(Run("loadbuf 2 @list " + HomePath("ten.txt")), "");
  // Loading adds to the list, giving 2 + 1 = 3 items. The colour of -c4 belongs to the item this
  // command loads; the earlier ones keep the default list colour.
  ASSERT_EQ(Run("loadbuf 1 -c4 @list " + HomePath("ten.txt")), "");
  WindowInfo* list = FindWindowByName("@list");
  ASSERT_EQ(SendMessage(list->listWnd, LB_GETCOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessage(list->listWnd, LB_GETITEMDATA, 0, 0), gColourListboxText);
  EXPECT_EQ(SendMessage(list->listWnd, LB_GETITEMDATA, 2, 0), 4);
}

TEST_F(BufferCommandsTest, SavebufRowsAndRanges) {
  ASSERT_EQ(Run("window @save 0 0 220 200"), "");
  ASSERT_EQ(Run("loadbuf @save " + HomePath("ten.txt")), "");
  EXPECT_EQ(Run("savebuf 2"), "* /savebuf: insufficient parameters");
  ASSERT_EQ(Run("savebuf 2 @save " + HomePath("last2.txt")), "");
  EXPECT_EQ(ReadHomeFile("last2.txt"), "line 9\nline 10\n");
  // Without a dash the number counted from the end; 3-4 counts from the top. The switch -a keeps
  // the two lines already in the file.
  ASSERT_EQ(Run("savebuf -a 3-4 @save " + HomePath("last2.txt")), "");
  EXPECT_EQ(ReadHomeFile("last2.txt"), "line 9\nline 10\nline 3\nline 4\n");
  // One long line that wrapping split into rows is written row by row.
  ASSERT_EQ(Run("window @wrap 0 0 200 150"), "");
  ASSERT_EQ(Run("echo @wrap " + std::string(30, 'a') + " " + std::string(30, 'b') + " " + std::string(30, 'c')), "");
  WindowInfo* wrap = FindWindowByName("@wrap");
  const int rows = wrap->rowCount;
  // Makes sure the text really wrapped, since the comparison below would prove little with one
  // row.
  ASSERT_GT(rows, 1);
  ASSERT_EQ(Run("savebuf @wrap " + HomePath("wrap.txt")), "");
  std::string saved = ReadHomeFile("wrap.txt");
  EXPECT_EQ(static_cast<int>(std::count(saved.begin(), saved.end(), '\n')), rows);
}

TEST_F(BufferCommandsTest, FilterCopiesAndCounts) {
  // With no match the count is 0 and the output file is not even created.
  ASSERT_EQ(Run("filter " + HomePath("ten.txt") + " " + HomePath("none.txt") + " nothing*"), "");
  EXPECT_EQ(gFilteredCount, 0);
  EXPECT_FALSE(FileExists(HomePath("none.txt").c_str()));
  ASSERT_EQ(Run("filter -n " + HomePath("ten.txt") + " " + HomePath("some.txt") + " *1*"), "");
  EXPECT_EQ(gFilteredCount, 2);
  EXPECT_EQ(ReadHomeFile("some.txt"), "1 line 1\n10 line 10\n");
  ASSERT_EQ(Run("window -l @matches"), "");
  ASSERT_EQ(Run("filter -x " + HomePath("ten.txt") + " @matches line ?"), "");
  EXPECT_EQ(gFilteredCount, 1);
  EXPECT_EQ(Run("filter " + HomePath("ten.txt") + " Status line*"), "* /filter: invalid window");
  // A buffer filtered into itself copies each of its lines once.
  ASSERT_EQ(Run("window @self"), "");
  ASSERT_EQ(Run("loadbuf 3 @self " + HomePath("ten.txt")), "");
  ASSERT_EQ(Run("filter -ww @self @self *"), "");
  EXPECT_EQ(gFilteredCount, 3);
  // 3 loaded + 3 copied = 6. Had the copies been read as input too, "*" would have matched them
  // and raised the count past 3.
  EXPECT_EQ(Rows("@self").size(), 6u);
}

TEST_F(BufferCommandsTest, LogOpenAndClosedWindows) {
  // No window of this name is open, so the only trace to check is the entry in the settings file.
  ASSERT_EQ(Run("log on #closed"), "");
  char value[300] = {};
  GetPrivateProfileString("logging", "#closed", "", value, sizeof value, gSettingsFile.c_str());
  EXPECT_STREQ(value, "#closed");
  ASSERT_EQ(Run("log off #closed"), "");
  GetPrivateProfileString("logging", "#closed", "", value, sizeof value, gSettingsFile.c_str());
  EXPECT_STREQ(value, "");
  // Only the extension goes: a dot in a folder name stays.
  ASSERT_EQ(Run("log on #dotted -f " + HomePath("my.dir/x.log")), "");
  GetPrivateProfileString("logging", "#dotted", "", value, sizeof value, gSettingsFile.c_str());
  // The home folder in front is dropped as well as ".log"; cutting at the first dot would leave
  // just "my".
  EXPECT_STREQ(value, "my.dir/x");
  EXPECT_EQ(Run("log maybe"), "* /log: invalid parameters");
  ASSERT_EQ(Run("log on"), "");
  WindowInfo* status = FindWindowByHandle(gStatusWnd);
  EXPECT_FALSE(status->logPath.empty());
  ASSERT_EQ(Run("log"), "");
  // The answer is looked up in the rows because Run returns only lines that begin with "* /".
  std::vector<std::string> rows = WindowRows(gStatusWnd);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "* Status Window is being logged"), rows.end());
  ASSERT_EQ(Run("log off"), "");
  EXPECT_TRUE(status->logPath.empty());
}

}  // namespace

// /play in the running program: whole files, topics, single lines, priority and the limits of requests
// from remote events, played as commands into windows so that each line shows where it ran.
#include "support/app_fixture.h"

#include "commands/commands.h"
#include "core/window.h"
#include "script/script.h"

#include <string>
#include <vector>

namespace {

// Plays small files of echo commands into the custom window @out, then checks the rows that land
// there and the messages in the status window. SetUp waits for the status window, where Run issues
// its commands, and opens @out, which Out reads. Tests that compare played rows first wait for
// gPlayQueue to become null, the sign that no request is left.
class PlayTest : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    Run("window @out");
    ASSERT_NE(FindWindowByName("@out"), nullptr);
  }

  void Run(const std::string& line, int kind = LK_SCRIPT) {
    std::string copy = line;
    RunCommandLine(gStatusWnd, copy.c_str(), nullptr, kind);
  }

  std::vector<std::string> Out() { return WindowRows(FindWindowByName("@out")->hwnd); }

  // Compares whole rows, so a message with a prefix or trailing text does not count.
  bool StatusHas(const std::string& text) {
    for (const std::string& row : WindowRows(gStatusWnd))
      if (row == text) return true;
    return false;
  }

  bool WaitIdle() {
    return RunLoopUntil([] { return gPlayQueue == nullptr; }, 5000, "the play queue to empty");
  }
};

TEST_F(PlayTest, WholeFileLineByLine) {
  // The blank second line must leave no row: four lines in the file give three rows in @out.
  WriteHomeFile("three.txt", "echo @out one\n\necho @out two\necho @out three\n");
  Run("play -c @out " + HomePath("three.txt") + " 0");
  ASSERT_TRUE(WaitIdle());
  EXPECT_EQ(Out(), (std::vector<std::string>{"one", "two", "three"}));
  EXPECT_TRUE(StatusHas("* Playing three.txt to @out with 0ms delay"));
  EXPECT_TRUE(StatusHas("* Playback of three.txt complete"));
}

TEST_F(PlayTest, TopicsLinesAndMissingTopic) {
  WriteHomeFile("topics.txt", "[first]\necho @out a\n[second]\necho @out b\necho @out c\n[third]\necho @out d\n");
  WriteHomeFile("numbered.txt", "6\necho @out l1\necho @out l2\necho @out l3\necho @out l4\necho @out l5\n");
  // The 500 ms delay keeps this request unfinished while the next four are issued, so the priority
  // one has something to pause.
  Run("play -c @out " + HomePath("numbered.txt") + " 500");
  Run("play -ctnone @out " + HomePath("topics.txt") + " 0");
  Run("play -ctsecond @out " + HomePath("topics.txt") + " 0");
  Run("play -cl5 @out " + HomePath("numbered.txt") + " 0");
  Run("play -cp @out " + HomePath("topics.txt") + " 0");  // priority: pauses the first
  ASSERT_TRUE(RunLoopUntil([this] { return StatusHas("* Playback of numbered.txt complete"); }, 10000, "the end"));
  ASSERT_TRUE(WaitIdle());
  EXPECT_TRUE(StatusHas("* Pausing current play request..."));
  EXPECT_TRUE(StatusHas("* Resuming numbered.txt to @out with 500ms delay"));
  EXPECT_TRUE(StatusHas("* /play: topic '[none]' not found in 'topics.txt'"));
  std::vector<std::string> out = Out();
  // The priority play of the whole topics file came first, then the rest of numbered.txt, the second
  // topic and line 5 alone (the count line skipped).
  ASSERT_EQ(out.size(), 12u);
  EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + 4), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(std::vector<std::string>(out.end() - 3, out.end()), (std::vector<std::string>{"b", "c", "l5"}));
}

TEST_F(PlayTest, LimitsOfRequestsFromEvents) {
  WriteHomeFile("slow.txt", "echo @out x\necho @out y\n");
  // With a 2000 ms delay and no wait between the commands, requests stay queued: two reach the
  // limit given by -cq2 and the third is refused.
  Run("play -cq2 @out " + HomePath("slow.txt") + " 2000", LK_EVENT);
  Run("play -cq2 @out " + HomePath("slow.txt") + " 2000", LK_EVENT);
  Run("play -cq2 @out " + HomePath("slow.txt") + " 2000", LK_EVENT);
  EXPECT_TRUE(StatusHas("* Play queue at max. size of 2"));
  Run("play -cm2 @out " + HomePath("slow.txt") + " 2000", LK_EVENT);
  EXPECT_TRUE(StatusHas("* User exceeded play request limit of 2"));
  Run("play");
  EXPECT_TRUE(StatusHas("* Play list:"));
  // Nothing is played yet, and 24 is the file's length: two lines of 11 characters, each with its
  // newline.
  EXPECT_TRUE(StatusHas("* slow.txt (0/24) to @out"));
  Run("play stop");
  EXPECT_EQ(gPlayQueue, nullptr);
  EXPECT_TRUE(StatusHas("* Play queue has been cleared"));
  Run("play");
  EXPECT_TRUE(StatusHas("* Play list is empty"));
}

}  // namespace

// Files dropped from the file manager onto text windows: the [dragdrop] rules, the target, the full path.
// The commands of the rules are test aliases that print the line they were called with.
#include "support/app_fixture.h"
#include "support/app_session.h"

#include "core/core.h"
#include "core/input.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Simulated file drops are sent to windows, and the command lines that the matching rules run are
// compared. Aliases stand in for the commands and echo their arguments to the status window, where
// Calls reads them back, so no sound is played and no transfer starts. SetUp has to wait for the
// status window before it makes the query and the channel that serve as targets. The last test
// needs no program and calls the rule matcher on a list it builds itself.
class Drops : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    query = CreateWindowOfType("bob", WT_QUERY, 0);
    channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
    ASSERT_NE(query, nullptr);
    ASSERT_NE(channel, nullptr);
    ASSERT_NE(LoadTestAliases(HomePath("aliases.wys"),
                              "sound echo -s ran /sound $1-\ndcc echo -s ran /dcc $1-\nplay echo -s ran /play $1-\n"),
              nullptr);
    DrainMessages();
  }
  // The queue is drained after the drop so that the commands have run before a test reads their
  // output.
  void Drop(HWND window, int x, int y, const std::vector<std::string>& paths) {
    SimulateFileDrop(window, x, y, paths);
    DrainMessages();
  }
  // The command lines the drops ran, with the target and the path in place.
  std::vector<std::string> Calls() { return RowsStarting(gStatusWnd, "ran "); }

  HWND query = nullptr;
  HWND channel = nullptr;
};

TEST_F(Drops, DefaultRulesRunWithTheFullPath) {
  Drop(query, 20, 20, {"/home/u/Music/Ding.WAV", "/home/u/Notes.txt", "/home/u/README"});
  // The extension matches in either case, and a name without a dot still falls to the general
  // rule. The commands run in the order of the dropped files.
  EXPECT_EQ(Calls(), (std::vector<std::string>{"/sound bob /home/u/Music/Ding.WAV", "/dcc send bob /home/u/Notes.txt",
                                                "/dcc send bob /home/u/README"}));
}

TEST_F(Drops, WithShiftTheWaveIsOfferedToo) {
  // Shift has to be down while the drop is handled, and it is released afterwards so that the key
  // state doesn't linger.
  SimulateKey(FindWindowByHandle(query)->inputWnd, VK_SHIFT, true);
  Drop(query, 20, 20, {"/home/u/Ding.wav"});
  SimulateKey(FindWindowByHandle(query)->inputWnd, VK_SHIFT, false);
  DrainMessages();
  EXPECT_EQ(Calls(), (std::vector<std::string>{"/dcc send bob /home/u/Ding.wav"}));
}

TEST_F(Drops, ABlankIsQuotedAndADoubleQuoteIsRefused) {
  // The beep count keeps running, so the test compares it with the value before the drop. The
  // refused path adds one beep and no command, and the file after it is still sent.
  const int beeps = BeepsSoFar();
  Drop(query, 20, 20, {"/tmp/My Files/a b.txt", "/tmp/say \"hi\" | x.txt", "/tmp/c.txt"});
  EXPECT_EQ(Calls(), (std::vector<std::string>{"/dcc send bob \"/tmp/My Files/a b.txt\"", "/dcc send bob /tmp/c.txt"}));
  EXPECT_EQ(BeepsSoFar(), beeps + 1);
}

TEST_F(Drops, TheChannelsTextAreaTargetsTheChannelItsNickListOneNick) {
  WindowInfo* record = FindWindowByHandle(channel);
  for (const char* nick : {"@alice", "+carol", "dave"})
    SendMessage(record->listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(nick));
  SendMessage(record->listWnd, LB_SETSEL, TRUE, 0);  // alice was selected before
  Drop(channel, 10, 10, {"/tmp/a.txt"});
  // The middle of row 1, "+carol", is found in the list's own coordinates and taken through the
  // screen to the channel's client area, which is what Drop expects.
  RECT item{};
  SendMessage(record->listWnd, LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&item));
  POINT at = {item.left + 5, (item.top + item.bottom) / 2};
  ClientToScreen(record->listWnd, &at);
  ScreenToClient(channel, &at);
  Drop(channel, at.x, at.y, {"/tmp/b.txt"});
  EXPECT_EQ(Calls(), (std::vector<std::string>{"/dcc send #wyst /tmp/a.txt", "/dcc send carol /tmp/b.txt"}));
  // The drop moves the selection: alice is deselected, and carol alone remains selected.
  EXPECT_EQ(SendMessage(record->listWnd, LB_GETSELCOUNT, 0, 0), 1);
  EXPECT_EQ(SendMessage(record->listWnd, LB_GETSEL, 1, 0), 1);
}

TEST_F(Drops, TheStatusWindowTakesNoFiles) {
  Drop(gStatusWnd, 20, 20, {"/tmp/a.txt"});
  EXPECT_TRUE(Calls().empty());
}

class DropRules : public Drops {
 protected:
  // The n lines are the plain rules and the s lines those for Shift. n0 has no colon, so it can't
  // be split into a mask and a command, and it must not disturb the rules after it.
  void Prepare() override {
    WriteHomeFile("wyst.ini",
                  "[dragdrop]\nn0=no colon here\nn1=*.TXT:  /play $1 $2-\nn2=*.*:/echo dropped $2-\ns0=*:/dcc send $1 $2-\n");
  }
};

TEST_F(DropRules, RulesAreTriedInOrderAndSavedBack) {
  // notes.txt stops at *.TXT although *.* would match too. Makefile has no dot and still matches
  // *.*; its /echo prints in the query, so that result is looked for there and not in the status
  // window.
  Drop(query, 20, 20, {"/tmp/notes.txt", "/tmp/Makefile"});
  EXPECT_EQ(Calls(), (std::vector<std::string>{"/play bob /tmp/notes.txt"}));
  EXPECT_EQ(RowsStarting(query, "dropped "), (std::vector<std::string>{"/tmp/Makefile"}));
  SaveDragDropLists();
  ASSERT_TRUE(CloseProgram());
  std::string saved = ReadHomeFile("wyst.ini");
  // The two blanks after the colon survive the save, though the command ran without them.
  EXPECT_NE(saved.find("n1=*.TXT:  /play $1 $2-"), std::string::npos) << saved;
  EXPECT_NE(saved.find("s0=*:/dcc send $1 $2-"), std::string::npos) << saved;
}

TEST(DropRuleMatch, MasksAndCommands) {
  // The list is a global, so it is emptied before and after, and the pointer is cleared by hand
  // each time.
  ListFree(gDropRules);
  gDropRules = nullptr;
  for (const char* rule : {":/nothing", "*.wav: ", "*.wav:/sound $1 $2-", "a?c:/three", "*.*:/any"})
    gDropRules = ListAdd(gDropRules, rule, LIST_APPEND, 0);
  // The rule with an empty mask and the one with a blank command are passed over, so ding.WAV gets
  // the third rule. "abc" fits a?c, but "abcd" is one character too long and falls through to *.*.
  const std::pair<const char*, const char*> cases[] = {
      {"ding.WAV", "/sound $1 $2-"}, {"abc", "/three"}, {"abcd", "/any"}, {"README", "/any"}, {".hidden", "/any"},
  };
  for (const auto& [name, command] : cases) {
    std::string found;
    EXPECT_EQ(MatchDropRule(name, &found, 0), 1) << name;
    EXPECT_EQ(found, command) << name;
  }
  std::string none;
  EXPECT_EQ(MatchDropRule("x", &none, 1), 0);  // the Shift list is empty
  ListFree(gDropRules);
  gDropRules = nullptr;
}

}  // namespace

// Typed lines through the interpreter in the running program: the command character, literal and
// evaluated commands, and Ctrl+Break ending an endless /goto loop.
#include "support/app_fixture.h"

#include "commands/commands.h"
#include "core/colours.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/window.h"
#include "platform/testing.h"
#include "script/errors.h"
#include "script/script.h"
#include "script/texthelpers.h"
#include "script/variables.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class ScriptRunTest : public WystAppTest {
 protected:
  // The rows printed in the status window by running the lines.
  std::vector<std::string> Run(const std::vector<std::string>& lines, int kind = LK_TYPED) {
    std::size_t before = WindowRows(gStatusWnd).size();
    for (const std::string& line : lines) RunCommandLine(gStatusWnd, line.c_str(), nullptr, kind);
    std::vector<std::string> rows = WindowRows(gStatusWnd);
    std::vector<std::string> printed;
    for (std::size_t i = before; i < rows.size(); ++i) {
      if (!rows[i].empty() && rows[i].find_first_not_of('-') != std::string::npos) printed.push_back(rows[i]);
    }
    return printed;
  }
};

TEST_F(ScriptRunTest, TypedCommandsRunLiterallyOrEvaluated) {
  EXPECT_EQ(Run({"/echo $bits", "//echo is $bits", "/", "//", "  /echo  spaced"}),
            (std::vector<std::string>{"$bits", "is 32", "spaced"}));
}

TEST_F(ScriptRunTest, TheCommandCharacterStartsACommand) {
  char saved = gCommandChar;
  gCommandChar = '!';
  EXPECT_EQ(Run({"!echo bang $bits", "/echo slash"}), (std::vector<std::string>{"bang $bits", "slash"}));
  gCommandChar = saved;
}

TEST_F(ScriptRunTest, CtrlBreakStopsAnEndlessGotoLoop) {
  ScriptFile variables;
  variables.type = SFT_VARIABLES;
  variables.next = gRemoteFiles;
  gRemoteFiles = &variables;
  BuildVariableIndex();
  // Ctrl held, then Pause: the Break key. The loop is bounded so that a missed break cannot hang.
  SimulateKey(gStatusWnd, VK_LCONTROL, true);
  SimulateKey(gStatusWnd, VK_PAUSE, true);
  std::vector<std::string> printed = Run({":top | inc %n | if (%n < 100000) goto top"}, LK_SCRIPT);
  SimulateKey(gStatusWnd, VK_PAUSE, false);
  SimulateKey(gStatusWnd, VK_LCONTROL, false);
  EXPECT_EQ(printed, (std::vector<std::string>{"* Break: command halted!"}));
  char value[kEvaluateBufferSize];
  EXPECT_NE(GetVariable("%n", value), nullptr);
  EXPECT_STREQ(value, "1");
  const WindowInfo* status = FindWindowByHandle(gStatusWnd);
  ASSERT_NE(status, nullptr);
  const ListNode* last = status->rows->prev;
  while (last != status->rows && last->text != nullptr && last->text[0] != '*') last = last->prev;
  EXPECT_EQ(last->value, gColourCtcp);
  gRemoteFiles = variables.next;
  ClearVariableIndex();
  ListFree(variables.lines);
}

// Script lines run as a list, as often as asked, with a variables file of their own.
class ScriptLinesTest : public ScriptRunTest {
 protected:
  void SetUp() override {
    ScriptRunTest::SetUp();
    variables_.type = SFT_VARIABLES;
    variables_.next = gRemoteFiles;
    gRemoteFiles = &variables_;
    BuildVariableIndex();
  }
  void TearDown() override {
    ListFree(lines_);
    gRemoteFiles = variables_.next;
    ClearVariableIndex();
    ListFree(variables_.lines);
    ScriptRunTest::TearDown();
  }
  void SetLines(const std::vector<std::string>& lines) {
    ListFree(lines_);
    lines_ = nullptr;
    for (const std::string& line : lines) lines_ = ListAdd(lines_, line.c_str(), LIST_APPEND, 0);
  }
  ListNode* Line(int index) {
    ListNode* line = lines_;
    while (index-- > 0) line = line->next;
    return line;
  }
  // The line's text replaced in its own storage (an edit that keeps the node and its text's address).
  void EditInPlace(int index, const std::string& text) {
    ListNode* line = Line(index);
    ASSERT_LE(text.size(), std::strlen(line->text));
    std::memcpy(line->text, text.c_str(), text.size() + 1);
  }
  std::vector<std::string> RunLines() {
    std::size_t before = WindowRows(gStatusWnd).size();
    ExecuteScript(gStatusWnd, lines_, nullptr, LK_SCRIPT, 0, nullptr, nullptr, nullptr, nullptr, 1);
    std::vector<std::string> rows = WindowRows(gStatusWnd);
    std::vector<std::string> printed;
    for (std::size_t i = before; i < rows.size(); ++i) {
      if (!rows[i].empty() && rows[i].find_first_not_of('-') != std::string::npos) printed.push_back(rows[i]);
    }
    return printed;
  }
  std::string Value(const char* name) {
    char value[kEvaluateBufferSize];
    return GetVariable(name, value) != nullptr ? value : "(unset)";
  }

  ScriptFile variables_;
  Linklist lines_ = nullptr;
};

// A line keeps what it learnt from its text only while the text is the same: an edit in place, a line
// that comes to hold separators, and a new list in a freed one's storage run their own text.
TEST_F(ScriptLinesTest, AnEditedLineRunsItsNewText) {
  SetLines({"set %n 4", "if (%n < 5) echo less than five %n", "echo plain text here"});
  EXPECT_EQ(RunLines(), (std::vector<std::string>{"less than five 4", "plain text here"}));
  EditInPlace(1, "if (%n > 3) echo yes | echo x");
  EditInPlace(2, "echo bits $bits");
  EXPECT_EQ(RunLines(), (std::vector<std::string>{"yes", "x", "bits 32"}));
  EditInPlace(1, "if (%n > 5) echo more %n");
  EXPECT_EQ(RunLines(), (std::vector<std::string>{"bits 32"}));
  SetLines({"set %n 9", "if (%n < 10) echo ten", "echo again"});
  EXPECT_EQ(RunLines(), (std::vector<std::string>{"ten", "again"}));
  SetLines({"set %n 9", "if (%n < 1) echo one", "echo other"});
  EXPECT_EQ(RunLines(), (std::vector<std::string>{"other"}));
}

TEST_F(ScriptLinesTest, ACommandFollowsItsAliasWhenTheAliasChanges) {
  SetLines({"greet world"});
  EXPECT_EQ(RunLines(), (std::vector<std::string>{"*** Not connected to server"}));
  RunCommandLine(gStatusWnd, "/alias greet echo hello $1", nullptr, LK_TYPED);
  EXPECT_EQ(RunLines(), (std::vector<std::string>{"hello world"}));
  RunCommandLine(gStatusWnd, "/alias greet echo bye $1", nullptr, LK_TYPED);
  EXPECT_EQ(RunLines(), (std::vector<std::string>{"bye world"}));
  RunCommandLine(gStatusWnd, "/alias greet", nullptr, LK_TYPED);
}

// Conditions of three words tested without word nodes give what the words' evaluation gives: a second
// variable read as a name after a first value "unset", an empty variable as $null, the branches a false
// test leaves for else, blocks and a closing brace.
TEST_F(ScriptLinesTest, ConditionsOfThreeWordsActAsTheirWords) {
  struct Case {
    std::vector<std::string> lines;
    std::vector<std::string> printed;
  };
  const Case cases[] = {
      {{"set %x unset", "set %y unset", "if (%x == %y) echo same", "if (%x != %y) echo differ"}, {"differ"}},
      {{"set %x 7", "set %y 7", "if (%x == %y) echo same", "if (%x === %y) echo exactly"}, {"same", "exactly"}},
      {{"if (%none < 5) echo less", "if (%none == 0) echo zero", "if (5 > %none) echo more"}, {"less"}},
      {{"if (3 // 6) echo divides", "if (4 !// 3) echo not", "if (6 & 3) echo bits", "if (4 \\\\ 3) echo rest"},
       {"divides", "not", "bits", "rest"}},
      {{"if (5 > 3) { echo in }", "echo after"}, {"in", "after"}},
      {{"if (1 > 3) {", "echo skipped", "}", "echo after"}, {"after"}},
      {{"if (1 > 3) echo no", "else echo else"}, {"else"}},
      {{"if (1 > 3) echo no }", "else echo never", "echo end"}, {"end"}},
      {{"if (3 > 1) echo yes", "elseif (1) echo never", "else echo never"}, {"yes"}},
  };
  for (const Case& test : cases) {
    SetLines(test.lines);
    for (int run = 0; run < 2; ++run) EXPECT_EQ(RunLines(), test.printed) << test.lines.front() << ", run " << run;
  }
}

// /goto lands on the label's line as it reads now: a label line that came to hold separators runs the
// commands after its label.
TEST_F(ScriptLinesTest, GotoIntoALineThatChanged) {
  SetLines({"set %n 0", "goto top", "echo skipped", ":top              ", "inc %n", "if (%n < 3) goto top", "echo is %n"});
  EXPECT_EQ(RunLines(), (std::vector<std::string>{"is 3"}));
  EditInPlace(3, ":top | echo at %n");
  EXPECT_EQ(RunLines(), (std::vector<std::string>{"at 0", "at 1", "at 2", "is 3"}));
  EditInPlace(5, "if (%n < 2) goto top");
  EXPECT_EQ(RunLines(), (std::vector<std::string>{"at 0", "at 1", "is 2"}));
}

TEST_F(ScriptRunTest, AllocationFailuresNameWhatFailed) {
  gListFailAfter = 0;  // the line list of the typed line
  std::vector<std::string> printed = Run({"/echo lost"});
  gListFailAfter = -1;
  EXPECT_EQ(printed, (std::vector<std::string>{"* Error allocating 'Linklist' memory",
                                               "* Error allocating 'Peacock' memory"}));
  FreeSpareTokens();   // so that the words need new nodes
  // The line list (node and text) is made; the words of the command are not (a command whose words
  // all stand as they are needs none, so this one evaluates a word).
  gListFailAfter = 2;
  printed = Run({"//echo lost $bits"});
  gListFailAfter = -1;
  EXPECT_EQ(printed, (std::vector<std::string>{"* Error allocating 'Linklist' memory",
                                               "* Error allocating 'Penguin' memory"}));
}

TEST_F(ScriptRunTest, ErrorTextsAreCutAndNeverTakenAsFormats) {
  std::vector<std::string> printed = Run({"goto a%s%n%x"}, LK_SCRIPT);
  EXPECT_EQ(printed, (std::vector<std::string>{"* /goto: 'a%s%n%x' not found"}));
  // A long message wraps over several rows; together they hold the message cut to the buffer.
  printed = Run({"goto " + std::string(600, 'L')}, LK_SCRIPT);
  std::string text;
  for (const std::string& row : printed) text += row;
  EXPECT_EQ(text.rfind("* /goto: 'LLL", 0), 0u);
  EXPECT_LE(text.size(), static_cast<std::size_t>(SCRIPT_ERROR_SIZE - 1) + 2 * printed.size());
  EXPECT_GE(text.size(), static_cast<std::size_t>(SCRIPT_ERROR_SIZE - 1) - 2 * printed.size());
}

TEST_F(ScriptRunTest, DefinitionsRunAsALineOrAsABlock) {
  Linklist lines = nullptr;
  for (const char* line : {"item:{ echo one", "echo two $1", "}", "next:echo never"}) {
    lines = ListAdd(lines, line, LIST_APPEND, 0);
  }
  lines->prev->value = 1;  // the next definition ends the block
  std::size_t before = WindowRows(gStatusWnd).size();
  RunCommandOrBlock(gStatusWnd, lines, "{ echo one", "p", LK_SCRIPT);
  RunCommandOrBlock(gStatusWnd, lines, "echo plain $1", "q", LK_SCRIPT);
  std::vector<std::string> rows = WindowRows(gStatusWnd);
  EXPECT_EQ(std::vector<std::string>(rows.begin() + static_cast<long>(before), rows.end()),
            (std::vector<std::string>{"one", "two p", "plain q"}));
  ListFree(lines);
}

TEST_F(ScriptRunTest, AWindowStandsForItsNick) {
  HWND query = CreateWindowOfType("bob", WT_QUERY, WST_QUERY);
  ASSERT_NE(query, nullptr);
  char nick[kEvaluateBufferSize] = "";
  char scratch[kEvaluateBufferSize];
  EXPECT_EQ(GetWindowNick(query, nick, scratch), 1);
  EXPECT_STREQ(nick, "bob");
  nick[0] = '\0';
  EXPECT_EQ(GetWindowNick(gStatusWnd, nick, scratch), 0);
  EXPECT_STREQ(nick, "");
  // The message window stands for the newest sender of a private message.
  HWND messages = CreateWindowOfType("Message Window", WT_QUERY, WST_MESSAGES);
  ASSERT_NE(messages, nullptr);
  ASSERT_EQ(FindWindowByHandle(messages)->subType, WST_MESSAGES);
  RememberMsgNick("ann");
  RememberMsgNick("zed");
  EXPECT_EQ(GetWindowNick(messages, nick, scratch), 1);
  EXPECT_STREQ(nick, "zed");
}

}  // namespace

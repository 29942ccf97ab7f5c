// Script error texts: the command and identifier messages and when they are left pending.
#include "script/errors.h"

#include "commands/commands.h"
#include "core/linelist.h"
#include "script/script.h"

#include <gtest/gtest.h>

// Checks how a script error becomes text in the shared buffer gScriptError, and how a script line
// is traced back to its file and number. ReportCommandError and ReportIdentifierError write the
// message and return 0; PrintScriptError later shows what is pending and empties the buffer.
// Because the tests share that one buffer, each fills it, directly or through a reporter, before
// checking it.
TEST(ScriptErrors, CommandMessages) {
  struct Case {
    const char* command;
    const char* detail;
    int kind;
    const char* expected;
  };
  // A null command or detail changes the wording or leaves no message, depending on the kind:
  // CE_CANNOT_OPEN without a detail says "file", but without a command says nothing. CE_NO_MEMORY
  // uses the detail only when there is no command. CE_TEXT takes the command argument as the
  // finished message, and the kinds 8 and -1 give none.
  const Case cases[] = {
      {"join", nullptr, CE_INSUFFICIENT_PARAMS, "* /join: insufficient parameters"},
      {nullptr, nullptr, CE_INSUFFICIENT_PARAMS, ""},
      {"load", "x.ini", CE_NO_SUCH_FILE, "* /load: no such file 'x.ini'"},
      {"load", nullptr, CE_NO_SUCH_FILE, ""},
      {"play", "File", CE_NO_MEMORY, "* /play: error allocating memory"},
      {nullptr, "Linklist", CE_NO_MEMORY, "* Error allocating 'Linklist' memory"},
      {nullptr, nullptr, CE_NO_MEMORY, "* Error allocating memory"},
      {"mode", nullptr, CE_INVALID_PARAMS, "* /mode: invalid parameters"},
      {"write", "a.txt", CE_CANNOT_OPEN, "* /write: unable to open 'a.txt'"},
      {"write", nullptr, CE_CANNOT_OPEN, "* /write: unable to open file"},
      {nullptr, "a.txt", CE_CANNOT_OPEN, ""},
      {"* Break: command halted!", nullptr, CE_TEXT, "* Break: command halted!"},
      {"echo", nullptr, CE_INVALID_WINDOW, "* /echo: invalid window"},
      {"echo", nullptr, 8, ""},
      {"echo", nullptr, -1, ""},
  };
  for (const Case& c : cases) {
    // Old text is planted so that a row expecting "" shows the buffer being cleared, not merely
    // left alone.
    std::snprintf(gScriptError, sizeof gScriptError, "stale");
    EXPECT_EQ(ReportCommandError(nullptr, c.command, c.detail, c.kind), 0);
    EXPECT_STREQ(gScriptError, c.expected) << "kind " << c.kind;
  }
}

TEST(ScriptErrors, LongMessagesAreCutToTheBuffer) {
  std::string name(400, 'n');
  ReportCommandError(nullptr, name.c_str(), nullptr, CE_INVALID_PARAMS);
  // One place of the buffer is kept for the terminating null.
  EXPECT_EQ(std::string(gScriptError).size(), static_cast<size_t>(SCRIPT_ERROR_SIZE - 1));
  ReportIdentifierError(name.c_str(), IE_TOO_FEW);
  EXPECT_EQ(std::string(gScriptError).size(), static_cast<size_t>(SCRIPT_ERROR_SIZE - 1));
}

TEST(ScriptErrors, IdentifierMessagesNameTheIdentifierOnly) {
  struct Case {
    const char* token;
    int kind;
    const char* expected;
  };
  // The name ends at the opening bracket, so "$left(abc,2)" is reported as $left. Kinds without a
  // wording of their own, such as 42, read as an invalid format.
  const Case cases[] = {
      {"$left(abc,2)", IE_TOO_FEW, "* Too few parameters: $left"},
      {"$calc", IE_EVALUATION, "* Evaluation error: $calc"},
      {"$mid(a)", IE_TOO_MANY, "* Too many parameters: $mid"},
      {"$x", IE_INVALID_PARAMS, "* Invalid parameters: $x"},
      {"$x", IE_BOUNDS, "* Bounds error: $x"},
      {"$x", IE_MEMORY, "* Memory error: $x"},
      {"$x(", 2, "* Invalid format: $x"},
      {"$x", 42, "* Invalid format: $x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReportIdentifierError(c.token, c.kind), 0);
    EXPECT_STREQ(gScriptError, c.expected);
  }
  std::snprintf(gScriptError, sizeof gScriptError, "kept");
  // A null token leaves the pending message as it was, whereas ReportCommandError with nothing to
  // say empties it.
  ReportIdentifierError(nullptr, IE_TOO_FEW);
  EXPECT_STREQ(gScriptError, "kept");
}

TEST(ScriptErrors, LinesAreFoundInTheLoadedFiles) {
  ScriptFile aliases;
  aliases.path = "/home/u/.wyst/aliases.ini";
  for (const char* text : {"/a {", "  /echo one", "}", "/b /echo two"}) {
    aliases.lines = ListAdd(aliases.lines, text, LIST_APPEND, 0);
  }
  ScriptFile remote;
  remote.path = "/home/u/.wyst/scripts/Remote.INI";
  remote.lines = ListAdd(nullptr, "on 1:TEXT:*:#:/echo", LIST_APPEND, 0);
  // FindScriptLine searches the files hung on these two globals. They point at locals of this
  // test, so they must be reset before it returns.
  gAliasFiles = &aliases;
  gRemoteFiles = &remote;

  std::string name;
  EXPECT_EQ(FindScriptLine(aliases.lines->next, name), 2);
  EXPECT_EQ(name, "aliases.ini");
  // The copy an alias call makes of the text after "{" on the definition line.
  ListNode copy{};
  copy.next = aliases.lines->next;
  EXPECT_EQ(FindScriptLine(&copy, name), 1);
  EXPECT_EQ(FindScriptLine(remote.lines, name), 1);
  EXPECT_EQ(name, "Remote.INI");
  // With neither a place in a list nor a next node there is nothing to trace, and the answer is 0.
  ListNode typed{};
  EXPECT_EQ(FindScriptLine(&typed, name), 0);
  EXPECT_EQ(FindScriptLine(nullptr, name), 0);

  std::snprintf(gScriptError, sizeof gScriptError, "* /echo: insufficient parameters");
  PrintScriptError(nullptr, aliases.lines->prev);
  EXPECT_STREQ(gScriptError, "") << "printed and cleared";

  gAliasFiles = nullptr;
  gRemoteFiles = nullptr;
  ListFree(aliases.lines);
  ListFree(remote.lines);
}

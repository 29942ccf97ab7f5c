// Script file access: $read and $readini switches, /write direct writes and rewrites (a failed rewrite
// keeps the old file), /writeini and /remini, binary variables and the file-system commands.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/binvars.h"
#include "commands/commands.h"
#include "commands/fileaccess.h"
#include "commands/filecmds.h"
#include "core/settings.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "script/errors.h"
#include "script/evaluate.h"
#include "script/interp.h"
#include "script/texthelpers.h"
#include "script/variables.h"
#include "support/tempdir.h"

namespace {

// Runs real command handlers and the evaluator on files in a private directory, which serves as
// the program directory, so relative names in the tests land there.
class ScriptioFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempDir("scriptio");
    savedProgramDir = gProgramDir;
    gProgramDir = dir.path + "/";
    variables.type = SFT_VARIABLES;
    gRemoteFiles = &variables;
    BuildVariableIndex();
  }
  void TearDown() override {
    // Ini changes are held in memory until flushed, so this must come before the directory is
    // removed.
    FlushPrivateProfiles();
    ListFree(gBinaryVariables);
    // The list is global; cleared, it lets the next test start without binary variables.
    gBinaryVariables = nullptr;
    gRemoteFiles = nullptr;
    ClearVariableIndex();
    ListFree(variables.lines);
    gProgramDir = savedProgramDir;
    RemoveTempDir(dir);
  }

  std::string Path(const std::string& name) const { return dir.path + "/" + name; }
  // The assertion ends this helper alone, not the test that called it.
  void Write(const std::string& name, const std::string& bytes) const { ASSERT_TRUE(WriteWholeFile(Path(name), bytes)); }
  std::string Read(const std::string& name) const { return ReadWholeFile(Path(name)); }

  // Runs one built-in command line of blank-separated words; "" on success, else the error text.
  std::string Command(const std::string& line) {
    // The slash is cut off because the command table holds bare names.
    std::string copy = line.substr(1);
    std::vector<char*> words;
    // Splits at blanks only, so a carriage return or line feed inside a value reaches the handler,
    // as the ini tests need. The pointers lead into copy, which must outlive the call.
    for (char* word = std::strtok(copy.data(), " "); word != nullptr; word = std::strtok(nullptr, " "))
      words.push_back(word);
    // Handlers find the end of the words by this null.
    words.push_back(nullptr);
    const CommandRow* row = FindCommandRow(words[0]);
    if (row == nullptr) return "no row";
    char one[kEvaluateBufferSize] = {}, two[kEvaluateBufferSize] = {}, three[kEvaluateBufferSize] = {};
    CommandCall call{nullptr, words.data(), one, two, three, 0, 1, LK_SCRIPT, row->mode, nullptr};
    gScriptError[0] = '\0';
    CommandResult result = row->handler(call);
    if (result == CR_CONTINUE) return "";
    // A failure without a message becomes "error", since an empty string would read as success.
    return gScriptError[0] ? gScriptError : "error";
  }

  // Evaluates a text; the joined words, or "fail: " and the message. Commands a $read line brings
  // are left in more.
  std::string Evaluate(const std::string& text) {
    std::string copy = text;
    Linklist list = SplitWords(copy.data());
    char value[kEvaluateBufferSize], one[kEvaluateBufferSize], two[kEvaluateBufferSize];
    EvalContext context;
    context.value = value;
    context.scratch1 = one;
    context.scratch2 = two;
    // Commands left by the previous call are freed first, so more holds just what this text
    // brings.
    ListFree(more);
    more = nullptr;
    context.moreCommands = &more;
    gScriptError[0] = '\0';
    int status;
    // A negative status asks for the same list to be evaluated again. The ten restarts are a
    // bound, so a text that keeps asking ends as a failure and does not hang the test.
    for (int restarts = 0; (status = EvaluateTokens(context, list)) < 0 && restarts < 10; ++restarts) {
    }
    std::string out;
    for (ScriptToken* word = list; word != nullptr; word = word->next) {
      if (TokenState(word) != TS_FINAL || TokenNull(word)) continue;
      if (!out.empty() && TokenSpace(word)) out += ' ';
      out += word->text;
    }
    ListFree(list);
    std::free(context.lastAnswer);
    if (status != 1) return "fail: " + std::string(gScriptError);
    return out;
  }

  TempDir dir;
  std::string savedProgramDir;
  ScriptFile variables;
  Linklist more = nullptr;
};

TEST_F(ScriptioFiles, ReadSwitchesPickLinesSearchAndCount) {
  // A first line that is a number is the file's line count and not a line itself, so -l1 gives
  // "first" and -l0 gives 3. plain.txt has no such line, and its -l0 is empty.
  Write("count.txt", "3\nfirst\nsecond line\nthird\n");
  Write("plain.txt", "alpha one\n  beta two\nbeta two\n\ngamma three\n");
  struct Case {
    const char* text;
    const char* value;
  } cases[] = {
      {"$read -l1 count.txt", "first"},
      {"$read -l0 count.txt", "3"},
      {"$read -l count.txt", ""},  // "l" at the end of the word changes nothing: a random line
      {"$read -l3 count.txt", "third"},
      {"$read -l4 count.txt", ""},
      {"$read -l0 plain.txt", ""},
      {"$read -l2 plain.txt", "beta two"},  // leading blanks dropped
      {"$read -l4 plain.txt", ""},          // an empty line gives nothing
      {"$read -sbeta plain.txt", "two"},
      {"$read -wgam* plain.txt", "gamma three"},
      {"$read -sdelta plain.txt", ""},
      {"x $read -l2 count.txt y", "x second line y"},
  };
  for (const Case& c : cases) {
    // The row with a random answer cannot be compared with one text, so any of the three lines
    // passes.
    if (std::strcmp(c.text, "$read -l count.txt") == 0) {
      std::string value = Evaluate(c.text);  // a random line of the three after the count line
      EXPECT_TRUE(value == "first" || value == "second line" || value == "third") << value;
      continue;
    }
    EXPECT_EQ(Evaluate(c.text), c.value) << c.text;
  }
  Evaluate("$read -sbeta plain.txt");
  EXPECT_EQ(gReadLineNumber, 3);
  Evaluate("$read -l1 -wgam* plain.txt");
  EXPECT_EQ(gReadLineNumber, 5);
  EXPECT_EQ(Evaluate("$read -l1 missing.txt"), "fail: * $read: error opening " + Path("missing.txt"));
  // A file changed between reads is read afresh.
  EXPECT_EQ(Command("/write -l1 count.txt changed"), "");
  EXPECT_EQ(Evaluate("$read -l0 count.txt"), "");
  EXPECT_EQ(Evaluate("$read -l1 count.txt"), "changed");
  Write("count.txt", "2\nsame\nsize\n");
  EXPECT_EQ(Evaluate("$read -l2 count.txt"), "size");
  // The two versions have the same number of bytes, so a remembered file cannot be recognised as
  // stale by its size.
  Write("count.txt", "2\nsize\nsame\n");
  EXPECT_EQ(Evaluate("$read -l2 count.txt"), "same");
  std::string longLine(1500, 'x');
  Write("long.txt", longLine + "\nafter\n");
  EXPECT_EQ(Evaluate("$read -n -l2 long.txt").size(), 699u);  // each piece of 699 counts as a line
  EXPECT_EQ(Evaluate("$read -l4 long.txt"), "after");
}

TEST_F(ScriptioFiles, ReadEvaluatesTheLineOnlyWithoutN) {
  Write("code.txt", "$bits bits | echo later\n");
  EXPECT_EQ(Evaluate("$read -n -l1 code.txt"), "$bits bits | echo later");
  EXPECT_EQ(more, nullptr);  // -n runs nothing
  EXPECT_EQ(Evaluate("$read -l1 code.txt"), "32 bits");
  ASSERT_NE(more, nullptr);
  // The line is split at its bar: the first command becomes the answer and the rest waits in more
  // for the caller to run.
  EXPECT_STREQ(more->text, "echo later");
  ListFree(more);
  // Cleared after freeing, because the next Evaluate frees whatever more points to.
  more = nullptr;
}

TEST_F(ScriptioFiles, WriteChangesTheFileAsItsSwitchesSay) {
  struct Case {
    const char* before;  // null: no file
    const char* command;
    const char* after;
  } cases[] = {
      {"a\nb\nc\n", "/write -dl2 f.txt", "a\nc\n"},
      {"a\nb\nc\n", "/write -d f.txt", "a\nb\n"},
      {"a\nb\nc\n", "/write -il1 f.txt new first", "new first\na\nb\nc\n"},
      {"a\nb\nc\n", "/write -al3 f.txt more", "a\nb\ncmore\n"},
      {"a\nb\nc\n", "/write -l2 f.txt X", "a\nX\nc\n"},
      {"a\nb\n", "/write -l5 f.txt X", "a\nb\nX\n"},
      {"a\nb\n", "/write -dl5 f.txt", "a\nb\n"},
      {"key one\nkey2 x\nkey two\n", "/write -skey f.txt new", "new\nkey2 x\nkey two\n"},
      {"a\n", "/write -snone f.txt added", "a\nadded\n"},
      {"a\nb", "/write f.txt text", "a\nb\ntext\n"},
      {"a\n", "/write -c f.txt fresh", "fresh\n"},
      {"x\n", "/write -i f.txt", "x\n\n"},
      {nullptr, "/write f.txt hi there", "hi there\n"},
  };
  for (const Case& c : cases) {
    // Each row starts without the previous row's file, which the row with no file depends on.
    unlink(Path("f.txt").c_str());
    if (c.before != nullptr) Write("f.txt", c.before);
    EXPECT_EQ(Command(c.command), "") << c.command;
    EXPECT_EQ(Read("f.txt"), c.after) << c.command;
  }
  EXPECT_EQ(Command("/write"), "* /write: insufficient parameters");
  EXPECT_EQ(Command("/write -l2"), "* /write: insufficient parameters");
}

TEST_F(ScriptioFiles, AFailedRewriteKeepsTheOldFileWhole) {
  std::string old;
  // About 7.7 kilobytes, so the file less one line is still far beyond the 1000 bytes allowed
  // below.
  for (int i = 0; i < 200; ++i) old += "line " + std::to_string(i) + " of the file that must survive\n";
  Write("big.txt", old);
  // Files may not grow past 1000 bytes: every rewrite fails as on a full disk.
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct sigaction ignore {}, previous {};
  // Passing the limit raises SIGXFSZ, which by default ends the process. Ignored, it lets the
  // write call return an error that the command can handle.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  struct rlimit small = saved;
  // Only the soft limit is lowered; the hard one stays, so the process may raise it again
  // afterwards.
  small.rlim_cur = 1000;
  setrlimit(RLIMIT_FSIZE, &small);
  std::string deleted = Command("/write -dl2 big.txt");
  // Two words of 750 and a blank make 1501 characters, so even the fresh file of -c is over the
  // limit.
  std::string cleared = Command("/write -c big.txt " + std::string(1500 / 2, 'x') + " " + std::string(1500 / 2, 'y'));
  // The limit is lifted before any check runs, as the test's own output may be going to a file.
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
  EXPECT_EQ(deleted, "* /write: error updating '" + Path("big.txt") + "'");
  EXPECT_EQ(cleared, "* /write: error updating '" + Path("big.txt") + "'");
  EXPECT_EQ(Read("big.txt"), old);
  std::vector<FoundFile> left = FindFiles(dir.path, "*");
  EXPECT_EQ(left.size(), 1u);  // no temporary file stays behind
}

TEST_F(ScriptioFiles, AFailedWriteLeavesNoFileItMade) {
  Write("old.txt", "kept\n");
  // No file may grow at all: every write fails as on a full disk, while files can still be made.
  struct rlimit saved {};
  getrlimit(RLIMIT_FSIZE, &saved);
  struct sigaction ignore {}, previous {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  struct rlimit none = saved;
  // With a limit of zero a file can be created but takes no byte, so each command fails after it
  // may already have made its file.
  none.rlim_cur = 0;
  setrlimit(RLIMIT_FSIZE, &none);
  const struct {
    std::string line;
    std::string error;
  } cases[] = {
      {"/write new.txt some text", "* /write: unable to open '" + Path("new.txt") + "'"},
      {"/write -i empty.txt", "* /write: unable to open '" + Path("empty.txt") + "'"},
      {"/write -c clear.txt text", "* /write: error updating '" + Path("clear.txt") + "'"},
      {"/write old.txt more", "* /write: unable to open '" + Path("old.txt") + "'"},
  };
  std::vector<std::string> errors;
  // Results are gathered while the limit holds and compared once it is lifted.
  for (const auto& c : cases) errors.push_back(Command(c.line));
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);
  for (std::size_t i = 0; i < errors.size(); ++i) EXPECT_EQ(errors[i], cases[i].error) << cases[i].line;
  std::vector<FoundFile> left = FindFiles(dir.path, "*");
  ASSERT_EQ(left.size(), 1u) << "only the file that was there stays";
  EXPECT_EQ(left[0].name, "old.txt");
  EXPECT_EQ(Read("old.txt"), "kept\n");
}

TEST_F(ScriptioFiles, WriteOnAFullDeviceIsReported) {
  // /dev/full takes no byte: the append reports the failure instead of success.
  EXPECT_EQ(Command("/write /dev/full text"), "* /write: unable to open '/dev/full'");
}

TEST_F(ScriptioFiles, IniValuesAreWrittenReadAndRemoved) {
  // A closing bracket would end the section header early, so it is stored as "~". Reading with
  // either spelling finds the same section.
  EXPECT_EQ(Command("/writeini f.ini sec]x key some value"), "");
  EXPECT_EQ(Evaluate("$readini f.ini sec]x key"), "some value");
  EXPECT_EQ(Evaluate("$readini -n f.ini sec~x key"), "some value");
  FlushPrivateProfiles();
  EXPECT_NE(Read("f.ini").find("[sec~x]"), std::string::npos);
  EXPECT_EQ(Command("/remini f.ini sec~x key"), "");
  EXPECT_EQ(Evaluate("$readini f.ini sec~x key"), "");
  EXPECT_EQ(Command("/writeini f.ini other a 1"), "");
  EXPECT_EQ(Command("/remini f.ini other"), "");
  // The file on disk is examined directly here, so the held changes must be written first.
  FlushPrivateProfiles();
  EXPECT_EQ(Read("f.ini").find("[other]"), std::string::npos);
  EXPECT_EQ(Command("/writeini f.ini sec key"), "* /writeini: insufficient parameters");
  std::string large(64000, 'x');
  Write("large.ini", large);
  // The refusal comes before anything is queued: even after a flush the 64000 bytes are unchanged.
  EXPECT_EQ(Command("/writeini large.ini s k v"), "* /writeini: too large: '" + Path("large.ini") + "'");
  FlushPrivateProfiles();
  EXPECT_EQ(Read("large.ini"), large);
}

// A value a script writes reads back as it was written: carriage returns that end it stay; a line break
// inside it cannot stand in an ini line, and the command says so and writes nothing.
TEST_F(ScriptioFiles, IniValuesKeepTheirCarriageReturnsOrAreRefused) {
  const struct {
    const char* value;
    const char* error;  // nullptr: written and read back whole
  } cases[] = {
      {"v\r", nullptr},
      {"v\r\r", nullptr},
      {"two words\r", nullptr},
      {"a\rb", "line break"},
      {"a\nb", "line break"},
      {"v\r\n", "line break"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // Every row has its own key, so a refused value cannot be mistaken for one stored by an
    // earlier row.
    const std::string key = "k" + std::to_string(n++);
    const std::string error = Command("/writeini f.ini s " + key + " " + c.value);
    if (c.error == nullptr) {
      EXPECT_EQ(error, "") << key;
    } else {
      EXPECT_EQ(error, "* /writeini: a line break inside a value cannot be kept in '" + Path("f.ini") + "'") << key;
    }
    FlushPrivateProfiles();
    // Read afresh from the bytes on disk, as the next start would.
    ASSERT_TRUE(WriteWholeFile(Path("copy.ini"), Read("f.ini")));
    char value[64] = {};
    GetPrivateProfileString("s", key.c_str(), "none", value, sizeof value, Path("copy.ini").c_str());
    // A refused key is absent, so the default "none" comes back.
    EXPECT_EQ(std::string(value), c.error == nullptr ? c.value : "none") << key;
  }
  // A name the file cannot hold is a failure, not a success.
  EXPECT_EQ(Command("/writeini f.ini s [k v"), "* /writeini: error updating '" + Path("f.ini") + "'");
}

TEST_F(ScriptioFiles, BinaryVariablesHoldBoundedBytes) {
  // Positions count from 1, and setting byte 5 of a new variable fills the four before it with
  // zeros. Position 0 asks for the length, which gives "5 65 0"; 65 is the letter A.
  EXPECT_EQ(Command("/bset &x 5 65"), "");
  EXPECT_EQ(Evaluate("$bvar(&x, 0) $bvar(&x, 5) $bvar(&x, 1)"), "5 65 0");
  EXPECT_EQ(Evaluate("$bvar(&x, 6)"), "");
  EXPECT_EQ(Evaluate("$bvar(&none, 0)"), "");
  // A variable holds at most 4096 bytes, so position 4097 is refused. Reading 10000 bytes from a
  // larger file is not refused but cut to 4096.
  EXPECT_EQ(Command("/bset &x 4097 1"), "* /bset: invalid parameters");
  EXPECT_EQ(Command("/bset & 1 1"), "* /bset: invalid parameters");
  Write("data.bin", std::string(5000, 'z'));
  EXPECT_EQ(Command("/bread data.bin 0 10000 &y"), "");
  EXPECT_EQ(BinVarCount(FindBinVar("&Y")), 4096);
  // Reading from the end of the file succeeds with no bytes, and the variable's old content is
  // replaced by nothing.
  EXPECT_EQ(Command("/bread data.bin 5000 10 &y"), "");
  EXPECT_EQ(BinVarCount(FindBinVar("&y")), 0);
  EXPECT_EQ(Command("/bread missing.bin 0 10 &y"), "* /bread: unable to open '" + Path("missing.bin") + "'");
  Write("out.bin", "0123456789");
  // Three bytes of "hello" overwrite the start, and the rest of the file stays.
  EXPECT_EQ(Command("/bwrite out.bin 0 3 hello"), "");
  EXPECT_EQ(Read("out.bin"), "hel3456789");
  // Position -1 appends: ten bytes plus the five of &x make 15. A count of 0 then writes nothing
  // and must not shorten the file.
  EXPECT_EQ(Command("/bwrite out.bin -1 &x"), "");
  EXPECT_EQ(Read("out.bin"), std::string("hel3456789") + std::string(4, '\0') + "A");
  EXPECT_EQ(Command("/bwrite out.bin 0 0 &x"), "");
  EXPECT_EQ(Read("out.bin").size(), 15u);
  EXPECT_EQ(Command("/bwrite out.bin 0 &none"), "* /bwrite: invalid parameters");
}

TEST_F(ScriptioFiles, FileCommandsCopyMakeRemoveAndRename) {
  Write("a.txt", "A");
  Write("b.txt", "B");
  Write("c.log", "C");
  // Without the folder the copy fails and does not create it; the error names the first target
  // file.
  EXPECT_EQ(Command("/copy *.txt backup"), "* /copy: unable to open '" + Path("backup/a.txt") + "'");
  EXPECT_EQ(Command("/mkdir backup"), "");
  EXPECT_EQ(Command("/copy *.txt backup"), "");
  EXPECT_EQ(Read("backup/a.txt"), "A");
  EXPECT_EQ(Read("backup/b.txt"), "B");
  EXPECT_FALSE(FileExists(Path("backup/c.log").c_str()));
  Write("a.txt", "A2");
  // An existing target is no failure for the command, but its content stays "A" until -o allows
  // overwriting.
  EXPECT_EQ(Command("/copy a.txt backup"), "");  // exists: reported, passed over
  EXPECT_EQ(Read("backup/a.txt"), "A");
  EXPECT_EQ(Command("/copy -o a.txt backup"), "");
  EXPECT_EQ(Read("backup/a.txt"), "A2");
  // Error lines are cut to the error buffer, which two long paths can fill.
  EXPECT_EQ(Command("/copy none.txt b2.txt"),
            ("*** /copy: unable to copy '" + Path("none.txt") + "' to '" + Path("b2.txt") + "'")
                .substr(0, SCRIPT_ERROR_SIZE - 1));
  // Making a folder that exists succeeds, whereas removing one that still holds files fails.
  EXPECT_EQ(Command("/mkdir backup"), "");
  EXPECT_EQ(Command("/rmdir backup"), "*** /rmdir: unable to remove '" + Path("backup") + "'");
  // A trailing backslash in the name is accepted and does not become part of the folder's name.
  EXPECT_EQ(Command("/mkdir empty\\"), "");
  EXPECT_TRUE(DirectoryExists(Path("empty").c_str()));
  EXPECT_EQ(Command("/rmdir empty"), "");
  EXPECT_FALSE(DirectoryExists(Path("empty").c_str()));
  // Removing a file that is not there succeeds; renaming one is an error.
  EXPECT_EQ(Command("/remove none.txt"), "");
  EXPECT_EQ(Command("/remove b.txt"), "");
  EXPECT_FALSE(FileExists(Path("b.txt").c_str()));
  EXPECT_EQ(Command("/rename none.txt x.txt"), "* /rename: no such file '" + Path("none.txt") + "'");
  EXPECT_EQ(Command("/rename a.txt moved.txt"), "");
  EXPECT_EQ(Read("moved.txt"), "A2");
}

TEST_F(ScriptioFiles, RunStartsProgramsWithoutAShell) {
  // A shell would run a second command and redirect; the argument vector makes one odd file name in the
  // program directory, the working folder.
  EXPECT_EQ(Command("/run touch made;id>ran"), "");
  std::string odd = Path("made;id>ran");
  // The program runs on its own after the command returns, so the test waits for its file, at most
  // 500 times 10 milliseconds, or five seconds.
  for (int i = 0; i < 500 && !FileExists(odd.c_str()); ++i) usleep(10000);
  EXPECT_TRUE(FileExists(odd.c_str()));
  EXPECT_FALSE(FileExists(Path("ran").c_str()));
  EXPECT_FALSE(FileExists(Path("made").c_str()));
  EXPECT_EQ(Command("/run nosuch.doc"), "* /run: unable to open 'nosuch.doc'");
  EXPECT_EQ(Command("/run"), "* /run: insufficient parameters");
  // A file that is a document is handed to xdg-open, and the extra argument "x" is left out.
  std::vector<std::string> document = BuildRunArguments(Path("notes.txt"), "x");
  EXPECT_EQ(document, (std::vector<std::string>{"xdg-open", Path("notes.txt")}));
  // Program arguments are split at blanks, and a double blank makes no empty argument.
  std::vector<std::string> program = BuildRunArguments("touch", "-a  b");
  EXPECT_EQ(program, (std::vector<std::string>{"touch", "-a", "b"}));
  // A help name that climbs out of its directory is refused.
  EXPECT_EQ(Command("/help ../etc/passwd"), "* /help: invalid parameters");
}

TEST(ScriptioCountLines, LongLinesCountOncePerPiece) {
  std::FILE* file = std::tmpfile();
  std::string text = "one\n" + std::string(1500, 'x') + "\nthree";
  std::fwrite(text.data(), 1, text.size(), file);
  std::rewind(file);
  // One more than a piece, because fgets keeps a place for the closing zero and so reads at most
  // 699 characters at a time.
  char work[kFileLinePiece + 1];
  // Moves past "one" first, which shows that counting starts at the current position.
  std::fgets(work, sizeof work, file);
  long at = std::ftell(file);
  EXPECT_EQ(CountFileLines(file, work), 4);  // 699 + 699 + 102 with its line feed, then "three"
  // The position is put back after counting, so a caller can go on reading where it was.
  EXPECT_EQ(std::ftell(file), at);
  std::fclose(file);
}

}  // namespace

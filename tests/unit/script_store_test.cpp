// Alias files (both formats, the [afiles] list, the name index) and the variable store (setting,
// reading, removing by pattern, timed variables, one line per variable in the file).
#include "script/aliases.h"

#include "commands/commands.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "platform/profile.h"
#include "script/script.h"
#include "script/variables.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Runs the alias and variable stores against a private directory: the program directory and
// settings file are pointed into it, and the real values are put back afterwards.
class ScriptStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempDir("wyst-script");
    ASSERT_FALSE(dir.path.empty());
    savedDir = gProgramDir;
    savedFile = gSettingsFile;
    // The directory keeps its closing slash because file names are appended to it directly.
    gProgramDir = dir.path + "/";
    gSettingsFile = gProgramDir + "wyst.ini";
    variables.type = SFT_VARIABLES;
    variables.path = gProgramDir + "vars.ini";
    gRemoteFiles = &variables;
    BuildVariableIndex();
  }
  void TearDown() override {
    FreeAliasFiles();
    ClearAliasIndex();
    // Ends the timed variables while the store and its index still exist, since their removal has
    // to reach both.
    TickTimedVariables(1);
    gRemoteFiles = nullptr;
    ClearVariableIndex();
    ListFree(variables.lines);
    // Held profile writes must go out before the directory they belong to is removed and the
    // settings path changes back.
    FlushPrivateProfiles();
    gProgramDir = savedDir;
    gSettingsFile = savedFile;
    RemoveTempDir(dir);
  }

  std::string Path(const char* name) const { return dir.path + "/" + name; }
  std::string Read(const char* section, const char* key) {
    char value[700] = {};
    GetPrivateProfileString(section, key, "", value, sizeof value, gSettingsFile.c_str());
    return value;
  }
  // The definition line the name reaches, or "".
  std::string Find(const char* name) {
    ListNode* line = FindAlias(name, scratch, nullptr);
    return line != nullptr ? line->text : "";
  }
  std::string Value(const char* name) {
    return GetVariable(name, scratch) != nullptr ? std::string(scratch) : std::string("<none>");
  }
  void Set(const char* name, const char* value, int flags = TV_SET, int seconds = 0) {
    SetVariable(nullptr, name, value, scratch, 0, flags, 0, seconds);
  }

  TempDir dir;
  std::string savedDir, savedFile;
  ScriptFile variables;
  char scratch[kEvaluateBufferSize];
};

TEST_F(ScriptStoreTest, AliasFilesOfBothFormatsLoadAndSaveUnderTheirOwnNames) {
  WriteWholeFile(Path("My Aliases.TXT"), "; notes\n/j join #$1\nop {\n  mode # +o $1\n}\nword\n");
  WriteWholeFile(Path("Other.Ini"), "[aliases]\nn0=hi echo hello\nn1=j echo second\n");
  // The first listed file does not exist. It is passed over while loading, so the two real files
  // move up to places 0 and 1.
  WritePrivateProfileString("afiles", "n0", Path("missing.txt").c_str(), gSettingsFile.c_str());
  WritePrivateProfileString("afiles", "n1", "My Aliases.TXT", gSettingsFile.c_str());
  WritePrivateProfileString("afiles", "n2", "Other.Ini", gSettingsFile.c_str());
  LoadAliasFiles();
  ASSERT_NE(gAliasFiles, nullptr);
  ASSERT_NE(gAliasFiles->next, nullptr);
  EXPECT_EQ(gAliasFiles->path, Path("My Aliases.TXT"));
  EXPECT_EQ(gAliasFiles->next->path, Path("Other.Ini"));
  EXPECT_EQ(Find("j"), "/j join #$1");  // the earlier file wins
  // The look-up ignores a leading slash, letter case and the words after the name.
  EXPECT_EQ(Find("/OP x"), "op {");
  EXPECT_EQ(Find("hi"), "hi echo hello");
  // A name with no text behind it defines nothing, and neither does a comment or a line inside a
  // block.
  EXPECT_EQ(Find("word"), "");
  EXPECT_EQ(Find("notes"), "");
  EXPECT_EQ(Find("mode"), "");

  gAliasFiles->next->lines = ListAdd(gAliasFiles->next->lines, "bye echo later", LIST_APPEND, 0);
  // Lines changed in memory are written only for a file marked as modified; saving clears the mark
  // again.
  gAliasFiles->next->modified = 1;
  SaveAliasFileList(1);
  EXPECT_EQ(Read("afiles", "n0"), "My Aliases.TXT");
  EXPECT_EQ(Read("afiles", "n1"), "Other.Ini");
  // The old third entry must go: left in place, it would list Other.Ini a second time on the next
  // load.
  EXPECT_EQ(Read("afiles", "n2"), "");
  EXPECT_EQ(gAliasFiles->next->modified, 0);
  Linklist saved = LoadLines(Path("Other.Ini").c_str(), "[aliases]", kLinesWithEmpty);
  ASSERT_NE(saved, nullptr);
  // The first node's prev leads to the last node, so this is the file's final line.
  EXPECT_STREQ(saved->prev->text, "bye echo later");
  ListFree(saved);
}

TEST_F(ScriptStoreTest, WithNoFileLoadedTheDefaultAliasFileIsListed) {
  // The default file is listed even though it does not exist on disk, and its name replaces the
  // dead entry in the settings.
  WritePrivateProfileString("afiles", "n0", Path("gone.txt").c_str(), gSettingsFile.c_str());
  LoadAliasFiles();
  ASSERT_NE(gAliasFiles, nullptr);
  EXPECT_EQ(gAliasFiles->path, gProgramDir + "aliases.ini");
  EXPECT_EQ(gAliasFiles->next, nullptr);
  EXPECT_EQ(Read("afiles", "n0"), "aliases.ini");
}

TEST_F(ScriptStoreTest, ReloadingAFileReplacesItInPlace) {
  WriteWholeFile(Path("a.txt"), "x echo a\n");
  WriteWholeFile(Path("b.txt"), "y echo b\n");
  ScriptFile* first = LoadAliasFile(Path("a.txt").c_str());
  LoadAliasFile(Path("b.txt").c_str());
  WriteWholeFile(Path("a.txt"), "z echo new\n");
  ScriptFile* again = LoadAliasFile(Path("a.txt").c_str());
  // The reloaded file keeps its place ahead of b.txt. The order matters because the earlier file
  // wins when two define the same alias.
  ASSERT_EQ(gAliasFiles, again);
  EXPECT_NE(again, nullptr);
  EXPECT_EQ(Find("x"), "");
  EXPECT_EQ(Find("z"), "z echo new");
  EXPECT_EQ(UnloadAliasFile(again), gAliasFiles);
  EXPECT_EQ(Find("y"), "y echo b");
  (void)first;
}

TEST_F(ScriptStoreTest, DefinitionMarks) {
  Linklist lines = nullptr;
  for (const char* line : {"rem first", "a {", "  echo in", "}", "alias c {", "}", "d", "/e x", "f { echo one", "g x"})
    lines = ListAdd(lines, line, LIST_APPEND, 0);
  IndexAliasLines(lines);
  std::string marks;
  for (ListNode* line = lines; line != nullptr; line = line->next) marks += std::to_string(line->value) + " ";
  // A definition is marked with the character code of its name's first letter, a slash skipped: 97
  // for a, 101 for "/e". The bare "d" gets 1, and lines that define nothing get 0.
  EXPECT_EQ(marks, "0 97 0 0 0 0 1 101 102 0 ");  // g stands inside f's open block
  ListFree(lines);
}

TEST_F(ScriptStoreTest, VariablesSetReadAndRemove) {
  Set("%a", "one");
  Set("%a", "two");
  EXPECT_EQ(Value("%a"), "two");
  EXPECT_EQ(ListCount(variables.lines), 1);
  EXPECT_EQ(variables.modified, 1);
  Set("%quote", "\"\"");
  EXPECT_EQ(Value("%quote"), "");
  Set("%ab", "x");
  Set("%ac", "y");
  Set("%1", "digit");
  // A null value with the removal argument set to 1 deletes every match: %a, %ab and %ac fit
  // "%a*", %1 does not.
  SetVariable(nullptr, "%a*", nullptr, scratch, 0, TV_SET, 1, 0);
  EXPECT_EQ(Value("%ab"), "<none>");
  EXPECT_EQ(Value("%ac"), "<none>");
  EXPECT_EQ(Value("%1"), "digit");
  SetVariable(nullptr, "%*", nullptr, scratch, 0, TV_SET, 1, 0);
  EXPECT_EQ(Value("%1"), "<none>");
  EXPECT_EQ(Value("%quote"), "");  // a pattern after "%" reaches only names that do not start with a letter
}

TEST_F(ScriptStoreTest, AValueKeepsItsLineWhenItHoldsLineBreaks) {
  Set("%text", "first\r\nsecond");
  EXPECT_EQ(ListCount(variables.lines), 1);
  // The carriage return and the line feed each become a blank, hence two between the words. Left
  // as they were, they would split the variable over two lines in the file.
  EXPECT_STREQ(variables.lines->text, "%text first  second");
  SaveLines(variables.path.c_str(), "[variables]", variables.lines);
  Linklist read = LoadLines(variables.path.c_str(), "[variables]", kLinesNonEmpty);
  EXPECT_EQ(ListCount(read), 1);
  ListFree(read);
}

TEST_F(ScriptStoreTest, TimedVariables) {
  Set("%gone", "1", TV_SET, 2);
  Set("%kept", "1", TV_SET, 2);
  Set("%kept", "2");  // a plain set stops the timed removal
  // The 30000 seconds are far beyond the test's two ticks, so %up and %down show the stepping
  // alone: 5, 6, 7 for one, and 2, 1, then removal at zero for the other.
  Set("%up", "5", TV_INC | TV_EVERY_SECOND, 30000);
  Set("%down", "2", TV_DEC | TV_COUNTDOWN, 30000);
  TickTimedVariables(0);
  EXPECT_EQ(Value("%gone"), "1");
  EXPECT_EQ(Value("%up"), "6");
  EXPECT_EQ(Value("%down"), "1");
  TickTimedVariables(0);
  EXPECT_EQ(Value("%gone"), "<none>");
  EXPECT_EQ(Value("%kept"), "2");
  EXPECT_EQ(Value("%up"), "7");
  EXPECT_EQ(Value("%down"), "<none>");
  // With 1 the call ends every timed variable at once, whatever time it has left.
  TickTimedVariables(1);
  EXPECT_EQ(Value("%up"), "<none>");
  EXPECT_EQ(gTimedVariables, nullptr);
}

}  // namespace

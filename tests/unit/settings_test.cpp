// Settings access: the settings path, single values and numbered lists.
#include "core/settings.h"

#include "core/textutil.h"
#include "platform/profile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the settings functions against a real ini file in a temporary folder, with gProgramDir and
// gSettingsFile pointed there before a test body starts. A test stores values through WriteSetting
// or SaveSettingList, then looks at them from one of two sides: Value asks the profile layer,
// while Saved flushes that layer and compares the bytes on disk. Writes may stay pending until a
// flush, so text read from disk before one can be stale. The path tests set those two globals
// themselves and check what GetProgramDirectory and ResolveSettingsFileName make of them.
class Settings : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("wyst-settings");
    ASSERT_FALSE(dir_.path.empty());
    gProgramDir = dir_.path + "/";
    // The counter is static and runs on across the tests of one process, so no two of them share a
    // settings file name.
    gSettingsFile = gProgramDir + "wyst" + std::to_string(++count_) + ".ini";
  }
  void TearDown() override {
    FlushPrivateProfiles();  // nothing may stay pending for a folder that goes away
    RemoveTempDir(dir_);
  }

  std::string Value(const char* section, const char* key) {
    char buffer[kSettingsTextSize];
    // The default is a text that no test stores, so an absent key can be told from a key with an
    // empty value.
    GetPrivateProfileString(section, key, "(missing)", buffer, sizeof buffer, gSettingsFile.c_str());
    return buffer;
  }
  std::string Saved() {
    EXPECT_TRUE(FlushPrivateProfiles());
    return ReadWholeFile(gSettingsFile);
  }
  // Copies the texts and leaves the list alone; the caller still has to free it or hand it on to
  // LoadSettingList.
  static std::vector<std::string> Texts(Linklist list) {
    std::vector<std::string> texts;
    for (ListNode* node = list; node != nullptr; node = node->next) texts.push_back(node->text);
    return texts;
  }
  static Linklist Make(const std::vector<std::string>& texts) {
    Linklist list = nullptr;
    for (const std::string& text : texts) list = ListAdd(list, text.c_str(), LIST_APPEND, 0);
    return list;
  }

  TempDir dir_;
  static inline int count_ = 0;
};

}  // namespace

// Two folder levels are missing here, so both have to be created; the mode check covers the last
// one, which must be open to its owner alone.
TEST_F(Settings, ProgramDirectoryIsMadePrivate) {
  std::string home = dir_.path + "/made/here";
  setenv("WYST_HOME", home.c_str(), 1);
  EXPECT_EQ(GetProgramDirectory(), 1);
  EXPECT_EQ(gProgramDir, home + "/");
  struct stat info {};
  ASSERT_EQ(stat(home.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  unsetenv("WYST_HOME");
}

// A relative WYST_HOME is taken from the working folder at start, once: the settings file is found and
// saved in that folder, not in a copy of its name under itself, also after the working folder changed.
TEST_F(Settings, RelativeHomeIsMadeAbsoluteFromTheWorkingFolderAtStart) {
  // The canonical form has symbolic links resolved, as the working folder reported by the system
  // does; without it the comparisons could fail where the temporary folder is reached through a
  // link.
  const std::string folder = std::filesystem::canonical(dir_.path).string();
  const std::filesystem::path working = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  setenv("WYST_HOME", "relhome", 1);
  EXPECT_EQ(GetProgramDirectory(), 1);
  unsetenv("WYST_HOME");
  // Going back before the file name is resolved and written proves that gProgramDir no longer
  // depends on the working folder.
  std::filesystem::current_path(working);
  EXPECT_EQ(gProgramDir, folder + "/relhome/");
  gSettingsFile.clear();
  ResolveSettingsFileName();
  EXPECT_EQ(gSettingsFile, folder + "/relhome/wyst.ini");
  EXPECT_EQ(WriteSetting("wyst", "nick", "joe", nullptr), 1);
  EXPECT_TRUE(FlushPrivateProfiles());
  EXPECT_EQ(ReadWholeFile(folder + "/relhome/wyst.ini"), "[wyst]\nnick=joe\n");
  EXPECT_FALSE(std::filesystem::exists(folder + "/relhome/relhome"));
}

TEST_F(Settings, SettingsFileName) {
  gProgramDir = "/home/u/.wyst/";
  struct Case {
    const char* given;
    std::string expected;
  };
  // Backslashes count as separators, rooted names stay outside the program folder and a leading ~
  // becomes HOME. A name with no file part falls back to wyst.ini in the program folder itself:
  // "sub/" loses its folder too.
  const Case cases[] = {
      {"my.ini", "/home/u/.wyst/my.ini"},
      {"sub\\x.ini", "/home/u/.wyst/sub/x.ini"},
      {"/cfg/X.ini", "/cfg/X.ini"},
      {"\\cfg\\X.ini", "/cfg/X.ini"},
      {"~/w.ini", std::string(std::getenv("HOME")) + "/w.ini"},
      {"", "/home/u/.wyst/wyst.ini"},
      {"sub/", "/home/u/.wyst/wyst.ini"},
  };
  for (const Case& c : cases) {
    gSettingsFile = c.given;
    ResolveSettingsFileName();
    EXPECT_EQ(gSettingsFile, c.expected) << c.given;
  }
}

TEST_F(Settings, WriteSettingStripsAndNeverLeavesAnOldValue) {
  struct Case {
    const char* value;
    std::string stored;
  };
  // A pair of \x06 takes the text between them along, and a colour code takes its numbers, so
  // "4,2" goes with \x03. The literals are split because b and 4 are hex digits and would
  // otherwise be read as part of the escape.
  const Case cases[] = {
      {"a\x06xyz\x06" "b", "ab"},
      {"\x02" "bold\x03" "4,2red\x0f", "boldred"},
      {"\x02\x02\x02", "(missing)"},  // strips to nothing: the old secret goes
      {"", "(missing)"},
      {nullptr, "(missing)"},
  };
  for (const Case& c : cases) {
    // An old value is put in first, so "(missing)" shows that the second write removed the key and
    // not that it did nothing.
    WriteSetting("ident", "password", "old secret", nullptr);
    WriteSetting("ident", "password", c.value, nullptr);
    EXPECT_EQ(Value("ident", "password"), c.stored) << (c.value ? c.value : "(null)");
  }
  std::string tooLong(800, 'v');
  WriteSetting("ident", "long", tooLong.c_str(), nullptr);
  EXPECT_EQ(Value("ident", "long"), std::string(kSettingsValueMax, 'v'));

  // A null key drops the whole section, including the "long" value just stored, and the value
  // passed with it is not used.
  WriteSetting("ident", nullptr, "ignored", nullptr);
  EXPECT_EQ(Saved(), "");
}

TEST_F(Settings, NumberedListsSaveAndLoad) {
  // The middle entry strips to nothing and takes no number, so "c" becomes n1. A hole at n1 would
  // end loading after "a".
  Linklist list = Make({"a", "\x02\x03", "c"});
  SaveSettingList(list, "perform", "n", 0);
  ListFree(list);
  EXPECT_EQ(Saved(), "[perform]\nn0=a\nn1=c\n");
  list = LoadSettingList("perform", "n", nullptr, nullptr, 0);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"a", "c"}));

  std::vector<std::string> many;
  for (int i = 0; i < 25; ++i) many.push_back("e" + std::to_string(i));
  Linklist big = Make(many);
  // With a limit of 20, entries e0 to e19 are stored as n0 to n19 and the last five are left out.
  SaveSettingList(big, "perform", "n", 20);
  ListFree(big);
  list = LoadSettingList("perform", "n", list, nullptr, 0);  // frees the old list
  ASSERT_EQ(Texts(list).size(), 20u);
  EXPECT_EQ(Texts(list).back(), "e19");
  EXPECT_EQ(Value("perform", "n20"), "(missing)");
  ListFree(list);
}

TEST_F(Settings, LoadingStopsAtAGapAndFiltersUrls) {
  // In [list] the missing n2 ends loading before n3. In [urls] n1 exists but has no address, so it
  // is passed over and n2 is still reached; the missing n3 then hides n4.
  ASSERT_TRUE(WriteWholeFile(gSettingsFile,
                             "[list]\nn0=one\nn1=two\nn3=four\n"
                             "[urls]\nn0=x URL:http://a\nn1=no address\nn2=y URL:http://b\nn4=z URL:http://c\n"));
  Linklist list = LoadSettingList("list", "n", nullptr, gSettingsFile.c_str(), 0);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"one", "two"}));
  list = LoadSettingList("urls", "n", list, gSettingsFile.c_str(), kLinesUrls);
  EXPECT_EQ(Texts(list), (std::vector<std::string>{"x URL:http://a", "y URL:http://b"}));
  ListFree(list);
  EXPECT_EQ(LoadSettingList("none", "n", nullptr, gSettingsFile.c_str(), 0), nullptr);
}

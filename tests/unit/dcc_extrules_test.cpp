// File-type rules: loading and migrating [extensions], the download folder, the sound rules and the look-up.
#include "dcc/dcc.h"

#include "core/config.h"
#include "core/linelist.h"
#include "core/settings.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Runs each test in a fresh program folder with a numbered settings file, so file names do not
// repeat within one run. The rules live in the global list gExtensionRules, which the helpers read
// as plain texts, while Value shows the same rules as the file holds them. The two forms differ:
// folders are absolute in the list and may be relative in the file.
class ExtensionRules : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("wyst-extrules");
    ASSERT_FALSE(dir_.path.empty());
    gProgramDir = dir_.path + "/";
    gSettingsFile = gProgramDir + "wyst" + std::to_string(++count_) + ".ini";
  }
  void TearDown() override {
    ListFree(gExtensionRules);
    // The head is cleared after the free so that the next test's load does not start from freed
    // nodes.
    gExtensionRules = nullptr;
    FlushPrivateProfiles();
    RemoveTempDir(dir_);
  }
  void Write(const char* section, const char* key, const std::string& value) {
    WritePrivateProfileString(section, key, value.c_str(), gSettingsFile.c_str());
  }
  std::string Value(const char* section, const char* key) {
    char buffer[kSettingsTextSize];
    // The fallback text tells an absent key from one that is present but empty.
    GetPrivateProfileString(section, key, "(missing)", buffer, sizeof buffer, gSettingsFile.c_str());
    return buffer;
  }
  std::string Folder(const char* name) {
    std::string path = gProgramDir + name;
    // The folder is really created, because a rule whose folder does not exist gives the program
    // folder instead.
    MakeDirectories(path.c_str());
    return path + "/";
  }
  // Mode 0 asks for the folder, mode 1 for the program or command. The buffer starts unset, so the
  // look-up has to fill it even when it has nothing to give.
  static std::string Lookup(const char* name, int mode) {
    char output[kExtensionOutputSize];
    LookupExtensionRule(name, output, mode);
    return output;
  }
  static std::vector<std::string> Rules() {
    std::vector<std::string> texts;
    for (ListNode* node = gExtensionRules; node != nullptr; node = node->next) texts.push_back(node->text);
    return texts;
  }
  TempDir dir_;
  static inline int count_ = 0;
};

TEST_F(ExtensionRules, AFreshSettingsFileSendsFilesToTheDownloadFolder) {
  LoadExtensionRules();
  EXPECT_EQ(Value("extensions", "n0"), "defaultEXTDIR:download/");
  EXPECT_EQ(Value("extensions", "n1"), "(missing)");
  EXPECT_TRUE(DirectoryExists((gProgramDir + "download").c_str()));
  EXPECT_EQ(Rules(), std::vector<std::string>{"defaultEXTDIR:" + gProgramDir + "download/"});
  EXPECT_EQ(Lookup("song.mp3", 0), gProgramDir + "download/");
}

TEST_F(ExtensionRules, TheOldGetFolderBecomesTheDefaultRuleAndItsKeyGoes) {
  std::string old = Folder("incoming");
  Write("Dirs", "getdir", old);
  LoadExtensionRules();
  // The migrated folder keeps the full path it had under getdir, unlike the relative download/ of
  // a fresh file.
  EXPECT_EQ(Value("extensions", "n0"), "defaultEXTDIR:" + old);
  EXPECT_EQ(Value("Dirs", "getdir"), "(missing)");
  EXPECT_EQ(Lookup("a.zip", 0), old);
}

TEST_F(ExtensionRules, TheFirstMatchingRuleWinsAndTheDefaultTakesTheRest) {
  std::string a = Folder("a");
  std::string b = Folder("b");
  Write("extensions", "n0", "*.txt,*.doc    EXTDIR:b/EXTAPP:/usr/bin/viewerEXTCOM:echo got it");
  // The default rule stands before *.zip, yet x.zip still reaches its own rule: the default is
  // tried last wherever it is placed.
  Write("extensions", "n1", "defaultEXTDIR:a/");
  Write("extensions", "n2", "no rule here");
  Write("extensions", "n3", "*.zipEXTDIR:gone/EXTCOM:play");
  LoadExtensionRules();
  // Patterns ignore case, so notes.TXT matches *.txt, and an empty name falls to the default. In
  // mode 1 the first rule gives its program rather than its echo command, "play" gains a leading
  // slash, and a rule with neither gives an empty text.
  struct Case {
    const char* name;
    int mode;
    std::string expected;
  } cases[] = {
      {"notes.TXT", 0, b},           {"notes.doc", 0, b},          {"song.mp3", 0, a},
      {"", 0, a},                     {"x.zip", 0, gProgramDir},    {"notes.txt", 1, "/usr/bin/viewer"},
      {"x.zip", 1, "/play"},          {"song.mp3", 1, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Lookup(c.name, c.mode), c.expected) << c.name << " mode " << c.mode;
  // Three rules kept in file order, the folders made absolute in memory and relative again in the file.
  ASSERT_EQ(Rules().size(), 3u);
  EXPECT_EQ(Rules()[0], "*.txt,*.docEXTDIR:" + b + "EXTAPP:/usr/bin/viewerEXTCOM:echo got it");
  SaveExtensionRules();
  // Saving renumbers the rules. The line without a rule was dropped at loading, so *.zip moves
  // from n3 to n2 and the old n3 key disappears. The blanks before EXTDIR are gone too.
  EXPECT_EQ(Value("extensions", "n0"), "*.txt,*.docEXTDIR:b/EXTAPP:/usr/bin/viewerEXTCOM:echo got it");
  EXPECT_EQ(Value("extensions", "n2"), "*.zipEXTDIR:gone/EXTCOM:play");
  EXPECT_EQ(Value("extensions", "n3"), "(missing)");
}

TEST_F(ExtensionRules, WithoutADefaultRuleOneIsPutFirst) {
  std::string b = Folder("b");
  Write("extensions", "n0", "*.txtEXTDIR:b/");
  LoadExtensionRules();
  // Loading already rewrites the file: the new default takes n0 and pushes *.txt to n1.
  EXPECT_EQ(Value("extensions", "n0"), "defaultEXTDIR:download/");
  EXPECT_EQ(Value("extensions", "n1"), "*.txtEXTDIR:b/");
  EXPECT_EQ(Lookup("x.txt", 0), b);
  EXPECT_EQ(Lookup("x.bin", 0), gProgramDir + "download/");
}

TEST_F(ExtensionRules, SoundRulesAreAddedForTheFoldersNotYetHandled) {
  std::string waves = Folder("waves");
  std::string midis = Folder("midis");
  struct Case {
    std::string wave, midi;
    std::vector<std::string> added;
  } cases[] = {
      {gProgramDir, midis, {"*.midEXTDIR:" + midis}},
      {waves, waves, {"*.wav,*.midEXTDIR:" + waves}},
      {waves, midis, {"*.wavEXTDIR:" + waves, "*.midEXTDIR:" + midis}},
      {gProgramDir, gProgramDir, {}},
  };
  for (const Case& c : cases) {
    // A null key removes the whole section, so each pass loads as if from a fresh file and starts
    // with just the default rule.
    WritePrivateProfileString("extensions", nullptr, nullptr, gSettingsFile.c_str());
    LoadExtensionRules();
    gWaveDir = c.wave;
    gMidiDir = c.midi;
    AddSoundExtensionRules();
    std::vector<std::string> rules = Rules();
    // Skips the default rule that loading put first, leaving what AddSoundExtensionRules appended.
    std::vector<std::string> added(rules.begin() + 1, rules.end());
    EXPECT_EQ(added, c.added) << c.wave << " " << c.midi;
    AddSoundExtensionRules();  // a second start adds nothing
    EXPECT_EQ(Rules().size(), rules.size());
  }
  // TearDown does not touch these two, so they are emptied here for later tests.
  gWaveDir.clear();
  gMidiDir.clear();
}

}  // namespace

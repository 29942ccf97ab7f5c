// Loading the settings: defaults, the text and ident rules, click commands, directories, side files.
#include "core/config.h"

#include <gtest/gtest.h>

#include <string>

#include "core/options.h"
#include "core/settings.h"
#include "irc/irc.h"
#include "platform/profile.h"
#include "script/script.h"
#include "support/tempdir.h"

namespace {

// Gives each test its own program folder and settings file: the two globals are saved, pointed
// into a fresh temporary folder and put back afterwards. Write and Read use the profile calls on
// that same file, so a test can plant keys before LoadSettings or look at what a save wrote. The
// other settings globals are not restored, so a test calls LoadSettings before it relies on them.
class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("wyst-config");
    ASSERT_FALSE(dir_.path.empty());
    savedDir_ = gProgramDir;
    savedFile_ = gSettingsFile;
    // The slash belongs to the value, because file names are joined straight onto it.
    gProgramDir = dir_.path + "/";
    gSettingsFile = gProgramDir + "wyst.ini";
  }
  void TearDown() override {
    // Comes before the folder is removed and while gSettingsFile still names the test's file.
    FlushPrivateProfiles();
    gProgramDir = savedDir_;
    gSettingsFile = savedFile_;
    RemoveTempDir(dir_);
  }
  void Write(const char* section, const char* key, const char* value) {
    WritePrivateProfileString(section, key, value, gSettingsFile.c_str());
  }
  std::string Read(const char* section, const char* key) {
    char value[700] = {};
    // A missing key reads as an empty text here, the same as a key with no value.
    GetPrivateProfileString(section, key, "", value, sizeof value, gSettingsFile.c_str());
    return value;
  }
  TempDir dir_;
  std::string savedDir_, savedFile_;
};

}  // namespace

TEST_F(ConfigTest, AnEmptyFileGivesTheDefaults) {
  LoadSettings();
  EXPECT_EQ(gLineSeparator, "-");
  EXPECT_EQ(gCommandChar, '/');
  EXPECT_EQ(gIdentPort, 113);
  EXPECT_STREQ(gIdentSystem, "UNIX");
  EXPECT_EQ(gIdentOn, 0);
  EXPECT_EQ(gLogDir, gProgramDir);
  EXPECT_EQ(gWaveDir, gProgramDir);
  EXPECT_EQ(gMidiDir, gProgramDir);
  EXPECT_EQ(gServersFile, gProgramDir + "servers.ini");
  EXPECT_EQ(gFingerFile, gProgramDir + "finger.txt");
  EXPECT_EQ(gAddressBookFile, gProgramDir + "addrbk.ini");
  // Nothing wrote this key beforehand: loading itself stores the address book's name in the file.
  EXPECT_EQ(Read("files", "addrbk"), "addrbk.ini");
  // 2 goes with a file that has no n0 in [options]; once n0 exists the tests below expect 1.
  EXPECT_EQ(gCreateFoldersMode, 2);
  EXPECT_EQ(gClickCommands[CLICK_STATUS], "/lusers");
  EXPECT_EQ(gClickCommands[CLICK_NOTIFY], "/whois $1");
  EXPECT_EQ(gDccServerPort, 59);
}

TEST_F(ConfigTest, TextAndIdentRules) {
  struct Case {
    const char* linesep;
    const char* expected;
  } separators[] = {{"None", ""}, {"SPACE", " "}, {"=-=", "=-="}};
  // The words None and SPACE stand for an empty text and one blank, and other text is taken
  // literally. The ident keys and the command character are the same in each pass, so they are
  // checked once after the loop.
  for (const Case& c : separators) {
    Write("text", "linesep", c.linesep);
    Write("ident", "port", "0");
    Write("ident", "userid", "joe smith");
    Write("ident", "active", "YES");
    Write("text", "commandchar", "!x");
    LoadSettings();
    EXPECT_EQ(gLineSeparator, c.expected) << c.linesep;
  }
  // Port 0 falls back to the default, the user id ends at its first blank, and only the first
  // character of "!x" counts.
  EXPECT_EQ(gIdentPort, 113);
  EXPECT_STREQ(gIdentUserId, "joe");
  EXPECT_EQ(gIdentOn, 1);
  EXPECT_EQ(gCommandChar, '!');
}

TEST_F(ConfigTest, LongValuesAreCutToTheirFields) {
  std::string nick(300, 'n');
  Write("Wyst", "nick", nick.c_str());
  Write("Wyst", "user", nick.c_str());
  Write("ident", "system", nick.c_str());
  LoadSettings();
  EXPECT_EQ(std::string(gNick).size(), 99u);
  EXPECT_EQ(std::string(gFullName).size(), 99u);
  EXPECT_EQ(std::string(gIdentSystem).size(), 49u);
}

TEST_F(ConfigTest, ClickCommandsAndSideFiles) {
  Write("clicks", "query", "/ctcp $1 version");
  Write("files", "servers", "nowhere/list.ini");
  LoadSettings();
  EXPECT_EQ(gClickCommands[CLICK_NOTIFY], "/ctcp $1 version");  // the user's query command, not its default
  // The value's folder part is dropped and the bare name is looked for in the program folder.
  EXPECT_EQ(gServersFile, gProgramDir + "list.ini");
}

TEST_F(ConfigTest, SavedTextsAndDirectoriesReadBack) {
  LoadSettings();
  gLineSeparator = " ";
  gQuitMessage = "bye now";
  gLogDir = gProgramDir;
  SaveTextAndFiles();
  SaveDirectories();
  // A lone blank is written as a word, which the load turns back into a blank.
  EXPECT_EQ(Read("text", "linesep"), "space");
  EXPECT_EQ(Read("text", "quit"), "bye now");
  EXPECT_EQ(Read("files", "servers"), "servers.ini");  // stored relative to the program directory
  // The values in memory are changed first, so the checks after the reload can pass only with what
  // the file held.
  gLineSeparator = "-";
  gQuitMessage.clear();
  LoadSettings();
  EXPECT_EQ(gLineSeparator, " ");
  EXPECT_EQ(gQuitMessage, "bye now");
}

TEST_F(ConfigTest, CraftedOptionListsAreBoundedWhenRead) {
  // An option is known by its position in the comma list, so the empty fields are needed to bring
  // each number to its place.
  std::string longList(2000, '7');  // one field far beyond an int and beyond the value buffer
  Write("options", "n0", (",,,,,,,,,,,,,,,,,,,," + longList).c_str());
  Write("options", "n1", "-4,,,,3,61,10,,,,,1");
  Write("options", "n3", ",,,,,,,,,,,0,,,,,0");
  Write("options", "n4", ",,,,,,,,,,,,-1,,,,,,,,-1,,,,,-1");
  Write("options", "n5", ",,,,,,,,,,0,,,,,,,,-5,,,,,31");
  LoadSettings();
  // The value members copy the globals when this table is built, so it has to stand after
  // LoadSettings.
  struct Expected {
    const char* name;
    int value;
    int expected;
  } cases[] = {
      {"packet size", gDccPacketSize, 4096},
      {"beep count", gBeepCount, -4},  // no bound of its own
      {"online hours", gOnlineHours, 0},
      {"online seconds", gOnlineSeconds, 0},
      {"folders mode", gCreateFoldersMode, 1},  // n0 is present
      {"always get ip", gAlwaysGetIp, 1},
      {"url send parts", gUrlSendParts, 1},
      {"first dcc port", gDccFirstPort, 1024},
      {"switchbar side", gSwitchbarSide, 0},
      {"last dcc port", gDccLastPort, 64000},  // -1 in 16 bits is 65535
      {"default port", gDefaultPort, 6667},
      {"flood trigger", gFloodTrigger, 100},
      {"switchbar size", gSwitchbarSize, 30},
  };
  for (const Expected& c : cases) EXPECT_EQ(c.value, c.expected) << c.name;
}

TEST_F(ConfigTest, SavedOptionsReadBackThroughTheFile) {
  LoadSettings();
  gFastUpdate = 3;
  gPumpDcc = 1048576;
  gDccFirstPort = 60000;
  gDccLastPort = 64000;
  SaveOptions();
  // Saving also reduces the on/off value in memory: 3 becomes 1, before anything is read back.
  EXPECT_EQ(gFastUpdate, 1);
  std::string n5 = Read("options", "n5");
  // Field 10 is the default port and field 11 is gPumpDcc. The leading comma ties the match to the
  // start of a field, so a longer number ending in 6667 does not pass.
  EXPECT_NE(n5.find(",6667,1048576,0,1,"), std::string::npos) << n5;  // positions 10 to 14
  gFastUpdate = 0;
  gPumpDcc = 0;
  gDccFirstPort = gDccLastPort = 0;
  LoadSettings();
  EXPECT_EQ(gFastUpdate, 1);
  EXPECT_EQ(gPumpDcc, 1048576);
  EXPECT_EQ(gDccFirstPort, 60000);
  EXPECT_EQ(gDccLastPort, 64000);
  EXPECT_EQ(gCreateFoldersMode, 1);  // n0 is there now
}

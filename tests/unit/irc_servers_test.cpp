// Server entries: their parts, the port draw, the password place, groups walked by retries.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/linelist.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "core/textutil.h"
#include "platform/profile.h"
#include "platform/protect.h"
#include "support/tempdir.h"

namespace {

// Checks server entries of the form "description SERVER:host:ports:passwordGROUP:name", from
// taking them apart to storing them. SplitServerEntry only cuts the text, while ParseServerEntry
// also fills the current server's globals, draws a port and opens a sealed password. The group
// tests load or build gServerGroup and step through it with NextServerInGroup. The last tests
// cover moving an old list, the rows of the server box and the sealing of passwords.
TEST(IrcServerEntry, Parts) {
  struct Case {
    const char* text;
    const char* description;
    const char* host;
    // Ports and password stay together here, as in "6667,6668:pw". Without a description the host
    // serves as one, and text without "SERVER:" starts with the host.
    const char* ports;
    const char* group;
  } cases[] = {
      {"Home net  SERVER:irc.home.net:6667,6668:pwGROUP:Home", "Home net", "irc.home.net", "6667,6668:pw", "Home"},
      {"SERVER:irc.a.net:7000", "irc.a.net", "irc.a.net", "7000", ""},
      {"irc.b.net:6660GROUP:B", "irc.b.net", "irc.b.net", "6660", "B"},
      {"Desc SERVER:irc.c.net", "Desc", "irc.c.net", "", ""},
  };
  for (const Case& c : cases) {
    ServerEntry entry;
    SplitServerEntry(c.text, entry);
    EXPECT_EQ(entry.description, c.description) << c.text;
    EXPECT_EQ(entry.host, c.host) << c.text;
    EXPECT_EQ(entry.ports, c.ports) << c.text;
    EXPECT_EQ(entry.group, c.group) << c.text;
  }
}

struct CurrentServer : ::testing::Test {
  void SetUp() override {
    gDefaultPort = 6667;
    // 0 means that no port was used before, so the draw has none to avoid.
    gServerPort = 0;
  }
  void Parse(const char* text) {
    char buffer[SERVER_ENTRY_SIZE];
    // ParseServerEntry takes a writable buffer; its results are read from the globals, so the copy
    // may end with this call.
    std::strcpy(buffer, text);
    ParseServerEntry(buffer);
  }
};

TEST_F(CurrentServer, FillsTheCurrentServer) {
  Parse("Work SERVER:irc.work.net:7001:secretGROUP:Work");
  EXPECT_STREQ(gServerDescription, "Work");
  EXPECT_STREQ(gServerHost, "irc.work.net");
  EXPECT_EQ(gServerPort, 7001);
  // The password runs from the second colon after the host up to "GROUP:".
  EXPECT_STREQ(gServerPassword, "secret");
  EXPECT_STREQ(gServerGroupName, "Work");
}

TEST_F(CurrentServer, MissingOrZeroPortIsTheDefault) {
  Parse("SERVER:irc.a.net:0");
  EXPECT_EQ(gServerPort, 6667);
  Parse("SERVER:irc.a.net");
  EXPECT_EQ(gServerPort, 6667);
  gDefaultPort = 6000;
  // A colon with nothing after it counts as no port, and the default is read at the time of the
  // call.
  Parse("SERVER:irc.a.net:");
  EXPECT_EQ(gServerPort, 6000);
}

TEST_F(CurrentServer, DrawAvoidsThePortUsedLast) {
  // A draw that ignored the last port could still be right by luck, so it is repeated.
  for (int i = 0; i < 20; ++i) {
    // Set again in each round, because parsing stores the port it drew as the last one.
    gServerPort = 6667;
    Parse("SERVER:irc.a.net:6667,6668:pw");
    EXPECT_EQ(gServerPort, 6668);
    EXPECT_STREQ(gServerPassword, "pw");  // found after the list, whichever port was drawn
  }
  for (int i = 0; i < 20; ++i) {
    gServerPort = 6668;
    Parse("SERVER:irc.a.net:6667,6668,");  // the trailing comma ends the list
    EXPECT_EQ(gServerPort, 6667);
  }
}

TEST_F(CurrentServer, EmptyEntryClearsTheServer) {
  Parse("SERVER:irc.a.net:6667:pw");
  // Nothing of the entry before may stay, least of all its password.
  Parse("");
  EXPECT_STREQ(gServerHost, "");
  EXPECT_STREQ(gServerPassword, "");
}

TEST_F(CurrentServer, NextInGroupWrapsAround) {
  ListFree(gServerGroup);
  gServerGroup = nullptr;
  for (const char* text : {"SERVER:one.net:1GROUP:G", "SERVER:two.net:2GROUP:G", "SERVER:three.net:3GROUP:G"})
    gServerGroup = ListAdd(gServerGroup, text, LIST_APPEND, 0);
  // A value of 1 marks the current server, here two.net, so the walk goes on to three.net and then
  // back to the start.
  gServerGroup->next->value = 1;
  char buffer[SERVER_ENTRY_SIZE];
  NextServerInGroup(buffer, sizeof buffer);
  EXPECT_STREQ(gServerHost, "three.net");
  NextServerInGroup(buffer, sizeof buffer);
  EXPECT_STREQ(gServerHost, "one.net");
  EXPECT_EQ(gServerPort, 1);
  int marked = 0;
  for (ListNode* node = gServerGroup; node; node = node->next) marked += node->value;
  // The mark moves with each step, so exactly one entry carries it.
  EXPECT_EQ(marked, 1);
  ListFree(gServerGroup);
  gServerGroup = nullptr;
}

}  // namespace

namespace {

// A servers file and a settings file in a fresh folder, with the key of sealed texts kept there too.
struct ServersFile : ::testing::Test {
  TempDir dir;
  std::string savedServers;
  void SetUp() override {
    dir = MakeTempDir("irc-servers");
    ASSERT_FALSE(dir.path.empty());
    setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
    // The path is a global, so TearDown puts the old one back before the folder goes.
    savedServers = gServersFile;
    gServersFile = dir.path + "/servers.ini";
    gDefaultPort = 6667;
    gServerPort = 0;
    gServerGroupName[0] = '\0';
  }
  void TearDown() override {
    ListFree(gServerGroup);
    gServerGroup = nullptr;
    gServersFile = savedServers;
    RemoveTempDir(dir);
  }
  void WriteServers(const std::string& entries) {
    // ASSERT_TRUE only leaves this helper; the test that called it goes on and fails at its own
    // checks.
    ASSERT_TRUE(WriteWholeFile(gServersFile, "[servers]\n" + entries));
  }
};

TEST_F(ServersFile, GroupsAreWalkedFromTheCurrentServer) {
  WriteServers(
      "n0=Alpha SERVER:a.net:6667GROUP:Net\n"
      "n1=Lone SERVER:lone.org:7000\n"
      "n2=Beta SERVER:b.net:6668GROUP:net\n"
      "n3=Gamma SERVER:c.net:6669GROUP:Net\n");
  EXPECT_EQ(LoadServerGroup("NET"), 1);
  // Group names compare without case, so "Net" and "net" are one group; the entry without a group
  // stays out.
  EXPECT_EQ(ListCount(gServerGroup), 3);
  // A group that is not found must leave the loaded list alone, as the steps below still walk its
  // three entries.
  EXPECT_EQ(LoadServerGroup("none"), 0);

  std::strcpy(gServerHost, "B.NET");
  // Marks the entry whose host is the current one, compared without case, so the next step starts
  // from b.net.
  LocateServerInGroup();
  char buffer[SERVER_ENTRY_SIZE];
  NextServerInGroup(buffer, sizeof buffer);
  EXPECT_STREQ(gServerHost, "c.net");
  EXPECT_EQ(gServerPort, 6669);
}

TEST_F(ServersFile, RefreshKeepsTheServerAndDrawsThePort) {
  WriteServers("n0=Home SERVER:home.net:7000,7001:pw\n");
  std::strcpy(gServerHost, "home.net");
  std::strcpy(gServerPassword, "kept");
  gServerPort = 7000;
  char buffer[SERVER_ENTRY_SIZE] = "home";
  // "home" is looked up as a description without regard to case and replaced by the whole entry.
  // The port in use, 7000, is avoided, which leaves 7001, and the current password is not
  // overwritten by the one in the file.
  RefreshServerPort(buffer, sizeof buffer);
  EXPECT_STREQ(buffer, "Home SERVER:home.net:7000,7001:pw");
  EXPECT_EQ(gServerPort, 7001);
  EXPECT_STREQ(gServerPassword, "kept");
  char unknown[SERVER_ENTRY_SIZE] = "Away";
  RefreshServerPort(unknown, sizeof unknown);
  // A description that is not in the file leaves the buffer as it was.
  EXPECT_STREQ(unknown, "Away");
}

TEST_F(ServersFile, SealedPasswordsOpenPlainOnesStand) {
  std::string sealed;
  // Seals the password with the key kept in the test's folder; ParseServerEntry must find the same
  // key to open it.
  ASSERT_EQ(Protect("hunter2", sealed), 1);
  std::string entry = "Home SERVER:home.net:7000:" + sealed;
  char buffer[SERVER_ENTRY_SIZE];
  std::snprintf(buffer, sizeof buffer, "%s", entry.c_str());
  ParseServerEntry(buffer);
  EXPECT_STREQ(gServerPassword, "hunter2");
  std::snprintf(buffer, sizeof buffer, "Home SERVER:home.net:7000:plainpw");
  ParseServerEntry(buffer);
  // Text without a seal is taken as it stands, so entries typed by hand still work.
  EXPECT_STREQ(gServerPassword, "plainpw");
}

TEST_F(ServersFile, OldListMovesFromTheSettings) {
  WriteServers("n0=Old SERVER:old.net:1\nn1=Older SERVER:older.net:2\n");
  std::string settings = dir.path + "/wyst.ini";
  ASSERT_TRUE(WriteWholeFile(settings, "[wyst]\nnick=me\n[Servers]\nsv0=New SERVER:new.net:6667\nsv1=Next SERVER:next.net:6667:hunter2\n"
                             "sv2=bare.net:6667,6668:oldsecretpw2\n"));
  MigrateServerListFrom(settings.c_str());
  // Comes before the files are read, so that profile writes still held in memory are in them.
  FlushPrivateProfiles();
  std::string servers = ReadWholeFile(gServersFile);
  EXPECT_EQ(servers.find("hunter2"), std::string::npos) << "a password moved in the clear";
  EXPECT_EQ(servers.find("oldsecretpw2"), std::string::npos) << "a password moved in the clear";
  ListNode* list = LoadLines(gServersFile.c_str(), "[servers]", 0);
  // The moved list replaces the two entries already in the file; joining them would give five.
  ASSERT_EQ(ListCount(list), 3);
  EXPECT_STREQ(list->text, "New SERVER:new.net:6667");
  // rfind from position 0 matches only at the start, so this checks the beginning of a text whose
  // sealed end is not fixed.
  EXPECT_EQ(std::string(list->next->text).rfind("Next SERVER:next.net:6667:wyst-sealed1-", 0), 0u) << list->next->text;
  EXPECT_EQ(std::string(list->next->next->text).rfind("bare.net:6667,6668:wyst-sealed1-", 0), 0u) << list->next->next->text;
  const char* passwords[] = {"hunter2", "oldsecretpw2"};
  // The first entry has no password, so the check starts at the second. Parsing shows that the
  // sealed texts can be opened again, not just that they look sealed.
  ListNode* node = list->next;
  for (const char* password : passwords) {
    char entry[SERVER_ENTRY_SIZE];
    std::snprintf(entry, sizeof entry, "%s", node->text);
    ParseServerEntry(entry);
    EXPECT_STREQ(gServerPassword, password);
    node = node->next;
  }
  ListFree(list);
  char value[64];
  // A length of 0 shows that the key is gone from the settings, while the other section keeps its
  // two-letter nick.
  EXPECT_EQ(GetPrivateProfileString("Servers", "sv0", "", value, sizeof value, settings.c_str()), 0u);
  EXPECT_EQ(GetPrivateProfileString("wyst", "nick", "", value, sizeof value, settings.c_str()), 2u);
}

}  // namespace

namespace {

TEST(IrcServerCombo, RowsShowTheDescriptionAndHideTheEntry) {
  std::string row = ServerComboRow("Home net  SERVER:irc.home.net:6667GROUP:Home");
  // The 70 blanks push the entry out of sight to the right; the blanks that ended the description
  // are dropped first.
  EXPECT_EQ(row, "Home net" + std::string(70, ' ') + "SERVER:irc.home.net:6667GROUP:Home");
  // The blanks go again, which does no harm, as "SERVER:" marks where the entry begins.
  EXPECT_EQ(ServerEntryOfRow(row), "Home netSERVER:irc.home.net:6667GROUP:Home");
  // Text without "SERVER:" gives no row.
  EXPECT_EQ(ServerComboRow("irc.plain.net:6667"), "");
}

TEST(IrcServerCombo, PasswordsAreSealedOnce) {
  TempDir dir = MakeTempDir("irc-seal");
  setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
  std::string entry = SealServerEntry("Home SERVER:home.net:7000,7001:hunter2GROUP:G");
  EXPECT_EQ(entry.find("hunter2"), std::string::npos);
  // The group must still be the last seven characters, since parsing cuts the password off at
  // "GROUP:".
  ASSERT_EQ(entry.rfind("GROUP:G"), entry.size() - 7);
  // A second seal around the first would leave sealed text as the password, because parsing opens
  // it once.
  EXPECT_EQ(SealServerEntry(entry), entry);
  char buffer[SERVER_ENTRY_SIZE];
  std::snprintf(buffer, sizeof buffer, "%s", entry.c_str());
  ParseServerEntry(buffer);
  EXPECT_STREQ(gServerPassword, "hunter2");
  EXPECT_STREQ(gServerGroupName, "G");
  EXPECT_EQ(SealServerEntry("Home SERVER:home.net:7000"), "Home SERVER:home.net:7000");
  EXPECT_EQ(SealServerEntry("Home SERVER:home.net:7000GROUP:G"), "Home SERVER:home.net:7000GROUP:G");
  // The colon belongs to the group's name, so what follows it is no password.
  EXPECT_EQ(SealServerEntry("home.netGROUP:G:x"), "home.netGROUP:G:x");
  // An entry without "SERVER:" is sealed as well, and its host and password still parse.
  std::string bare = SealServerEntry("home.net:7000:hunter2GROUP:G");
  EXPECT_EQ(bare.find("hunter2"), std::string::npos) << bare;
  std::snprintf(buffer, sizeof buffer, "%s", bare.c_str());
  ParseServerEntry(buffer);
  EXPECT_STREQ(gServerPassword, "hunter2");
  EXPECT_STREQ(gServerHost, "home.net");
  RemoveTempDir(dir);
}

}  // namespace

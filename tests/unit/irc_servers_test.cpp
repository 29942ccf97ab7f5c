// Server entries: their parts, the port draw, the password place, groups walked by retries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/linelist.h"
#include "irc/handlers.h"
#include "irc/irc.h"

namespace {

TEST(IrcServerEntry, Parts) {
  struct Case {
    const char* text;
    const char* description;
    const char* host;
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
    gServerPort = 0;
  }
  void Parse(const char* text) {
    char buffer[SERVER_ENTRY_SIZE];
    std::strcpy(buffer, text);
    ParseServerEntry(buffer);
  }
};

TEST_F(CurrentServer, FillsTheCurrentServer) {
  Parse("Work SERVER:irc.work.net:7001:secretGROUP:Work");
  EXPECT_STREQ(gServerDescription, "Work");
  EXPECT_STREQ(gServerHost, "irc.work.net");
  EXPECT_EQ(gServerPort, 7001);
  EXPECT_STREQ(gServerPassword, "secret");
  EXPECT_STREQ(gServerGroupName, "Work");
}

TEST_F(CurrentServer, MissingOrZeroPortIsTheDefault) {
  Parse("SERVER:irc.a.net:0");
  EXPECT_EQ(gServerPort, 6667);
  Parse("SERVER:irc.a.net");
  EXPECT_EQ(gServerPort, 6667);
  gDefaultPort = 6000;
  Parse("SERVER:irc.a.net:");
  EXPECT_EQ(gServerPort, 6000);
}

TEST_F(CurrentServer, DrawAvoidsThePortUsedLast) {
  for (int i = 0; i < 20; ++i) {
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
  Parse("");
  EXPECT_STREQ(gServerHost, "");
  EXPECT_STREQ(gServerPassword, "");
}

TEST_F(CurrentServer, NextInGroupWrapsAround) {
  ListFree(gServerGroup);
  gServerGroup = nullptr;
  for (const char* text : {"SERVER:one.net:1GROUP:G", "SERVER:two.net:2GROUP:G", "SERVER:three.net:3GROUP:G"})
    gServerGroup = ListAdd(gServerGroup, text, LIST_APPEND, 0);
  gServerGroup->next->value = 1;
  char buffer[SERVER_ENTRY_SIZE];
  NextServerInGroup(buffer, sizeof buffer);
  EXPECT_STREQ(gServerHost, "three.net");
  NextServerInGroup(buffer, sizeof buffer);
  EXPECT_STREQ(gServerHost, "one.net");
  EXPECT_EQ(gServerPort, 1);
  int marked = 0;
  for (ListNode* node = gServerGroup; node; node = node->next) marked += node->value;
  EXPECT_EQ(marked, 1);
  ListFree(gServerGroup);
  gServerGroup = nullptr;
}

}  // namespace

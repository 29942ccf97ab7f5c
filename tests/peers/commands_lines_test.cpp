// The lines that typed commands send, byte for byte, to the scripted server: the pass-through's trailing
// parameters and side effects, long /amsg and /partall lines cut into several, join window modes, /list
// filters, the ops' messages, /nick with two words and /server while connected.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/standins.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/window.h"
#include "irc/irc.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "support/scripted_server.h"

namespace {

struct CommandLines : WystAppTest {
  ScriptedServer server;

  void SetUp() override {
    ASSERT_TRUE(StartScriptedServer(server, SB_TALK));
    ScriptedAutoRegister(server, "irc.test");
    WystAppTest::SetUp();
    PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
    ASSERT_TRUE(RunLoopUntil([] { return gRegistered == 1 && gMotdPending == 0; }, 10000, "registration"));
  }
  void TearDown() override {
    WystAppTest::TearDown();
    StopScriptedServer(server);
  }
  void Prepare() override {
    WriteHomeFile("wyst.ini", "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nanick=wyst_\n"
                              "host=Test SERVER:127.0.0.1:" + std::to_string(server.port) + "\n");
  }
  void Type(HWND window, const std::string& line) { RunCommandLine(window, line.c_str(), "", LK_TYPED); }
  // Types the line and waits for the server to receive `expected` as a whole line.
  bool Sends(const std::string& typed, const std::string& expected) {
    Type(gStatusWnd, typed);
    return RunLoopUntil([&] { return ScriptedReceived(server).find("\n" + expected + "\n") != std::string::npos; },
                        5000, "the server to receive " + expected);
  }
  // The lines received after the registration that begin with prefix.
  std::vector<std::string> LinesStarting(const std::string& prefix) {
    std::vector<std::string> found;
    for (const std::string& line : ScriptedLines(server))
      if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
  }
  static bool Shows(HWND window, const std::string& text) {
    return RunLoopUntil([&] { return WindowText(window).find(text) != std::string::npos; }, 5000,
                        "the window to show " + text);
  }
  // Channel windows as the session makes them on joining.
  static HWND OpenChannel(const std::string& name) { return CreateWindowOfType(name.c_str(), WT_CHANNEL, 0); }
};

TEST_F(CommandLines, PassThroughPutsTheTrailingParameterWhereTheCommandWantsIt) {
  const struct {
    const char* typed;
    const char* sent;
  } kCases[] = {
      {"/privmsg bob hello there", "PRIVMSG bob :hello there"},
      {"/kick #c bob go away", "KICK #c bob :go away"},
      {"/topic #c", "TOPIC #c"},
      {"/topic #c new topic", "TOPIC #c :new topic"},
      {"/mode #c +o bob", "MODE #c +o bob"},
      {"/foo a b", "FOO a b"},
      {"/kill bob bye now", "KILL bob :bye now"},
  };
  for (const auto& row : kCases) EXPECT_TRUE(Sends(row.typed, row.sent)) << row.typed;
}

TEST_F(CommandLines, PassThroughSideEffects) {
  ASSERT_TRUE(Sends("/away gone for lunch", "AWAY :gone for lunch"));
  EXPECT_EQ(gAway, 1);
  ASSERT_TRUE(Sends("/away", "AWAY"));
  EXPECT_EQ(gAway, 0);

  int pending = gRawUserhostCount;
  ASSERT_TRUE(Sends("/userhost bob", "USERHOST bob"));
  EXPECT_EQ(gRawUserhostCount, pending + 1);

  HWND channel = OpenChannel("#c");
  ASSERT_NE(channel, nullptr);
  ASSERT_TRUE(Sends("/who #c *.net", "WHO #c"));
  EXPECT_EQ(FindWindowByHandle(channel)->pendingWho, 1);
  ASSERT_NE(gWhoFilters, nullptr);
  EXPECT_STREQ(gWhoFilters->text, "*.net");
  ListFree(gWhoFilters);
  gWhoFilters = nullptr;
}

TEST_F(CommandLines, PlainTextOutsideAConversation) {
  Type(gStatusWnd, "just words");
  EXPECT_TRUE(Shows(gStatusWnd, "*** You're not on a channel"));
  EXPECT_TRUE(LinesStarting("PRIVMSG").empty());
}

// Every channel gets the message once, however many lines the names need.
TEST_F(CommandLines, AmsgCutsLongLinesAndReachesEveryChannelOnce) {
  std::set<std::string> channels;
  for (int i = 0; i < 14; ++i) {
    std::string name = "#" + std::string(50, static_cast<char>('a' + i));
    ASSERT_NE(OpenChannel(name), nullptr);
    channels.insert(name);
  }
  std::string text(100, 'x');
  Type(gStatusWnd, "/amsg " + text);
  ASSERT_TRUE(RunLoopUntil([&] {
    std::size_t named = 0;
    for (const std::string& line : LinesStarting("PRIVMSG ")) named += std::count(line.begin(), line.end(), '#');
    return named >= channels.size();
  }, 5000, "every channel in a PRIVMSG line"));
  std::multiset<std::string> named;
  std::vector<std::string> lines = LinesStarting("PRIVMSG ");
  EXPECT_GT(lines.size(), 1u);
  for (const std::string& line : lines) {
    ASSERT_GE(line.size(), text.size() + 2);
    EXPECT_EQ(line.substr(line.size() - text.size() - 2), " :" + text);
    EXPECT_LT(line.size(), 680u + text.size());
    std::string targets = line.substr(8, line.size() - 8 - text.size() - 2);
    for (std::size_t at = 0; at <= targets.size();) {
      std::size_t comma = targets.find(',', at);
      if (comma == std::string::npos) comma = targets.size();
      named.insert(targets.substr(at, comma - at));
      at = comma + 1;
    }
  }
  EXPECT_EQ(std::set<std::string>(named.begin(), named.end()), channels);
  EXPECT_EQ(named.size(), channels.size());
  WindowInfo* first = FindWindowByName(*channels.begin());
  EXPECT_NE(WindowText(first->hwnd).find("<wyst> xxxxxxxxxx"), std::string::npos);
}

TEST_F(CommandLines, PartallCutsLinesUnderTheLimitEachWithTheMessage) {
  std::set<std::string> channels;
  for (int i = 0; i < 40; ++i) {
    std::string name = "#" + std::to_string(100 + i) + std::string(36, 'p');
    ASSERT_NE(OpenChannel(name), nullptr);
    channels.insert(name);
  }
  Type(gStatusWnd, "/partall see you all");
  ASSERT_TRUE(RunLoopUntil([&] {
    std::size_t named = 0;
    for (const std::string& line : LinesStarting("PART ")) named += std::count(line.begin(), line.end(), '#');
    return named >= channels.size();
  }, 5000, "every channel in a PART line"));
  std::multiset<std::string> named;
  std::vector<std::string> lines = LinesStarting("PART ");
  EXPECT_GT(lines.size(), 2u);
  const std::string message = " :see you all";
  for (const std::string& line : lines) {
    ASSERT_GT(line.size(), message.size());
    EXPECT_EQ(line.substr(line.size() - message.size()), message);
    EXPECT_LT(line.size() - message.size(), 550u);
    std::string targets = line.substr(5, line.size() - 5 - message.size());
    for (std::size_t at = 0; at <= targets.size();) {
      std::size_t comma = targets.find(',', at);
      if (comma == std::string::npos) comma = targets.size();
      named.insert(targets.substr(at, comma - at));
      at = comma + 1;
    }
  }
  EXPECT_EQ(std::set<std::string>(named.begin(), named.end()), channels);
  EXPECT_EQ(named.size(), channels.size());
  EXPECT_TRUE(Shows(gStatusWnd, "*** Parting all channels..."));
}

TEST_F(CommandLines, JoinKeysInvitesAndWindowModes) {
  EXPECT_TRUE(Sends("/join #a key1", "JOIN #a key1"));

  Type(gStatusWnd, "/join -i");
  EXPECT_TRUE(Shows(gStatusWnd, "/join: no such channel"));

  EXPECT_TRUE(Sends("/join -n #b", "JOIN #b"));
  Type(gStatusWnd, "/join -n #b");
  EXPECT_EQ(ListCount(gJoinWindowModes), 1);
  EXPECT_EQ(TakeJoinWindowMode("#B"), 1);
  EXPECT_EQ(TakeJoinWindowMode("#b"), 0);

  gLastInvite = "#invited";
  EXPECT_TRUE(Sends("/join -ix", "JOIN #invited"));
  EXPECT_TRUE(gLastInvite.empty());
  EXPECT_EQ(TakeJoinWindowMode("#invited"), 2);

  // An open window is shown, and nothing is sent for it.
  HWND open = OpenChannel("#open");
  ASSERT_NE(open, nullptr);
  ShowWindow(open, SW_MINIMIZE);
  Type(gStatusWnd, "/join #open");
  EXPECT_FALSE(IsIconic(open));
  EXPECT_EQ(gActiveChild, open);
  EXPECT_TRUE(LinesStarting("JOIN #open").empty());
}

TEST_F(CommandLines, ListFilters) {
  Type(gStatusWnd, "/list -min 5 *linux*");
  EXPECT_EQ(gListMinUsers, 5);
  EXPECT_EQ(gListMaxUsers, 999);
  EXPECT_EQ(gListMatchText, "linux");

  Type(gStatusWnd, "/list LINUX -min 5");
  EXPECT_EQ(gListMinUsers, 0);
  EXPECT_EQ(gListMatchText, "linux -min 5");

  Type(gStatusWnd, "/list >10 <2000");
  EXPECT_EQ(gListMinUsers, 10);
  EXPECT_EQ(gListMaxUsers, 999);
}

TEST_F(CommandLines, MessagesToTheOpsOfAChannel) {
  HWND channel = OpenChannel("#c");
  ASSERT_NE(channel, nullptr);
  gUserModes[0] = '\0';
  Type(channel, "/omsg hello ops");
  EXPECT_TRUE(Shows(channel, "* /omsg: must be an Op on #c"));

  std::strcpy(gUserModes, "[+o]");  // an IRC operator may always
  gServerFeatures = 2;
  EXPECT_TRUE(Sends("/onotice #c hello ops", "NOTICE @#c :hello ops"));
  EXPECT_TRUE(Shows(gStatusWnd, "-> Ops #c: hello ops"));
  Type(channel, "/wallchops via the server word");
  EXPECT_TRUE(RunLoopUntil([&] { return ScriptedReceived(server).find("NOTICE @#c :via the server word\n") != std::string::npos; },
                           5000, "the wallchops notice"));
  gUserModes[0] = '\0';
}

TEST_F(CommandLines, NickWithTwoWordsWhileConnectedSetsTheAlternate) {
  ASSERT_TRUE(Sends("/nick neo trinity", "NICK :neo"));
  EXPECT_STREQ(gAltNick, "trinity");
  EXPECT_TRUE(LinesStarting("NICK :neo trinity").empty());
}

TEST_F(CommandLines, ServerWhileConnectedQuitsAndConnectsAgainWithThePassword) {
  std::string target = "/server 127.0.0.1:" + std::to_string(server.port) + " letmein";
  Type(gStatusWnd, target);
  EXPECT_TRUE(Shows(gStatusWnd, "*** Disconnected"));
  ASSERT_TRUE(RunLoopUntil([&] { return ScriptedReceived(server).find("PASS letmein") != std::string::npos; }, 8000,
                           "the new connection's PASS"));
  EXPECT_EQ(ScriptedConnections(server), 2);
  EXPECT_FALSE(LinesStarting("QUIT :").empty());
  EXPECT_EQ(gServerPort, server.port);
}

}  // namespace

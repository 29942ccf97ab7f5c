// Typed text and the everyday commands against ngircd, seen by a second client: messages with their
// echo lines, actions, notices, CTCP, queries, joins and parts, nick changes, quitting, raw lines and
// commands that only the server knows.
#include <gtest/gtest.h>

#include <string>

#include "commands_client.h"
#include "core/core.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/window.h"
#include "irc/irc.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "support/ngircd.h"

namespace {

struct CommandsNgircd : WystAppTest {
  NgircdServer server;
  RawIrcClient bob;

  void SetUp() override {
    std::string why;
    ASSERT_TRUE(StartNgircd(server, {}, &why)) << why;
    WystAppTest::SetUp();
    ASSERT_TRUE(ConnectRawClient(bob, server.port, "bob"));
    PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
    ASSERT_TRUE(RunLoopUntil([] { return gRegistered == 1 && gMotdPending == 0; }, 10000, "registration"));
  }
  void TearDown() override {
    WystAppTest::TearDown();
    StopNgircd(server);
  }
  void Prepare() override {
    WriteHomeFile("wyst.ini",
                  "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nanick=wyst_\n"
                  "host=Test SERVER:127.0.0.1:" +
                      std::to_string(server.port) + "\n");
  }

  // A line as the user types it into a window's input line.
  void Type(HWND window, const std::string& line) { RunCommandLine(window, line.c_str(), "", LK_TYPED); }
  bool BobGets(const std::string& text) {
    return RunLoopUntil(
        [&] {
          PollRawClient(bob);
          return bob.received.find(text) != std::string::npos;
        },
        5000, "bob to receive " + text);
  }
  static bool Shows(HWND window, const std::string& text) {
    return RunLoopUntil([&] { return WindowText(window).find(text) != std::string::npos; }, 5000,
                        "the window to show " + text);
  }
  // Joins a channel that bob is on; the channel's window (made here when the session does not make
  // one on the server's JOIN).
  HWND Join(const std::string& channel) {
    Type(gStatusWnd, "/join " + channel);
    if (!BobGets("JOIN :" + channel)) return nullptr;
    RunLoopUntil(
        [&] {
          return FindWindowByName(channel) != nullptr || WindowText(gStatusWnd).find("JOIN") != std::string::npos;
        },
        5000, "the program to see its JOIN");
    WindowInfo* record = FindWindowByName(channel);
    if (record != nullptr) return record->hwnd;
    return CreateWindowOfType(channel.c_str(), WT_CHANNEL, 0);
  }
  void BobJoins(const std::string& channel) {
    SendRawLine(bob, "JOIN " + channel);
    ASSERT_TRUE(BobGets("JOIN :" + channel));
  }
};

TEST_F(CommandsNgircd, TextAndActionsInAChannel) {
  BobJoins("#a");
  HWND channel = Join("#a");
  ASSERT_NE(channel, nullptr);

  Type(channel, "hello there");
  EXPECT_TRUE(BobGets("PRIVMSG #a :hello there\r\n"));
  EXPECT_TRUE(Shows(channel, "<wyst> hello there"));

  gPrefixOwnText = 0;
  Type(channel, "no prefix");
  EXPECT_TRUE(BobGets("PRIVMSG #a :no prefix\r\n"));
  EXPECT_TRUE(Shows(channel, "> no prefix"));
  gPrefixOwnText = 1;

  Type(channel, "/me waves");
  EXPECT_TRUE(BobGets("PRIVMSG #a :\001ACTION waves\x01\r\n"));
  EXPECT_TRUE(Shows(channel, "* wyst waves"));

  Type(channel, "/part #a see you");
  EXPECT_TRUE(BobGets("PART #a :see you\r\n"));
}

TEST_F(CommandsNgircd, MessagesNoticesAndCtcpToANick) {
  Type(gStatusWnd, "/msg bob psst");
  EXPECT_TRUE(BobGets("PRIVMSG bob :psst\r\n"));
  EXPECT_TRUE(Shows(gStatusWnd, "-> *bob* psst"));

  Type(gStatusWnd, "/notice bob heads up");
  EXPECT_TRUE(BobGets("NOTICE bob :heads up\r\n"));
  EXPECT_TRUE(Shows(gStatusWnd, "-> -bob- heads up"));

  Type(gStatusWnd, "/ctcp bob version");
  EXPECT_TRUE(BobGets("PRIVMSG bob :\x01VERSION\x01\r\n"));
  EXPECT_TRUE(Shows(gStatusWnd, "-> [bob] VERSION"));

  Type(gStatusWnd, "/ctcp bob ping extra words");
  EXPECT_TRUE(BobGets("PRIVMSG bob :\x01PING "));
  EXPECT_TRUE(Shows(gStatusWnd, "-> [bob] PING"));
  EXPECT_EQ(bob.received.find("extra words"), std::string::npos);

  Type(gStatusWnd, "/raw PRIVMSG bob :by raw");
  EXPECT_TRUE(BobGets("PRIVMSG bob :by raw\r\n"));
  EXPECT_TRUE(Shows(gStatusWnd, "-> Server: PRIVMSG bob :by raw"));
}

TEST_F(CommandsNgircd, QueryWindowTalksToTheNick) {
  gIconifyQuery = 1;
  Type(gStatusWnd, "/query bob");
  WindowInfo* query = FindWindowByName("bob");
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->type, WT_QUERY);
  EXPECT_FALSE(IsIconic(query->hwnd));  // opened restored whatever the option says
  gIconifyQuery = 0;

  Type(query->hwnd, "in the query");
  EXPECT_TRUE(BobGets("PRIVMSG bob :in the query\r\n"));
  EXPECT_TRUE(Shows(query->hwnd, "<wyst> in the query"));

  // With the window open, /msg echoes there and not in the status window.
  Type(gStatusWnd, "/msg bob second");
  EXPECT_TRUE(BobGets("PRIVMSG bob :second\r\n"));
  EXPECT_TRUE(Shows(query->hwnd, "<wyst> second"));
  EXPECT_EQ(WindowText(gStatusWnd).find("-> *bob* second"), std::string::npos);
}

TEST_F(CommandsNgircd, UnknownCommandsReachTheServer) {
  BobJoins("#a");
  ASSERT_NE(Join("#a"), nullptr);
  // Neither an alias nor a built-in: the line goes out as typed, the topic as its trailing parameter.
  Type(gStatusWnd, "/topic #a a new topic");
  EXPECT_TRUE(BobGets("TOPIC #a :a new topic\r\n"));
  Type(gStatusWnd, "/invite bob #b");
  EXPECT_TRUE(BobGets("INVITE bob"));
}

TEST_F(CommandsNgircd, JoinTwoNickAndQuit) {
  BobJoins("#a");
  BobJoins("#b");
  Type(gStatusWnd, "/join #a,#b");
  EXPECT_TRUE(BobGets("JOIN :#a\r\n"));
  EXPECT_TRUE(BobGets("JOIN :#b\r\n"));

  Type(gStatusWnd, "/nick wysty");
  EXPECT_TRUE(BobGets("NICK :wysty\r\n"));

  Type(gStatusWnd, "/quit gone fishing");
  EXPECT_EQ(gQuitSent, 1);
  EXPECT_TRUE(BobGets("QUIT :\"gone fishing\"\r\n"));  // the server quotes a user's quit message
  EXPECT_TRUE(RunLoopUntil([] { return gServerSocket == INVALID_SOCKET; }, 5000, "the server to close"));
}

// Text that holds line breaks (from a script or an identifier) never starts a line of its own.
TEST_F(CommandsNgircd, LineBreaksInTextStayInsideTheLine) {
  BobJoins("#a");
  HWND channel = Join("#a");
  ASSERT_NE(channel, nullptr);
  Type(gStatusWnd, "/msg bob one\r\nJOIN #evil");
  EXPECT_TRUE(BobGets("PRIVMSG bob :one  JOIN #evil\r\n"));
  Type(channel, "two\nNICK hacker");
  EXPECT_TRUE(BobGets("PRIVMSG #a :two NICK hacker\r\n"));
  Type(gStatusWnd, "/msg bob after");
  EXPECT_TRUE(BobGets("PRIVMSG bob :after\r\n"));
  EXPECT_EQ(bob.received.find("NICK :hacker"), std::string::npos);
  EXPECT_EQ(gConnected, 1);
}

}  // namespace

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
#include "core/core.h"
#include "core/linelist.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/window.h"
#include "ui/ui.h"
#include "irc/irc.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "support/scripted_server.h"

namespace {

// Runs typed lines through RunCommandLine and compares three results: the lines the scripted
// server received, the text shown in a window, and the program's globals. Each test has its own
// server and a registered connection. Channel windows are created directly, without a JOIN, so the
// server's record is not mixed with joining traffic. Bytes reach the server some time after Type
// returns, so Sends and Shows run the program's loop until the expected text turns up or five
// seconds pass.
struct CommandLines : WystAppTest {
  ScriptedServer server;

  void SetUp() override {
    // The server must be listening, with its automatic registration set, before the base class
    // sets up the program: Prepare writes the port into wyst.ini.
    ASSERT_TRUE(StartScriptedServer(server, SB_TALK));
    ScriptedAutoRegister(server, "irc.test");
    WystAppTest::SetUp();
    PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
    ASSERT_TRUE(RunLoopUntil([] { return gRegistered == 1 && gMotdPending == 0; }, 10000, "registration"));
  }
  void TearDown() override {
    // The program goes down first, while its server still stands.
    WystAppTest::TearDown();
    StopScriptedServer(server);
  }
  void Prepare() override {
    WriteHomeFile("wyst.ini",
                  "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nanick=wyst_\n"
                  "host=Test SERVER:127.0.0.1:" +
                      std::to_string(server.port) + "\n");
  }
  void Type(HWND window, const std::string& line) { RunCommandLine(window, line.c_str(), "", LK_TYPED); }
  // Types the line and waits for the server to receive `expected` as a whole line.
  bool Sends(const std::string& typed, const std::string& expected, HWND window = nullptr) {
    Type(window != nullptr ? window : gStatusWnd, typed);
    // The line breaks on both sides make this a whole-line match: "TOPIC #c" is not found in
    // "TOPIC #c :new topic". A line received earlier in the test matches as well, so sending the
    // same line twice needs another check.
    return RunLoopUntil([&] { return ScriptedReceived(server).find("\n" + expected + "\n") != std::string::npos; },
                        5000, "the server to receive " + expected);
  }
  // The lines received after the registration that begin with prefix.
  std::vector<std::string> LinesStarting(const std::string& prefix) {
    // Takes what has arrived by now, without waiting; a caller that expects lines waits for them
    // first.
    std::vector<std::string> found;
    for (const std::string& line : ScriptedLines(server))
      if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    return found;
  }
  static bool Shows(HWND window, const std::string& text) {
    // The text may stand anywhere in the window, including lines printed before the command.
    return RunLoopUntil([&] { return WindowText(window).find(text) != std::string::npos; }, 5000,
                        "the window to show " + text);
  }
  // Channel windows as the session makes them on joining.
  static HWND OpenChannel(const std::string& name) { return CreateWindowOfType(name.c_str(), WT_CHANNEL, 0); }
};

TEST_F(CommandLines, PassThroughPutsTheTrailingParameterWhereTheCommandWantsIt) {
  // The colon goes before the first word of free text, and its place depends on the command: after
  // two parameters for /kick, after one for /privmsg, /topic and /kill. /mode and the unknown /foo
  // get none, and a /topic without text gets no empty parameter.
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

  // Compared with the count before the command, so requests already pending don't matter.
  int pending = gRawUserhostCount;
  ASSERT_TRUE(Sends("/userhost bob", "USERHOST bob"));
  EXPECT_EQ(gRawUserhostCount, pending + 1);

  HWND channel = OpenChannel("#c");
  ASSERT_NE(channel, nullptr);
  // The mask stays in the program: the server is asked for the whole channel, "*.net" waits in
  // gWhoFilters for the replies, and the window counts one WHO under way.
  ASSERT_TRUE(Sends("/who #c *.net", "WHO #c"));
  EXPECT_EQ(FindWindowByHandle(channel)->pendingWho, 1);
  ASSERT_NE(gWhoFilters, nullptr);
  EXPECT_STREQ(gWhoFilters->text, "*.net");
  // The filter list is global and would otherwise reach the next test.
  ListFree(gWhoFilters);
  gWhoFilters = nullptr;
}

TEST_F(CommandLines, MessageCommandsSendAndEcho) {
  HWND channel = OpenChannel("#c");
  ASSERT_NE(channel, nullptr);
  // A \x escape takes every hex digit that follows, so "\x01ACTION" would begin with \x01AC. The
  // rows write \001 instead, or end the literal after \x01 as for CLIENTINFO. In the /uwho rows a
  // second word is sent on when it repeats the nick and dropped when it doesn't.
  const struct {
    HWND window;
    const char* typed;
    const char* sent;
    const char* shown;  // in the window typed in
  } kCases[] = {
      {gStatusWnd, "/describe bob waves", "PRIVMSG bob :\001ACTION waves\x01", "-> *bob* waves"},
      {gStatusWnd, "/describe #c dances", "PRIVMSG #c :\001ACTION dances\x01", nullptr},
      {gStatusWnd, "/ctcpreply bob VERSION Wyst 1.0", "NOTICE bob :\x01VERSION Wyst 1.0\x01",
       "-> [bob] VERSION Wyst 1.0"},
      {gStatusWnd, "/ctcp bob clientinfo Now",
       "PRIVMSG bob :\x01"
       "CLIENTINFO Now\x01",
       "-> [bob] CLIENTINFO Now"},
      {channel, "/msg #c to the channel", "PRIVMSG #c :to the channel", "<wyst> to the channel"},
      {gStatusWnd, "/raw -q PRIVMSG bob :quietly", "PRIVMSG bob :quietly", nullptr},
      {gStatusWnd, "/quote NAMES #c", "NAMES #c", "-> Server: NAMES #c"},
      {gStatusWnd, "/uwho bob bob", "WHOIS bob bob", "* Looking up bob user info..."},
      {gStatusWnd, "/uwho carol other", "WHOIS carol", "* Looking up carol user info..."},
  };
  for (const auto& row : kCases) {
    ASSERT_TRUE(Sends(row.typed, row.sent, row.window)) << row.typed;
    // Rows without a shown text are the ones whose echo is elsewhere or absent; the two checks
    // after the loop cover them.
    if (row.shown != nullptr) {
      EXPECT_TRUE(Shows(row.window, row.shown)) << row.typed;
    }
  }
  EXPECT_TRUE(Shows(channel, "* wyst dances"));
  // The server already has the -q line by now, so a missing echo means it was suppressed, not
  // late.
  EXPECT_EQ(WindowText(gStatusWnd).find("quietly"), std::string::npos);
}

// Refusals that stop the line: the interpreter prints them, and nothing goes to the server.
TEST_F(CommandLines, RefusalsSendNothing) {
  HWND channel = OpenChannel("#c");
  ASSERT_NE(channel, nullptr);
  // The window decides some refusals: "/ban bob" lacks Ops in the channel window but has no
  // channel to work on in the status window. The texts all differ, so one row's output can't
  // satisfy another.
  const struct {
    HWND window;
    const char* typed;
    const char* shown;
  } kCases[] = {
      {gStatusWnd, "/me waves", "* /me: can't use /me in this window"},
      {channel, "/me", "* /me: insufficient parameters"},
      {gStatusWnd, "/ctcp bob dcc chat", "* /ctcp: use /dcc command"},
      {gStatusWnd, "/msg bob", "* /msg: insufficient parameters"},
      {gStatusWnd, "/msg =bob hi", "* /msg: no such nick"},
      {gStatusWnd, "/describe = hi", "* /describe: invalid parameters"},
      {gStatusWnd, "/notice bob", "* /notice: insufficient parameters"},
      {gStatusWnd, "/part", "* /part: insufficient parameters"},
      {gStatusWnd, "/channel", "* /channel: you're not on a channel"},
      {gStatusWnd, "/omsg hi", "* /omsg: you're not on a channel"},
      {channel, "/ban bob", "* /ban: you don't have Ops"},
      {gStatusWnd, "/ban bob", "* /ban: invalid parameters"},
      {gStatusWnd, "/pop x bob", "* /pop: insufficient parameters"},
      {gStatusWnd, "/say", "* /say: insufficient parameters"},
  };
  std::size_t before = ScriptedLines(server).size();
  for (const auto& row : kCases) {
    Type(row.window, row.typed);
    EXPECT_TRUE(Shows(row.window == channel ? channel : gStatusWnd, row.shown)) << row.typed;
  }
  // Gives a line sent by mistake time to reach the server before the count is compared.
  RunLoopFor(100);
  EXPECT_EQ(ScriptedLines(server).size(), before);
}

TEST_F(CommandLines, QueryOfAChannelAndLongTargets) {
  Type(gStatusWnd, "/query #nowhere");
  EXPECT_EQ(FindWindowByName("#nowhere"), nullptr);
  // A target is cut to 60 characters: of the 70 typed here, the last 10 are dropped and the
  // message still goes out.
  std::string longNick(70, 'n');
  EXPECT_TRUE(Sends("/msg " + longNick + " hi", "PRIVMSG " + longNick.substr(0, 60) + " :hi"));
}

TEST_F(CommandLines, MsgWithRaiseRestoresTheQueryWindow) {
  HWND query = CreateWindowOfType("bob", WT_QUERY, 0);
  ASSERT_NE(query, nullptr);
  ShowWindow(query, SW_MINIMIZE);
  // Makes sure the window really is minimized, or the check after /msg -s would prove nothing.
  ASSERT_TRUE(IsIconic(query));
  ASSERT_TRUE(Sends("/msg -s bob over here", "PRIVMSG bob :over here"));
  EXPECT_FALSE(IsIconic(query));
  EXPECT_TRUE(Shows(query, "<wyst> over here"));
}

TEST_F(CommandLines, ChannelAsksForTheBanListOnceAtATime) {
  HWND channel = OpenChannel("#c");
  ASSERT_NE(channel, nullptr);
  ASSERT_TRUE(Sends("/channel", "MODE #c +b", channel));
  // The first request is still unanswered, so this one prints the wait notice and the count of
  // MODE lines stays at 1.
  Type(channel, "/channel");
  EXPECT_TRUE(Shows(channel, "*** Waiting 25s for reply to previous request..."));
  EXPECT_EQ(LinesStarting("MODE #c +b").size(), 1u);
  // Ends the wait by hand so that the countdown does not carry over into another test.
  gChannelCentralCountdown = 0;
}

TEST_F(CommandLines, TextWhileAwayCancelsTheAway) {
  HWND channel = OpenChannel("#c");
  ASSERT_NE(channel, nullptr);
  ASSERT_TRUE(Sends("/away lunch", "AWAY :lunch"));
  gCancelAwayOnKey = 1;
  ASSERT_TRUE(Sends("back again", "PRIVMSG #c :back again", channel));
  // Both lines are searched for as one string, which also fixes their order: the text goes first
  // and AWAY follows directly.
  EXPECT_TRUE(
      RunLoopUntil([&] { return ScriptedReceived(server).find("PRIVMSG #c :back again\nAWAY\n") != std::string::npos; },
                   5000, "AWAY after the text"));
  EXPECT_EQ(gAway, 0);
  gCancelAwayOnKey = 0;
}

TEST_F(CommandLines, DisconnectClosesAndSaysSo) {
  Type(gStatusWnd, "/disconnect");
  EXPECT_TRUE(Shows(gStatusWnd, "*** Disconnected"));
  EXPECT_EQ(gServerSocket, INVALID_SOCKET);
  // The socket variable shows the program's side; this shows that the connection was really closed
  // at the other end.
  EXPECT_TRUE(RunLoopUntil([&] { return ScriptedPeerClosed(server); }, 5000, "the server to see the close"));
}

// Breaks in the text of a command never start a line of their own, nor an empty one after it.
TEST_F(CommandLines, BreaksInTextBecomeBlanks) {
  ASSERT_TRUE(Sends("/msg bob one\nJOIN #evil", "PRIVMSG bob :one JOIN #evil"));
  // Each break character becomes one blank, so "\r\n" leaves two at the end of the line.
  ASSERT_TRUE(Sends("/msg bob tail\r\n", "PRIVMSG bob :tail  "));
  ASSERT_TRUE(Sends("/raw PRIVMSG bob :raw\rNICK other", "PRIVMSG bob :raw NICK other"));
  // Two line breaks in a row would be an empty line on the wire.
  EXPECT_EQ(ScriptedReceived(server).find("\n\n"), std::string::npos);
  EXPECT_TRUE(LinesStarting("JOIN #evil").empty());
  EXPECT_TRUE(LinesStarting("NICK other").empty());
}

TEST_F(CommandLines, PlainTextOutsideAConversation) {
  Type(gStatusWnd, "just words");
  EXPECT_TRUE(Shows(gStatusWnd, "*** You're not on a channel"));
  EXPECT_TRUE(LinesStarting("PRIVMSG").empty());
}

// Every channel gets the message once, however many lines the names need.
TEST_F(CommandLines, AmsgCutsLongLinesAndReachesEveryChannelOnce) {
  std::set<std::string> channels;
  // Each name is 51 characters, so 14 names with 13 commas take 727. The length check below leaves
  // less than 670 for names in one line, so the message needs at least two.
  for (int i = 0; i < 14; ++i) {
    std::string name = "#" + std::string(50, static_cast<char>('a' + i));
    ASSERT_NE(OpenChannel(name), nullptr);
    channels.insert(name);
  }
  std::string text(100, 'x');
  Type(gStatusWnd, "/amsg " + text);
  ASSERT_TRUE(RunLoopUntil(
      [&] {
        // A name holds one '#' and the text holds none, so counting '#' counts the channels
        // reached over all the lines.
        std::size_t named = 0;
        for (const std::string& line : LinesStarting("PRIVMSG ")) named += std::count(line.begin(), line.end(), '#');
        return named >= channels.size();
      },
      5000, "every channel in a PRIVMSG line"));
  // A multiset keeps repeats: the comparison as sets finds a channel left out, the comparison of
  // sizes one named twice.
  std::multiset<std::string> named;
  std::vector<std::string> lines = LinesStarting("PRIVMSG ");
  EXPECT_GT(lines.size(), 1u);
  for (const std::string& line : lines) {
    // The subtractions below are unsigned and would wrap around on a shorter line.
    ASSERT_GE(line.size(), text.size() + 2);
    EXPECT_EQ(line.substr(line.size() - text.size() - 2), " :" + text);
    EXPECT_LT(line.size(), 680u + text.size());
    // Cuts off the 8 characters of "PRIVMSG " in front and the " :" with the text behind, which
    // leaves the comma-separated names.
    std::string targets = line.substr(8, line.size() - 8 - text.size() - 2);
    // The last name has no comma after it, so the end of the string stands in for one. With
    // "#a,#b", at goes 0, 3, 6 and the loop ends past size 5. An empty part would be stored as ""
    // and fail the comparison.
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
  // Counting from 100 keeps three digits in each name, so all are 40 characters long. A line under
  // 550 before the message has room for 13 of them: "PART " and 13 names with commas make 537, a
  // 14th would make 578. Forty channels therefore need at least four lines.
  for (int i = 0; i < 40; ++i) {
    std::string name = "#" + std::to_string(100 + i) + std::string(36, 'p');
    ASSERT_NE(OpenChannel(name), nullptr);
    channels.insert(name);
  }
  Type(gStatusWnd, "/partall see you all");
  ASSERT_TRUE(RunLoopUntil(
      [&] {
        std::size_t named = 0;
        for (const std::string& line : LinesStarting("PART ")) named += std::count(line.begin(), line.end(), '#');
        return named >= channels.size();
      },
      5000, "every channel in a PART line"));
  std::multiset<std::string> named;
  std::vector<std::string> lines = LinesStarting("PART ");
  EXPECT_GT(lines.size(), 2u);
  const std::string message = " :see you all";
  for (const std::string& line : lines) {
    // Guards the unsigned subtractions that follow.
    ASSERT_GT(line.size(), message.size());
    EXPECT_EQ(line.substr(line.size() - message.size()), message);
    EXPECT_LT(line.size() - message.size(), 550u);
    // Drops the 5 characters of "PART " and the message, then splits the names as in the /amsg
    // test.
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

  // No invitation has been stored yet, so -i has no channel to join.
  Type(gStatusWnd, "/join -i");
  EXPECT_TRUE(Shows(gStatusWnd, "/join: no such channel"));

  EXPECT_TRUE(Sends("/join -n #b", "JOIN #b"));
  // Typed with Type, since Sends would find the first JOIN at once. A repeated request must not
  // add a second entry for the channel.
  Type(gStatusWnd, "/join -n #b");
  EXPECT_EQ(ListCount(gJoinWindowModes), 1);
  // The lookup ignores case and removes what it finds: the first call gives 1 for -n, the second
  // 0. For -x the value is 2, as checked below.
  EXPECT_EQ(TakeJoinWindowMode("#B"), 1);
  EXPECT_EQ(TakeJoinWindowMode("#b"), 0);

  gLastInvite = "#invited";
  EXPECT_TRUE(Sends("/join -ix", "JOIN #invited"));
  // The invitation is used up by the join, so a later -i can't reuse it.
  EXPECT_TRUE(gLastInvite.empty());
  EXPECT_EQ(TakeJoinWindowMode("#invited"), 2);

  // An open window is shown, and nothing is sent for it.
  HWND open = OpenChannel("#open");
  ASSERT_NE(open, nullptr);
  // Minimized first, so that the plain /join has something to restore. The switches then act on
  // the open window at once: -n minimizes it and -x maximizes it.
  ShowWindow(open, SW_MINIMIZE);
  Type(gStatusWnd, "/join #open");
  EXPECT_FALSE(IsIconic(open));
  EXPECT_EQ(gActiveChild, open);
  Type(gStatusWnd, "/join -n #open");
  EXPECT_TRUE(IsIconic(open));
  ShowWindow(open, SW_RESTORE);
  Type(gStatusWnd, "/join -x #open");
  EXPECT_TRUE(IsZoomed(open));
  EXPECT_TRUE(LinesStarting("JOIN #open").empty());
}

TEST_F(CommandLines, ListFilters) {
  // Each request starts a listing that only the server's end reply would finish.
  auto list = [&](const std::string& typed) {
    // Clears the state left by the previous call, or the next /list would be refused as still in
    // progress.
    gChannelsListState = 0;
    Type(gStatusWnd, typed);
  };
  // The stars around the text are removed, and a maximum that isn't given is 999.
  list("/list -min 5 *linux*");
  EXPECT_EQ(gListMinUsers, 5);
  EXPECT_EQ(gListMaxUsers, 999);
  EXPECT_EQ(gListMatchText, "linux");

  // Switches count when they come before the text. After it they belong to the text, which is
  // stored in lower case, and the minimum falls back from 5 to 0.
  list("/list LINUX -min 5");
  EXPECT_EQ(gListMinUsers, 0);
  EXPECT_EQ(gListMatchText, "linux -min 5");

  gChannelsListState = 0;
  EXPECT_TRUE(Sends("/list #wyst", "LIST #wyst"));

  // The 2000 is brought down to 999, the same value as when no maximum is given.
  list("/list >10 <2000");
  EXPECT_EQ(gListMinUsers, 10);
  EXPECT_EQ(gListMaxUsers, 999);

  gChannelsListState = 1;
  Type(gStatusWnd, "/list");
  EXPECT_TRUE(Shows(gStatusWnd, "* /list: listing in progress..."));
  gChannelsListState = 0;
}

TEST_F(CommandLines, MessagesToTheOpsOfAChannel) {
  HWND channel = OpenChannel("#c");
  ASSERT_NE(channel, nullptr);
  // Without user modes and without Ops in the channel, the message must be refused.
  gUserModes[0] = '\0';
  Type(channel, "/omsg hello ops");
  EXPECT_TRUE(Shows(channel, "* /omsg: must be an Op on #c"));

  std::strcpy(gUserModes, "[+o]");  // an IRC operator may always
  gServerFeatures = 2;
  // Typed in the status window with the channel named, so the echo appears there; /wallchops below
  // takes the channel from its own window.
  EXPECT_TRUE(Sends("/onotice #c hello ops", "NOTICE @#c :hello ops"));
  EXPECT_TRUE(Shows(gStatusWnd, "-> Ops #c: hello ops"));
  Type(channel, "/wallchops via the server word");
  EXPECT_TRUE(RunLoopUntil(
      [&] { return ScriptedReceived(server).find("NOTICE @#c :via the server word\n") != std::string::npos; }, 5000,
      "the wallchops notice"));
  // The modes are global, so the operator flag is taken back.
  gUserModes[0] = '\0';
}

TEST_F(CommandLines, NickWithTwoWordsWhileConnectedSetsTheAlternate) {
  // Of the two words one goes to the server; the second is kept in gAltNick and must not end up in
  // the NICK line.
  ASSERT_TRUE(Sends("/nick neo trinity", "NICK :neo"));
  EXPECT_STREQ(gAltNick, "trinity");
  EXPECT_TRUE(LinesStarting("NICK :neo trinity").empty());
}

TEST_F(CommandLines, ServerWhileConnectedQuitsAndConnectsAgainWithThePassword) {
  std::string target = "/server 127.0.0.1:" + std::to_string(server.port) + " letmein";
  Type(gStatusWnd, target);
  EXPECT_TRUE(Shows(gStatusWnd, "*** Disconnected"));
  // PASS can only come from the second connection, as the first was made without a password. The
  // wait is longer because the program has to quit and connect again.
  ASSERT_TRUE(RunLoopUntil([&] { return ScriptedReceived(server).find("PASS letmein") != std::string::npos; }, 8000,
                           "the new connection's PASS"));
  // One connection from SetUp and one from /server; the QUIT line shows that the first was ended
  // properly.
  EXPECT_EQ(ScriptedConnections(server), 2);
  EXPECT_FALSE(LinesStarting("QUIT :").empty());
  EXPECT_EQ(gServerPort, server.port);
}

}  // namespace

namespace {

// Registration where the server refuses both nicks.
struct CommandLinesRefused : WystAppTest {
  ScriptedServer server;
  void SetUp() override {
    // No automatic registration is set here, so the server says nothing until the test sends a
    // reply, and the test itself starts the connection.
    ASSERT_TRUE(StartScriptedServer(server, SB_TALK));
    WystAppTest::SetUp();
  }
  void TearDown() override {
    WystAppTest::TearDown();
    StopScriptedServer(server);
  }
  void Prepare() override {
    WriteHomeFile("wyst.ini",
                  "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nanick=wyst_\n"
                  "host=Test SERVER:127.0.0.1:" +
                      std::to_string(server.port) + "\n");
  }
  bool Received(const std::string& bytes) {
    // Matches any part of what was received; a caller that needs a line's end puts the "\n" in
    // bytes.
    return RunLoopUntil([&] { return ScriptedReceived(server).find(bytes) != std::string::npos; }, 5000,
                        "the server to receive " + bytes);
  }
};

// A nick typed after both were refused becomes the alternate nick in use.
TEST_F(CommandLinesRefused, NickAfterBothNicksWereRefused) {
  PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
  // The refusal is sent once USER has arrived, so it answers a registration that is under way.
  ASSERT_TRUE(Received("USER "));
  // 433 is the reply for a nick in use. The first one makes the program try wyst_ from the ini
  // file; the second leaves it with no nick to try.
  ScriptedSend(server, ":irc.test 433 * wyst :Nickname is already in use\r\n");
  ASSERT_TRUE(Received("NICK :wyst_\n"));
  ScriptedSend(server, ":irc.test 433 * wyst_ :Nickname is already in use\r\n");
  // /nick must be typed after the program has handled the second refusal, not merely after the
  // server has sent it.
  ASSERT_TRUE(RunLoopUntil([] { return gNicksRefused == 1; }, 5000, "both nicks refused"));
  RunCommandLine(gStatusWnd, "/nick third", "", LK_TYPED);
  ASSERT_TRUE(Received("NICK :third\n"));
  // The typed nick clears the refusal and takes the alternate's place, while gNick keeps the
  // preferred nick from the ini file.
  EXPECT_EQ(gNicksRefused, 0);
  EXPECT_EQ(gAltNickInUse, 1);
  EXPECT_STREQ(gAltNick, "third");
  EXPECT_STREQ(gNick, "wyst");
}

}  // namespace

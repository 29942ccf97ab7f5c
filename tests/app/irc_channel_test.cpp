// Channel events fed to the dispatcher of the running program: joins, the mode walk, nick lists, parts,
// kicks with and without rejoin, quits, nick changes, topics and invitations.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "commands/commands.h"
#include "commands/remote.h"
#include "core/options.h"
#include "irc/irc.h"
#include "irc_fixture.h"
#include "platform/controls.h"
#include "platform/window.h"

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

std::string Caption(WindowInfo* window) {
  char text[512] = "";
  GetWindowText(window->hwnd, text, sizeof text);
  return text;
}

TEST_F(IrcHandlers, OwnJoinOpensTheWindowAsksForModesAndShowsTopicAndModesInTheCaption) {
  Feed(":wyst!me@my.host JOIN :#test");
  WindowInfo* window = Channel("#test");
  ASSERT_NE(window, nullptr);
  EXPECT_THAT(Rows(window->hwnd), HasSubstr("*** Now talking in #test"));
  EXPECT_EQ(Sent(), "MODE #test\n");
  EXPECT_EQ(gOwnAddress, "me@my.host");

  // The answers to the client's own query change the caption without a word in the status window.
  std::string before = StatusRows();
  Feed(":irc.test 324 wyst #test +tnl 25");
  Feed(":irc.test 329 wyst #test 1700000000");
  Feed(":irc.test 332 wyst #test :Welcome to \x02the\x02 test");
  EXPECT_EQ(window->modes, "[+tnl 25]");
  EXPECT_EQ(Caption(window), "#test [+tnl 25]: Welcome to the test");
  EXPECT_EQ(StatusRows(), before);
  EXPECT_THAT(Rows(window->hwnd), HasSubstr("*** Topic is 'Welcome to \x02the\x02 test\x0f'"));
  // A MODE query the user types later is shown.
  Feed(":irc.test 324 wyst #test +tn");
  EXPECT_THAT(StatusRows(), HasSubstr("#test +tn"));
}

TEST_F(IrcHandlers, NickListKeepsStatusOrderWithTheirPrefixes) {
  JoinChannel("#test", "plain +voice %half @op @wyst Alpha +Beta");
  WindowInfo* window = Channel("#test");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(ListLines(window),
            (std::vector<std::string>{"@op", "@wyst", "%half", "+Beta", "+voice", "Alpha", "plain"}));
  // Status changes move the line to its group; an op who is also voiced stays with the ops.
  Feed(":op!o@h MODE #test +v-o+h op op Alpha");
  EXPECT_EQ(ListLines(window),
            (std::vector<std::string>{"@wyst", "%Alpha", "%half", "+Beta", "+op", "+voice", "plain"}));
  EXPECT_EQ(UpdateNickList("op", window, 2, 0), NICK_ON_CHANNEL | NICK_VOICE);
  // Adding a bit the nick has, or removing one it lacks, changes nothing and answers its bits.
  EXPECT_EQ(UpdateNickList("Beta", window, 1, NICK_VOICE), NICK_ON_CHANNEL | NICK_VOICE);
  EXPECT_EQ(UpdateNickList("plain", window, 1, -NICK_VOICE), NICK_ON_CHANNEL);
  EXPECT_EQ(UpdateNickList(std::string(100, 'n').c_str(), window, 1, NICK_ON_CHANNEL), 0);
}

TEST_F(IrcHandlers, NickListKeepsTopAndCaretAndTheSelectionOfARenamedNick) {
  std::string names;
  for (int i = 0; i < 60; ++i) names += "n" + std::to_string(100 + i) + " ";
  JoinChannel("#big", names.c_str());
  WindowInfo* window = Channel("#big");
  ASSERT_NE(window, nullptr);
  HWND box = window->listWnd;
  SendMessage(box, LB_SETTOPINDEX, 20, 0);
  SendMessage(box, LB_SETCARETINDEX, 25, 0);
  int top = static_cast<int>(SendMessage(box, LB_GETTOPINDEX, 0, 0));
  ASSERT_GT(top, 0);
  // A join above the view moves the view down with it, so the same nick stays at the top.
  char topText[64] = "";
  SendMessage(box, LB_GETTEXT, top, reinterpret_cast<LPARAM>(topText));
  Feed(":aaa!a@h JOIN :#big");
  int after = static_cast<int>(SendMessage(box, LB_GETTOPINDEX, 0, 0));
  char afterText[64] = "";
  SendMessage(box, LB_GETTEXT, after, reinterpret_cast<LPARAM>(afterText));
  EXPECT_STREQ(afterText, topText);
  // A selected nick that changes its name stays selected under its new name, with its colour.
  int index = static_cast<int>(SendMessage(box, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("n130")));
  ASSERT_GE(index, 0);
  SendMessage(box, LB_SETSEL, TRUE, index);
  SendMessage(box, LB_SETITEMDATA, index, 9);
  Feed(":n130!u@h NICK :zz130");
  int moved = static_cast<int>(SendMessage(box, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("zz130")));
  ASSERT_GE(moved, 0);
  EXPECT_GT(SendMessage(box, LB_GETSEL, moved, 0), 0);
  EXPECT_EQ(SendMessage(box, LB_GETITEMDATA, moved, 0), 9);
  EXPECT_THAT(Rows(window->hwnd), HasSubstr("*** n130 is now known as zz130"));
}

TEST_F(IrcHandlers, ModeWalkTakesTheParametersOfEveryModeThatHasOne) {
  JoinChannel("#test", "@wyst joe ann");
  WindowInfo* window = Channel("#test");
  ASSERT_NE(window, nullptr);
  // Without 005, +e and +I take their masks: the nick after them is still the one made operator.
  Feed(":wyst!me@my.host MODE #test +eIo *!*@bad *!*@good joe");
  EXPECT_EQ(UpdateNickList("joe", window, 2, NICK_OP), NICK_OP);
  EXPECT_EQ(window->modes, "");

  // With the server's own classes, +q and +a (owner, protected) take nicks and +f a setting.
  Feed(":irc.test 005 wyst CHANMODES=beI,kf,lj,imnpst PREFIX=(qaohv)~&@%+ :are supported by this server");
  Feed(":wyst!me@my.host MODE #test +qfakvl wyst 10:5 ann secret ann 50");
  EXPECT_EQ(window->key, "secret");
  EXPECT_EQ(window->limit, 50);
  EXPECT_EQ(UpdateNickList("ann", window, 2, NICK_VOICE), NICK_VOICE);
  EXPECT_EQ(window->modes, "[+lk 50 secret]");
  EXPECT_THAT(Rows(window->hwnd), HasSubstr("*** wyst sets mode: +qfakvl wyst 10:5 ann secret ann 50"));
  // A names reply with the owner prefix shows the owner with the operators, without the "~".
  Feed(":wyst!me@my.host JOIN :#other");
  Feed(":irc.test 353 wyst = #other :~boss &prot @wyst");
  EXPECT_EQ(ListLines(Channel("#other")), (std::vector<std::string>{"@boss", "@prot", "@wyst"}));

  // -k clears the key, +l without a number sets no limit, removed letters leave the caption.
  Feed(":wyst!me@my.host MODE #test -k+ntl secret");
  EXPECT_EQ(window->key, "");
  EXPECT_EQ(window->modes, "[+tn]");
  // A "+ov" short of a nick stops after "o".
  Feed(":wyst!me@my.host MODE #test +ov ann");
  EXPECT_EQ(UpdateNickList("ann", window, 2, 0), NICK_ON_CHANNEL | NICK_OP | NICK_VOICE);
}

TEST_F(IrcHandlers, JoinWithStatusLettersBecomesAServerModeLine) {
  JoinChannel("#test", "@wyst");
  Feed(":joe!j@h JOIN :#test\ao");
  Feed(":ann!a@h JOIN :#test\aov");
  WindowInfo* window = Channel("#test");
  EXPECT_EQ(UpdateNickList("joe", window, 2, 0), NICK_ON_CHANNEL | NICK_OP);
  EXPECT_EQ(UpdateNickList("ann", window, 2, 0), NICK_ON_CHANNEL | NICK_OP | NICK_VOICE);
  EXPECT_THAT(Rows(window->hwnd), HasSubstr("*** irc.test sets mode: +o joe"));
  EXPECT_THAT(Rows(window->hwnd), HasSubstr("*** joe (j@h) has joined #test"));
}

TEST_F(IrcHandlers, PartReasonIsCutAt67Characters) {
  JoinChannel("#test", "@wyst joe");
  std::string reason(100, 'r');
  Feed(":joe!j@h PART #test :" + reason);
  WindowInfo* window = Channel("#test");
  EXPECT_THAT(Flat(window->hwnd), HasSubstr("*** joe (j@h) has left #test (" + std::string(67, 'r') + "...\x0f)"));
  EXPECT_EQ(UpdateNickList("joe", window, 2, 0), 0);
  gAltJoinPartQuit = 1;
  Feed(":ann!a@h JOIN :#test");
  Feed(":ann!a@h PART #test");
  EXPECT_THAT(Rows(window->hwnd), HasSubstr("*** Parts: ann (a@h)"));
  gAltJoinPartQuit = 0;
}

TEST_F(IrcHandlers, OwnKickWithRejoinSendsTheKeyAndKeepsTheWindow) {
  gRejoinOnKick = 1;
  JoinChannel("#test", "@wyst @op");
  Sent();
  Feed(":op!o@h MODE #test +k sesame");
  Feed(":op!o@h KICK #test wyst :behave");
  WindowInfo* window = Channel("#test");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(Sent(), "JOIN #test sesame\n");
  EXPECT_EQ(window->joinState, 1);
  EXPECT_THAT(Rows(window->hwnd), HasSubstr("*** You were kicked by op (behave\x0f)"));
  EXPECT_THAT(Rows(window->hwnd), HasSubstr("*** Attempting to rejoin..."));
  EXPECT_THAT(StatusRows(), HasSubstr("*** You were kicked from #test by op (behave\x0f)"));
  // The server's echo of the join finishes the rejoin in the same window.
  Feed(":wyst!me@my.host JOIN :#test");
  EXPECT_EQ(Channel("#test"), window);
  EXPECT_EQ(window->joinState, 0);
  EXPECT_THAT(Rows(window->hwnd), HasSubstr("*** Rejoined channel #test"));
  EXPECT_EQ(Sent(), "MODE #test\n");
  gRejoinOnKick = 0;
}

TEST_F(IrcHandlers, OwnKickWithoutRejoinPurgesTheListsAndClosesTheWindowLast) {
  gIalOn = 1;
  JoinChannel("#test", "@wyst op only");
  JoinChannel("#two", "@wyst both");
  Feed(":only!o@only.host PRIVMSG #test :hi");
  Feed(":both!b@both.host PRIVMSG #test :hi");
  Feed(":both!b@both.host PRIVMSG #two :hi");
  char address[128];
  ASSERT_EQ(FindIalAddress("only", address, sizeof address), 1);
  Feed(":op!o@h KICK #test wyst :out");
  EXPECT_EQ(Channel("#test"), nullptr);
  EXPECT_EQ(FindIalAddress("only", address, sizeof address), 0);
  EXPECT_EQ(FindIalAddress("both", address, sizeof address), 1);
  EXPECT_THAT(StatusRows(), HasSubstr("*** You were kicked from #test by op (out\x0f)"));
  // Closing a window the user was kicked from sends no PART.
  EXPECT_THAT(Sent(), Not(HasSubstr("PART")));
  gIalOn = 0;
}

TEST_F(IrcHandlers, QuitNickTopicAndInvite) {
  JoinChannel("#test", "@wyst joe");
  WindowInfo* window = Channel("#test");
  Feed(":joe!j@h QUIT :gone fishing");
  EXPECT_THAT(Rows(window->hwnd), HasSubstr("*** joe has quit IRC (gone fishing\x0f)"));
  EXPECT_THAT(StatusRows(), HasSubstr("*** joe (j@h) Quit (gone fishing\x0f)"));
  EXPECT_EQ(UpdateNickList("joe", window, 2, 0), 0);

  Feed(":ann!a@h TOPIC #test :\x06hidden\x06new topic");
  EXPECT_EQ(window->topic, "new topic");
  EXPECT_THAT(Rows(window->hwnd), HasSubstr("*** ann changes topic to 'new topic\x0f'"));

  // The user's own nick change, however long the server makes it, stays inside the nick field.
  Feed(":wyst!me@my.host NICK :" + std::string(300, 'w'));
  EXPECT_EQ(std::strlen(gNick), static_cast<std::size_t>(IRC_FIELD_SIZE - 1));
  EXPECT_THAT(StatusRows(), HasSubstr("*** Your nick is now www"));
}

TEST_F(IrcHandlers, InvitesJoinOneValidChannelAtMostOncePerSender) {
  gJoinOnInvite = 1;
  Sent();
  Feed(":bad!b@evil INVITE wyst :0");
  Feed(":bad!b@evil INVITE wyst :#a,#b");
  Feed(":bad!b@evil INVITE wyst :#a\x07x");
  EXPECT_EQ(Sent(), "");
  Feed(":joe!j@h INVITE wyst :#fine");
  EXPECT_THAT(StatusRows(), HasSubstr("*** joe (j@h) invites you to join #fine"));
  EXPECT_EQ(Sent(), "JOIN #fine\n");
  Feed(":joe!j@h INVITE wyst :#again");
  EXPECT_EQ(Sent(), "");
  EXPECT_EQ(gLastInvite, "#again");
  gJoinOnInvite = 0;
}

TEST_F(IrcHandlers, KillOfAnotherUserLeavesTheReconnectAlone) {
  JoinChannel("#test", "@wyst joe");
  Feed(":oper KILL joe :spam");
  EXPECT_EQ(gQuitSent, 0);
  EXPECT_EQ(UpdateNickList("joe", Channel("#test"), 2, 0), 0);
  EXPECT_THAT(StatusRows(), HasSubstr("*** joe killed by oper (spam)"));
  Feed(":irc.test KILL wyst :server kill");
  EXPECT_EQ(gQuitSent, 0);
  Feed(":oper KILL wyst :bye");
  EXPECT_EQ(gQuitSent, 1);
  EXPECT_THAT(StatusRows(), HasSubstr("*** You were killed by oper (bye)"));
  gQuitSent = 0;
}

}  // namespace

// /updatenl inside a PART event takes the leaving nick off the nick list at once, and the handler
// does not take it off a second time.
TEST_F(IrcHandlers, UpdateNickListInAPartEventTakesTheNickOffAtOnce) {
  WriteHomeFile("part.wys", "on 1:PART:#:/echo -s before $nick(#test,0) | /updatenl | /echo -s after $nick(#test,0)\n");
  ASSERT_NE(LoadRemoteFile(HomePath("part.wys").c_str(), RFT_SCRIPT), nullptr);
  gEventsOn = 1;
  JoinChannel("#test", "@wyst bob carol");
  WindowInfo* window = Channel("#test");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(ListLines(window).size(), 3u);
  Feed(":bob!b@b.host PART #test :bye");
  EXPECT_THAT(StatusRows(), HasSubstr("before 3"));
  EXPECT_THAT(StatusRows(), HasSubstr("after 2"));
  EXPECT_EQ(ListLines(window), (std::vector<std::string>{"@wyst", "carol"}));
  while (gRemoteFiles != nullptr) UnloadRemoteFile(gRemoteFiles);
}

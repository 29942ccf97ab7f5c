// Messages, notices and CTCP fed to the dispatcher of the running program: where each line shows, the
// replies byte for byte, the throttles of replies that remote users cause, and hostile DCC offers.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "core/input.h"
#include "core/options.h"
#include "core/tick.h"
#include "core/util.h"
#include "dcc/dcc.h"
#include "ui/ui.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "irc_fixture.h"
#include "platform/clock.h"
#include "platform/sound.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace {

using ::testing::HasSubstr;
using ::testing::MatchesRegex;
using ::testing::Not;

// Feeds raw server lines to the dispatcher and checks where their text ends up and what goes back
// to the server. Rows are read from channel, query and status windows, replies come from Sent, and
// the DCC tests also look into the session lists. Options are plain globals that a test sets
// before feeding the lines that depend on them. Because Sent returns only what is new since its
// last call, a call whose result is ignored clears the ground for the next comparison.
std::string Caption(HWND window) {
  char text[512] = "";
  GetWindowText(window, text, sizeof text);
  return text;
}

int QueryCount() {
  int count = 0;
  for (WindowInfo* record = gWindowList; record; record = record->next)
    if (record->type == WT_QUERY) ++count;
  return count;
}

TEST_F(IrcHandlers, ChannelTextAndTextToTheChannelsOperators) {
  JoinChannel("#test", "@wyst joe");
  HWND window = Channel("#test")->hwnd;
  // The literal is split because a hex escape takes every hex digit that follows: "\x034there"
  // would begin with the single character 0x34, not with byte 3 and a "4".
  Feed(":joe!j@h PRIVMSG #test :hello \x03" "4there");
  Feed(":joe!j@h PRIVMSG @#test :ops only");
  Feed(":joe!j@h PRIVMSG +#test :voices");
  std::string rows = Rows(window);
  EXPECT_THAT(rows, HasSubstr("<joe> hello \x03" "4there"));
  EXPECT_THAT(rows, HasSubstr("*joe:@#test* ops only"));
  EXPECT_THAT(rows, HasSubstr("*joe:+#test* voices"));
  // Text to a channel without a window is dropped.
  Feed(":joe!j@h PRIVMSG #elsewhere :lost");
  EXPECT_THAT(StatusRows(), Not(HasSubstr("lost")));
}

TEST_F(IrcHandlers, PrivateMessageOpensAQueryAndAsksWhoisOncePerSender) {
  gWhoisOnQuery = 1;
  gWhoisInActive = 1;
  Feed(":joe!jdoe@isp.com PRIVMSG wyst :hi there");
  WindowInfo* query = FindWindowByName("joe");
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->type, WT_QUERY);
  EXPECT_EQ(Caption(query->hwnd), "joe (jdoe@isp.com)");
  EXPECT_THAT(Rows(query->hwnd), HasSubstr("<joe> hi there"));
  // Equality with the whole output shows that one WHOIS went out and nothing else.
  EXPECT_EQ(Sent(), "WHOIS joe\n");
  // The whois replies go to the query that asked, and the end of whois ends the routing.
  Feed(":irc.test 311 wyst joe jdoe isp.com * :Joe Doe");
  Feed(":irc.test 312 wyst joe irc.test :Test server");
  Feed(":irc.test 317 wyst joe 3661 1700000000 :seconds idle, signon time");
  Feed(":irc.test 318 wyst joe :End of /WHOIS list.");
  std::string rows = Rows(query->hwnd);
  EXPECT_THAT(rows, HasSubstr("joe is jdoe@isp.com * Joe Doe"));
  EXPECT_THAT(rows, HasSubstr("joe using irc.test Test server"));
  // 3661 seconds is 3600 + 60 + 1, hence one of each unit. The signon time is left out of the
  // comparison.
  EXPECT_THAT(rows, HasSubstr("joe has been idle 1hr 1min 1sec, signed on "));
  EXPECT_THAT(rows, HasSubstr("joe End of /WHOIS list."));
  Feed(":irc.test 311 wyst joe jdoe isp.com * :Joe Doe");
  EXPECT_THAT(StatusRows(), HasSubstr("joe is jdoe@isp.com * Joe Doe"));

  // The sender closes the query and writes again at once: the window opens, the WHOIS waits.
  SendMessage(query->hwnd, WM_CLOSE, 0, 0);
  // Empties the record, so the empty result expected below speaks for the second message alone.
  // The wait on WHOIS outlives the query window that caused it.
  Sent();
  Feed(":joe!jdoe@isp.com PRIVMSG wyst :me again");
  ASSERT_NE(FindWindowByName("joe"), nullptr);
  EXPECT_EQ(Sent(), "");
  gWhoisOnQuery = 0;
  gWhoisInActive = 0;
}

// Every sender has its own nick and host, so a limit kept per sender would not stop them; the cap
// has to count new queries as a whole. Ten of the thirty get a window, and the text of the last
// one still shows in the status window, marked with its sender.
TEST_F(IrcHandlers, AStreamOfNewSendersOpensOnlyAFewQueriesAMinute) {
  for (int i = 0; i < 30; ++i)
    Feed(":bot" + std::to_string(i) + "!b@host" + std::to_string(i) + " PRIVMSG wyst :spam " + std::to_string(i));
  EXPECT_EQ(QueryCount(), 10);
  EXPECT_THAT(StatusRows(), HasSubstr("*bot29* spam 29"));
}

TEST_F(IrcHandlers, MessageWindowTakesPrivateTextWhenSet) {
  gUseMessageWindow = 1;
  Feed(":joe!j@h PRIVMSG wyst :psst");
  ASSERT_NE(gMessageWnd, nullptr);
  EXPECT_THAT(Rows(gMessageWnd), HasSubstr("*joe* psst"));
  // The message window replaces the query: no window is opened under the sender's name.
  EXPECT_EQ(FindWindowByName("joe"), nullptr);
  gUseMessageWindow = 0;
}

TEST_F(IrcHandlers, CtcpRepliesByteForByte) {
  Sent();
  // Idle time is counted from the last input, so moving that back 42 seconds fixes the answer. The
  // pattern also takes 43, in case the clock passes a second before the reply is built.
  gLastInputTime = static_cast<long long>(GetTimeNow()) - 42;
  // FINGER stands in a literal of its own because F is a hex digit and would otherwise be read as
  // part of the escape.
  Feed(":bob!b@h3 PRIVMSG wyst :\x01" "FINGER\x01");
  EXPECT_THAT(Sent(), MatchesRegex("NOTICE bob :\x01" "FINGER Wyst User \\(joe@example.org\\) Idle 4[23] seconds\x01\n"));

  Feed(":cat!c@h4 PRIVMSG wyst :\x01TIME\x01");
  std::string now = FormatCTime(static_cast<long long>(GetTimeNow()));
  std::string sent = Sent();
  // The fixed part is 18 characters long: "NOTICE cat :" is 12, the \x01 is one, and "TIME " is
  // five. The date therefore starts at index 18.
  EXPECT_EQ(sent.substr(0, 18), "NOTICE cat :\x01TIME ");
  EXPECT_EQ(sent.substr(sent.size() - 2), "\x01\n");
  // Only the first ten characters are compared, which in the ctime layout are weekday, month and
  // day, so a second passing between the reply and the local reading does no harm.
  EXPECT_EQ(sent.substr(18, 10), now.substr(0, 10));
}

// Only VERSION keeps the reply throttle; the join on invite keeps one of its own, so a PING answered a
// moment ago silences neither.
TEST_F(IrcHandlers, EachKindOfReplyKeepsItsOwnThrottle) {
  gJoinOnInvite = 1;
  Sent();
  Feed(":alice!a@h PRIVMSG wyst :\x01PING 123\x01");
  Feed(":alice!a@h PRIVMSG wyst :\x01PING 124\x01");
  Feed(":alice!a@h PRIVMSG wyst :\x01VERSION\x01");
  Feed(":alice!a@h PRIVMSG wyst :\x01TIME\x01");
  Feed(":alice!a@h PRIVMSG wyst :\x01" "FINGER\x01");
  Feed(":alice!a@h INVITE wyst :#room");
  // One Sent covers all six lines, so the pattern checks their order as well as their text, and an
  // extra reply would break the match.
  EXPECT_THAT(Sent(), MatchesRegex("NOTICE alice :\x01PING 123\x01\n"
                                   "NOTICE alice :\x01PING 124\x01\n"
                                   "NOTICE alice :\x01VERSION Wyst [^\x01\n]+\x01\n"
                                   "NOTICE alice :\x01TIME [^\x01\n]+\x01\n"
                                   "NOTICE alice :\x01" "FINGER [^\x01\n]+\x01\n"
                                   "JOIN #room\n"));
  // A second VERSION within the 30 seconds gets no reply, the tag still shows; the others still answer.
  Feed(":alice!a@h PRIVMSG wyst :\x01VERSION\x01");
  Feed(":alice!a@h PRIVMSG wyst :\x01PING 125\x01");
  EXPECT_EQ(Sent(), "NOTICE alice :\x01PING 125\x01\n");
  std::vector<std::string> rows = WindowRows(gStatusWnd);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "[alice VERSION]"), 2);
  // Another address is answered at once; alice again once 30 seconds have passed.
  Feed(":ann!a@h2 PRIVMSG wyst :\x01VERSION\x01");
  EXPECT_EQ(Sent(), "NOTICE ann :\x01VERSION Wyst " + gVersion + "\x01\n");
  // Thirty ticks called by hand run the throttle down without waiting half a minute.
  for (int second = 0; second < 30; ++second) OnSecondTick();
  Feed(":alice!a@h PRIVMSG wyst :\x01VERSION\x01");
  EXPECT_EQ(Sent(), "NOTICE alice :\x01VERSION Wyst " + gVersion + "\x01\n");
  gJoinOnInvite = 0;
}

// An argument is echoed when it is a number of at most 23 digits: letters, 24 digits and an empty
// argument get silence, while 23 digits come back unchanged. A different sender and host for each
// line keeps one request from influencing another.
TEST_F(IrcHandlers, PingArgumentsThatAreNotEchoed) {
  Sent();
  Feed(":a!a@1 PRIVMSG wyst :\x01PING abc\x01");
  Feed(":b!b@2 PRIVMSG wyst :\x01PING " + std::string(24, '1') + "\x01");
  Feed(":c!c@3 PRIVMSG wyst :\x01PING \x01");
  EXPECT_EQ(Sent(), "");
  Feed(":d!d@4 PRIVMSG wyst :\x01PING " + std::string(23, '1') + "\x01");
  EXPECT_EQ(Sent(), "NOTICE d :\x01PING " + std::string(23, '1') + "\x01\n");
}

TEST_F(IrcHandlers, ActionsAndOtherRequests) {
  JoinChannel("#test", "@wyst joe");
  Feed(":joe!j@h PRIVMSG #test :\x01" "ACTION waves\x01");
  EXPECT_THAT(Rows(Channel("#test")->hwnd), HasSubstr("* joe waves"));
  // Though sent to a channel, this request shows in the status window, with the channel named in
  // the tag after the sender.
  Feed(":joe!j@h PRIVMSG #test :\x01" "CLIENTINFO all of it\x01");
  EXPECT_THAT(StatusRows(), HasSubstr("[joe:#test CLIENTINFO] all of it"));
  // A FINGER with words after it is another request.
  Feed(":joe!j@h PRIVMSG wyst :\x01" "FINGER me\x01");
  EXPECT_THAT(StatusRows(), HasSubstr("[joe FINGER] me"));
}

// Each row is one offer with the file name expected from it, or null for a refusal. Directories
// before the last slash or backslash are dropped, so "../../.bashrc" becomes ".bashrc", and a name
// with nothing usable left, such as ".." or "dir/", is refused. The address is a 32-bit decimal
// number: 2130706433 is 127 * 16777216 + 1, or 127.0.0.1. The refused ports lie on both sides of
// the accepted range, 19 below it and 70000 above the 16-bit limit.
TEST_F(IrcHandlers, DccSendOffersKeepOnlyABareNameAndACheckedAddress) {
  struct Case {
    const char* offer;
    const char* file;  // null: rejected
  } cases[] = {
      {"DCC SEND ../../.bashrc 2130706433 5000 100", ".bashrc"},
      {"DCC SEND ..\\..\\evil.exe 2130706433 5000 100", "evil.exe"},
      {"DCC SEND /etc/passwd 2130706433 5000", "passwd"},
      {"DCC SEND \"my file.txt\" 2130706433 5000 12", "my file.txt"},
      {"DCC SEND .. 2130706433 5000 1", nullptr},
      {"DCC SEND dir/ 2130706433 5000 1", nullptr},
      {"DCC SEND a\x02z 2130706433 5000 1", nullptr},
      {"DCC SEND file 2130706433 19 1", nullptr},
      {"DCC SEND file 2130706433 70000 1", nullptr},
      {"DCC SEND file 0 5000 1", nullptr},
      {"DCC SEND file 4026531841 5000 1", nullptr},  // a multicast address
      {"DCC SEND file 12abc 5000 1", nullptr},
      {"DCC SEND file 2130706433 0 1", nullptr},      // passive without a token
      {"DCC SEND file 2130706433 5000 1x", nullptr},
  };
  DccGetSession asking;
  // The pointer refers to a local object, so it has to be cleared before the test returns.
  gDccGetAsking = &asking;  // an offer dialog is open: new offers wait in the queue
  for (const Case& c : cases) {
    while (gDccGets) FreeDccGetSession(gDccGets, 0);
    // Remembers how much text was there, so that the check for a refusal reads only what this
    // offer added and an earlier refusal cannot satisfy it.
    std::string before = StatusRows();
    Feed(std::string(":joe!j@h PRIVMSG wyst :\x01") + c.offer + "\x01");
    if (c.file) {
      ASSERT_NE(gDccGets, nullptr) << c.offer;
      EXPECT_EQ(gDccGets->fileName, c.file) << c.offer;
      EXPECT_EQ(gDccGets->ipText, "127.0.0.1") << c.offer;
      EXPECT_EQ(gDccGets->port, 5000) << c.offer;
      EXPECT_EQ(gDccGets->state, DGET_OFFERED) << c.offer;
    } else {
      EXPECT_EQ(gDccGets, nullptr) << c.offer;
      EXPECT_THAT(StatusRows().substr(before.size()), HasSubstr("DCC Send from joe rejected (invalid parameters)"))
          << c.offer;
    }
  }
  // Offers sent to a channel are dropped without a word.
  while (gDccGets) FreeDccGetSession(gDccGets, 0);
  Feed(":joe!j@h PRIVMSG #x :\x01" "DCC SEND file 2130706433 5000 1\x01");
  EXPECT_EQ(gDccGets, nullptr);
  gDccGetAsking = nullptr;
}

// The queue asks about each offer; this answer cancels, after noting what the session held then.
std::string gAskedAbout;
// Runs while the dialog is open, when the session is still queued. The cancel is posted rather
// than sent, so the dialog handles it after this function has returned.
void CancelChatOffer(HWND dialog) {
  for (DccChatSession* s = gDccChats; s != nullptr; s = s->next)
    if (s->state == DCHAT_REQUEST_QUEUED) gAskedAbout += s->nick + "@" + s->ipText + ";";
  PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(IrcHandlers, DccChatOffersAreCheckedAndQueued) {
  gAskedAbout.clear();
  SetModalDialogObserver(CancelChatOffer);
  Feed(":joe!j@h PRIVMSG wyst :\x01" "DCC CHAT chat 2130706433 5001\x01");
  // A single entry means the dialog came up once, with the numeric address already turned into
  // dotted text.
  EXPECT_EQ(gAskedAbout, "joe@127.0.0.1;");
  EXPECT_EQ(gDccChats, nullptr);  // cancelled
  Feed(":ann!a@h PRIVMSG wyst :\x01" "DCC CHAT chat 0 5001\x01");
  EXPECT_THAT(StatusRows(), HasSubstr("DCC Chat from ann rejected (invalid parameters)"));
  // Four live sessions with one nick are the most: the fifth offer is refused.
  for (int i = 0; i < 4; ++i) {
    // The sessions are made directly, with no connection behind them. Only nick and state are set,
    // which is enough for the limit to count them.
    DccChatSession* live = NewDccChatSession();
    live->nick = "bob";
    live->state = DCHAT_CONNECTED;
  }
  // Checked before the fifth offer, so that the refusal found afterwards must come from it.
  EXPECT_THAT(StatusRows(), Not(HasSubstr("DCC Chat from bob rejected")));
  Feed(":bob!b@h PRIVMSG wyst :\x01" "DCC CHAT chat 2130706433 5001\x01");
  EXPECT_THAT(StatusRows(), HasSubstr("DCC Chat from bob rejected (max. chat sessions open)"));
  SetModalDialogObserver(nullptr);
}

TEST_F(IrcHandlers, SoundRequestsNameAFileInsideTheSoundFolder) {
  // The length is given because the text holds zero bytes; without it the string would end after
  // the fifth character. Four bytes each for "RIFF", the size, "WAVE" and "fmt " make 16.
  const std::string wave("RIFF\x24\0\0\0WAVEfmt ", 16);
  ASSERT_EQ(mkdir(HomePath("tunes").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(HomePath("private").c_str(), 0700), 0);
  WriteHomeFile("tunes/ring.wav", wave);
  WriteHomeFile("private/secret.wav", wave);
  // With exec the sleep takes the place of the shell, so the player is one process, and its ten
  // seconds keep it running until the device is checked.
  WriteHomeFile("player", "#!/bin/sh\nexec sleep 10\n");  // plays until closed
  chmod(HomePath("player").c_str(), 0700);
  const std::string player = HomePath("player");
  // The list ends with a null pointer, and its entries point into `player`, which must stay alive
  // while they are used.
  const char* players[] = {player.c_str(), nullptr};
  SetSoundPlayers(players, players);
  gWaveDir = HomePath("tunes/");
  gAcceptSounds = 1;
  gSoundWarnMissing = 1;
  gSoundIgnoreWhilePlaying = 0;

  // The file does exist in the neighbouring folder. The warning names just "secret.wav", which
  // shows that the path was stripped and the bare name looked up in the sound folder. The words
  // after the file name are shown all the same.
  Feed(":joe!j@h PRIVMSG wyst :\x01SOUND ../private/secret.wav listen\x01");
  EXPECT_THAT(StatusRows(), HasSubstr("* Sound request: can't find 'secret.wav'"));
  EXPECT_THAT(StatusRows(), HasSubstr("[joe SOUND] listen"));
  Feed(":joe!j@h PRIVMSG wyst :\x01SOUND ring.wav\x01");
  EXPECT_THAT(StatusRows(), Not(HasSubstr("'ring.wav'")));  // found and played: no warning
  // A device id other than zero means that "wystwav" is open, so the sound was really started.
  EXPECT_NE(mciGetDeviceID("wystwav"), 0u);
  SendSoundCommand("close wystwav");
  gAcceptSounds = 0;
  gSoundWarnMissing = 0;
}

TEST_F(IrcHandlers, AChannelSoundRequestShowsTheGetLineInTheStatusWindow) {
  JoinChannel("#one", "@wyst bob");
  gListenFileRequests = 1;
  Feed(":bob!b@h PRIVMSG #one :!wyst tada.wav");
  Feed(":bob!b@h PRIVMSG #one :!someone else.wav");
  // The option can go off before the checks because Feed has handled its line completely by the
  // time it returns.
  gListenFileRequests = 0;
  EXPECT_THAT(StatusRows(), HasSubstr("[bob GET] tada.wav"));
  EXPECT_THAT(StatusRows(), Not(HasSubstr("else.wav")));  // addressed to another nick
}

TEST_F(IrcHandlers, CtcpRepliesAndNotices) {
  JoinChannel("#one", "@wyst joe");
  JoinChannel("#two", "@wyst joe");
  // The argument is taken as the time the PING was sent, so a value three seconds back gives a
  // reply time of 3, or 4 if the clock moves on meanwhile.
  long long sent = static_cast<long long>(GetTimeNow()) - 3;
  Feed(":joe!j@h NOTICE wyst :\x01PING " + std::to_string(sent) + "\x01");
  // MatchesRegex has to match the whole text, hence the open pattern for other rows on both sides.
  EXPECT_THAT(StatusRows(), MatchesRegex("(.|\n)*\\[joe PING reply\\]: [34] seconds(.|\n)*"));
  // The run of spaces after VERSION does not reach the shown text.
  Feed(":joe!j@h NOTICE wyst :\x01VERSION    Some client 1.0\x01");
  EXPECT_THAT(StatusRows(), HasSubstr("[joe VERSION reply]: Some client 1.0"));

  // A user's notice shows in every channel that holds the user, not in the status window.
  ActivateWindow(gStatusWnd);
  std::string before = StatusRows();
  Feed(":joe!j@h NOTICE wyst :psst");
  EXPECT_THAT(Rows(Channel("#one")->hwnd), HasSubstr("-joe- psst"));
  EXPECT_THAT(Rows(Channel("#two")->hwnd), HasSubstr("-joe- psst"));
  EXPECT_EQ(StatusRows().find("-joe- psst"), std::string::npos);
  // A server's notice goes to the status window.
  Feed(":irc.test NOTICE wyst :*** server says");
  EXPECT_THAT(StatusRows(), HasSubstr("-irc.test- *** server says"));
  Feed(":joe!j@h NOTICE #one :to all");
  // A notice to a channel names its target in the tag, which sets it apart from the private
  // "-joe-" form above.
  EXPECT_THAT(Rows(Channel("#one")->hwnd), HasSubstr("-joe:#one- to all"));
  Feed(":oper!o@h WALLOPS :net news");
  EXPECT_THAT(StatusRows(), HasSubstr("!oper! net news"));
}

}  // namespace

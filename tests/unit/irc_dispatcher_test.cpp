// The server line dispatcher: tokens, rewritten lines without a prefix, hostile lines, the numeric road.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "irc/handlers.h"
#include "irc/irc.h"

namespace {

// Feeds raw server lines to SplitServerLine and HandleServerLine, then checks the globals they
// leave behind: the token array, the trailing index, the sender address, the text to show and the
// session's own names. Tokens copies the array up to its first null, so the tests can compare it
// as a whole. The fixture puts the session back to nick "me" on "irc.test" before each test. Its
// line buffer is a member, so it is still there when a test looks at the tokens after Handle
// returns.
std::vector<std::string> Tokens() {
  std::vector<std::string> tokens;
  for (int i = 0; i < SERVER_TOKENS_MAX && gServerTokens[i]; ++i) tokens.push_back(gServerTokens[i]);
  return tokens;
}

struct Dispatcher : ::testing::Test {
  char line[SERVER_LINE_MAX + 1];
  void SetUp() override {
    std::strcpy(gNick, "me");
    gAltNick[0] = '\0';
    gAltNickInUse = 0;
    std::strcpy(gServerName, "irc.test");
    gRegistered = 0;
  }
  void Handle(const std::string& text) {
    // HandleServerLine takes a writable char*, so the text is copied first; anything past
    // SERVER_LINE_MAX characters is cut here, before the dispatcher sees it.
    std::snprintf(line, sizeof line, "%s", text.c_str());
    HandleServerLine(line);
  }
};

TEST_F(Dispatcher, SplitsAPrivmsgWithAPrefix) {
  char text[] = ":Joe!jdoe@isp.com PRIVMSG #chan :hello there";
  SplitServerLine(text);
  EXPECT_EQ(Tokens(), (std::vector<std::string>{"Joe!jdoe@isp.com", "PRIVMSG", "#chan", "hello there"}));
  // The index counts from 0 and includes the prefix, so the fourth token is 3.
  EXPECT_EQ(gTrailingIndex, 3);
}

TEST_F(Dispatcher, TokenTable) {
  struct Case {
    const char* line;
    std::vector<std::string> tokens;
    // 0 means that the line has no trailing parameter, as in "word" and ":a  b". A colon opens one
    // only at the start of a token: "c:d" stays whole, and in ":e :f" the first colon takes the
    // rest, second colon included.
    int trailing;
  } cases[] = {
      {"PING :abc def", {"PING", "abc def"}, 1},
      {":srv 001 me :Welcome", {"srv", "001", "me", "Welcome"}, 3},
      {":a  b", {"a", "", "b"}, 0},          // two blanks give an empty token
      {":a b :", {"a", "b", ""}, 2},          // an empty trailing parameter
      {":a b c:d :e :f", {"a", "b", "c:d", "e :f"}, 3},
      {"word", {"word"}, 0},
  };
  for (const Case& c : cases) {
    char text[128];
    std::strcpy(text, c.line);
    SplitServerLine(text);
    EXPECT_EQ(Tokens(), c.tokens) << c.line;
    EXPECT_EQ(gTrailingIndex, c.trailing) << c.line;
  }
}

TEST_F(Dispatcher, SenderAddressIsCutFromTheNick) {
  Handle(":Joe!jdoe@isp.com FOO #chan :two words");
  // SplitServerLine alone leaves the whole prefix in token 0, as the tests above show; after
  // HandleServerLine only the nick remains there.
  EXPECT_STREQ(gServerTokens[0], "Joe");
  ASSERT_NE(gSenderAddress, nullptr);
  EXPECT_STREQ(gSenderAddress, "jdoe@isp.com");
  // An unknown word shows the whole line, sender first without its address.
  EXPECT_STREQ(gServerText, "Joe FOO #chan two words");
}

TEST_F(Dispatcher, ServerSenderHasNoAddress) {
  Handle(":irc.test FOO bar");
  // SetUp does not touch gSenderAddress, so after a line from a user the null must come from
  // handling this one.
  EXPECT_EQ(gSenderAddress, nullptr);
  EXPECT_STREQ(gServerText, "irc.test FOO bar");
}

TEST_F(Dispatcher, NoticeWithoutPrefixComesFromTheServerToTheUser) {
  Handle("NOTICE AUTH :*** Looking up your hostname");
  // The rewritten line gets the server's name as its sender, and the user's nick takes the place
  // of AUTH.
  EXPECT_EQ(Tokens(), (std::vector<std::string>{"irc.test", "NOTICE", "me", "*** Looking up your hostname"}));
  // With this flag set, the target is taken from gAltNick instead of gNick.
  gAltNickInUse = 1;
  std::strcpy(gAltNick, "me2");
  Handle("NOTICE AUTH :hi");
  EXPECT_STREQ(gServerTokens[2], "me2");
}

TEST_F(Dispatcher, PingWithAPrefixIsShownNotAnswered) {
  Handle(":other.server PING :token");
  EXPECT_STREQ(gServerText, "other.server PING token");
}

TEST_F(Dispatcher, OneWordAndZeroCommandLines) {
  Handle("lonely");
  EXPECT_STREQ(gServerText, "");
  // A command of 0 is treated like an unknown word and shows the whole line, unlike a large number
  // without a handler, which shows nothing.
  Handle(":srv 0 me :zero");
  EXPECT_STREQ(gServerText, "srv 0 me zero");
}

TEST_F(Dispatcher, WelcomeReachesTheNumericHandler) {
  gLocalIpByServer = 0;
  Handle(":real.server 001 meNow :Welcome to the net");
  EXPECT_EQ(gRegistered, 1);
  // The session takes its server name from the prefix and its nick from the first parameter,
  // replacing "irc.test" and "me"; only the trailing text is shown.
  EXPECT_STREQ(gServerName, "real.server");
  EXPECT_STREQ(gNick, "meNow");
  EXPECT_STREQ(gServerText, "Welcome to the net");
}

TEST_F(Dispatcher, LongFieldsFromTheServerStayInTheirFields) {
  gLocalIpByServer = 0;
  std::string name(300, 's');
  std::string nick(300, 'n');
  Handle(":" + name + " 001 " + nick + " :hi");
  // A name of 300 characters is cut to the field, with the last byte kept for the terminator.
  EXPECT_EQ(std::strlen(gServerName), static_cast<std::size_t>(IRC_FIELD_SIZE - 1));
  EXPECT_EQ(std::strlen(gNick), static_cast<std::size_t>(IRC_FIELD_SIZE - 1));
}

TEST_F(Dispatcher, HostileLinesStayInsideTheTokenArray) {
  // Two blanks in a row give an empty token, so a line of nothing but blanks asks for far more
  // tokens than the array holds.
  std::string blanks(SERVER_LINE_MAX, ' ');
  Handle(blanks);
  EXPECT_LE(gServerTokenCount, SERVER_TOKENS_MAX - 1);
  // The last slot stays null even when the array is full, because loops over the tokens may rely
  // on it as the end mark.
  EXPECT_EQ(gServerTokens[SERVER_TOKENS_MAX - 1], nullptr);

  std::string words;
  for (int i = 0; i < 600; ++i) words += "a ";
  // 600 words of two characters make 1200, which fits here with the terminator.
  char big[1300];
  std::strcpy(big, words.c_str());
  EXPECT_EQ(SplitServerLine(big), SERVER_TOKENS_MAX - 1);
  EXPECT_EQ(gServerTokens[SERVER_TOKENS_MAX - 1], nullptr);
  // The last token keeps the rest of the line.
  EXPECT_GT(std::strlen(gServerTokens[SERVER_TOKENS_MAX - 2]), 1u);

}

// Lines at the length limit keep to their fields, and none changes the session.
TEST_F(Dispatcher, LinesAtTheLimitLeaveTheSessionAsItWas) {
  // One command word as long as the line allows: unknown, so shown whole.
  const std::string word(SERVER_LINE_MAX - 3, 'x');
  // ":x " takes three characters, so with the word the line is exactly SERVER_LINE_MAX long and
  // Handle cuts nothing.
  Handle(":x " + word);
  EXPECT_EQ(gServerTokenCount, 2);
  EXPECT_EQ(gServerTokens[1], word);
  EXPECT_EQ(gServerText, "x " + word);
  // A prefix alone, all colons: no command, nothing dispatched or shown.
  Handle(":" + std::string(SERVER_LINE_MAX - 1, ':'));
  // The first colon marks the prefix; the others follow it without a blank, so they all belong to
  // that one token.
  EXPECT_EQ(gServerTokenCount, 1);
  EXPECT_EQ(std::strlen(gServerTokens[0]), static_cast<std::size_t>(SERVER_LINE_MAX - 1));
  // The line before left its whole text here, so the empty string also shows that the text is
  // cleared for a new line.
  EXPECT_STREQ(gServerText, "");
  // A numeric of twenty digits reads as its first nine, a number no handler has.
  Handle(":a!b@c 12345678901234567890 :huge numeric");
  // The sender is split from its address even when no handler takes the number.
  EXPECT_STREQ(gServerTokens[0], "a");
  EXPECT_STREQ(gSenderAddress, "b@c");
  EXPECT_STREQ(gServerText, "");
  EXPECT_EQ(gRegistered, 0);
  EXPECT_STREQ(gNick, "me");
  EXPECT_STREQ(gServerName, "irc.test");
}

TEST_F(Dispatcher, PrintServerTokensStopsAtTheEnd) {
  Handle(":a!b@c FOO x");
  gServerText[0] = '\0';
  // The line has tokens 0 to 2, so a start at 40 or at -1 finds nothing to print.
  PrintServerTokens(40);
  EXPECT_STREQ(gServerText, "");
  PrintServerTokens(-1);
  EXPECT_STREQ(gServerText, "");
  PrintServerTokens(2);
  EXPECT_STREQ(gServerText, "x");
}

TEST_F(Dispatcher, ServerTextNeverOverruns) {
  gServerText[0] = '\0';
  // 2000 characters are offered, and the buffer must end up exactly full, with its last byte left
  // for the terminator.
  for (int i = 0; i < 10; ++i) AppendServerText(std::string(200, 'z').c_str());
  EXPECT_EQ(std::strlen(gServerText), sizeof gServerText - 1);
}

TEST(IrcChannelNames, FirstCharacterOfAChannel) {
  // The result is the prefix character itself, not just 1, and 0 for a nick, an empty name or
  // null.
  EXPECT_EQ(IsChannelName("#a"), '#');
  EXPECT_EQ(IsChannelName("&a"), '&');
  EXPECT_EQ(IsChannelName("+a"), '+');
  EXPECT_EQ(IsChannelName("nick"), 0);
  EXPECT_EQ(IsChannelName(""), 0);
  EXPECT_EQ(IsChannelName(nullptr), 0);
}

}  // namespace

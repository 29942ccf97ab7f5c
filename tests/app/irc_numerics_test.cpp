// Numeric replies fed to the dispatcher of the running program: their frames and words, join failures,
// WHO and names, the replies about users, the server's features.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "core/options.h"
#include "core/print.h"
#include "irc/irc.h"
#include "irc_fixture.h"
#include "platform/window.h"

namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;

// The status rows added by feeding one line; "-" stands for a separator row.
struct Framed : IrcHandlers {
  // Clears the pending count after the base set-up, so that the empty 302 in the table below is
  // printed as an ordinary userhost reply.
  void SetUp() override {
    IrcHandlers::SetUp();
    gOwnUserhostPending = 0;
  }
  // A row between frames first, so that the separators of the line fed are its own.
  std::vector<std::string> After(const std::string& line) {
    // The spacer comes before the count is taken, so it is never among the returned rows.
    Feed(":irc.test 999 wyst :spacer");
    std::size_t before = WindowRows(gStatusWnd).size();
    Feed(line);
    std::vector<std::string> rows = WindowRows(gStatusWnd);
    // The start is capped at the present row count: if feeding the line left the window with fewer
    // rows than before, the range is empty and does not begin past the end.
    std::vector<std::string> added(rows.begin() + static_cast<long>(std::min(before, rows.size())), rows.end());
    // A separator may have any number of dashes, so a row of dashes alone is shortened to "-" for
    // comparing. An empty row also has no character other than a dash, hence the extra test that
    // keeps it as "".
    for (std::string& row : added)
      if (row.find_first_not_of('-') == std::string::npos && !row.empty()) row = "-";
    return added;
  }
};

// Whole row lists are compared, so a missing or an extra separator fails as much as wrong words.
// The 251 reply brings only the separator above it and 255 only the one below, 999 brings none,
// and the others are closed on both sides.
TEST_F(Framed, PlainRepliesAreFramedByTheirKind) {
  Feed(":irc.test 372 wyst :- end the motd's frame");
  struct Case {
    const char* line;
    std::vector<std::string> rows;
  } cases[] = {
      {":irc.test 251 wyst :There are 3 users", {"-", "There are 3 users"}},
      {":irc.test 255 wyst :I have 3 clients", {"I have 3 clients", "-"}},
      {":irc.test 421 wyst FOO :Unknown command", {"-", "FOO Unknown command", "-"}},
      {":irc.test 999 wyst some thing :odd", {"some thing odd"}},
      {":irc.test 305 wyst :You are no longer marked as being away", {"-", "You are no longer marked as being away", "-"}},
      {":irc.test 302 wyst :", {"-", "userhost: no such user", "-"}},
      {":irc.test 303 wyst :joe ann", {"-", "ison: joe ann", "-"}},
      {":irc.test 341 wyst joe #test", {"-", "joe has been invited to #test", "-"}},
      {":irc.test 474 wyst #banned :Cannot join channel (+b)", {"-", "#banned can't join channel (you're banned!)", "-"}},
      {":irc.test 475 wyst #keyed :Cannot join channel (+k)", {"-", "#keyed can't join channel (requires the correct key)", "-"}},
  };
  for (const Case& c : cases) EXPECT_EQ(After(c.line), c.rows) << c.line;
}

TEST_F(Framed, AwayIsFramedAloneButNotInsideAWhois) {
  EXPECT_EQ(After(":irc.test 301 wyst joe :out to lunch"), (std::vector<std::string>{"-", "joe is away: out to lunch", "-"}));
  // The 311 opens a whois and nothing fed here ends it, so the same 301 that had two separators
  // above now adds its own row alone.
  Feed(":irc.test 311 wyst joe j h * :Joe");
  EXPECT_EQ(After(":irc.test 301 wyst joe :out to lunch"), (std::vector<std::string>{"joe is away: out to lunch"}));
  Feed(":irc.test 319 wyst joe :#a #b");
  EXPECT_THAT(StatusRows(), HasSubstr("joe on #a #b"));
  Feed(":irc.test 314 wyst old u h * :Old Name");
  EXPECT_THAT(StatusRows(), HasSubstr("old was u@h * Old Name"));
}

TEST_F(Framed, RejoinRefusedClosesTheWindow) {
  JoinChannel("#test", "@wyst");
  // With joinState at 3 the 474 is taken as a failed rejoin: the wording changes from "can't join
  // channel" to "unable to rejoin channel", and the channel's window goes away.
  Channel("#test")->joinState = 3;
  EXPECT_EQ(After(":irc.test 474 wyst #test :Cannot join channel (+b)"),
            (std::vector<std::string>{"-", "#test unable to rejoin channel (you're banned!)", "-"}));
  EXPECT_EQ(Channel("#test"), nullptr);
}

// The 352 row joins user and host as ju@jh and leaves out the server name. It opens the frame that
// the 315 closes, so each of the two has one separator.
TEST_F(Framed, WhoRepliesAndUserModes) {
  std::vector<std::string> rows = After(":irc.test 352 wyst #test ju jh irc.test joe H@ :0 Joe Doe");
  EXPECT_EQ(rows, (std::vector<std::string>{"-", "#test joe H@ ju@jh :0 Joe Doe"}));
  rows = After(":irc.test 315 wyst #test :End of WHO list");
  EXPECT_EQ(rows, (std::vector<std::string>{"#test End of WHO list", "-"}));
  After(":irc.test 221 wyst +iw");
  EXPECT_STREQ(gUserModes, "[+iw]");
  // The change is applied letter by letter to the stored modes: from iw, +x gives iwx and -i
  // leaves wx.
  Feed(":wyst MODE wyst :+x-i");
  EXPECT_STREQ(gUserModes, "[+wx]");
}

TEST_F(Framed, MotdEndRejoinsChannelsWithTheirKeys) {
  JoinChannel("#keyed", "@wyst");
  // The key is kept with the channel's window, which is where the rejoin finds it.
  Channel("#keyed")->key = "k3y";
  // Reading what was sent also empties it, so lines from the join above don't mix with the rejoin.
  Sent();
  // A new welcome marks the channels for rejoining; the end of the next MOTD rejoins them.
  Feed(":irc.test 001 wyst :Welcome again");
  gMotdPending = 1;
  Feed(":irc.test 376 wyst :End of MOTD");
  EXPECT_THAT(Sent(), EndsWith("JOIN #keyed k3y\n"));
  EXPECT_THAT(Rows(Channel("#keyed")->hwnd), EndsWith("*** Attempting to rejoin...\n"));
}

TEST_F(Framed, ChannelListingFillsItsWindowAndFile) {
  Feed(":irc.test 321 wyst Channel :Users  Name");
  // Names run downwards from #cz (i = 0) to #co (i = 11), so a sorted list has to turn their order
  // round. The first two have 1 user, the other ten have 10.
  for (int i = 0; i < 12; ++i) {
    std::string name = "#c" + std::string(1, static_cast<char>('z' - i));
    Feed(":irc.test 322 wyst " + name + " " + std::to_string(i < 2 ? 1 : 10) + " :topic " + std::to_string(i));
  }
  // The \x1a in the topic makes this the dropped channel: it is missing from the window and the
  // file, yet counted in the caption's total, 12 + 1 = 13.
  Feed(":irc.test 322 wyst #sub 10 :hidden \x1a");
  Feed(":irc.test 323 wyst :End of LIST");
  ASSERT_NE(gChannelsListWnd, nullptr);
  WindowInfo* list = FindWindowByHandle(gChannelsListWnd);
  std::vector<std::string> rows = ListLines(list);
  ASSERT_EQ(rows.size(), 10u);
  EXPECT_EQ(rows.front(), " #co\t10\ttopic 11");  // sorted; the two with one user are not shown
  char caption[256] = "";
  GetWindowText(gChannelsListWnd, caption, sizeof caption);
  EXPECT_THAT(std::string(caption), ::testing::StartsWith("10/13 Channels on irc.test "));
  std::string file = ReadHomeFile("channels.txt");
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 13);  // the header and every channel but the dropped one
  EXPECT_THAT(file, HasSubstr("#cz 1 topic 0\n"));
  // The 323 brings the listing back to state 0.
  EXPECT_EQ(gChannelsListState, 0);
}

TEST_F(Framed, WelcomeFieldsStayInsideTheirFields) {
  // Both settings are turned on so that the host in the welcome text is taken over as the local
  // host, and as the local address when it is numeric.
  gLocalIpByServer = 1;
  gAlwaysGetHost = 1;
  // Nick and host are both longer than a field: each must be cut to IRC_FIELD_SIZE - 1 characters,
  // leaving room for the terminating null.
  Feed(":irc.test 001 " + std::string(300, 'n') + " :Welcome wyst!u@" + std::string(300, 'h') + ".example.org");
  EXPECT_EQ(std::strlen(gNick), static_cast<std::size_t>(IRC_FIELD_SIZE - 1));
  EXPECT_EQ(std::strlen(gLocalHost), static_cast<std::size_t>(IRC_FIELD_SIZE - 1));
  Feed(":irc.test 001 wyst :Welcome wyst!u@10.1.2.3");
  EXPECT_STREQ(gLocalIpText, "10.1.2.3");
  // The number holds the first part of the address in its highest byte: 10, 1, 2, 3 become 0a 01
  // 02 03.
  EXPECT_EQ(gLocalIp, 0x0a010203u);
}

}  // namespace

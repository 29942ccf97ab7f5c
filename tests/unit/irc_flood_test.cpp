// Flood control's queue: one line per host in each round, the per-host limit, the trim, own lines kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/linelist.h"
#include "core/util.h"
#include "irc/handlers.h"
#include "irc/irc.h"

namespace {

// Poses as the handling of server lines and checks how the replies they cause are queued, refused
// or held. From points gServerTokens[0] and gSenderAddress at the two static buffers and calls
// QueueFloodLine, and Queue reads the result in sending order. A remote line is stored with
// "nick@host " in front, an own line (kind 0) as it stands. The later tests work on the byte count
// and the average through CountSentLine and CheckFloodOnSend.
char sNick[32];
// Static, because the globals keep pointing here after From returns; TearDown sets those pointers
// back to null.
char sAddress[64];

struct FloodQueue : ::testing::Test {
  void SetUp() override {
    // Queue, counts and hold must start empty, since they are globals shared by the tests.
    ResetFloodControl();
    gFloodOn = 1;
    gFloodTrigger = 300;
    gFloodQueueLines = 10;
    gFloodUserLines = 4;
    gFloodIgnoreSeconds = 0;
    gInServerLine = 1;
  }
  void TearDown() override {
    ResetFloodControl();
    gInServerLine = 0;
    gSenderAddress = nullptr;
    gServerTokens[0] = nullptr;
    gFloodOn = 0;
  }
  // Queues a remote-caused line as if the server line being handled came from nick!user@host.
  void From(const char* nick, const char* host, const std::string& line, int kind = 1) {
    std::snprintf(sNick, sizeof sNick, "%s", nick);
    std::snprintf(sAddress, sizeof sAddress, "u@%s", host);
    gServerTokens[0] = sNick;
    gSenderAddress = sAddress;
    QueueFloodLine(line.c_str(), kind);
  }
  std::vector<std::string> Queue() {
    std::vector<std::string> texts;
    for (ListNode* node = gFloodQueue; node; node = node->next) texts.push_back(node->text);
    return texts;
  }
};

TEST_F(FloodQueue, NodesCarryTheirCause) {
  From("A", "a.net", "NOTICE A :x\n");
  // Without a sender address the cause is an empty nick and host, even though token 0 still says
  // "A".
  gSenderAddress = nullptr;
  QueueFloodLine("NOTICE B :y\n", 1);
  EXPECT_EQ(Queue(), (std::vector<std::string>{"A@a.net NOTICE A :x\n", "@ NOTICE B :y\n"}));
}

TEST_F(FloodQueue, NewHostGoesBeforeTheFirstRepeat) {
  From("A", "a.net", "NOTICE A :1\n");
  From("A", "a.net", "NOTICE A :2\n");
  From("B", "b.net", "NOTICE B :1\n");
  EXPECT_EQ(Queue(), (std::vector<std::string>{"A@a.net NOTICE A :1\n", "B@b.net NOTICE B :1\n",
                                              "A@a.net NOTICE A :2\n"}));
  // Both hosts now have two lines, so this one ends the second round; C, new again, then goes in
  // front of that round.
  From("B", "b.net", "NOTICE B :2\n");
  EXPECT_EQ(Queue().back(), "B@b.net NOTICE B :2\n");
  From("C", "c.net", "NOTICE C :1\n");
  EXPECT_EQ(Queue(), (std::vector<std::string>{"A@a.net NOTICE A :1\n", "B@b.net NOTICE B :1\n",
                                              "C@c.net NOTICE C :1\n", "A@a.net NOTICE A :2\n",
                                              "B@b.net NOTICE B :2\n"}));
}

TEST_F(FloodQueue, HostsCompareWithoutCase) {
  From("A", "a.net", "NOTICE A :1\n");
  From("A", "A.NET", "NOTICE A :2\n");
  From("B", "b.net", "NOTICE B :1\n");
  // If A.NET counted as a new host, its line would stand here and B would come third.
  EXPECT_EQ(Queue()[1], "B@b.net NOTICE B :1\n");
}

TEST_F(FloodQueue, FifthLineOfAHostIsRefused) {
  for (int i = 0; i < 5; ++i) From("A", "a.net", "PRIVMSG A :" + std::to_string(i) + "\n");
  // Four lines fill the host's share and the fifth is dropped; with gFloodIgnoreSeconds at 0
  // nobody is ignored for it.
  EXPECT_EQ(ListCount(gFloodQueue), 4);

  gFloodIgnoreSeconds = 60;
  From("A", "a.net", "PRIVMSG A :again\n");
  EXPECT_EQ(ListCount(gFloodQueue), 4);
  ASSERT_NE(gIgnoreList, nullptr);
  EXPECT_STREQ(gIgnoreList->text, "*!*@a.net,private,channel,notice,ctcp,invite");
  ASSERT_NE(gTimedIgnores, nullptr);
  EXPECT_EQ(gTimedIgnores->value, 60);
  // Ends the timed ignore at once, because TearDown does not clear the ignore lists.
  TickTimedIgnores(1);
}

TEST_F(FloodQueue, OtherCommandsAreHeldAsOwnLines) {
  for (int i = 0; i < 6; ++i) From("A", "a.net", "MODE #c +o A\n");
  // The limit of four lines per host does not count here: a MODE line is stored without a cause,
  // although it was queued with kind 1.
  EXPECT_EQ(ListCount(gFloodQueue), 6);
  for (ListNode* node = gFloodQueue; node; node = node->next) {
    EXPECT_EQ(node->value, 0);
    EXPECT_STREQ(node->text, "MODE #c +o A\n");
  }
}

TEST_F(FloodQueue, FullQueueLosesNewestRemoteLinesNeverOwnOnes) {
  gFloodQueueLines = 3;
  // High enough that only the length of the queue decides what is dropped.
  gFloodUserLines = 100;
  From("A", "a.net", "PRIVMSG A :own\n", 0);
  From("A", "a.net", "PRIVMSG A :r1\n");
  From("A", "a.net", "PRIVMSG A :own2\n", 0);
  From("A", "a.net", "PRIVMSG A :r2\n");
  From("A", "a.net", "PRIVMSG A :own3\n", 0);
  std::vector<std::string> queue = Queue();
  // Five lines came for three places, so both remote lines gave way and the own ones kept their
  // order.
  ASSERT_EQ(queue.size(), 3u);
  EXPECT_EQ(queue[0], "PRIVMSG A :own\n");
  EXPECT_EQ(queue[1], "PRIVMSG A :own2\n");
  EXPECT_EQ(queue[2], "PRIVMSG A :own3\n");
}

TEST_F(FloodQueue, OwnLinesAreNeverHeld) {
  gFloodBytes = 290;
  gFloodAverage = 290;
  // The line has 36 bytes, so 290 + 36 = 326 would pass the trigger of 300, yet it goes out and
  // starts no hold.
  EXPECT_EQ(CheckFloodOnSend("PRIVMSG #c :a long own line of text\n", 0), 0);
  EXPECT_EQ(gFloodHold, 0);
}

TEST_F(FloodQueue, ByteAndAverageRules) {
  // Own traffic raises the counts, so a remote line right after a burst starts a hold.
  for (int i = 0; i < 10; ++i) CountSentLine(40);
  // Ten lines of 40 make 400, but the count stops at the trigger.
  EXPECT_EQ(gFloodBytes, 300);
  EXPECT_EQ(CheckFloodOnSend("NOTICE A :\x01VERSION x\x01\n", 1), 1);
  EXPECT_EQ(gFloodHold, 1);
  EXPECT_EQ(ListCount(gFloodQueue), 1);
  // While held every remote line waits.
  EXPECT_EQ(CheckFloodOnSend("NOTICE B :y\n", 1), 1);
  EXPECT_EQ(ListCount(gFloodQueue), 2);

  // This must also end the hold, or the next line would wait for that reason alone.
  ResetFloodControl();
  gFloodAverage = 580;
  EXPECT_EQ(CheckFloodOnSend("NOTICE A :z\n", 1), 0);  // (580 + 12) / 2 stays under 300
  gFloodAverage = 600;
  // (600 + 12) / 2 = 306 is over 300, so the line is held.
  EXPECT_EQ(CheckFloodOnSend("NOTICE A :z\n", 1), 1);
  // 450 is (600 + 300) / 2, the old average and the trigger.
  EXPECT_EQ(gFloodAverage, 450);

  // After the round trip the byte count starts again at 0.
  ResetFloodControl();
  CountSentLine(10);
  // With the earlier 10 bytes the next line would bring the count to 300; from 0 it stays at 290.
  gFloodBytes = 0;
  EXPECT_EQ(CheckFloodOnSend(std::string(290, 'x').c_str(), 1), 0);
}

TEST_F(FloodQueue, AccountingCapsTheBytes) {
  CountSentLine(100);
  // The first line sets the average itself instead of being halved with 0; the next gives (100 +
  // 50) / 2 = 75.
  EXPECT_EQ(gFloodAverage, 100);
  CountSentLine(50);
  EXPECT_EQ(gFloodAverage, 75);
  CountSentLine(1000);
  EXPECT_EQ(gFloodBytes, gFloodTrigger);
}

}  // namespace

// The notify list's records: sorted insertion, the ring of prev links, replacing and removing entries.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "irc/irc.h"

namespace {

std::vector<std::string> Nicks() {
  std::vector<std::string> nicks;
  for (NotifyEntry* e = gNotifyList; e; e = e->next) nicks.emplace_back(e->nick);
  return nicks;
}

struct NotifyRecords : ::testing::Test {
  void TearDown() override { FreeNotifyList(); }
  // Every entry's prev is the one before it, and the head's prev is the tail.
  static void ExpectLinked() {
    if (!gNotifyList) return;
    NotifyEntry* tail = gNotifyList;
    while (tail->next) {
      EXPECT_EQ(tail->next->prev, tail);
      tail = tail->next;
    }
    EXPECT_EQ(gNotifyList->prev, tail);
  }
};

TEST_F(NotifyRecords, SortedReplacedAndRemoved) {
  for (const char* nick : {"carol", "Alice", "+bob", "dave", "ALICE"}) AddNotifyEntry(nick, nullptr, nullptr);
  EXPECT_EQ(Nicks(), (std::vector<std::string>{"ALICE", "bob", "carol", "dave"}));
  ExpectLinked();
  EXPECT_EQ(FindNotifyEntry("+BOB")->whois, 1);
  EXPECT_EQ(RemoveNotifyEntry("alice"), 1);
  EXPECT_EQ(RemoveNotifyEntry("dave"), 1);
  EXPECT_EQ(RemoveNotifyEntry("nobody"), 0);
  EXPECT_EQ(Nicks(), (std::vector<std::string>{"bob", "carol"}));
  ExpectLinked();
  EXPECT_EQ(AddNotifyEntry("+", nullptr, nullptr), 1);  // an empty nick adds nothing
  std::string longNick(80, 'n'), longNote(120, 'o');
  AddNotifyEntry(longNick.c_str(), longNote.c_str(), nullptr);
  NotifyEntry* cut = FindNotifyEntry(std::string(70, 'n').c_str());
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(std::string(cut->note), std::string(90, 'o'));
  ExpectLinked();
}

TEST_F(NotifyRecords, PresenceNeedsTheListOnAndTheFirstAnswer) {
  AddNotifyEntry("alice", nullptr, nullptr);
  gNotifyOn = 0;
  EXPECT_EQ(UpdateNotifyPresence("alice", 1), 0);
  gNotifyOn = 1;
  gNotifyFirstCheck = 1;
  EXPECT_EQ(UpdateNotifyPresence("alice", 1), 0);
  gNotifyFirstCheck = 0;
  // A change is reported through the NOTIFY and UNOTIFY events, which mark the entry reported (5).
  EXPECT_EQ(UpdateNotifyPresence("alice", 1), 1);
  EXPECT_EQ(FindNotifyEntry("alice")->onIrc, 1);
  EXPECT_EQ(FindNotifyEntry("alice")->state, 5);
  EXPECT_EQ(UpdateNotifyPresence("alice", 1), 1);
  EXPECT_EQ(FindNotifyEntry("alice")->state, 0);  // already known: no change to report
  EXPECT_EQ(UpdateNotifyPresence("alice", 0), 1);
  EXPECT_EQ(FindNotifyEntry("alice")->onIrc, 0);
  EXPECT_EQ(FindNotifyEntry("alice")->state, 5);
  EXPECT_EQ(UpdateNotifyPresence(std::string(71, 'x').c_str(), 1), 0);
  gNotifyOn = 0;
}

}  // namespace

// Ignore list, reply throttle, auto-op and protect lists: matching, merging words, timed ignores, masks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/linelist.h"
#include "core/options.h"
#include "irc/irc.h"

namespace {

// Checks the lists whose entries are a mask followed by words after commas: switch words for
// ignores, channels for auto-op and protect. The tests either place entries with Set or let the
// Update functions build them, then ask the Find functions or compare the whole list through
// Texts. The lists and their on flags are globals, so the fixture empties them before and after
// each test. Timed ignores sit in a second list, and each TickTimedIgnores call counts them down.
std::vector<std::string> Texts(ListNode* list) {
  std::vector<std::string> texts;
  for (ListNode* node = list; node; node = node->next) texts.emplace_back(node->text);
  return texts;
}

struct Lists : ::testing::Test {
  void SetUp() override { Clear(); }
  void TearDown() override { Clear(); }
  static void Clear() {
    for (ListNode** list : {&gIgnoreList, &gTimedIgnores, &gReplyThrottle, &gAutoOpList, &gProtectList}) {
      // Freeing alone would leave the global pointing at dead nodes, and the next ListAdd would
      // work on them, so the pointer is reset too.
      ListFree(*list);
      *list = nullptr;
    }
    // The Update functions switch these on when they add an entry.
    gIgnoreOn = 0;
    gAutoOpOn = 0;
    gProtectOn = 0;
  }
  static void Set(ListNode** list, std::vector<const char*> texts) {
    // Appending keeps the written order, which matters where the first matching mask decides.
    for (const char* text : texts) *list = ListAdd(*list, text, LIST_APPEND, 0);
  }
};

TEST(NormalizeMask, CompletesEveryForm) {
  // A lone word is a nick unless it has a dot, which makes it a host. Parts that are missing or
  // empty become "*".
  struct Case {
    const char* typed;
    const char* mask;
  } cases[] = {
      {"bob", "bob!*@*"},         {"isp.com", "*!*@isp.com"},   {"joe@h", "*!joe@h"},
      {"bob!joe", "bob!joe@*"},   {"bob!joe@h", "bob!joe@h"},   {"!joe@h", "*!joe@h"},
      {"bob!@", "bob!*@*"},       {"@h.net", "*!*@h.net"},      {"bob!", "bob!*@*"},
  };
  for (const Case& c : cases) {
    char text[64];
    std::snprintf(text, sizeof text, "%s", c.typed);
    NormalizeMask(text, sizeof text);
    EXPECT_STREQ(text, c.mask) << c.typed;
  }
  char small[8] = "isp.com";
  NormalizeMask(small, sizeof small);
  // The full mask "*!*@isp.com" has 11 characters; a buffer of 8 keeps the first 7.
  EXPECT_STREQ(small, "*!*@isp");
}

TEST_F(Lists, ExcludeEntriesExemptTheKindsTheyDoNotName) {
  Set(&gIgnoreList, {"*!*@addr1,exclude", "*!*@addr*"});
  // The second entry covers this address too, but the exclude entry names no kind and so exempts
  // it from all of them.
  EXPECT_EQ(FindIgnore("nick!u@addr1", "private"), nullptr);
  EXPECT_NE(FindIgnore("nick!u@addr2", "private"), nullptr);
  // Asking for the kind "exclude" returns the exempting entry itself.
  EXPECT_STREQ(FindIgnore("nick!u@addr1", "exclude")->text, "*!*@addr1,exclude");

  ListFree(gIgnoreList);
  gIgnoreList = nullptr;
  Set(&gIgnoreList, {"*!*@addr1,exclude,private", "*!*@addr*"});
  // Naming "private" takes that kind out of the exemption, so the wider entry applies again;
  // "notice" stays exempt.
  EXPECT_NE(FindIgnore("nick!u@addr1", "private"), nullptr);
  EXPECT_EQ(FindIgnore("nick!u@addr1", "notice"), nullptr);
}

TEST_F(Lists, SwitchWordsChooseTheKinds) {
  Set(&gIgnoreList, {"bad!*@*,private,ctcp", "worse!*@*", "all!*@*,ALL"});
  struct Case {
    // A null kind accepts an entry whatever its words are. An entry without words, or with ALL,
    // covers each kind asked for here.
    const char* address;
    const char* kind;
    bool ignored;
  } cases[] = {
      {"bad!u@h", "private", true}, {"bad!u@h", "ctcp", true},   {"bad!u@h", "notice", false},
      {"bad!u@h", nullptr, true},   {"worse!u@h", "notice", true}, {"worse!u@h", "invite", true},
      {"all!u@h", "channel", true}, {"good!u@h", "private", false}, {"", "private", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(FindIgnore(c.address, c.kind) != nullptr, c.ignored) << c.address << " " << (c.kind ? c.kind : "-");
  // Without a kind, an address with wildcards must equal a mask.
  EXPECT_NE(FindIgnore("BAD!*@*", nullptr), nullptr);
  // As a plain wildcard match "bad!*@*" would cover this address, but it is not the same mask.
  EXPECT_EQ(FindIgnore("bad!*@h*", nullptr), nullptr);
}

TEST_F(Lists, AddingAndRemovingSwitchWords) {
  // The first argument chooses the action: 1 adds, 2 removes, 0 toggles. "bad" is completed to
  // "bad!*@*" before it is compared or stored.
  UpdateIgnoreList(1, "bad", "private,ctcp", 0, 0);
  EXPECT_EQ(gIgnoreOn, 1);
  EXPECT_EQ(Texts(gIgnoreList), (std::vector<std::string>{"bad!*@*,private,ctcp"}));
  UpdateIgnoreList(1, "bad", "ctcp,notice", 0, 0);
  EXPECT_EQ(Texts(gIgnoreList), (std::vector<std::string>{"bad!*@*,private,ctcp,notice"}));
  UpdateIgnoreList(2, "bad!*@*", "ctcp,notice", 0, 0);
  EXPECT_EQ(Texts(gIgnoreList), (std::vector<std::string>{"bad!*@*,private"}));
  UpdateIgnoreList(2, "bad", "private", 0, 0);
  // Taking away the last word removes the entry; a bare mask left behind would ignore every kind.
  EXPECT_TRUE(Texts(gIgnoreList).empty());
  // Toggling adds what is missing and removes what is there; words are compared whole.
  UpdateIgnoreList(0, "*!*@h.net", nullptr, 0, 0);
  EXPECT_EQ(Texts(gIgnoreList), (std::vector<std::string>{"*!*@h.net"}));
  // The short form is completed first, so it finds the entry added as "*!*@h.net".
  UpdateIgnoreList(0, "h.net", nullptr, 0, 0);
  EXPECT_TRUE(Texts(gIgnoreList).empty());
  // Without an old entry the words are put after the mask, and a leading comma is not doubled.
  EXPECT_EQ(MergeIgnoreSwitches(nullptr, "m!*@*", ",private", 1), "m!*@*,private");
  EXPECT_EQ(UpdateIgnoreList(1, "", "private", 0, 0), 0);
}

TEST_F(Lists, TimedIgnoresEndAndRestart) {
  UpdateIgnoreList(1, "*!*@a.net", "private", 3, 0);
  UpdateIgnoreList(1, "*!*@b.net", nullptr, 5, 0);
  // Leaves a.net with 2 seconds and b.net with 4; adding a.net again then sets it back to 3
  // instead of making a third entry.
  TickTimedIgnores(0);
  UpdateIgnoreList(1, "*!*@A.NET", "ctcp", 3, 0);  // the same mask restarts its count
  EXPECT_EQ(ListCount(gTimedIgnores), 2);
  TickTimedIgnores(0);
  TickTimedIgnores(0);
  EXPECT_NE(FindIgnore("x!y@a.net", "ctcp"), nullptr);
  // a.net went 3, 2, 1 and now reaches 0, while b.net still has 1 left for the next tick.
  TickTimedIgnores(0);
  EXPECT_EQ(Texts(gIgnoreList), (std::vector<std::string>{"*!*@b.net"}));
  TickTimedIgnores(0);
  EXPECT_TRUE(Texts(gIgnoreList).empty());
  EXPECT_EQ(gTimedIgnores, nullptr);
  UpdateIgnoreList(1, "*!*@c.net", nullptr, 100, 0);
  // The argument 1 ends the timed ignores at once, whatever time is left, here 100 seconds.
  TickTimedIgnores(1);
  EXPECT_EQ(gIgnoreList, nullptr);
}

TEST_F(Lists, ReplyThrottleAllowsOneReplyIn30Seconds) {
  // 0 lets the reply go and remembers the address; 1 means it was answered too recently. The user
  // part counts, so another user on the same host gets a reply.
  EXPECT_EQ(CheckReplyThrottle("u@h.net", 30), 0);
  EXPECT_EQ(CheckReplyThrottle("U@H.NET", 30), 1);
  EXPECT_EQ(CheckReplyThrottle("other@h.net", 30), 0);
  EXPECT_EQ(CheckReplyThrottle("", 30), 0);
  EXPECT_EQ(CheckReplyThrottle(nullptr, 30), 0);
  EXPECT_EQ(gReplyThrottle->value, 30);
}

TEST_F(Lists, AutoOpChannelsAreWholeNames) {
  Set(&gAutoOpList, {"*!*@a.net,#a,#b", "*!*@*.net"});
  EXPECT_STREQ(FindAutoOpOnChannel("x!y@a.net", "#A")->text, "*!*@a.net,#a,#b");
  EXPECT_EQ(FindAutoOpOnChannel("x!y@a.net", "#c"), nullptr);  // the later entry is not tried
  // Without a channel only the mask has to match.
  EXPECT_NE(FindAutoOpOnChannel("x!y@a.net", nullptr), nullptr);
  EXPECT_STREQ(FindAutoOpOnChannel("x!y@b.net", "#c")->text, "*!*@*.net");

  UpdateAutoOpList(2, "*!*@a.net", "#a", 0);
  // The changed entry moves to the end of the list, which also changes which mask is tried first.
  EXPECT_EQ(Texts(gAutoOpList), (std::vector<std::string>{"*!*@*.net", "*!*@a.net,#b"}));
  UpdateAutoOpList(1, "*!*@a.net", "#ab", 0);
  EXPECT_EQ(Texts(gAutoOpList).back(), "*!*@a.net,#b,#ab");
  UpdateAutoOpList(2, "a.net", "#b,#ab", 0);
  // With its last channel gone the entry goes too, since a bare mask stands for every channel.
  EXPECT_EQ(Texts(gAutoOpList), (std::vector<std::string>{"*!*@*.net"}));
  // Channels added to an entry for every channel restrict it.
  UpdateAutoOpList(1, "*!*@*.net", "#x", 0);
  EXPECT_EQ(Texts(gAutoOpList), (std::vector<std::string>{"*!*@*.net,#x"}));
  UpdateAutoOpList(1, "bob", nullptr, 0);
  EXPECT_EQ(Texts(gAutoOpList).back(), "bob!*@*");
  EXPECT_EQ(gAutoOpOn, 1);
}

TEST_F(Lists, ProtectComparesWholeNicks) {
  UpdateProtectList(1, "bob", "#a", 0);
  EXPECT_EQ(gProtectOn, 1);
  EXPECT_NE(FindProtect("BOB"), nullptr);
  EXPECT_EQ(FindProtect("bob2"), nullptr);
  // The argument is a nick to look up, not a pattern.
  EXPECT_EQ(FindProtect("b*"), nullptr);
  EXPECT_EQ(FindProtectOnChannel("bob", "#b"), nullptr);
  // Toggling without channels removes the entry although it was added for "#a".
  UpdateProtectList(0, "bob", nullptr, 0);
  EXPECT_EQ(gProtectList, nullptr);
}

}  // namespace

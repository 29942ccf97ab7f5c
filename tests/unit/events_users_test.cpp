// The users list: matching nicks, addresses and masks to entries, levels, the level algebra and the
// changes of adding and removing entries.
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "commands/users.h"
#include "core/linelist.h"
#include "core/options.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks how user-list lines resolve to levels, how masks meet each other, and how merging, adding
// and removing rewrite the lines. The fixture puts its own ScriptFile behind gRemoteFiles, so
// calls that name no file work on the list that Lines fills and Texts reads back. TearDown frees
// the list and clears the pointer, because the ScriptFile dies with the fixture. MergeTable needs
// no list, as MergeLevels works on strings alone.
struct UsersList : ::testing::Test {
  ScriptFile users;
  void SetUp() override {
    users.type = RFT_USERS;
    gRemoteFiles = &users;
  }
  void TearDown() override {
    ListFree(users.lines);
    gRemoteFiles = nullptr;
    // One test raises this to 4, and the level 1 expected for unknown nicks rests on it being 1
    // again.
    gDefaultLevel = 1;
  }
  void Lines(const std::vector<std::string>& lines) {
    // The returned head is stored back, since the first append turns an empty list into one that
    // has a head.
    for (const std::string& line : lines) users.lines = ListAdd(users.lines, line.c_str(), LIST_APPEND, 0);
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (ListNode* line = users.lines; line != nullptr; line = line->next) texts.emplace_back(line->text);
    return texts;
  }
};

TEST_F(UsersList, LevelsOfNicksAndAddresses) {
  Lines({"; a comment", "rem another", "5,op:alice", "=5:exact", "10:carol!*@*.example.org", "3:bob", "7:bob!*@*",
         "== :blank", "0:zero", "2 :spaced"});
  struct Case {
    const char* nick;
    const char* address;
    int level;
    const char* text;
    const char* mask;
  };
  // The text is the level part as written and the mask is what follows the colon. The level can
  // differ from the text: "0:zero" gives text "0" but level 1, and "5,op" gives level 5. With no
  // match the mask stays empty and the text is the default, "1".
  const Case cases[] = {
      {"alice", nullptr, 5, "5,op", "alice"},
      {"ALICE", "a@b", 5, "5,op", "alice"},
      {"exact", nullptr, 5, "=5", "exact"},
      {"carol", "c@h.example.org", 10, "10", "carol!*@*.example.org"},
      {"carol", "c@elsewhere", 1, "1", ""},
      {"bob", "b@h", 3, "3", "bob"},  // the first matching entry wins
      {"blank", nullptr, 1, "1", "blank"},
      {"zero", nullptr, 1, "0", "zero"},
      {"spaced", nullptr, 2, "2 ", "spaced"},
      {"nobody", nullptr, 1, "1", ""},
  };
  for (const Case& c : cases) {
    // New strings for each case, so a value left by the previous one cannot pass the checks.
    std::string text, mask;
    EXPECT_EQ(GetUserLevel(c.nick, c.address, &text, &mask), c.level) << c.nick;
    EXPECT_EQ(text, c.text) << c.nick;
    EXPECT_EQ(mask, c.mask) << c.nick;
  }
  gDefaultLevel = 4;
  // The default level answers for an unmatched nick, and both outputs may be null.
  EXPECT_EQ(GetUserLevel("nobody", nullptr, nullptr, nullptr), 4);
}

TEST_F(UsersList, MasksAgainstMasks) {
  struct Case {
    const char* a;
    const char* b;
    int result;
  };
  // A part missing on one side is not filled in: "nick" fails against "nick!*@*", and
  // "nick!user@h" against "nick!user".
  const Case cases[] = {
      {"nick!*@host.net", "*!*@*.net", 1},
      {"nick!*@1.2.3.4", "*!*@*.net", 0},  // an IP-style host never meets a name
      {"nick!*@1.2.3.4", "*!*@1.2.*", 1},
      {"nick!*@*", "*!*@*", 0},            // a host of "*" alone never matches
      {"nick", "ni*", 1},
      {"nick", "nick!*@*", 0},
      {"nick!user", "nick!user", 1},
      {"nick!user@h", "nick!user", 0},
      {"", "a", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(MatchMaskToMask(c.a, c.b), c.result) << c.a << " " << c.b;
  // The letters decide: "host10.net" is a name (0) in spite of its digits, "10.0.*" is IP-style
  // (1), and a host of wildcards and dots alone is its own kind (2).
  EXPECT_EQ(ClassifyMaskHost("*.*"), 2);
  EXPECT_EQ(ClassifyMaskHost("10.0.*"), 1);
  EXPECT_EQ(ClassifyMaskHost("host10.net"), 0);
}

TEST_F(UsersList, LinesMatchByNameMaskAndLevelName) {
  struct Case {
    const char* line;
    const char* nick;
    const char* address;
    const char* level;
    int result;
  };
  // A level given as fourth argument must be among the line's levels, compared without case or the
  // "=" mark. A line without a colon, or with nothing after it, matches no one.
  const Case cases[] = {
      {"5:nick", "NICK", nullptr, nullptr, 1},
      {"5:*!*@host", "nick", "u@host", nullptr, 1},
      {"5:*!*@host", "nick", "u@other", nullptr, 0},
      {"5,=op:nick", "nick", nullptr, "OP", 1},
      {"5,=op:nick", "nick", nullptr, "voice", 0},
      {"5:nick!*@*.net", "*", "*@*.net", "5", 1},  // the $ulist form: a wildcard text against a mask
      {"5:nick!u@h", "n*", "*@*", "5", 1},
      {"; 5:nick", "nick", nullptr, nullptr, 0},
      {"5 nick", "nick", nullptr, nullptr, 0},
      {"5:", "nick", nullptr, nullptr, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchUserLine(c.line, c.nick, c.address, c.level, nullptr), c.result) << c.line << " " << c.nick;
  }
}

TEST(UsersLevels, MergeTable) {
  struct Case {
    const char* existing;
    const char* added;
    int mode;
    int result;
    const char* output;
  };
  // The first level leads and the others carry "=". Adding "10" to "5" puts 10 in front and turns
  // the old leader into "=5", while adding "=op" leaves 5 in the lead. ML_ADD returns 0 when the
  // level is already there. For ML_BELOW and ML_ABOVE one fitting level is enough: "3,9" is above
  // 5 because of the 9.
  const Case cases[] = {
      {nullptr, "10", ML_ADD, 1, "10"},
      {nullptr, "10,20,op", ML_ADD, 1, "10,=20,=op"},
      {"5", "10", ML_ADD, 1, "10,=5"},
      {"5", "5", ML_ADD, 0, "5"},
      {"=5", "10", ML_ADD, 1, "10,=5"},
      {"5,=op", "op", ML_ADD, 0, "5,=op"},
      {"5,=op,=OP", "7", ML_ADD, 1, "7,=5,=op"},
      {"5", "=op", ML_ADD, 1, "5,=op"},
      {"5,=op", "5", ML_REMOVE, 1, "=op"},
      {"5,=op", "9", ML_REMOVE, 0, "5,=op"},
      {"5", "5", ML_REMOVE, 1, ""},
      {"", "5", ML_REMOVE, 1, ""},
      {"5,=op", "OP", ML_HAS, 1, ""},
      {"5,=op", "6", ML_HAS, 0, ""},
      {"op,7", "5", ML_BELOW, 1, ""},  // a named level counts as 0
      {"7,9", "5", ML_BELOW, 0, ""},
      {"3,9", "5", ML_ABOVE, 1, ""},
  };
  for (const Case& c : cases) {
    std::string output;
    EXPECT_EQ(MergeLevels(c.existing, c.added, output, c.mode), c.result) << (c.existing ? c.existing : "-") << " " << c.added;
    // The output is compared for the merging modes when they report a change; the query modes are
    // judged by their result.
    if (c.mode <= ML_REMOVE && c.result != 0) {
      EXPECT_EQ(output, c.output) << c.added;
    }
  }
  std::string many;
  for (int i = 1; i <= 60; ++i) many += std::to_string(i) + ",";
  std::string output;
  MergeLevels(nullptr, many.c_str(), output, ML_ADD);
  // A list of n items holds n - 1 commas, so this shows the 60 levels cut to kLevelItemsMax.
  EXPECT_EQ(std::count(output.begin(), output.end(), ','), kLevelItemsMax - 1);
}

TEST_F(UsersList, AddingAndRemovingEntries) {
  Lines({"5:nick", "3:other"});
  EXPECT_EQ(AddUserEntry("nick", "10", 1, nullptr, "nick", 0), 1);  // replaced: moves to the end
  EXPECT_EQ(Texts(), (std::vector<std::string>{"3:other", "10:nick"}));
  EXPECT_EQ(AddUserEntry("nick", "5", 0, nullptr, "nick", 0), 1);  // merged
  EXPECT_EQ(Texts(), (std::vector<std::string>{"3:other", "5,=10:nick"}));
  EXPECT_EQ(AddUserEntry("nick", "5,10", 0, nullptr, "nick", 0), 0);  // nothing changed
  // Cleared so that the 1 checked below can come from RemoveUserEntry alone.
  users.modified = 0;
  RemoveUserEntry("nick", "5", nullptr, 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"3:other", "=10:nick"}));
  EXPECT_EQ(users.modified, 1);
  Lines({"1:nick!*@a", "2:nick!*@b", "4:nicky"});
  // With no levels given the whole entry goes: "nick!" takes "=10:nick" and both "nick!" masks,
  // but not "nicky".
  RemoveUserEntry("nick!", "", nullptr, 0);
  EXPECT_EQ(Texts(), (std::vector<std::string>{"3:other", "4:nicky"}));
}

TEST_F(UsersList, ALineThatWouldPassItsLimitIsRefusedWhole) {
  std::string mask(600, 'm');
  // The stored line has 13 characters of levels, a colon and 600 of mask, 614 in all.
  EXPECT_EQ(AddUserEntry(mask.c_str(), "1,2,3,4,5", 1, nullptr, mask.c_str(), 0), 1);
  std::string levels;
  for (int i = 10; i < 40; ++i) levels += std::to_string(i) + ",";
  // A refusal returns 0 just as an unchanged entry does, so the text is compared below to show
  // that nothing was cut.
  EXPECT_EQ(AddUserEntry(mask.c_str(), levels.c_str(), 0, nullptr, mask.c_str(), 0), 0);
  ASSERT_EQ(Texts().size(), 1u);
  EXPECT_EQ(Texts()[0], "1,=2,=3,=4,=5:" + mask);  // unchanged, its mask whole
}

}  // namespace

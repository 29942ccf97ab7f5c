// The users-list commands typed in the status window: what they change and the lines they print.
#include "support/app_fixture.h"

#include "commands/commands.h"
#include "commands/remote.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/window.h"
#include "script/script.h"

#include <string>
#include <vector>

namespace {

// Types the users-list commands into the status window and checks both the rows printed and the
// lines left in the users record. SetUp loads a small users file and notes the current row count;
// Type runs a command and returns the rows added since the last call, so separate commands do not
// see each other's output. The list carries over from one command to the next within a test, which
// makes the order of the calls part of the expectations.
class UserCommands : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    WriteHomeFile("users.txt", "5:nick\n3,=op:other!*@host\n=7:exact\n");
    users = LoadRemoteFile(HomePath("users.txt").c_str(), RFT_USERS);
    ASSERT_NE(users, nullptr);
    seen = WindowRows(gStatusWnd).size();
  }
  void TearDown() override {
    // /dlevel changes a global, which would otherwise carry into later tests.
    gDefaultLevel = 1;
    WystAppTest::TearDown();
  }
  // Types the line; the rows it printed, separators left out.
  std::vector<std::string> Type(const std::string& line) {
    RunCommandLine(gStatusWnd, line.c_str(), nullptr, LK_TYPED);
    std::vector<std::string> rows = WindowRows(gStatusWnd), printed;
    for (std::size_t i = seen; i < rows.size(); ++i) {
      // A row made of dashes alone has no other character and is dropped; an empty row is dropped
      // by the same check.
      if (rows[i].find_first_not_of('-') != std::string::npos) printed.push_back(rows[i]);
    }
    seen = rows.size();
    return printed;
  }
  std::vector<std::string> Lines() const {
    std::vector<std::string> texts;
    for (ListNode* line = users->lines; line != nullptr; line = line->next) texts.emplace_back(line->text);
    return texts;
  }
  ScriptFile* users = nullptr;
  std::size_t seen = 0;
};

using Rows = std::vector<std::string>;

TEST_F(UserCommands, AddRemoveAndList) {
  EXPECT_EQ(Type("/auser -a 10 nick"), Rows({"* Added level(s) to user nick"}));
  EXPECT_EQ(Type("/auser -a 10 nick"), Rows({}));  // nothing changed
  EXPECT_EQ(Type("/auser 2 quiet"), Rows({"* Added quiet to user list"}));
  EXPECT_EQ(Type("/.auser 4 hush"), Rows({}));
  // Adding 10 to 5:nick puts the new level first and turns the old one into =5. The leading dot of
  // /.auser silenced the row for hush but not the change.
  EXPECT_EQ(Lines(), (Rows{"10,=5:nick", "3,=op:other!*@host", "=7:exact", "2:quiet", "4:hush"}));
  // Compares the first plain level: 3, 2 and 4 are below 5, while 10 is not and =7 is left out.
  EXPECT_EQ(Type("/ulist <5"), Rows({"* Remote users list:", "3,=op:other!*@host", "2:quiet", "4:hush", "* End of users list"}));
  EXPECT_EQ(Type("/ulist OP"), Rows({"* Remote users list:", "3,=op:other!*@host", "* End of users list"}));
  EXPECT_EQ(Type("/ruser 5 nick"), Rows({"* Removed level(s) from user nick"}));
  EXPECT_EQ(Type("/ruser op other!*@host"), Rows({"* Removed level(s) from user other!*@host"}));
  EXPECT_EQ(Type("/ruser nobody"), Rows({"* No such user in user list"}));
  EXPECT_EQ(Type("/rlevel 7"), Rows({"*** No users in user list matched/removed"}));  // =7 is no first level 7
  // Level 5 was removed above, so 10 was the last level of nick, and the whole line goes with it.
  EXPECT_EQ(Type("/rlevel 10"), Rows({"*** Removed level(s) from 1 users"}));
  // With -r the search also reaches =7, which the plain form passed over.
  EXPECT_EQ(Type("/rlevel -r 7"), Rows({"*** Removed level(s) from 1 users"}));
  EXPECT_EQ(Lines(), (Rows{"3:other!*@host", "2:quiet", "4:hush"}));
  EXPECT_EQ(Type("/flush 2"), Rows({"*** Flushed 1 nicks"}));  // bare nicks on no channel, with level 2
  EXPECT_EQ(Type("/flush"), Rows({"*** Flushed 1 nicks"}));
  EXPECT_EQ(Lines(), (Rows{"3:other!*@host"}));
  EXPECT_EQ(users->modified, 1);
}

TEST_F(UserCommands, DefaultLevel) {
  // Values are brought into the range 1 to 999: 0 becomes 1 and 5000 becomes 999.
  EXPECT_EQ(Type("/dlevel 0"), Rows({"* Remote default user level is set to 1"}));
  EXPECT_EQ(Type("/dlevel 5000"), Rows({"* Remote default user level is set to 999"}));
  EXPECT_EQ(Type("/dlevel"), Rows({"* Remote default user level is set to 999"}));
  EXPECT_EQ(gDefaultLevel, 999);
}

}  // namespace

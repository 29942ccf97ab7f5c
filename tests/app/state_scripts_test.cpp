// Script management in the running program: /load, /reload, /unload and /save of remote files with their
// messages and LOAD and START lines, old remote files converted on load, groups, the remote switches,
// /alias edits of the alias files and /unsetall.
#include "support/app_fixture.h"

#include "commands/commands.h"
#include "commands/remote.h"
#include "commands/scriptcmds.h"
#include "core/config.h"
#include "core/core.h"
#include "core/options.h"
#include "core/window.h"
#include "script/aliases.h"
#include "script/script.h"
#include "script/variables.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

int gWarningsAsked = 0;
int AnswerYes() {
  ++gWarningsAsked;
  return 1;
}

struct StateScripts : WystAppTest {
  std::size_t mark = 0;
  int (*savedAsk)() = nullptr;

  void SetUp() override {
    WystAppTest::SetUp();
    savedAsk = gAskInitWarning;
    gAskInitWarning = AnswerYes;
    gWarningsAsked = 0;
    mark = WindowRows(gStatusWnd).size();
  }
  void TearDown() override {
    gAskInitWarning = savedAsk;
    WystAppTest::TearDown();
  }
  static void Run(const std::string& line) { RunCommandLine(gStatusWnd, line.c_str(), nullptr, LK_TYPED); }
  Lines Printed() {
    std::vector<std::string> rows = WindowRows(gStatusWnd);
    Lines printed;
    for (std::size_t i = mark; i < rows.size(); ++i)
      if (rows[i] != gLineSeparator) printed.push_back(rows[i]);
    mark = rows.size();
    return printed;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(HomePath(name)); }
};

TEST_F(StateScripts, LoadRunsLoadAndStartLinesReloadRunsNeither) {
  gInitWarning = 1;
  WriteHomeFile("init.ini", "[script]\nn0=on 1:LOAD:/echo load line\nn1=on 1:START:/echo start line\n");
  std::string path = HomePath("init.ini");
  Run("/load -rs init.ini");
  EXPECT_EQ(Printed(), (Lines{"*** Loaded script '" + path + "'", "load line", "start line"}));
  EXPECT_EQ(gWarningsAsked, 1);
  Run("/reload -rs init.ini");
  EXPECT_EQ(Printed(), Lines{"*** Reloaded script '" + path + "'"});
  Run("/unload -rs init.ini");
  EXPECT_EQ(Printed(), Lines{"*** Unloaded script '" + path + "'"});
  EXPECT_EQ(FindRemoteFile(path.c_str(), RFT_SCRIPT), nullptr);
  Run("/unload -rs init.ini");
  Run("/echo the line goes on");
  Lines printed = Printed();
  ASSERT_EQ(printed.size(), 2u);
  EXPECT_EQ(printed[0], "* /unload: no such file '" + path + "'");
  Run("/load -rs missing.ini");
  Run("/load -x init.ini");
  Run("/load init.ini");
  Run("/load - init.ini");
  EXPECT_EQ(Printed(), (Lines{"* /load: no such file '" + HomePath("missing.ini") + "'", "* /load: invalid switch",
                              "* /load: insufficient parameters", "* /load: invalid parameters"}));
}

TEST_F(StateScripts, SaveWritesTheUsersToANewPathAndABadSwitchLeavesNoFile) {
  Run("/auser 5 bob!*@*");
  Printed();
  Run("/save -ru users2.ini");
  Lines printed = Printed();
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_NE(printed[0].find("*** Saved users to '"), std::string::npos) << printed[0];
  EXPECT_NE(ReadHomeFile("users2.ini").find("bob!*@*"), std::string::npos);
  EXPECT_EQ(FindRemoteFileByType(RFT_USERS)->path, HomePath("users2.ini"));
  Run("/save -rs nofile1.ini");
  Run("/echo still going");
  Run("/save -px nofile2.ini");
  Run("/save -q nofile3.ini");
  EXPECT_EQ(Printed(), (Lines{"* /save: invalid switch", "still going", "* /save: invalid switch",
                              "* /save: invalid switch"}));
  EXPECT_FALSE(Exists("nofile1.ini"));
  EXPECT_FALSE(Exists("nofile2.ini"));
  EXPECT_FALSE(Exists("nofile3.ini"));
}

TEST_F(StateScripts, OldRemoteFilesAreConvertedOnLoad) {
  WriteHomeFile("old.ini",
                "[users]\nn0=5:alice!*@*\n[events]\ne0=1:on JOIN:#test:/echo hi\ne1=#Away Start\n"
                "e2=2:on TEXT:*:#:{\ne3=  1:on JOIN:#x:/echo inside\ne4=}\n");
  WriteHomeFile("events.ini", "[script]\nn0=taken\n");
  Run("/load -rs old.ini");
  EXPECT_EQ(Printed().front(), "*** Loaded script '" + HomePath("old.ini") + "'");
  std::string converted = ReadHomeFile("events2.ini");
  EXPECT_EQ(converted,
            "[script]\nn0=on 1:JOIN:#test:/echo hi\nn1=#away on\nn2=on 2:TEXT:*:#:{\nn3=  1:on JOIN:#x:/echo inside\n"
            "n4=}\n");
  EXPECT_NE(FindRemoteFile(HomePath("events2.ini").c_str(), RFT_SCRIPT), nullptr);
  EXPECT_EQ(FindRemoteFile(HomePath("old.ini").c_str(), RFT_SCRIPT), nullptr);
  std::string old = ReadHomeFile("old.ini");
  EXPECT_NE(old.find("[users]"), std::string::npos);
  EXPECT_EQ(old.find("[events]"), std::string::npos);

  // A file holding nothing else goes once converted, unless the user marked it read-only.
  WriteHomeFile("ctcp.ini", "[commands]\nn0=2:VERSION:/notice $nick x\n[raw]\nr0=001:*:/echo welcome\n");
  Run("/load -rs ctcp.ini");
  EXPECT_EQ(ReadHomeFile("ctcps.ini"), "[script]\nn0=ctcp 2:VERSION:/notice $nick x\n");
  EXPECT_EQ(ReadHomeFile("raw.ini"), "[script]\nn0=raw 001:*:/echo welcome\n");
  EXPECT_FALSE(Exists("ctcp.ini"));
  WriteHomeFile("locked.ini", "[raw]\nn0=002:*:/echo two\n");
  chmod(HomePath("locked.ini").c_str(), 0444);
  Run("/load -rs locked.ini");
  EXPECT_EQ(ReadHomeFile("raw2.ini"), "[script]\nn0=raw 002:*:/echo two\n");
  EXPECT_EQ(ReadHomeFile("locked.ini"), "[raw]\nn0=002:*:/echo two\n");
  struct stat status {};
  ASSERT_EQ(stat(HomePath("locked.ini").c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0444u);
}

TEST_F(StateScripts, GroupsAreSwitchedAndListed) {
  WriteHomeFile("groups.ini",
                "[script]\nn0=#away off\nn1=on 1:TEXT:*:?:/echo away text\nn2=#away end\nn3=#awful on\n"
                "n4=#awful end\nn5=#other off\nn6=#other end\n");
  Run("/load -rs groups.ini");
  Printed();
  Run("/enable #aw*");
  Run("/enable #aw*");
  Run("/disable #nothing");
  Run("/groups -e");
  EXPECT_EQ(Printed(), (Lines{"*** Group(s) enabled", "*** No groups needed to be changed",
                              "*** /disable: no such group(s)", "* In script.ini", " [none]", "* In groups.ini", " #away on", " #awful on"}));
  ScriptFile* file = FindRemoteFile(HomePath("groups.ini").c_str(), RFT_SCRIPT);
  ASSERT_NE(file, nullptr);
  EXPECT_EQ(file->modified, 1);
  EXPECT_EQ(LineEnabled(file->lines->next), 1);
  Run("/disable #away");
  Run("/groups -d");
  EXPECT_EQ(Printed(), (Lines{"*** Group(s) disabled", "* In script.ini", " [none]", "* In groups.ini", " #away off", " #other off"}));
  EXPECT_EQ(LineEnabled(file->lines->next), 0);
}

TEST_F(StateScripts, RemoteSwitchesReportTheirState) {
  Run("/remote off");
  Run("/events");
  Run("/events ON");
  Run("/ctcps yes");
  Run("/remote");
  Run("/remote on");
  EXPECT_EQ(Printed(), (Lines{"*** Remote is OFF", "*** Events are OFF", "*** Events are ON", "*** Ctcps are OFF",
                              "*** Remote is ON (Events)", "*** Remote is ON (Ctcps,Events,Raw)"}));
}

TEST_F(StateScripts, AliasEditsOneLineAliasesOfTheAliasFiles) {
  WriteHomeFile("mine.wys", "block {\n  echo in block\n}\n");
  ASSERT_NE(LoadAliasFile(HomePath("mine.wys").c_str()), nullptr);
  Run("/alias foo /echo hi");
  Run("/foo");
  Run("/alias foo /echo ho");
  Run("/foo");
  Run("/alias foo");
  Run("/alias foo");
  Run("/alias block");
  Run("/alias nosuch.wys foo /echo x");
  EXPECT_EQ(Printed(), (Lines{"* Added 'foo' alias", "hi", "* Replaced 'foo' alias", "ho", "* Removed 'foo' alias",
                              "* /alias: 'foo' doesn't exist", "* /alias: unable to remove 'block' alias",
                              "* /alias: no such file 'nosuch.wys'"}));
  // From a script line the edits are silent.
  RunCommandLine(gStatusWnd, "/alias mine.wys bar /echo bar ran", nullptr, LK_SCRIPT);
  Run("/bar");
  EXPECT_EQ(Printed(), Lines{"bar ran"});
}

TEST_F(StateScripts, UnsetallClearsTheVariablesFile) {
  Run("/set %one 1");
  Run("/set %two 2");
  Run("/unsetall -s");
  EXPECT_EQ(Printed(), Lines{"* Variables list cleared"});
  char value[720];
  EXPECT_EQ(GetVariable("%one", value), nullptr);
  EXPECT_EQ(FindRemoteFileByType(RFT_VARIABLES)->modified, 1);
  Run("/set %three 3");
  EXPECT_NE(GetVariable("%three", value), nullptr);
  EXPECT_STREQ(value, "3");
}

}  // namespace

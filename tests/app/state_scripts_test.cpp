// Script management in the running program: /load, /reload, /unload and /save of remote files with their
// messages and LOAD and START lines, saves that fail or meet a fifo, old remote files converted on load,
// the first run's retiring of the old default script, groups, the remote switches, /alias edits of the
// alias files and /unsetall.
#include "support/app_fixture.h"

#include "commands/commands.h"
#include "commands/remote.h"
#include "commands/scriptcmds.h"
#include "core/config.h"
#include "core/core.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/window.h"
#include "platform/profile.h"
#include "script/aliases.h"
#include "script/script.h"
#include "script/variables.h"
#include "support/tempdir.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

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

// While it lives, the file checks of this thread are those of the files' owner even for root, whose
// override would let it write any folder: a folder without write permission cannot be written.
struct OwnerChecksOnly {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct saved[2]{};
  bool lowered = false;
  OwnerChecksOnly() {
    if (syscall(SYS_capget, &header, saved) != 0) return;
    __user_cap_data_struct lower[2] = {saved[0], saved[1]};
    lower[0].effective &= ~(1u << CAP_DAC_OVERRIDE);
    lowered = syscall(SYS_capset, &header, lower) == 0;
  }
  ~OwnerChecksOnly() {
    if (lowered) syscall(SYS_capset, &header, saved);
  }
};

struct StateScripts : WystAppTest {
  std::size_t mark = 0;
  int (*savedAsk)() = nullptr;

  void SetUp() override {
    WystAppTest::SetUp();
    savedAsk = gAskInitWarning;
    gAskInitWarning = AnswerYes;
    gWarningsAsked = 0;
    mark = WindowLines(gStatusWnd).size();
  }
  void TearDown() override {
    gAskInitWarning = savedAsk;
    WystAppTest::TearDown();
  }
  static void Run(const std::string& line) { RunCommandLine(gStatusWnd, line.c_str(), nullptr, LK_TYPED); }
  Lines Printed() {
    std::vector<std::string> lines = WindowLines(gStatusWnd);
    Lines printed;
    for (std::size_t i = mark; i < lines.size(); ++i)
      if (lines[i] != gLineSeparator) printed.push_back(lines[i]);
    mark = lines.size();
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

// A save into a folder that cannot be written says so and nothing else; the users stay in their record
// at its old path, marked changed, so the exit writes them there.
TEST_F(StateScripts, AFailedSaveSaysSoAndKeepsTheUsersWhereTheyWere) {
  ScriptFile* users = FindRemoteFileByType(RFT_USERS);
  ASSERT_NE(users, nullptr);
  std::string oldPath = users->path;
  Run("/auser 5 bob!*@*");
  Printed();
  ASSERT_EQ(mkdir(HomePath("locked").c_str(), 0700), 0);
  WriteHomeFile("locked/users.txt", "old\n");
  ASSERT_EQ(chmod(HomePath("locked").c_str(), 0500), 0);
  {
    OwnerChecksOnly asOwner;
    Run("/save -ru locked/users.txt");
  }
  chmod(HomePath("locked").c_str(), 0700);
  EXPECT_EQ(Printed(), Lines{"* Unable to write '" + HomePath("locked/users.txt") + "'"});
  EXPECT_EQ(ReadHomeFile("locked/users.txt"), "old\n");
  EXPECT_EQ(users->path, oldPath);
  EXPECT_EQ(users->modified, 1);
  ASSERT_TRUE(CloseProgram());
  EXPECT_NE(ReadWholeFile(oldPath).find("5:bob!*@*"), std::string::npos);
  char listed[256] = "";
  GetPrivateProfileString("rfiles", "n0", "", listed, sizeof listed, gSettingsFile.c_str());
  EXPECT_EQ(HomePath(listed), oldPath);
}

// /save and /write -c onto a fifo write through it; it is never replaced by a file, and a fifo with no
// reader is refused at once.
TEST_F(StateScripts, SavesOntoAFifoLeaveItAFifo) {
  std::string fifo = HomePath("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  Run("/auser 5 bob!*@*");
  Printed();
  Run("/save -ru pipe");
  EXPECT_EQ(Printed(), Lines{"*** Saved users to '" + fifo + "'"});
  Run("/write -c pipe one line");
  char got[256] = "";
  ssize_t count = read(reader, got, sizeof got - 1);
  close(reader);
  EXPECT_EQ(std::string(got, count > 0 ? static_cast<std::size_t>(count) : 0), "5:bob!*@*\none line\n");
  struct stat info {};
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  // With no reader the save says it cannot open the file instead of waiting for one.
  Run("/save -ru pipe");
  EXPECT_EQ(Printed(), Lines{"* /save: unable to open '" + fifo + "'"});
  Run("/save -ru users.txt");  // the exit and the next start read no fifo
}

// A save that fails inside a remote event says so once, as /write's failure does, by the event's kind.
TEST_F(StateScripts, AFailedSaveFromAnEventIsSaidOnce) {
  const std::string missing = HomePath("missing") + "/";
  const struct {
    const char* event;
    const char* command;
    const char* said;
  } cases[] = {
      {"LOAD", "/save -ru ", "* /save: unable to open '"},
      {"INPUT", "/save -ru ", "* /save: unable to open '"},
      {"INPUT", "/save -pc ", "* /save: unable to open '"},
      {"INPUT", "/write -c ", "* /write: error updating '"},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string file = "events" + std::to_string(n) + ".ini", target = missing + "x" + std::to_string(n++) + ".ini";
    WriteHomeFile(file, std::string("[script]\nn0=on 1:") + c.event + ":" + c.command + target + " words\n");
    Run("/load -rs " + file);
    if (std::string(c.event) == "INPUT") TypeLine(gStatusWnd, "hello");
    DrainMessages();
    const std::string line = c.said + target + "'";
    int said = 0;
    for (const std::string& row : Printed()) said += row.rfind(line, 0) == 0 ? 1 : 0;
    EXPECT_EQ(said, 1) << c.event << " " << c.command;
    Run("/unload -rs " + file);
  }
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

// A settings file of a version that kept no version key: the first run retires the old default script
// file and its key; the runs after it leave a script.ini alone.
struct OlderSettings : WystAppTest {
  void Prepare() override {
    WriteHomeFile("wyst.ini", "[wyst]\nuser=Old User\nnick=old\n[rfiles]\nn2=SCRIPT.INI\nn3=mine.ini\n");
    WriteHomeFile("script.ini", "[script]\nn0=on 1:TEXT:*:/echo old default\n");
    WriteHomeFile("mine.ini", "[script]\nn0=on 1:START:/echo mine started\n");
  }
  std::string Setting(const char* section, const char* key) const {
    char value[256] = "";
    GetPrivateProfileString(section, key, "", value, sizeof value, gSettingsFile.c_str());
    return value;
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(HomePath(name)); }
};

TEST_F(OlderSettings, FirstRunRetiresTheOldDefaultScriptOnce) {
  EXPECT_EQ(gFirstRun, 1);
  EXPECT_FALSE(Exists("script.ini"));
  EXPECT_EQ(ReadHomeFile("script.old"), "[script]\nn0=on 1:TEXT:*:/echo old default\n");
  ASSERT_NE(FindRemoteFile(HomePath("mine.ini").c_str(), RFT_SCRIPT), nullptr);
  EXPECT_NE(WindowText(gStatusWnd).find("mine started"), std::string::npos);
  EXPECT_EQ(Setting("rfiles", "n2"), "mine.ini");
  EXPECT_EQ(Setting("rfiles", "n3"), "");
  EXPECT_EQ(Setting("program", "version"), gVersion);

  ASSERT_TRUE(CloseProgram());
  WriteHomeFile("script.ini", "[script]\nn0=on 1:START:/echo new default\n");
  WritePrivateProfileString("rfiles", "n3", "script.ini", gSettingsFile.c_str());
  ASSERT_TRUE(FlushPrivateProfiles());
  ASSERT_TRUE(RestartProgram());
  EXPECT_EQ(gFirstRun, 0);
  EXPECT_TRUE(Exists("script.ini"));
  EXPECT_NE(FindRemoteFile(HomePath("script.ini").c_str(), RFT_SCRIPT), nullptr);
  EXPECT_EQ(ReadHomeFile("script.old"), "[script]\nn0=on 1:TEXT:*:/echo old default\n");
}

// Without a script named, an old default file that no key lists is retired as well; the empty default
// record stays in the list.
struct UnlistedOldScript : OlderSettings {
  void Prepare() override {
    WriteHomeFile("wyst.ini", "[wyst]\nuser=Old User\nnick=old\n");
    WriteHomeFile("script.ini", "[script]\nn0=old\n");
  }
};

TEST_F(UnlistedOldScript, IsRetiredToo) {
  EXPECT_FALSE(Exists("script.ini"));
  EXPECT_EQ(ReadHomeFile("script.old"), "[script]\nn0=old\n");
  ScriptFile* record = FindRemoteFileByType(RFT_SCRIPT);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->lines, nullptr);
}

}  // namespace

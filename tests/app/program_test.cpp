// The whole program in the test process: it starts with its frame and status window and closes cleanly.
#include <gtest/gtest.h>

#include <signal.h>
#include <cstdlib>
#include <filesystem>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/core.h"
#include "core/startup.h"
#include "core/window.h"
#include "irc/irc.h"
#include "support/app_fixture.h"
#include "support/scripted_server.h"
#include "support/tempdir.h"

class ProgramTest : public WystAppTest {};

// With WYST_SCREENSHOT naming a folder, a picture of the first start is saved there.
TEST_F(ProgramTest, StartsWithFrameAndStatusWindowAndSavesOnClose) {
  ASSERT_TRUE(IsWindow(gMainWnd));
  ASSERT_TRUE(IsWindow(gStatusWnd));
  if (const char* folder = std::getenv("WYST_SCREENSHOT")) {
    RunLoopFor(200);
    EXPECT_TRUE(GrabWindowPng(gMainWnd, std::string(folder) + "/first-start.png"));
  }
  ASSERT_TRUE(CloseProgram());
  EXPECT_FALSE(IsWindow(gMainWnd));
  EXPECT_TRUE(std::filesystem::exists(HomePath("wyst.ini")));
  // No temporary file of the settings engine is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(home.path)) {
    EXPECT_EQ(entry.path().string().find(".tmp"), std::string::npos) << entry.path();
  }
}

TEST_F(ProgramTest, RunsAgainInTheSameProcess) {
  ASSERT_TRUE(CloseProgram());
  ASSERT_TRUE(RestartProgram());
  EXPECT_TRUE(IsWindow(gMainWnd));
  EXPECT_TRUE(IsWindow(gStatusWnd));
}

// A kill during a save leaves the writer's temporary file behind. The next start clears every writer's
// old ones, each in the folder it writes, and leaves fresh ones (a copy saving now) and all others.
struct StaleTemporaries : WystAppTest {
  std::vector<std::string> stale, left;

  void Plant(const std::string& path, bool old, std::vector<std::string>& into) {
    ASSERT_TRUE(WriteWholeFile(path, "part"));
    if (old) {
      timespec times[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
      ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
    }
    into.push_back(path);
  }
  void Prepare() override {
    std::filesystem::create_directories(home.path + "/scripts");
    std::filesystem::create_directories(dataHome.path + "/wyst");
    WriteHomeFile("wyst.ini", "[rfiles]\nn2=scripts/mine.ini\n");
    WriteHomeFile("scripts/mine.ini", "[script]\n");
    for (const char* name : {"wyst.ini", "servers.ini", "urls.ini", "addrbk.ini", "popups.ini", "aliases.ini",
                             "remote.ini"}) {
      Plant(HomePath(std::string(".") + name + ".Ab12Cd"), true, stale);
      Plant(HomePath(std::string(".") + name + ".Xy34Zw"), false, left);
    }
    Plant(HomePath("scripts/.mine.ini.Ab12Cd"), true, stale);
    Plant(dataHome.path + "/wyst/.key-Ab12Cd", true, stale);
    Plant(dataHome.path + "/wyst/.key-Xy34Zw", false, left);
    Plant(HomePath("scripts/.servers.ini.Ab12Cd"), true, left);  // not the folder that file is written in
    Plant(HomePath(".notes.txt.Ab12Cd"), true, left);            // no file the program keeps
    Plant(HomePath(".urls.ini.Ab12"), true, left);                // no temporary name
  }
};

TEST_F(StaleTemporaries, AreClearedAtStart) {
  for (const std::string& path : stale) EXPECT_FALSE(std::filesystem::exists(path)) << path << " stayed";
  for (const std::string& path : left) EXPECT_TRUE(std::filesystem::exists(path)) << path << " was removed";
}

// Started with a server on its command line, connected, then ended by a signal: the server sees QUIT,
// the settings are saved and the loop ends with 0.
struct SignalledProgramTest : ScriptedServerAppTest, ::testing::WithParamInterface<int> {
  // The settings name another server: the one the program reaches must be the command line's.
  void Prepare() override {
    WriteHomeFile("wyst.ini",
                  "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nanick=wyst_\n"
                  "host=Elsewhere SERVER:127.0.0.2:1\n[options]\nn2=0,0\n");
  }
  std::string CommandLine() override { return "-s127.0.0.1:" + std::to_string(server.port); }
};

TEST_P(SignalledProgramTest, SendsQuitSavesAndEndsWithZero) {
  // gRegistered stays set after a session until the next attempt: wait for this run's connection.
  ASSERT_TRUE(RunLoopUntil([this] { return ScriptedConnections(server) == 1 && gConnected && gRegistered != 0; }, 5000,
                           "the registration"));
  ASSERT_EQ(ScriptedConnections(server), 1);
  gBeepCount = 7;
  raise(GetParam());
  int code = RunMessageLoop();
  running = false;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(FinishWyst(), 0);
  EXPECT_TRUE(WaitForScripted(server, 5000, [](ScriptedServer& s) {
    return s.received.find("QUIT :Leaving\n") != std::string::npos;
  })) << ScriptedReceived(server);
  std::string settings = ReadHomeFile("wyst.ini");
  EXPECT_NE(settings.find("n1=7,"), std::string::npos) << settings;
  EXPECT_NE(settings.find("main="), std::string::npos) << settings;
}

INSTANTIATE_TEST_SUITE_P(CloseSignals, SignalledProgramTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == SIGTERM ? "Term" : info.param == SIGINT ? "Int" : "Hup");
                         });
// The first close signal asks for the orderly close; a second one ends the program at once, for when
// the loop is too busy to reach the close.
TEST(CloseSignals, ASecondSignalEndsTheProgramAtOnce) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    InstallCloseSignals();
    raise(SIGTERM);
    if (TakeCloseSignal() != 1) _exit(2);
    raise(SIGTERM);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

// "-s" with an identity but no saved server: the command line's server counts as the host, so the
// program connects instead of beeping for the setup dialog.
struct CommandLineServerOnly : ScriptedServerAppTest {
  void Prepare() override {
    WriteHomeFile("wyst.ini", "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\n");
  }
  std::string CommandLine() override { return "-s127.0.0.1:" + std::to_string(server.port); }
};

TEST_F(CommandLineServerOnly, Connects) {
  ASSERT_TRUE(RunLoopUntil([] { return gRegistered != 0; }, 5000, "the registration"));
  EXPECT_EQ(ScriptedConnections(server), 1);
}

// True once the process catches SIGTERM (its status lists the signal among those it catches).
static bool CatchesSigterm(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) == 0) return ((std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1) != 0;
  }
  return false;
}

// Started as a user starts it, in a session that gives no runtime folder (su, ssh, a container): the
// toolkit says nothing about XDG_RUNTIME_DIR, and a SIGTERM closes it with status 0.
TEST(ProgramProcess, StartsQuietlyWithoutARuntimeFolder) {
  TempDir home = MakeTempDir("wyst-process");
  std::string errors = home.path + "/stderr.txt";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    unsetenv("XDG_RUNTIME_DIR");
    setenv("WYST_HOME", home.path.c_str(), 1);
    setenv("XDG_DATA_HOME", home.path.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LSAN_OPTIONS", "detect_leaks=0", 1);  // the font library's own leak at exit is no concern here
    freopen(errors.c_str(), "w", stderr);
    execl(WYST_PROGRAM, WYST_PROGRAM, static_cast<char*>(nullptr));
    _exit(127);
  }
  // Signalled once its start-up has put its close handler in place, however slow the machine is.
  for (int i = 0; i < 6000 && !CatchesSigterm(child); ++i) usleep(10000);
  EXPECT_TRUE(CatchesSigterm(child)) << "the program did not start within a minute";
  kill(child, SIGTERM);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  std::string said = ReadWholeFile(errors);
  EXPECT_EQ(said.find("XDG_RUNTIME_DIR"), std::string::npos) << said;
  RemoveTempDir(home);
}

// Settings that cannot be saved, and a Wyst folder that other users can write: what the user is told.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>

#include "core/core.h"
#include "core/startup.h"
#include "core/window.h"
#include "core/settings.h"
#include "platform/profile.h"
#include "platform/testing.h"
#include "support/app_fixture.h"

namespace {

std::string gBoxText;

int RecordBox(HWND, const char* text, const char*, UINT) {
  gBoxText = text;
  return IDOK;
}

bool StatusShows(const std::string& text) { return WindowText(gStatusWnd).find(text) != std::string::npos; }

// Every rewrite of the settings file is larger than the file size limit the test sets: a full disk.
struct SaveFailure : WystAppTest {
  rlimit saved{};
  void Prepare() override { WriteHomeFile("wyst.ini", "[pad]\nx=" + std::string(6000, 'p') + "\n"); }
  void TearDown() override {
    SetMessageBoxResponder(nullptr);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_TRUE(FlushPrivateProfiles()) << "the save failed for good: " << PrivateProfileFailure();
    WystAppTest::TearDown();
  }
  // The start's own changes reach the disk before it is full.
  void SaveWhatTheStartChanged() {
    DrainMessages();
    ASSERT_TRUE(FlushPrivateProfiles());
  }
  void FillTheDisk() {
    signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  }
};

TEST_F(SaveFailure, IsToldInTheStatusWindowWhileRunningAndInABoxAtExit) {
  SaveWhatTheStartChanged();
  FillTheDisk();
  WriteSetting("text", "quit", "bye", nullptr);
  ASSERT_TRUE(RunLoopUntil([] { return StatusShows("*** The settings could not be saved: "); }, 5000,
                           "the failed save in the status window"));
  SetMessageBoxResponder(RecordBox);
  gBoxText.clear();
  ASSERT_TRUE(CloseProgram());
  EXPECT_NE(gBoxText.find("The settings could not be saved"), std::string::npos) << "box: " << gBoxText;
  EXPECT_NE(gBoxText.find("wyst.ini"), std::string::npos) << "box: " << gBoxText;
}

// Closed by a signal, nobody may be there to answer a box: the failure goes to stderr and debug.log, and
// the program ends.
TEST_F(SaveFailure, OnASignalIsToldOnStderrAndInDebugLogAndTheProgramEnds) {
  SaveWhatTheStartChanged();
  SetMessageBoxResponder(RecordBox);
  gBoxText.clear();
  FillTheDisk();
  WriteSetting("text", "quit", "bye", nullptr);
  std::string errors = HomePath("stderr.txt");
  int savedStderr = dup(2);
  int file = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(file, 0);
  dup2(file, 2);
  close(file);
  raise(SIGTERM);
  int code = RunMessageLoop();
  running = false;
  FinishWyst();
  dup2(savedStderr, 2);
  close(savedStderr);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(gBoxText, "") << "a box waits for a user who is not there";
  std::string told = ReadHomeFile("stderr.txt");
  EXPECT_NE(told.find("wyst: The settings could not be saved: "), std::string::npos) << told;
  EXPECT_NE(told.find("wyst.ini"), std::string::npos) << told;
  std::string log = ReadHomeFile("debug.log");
  EXPECT_NE(log.find("*** The settings could not be saved: "), std::string::npos) << log;
}

struct OpenFolder : WystAppTest {
  void Prepare() override { chmod(home.path.c_str(), 0777); }
  void TearDown() override {
    chmod(home.path.c_str(), 0700);
    WystAppTest::TearDown();
  }
};

TEST_F(OpenFolder, IsWarnedAboutOnce) {
  std::string warning = "*** Warning: other users can write the Wyst folder";
  ASSERT_TRUE(RunLoopUntil([&] { return StatusShows(warning); }, 5000, warning)) << WindowText(gStatusWnd);
  DrainMessages();
  std::string status = WindowText(gStatusWnd);
  ASSERT_NE(status.find(warning), std::string::npos) << status;
  EXPECT_EQ(status.find(warning), status.rfind(warning));
}

}  // namespace

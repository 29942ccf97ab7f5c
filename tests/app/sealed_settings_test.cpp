// Passwords of older settings files are written back sealed, and a key that cannot seal is told once.
#include <gtest/gtest.h>

#include <string>

#include "core/core.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/files.h"
#include "support/app_fixture.h"

namespace {

// The host entry ends in a password in clear text, written before the program starts, so the start
// reads it as an older file's. DamagedKey reuses the entry to have a password that needs sealing.
struct OlderHostEntry : WystAppTest {
  void Prepare() override {
    WriteHomeFile("wyst.ini", "[wyst]\nnick=joe\nhost=Home SERVER:irc.home.net:6667:hunter2\n");
  }
};

TEST_F(OlderHostEntry, HasItsPasswordWrittenBackSealed) {
  RunLoopFor(50);
  // Sealing concerns the file only: in memory the password stays readable.
  EXPECT_STREQ(gServerPassword, "hunter2");
  ASSERT_TRUE(CloseProgram());
  std::string settings = ReadHomeFile("wyst.ini");
  EXPECT_EQ(settings.find("hunter2"), std::string::npos) << settings;
  EXPECT_NE(settings.find("SERVER:irc.home.net:6667:wyst-sealed1-"), std::string::npos) << settings;
  EXPECT_NE(settings.find("host=Home"), std::string::npos) << settings;
}

struct DamagedKey : OlderHostEntry {
  void Prepare() override {
    // Without the base's settings there would be no password to seal.
    OlderHostEntry::Prepare();
    ASSERT_TRUE(MakeDirectories((dataHome.path + "/wyst").c_str()));
    ASSERT_TRUE(WriteWholeFile(dataHome.path + "/wyst/key", "damaged"));
  }
};

TEST_F(DamagedKey, IsToldOnceInTheStatusWindow) {
  std::string told = "*** Passwords cannot be sealed: the key " + dataHome.path + "/wyst/key";
  ASSERT_TRUE(RunLoopUntil([&] { return WindowLinesText(gStatusWnd).find(told) != std::string::npos; }, 5000, told))
      << WindowText(gStatusWnd);
  // Lets a repeat that is already queued reach the window before the count.
  DrainMessages();
  std::string status = WindowLinesText(gStatusWnd);
  // First and last match at one position means a single notice; the wait above rules out none.
  EXPECT_EQ(status.find(told), status.rfind(told));
  EXPECT_STREQ(gServerPassword, "hunter2");
}

}  // namespace

// The whole program in the test process: it starts with its frame and status window and closes cleanly.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/core.h"
#include "core/window.h"
#include "support/app_fixture.h"

class ProgramTest : public WystAppTest {};

TEST_F(ProgramTest, StartsWithFrameAndStatusWindowAndSavesOnClose) {
  ASSERT_TRUE(IsWindow(gMainWnd));
  ASSERT_TRUE(IsWindow(gStatusWnd));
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

// Settings files inside the running program: changes reach the disk once the loop goes idle.
#include "platform/profile.h"
#include "platform/window.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

// Two writes to one settings file stay in memory until the message loop runs empty, then reach the
// disk together under one section, in the order they were made.
TEST(PlatformProfile, WrittenOutWhenTheLoopGoesIdle) {
  TempDir dir = MakeTempDir("wyst-idle");
  ASSERT_FALSE(dir.path.empty());
  std::string file = dir.path + "/wyst.ini";
  ASSERT_TRUE(WritePrivateProfileString("list", "n0", "first", file.c_str()));
  ASSERT_TRUE(WritePrivateProfileString("list", "n1", "second", file.c_str()));
  EXPECT_NE(access(file.c_str(), F_OK), 0) << "nothing is written while the handler runs";

  // PeekMessage returns false once the queue is empty; that idle point is where the pending
  // settings get written.
  MSG message{};
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
  EXPECT_EQ(ReadWholeFile(file), "[list]\nn0=first\nn1=second\n");
  FlushPrivateProfiles();
  RemoveTempDir(dir);
}

// The desktop's default programs: the program named by a .desktop file's Exec line.
#include "platform/desktop.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

TEST(DesktopFile, ProgramOfTheEntrysExecLine) {
  TempDir dir = MakeTempDir("desktopfile");
  const std::string spaced = dir.path + "/my mailer";
  ASSERT_TRUE(WriteWholeFile(spaced, "#!/bin/sh\n"));
  chmod(spaced.c_str(), 0700);
  const std::string sh = FindProgramOnPath("sh");
  ASSERT_FALSE(sh.empty());
  struct Case {
    std::string file;
    std::string program;
  } cases[] = {
      {"[Desktop Entry]\nName=A\nExec=" + sh + " %u\n", sh},
      {"[Desktop Entry]\nExec=sh -c 'x' %U\n", sh},                           // a bare name, from the search path
      {"[Desktop Entry]\nExec = \"" + spaced + "\" -compose %u\n", spaced},  // quoted, with a blank
      {"[Desktop Entry]\nExec[de]=" + sh + "\nExecStart=" + sh + "\n", ""},  // other keys
      {"[Desktop Action New]\nExec=" + sh + "\n[Desktop Entry]\nName=A\n", ""},
      {"[Desktop Entry]\nExec=no-such-program-of-wyst %u\n", ""},
      {"[Desktop Entry]\r\nExec=" + sh + "\r\n", sh},
  };
  for (const Case& c : cases) {
    const std::string path = dir.path + "/entry.desktop";
    ASSERT_TRUE(WriteWholeFile(path, c.file));
    EXPECT_EQ(DesktopFileProgram(path), c.program) << c.file;
  }
  EXPECT_EQ(DesktopFileProgram(dir.path + "/missing.desktop"), "");
  RemoveTempDir(dir);
}

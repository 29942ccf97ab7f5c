// Files and paths: path rules, private files and folders, rename without replacing, masks.
#include "platform/files.h"

#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

// Checks path rules on plain strings, then file work on a real disk. The Files fixture gives each
// of its tests a new temporary folder and removes it afterwards, so names such as "a" or "pipe"
// never meet those of another test. A test prepares its files with ASSERT steps, because the later
// checks depend on them, then calls the function and reads back content, mode bits or file type.
// The mount table test makes its own folder and reads a table written there instead of the
// system's.
TEST(Paths, SplitJoinAndAbsolute) {
  struct Case {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
    bool absolute;
  };
  // Backslashes become slashes before the split. The extension starts at the last dot, so
  // "a.tar.gz" gives "a.tar" and ".gz", but the dot that begins ".hidden" belongs to the name.
  const Case cases[] = {
      {"logs\\Chan.Log", "logs/", "Chan", ".Log", false},
      {"/var/x/a.tar.gz", "/var/x/", "a.tar", ".gz", true},
      {"\\x.txt", "/", "x", ".txt", true},
      {"plain", "", "plain", "", false},
      {"dir/.hidden", "dir/", ".hidden", "", false},
      {"dir/", "dir/", "", "", false},
      {"", "", "", "", false},
  };
  for (const Case& c : cases) {
    PathParts parts = SplitPath(c.path);
    EXPECT_EQ(parts.dir, c.dir) << c.path;
    EXPECT_EQ(parts.name, c.name) << c.path;
    EXPECT_EQ(parts.ext, c.ext) << c.path;
    EXPECT_EQ(IsAbsolutePath(c.path), c.absolute) << c.path;
  }
  // HOME must be set for this test, as the result goes straight into a string.
  std::string home = std::getenv("HOME");
  EXPECT_EQ(NormalizePath("~/a\\b"), home + "/a/b");
  EXPECT_TRUE(IsAbsolutePath("~/x"));
  // A tilde stands for the home folder when a slash follows; "~x" is an ordinary relative name.
  EXPECT_FALSE(IsAbsolutePath("~x"));
  EXPECT_EQ(JoinPath("a", "b"), "a/b");
  EXPECT_EQ(JoinPath("a/", "b"), "a/b");
  EXPECT_EQ(FileNameOf("x/y/Z.ini"), "Z.ini");
}

TEST(Paths, HomeDirectory) {
  // The value has a backslash and no final slash; the expected path has both put right.
  setenv("WYST_HOME", "/tmp/some\\where", 1);
  EXPECT_EQ(WystHomeDirectory(), "/tmp/some/where/");
  // Unsetting brings the fallback below HOME into play and keeps the override away from later
  // tests.
  unsetenv("WYST_HOME");
  EXPECT_EQ(WystHomeDirectory(), std::string(std::getenv("HOME")) + "/.wyst/");
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("wyst-files");
    // With an empty path, Path("a") would be "/a" and the tests would write into the root folder.
    ASSERT_FALSE(dir_.path.empty());
  }
  void TearDown() override { RemoveTempDir(dir_); }
  std::string Path(const std::string& name) { return dir_.path + "/" + name; }
  static unsigned ModeOf(const std::string& path) {
    struct stat info {};
    // The mask drops the file type bits, leaving a value to compare with 0600. A failed stat gives
    // 0, which equals none of the expected modes.
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
  }
  TempDir dir_;
};

TEST_F(Files, PrivateFilesAndFolders) {
  // The missing parent is made as well, and both levels must be private.
  ASSERT_TRUE(MakeDirectories(Path("logs/deep").c_str()));
  EXPECT_EQ(ModeOf(Path("logs")), 0700u);
  EXPECT_EQ(ModeOf(Path("logs/deep")), 0700u);
  // A folder that already exists counts as success.
  EXPECT_TRUE(MakeDirectories(Path("logs").c_str()));

  FILE* log = OpenPrivateFile(Path("logs/a.log").c_str(), "a");
  ASSERT_NE(log, nullptr);
  std::fputs("one\n", log);
  std::fclose(log);
  log = OpenPrivateFile(Path("logs/a.log").c_str(), "a");
  std::fputs("two\n", log);
  std::fclose(log);
  EXPECT_EQ(ReadWholeFile(Path("logs/a.log")), "one\ntwo\n");
  EXPECT_EQ(ModeOf(Path("logs/a.log")), 0600u);
  // Two opens in append mode wrote four bytes each, "one\n" and "two\n".
  EXPECT_EQ(GetFileSizeOf(Path("logs/a.log").c_str()), 8);
  EXPECT_NE(GetFileTimeOf(Path("logs/a.log").c_str()), 0);
  // A missing file gives -1, which keeps it apart from an empty one of size 0.
  EXPECT_EQ(GetFileSizeOf(Path("none").c_str()), -1);

  std::string temp;
  // The call returns an open stream and puts the chosen path in temp; the caller closes the
  // stream.
  FILE* file = CreateTempFile(Path("logs"), temp);
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(ModeOf(temp), 0600u);
  EXPECT_TRUE(FileExists(temp.c_str()));
  EXPECT_FALSE(FileExists(Path("logs").c_str()));
  EXPECT_TRUE(DirectoryExists(Path("logs").c_str()));
}

TEST_F(Files, RenameNeverReplaces) {
  ASSERT_TRUE(WriteWholeFile(Path("a"), "A"));
  ASSERT_TRUE(WriteWholeFile(Path("b"), "B"));
  EXPECT_FALSE(RenameNoReplace(Path("a").c_str(), Path("b").c_str()));
  EXPECT_EQ(ReadWholeFile(Path("b")), "B");
  // The refused rename left the source in place, so it can still move to a free name.
  EXPECT_TRUE(RenameNoReplace(Path("a").c_str(), Path("c").c_str()));
  EXPECT_EQ(ReadWholeFile(Path("c")), "A");
  EXPECT_FALSE(FileExists(Path("a").c_str()));
  EXPECT_TRUE(DeleteFileAt(Path("c").c_str()));
  // The file went with the first call, so a second delete reports failure.
  EXPECT_FALSE(DeleteFileAt(Path("c").c_str()));
}

TEST_F(Files, ReplacingMakesFilesPrivateAndFollowsOwnLinks) {
  ASSERT_TRUE(WriteWholeFile(Path("t.txt"), "old"));
  ASSERT_EQ(chmod(Path("t.txt").c_str(), 0644), 0);
  ASSERT_EQ(symlink(Path("t.txt").c_str(), Path("l.txt").c_str()), 0);
  // The write goes through the link to t.txt, whose mode drops from 0644 to 0600 along the way.
  EXPECT_TRUE(WriteFileReplacing(Path("l.txt").c_str(), "new"));
  EXPECT_EQ(ReadWholeFile(Path("t.txt")), "new");
  EXPECT_EQ(ModeOf(Path("t.txt")), 0600u);
  EXPECT_TRUE(WriteFileReplacing(Path("n.txt").c_str(), "x"));
  EXPECT_EQ(ModeOf(Path("n.txt")), 0600u);
  // Missing parent folders are not created for a write.
  EXPECT_FALSE(WriteFileReplacing(Path("no/such/dir.txt").c_str(), "x"));

  ASSERT_EQ(chmod(Path("t.txt").c_str(), 0444), 0);
  MakeWritable(Path("t.txt").c_str());
  // The owner's write bit alone is added: 0444 becomes 0644, not 0666.
  EXPECT_EQ(ModeOf(Path("t.txt")), 0644u);
}

// The opens of named files behave as fopen's modes do, but a fifo never holds the program: a writer
// with no reader is refused, a reader with no writer reads nothing.
TEST_F(Files, OpeningNeverWaitsForTheOtherEndOfAFifo) {
  std::string file = Path("f.txt");
  auto write = [&](const char* mode, const char* text) {
    FILE* out = OpenFileNoWait(file.c_str(), mode);
    // A failed ASSERT leaves the lambda and not the test, which is enough to keep the null stream
    // from fputs.
    ASSERT_NE(out, nullptr) << mode;
    std::fputs(text, out);
    std::fclose(out);
  };
  write("w", "one");
  write("a", "two");
  write("a+b", "three");
  EXPECT_EQ(ReadWholeFile(file), "onetwothree");
  // "r+b" keeps the content and starts at the front, so two bytes replace "on" and the rest stays.
  write("r+b", "ON");
  EXPECT_EQ(ReadWholeFile(file), "ONetwothree");
  write("wb", "new");
  EXPECT_EQ(ReadWholeFile(file), "new");
  EXPECT_EQ(OpenFileNoWait(Path("missing").c_str(), "r"), nullptr);
  EXPECT_EQ(OpenFileNoWait(file.c_str(), "x"), nullptr);

  std::string fifo = Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // An ordinary open for writing would wait here until a reader came.
  EXPECT_EQ(OpenFileNoWait(fifo.c_str(), "a"), nullptr);
  EXPECT_EQ(OpenFileNoWait(fifo.c_str(), "w"), nullptr);
  FILE* in = OpenFileNoWait(fifo.c_str(), "rb");
  ASSERT_NE(in, nullptr);
  // With no writer at the other end, the read meets the end of the file at once.
  EXPECT_EQ(std::fgetc(in), EOF);
  std::fclose(in);
}

// A fifo (as a device would) takes the bytes in place and stays what it is; a folder is refused.
TEST_F(Files, ReplacingNeverTurnsAFifoOrAFolderIntoAFile) {
  std::string fifo = Path("pipe");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // No reader: the write fails at once instead of waiting for one.
  EXPECT_FALSE(WriteFileReplacing(fifo.c_str(), "lost"));
  // O_NONBLOCK lets the open return without a writer. The descriptor stays open across the write,
  // so that the write finds a reader and the pipe holds the bytes until they are read below.
  int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_TRUE(WriteFileReplacing(fifo.c_str(), "through the pipe\n"));
  char got[64] = "";
  ssize_t count = read(reader, got, sizeof got - 1);
  close(reader);
  // A failed read returns -1, which must not become a huge length; it gives an empty string
  // instead.
  EXPECT_EQ(std::string(got, count > 0 ? static_cast<std::size_t>(count) : 0), "through the pipe\n");
  struct stat info {};
  // lstat looks at the name itself, so a link put in the fifo's place would show.
  ASSERT_EQ(lstat(fifo.c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));

  ASSERT_EQ(mkdir(Path("folder").c_str(), 0700), 0);
  EXPECT_FALSE(WriteFileReplacing(Path("folder").c_str(), "x"));
  ASSERT_EQ(lstat(Path("folder").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  // Nothing was left beside them.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path)) names.push_back(entry.path().filename());
  // Directory order is unspecified, so the names are sorted first. A temporary file left behind
  // would appear as a third name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"folder", "pipe"}));
}

// Files planted in a folder that others can write: a link is never followed when a log or debug.log is
// opened, and a file others could read becomes private.
TEST_F(Files, PrivateFilesFollowNoPlantedLinks) {
  ASSERT_TRUE(WriteWholeFile(Path("victim"), "owner's\n"));
  ASSERT_EQ(symlink(Path("victim").c_str(), Path("debug.log").c_str()), 0);
  // Both modes matter: "a" would add to the victim through the link, and "w" would empty it.
  for (const char* mode : {"a", "w"}) {
    FILE* file = OpenPrivateFile(Path("debug.log").c_str(), mode);
    EXPECT_EQ(file, nullptr) << mode;
    if (file != nullptr) std::fclose(file);
  }
  // The victim belongs to the same user, so the link itself is the reason for the refusal.
  // WriteFileReplacing, in contrast, does follow such a link.
  EXPECT_LT(OpenPrivateDescriptor(Path("debug.log").c_str(), true), 0);
  EXPECT_EQ(ReadWholeFile(Path("victim")), "owner's\n");
  // Giving a file to another user takes root's rights, so this part runs for root alone.
  if (geteuid() == 0) {
    ASSERT_TRUE(WriteWholeFile(Path("theirs.log"), ""));
    ASSERT_EQ(chown(Path("theirs.log").c_str(), 4242, 4242), 0);
    EXPECT_LT(OpenPrivateDescriptor(Path("theirs.log").c_str(), true), 0) << "another user's planted file";
  }

  ASSERT_TRUE(WriteWholeFile(Path("old.log"), "x\n"));
  ASSERT_EQ(chmod(Path("old.log").c_str(), 0644), 0);
  // An own file that others could read is not refused; opening it narrows 0644 to 0600.
  FILE* file = OpenPrivateFile(Path("old.log").c_str(), "a");
  ASSERT_NE(file, nullptr);
  std::fclose(file);
  EXPECT_EQ(ModeOf(Path("old.log")), 0600u);

  EXPECT_FALSE(WritableByOthers(dir_.path.c_str()));
  ASSERT_EQ(chmod(dir_.path.c_str(), 0777), 0);
  EXPECT_TRUE(WritableByOthers(dir_.path.c_str()));
  ASSERT_EQ(chmod(dir_.path.c_str(), 0700), 0);
}

TEST_F(Files, MasksFindNamesWithoutCase) {
  for (const char* name : {"README", "a.txt", "B.TXT", "c.txt.bak", "d.log"}) ASSERT_TRUE(WriteWholeFile(Path(name), ""));
  ASSERT_TRUE(MakeDirectories(Path("sub").c_str()));
  auto names = [&](const char* mask) {
    std::vector<std::string> found;
    for (const FoundFile& file : FindFiles(dir_.path, mask)) found.push_back(file.name + (file.directory ? "/" : ""));
    return found;
  };
  using Names = std::vector<std::string>;
  // "*.*" also finds names without a dot, such as README, and folders. The order is by byte value,
  // so capitals come before small letters.
  EXPECT_EQ(names("*.*"), (Names{"B.TXT", "README", "a.txt", "c.txt.bak", "d.log", "sub/"}));
  EXPECT_EQ(names("*.txt"), (Names{"B.TXT", "a.txt"}));
  // The star takes further dots too: in "c.txt.bak" it covers "xt.bak".
  EXPECT_EQ(names("?.t*"), (Names{"B.TXT", "a.txt", "c.txt.bak"}));
  EXPECT_EQ(names("read*.*"), (Names{"README"}));
  EXPECT_EQ(names("*.none"), Names{});
  EXPECT_EQ(FindFiles(Path("missing"), "*").size(), 0u);
}

TEST(MountTable, OnlyVolumesThatHoldFilesAreOffered) {
  TempDir dir = MakeTempDir("mounts");
  const std::string& t = dir.path;
  for (const char* folder : {"/usb stick", "/snap", "/nfs", "/over", "/pool"}) ASSERT_TRUE(MakeDirectories((t + folder).c_str()));
  ASSERT_TRUE(WriteWholeFile(t + "/hosts", "127.0.0.1 localhost\n"));
  // The fields are device, folder, type and options, and "\040" is the octal escape for a space.
  // The table also holds system mounts, a mount on a file (hosts), a folder that does not exist
  // (gone), a repeated row for the stick and a line with too few fields.
  const std::string table = "/dev/sda1 / ext4 rw 0 0\n"
                            "proc /proc proc rw 0 0\n"
                            "sysfs /sys sysfs rw 0 0\n"
                            "tmpfs /run tmpfs rw 0 0\n"
                            "overlay " + t + "/over overlay rw 0 0\n"
                            "/dev/sdb1 " + t + "/usb\\040stick vfat rw 0 0\n"
                            "/dev/loop3 " + t + "/snap squashfs ro 0 0\n"
                            "server:/export " + t + "/nfs nfs4 rw 0 0\n"
                            "/dev/sda1 " + t + "/hosts ext4 rw 0 0\n"
                            "/dev/sdb1 " + t + "/usb\\040stick vfat rw 0 0\n"
                            "/dev/sdc1 " + t + "/gone ext4 rw 0 0\n"
                            "tank/home " + t + "/pool zfs rw 0 0\n"
                            "broken line\n";
  ASSERT_TRUE(WriteWholeFile(t + "/mounts", table));
  // Three volumes remain, in table order, each with a final slash and the stick listed once.
  // "tank/home" shows that a device need not begin with a slash.
  EXPECT_EQ(MountedVolumes((t + "/mounts").c_str()),
            (std::vector<std::string>{t + "/usb stick/", t + "/nfs/", t + "/pool/"}));
  EXPECT_TRUE(MountedVolumes((t + "/missing").c_str()).empty());
  RemoveTempDir(dir);
}

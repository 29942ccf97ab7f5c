// The settings-file engine: reads, writes and deletes, the format an outside reader sees, forged entries
// and saves that are cut short.
#include "platform/profile.h"

#include "support/programs.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

// The tests drive the settings-file calls on real files in a temporary folder and judge them by
// return values, the bytes on disk and file metadata. A written change may stay pending until
// FlushPrivateProfiles, so a test flushes before it looks at the disk. To check the saved bytes
// themselves, a test copies them to a new name, which the engine has to read afresh. Two tests
// fork a child that does the saving, one to be killed and one to run under a file size limit, and
// the parent then inspects what is left.
extern char** environ;

namespace {

// Googletest builds a new fixture object for each test, so count_ starts again at 0 and only the
// folder keeps the file names of different tests apart.
class Profile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("wyst-profile");
    ASSERT_FALSE(dir_.path.empty());
  }
  void TearDown() override {
    FlushPrivateProfiles();  // nothing may stay pending for a folder that goes away
    RemoveTempDir(dir_);
  }

  // A fresh name per use: the engine keeps each file it has seen.
  std::string NewFile(const std::string& text = "", bool create = true) {
    // With create false the path is only handed out and nothing exists there, which is how the
    // tests reach the first save of a new file.
    std::string path = dir_.path + "/f" + std::to_string(++count_) + ".ini";
    if (create) {
      EXPECT_TRUE(WriteWholeFile(path, text));
    }
    return path;
  }
  // The result is built from the returned count and not up to the first zero byte, so lists of
  // names keep their separators. The default "?" tells a missing entry from an empty value.
  std::string Read(const std::string& file, const char* section, const char* key, const char* def = "?",
                   DWORD size = 700) {
    std::vector<char> buffer(size + 1, 'X');
    DWORD got = GetPrivateProfileString(section, key, def, buffer.data(), size, file.c_str());
    return std::string(buffer.data(), got);
  }
  // Lists hidden names too, because a save's temporary file starts with a dot. If the folder can't
  // be opened, the loop ends at once and the list is empty.
  std::vector<std::string> Files() {
    std::vector<std::string> names;
    DIR* dir = opendir(dir_.path.c_str());
    while (dirent* entry = dir != nullptr ? readdir(dir) : nullptr) {
      // Names that start with a dot count only when longer than two characters: ".f1.ini.Ab12Cd"
      // is kept, "." and ".." are not.
      if (entry->d_name[0] != '.' || std::string(entry->d_name).size() > 2) names.push_back(entry->d_name);
    }
    if (dir != nullptr) closedir(dir);
    names.erase(std::remove(names.begin(), names.end(), ".."), names.end());
    return names;
  }

  TempDir dir_;
  int count_ = 0;
};

// A value standing for a null pointer in the tables.
const char* const kNull = nullptr;

// The arguments of one write call. A null value deletes the key, and a null key deletes the whole
// section.
struct Write {
  const char* section;
  const char* key;
  const char* value;
};

// Mixes what a reader has to cope with: blanks around the equals sign, a second equals sign inside
// a value, an empty value, a line that is no entry, and both LF and CR LF line ends.
const char kFixture[] =
    "; comment line\n"
    "[Options]\n"
    "n0 = 1,2,3\n"
    "Name=Value with = sign\n"
    "empty=\n"
    "not an entry\n"
    "[other]\r\n"
    "x=17\r\n";

}  // namespace

TEST_F(Profile, Reads) {
  std::string file = NewFile(kFixture);
  struct Case {
    const char* section;
    const char* key;
    const char* def;
    DWORD size;
    // A std::string with an explicit length, since lists of names hold zero bytes: "n0", "Name"
    // and "empty" with one zero each make 3 + 5 + 6 = 14.
    std::string expected;
  };
  // The size counts the closing zero: 6 leaves room for the five letters of "Value", and 1 for
  // nothing but the zero. A list cut short keeps two bytes for its double zero, so size 5 returns
  // 3.
  const Case cases[] = {
      {"options", "N0", "d", 700, "1,2,3"},
      {"OPTIONS", "name", "d", 700, "Value with = sign"},
      {"options", "empty", "d", 700, ""},
      {"options", "missing", "d", 700, "d"},
      {"options", "missing", kNull, 700, ""},
      {"nosuch", "x", "d", 700, "d"},
      {"other", "x", "d", 700, "17"},
      {"options", "name", "d", 6, "Value"},
      {"options", "name", "d", 1, ""},
      {"options", kNull, "d", 700, std::string("n0\0Name\0empty\0", 14)},
      {"options", kNull, "d", 5, std::string("n0\0", 3)},
      {"nosuch", kNull, "d", 700, ""},
      {kNull, kNull, "d", 700, std::string("Options\0other\0", 14)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Read(file, c.section, c.key, c.def, c.size), c.expected)
        << (c.section ? c.section : "(null)") << " / " << (c.key ? c.key : "(null)") << " size " << c.size;
  }
  // Looks past the returned count of 3: bytes 3 and 4 must both be zero. The 'X' filling makes a
  // terminator that was not written show up.
  std::vector<char> list(5, 'X');
  GetPrivateProfileString("options", nullptr, "", list.data(), 5, file.c_str());
  EXPECT_EQ(list[3], '\0');
  EXPECT_EQ(list[4], '\0');

  EXPECT_EQ(GetPrivateProfileInt("other", "X", 5, file.c_str()), 17u);
  EXPECT_EQ(GetPrivateProfileInt("other", "y", 5, file.c_str()), 5u);
  // Number reading stops at the first character that is no digit, so "1,2,3" gives 1. A value
  // without leading digits gives 0; the default 5 is only for a missing key.
  EXPECT_EQ(GetPrivateProfileInt("options", "n0", 5, file.c_str()), 1u);
  EXPECT_EQ(GetPrivateProfileInt("options", "name", 5, file.c_str()), 0u);
}

TEST_F(Profile, WritesAndDeletes) {
  struct Case {
    const char* initial;  // null: no file yet
    std::vector<Write> writes;
    const char* expected;  // null: still no file
  };
  // Names match without regard to case, and the spelling already in the file stays. A new key goes
  // after the section's last entry, ahead of trailing comments and blank lines; a new section is
  // set off by a blank line. Deleting a key reaches every section of that name, so [a] and [A]
  // both lose k. Deletes on a file that does not exist succeed.
  const Case cases[] = {
      {nullptr, {{"a", "k", "v"}}, "[a]\nk=v\n"},
      {"[Sec]\nKey=1\nother=2\n", {{"sec", "KEY", "3"}}, "[Sec]\nKey=3\nother=2\n"},
      {"[a]\nx=1\n; end of a\n\n[b]\ny=2\n", {{"A", "z", "3"}}, "[a]\nx=1\nz=3\n; end of a\n\n[b]\ny=2\n"},
      {"[a]\nx=1\n", {{"b", "y", "2"}}, "[a]\nx=1\n\n[b]\ny=2\n"},
      {"[a]\nx=1\ny=2\n", {{"a", "X", kNull}}, "[a]\ny=2\n"},
      {"[a]\nx=1\n\n[b]\ny=2\n", {{"A", kNull, kNull}}, "[b]\ny=2\n"},
      {"; top\njunk line\n[a]\n#chan=1\n", {{"a", "#chan", "2"}}, "; top\njunk line\n[a]\n#chan=2\n"},
      {"[a]\nk=1\n[A]\nk=2\n", {{"a", "k", kNull}}, "[a]\n[A]\n"},
      {"[a]\nk=1\n", {{"a", "k", "  padded  "}}, "[a]\nk=padded\n"},
      {"[a]\nk=1\n", {{"a", "k", "x"}, {"a", kNull, kNull}, {"a", "n0", "y"}}, "[a]\nn0=y\n"},
      {nullptr, {{"a", "k", kNull}, {"a", kNull, kNull}}, nullptr},
  };
  for (const Case& c : cases) {
    std::string file = NewFile(c.initial ? c.initial : "", c.initial != nullptr);
    for (const Write& w : c.writes) {
      EXPECT_TRUE(WritePrivateProfileString(w.section, w.key, w.value, file.c_str()));
    }
    ASSERT_TRUE(FlushPrivateProfiles()) << PrivateProfileFailure();
    if (c.expected == nullptr) {
      EXPECT_NE(access(file.c_str(), F_OK), 0) << "a delete made the file";
    } else {
      EXPECT_EQ(ReadWholeFile(file), c.expected) << (c.initial ? c.initial : "(no file)");
    }
  }
}

TEST_F(Profile, NewFileIsPrivateAndLooserModesBecomePrivate) {
  std::string file = NewFile("", false);
  ASSERT_TRUE(WritePrivateProfileString("a", "k", "v", file.c_str()));
  ASSERT_TRUE(FlushPrivateProfiles());
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  ASSERT_EQ(chmod(file.c_str(), 0644), 0);
  // The value has to differ from the "v" already saved: a change that leaves the contents as they
  // were writes nothing, and the mode would stay 0644.
  ASSERT_TRUE(WritePrivateProfileString("a", "k", "w", file.c_str()));
  ASSERT_TRUE(FlushPrivateProfiles());
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u) << "a settings file others can read holds sealed passwords and more";
}

// A value keeps its bytes through a read and a write: a CR of its own before the line's CR LF too.
TEST_F(Profile, LineEndsAndCarriageReturnsOfValuesStay) {
  // The first entry ends in CR CR LF: the last CR belongs to the line end, the one before it to
  // the value. In the last entry the trailing blank and tab are trimmed, but the trimming stops at
  // the CR.
  std::string file = NewFile("[a]\r\nk=v\r\r\nplain=p\nblank=b\r \t\n");
  EXPECT_EQ(Read(file, "a", "k"), "v\r");
  EXPECT_EQ(Read(file, "a", "blank"), "b\r");
  ASSERT_TRUE(WritePrivateProfileString("a", "new", "n", file.c_str()));
  ASSERT_TRUE(FlushPrivateProfiles());
  // The line of "blank" now ends in CR LF. With a bare LF after the value "b\r", the next reader
  // would take that CR for part of the line end and return "b".
  EXPECT_EQ(ReadWholeFile(file), "[a]\r\nk=v\r\r\nplain=p\nblank=b\r\r\nnew=n\n");
  std::string copy = NewFile(ReadWholeFile(file));  // read afresh from the bytes written
  EXPECT_EQ(Read(copy, "a", "blank"), "b\r");
}

// Rewriting a section with the values it holds (as a saver does that deletes its section first) leaves
// the file alone: no rename, no fsync.
TEST_F(Profile, ChangesThatEndWhereTheyBeganWriteNothing) {
  std::string file = NewFile("[wyst]\nnick=joe\nhost=h\n");
  EXPECT_EQ(Read(file, "wyst", "nick"), "joe");
  // A save that renames a new file into place gives the path another inode number, so comparing
  // st_ino shows a rewrite even when the contents are equal.
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  for (int i = 0; i < 3; ++i) {
    ASSERT_TRUE(WritePrivateProfileString("wyst", nullptr, nullptr, file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("wyst", "nick", "joe", file.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("wyst", "host", "h", file.c_str()));
    ASSERT_TRUE(FlushPrivateProfiles());
  }
  struct stat after {};
  ASSERT_EQ(stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino) << "the file was written again";
  EXPECT_EQ(ReadWholeFile(file), "[wyst]\nnick=joe\nhost=h\n");
}

TEST_F(Profile, StaleTemporaryFilesOfASaveCutShortAreRemoved) {
  std::string file = NewFile("[a]\nk=1\n");
  std::string base = file.substr(file.rfind('/') + 1);
  // Temporary names are a dot, the settings file's own name, a dot and six characters. The third
  // file has the same ending but another base name, so its age alone must not get it removed.
  std::string stale = dir_.path + "/." + base + ".Ab12Cd";
  std::string fresh = dir_.path + "/." + base + ".Xy34Zw";
  std::string other = dir_.path + "/.notes.txt.Ab12Cd";
  for (const std::string& path : {stale, fresh, other}) ASSERT_TRUE(WriteWholeFile(path, "part"));
  // Access and modification time, both set an hour back. The fresh file keeps its present time, so
  // only age tells it from the stale one.
  timespec old[2] = {{std::time(nullptr) - 3600, 0}, {std::time(nullptr) - 3600, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, stale.c_str(), old, 0), 0);
  ASSERT_EQ(utimensat(AT_FDCWD, other.c_str(), old, 0), 0);
  // This first read of the file is what sets off the clean-up; nothing has been written or flushed
  // through the engine here.
  EXPECT_EQ(Read(file, "a", "k"), "1");
  EXPECT_NE(access(stale.c_str(), F_OK), 0) << "a stale temporary file stayed";
  EXPECT_EQ(access(fresh.c_str(), F_OK), 0) << "a save that may be running lost its file";
  EXPECT_EQ(access(other.c_str(), F_OK), 0) << "another file's temporary was removed";
}

// A settings file planted in the folder as another user's link is neither read nor written through.
TEST_F(Profile, AnotherUsersLinkIsNotFollowed) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give the link another owner";
  std::string victim = NewFile("[a]\nk=victim\n");
  std::string link = dir_.path + "/planted.ini";
  ASSERT_EQ(symlink(victim.c_str(), link.c_str()), 0);
  // lchown changes the owner of the link itself, where chown would follow it and change the victim
  // file instead.
  ASSERT_EQ(lchown(link.c_str(), 4242, 4242), 0);
  EXPECT_EQ(Read(link, "a", "k"), "?");
  // The results are left unchecked on purpose: the test only asks that the victim's bytes stay the
  // same, whatever the calls report.
  WritePrivateProfileString("a", "k", "mine", link.c_str());
  FlushPrivateProfiles();
  EXPECT_EQ(ReadWholeFile(victim), "[a]\nk=victim\n");
}

TEST_F(Profile, NoValueOrNameCanForgeAnotherEntry) {
  std::string file = NewFile("[a]\nk=1\n");
  // A value with line breaks is accepted, but each CR and each LF becomes a blank, so
  // "x\r\n[evil]" is stored as "x  [evil]" on one line.
  ASSERT_TRUE(WritePrivateProfileString("a", "k", "x\r\n[evil]\r\nk2=y\nk=z", file.c_str()));
  // Names are refused instead of altered. Each of these would read back as something else: a split
  // at the wrong equals sign, a section header, a comment, a second line or no name at all.
  for (const char* key : {"=x", "[x", ";x", "a\nb=c", "a\rb", "", "  "}) {
    EXPECT_FALSE(WritePrivateProfileString("a", key, "v", file.c_str())) << key;
  }
  for (const char* section : {"a]\n[b", "a\nb", "x]", ""}) {
    EXPECT_FALSE(WritePrivateProfileString(section, "k", "v", file.c_str())) << section;
  }
  ASSERT_TRUE(FlushPrivateProfiles());
  EXPECT_EQ(ReadWholeFile(file), "[a]\nk=x  [evil]  k2=y k=z\n");
  std::string other = NewFile(ReadWholeFile(file));  // read back by a fresh reader
  EXPECT_EQ(Read(other, nullptr, nullptr), std::string("a\0", 2));
  EXPECT_EQ(Read(other, "a", nullptr), std::string("k\0", 2));
}

TEST_F(Profile, ChangesOnDiskBySomeoneElseAreSeenAndKept) {
  std::string file = NewFile("[a]\nk=1\n");
  EXPECT_EQ(Read(file, "a", "k"), "1");
  ASSERT_TRUE(WriteWholeFile(file, "[a]\nk=22\n"));
  EXPECT_EQ(Read(file, "a", "k"), "22");

  ASSERT_TRUE(WritePrivateProfileString("a", "mine", "m", file.c_str()));
  // The file is replaced while "mine" is still pending. The flush must apply that one key to the
  // new contents, not write back the copy read earlier, which would lose k=333 and [b].
  ASSERT_TRUE(WriteWholeFile(file, "[a]\nk=333\n[b]\ntheirs=t\n"));
  ASSERT_TRUE(FlushPrivateProfiles());
  EXPECT_EQ(ReadWholeFile(file), "[a]\nk=333\nmine=m\n[b]\ntheirs=t\n");
}

TEST_F(Profile, SymbolicLinkIsWrittenThrough) {
  std::string target = NewFile("[a]\nk=1\n");
  std::string link = dir_.path + "/link.ini";
  ASSERT_EQ(symlink(target.c_str(), link.c_str()), 0);
  ASSERT_TRUE(WritePrivateProfileString("a", "k", "2", link.c_str()));
  ASSERT_TRUE(FlushPrivateProfiles());
  struct stat info {};
  // lstat looks at the link itself. Had the save renamed its new file onto the link's path, a
  // regular file would stand here and the target would still hold k=1.
  ASSERT_EQ(lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_EQ(ReadWholeFile(target), "[a]\nk=2\n");
}

// Runs python3 with an argument vector and returns its standard output; sets ran to false when it could
// not be started.
static std::string RunPython(const std::string& script, const std::string& argument, bool& ran, int& status) {
  const std::string python = TestProgram("python3");
  int out[2];
  ran = false;
  if (pipe(out) != 0) return "";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  // The strings own the bytes that argv points into, so words must stay unchanged and alive until
  // the spawn call is done.
  std::vector<std::string> words = {python, "-c", script, argument};
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, python.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go before the reading starts; while it is open, read
  // never reports the end and the loop would hang.
  close(out[1]);
  std::string text;
  char chunk[4096];
  ssize_t got = 0;
  while (spawned == 0 && (got = read(out[0], chunk, sizeof chunk)) > 0) text.append(chunk, static_cast<size_t>(got));
  close(out[0]);
  if (spawned != 0) return "";
  // Waiting comes after the pipe is drained. In the other order a child with more output than the
  // pipe holds would block, and neither side would go on.
  waitpid(pid, &status, 0);
  // Exit status 127 can mean that the program could not be executed although posix_spawn itself
  // reported success.
  ran = !(WIFEXITED(status) && WEXITSTATUS(status) == 127);
  return text;
}

TEST_F(Profile, OutsideReaderSeesWhatWasWritten) {
  std::string file = NewFile("; kept comment\n[Wyst]\nuser=someone\n");
  // Section and key names change case between calls and must still land in one section and one
  // entry. "gone" is added and deleted before the flush, so it must leave no trace.
  const Write writes[] = {
      {"wyst", "nick", "Nick"},
      {"wyst", "USER", "other one"},
      {"Options", "n0", "1,0,1,85"},
      {"options", "n1", "a=b:c;d #e"},
      {"#Channel", "#Chan", "on"},
      {"files", "servers", "servers.ini"},
      {"files", "break", "one\ntwo=2\n[x]"},
      {"gone", "k", "v"},
      {"gone", nullptr, nullptr},
  };
  for (const Write& w : writes) ASSERT_TRUE(WritePrivateProfileString(w.section, w.key, w.value, file.c_str()));
  ASSERT_TRUE(FlushPrivateProfiles());

  // strict=True makes a repeated section or key an error, so a duplicate ends the script with a
  // nonzero status. Setting optionxform to str keeps the case of keys, which configparser would
  // otherwise lower.
  const std::string script =
      "import configparser, sys\n"
      "p = configparser.ConfigParser(interpolation=None, delimiters=('=',), comment_prefixes=(';',),\n"
      "                              inline_comment_prefixes=None, strict=True, empty_lines_in_values=False)\n"
      "p.optionxform = str\n"
      "p.read(sys.argv[1], encoding='latin-1')\n"
      "for s in p.sections():\n"
      "    for k, v in p.items(s):\n"
      "        print(s + '|' + k + '|' + v)\n";
  bool ran = false;
  int status = 0;
  std::string got = RunPython(script, file, ran, status);
  ASSERT_TRUE(ran) << "python3 is missing; tools/test installs it";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << got;
  EXPECT_EQ(got,
            "Wyst|user|other one\n"
            "Wyst|nick|Nick\n"
            "Options|n0|1,0,1,85\n"
            "Options|n1|a=b:c;d #e\n"
            "#Channel|#Chan|on\n"
            "files|servers|servers.ini\n"
            "files|break|one two=2 [x]\n");
}

// The child writes the whole file again and again, each time with one version number in every value,
// until it is killed; whatever moment the kill hits, the file holds one version whole.
TEST_F(Profile, KillDuringSaveLeavesOneWholeFile) {
  std::string file = NewFile("", false);
  // At about 155 bytes a line, 3000 keys make a file of over 450,000 bytes, which gives the kill a
  // wide stretch of saving to land in.
  constexpr int kKeys = 3000;
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::string padding(150, 'p');
    for (int version = 1;; ++version) {
      for (int i = 0; i < kKeys; ++i) {
        std::string value = std::to_string(version) + padding;
        WritePrivateProfileString("list", ("n" + std::to_string(i)).c_str(), value.c_str(), file.c_str());
      }
      if (!FlushPrivateProfiles()) _exit(2);
    }
  }
  // Waits up to ten seconds for the first save to appear. The 60 milliseconds after it let the
  // child get into later versions, so the kill meets a file that is being replaced.
  for (int i = 0; i < 1000 && access(file.c_str(), F_OK) != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  // A child that exits by itself had a failed flush (status 2), and the kill would then have
  // tested nothing.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself: " << status;

  std::string copy = NewFile(ReadWholeFile(file));
  std::string first = Read(copy, "list", "n0");
  ASSERT_NE(first, "?");
  for (int i = 0; i < kKeys; ++i) {
    ASSERT_EQ(Read(copy, "list", ("n" + std::to_string(i)).c_str()), first) << "key " << i;
  }
}

// A disk that fills up during the save: the flush fails and says so, the old file stays whole, no
// temporary file is left, and the change is written by the next flush once there is room.
TEST_F(Profile, FailedWriteIsReportedAndKeepsTheOldFile) {
  std::string file = NewFile("[a]\nk=old\n");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Writing past the size limit raises SIGXFSZ, which ends the process by default. Ignored, it
    // lets the write fail with an error that the engine can report.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    // Only the soft limit is lowered, to 4096 bytes against a value of 8000. The hard limit stays,
    // so the process may raise the soft one again below.
    rlimit small = limit;
    small.rlim_cur = 4096;
    setrlimit(RLIMIT_FSIZE, &small);
    std::string big(8000, 'b');
    WritePrivateProfileString("a", "k", big.c_str(), file.c_str());
    // A failed check in the child would not reach the parent's test result, so each step has an
    // exit status of its own. _exit also skips the fixture's clean-up, which would remove the
    // folder under the parent.
    if (FlushPrivateProfiles()) _exit(3);
    if (std::string(PrivateProfileFailure()).find(file) == std::string::npos) _exit(4);
    if (ReadWholeFile(file) != "[a]\nk=old\n") _exit(5);
    setrlimit(RLIMIT_FSIZE, &limit);
    // No write call comes between the two flushes, so this one succeeds with the new value only if
    // the failed flush kept the change pending.
    if (!FlushPrivateProfiles()) _exit(6);
    if (PrivateProfileFailure()[0] != '\0') _exit(7);
    _exit(ReadWholeFile(file) == "[a]\nk=" + big + "\n" ? 0 : 8);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Files().size(), 1u) << "a temporary file was left behind";
}

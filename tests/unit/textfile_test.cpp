// Text files as line lists: ini sections, line limits, saving in place of a section, file search.
#include "core/textutil.h"

#include "core/settings.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Checks line lists against files in a temporary program folder, to which the bare names given to
// LoadLines and SaveLines are relative. Loading tests write raw bytes first and compare the
// resulting texts; saving tests build a list with Make, save it and compare the whole file. Two
// tests mix in profile writes that have not been flushed, since both routes can reach the same ini
// file. The rest covers name lookup and the recursive search.
class TextFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempDir("wyst-textfile");
    ASSERT_FALSE(dir_.path.empty());
    gProgramDir = dir_.path + "/";
  }
  void TearDown() override {
    FlushPrivateProfiles();  // nothing may stay pending for a folder that goes away
    RemoveTempDir(dir_);
  }
  std::string Path(const std::string& name) { return gProgramDir + name; }
  // Takes over the list and frees it after copying, so a load call can be passed straight in and
  // its result must not be used again.
  static std::vector<std::string> Texts(Linklist list) {
    std::vector<std::string> texts;
    for (ListNode* node = list; node != nullptr; node = node->next) texts.push_back(node->text);
    ListFree(list);
    return texts;
  }
  static Linklist Make(const std::vector<std::string>& texts) {
    Linklist list = nullptr;
    for (const std::string& text : texts) list = ListAdd(list, text.c_str(), LIST_APPEND, 0);
    return list;
  }
  TempDir dir_;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(TextFile, IniSectionValues) {
  // The section name matches in any case, and the key names do not matter here: zz and q are taken
  // like n0. A line without "=" and an empty value are dropped, and reading stops at [next].
  ASSERT_TRUE(WriteWholeFile(Path("urls.ini"),
                             "[other]\nn0=a URL:x\n[URLS]\nzz=first URL:http://1\nn0=no address\n"
                             "comment line\nq=second URL:http://2\nempty=\n[next]\nn0=b URL:y\n"));
  EXPECT_EQ(Texts(LoadLines("urls.ini", "[urls]", kLinesUrls)), (Lines{"first URL:http://1", "second URL:http://2"}));
  EXPECT_EQ(Texts(LoadLines("urls.ini", "[urls]", kLinesNonEmpty)),
            (Lines{"first URL:http://1", "no address", "second URL:http://2"}));
  EXPECT_EQ(LoadLines("urls.ini", "[missing]", kLinesNonEmpty), nullptr);
  EXPECT_EQ(LoadLines("nosuch.ini", "[urls]", kLinesNonEmpty), nullptr);
}

TEST_F(TextFile, PlainLinesAndTheirLimits) {
  // The carriage return goes, and so do the empty lines at the end; the one between "one" and
  // "two" survives when empty lines are asked for.
  ASSERT_TRUE(WriteWholeFile(Path("a.txt"), "one\r\n\ntwo\n\n\n\n"));
  EXPECT_EQ(Texts(LoadLines("a.txt", nullptr, kLinesWithEmpty)), (Lines{"one", "", "two"}));
  EXPECT_EQ(Texts(LoadLines("a.txt", nullptr, kLinesNonEmpty)), (Lines{"one", "two"}));

  ASSERT_TRUE(WriteWholeFile(Path("long.txt"), std::string(1000, 'x') + "\n"));
  Lines lines = Texts(LoadLines("long.txt", nullptr, kLinesNonEmpty));
  ASSERT_EQ(lines.size(), 2u);
  // An overlong line is split, not rejected, and loses text at the split: 650 + 301 = 951 of the
  // 1000 characters arrive. That fits a read of 699 characters cut to 650, with 1000 - 699 = 301
  // left for the next line.
  EXPECT_EQ(lines[0].size(), 650u);
  EXPECT_EQ(lines[1].size(), 301u);
}

TEST_F(TextFile, SavedSectionReplacesTheOldOneAtTheEnd) {
  ASSERT_TRUE(WriteWholeFile(Path("servers.ini"), "\n\n[servers]\nn0=old\nn1=older\n\n\n[groups]\nn0=g\n\n\n[tail]\nk=v\n\n"));
  // The empty entry keeps its number and is saved as "n1=", unlike in SaveSettingList, which skips
  // it. Surplus blank lines between the other sections shrink to one.
  Linklist list = Make({"new", ""});
  EXPECT_EQ(SaveLines("servers.ini", "[servers]", list), 1);
  ListFree(list);
  EXPECT_EQ(ReadWholeFile(Path("servers.ini")), "[groups]\nn0=g\n\n[tail]\nk=v\n\n[servers]\nn0=new\nn1=\n");

  // A line break inside an entry becomes a space; otherwise the rest of the entry would start a
  // section of its own.
  list = Make({"line\n[forged]"});
  EXPECT_EQ(SaveLines("fresh.ini", "[urls]", list), 1);
  ListFree(list);
  EXPECT_EQ(ReadWholeFile(Path("fresh.ini")), "[urls]\nn0=line [forged]\n");

  // Saving an empty list succeeds without creating a file.
  EXPECT_EQ(SaveLines("never.ini", "[urls]", nullptr), 1);
  EXPECT_FALSE(FileExists(Path("never.ini").c_str()));
  EXPECT_EQ(RemoveIniSection("fresh.ini", "[URLS]"), 1);
  EXPECT_EQ(ReadWholeFile(Path("fresh.ini")), "");
}

TEST_F(TextFile, SaveAfterPendingSettingsKeepsBoth) {
  std::string path = Path("side.ini");
  ASSERT_TRUE(WriteWholeFile(path, "[a]\nk=1\n"));
  // This value may still be pending when SaveLines rewrites the file. The save has to take it in,
  // or k would fall back to 1, and the later flush must not drop the new [b] section.
  ASSERT_TRUE(WritePrivateProfileString("a", "k", "2", path.c_str()));
  Linklist list = Make({"x"});
  EXPECT_EQ(SaveLines("side.ini", "[b]", list), 1);
  ListFree(list);
  ASSERT_TRUE(FlushPrivateProfiles());
  EXPECT_EQ(ReadWholeFile(path), "[a]\nk=2\n\n[b]\nn0=x\n");
}

TEST_F(TextFile, LoadSeesValuesWrittenAMomentAgo) {
  std::string path = Path("servers.ini");
  // No flush follows, so LoadLines has to see the value even if it is not on disk yet.
  ASSERT_TRUE(WritePrivateProfileString("servers", "n0", "Random server SERVER:irc.example.org:6667", path.c_str()));
  EXPECT_EQ(Texts(LoadLines("servers.ini", "[servers]", kLinesNonEmpty)),
            (Lines{"Random server SERVER:irc.example.org:6667"}));
}

TEST_F(TextFile, PlainFileSaveAndDataFileNames) {
  Linklist list = Make({"one", "two"});
  EXPECT_EQ(SaveLines("channels.txt", nullptr, list), 1);
  ListFree(list);
  EXPECT_EQ(ReadWholeFile(Path("channels.txt")), "one\ntwo\n");

  std::string out;
  // A bare name is resolved only if the file exists. A name with a folder part gives a path
  // without that check, as "sub\\missing.txt" shows.
  EXPECT_EQ(ResolveDataFile("channels.txt", out), 1);
  EXPECT_EQ(out, Path("channels.txt"));
  EXPECT_EQ(ResolveDataFile("missing.txt", out), 0);
  EXPECT_EQ(ResolveDataFile("sub\\missing.txt", out), 1);
  EXPECT_EQ(out, Path("sub/missing.txt"));
  EXPECT_EQ(ResolveDataFile("/etc/hosts", out), 1);
  EXPECT_EQ(out, "/etc/hosts");
  EXPECT_EQ(ResolveDataFile("", out), 0);
}

TEST_F(TextFile, FindFileRecursive) {
  ASSERT_TRUE(MakeDirectories(Path("a/b").c_str()));
  ASSERT_TRUE(MakeDirectories(Path(".hidden").c_str()));
  ASSERT_TRUE(WriteWholeFile(Path("z.TXT"), ""));
  ASSERT_TRUE(WriteWholeFile(Path("a/x.txt"), ""));
  ASSERT_TRUE(WriteWholeFile(Path("a/b/y.txt"), ""));
  ASSERT_TRUE(WriteWholeFile(Path(".hidden/h.txt"), ""));
  // A link back to the top folder: following it would find the same files again and could go round
  // without end.
  ASSERT_EQ(symlink(dir_.path.c_str(), Path("a/loop").c_str()), 0);

  std::string dir = gProgramDir;
  std::string out;
  // The number asks for the nth match, and the result is how many were counted. Files of a folder
  // come before those of its subfolders: z.TXT is 1, a/x.txt 2 and a/b/y.txt 3.
  EXPECT_EQ(FindFileRecursive(dir, "*.txt", out, 2, nullptr, 0), 2);
  EXPECT_EQ(out, Path("a/x.txt"));
  EXPECT_EQ(dir, gProgramDir) << "the folder is restored";
  // Asking for more than there are gives the total and an empty path; 3 shows that the hidden
  // folder and the link were passed over.
  EXPECT_EQ(FindFileRecursive(dir, "*.txt", out, 99, nullptr, 0), 3);
  EXPECT_EQ(out, "");
  EXPECT_EQ(FindFileRecursive(dir, "y.txt", out, 1, nullptr, 0), 1);
  EXPECT_EQ(out, Path("a/b/y.txt"));
  // With the last argument set, folders are matched instead, so "*" gives a and not z.TXT.
  EXPECT_EQ(FindFileRecursive(dir, "*", out, 1, nullptr, 1), 1);
  EXPECT_EQ(out, Path("a"));
}

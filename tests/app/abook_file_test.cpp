// The address book file (entries read, saved at the end, removed, the older settings section converted)
// and the who-is answer the address book collects from the server's replies.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/config.h"
#include "core/linelist.h"
#include "core/settings.h"
#include "platform/profile.h"
#include "support/tempdir.h"
#include "ui/ui.h"

namespace {

// Checks the address book functions on files in a temporary directory, and the who-is collection
// on plain globals, without a window or a server. Lists are flattened into pairs of kind and text,
// so that one comparison covers both content and order. The file tests point the program, book and
// settings paths into the directory and put them back afterwards. The who-is tests set up a
// pending question by hand, feed it answers and end it.
std::vector<std::pair<int, std::string>> Nodes(ListNode* list) {
  std::vector<std::pair<int, std::string>> nodes;
  for (ListNode* node = list; node != nullptr; node = node->next) nodes.emplace_back(node->value, node->text);
  return nodes;
}

class AddressBookFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = MakeTempDir("abook");
    savedFile = gAddressBookFile;
    savedProgramDir = gProgramDir;
    savedSettings = gSettingsFile;
    // The relative picture paths in these tests are looked up under this folder.
    gProgramDir = dir.path + "/";
    gAddressBookFile = dir.path + "/addrbk.ini";
    gSettingsFile = dir.path + "/wyst.ini";
  }
  void TearDown() override {
    gAddressBookFile = savedFile;
    gProgramDir = savedProgramDir;
    gSettingsFile = savedSettings;
    RemoveTempDir(dir);
  }
  std::string Book() { return ReadWholeFile(gAddressBookFile); }
  TempDir dir;
  std::string savedFile, savedProgramDir, savedSettings;
};

TEST_F(AddressBookFileTest, SavingReplacesTheSectionAtTheEnd) {
  WriteWholeFile(gAddressBookFile, "[ann]\nname=Ann\n\n[bob]\nname=Old\nemail=old@x.org\n\n[cy]\nname=Cy\n");
  AddressFields bob{"bob", "Bob B", "", "http://bob.org", "bob.host", "", "one\r\n\r\nthree\r\n"};
  ASSERT_EQ(WriteAddressEntry(bob), 1);
  // The old section goes as a whole, so bob's former email does not survive, and the new one is
  // put after cy. Empty fields get no line, but the empty line inside the notes stays as note2=,
  // while the \r\n at their end makes no note4.
  EXPECT_EQ(Book(),
            "[ann]\nname=Ann\n\n[cy]\nname=Cy\n\n[bob]\nname=Bob B\nwebsite=http://bob.org\nipaddr=bob.host\n"
            "note1=one\nnote2=\nnote3=three\n");
  EXPECT_EQ(WriteAddressEntry(AddressFields{}), 0);
}

TEST_F(AddressBookFileTest, EntriesReadByNickWithTheirFields) {
  WriteWholeFile(dir.path + "/pic.bmp", "BM");
  // The text holds an indented key in capitals, an unknown key, an empty note, a picture that does
  // not exist, a value with "=" in it and a section without a name.
  WriteWholeFile(gAddressBookFile,
                 "[Ann]\n  NAME=Ann A\nemail=ann@x.org\ncolour=red\nnote1=hi\nnote2=\npicture=pic.bmp\n"
                 "\n[bob]\npicture=gone.bmp\nipaddr=b=c\n[]\n");
  ListNode* nicks = ReadAddressBook(nullptr, 0);
  // A null nick with mode 0 lists just the section names, each with kind 0; the empty [] is left
  // out.
  EXPECT_EQ(Nodes(nicks), (std::vector<std::pair<int, std::string>>{{0, "Ann"}, {0, "bob"}}));
  // The returned list belongs to the caller, who frees it.
  ListFree(nicks);
  ListNode* ann = ReadAddressBook("ann", 1);
  // The look-up ignores case, and the first node holds the nick as asked for, not as stored. The
  // unknown colour is skipped, the empty note keeps its place, and the picture comes back as a
  // full path.
  EXPECT_EQ(Nodes(ann), (std::vector<std::pair<int, std::string>>{{ABF_NICK, "ann"},
                                                                 {ABF_NAME, "Ann A"},
                                                                 {ABF_EMAIL, "ann@x.org"},
                                                                 {ABF_NOTE, "hi"},
                                                                 {ABF_NOTE, ""},
                                                                 {ABF_PICTURE, dir.path + "/pic.bmp"}}));
  EXPECT_EQ(FindAddressField(ann, ABF_EMAIL), "ann@x.org");
  EXPECT_EQ(FindAddressField(ann, ABF_WEBSITE), "");
  ListFree(ann);
  ListNode* bob = ReadAddressBook("BOB", 1);
  // The first "=" alone splits key from value, so b=c stays whole; the picture is dropped because
  // gone.bmp does not exist.
  EXPECT_EQ(Nodes(bob), (std::vector<std::pair<int, std::string>>{{ABF_NICK, "BOB"}, {ABF_IPADDR, "b=c"}}));
  ListFree(bob);
  EXPECT_EQ(ReadAddressBook("cy", 1), nullptr);
  RemoveAddressEntry("Ann");
  nicks = ReadAddressBook(nullptr, 0);
  EXPECT_EQ(Nodes(nicks), (std::vector<std::pair<int, std::string>>{{0, "bob"}}));
  ListFree(nicks);
}

TEST_F(AddressBookFileTest, PictureFolderComesFromTheFirstStoredPicture) {
  WriteWholeFile(dir.path + "/pic.bmp", "BM");
  WriteWholeFile(gAddressBookFile, "[a]\npicture=plain.bmp\n[b]\npicture= " + dir.path + "/pic.bmp\n");
  ReadAddressBook(nullptr, 2);
  // Mode 2 leaves its answer in gFileBuf. plain.bmp names no folder, so the search goes on to [b],
  // where the blank after "=" is skipped.
  EXPECT_EQ(std::string(gFileBuf), dir.path + "/");
  WriteWholeFile(gAddressBookFile, "[a]\npicture=" + dir.path + "/gone.bmp\n[b]\npicture=" + dir.path + "/pic.bmp\n");
  ReadAddressBook(nullptr, 2);
  // The first picture with a folder decides: gone.bmp does not exist, so the answer is empty
  // although [b] has a good one.
  EXPECT_EQ(std::string(gFileBuf), "");
}

TEST_F(AddressBookFileTest, OlderSectionIsConvertedOnce) {
  WriteWholeFile(gSettingsFile, "[UserCentral]\nn0=ann : Ann A : ann@x.org\nn1=bob : Bob\n[other]\nk=v\n");
  MigrateUserCentral();
  // The second line has no e-mail part and does not reach the book.
  EXPECT_EQ(Book(), "[ann]\nname=Ann A\nemail=ann@x.org\n\n");
  char value[64] = "";
  GetPrivateProfileString("UserCentral", "n0", "", value, sizeof value, gSettingsFile.c_str());
  EXPECT_STREQ(value, "");
  WriteWholeFile(gSettingsFile, "[UserCentral]\nn0=cy : Cy : cy@x.org\n");
  MigrateUserCentral();
  // The second call adds nothing, although the settings hold a new entry by then.
  EXPECT_EQ(Book(), "[ann]\nname=Ann A\nemail=ann@x.org\n\n");
}

class AddressBookWhoisTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The list outlives the question, so it is freed here.
    ListFree(gAddressBookWhois);
    gAddressBookWhois = nullptr;
    gAddressBookWhoisPage = 0;
    gAddressBookStartPage = 0;
  }
  void Ask(const char* nick) {
    gAddressBookWhois = ListAdd(nullptr, nick, LIST_APPEND, 0);
    // A nonzero page marks the question as pending; ending it sets the page to 0.
    gAddressBookWhoisPage = 157;
    gAddressBookStartPage = ABP_ADDRESSES;
  }
};

TEST_F(AddressBookWhoisTest, AnswerIsCollectedForTheAskedNickAndOpensTheWhoisPage) {
  EXPECT_EQ(IsAddressBookWhois("ann"), 0);
  Ask("Ann");
  EXPECT_EQ(IsAddressBookWhois("ANN"), 1);
  EXPECT_EQ(IsAddressBookWhois("bob"), 0);
  AddAddressBookWhois("Ann A", WIK_NAME);
  EndAddressBookWhois();
  EXPECT_EQ(gAddressBookStartPage, ABP_WHOIS);
  EXPECT_EQ(gAddressBookWhoisPage, 0);
  // The nick still heads the list, but with the page at 0 it no longer matches, so later replies
  // are not taken for this question.
  EXPECT_EQ(IsAddressBookWhois("ann"), 0);
  EXPECT_EQ(FindAddressField(gAddressBookWhois, WIK_NAME), "Ann A");
}

TEST_F(AddressBookWhoisTest, NoSuchNickEndsWithoutOpening) {
  Ask("ghost");
  NoSuchAddressBookWhois();
  EndAddressBookWhois();
  // The question ends, but the start page stays, unlike after a real answer.
  EXPECT_EQ(gAddressBookStartPage, ABP_ADDRESSES);
  EXPECT_EQ(gAddressBookWhoisPage, 0);
}

TEST_F(AddressBookWhoisTest, StatusJoinsOperatorAndDetail) {
  Ask("op");
  EXPECT_EQ(WhoisStatus(gAddressBookWhois), "Normal user");
  AddAddressBookWhois("IRC Operator", WIK_OPERATOR);
  EXPECT_EQ(WhoisStatus(gAddressBookWhois), "IRC Operator");
  AddAddressBookWhois("is a Server Administrator.", WIK_STATUS);
  // The detail goes in brackets after the operator text and loses its final full stop.
  EXPECT_EQ(WhoisStatus(gAddressBookWhois), "IRC Operator (is a Server Administrator)");
}

}  // namespace

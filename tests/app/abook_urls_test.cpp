// The URL catcher (which addresses a printed line adds to the URL list), the list's file, and how web and
// mail addresses are handed to the browser and the mail program.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/desktop.h"
#include "platform/testing.h"
#include "script/aliases.h"
#include "support/app_fixture.h"
#include "support/app_session.h"
#include "support/scripted_server.h"
#include "support/tempdir.h"
#include "support/test_desktop.h"
#include "ui/ui.h"

namespace {

// Most tests here feed one line of text to CatchUrls and compare the global gUrlList, flattened by
// this helper, with the entries expected. An entry is a single string: a marker, a colon, a
// description, then "URL:" and the address; a caught address gets the marker ? and serves as its
// own description. The list, the switches and the configured programs are globals that outlive a
// test, so tests set what they depend on. The later tests start a desktop of their own and check
// what OpenUrl and SendMail pass on, and which programs FindBrowser and FindMailProgram settle on.
std::vector<std::string> UrlEntries() {
  std::vector<std::string> entries;
  for (ListNode* node = gUrlList; node != nullptr; node = node->next) entries.push_back(node->text);
  return entries;
}

class UrlCatcherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ListFree(gUrlList);
    // Cleared together with the free, so the next ListAdd starts a new list instead of following a
    // freed node.
    gUrlList = nullptr;
    gCatchUrls = 1;
    gCatchEmails = 0;
    gPrintUserText = 0;
  }
  void TearDown() override {
    ListFree(gUrlList);
    gUrlList = nullptr;
    gCatchUrls = gCatchEmails = gPrintUserText = 0;
  }
};

struct CatchCase {
  const char* line;
  int catchMail;
  int userText;
  std::vector<std::string> caught;  // the addresses added, in order
};

TEST_F(UrlCatcherTest, CatchesTheAddressesOfALine) {
  const CatchCase cases[] = {
      {"see (http://example.org/a) now", 0, 0, {"http://example.org/a"}},
      {"at http://example.org/x. done", 0, 0, {"http://example.org/x."}},
      {"<www.abcd> and [ftp://host.net/f]", 0, 0, {"ftp://host.net/f", "www.abcd"}},
      {"www.abc ftp.example.org", 0, 0, {}},  // too short: the rest of the line is dropped
      {"go http://www.site.com then www.site.com", 0, 0, {"http://www.site.com"}},
      {"go http://www.site.com/a then www.site.com", 0, 0, {"http://www.site.com/a", "www.site.com"}},
      {"secure https://example.org/p", 0, 0, {"https://example.org/p"}},
      {"HTTP://Example.ORG/Case", 0, 0, {"HTTP://Example.ORG/Case"}},
      {"http://a.example.org\x02" "bold", 0, 0, {"http://a.example.org"}},
      {"mail me at joe@abc.de", 1, 1, {"joe@abc.de"}},
      {"mail me at joe@ab", 1, 1, {}},
      {"mail me at joe@abc", 1, 1, {"joe@abc"}},
      {"write to joe@abc.de", 1, 1, {}},       // no "mail" in the line
      {"mail me at joe@abc.de", 1, 0, {}},     // not a user's message
      {"mail me at joe@abc.de", 0, 1, {}},     // e-mail catching off
      {"mail: ann@host.org.", 1, 1, {"ann@host.org"}},
  };
  for (const CatchCase& c : cases) {
    // Run again for each row, so that a row starts with an empty list and entries of the row
    // before cannot count as known addresses.
    SetUp();
    gCatchEmails = c.catchMail;
    gPrintUserText = c.userText;
    CatchUrls(c.line);
    std::vector<std::string> expected;
    for (const std::string& a : c.caught) expected.push_back("?:" + a + "URL:" + a);
    EXPECT_EQ(UrlEntries(), expected) << c.line;
  }
}

TEST_F(UrlCatcherTest, MailIsCaughtWithUrlCatchingOff) {
  gCatchUrls = 0;
  gCatchEmails = 1;
  gPrintUserText = 1;
  EXPECT_EQ(CatchUrls("mail www.example.org or bob@mail.example.net"), 1);
  EXPECT_EQ(UrlEntries(), std::vector<std::string>{"?:bob@mail.example.netURL:bob@mail.example.net"});
}

TEST_F(UrlCatcherTest, KnownAddressesAreNotAddedAgain) {
  EXPECT_EQ(CatchUrls("http://www.example.org/"), 1);
  // Neither form is new: the first is the tail of the listed address and the second differs only
  // in case. The result is still 1, so it tells that an address was found, not that one was added.
  EXPECT_EQ(CatchUrls("again www.example.org/ and HTTP://WWW.EXAMPLE.ORG/"), 1);
  EXPECT_EQ(UrlEntries().size(), 1u);
  EXPECT_EQ(CatchUrls("nothing here"), 0);
}

TEST_F(UrlCatcherTest, FirstAddressIsHandedBack) {
  std::string first = "old";
  // The www address stands first in the line, but the one handed back is the one with a scheme,
  // matching the order of the table above. Two addresses still give 1, so the result is no count.
  EXPECT_EQ(CatchUrls("x www.Example.org and http://b.example.com", &first), 1);
  EXPECT_EQ(first, "http://b.example.com");
  EXPECT_EQ(CatchUrls("see http://c.example.com/Docs/ReadMe.html", &first), 1);
  EXPECT_EQ(first, "http://c.example.com/Docs/ReadMe.html");  // the line's own case: paths may need it
  gCatchEmails = gPrintUserText = 1;
  const int beeps = BeepsSoFar();
  // With web catching on as well, a single mail address gives 2, and the beep counter goes up by
  // one.
  EXPECT_EQ(CatchUrls("mail to Ann@Example.org", &first), 2);
  EXPECT_EQ(first, "Ann@Example.org");
  EXPECT_EQ(BeepsSoFar(), beeps + 1);
  EXPECT_EQ(CatchUrls("none", &first), 0);
  // A line without an address empties the string, so a caller does not keep the address of an
  // earlier line.
  EXPECT_EQ(first, "");
}

TEST_F(UrlCatcherTest, OutOfMemoryEndsTheScan) {
  // Makes the very first list allocation fail. The address was still found, hence the 1, but
  // nothing reaches the list. The -1 afterwards turns the failure off again, which later tests
  // need before they can add entries.
  gListFailAfter = 0;
  EXPECT_EQ(CatchUrls("http://a.example.org http://b.example.org"), 1);
  gListFailAfter = -1;
  EXPECT_TRUE(UrlEntries().empty());
}

TEST_F(UrlCatcherTest, SavingDropsUnmarkedEntriesOnlyWhenAsked) {
  TempDir dir = MakeTempDir("urls");
  const std::string saved = gUrlFile;
  // The list's file is pointed into a temporary directory. The checks below are EXPECTs, which do
  // not leave the test early, so the old name is put back even after a failed one.
  gUrlFile = dir.path + "/urls.ini";
  // Unmarked entries first, between and last: each is dropped wherever it stands.
  for (const char* entry : {"?:firstURL:http://first.example.org", "*:keptURL:http://kept.example.org",
                            "?:newURL:http://new.example.org", "*:alsoURL:http://also.example.org",
                            "?:lastURL:http://last.example.org"})
    gUrlList = ListAdd(gUrlList, entry, LIST_APPEND, 0);
  // With 0 all five entries are written, marked or not.
  SaveUrlList(0);
  Linklist loaded = LoadLines(gUrlFile.c_str(), "[urls]", kLinesUrls);
  EXPECT_EQ(ListCount(loaded), 5);
  ListFree(loaded);
  // With 1 the three ? entries go from the list in memory as well as from the file, and the rest
  // are numbered anew: "kept" was the second entry and becomes n0.
  SaveUrlList(1);
  EXPECT_EQ(ReadWholeFile(gUrlFile),
            "[urls]\nn0=*:keptURL:http://kept.example.org\nn1=*:alsoURL:http://also.example.org\n");
  EXPECT_EQ(UrlEntries(), (std::vector<std::string>{"*:keptURL:http://kept.example.org", "*:alsoURL:http://also.example.org"}));
  gUrlFile = saved;
  RemoveTempDir(dir);
}

TEST(UrlRowTest, RowsSplitMarkerDescriptionAndAddress) {
  // The marker ends at the first colon and the description at "URL:", so a colon inside the
  // description stays part of it.
  EXPECT_EQ(UrlRow("*:My site:xURL:http://a.org"), " *\tMy site:x\tURL:http://a.org");
  // An entry with neither description nor address yields no row text.
  EXPECT_EQ(UrlRow("?:URL:"), "");
}

TEST(BrowserTest, OnlyWebAndMailAddressesAreOpened) {
  const std::pair<const char*, const char*> cases[] = {
      {"http://a.org", "http://a.org"},   {"HTTPS://a.org", "HTTPS://a.org"}, {"ftp://f.org", "ftp://f.org"},
      {"www.a.org", "http://www.a.org"},  {"ftp.a.org", "ftp://ftp.a.org"},  {"mailto:x@y.org", "mailto:x@y.org"},
      {"file:///etc/passwd", ""},         {"-x", ""},                         {"javascript:alert(1)", ""},
      {"mailto:", ""},                    {"", ""},
  };
  for (const auto& [given, opened] : cases) EXPECT_EQ(BrowserAddress(given), opened) << given;
}

// The browser and mail program of a desktop of the test's own (its programs write their arguments).
class ExternalProgramTest : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    // A failed ASSERT here keeps the test body from running, but TearDown still runs.
    ASSERT_TRUE(StartTestDesktop(desktop, true));
  }
  void TearDown() override {
    StopTestDesktop(desktop);
    WystAppTest::TearDown();
  }
  TestDesktop desktop;
};

TEST_F(ExternalProgramTest, BrowserGetsTheAddressAsOneArgument) {
  gBrowser = desktop.browser;
  EXPECT_EQ(OpenUrl("www.a.org/x y;$(id)"), 1);
  // The recorded arguments end in | each. One bar at the very end means one argument, and $(id)
  // arriving unchanged means no shell expanded it.
  EXPECT_EQ(TestProgramArguments(desktop), "http://www.a.org/x y;$(id)|");
}

TEST_F(ExternalProgramTest, MailGoesThroughTheRunCommand) {
  gMailProgram = desktop.mailProgram;
  // The alias takes the place of /run and echoes the arguments after the program's name, so the
  // first mail shows up in the status window instead of starting the program.
  ScriptFile* aliases =
      LoadTestAliases(HomePath("aliases.wys"), "run if ($1 == " + desktop.mailProgram + ") echo -s typed /run $2-\n");
  ASSERT_NE(aliases, nullptr);
  EXPECT_EQ(SendMail("ann@example.org"), 1);
  EXPECT_THAT(RowsStarting(gStatusWnd, "typed /run "), ::testing::ElementsAre("mailto:ann@example.org"));
  // An address with a blank would give the program more arguments.
  const int beeps = BeepsSoFar();
  EXPECT_EQ(SendMail("ann@example.org -x"), 0);
  EXPECT_EQ(BeepsSoFar(), beeps + 1);
  UnloadAliasFile(aliases);
  // With the alias unloaded the command starts the program itself, and the address is found among
  // the recorded arguments.
  EXPECT_EQ(SendMail("bob@example.org"), 1);
  EXPECT_EQ(TestProgramArguments(desktop), "mailto:bob@example.org|");
}

TEST_F(ExternalProgramTest, ProgramsComeFromTheDesktopWhenMissing) {
  struct Case {
    std::string configured;
    std::string browser;
  } cases[] = {{"", desktop.browser}, {"unknown", desktop.browser}, {desktop.dir.path + "/gone", desktop.browser},
               {desktop.mailProgram, desktop.mailProgram}};
  // An empty, unknown or vanished program is replaced by the desktop's browser. The last row names
  // a program that exists, so it is kept although it is the mail program.
  for (const Case& c : cases) {
    gBrowser = c.configured;
    FindBrowser();
    EXPECT_EQ(gBrowser, c.browser) << c.configured;
  }
  std::string mail = desktop.dir.path + "/gone";
  // The string is both input and result: a missing program is overwritten, an existing one left
  // alone.
  FindMailProgram(mail);
  EXPECT_EQ(mail, desktop.mailProgram);
  std::string kept = desktop.browser;
  FindMailProgram(kept);
  EXPECT_EQ(kept, desktop.browser);
}

TEST_F(ExternalProgramTest, DesktopWithoutDefaultsGivesItsOpeners) {
  // The fixture's desktop is replaced by one without default programs; TearDown then stops this
  // second one.
  StopTestDesktop(desktop);
  ASSERT_TRUE(StartTestDesktop(desktop, false));
  gBrowser.clear();
  FindBrowser();
  EXPECT_EQ(gBrowser, FindProgramOnPath("xdg-open"));
  std::string mail;
  FindMailProgram(mail);
  EXPECT_EQ(mail, FindProgramOnPath("xdg-email"));
  // Without this, the comparison above would also hold if no opener were found and both sides were
  // empty.
  EXPECT_FALSE(mail.empty());
}

TEST_F(ExternalProgramTest, RefusedAddressStartsNothing) {
  // A working browser is set, so the 0 comes from the address and not from a missing program.
  gBrowser = desktop.browser;
  const int beeps = BeepsSoFar();
  EXPECT_EQ(OpenUrl("file:///etc/passwd"), 0);
  EXPECT_EQ(BeepsSoFar(), beeps + 1);
}

// A start that connects asks the desktop for the mail program only after its registration has gone
// out; the program it names is still the one mail goes to and the one saved.
class MailProgramOfConnectingStart : public ScriptedServerAppTest {
 protected:
  void TearDown() override {
    ScriptedServerAppTest::TearDown();
    StopTestDesktop(desktop);
  }
  void Prepare() override {
    ASSERT_TRUE(StartTestDesktop(desktop, true));
    // No mail program is written here, so the one used later has to come from the desktop.
    WriteHomeFile("wyst.ini", "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\n[options]\nn2=0,0\n");
  }
  std::string CommandLine() override { return "-s127.0.0.1:" + std::to_string(server.port); }
  TestDesktop desktop;
};

TEST_F(MailProgramOfConnectingStart, IsTheDesktopsOnceNeeded) {
  ASSERT_TRUE(RunLoopUntil([this] { return ScriptedConnections(server) == 1 && gRegistered != 0; }, 5000,
                           "the registration"));
  // This alias echoes all arguments, so the line shows the program chosen as well as the address.
  ASSERT_NE(LoadTestAliases(HomePath("aliases.wys"), "run echo -s ran $1-\n"), nullptr);
  EXPECT_EQ(SendMail("ann@example.org"), 1);
  EXPECT_THAT(LinesStarting(gStatusWnd, "ran "), ::testing::ElementsAre(desktop.mailProgram + " mailto:ann@example.org"));
  // The settings file is read after the program has closed, to find the chosen program among what
  // was saved.
  ASSERT_TRUE(CloseProgram());
  EXPECT_NE(ReadHomeFile("wyst.ini").find("emailer=" + desktop.mailProgram + "\n"), std::string::npos)
      << ReadHomeFile("wyst.ini");
}

}  // namespace

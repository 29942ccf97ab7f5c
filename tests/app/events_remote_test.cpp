// Remote files: loading, replacing in place, unloading, saving, the [rfiles] list, and the LOAD and
// START initialization lines.
#include "support/app_fixture.h"

#include "commands/commands.h"
#include "commands/remote.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/window.h"
#include "platform/profile.h"
#include "platform/testing.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Checks the list of remote files through its life: records are loaded, replaced where they stand,
// saved, written to and read from the [rfiles] section, and unloaded. Tests write a file into the
// home folder, load it, and then look at the list order, the record's lines and flags, the
// settings file or the status rows. RunScriptInitEvents is the second half of a script load:
// loading leaves a record pending, and this call runs its LOAD and START lines or, after a No,
// drops them. RemoteFilesAtStart puts the files in place before the program starts and checks the
// result of start-up itself.
class RemoteFiles : public WystAppTest {
 protected:
  void TearDown() override {
    gAskInitWarning = savedAsk;
    while (gRemoteFiles != nullptr) UnloadRemoteFile(gRemoteFiles);
    WystAppTest::TearDown();
  }
  ScriptFile* Load(const std::string& name, const std::string& text, int type = RFT_SCRIPT) {
    WriteHomeFile(name, text);
    return LoadRemoteFile(HomePath(name).c_str(), type);
  }
  std::vector<std::string> Order() const {
    std::vector<std::string> names;
    // Cuts the home folder and one separator off each path. A record whose path lies elsewhere
    // would give a wrong name, or throw if its path is shorter, so tests that call this first
    // unload what start-up left in the list.
    for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) names.push_back(file->path.substr(home.path.size() + 1));
    return names;
  }
  std::string Setting(const char* section, const char* key) const {
    char value[700] = "";
    // A missing key reads as an empty string, so the tests cannot tell it from a key with an empty
    // value.
    GetPrivateProfileString(section, key, "", value, sizeof value, gSettingsFile.c_str());
    return value;
  }
  // Taken when the fixture is built, before a test can put in its own answer, and put back in
  // TearDown.
  int (*savedAsk)() = gAskInitWarning;
};

TEST_F(RemoteFiles, ReplacedFilesKeepTheirPlaceAndCase) {
  while (gRemoteFiles != nullptr) UnloadRemoteFile(gRemoteFiles);
  Load("One.wys", "on 1:TEXT:*:#:/echo one\n");
  Load("two.wys", "");
  ScriptFile* again = LoadRemoteFile(HomePath("ONE.WYS").c_str(), RFT_SCRIPT);  // another case than on disk
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(Order(), (std::vector<std::string>{"One.wys", "two.wys"}));
  ASSERT_NE(again->lines, nullptr);
  EXPECT_STREQ(again->lines->text, "on 1:TEXT:*:#:/echo one");
  // A replaced script counts as newly loaded, so its initialization lines are due again.
  EXPECT_EQ(again->startState, SSS_PENDING);
  Load("users.txt", "5:bob\n", RFT_USERS);
  Load("others.txt", "7:carol\n", RFT_USERS);  // a second users file replaces the first in its place
  EXPECT_EQ(Order(), (std::vector<std::string>{"One.wys", "two.wys", "others.txt"}));
  Load("vars.txt", "%a 1\n", RFT_VARIABLES);
  // The file is already held as variables, so asking for it as users returns the existing record
  // with its type unchanged and makes it the current one in the editor.
  ScriptFile* same = LoadRemoteFile(HomePath("vars.txt").c_str(), RFT_USERS);  // one plain file cannot be both
  EXPECT_EQ(same->type, RFT_VARIABLES);
  EXPECT_EQ(same->currentInEditor, 1);
  // The type -1 matches a record of any type. vars.txt is last in the list, and unloading it hands
  // back the record before it, others.txt.
  EXPECT_EQ(UnloadRemoteFile(FindRemoteFile(HomePath("vars.txt").c_str(), -1)), FindRemoteFile("others.txt", -1));
  EXPECT_EQ(FindRemoteFile("two.wys", RFT_SCRIPT)->path, HomePath("two.wys"));  // by bare file name
  EXPECT_EQ(UnloadRemoteFile(nullptr), nullptr);
}

TEST_F(RemoteFiles, LoadingTheSameFileAgainKeepsItsUnsavedChanges) {
  ScriptFile* users = Load("users.txt", "5:bob\n", RFT_USERS);
  // Changes the record in memory and marks it modified; the file on disk still holds bob alone.
  ASSERT_EQ(AddUserEntry("carol", "7", 1, nullptr, "carol", 0), 1);
  EXPECT_EQ(users->modified, 1);
  // Loading writes the modified record out before it reads the file again, so carol is found both
  // on disk and in the new lines. Reading first would lose her. The old pointer is not used from
  // here on.
  ScriptFile* again = LoadRemoteFile(HomePath("users.txt").c_str(), RFT_USERS);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(ReadHomeFile("users.txt"), "5:bob\n7:carol\n");
  ASSERT_NE(again->lines, nullptr);
  ASSERT_NE(again->lines->next, nullptr);
  EXPECT_STREQ(again->lines->next->text, "7:carol");
}

TEST_F(RemoteFiles, AFailedWriteIsReportedAndTheFileStaysModified) {
  ScriptFile* script = Load("s.wys", "on 1:TEXT:*:#:/echo\n");
  script->modified = 1;
  // A plain file standing where a folder is needed makes the write below fail whatever rights the
  // test runs with.
  WriteHomeFile("plain", "a file, not a folder");
  std::string folder = HomePath("plain");
  EXPECT_EQ(SaveRemoteFile((folder + "/s.wys").c_str(), script), 0);
  // The flag stays set so that the changes are still known to be unsaved; the save that succeeds
  // below clears it.
  EXPECT_EQ(script->modified, 1);
  EXPECT_NE(WindowLinesText(gStatusWnd).find("* Unable to write '" + folder + "/s.wys'"), std::string::npos);
  EXPECT_EQ(SaveRemoteFile(HomePath("saved.wys").c_str(), script), 1);
  EXPECT_EQ(script->modified, 0);
  EXPECT_EQ(ReadHomeFile("saved.wys"), "on 1:TEXT:*:#:/echo\n");
}

TEST_F(RemoteFiles, TheListIsWrittenAndReadBack) {
  while (gRemoteFiles != nullptr) UnloadRemoteFile(gRemoteFiles);
  Load("remote.ini", "[users]\nn0=5:bob\n[variables]\nn0=%x 1\n", RFT_USERS);
  LoadRemoteFile(HomePath("remote.ini").c_str(), RFT_VARIABLES);  // an .ini file holds both
  Load("a.wys", "");
  Load("b.wys", "");
  // The file does not exist, so no record joins the list, and n4 stays empty below.
  LoadRemoteFile(HomePath("never-written.wys").c_str(), RFT_SCRIPT);
  FindRemoteFile("b.wys", RFT_SCRIPT)->currentInEditor = 1;
  SaveRemoteFileList(0);
  EXPECT_EQ(Setting("rfiles", "n0"), "remote.ini");
  EXPECT_EQ(Setting("rfiles", "n1"), "remote.ini");
  EXPECT_EQ(Setting("rfiles", "n2"), "a.wys");
  EXPECT_EQ(Setting("rfiles", "n3"), "b.wys");
  EXPECT_EQ(Setting("rfiles", "n4"), "");
  // The index counts from 0 over the whole list, so the two remote.ini records come first and
  // b.wys is 3, the same number as its key n3.
  EXPECT_EQ(gRemoteEditedIndex, 3);
  // Rebuilds the list from the settings just written. The order, the users section of the shared
  // .ini file and the editor's current script all have to survive the round trip.
  LoadRemoteFiles();
  EXPECT_EQ(Order(), (std::vector<std::string>{"remote.ini", "remote.ini", "a.wys", "b.wys"}));
  EXPECT_EQ(FindRemoteFile("b.wys", RFT_SCRIPT)->currentInEditor, 1);
  ASSERT_NE(FindRemoteFileByType(RFT_USERS)->lines, nullptr);
  EXPECT_STREQ(FindRemoteFileByType(RFT_USERS)->lines->text, "5:bob");
  // Empties the section, so the next load finds no names at all.
  WriteSetting("rfiles", nullptr, nullptr, nullptr);
  LoadRemoteFiles();  // no script named: one empty script record ends the list
  ASSERT_NE(FindRemoteFileByType(RFT_SCRIPT), nullptr);
  EXPECT_EQ(FindRemoteFileByType(RFT_SCRIPT)->path, gProgramDir + "script.ini");
}

int gAsked = 0;
// The comma operator counts the question first and then returns the answer.
int AnswerYes() { return ++gAsked, 1; }
int AnswerNo() { return ++gAsked, 0; }

// The question is the program's own dialog: Yes runs the initialization lines, No leaves them.
int gInitAnswer = IDOK;
void AnswerInitWarning(HWND dialog) {
  char title[64] = "";
  GetWindowText(dialog, title, sizeof title);
  gDialogsShown.push_back(title);
  // Posted, so that the dialog handles the answer after this observer has returned.
  PostMessage(dialog, WM_COMMAND, gInitAnswer, 0);
}

TEST_F(RemoteFiles, TheInitializationQuestionIsADialogWhoseYesRunsTheLines) {
  while (gRemoteFiles != nullptr) UnloadRemoteFile(gRemoteFiles);
  gInitWarning = 1;
  gDialogsShown.clear();
  SetModalDialogObserver(AnswerInitWarning);
  // No comes first. The file name is part of the printed text, which keeps the two passes apart
  // although all the rows of the window are counted both times.
  for (const int answer : {IDCANCEL, IDOK}) {
    gInitAnswer = answer;
    const std::string name = answer == IDOK ? "yes.wys" : "no.wys";
    Load(name, "on 1:LOAD:/echo loaded " + name + "\n");
    RunScriptInitEvents(1);
    const std::vector<std::string> rows = WindowRows(gStatusWnd);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "loaded " + name), answer == IDOK ? 1 : 0) << name;
  }
  SetModalDialogObserver(nullptr);
  // One title for each pass: the script refused in the first pass does not raise a second
  // question.
  EXPECT_EQ(gDialogsShown, (std::vector<std::string>{"Wyst", "Wyst"}));
}

TEST_F(RemoteFiles, LoadAndStartLinesRunOncePerLoad) {
  while (gRemoteFiles != nullptr) UnloadRemoteFile(gRemoteFiles);
  gInitWarning = 1;
  gAsked = 0;
  gAskInitWarning = AnswerYes;
  // The status window already holds rows from start-up; what is printed from here on is cut out by
  // this count.
  std::size_t before = WindowRows(gStatusWnd).size();
  // Four rules in one script: a line in a group that is off is skipped, LOAD runs before START
  // although it stands after it, the first START line alone runs, and a me: line is left out.
  Load("a.wys",
       "#off off\non 1:LOAD:/echo never: its group is off\n#off end\n"
       "on 1:START:/echo a start\non 1:LOAD:{\n  /echo a load\n}\non 1:START:/echo second start never\n"
       "on me:1:START:/echo me lines are not initialization lines\n");
  Load("b.wys", "on 1:START:{ /echo b start | /echo b again\n}\n");
  RunScriptInitEvents(1);
  RunScriptInitEvents(1);  // nothing pending: nothing runs
  std::vector<std::string> rows = WindowRows(gStatusWnd);
  std::vector<std::string> printed(rows.begin() + static_cast<long>(before), rows.end());
  EXPECT_EQ(printed, (std::vector<std::string>{"a load", "a start", "b start", "b again"}));
  // Both scripts were pending, but the question was put once for the two together, and the second
  // call asked nothing.
  EXPECT_EQ(gAsked, 1);
  Load("c.wys", "on 1:START:/echo c start\n");
  gAskInitWarning = AnswerNo;
  RunScriptInitEvents(1);
  EXPECT_EQ(WindowRows(gStatusWnd).size(), rows.size());
  // A No settles the matter as a Yes does: the lines are dropped, not kept for the next call.
  EXPECT_EQ(FindRemoteFile("c.wys", RFT_SCRIPT)->startState, SSS_DONE);
  Load("d.wys", "on 1:START:/echo d start at start-up\n");
  RunScriptInitEvents(0);  // start-up: never asks
  EXPECT_EQ(WindowRows(gStatusWnd).back(), "d start at start-up");
  // One question answered Yes and one No; d.wys added none.
  EXPECT_EQ(gAsked, 2);
}

}  // namespace

namespace {

class RemoteFilesAtStart : public WystAppTest {
 protected:
  void Prepare() override {
    // The list has a gap at n1 and names a file that does not exist at n3. Neither stops the
    // loading: start.wys, after the gap, is loaded, and the missing file gets no record.
    WriteHomeFile("wyst.ini", "[rfiles]\nn0=users.txt\nn2=start.wys\nn3=missing.wys\n");
    WriteHomeFile("users.txt", "5:bob\n");
    WriteHomeFile("start.wys", "on 1:LOAD:/echo never a load line at start-up\non 1:START:/echo started\n");
  }
};

TEST_F(RemoteFilesAtStart, ScriptsLoadAndRunTheirStartLinesWithoutAsking) {
  std::string text = WindowText(gStatusWnd);
  EXPECT_NE(text.find("started"), std::string::npos) << text;
  EXPECT_EQ(text.find("never a load line"), std::string::npos) << text;
  ASSERT_NE(FindRemoteFile("start.wys", RFT_SCRIPT), nullptr);
  EXPECT_EQ(FindRemoteFile("missing.wys", RFT_SCRIPT), nullptr);
  ASSERT_NE(FindRemoteFileByType(RFT_USERS), nullptr);
  // No variables file is named in the list, so the default one in the program folder stands in.
  EXPECT_EQ(FindRemoteFileByType(RFT_VARIABLES)->path, gProgramDir + "remote.ini");
}

}  // namespace

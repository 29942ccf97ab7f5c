// The event engine with the program running: scripts loaded from files, server lines handed to the
// dispatcher, events fired and the lines the scripts print read back.
#include "support/app_fixture.h"

#include "commands/commands.h"
#include "commands/events.h"
#include "commands/remote.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/testing.h"
#include "resources/dialogs.h"
#include "script/script.h"
#include "ui/editor.h"
#include "ui/ui.h"

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

// Loads scripts from the home folder, fires events at them and compares the rows they print in the
// status window. A test usually loads its files, calls Line to set the current server line, calls
// Mark to note how many rows exist, fires the event and reads the new rows through Printed. Mark
// and Printed share one row count, so Mark belongs after anything that prints beforehand and
// before the event. EventSkip, derived from this fixture, changes the loaded scripts by typed
// commands, perform and the editor, then fires an on-, a ctcp- and a raw event after each change.
// The global event state set by a test is put back by hand.
class EventEngine : public WystAppTest {
 protected:
  void TearDown() override {
    while (gRemoteFiles != nullptr) UnloadRemoteFile(gRemoteFiles);
    // The list is freed and its global cleared together, so that the next test does not start with
    // a pointer to freed nodes.
    ListFree(gModeChanges);
    gModeChanges = nullptr;
    WystAppTest::TearDown();
  }
  // Goes through the disk as a user's load does. The record returned belongs to the gRemoteFiles
  // list, and loading the same name again replaces it, so a pointer kept from an earlier call must
  // not be used after that.
  ScriptFile* Load(const std::string& name, const std::string& text, int type = RFT_SCRIPT) {
    WriteHomeFile(name, text);
    return LoadRemoteFile(HomePath(name).c_str(), type);
  }
  // Hands a line to the dispatcher so that its tokens become the current server line.
  void Line(const char* text) {
    // The + 1 copies the terminating null too. The copy lives in the fixture, so tokens that point
    // into it outlast this call; the next Line replaces them.
    held.assign(text, text + std::strlen(text) + 1);
    HandleServerLine(held.data());
  }
  int Fire(const char* name, int pass = EP_ON) {
    // The halt flag is global: left set by an earlier event, it would leak into this one.
    gHalted = 0;
    return FireEvent(name, pass);
  }
  // The status rows printed since the last call.
  std::vector<std::string> Printed() {
    std::vector<std::string> rows = WindowRows(gStatusWnd);
    // The clamp covers a window that now holds fewer rows than were counted. With 10 seen and 6
    // present, the copy starts at row 6, the end, and is empty; without it the iterator would pass
    // the end.
    std::vector<std::string> fresh(rows.begin() + static_cast<long>(std::min(seen, rows.size())), rows.end());
    seen = rows.size();
    return fresh;
  }
  void Mark() { seen = WindowRows(gStatusWnd).size(); }
  std::vector<char> held;
  std::size_t seen = 0;
};

using Rows = std::vector<std::string>;

TEST_F(EventEngine, CloseOfAQueryRunsItsLine) {
  ASSERT_NE(Load("s.wys", "on 1:CLOSE:?:/echo -s closed $nick\n"), nullptr);
  Mark();
  gEventsOn = 1;
  HWND query = CreateWindowOfType("carol", WT_QUERY, 0);
  ASSERT_NE(query, nullptr);
  // No server line is handed over in this test, so the nick carol has to come from the query
  // window set here.
  gEventWindow = query;
  Fire("CLOSE");
  gEventWindow = nullptr;
  EXPECT_EQ(Printed(), Rows({"closed carol"}));
}

}  // namespace

namespace {

// Works once: the hook clears it before acting, and null makes the hook do nothing.
ScriptFile* gToUnload = nullptr;
int gUnloadPath = 0;  // 1 unload the record, 2 reload it from its file
void UnloadDuringScan() {
  if (gToUnload == nullptr) return;
  ScriptFile* record = gToUnload;
  // Cleared before the record goes, because the hook runs again after later lines of the same scan
  // and would otherwise use a freed record.
  gToUnload = nullptr;
  if (gUnloadPath == 1) UnloadRemoteFile(record);
  else LoadRemoteFile(record->path.c_str(), RFT_SCRIPT);
}

TEST_F(EventEngine, AScriptUnloadedOrReloadedDuringTheScanIsNeverTouched) {
  ScriptFile* first = Load("a.wys", "on 1:TEXT:*:#:/echo first\n");
  ScriptFile* second = Load("b.wys", "on 1:TEXT:*:#:/echo second\n");
  Load("c.wys", "on 1:TEXT:*:#:/echo third\n");
  // The hook is called after an event line has run, which puts the change of the list in the
  // middle of the scan.
  gAfterEventLine = UnloadDuringScan;
  Line(":bob!b@h UNKNOWNCMD #wyst :hi");
  Mark();
  for (int path : {1, 2}) {
    gUnloadPath = path;
    // On path 1, a.wys prints, the hook unloads b.wys and the scan goes on to c.wys. On path 2,
    // a.wys is reloaded while it is the running record; its replacement is not visited again, so
    // the rows are once more first and third.
    gToUnload = path == 1 ? second : first;  // the next record, then the running one
    Fire("TEXT");
  }
  gAfterEventLine = nullptr;
  // The unloaded record is skipped; the reloaded one is a new record, visited at the next event.
  EXPECT_EQ(Printed(), Rows({"first", "third", "first", "third"}));
  // With the hook removed, the reloaded a.wys answers as an ordinary record, and b.wys stays gone.
  Fire("TEXT");
  EXPECT_EQ(Printed(), Rows({"first", "third"}));
}

TEST_F(EventEngine, BestLineOfEachScriptAndHaltingParts) {
  Load("a.wys",
       "on 5:JOIN:#:/echo five\n"
       "on 10:JOIN:#:/echo ten\n"
       "on 10:JOIN:#:/echo second ten\n"
       "on 0:JOIN:#:/echo never zero\n"
       "on 1:PART:#:/echo part one\n"
       "on 1:PART:#:=\n"
       "on 2:PART:#:/echo part two after =\n"
       "on 1:QUIT:!\n"
       "on 5:QUIT:/echo never after !\n");
  Load("b.wys", "on 1:QUIT:/echo other script $halted\n");
  // Level 20 puts bob above the level of all the lines here, so the choice between them is made by
  // the lines themselves.
  WriteHomeFile("users.txt", "20:bob\n");
  LoadRemoteFile(HomePath("users.txt").c_str(), RFT_USERS);
  Line(":bob!b@h UNKNOWNCMD #wyst :x");
  Mark();
  // Of the levels 5, 10, 10 and 0 the highest wins, and of two equal ones the first, so one row,
  // ten, comes from four lines.
  EXPECT_EQ(Fire("JOIN"), 1);
  // The = line does not end the search: the level 2 line after it is still found and beats part
  // one.
  EXPECT_EQ(Fire("PART"), 1);
  // The ! ends the search in a.wys before its level 5 line, yet b.wys still runs and sees $halted
  // as false. The halt shows in the return value 0.
  EXPECT_EQ(Fire("QUIT"), 0);
  EXPECT_EQ(Printed(), Rows({"ten", "part two after =", "other script $false"}));
}

TEST_F(EventEngine, InputRunsInItsWindowWithItsText) {
  // Both lines have level 1 and fit a channel; the first one in the file runs, so anywhere is not
  // printed.
  Load("a.wys", "on 1:INPUT:#:/echo input $chan $1-\non 1:INPUT:/echo anywhere\n");
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  ASSERT_NE(channel, nullptr);
  gEventWindow = channel;
  // With no server line, $1- is filled from this text.
  gEventText = "typed words";
  Fire("INPUT");
  gEventWindow = nullptr;
  gEventText.clear();
  // The channel's rows are read, not the status window's, because /echo without a target prints in
  // the window of the event.
  std::vector<std::string> rows = WindowRows(channel);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), "input #wyst typed words");
}

}  // namespace

namespace {

TEST_F(EventEngine, SocketEventsWalkTheSocketLinesOnly) {
  Load("a.wys",
       "on 1:TEXT:*:#:/echo never in a socket event\n"
       "on 1:sockread:web*:/echo read $sockname $sockbr $sockerr $address $nick\n"
       "on 1:sockclose:other:/echo never: another socket\n");
  // A local object, gone when the test ends, which is why the engine must have dropped its pointer
  // to it after firing.
  ScriptSocket socket;
  socket.name = "web1";
  socket.address = "10.0.0.1";
  socket.bytesRead = 42;
  Mark();
  // The script writes the event in small letters and it still matches; web* covers web1. The row
  // holds the name, 42 bytes, the error 3 passed here and the address, while $nick is empty and
  // adds nothing.
  EXPECT_EQ(FireSocketEvent("SOCKREAD", &socket, 3), 1);
  // A line that names another socket does not run, and the result is still 1.
  EXPECT_EQ(FireSocketEvent("SOCKCLOSE", &socket, 0), 1);
  EXPECT_EQ(Printed(), Rows({"read web1 42 3 10.0.0.1"}));
  EXPECT_EQ(gEventSocket, nullptr);
  EXPECT_EQ(Fire("SOCKREAD"), 1);  // no socket: nothing is scanned
  EXPECT_EQ(Printed(), Rows({}));
}

}  // namespace

namespace {

// A pass skips its scan when no loaded script holds a line of its kind: after every change of the loaded
// scripts, an event of each kind must still reach the lines the scripts hold then, and no others.
class EventSkip : public EventEngine {
 protected:
  void SetUp() override {
    EventEngine::SetUp();
    savedFolderOnConnect = gChannelsFolderOnConnect;
    // Perform runs the on-connect step, so this option is held at 0 for the test and given back in
    // TearDown.
    gChannelsFolderOnConnect = 0;
  }
  void TearDown() override {
    // Repeated here although EditorOk clears both, so that a test that stops early leaves no
    // observer behind.
    SetModalDialogObserver(nullptr);
    gInsideDialog = nullptr;
    gChannelsFolderOnConnect = savedFolderOnConnect;
    EventEngine::TearDown();
  }
  void UnloadScripts() {
    for (ScriptFile* file = gRemoteFiles; file != nullptr;) {
      // Read before the unload, since the record may be gone afterwards. Users and variables
      // records are passed over and stay loaded.
      ScriptFile* next = file->next;
      if (file->type == RFT_SCRIPT) UnloadRemoteFile(file);
      file = next;
    }
  }
  // What an on-, a ctcp- and a raw event run.
  Rows Heard() {
    // Handed over before Mark, so that rows printed for the line itself do not count as heard. The
    // three events then run in the order of the rows in kAll.
    Line(":bob!b@h UNKNOWNCMD #wyst :hi");
    Mark();
    Fire("TEXT");
    Fire("PING", EP_CTCP);
    Fire("372", EP_RAW);
    return Printed();
  }
  void Type(const std::string& line) { RunCommandLine(gStatusWnd, line.c_str(), nullptr, LK_TYPED); }
  void Perform(const std::string& line) {
    ListNode* saved = gPerformList;
    const int savedOn = gPerformOn;
    // The program's own list is set aside for a list of one line, which is freed before the saved
    // pointer returns; freeing after that would destroy the wrong list.
    gPerformList = ListAdd(nullptr, line.c_str(), LIST_APPEND, 0);
    gPerformOn = 1;
    RunPerformOnConnect();
    ListFree(gPerformList);
    gPerformList = saved;
    gPerformOn = savedOn;
  }
  // The script editor's remote page given the text, and OK.
  void EditorOk(const std::string& text) {
    SetModalDialogObserver(RunInsideDialog);
    gInsideDialog = [text](HWND dialog) {
      DrainMessages();  // the fill's own posted check first
      HWND edit = GetDlgItem(dialog, IDC_EDITOR_TEXT);
      SetWindowText(edit, text.c_str());
      // Text set from code does not mark an edit control as modified, so the flag is set by hand
      // to make the change look typed.
      SendMessage(edit, EM_SETMODIFY, TRUE, 0);
      // Posted, so that this callback returns before the dialog handles OK and closes.
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
    };
    gScriptEditorPage = SEP_REMOTE;
    // Returns when the dialog has closed, so the observer can be removed right after it.
    DialogBoxParam(gInstance, MAKEINTRESOURCE(IDD_SCRIPT_EDITOR_DIALOG), gMainWnd, ScriptEditorDlgProc, 0);
    SetModalDialogObserver(nullptr);
    gInsideDialog = nullptr;
  }
  int savedFolderOnConnect = 0;
};

constexpr const char* kEveryKind = "on 1:TEXT:*:#:/echo on\nctcp 1:PING:/echo ctcp\nraw 372:*:/echo raw\n";
const Rows kAll = {"on", "ctcp", "raw"};

TEST_F(EventSkip, EventsReachTheLinesOfTheScriptsLoadedAfterEachChange) {
  struct Change {
    const char* what;
    std::function<void()> make;
    Rows heard;
  };
  struct Case {
    const char* what;
    std::vector<Change> changes;
  };
  // The inner lambda keeps the bare pointer, which is fine for the string literals used below but
  // not for a temporary string's text.
  auto write = [this](const char* text) { return [this, text] { WriteHomeFile("s.wys", text); }; };
  auto type = [this](const char* line) { return [this, line] { Type(line); }; };
  auto writeAnd = [this](const char* text, const char* line) {
    return [this, text, line] {
      WriteHomeFile("s.wys", text);
      Type(line);
    };
  };
  // The steps of a case build on each other. In the second case the edit on disk still expects
  // raw, because a changed file counts only after /reload; then on and ctcp are heard and raw is
  // gone. In the group case both lines have level 1, so the first wins while its group is on, and
  // disabling the group lets outside through.
  const Case cases[] = {
      {"loaded, unloaded and loaded again",
       {{"write", write(kEveryKind), {}},
        {"load", type("/load -rs s.wys"), kAll},
        {"unload", type("/unload -rs s.wys"), {}},
        {"load again", type("/load -rs s.wys"), kAll}}},
      {"reloaded after an edit on disk",
       {{"load a raw line", writeAnd("raw 372:*:/echo raw\n", "/load -rs s.wys"), {"raw"}},
        {"edit on disk", write("on 1:TEXT:*:#:/echo on\nctcp 1:PING:/echo ctcp\n"), {"raw"}},
        {"reload", type("/reload -rs s.wys"), {"on", "ctcp"}}}},
      {"a group beside another ON line",
       {{"load", writeAnd("#g on\non 1:TEXT:*:#:/echo in group\n#g end\non 1:TEXT:*:#:/echo outside\n", "/load -rs s.wys"),
         {"in group"}},
        {"disable", type("/disable #g"), {"outside"}},
        {"enable", type("/enable #g"), {"in group"}}}},
      {"a group that holds the only ON line",
       {{"load", writeAnd("#g off\non 1:TEXT:*:#:/echo on\n#g end\nraw 372:*:/echo raw\n", "/load -rs s.wys"), {"raw"}},
        {"enable", type("/enable #g"), {"on", "raw"}},
        {"disable", type("/disable #g"), {"raw"}}}},
      {"an empty file written and reloaded",
       {{"load an empty file", writeAnd("", "/load -rs s.wys"), {}},
        {"write and reload", writeAnd(kEveryKind, "/reload -rs s.wys"), kAll},
        {"empty again", writeAnd("", "/reload -rs s.wys"), {}}}},
      {"perform loads a script into a program that had none",
       {{"write", write(kEveryKind), {}}, {"perform", [this] { Perform("load -rs s.wys"); }, kAll}}},
      {"the editor's OK",
       {{"load a raw line", writeAnd("raw 372:*:/echo raw\n", "/load -rs s.wys"), {"raw"}},
        {"OK", [this] { EditorOk(kEveryKind); }, kAll}}},
  };
  for (const Case& c : cases) {
    UnloadScripts();
    // Each case must start from silence. If something is still heard, the later expectations mean
    // nothing, so the whole test stops.
    ASSERT_EQ(Heard(), Rows{}) << c.what;
    for (const Change& change : c.changes) {
      change.make();
      EXPECT_EQ(Heard(), change.heard) << c.what << ": " << change.what;
    }
  }
}

}  // namespace

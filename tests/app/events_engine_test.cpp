// The event engine with the program running: scripts loaded from files, server lines handed to the
// dispatcher, events fired and the lines the scripts print read back.
#include "support/app_fixture.h"

#include "commands/commands.h"
#include "commands/events.h"
#include "commands/remote.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/window.h"
#include "irc/irc.h"
#include "script/script.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

class EventEngine : public WystAppTest {
 protected:
  void TearDown() override {
    while (gRemoteFiles != nullptr) UnloadRemoteFile(gRemoteFiles);
    ListFree(gModeChanges);
    gModeChanges = nullptr;
    WystAppTest::TearDown();
  }
  ScriptFile* Load(const std::string& name, const std::string& text, int type = RFT_SCRIPT) {
    WriteHomeFile(name, text);
    return LoadRemoteFile(HomePath(name).c_str(), type);
  }
  // Hands a line to the dispatcher so that its tokens become the current server line.
  void Line(const char* text) {
    held.assign(text, text + std::strlen(text) + 1);
    HandleServerLine(held.data());
  }
  int Fire(const char* name, int pass = EP_ON) {
    gHalted = 0;
    return FireEvent(name, pass);
  }
  // The status rows printed since the last call.
  std::vector<std::string> Printed() {
    std::vector<std::string> rows = WindowRows(gStatusWnd);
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
  gEventWindow = query;
  Fire("CLOSE");
  gEventWindow = nullptr;
  EXPECT_EQ(Printed(), Rows({"closed carol"}));
}

}  // namespace

namespace {

ScriptFile* gToUnload = nullptr;
int gUnloadPath = 0;  // 1 unload the record, 2 reload it from its file
void UnloadDuringScan() {
  if (gToUnload == nullptr) return;
  ScriptFile* record = gToUnload;
  gToUnload = nullptr;
  if (gUnloadPath == 1) UnloadRemoteFile(record);
  else LoadRemoteFile(record->path.c_str(), RFT_SCRIPT);
}

TEST_F(EventEngine, AScriptUnloadedOrReloadedDuringTheScanIsNeverTouched) {
  ScriptFile* first = Load("a.wys", "on 1:TEXT:*:#:/echo first\n");
  ScriptFile* second = Load("b.wys", "on 1:TEXT:*:#:/echo second\n");
  Load("c.wys", "on 1:TEXT:*:#:/echo third\n");
  gAfterEventLine = UnloadDuringScan;
  Line(":bob!b@h UNKNOWNCMD #wyst :hi");
  Mark();
  for (int path : {1, 2}) {
    gUnloadPath = path;
    gToUnload = path == 1 ? second : first;  // the next record, then the running one
    Fire("TEXT");
  }
  gAfterEventLine = nullptr;
  // The unloaded record is skipped; the reloaded one is a new record, visited at the next event.
  EXPECT_EQ(Printed(), Rows({"first", "third", "first", "third"}));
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
  WriteHomeFile("users.txt", "20:bob\n");
  LoadRemoteFile(HomePath("users.txt").c_str(), RFT_USERS);
  Line(":bob!b@h UNKNOWNCMD #wyst :x");
  Mark();
  EXPECT_EQ(Fire("JOIN"), 1);
  EXPECT_EQ(Fire("PART"), 1);
  EXPECT_EQ(Fire("QUIT"), 0);
  EXPECT_EQ(Printed(), Rows({"ten", "part two after =", "other script $false"}));
}

TEST_F(EventEngine, InputRunsInItsWindowWithItsText) {
  Load("a.wys", "on 1:INPUT:#:/echo input $chan $1-\non 1:INPUT:/echo anywhere\n");
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  ASSERT_NE(channel, nullptr);
  gEventWindow = channel;
  gEventText = "typed words";
  Fire("INPUT");
  gEventWindow = nullptr;
  gEventText.clear();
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
  ScriptSocket socket;
  socket.name = "web1";
  socket.address = "10.0.0.1";
  socket.bytesRead = 42;
  Mark();
  EXPECT_EQ(FireSocketEvent("SOCKREAD", &socket, 3), 1);
  EXPECT_EQ(FireSocketEvent("SOCKCLOSE", &socket, 0), 1);
  EXPECT_EQ(Printed(), Rows({"read web1 42 3 10.0.0.1"}));
  EXPECT_EQ(gEventSocket, nullptr);
  EXPECT_EQ(Fire("SOCKREAD"), 1);  // no socket: nothing is scanned
  EXPECT_EQ(Printed(), Rows({}));
}

}  // namespace

// The event engine with the program running: scripts loaded from files, server lines handed to the
// dispatcher, events fired and the lines the scripts print read back.
#include "support/app_fixture.h"

#include "commands/commands.h"
#include "commands/events.h"
#include "commands/events_standins.h"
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
    std::vector<char> copy(text, text + std::strlen(text) + 1);
    HandleServerLine(copy.data());
    held = copy;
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

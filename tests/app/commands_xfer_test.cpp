// The DCC transfer switches /fsend, /pdcc and /sreq: what each sets and what it reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core.h"
#include "core/options.h"
#include "core/window.h"
#include "script/script.h"
#include "support/app_fixture.h"

namespace {

// Types the transfer switches into the status window and compares the report and the four option
// globals after each line. The options are copied into saved when the fixture is constructed,
// before a test changes them, and TearDown writes them back by the same index order. Run returns
// just the rows its own line added, so a silent command gives an empty string.
class TransferSwitches : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
  }
  void TearDown() override {
    gFastSend = saved[0];
    gPumpDcc = saved[1];
    gDccSendRequestMode = saved[2];
    gAutoGetMinimised = saved[3];
    WystAppTest::TearDown();
  }
  // The rows the line added to the status window that are not separators, joined by "|".
  std::string Run(const std::string& line) {
    std::size_t before = WindowRows(gStatusWnd).size();
    RunCommandLine(gStatusWnd, line.c_str(), "", LK_TYPED);
    std::vector<std::string> rows = WindowRows(gStatusWnd);
    std::string added;
    for (std::size_t i = before; i < rows.size(); ++i) {
      // A row made up of dashes and spaces is a separator and is left out of the report.
      if (rows[i].find_first_not_of("- ") == std::string::npos) continue;
      added += (added.empty() ? "" : "|") + rows[i];
    }
    return added;
  }
  int saved[4] = {gFastSend, gPumpDcc, gDccSendRequestMode, gAutoGetMinimised};
};

TEST_F(TransferSwitches, EachSetsItsOptionAndReportsIt) {
  gFastSend = 1;
  gPumpDcc = 0;
  gDccSendRequestMode = 0;
  gAutoGetMinimised = 0;
  // The cases depend on their order: each row expects the state left by the rows before it.
  // "/fsend maybe" therefore still reports OFF, and "/pdcc" without a number repeats 4096.
  struct Case {
    const char* line;
    const char* report;
    int fast, pump, mode, minimised;
  } cases[] = {
      {"/fsend OFF", "*** Fast Send is OFF", 0, 0, 0, 0},
      {"/fsend maybe", "*** Fast Send is OFF", 0, 0, 0, 0},
      {"/fsend on", "*** Fast Send is ON", 1, 0, 0, 0},
      {"/pdcc 4096", "* Pump DCC up to 4096 bytes", 1, 4096, 0, 0},
      {"/pdcc", "* Pump DCC up to 4096 bytes", 1, 4096, 0, 0},
      {"/pdcc -5", "* Pump DCC is OFF", 1, 0, 0, 0},
      {"/pdcc 300", "* Pump DCC up to 300 bytes", 1, 300, 0, 0},
      {"/pdcc 3000000000", "* Pump DCC up to 2147483647 bytes", 1, 2147483647, 0, 0},
      {"/pdcc lots", "* Pump DCC is OFF", 1, 0, 0, 0},
      {"/sreq +m", "*** DCC Send requests pop up a dialog", 1, 0, 0, 1},
      {"/sreq -M Auto", "*** DCC Send requests are auto-accepted", 1, 0, 1, 0},
      {"/sreq sometimes", "*** DCC Send requests are auto-accepted", 1, 0, 1, 0},
      {"/.sreq ignore", "", 1, 0, 2, 0},
      {"/sreq", "*** DCC Send requests are ignored", 1, 0, 2, 0},
  };
  // In /pdcc, 3000000000 is held at 2147483647, while -5 and "lots" both switch pumping off.
  // "/.sreq ignore" reports nothing but still sets mode 2, which the plain "/sreq" after it
  // confirms.
  for (const Case& c : cases) {
    EXPECT_EQ(Run(c.line), c.report) << c.line;
    EXPECT_EQ(gFastSend, c.fast) << c.line;
    EXPECT_EQ(gPumpDcc, c.pump) << c.line;
    EXPECT_EQ(gDccSendRequestMode, c.mode) << c.line;
    EXPECT_EQ(gAutoGetMinimised, c.minimised) << c.line;
  }
}

}  // namespace

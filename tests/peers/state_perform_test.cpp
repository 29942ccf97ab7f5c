// The perform list against the scripted server: its lines run once the server ends the message of the
// day (376) or says there is none (422), after the CONNECT event, and a failing line stops no other.
#include <gtest/gtest.h>

#include <string>

#include "commands/commands.h"
#include "commands/scriptcmds.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/profile.h"
#include "support/app_fixture.h"
#include "support/scripted_server.h"

namespace {

struct StatePerform : WystAppTest {
  ScriptedServer server;

  void SetUp() override {
    ASSERT_TRUE(StartScriptedServer(server, SB_TALK));
    WystAppTest::SetUp();
  }
  void TearDown() override {
    WystAppTest::TearDown();
    StopScriptedServer(server);
  }
  void Prepare() override {
    WriteHomeFile("wyst.ini", "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nanick=wyst_\n"
                              "host=Test SERVER:127.0.0.1:" + std::to_string(server.port) + "\n"
                              "[Perform]\np0=echo performed first as $me\np1=nosuchcommand-at-all | halt\n"
                              "p2=.msg #perform second\n[rfiles]\nn2=connect.ini\n");
    WriteHomeFile("connect.ini", "[script]\nn0=on 1:CONNECT:/echo connect event | halt\n");
  }
  static int CountRows(const std::string& text) {
    int count = 0;
    for (const std::string& row : WindowRows(gStatusWnd)) count += row == text;
    return count;
  }
  bool Received(const std::string& bytes) {
    return RunLoopUntil([&] { return ScriptedReceived(server).find(bytes) != std::string::npos; }, 5000, bytes);
  }
};

TEST_F(StatePerform, LinesRunAfterTheMessageOfTheDayAndAfterItsAbsence) {
  // The old p keys were read; the list runs only while perform is on.
  ASSERT_NE(gPerformList, nullptr);
  EXPECT_EQ(ListCount(gPerformList), 3);
  RunCommandLine(gStatusWnd, "/perform ON", nullptr, LK_TYPED);
  EXPECT_EQ(gPerformOn, 1);
  RunCommandLine(gStatusWnd, "/perform yes", nullptr, LK_TYPED);
  EXPECT_EQ(CountRows("* Perform is ON"), 2);
  SavePerformList();
  ScriptedAutoReply(server, "USER ", ":irc.test 001 wyst :Welcome\r\n:irc.test 376 wyst :End of MOTD command\r\n",
                    true);
  PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
  ASSERT_TRUE(Received("PRIVMSG #perform :second\n"));
  EXPECT_EQ(CountRows("performed first as wyst"), 1);
  EXPECT_EQ(CountRows("connect event"), 1);
  std::string rows = WindowText(gStatusWnd);
  EXPECT_LT(rows.find("connect event"), rows.find("performed first as wyst"));

  // A server without a message of the day: 422 ends the log-on as well.
  RunCommandLine(gStatusWnd, "/disconnect", nullptr, LK_TYPED);
  ScriptedCloseClient(server);
  ScriptedAutoReply(server, "USER ", ":irc.test 001 wyst :Welcome\r\n:irc.test 422 wyst :MOTD File is missing\r\n",
                    true);
  ASSERT_TRUE(RunLoopUntil([] { return gServerSocket == INVALID_SOCKET && !gConnecting; }, 5000, "the disconnect"));
  ASSERT_TRUE(WaitForScripted(server, 5000, [](ScriptedServer& s) { return !s.clientOpen; }));
  PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
  ASSERT_TRUE(RunLoopUntil([] { return CountRows("performed first as wyst") == 2; }, 5000, "the second perform"));
  // Written back under n keys, the p keys gone.
  FlushPrivateProfiles();
  std::string settings = ReadHomeFile("wyst.ini");
  EXPECT_NE(settings.find("n0=echo performed first as $me"), std::string::npos);
  EXPECT_EQ(settings.find("p0="), std::string::npos);
}

}  // namespace

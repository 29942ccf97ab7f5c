// Remote scripts against ngircd with a second client: a script answers a channel message and a CTCP
// request of the other client.
#include <gtest/gtest.h>

#include <string>

#include "commands/commands.h"
#include "commands/remote.h"
#include "commands_client.h"
#include "core/core.h"
#include "core/menucmd.h"
#include "core/window.h"
#include "irc/irc.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "support/ngircd.h"

namespace {

// Puts the program, with answers.wys loaded, and a raw client on one ngircd server; bob both
// triggers the script and receives what it sends back.
struct EventsNgircd : WystAppTest {
  NgircdServer server;
  RawIrcClient bob;

  void SetUp() override {
    std::string why;
    // The server has to start first: Prepare writes server.port into wyst.ini, and bob connects to
    // the same port.
    ASSERT_TRUE(StartNgircd(server, {}, &why)) << why;
    WystAppTest::SetUp();
    ASSERT_TRUE(ConnectRawClient(bob, server.port, "bob"));
    WriteHomeFile("answers.wys",
                  "on 1:TEXT:*hello*:#:/msg $chan hi $nick\n"
                  "ctcp 1:PING:/notice $nick pong $2 | /halt\n");
    ASSERT_NE(LoadRemoteFile(HomePath("answers.wys").c_str(), RFT_SCRIPT), nullptr);
    PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
    ASSERT_TRUE(RunLoopUntil([] { return gRegistered == 1 && gMotdPending == 0; }, 20000, "registration"));
  }
  void TearDown() override {
    while (gRemoteFiles != nullptr) UnloadRemoteFile(gRemoteFiles);
    WystAppTest::TearDown();
    StopNgircd(server);
  }
  void Prepare() override {
    WriteHomeFile("wyst.ini",
                  "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nanick=wyst_\n"
                  "host=Test SERVER:127.0.0.1:" + std::to_string(server.port) + "\n");
  }
  // Polls bob at each check of the loop, so the program and the raw client advance together. The
  // search covers all of bob.received, which the test never clears.
  bool BobGets(const std::string& text, int timeoutMs = 20000) {
    return RunLoopUntil(
        [&] {
          PollRawClient(bob);
          return bob.received.find(text) != std::string::npos;
        },
        timeoutMs, "bob to receive " + text);
  }
};

TEST_F(EventsNgircd, AScriptAnswersAChannelMessageAndACtcpRequest) {
  SendRawLine(bob, "JOIN #events");
  ASSERT_TRUE(BobGets("JOIN :#events"));
  RunCommandLine(gStatusWnd, "/join #events", "", LK_TYPED);
  // The program's JOIN reaches bob with this prefix, so waiting for it ensures the program is in
  // the channel before bob's message goes out.
  ASSERT_TRUE(BobGets("wyst!"));
  SendRawLine(bob, "PRIVMSG #events :hello everyone");
  EXPECT_TRUE(BobGets("PRIVMSG #events :hi bob")) << WindowText(gStatusWnd);
  // The \001 bytes mark the message as CTCP; $2 is its second word, so the notice reads pong 4242.
  SendRawLine(bob, "PRIVMSG wyst :\001PING 4242\001");
  EXPECT_TRUE(BobGets("NOTICE bob :pong 4242"));
}

}  // namespace

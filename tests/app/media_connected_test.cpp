// Sounds and DDE pokes while connected to a scripted server: the CTCP SOUND a /sound sends, and the
// JOIN that a CONNECT poke for the server in use sends.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/dde.h"
#include "core/core.h"
#include "core/window.h"
#include "platform/dde.h"
#include "platform/sound.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "support/app_session.h"
#include "support/scripted_server.h"

namespace {

class MediaConnected : public WystAppTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(StartScriptedServer(server));
    ScriptedAutoRegister(server, "irc.test");
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    ASSERT_TRUE(ConnectProgram());
    DrainMessages();
    player = HomePath("player");
    const char* players[] = {player.c_str(), nullptr};
    SetSoundPlayers(players, players);
  }
  void TearDown() override {
    SendSoundCommand("close wystwav");
    WystAppTest::TearDown();
    StopScriptedServer(server);
  }
  void Prepare() override {
    WriteHomeFile("wyst.ini", ScriptedIdentitySettings(server));
    WriteHomeFile("x.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16));
    WriteHomeFile("player", "#!/bin/sh\nexit 0\n");
    chmod(HomePath("player").c_str(), 0700);
  }
  // Pokes text to the program's own service on a topic, as another program would.
  void Poke(const char* topic, const char* text) {
    DWORD instance = 0;
    HSZ service = DdeCreateStringHandle(instance, "Wyst", CP_WINANSI);
    HSZ topicHandle = DdeCreateStringHandle(instance, topic, CP_WINANSI);
    HSZ item = DdeCreateStringHandle(instance, "ITEM", CP_WINANSI);
    HCONV conversation = DdeConnect(instance, service, topicHandle, nullptr);
    ASSERT_NE(conversation, nullptr);
    DWORD result = 0;
    EXPECT_NE(DdeClientTransaction(text, static_cast<DWORD>(std::strlen(text) + 1), conversation, item, CF_TEXT,
                                   XTYP_POKE, 2000, &result),
              nullptr);
    EXPECT_EQ(result, DDE_FACK);
    DdeDisconnect(conversation);
    for (HSZ h : {service, topicHandle, item}) DdeFreeStringHandle(instance, h);
  }

  ScriptedServer server;
  std::string player;
};

TEST_F(MediaConnected, SoundSendsItsCtcpWithTheText) {
  RunCommandLine(gStatusWnd, "/sound #chan x.wav hello", "", LK_TYPED);
  ASSERT_TRUE(RunLoopUntil([&] { return !ReceivedLinesStarting(server, "PRIVMSG #chan").empty(); }, 5000,
                           "the CTCP SOUND"))
      << WindowText(gStatusWnd);
  EXPECT_EQ(ReceivedLinesStarting(server, "PRIVMSG #chan")[0], " :\x01SOUND x.wav hello\x01");
  EXPECT_NE(WindowText(gStatusWnd).find("-> *#chan* hello"), std::string::npos) << WindowText(gStatusWnd);
}

TEST_F(MediaConnected, AConnectPokeForTheServerInUseOnlyJoins) {
  Poke("CONNECT", "#x");
  ASSERT_TRUE(RunLoopUntil([&] { return !ReceivedLinesStarting(server, "JOIN").empty(); }, 5000, "the JOIN"));
  EXPECT_EQ(ReceivedLinesStarting(server, "JOIN"), (std::vector<std::string>{" #x"}));
}

}  // namespace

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
#include "core/util.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/dde.h"
#include "platform/sound.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "support/app_session.h"
#include "support/scripted_server.h"

namespace {

class MediaConnected : public ScriptedServerAppTest {
 protected:
  void SetUp() override {
    ScriptedServerAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    ASSERT_TRUE(ConnectProgram());
    DrainMessages();
    player = HomePath("player");
    const char* players[] = {player.c_str(), nullptr};
    SetSoundPlayers(players, players);
  }
  void TearDown() override {
    SendSoundCommand("close wystwav");
    ScriptedServerAppTest::TearDown();
  }
  void Prepare() override {
    WriteHomeFile("wyst.ini", ScriptedIdentitySettings(server));
    WriteHomeFile("x.wav", std::string("RIFF\x24\0\0\0WAVEfmt ", 16));
    WriteHomeFile("player", "#!/bin/sh\nexit 0\n");
    chmod(HomePath("player").c_str(), 0700);
  }
  // Pokes text to the program's own service on a topic, as another program would; DDE_FACK when the
  // poke was taken.
  DWORD Poke(const char* topic, const char* text) {
    DWORD instance = 0;
    HSZ service = DdeCreateStringHandle(instance, "Wyst", CP_WINANSI);
    HSZ topicHandle = DdeCreateStringHandle(instance, topic, CP_WINANSI);
    HSZ item = DdeCreateStringHandle(instance, "ITEM", CP_WINANSI);
    HCONV conversation = DdeConnect(instance, service, topicHandle, nullptr);
    DWORD result = 0;
    if (conversation != nullptr) {
      DdeClientTransaction(text, static_cast<DWORD>(std::strlen(text) + 1), conversation, item, CF_TEXT, XTYP_POKE,
                           2000, &result);
      DdeDisconnect(conversation);
    }
    for (HSZ h : {service, topicHandle, item}) DdeFreeStringHandle(instance, h);
    return result;
  }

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
  // A channel field with a line break would carry a line of its own: the poke is refused.
  EXPECT_EQ(Poke("CONNECT", "#evil\r\nPRIVMSG bob :hi"), 0u);
  EXPECT_EQ(Poke("CONNECT", "#x"), DDE_FACK);
  ASSERT_TRUE(RunLoopUntil([&] { return !ReceivedLinesStarting(server, "JOIN").empty(); }, 5000, "the JOIN"));
  EXPECT_EQ(ReceivedLinesStarting(server, "JOIN"), (std::vector<std::string>{" #x"}));
  EXPECT_TRUE(ReceivedLinesStarting(server, "PRIVMSG bob").empty());
}

// A dotted address in the server field is the server: the poke connects there and joins the channel.
TEST_F(MediaConnected, AConnectPokeWithADottedAddressReachesThatServer) {
  ScriptedServer other;
  ASSERT_TRUE(StartScriptedServer(other));
  ScriptedAutoRegister(other, "irc.other");
  RunCommandLine(gStatusWnd, "/disconnect", "", LK_TYPED);
  ASSERT_TRUE(RunLoopUntil([] { return !IsConnected(0) && !gConnecting; }, 5000, "the disconnection"));
  const std::string poke = "127.0.0.1, " + std::to_string(other.port) + ", #ip";
  EXPECT_EQ(Poke("CONNECT", poke.c_str()), DDE_FACK);
  auto joined = [&] {
    for (const std::string& line : ScriptedLines(other))
      if (line.rfind("JOIN #ip", 0) == 0) return true;
    return false;
  };
  EXPECT_TRUE(RunLoopUntil(joined, 10000, "the JOIN on the other server")) << WindowText(gStatusWnd);
  StopScriptedServer(other);
}

}  // namespace

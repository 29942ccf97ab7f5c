// Sounds in the running program: /splay through the wave and MIDI devices and their queue, with a
// test player standing in for the outside player; lookups, event sounds, beeps and sound requests.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <string>

#include "commands/commands.h"
#include "commands/sounds.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/settings.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/sound.h"
#include "script/script.h"
#include "support/app_fixture.h"

namespace {

// The length 16 is passed because the text holds zero bytes: built from the literal alone, the
// string would end after its fifth byte, before WAVE.
std::string Wave() { return std::string("RIFF\x24\0\0\0WAVEfmt ", 16); }

class Sounds : public WystAppTest {
 protected:
  void Prepare() override {
    WriteHomeFile("a.wav", Wave());
    WriteHomeFile("b.wav", Wave());
    WriteHomeFile("x.mid", "MThd\0\0\0\x06");
    WriteHomeFile("song.mp3", "ID3");
    // The player takes about a fifth of a second for every sound.
    WriteHomeFile("player", "#!/bin/sh\nsleep 0.2\n");
    chmod(HomePath("player").c_str(), 0700);
    WriteHomeFile("wyst.ini", "[Waves]\nquery=a.wav\nflash=/elsewhere/f.wav\n");
  }
  // Commands are run against gStatusWnd, so that window has to exist first. The player's path is
  // kept in the fixture, so the pointer from c_str() stays valid after SetUp returns.
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    player = HomePath("player");
    const char* players[] = {player.c_str(), nullptr};
    SetSoundPlayers(players, players);
  }
  // Closes the wave and the MIDI sound before the base teardown runs, because a test may end with
  // one still playing, as the test of the unqueued b.wav does.
  void TearDown() override {
    SendSoundCommand("close wystwav");
    SendSoundCommand("close wystmid");
    WystAppTest::TearDown();
  }
  void Run(const std::string& line) {
    RunCommandLine(gStatusWnd, line.c_str(), "", LK_TYPED);
    DrainMessages();
  }
  // Writes the queue in order as name=value, each pair followed by a space and the folder cut off;
  // a path without a slash stays whole, since npos + 1 is 0. In the tests a wave has 1 while
  // waiting and 3 while playing, a MIDI file 2 and 4.
  std::string Queue() {
    std::string text;
    for (ListNode* n = gSoundQueue; n != nullptr; n = n->next) {
      const std::string path = n->text;
      text += path.substr(path.rfind('/') + 1) + "=" + std::to_string(n->value) + " ";
    }
    return text;
  }
  bool StatusShows(const std::string& text) { return WindowText(gStatusWnd).find(text) != std::string::npos; }
  // Counts rows, not occurrences, so a test can tell one message from two, which StatusShows
  // can't.
  int CountStatus(const std::string& text) {
    int count = 0;
    for (const std::string& row : WindowRows(gStatusWnd)) count += row.find(text) != std::string::npos;
    return count;
  }
  std::string player;
};

TEST_F(Sounds, QueuedWavesPlayOneAfterTheOther) {
  Run("/splay -q a.wav");
  EXPECT_EQ(Queue(), "a.wav=3 ");
  EXPECT_NE(gWaveDeviceId, 0u);
  // Has to run while a.wav still plays, within the player's 0.2 seconds; otherwise b.wav would not
  // be seen waiting.
  Run("/splay -q b.wav");
  EXPECT_EQ(Queue(), "a.wav=3 b.wav=1 ");
  ASSERT_TRUE(RunLoopUntil([this] { return Queue() == "b.wav=3 "; }, 5000, "the second wave playing"));
  EXPECT_NE(gWaveDeviceId, 0u);
  ASSERT_TRUE(RunLoopUntil([] { return gSoundQueue == nullptr; }, 5000, "the queue played out"));
  EXPECT_EQ(gWaveDeviceId, 0u);
}

TEST_F(Sounds, StopClearsOnlyItsKindAndStartsTheWaitingMidiFile) {
  Run("/splay -q a.wav");
  // The MIDI file waits behind the wave although it is of the other kind: one queue serves both.
  Run("/splay -q x.mid");
  EXPECT_EQ(Queue(), "a.wav=3 x.mid=2 ");
  Run("/splay -w stop");
  EXPECT_EQ(gWaveDeviceId, 0u);
  EXPECT_EQ(Queue(), "x.mid=4 ");
  EXPECT_NE(gMidiDeviceId, 0u);
  ASSERT_TRUE(RunLoopUntil([] { return gSoundQueue == nullptr && gMidiDeviceId == 0; }, 5000, "the MIDI end"));
}

TEST_F(Sounds, APlayWithoutTheQueueStopsTheSoundPlaying) {
  Run("/splay -q a.wav");
  // Kept for comparison: a different nonzero id afterwards shows that b.wav opened a device of its
  // own instead of a.wav playing on.
  const UINT first = gWaveDeviceId;
  Run("/splay b.wav");
  EXPECT_NE(gWaveDeviceId, 0u);
  EXPECT_NE(gWaveDeviceId, first);
}

TEST_F(Sounds, LookupsAndMessages) {
  std::string path;
  EXPECT_EQ(FindSoundFile("a", &path, SLM_LOCAL), 1);  // no extension: a wave
  EXPECT_EQ(path.substr(path.rfind('/')), "/a.wav");
  struct stat info {};
  EXPECT_EQ(stat(path.c_str(), &info), 0);
  EXPECT_EQ(FindSoundFile("a.*", &path, SLM_LOCAL), 0);
  EXPECT_EQ(FindSoundFile("a.txt", &path, SLM_LOCAL), 0);
  EXPECT_EQ(FindSoundFile("song.mp3", &path, SLM_REQUEST), 1);
  Run("/splay nothing.wav");
  EXPECT_TRUE(StatusShows("* /splay: no such file 'nothing.wav'"));
  // Prepare wrote this file, so the answer is not "no such file" but a refusal to play it; the
  // message names /splay although the command was /wavplay.
  Run("/wavplay song.mp3");
  EXPECT_TRUE(StatusShows("* /splay: unable to play 'song.mp3'"));
  Run("/splay");
  EXPECT_TRUE(StatusShows("* /splay: invalid parameters"));
  Run("/sound a.wav");
  EXPECT_TRUE(StatusShows("* /sound: you're not on a channel"));
  Run("/sound #chan nothing.wav");
  EXPECT_TRUE(StatusShows("* /sound: no such file 'nothing.wav'"));
  Run("/sound off");
  EXPECT_TRUE(StatusShows("*** Sound requests OFF"));
  Run("/ebeeps off");
  EXPECT_TRUE(StatusShows("* Event beeps are OFF"));
}

TEST_F(Sounds, EventSoundsAreLoadedAbsoluteAndSavedRelative) {
  // Null has to end the test here, because building a std::string from a null pointer is
  // undefined.
  ASSERT_NE(GetEventSound(ES_QUERY, nullptr), nullptr);
  EXPECT_EQ(std::string(GetEventSound(ES_QUERY, nullptr)), HomePath("a.wav"));  // as the settings name it
  EXPECT_EQ(std::string(GetEventSound(ES_FLASH, nullptr)), "/elsewhere/f.wav");
  EXPECT_EQ(GetEventSound(ES_NOTICE, nullptr), nullptr);
  SetEventSound(ES_NOTICE, HomePath("b.wav").c_str());
  SetEventSound(ES_QUERY, "");
  SaveEventSounds();
  ASSERT_TRUE(CloseProgram());
  const std::string ini = ReadHomeFile("wyst.ini");
  EXPECT_NE(ini.find("notice=b.wav"), std::string::npos) << ini;
  EXPECT_EQ(ini.find("query="), std::string::npos) << ini;
  ASSERT_TRUE(RestartProgram());
}

TEST_F(Sounds, BeepsAndSoundRequests) {
  // Run would drain the messages, and the beep timer could count down before gBeepsLeft is read,
  // so both commands go in directly. A count of -3 is raised to 1.
  RunCommandLine(gStatusWnd, "/beep -3", "", LK_TYPED);
  EXPECT_EQ(gBeepsLeft, 1);
  RunCommandLine(gStatusWnd, "/beep 2 0", "", LK_TYPED);
  EXPECT_EQ(gBeepsLeft, 2);
  ASSERT_TRUE(RunLoopUntil([] { return gBeepTimer == 0; }, 2000, "the beeps"));

  std::snprintf(gNick, sizeof gNick, "%s", "me");
  EXPECT_EQ(HandleSoundRequest(nullptr, "bob", "!someone a.wav"), 0);
  EXPECT_EQ(HandleSoundRequest(nullptr, "bob", "hello"), 0);
  // The nick matches in any case, and the missing extension is filled in, so "a" is logged as
  // a.wav.
  EXPECT_EQ(HandleSoundRequest(nullptr, "bob", "!ME a"), 1);
  EXPECT_TRUE(StatusShows("[bob GET] a.wav"));
  EXPECT_EQ(HandleSoundRequest(nullptr, "BobA", "!me TADA.WAV"), 1);
  EXPECT_TRUE(StatusShows("[BobA GET] tada.wav"));  // the name lower-cased, the sender as it came
  // The send starts and stops at once: the local address is not known offline.
  EXPECT_EQ(CountStatus("*** Unable to resolve local host for DCC Send"), 1);
  EXPECT_EQ(HandleSoundRequest(nullptr, "bob", "!me ../wyst.ini"), 1);
  EXPECT_EQ(CountStatus("*** Unable to resolve local host for DCC Send"), 1);  // no send for a name outside the folders
}

}  // namespace

// DCC chat lines and session end against a second peer on 127.0.0.1: lines split and shown as the
// peer sends them, text sent to the peer, and the end of a session in its window or the status window.
#include <gtest/gtest.h>

#include <string>

#include "core/core.h"
#include "core/options.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "platform/socket.h"
#include "support/app_fixture.h"
#include "support/dccpeer.h"

namespace {

// Looks once and doesn't run the message loop, so it fits only text that must already be there.
// Tests first wait with WaitFor for the last expected line, then check earlier lines with this.
bool Shows(HWND window, const std::string& text) {
  return WindowText(window).find(text) != std::string::npos;
}

// Builds a connected session by hand, without any handshake: a window, a session record and one
// end of a socket pair. The test keeps the other end, peerFd, and plays carol. Both ends live in
// one thread, so the program reacts to the peer only while a test runs the message loop.
class DccChatLines : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    window = CreateWindowOfType("Chat carol", WT_QUERY, 5);
    ASSERT_NE(window, nullptr);
    session = NewDccChatSession();
    ASSERT_NE(session, nullptr);
    session->window = window;
    session->nick = "carol";
    session->state = DCHAT_CONNECTED;
    ASSERT_TRUE(MakeDccPeerPair(&peer));
    session->socket = peer.sessionSocket;
    // The session hears of its socket only through these messages to the main window; without them
    // nothing the peer writes would be read.
    WSAAsyncSelect(session->socket, gMainWnd, WMU_DCCCHAT_DATA, FD_READ | FD_WRITE | FD_CLOSE);
  }
  // Some tests have closed the pair already, so ClosePeer has to accept a second call. The options
  // are globals and would otherwise carry over into the next test.
  void TearDown() override {
    ClosePeer(&peer);
    gDccChatCloseOnEnd = savedCloseOnEnd;
    gAcceptSounds = savedAcceptSounds;
    WystAppTest::TearDown();
  }
  bool WaitFor(HWND where, const std::string& text) {
    return RunLoopUntil([&] { return Shows(where, text); }, 5000, "the window to show " + text);
  }
  HWND window = nullptr;
  DccChatSession* session = nullptr;
  DccPeerPair peer;
  // Read when the fixture is constructed, before SetUp and the test body, so these hold the values
  // from before any change.
  int savedCloseOnEnd = gDccChatCloseOnEnd;
  int savedAcceptSounds = gAcceptSounds;
};

TEST_F(DccChatLines, LinesAreSplitAtLineFeedsAndCutAtTheirLimit) {
  // The tab is dropped, giving "hello", and "wor" has no line feed yet, so it must be held until
  // the next write completes it.
  ASSERT_TRUE(PeerWrite(peer.peerFd, "hel\tlo\r\nwor"));
  ASSERT_TRUE(WaitFor(window, "<carol> hello"));
  // The carriage return inside the line is dropped: "wor" + "ld\rs" shows as "worlds". The literal
  // is split after \x01 because A and C are hex digits and would be read as part of the escape.
  ASSERT_TRUE(PeerWrite(peer.peerFd, "ld\rs\n\x01" "ACTION waves\x01\n"));
  ASSERT_TRUE(WaitFor(window, "* carol waves"));
  EXPECT_TRUE(Shows(window, "<carol> worlds"));
  ASSERT_TRUE(PeerWrite(peer.peerFd, std::string(1000, 'x') + "\nlast\n"));
  ASSERT_TRUE(WaitFor(window, "<carol> last"));
  // The long line came as two, of 680 and 320 characters (each wrapped over rows as the window wants).
  std::string text = WindowText(window);
  size_t first = text.find("<carol> x");
  ASSERT_NE(first, std::string::npos);
  size_t second = text.find("<carol> x", first + 1);
  ASSERT_NE(second, std::string::npos);
  // Counting only the letter leaves out the row breaks and the prefix that lie between the two
  // positions.
  auto xs = [&](size_t from, size_t to) {
    size_t count = 0;
    for (size_t i = from; i < to; ++i) count += text[i] == 'x';
    return count;
  };
  EXPECT_EQ(xs(first, second), 680u);
  EXPECT_EQ(xs(second, text.find("<carol> last")), 320u);
}

TEST_F(DccChatLines, TextGoesToThePeerWhole) {
  EXPECT_EQ(SendDccChatText(session, "hi there\n"), 1);
  std::string got;
  // The text may arrive in several reads, so they are added up until all 9 bytes are there: 8
  // characters and the line feed.
  ASSERT_TRUE(RunLoopUntil([&] {
    got += PeerRead(peer.peerFd, 0);
    return got.size() >= 9;
  }, 5000, "the peer's line"));
  EXPECT_EQ(got, "hi there\n");
}

TEST_F(DccChatLines, CtcpLinesShowAsActionsAndSoundRequests) {
  gAcceptSounds = 0;  // the request is shown, nothing is played
  struct Case {
    const char* line;
    const char* shown;
  } cases[] = {
      {"\x01" "SOUND ding.wav rings the bell\x01\n", "* carol rings the bell"},
      {"CTCP_MESSAGE \x01" "ACTION waves\x01\n", "* carol waves"},  // the form another client wraps it in
  };
  // Neither expected text occurs in the other, so the second wait can't be satisfied by the first
  // case's output. For the sound request only the words after the file name are shown.
  for (const Case& c : cases) {
    ASSERT_TRUE(PeerWrite(peer.peerFd, c.line));
    EXPECT_TRUE(WaitFor(window, c.shown)) << c.line;
  }
  EXPECT_FALSE(Shows(window, "SOUND"));
  EXPECT_FALSE(Shows(window, "CTCP_MESSAGE"));
}

// The peer takes little at a time and reads only after every line was sent in one go.
TEST_F(DccChatLines, AFloodToAPeerThatReadsLateArrivesWholeAndInOrder) {
  // The flood is about 469,000 bytes, and the loop below sends it without running the message loop
  // or reading. What the socket doesn't take has to wait in session->unsent and go out later, in
  // order.
  ASSERT_TRUE(PeerLimitReceiveBuffer(peer.peerFd, 4096));
  constexpr int kLines = 20000;
  std::string expected;
  for (int i = 0; i < kLines; ++i) {
    std::string line = "line " + std::to_string(i) + " of the flood\n";
    SendDccChatText(session, line.c_str());
    expected += line;
  }
  std::string got;
  ASSERT_TRUE(RunLoopUntil([&] {
    got += PeerRead(peer.peerFd, 0);
    return got.size() >= expected.size();
  }, 30000, "every line at the peer"));
  // Compared as a bool so that a failure prints two sizes and not the whole text.
  EXPECT_TRUE(got == expected) << got.size() << " of " << expected.size();
  EXPECT_TRUE(session->unsent.empty());
}

TEST_F(DccChatLines, TextBeyondWhatTheSessionHoldsForThePeerIsRefusedAloud) {
  const std::string line(600, 'z');
  std::string accepted;
  bool refused = false;
  for (int i = 0; i < 100000 && !refused; ++i) {
    size_t before = session->unsent.size();
    SendDccChatText(session, (line + std::to_string(i) + "\n").c_str());
    // A refused line leaves the queue as long as it was. The queue must also have held something,
    // since a line that the socket takes directly doesn't lengthen an empty queue either.
    refused = session->unsent.size() == before && before > 0;
    if (!refused) accepted += line + std::to_string(i) + "\n";
  }
  ASSERT_TRUE(refused);
  // Checked without waiting: the notice must be in the window by the time the refused call
  // returns.
  EXPECT_TRUE(Shows(window, "* Text not sent: the peer has not taken the text before it"));
  std::string got;
  ASSERT_TRUE(RunLoopUntil([&] {
    got += PeerRead(peer.peerFd, 0);
    return got.size() >= accepted.size();
  }, 60000, "the accepted text at the peer"));
  EXPECT_TRUE(got == accepted) << got.size() << " of " << accepted.size();  // nothing cut, nothing lost
}

TEST_F(DccChatLines, APeerThatClosesLeavesTheWindowWithItsLastWords) {
  ClosePeer(&peer);
  ASSERT_TRUE(WaitFor(window, "DCC session closed"));
  // The session record outlives the connection here, with its socket set back to -1, so it can
  // still be examined and asked to send.
  EXPECT_EQ(session->state, DCHAT_IDLE);
  EXPECT_EQ(session->socket, -1);
  EXPECT_TRUE(IsWindow(window));
  EXPECT_EQ(SendDccChatText(session, "into the void\n"), 0);  // no socket: nothing goes
}

TEST_F(DccChatLines, WithCloseOnEndTheStatusWindowReportsAndTheWindowCloses) {
  gDccChatCloseOnEnd = 1;
  session->state = DCHAT_CONNECTING;  // never connected: the report says why
  ClosePeer(&peer);
  CloseDccChat(session);
  EXPECT_TRUE(WaitFor(gStatusWnd, "DCC Chat with carol closed (unable to connect)"));
  EXPECT_TRUE(RunLoopUntil([&] { return !IsWindow(window); }, 5000, "the chat window to close"));
  // The handle of the destroyed window serves only as a search key; no session may still be listed
  // under it.
  EXPECT_EQ(FindDccChatByWindow(window), nullptr);
}

}  // namespace

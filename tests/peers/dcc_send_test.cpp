// DCC sends through the real code to a receiving peer on 127.0.0.1: the offer on the server connection,
// the blocks and acknowledgements, fast send and the pump, resume, a silent peer and the session's end.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "commands/commands.h"
#include "commands/remote.h"
#include "core/config.h"
#include "core/core.h"
#include "core/options.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "resources/filedialogs.h"
#include "support/app_fixture.h"
#include "support/app_session.h"
#include "support/filepeer.h"
#include "support/scripted_server.h"
#include "ui/ui.h"

namespace {

// The newest of a pane's two status texts.
template <typename Session>
std::string Newest(const Session* session) {
  // A resumed send keeps "Resuming at ..." in the first text and puts its outcome in the second,
  // so the second wins once it is filled.
  return session->statusText2.empty() ? session->statusText1 : session->statusText2;
}

// The handler a test wants run for a modal dialog. It captures the test's locals by reference, so
// the test empties it again before those locals go.
std::function<void(HWND)> gOnDialog;
void OnModalDialog(HWND dialog) {
  // Calling an empty std::function throws, so a dialog that opens while no handler is set is
  // passed over.
  if (gOnDialog) gOnDialog(dialog);
}

// Runs the program connected to a scripted IRC server while the test itself plays the receiving
// side. Both share one thread, so a test has to run the program's loop for the program to make any
// progress.
class DccSend : public WystAppTest {
 protected:
  // The scripted server starts before the base SetUp, because the settings Prepare writes are
  // taken from it.
  void SetUp() override {
    ASSERT_TRUE(StartScriptedServer(server));
    ScriptedAutoRegister(server, "irc.test");
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    ASSERT_TRUE(ConnectProgram());
    gLocalIp = 0x7f000001;
    std::snprintf(gLocalIpText, sizeof gLocalIpText, "127.0.0.1");
  }
  // Puts the options back by index, so the order here has to stay that of the initialiser of
  // saved. The program is taken down before the server it is connected to.
  void TearDown() override {
    gFastSend = saved[0];
    gPumpDcc = saved[1];
    gDccPacketSize = saved[2];
    gDccTransferTimeout = saved[3];
    gDccFillSpaces = saved[4];
    gDccSendCloseOnEnd = saved[5];
    gEventsOn = saved[6];
    gSocksEnabled = saved[7];
    gSocksDcc = saved[8];
    // The host text has no place in saved: it is emptied, not restored.
    gSocksHost[0] = '\0';
    while (gRemoteFiles != nullptr) UnloadRemoteFile(gRemoteFiles);
    WystAppTest::TearDown();
    StopScriptedServer(server);
  }
  void Prepare() override { WriteHomeFile("wyst.ini", ScriptedIdentitySettings(server)); }
  // Turns the end of a send into a status line, "sent bob ..." or "failed bob ...", which the
  // tests look for to learn which event fired. A failed assertion in here leaves only this helper,
  // and the calling test goes on.
  void LoadEventLines() {
    WriteHomeFile("events.wys", "on 1:FILESENT:*:/echo -s sent $nick $filename\non 1:SENDFAIL:*:/echo -s failed $nick $filename\n");
    ASSERT_NE(LoadRemoteFile(HomePath("events.wys").c_str(), RFT_SCRIPT), nullptr);
    gEventsOn = 1;
  }

  // Writes the file, starts its send to bob and returns the session; the port offered comes back.
  DccSendSession* Start(const std::string& name, const std::string& bytes, int* port) {
    WriteHomeFile(name, bytes);
    StartDccSend("bob", HomePath(name).c_str(), 0);
    // The list is walked to its tail, where the newest session is expected. With no session at all
    // the result is null, which callers check first.
    DccSendSession* session = gDccSends;
    while (session != nullptr && session->next != nullptr) session = session->next;
    *port = 0;
    // The matching lines come back without the prefix, so what is left begins with the address.
    // The literal is split after \x01 because a hex escape takes every hex digit that follows, and
    // the D and C of DCC are such digits.
    for (const std::string& line : ReceivedLinesStarting(server, "PRIVMSG bob :\x01" "DCC SEND " + name + " ")) {
      unsigned long address = 0, size = 0;
      // Address, port and size follow each other, as in "2130706433 5000 1000" for a file of 1000
      // bytes offered on port 5000. If no such line was received the port stays 0.
      if (std::sscanf(line.c_str(), "%lu %d %lu", &address, port, &size) == 3) {
        EXPECT_EQ(address, 2130706433ul);
        EXPECT_EQ(size, bytes.size());
      }
    }
    return session;
  }
  // Receives as a peer does, answering every read with the running total from offset; true once the
  // send ended.
  bool Receive(FilePeer& peer, DccSendSession* session, std::uint32_t offset) {
    // The session may be freed while the loop runs, when its window closes at the end of the send.
    // IsDccSendSession therefore has to be asked before the state is read through the pointer.
    return RunLoopUntil(
        [&] {
          // An acknowledgement is a position in the file, not a count of this connection's bytes.
          // After a resume at 40000, a peer that has read 60000 bytes answers 100000.
          if (FilePeerRead(peer))
            FilePeerWriteAll(peer, AckBytes(offset + static_cast<std::uint32_t>(peer.received.size())));
          return !IsDccSendSession(session) || session->state == DSEND_IDLE;
        },
        30000, "the send to end");
  }
  std::string Title(HWND window) {
    char text[300] = {};
    GetWindowText(window, text, sizeof text);
    return text;
  }
  // Searches all the text the window holds, so a line from an earlier step of the same test still
  // counts as shown.
  bool StatusShows(const std::string& text) { return WindowLinesText(gStatusWnd).find(text) != std::string::npos; }

  ScriptedServer server;
  // Filled when the fixture object is built, which is before SetUp and the test body change any
  // option. A new option needs its place here and the same index in TearDown.
  int saved[9] = {gFastSend, gPumpDcc, gDccPacketSize, gDccTransferTimeout, gDccFillSpaces, gDccSendCloseOnEnd, gEventsOn,
                  gSocksEnabled, gSocksDcc};
};

// Sends a file of 307217 bytes under four settings. The 17 odd bytes leave a short last block for
// every packet size used: 75 blocks of 4096, 300 of 1024 or 512 of 600 all make 307200.
TEST_F(DccSend, AFileGoesWholeInEveryPacingMode) {
  struct Case {
    int fast;
    int pump;
    int packet;
    int closeOnEnd;
  } cases[] = {{1, 0, 4096, 0}, {0, 0, 1024, 0}, {1, 20000, 4096, 0}, {1, 0, 600, 1}};
  // Numbers the files and varies their contents, so a block left over from an earlier case would
  // not pass as the right one. The name takes the value before the increment: data0.bin holds
  // pattern 1.
  unsigned seed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE("fast " + std::to_string(c.fast) + " pump " + std::to_string(c.pump));
    gFastSend = c.fast;
    gPumpDcc = c.pump;
    gDccPacketSize = c.packet;
    gDccSendCloseOnEnd = c.closeOnEnd;
    std::string name = "data" + std::to_string(seed) + ".bin";
    std::string bytes = PatternBytes(300 * 1024 + 17, ++seed);
    int port = 0;
    DccSendSession* session = Start(name, bytes, &port);
    ASSERT_NE(session, nullptr);
    ASSERT_NE(port, 0);
    // Copied now because in the close-on-end case the session is gone by the time the window is
    // checked.
    HWND window = session->window;
    EXPECT_EQ(session->blockSize, 0);  // set when the transfer starts
    FilePeer peer;
    ASSERT_TRUE(FilePeerConnect(peer, port));
    ASSERT_TRUE(Receive(peer, session, 0));
    EXPECT_TRUE(peer.received == bytes) << peer.received.size() << " of " << bytes.size();
    // With close on end the session can already be freed here, so the result is read from the
    // status window and the pointer is only compared, not followed.
    if (c.closeOnEnd) {
      EXPECT_TRUE(StatusShows("DCC Send of " + name + " to bob completed ("));
      EXPECT_TRUE(RunLoopUntil([&] { return !IsWindow(window); }, 5000, "the window to close"));
      EXPECT_FALSE(IsDccSendSession(session));
    } else {
      EXPECT_EQ(Newest(session), "DCC Send completed");
      EXPECT_EQ(session->acknowledged, bytes.size());
      // The expected size has a floor of 512. The cases that come here use 4096 and 1024, so they
      // expect their own packet size.
      EXPECT_EQ(session->blockSize, c.packet < 512 ? 512 : c.packet);
      EXPECT_EQ(Title(window), "100% Send bob " + name);
      // SendMessage returns only after the close was handled, so the session must be gone on the
      // next line. It also empties the list before the next case starts its send.
      SendMessage(window, WM_SYSCOMMAND, SC_CLOSE, 0);
      EXPECT_FALSE(IsDccSendSession(session));
    }
  }
}

// Steps through 2048 bytes as four blocks of 512, splitting each four-byte answer into one byte
// and three, to show that a partial answer is kept until its rest arrives.
TEST_F(DccSend, AnAcknowledgementInPiecesCountsOnceAndTheLastCompletes) {
  gFastSend = 0;
  gDccPacketSize = 512;
  std::string bytes = PatternBytes(2048, 7);
  int port = 0;
  DccSendSession* session = Start("four.bin", bytes, &port);
  ASSERT_NE(session, nullptr);
  FilePeer peer;
  ASSERT_TRUE(FilePeerConnect(peer, port));
  for (std::uint32_t block = 1; block <= 4; ++block) {
    ASSERT_TRUE(RunLoopUntil([&] {
      FilePeerRead(peer);
      return peer.received.size() >= 512 * block;
    }, 5000, "block " + std::to_string(block)));
    // Gives the program time to send a further block, which would be wrong here. Without the wait
    // the size check could pass just because the block had not arrived yet.
    RunLoopFor(20);
    EXPECT_EQ(peer.received.size(), 512 * block);  // without fast send one block waits for its answer
    std::string ack = AckBytes(512 * block);
    ASSERT_TRUE(FilePeerWriteAll(peer, ack.substr(0, 1)));
    ASSERT_TRUE(RunLoopUntil([&] { return session->ackCount == 1; }, 5000, "the first byte"));
    // One byte of the answer must not move the total: during the third block it still stands at
    // 1024, and it becomes 1536 only with the other three bytes.
    EXPECT_EQ(session->acknowledged, 512 * (block - 1));
    ASSERT_TRUE(FilePeerWriteAll(peer, ack.substr(1)));
    ASSERT_TRUE(RunLoopUntil([&] { return session->acknowledged == 512 * block; }, 5000, "the whole answer"));
  }
  // The state is read without running the loop again, so the pass that takes the last answer must
  // also end the send.
  EXPECT_EQ(session->state, DSEND_IDLE);
  EXPECT_EQ(Newest(session), "DCC Send completed");
  EXPECT_TRUE(peer.received == bytes);
}

// Fast send hands the socket the whole file without waiting; the send is complete only when the
// acknowledgements cover every byte, whatever the socket took.
TEST_F(DccSend, AFastSendIsCompleteOnlyWhenEveryByteIsAcknowledged) {
  LoadEventLines();
  gFastSend = 1;
  gDccPacketSize = 4096;
  std::string bytes = PatternBytes(40000, 9);
  int port = 0;
  DccSendSession* session = Start("fast.bin", bytes, &port);
  ASSERT_NE(session, nullptr);
  FilePeer peer;
  ASSERT_TRUE(FilePeerConnect(peer, port));
  // The peer reads everything but answers nothing. Both conditions are needed: the bytes have
  // arrived, and the session itself counts them all as sent.
  ASSERT_TRUE(RunLoopUntil([&] {
    FilePeerRead(peer);
    return peer.received.size() >= bytes.size() && session->sent == bytes.size();
  }, 10000, "every byte handed over, none acknowledged"));
  const std::uint32_t size = static_cast<std::uint32_t>(bytes.size());
  // One answer covers a single block and the other is one byte short, 39999 of 40000. After both
  // the send must still be running, with no sent event fired.
  for (std::uint32_t count : {std::uint32_t{4096}, size - 1}) {
    ASSERT_TRUE(FilePeerWriteAll(peer, AckBytes(count)));
    ASSERT_TRUE(RunLoopUntil([&] { return session->acknowledged == count; }, 5000, "the acknowledgement"));
    EXPECT_EQ(session->state, DSEND_SENDING) << count;
    EXPECT_FALSE(StatusShows("sent bob")) << count;
  }
  ASSERT_TRUE(FilePeerWriteAll(peer, AckBytes(size)));
  ASSERT_TRUE(RunLoopUntil([&] { return session->state == DSEND_IDLE; }, 5000, "the end"));
  EXPECT_EQ(Newest(session), "DCC Send completed");
  EXPECT_TRUE(StatusShows("sent bob"));
  EXPECT_TRUE(peer.received == bytes);
}

// The resume request has to be handled before the peer connects, because the transfer starts from
// the position stored in the session.
TEST_F(DccSend, AResumeSendsTheRestFromItsOffset) {
  std::string bytes = PatternBytes(100000, 3);
  int port = 0;
  DccSendSession* session = Start("half.bin", bytes, &port);
  ASSERT_NE(session, nullptr);
  // The request names file.ext although half.bin was offered. The port is what ties it to the
  // session, and the acceptance repeats the name as the peer wrote it.
  ScriptedSend(server, ":bob!b@peer.host PRIVMSG wyst :\x01" "DCC RESUME file.ext " + std::to_string(port) +
                           " 40000\x01\r\n");
  ASSERT_TRUE(RunLoopUntil([&] { return session->resumePosition == 40000; }, 5000, "the resume request"));
  std::vector<std::string> accepted = ReceivedLinesStarting(server, "PRIVMSG bob :\x01" "DCC ACCEPT ");
  ASSERT_EQ(accepted, std::vector<std::string>{"file.ext " + std::to_string(port) + " 40000\x01"});
  FilePeer peer;
  ASSERT_TRUE(FilePeerConnect(peer, port));
  // Answers are counted from 40000, so the 60000 bytes still to come end at 100000, the full size
  // that completes the send.
  ASSERT_TRUE(Receive(peer, session, 40000));
  EXPECT_TRUE(peer.received == bytes.substr(40000)) << peer.received.size();
  EXPECT_EQ(session->statusText1, "Resuming at 40000 bytes");
  EXPECT_EQ(session->statusText2, "DCC Send completed");
}

// Asks for position 1001 in a file of 1000 bytes. The acceptance repeats the 1001, but the session
// starts at 1000, where nothing is left to send, and ends as completed.
TEST_F(DccSend, AResumeBeyondTheFileIsCutToItsSizeAndCompletes) {
  LoadEventLines();
  int port = 0;
  DccSendSession* session = Start("small.bin", PatternBytes(1000, 4), &port);
  ASSERT_NE(session, nullptr);
  ScriptedSend(server, ":bob!b@peer.host PRIVMSG wyst :\x01" "DCC RESUME file.ext " + std::to_string(port) +
                           " 1001\x01\r\n");
  ASSERT_TRUE(RunLoopUntil([&] { return !ReceivedLinesStarting(server, "PRIVMSG bob :\x01" "DCC ACCEPT ").empty(); },
                           5000, "the acceptance"));
  EXPECT_EQ(ReceivedLinesStarting(server, "PRIVMSG bob :\x01" "DCC ACCEPT "),
            std::vector<std::string>{"file.ext " + std::to_string(port) + " 1001\x01"});
  FilePeer peer;
  ASSERT_TRUE(FilePeerConnect(peer, port));
  ASSERT_TRUE(Receive(peer, session, 1000));
  EXPECT_TRUE(peer.received.empty());
  EXPECT_EQ(session->statusText1, "Resuming at 1000 bytes");
  EXPECT_EQ(session->statusText2, "DCC Send completed");
  EXPECT_TRUE(StatusShows("sent bob"));
}

// Delivery alone does not make a success: the peer holds all 30000 bytes, but the program has no
// answer for the last of them when the connection closes.
TEST_F(DccSend, APeerThatClosesBeforeAcknowledgingEveryByteFails) {
  LoadEventLines();
  std::string bytes = PatternBytes(30000, 6);
  int port = 0;
  DccSendSession* session = Start("unsure.bin", bytes, &port);
  ASSERT_NE(session, nullptr);
  FilePeer peer;
  ASSERT_TRUE(FilePeerConnect(peer, port));
  ASSERT_TRUE(RunLoopUntil([&] {
    // Answers every read but the one that completes the file, so the send keeps moving and yet
    // never sees its final total.
    if (FilePeerRead(peer) && peer.received.size() < bytes.size())
      FilePeerWriteAll(peer, AckBytes(static_cast<std::uint32_t>(peer.received.size())));
    return peer.received.size() >= bytes.size();
  }, 10000, "every byte at the peer"));
  FilePeerClose(peer);  // the last acknowledgement never goes
  ASSERT_TRUE(RunLoopUntil([&] { return session->state == DSEND_IDLE; }, 5000, "the end"));
  EXPECT_EQ(Newest(session), "DCC Send incomplete!");
  EXPECT_TRUE(StatusShows("failed bob"));
  EXPECT_FALSE(StatusShows("sent bob"));
}

// An offer is one IRC line enclosed in \x01 bytes. A line break in the name would end the line
// early, and a \x01 would end the enclosed message.
TEST_F(DccSend, ANameThatWouldBreakTheOfferIsRefusedBeforeAnythingGoes) {
  for (const char* name : {"x\x01y.bin", "x\ny.bin", "x\ry.bin"}) {
    // The file really exists, so the refusal comes from its name and not from a failed read.
    WriteHomeFile(name, "data");
    EXPECT_EQ(StartDccSend("bob", HomePath(name).c_str(), 0), 0);
    EXPECT_EQ(gDccSends, nullptr);
  }
  EXPECT_TRUE(StatusShows("*** Error: Unable to offer a file whose name holds a line break or a \\x01 byte"));
  // Lets anything wrongly queued reach the server, since the next checks are for lines that must
  // not be there.
  RunLoopFor(50);
  EXPECT_TRUE(ReceivedLinesStarting(server, "PRIVMSG bob").empty());
  EXPECT_TRUE(ReceivedLinesStarting(server, "NOTICE bob").empty());
}

// The peer keeps reading but never answers. Without fast send the program waits after its first
// block, and with a limit of one second the wait ends the send as failed.
TEST_F(DccSend, APeerThatStopsAcknowledgingTimesOut) {
  LoadEventLines();
  gFastSend = 0;
  gDccTransferTimeout = 1;
  int port = 0;
  DccSendSession* session = Start("stuck.bin", PatternBytes(50000, 5), &port);
  ASSERT_NE(session, nullptr);
  FilePeer peer;
  ASSERT_TRUE(FilePeerConnect(peer, port));
  ASSERT_TRUE(RunLoopUntil([&] {
    FilePeerRead(peer);
    return session->state == DSEND_IDLE;
  }, 10000, "the time-out"));
  EXPECT_EQ(Newest(session), "DCC Send timed out...");
  EXPECT_LE(peer.received.size(), 4096u);  // the first block, then nothing without an answer
  EXPECT_EQ(session->socket, -1);
  EXPECT_TRUE(StatusShows("failed bob " + HomePath("stuck.bin")));
  EXPECT_FALSE(StatusShows("sent bob"));
}

// With no bytes there is no answer to wait for, so the connection alone has to complete the send.
// The peer neither reads nor writes.
TEST_F(DccSend, AnEmptyFileCompletesWhenThePeerConnects) {
  LoadEventLines();
  int port = 0;
  DccSendSession* session = Start("empty.bin", "", &port);
  ASSERT_NE(session, nullptr);
  FilePeer peer;
  ASSERT_TRUE(FilePeerConnect(peer, port));
  ASSERT_TRUE(RunLoopUntil([&] { return session->state == DSEND_IDLE; }, 5000, "the end"));
  EXPECT_EQ(Newest(session), "DCC Send completed");
  EXPECT_TRUE(StatusShows("sent bob " + HomePath("empty.bin")));
  EXPECT_FALSE(StatusShows("failed bob"));
}

// Here the roles of the connection turn round: the test listens and the program connects, sends
// its request line and waits for an answer before any file data goes.
TEST_F(DccSend, APeersDccServerIsAskedAndItsOffsetHonoured) {
  FilePeer peer;  // the peer's DCC server
  int port = FilePeerListen(peer);
  std::string bytes = PatternBytes(20000, 8);
  WriteHomeFile("srv.bin", bytes);
  StartDccSend(("x 127.0.0.1:" + std::to_string(port)).c_str(), HomePath("srv.bin").c_str(), 0);
  DccSendSession* session = gDccSends;
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->nick, "x");
  EXPECT_EQ(session->targetHost, "127.0.0.1");
  EXPECT_EQ(session->port, port);
  ASSERT_TRUE(RunLoopUntil([&] {
    if (FilePeerAccept(peer)) FilePeerRead(peer);
    // The request is the number 120, the program's own nick, the file's size and its name.
    return peer.received == "120 wyst 20000 srv.bin\n";
  }, 5000, "the request"));
  // The request must not stay in front of the file: it would spoil the comparison and push every
  // running total that Receive answers too high.
  peer.received.clear();
  // The answer carries the peer's nick and a start position. From 500 on, 19500 of the 20000 bytes
  // follow, and the hyphen in the nick turns into an underscore.
  ASSERT_TRUE(FilePeerWriteAll(peer, "121 Peer-X 500\r\n"));
  ASSERT_TRUE(Receive(peer, session, 500));
  EXPECT_TRUE(peer.received == bytes.substr(500)) << peer.received.size();
  EXPECT_EQ(session->nick, "Peer_X");
  EXPECT_EQ(Title(session->window), "100% Send Peer_X srv.bin");
  EXPECT_EQ(Newest(session), "DCC Send completed");
}

// The reply has eight bytes, so the cuts run from 1 to 7 and each leaves at least one byte on both
// sides.
TEST_F(DccSend, AReplyOfAPeersDccServerCutAtAnyByteIsReadWhole) {
  const std::string reply = "121 p 0\n";
  std::string bytes = PatternBytes(3000, 9);
  WriteHomeFile("cut.bin", bytes);
  for (size_t cut = 1; cut < reply.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    FilePeer peer;
    int port = FilePeerListen(peer);
    // A host alone names the peer by its address, without the port.
    StartDccSend(("127.0.0.1:" + std::to_string(port)).c_str(), HomePath("cut.bin").c_str(), 0);
    DccSendSession* session = gDccSends;
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->nick, "127.0.0.1");
    ASSERT_TRUE(RunLoopUntil([&] {
      if (FilePeerAccept(peer)) FilePeerRead(peer);
      return peer.received.find('\n') != std::string::npos;
    }, 5000, "the request"));
    peer.received.clear();
    ASSERT_TRUE(FilePeerWriteAll(peer, reply.substr(0, cut)));
    RunLoopFor(30);  // the first piece is read alone
    ASSERT_TRUE(FilePeerWriteAll(peer, reply.substr(cut)));
    ASSERT_TRUE(Receive(peer, session, 0));
    EXPECT_TRUE(peer.received == bytes) << peer.received.size();
    EXPECT_EQ(Newest(session), "DCC Send completed");
    // Each round takes the head of the list as its own session, so the finished one has to be
    // removed first.
    SendMessage(session->window, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
}

// A 150 means the service is unavailable and a 151 that the request was rejected. One case reads
// the reason from the session, the other from the status window after the session's window has
// closed.
TEST_F(DccSend, APeersDccServerThatRefusesEndsTheSend) {
  struct Case {
    const char* reply;
    int closeOnEnd;
    const char* shown;
  } cases[] = {{"150 peer\n", 0, "Service unavailable!"},
               {"151 peer\n", 1, "DCC Send to x failed (connection rejected)"}};
  for (const Case& c : cases) {
    gDccSendCloseOnEnd = c.closeOnEnd;
    FilePeer peer;
    int port = FilePeerListen(peer);
    WriteHomeFile("srv.bin", "abc");
    StartDccSend(("x 127.0.0.1:" + std::to_string(port)).c_str(), HomePath("srv.bin").c_str(), 0);
    DccSendSession* session = gDccSends;
    ASSERT_NE(session, nullptr);
    ASSERT_TRUE(RunLoopUntil([&] {
      if (FilePeerAccept(peer)) FilePeerRead(peer);
      return !peer.received.empty();
    }, 5000, "the request"));
    ASSERT_TRUE(FilePeerWriteAll(peer, c.reply));
    // The session may be freed at any pass of the loop here, so only the status window and the
    // head of the list are watched.
    if (c.closeOnEnd) {
      EXPECT_TRUE(RunLoopUntil([&] { return StatusShows(c.shown); }, 5000, c.shown));
      EXPECT_TRUE(RunLoopUntil([] { return gDccSends == nullptr; }, 5000, "the window to close"));
    } else {
      ASSERT_TRUE(RunLoopUntil([&] { return session->state == DSEND_IDLE; }, 5000, "the end"));
      EXPECT_EQ(Newest(session), c.shown);
      SendMessage(session->window, WM_SYSCOMMAND, SC_CLOSE, 0);
    }
  }
}

// Behind the firewall the program cannot listen, so it offers port 0 with a token. Bob answers
// with an offer of his own that carries his port and the same token, and the program connects to
// him.
TEST_F(DccSend, APassiveOfferThroughTheFirewallIsAnsweredByThePeersOwnOffer) {
  gSocksEnabled = 1;
  gSocksDcc = 1;
  std::snprintf(gSocksHost, sizeof gSocksHost, "127.0.0.1");
  std::string bytes = PatternBytes(10000, 10);
  WriteHomeFile("pas.bin", bytes);
  StartDccSend("bob", HomePath("pas.bin").c_str(), 0);
  DccSendSession* session = gDccSends;
  ASSERT_NE(session, nullptr);
  ASSERT_NE(session->token, 0);
  std::vector<std::string> offers = ReceivedLinesStarting(server, "PRIVMSG bob :\x01" "DCC SEND pas.bin ");
  EXPECT_EQ(offers, std::vector<std::string>{"2130706433 0 10000 " + std::to_string(session->token) + "\x01"});
  // The firewall is turned off before the answer comes: the answer is connected to directly.
  gSocksEnabled = 0;
  gSocksDcc = 0;
  FilePeer peer;
  int port = FilePeerListen(peer);
  // The token repeated at the end marks this as the answer to the waiting send. The session goes
  // on from there, and no get is created.
  ScriptedSend(server, ":bob!b@peer.host PRIVMSG wyst :\x01" "DCC SEND pas.bin 2130706433 " + std::to_string(port) +
                           " 10000 " + std::to_string(session->token) + "\x01\r\n");
  ASSERT_TRUE(RunLoopUntil([&] { return FilePeerAccept(peer); }, 5000, "the connection"));
  ASSERT_TRUE(Receive(peer, session, 0));
  EXPECT_TRUE(peer.received == bytes);
  EXPECT_EQ(Newest(session), "DCC Send completed");
  EXPECT_EQ(gDccGets, nullptr);  // the answer was no offer of its own
}

TEST_F(DccSend, BlanksInANameAreFilledOrQuoted) {
  WriteHomeFile("my file.txt", "abc");
  gDccFillSpaces = 1;
  StartDccSend("bob", HomePath("my file.txt").c_str(), 0);
  gDccFillSpaces = 0;
  StartDccSend("bob", HomePath("my file.txt").c_str(), 0);
  std::vector<std::string> offers = ReceivedLinesStarting(server, "PRIVMSG bob :\x01" "DCC SEND ");
  ASSERT_EQ(offers.size(), 2u);
  // Searching backwards from position 0 can match only at the very start, so this tests how the
  // offer begins.
  EXPECT_EQ(offers[0].rfind("my_file.txt 2130706433 ", 0), 0u) << offers[0];
  EXPECT_EQ(offers[1].rfind("\"my file.txt\" 2130706433 ", 0), 0u) << offers[1];
  // The notice shows the name with its blank in both cases; only the offer itself is changed or
  // quoted.
  EXPECT_EQ(ReceivedLinesStarting(server, "NOTICE bob :DCC Send my file.txt (127.0.0.1)").size(), 2u);
}

TEST_F(DccSend, FilesChosenInTheDialogStartOneSendEachUntilOneCannotBeRead) {
  MakeDirectories(HomePath("out").c_str());
  for (const char* name : {"a.bin", "b.bin", "c.bin"}) WriteHomeFile(std::string("out/") + name, "data");
  gSendDir = HomePath("out/");
  std::string title;
  // Runs while StartDccSend is still inside its modal dialog, which is the only time the test can
  // reach the list and the buttons.
  gOnDialog = [&](HWND dialog) {
    char text[100] = {};
    GetWindowText(dialog, text, sizeof text);
    title = text;
    for (int i = 0; i < 3; ++i) SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_SETSEL, TRUE, i);
    DeleteFileAt(HomePath("out/b.bin").c_str());  // gone before the send reads it
    // Posted, not sent, so the dialog handles OK from its own message loop after this handler has
    // returned.
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  SetModalDialogObserver(OnModalDialog);
  StartDccSend("bob", nullptr, 0);
  SetModalDialogObserver(nullptr);
  gOnDialog = nullptr;
  EXPECT_EQ(title, "Wyst DCC Send");
  ASSERT_NE(gDccSends, nullptr);
  EXPECT_EQ(gDccSends->fileName, "a.bin");
  EXPECT_EQ(gDccSends->folder, HomePath("out/"));
  // The first file is offered, the second is missing, and that stops the rest: c.bin is readable
  // but gets no session.
  EXPECT_EQ(gDccSends->next, nullptr);
  EXPECT_TRUE(StatusShows("*** Error: Unable to access file [b.bin]"));
  std::vector<std::string> offers = ReceivedLinesStarting(server, "PRIVMSG bob :\x01" "DCC SEND ");
  ASSERT_EQ(offers.size(), 1u);
  EXPECT_EQ(offers[0].rfind("a.bin ", 0), 0u);
}

// The last argument of 1 marks a send started for a remote user: its window opens minimised,
// counts against the limit and closes at the end, and the result goes to the status window.
TEST_F(DccSend, ARemoteSendCountsAgainstTheLimitAndReportsInTheStatusWindow) {
  int savedMax = gMaxDccSends;
  gMaxDccSends = 1;
  WriteHomeFile("r.bin", PatternBytes(3000, 9));
  EXPECT_EQ(IsDccSendLimitReached(), 0);
  StartDccSend("bob", HomePath("r.bin").c_str(), 1);
  DccSendSession* session = gDccSends;
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(IsDccSendLimitReached(), 1);
  EXPECT_TRUE(IsIconic(session->window));
  int port = session->port;
  FilePeer peer;
  ASSERT_TRUE(FilePeerConnect(peer, port));
  ASSERT_TRUE(Receive(peer, session, 0));
  EXPECT_TRUE(StatusShows("DCC Send of r.bin to bob completed ("));
  EXPECT_EQ(gDccSends, nullptr);  // its window closed with it
  EXPECT_EQ(gBeepTimer, 0u);      // never beeped
  gMaxDccSends = savedMax;
}

TEST_F(DccSend, AFileThatCannotBeReadStartsNothing) {
  StartDccSend("bob", HomePath("missing.bin").c_str(), 0);
  EXPECT_TRUE(StatusShows("*** Error: Unable to access file [missing.bin]"));
  // A file past what the offer's 32-bit size and acknowledgements can count is not offered either.
  WriteHomeFile("big.bin", "");
  // 0x100000000 is 4294967296, one more than 32 bits can hold. Extending the empty file this way
  // gives it the size without writing any data.
  ASSERT_EQ(truncate(HomePath("big.bin").c_str(), 0x100000000LL), 0);
  StartDccSend("bob", HomePath("big.bin").c_str(), 0);
  EXPECT_TRUE(StatusShows("*** Error: Unable to access file [big.bin]"));
  EXPECT_EQ(gDccSends, nullptr);
  EXPECT_TRUE(ReceivedLinesStarting(server, "PRIVMSG bob :").empty());
}

}  // namespace

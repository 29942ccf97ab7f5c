// DCC services joined end to end on 127.0.0.1: the own DCC server hands its requests to the get and send
// code, the fileserver's gets reach a peer over a real IRC server, and the commands reach a peer's DCC
// server; every file is compared byte for byte.
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "commands/commands.h"
#include "commands/remote.h"
#include "core/config.h"
#include "core/menucmd.h"
#include "core/core.h"
#include "core/options.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "irc_peer_client.h"
#include "platform/files.h"
#include "platform/testing.h"
#include "resources/dccdialogs.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "support/filepeer.h"
#include "support/netutil.h"
#include "support/ngircd.h"

namespace {

// A file that can't be opened gives an empty string, so its absence shows up as a failed
// comparison and not as an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Rows are joined as they were wrapped, so that a long line is found whole.
bool Shows(HWND window, const std::string& text) {
  // Nothing is put between rows, so a match can also run from the end of one line into the start
  // of the next.
  std::string joined;
  for (const std::string& row : WindowRows(window)) joined += row;
  return joined.find(text) != std::string::npos;
}

// Runs the program without an IRC connection, so the nick and local address that logging on would
// supply are set by hand. Tests drive FilePeer sockets while running the message loop, and learn
// that a transfer has ended from the lines that the FILERCVD and FILESENT events echo into the
// status window.
class DccEndToEnd : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    std::snprintf(gNick, sizeof gNick, "wyst");
    gLocalIp = 0x7f000001;
    std::snprintf(gLocalIpText, sizeof gLocalIpText, "127.0.0.1");
    gDccSendRequestMode = 1;  // offered files are taken without the dialog
    gDccWarning = 0;
    gFserveWarning = 0;
    char folder[kExtensionOutputSize + 1] = "";
    // The folder is asked from the program's own rule for .bin files, so expected paths follow its
    // settings and aren't fixed here. The slash added below lets tests append a file name
    // directly.
    LookupExtensionRule("x.bin", folder, 0);
    downloads = folder;
    ASSERT_FALSE(downloads.empty());
    if (downloads.back() != '/') downloads += '/';
    MakeDirectories(downloads.c_str());
    std::filesystem::create_directory(HomePath("served"));
    // These two events are the tests' signal that a file is finished; $filename gives the full
    // path, which tells where it was really stored or read.
    WriteHomeFile("events.wys",
                  "on 1:FILERCVD:*:/echo -s rcvd $nick $filename\n"
                  "on 1:FILESENT:*:/echo -s sent $nick $filename\n");
    ASSERT_NE(LoadRemoteFile(HomePath("events.wys").c_str(), RFT_SCRIPT), nullptr);
    gEventsOn = 1;
    SetModalDialogObserver(CancelShownDialog);  // no dialog is expected: one that opens is cancelled
  }
  void TearDown() override {
    SetModalDialogObserver(nullptr);
    // The services and options are globals, so they are switched off here for the tests that
    // follow.
    gDccServerChat = gDccServerSend = gDccServerFserve = gDccServerDnsLookup = 0;
    gFserveHome.clear();
    gDccSendCloseOnEnd = 0;
    gAutoGetExists = 0;
    CloseDccServerRequest(0);
    while (gRemoteFiles != nullptr) UnloadRemoteFile(gRemoteFiles);
    WystAppTest::TearDown();
  }
  void StartOwnServer() {
    // A free port is looked up for each start, so the test doesn't depend on a fixed port being
    // unused.
    gDccServerPort = FindFreePort();
    StartDccServer();
    ASSERT_NE(gDccServerSocket, -1);
  }
  // Reads from the peer until what it got holds text.
  bool PeerGets(FilePeer& peer, const std::string& text) {
    // Searches everything received since the last clear, so text from an earlier exchange can
    // satisfy it; tests clear received between steps where that matters. Accepting on every pass
    // lets the same helper serve peers that listen and peers that connected themselves.
    return RunLoopUntil([&] {
      FilePeerAccept(peer);
      FilePeerRead(peer);
      return peer.received.find(text) != std::string::npos;
    }, 5000, "the peer to read " + text);
  }
  // The peer sends bytes as a sender does until all are acknowledged, then closes.
  bool SendAsPeer(FilePeer& peer, const std::string& bytes, std::uint32_t offset) {
    peer.toSend = bytes;
    bool acknowledged = RunLoopUntil([&] {
      FilePeerWrite(peer);
      FilePeerReadAcks(peer);
      // An acknowledgement states the position in the whole file, not the count of this
      // connection: resuming at 45000 with 75000 bytes ends at 120000. Closing before it arrives
      // could cut off the receiver.
      return peer.lastAck == offset + bytes.size();
    }, 30000, "the last acknowledgement");
    FilePeerClose(peer);
    return acknowledged;
  }
  // The peer receives as a receiver does, acknowledging every read, until the program closes.
  bool ReceiveAsPeer(FilePeer& peer, std::size_t size, std::uint32_t offset = 0) {
    // The caller must clear received first, since a leftover reply line would be counted as file
    // data and falsify each acknowledgement. The wait also needs gDccSends to be empty, so it
    // works only if no other send is open and the finished one goes away by itself or through
    // gDccSendCloseOnEnd.
    return RunLoopUntil([&] {
      FilePeerAccept(peer);
      if (FilePeerRead(peer))
        FilePeerWriteAll(peer, AckBytes(offset + static_cast<std::uint32_t>(peer.received.size())));
      return peer.received.size() >= size && gDccSends == nullptr;
    }, 30000, "the file and the send's end");
  }
  // The path of the first get once it receives.
  std::string ReceivingPath() {
    // The path is copied as soon as the get is receiving, because its record disappears when the
    // transfer is over. If no get starts receiving within the time, the result is empty.
    std::string path;
    RunLoopUntil([&] {
      if (gDccGets != nullptr && gDccGets->state == DGET_RECEIVING) path = gDccGets->folder + gDccGets->fileName;
      return !path.empty();
    }, 5000, "the get to receive");
    return path;
  }

  std::string downloads;
};

TEST_F(DccEndToEnd, AFileOfferedToTheOwnServerIsReceivedByTheGetCode) {
  int port = FindFreePort();
  // The typed command has to do three things at once: enable the send service, set the port and
  // start listening. The assertions below check each.
  RunCommandLine(gStatusWnd, ("/dccserver +s on " + std::to_string(port)).c_str(), "", LK_TYPED);
  ASSERT_TRUE(RunLoopUntil([] { return gDccServerSocket != -1; }, 5000, "the DCC server"));
  ASSERT_EQ(gDccServerPort, port);
  ASSERT_EQ(gDccServerSend, 1);
  // The looked-up name is awaited before any file data is sent, while the get still exists to hold
  // it.
  gDccServerDnsLookup = 1;
  std::string bytes = PatternBytes(300000, 1);
  FilePeer peer;
  ASSERT_TRUE(FilePeerConnect(peer, gDccServerPort));
  // The offer gives nick, size and file name. The reply 121 gives the program's nick and the
  // position to start from, 0 because nothing of the file is here yet.
  ASSERT_TRUE(FilePeerWriteAll(peer, "120 bob 300000 offered.bin\n"));
  ASSERT_TRUE(PeerGets(peer, "\n"));
  EXPECT_EQ(peer.received, "121 wyst 0\n");
  std::string path = ReceivingPath();
  EXPECT_EQ(path, downloads + "offered.bin");
  // The sender's host name replaces its address once looked up.
  EXPECT_TRUE(RunLoopUntil([] { return gDccGets != nullptr && gDccGets->senderAddress != "127.0.0.1"; }, 5000,
                           "the sender's host name"));
  ASSERT_TRUE(SendAsPeer(peer, bytes, 0));
  ASSERT_TRUE(RunLoopUntil([] { return Shows(gStatusWnd, "rcvd bob "); }, 5000, "FILERCVD"));
  EXPECT_TRUE(Shows(gStatusWnd, "rcvd bob " + downloads + "offered.bin"));
  EXPECT_TRUE(ReadFile(downloads + "offered.bin") == bytes);
}

// The peer asks the file by its folder and a name in any letter case; the file on disk is song.bin's
// bytes under the name onDisk.
TEST_F(DccEndToEnd, AFileAskedOnTheOwnServerBySessionPeerIsSent) {
  StartOwnServer();
  gDccServerChat = gDccServerFserve = 1;
  gFserveHome = HomePath("served");
  // The folder in the request isn't looked for under the served folder: \music\song.bin is found
  // as served/song.bin. In the second case README.txt must match Readme.TXT on a disk that may
  // distinguish case, and the later messages use the name on disk.
  const struct {
    const char* asked;
    const char* onDisk;
  } cases[] = {{"\\music\\song.bin", "song.bin"}, {"x\\README.txt", "Readme.TXT"}};
  int n = 0;
  for (const auto& c : cases) {
    std::string bytes = PatternBytes(250000, 2 + n++);
    WriteHomeFile(std::string("served/") + c.onDisk, bytes);
    FilePeer session;  // the peer's fileserver session with us
    ASSERT_TRUE(FilePeerConnect(session, gDccServerPort));
    // The 110 connection opens a fileserver session and stays open while a second connection asks
    // for the file. Waiting for "]" and a line feed makes sure that the session has reached its
    // prompt first.
    ASSERT_TRUE(FilePeerWriteAll(session, "110 bob\n"));
    ASSERT_TRUE(PeerGets(session, "]\n"));
    // Finding the text with rfind at position 0 tests that the reply starts with it; the greeting
    // and the prompt follow.
    EXPECT_EQ(session.received.rfind("111 wyst\n", 0), 0u) << session.received;
    FilePeer request;  // from the same address: the file asked by its folder and name
    ASSERT_TRUE(FilePeerConnect(request, gDccServerPort));
    ASSERT_TRUE(FilePeerWriteAll(request, std::string("130 bob ") + c.asked + "\n"));
    ASSERT_TRUE(PeerGets(request, "\n"));
    EXPECT_EQ(request.received, "131 wyst 250000\n") << c.asked;
    // From here the connection carries raw file bytes, so the 131 reply must not remain in front
    // of them.
    request.received.clear();
    ASSERT_TRUE(FilePeerWriteAll(request, "132 bob 0\n"));
    ASSERT_TRUE(ReceiveAsPeer(request, bytes.size())) << c.asked;
    EXPECT_TRUE(request.received == bytes) << c.asked << ": " << request.received.size();
    const std::string done = std::string("DCC Send of ") + c.onDisk + " to bob completed";
    ASSERT_TRUE(RunLoopUntil([&] { return Shows(gStatusWnd, done); }, 5000, done));
    EXPECT_TRUE(Shows(gStatusWnd, "sent bob " + HomePath("served") + "/" + c.onDisk));
  }
}

// The observer receives nothing but the dialog, so the button to press is passed through this
// global, set before each offer.
int gGetAnswer = 0;
// Posted, not sent, so the dialog handles the press in its own message loop after the observer has
// returned.
void AnswerGetOffer(HWND dialog) { PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(gGetAnswer), 0); }

TEST_F(DccEndToEnd, TheAnswerToAnOfferOnTheOwnServerGoesBackOnItsConnection) {
  StartOwnServer();
  gDccServerSend = 1;
  gDccSendRequestMode = 0;  // ask
  SetModalDialogObserver(AnswerGetOffer);
  struct Case {
    int button;
    // The order matters: ignoring must come last because it makes the server reject bob from then
    // on. Cancelling before it shows that a plain refusal has no such effect, as the third offer
    // still gets as far as the dialog.
    const char* reply;
  } cases[] = {{IDC_GET_ACCEPT, "121 wyst 0\n"}, {IDCANCEL, "151 wyst\n"}, {IDC_GET_IGNORE, "151 wyst\n"}};
  for (const Case& c : cases) {
    gGetAnswer = c.button;
    FilePeer peer;
    ASSERT_TRUE(FilePeerConnect(peer, gDccServerPort));
    ASSERT_TRUE(FilePeerWriteAll(peer, "120 bob 3 asked.bin\n"));
    ASSERT_TRUE(PeerGets(peer, "\n"));
    EXPECT_EQ(peer.received, c.reply);
    if (c.button == IDC_GET_ACCEPT) {
      ASSERT_TRUE(SendAsPeer(peer, "abc", 0));
      ASSERT_TRUE(RunLoopUntil([] { return Shows(gStatusWnd, "rcvd bob "); }, 5000, "FILERCVD"));
      EXPECT_EQ(ReadFile(downloads + "asked.bin"), "abc");
      // Removed so that the following offers of the same name don't meet an existing file.
      std::remove((downloads + "asked.bin").c_str());
      continue;
    }
    // Waits until nothing is left to read and the program has closed its end, since a refused
    // offer must not leave its connection open.
    EXPECT_TRUE(RunLoopUntil([&] { return !FilePeerRead(peer) && peer.closedByProgram; }, 5000, "the close"));
  }
  // Ignoring the sender made the server turn its next request away.
  FilePeer again;
  ASSERT_TRUE(FilePeerConnect(again, gDccServerPort));
  ASSERT_TRUE(FilePeerWriteAll(again, "120 bob 3 asked.bin\n"));
  ASSERT_TRUE(PeerGets(again, "\n"));
  EXPECT_EQ(again.received, "151 rejected\n");
}

TEST_F(DccEndToEnd, AnOfferOfAFilePartlyHereResumesWhereItEnds) {
  StartOwnServer();
  gDccServerSend = 1;
  gAutoGetExists = 1;  // an existing file is resumed without a question
  std::string bytes = PatternBytes(120000, 6);
  {
    // The inner block closes the stream, so all 45000 bytes are on disk before the program looks
    // at the file's size.
    std::ofstream part(downloads + "part.bin", std::ios::binary);
    part << bytes.substr(0, 45000);
  }
  FilePeer peer;
  ASSERT_TRUE(FilePeerConnect(peer, gDccServerPort));
  ASSERT_TRUE(FilePeerWriteAll(peer, "120 bob 120000 part.bin\n"));
  ASSERT_TRUE(PeerGets(peer, "\n"));
  // The reply shows that the decision about the existing file has been made, so the option can go
  // back already.
  gAutoGetExists = 0;
  EXPECT_EQ(peer.received, "121 wyst 45000\n");
  // Only the remaining 75000 bytes are sent. The comparison below then proves that they were
  // appended to the first 45000 and didn't overwrite them.
  ASSERT_TRUE(SendAsPeer(peer, bytes.substr(45000), 45000));
  ASSERT_TRUE(RunLoopUntil([] { return Shows(gStatusWnd, "rcvd bob "); }, 5000, "FILERCVD"));
  EXPECT_TRUE(ReadFile(downloads + "part.bin") == bytes);
}

TEST_F(DccEndToEnd, AFileAskedFromAResumePositionIsSentFromThere) {
  StartOwnServer();
  gDccServerChat = gDccServerFserve = 1;
  gFserveHome = HomePath("served");
  std::string bytes = PatternBytes(90000, 7);
  WriteHomeFile("served/rest.bin", bytes);
  FilePeer session;
  ASSERT_TRUE(FilePeerConnect(session, gDccServerPort));
  ASSERT_TRUE(FilePeerWriteAll(session, "110 bob\n"));
  ASSERT_TRUE(PeerGets(session, "]\n"));
  FilePeer request;
  ASSERT_TRUE(FilePeerConnect(request, gDccServerPort));
  ASSERT_TRUE(FilePeerWriteAll(request, "130 bob rest.bin\n"));
  ASSERT_TRUE(PeerGets(request, "\n"));
  EXPECT_EQ(request.received, "131 wyst 90000\n");
  request.received.clear();
  // Reply 131 still names the full size, 90000; it is the position in 132 that shortens the
  // transfer to 60000 bytes. The acknowledgements therefore run from 30000 up to 90000.
  ASSERT_TRUE(FilePeerWriteAll(request, "132 bob 30000\n"));
  ASSERT_TRUE(ReceiveAsPeer(request, bytes.size() - 30000, 30000));
  EXPECT_TRUE(request.received == bytes.substr(30000)) << request.received.size();
}

TEST_F(DccEndToEnd, ARequestConnectionStillOpenIsClosedAtShutDown) {
  StartOwnServer();
  FilePeer peer;
  ASSERT_TRUE(FilePeerConnect(peer, gDccServerPort));
  // The peer connects but sends no request line, so the program is holding a connection that it
  // can't yet assign to any service.
  ASSERT_TRUE(RunLoopUntil([] { return gDccServerRequestCount > 0; }, 5000, "the request to be accepted"));
  ASSERT_TRUE(CloseProgram());
  EXPECT_EQ(gDccServerRequestCount, 0);  // the request went with the listener, not only with the socket layer
  // Once the program is closed the test looks at the socket directly. A closed connection makes it
  // readable, and the read then returns 0 for end of stream.
  pollfd ready = {peer.fd, POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 5000), 1) << "the request connection stayed open";
  char byte = 0;
  EXPECT_EQ(::read(peer.fd, &byte, 1), 0);
}

TEST_F(DccEndToEnd, StartDccSendSaysWhetherTheLastFileStarted) {
  int port = 0;
  FilePeer server;
  // The listener never accepts or answers, so a result of 1 says only that the send was started,
  // not that the peer took the file.
  port = FilePeerListen(server);
  WriteHomeFile("one.bin", "1");
  std::string target = "x 127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(StartDccSend(target.c_str(), HomePath("one.bin").c_str(), 0), 1);
  EXPECT_EQ(StartDccSend(target.c_str(), HomePath("missing.bin").c_str(), 0), 0);
  EXPECT_EQ(StartDccSend(target.c_str(), nullptr, 1), 0);  // a remote start never asks for files
  EXPECT_EQ(StartDccSend(nullptr, HomePath("one.bin").c_str(), 1), 0);
}

// The peer's DCC server, a listener of the test: one connection per request.
class PeerDccServer : public DccEndToEnd {
 protected:
  int port = 0;
  FilePeer server;
  void SetUp() override {
    DccEndToEnd::SetUp();
    // Listening starts before any command is typed, so the program's connection finds the port
    // open. Each test accepts it through PeerGets.
    port = FilePeerListen(server);
    ASSERT_NE(port, 0);
  }
  // With an address and port as the target the commands connect straight to the peer, so these
  // tests need no IRC server.
  std::string Target() const { return "127.0.0.1:" + std::to_string(port); }
};

TEST_F(PeerDccServer, DccChatOpensAChatOnIt) {
  RunCommandLine(gStatusWnd, ("/dcc chat " + Target()).c_str(), "", LK_TYPED);
  ASSERT_TRUE(PeerGets(server, "\n"));
  EXPECT_EQ(server.received, "100 wyst\n");
  // The reply and the first chat line arrive in one write, so whatever follows the 101 line must
  // be kept and shown as chat text.
  ASSERT_TRUE(FilePeerWriteAll(server, "101 carol\nhello there\n"));
  DccChatSession* chat = gDccChats;
  ASSERT_NE(chat, nullptr);
  ASSERT_TRUE(RunLoopUntil([&] { return Shows(chat->window, "<carol> hello there"); }, 5000, "the peer's line"));
  server.received.clear();
  TypeLine(chat->window, "hi carol");
  EXPECT_TRUE(PeerGets(server, "hi carol\n"));
}

TEST_F(PeerDccServer, DccSendOffersTheFileAndSendsIt) {
  std::string bytes = PatternBytes(200000, 3);
  WriteHomeFile("out.bin", bytes);
  RunCommandLine(gStatusWnd, ("/dcc send " + Target() + " " + HomePath("out.bin")).c_str(), "", LK_TYPED);
  ASSERT_TRUE(PeerGets(server, "\n"));
  // The offer carries the bare file name, without the local folder it was read from.
  EXPECT_EQ(server.received, "120 wyst 200000 out.bin\n");
  server.received.clear();
  // The peer was addressed by number only; the name carol in the completion message comes from
  // this reply.
  ASSERT_TRUE(FilePeerWriteAll(server, "121 carol 0\n"));
  // ReceiveAsPeer waits for the send to be gone, so the send has to close by itself when done.
  gDccSendCloseOnEnd = 1;
  ASSERT_TRUE(ReceiveAsPeer(server, bytes.size()));
  gDccSendCloseOnEnd = 0;
  EXPECT_TRUE(server.received == bytes) << server.received.size();
  EXPECT_TRUE(Shows(gStatusWnd, "DCC Send of out.bin to carol completed"));
}

TEST_F(PeerDccServer, AGetInItsFileserverArrivesFromTheFolderItsPromptNamed) {
  RunCommandLine(gStatusWnd, ("/dcc fserve " + Target()).c_str(), "", LK_TYPED);
  ASSERT_TRUE(PeerGets(server, "\n"));
  EXPECT_EQ(server.received, "110 wyst\n");
  server.received.clear();
  // The prompt in brackets names the current folder. The program has to remember \pub from it,
  // because the get typed below gives only a file name.
  ASSERT_TRUE(FilePeerWriteAll(server, "111 carol\nWelcome\n[\\pub]\n"));
  DccChatSession* chat = gDccChats;
  ASSERT_NE(chat, nullptr);
  ASSERT_TRUE(RunLoopUntil([&] { return Shows(chat->window, "[\\pub]"); }, 5000, "the prompt"));
  TypeLine(chat->window, "get tune.bin");
  // The typed line goes to the session like other text and also makes the program open a
  // connection of its own for the file.
  ASSERT_TRUE(PeerGets(server, "get tune.bin\n"));
  FilePeer request;  // the get's own connection to the peer's server
  // The listener moves to a second peer so that the get's connection is accepted there, apart from
  // the session. Setting the old one to -1 leaves a single owner, so the session neither accepts
  // that connection nor closes the listener.
  request.listener = server.listener;
  server.listener = -1;
  ASSERT_TRUE(PeerGets(request, "\n"));
  EXPECT_EQ(request.received, "130 wyst \\pub\\tune.bin\n");
  request.received.clear();
  std::string bytes = PatternBytes(180000, 4);
  ASSERT_TRUE(FilePeerWriteAll(request, "131 carol 180000\n"));
  ASSERT_TRUE(PeerGets(request, "\n"));
  // The program asks from position 0 as it has no part of the file. It sends this only after the
  // size in reply 131 is known.
  EXPECT_EQ(request.received, "132 wyst 0\n");
  std::string path = ReceivingPath();
  EXPECT_EQ(path, downloads + "tune.bin");
  ASSERT_TRUE(SendAsPeer(request, bytes, 0));
  ASSERT_TRUE(RunLoopUntil([] { return Shows(gStatusWnd, "rcvd carol "); }, 5000, "FILERCVD"));
  EXPECT_TRUE(ReadFile(downloads + "tune.bin") == bytes);
}

TEST_F(PeerDccServer, AGetItsServerRefusesIsReportedInTheFileserverWindow) {
  RunCommandLine(gStatusWnd, ("/dcc fserve " + Target()).c_str(), "", LK_TYPED);
  ASSERT_TRUE(PeerGets(server, "110 wyst\n"));
  ASSERT_TRUE(FilePeerWriteAll(server, "111 carol\n[\\pub]\n"));
  DccChatSession* chat = gDccChats;
  ASSERT_NE(chat, nullptr);
  // The get must not be typed before the prompt has been handled, as its folder would be unknown.
  ASSERT_TRUE(RunLoopUntil([&] { return Shows(chat->window, "[\\pub]"); }, 5000, "the prompt"));
  TypeLine(chat->window, "get gone.bin");
  FilePeer request;
  request.listener = server.listener;
  server.listener = -1;
  ASSERT_TRUE(PeerGets(request, "130 wyst \\pub\\gone.bin\n"));
  // The refusal comes on the get's connection, yet the user must see it in the session window
  // where the get was typed, and the get itself must go.
  ASSERT_TRUE(FilePeerWriteAll(request, "150 unavailable\n"));
  EXPECT_TRUE(RunLoopUntil([&] { return Shows(chat->window, "DCC Get Service unavailable."); }, 5000, "the report"));
  EXPECT_TRUE(RunLoopUntil([] { return gDccGets == nullptr; }, 5000, "the get to go"));
}

// A real IRC server between the program and a second client, which the program serves files to.
class FileserverOverIrc : public DccEndToEnd {
 protected:
  NgircdServer ircd;
  PeerClient bob;
  void Prepare() override {
    std::string why;
    // The server is started here and not in SetUp because its port has to be written into
    // wyst.ini.
    ASSERT_TRUE(StartNgircd(ircd, {}, &why)) << why;
    WriteHomeFile("wyst.ini", "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nhost=Test SERVER:127.0.0.1:" +
                                  std::to_string(ircd.port) + "\n");
  }
  void SetUp() override {
    DccEndToEnd::SetUp();
    PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
    ASSERT_TRUE(RunLoopUntil([] { return gRegistered == 1 && gMotdPending == 0; }, 15000, "registration"));
    gLocalIp = 0x7f000001;
    std::snprintf(gLocalIpText, sizeof gLocalIpText, "127.0.0.1");
    ASSERT_TRUE(ConnectPeer(bob, ircd.port, "bob"));
  }
  void TearDown() override {
    // The program is taken down while its server still runs, the reverse of the order in which
    // they started.
    DccEndToEnd::TearDown();
    StopNgircd(ircd);
  }
  // The numbers after the prefix of the first CTCP line bob got that holds it.
  bool BobGetsCtcp(const std::string& prefix, unsigned long* a, unsigned long* b, unsigned long* c = nullptr) {
    // Waits for the closing \x01 as well, so a number cut in two by a partial read isn't taken as
    // complete. Nothing is cleared, so a second line with the same prefix would not be noticed.
    std::string rest;
    bool got = RunLoopUntil([&] {
      PeerPoll(bob);
      std::size_t at = bob.received.find(prefix);
      if (at == std::string::npos) return false;
      rest = bob.received.substr(at + prefix.size());
      return rest.find('\x01') != std::string::npos;
    }, 10000, "bob to get " + prefix);
    if (!got) return false;
    unsigned long unused = 0;
    // A chat offer has two numbers, address and port; a send offer adds the size. The spare
    // variable lets one format serve both, and the third number is required only when the caller
    // asks for it.
    return std::sscanf(rest.c_str(), "%lu %lu %lu", a, b, c != nullptr ? c : &unused) >= (c != nullptr ? 3 : 2);
  }
};

TEST_F(FileserverOverIrc, AGetTypedInAFileserverSessionSendsTheFileOverAnIrcOffer) {
  std::string bytes = PatternBytes(220000, 5);
  WriteHomeFile("served/song.bin", bytes);
  RunCommandLine(gStatusWnd, ("/fserve bob 2 " + HomePath("served")).c_str(), "", LK_TYPED);
  unsigned long address = 0, port = 0;
  // The literal is split because D and C would be taken as hex digits of the escape.
  ASSERT_TRUE(BobGetsCtcp("\x01" "DCC CHAT chat ", &address, &port));
  EXPECT_EQ(address, 2130706433ul);
  FilePeer session;  // bob's side of the fileserver session
  ASSERT_TRUE(FilePeerConnect(session, static_cast<int>(port)));
  ASSERT_TRUE(PeerGets(session, "]\n"));
  ASSERT_TRUE(FilePeerWriteAll(session, "get song.bin\n"));
  unsigned long sendAddress = 0, sendPort = 0, size = 0;
  // The get typed in the session is answered by an offer through the IRC server, and the file then
  // travels over a third connection to the port given there.
  ASSERT_TRUE(BobGetsCtcp("\x01" "DCC SEND song.bin ", &sendAddress, &sendPort, &size));
  EXPECT_EQ(sendAddress, 2130706433ul);
  EXPECT_EQ(size, bytes.size());
  FilePeer data;
  ASSERT_TRUE(FilePeerConnect(data, static_cast<int>(sendPort)));
  gDccSendCloseOnEnd = 1;
  ASSERT_TRUE(ReceiveAsPeer(data, bytes.size()));
  gDccSendCloseOnEnd = 0;
  EXPECT_TRUE(data.received == bytes) << data.received.size();
  EXPECT_TRUE(Shows(gStatusWnd, "sent bob " + HomePath("served") + "/song.bin"));
}

TEST_F(FileserverOverIrc, AnAnsweredSoundRequestStartsARemoteSendWithinTheLimit) {
  std::filesystem::create_directories(gWaveDir);
  std::string bytes = PatternBytes(5000, 8);
  // The unnamed stream is destroyed at the end of the statement, so the file is written and closed
  // before it is requested.
  std::ofstream(gWaveDir + "/ding.wav", std::ios::binary) << bytes;
  std::ofstream(gWaveDir + "/dong.wav", std::ios::binary) << bytes;
  int savedMax = gMaxDccSends;
  gMaxDccSends = 1;
  EXPECT_EQ(HandleSoundRequest(nullptr, "bob", "!wyst ding.wav"), 1);
  unsigned long address = 0, port = 0, size = 0;
  ASSERT_TRUE(BobGetsCtcp("\x01" "DCC SEND ding.wav ", &address, &port, &size));
  ASSERT_NE(gDccSends, nullptr);
  EXPECT_EQ(gDccSends->remote, 1);
  // Still returns 1 although nothing is started. The file exists, so only the limit can be the
  // reason, and the list must not have grown.
  EXPECT_EQ(HandleSoundRequest(nullptr, "bob", "!wyst dong.wav"), 1);  // one remote send is the limit
  EXPECT_EQ(gDccSends->next, nullptr);
  gMaxDccSends = savedMax;
  FilePeer data;
  ASSERT_TRUE(FilePeerConnect(data, static_cast<int>(port)));
  ASSERT_TRUE(ReceiveAsPeer(data, bytes.size()));  // a remote send closes its window at the end
  EXPECT_TRUE(data.received == bytes);
}

TEST_F(FileserverOverIrc, AnOfferNotYetTakenCountsTowardTheGetsPerUser) {
  WriteHomeFile("served/a.bin", "aaa");
  // The number after the nick is how many gets bob may have in progress; 1 makes the second get
  // exceed it.
  RunCommandLine(gStatusWnd, ("/fserve bob 1 " + HomePath("served")).c_str(), "", LK_TYPED);
  unsigned long address = 0, port = 0;
  ASSERT_TRUE(BobGetsCtcp("\x01" "DCC CHAT chat ", &address, &port));
  FilePeer session;
  ASSERT_TRUE(FilePeerConnect(session, static_cast<int>(port)));
  ASSERT_TRUE(PeerGets(session, "]\n"));
  ASSERT_TRUE(FilePeerWriteAll(session, "get a.bin\n"));
  unsigned long sendPort = 0, size = 0;
  // Waiting for the offer fixes the order: the first send exists before the second get is typed.
  // Bob never connects to it, so it counts as an offer alone.
  ASSERT_TRUE(BobGetsCtcp("\x01" "DCC SEND a.bin ", &address, &sendPort, &size));
  ASSERT_TRUE(FilePeerWriteAll(session, "get a.bin\n"));
  EXPECT_TRUE(PeerGets(session, "Max. number of gets in progress.\n"));
  ASSERT_NE(gDccSends, nullptr);
  // The refused get must leave the first offer as the only send.
  EXPECT_EQ(gDccSends->next, nullptr);
}

}  // namespace

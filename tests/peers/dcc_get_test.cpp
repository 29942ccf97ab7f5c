// DCC gets through the real code from a sending peer on 127.0.0.1: offers by CTCP accepted from the
// queue, the received bytes and acknowledgements, resume, passive offers, hostile names and odd sizes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/remote.h"
#include "core/config.h"
#include "core/settings.h"
#include "core/linelist.h"
#include "core/core.h"
#include "core/options.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/protect.h"
#include "platform/testing.h"
#include "resources/dccdialogs.h"
#include "support/app_fixture.h"
#include "support/app_session.h"
#include "support/filepeer.h"
#include "support/scripted_server.h"

namespace {

// The newest of a pane's two status texts.
template <typename Session>
std::string Newest(const Session* session) {
  return session->statusText2.empty() ? session->statusText1 : session->statusText2;
}

// The observer is a plain function, so a test puts its own handler here, as a lambda that may
// capture the test's locals. Empty means that dialogs are counted but not answered.
std::function<void(HWND)> gOnDialog;
// Dialogs seen since the last reset. SetUp clears it, and the refusal test clears it again for
// each case to wait for exactly one.
int gDialogCount = 0;
void OnModalDialog(HWND dialog) {
  ++gDialogCount;
  if (gOnDialog) gOnDialog(dialog);
}

// A file that cannot be opened gives an empty string, the same as an empty file. Where that
// difference matters, FileExists is asked as well. Binary mode keeps the bytes comparable with
// what the peer sent.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// The program is connected to a scripted IRC server, which passes on the offers, while a FilePeer
// in the test plays the sender of the file. Both sides share one thread, so waiting is done inside
// RunLoopUntil, whose condition also moves the peer forward.
class DccGet : public WystAppTest {
 protected:
  // The server has to exist before the base fixture sets up, because Prepare derives wyst.ini from
  // it. The address, options and dialog observer are set after the connect, so that they overwrite
  // whatever the start and the connect left there.
  void SetUp() override {
    ASSERT_TRUE(StartScriptedServer(server));
    ScriptedAutoRegister(server, "irc.test");
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    ASSERT_TRUE(ConnectProgram());
    gLocalIp = 0x7f000001;
    std::snprintf(gLocalIpText, sizeof gLocalIpText, "127.0.0.1");
    // With 1 an offer is taken without a question. The test of ignoring offers sets 0 to have the
    // dialog.
    gDccSendRequestMode = 1;
    gDccWarning = 0;
    char folder[kExtensionOutputSize + 1] = "";
    // The program's own rules are asked where a .bin file goes, so the tests expect the folder
    // that a get will really use instead of a fixed one.
    LookupExtensionRule("x.bin", folder, 0);
    downloads = folder;
    ASSERT_FALSE(downloads.empty());
    // Paths are built below by plain joining, and session->folder is compared with this text, so
    // the slash at the end is needed.
    if (downloads.back() != '/') downloads += '/';
    MakeDirectories(downloads.c_str());
    SetModalDialogObserver(OnModalDialog);
    gDialogCount = 0;
  }
  void TearDown() override {
    // The observer goes first, then the handler. The lambda may hold references to locals of the
    // test body, which are gone by now, so no dialog during the shutdown may reach it.
    SetModalDialogObserver(nullptr);
    gOnDialog = nullptr;
    gDccSendRequestMode = saved[0];
    gDccWarning = saved[1];
    gAutoGetExists = saved[2];
    gDccTransferTimeout = saved[3];
    gEventsOn = saved[4];
    while (gRemoteFiles != nullptr) UnloadRemoteFile(gRemoteFiles);
    // The program goes down while its server still stands, the reverse of the order in SetUp.
    WystAppTest::TearDown();
    StopScriptedServer(server);
  }
  void Prepare() override { WriteHomeFile("wyst.ini", ScriptedIdentitySettings(server)); }

  // The words are the file name, the address as a number, the port, and where given the size and a
  // token. The string literal is split after \x01 because a hex escape takes all hex digits that
  // follow it, and the D and C of DCC are hex digits.
  void Offer(const std::string& from, const std::string& words) {
    ScriptedSend(server, ":" + from + " PRIVMSG wyst :\x01" "DCC SEND " + words + "\x01\r\n");
  }
  // Runs the program until a get in the list has the state, and returns nullptr after 5 seconds,
  // so callers assert the result before using it. If several gets match, the last one in the list
  // is returned. The session still belongs to the program.
  DccGetSession* WaitForGet(int state) {
    DccGetSession* found = nullptr;
    RunLoopUntil([&] {
      for (DccGetSession* s = gDccGets; s != nullptr; s = s->next)
        if (s->state == state) found = s;
      return found != nullptr;
    }, 5000, "a get in state " + std::to_string(state));
    return found;
  }
  // Sends bytes as a sender does until every byte is acknowledged, then closes; true when the get ended.
  bool SendAll(FilePeer& peer, DccGetSession* session, const std::string& bytes, std::uint32_t offset) {
    // The peer sends just this text. In a resume that is the rest of the file, and offset says how
    // much came before it.
    peer.toSend = bytes;
    // Accepting, writing and reading acknowledgements are tried again on each pass, so that the
    // program gets its turn between them. Writing everything in one go could wait for a reader
    // that runs on this same thread.
    bool acknowledged = RunLoopUntil([&] {
      FilePeerAccept(peer);
      FilePeerWrite(peer);
      FilePeerReadAcks(peer);
      // Acknowledgements count from the start of the file, not of the connection: a resume at
      // 40000 with 60000 bytes sent is finished at 100000.
      return peer.lastAck == offset + bytes.size();
    }, 30000, "the last acknowledgement");
    // For an offer without a size this close is what ends the get. It is also done after a
    // time-out, so the connection does not stay open behind a failed test.
    FilePeerClose(peer);
    return acknowledged && RunLoopUntil([&] { return session->state == DGET_IDLE; }, 5000, "the get to end");
  }
  // Rows are joined as they were wrapped, so that a long line is found whole.
  bool StatusShows(const std::string& text) {
    std::string joined;
    for (const std::string& row : WindowRows(gStatusWnd)) joined += row;
    return joined.find(text) != std::string::npos;
  }
  std::string Title(HWND window) {
    char text[300] = {};
    GetWindowText(window, text, sizeof text);
    return text;
  }

  ScriptedServer server;
  std::string downloads;
  // Filled when the fixture object is built, before SetUp or a test changes the options. TearDown
  // puts them back by index, so the order here and there must stay the same.
  int saved[5] = {gDccSendRequestMode, gDccWarning, gAutoGetExists, gDccTransferTimeout, gEventsOn};
};

// The name climbs three folders up, and just its last part may be used. The size, 307205 bytes, is
// no multiple of 1024, so the last block is a short one.
TEST_F(DccGet, AFileOfManyBlocksArrivesWholeUnderItsBareName) {
  FilePeer peer;
  int port = FilePeerListen(peer);
  ASSERT_NE(port, 0);
  std::string bytes = PatternBytes(300 * 1024 + 5, 11);
  Offer("peer!p@peer.host", "../../../grab.bin 2130706433 " + std::to_string(port) + " " + std::to_string(bytes.size()));
  DccGetSession* session = WaitForGet(DGET_RECEIVING);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->fileName, "grab.bin");
  EXPECT_EQ(session->folder, downloads);
  ASSERT_TRUE(SendAll(peer, session, bytes, 0));
  EXPECT_EQ(Newest(session), "DCC Get completed");
  EXPECT_EQ(Title(session->window), "100% Get peer grab.bin");
  // Compared inside EXPECT_TRUE so that a failure does not print 300 KB of binary data.
  EXPECT_TRUE(ReadFile(downloads + "grab.bin") == bytes);
  EXPECT_FALSE(FileExists(HomePath("../grab.bin").c_str()));
}

// With gAutoGetExists at 1 a shorter file on disk is continued. The get asks for a resume at the
// size it finds, 40000, and connects once the sender has accepted that same offset.
TEST_F(DccGet, AnExistingFileIsResumedFromItsSize) {
  gAutoGetExists = 1;
  std::string bytes = PatternBytes(100000, 12);
  { std::ofstream(downloads + "part.bin", std::ios::binary) << bytes.substr(0, 40000); }
  FilePeer peer;
  int port = FilePeerListen(peer);
  Offer("peer!p@peer.host", "part.bin 2130706433 " + std::to_string(port) + " 100000");
  DccGetSession* session = WaitForGet(DGET_RESUME_ASKED);
  ASSERT_NE(session, nullptr);
  std::vector<std::string> asked = ReceivedLinesStarting(server, "PRIVMSG peer :\x01" "DCC RESUME ");
  // The request carries the fixed name file.ext and not part.bin, and the answers below repeat it.
  // The name therefore does not tell which file is meant; the port and the offset have to.
  EXPECT_EQ(asked, std::vector<std::string>{"file.ext " + std::to_string(port) + " 40000\x01"});
  // An answer with another offset is not this get's.
  ScriptedSend(server, ":peer!p@peer.host PRIVMSG wyst :\x01" "DCC ACCEPT file.ext " + std::to_string(port) +
                           " 39999\x01\r\n");
  // Gives the wrong answer time to be read. Without this the state would be unchanged merely
  // because nothing had arrived yet.
  RunLoopFor(100);
  EXPECT_EQ(session->state, DGET_RESUME_ASKED);
  ScriptedSend(server, ":peer!p@peer.host PRIVMSG wyst :\x01" "DCC ACCEPT file.ext " + std::to_string(port) +
                           " 40000\x01\r\n");
  ASSERT_TRUE(RunLoopUntil([&] {
    FilePeerAccept(peer);
    return session->state == DGET_RECEIVING;
  }, 5000, "the connection"));
  // The count starts at the resume offset, which is why SendAll is given 40000 below.
  EXPECT_EQ(session->received, 40000u);
  ASSERT_TRUE(SendAll(peer, session, bytes.substr(40000), 40000));
  EXPECT_EQ(Newest(session), "DCC Get completed");
  EXPECT_TRUE(ReadFile(downloads + "part.bin") == bytes);
}

// No answer to the resume request is sent, so the get has to end by itself. Nothing needs to
// listen on port 5000, as the connection would come after the acceptance. The 4 bytes on disk are
// fewer than the 8 offered, which makes it a resume, and they must survive the time-out.
TEST_F(DccGet, AResumeThatIsNeverAcceptedTimesOut) {
  gAutoGetExists = 1;
  gDccTransferTimeout = 1;
  { std::ofstream(downloads + "wait.bin", std::ios::binary) << "half"; }
  Offer("peer!p@peer.host", "wait.bin 2130706433 5000 8");
  DccGetSession* session = WaitForGet(DGET_RESUME_ASKED);
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(RunLoopUntil([&] { return session->state == DGET_IDLE; }, 10000, "the time-out"));
  EXPECT_EQ(Newest(session), "DCC Get timed out...");
  EXPECT_EQ(ReadFile(downloads + "wait.bin"), "half");
}

// The old file is longer than the new one, 500 bytes against 300. Had it been written over without
// being cut, 200 old bytes would remain at the end and the comparison would fail.
TEST_F(DccGet, AnExistingFileIsReplacedWhenOverwriteIsSet) {
  gAutoGetExists = 2;
  { std::ofstream(downloads + "old.bin", std::ios::binary) << std::string(500, 'x'); }
  FilePeer peer;
  int port = FilePeerListen(peer);
  std::string bytes = PatternBytes(300, 19);
  Offer("peer!p@peer.host", "old.bin 2130706433 " + std::to_string(port) + " 300");
  DccGetSession* session = WaitForGet(DGET_RECEIVING);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->received, 0u);
  ASSERT_TRUE(SendAll(peer, session, bytes, 0));
  EXPECT_TRUE(ReadFile(downloads + "old.bin") == bytes);
}

// Two dialogs follow one another for a single offer: the file exists question, answered with
// Rename, and then the offer itself with a field for the name. The connection details must outlive
// both, since the peer is still waiting on its port.
TEST_F(DccGet, RenameAtTheFileExistsQuestionAsksForTheOfferAgain) {
  { std::ofstream(downloads + "taken.bin", std::ios::binary) << "keep me"; }
  std::vector<std::string> shown;
  gOnDialog = [&](HWND dialog) {
    // One handler sees both dialogs and tells them apart by this button, which the offer dialog
    // does not have.
    if (GetDlgItem(dialog, IDC_EXISTS_OVERWRITE) != nullptr) {
      shown.push_back("exists");
      // Posted, not sent, so that the dialog handles it in its own message loop after the observer
      // has returned.
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);  // Rename
      return;
    }
    shown.push_back("offer");
    // The new name must be in the field before the accept is posted, because the accept is handled
    // later and takes the name from there.
    SetDlgItemText(dialog, IDC_GET_SAVE_AS, (downloads + "renamed.bin").c_str());
    PostMessage(dialog, WM_COMMAND, IDC_GET_ACCEPT, 0);
  };
  FilePeer peer;
  int port = FilePeerListen(peer);
  std::string bytes = PatternBytes(400, 20);
  Offer("peer!p@peer.host", "taken.bin 2130706433 " + std::to_string(port) + " 400");
  DccGetSession* session = WaitForGet(DGET_RECEIVING);
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(shown, (std::vector<std::string>{"exists", "offer"}));
  EXPECT_EQ(session->fileName, "renamed.bin");
  ASSERT_TRUE(SendAll(peer, session, bytes, 0));
  EXPECT_TRUE(ReadFile(downloads + "renamed.bin") == bytes);
  EXPECT_EQ(ReadFile(downloads + "taken.bin"), "keep me");
}

// The peer sends 1500 bytes for an offer of 1000. SendAll does not fit here: it would wait for an
// acknowledgement of 1500, while the get stops at 1000.
TEST_F(DccGet, BytesBeyondTheOfferedSizeAreNotWritten) {
  FilePeer peer;
  int port = FilePeerListen(peer);
  std::string bytes = PatternBytes(1500, 13);
  Offer("peer!p@peer.host", "over.bin 2130706433 " + std::to_string(port) + " 1000");
  DccGetSession* session = WaitForGet(DGET_RECEIVING);
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(RunLoopUntil([&] { return FilePeerAccept(peer); }, 5000, "the connection"));
  ASSERT_TRUE(FilePeerWriteAll(peer, bytes));
  // Complete at once, without waiting for the sender to close.
  ASSERT_TRUE(RunLoopUntil([&] { return session->state == DGET_IDLE; }, 5000, "the get to end"));
  EXPECT_EQ(Newest(session), "DCC Get completed");
  EXPECT_EQ(session->received, 1000u);
  EXPECT_TRUE(ReadFile(downloads + "over.bin") == bytes.substr(0, 1000));
}

// The offer ends after the port. With no total there is no percentage, so the title starts with
// the byte count, and the sender's close is taken as the end of the file.
TEST_F(DccGet, AnUnknownSizeShowsBytesAndCompletesWhenTheSenderCloses) {
  FilePeer peer;
  int port = FilePeerListen(peer);
  std::string bytes = PatternBytes(5000, 14);
  Offer("peer!p@peer.host", "nosize.bin 2130706433 " + std::to_string(port));
  DccGetSession* session = WaitForGet(DGET_RECEIVING);
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(SendAll(peer, session, bytes, 0));
  EXPECT_EQ(Newest(session), "DCC Get completed");
  EXPECT_EQ(Title(session->window), "5000 Get peer nosize.bin");
  EXPECT_TRUE(ReadFile(downloads + "nosize.bin") == bytes);
}

// When the size is unknown a closed connection means a complete file, so one that was not opened
// at all has to be told apart from it and reported as a failure.
TEST_F(DccGet, AnUnknownSizeThatNeverConnectedIsNoFile) {
  int port = 0;
  {
    // The block limits the life of the listener: the port number outlives it and was free a moment
    // ago, so the connect is refused.
    FilePeer closed;
    port = FilePeerListen(closed);  // a port nobody listens on once it closes
  }
  Offer("peer!p@peer.host", "never.bin 2130706433 " + std::to_string(port) + " 0");
  ASSERT_TRUE(RunLoopUntil([&] { return gDccGets != nullptr && gDccGets->state == DGET_IDLE; }, 5000, "the failure"));
  EXPECT_EQ(Newest(gDccGets), "Unable to connect!");
}

// Port 0 with a token, here 77, says that the sender cannot be connected to. The program listens
// instead and sends the offer back with its own port, the same size and the same token, by which
// the sender knows its offer again.
TEST_F(DccGet, APassiveOfferIsAnsweredWithAnOwnPortAndAccepted) {
  std::string bytes = PatternBytes(3000, 15);
  Offer("peer!p@peer.host", "pas.bin 2130706433 0 3000 77");
  DccGetSession* session = WaitForGet(DGET_CONNECTING);
  ASSERT_NE(session, nullptr);
  std::vector<std::string> answers = ReceivedLinesStarting(server, "PRIVMSG peer :\x01" "DCC SEND pas.bin 2130706433 ");
  ASSERT_EQ(answers.size(), 1u);
  int port = 0, token = 0;
  unsigned long size = 0;
  // The prefix has been cut off, so the text starts at the port: port, size, token. All three must
  // be read, or the later checks would compare the zeros set above.
  ASSERT_EQ(std::sscanf(answers[0].c_str(), "%d %lu %d", &port, &size, &token), 3) << answers[0];
  EXPECT_EQ(port, session->port);
  EXPECT_EQ(size, 3000ul);
  EXPECT_EQ(token, 77);
  FilePeer peer;
  ASSERT_TRUE(FilePeerConnect(peer, port));
  ASSERT_TRUE(SendAll(peer, session, bytes, 0));
  EXPECT_EQ(Newest(session), "DCC Get completed");
  EXPECT_TRUE(ReadFile(downloads + "pas.bin") == bytes);
}

// Two files go through one rule and one script. The first arrives whole and must give FILERCVD and
// the rule's command; the second is cut at 50 of 100 bytes and must give GETFAIL alone. The echoes
// in the status window show what ran.
TEST_F(DccGet, ACompleteFileFiresItsEventAndRunsItsRuleAndAnIncompleteOneNeither) {
  WriteHomeFile("events.wys", "on 1:FILERCVD:*:/echo -s rcvd $nick $filename\non 1:GETFAIL:*:/echo -s lost $nick $filename\n");
  ASSERT_NE(LoadRemoteFile(HomePath("events.wys").c_str(), RFT_SCRIPT), nullptr);
  gEventsOn = 1;
  // The mask, the folder after EXTDIR: and the command after EXTCOM:. The command takes $1- and
  // not $1 because the first file's name contains blanks.
  std::string rule = "*.cmd EXTDIR:" + downloads + "EXTCOM:echo -s ran $1-";
  gExtensionRules = ListPushFront(gExtensionRules, rule.c_str(), 0, 0);
  // The complete file's name tries to add a command of its own to the rule's line.
  const std::string note = "n | echo -s injected $nick.cmd";
  for (const std::string& name : {note, std::string("cut.cmd")}) {
    bool whole = name == note;
    FilePeer peer;
    int port = FilePeerListen(peer);
    // Quoted, since a name with blanks would otherwise run into the address and the port.
    Offer("peer!p@peer.host", "\"" + name + "\" 2130706433 " + std::to_string(port) + " 100");
    DccGetSession* session = WaitForGet(DGET_RECEIVING);
    ASSERT_NE(session, nullptr);
    if (whole) {
      ASSERT_TRUE(SendAll(peer, session, PatternBytes(100, 16), 0));
    } else {
      ASSERT_TRUE(RunLoopUntil([&] { return FilePeerAccept(peer); }, 5000, "the connection"));
      ASSERT_TRUE(FilePeerWriteAll(peer, PatternBytes(50, 17)));
      // The half must have been received before the peer closes, so that the get ends as a broken
      // transfer with a known count.
      ASSERT_TRUE(RunLoopUntil([&] { return session->received == 50; }, 5000, "the half"));
      FilePeerClose(peer);
      ASSERT_TRUE(RunLoopUntil([&] { return session->state == DGET_IDLE; }, 5000, "the get to end"));
      EXPECT_EQ(Newest(session), "DCC Get incomplete!");
    }
    // The finished pane is closed so that the next round does not find this get in the list.
    SendMessage(session->window, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  EXPECT_TRUE(StatusShows("rcvd peer " + downloads + note));
  EXPECT_TRUE(StatusShows("ran " + downloads + note));
  // The name itself contains "injected $nick", so the echoed path shows that text in any case.
  // Just the expanded form, "injected peer", would prove that the part after the bar had run as a
  // command.
  EXPECT_FALSE(StatusShows("injected peer"));  // the name stayed a parameter: nothing in it ran
  EXPECT_TRUE(StatusShows("lost peer " + downloads + "cut.cmd"));
  EXPECT_FALSE(StatusShows("ran " + downloads + "cut.cmd"));
  EXPECT_FALSE(StatusShows("lost peer " + downloads + note));
}

// The whole exchange runs over one connection that the program opens: it asks with a 130 line, the
// peer answers 131 with the size, the program gives the go-ahead with 132, and then the file's
// bytes follow.
TEST_F(DccGet, AFileAskedForOnAPeersDccServerArrives) {
  FilePeer peer;  // the peer's DCC server
  int port = FilePeerListen(peer);
  // Built by hand in the state of a connected file server chat, because the request takes the
  // nick, address, port and remote folder from it. The test frees it at the end.
  DccChatSession* chat = NewDccChatSession();
  ASSERT_NE(chat, nullptr);
  chat->nick = "peer";
  chat->fileserver = 1;
  chat->state = DCHAT_CONNECTED;
  chat->ipText = "127.0.0.1";
  chat->port = static_cast<std::uint16_t>(port);
  chat->remoteDir = "pub";  // as the peer's last prompt named it
  ASSERT_EQ(RequestDccServerGet(chat, "tune.bin"), 1);
  ASSERT_TRUE(RunLoopUntil([&] {
    if (FilePeerAccept(peer)) FilePeerRead(peer);
    return peer.received == "130 wyst pub\\tune.bin\n";
  }, 5000, "the request"));
  // Emptied so that the next wait can compare the whole text and would notice anything extra.
  peer.received.clear();
  ASSERT_TRUE(FilePeerWriteAll(peer, "131 peer 3000\n"));
  ASSERT_TRUE(RunLoopUntil([&] {
    FilePeerRead(peer);
    return peer.received == "132 wyst 0\n";
  }, 5000, "the go-ahead"));
  peer.received.clear();
  DccGetSession* session = gDccGets;
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->state, DGET_RECEIVING);
  EXPECT_EQ(session->folder, downloads);
  std::string bytes = PatternBytes(3000, 18);
  ASSERT_TRUE(SendAll(peer, session, bytes, 0));
  EXPECT_EQ(Newest(session), "DCC Get completed");
  EXPECT_TRUE(ReadFile(downloads + "tune.bin") == bytes);
  FreeDccChatSession(chat, 0);
}

// The reply is 14 characters long, so the cuts run from 1 to 13 and both pieces hold at least one
// byte. The number, the nick, the size and the line end are thus split at each possible place.
TEST_F(DccGet, TheReplyToAFileRequestCutAtAnyByteIsReadWhole) {
  const std::string reply = "131 peer 3000\n";
  DccChatSession* chat = NewDccChatSession();
  ASSERT_NE(chat, nullptr);
  chat->nick = "peer";
  chat->fileserver = 1;
  chat->state = DCHAT_CONNECTED;
  chat->ipText = "127.0.0.1";
  chat->remoteDir = "pub";
  gAutoGetExists = 2;  // each round replaces the file of the one before
  for (size_t cut = 1; cut < reply.size(); ++cut) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    FilePeer peer;
    chat->port = static_cast<std::uint16_t>(FilePeerListen(peer));
    ASSERT_EQ(RequestDccServerGet(chat, "tune.bin"), 1);
    ASSERT_TRUE(RunLoopUntil([&] {
      if (FilePeerAccept(peer)) FilePeerRead(peer);
      return peer.received.find('\n') != std::string::npos;
    }, 5000, "the request"));
    peer.received.clear();
    ASSERT_TRUE(FilePeerWriteAll(peer, reply.substr(0, cut)));
    RunLoopFor(30);  // the first piece is read alone
    ASSERT_TRUE(FilePeerWriteAll(peer, reply.substr(cut)));
    ASSERT_TRUE(RunLoopUntil([&] {
      FilePeerRead(peer);
      return peer.received == "132 wyst 0\n";
    }, 5000, "the go-ahead"));
    DccGetSession* session = gDccGets;
    ASSERT_NE(session, nullptr);
    // The round number seeds the pattern, so a file left by the round before cannot pass for this
    // one.
    std::string bytes = PatternBytes(3000, static_cast<unsigned>(cut));
    ASSERT_TRUE(SendAll(peer, session, bytes, 0));
    EXPECT_TRUE(ReadFile(downloads + "tune.bin") == bytes);
    SendMessage(session->window, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  FreeDccChatSession(chat, 0);
}

// A firewall request belongs to a get through its key, which equals the get's token. The test
// links one into the list by hand and does not delete it: freeing the session has to take it out,
// which leaves the list empty.
TEST_F(DccGet, FreeingAGetCancelsItsFirewallRequest) {
  DccGetSession* session = NewDccGetSession();
  ASSERT_NE(session, nullptr);
  session->token = 77;
  auto* request = new FirewallRequest;
  request->ownerKey = 77;
  request->next = gFirewallRequests;
  gFirewallRequests = request;
  FreeDccGetSession(session, 0);
  EXPECT_EQ(gFirewallRequests, nullptr);
}

// The program's files in their own places: users, variables and a script of their own beside the defaults.
struct DccGetOverKeptFiles : DccGet {
  // The [rfiles] list makes mine.ini a file in use although it is not one of the default names.
  // That lets the test below show that configured files are covered too.
  void Prepare() override {
    WriteHomeFile("wyst.ini", ScriptedIdentitySettings(server) + "[rfiles]\nn0=users.ini\nn1=vars.ini\nn2=mine.ini\n");
    WriteHomeFile("mine.ini", "[script]\non 1:TEXT:*:*:echo hi\n");
  }
};

// For each case a rule sends the offered name into the program's own folder. The program must
// warn, ask the offer again, and leave the file as it was, or still absent, once that dialog is
// cancelled.
TEST_F(DccGetOverKeptFiles, EveryFileOfTheProgramIsRefusedThereOrNot) {
  gAutoGetExists = 2;  // an existing file is overwritten without a question...
  std::string sealed;
  ASSERT_EQ(Protect("pw", sealed), 1);  // the sealing key is made
  const char* data = std::getenv("XDG_DATA_HOME");
  ASSERT_NE(data, nullptr);
  const std::string keyFolder = std::string(data) + "/wyst/";
  const std::string inUse = "' is currently in use.\r\rPlease select a different filename.";
  // Besides plain names, VARS.INI differs from the configured vars.ini in case, and the folder
  // ending in "./" spells the same path another way. Both must still be recognised. script.ini has
  // its own text, as it is refused for the main folder itself.
  struct Case {
    std::string folder;
    const char* name;
    std::string box = {};  // empty: the refusal of a file in use
  } cases[] = {
      {gProgramDir, "wyst.ini"},
      {gProgramDir, "servers.ini"},
      {gProgramDir, "urls.ini"},
      {gProgramDir, "addrbk.ini"},
      {gProgramDir, "popups.ini"},
      {gProgramDir, "aliases.ini"},
      {gProgramDir, "users.ini"},
      {gProgramDir, "VARS.INI"},
      {gProgramDir, "mine.ini"},
      {gProgramDir, "finger.txt"},
      {gProgramDir, "debug.log"},
      {gProgramDir, "channels.txt"},
      {gLogDir, "#wyst.log"},
      {keyFolder, "key"},
      {gProgramDir + "./", "servers.ini"},
      {gProgramDir, "script.ini", "Filename warning|The file '" + gProgramDir + "script.ini' cannot be saved to the main "
                                  "Wyst directory.\r\rPlease select a different directory or filename."},
  };
  for (const Case& c : cases) {
    std::string path = c.folder + c.name;
    FlushPrivateProfiles();  // the program's own changes waiting for the idle save are written first
    bool existed = FileExists(path.c_str());
    std::string before = ReadFile(path);
    // The mask is the exact name, so the rule applies to this one case. It is taken off the list
    // again before the next.
    std::string rule = std::string(c.name) + " EXTDIR:" + c.folder;
    gExtensionRules = ListPushFront(gExtensionRules, rule.c_str(), 0, 0);
    gMessageBoxesShown.clear();
    gDialogCount = 0;
    gOnDialog = [](HWND dialog) { PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); };  // the offer asked again
    Offer("peer!p@peer.host", std::string(c.name) + " 2130706433 5000 10");
    // One dialog and no get left means that the warning has passed and the offer, asked again, was
    // cancelled.
    ASSERT_TRUE(RunLoopUntil([] { return gDialogCount == 1 && gDccGets == nullptr; }, 5000, "the refusal")) << c.name;
    gExtensionRules = ListPopFront(gExtensionRules);
    std::vector<std::string> warnings;  // the start's own boxes (dialogs not built here) left aside
    for (const std::string& box : gMessageBoxesShown)
      if (box.find(" warning|") != std::string::npos) warnings.push_back(box);
    const std::string box = c.box.empty() ? "Overwrite warning|The file '" + path + inUse : c.box;
    EXPECT_EQ(warnings, std::vector<std::string>{box}) << c.name;
    // Changes still held in memory are written now, so that one caused by the offer would show in
    // the comparison.
    FlushPrivateProfiles();
    EXPECT_EQ(FileExists(path.c_str()), existed) << c.name;
    if (std::string(c.name) == "wyst.ini") {  // the program's own saves may change it meanwhile (a connect's)
      EXPECT_NE(ReadFile(path).find("[rfiles]\nn0=users.ini\n"), std::string::npos) << ReadFile(path);
    } else {
      EXPECT_TRUE(ReadFile(path) == before) << c.name;
    }
  }
}

// Any other file in the same folders is taken.
TEST_F(DccGet, AFileBesideThemIsTaken) {
  gAutoGetExists = 2;
  // Sends .ini files to the program's folder, as in the refusals above, so the name alone decides
  // the different outcome.
  std::string rule = "*.ini EXTDIR:" + gProgramDir;
  gExtensionRules = ListPushFront(gExtensionRules, rule.c_str(), 0, 0);
  FilePeer peer;
  int port = FilePeerListen(peer);
  ASSERT_NE(port, 0);
  WriteHomeFile("notes.ini", "old");
  Offer("peer!p@peer.host", "notes.ini 2130706433 " + std::to_string(port) + " 5");
  DccGetSession* session = WaitForGet(DGET_RECEIVING);
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(SendAll(peer, session, "fresh", 0));
  EXPECT_EQ(ReadHomeFile("notes.ini"), "fresh");
}

// Three offers wait, two of them from one host. Ignoring the first must remove the second without
// a question, while the third, from another host, is still asked.
TEST_F(DccGet, IgnoringAnOfferDropsTheOtherOffersOfThatHost) {
  gDccSendRequestMode = 0;
  std::vector<std::string> asked;
  gOnDialog = [&](HWND dialog) {
    char sender[200] = {};
    GetDlgItemText(dialog, IDC_GET_SENDER, sender, sizeof sender);
    asked.push_back(sender);
    // The first dialog is answered with Ignore and a later one with Cancel, so neither path leaves
    // a get behind.
    PostMessage(dialog, WM_COMMAND, asked.size() == 1 ? IDC_GET_IGNORE : IDCANCEL, 0);
  };
  Offer("peer!p@peer.host", "one.bin 2130706433 5000 10");
  Offer("peer!p@peer.host", "two.bin 2130706433 5000 10");
  Offer("other!o@else.host", "three.bin 2130706433 5000 10");
  ASSERT_TRUE(RunLoopUntil([&] { return asked.size() == 2 && gDccGets == nullptr; }, 5000, "both answers"));
  EXPECT_EQ(asked[0], "peer\rp@peer.host");
  EXPECT_EQ(asked[1], "other\ro@else.host");  // the second offer of the ignored host was never asked
  // The ignore is set for CTCP, the kind of message that offers arrive in.
  EXPECT_NE(FindIgnore("peer!p@peer.host", "ctcp"), nullptr);
  EXPECT_EQ(FindIgnore("other!o@else.host", "ctcp"), nullptr);
}

}  // namespace

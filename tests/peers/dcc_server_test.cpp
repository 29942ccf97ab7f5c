// The DCC server against plain peers on 127.0.0.1: request lines answered or refused, chats asked about
// and accepted, files offered and asked for, the one-request rule and its time-out; and the client side
// toward a peer's DCC server.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/core.h"
#include "core/options.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/socket.h"
#include "platform/testing.h"
#include "resources/dccdialogs.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "support/netutil.h"
#include "support/peerclient.h"

namespace {

// The button AnswerChatRequest presses: IDOK accepts the chat, IDCANCEL refuses it. SetUp puts it
// and the counter back, as both outlive a single test.
int gAnswerButton = IDOK;
int gAsked = 0;
// Counts the dialog and posts the answer, so that the dialog closes from its own message loop once
// this has returned.
void AnswerChatRequest(HWND dialog) {
  ++gAsked;
  PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(gAnswerButton), 0);
}

bool Shows(HWND window, const std::string& text) { return WindowText(window).find(text) != std::string::npos; }

// Runs the program with its DCC server listening on a free port, while the tests connect to it as
// plain peers. No IRC server takes part, so the nick is set by hand.
class DccServer : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    std::snprintf(gNick, sizeof gNick, "wyst");
    gDccServerPort = FindFreePort();
    // Every service starts switched off and a test turns on what it needs. A request for any other
    // service is then refused with 150.
    gDccServerChat = gDccServerSend = gDccServerFserve = 0;
    StartDccServer();
    ASSERT_NE(gDccServerSocket, -1);
    SetModalDialogObserver(AnswerChatRequest);
    gAnswerButton = IDOK;
    gAsked = 0;
  }
  void TearDown() override {
    SetModalDialogObserver(nullptr);
    // Every descriptor a test opens goes into fds, so the connections are closed even when an
    // assertion ends the test early.
    for (int fd : fds) PeerClose(fd);
    gIgnoreOn = 0;
    gDccChatRequestMode = 0;
    gFserveHome.clear();
    CloseDccServerRequest(0);
    WystAppTest::TearDown();
  }
  // Returns the descriptor even when connecting failed, in which case it is negative, nothing was
  // sent and nothing is left to close.
  int Request(const std::string& line) {
    int fd = ConnectLoopback(gDccServerPort, 2000);
    if (fd >= 0) {
      fds.push_back(fd);
      PeerSend(fd, line);
    }
    return fd;
  }
  // What the peer got until the program closed the connection (or "" and open after the wait).
  std::string Answer(int fd, bool* closed, int ms = 3000) {
    // Text gathers over many passes of the loop, because the reply and the close can arrive apart.
    // PeerRead turning false is what marks the close.
    std::string got;
    *closed = false;
    RunLoopUntil([&] {
      *closed = !PeerRead(fd, got);
      return *closed;
    }, ms, "the server to close");
    return got;
  }
  // After a time-out it returns whatever has come, so the caller's comparison fails and shows the
  // partial text.
  std::string ReadUntil(int fd, const std::string& until) {
    std::string got;
    RunLoopUntil([&] {
      PeerRead(fd, got);
      return got.find(until) != std::string::npos;
    }, 5000, "the peer to read " + until);
    return got;
  }
  std::vector<int> fds;
};

TEST_F(DccServer, RequestsThatCannotBeServedAreRefusedOrClosed) {
  // The line is a std::string so that a row can hold a zero byte: built with its length of 8, "100
  // b\0b\n" keeps what follows the zero.
  struct Case {
    std::string line;
    const char* reply;
  } cases[] = {
      {"100 bob\n", "150 unavailable\n"},             // chats are off
      {"110 bob\n", "150 unavailable\n"},             // the fileserver is off
      {"120 bob 100 song.mp3\n", "150 unavailable\n"},  // files are off
      {"130 bob \\music\\song.mp3\n", "150 unavailable\n"},
      {"100 " + std::string(31, 'n') + "\n", ""},     // a nick too long: no reply at all
      {"1\n", ""},                                   // a request line of one byte
      {"100\n", ""},
      {"100 \n", ""},
      {"999 bob\n", ""},                              // an unknown request
      {"120 bob 100\n", ""},                          // an offer without a file name
      {std::string("100 b\0b\n", 8), ""},             // a zero byte inside the line
  };
  for (const Case& c : cases) {
    int fd = Request(c.line);
    ASSERT_GE(fd, 0);
    bool closed = false;
    EXPECT_EQ(Answer(fd, &closed), c.reply) << c.line;
    EXPECT_TRUE(closed) << c.line;
  }
  gDccServerFserve = 1;  // on, but without a home folder
  int fd = Request("110 bob\n");
  bool closed = false;
  EXPECT_EQ(Answer(fd, &closed), "150 unavailable\n");
  EXPECT_EQ(gDccChats, nullptr);
}

// The ignore entry matches by address, the one thing known about a peer that comes without IRC. It
// is applied before anybody is asked, and the reply is 151 and not the 150 of a service that is
// off.
TEST_F(DccServer, AnIgnoredPeerIsRejected) {
  gDccServerChat = 1;
  gIgnoreOn = 1;
  UpdateIgnoreList(1, "*!*@127.0.0.1", "ctcp", 0, 0);
  for (const char* line : {"100 bob\n", "130 bob \\music\\song.mp3\n"}) {
    bool closed = false;
    EXPECT_EQ(Answer(Request(line), &closed), "151 rejected\n") << line;
  }
  EXPECT_EQ(gAsked, 0);
  EXPECT_EQ(gDccSends, nullptr);
}

TEST_F(DccServer, ARequestLineCutAtAnyByteIsReadWhole) {
  // Eight bytes give seven cuts, from "1" up to the whole line without its line break. The same
  // reply to each shows that the pieces were joined.
  const std::string line = "100 bob\n";  // chats are off: the whole line is answered so
  for (size_t cut = 1; cut < line.size(); ++cut) {
    int fd = Request(line.substr(0, cut));
    ASSERT_GE(fd, 0);
    RunLoopFor(30);  // the first piece is read alone
    ASSERT_TRUE(PeerSend(fd, line.substr(cut)));
    bool closed = false;
    EXPECT_EQ(Answer(fd, &closed), "150 unavailable\n") << "cut at " << cut;
  }
}

// A port the server cannot listen on, for any reason, is said once in the status window with the
// reason: taken, no descriptor left, and (for a user who is not root) the privileged default port.
TEST_F(DccServer, APortThatCannotBeOpenedIsSaidWithItsReason) {
  CloseDccServerRequest(0);
  int taken = 0;
  int holder = PeerListen(&taken, true);
  ASSERT_GE(holder, 0);
  // The holder stays open until TearDown, so the port is still taken when the server tries it.
  fds.push_back(holder);
  const int free = FindFreePort();
  struct Case {
    int port;
    bool withoutDescriptors;
    std::string line;
  };
  std::vector<Case> cases = {
      {taken, false, "* DCC Server: port " + std::to_string(taken) + " is in use"},
      {free, true, "* DCC Server: port " + std::to_string(free) + " cannot be opened (Too many open files)"},
  };
  // Root may open ports below 1024, so under root this case would not fail and is left out.
  if (geteuid() != 0) cases.push_back({59, false, "* DCC Server: port 59 cannot be opened (Permission denied)"});
  for (const Case& c : cases) {
    gDccServerPort = c.port;
    if (c.withoutDescriptors) {
      // Starts the server while the process has no descriptor to spare, so that opening its socket
      // fails for a reason that has nothing to do with the port.
      WithoutFreeDescriptors(StartDccServer);
    } else {
      StartDccServer();
    }
    EXPECT_EQ(gDccServerSocket, -1) << c.line;
    std::string shown;
    for (const std::string& row : WindowRows(gStatusWnd)) shown += row;  // a wrapped line reads whole
    size_t count = 0;
    // Moves on by one character after each hit and so counts every appearance. Finding the line
    // twice is as much a failure as not finding it.
    for (size_t at = shown.find(c.line); at != std::string::npos; at = shown.find(c.line, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << c.line << "\n" << shown;
  }
}

// Follows one connection from its request line into a chat: the dialog is accepted, the reply 101
// goes out, and from then on lines pass both ways over the same socket.
TEST_F(DccServer, AChatRequestIsAskedAboutAndTheConnectionBecomesTheChat) {
  gDccServerChat = 1;
  int fd = Request("100 a[b]c\n");
  ASSERT_EQ(ReadUntil(fd, "\n"), "101 wyst\n");
  EXPECT_EQ(gAsked, 1);
  DccChatSession* session = gDccChats;
  ASSERT_NE(session, nullptr);
  // Both brackets were replaced by underscores, and this form of the nick is used in the caption
  // and before the peer's lines as well.
  EXPECT_EQ(session->nick, "a_b_c");
  EXPECT_EQ(session->dccServerRole, DSROLE_DONE);
  EXPECT_EQ(session->state, DCHAT_CONNECTED);
  char caption[100] = {};
  GetWindowText(session->window, caption, sizeof caption);
  EXPECT_STREQ(caption, "Chat with a_b_c (127.0.0.1)");
  EXPECT_TRUE(Shows(session->window, "DCC Chat connection established"));
  ASSERT_TRUE(PeerSend(fd, "hello\n"));
  EXPECT_TRUE(RunLoopUntil([&] { return Shows(session->window, "<a_b_c> hello"); }, 5000, "the peer's line"));
  EXPECT_EQ(SendDccChatText(session, "hi back\n"), 1);
  EXPECT_EQ(ReadUntil(fd, "back\n"), "hi back\n");
  // The listener was re-armed: the next request is read.
  int next = Request("999 x\n");
  bool closed = false;
  EXPECT_EQ(Answer(next, &closed), "");
  EXPECT_TRUE(closed);
}

// The script event runs before the dialog would appear. Its /halt gives the peer the same 150 as a
// service that is off, and nobody is asked.
TEST_F(DccServer, AScriptThatHaltsTheDccServerEventRefusesTheRequest) {
  gDccServerChat = 1;
  gEventsOn = 1;
  WriteHomeFile("guard.ini", "[script]\nn0=on 1:DCCSERVER:CHAT:/echo refused $nick | /halt\n");
  RunCommandLine(gStatusWnd, "/load -rs guard.ini", nullptr, LK_TYPED);
  bool closed = false;
  EXPECT_EQ(Answer(Request("100 bob\n"), &closed), "150 unavailable\n");
  EXPECT_TRUE(Shows(gStatusWnd, "refused bob"));
  EXPECT_EQ(gAsked, 0);
  EXPECT_EQ(gDccChats, nullptr);
}

TEST_F(DccServer, ARefusedChatRequestHearsTheOwnNick) {
  gDccServerChat = 1;
  gAnswerButton = IDCANCEL;
  int fd = Request("100 bob\n");
  bool closed = false;
  // A refusal by the user carries the program's nick after the 151, while an ignored peer gets the
  // word "rejected" in that place.
  EXPECT_EQ(Answer(fd, &closed), "151 wyst\n");
  EXPECT_EQ(gDccChats, nullptr);
}

// Mode 2 leaves out the question, not the chat: the request is answered with 101 and the counter
// stays at zero.
TEST_F(DccServer, WhileChatOffersAreIgnoredServerChatsAreAcceptedWithoutAsking) {
  gDccServerChat = 1;
  gDccChatRequestMode = 2;
  int fd = Request("100 bob\n");
  EXPECT_EQ(ReadUntil(fd, "\n"), "101 wyst\n");
  EXPECT_EQ(gAsked, 0);
}

TEST_F(DccServer, TheFifthChatFromOneAddressAndASecondFileserverAreRefused) {
  gDccServerChat = 1;
  gDccServerFserve = 1;
  // Without a home folder the fileserver request would be refused for that reason alone, and the
  // check below would prove nothing about a second one.
  gFserveHome = home.path;
  // Four connected chats from the same address are put together without sockets, because only
  // their address, kind and state are needed for the count.
  for (int i = 0; i < 4; ++i) {
    DccChatSession* live = NewDccChatSession();
    live->ipText = "127.0.0.1";
    live->state = DCHAT_CONNECTED;
  }
  bool closed = false;
  EXPECT_EQ(Answer(Request("100 bob\n"), &closed), "150 unavailable\n");
  gDccChats->fileserver = 1;  // now three chats and one fileserver
  EXPECT_EQ(Answer(Request("110 bob\n"), &closed), "150 unavailable\n");
  while (gDccChats != nullptr) FreeDccChatSession(gDccChats, 0);
}

TEST_F(DccServer, ASecondConnectionClosesTheFirstAndIsServedInstead) {
  gDccServerChat = 1;
  // Connects without sending a line, so the request stays open and holds the server's one place
  // until the second connection arrives.
  int first = ConnectLoopback(gDccServerPort, 2000);
  fds.push_back(first);
  // A count above zero shows that the first connection was accepted. Without this wait the two
  // could be taken in together and the order would not be certain.
  ASSERT_TRUE(RunLoopUntil([] { return gDccServerRequestCount > 0; }, 5000, "the first connection"));
  int second = Request("100 bob\n");
  bool closed = false;
  EXPECT_EQ(Answer(first, &closed), "");
  EXPECT_TRUE(closed);
  EXPECT_EQ(ReadUntil(second, "\n"), "101 wyst\n");
}

TEST_F(DccServer, APeerThatNeverSendsItsRequestIsClosedByTheTimeOut) {
  int fd = ConnectLoopback(gDccServerPort, 2000);
  fds.push_back(fd);
  ASSERT_TRUE(RunLoopUntil([] { return gDccServerRequestCount > 0; }, 5000, "the connection"));
  EXPECT_EQ(gDccServerRequestCount, 15);
  // The count goes down once a second. Starting it at 2 lets the close arrive within the five
  // seconds Answer waits, and not after fifteen.
  gDccServerRequestCount = 2;  // the last two of its fifteen seconds
  bool closed = false;
  EXPECT_EQ(Answer(fd, &closed, 5000), "");
  EXPECT_TRUE(closed);
  EXPECT_EQ(gDccServerRequestCount, 0);
}

// The name has extra blanks and a path in front of it. Of "../../up/evil.txt" only "evil.txt" is
// kept, so the sender cannot choose a folder.
TEST_F(DccServer, AnOfferedFileBecomesAQueuedGetWithABareName) {
  gDccServerSend = 1;
  int fd = Request("120 bob 1234   ../../up/evil.txt\n");
  ASSERT_TRUE(RunLoopUntil([] { return gDccGets != nullptr && gDccGets->socket != -1; }, 5000, "the get"));
  EXPECT_EQ(gDccGets->fileName, "evil.txt");
  EXPECT_EQ(gDccGets->size, 1234u);
  EXPECT_EQ(gDccGets->subState, 120);
  EXPECT_EQ(gDccGets->state, DGET_OFFERED);
  EXPECT_EQ(gDccGets->ipText, "127.0.0.1");
  (void)fd;
  // The session is taken apart by hand, and the field goes to -1 so that it no longer names a
  // closed descriptor.
  closesocket(gDccGets->socket);
  gDccGets->socket = -1;
  FreeDccGetSession(gDccGets, 0);
}

// A file is served only to a peer that has a fileserver session open, so one is made here with the
// address and nick the requests use.
TEST_F(DccServer, AFileAskedOfAServedFileserverIsFoundInItsFolderOnly) {
  gDccServerChat = 1;
  std::filesystem::create_directory(HomePath("served"));
  WriteHomeFile("served/song.mp3", std::string(3000, 's'));
  // Lies one level above the served folder. The request for it is cut down to the bare name, which
  // is then looked up in the served folder and not found there.
  WriteHomeFile("secret.txt", "not served");
  DccChatSession* fileserver = NewDccChatSession();
  fileserver->fileserver = 1;
  fileserver->state = DCHAT_CONNECTED;
  fileserver->ipText = "127.0.0.1";
  fileserver->nick = "bob";
  fileserver->homeDir = HomePath("served");
  fileserver->currentDir = fileserver->homeDir;
  bool closed = false;
  EXPECT_EQ(Answer(Request("130 bob \\..\\secret.txt\n"), &closed), "150 unavailable\n");  // the name alone counts
  // The drive and folders are dropped in the same way, leaving song.mp3, and the reply gives its
  // size of 3000 bytes.
  int fd = Request("130 bob c:\\music\\song.mp3\n");
  EXPECT_EQ(ReadUntil(fd, "\n"), "131 wyst 3000\n");
  DccSendSession* send = gDccSends;
  ASSERT_NE(send, nullptr);
  EXPECT_EQ(send->fileName, "song.mp3");
  EXPECT_EQ(send->folder, HomePath("served") + "/");
  EXPECT_EQ(send->fileSize, 3000u);
  EXPECT_EQ(send->remote, 1);
  gDccServerChat = 0;  // chats off: the same request is refused even with the fileserver on
  gDccServerFserve = 1;
  EXPECT_EQ(Answer(Request("130 bob song.mp3\n"), &closed), "150 unavailable\n");
  closesocket(send->socket);
  send->socket = -1;
  FreeDccSendSession(send, 0);
  FreeDccChatSession(fileserver, 0);
}

// The program has answered with the size and now waits for the peer's 132. With the limit at one
// second, both the session and its socket must go when none comes.
TEST_F(DccServer, AnAnsweredFileRequestWhoseStartNeverComesEndsAtTheTimeOut) {
  gDccServerChat = 1;
  std::filesystem::create_directory(HomePath("served"));
  WriteHomeFile("served/song.mp3", std::string(3000, 's'));
  DccChatSession* fileserver = NewDccChatSession();
  fileserver->fileserver = 1;
  fileserver->state = DCHAT_CONNECTED;
  fileserver->ipText = "127.0.0.1";
  fileserver->nick = "bob";
  fileserver->homeDir = fileserver->currentDir = HomePath("served");
  int savedTimeout = gDccTransferTimeout;
  gDccTransferTimeout = 1;
  int fd = Request("130 bob song.mp3\n");
  EXPECT_EQ(ReadUntil(fd, "\n"), "131 wyst 3000\n");
  ASSERT_NE(gDccSends, nullptr);
  EXPECT_EQ(gDccSends->window, nullptr);  // no "132" yet: no window either
  bool closed = false;
  // Only the close matters here, so the returned text is not looked at.
  Answer(fd, &closed, 10000);
  EXPECT_TRUE(closed);  // the socket went with the session
  EXPECT_EQ(gDccSends, nullptr);
  gDccTransferTimeout = savedTimeout;
  FreeDccChatSession(fileserver, 0);
}

// The client side: a session toward a peer's DCC server, which is a listener of the test.
class DccServerClient : public DccServer {
 protected:
  int Listen(int* port) {
    int fd = PeerListen(port);
    if (fd >= 0) {
      // The accept is polled from inside the program's own loop. If it blocked, the loop would
      // stop and the program could never make the connection being waited for.
      fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
      fds.push_back(fd);
    }
    return fd;
  }
  // Returns -1 when no connection came in time, which callers check before they read from it.
  int AcceptPeer(int listener) {
    int fd = -1;
    RunLoopUntil([&] { return (fd = PeerAccept(listener)) >= 0; }, 5000, "the program's connection");
    if (fd >= 0) fds.push_back(fd);
    return fd;
  }
};

// The session starts as bob, the name typed by the user, and takes the nick from the 101 reply, so
// the window is renamed to carol.
TEST_F(DccServerClient, AnAcceptedRequestTurnsIntoTheChatUnderThePeersNick) {
  int port = 0;
  int listener = Listen(&port);
  ASSERT_EQ(StartDccChat(("bob 127.0.0.1:" + std::to_string(port)).c_str()), 1);
  DccChatSession* session = gDccChats;
  ASSERT_NE(session, nullptr);
  EXPECT_TRUE(Shows(session->window, "Client: 127.0.0.1 (" + std::to_string(port) + ")"));
  int peer = AcceptPeer(listener);
  ASSERT_GE(peer, 0);
  EXPECT_EQ(ReadUntil(peer, "\n"), "100 wyst\n");
  ASSERT_TRUE(PeerSend(peer, "101 carol\n"));
  ASSERT_TRUE(RunLoopUntil([&] { return Shows(session->window, "DCC Chat connection established"); }, 5000,
                           "the chat"));
  EXPECT_EQ(session->nick, "carol");
  EXPECT_EQ(FindWindowByHandle(session->window)->name, "Chat with carol");
  ASSERT_TRUE(PeerSend(peer, "hi\n"));
  EXPECT_TRUE(RunLoopUntil([&] { return Shows(session->window, "<carol> hi"); }, 5000, "the peer's line"));
}

TEST_F(DccServerClient, AGetTypedToAPeersFileserverAsksForTheFileInItsLastFolder) {
  int port = 0;
  int listener = Listen(&port);
  ASSERT_EQ(StartDccChat(("127.0.0.1:" + std::to_string(port)).c_str(), DCC_CHAT_KIND_FSERVE_ASK), 1);
  DccChatSession* session = gDccChats;
  int peer = AcceptPeer(listener);
  ASSERT_GE(peer, 0);
  EXPECT_EQ(ReadUntil(peer, "\n"), "110 wyst\n");
  // The greeting shows two bracketed texts. The later one, [\music], is what counts as the current
  // folder when a get is typed.
  ASSERT_TRUE(PeerSend(peer, "111 carol\nWelcome\n[\\music\\*.*]\n[\\music]\n"));
  ASSERT_TRUE(RunLoopUntil([&] { return Shows(session->window, "<carol> [\\music]"); }, 5000, "the prompt"));
  // The typed line goes to the peer unchanged, while the get created beside it keeps only the bare
  // name song.mp3 and adds the folder from the prompt.
  TypeLine(session->window, "get ../song.mp3");
  EXPECT_EQ(ReadUntil(peer, "mp3\n"), "get ../song.mp3\n");
  ASSERT_NE(gDccGets, nullptr);
  EXPECT_EQ(gDccGets->fileName, "song.mp3");
  EXPECT_EQ(gDccGets->folder, "\\music");
  EXPECT_EQ(gDccGets->port, port);
  int request = AcceptPeer(listener);  // the get asks the peer's DCC server for the file
  ASSERT_GE(request, 0);
  // The file is asked for over a second connection to the same port, with the folder and the bare
  // name joined into one path.
  EXPECT_EQ(ReadUntil(request, "\n"), "130 wyst \\music\\song.mp3\n");
  FreeDccGetSession(gDccGets, 0);
}

// A 151 in place of the 111 ends the session, but its window stays open and shows the reason,
// which is why the session can still be read afterwards.
TEST_F(DccServerClient, ARejectionEndsTheSessionWithItsReason) {
  int port = 0;
  int listener = Listen(&port);
  ASSERT_EQ(StartDccChat(("127.0.0.1:" + std::to_string(port)).c_str(), DCC_CHAT_KIND_FSERVE_ASK), 1);
  DccChatSession* session = gDccChats;
  int peer = AcceptPeer(listener);
  ASSERT_GE(peer, 0);
  EXPECT_EQ(ReadUntil(peer, "\n"), "110 wyst\n");
  ASSERT_TRUE(PeerSend(peer, "151 rejected\n"));
  ASSERT_TRUE(RunLoopUntil([&] { return Shows(session->window, "DCC session closed"); }, 5000, "the end"));
  EXPECT_TRUE(Shows(session->window, "Connection rejected!"));
  EXPECT_EQ(session->state, DCHAT_IDLE);
}

TEST_F(DccServerClient, ATargetWithoutADottedHostIsAnInvalidFormat) {
  // "somehost" has no dot and is not taken as a host. The call still returns 1, so the error line
  // and the empty list are what show the failure.
  EXPECT_EQ(StartDccChat("bob somehost", DCC_CHAT_KIND_FSERVE_ASK), 1);
  EXPECT_TRUE(Shows(gStatusWnd, "/dcc: invalid format"));
  EXPECT_EQ(gDccChats, nullptr);
}

}  // namespace

// DCC chat offers against a second peer on 127.0.0.1: own offers that listen, a peer's offer that takes
// over a pending own one, incoming offers asked about, accepted or ignored, and passive offers answered.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/core.h"
#include "core/options.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/socket.h"
#include "platform/testing.h"
#include "resources/dccdialogs.h"
#include "support/app_fixture.h"
#include "support/app_session.h"
#include "support/netutil.h"
#include "support/peerclient.h"
#include "support/scripted_server.h"

namespace {

// Read when a dialog opens, so a test has to set it before the offer arrives. SetUp puts it back
// to OK.
int gAnswerButton = IDOK;
// A count of 0 is how the tests show that an offer was handled without a question.
int gOffersAsked = 0;
std::string gAskedText;
// The text is fetched before the answer is posted, because the dialog closes once it handles the
// button.
void AnswerChatOffer(HWND dialog) {
  ++gOffersAsked;
  char text[200] = {};
  GetDlgItemText(dialog, IDC_CHAT_TEXT, text, sizeof text);
  gAskedText = text;
  PostMessage(dialog, WM_COMMAND, static_cast<WPARAM>(gAnswerButton), 0);
}

bool Shows(HWND window, const std::string& text) { return WindowText(window).find(text) != std::string::npos; }

// The port of the last "DCC CHAT chat <address> <port>" offer to the nick that the server received, or -1.
int OfferedPort(ScriptedServer& server, const std::string& nick, std::string* tail = nullptr) {
  std::string prefix = "PRIVMSG " + nick + " :\x01" "DCC CHAT chat ";
  // Stays -1 until a matching offer is found. A passive offer gives 0, so a wait for a listening
  // port tests > 0 and the firewall test >= 0.
  int port = -1;
  for (const std::string& line : ScriptedLines(server)) {
    // Looks for the prefix at position 0 and nowhere else in the line.
    if (line.rfind(prefix, 0) != 0) continue;
    std::string rest = line.substr(prefix.size());
    size_t blank = rest.find(' ');
    if (blank == std::string::npos) continue;
    // For "2130706433 5001" the blank is at 10 and the number is read from 11. atoi stops at the
    // closing \x01 or at the blank before a token.
    port = std::atoi(rest.c_str() + blank + 1);
    // Everything after the prefix, the closing \x01 included, so that a test can see whether a
    // token was sent.
    if (tail) *tail = rest;
  }
  return port;
}

// The test plays both the IRC server, through which offers travel, and the peer, with plain
// sockets on 127.0.0.1. Sockets passed through Keep are closed in TearDown, also when an assertion
// ends a test early.
class DccOffers : public WystAppTest {
 protected:
  void Prepare() override {
    WriteHomeFile("wyst.ini", ScriptedIdentitySettings(server));
  }
  void SetUp() override {
    ASSERT_TRUE(StartScriptedServer(server));
    ScriptedAutoRegister(server);
    WystAppTest::SetUp();
    ASSERT_TRUE(ConnectProgram());
    // The scripted server tells no address: the local one is 127.0.0.1, as the offers carry it.
    gLocalIp = INADDR_LOOPBACK;
    std::snprintf(gLocalIpText, sizeof gLocalIpText, "127.0.0.1");
    SetModalDialogObserver(AnswerChatOffer);
    gAnswerButton = IDOK;
    gOffersAsked = 0;
    gAskedText.clear();
  }
  void TearDown() override {
    // Taken away before the base fixture closes the program, so that a dialog during the shutdown
    // is not answered and counted.
    SetModalDialogObserver(nullptr);
    for (int fd : fds) PeerClose(fd);
    gDccChatRequestMode = 0;
    WystAppTest::TearDown();
    StopScriptedServer(server);
  }
  // Passes a failed -1 on without storing it, so the call can wrap an open or an accept and the
  // caller still tests the result.
  int Keep(int fd) {
    if (fd >= 0) fds.push_back(fd);
    return fd;
  }
  // A CTCP offer from bob!b@peer.example as the server passes it on.
  void OfferFrom(const std::string& nick, const std::string& words) {
    ScriptedSend(server, ":" + nick + "!b@peer.example PRIVMSG wyst :\x01" "DCC CHAT chat " + words + "\x01\r\n");
  }
  // A listener of the peer's own on 127.0.0.1 whose accepts never wait.
  int Listen(int* port) {
    int fd = Keep(PeerListen(port));
    // The accept is polled from within the program's own loop. A blocking one would stop the very
    // program that is to connect. The flags already set are kept.
    if (fd >= 0) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    return fd;
  }
  int AcceptWithin(int listener, int ms) {
    int fd = -1;
    // The condition assigns fd as well as testing it, so after a time-out it is still negative and
    // the caller's assertion fails.
    RunLoopUntil([&] { return (fd = PeerAccept(listener)) >= 0; }, ms, "the program's connection");
    return Keep(fd);
  }
  // Collects until the text has come, and may hold more than that if the peer's data arrived
  // together. After 5 seconds it returns what there is, so the failed comparison shows it.
  std::string ReadFrom(int fd, const std::string& until) {
    std::string got;
    RunLoopUntil([&] {
      PeerRead(fd, got);
      return got.find(until) != std::string::npos;
    }, 5000, "the peer to read " + until);
    return got;
  }
  ScriptedServer server;
  std::vector<int> fds;
};

// Follows an own offer from start to chat: the program listens, tells the port by CTCP and the
// address by notice, and keeps the input disabled until someone connects. The one accept closes
// the listener.
TEST_F(DccOffers, AnOwnOfferListensAndTheAcceptedPeerChats) {
  ASSERT_EQ(StartDccChat("bob"), 1);
  DccChatSession* session = gDccChats;
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->state, DCHAT_OFFERED);
  ASSERT_TRUE(RunLoopUntil([&] { return OfferedPort(server, "bob") > 0; }, 5000, "the offer"));
  std::string tail;
  int port = OfferedPort(server, "bob", &tail);
  EXPECT_EQ(port, session->port);
  EXPECT_EQ(tail, std::to_string(gLocalIp) + " " + std::to_string(port) + "\x01");  // no token
  EXPECT_EQ(ReceivedLinesStarting(server, "NOTICE bob :").at(0), std::string("DCC Chat (") + gLocalIpText + ")");
  EXPECT_TRUE(Shows(session->window, "Waiting for acknowledgement..."));
  HWND input = FindWindowByHandle(session->window)->inputWnd;
  EXPECT_FALSE(IsWindowEnabled(input));  // nothing to type into before the peer comes
  EXPECT_TRUE(ThisProcessListensOn(port));

  // A real connection to the offered port, so the address the session shows afterwards comes from
  // the accepted socket.
  int peer = Keep(ConnectLoopback(port, 2000));
  ASSERT_GE(peer, 0);
  ASSERT_TRUE(RunLoopUntil([&] { return Shows(session->window, "DCC Chat connection established"); }, 5000,
                           "the accepted connection"));
  EXPECT_EQ(session->state, DCHAT_CONNECTED);
  EXPECT_TRUE(IsWindowEnabled(input));
  EXPECT_EQ(session->ipText, "127.0.0.1");
  EXPECT_FALSE(ThisProcessListensOn(port));  // the listener went with the accept
  ASSERT_TRUE(PeerSend(peer, "hello there\n"));
  EXPECT_TRUE(RunLoopUntil([&] { return Shows(session->window, "<bob> hello there"); }, 5000, "the peer's line"));
  EXPECT_EQ(SendDccChatText(session, "and back\n"), 1);
  EXPECT_EQ(ReadFrom(peer, "\n"), "and back\n");
}

// Behind a SOCKS firewall the program cannot listen for the peer, so the offer has port 0 and a
// token. The peer is expected to answer with a port of its own.
TEST_F(DccOffers, ThroughTheFirewallTheOfferIsPassiveWithAToken) {
  gSocksEnabled = 1;
  gSocksDcc = 1;
  std::snprintf(gSocksHost, sizeof gSocksHost, "127.0.0.1");
  ASSERT_EQ(StartDccChat("bob"), 1);
  DccChatSession* session = gDccChats;
  ASSERT_TRUE(RunLoopUntil([&] { return OfferedPort(server, "bob") >= 0; }, 5000, "the offer"));
  std::string tail;
  EXPECT_EQ(OfferedPort(server, "bob", &tail), 0);
  EXPECT_GE(session->ownToken, 1);
  EXPECT_EQ(tail, "2130706433 0 " + std::to_string(session->ownToken) + "\x01");  // the firewall's address
  EXPECT_EQ(session->socket, -1);  // nothing listens here
  gSocksEnabled = 0;
  gSocksDcc = 0;
}

TEST_F(DccOffers, WithoutAServerOrATargetNothingIsOffered) {
  // An empty nick would normally be asked for; the last argument marks a remote call, which has to
  // fail quietly.
  EXPECT_EQ(StartDccChat("", DCC_CHAT_KIND_CHAT, 1), 0);  // remote: no dialog asks
  EXPECT_EQ(gOffersAsked, 0);
  EXPECT_EQ(gDccChats, nullptr);
  // With no local address there is nothing to put into an offer. The call must fail with a message
  // and leave no session in the list.
  gLocalIp = 0;
  EXPECT_EQ(StartDccChat("bob"), 0);
  EXPECT_TRUE(Shows(gStatusWnd, "*** Unable to resolve local host for DCC Chat"));
  EXPECT_EQ(gDccChats, nullptr);
}

TEST_F(DccOffers, AFileserverOfferOpensItsWindowMinimised) {
  ASSERT_EQ(StartDccChat("bob", DCC_CHAT_KIND_FSERVE, 0, home.path.c_str(), "", 40), 1);
  ASSERT_NE(gDccChats, nullptr);
  EXPECT_TRUE(IsIconic(gDccChats->window));
  EXPECT_EQ(gDccChats->fileserver, 1);
  // 40 gets were asked for, but the session holds 20: the number is capped.
  EXPECT_EQ(gDccChats->getsPerUser, 20);
  EXPECT_EQ(FindWindowByHandle(gDccChats->window)->subType, WST_FSERV);
}

TEST_F(DccOffers, AFileserverOfferGreetsThePeerThatConnects) {
  WriteHomeFile("readme.txt", "read me\n");
  ASSERT_EQ(StartDccChat("bob", DCC_CHAT_KIND_FSERVE, 0, home.path.c_str(), "", 5), 1);
  ASSERT_TRUE(RunLoopUntil([&] { return OfferedPort(server, "bob") > 0; }, 5000, "the offer"));
  int peer = Keep(ConnectLoopback(OfferedPort(server, "bob"), 2000));
  ASSERT_GE(peer, 0);
  // The prompt "[\]" stands for the root of the served folder and comes last, so reading up to it
  // gives the whole greeting. The reply to a command ends in the same way.
  EXPECT_EQ(ReadFrom(peer, "[\\]\n"), "Wyst " + gVersion + " Fileserver\nUse: cd dir ls get read help quit\n[\\]\n");
  EXPECT_TRUE(Shows(gDccChats->window, "DCC Chat connection established"));
  ASSERT_TRUE(PeerSend(peer, "read readme.txt\n"));
  EXPECT_EQ(ReadFrom(peer, "[\\]\n"), "read me\n[\\]\n");
}

// Both sides offer a chat to each other at the same time. The peer's offer must use the waiting
// session: the own listener closes, the program connects to the peer, and no second session or
// window appears.
TEST_F(DccOffers, APeersOfferTakesOverThePendingOwnOffer) {
  ASSERT_EQ(StartDccChat("bob"), 1);
  DccChatSession* session = gDccChats;
  ASSERT_TRUE(RunLoopUntil([&] { return OfferedPort(server, "bob") > 0; }, 5000, "the own offer"));
  // Noted before the takeover, since the same session then goes on with the peer's connection.
  int ownPort = session->port;
  int peerPort = 0;
  int listener = Listen(&peerPort);
  ASSERT_GE(listener, 0);
  OfferFrom("bob", "2130706433 " + std::to_string(peerPort));
  int peer = AcceptWithin(listener, 5000);
  ASSERT_GE(peer, 0);
  ASSERT_TRUE(RunLoopUntil([&] { return session->state == DCHAT_CONNECTED; }, 5000, "the connection"));
  EXPECT_EQ(gDccChats, session);  // one session, one connection
  EXPECT_EQ(session->next, nullptr);
  // The user has already asked for this chat, so no question is due.
  EXPECT_EQ(gOffersAsked, 0);
  EXPECT_FALSE(ThisProcessListensOn(ownPort));
  EXPECT_TRUE(Shows(session->window, "DCC Chat connection established"));
}

// The connection at the peer's listener is the proof that OK was handled, because the program
// dials after the answer and not before it.
TEST_F(DccOffers, AnIncomingOfferIsAskedAboutAndAcceptedIntoItsWindow) {
  int port = 0;
  int listener = Listen(&port);
  OfferFrom("bob", "2130706433 " + std::to_string(port));
  int peer = AcceptWithin(listener, 5000);
  ASSERT_GE(peer, 0);
  EXPECT_EQ(gOffersAsked, 1);
  EXPECT_EQ(gAskedText, "bob\r(b@peer.example)");
  DccChatSession* session = gDccChats;
  ASSERT_NE(session, nullptr);
  ASSERT_TRUE(RunLoopUntil([&] { return session->state == DCHAT_CONNECTED; }, 5000, "the connection"));
  EXPECT_EQ(FindWindowByHandle(session->window)->name, "Chat with bob");
  for (const char* line : {"DCC Chat session", "Client: bob (127.0.0.1)", "Acknowledging chat request...",
                           "DCC Chat connection established"})
    EXPECT_TRUE(Shows(session->window, line)) << line;
  ASSERT_TRUE(PeerSend(peer, "hi\n"));
  EXPECT_TRUE(RunLoopUntil([&] { return Shows(session->window, "<bob> hi"); }, 5000, "the peer's line"));
}

// Both offers name the same listener, so the check at the end can tell whether the cancelled one
// led to a connection too.
TEST_F(DccOffers, AutoAcceptedOffersNeedNoDialogAndCancelledOnesGo) {
  gDccChatRequestMode = 1;
  int port = 0;
  int listener = Listen(&port);
  OfferFrom("bob", "2130706433 " + std::to_string(port));
  ASSERT_GE(AcceptWithin(listener, 5000), 0);
  EXPECT_EQ(gOffersAsked, 0);

  gDccChatRequestMode = 0;
  gAnswerButton = IDCANCEL;
  OfferFrom("carol", "2130706433 " + std::to_string(port));
  ASSERT_TRUE(RunLoopUntil([] { return gOffersAsked == 1; }, 5000, "the question"));
  // Time for a wrong connection to arrive; without it the two checks below could pass too early.
  RunLoopFor(100);
  for (DccChatSession* s = gDccChats; s != nullptr; s = s->next) EXPECT_NE(s->nick, "carol");
  EXPECT_LT(PeerAccept(listener), 0);  // nothing connected for the refused offer
}

// Ignoring covers the offers still in the queue and nothing else. Two sessions with the same host
// are put into the list by hand, one connected and one an own offer, and both must still be there
// afterwards.
TEST_F(DccOffers, IgnoringAnOfferDropsTheOtherQueuedOnesFromItsHost) {
  DccChatSession* connected = NewDccChatSession();  // a live chat with the same host stays
  connected->nick = "dave";
  connected->address = "b@peer.example";
  connected->state = DCHAT_CONNECTED;
  DccChatSession* ownOffer = NewDccChatSession();  // the user's own offer to the same host stays too
  ownOffer->nick = "frank";
  ownOffer->address = "b@peer.example";
  ownOffer->state = DCHAT_OFFERED;
  gAnswerButton = IDC_CHAT_IGNORE;
  // Both offers come in one read, so both wait in the queue when the first is asked about.
  ScriptedSend(server, ":bob!b@peer.example PRIVMSG wyst :\x01" "DCC CHAT chat 2130706433 5001\x01\r\n"
                       ":eve!b@peer.example PRIVMSG wyst :\x01" "DCC CHAT chat 2130706433 5002\x01\r\n");
  ASSERT_TRUE(RunLoopUntil([] { return gOffersAsked == 1; }, 5000, "the question"));
  // A second question would come up within this time if the other offer were still in the queue.
  RunLoopFor(200);
  EXPECT_EQ(gOffersAsked, 1);
  EXPECT_EQ(gDccChats, connected);
  ASSERT_EQ(connected->next, ownOffer);
  EXPECT_EQ(ownOffer->next, nullptr);
  // The nick and user here were not in either offer, so a match shows that the ignore goes by the
  // host.
  EXPECT_NE(FindIgnore("zed!any@peer.example", "ctcp"), nullptr);
  FreeDccChatSession(ownOffer, 0);
  FreeDccChatSession(connected, 0);
}

// Port 0 asks the program to do the listening. It answers with an ordinary offer that has a real
// port and leaves out the 77, unlike a passive file offer, whose token is sent back.
TEST_F(DccOffers, APassiveOfferIsAnsweredByAnOwnOfferWithoutItsToken) {
  OfferFrom("bob", "2130706433 0 77");
  ASSERT_TRUE(RunLoopUntil([&] { return OfferedPort(server, "bob") > 0; }, 5000, "the answer offer"));
  std::string tail;
  int port = OfferedPort(server, "bob", &tail);
  EXPECT_EQ(tail, std::to_string(gLocalIp) + " " + std::to_string(port) + "\x01");
  int peer = Keep(ConnectLoopback(port, 2000));
  ASSERT_GE(peer, 0);
  DccChatSession* session = gDccChats;
  ASSERT_TRUE(RunLoopUntil([&] { return session->state == DCHAT_CONNECTED; }, 5000, "the connection"));
  EXPECT_TRUE(Shows(session->window, "DCC Chat connection established"));
}

// A failed connection does not remove the session: it goes idle and stays in the list, and its
// window keeps both messages for the user to read.
TEST_F(DccOffers, AnOfferToAPortNobodyListensOnFailsInItsWindow) {
  int port = FindFreePort();
  OfferFrom("bob", "2130706433 " + std::to_string(port));
  ASSERT_TRUE(RunLoopUntil([] { return gDccChats != nullptr && gDccChats->window != nullptr; }, 5000, "the window"));
  DccChatSession* session = gDccChats;
  ASSERT_TRUE(RunLoopUntil([&] { return Shows(session->window, "DCC session closed"); }, 5000, "the failure"));
  EXPECT_TRUE(Shows(session->window, "Unable to connect!"));
  EXPECT_EQ(session->state, DCHAT_IDLE);
}

}  // namespace

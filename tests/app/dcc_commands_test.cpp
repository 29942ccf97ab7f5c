// The DCC and finger commands: /dcc with its packet size, sends, chats and fileservers, /fserve with its
// checks and refusals, /dccserver, /creq and /finger without a target.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/config.h"
#include "core/core.h"
#include "core/options.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/socket.h"
#include "platform/testing.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "support/dccpeer.h"
#include "support/netutil.h"

namespace {

// Types DCC commands into the status window and checks their results, the sessions they create and
// the lines they send. Connect replaces the server with a socket pair whose far end the test
// reads, so requests can be checked without a network. Modal dialogs are answered by
// AnswerWarning, which is installed in SetUp and steered by the globals here. Sessions end up in
// gDccChats, and a test that starts one frees it before going on.
int gWarningAnswer = IDCANCEL;  // how the fileserver warning is answered
int gWarningsShown = 0;
CommandResult gWhileUp = CR_CONTINUE;  // what /dcc gave while the warning was up
// Runs for modal dialogs in general, so the file dialog of /dcc send is counted and answered here
// too. The nested command would set the packet size to 1000 if /dcc accepted it while a dialog is
// up.
void AnswerWarning(HWND dialog) {
  ++gWarningsShown;
  gWhileUp = RunCommandLine(gStatusWnd, "/dcc packetsize 1000", "", LK_TYPED);
  PostMessage(dialog, WM_COMMAND, gWarningAnswer, 0);
}

class DccCommands : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    SetModalDialogObserver(AnswerWarning);
    gWarningsShown = 0;
    gWarningAnswer = IDCANCEL;
  }
  void TearDown() override {
    SetModalDialogObserver(nullptr);
    if (connected) {
      // The program's own view of the connection is cleared before the socket is closed, so
      // nothing can use the closed descriptor during the rest of the teardown.
      gConnected = 0;
      gServerSocket = -1;
      closesocket(server.sessionSocket);
      ClosePeer(&server);
    }
    // A test may have put a session from its own stack in this list, so the list is emptied before
    // the base class cleans up.
    gDccChats = nullptr;
    WystAppTest::TearDown();
  }
  // A server connection whose far end the test reads.
  void Connect() {
    ASSERT_TRUE(MakeDccPeerPair(&server));
    gServerSocket = server.sessionSocket;
    gConnected = 1;
    gLocalIp = 0x7f000001;
    // Tells TearDown that there is a socket pair to close.
    connected = true;
  }
  bool ServerGot(const std::string& want) {
    return RunLoopUntil([&] {
      // The text is collected across calls, so a line that arrives in pieces, or before it is
      // asked for, is still found. The order of the lines is not checked.
      received += PeerRead(server.peerFd, 0);
      return received.find(want) != std::string::npos;
    }, 5000, "the server to receive " + want);
  }
  CommandResult Type(const std::string& line, int kind = LK_TYPED) {
    return RunCommandLine(gStatusWnd, line.c_str(), "", kind);
  }
  static bool Shows(const std::string& text) {
    return RunLoopUntil([&] { return WindowLinesText(gStatusWnd).find(text) != std::string::npos; }, 5000,
                        "the status window to show " + text);
  }
  DccPeerPair server;
  bool connected = false;
  std::string received;
};

TEST_F(DccCommands, PacketSizeIsKeptBetween512And4096) {
  struct Case {
    const char* line;
    int size;
  };
  // The size is held to the range: 100 becomes 512 and 9000 becomes 4096. Without a usable number
  // the last size stays, here 2048.
  const Case cases[] = {{"/dcc packetsize 100", 512}, {"/dcc packetsize 9000", 4096}, {"/dcc packetsize 2048", 2048},
                        {"/dcc packetsize", 2048},     {"/dcc packetsize many", 2048}};
  for (const Case& c : cases) {
    EXPECT_EQ(Type(c.line), CR_CONTINUE) << c.line;
    EXPECT_EQ(gDccPacketSize, c.size) << c.line;
  }
  EXPECT_TRUE(Shows("* DCC Packet Size is 2048"));
  EXPECT_EQ(Type("/dcc"), CR_ERROR);
  EXPECT_TRUE(Shows("* /dcc: insufficient parameters"));
  EXPECT_EQ(Type("/dcc juggle"), CR_ERROR);
  EXPECT_TRUE(Shows("* /dcc: invalid parameters"));
}

TEST_F(DccCommands, SendStartsOneSendPerFileAndFromAnEventNeedsAFile) {
  Connect();
  for (const char* name : {"a.txt", "my notes.txt", "b.txt"}) WriteHomeFile(name, "text");
  // The quotes keep "my notes.txt" together as one file, and its space is sent as an underscore.
  EXPECT_EQ(Type("/dcc send bob a.txt \"my notes.txt\" b.txt"), CR_CONTINUE);
  // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
  // and D and C are hex digits.
  EXPECT_TRUE(ServerGot("PRIVMSG bob :\x01" "DCC SEND a.txt "));
  EXPECT_TRUE(ServerGot("PRIVMSG bob :\x01" "DCC SEND my_notes.txt "));
  EXPECT_TRUE(ServerGot("PRIVMSG bob :\x01" "DCC SEND b.txt "));
  // AnswerWarning cancels the dialog, which is not an error for a typed command. From an event no
  // dialog opens, so the count stays at 1 and the command fails.
  EXPECT_EQ(Type("/dcc send bob"), CR_CONTINUE);  // the file dialog asks (and is cancelled)
  EXPECT_EQ(gWarningsShown, 1);
  EXPECT_EQ(Type("/dcc send bob", LK_EVENT), CR_ERROR);
  EXPECT_EQ(gWarningsShown, 1);
  EXPECT_EQ(Type("/dcc send bob logs/"), CR_ERROR);  // no file name
  EXPECT_TRUE(Shows("* /dcc: invalid parameters"));
}

TEST_F(DccCommands, ChatAndFileserverRequestsReachTheChatStarter) {
  Connect();
  EXPECT_EQ(Type("/dcc chat bob"), CR_CONTINUE);
  ASSERT_NE(gDccChats, nullptr);
  EXPECT_EQ(gDccChats->nick, "bob");
  EXPECT_EQ(gDccChats->state, DCHAT_OFFERED);
  EXPECT_TRUE(ServerGot("PRIVMSG bob :\x01" "DCC CHAT chat 2130706433 "));
  // Freed so that the null check after the cancelled fileserver starts from an empty list.
  FreeDccChatSession(gDccChats, 0);
  // The fileserver warning first; cancelled, nothing starts.
  gFserveWarning = 1;
  // Any value but 1000 would do: it shows whether the command nested in the warning got through.
  gDccPacketSize = 2048;
  EXPECT_EQ(Type("/dcc fserve 10.0.0.1:6000"), CR_ERROR);
  EXPECT_EQ(gWarningsShown, 1);
  EXPECT_EQ(gWhileUp, CR_ERROR);  // /dcc does nothing while its warning is up
  EXPECT_EQ(gDccPacketSize, 2048);
  EXPECT_TRUE(Shows("*** Fileserver session cancelled"));
  EXPECT_EQ(gDccChats, nullptr);
  gWarningAnswer = IDOK;
  EXPECT_EQ(Type("/dcc fserve 10.0.0.1:6000"), CR_CONTINUE);
  ASSERT_NE(gDccChats, nullptr);  // a fileserver asked of that peer's DCC server
  EXPECT_EQ(gDccChats->ipText, "10.0.0.1");
  EXPECT_EQ(gDccChats->port, 6000);
  // What sets this apart from an ordinary chat: the session asks for a fileserver and begins in
  // the greeting role.
  EXPECT_EQ(gDccChats->requestKind, 1);
  EXPECT_EQ(gDccChats->dccServerRole, DSROLE_GREET);
  FreeDccChatSession(gDccChats, 0);
}

TEST_F(DccCommands, FserveChecksItsWordsBeforeStarting) {
  // The folder given here exists, so the missing connection is the reason for the refusal.
  EXPECT_EQ(Type("/fserve bob 3 " + HomePath("")), CR_ERROR);
  EXPECT_TRUE(Shows("*** Not connected to server"));
  Connect();
  gFserveWarning = 0;
  const std::string home = HomePath("served");
  ASSERT_EQ(std::system(("mkdir -p " + home).c_str()), 0);
  WriteHomeFile("welcome.txt", "hello\n");
  EXPECT_EQ(Type("/fserve"), CR_ERROR);
  // A limit of 0 gets is refused with the same message as missing words.
  EXPECT_EQ(Type("/fserve bob 0 " + home), CR_ERROR);
  EXPECT_TRUE(Shows("* /fserve: insufficient parameters"));
  EXPECT_EQ(Type("/fserve bob 3 " + HomePath("missing")), CR_ERROR);
  EXPECT_TRUE(Shows("* /fserve: invalid directory"));
  EXPECT_EQ(Type("/fserve bob 3 " + home + " " + HomePath("nowelcome.txt")), CR_ERROR);
  EXPECT_TRUE(Shows("* /fserve: no such file '" + HomePath("nowelcome.txt") + "'"));
  EXPECT_EQ(gDccChats, nullptr);
  // The slash at the end of the folder is dropped in homeDir, and the welcome file is queued as
  // the session's next output.
  EXPECT_EQ(Type("/fserve bob 3 " + home + "/ " + HomePath("welcome.txt")), CR_CONTINUE);
  ASSERT_NE(gDccChats, nullptr);
  EXPECT_EQ(gDccChats->fileserver, 1);
  EXPECT_EQ(gDccChats->homeDir, home);
  EXPECT_EQ(gDccChats->nextOutput, HomePath("welcome.txt"));
  EXPECT_EQ(gDccChats->getsPerUser, 3);
  // A typed command starts a session that is not remote. The test with LK_EVENT below expects 1.
  EXPECT_EQ(gDccChats->remote, 0);
  EXPECT_TRUE(ServerGot("PRIVMSG bob :\x01" "DCC CHAT chat 2130706433 "));
  FreeDccChatSession(gDccChats, 0);
}

TEST_F(DccCommands, FserveFromAnEventRefusesASecondSessionAndABusyServer) {
  Connect();
  gFserveWarning = 0;
  const std::string home = HomePath("");
  DccChatSession live;
  // Written with a capital so that the match with "bob" has to ignore case.
  live.nick = "Bob";
  live.fileserver = 1;
  live.state = DCHAT_CONNECTED;
  gDccChats = &live;
  EXPECT_EQ(Type("/fserve bob 3 " + home, LK_EVENT), CR_ERROR);
  EXPECT_TRUE(Shows("*** FileServer request by bob rejected due to existing session"));
  EXPECT_TRUE(ServerGot("NOTICE bob :FileServer is currently busy, try again later.\n"));
  const int savedMax = gMaxFileservers;
  // The live session already fills a limit of one, so carol is turned away although she has no
  // session of her own. Her second try needs the saved limit to be above one.
  gMaxFileservers = 1;
  EXPECT_EQ(Type("/fserve carol 3 " + home, LK_EVENT), CR_ERROR);
  EXPECT_TRUE(Shows("*** FileServer request by carol rejected due to busy state"));
  EXPECT_TRUE(ServerGot("NOTICE carol :FileServer is currently busy, try again later.\n"));
  gMaxFileservers = savedMax;
  EXPECT_EQ(Type("/fserve carol 3 " + home, LK_EVENT), CR_CONTINUE);
  ASSERT_NE(live.next, nullptr);  // the new session, started remote
  EXPECT_EQ(live.next->nick, "carol");
  EXPECT_EQ(live.next->remote, 1);
  // The new session hangs behind live, which is a local variable. It is freed first, and then the
  // list lets go of live before that goes out of scope.
  FreeDccChatSession(live.next, 0);
  gDccChats = nullptr;
}

TEST_F(DccCommands, DccServerSwitchesKindsAndRestartsOnlyWhenChanged) {
  gDccServerOn = 0;
  gDccServerPort = 59;
  gDccServerChat = 1;
  gDccServerSend = 0;
  gDccServerFserve = 1;
  const int port = FindFreePort();
  const std::string portText = std::to_string(port);
  // Starting from chat on, send off and fileserver on, a single line changes two kinds, the switch
  // and the port.
  EXPECT_EQ(Type("/dccserver -cs +s on " + portText), CR_CONTINUE);
  EXPECT_EQ(gDccServerChat, 0);   // "-cs" switches off chats only
  EXPECT_EQ(gDccServerFserve, 1);
  EXPECT_EQ(gDccServerSend, 1);
  EXPECT_EQ(gDccServerOn, 1);
  EXPECT_EQ(gDccServerPort, port);
  EXPECT_TRUE(Shows("*** DCC Server is ON (" + portText + ")"));
  // The listening socket is not expected straight after the command, so the loop runs until it
  // exists.
  ASSERT_TRUE(RunLoopUntil([] { return gDccServerSocket != -1; }, 5000, "the DCC server start"));
  EXPECT_TRUE(PortAnswers(port));
  const int listener = gDccServerSocket;
  EXPECT_EQ(Type("/dccserver on"), CR_CONTINUE);  // same port, already on
  // Lets a restart that might have been posted run before the sockets are compared.
  DrainMessages();
  EXPECT_EQ(gDccServerSocket, listener);  // not restarted
  // A port that does not fit 16 bits is refused rather than cut to another port.
  EXPECT_EQ(Type("/dccserver on 70000"), CR_ERROR);
  // Cut to 16 bits, 70000 would have become 4464. The refusal leaves the old port in place.
  EXPECT_EQ(gDccServerPort, port);
  EXPECT_EQ(Type("/dccserver off"), CR_CONTINUE);
  EXPECT_EQ(gDccServerOn, 0);
  EXPECT_TRUE(Shows("*** DCC Server is OFF"));
  EXPECT_EQ(gDccServerSocket, -1);
  EXPECT_FALSE(PortAnswers(port));
}

TEST_F(DccCommands, CreqSetsTheModeAndTheMinimisedSwitch) {
  gDccChatRequestMode = 0;
  gAutoChatMinimised = 0;
  EXPECT_EQ(Type("/creq +m AUTO"), CR_CONTINUE);
  EXPECT_EQ(gDccChatRequestMode, 1);
  EXPECT_EQ(gAutoChatMinimised, 1);
  EXPECT_TRUE(Shows("*** DCC Chat requests are auto-accepted"));
  // An unknown word leaves the mode alone, but the -m in front of it still counts.
  EXPECT_EQ(Type("/creq -m whatever"), CR_CONTINUE);
  EXPECT_EQ(gDccChatRequestMode, 1);
  EXPECT_EQ(gAutoChatMinimised, 0);
  EXPECT_EQ(Type("/.creq ignore"), CR_CONTINUE);
  EXPECT_EQ(gDccChatRequestMode, 2);
  // The dot keeps the command from reporting, so the text must be absent even though the mode has
  // changed.
  EXPECT_EQ(WindowText(gStatusWnd).find("are ignored"), std::string::npos);
}

TEST_F(DccCommands, FingerWithoutATargetAsksForOneAsFromTheToolbar) {
  gDialogPlacement = 0;
  EXPECT_EQ(Type("/finger"), CR_CONTINUE);
  EXPECT_EQ(gDialogPlacement, 1);
  EXPECT_EQ(gFingerActive, 0);
  // Runs what is still posted while AnswerWarning is installed, since TearDown removes it.
  DrainMessages();
}

}  // namespace

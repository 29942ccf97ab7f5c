// The session against the scripted server, byte for byte: registration, PING, the cutting of lines,
// refused nicks, hostile input. The socket notices are served by calling the handlers in a loop.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/core.h"
#include "core/linelist.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/socket.h"
#include "platform/testing.h"
#include "core/settings.h"
#include "support/app_fixture.h"
#include "support/scripted_server.h"
#include "support/tempdir.h"

namespace {

using Clock = std::chrono::steady_clock;

struct IrcSession : ::testing::Test {
  ScriptedServer server;
  std::vector<std::string> handled;  // lines the dispatcher saw, as received

  void SetUp() override {
    ASSERT_TRUE(StartScriptedServer(server));
    WSADATA data;
    WSAStartup(MAKEWORD(1, 1), &data);
    gWinsockReady = 1;
    std::strcpy(gNick, "wyst");
    std::strcpy(gAltNick, "wyst_");
    std::strcpy(gFullName, "Wyst User");
    std::strcpy(gEmail, "joe@example.org");
    std::strcpy(gServerHost, "127.0.0.1");
    gServerPassword[0] = '\0';
    gServerName[0] = '\0';
    gServerPort = static_cast<std::uint16_t>(server.port);
    gLocalIpByServer = 1;
    gAlwaysGetHost = 1;
    gRetryOn = 0;
    gReconnectOn = 0;
    gFloodOn = 0;
    gStartConnect = 0;
    // The help a failed connection offers is a modal dialog once a program run in this process has
    // registered the dialogs; no user is there to close it.
    SetModalDialogObserver(CancelShownDialog);
  }
  void TearDown() override {
    gQuitSent = 1;  // no reconnect from the close
    CloseServerConnection("");
    gQuitSent = 0;
    SetModalDialogObserver(nullptr);
    StopScriptedServer(server);
  }

  // Serves read notices until test holds or the time is up.
  bool Serve(const std::function<bool()>& test, int timeoutMs = 3000) {
    auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < deadline) {
      if (test()) return true;
      if (gServerSocket != INVALID_SOCKET && OnServerRead(0)) continue;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return test();
  }
  bool Received(const std::string& bytes, int timeoutMs = 3000) {
    return Serve([&] { return ScriptedReceived(server).find(bytes) != std::string::npos; }, timeoutMs);
  }
  // Starts an attempt and, once the connection stands, hands over as the connect notice would; then
  // the server's first line makes the session connected.
  void Connect() {
    StartAttempt();
    ScriptedSend(server, ":irc.test NOTICE AUTH :*** Hello\r\n");
    ASSERT_TRUE(Serve([] { return gConnected == 1; }));
  }
  void StartAttempt() {
    ConnectToServer(1);
    ASSERT_NE(gServerSocket, INVALID_SOCKET);
    auto deadline = Clock::now() + std::chrono::seconds(3);
    sockaddr_in peer;
    int length = sizeof peer;
    while (getpeername(gServerSocket, reinterpret_cast<sockaddr*>(&peer), &length) != 0) {
      ASSERT_LT(Clock::now(), deadline) << "no connection";
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      length = sizeof peer;
    }
    OnServerConnect(0);
  }
};

TEST_F(IrcSession, RegistersWithNickAndUser) {
  Connect();
  ASSERT_TRUE(Received("\r\n", 3000));
  ASSERT_TRUE(Serve([&] { return ScriptedLines(server).size() >= 2; }));
  EXPECT_EQ(ScriptedReceived(server), "NICK wyst\r\nUSER joe \"example.org\" \"127.0.0.1\" :Wyst User\r\n");
}

TEST_F(IrcSession, PasswordGoesFirst) {
  std::strcpy(gServerPassword, "pw");
  Connect();
  ASSERT_TRUE(Serve([&] { return ScriptedLines(server).size() >= 3; }));
  std::vector<std::string> lines = ScriptedLines(server);
  EXPECT_EQ(ScriptedReceived(server).substr(0, 9), "PASS pw\r\n");
  EXPECT_EQ(lines[1], "NICK wyst");
}

TEST_F(IrcSession, UserWordFallBacks) {
  struct Case {
    const char* email;
    const char* user;
  } cases[] = {
      {"@example.org", "USER user \"example.org\" \"127.0.0.1\" :Wyst User"},
      {"nobody", "USER user \"\" \"127.0.0.1\" :Wyst User"},
  };
  for (const Case& c : cases) {
    std::strcpy(gEmail, c.email);
    int before = static_cast<int>(ScriptedLines(server).size());
    Connect();
    ASSERT_TRUE(Serve([&] { return static_cast<int>(ScriptedLines(server).size()) >= before + 2; }));
    EXPECT_EQ(ScriptedLines(server).back(), c.user);
    gQuitSent = 1;
    CloseServerConnection("");
    gQuitSent = 0;
  }
}

TEST_F(IrcSession, AnswersPingWithAndWithoutParameter) {
  Connect();
  ASSERT_TRUE(Received("USER "));
  ScriptedSend(server, "PING :irc.test\r\nPING\r\n:other PING :ignored\r\n");
  ASSERT_TRUE(Received("PONG\n"));
  EXPECT_NE(ScriptedReceived(server).find("PONG :irc.test\nPONG\n"), std::string::npos);
  EXPECT_EQ(ScriptedReceived(server).find("ignored"), std::string::npos);
  EXPECT_EQ(gConnected, 1);
}

TEST_F(IrcSession, LineSplitAcrossReadsAndCrLfAlone) {
  Connect();
  ASSERT_TRUE(Received("USER "));
  ScriptedSendInPieces(server, "\r\n\r\nPI\rNG :split\r\nPING :end\r\n", {2, 6, 9, 13});
  ASSERT_TRUE(Received("PONG :end\n"));
  std::string bytes = ScriptedReceived(server);
  EXPECT_EQ(bytes.substr(bytes.find("PONG")), "PONG :split\nPONG :end\n");
}

TEST_F(IrcSession, LongLineIsCutAt680AndItsTailDropped) {
  Connect();
  ASSERT_TRUE(Received("USER "));
  // A PING whose parameter runs past the cut: the answer carries the part before it, and the rest of
  // the line (here remote text that looks like a command) is dropped up to the line end. A CR inside
  // the line is dropped and takes no place under the cut.
  std::string head = "PING :" + std::string(300, 'x') + "\r" + std::string(SERVER_LINE_MAX - 306, 'x');
  ScriptedSend(server, head + "PING :forged\r\nPING :next\r\n");
  ASSERT_TRUE(Received("PONG :next\n"));
  std::string expected = "PONG :" + std::string(SERVER_LINE_MAX - 6, 'x') + "\n";
  EXPECT_NE(ScriptedReceived(server).find(expected), std::string::npos);
  EXPECT_EQ(ScriptedReceived(server).find("forged"), std::string::npos) << "the tail ran as a line";
}

TEST_F(IrcSession, NickInUseTwiceTriesTheAlternateOnce) {
  Connect();
  ASSERT_TRUE(Received("USER "));
  ScriptedSend(server, ":irc.test 433 * wyst :Nickname is already in use\r\n");
  ASSERT_TRUE(Received("NICK :wyst_\n"));
  EXPECT_EQ(gAltNickInUse, 1);
  ScriptedSend(server, ":irc.test 433 * wyst_ :Nickname is already in use\r\n");
  ASSERT_TRUE(Serve([] { return gNickRefused == 1; }));
  ScriptedSend(server, ":irc.test 433 * wyst_ :Nickname is already in use\r\nPING :after\r\n");
  ASSERT_TRUE(Received("PONG :after\n"));
  std::string bytes = ScriptedReceived(server);
  EXPECT_EQ(bytes.find("NICK :wyst_\n"), bytes.rfind("NICK :wyst_\n"));  // sent once only
}

TEST_F(IrcSession, WelcomeRegistersAndEndOfMotdJoinsTheStartChannels) {
  gStartChannels = "#wyst";
  ScriptedAutoRegister(server, "irc.test");
  Connect();
  ASSERT_TRUE(Received("JOIN #wyst\n"));
  EXPECT_EQ(gRegistered, 1);
  EXPECT_STREQ(gServerName, "irc.test");
  EXPECT_TRUE(gStartChannels.empty());
}

TEST_F(IrcSession, ServerThatClosesAtOnce) {
  SetScriptedBehaviour(server, SB_CLOSE);
  ConnectToServer(1);
  bool handedOver = false;
  ASSERT_TRUE(Serve([&] {
    if (!handedOver && gConnecting && gServerSocket != INVALID_SOCKET) {
      sockaddr_in peer;
      int length = sizeof peer;
      if (getpeername(gServerSocket, reinterpret_cast<sockaddr*>(&peer), &length) == 0) {
        handedOver = true;
        OnServerConnect(0);
      }
    }
    return gServerSocket == INVALID_SOCKET;
  }));
  EXPECT_EQ(gConnected, 0);
  EXPECT_EQ(gConnecting, 0);
}

TEST_F(IrcSession, HostileInputLeavesTheSessionStanding) {
  Connect();
  ASSERT_TRUE(Received("USER "));
  std::string flood;
  flood += std::string(2000, ' ') + "\r\n";
  flood += std::string(1500, ':') + "\n";
  std::string words;
  for (int i = 0; i < 600; ++i) words += "a ";
  flood += words + "\r\n";
  flood += std::string("PRIVMSG\0#x\0:\0\0text", 19) + "\r\n";
  flood += ":a!b@c 999999999999 " + std::string(700, '%') + "\r\n";
  ScriptedSend(server, flood);
  std::string many;
  for (int i = 0; i < 100000; ++i) many += ":n!u@h PRIVMSG #c :line " + std::to_string(i) + "\r\n";
  ScriptedSend(server, many);
  ScriptedSend(server, "PING :still-here\r\n");
  ASSERT_TRUE(Received("PONG :still-here\n", 60000));
  EXPECT_EQ(gConnected, 1);
}

TEST_F(IrcSession, RemoteLineBreaksNeverReachTheStream) {
  Connect();
  ASSERT_TRUE(Received("USER "));
  SendToServer("PRIVMSG #c :one\rQUIT\ntwo\r\n", 0);
  ASSERT_TRUE(Received("two\r\n"));
  EXPECT_NE(ScriptedReceived(server).find("PRIVMSG #c :one QUIT two\r\n"), std::string::npos);
}

TEST_F(IrcSession, QueuedLinesKeepTheirOrder) {
  Connect();
  ASSERT_TRUE(Received("USER "));
  gSendQueue = ListAdd(gSendQueue, "PRIVMSG #c :first\n", LIST_APPEND, 0);
  SendToServer("PRIVMSG #c :second\n", 0);
  SendToServer(nullptr, 0);
  ASSERT_TRUE(Received("second\n"));
  std::string bytes = ScriptedReceived(server);
  EXPECT_LT(bytes.find("first"), bytes.find("second"));
}

TEST_F(IrcSession, FloodHoldWaitsForThePongOwnLinesDoNot) {
  Connect();
  ASSERT_TRUE(Received("USER "));
  gFloodOn = 1;
  gFloodTrigger = 300;
  CountSentLine(300);  // a burst of own lines fills the byte count
  EXPECT_EQ(SendToServer("NOTICE joe :\x01VERSION Wyst\x01\n", 1), 0);
  ASSERT_TRUE(Received("PING :127.0.0.1\n"));
  EXPECT_EQ(gFloodHold, 1);
  EXPECT_EQ(SendToServer("PRIVMSG #c :own line\n", 0), 1);
  EXPECT_EQ(SendToServer("NOTICE ann :\x01PING 1\x01\n", 1), 0);
  ASSERT_TRUE(Received("own line\n"));
  EXPECT_EQ(ScriptedReceived(server).find("VERSION"), std::string::npos);

  ScriptedSend(server, ":127.0.0.1 PONG 127.0.0.1 :127.0.0.1\r\n");
  ASSERT_TRUE(Received("NOTICE ann :\x01PING 1\x01\n"));
  EXPECT_EQ(gFloodHold, 0);
  std::string bytes = ScriptedReceived(server);
  EXPECT_LT(bytes.find("own line"), bytes.find("VERSION"));
  EXPECT_LT(bytes.find("VERSION"), bytes.find("ann"));
  EXPECT_EQ(bytes.find("VERSION"), bytes.rfind("VERSION"));  // each held line goes once
  gFloodOn = 0;
}

TEST_F(IrcSession, DebugLogHoldsTheTrafficWithoutPasswords) {
  TempDir dir = MakeTempDir("irc-debug");
  std::string savedDir = gProgramDir;
  gProgramDir = dir.path + "/";
  gDebugOn = 1;
  std::strcpy(gServerPassword, "hunter2");
  Connect();
  ScriptedSend(server, "PING :x\r\n");
  ASSERT_TRUE(Received("PONG :x\n"));
  gDebugOn = 0;
  std::string log = ReadWholeFile(dir.path + "/debug.log");
  EXPECT_EQ(log.find("hunter2"), std::string::npos);
  EXPECT_NE(log.find("PASS ********\r\nNICK wyst\r\n"), std::string::npos);
  EXPECT_NE(log.find(":irc.test NOTICE AUTH :*** Hello\nPING :x\nPONG :x\n"), std::string::npos);
  EXPECT_NE(ScriptedReceived(server).find("PASS hunter2\r\n"), std::string::npos);
  gProgramDir = savedDir;
  RemoveTempDir(dir);
}

// Sends that take only a few bytes of a line at a time, cut anywhere (before the IDENTIFY word, inside
// the password): debug.log holds each line once, whole and masked, and no piece of a password.
TEST_F(IrcSession, PartlySentLinesAreLoggedWholeAndMasked) {
  TempDir dir = MakeTempDir("irc-debug-partial");
  std::string savedDir = gProgramDir;
  gProgramDir = dir.path + "/";
  Connect();
  ASSERT_TRUE(Received("USER "));
  std::string password;  // no run of it stands elsewhere in the lines
  for (int i = 0; i < 12; ++i) password += "k" + std::to_string(1000 + i * 7) + "Qz";
  const std::string forms[] = {"PRIVMSG NickServ :IDENTIFY ", "PRIVMSG NickServ :ID ", "NICKSERV IDENTIFY ",
                               "PRIVMSG nickserv :id joe "};
  std::string expectedLog, expectedBytes;
  gDebugOn = 1;
  for (int piece : {1, 5, 7, 13}) {
    SetSendPieceLimit(piece);
    for (const std::string& form : forms) {
      std::string line = form + password + "\r\n";
      SendToServer(line.c_str(), 0);
      expectedBytes += line;
      expectedLog += (form.find("joe") != std::string::npos ? form.substr(0, form.size() - 4) : form) + "********\r\n";
    }
    for (int calls = 0; gSendQueue != nullptr && calls < 100000; ++calls) SendToServer(nullptr, 0);
  }
  SetSendPieceLimit(0);
  gDebugOn = 0;
  ASSERT_TRUE(Received(expectedBytes)) << "the lines did not arrive whole and in order";
  std::string log = ReadWholeFile(dir.path + "/debug.log");
  EXPECT_EQ(log, expectedLog);
  for (std::size_t at = 0; at + 4 <= password.size(); ++at)
    ASSERT_EQ(log.find(password.substr(at, 4)), std::string::npos) << "a piece of the password was logged";
  gProgramDir = savedDir;
  RemoveTempDir(dir);
}

// A server that accepts and never reads: the socket's buffers fill, the queue takes the rest up to its
// bound, and then the session ends instead of the queue growing without end.
TEST_F(IrcSession, ServerThatNeverReadsEndsTheSessionAtTheQueueBound) {
  SOCKET deaf = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_NE(deaf, INVALID_SOCKET);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(deaf, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(deaf, 1), 0);  // never accepted: nothing reads what arrives
  int length = sizeof address;
  ASSERT_EQ(getsockname(deaf, reinterpret_cast<sockaddr*>(&address), &length), 0);
  gServerPort = ntohs(address.sin_port);
  StartAttempt();
  std::string line = "PRIVMSG #c :" + std::string(400, 'q') + "\r\n";
  int calls = 0;
  while (gServerSocket != INVALID_SOCKET && calls < 100000) {
    SendToServer(line.c_str(), 0);
    ++calls;
  }
  EXPECT_EQ(gServerSocket, INVALID_SOCKET) << "the queue grew past " << calls << " lines";
  EXPECT_EQ(gSendQueue, nullptr);
  EXPECT_EQ(gConnecting, 0);
  closesocket(deaf);
}

}  // namespace

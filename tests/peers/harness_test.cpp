// The counterparts the peer tests start: the scripted server and ngircd, spoken to with plain sockets.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "support/netutil.h"
#include "support/ngircd.h"
#include "support/scripted_server.h"

namespace {

// Reads from fd until the text holds needle or timeoutMs passes; returns all that was read.
std::string ReadUntil(int fd, const std::string& needle, int timeoutMs) {
  // The needle is looked for in all the text so far, so it is found even when it arrives split
  // over two reads.
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (text.find(needle) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd waiting{fd, POLLIN, 0};
    // Waits at most 50 ms at a time so that the deadline is looked at again even when nothing
    // comes.
    if (poll(&waiting, 1, 50) != 1) continue;
    char buffer[2048];
    ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

// MSG_NOSIGNAL turns a write to a closed peer into an error instead of a signal that would end the
// test program. A failed assertion leaves only this function; the calling test goes on.
void SendText(int fd, const std::string& text) { ASSERT_EQ(send(fd, text.data(), text.size(), MSG_NOSIGNAL), static_cast<ssize_t>(text.size())); }

}  // namespace

TEST(ScriptedServer, RecordsBytesAndAnswersRegistration) {
  ScriptedServer server;
  ASSERT_TRUE(StartScriptedServer(server));
  ScriptedAutoRegister(server);
  int fd = ConnectLoopback(server.port, 2000);
  ASSERT_GE(fd, 0);
  SendText(fd, "NICK joe\r\nUSER joe x y :Joe\r\n");
  std::string reply = ReadUntil(fd, " 376 ", 3000);
  EXPECT_NE(reply.find(":irc.test 001 joe :Welcome"), std::string::npos) << reply;
  SendText(fd, "PING :abc\r\n");
  EXPECT_NE(ReadUntil(fd, "PONG", 3000).find("PONG irc.test :abc"), std::string::npos);
  // NICK, USER and PING make three lines. Waiting for them keeps the comparison of the whole
  // record from running too early.
  ASSERT_TRUE(WaitForScripted(server, 2000, [](ScriptedServer& s) { return s.lines.size() >= 3; }));
  EXPECT_EQ(ScriptedReceived(server), "NICK joe\r\nUSER joe x y :Joe\r\nPING :abc\r\n");
  close(fd);
  EXPECT_TRUE(WaitForScripted(server, 2000, [](ScriptedServer& s) { return s.peerClosed; }));
}

TEST(ScriptedServer, SendsInPiecesAndCloses) {
  ScriptedServer server;
  ASSERT_TRUE(StartScriptedServer(server));
  int fd = ConnectLoopback(server.port, 2000);
  ASSERT_GE(fd, 0);
  // A connection can succeed before the server has accepted it. Sending has to wait until the
  // server holds its side.
  ASSERT_TRUE(WaitForScripted(server, 2000, [](ScriptedServer& s) { return s.clientOpen; }));
  ScriptedSendInPieces(server, ":a PRIVMSG b :hello\r\n", {3, 10});
  EXPECT_EQ(ReadUntil(fd, "\n", 3000), ":a PRIVMSG b :hello\r\n");
  ScriptedCloseClient(server);
  char byte;
  pollfd waiting{fd, POLLIN, 0};
  // Polling first puts a limit on the wait, as recv alone would block if the close never came.
  // Reading 0 bytes then means an orderly end.
  ASSERT_EQ(poll(&waiting, 1, 3000), 1);
  EXPECT_EQ(recv(fd, &byte, 1, 0), 0);
  close(fd);
}

TEST(ScriptedServer, RefusesThenAcceptsOnTheSamePort) {
  ScriptedServer server;
  ASSERT_TRUE(StartScriptedServer(server, SB_REFUSE));
  EXPECT_LT(ConnectLoopback(server.port, 500), 0);
  SetScriptedBehaviour(server, SB_TALK);
  int fd = -1;
  // Up to 50 tries with 20 ms between them, since the change of behaviour may not have taken
  // effect when the first one is made.
  for (int i = 0; i < 50 && fd < 0; ++i) {
    fd = ConnectLoopback(server.port, 200);
    if (fd < 0) usleep(20000);
  }
  ASSERT_GE(fd, 0);
  close(fd);
  // Exactly one: the refused attempts must not be counted as connections.
  EXPECT_TRUE(WaitForScripted(server, 2000, [](ScriptedServer& s) { return s.connections == 1; }));
}

TEST(Ngircd, RegistersAClientAndSendsTheMotd) {
  NgircdServer server;
  std::string why;
  ASSERT_TRUE(StartNgircd(server, {}, &why)) << why;
  int fd = ConnectLoopback(server.port, 2000);
  ASSERT_GE(fd, 0);
  SendText(fd, "NICK harness\r\nUSER harness 0 * :Harness\r\n");
  // Waits for the end of the message of the day, so both the welcome and the text are in the
  // reply.
  std::string reply = ReadUntil(fd, " 376 ", 5000);
  EXPECT_NE(reply.find(" 001 harness "), std::string::npos) << reply;
  EXPECT_NE(reply.find("Welcome to the Wyst test network"), std::string::npos) << reply;
  close(fd);
}

// Listening on a free port: ports held by sessions and script sockets are stepped past, a one-port
// range that a session holds gives nothing, and the system's own choice stands in when asked for.
#include <gtest/gtest.h>

#include "commands/commands.h"
#include "dcc/dcc.h"
#include "platform/socket.h"

namespace {

// Holds a port with a listening socket of the layer; 0 when none could be had.
struct HeldPort {
  SOCKET socket = INVALID_SOCKET;
  std::uint16_t port = 0;
  HeldPort() {
    socket = ListenOnFreePort(40000, 40000, &port);  // any free port, the system's choice at worst
  }
  ~HeldPort() {
    if (socket != INVALID_SOCKET) closesocket(socket);
  }
};

SOCKET Listen(std::uint16_t first, std::uint16_t last, std::uint16_t* port) {
  SOCKET s = ListenOnFreePort(first, last, port);
  return s;
}

TEST(ScriptioListen, HeldPortsAreSteppedPast) {
  HeldPort probe;
  ASSERT_NE(probe.socket, INVALID_SOCKET);
  std::uint16_t base = probe.port;
  closesocket(probe.socket);
  probe.socket = INVALID_SOCKET;

  DccChatSession chat;
  chat.state = 1;
  chat.port = base;
  gDccChats = &chat;
  ScriptSocket script;
  script.port = base;
  gScriptSockets = &script;
  // Held by a live session: a one-port range has nothing, whatever the socket layer would allow.
  EXPECT_EQ(Listen(base, base, nullptr), INVALID_SOCKET);
  EXPECT_EQ(IsPortFree(base), 0);
  chat.state = 0;  // a finished session holds nothing, but a script socket holds its port in any state
  EXPECT_EQ(IsPortFree(base), 0);
  gScriptSockets = nullptr;
  EXPECT_EQ(IsPortFree(base), 1);
  gDccChats = nullptr;
}

TEST(ScriptioListen, AFailedRangeFallsBackToTheSystemsChoiceOnlyWhenAsked) {
  HeldPort taken;
  ASSERT_NE(taken.socket, INVALID_SOCKET);
  EXPECT_EQ(Listen(taken.port, taken.port, nullptr), INVALID_SOCKET);
  std::uint16_t port = 1;
  SOCKET s = Listen(taken.port, taken.port, &port);
  ASSERT_NE(s, INVALID_SOCKET);
  EXPECT_NE(port, taken.port);
  EXPECT_NE(port, 0);
  closesocket(s);
}

TEST(ScriptioListen, APortOfTheRangeIsListenedOn) {
  HeldPort probe;
  ASSERT_NE(probe.socket, INVALID_SOCKET);
  std::uint16_t base = probe.port;
  closesocket(probe.socket);
  probe.socket = INVALID_SOCKET;
  ScriptSocket script;
  script.port = base;
  gScriptSockets = &script;
  std::uint16_t port = 0;
  SOCKET s = Listen(base, static_cast<std::uint16_t>(base + 1), &port);
  gScriptSockets = nullptr;
  ASSERT_NE(s, INVALID_SOCKET);
  EXPECT_NE(port, base);  // wherever the draw started, the held port is passed over
  EXPECT_NE(port, 0);
  closesocket(s);
}

}  // namespace

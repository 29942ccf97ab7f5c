// Listening on a free port: a random start in the range, ports of live sessions and script sockets
// stepped past, a test bind, at most 30 failed tries, and the system's choice as the fallback.
#include <cstdlib>

#include "commands/commands.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/socket.h"

namespace {

constexpr int kListenTries = 30;
constexpr int kListenBacklog = 5;

struct PortWalk {
  std::uint16_t first;
  std::uint16_t last;
  std::uint16_t start;
  std::uint16_t candidate;
  bool exhausted = false;  // the candidate came back to the start port
};

void Advance(PortWalk& walk) {
  walk.candidate = walk.candidate >= walk.last ? walk.first : static_cast<std::uint16_t>(walk.candidate + 1);
  if (walk.candidate == walk.start) walk.exhausted = true;
}

// Steps the candidate past the ports of one list, walking it again from its head after each step.
template <typename Session, typename IsHeld>
void StepPast(PortWalk& walk, Session* head, IsHeld held) {
  for (Session* s = head; s != nullptr && !walk.exhausted;) {
    if (held(s) && s->port == walk.candidate) {
      Advance(walk);
      s = head;
    } else {
      s = s->next;
    }
  }
}

void StepPastHeldPorts(PortWalk& walk) {
  StepPast(walk, gDccChats, [](const DccChatSession* s) { return s->state != 0; });
  StepPast(walk, gDccSends, [](const DccSendSession* s) { return s->state != 0; });
  StepPast(walk, gDccGets, [](const DccGetSession* s) { return s->state != 0; });
  StepPast(walk, gScriptSockets, [](const ScriptSocket*) { return true; });
}

// Binds s to address and port and listens; true on success.
bool BindAndListen(SOCKET s, ULONG address, std::uint16_t port) {
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_port = htons(port);
  local.sin_addr.s_addr = address;
  if (bind(s, reinterpret_cast<const sockaddr*>(&local), sizeof local) == SOCKET_ERROR) return false;
  return listen(s, kListenBacklog) != SOCKET_ERROR;
}

SOCKET ListenOnSystemPort(std::uint16_t* chosenPort) {
  SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return INVALID_SOCKET;
  if (!BindAndListen(s, INADDR_ANY, 0)) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  sockaddr_in bound{};
  int length = sizeof bound;
  if (getsockname(s, reinterpret_cast<sockaddr*>(&bound), &length) == SOCKET_ERROR) {
    closesocket(s);
    return INVALID_SOCKET;
  }
  *chosenPort = ntohs(bound.sin_port);
  return s;
}

}  // namespace

int ListenOnFreePort(std::uint16_t first, std::uint16_t last, std::uint16_t* chosenPort) {
  if (chosenPort != nullptr) *chosenPort = 0;
  if (last < first) last = first;
  ULONG testAddress = gLocalAddress != 0 ? gLocalAddress : htonl(INADDR_LOOPBACK);
  PortWalk walk{first, last, first, first};
  if (first != last) walk.start = static_cast<std::uint16_t>(first + std::rand() % (last - first + 1));
  walk.candidate = walk.start;
  for (int failures = 0; failures < kListenTries && !walk.exhausted;) {
    StepPastHeldPorts(walk);
    if (walk.exhausted) break;
    SOCKET probe = socket(AF_INET, SOCK_STREAM, 0);
    if (probe == INVALID_SOCKET) break;
    if (BindAndListen(probe, testAddress, walk.candidate)) {
      closesocket(probe);
      SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
      if (s == INVALID_SOCKET) break;
      if (BindAndListen(s, INADDR_ANY, walk.candidate)) {
        if (chosenPort != nullptr) *chosenPort = walk.candidate;
        return s;
      }
      probe = s;
    }
    closesocket(probe);
    Advance(walk);
    ++failures;
  }
  if (chosenPort == nullptr) return INVALID_SOCKET;
  return ListenOnSystemPort(chosenPort);
}

int IsPortFree(int port) {
  if (port < 1 || port > 65535) return 0;  // no such port (0 would let the system choose one)
  auto one = static_cast<std::uint16_t>(port);
  SOCKET s = ListenOnFreePort(one, one, nullptr);
  if (s == INVALID_SOCKET) return 0;
  closesocket(s);
  return 1;
}

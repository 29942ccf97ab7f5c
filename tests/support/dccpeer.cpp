// A DCC peer for tests: the program's end of the pair, made with the program's socket layer.
#include "support/dccpeer.h"

#include "platform/socket.h"
#include "support/netutil.h"

// Makes a connected loopback pair: a temporary listener takes one connection from a plain
// descriptor, which becomes the peer's end, and the accepted socket becomes the program's end.
bool MakeDccPeerPair(DccPeerPair* pair) {
  SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
  if (listener == INVALID_SOCKET) return false;
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system pick a free one; getsockname below reads it back for the connect.
  local.sin_port = 0;
  int length = sizeof local;
  if (bind(listener, reinterpret_cast<const sockaddr*>(&local), sizeof local) == SOCKET_ERROR ||
      listen(listener, 1) == SOCKET_ERROR ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&local), &length) == SOCKET_ERROR) {
    closesocket(listener);
    return false;
  }
  pair->peerFd = ConnectLoopback(ntohs(local.sin_port), 5000);
  SOCKET accepted = INVALID_SOCKET;
  // Up to 500 tries with waits of 10 ms give the accept about five seconds; a failed connect skips
  // the loop.
  for (int tries = 0; pair->peerFd != -1 && accepted == INVALID_SOCKET && tries < 500; ++tries) {
    accepted = accept(listener, nullptr, nullptr);
    if (accepted == INVALID_SOCKET) PeerRead(-1, 10);  // a short wait
  }
  closesocket(listener);
  pair->sessionSocket = accepted;
  return accepted != INVALID_SOCKET;
}

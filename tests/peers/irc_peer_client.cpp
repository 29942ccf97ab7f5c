// A second IRC client of the test's own, on a plain socket: it sends lines and gathers what the server
// sends it, answering PING, without blocking the program's loop.
#include "irc_peer_client.h"

#include <sys/socket.h>
#include <unistd.h>

#include "support/netutil.h"

PeerClient::~PeerClient() {
  if (fd >= 0) close(fd);
}

bool ConnectPeer(PeerClient& peer, int port, const std::string& nick) {
  peer.fd = ConnectLoopback(port, 5000);
  if (peer.fd < 0) return false;
  PeerSend(peer, "NICK " + nick);
  PeerSend(peer, "USER " + nick + " 0 * :Second Client");
  return true;
}

void PeerSend(PeerClient& peer, const std::string& line) {
  std::string bytes = line + "\r\n";
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(peer.fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<std::size_t>(n);
  }
}

void PeerPoll(PeerClient& peer) {
  char buffer[4096];
  for (;;) {
    ssize_t n = recv(peer.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n <= 0) break;
    peer.received.append(buffer, static_cast<std::size_t>(n));
    peer.partial.append(buffer, static_cast<std::size_t>(n));
  }
  std::size_t end;
  while ((end = peer.partial.find('\n')) != std::string::npos) {
    std::string line = peer.partial.substr(0, end);
    peer.partial.erase(0, end + 1);
    if (line.compare(0, 5, "PING ") == 0) PeerSend(peer, "PONG " + line.substr(5));
  }
}

bool PeerReceived(PeerClient& peer, const std::string& text) {
  PeerPoll(peer);
  return peer.received.find(text) != std::string::npos;
}

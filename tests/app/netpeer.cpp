// Loopback peers made with the system's own sockets, for tests of the socket layer (plain types only).
#include "netpeer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

sockaddr_in Loopback(std::uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = htons(port);
  sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return sa;
}

// True also when the other end has closed or failed, since poll reports those too; the accept or
// recv that follows then returns the result. A timeout or a poll error gives false.
bool WaitReadable(int fd, int timeoutMs) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, timeoutMs) > 0;
}

}  // namespace

// Binding to port 0 lets the system choose, so getsockname has to come after bind to learn the
// number. *port is written only on success.
int PeerListen(std::uint16_t* port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in sa = Loopback(0);
  socklen_t length = sizeof sa;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) < 0 || ::listen(fd, 8) < 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &length) < 0) {
    ::close(fd);
    return -1;
  }
  *port = ntohs(sa.sin_port);
  return fd;
}

int PeerAccept(int listener, int timeoutMs) {
  if (!WaitReadable(listener, timeoutMs)) return -1;
  return ::accept(listener, nullptr, nullptr);
}

// The system completes the connection from the listen backlog, so one thread can call this before
// PeerAccept.
int PeerConnect(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in sa = Loopback(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) < 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

std::uint16_t PeerUnusedPort() {
  std::uint16_t port = 0;
  int fd = PeerListen(&port);
  if (fd >= 0) ::close(fd);
  return port;
}

bool PeerSendAll(int fd, const std::string& data) {
  std::size_t sent = 0;
  while (sent < data.size()) {
    // One send may take only part of the data, hence the loop. MSG_NOSIGNAL makes a closed
    // connection an error here instead of a SIGPIPE that would end the test program.
    ssize_t n = ::send(fd, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

// The timeout applies to each wait, not to the whole call: with 1000 ms, pieces arriving every 900
// ms keep it reading until atMost is reached. A timeout, a close and an error all return what came
// so far.
std::string PeerReceive(int fd, std::size_t atMost, int timeoutMs) {
  std::string got;
  char buffer[4096];
  while (got.size() < atMost && WaitReadable(fd, timeoutMs)) {
    std::size_t want = atMost - got.size() < sizeof buffer ? atMost - got.size() : sizeof buffer;
    ssize_t n = ::recv(fd, buffer, want, 0);
    if (n <= 0) break;
    got.append(buffer, static_cast<std::size_t>(n));
  }
  return got;
}

void PeerSetReceiveBuffer(int fd, int bytes) { ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes); }

void PeerClose(int fd) {
  if (fd >= 0) ::close(fd);
}

void PeerReset(int fd) {
  ::linger value{1, 0};
  ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &value, sizeof value);
  ::close(fd);
}

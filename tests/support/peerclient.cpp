// Plain peers of 127.0.0.1 for tests of the program's own servers and clients: send, read what has come,
// listen and accept, without blocking the program's loop.
#include "support/peerclient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

// Gives tests raw IPv4 TCP ends named by bare descriptors, which the caller owns and hands to
// PeerClose. A listener from PeerListen feeds PeerAccept, whose result goes to PeerSend and
// PeerRead. Nothing is kept between calls, so an unfinished message waits in the caller's string.
bool PeerSend(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<size_t>(n);
  }
  return true;
}

bool PeerRead(int fd, std::string& into) {
  char buffer[4096];
  for (;;) {
    ssize_t n = recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n > 0) {
      into.append(buffer, static_cast<size_t>(n));
      continue;
    }
    if (n == 0) return false;
    // An empty queue or an interrupted call leaves the connection up; another error, such as a
    // reset, counts as closed.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  }
}

void PeerClose(int fd) {
  if (fd >= 0) close(fd);
}

int PeerListen(int* port, bool anyAddress) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(*port));
  address.sin_addr.s_addr = htonl(anyAddress ? INADDR_ANY : INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // getsockname overwrites the address with the bound one, which turns a requested port 0 into the
  // real number.
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    close(fd);
    return -1;
  }
  *port = ntohs(address.sin_port);
  return fd;
}

int PeerAccept(int listener) {
  int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK);
  if (fd < 0) return -1;
  int flags = fcntl(fd, F_GETFL);
  // Back to blocking mode, since PeerSend takes a full send buffer on a non-blocking socket for a
  // failure.
  fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

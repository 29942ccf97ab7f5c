// Plain loopback sockets for the finger tests, polled without blocking.
#include "finger_peer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

// Opens and polls loopback TCP sockets so that a test can play the peer on the thread that runs
// the program. The port is left 0 for bind, so the system picks a free one and getsockname reads
// it back. Callers repeat AcceptNow and ReadNow from a polling loop.
int ListenLoopbackNow(int* port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 5) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    return -1;
  }
  ::fcntl(fd, F_SETFL, O_NONBLOCK);
  *port = ntohs(address.sin_port);
  return fd;
}

int AcceptNow(int listener) {
  const int fd = ::accept(listener, nullptr, nullptr);
  if (fd >= 0) ::fcntl(fd, F_SETFL, O_NONBLOCK);
  return fd;
}

bool ReadNow(int fd, std::string* into) {
  char buffer[4096];
  for (;;) {
    const ssize_t count = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (count > 0) {
      into->append(buffer, static_cast<std::size_t>(count));
      continue;
    }
    if (count == 0) return true;
    // No data yet, or an interrupted call, means "ask again"; another error, such as a reset,
    // counts as closed so that the polling loop ends.
    return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
  }
}

void CloseFd(int fd) {
  if (fd >= 0) ::close(fd);
}

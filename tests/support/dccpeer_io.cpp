// A DCC peer for tests: the peer's end of the pair, plain system descriptors.
#include "support/dccpeer.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Blocking reads and writes on the test's end of a DCC pair, with poll bounding how long a read
// waits.
void ClosePeer(DccPeerPair* pair) {
  if (pair->peerFd != -1) close(pair->peerFd);
  pair->peerFd = -1;
}

bool PeerWrite(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    // A write may take part of the text, so the loop goes on from done.
    ssize_t n = write(fd, text.data() + done, text.size() - done);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::string PeerRead(int fd, int timeoutMs) {
  // With no descriptor the full timeout still passes, so callers keep their pace.
  if (fd < 0) {
    poll(nullptr, 0, timeoutMs);
    return "";
  }
  pollfd watch{fd, POLLIN, 0};
  if (poll(&watch, 1, timeoutMs) <= 0) return "";
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "";
}

bool PeerLimitReceiveBuffer(int fd, int bytes) {
  return setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) == 0;
}

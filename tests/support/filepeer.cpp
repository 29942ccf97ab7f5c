// A DCC file-transfer peer for tests: plain non-blocking system sockets on 127.0.0.1.
#include "support/filepeer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

// Plays the remote side of a DCC file transfer in small steps that return at once, so a test can
// alternate them with the program's loop. A peer gets its connection in fd either by listening and
// accepting or by connecting out; reads then gather in received or lastAck, and writes advance
// sentCount through toSend. FilePeerWriteAll is the one step that may wait.
void MakeNonBlocking(int fd) { fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK); }

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

FilePeer::~FilePeer() {
  FilePeerClose(*this);
  // FilePeerClose leaves the listener open, so it is closed here.
  if (listener != -1) close(listener);
}

int FilePeerListen(FilePeer& peer) {
  peer.listener = socket(AF_INET, SOCK_STREAM, 0);
  if (peer.listener < 0) return 0;
  sockaddr_in address = Loopback(0);
  socklen_t length = sizeof address;
  // Binding to port 0 lets the system pick a port; getsockname then overwrites address with the
  // one picked.
  if (bind(peer.listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(peer.listener, 1) != 0 ||
      getsockname(peer.listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return 0;
  MakeNonBlocking(peer.listener);
  return ntohs(address.sin_port);
}

bool FilePeerAccept(FilePeer& peer) {
  if (peer.fd != -1) return true;
  int fd = accept(peer.listener, nullptr, nullptr);
  if (fd < 0) return false;
  // On Linux an accepted socket does not inherit the listener's non-blocking flag.
  MakeNonBlocking(fd);
  peer.fd = fd;
  return true;
}

bool FilePeerConnect(FilePeer& peer, int port) {
  peer.fd = socket(AF_INET, SOCK_STREAM, 0);
  if (peer.fd < 0) return false;
  MakeNonBlocking(peer.fd);
  sockaddr_in address = Loopback(port);
  int result = connect(peer.fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // EINPROGRESS counts as success: the handshake finishes while the program's loop runs.
  return result == 0 || errno == EINPROGRESS;
}

bool FilePeerRead(FilePeer& peer) {
  if (peer.fd == -1) return false;
  char buffer[65536];
  bool any = false;
  for (;;) {
    ssize_t n = read(peer.fd, buffer, sizeof buffer);
    if (n > 0) {
      peer.received.append(buffer, static_cast<size_t>(n));
      any = true;
      continue;
    }
    // Zero means end of stream; a negative result, such as an empty socket, just ends this round.
    // Bytes read before the end still make the result true.
    if (n == 0) peer.closedByProgram = true;
    return any;
  }
}

void FilePeerReadAcks(FilePeer& peer) {
  std::size_t before = peer.received.size();
  FilePeerRead(peer);
  // The new bytes move from the tail of received to ackBytes, so file data gathered earlier stays
  // as it was. If 6 bytes arrive, 4 become lastAck and 2 wait for the next call.
  peer.ackBytes += peer.received.substr(before);
  peer.received.resize(before);
  while (peer.ackBytes.size() >= 4) {
    // Unsigned bytes keep values from 0x80 up from being sign-extended in the shifts.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(peer.ackBytes.data());
    peer.lastAck = (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
    peer.ackBytes.erase(0, 4);
  }
}

void FilePeerWrite(FilePeer& peer) {
  while (peer.fd != -1 && peer.sentCount < peer.toSend.size()) {
    ssize_t n = write(peer.fd, peer.toSend.data() + peer.sentCount, peer.toSend.size() - peer.sentCount);
    if (n <= 0) return;
    peer.sentCount += static_cast<size_t>(n);
  }
}

bool FilePeerWriteAll(FilePeer& peer, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = write(peer.fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<size_t>(n);
      continue;
    }
    // A full socket falls through to the poll, which gives up after a second without room.
    if (n < 0 && errno != EAGAIN) return false;
    pollfd watch{peer.fd, POLLOUT, 0};
    if (poll(&watch, 1, 1000) <= 0) return false;
  }
  return true;
}

std::string AckBytes(std::uint32_t count) {
  std::string bytes(4, '\0');
  // The highest byte goes first: 1000 is 0x000003E8 and gives 00 00 03 E8.
  for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>((count >> (24 - 8 * i)) & 0xff);
  return bytes;
}

void FilePeerClose(FilePeer& peer) {
  if (peer.fd != -1) close(peer.fd);
  peer.fd = -1;
}

std::string PatternBytes(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  unsigned state = seed * 2654435761u + 1;
  for (std::size_t i = 0; i < size; ++i) {
    // Unsigned arithmetic wraps, so a seed gives the same bytes on each run. Seed 0 starts at
    // state 1; the first step gives 0x41C67EA6, whose bits 16 to 23 make the byte 0xC6.
    state = state * 1103515245u + 12345u;
    bytes[i] = static_cast<char>(state >> 16);
  }
  return bytes;
}

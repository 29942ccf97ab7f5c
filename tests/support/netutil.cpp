// Small socket helpers for tests: free ports and plain blocking clients on 127.0.0.1.
#include "support/netutil.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

// Finds ports, connects clients and checks listeners on the loopback address, and can make a piece
// of code run out of descriptors. PortAnswers goes through ConnectLoopback and so makes a real
// connection, while ThisProcessListensOn looks at the process's own descriptors and disturbs no
// listener.
static sockaddr_in LoopbackAddress(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// The port is released before returning, so another process may take it before the caller binds
// it.
int FindFreePort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return 0;
  sockaddr_in address = LoopbackAddress(0);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
    port = ntohs(address.sin_port);
  }
  close(fd);
  return port;
}

int ConnectLoopback(int port, int timeoutMs) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  int flags = fcntl(fd, F_GETFL);
  // Non-blocking during the connect, so that poll can enforce timeoutMs; the saved flags are put
  // back on success.
  fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  sockaddr_in address = LoopbackAddress(port);
  int result = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  if (result != 0 && errno == EINPROGRESS) {
    pollfd waiting{fd, POLLOUT, 0};
    int error = 0;
    socklen_t length = sizeof error;
    // A refused connection also makes the socket writable, so SO_ERROR decides. On a timeout
    // result stays nonzero and the socket is closed.
    if (poll(&waiting, 1, timeoutMs) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0) {
      result = 0;
    }
  }
  if (result != 0) {
    close(fd);
    return -1;
  }
  fcntl(fd, F_SETFL, flags);
  return fd;
}

bool PortAnswers(int port) {
  int fd = ConnectLoopback(port, 200);
  if (fd < 0) return false;
  close(fd);
  return true;
}

bool ThisProcessListensOn(int port) {
  std::error_code error;
  // With the error argument an unreadable folder gives an empty walk, and so false, instead of an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
    const int fd = std::atoi(entry.path().filename().c_str());
    int listening = 0;
    socklen_t size = sizeof listening;
    // Descriptors that are not sockets fail here and are skipped, as are connected sockets.
    if (getsockopt(fd, SOL_SOCKET, SO_ACCEPTCONN, &listening, &size) != 0 || !listening) continue;
    sockaddr_in address{};
    socklen_t length = sizeof address;
    // The address itself is not compared, so a listener on all interfaces counts too.
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 && address.sin_family == AF_INET &&
        ntohs(address.sin_port) == port)
      return true;
  }
  return false;
}

void WithoutFreeDescriptors(const std::function<void()>& start) {
  rlimit saved{};
  getrlimit(RLIMIT_NOFILE, &saved);
  int lowest = open("/dev/null", O_RDONLY | O_CLOEXEC);  // a new descriptor takes the lowest free number
  if (lowest >= 0) close(lowest);
  rlimit tight = saved;
  // The limit is one above the highest number a new descriptor may get. With 0 to 6 in use, lowest
  // is 7 and a limit of 7 refuses the next one; those already open keep working. If the probe
  // failed, none was free and the limit stays.
  tight.rlim_cur = lowest >= 0 ? static_cast<rlim_t>(lowest) : saved.rlim_cur;
  setrlimit(RLIMIT_NOFILE, &tight);
  start();
  // The hard limit was left alone, so the soft one can be raised again without privileges.
  setrlimit(RLIMIT_NOFILE, &saved);
}

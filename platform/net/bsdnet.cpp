// The system's own socket and name calls in plain types, for the socket and look-up layer's use only.
#include "platform/bsdnet.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

// The address and port must already be in network byte order: they are stored as given, and
// ReadAddress hands them back in the same form.
sockaddr_in MakeAddress(std::uint32_t address, std::uint16_t port) {
  sockaddr_in sa{};
  sa.sin_family = AF_INET;
  sa.sin_port = port;
  sa.sin_addr.s_addr = address;
  return sa;
}

// Either result pointer may be null when the caller does not want that part. Any family but IPv4
// fails with errno set, so callers can treat it just like a failed system call.
int ReadAddress(const sockaddr_storage& ss, std::uint32_t* address, std::uint16_t* port) {
  if (ss.ss_family != AF_INET) {
    errno = EAFNOSUPPORT;
    return -1;
  }
  const auto* sa = reinterpret_cast<const sockaddr_in*>(&ss);
  if (address != nullptr) *address = sa->sin_addr.s_addr;
  if (port != nullptr) *port = sa->sin_port;
  return 0;
}

struct OptionRow {
  BsdOption option;
  int level;
  int name;
};

// An option with no row here makes BsdSetOption and BsdGetOption fail with ENOPROTOOPT before the
// system is asked.
constexpr OptionRow kOptions[] = {
    {BSD_REUSEADDR, SOL_SOCKET, SO_REUSEADDR}, {BSD_KEEPALIVE, SOL_SOCKET, SO_KEEPALIVE},
    {BSD_SNDBUF, SOL_SOCKET, SO_SNDBUF},       {BSD_RCVBUF, SOL_SOCKET, SO_RCVBUF},
    {BSD_NODELAY, IPPROTO_TCP, TCP_NODELAY},   {BSD_ERROR, SOL_SOCKET, SO_ERROR},
    {BSD_TYPE, SOL_SOCKET, SO_TYPE},
};

const OptionRow* FindOption(BsdOption option) {
  for (const OptionRow& row : kOptions)
    if (row.option == option) return &row;
  return nullptr;
}

// Turns a resolver code into the Winsock host error that the look-up notice carries: 11001 not
// found, 11002 try again, 11004 no data, and 11003 for everything else. Two codes are guarded
// because some system headers do not define them.
int LookupError(int code) {
  switch (code) {
    case EAI_NONAME: return 11001;
    case EAI_AGAIN: return 11002;
#ifdef EAI_NODATA
    case EAI_NODATA: return 11004;
#endif
#ifdef EAI_ADDRFAMILY
    case EAI_ADDRFAMILY: return 11004;
#endif
    default: return 11003;
  }
}

}  // namespace

// Non-blocking from birth, so a connect reports EINPROGRESS and an idle recv EAGAIN instead of
// stopping the calling thread.
int BsdOpenTcp() { return ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

int BsdClose(int fd) { return ::close(fd); }

int BsdBind(int fd, std::uint32_t address, std::uint16_t port) {
  sockaddr_in sa = MakeAddress(address, port);
  return ::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
}

int BsdListen(int fd, int backlog) { return ::listen(fd, backlog); }

// The new descriptor does not inherit the listener's non-blocking mode on Linux, so accept4 asks
// for it again. A peer address that is not IPv4 leaves the results at 0 and does not fail the
// call, since the connection has already been taken.
int BsdAccept(int fd, std::uint32_t* address, std::uint16_t* port) {
  sockaddr_storage ss{};
  socklen_t length = sizeof ss;
  int client = ::accept4(fd, reinterpret_cast<sockaddr*>(&ss), &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (client < 0) return -1;
  if (address != nullptr) *address = 0;
  if (port != nullptr) *port = 0;
  if (ss.ss_family == AF_INET) ReadAddress(ss, address, port);
  return client;
}

int BsdConnect(int fd, std::uint32_t address, std::uint16_t port) {
  sockaddr_in sa = MakeAddress(address, port);
  return ::connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
}

// Returns 1 with the outcome in *error (0 means connected) once the attempt has ended. Returns 0,
// leaving *error alone, while it still runs. The zero timeout makes poll a check and not a wait.
int BsdConnectEnded(int fd, int* error) {
  pollfd p{fd, POLLOUT, 0};
  if (::poll(&p, 1, 0) <= 0) return 0;
  int value = 0;
  socklen_t length = sizeof value;
  // Reading SO_ERROR also clears it, so the outcome can be collected only once.
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &value, &length) < 0) value = errno;
  *error = value;
  return 1;
}

// Returns the bytes read, 0 at the end of the stream, or -1 with errno set. A call broken off by a
// signal is repeated, so callers do not see EINTR.
long BsdRecv(int fd, void* buffer, std::size_t length, bool peek, bool outOfBand) {
  int flags = (peek ? MSG_PEEK : 0) | (outOfBand ? MSG_OOB : 0);
  ssize_t n;
  do n = ::recv(fd, buffer, length, flags);
  while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

long BsdSend(int fd, const void* buffer, std::size_t length, bool outOfBand) {
  // Without MSG_NOSIGNAL, sending on a broken connection would raise SIGPIPE, which ends the
  // process by default. With it the call fails with EPIPE, an ordinary error.
  int flags = MSG_NOSIGNAL | (outOfBand ? MSG_OOB : 0);
  ssize_t n;
  do n = ::send(fd, buffer, length, flags);
  while (n < 0 && errno == EINTR);
  return static_cast<long>(n);
}

int BsdShutdown(int fd, bool reading, bool writing) {
  int how = reading && writing ? SHUT_RDWR : reading ? SHUT_RD : SHUT_WR;
  return ::shutdown(fd, how);
}

int BsdLocalAddress(int fd, std::uint32_t* address, std::uint16_t* port) {
  sockaddr_storage ss{};
  socklen_t length = sizeof ss;
  if (::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &length) < 0) return -1;
  return ReadAddress(ss, address, port);
}

int BsdPeerAddress(int fd, std::uint32_t* address, std::uint16_t* port) {
  sockaddr_storage ss{};
  socklen_t length = sizeof ss;
  if (::getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &length) < 0) return -1;
  return ReadAddress(ss, address, port);
}

int BsdSetOption(int fd, BsdOption option, int value) {
  const OptionRow* row = FindOption(option);
  if (row == nullptr) {
    errno = ENOPROTOOPT;
    return -1;
  }
  return ::setsockopt(fd, row->level, row->name, &value, sizeof value);
}

int BsdGetOption(int fd, BsdOption option, int* value) {
  const OptionRow* row = FindOption(option);
  if (row == nullptr) {
    errno = ENOPROTOOPT;
    return -1;
  }
  socklen_t length = sizeof *value;
  return ::getsockopt(fd, row->level, row->name, value, &length);
}

int BsdSetLinger(int fd, bool on, int seconds) {
  ::linger value{on ? 1 : 0, seconds};
  return ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &value, sizeof value);
}

int BsdGetLinger(int fd, bool* on, int* seconds) {
  ::linger value{};
  socklen_t length = sizeof value;
  if (::getsockopt(fd, SOL_SOCKET, SO_LINGER, &value, &length) < 0) return -1;
  *on = value.l_onoff != 0;
  *seconds = value.l_linger;
  return 0;
}

// A result of 0 does not tell an idle connection from an ended one; OnReadable peeks at one byte
// to find out.
int BsdPendingBytes(int fd) {
  int count = 0;
  if (::ioctl(fd, FIONREAD, &count) < 0) return -1;
  return count;
}

int BsdHostName(char* name, std::size_t length) { return ::gethostname(name, length); }

// Blocks until the resolver answers, so RunLookup calls it on a worker thread.
BsdHostAnswer BsdResolveName(const std::string& name) {
  BsdHostAnswer answer;
  addrinfo hints{};
  hints.ai_family = AF_INET;
  // Without a socket type the resolver would list each address once for every type it supports.
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_CANONNAME;
  addrinfo* list = nullptr;
  int code = ::getaddrinfo(name.c_str(), nullptr, &hints, &list);
  if (code != 0) {
    answer.error = LookupError(code);
    return answer;
  }
  for (addrinfo* ai = list; ai != nullptr; ai = ai->ai_next) {
    if (ai->ai_family != AF_INET || ai->ai_addr == nullptr) continue;
    if (answer.name.empty() && ai->ai_canonname != nullptr) answer.name = ai->ai_canonname;
    std::uint32_t address = reinterpret_cast<const sockaddr_in*>(ai->ai_addr)->sin_addr.s_addr;
    if (std::find(answer.addresses.begin(), answer.addresses.end(), address) == answer.addresses.end())
      answer.addresses.push_back(address);
  }
  ::freeaddrinfo(list);
  // A successful answer that held no usable address is reported as "no data", so error 0
  // guarantees at least one address.
  if (answer.addresses.empty()) answer.error = 11004;
  if (answer.name.empty()) answer.name = name;
  // If "box" resolves to the official name "box.lan", the entry gets name "box.lan" and alias
  // "box". When both are equal there is no alias.
  if (answer.name != name) answer.aliases.push_back(name);
  return answer;
}

BsdHostAnswer BsdResolveAddress(std::uint32_t address) {
  BsdHostAnswer answer;
  sockaddr_in sa = MakeAddress(address, 0);
  char host[NI_MAXHOST];
  // NI_NAMEREQD makes an address without a name an error; otherwise host would receive the address
  // as digits.
  int code = ::getnameinfo(reinterpret_cast<sockaddr*>(&sa), sizeof sa, host, sizeof host, nullptr, 0,
                           NI_NAMEREQD);
  if (code != 0) {
    answer.error = LookupError(code);
    return answer;
  }
  answer.name = host;
  answer.addresses.push_back(address);
  return answer;
}

namespace {

struct WorkerStart {
  void (*work)(void*);
  void* argument;
};

// Takes ownership of start: it is copied and freed before the work begins, so the work may run for
// any length of time.
void* RunWorker(void* start) {
  WorkerStart job = *static_cast<WorkerStart*>(start);
  delete static_cast<WorkerStart*>(start);
  job.work(job.argument);
  return nullptr;
}

}  // namespace

// On success the argument belongs to work; on -1 work never runs and the caller still owns the
// argument, which is why StartLookup deletes its job then.
int BsdStartWorker(void (*work)(void*), void* argument) {
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return -1;
  // Nobody joins the thread, so it must be detached for the system to free its resources when it
  // ends.
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  auto* start = new WorkerStart{work, argument};
  pthread_t thread;
  int result = pthread_create(&thread, &attributes, RunWorker, start);
  pthread_attr_destroy(&attributes);
  if (result != 0) {
    delete start;
    return -1;
  }
  return 0;
}

int BsdWakeOpen() { return ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

void BsdWakeSignal(int fd) {
  std::uint64_t one = 1;
  ssize_t written = ::write(fd, &one, sizeof one);
  (void)written;  // a full counter is still readable, which is all the reader needs
}

// One read takes the whole counter back to 0, so a single drain answers several signals. On a zero
// counter the non-blocking read returns at once.
void BsdWakeDrain(int fd) {
  std::uint64_t count;
  ssize_t n = ::read(fd, &count, sizeof count);
  (void)n;
}

// Windows Sockets 1.1 calls over the system's non-blocking TCP sockets: handles, calls and error numbers.
#include "platform/socket.h"

#include "platform/bsdnet.h"
#include "platform/net/socketstate.h"
#include "platform/testing.h"

#include <bit>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

// Owns every open socket's record. A map keeps its elements in place, so a record pointer stays
// valid while other sockets come and go, until closesocket erases that very entry.
std::map<SOCKET, SocketRecord> gSocketTable;
// Successful calls do not reset it, so it means something only right after a call that reported
// failure.
int gWsaLastError = 0;

namespace {

int gWinsockStarts = 0;  // WSAStartup calls not yet matched by WSACleanup
// The next handle to try, kept within kFirstSocket and kLastSocket by NewHandle.
SOCKET gNextSocket = 100;

constexpr SOCKET kFirstSocket = 100;
constexpr SOCKET kLastSocket = 0x3fffffff;

struct ErrnoRow {
  int error;
  int winsock;
};

// Connect's EINPROGRESS is handled by connect itself (it reports would-block).
constexpr ErrnoRow kErrnoTable[] = {
    {EINTR, WSAEINTR},
    {EBADF, WSAENOTSOCK},
    {EACCES, WSAEACCES},
    {EPERM, WSAEACCES},
    {EFAULT, WSAEFAULT},
    {EINVAL, WSAEINVAL},
    {EMFILE, WSAEMFILE},
    {ENFILE, WSAEMFILE},
    {EAGAIN, WSAEWOULDBLOCK},
    {EINPROGRESS, WSAEINPROGRESS},
    {EALREADY, WSAEALREADY},
    {ENOTSOCK, WSAENOTSOCK},
    {EDESTADDRREQ, WSAEDESTADDRREQ},
    {EMSGSIZE, WSAEMSGSIZE},
    {EPROTOTYPE, WSAEPROTOTYPE},
    {ENOPROTOOPT, WSAENOPROTOOPT},
    {EPROTONOSUPPORT, WSAEPROTONOSUPPORT},
    {ESOCKTNOSUPPORT, WSAESOCKTNOSUPPORT},
    {EOPNOTSUPP, WSAEOPNOTSUPP},
    {EPFNOSUPPORT, WSAEPFNOSUPPORT},
    {EAFNOSUPPORT, WSAEAFNOSUPPORT},
    {EADDRINUSE, WSAEADDRINUSE},
    {EADDRNOTAVAIL, WSAEADDRNOTAVAIL},
    {ENETDOWN, WSAENETDOWN},
    {ENETUNREACH, WSAENETUNREACH},
    {ENETRESET, WSAENETRESET},
    {ECONNABORTED, WSAECONNABORTED},
    {ECONNRESET, WSAECONNRESET},
    {EPIPE, WSAECONNRESET},
    {ENOBUFS, WSAENOBUFS},
    {ENOMEM, WSAENOBUFS},
    {EISCONN, WSAEISCONN},
    {ENOTCONN, WSAENOTCONN},
    {ESHUTDOWN, WSAESHUTDOWN},
    {ETOOMANYREFS, WSAETOOMANYREFS},
    {ETIMEDOUT, WSAETIMEDOUT},
    {ECONNREFUSED, WSAECONNREFUSED},
    {ELOOP, WSAELOOP},
    {ENAMETOOLONG, WSAENAMETOOLONG},
    {EHOSTDOWN, WSAEHOSTDOWN},
    {EHOSTUNREACH, WSAEHOSTUNREACH},
    {ENOTEMPTY, WSAENOTEMPTY},
    {EUSERS, WSAEUSERS},
    {EDQUOT, WSAEDQUOT},
    {ESTALE, WSAESTALE},
    {EREMOTE, WSAEREMOTE},
};

// Connect failures that the network reports; they come as FD_CONNECT when that notice is asked for.
constexpr int kNetworkConnectErrors[] = {ECONNREFUSED, ETIMEDOUT, ENETUNREACH, EHOSTUNREACH, ECONNRESET};

struct OptionRow {
  int level;
  int name;
  BsdOption option;
};

// SO_ERROR and SO_TYPE are here for getsockopt; setsockopt refuses them. SO_LINGER has no row
// because its value is a structure, which both calls handle before they search this table.
constexpr OptionRow kOptionTable[] = {
    {SOL_SOCKET, SO_REUSEADDR, BSD_REUSEADDR}, {SOL_SOCKET, SO_KEEPALIVE, BSD_KEEPALIVE},
    {SOL_SOCKET, SO_SNDBUF, BSD_SNDBUF},       {SOL_SOCKET, SO_RCVBUF, BSD_RCVBUF},
    {SOL_SOCKET, SO_ERROR, BSD_ERROR},         {SOL_SOCKET, SO_TYPE, BSD_TYPE},
    {IPPROTO_TCP, TCP_NODELAY, BSD_NODELAY},
};

int Fail(int error) {
  gWsaLastError = error;
  return SOCKET_ERROR;
}

// Must run before anything else can change errno. Callers with work to do in between save errno
// first and use Fail.
int FailErrno() { return Fail(WinsockErrorFromErrno(errno)); }

// A null result means the error is already set, so callers just return their failure value.
SocketRecord* Lookup(SOCKET s) {
  SocketRecord* record = FindSocketRecord(s);
  if (record == nullptr) gWsaLastError = WSAENOTSOCK;
  return record;
}

// Goes on from the last handle given out and wraps at the end, skipping handles in use. A closed
// handle therefore does not return at once, and a notice still queued for it is not mistaken for a
// new socket's.
SOCKET NewHandle() {
  for (;;) {
    SOCKET s = gNextSocket;
    gNextSocket = s >= kLastSocket ? kFirstSocket : s + 1;
    if (gSocketTable.find(s) == gSocketTable.end()) return s;
  }
}

// The record takes over the descriptor, which closesocket later closes.
SocketRecord* AddRecord(int fd) {
  SOCKET s = NewHandle();
  SocketRecord& record = gSocketTable[s];
  record.handle = s;
  record.fd = fd;
  return &record;
}

// Reads an IPv4 address argument; 0 on success, else the Winsock error.
int ReadAddressArgument(const sockaddr* address, int length, ULONG* host, u_short* port) {
  if (address == nullptr || length < static_cast<int>(sizeof(sockaddr_in))) return WSAEFAULT;
  sockaddr_in in;
  // Copied out because the caller's pointer need not be aligned for a sockaddr_in. Host and port
  // stay in network order from here down to the system call.
  std::memcpy(&in, address, sizeof in);
  if (in.sin_family != AF_INET) return WSAEAFNOSUPPORT;
  *host = in.sin_addr.s_addr;
  *port = in.sin_port;
  return 0;
}

// Fills an address result; 0 on success, else the Winsock error.
int WriteAddressResult(sockaddr* address, int* length, ULONG host, u_short port) {
  // *length is the room on entry and becomes the size written on success. On failure nothing is
  // written.
  if (address == nullptr || length == nullptr || *length < static_cast<int>(sizeof(sockaddr_in)))
    return WSAEFAULT;
  sockaddr_in in{};
  in.sin_family = AF_INET;
  in.sin_port = port;
  in.sin_addr.s_addr = host;
  std::memcpy(address, &in, sizeof in);
  *length = sizeof in;
  return 0;
}

const OptionRow* FindOption(int level, int name) {
  for (const OptionRow& row : kOptionTable)
    if (row.level == level && row.name == name) return &row;
  return nullptr;
}

bool IsNetworkConnectError(int error) {
  for (int e : kNetworkConnectErrors)
    if (e == error) return true;
  return false;
}

// One part of an address text: decimal, octal with a leading 0, or hexadecimal with 0x.
const char* ReadAddressPart(const char* p, unsigned long* value) {
  int base = 10;
  // The prefix picks the base: "10" is 10, "010" is 8 and "0x10" is 16. For a lone "0" the digit
  // is consumed here and the loop ends at once with value 0.
  if (*p == '0') {
    base = 8;
    ++p;
    if (*p == 'x' || *p == 'X') {
      base = 16;
      ++p;
      if (std::isxdigit(static_cast<unsigned char>(*p)) == 0) return nullptr;
    }
  } else if (std::isdigit(static_cast<unsigned char>(*p)) == 0) {
    return nullptr;
  }
  unsigned long v = 0;
  for (;; ++p) {
    int digit;
    unsigned char c = static_cast<unsigned char>(*p);
    if (std::isdigit(c) != 0) {
      digit = c - '0';
    } else if (base == 16 && std::isxdigit(c) != 0) {
      digit = std::tolower(c) - 'a' + 10;
    } else {
      break;
    }
    // Catches 8 and 9 in an octal part, so "08" is refused and not read as 0.
    if (digit >= base) return nullptr;
    v = v * base + digit;
    if (v > 0xffffffffu) return nullptr;
  }
  *value = v;
  return p;
}

// Swapping twice restores the value, so one function serves both directions. On a little-endian
// machine the port 0x1234 becomes 0x3412; on a big-endian one it is unchanged.
template <typename T>
T ToNetwork(T value) {
  if constexpr (std::endian::native == std::endian::big) return value;
  if constexpr (sizeof(T) == 2) return static_cast<T>(__builtin_bswap16(value));
  return static_cast<T>(__builtin_bswap32(value));
}

}  // namespace

// Unlike Lookup it leaves gWsaLastError alone, so a notifier that finds its socket gone does not
// disturb the error a caller may still want to read.
SocketRecord* FindSocketRecord(SOCKET s) {
  auto it = gSocketTable.find(s);
  return it == gSocketTable.end() ? nullptr : &it->second;
}

// Collects the end of a pending connect. Returns -1 when none is pending or it still runs, 0 when
// it succeeded, else its Winsock error. The writer notifier, connect, recv, send and getpeername
// all come through here, and whichever sees the end first updates the record and posts the
// notices.
int SettleConnect(SocketRecord* record) {
  if (!record->connecting) return -1;
  int error = 0;
  if (BsdConnectEnded(record->fd, &error) == 0) return -1;
  // Cleared at once, so later calls return -1 and the outcome is announced only once.
  record->connecting = false;
  int winsockError = WinsockErrorFromErrno(error);
  if (winsockError == 0) {
    record->connected = true;
    record->readArmed = true;
    record->writeArmed = true;
  }
  // FD_CONNECT comes first; a connected socket can send, which is its first FD_WRITE.
  PostSocketNotice(record, FD_CONNECT, winsockError);
  if (winsockError == 0) PostSocketNotice(record, FD_WRITE, 0);
  RefreshSocketWatch(record);
  return winsockError;
}

// Errors without a row become WSAEINVAL, while 0 stays 0, so a connect outcome can be passed
// through directly.
int WinsockErrorFromErrno(int error) {
  if (error == 0) return 0;
  for (const ErrnoRow& row : kErrnoTable)
    if (row.error == error) return row.winsock;
  return WSAEINVAL;
}

// Failures are returned directly and not through WSAGetLastError.
int WSAStartup(WORD versionRequested, WSADATA* data) {
  if (data == nullptr) return WSAEFAULT;
  int major = LOBYTE(versionRequested);
  int minor = HIBYTE(versionRequested);
  // The major version is in the low byte. A request for 1.0 is refused; 1.1 and anything higher,
  // such as 2.2, is accepted and answered with 1.1.
  if (major < 1 || (major == 1 && minor < 1)) return WSAVERNOTSUPPORTED;
  std::memset(data, 0, sizeof *data);
  data->wVersion = MAKEWORD(1, 1);
  data->wHighVersion = MAKEWORD(1, 1);
  std::snprintf(data->szDescription, sizeof data->szDescription, "Wyst sockets 1.1 over TCP/IPv4");
  std::snprintf(data->szSystemStatus, sizeof data->szSystemStatus, "Running");
  data->iMaxSockets = 1024;
  data->iMaxUdpDg = 0;
  ++gWinsockStarts;
  return 0;
}

int WSACleanup() {
  if (gWinsockStarts == 0) return Fail(WSANOTINITIALISED);
  // Only the call that matches the last open WSAStartup closes the remaining sockets. The loop
  // takes the first entry afresh each time because closesocket erases it.
  if (--gWinsockStarts == 0) {
    while (!gSocketTable.empty()) closesocket(gSocketTable.begin()->first);
  }
  return 0;
}

int WSAGetLastError() { return gWsaLastError; }

void WSASetLastError(int error) { gWsaLastError = error; }

BOOL WSAIsBlocking() { return FALSE; }

// No call in this layer blocks, so there is never one to cancel.
int WSACancelBlockingCall() { return Fail(WSAEINVAL); }

SOCKET socket(int family, int type, int protocol) {
  if (family != AF_INET) return Fail(WSAEAFNOSUPPORT);
  if (type != SOCK_STREAM) return Fail(WSAESOCKTNOSUPPORT);
  if (protocol != 0 && protocol != IPPROTO_TCP) return Fail(WSAEPROTONOSUPPORT);
  int fd = BsdOpenTcp();
  if (fd < 0) return FailErrno();
  return AddRecord(fd)->handle;
}

int closesocket(SOCKET s) {
  SocketRecord* record = Lookup(s);
  if (record == nullptr) return SOCKET_ERROR;
  // The notifiers must go while the descriptor is still open, or they would watch a closed number
  // that the system may hand out again. The erase comes last because it destroys the record.
  DropSocketWatch(record);
  BsdClose(record->fd);
  gSocketTable.erase(s);
  return 0;
}

int bind(SOCKET s, const sockaddr* address, int length) {
  SocketRecord* record = Lookup(s);
  if (record == nullptr) return SOCKET_ERROR;
  ULONG host;
  u_short port;
  if (int error = ReadAddressArgument(address, length, &host, &port); error != 0) return Fail(error);
  // Lets a listener come back on its port while old connections linger; two listeners on one port are
  // still refused by this system.
  BsdSetOption(record->fd, BSD_REUSEADDR, 1);
  if (BsdBind(record->fd, host, port) < 0) return FailErrno();
  return 0;
}

int listen(SOCKET s, int backlog) {
  SocketRecord* record = Lookup(s);
  if (record == nullptr) return SOCKET_ERROR;
  if (record->connected || record->connecting) return Fail(WSAEISCONN);
  if (BsdListen(record->fd, backlog < 1 ? 1 : backlog) < 0) return FailErrno();
  record->listening = true;
  record->acceptArmed = true;
  // If a window is already registered for FD_ACCEPT, watching starts here; otherwise
  // WSAAsyncSelect starts it later.
  RefreshSocketWatch(record);
  return 0;
}

SOCKET accept(SOCKET s, sockaddr* address, int* length) {
  SocketRecord* record = Lookup(s);
  if (record == nullptr) return INVALID_SOCKET;
  if (!record->listening) return Fail(WSAEINVAL);
  // Checked before accepting, so that a bad result buffer does not cost the caller a connection
  // already taken from the queue.
  if (address != nullptr && (length == nullptr || *length < static_cast<int>(sizeof(sockaddr_in))))
    return Fail(WSAEFAULT);
  std::uint32_t host = 0;
  std::uint16_t port = 0;
  int fd = BsdAccept(record->fd, &host, &port);
  // RefreshSocketWatch may change errno before the failure is reported.
  int savedErrno = errno;
  // Another waiting connection brings the next FD_ACCEPT.
  record->acceptArmed = true;
  RefreshSocketWatch(record);
  if (fd < 0) return Fail(WinsockErrorFromErrno(savedErrno));
  HWND window = record->window;
  UINT message = record->message;
  long events = record->events;
  SocketRecord* client = AddRecord(fd);
  client->connected = true;
  // The new socket inherits the listener's registration, so its notices reach the same window
  // without a WSAAsyncSelect of its own.
  client->window = window;
  client->message = message;
  client->events = events;
  client->readArmed = true;
  client->writeArmed = true;
  // With both events armed, data that has already arrived or room to send brings a notice on the
  // loop's next look.
  RefreshSocketWatch(client);
  if (address != nullptr) WriteAddressResult(address, length, host, port);
  return client->handle;
}

int connect(SOCKET s, const sockaddr* address, int length) {
  SocketRecord* record = Lookup(s);
  if (record == nullptr) return SOCKET_ERROR;
  ULONG host;
  u_short port;
  if (int error = ReadAddressArgument(address, length, &host, &port); error != 0) return Fail(error);
  if (record->listening) return Fail(WSAEINVAL);
  if (record->connected) return Fail(WSAEISCONN);
  if (record->connecting) return Fail(WSAEALREADY);
  if (BsdConnect(record->fd, host, port) == 0) {
    // The system connected at once. Events are armed before posting, because PostSocketNotice
    // drops an FD_WRITE that is not armed.
    record->connected = true;
    record->writeArmed = true;
    record->readArmed = true;
    PostSocketNotice(record, FD_CONNECT, 0);
    PostSocketNotice(record, FD_WRITE, 0);
    RefreshSocketWatch(record);
    return 0;
  }
  int error = errno;
  if (error == EINPROGRESS) {
    record->connecting = true;
    // A connect on this machine has mostly ended by now: its notice is queued at once, ahead of the
    // toolkit's next turn (the first paint at start-up), rather than when the notifier sees it.
    bool notified = (record->events & FD_CONNECT) != 0 && record->window != nullptr;
    // A result other than -1 means SettleConnect has already posted the outcome and refreshed the
    // watch. The call still reports would-block, so the caller learns the result from FD_CONNECT
    // alone.
    if (!notified || SettleConnect(record) == -1) RefreshSocketWatch(record);
    return Fail(WSAEWOULDBLOCK);
  }
  // With FD_CONNECT registered, an immediate refusal takes the same path as a late one:
  // would-block now, the real error in the notice. Without it the error is returned directly.
  if (IsNetworkConnectError(error) && (record->events & FD_CONNECT) != 0 && record->window != nullptr) {
    PostSocketNotice(record, FD_CONNECT, WinsockErrorFromErrno(error));
    return Fail(WSAEWOULDBLOCK);
  }
  return Fail(WinsockErrorFromErrno(error));
}

int recv(SOCKET s, char* buffer, int length, int flags) {
  SocketRecord* record = Lookup(s);
  if (record == nullptr) return SOCKET_ERROR;
  // The connection may have completed without the main loop having run since, so the state is
  // brought up to date before it is tested.
  SettleConnect(record);
  if (!record->connected) return Fail(WSAENOTCONN);
  if (length < 0) return Fail(WSAEINVAL);
  if (buffer == nullptr && length > 0) return Fail(WSAEFAULT);
  long n = BsdRecv(record->fd, buffer, static_cast<std::size_t>(length), (flags & MSG_PEEK) != 0,
                   (flags & MSG_OOB) != 0);
  // Saved because refreshing the watch below may change errno.
  int savedErrno = errno;
  // A recv re-enables FD_READ: data still waiting brings the next notice.
  record->readArmed = true;
  // OnReadable parks a socket whose waiting data could not be announced, which stops the read
  // watch. A recv lifts that.
  record->readParked = false;
  RefreshSocketWatch(record);
  if (n > 0) return static_cast<int>(n);
  if (n == 0) {
    // After a reset the system reports plain end of stream, so the remembered error is repeated to
    // keep a broken connection from looking like an orderly close. A zero-length read returns 0 on
    // its own and proves nothing.
    if (length > 0 && record->closeError != 0) return Fail(record->closeError);
    return 0;
  }
  int error = WinsockErrorFromErrno(savedErrno);
  if (error == WSAECONNRESET || error == WSAECONNABORTED || error == WSAETIMEDOUT) record->closeError = error;
  return Fail(error);
}

static int gSendPieceLimit = 0;

// Zero or less means no limit. With a limit of 10, a send of 25 bytes passes on and returns at
// most 10, so callers meet partial sends.
void SetSendPieceLimit(int bytes) { gSendPieceLimit = bytes; }

int send(SOCKET s, const char* buffer, int length, int flags) {
  SocketRecord* record = Lookup(s);
  if (record == nullptr) return SOCKET_ERROR;
  SettleConnect(record);
  if (!record->connected) return Fail(WSAENOTCONN);
  if (record->sendShut) return Fail(WSAESHUTDOWN);
  if (length < 0) return Fail(WSAEINVAL);
  if (buffer == nullptr && length > 0) return Fail(WSAEFAULT);
  if (length == 0) return 0;
  if (gSendPieceLimit > 0 && length > gSendPieceLimit) length = gSendPieceLimit;
  long n = BsdSend(record->fd, buffer, static_cast<std::size_t>(length), (flags & MSG_OOB) != 0);
  if (n >= 0) return static_cast<int>(n);
  int error = WinsockErrorFromErrno(errno);
  if (error == WSAEWOULDBLOCK) {
    // A send that would block arms FD_WRITE for when the socket can take data again.
    record->writeArmed = true;
    RefreshSocketWatch(record);
  }
  return Fail(error);
}

int shutdown(SOCKET s, int how) {
  SocketRecord* record = Lookup(s);
  if (record == nullptr) return SOCKET_ERROR;
  if (how < SD_RECEIVE || how > SD_BOTH) return Fail(WSAEINVAL);
  if (!record->connected) return Fail(WSAENOTCONN);
  // SD_BOTH satisfies both tests, so at least one direction is set whenever BsdShutdown is called.
  bool reading = how != SD_SEND;
  bool writing = how != SD_RECEIVE;
  if (BsdShutdown(record->fd, reading, writing) < 0) return FailErrno();
  // Recorded only after the system call succeeded. From now on send fails with WSAESHUTDOWN and
  // FD_WRITE is no longer watched for.
  if (writing) record->sendShut = true;
  if (reading) {
    // The end of reading is our own doing: no FD_CLOSE comes for it.
    record->peerClosed = true;
    record->readShut = true;
    record->closeArmed = false;
  }
  RefreshSocketWatch(record);
  return 0;
}

int getsockname(SOCKET s, sockaddr* address, int* length) {
  SocketRecord* record = Lookup(s);
  if (record == nullptr) return SOCKET_ERROR;
  std::uint32_t host;
  std::uint16_t port;
  if (BsdLocalAddress(record->fd, &host, &port) < 0) return FailErrno();
  if (int error = WriteAddressResult(address, length, host, port); error != 0) return Fail(error);
  return 0;
}

int getpeername(SOCKET s, sockaddr* address, int* length) {
  SocketRecord* record = Lookup(s);
  if (record == nullptr) return SOCKET_ERROR;
  SettleConnect(record);
  if (!record->connected) return Fail(WSAENOTCONN);
  std::uint32_t host;
  std::uint16_t port;
  if (BsdPeerAddress(record->fd, &host, &port) < 0) return FailErrno();
  if (int error = WriteAddressResult(address, length, host, port); error != 0) return Fail(error);
  return 0;
}

int setsockopt(SOCKET s, int level, int name, const char* value, int length) {
  SocketRecord* record = Lookup(s);
  if (record == nullptr) return SOCKET_ERROR;
  if (value == nullptr || length < 1) return Fail(WSAEFAULT);
  if (level == SOL_SOCKET && name == SO_LINGER) {
    if (length < static_cast<int>(sizeof(linger))) return Fail(WSAEFAULT);
    linger option;
    std::memcpy(&option, value, sizeof option);
    if (BsdSetLinger(record->fd, option.l_onoff != 0, option.l_linger) < 0) return FailErrno();
    return 0;
  }
  const OptionRow* row = FindOption(level, name);
  // The socket's pending error and type can be read but not set.
  if (row == nullptr || row->option == BSD_ERROR || row->option == BSD_TYPE) return Fail(WSAENOPROTOOPT);
  // Switches may be passed as one byte; sizes take a whole int.
  int number = 0;
  // Any length from 1 to 3 uses the first byte alone, so the bytes beyond it are ignored.
  if (length >= static_cast<int>(sizeof number))
    std::memcpy(&number, value, sizeof number);
  else
    number = static_cast<unsigned char>(value[0]);
  if (BsdSetOption(record->fd, row->option, number) < 0) return FailErrno();
  return 0;
}

int getsockopt(SOCKET s, int level, int name, char* value, int* length) {
  SocketRecord* record = Lookup(s);
  if (record == nullptr) return SOCKET_ERROR;
  if (value == nullptr || length == nullptr) return Fail(WSAEFAULT);
  if (level == SOL_SOCKET && name == SO_LINGER) {
    if (*length < static_cast<int>(sizeof(linger))) return Fail(WSAEFAULT);
    bool on;
    int seconds;
    if (BsdGetLinger(record->fd, &on, &seconds) < 0) return FailErrno();
    linger option{static_cast<u_short>(on ? 1 : 0), static_cast<u_short>(seconds)};
    std::memcpy(value, &option, sizeof option);
    *length = sizeof option;
    return 0;
  }
  const OptionRow* row = FindOption(level, name);
  if (row == nullptr) return Fail(WSAENOPROTOOPT);
  if (*length < static_cast<int>(sizeof(int))) return Fail(WSAEFAULT);
  int number = 0;
  if (BsdGetOption(record->fd, row->option, &number) < 0) return FailErrno();
  // The system's value is an errno, so it is translated as for any failed call. Reading it also
  // clears it in the system.
  if (row->option == BSD_ERROR) number = WinsockErrorFromErrno(number);
  if (row->option == BSD_TYPE) number = SOCK_STREAM;
  std::memcpy(value, &number, sizeof number);
  *length = sizeof number;
  return 0;
}

int ioctlsocket(SOCKET s, long command, u_long* argument) {
  SocketRecord* record = Lookup(s);
  if (record == nullptr) return SOCKET_ERROR;
  if (argument == nullptr) return Fail(WSAEFAULT);
  if (command == FIONBIO) {
    // This layer's sockets never block.
    if (*argument == 0) return Fail(WSAEINVAL);
    return 0;
  }
  if (command == FIONREAD) {
    // A listening socket carries no data, and the system may refuse the question for it, so the
    // answer is 0 without asking.
    int count = record->listening ? 0 : BsdPendingBytes(record->fd);
    if (count < 0) return FailErrno();
    *argument = static_cast<u_long>(count);
    return 0;
  }
  return Fail(WSAEINVAL);
}

ULONG inet_addr(const char* text) {
  if (text == nullptr) return INADDR_NONE;
  unsigned long parts[4];
  int count = 0;
  const char* p = text;
  for (;;) {
    // Stops a fifth part before it could be stored past the end of the array.
    if (count == 4) return INADDR_NONE;
    p = ReadAddressPart(p, &parts[count]);
    if (p == nullptr) return INADDR_NONE;
    ++count;
    if (*p != '.') break;
    // Another part must follow the dot, so "1.2." fails when ReadAddressPart meets the end of the
    // text.
    ++p;
  }
  // Text after a space or tab is ignored, while any other trailing character makes the address
  // invalid.
  if (*p != '\0' && *p != ' ' && *p != '\t') return INADDR_NONE;
  // The last part fills the bytes that the earlier ones leave: a, a.b (8.24), a.b.c (8.8.16), a.b.c.d.
  unsigned long value = 0;
  for (int i = 0; i < count - 1; ++i) {
    if (parts[i] > 0xff) return INADDR_NONE;
    value |= parts[i] << (24 - 8 * i);
  }
  // For "10.258" the loop has set 0x0a000000. The limit for the last of two parts is 0xffffff, so
  // 258 (0x102) fits and the address is 10.0.1.2. With four parts the limit is 0xff.
  unsigned long last = parts[count - 1];
  if (last > (0xffffffffu >> (8 * (count - 1)))) return INADDR_NONE;
  value |= last;
  return htonl(static_cast<ULONG>(value));
}

char* inet_ntoa(in_addr address) {
  static char text[16];
  // Network order puts the first number at the lowest address, so reading byte by byte gives the
  // right order on any machine.
  const auto* b = reinterpret_cast<const unsigned char*>(&address.s_addr);
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
  return text;
}

u_short htons(u_short value) { return ToNetwork(value); }
u_short ntohs(u_short value) { return ToNetwork(value); }
ULONG htonl(ULONG value) { return ToNetwork(value); }
ULONG ntohl(ULONG value) { return ToNetwork(value); }

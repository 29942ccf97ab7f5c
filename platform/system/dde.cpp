// Conversations between local programs in the manner of the DDE management library: services named by
// text, each a Unix-domain socket in the user's private folder, with connect, request, poke and
// execute transactions and a server callback. Only programs of the same user are let in.
//
// A frame on the socket: 4 bytes of length (big-endian), a kind byte, then the body. Client to server:
// 'C' topic (connect), 'R' item (request), 'P' item NUL data (poke), 'E' data (execute). Server to
// client: 'A' with one byte 1 or 0 (accepted), 'D' data (request answer), 'N' (no data). 'W' (empty)
// connects to whatever topic the server offers first, as a wild connect does.
#include "platform/dde.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

// Carries DDE-style conversations over Unix sockets, with server and client side in one place. A
// server's callback must be set by DdeInitialize before DdeNameService opens a listening socket;
// from then on Qt notifiers drive it, accepting clients, collecting bytes into frames and turning
// each whole frame into a callback whose result goes back as the answer frame. A client connects,
// then sends one frame per transaction and waits for its answer while running the event loop, so
// both ends may live in one thread. The callback, the service list and the server conversations
// are process-wide state without locks.
struct DdeString {
  std::string text;
};
// The bytes are counted, not zero-terminated, so a zero inside or at the end is part of the data.
struct DdeData {
  std::string bytes;
};
// Serves both ends: a client's has only fd and input in use and belongs to whoever called
// DdeConnect, while a server's also has its strings and notifier and is freed by
// CloseServerConversation.
struct DdeConversation {
  int fd = -1;
  bool server = false;
  HSZ service = nullptr;  // the server side's own copies
  // On the server side this also marks progress: while it is null, ServeFrame takes nothing but
  // the two connect kinds.
  HSZ topic = nullptr;
  QSocketNotifier* notifier = nullptr;
  std::string input;  // bytes of a frame not complete yet
};

namespace {

// One callback for the whole process: a second DdeInitialize replaces it for services already
// registered.
PFNCALLBACK gCallback = nullptr;
DWORD gInstance = 0;
// Backs the pointer DdeSocketFolder returns, so that pointer holds only until the next call.
std::string gFolder;

struct Service {
  std::string name;
  std::string path;
  int fd = -1;
  QSocketNotifier* notifier = nullptr;
};
std::vector<std::unique_ptr<Service>> gServices;
// Owns the accepted conversations through raw pointers; CloseServerConversation takes an entry out
// before deleting it.
std::vector<DdeConversation*> gServerConversations;

// Folds ASCII letters only, whatever the locale: 'A' (65) becomes 'a' (97), and the bytes of UTF-8
// characters stay as they are.
std::string Lower(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

// A service name as a file name: letters, digits, "-" and "_" kept (lower-cased), every other byte as
// "%xx", so no name can reach outside the folder or collide with another.
std::string SocketName(const std::string& service) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  // Lower-casing first makes "Excel" and "EXCEL" the same socket. "My App" becomes "my%20app", and
  // a "%" in the name becomes "%25", so it cannot be mistaken for an escape. The unsigned type
  // keeps the table index in range for bytes above 127.
  for (unsigned char c : Lower(service)) {
    if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

// The peer runs as this user.
bool PeerIsOwnUser(int fd) {
  struct ucred peer {};
  socklen_t length = sizeof peer;
  // The kernel supplies these credentials, so the peer cannot state them itself; a failed query
  // counts as a stranger.
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0) return false;
  return peer.uid == getuid();
}

// Accepted sockets are non-blocking, so a long frame may go out in pieces; the loop resumes at the
// first unsent byte.
bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // Without MSG_NOSIGNAL, writing to a peer that has gone would raise SIGPIPE and by default end
    // the program; this way it is an ordinary failure.
    const ssize_t n = send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd p{fd, POLLOUT, 0};
      // The second allowed here is for each stall, not for the whole frame.
      if (poll(&p, 1, 1000) <= 0) return false;
      continue;
    }
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

bool SendFrame(int fd, char kind, const std::string& body) {
  if (body.size() > static_cast<std::size_t>(kDdeFrameMax)) return false;
  // The length counts the kind byte but not its own four bytes: a request for "Price" has length 6
  // and takes 10 bytes on the wire.
  const std::uint32_t length = static_cast<std::uint32_t>(body.size() + 1);
  std::string frame;
  frame += static_cast<char>(length >> 24);
  frame += static_cast<char>(length >> 16);
  frame += static_cast<char>(length >> 8);
  frame += static_cast<char>(length);
  frame += kind;
  frame += body;
  return WriteAll(fd, frame);
}

// Takes one whole frame from the front of the buffer. -1: the stream is broken or too long.
int TakeFrame(std::string& buffer, char* kind, std::string* body) {
  // Zero means that more bytes are needed, and the buffer is left untouched for the next read.
  if (buffer.size() < 4) return 0;
  const std::uint32_t length = (static_cast<unsigned char>(buffer[0]) << 24) |
                               (static_cast<unsigned char>(buffer[1]) << 16) |
                               (static_cast<unsigned char>(buffer[2]) << 8) | static_cast<unsigned char>(buffer[3]);
  // Zero is invalid because the kind byte is always counted. Checking the limit here rejects an
  // oversized frame from its header, before its body is collected.
  if (length == 0 || length > static_cast<std::uint32_t>(kDdeFrameMax) + 1) return -1;
  if (buffer.size() < 4 + length) return 0;
  *kind = buffer[4];
  body->assign(buffer, 5, length - 1);
  // Only this frame is removed; bytes of a following one stay at the front for the next call.
  buffer.erase(0, 4 + length);
  return 1;
}

// The monotonic clock keeps a wait from stretching or ending early when the wall clock is set.
long long NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// Waits for the answer frame, letting the program's own events run (a server in this same program
// answers from them).
bool AwaitFrame(HCONV conversation, int timeoutMs, char* kind, std::string* body) {
  const long long end = NowMs() + timeoutMs;
  for (;;) {
    // The buffer is tried before the socket, since an earlier read may already have brought the
    // whole answer.
    const int got = TakeFrame(conversation->input, kind, body);
    if (got != 0) return got > 0;
    pollfd p{conversation->fd, POLLIN, 0};
    // The short wait lets the loop alternate between the socket and the event queue; blocking for
    // the full timeout would starve a server in this same thread, which could then never answer.
    if (poll(&p, 1, 5) > 0) {
      char chunk[4096];
      const ssize_t n = recv(conversation->fd, chunk, sizeof chunk, 0);
      if (n <= 0) return false;
      conversation->input.append(chunk, static_cast<std::size_t>(n));
      // The largest valid frame takes kDdeFrameMax + 5 bytes (length, kind, body), so a buffer
      // beyond this limit holds more than one answer.
      if (conversation->input.size() > static_cast<std::size_t>(kDdeFrameMax) + 8) return false;
      continue;
    }
    if (NowMs() >= end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
  }
}

// Frees the conversation, so the caller must not touch it afterwards. With tell set, the callback
// hears of the end while the handle and its strings are still valid.
void CloseServerConversation(DdeConversation* conversation, bool tell) {
  for (auto it = gServerConversations.begin(); it != gServerConversations.end(); ++it) {
    if (*it == conversation) {
      gServerConversations.erase(it);
      break;
    }
  }
  if (tell && gCallback) gCallback(XTYP_DISCONNECT, 0, conversation, nullptr, nullptr, nullptr, 0, 0);
  if (conversation->notifier) {
    conversation->notifier->setEnabled(false);
    // The call may come from inside this notifier's own signal, so it is switched off now and
    // deleted later from the event loop.
    conversation->notifier->deleteLater();
  }
  close(conversation->fd);
  delete conversation->service;
  delete conversation->topic;
  delete conversation;
}

// One frame from a client of a service of ours.
bool ServeFrame(DdeConversation* c, char kind, const std::string& body) {
  if (gCallback == nullptr) return false;
  if (kind == 'C') {
    if (c->topic != nullptr) return false;
    // The topic is set before the callback decides, so it is there after a refusal too;
    // OnServerReadable therefore leaves out the disconnect notice for kind 'C'.
    c->topic = new DdeString{body};
    const HDDEDATA ok = gCallback(XTYP_CONNECT, 0, nullptr, c->topic, c->service, nullptr, 0, 0);
    return SendFrame(c->fd, 'A', ok ? "\x01" : std::string(1, '\0')) && ok != nullptr;
  }
  if (kind == 'W') {
    if (c->topic != nullptr) return false;
    HDDEDATA offered = gCallback(XTYP_WILDCONNECT, 0, nullptr, nullptr, c->service, nullptr, 0, 0);
    HSZPAIR first{nullptr, nullptr};
    // The callback offers an array of service and topic pairs as raw bytes; only the first is
    // used, and data too short for one pair counts as a refusal.
    if (offered != nullptr && offered->bytes.size() >= sizeof first)
      std::memcpy(&first, offered->bytes.data(), sizeof first);
    if (offered != nullptr) DdeFreeDataHandle(offered);
    const bool ok = first.hszSvc != nullptr && first.hszTopic != nullptr;
    // The data handle is already freed here, but the pair only points to its strings, so those
    // must outlive it. The topic is copied because the conversation deletes its own.
    if (ok) c->topic = new DdeString{first.hszTopic->text};
    return SendFrame(c->fd, 'A', ok ? "\x01" : std::string(1, '\0')) && ok;
  }
  if (c->topic == nullptr) return false;
  if (kind == 'R') {
    DdeString item{body};
    HDDEDATA data = gCallback(XTYP_REQUEST, CF_TEXT, c, c->topic, &item, nullptr, 0, 0);
    // CF_TEXT data ends with its zero; the wire carries the text alone.
    bool sent = data ? SendFrame(c->fd, 'D', data->bytes.substr(0, data->bytes.find('\0'))) : SendFrame(c->fd, 'N', "");
    if (data) DdeFreeDataHandle(data);
    return sent;
  }
  if (kind == 'P' || kind == 'E') {
    std::string itemText, bytes = body;
    if (kind == 'P') {
      // The first zero divides the body: "price", zero, "42" gives the item "price" and the data
      // "42". An execute has no item, and the callback gets an empty one.
      const std::size_t nul = body.find('\0');
      if (nul == std::string::npos) return false;
      itemText = body.substr(0, nul);
      bytes = body.substr(nul + 1);
    }
    DdeString item{itemText};
    DdeData data{bytes};
    HDDEDATA result = gCallback(kind == 'P' ? XTYP_POKE : XTYP_EXECUTE, CF_TEXT, c, c->topic, &item, &data, 0, 0);
    // For poke and execute the callback returns a flag value cast to a handle, not a real object,
    // so it is compared as a number and not freed.
    const bool acked = reinterpret_cast<ULONG_PTR>(result) == DDE_FACK;
    // A refused poke or execute is still an answered one: the conversation stays open as long as
    // the answer is sent.
    return SendFrame(c->fd, 'A', acked ? "\x01" : std::string(1, '\0'));
  }
  return false;
}

void OnServerReadable(DdeConversation* c) {
  char chunk[4096];
  const ssize_t n = recv(c->fd, chunk, sizeof chunk, MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
  // Zero bytes means the client closed its end; the callback is told only if a topic had been set.
  if (n <= 0) {
    CloseServerConversation(c, c->topic != nullptr);
    return;
  }
  c->input.append(chunk, static_cast<std::size_t>(n));
  char kind = 0;
  std::string body;
  int got;
  // One read can bring several frames, or only part of one; each whole frame is served and the
  // rest waits in input.
  while ((got = TakeFrame(c->input, &kind, &body)) > 0) {
    if (!ServeFrame(c, kind, body)) {
      CloseServerConversation(c, c->topic != nullptr && kind != 'C');
      // The conversation is gone at this point, so the loop must not look at its buffer again.
      return;
    }
  }
  if (got < 0) CloseServerConversation(c, c->topic != nullptr);
}

void OnAccept(Service* service) {
  const int fd = accept4(service->fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
  if (fd < 0) return;
  if (!PeerIsOwnUser(fd)) {
    close(fd);
    return;
  }
  auto* c = new DdeConversation;
  c->fd = fd;
  c->server = true;
  // A copy of its own, because the service may be unregistered while this conversation goes on.
  c->service = new DdeString{service->name};
  c->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
  QObject::connect(c->notifier, &QSocketNotifier::activated, [c] { OnServerReadable(c); });
  gServerConversations.push_back(c);
}

// Closes the listening socket and removes its file but leaves the list entry to the caller;
// conversations already accepted stay open.
void Unregister(Service* service) {
  if (service->notifier) {
    service->notifier->setEnabled(false);
    delete service->notifier;
  }
  close(service->fd);
  unlink(service->path.c_str());
}

int ConnectTo(const std::string& path) {
  sockaddr_un address{};
  // The path needs room for its closing zero as well; a longer one is refused rather than cut,
  // which would name another socket.
  if (path.size() >= sizeof address.sun_path) return -1;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return -1;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || !PeerIsOwnUser(fd)) {
    close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

const char* DdeSocketFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  std::string base = runtime && runtime[0] == '/' ? runtime : "/tmp";
  std::string folder = base + "/wyst-dde-" + std::to_string(getuid());
  // The result is not looked at, since the folder usually exists already; the lstat check that
  // follows decides.
  mkdir(folder.c_str(), 0700);
  struct stat info {};
  // Ours alone: a folder another user made, or one others can enter, is never used.
  if (lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != getuid() ||
      (info.st_mode & 077) != 0) {
    // An empty string tells callers that there is no usable folder, and they then neither register
    // nor connect.
    gFolder.clear();
  } else {
    gFolder = folder;
  }
  return gFolder.c_str();
}

UINT DdeInitialize(DWORD* instance, PFNCALLBACK callback, DWORD, DWORD) {
  if (instance == nullptr) return 1;
  gCallback = callback;
  gInstance = 1;
  *instance = gInstance;
  return 0;
}

BOOL DdeUninitialize(DWORD) {
  // Services go first, so that no new client is accepted while the conversations are closed.
  // Client conversations are not listed here and remain for their owner to disconnect.
  DdeNameService(gInstance, nullptr, nullptr, DNS_UNREGISTER);
  while (!gServerConversations.empty()) CloseServerConversation(gServerConversations.back(), false);
  gCallback = nullptr;
  gInstance = 0;
  return TRUE;
}

// Each call makes a new object the caller must free, so equal texts have different handles;
// compare them with DdeCmpStringHandles.
HSZ DdeCreateStringHandle(DWORD, const char* text, int) { return new DdeString{text ? text : ""}; }
BOOL DdeFreeStringHandle(DWORD, HSZ handle) {
  delete handle;
  return TRUE;
}
DWORD DdeQueryString(DWORD, HSZ handle, char* out, DWORD size, int) {
  if (handle == nullptr) return 0;
  if (out != nullptr && size > 0) {
    const std::size_t n = std::min<std::size_t>(handle->text.size(), size - 1);
    std::memcpy(out, handle->text.data(), n);
    out[n] = '\0';
  }
  // The full length is returned even when the copy was cut: "topic" with size 4 writes "top" and a
  // zero, and returns 5.
  return static_cast<DWORD>(handle->text.size());
}
// Case does not count, as with socket names, and a null handle equals an empty text.
int DdeCmpStringHandles(HSZ a, HSZ b) {
  const std::string x = a ? Lower(a->text) : "", y = b ? Lower(b->text) : "";
  return x == y ? 0 : (x < y ? -1 : 1);
}

HDDEDATA DdeCreateDataHandle(DWORD, const void* bytes, DWORD size, DWORD offset, HSZ, UINT, UINT) {
  auto* data = new DdeData;
  // The offset applies to the source, so the caller's buffer must hold offset + size bytes.
  if (bytes != nullptr) data->bytes.assign(static_cast<const char*>(bytes) + offset, size);
  return data;
}
DWORD DdeGetData(HDDEDATA data, void* out, DWORD size, DWORD offset) {
  if (data == nullptr || offset > data->bytes.size()) return 0;
  const std::size_t available = data->bytes.size() - offset;
  // Without a buffer the call only measures: 3 bytes held and offset 1 gives 2.
  if (out == nullptr || size == 0) return static_cast<DWORD>(available);
  const std::size_t n = std::min<std::size_t>(available, size);
  std::memcpy(out, data->bytes.data() + offset, n);
  return static_cast<DWORD>(n);
}
BOOL DdeFreeDataHandle(HDDEDATA data) {
  delete data;
  return TRUE;
}

HDDEDATA DdeNameService(DWORD, HSZ service, HSZ, UINT command) {
  // A shared success marker, not a heap object, so it must not be passed to DdeFreeDataHandle.
  static DdeData done;
  if (command == DNS_UNREGISTER) {
    for (auto it = gServices.begin(); it != gServices.end();) {
      // A null service unregisters all of them, as DdeUninitialize does.
      if (service == nullptr ||
          Lower((*it)->name) == Lower(service->text)) {
        Unregister(it->get());
        it = gServices.erase(it);
      } else {
        ++it;
      }
    }
    return &done;
  }
  if (command != DNS_REGISTER || service == nullptr || service->text.empty()) return nullptr;
  const std::string folder = DdeSocketFolder();
  if (folder.empty()) return nullptr;
  const std::string path = folder + "/" + SocketName(service->text);
  sockaddr_un address{};
  if (path.size() >= sizeof address.sun_path) return nullptr;
  // A socket left by a program that ended is taken over; one that answers belongs to a live server.
  const int probe = ConnectTo(path);
  // A connect succeeds as soon as the listener's queue takes it, so registering a name this
  // program already serves also ends here.
  if (probe >= 0) {
    close(probe);
    return nullptr;
  }
  // Binding fails while a file of that name exists, even when nobody listens on it.
  unlink(path.c_str());
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return nullptr;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return nullptr;
  }
  chmod(path.c_str(), 0600);
  auto entry = std::make_unique<Service>();
  entry->name = service->text;
  entry->path = path;
  entry->fd = fd;
  // The list may move its owning pointers as it grows, but the Service itself stays in place, so
  // the handler can keep this address.
  Service* raw = entry.get();
  entry->notifier = new QSocketNotifier(fd, QSocketNotifier::Read);
  QObject::connect(entry->notifier, &QSocketNotifier::activated, [raw] { OnAccept(raw); });
  gServices.push_back(std::move(entry));
  return &done;
}

HCONV DdeConnect(DWORD, HSZ service, HSZ topic, void*) {
  if (service == nullptr) return nullptr;
  const std::string folder = DdeSocketFolder();
  if (folder.empty()) return nullptr;
  const int fd = ConnectTo(folder + "/" + SocketName(service->text));
  if (fd < 0) return nullptr;
  auto* c = new DdeConversation;
  c->fd = fd;
  char kind = 0;
  std::string body;
  // Without a topic the wild connect is sent, and the server chooses one.
  const bool sent = topic != nullptr ? SendFrame(fd, 'C', topic->text) : SendFrame(fd, 'W', "");
  if (!sent || !AwaitFrame(c, 2000, &kind, &body) || kind != 'A' ||
      body != "\x01") {
    close(fd);
    delete c;
    return nullptr;
  }
  return c;
}

BOOL DdeDisconnect(HCONV conversation) {
  if (conversation == nullptr || conversation->server) return FALSE;
  // Closing is the whole message: the server reads end of stream and reports the disconnect to its
  // callback.
  close(conversation->fd);
  delete conversation;
  return TRUE;
}

HDDEDATA DdeClientTransaction(const void* bytes, DWORD size, HCONV conversation, HSZ item, UINT, UINT type,
                              DWORD timeout, DWORD* result) {
  static DdeData done;
  if (result) *result = 0;
  if (conversation == nullptr || conversation->server) return nullptr;
  const std::string data = bytes ? std::string(static_cast<const char*>(bytes), size) : std::string();
  // CF_TEXT data ends with its zero; the wire carries the text alone.
  const std::string text = data.substr(0, data.find('\0'));
  const std::string itemText = item ? item->text : "";
  bool sent = false;
  switch (type) {
    case XTYP_REQUEST: sent = SendFrame(conversation->fd, 'R', itemText); break;
    // The text was cut at its first zero, so the separator stays unambiguous as long as the item
    // has no zero itself.
    case XTYP_POKE: sent = SendFrame(conversation->fd, 'P', itemText + std::string(1, '\0') + text); break;
    case XTYP_EXECUTE: sent = SendFrame(conversation->fd, 'E', text); break;
    default: return nullptr;
  }
  if (!sent) return nullptr;
  // Answers are always read, so that the next transaction never takes an earlier one's answer; an
  // asynchronous one is waited for a short while only.
  const int wait = timeout == TIMEOUT_ASYNC ? 1000 : static_cast<int>(timeout);
  char kind = 0;
  std::string body;
  const bool answered = AwaitFrame(conversation, wait, &kind, &body);
  // An asynchronous call reports success once the frame is sent, whatever the answer was, and
  // leaves the result at 0.
  if (timeout == TIMEOUT_ASYNC) return &done;
  if (!answered) return nullptr;
  if (type == XTYP_REQUEST) {
    if (kind != 'D') return nullptr;
    // Puts back the zero the wire left out: an answer "42" is returned as 3 bytes, in a handle the
    // caller must free.
    body += '\0';
    return DdeCreateDataHandle(0, body.data(), static_cast<DWORD>(body.size()), 0, nullptr, CF_TEXT, 0);
  }
  // A refusal gives null with the result still 0, the same as a timeout.
  if (kind == 'A' && body == "\x01") {
    if (result) *result = DDE_FACK;
    return &done;
  }
  return nullptr;
}

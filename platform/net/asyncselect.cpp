// Asynchronous select: socket events become notices posted to a window, by the Windows Sockets 1.1 rules.
#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/bsdnet.h"
#include "platform/net/socketstate.h"
#include "platform/window.h"

// Each event is posted only while armed, and posting disarms it, so a notice never repeats on its own:
// FD_READ again after a recv, FD_WRITE after a send that would block, FD_ACCEPT after an accept. The
// notifiers watch a descriptor only while an armed event could come from it. They find their record by
// handle at each activation, so a socket closed meanwhile is simply not found.
struct SocketWatch {
  QSocketNotifier* reader = nullptr;
  QSocketNotifier* writer = nullptr;
};

namespace {

int gActivations = 0;  // notifier activations running

bool IsRegistered(const SocketRecord& r) { return r.window != nullptr && r.events != 0; }

bool WantsRead(const SocketRecord& r) {
  if (!IsRegistered(r) || r.peerClosed || r.readParked) return false;
  if (r.listening) return (r.events & FD_ACCEPT) != 0 && r.acceptArmed;
  if (!r.connected) return false;
  return ((r.events & FD_READ) != 0 && r.readArmed) || ((r.events & FD_CLOSE) != 0 && r.closeArmed);
}

bool WantsWrite(const SocketRecord& r) {
  if (r.connecting) return true;  // its end must be seen even before a registration asks for notices
  return IsRegistered(r) && r.connected && !r.sendShut && (r.events & FD_WRITE) != 0 && r.writeArmed;
}

// The peer has closed (error 0) or reset the connection: FD_CLOSE once, and no more watching for reads.
void OnPeerClosed(SocketRecord* r, int error) {
  r->peerClosed = true;
  if (error != 0 && r->closeError == 0) r->closeError = error;
  PostSocketNotice(r, FD_CLOSE, r->closeError);
}

void OnReadable(SOCKET s) {
  SocketRecord* r = FindSocketRecord(s);
  if (r == nullptr) return;
  if (r->listening) {
    PostSocketNotice(r, FD_ACCEPT, 0);
    RefreshSocketWatch(r);
    return;
  }
  if (!r->connected) return;
  int waiting = BsdPendingBytes(r->fd);
  if (waiting <= 0) {
    // Nothing to read: the stream has ended, or has been reset, unless data arrived just now.
    char byte;
    long n = BsdRecv(r->fd, &byte, 1, true, false);
    if (n == 0) {
      OnPeerClosed(r, 0);
    } else if (n < 0) {
      int error = WinsockErrorFromErrno(errno);
      if (error != WSAEWOULDBLOCK) OnPeerClosed(r, error);
    } else {
      waiting = 1;
    }
  }
  if (waiting > 0 && !PostSocketNotice(r, FD_READ, 0)) r->readParked = true;
  RefreshSocketWatch(r);
}

void OnWritable(SOCKET s) {
  SocketRecord* r = FindSocketRecord(s);
  if (r == nullptr) return;
  if (r->connecting) {
    SettleConnect(r);
    return;
  }
  PostSocketNotice(r, FD_WRITE, 0);
  RefreshSocketWatch(r);
}

QSocketNotifier* MakeNotifier(SOCKET s, int fd, QSocketNotifier::Type type) {
  auto* notifier = new QSocketNotifier(fd, type);
  notifier->setEnabled(false);
  void (*handler)(SOCKET) = type == QSocketNotifier::Read ? OnReadable : OnWritable;
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [s, handler] {
    ++gActivations;
    handler(s);
    --gActivations;
  });
  return notifier;
}

}  // namespace

void RefreshSocketWatch(SocketRecord* record) {
  bool read = WantsRead(*record);
  bool write = WantsWrite(*record);
  if (record->watch == nullptr) {
    // Without the toolkit's loop (tests of the plain calls) nothing can be watched.
    if ((!read && !write) || QCoreApplication::instance() == nullptr) return;
    record->watch = new SocketWatch;
  }
  SocketWatch* watch = record->watch;
  if (read && watch->reader == nullptr) watch->reader = MakeNotifier(record->handle, record->fd, QSocketNotifier::Read);
  if (write && watch->writer == nullptr) watch->writer = MakeNotifier(record->handle, record->fd, QSocketNotifier::Write);
  if (watch->reader != nullptr && watch->reader->isEnabled() != read) watch->reader->setEnabled(read);
  if (watch->writer != nullptr && watch->writer->isEnabled() != write) watch->writer->setEnabled(write);
}

void DropSocketWatch(SocketRecord* record) {
  SocketWatch* watch = record->watch;
  if (watch == nullptr) return;
  record->watch = nullptr;
  for (QSocketNotifier* notifier : {watch->reader, watch->writer}) {
    if (notifier == nullptr) continue;
    notifier->setEnabled(false);
    notifier->disconnect();
    if (gActivations > 0)
      notifier->deleteLater();  // it may be the one whose activation runs
    else
      delete notifier;
  }
  delete watch;
}

bool PostSocketNotice(SocketRecord* record, long event, int error) {
  if (!IsRegistered(*record) || (record->events & event) == 0) return false;
  bool* armed = event == FD_READ     ? &record->readArmed
                : event == FD_WRITE  ? &record->writeArmed
                : event == FD_ACCEPT ? &record->acceptArmed
                : event == FD_CLOSE  ? &record->closeArmed
                                     : nullptr;
  if (armed != nullptr) {
    if (!*armed) return false;
    *armed = false;
  }
  PostMessage(record->window, record->message, static_cast<WPARAM>(record->handle),
              WSAMAKESELECTREPLY(event, error));
  return true;
}

int WSAAsyncSelect(SOCKET s, HWND window, UINT message, long events) {
  SocketRecord* record = FindSocketRecord(s);
  if (record == nullptr) {
    gWsaLastError = WSAENOTSOCK;
    return SOCKET_ERROR;
  }
  if (window == nullptr || events == 0) {
    record->window = nullptr;
    record->message = 0;
    record->events = 0;
    RefreshSocketWatch(record);
    return 0;
  }
  record->window = window;
  record->message = message;
  record->events = events;
  // A registration reports what already holds: data waiting, a connection waiting, room to send, a
  // connection already closed (again to every registration that asks, or a reader that put its notice
  // aside would never hear of the close).
  record->readArmed = true;
  record->closeArmed = !record->readShut;
  record->readParked = false;
  record->acceptArmed = true;
  record->writeArmed = record->connected && !record->sendShut;
  if (record->peerClosed) PostSocketNotice(record, FD_CLOSE, record->closeError);
  RefreshSocketWatch(record);
  return 0;
}

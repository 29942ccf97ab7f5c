// DCC file data transfer on both ends: the sender's blocks, its reading of 4-byte acknowledgements, fast
// send and the send pump; the receiver's writing and acknowledging; the progress of both, shown at the screen's pace.
#include "dcc/dcc.h"

#include <cstdio>
#include <ctime>
#include <string>

#include <unistd.h>

#include "core/appmsg.h"
#include "core/core.h"
#include "core/options.h"
#include "core/window.h"
#include "platform/socket.h"
#include "ui/ui.h"

namespace {

constexpr int kBlockMax = 4096;  // the largest block
// The most bytes one event moves (blocks sent, or reads written), so that input and painting go on
// between events of a fast transfer; the next event goes on where this one stopped.
constexpr std::uint32_t kEventBytesMax = 1024 * 1024;
constexpr int kPumpPostsInARow = 20;
constexpr UINT kPumpTimerMs = 1;
constexpr UINT kProgressFrameMs = 16;  // the screen's pace: panes, titles and buttons at most this often
constexpr LPARAM kWriteEvent = 2;
constexpr long kSendEvents = FD_READ | FD_WRITE | FD_CLOSE;
constexpr char kSendIncomplete[] = "DCC Send incomplete!";
constexpr char kGetIncomplete[] = "DCC Get incomplete!";
// Parts of the progress waiting for the next frame, beside the pane's counts and bar.
constexpr int kProgressTitle = 0x100;
constexpr int kProgressSwitchbar = 0x200;

// One buffer for every transfer, used within one event at a time. A send reads the file into it ahead
// and sends it a block at a time; a get reads into it as much as has come and writes a run's reads to
// the file together. Calls of a few kilobytes cost more than the bytes they move.
char gTransferBuffer[64 * 1024];
constexpr std::size_t kGetReadLeast = kBlockMax;  // room below this is written out before the next read

bool WouldBlock(int error) { return error == WSAEWOULDBLOCK || error == WSAEINPROGRESS; }

void SelectSendData(DccSendSession* session) {
  WSAAsyncSelect(static_cast<SOCKET>(session->socket), gMainWnd, WMU_DCCSEND_DATA, kSendEvents);
}

void SelectGet(DccGetSession* session, UINT message, long events) {
  WSAAsyncSelect(static_cast<SOCKET>(session->socket), gMainWnd, message, events);
}

// Percent of count in size, at most 99 while count is below size.
std::uint32_t Percent(std::uint32_t count, std::uint32_t size) {
  unsigned long long percent = static_cast<unsigned long long>(count) * 100 / size;
  if (percent > 100) percent = 100;
  if (count < size && percent > 99) percent = 99;
  return static_cast<std::uint32_t>(percent);
}

void StartProgressTimer() {
  if (gDccProgressTimer) return;
  if (SetTimer(gMainWnd, TIMER_DCC_PROGRESS, kProgressFrameMs, nullptr) != 0) gDccProgressTimer = TIMER_DCC_PROGRESS;
}

// The shared progress step: the percent is stored at once; what it changes on the screen (the pane's
// counts and bar, the title, the switchbar button) waits for the next frame.
template <typename Session>
void NoteProgress(Session* session, std::uint32_t count, std::uint32_t size) {
  int parts = DCC_PANE_COUNTS;
  if (size == 0) {
    parts |= kProgressTitle;
  } else {
    std::uint32_t percent = Percent(count, size);
    if (session->percentage == 0 || static_cast<std::uint32_t>(session->percentage) < percent) {
      session->percentage = static_cast<int>(percent);
      parts |= DCC_PANE_BAR | kProgressTitle;
      if (session->switchbarThreshold >= 0 && static_cast<int>(percent) >= session->switchbarThreshold)
        parts |= kProgressSwitchbar;
    }
  }
  session->progressParts |= parts;
  StartProgressTimer();
}

// Shows what the progress changed since the last frame; kind is "Send" or "Get".
template <typename Session, typename Draw>
void PaintProgress(Session* session, std::uint32_t count, std::uint32_t size, const char* kind, Draw draw) {
  int parts = session->progressParts;
  session->progressParts = 0;
  if (parts == 0) return;
  if (parts & kProgressSwitchbar) RepaintDccSwitchbarButton(session->window);
  draw(session, parts & (DCC_PANE_COUNTS | DCC_PANE_BAR), nullptr);
  if (!(parts & kProgressTitle) || session->window == nullptr) return;
  char title[400];
  if (size == 0)
    std::snprintf(title, sizeof title, "%lu %s %s %s", static_cast<unsigned long>(count), kind, session->nick.c_str(),
                  session->fileName.c_str());
  else
    std::snprintf(title, sizeof title, "%lu%% %s %s %s", static_cast<unsigned long>(session->percentage), kind,
                  session->nick.c_str(), session->fileName.c_str());
  SetWindowText(session->window, title);
}

std::uint32_t SendProgressCount(const DccSendSession* session) {
  return session->fileSize == 0 ? session->sent : session->acknowledged;
}

std::uint32_t AckValue(const unsigned char* b) {
  return (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
}

void PostBlockRequest(DccSendSession* session) {
  PostMessage(gMainWnd, WMU_DCCSEND_DATA, static_cast<WPARAM>(session->socket), kWriteEvent);
}

// Fast send hands the socket as much as it takes rather than one block per notice, and the get
// acknowledges once per read of whatever size: the send is still complete only once the acknowledgements
// cover every byte (OnDccSendAck), and each one a peer sees is the true running total.
//
// Sends blocks from the file at the sent count: one, or with fast send as many whole blocks as the
// socket takes within one event's bytes, those that the buffer holds in one call (a call costs more
// than the bytes it moves). What the socket did not take is read again next time. 0 when the send
// ended, -1 when the socket would block, else 1.
int SendBlocks(DccSendSession* session, bool many) {
  std::uint32_t block = session->blockSize < 1 || session->blockSize > kBlockMax
                            ? static_cast<std::uint32_t>(kBlockMax)
                            : static_cast<std::uint32_t>(session->blockSize);
  std::uint32_t moved = 0;
  std::uint32_t bufferStart = 0, bufferLength = 0;  // the file bytes the buffer holds
  while (session->sent < session->fileSize && (moved == 0 || (many && moved < kEventBytesMax))) {
    std::uint32_t at = session->sent;
    if (at < bufferStart || at >= bufferStart + bufferLength) {
      // Without fast send one block is all that goes: no more is read.
      std::uint32_t ahead = many ? static_cast<std::uint32_t>(sizeof gTransferBuffer) / block * block : block;
      std::uint32_t want = session->fileSize - at < ahead ? session->fileSize - at : ahead;
      ssize_t read = ::pread(session->file, gTransferBuffer, want, static_cast<off_t>(at));
      if (read < 0) {
        FailDccSend("Error reading file!", session);
        return 0;
      }
      if (read == 0) return 1;  // the file is shorter than it was: the last acknowledgements end the send
      bufferStart = at;
      bufferLength = static_cast<std::uint32_t>(read);
    }
    std::uint32_t length = bufferStart + bufferLength - at;
    if (!many && length > block) length = block;
    int sent = send(static_cast<SOCKET>(session->socket), gTransferBuffer + (at - bufferStart), static_cast<int>(length), 0);
    if (sent == SOCKET_ERROR) {
      if (WouldBlock(WSAGetLastError())) {
        SelectSendData(session);  // its write notice sends the block again
        return -1;
      }
      FailDccSend(kSendIncomplete, session);
      return 0;
    }
    session->sent += static_cast<std::uint32_t>(sent);
    moved += static_cast<std::uint32_t>(sent);
    if (static_cast<std::uint32_t>(sent) < length && !many) break;  // only what went counts
  }
  return 1;
}

// Sends the acknowledgement of count; false when reading must stop (it waits for a write notice, or the
// get ended).
bool SendAck(DccGetSession* session, std::uint32_t count) {
  session->lastActivity = DccNow();
  unsigned char bytes[4] = {static_cast<unsigned char>(count >> 24), static_cast<unsigned char>(count >> 16),
                            static_cast<unsigned char>(count >> 8), static_cast<unsigned char>(count)};
  int sent = send(static_cast<SOCKET>(session->socket), reinterpret_cast<const char*>(bytes), 4, 0);
  if (sent == 4) {
    if (session->ackWaiting) {  // back to reading after the write notice
      session->ackWaiting = 0;
      SelectGet(session, WMU_DCCGET_READ, FD_READ | FD_CLOSE);
    }
    return true;
  }
  if (sent == SOCKET_ERROR && WouldBlock(WSAGetLastError())) {
    // The write notice sends the latest count, which covers this one.
    session->ackWaiting = 1;
    SelectGet(session, WMU_DCCGET_WRITE, FD_WRITE | FD_CLOSE);
    return false;
  }
  FailDccGet(kGetIncomplete, session, 1);
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The sender.

void RequestNextDccSendBlock(DccSendSession* session) {
  if (++session->pumpCounter < kPumpPostsInARow) {
    PostBlockRequest(session);
    return;
  }
  if (gDccSendPumpTimer) return;
  if (SetTimer(gMainWnd, TIMER_DCCSEND_PUMP, kPumpTimerMs, nullptr) != 0) gDccSendPumpTimer = TIMER_DCCSEND_PUMP;
  else PostBlockRequest(session);
}

void SendDccSendBlock(DccSendSession* session) {
  if (session == nullptr || session->state != DSEND_SENDING || session->file == -1) return;
  if (!gFastSend && session->acknowledged < session->sent) return;
  if (session->sent >= session->fileSize) return;  // every byte is out: the last acknowledgements end the send
  session->lastActivity = DccNow();
  int result = SendBlocks(session, gFastSend != 0);
  if (result == 0) return;
  ShowDccSendProgress(session);
  if (result < 0 || session->sent >= session->fileSize) return;
  bool pump = gPumpDcc > 0 && session->sent - session->acknowledged < static_cast<std::uint32_t>(gPumpDcc);
  if (pump) {
    RequestNextDccSendBlock(session);
  } else if (gFastSend) {
    // Fast send goes on without waiting for acknowledgements: a new registration brings the socket's
    // next write notice, which comes after waiting input and painting.
    SelectSendData(session);
  }
}

void OnDccSendAck(DccSendSession* session) {
  if (session == nullptr || session->state != DSEND_SENDING) return;
  session->lastActivity = DccNow();
  // Every acknowledgement that has come is read; the last whole one counts.
  unsigned char bytes[kBlockMax];
  int count = recv(static_cast<SOCKET>(session->socket), reinterpret_cast<char*>(bytes), sizeof bytes, 0);
  if (count == 0) {
    FinishDccSend(session);
    return;
  }
  if (count == SOCKET_ERROR) {
    if (WouldBlock(WSAGetLastError())) SelectSendData(session);
    else FailDccSend(kSendIncomplete, session);
    return;
  }
  bool whole = false;
  for (int i = 0; i < count; ++i) {
    session->ackBytes[session->ackCount++] = bytes[i];
    if (session->ackCount < 4) continue;
    session->ackCount = 0;
    session->acknowledged = AckValue(session->ackBytes);
    whole = true;
  }
  if (!whole) return;
  ShowDccSendProgress(session);
  if (session->acknowledged >= session->fileSize) {
    session->acknowledged = session->fileSize;
    FinishDccSend(session);
    return;
  }
  if (session->sent >= session->fileSize) return;
  std::uint32_t block = static_cast<std::uint32_t>(session->blockSize);
  std::uint32_t withinBlock = session->sent > block ? session->sent - block : 0;
  if (session->acknowledged < session->sent && (!gFastSend || session->acknowledged < withinBlock)) return;
  if (gFastSend) SendDccSendBlock(session);  // an acknowledgement is no self-posted request: no need to wait
  else RequestNextDccSendBlock(session);
}

void TakeWaitingDccSendAcks(DccSendSession* session) {
  if (session == nullptr || session->socket == -1) return;
  for (;;) {
    int count = recv(static_cast<SOCKET>(session->socket), reinterpret_cast<char*>(session->ackBytes) + session->ackCount,
                     4 - session->ackCount, 0);
    if (count <= 0) return;
    session->ackCount += count;
    if (session->ackCount < 4) continue;
    session->ackCount = 0;
    std::uint32_t ack = AckValue(session->ackBytes);
    session->acknowledged = ack > session->fileSize ? session->fileSize : ack;
  }
}

void ShowDccSendProgress(DccSendSession* session) {
  if (session == nullptr) return;
  NoteProgress(session, SendProgressCount(session), session->fileSize);
}

void PaintDccSendProgress(DccSendSession* session) {
  if (session == nullptr) return;
  PaintProgress(session, SendProgressCount(session), session->fileSize, "Send", DrawDccSendPane);
}

// ---------------------------------------------------------------------------------------------------
// The receiver.

void OnDccGetRead(DccGetSession* session) {
  if (session == nullptr) return;
  session->lastActivity = DccNow();
  // Reads while data waits, each acknowledged, up to one event's bytes; a recv that leaves data waiting
  // brings the next read notice. The reads of a run go to the file together, before the run ends.
  std::size_t pending = 0;  // bytes of this run in the buffer, not yet in the file
  auto flush = [&] {
    if (pending == 0) return true;
    if (session->resumePosition != 0) ::lseek(session->file, 0, SEEK_END);
    bool written = ::write(session->file, gTransferBuffer, pending) == static_cast<ssize_t>(pending);
    pending = 0;
    if (!written) FailDccGet("Error writing to file!", session, 1);
    return written;
  };
  for (std::uint32_t moved = 0; moved < kEventBytesMax;) {
    if (sizeof gTransferBuffer - pending < kGetReadLeast && !flush()) return;
    int count = recv(static_cast<SOCKET>(session->socket), gTransferBuffer + pending,
                     static_cast<int>(sizeof gTransferBuffer - pending), 0);
    if (session->state != DGET_RECEIVING) return;  // what came is dropped
    if (count == SOCKET_ERROR) {
      if (!flush()) return;
      if (WouldBlock(WSAGetLastError())) {
        if (moved == 0) SelectGet(session, WMU_DCCGET_READ, FD_READ | FD_CLOSE);
        return;
      }
      if (session->size != 0 && session->received >= session->size) FinishDccGet(session);
      else FailDccGet(kGetIncomplete, session, 1);
      return;
    }
    if (count == 0) {
      if (flush()) FinishDccGet(session);
      return;
    }
    moved += static_cast<std::uint32_t>(count);
    // Bytes beyond the offered size are not written: the file holds what was offered.
    std::uint32_t room = session->size != 0 ? (session->size > session->received ? session->size - session->received : 0)
                                            : 0xffffffffu - session->received;
    bool beyond = static_cast<std::uint32_t>(count) > room;
    std::uint32_t keep = beyond ? room : static_cast<std::uint32_t>(count);
    if (session->size == 0 && beyond) {
      if (flush()) FailDccGet(kGetIncomplete, session, 1);  // past what 32-bit positions can acknowledge
      return;
    }
    session->received += keep;
    pending += keep;
    ShowDccGetProgress(session);
    bool reading = SendAck(session, session->received);
    if (!IsDccGetSession(session) || session->state != DGET_RECEIVING) return;
    if (beyond) {
      if (flush()) FinishDccGet(session);
      return;
    }
    if (!reading) {  // reading waits until the acknowledgement has gone
      flush();
      return;
    }
  }
  flush();
}

void SendDccGetAck(DccGetSession* session) {
  if (session == nullptr || session->socket == -1) return;
  SendAck(session, session->received);
}

void ShowDccGetProgress(DccGetSession* session) {
  if (session == nullptr) return;
  NoteProgress(session, session->received, session->size);
}

void PaintDccGetProgress(DccGetSession* session) {
  if (session == nullptr) return;
  PaintProgress(session, session->received, session->size, "Get", DrawDccGetPane);
}

void OnDccProgressTimer() {
  KillTimer(gMainWnd, TIMER_DCC_PROGRESS);
  gDccProgressTimer = 0;
  for (DccSendSession* send = gDccSends; send != nullptr; send = send->next) PaintDccSendProgress(send);
  for (DccGetSession* get = gDccGets; get != nullptr; get = get->next) PaintDccGetProgress(get);
}

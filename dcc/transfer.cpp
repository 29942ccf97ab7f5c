// DCC file data transfer on both ends: the sender's blocks, its reading of 4-byte acknowledgements, fast
// send and the send pump; the receiver's writing and acknowledging; the progress of both.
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

constexpr int kBufferSize = 4096;  // one buffer for every transfer: the largest block and the largest read
constexpr int kPumpPostsInARow = 20;
constexpr UINT kPumpTimerMs = 1;
constexpr LPARAM kWriteEvent = 2;
constexpr long kSendEvents = FD_READ | FD_WRITE | FD_CLOSE;
constexpr char kSendIncomplete[] = "DCC Send incomplete!";
constexpr char kGetIncomplete[] = "DCC Get incomplete!";

char gTransferBuffer[kBufferSize];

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

// The shared progress step: percent, switchbar button, pane and title; kind is "Send" or "Get".
template <typename Session, typename Draw>
void ShowProgress(Session* session, std::uint32_t count, std::uint32_t size, const char* kind, Draw draw) {
  char title[400];
  if (size == 0) {
    draw(session, DCC_PANE_COUNTS, nullptr);
    std::snprintf(title, sizeof title, "%lu %s %s %s", static_cast<unsigned long>(count), kind, session->nick.c_str(),
                  session->fileName.c_str());
    if (session->window != nullptr) SetWindowText(session->window, title);
    return;
  }
  std::uint32_t percent = Percent(count, size);
  if (session->percentage != 0 && static_cast<std::uint32_t>(session->percentage) >= percent) {
    draw(session, DCC_PANE_COUNTS, nullptr);
    return;
  }
  session->percentage = static_cast<int>(percent);
  if (session->switchbarThreshold >= 0 && static_cast<int>(percent) >= session->switchbarThreshold)
    RepaintDccSwitchbarButton(session->window);
  draw(session, DCC_PANE_COUNTS | DCC_PANE_BAR, nullptr);
  std::snprintf(title, sizeof title, "%lu%% %s %s %s", static_cast<unsigned long>(percent), kind, session->nick.c_str(),
                session->fileName.c_str());
  if (session->window != nullptr) SetWindowText(session->window, title);
}

void PostBlockRequest(DccSendSession* session) {
  PostMessage(gMainWnd, WMU_DCCSEND_DATA, static_cast<WPARAM>(session->socket), kWriteEvent);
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
  session->lastActivity = DccNow();
  off_t position = ::lseek(session->file, 0, SEEK_CUR);
  std::uint32_t left = session->fileSize > session->sent ? session->fileSize - session->sent : 0;
  int want = session->blockSize < 1 || session->blockSize > kBufferSize ? kBufferSize : session->blockSize;
  if (static_cast<std::uint32_t>(want) > left) want = static_cast<int>(left);
  if (want == 0) return;  // every byte is out: the last acknowledgements end the send
  ssize_t read = ::read(session->file, gTransferBuffer, static_cast<size_t>(want));
  if (read < 0 || position < 0) {
    FailDccSend("Error reading file!", session);
    return;
  }
  if (read == 0) return;
  int sent = send(static_cast<SOCKET>(session->socket), gTransferBuffer, static_cast<int>(read), 0);
  if (sent == SOCKET_ERROR) {
    if (WouldBlock(WSAGetLastError())) {
      ::lseek(session->file, position, SEEK_SET);
      SelectSendData(session);
      return;
    }
    FailDccSend(kSendIncomplete, session);
    return;
  }
  if (sent < read) ::lseek(session->file, position + sent, SEEK_SET);
  session->sent += static_cast<std::uint32_t>(sent);
  ShowDccSendProgress(session);
  if (session->state != DSEND_SENDING) return;
  if (gPumpDcc > 0 && session->sent - session->acknowledged < static_cast<std::uint32_t>(gPumpDcc))
    RequestNextDccSendBlock(session);
}

void OnDccSendAck(DccSendSession* session) {
  if (session == nullptr || session->state != DSEND_SENDING) return;
  session->lastActivity = DccNow();
  int missing = 4 - session->ackCount;
  int count = recv(static_cast<SOCKET>(session->socket), reinterpret_cast<char*>(session->ackBytes) + session->ackCount,
                   missing, 0);
  if (count == 0) {
    FinishDccSend(session);
    return;
  }
  if (count == SOCKET_ERROR) {
    if (WouldBlock(WSAGetLastError())) SelectSendData(session);
    else FailDccSend(kSendIncomplete, session);
    return;
  }
  session->ackCount += count;
  if (session->ackCount < 4) return;
  session->ackCount = 0;
  const unsigned char* b = session->ackBytes;
  session->acknowledged = (std::uint32_t{b[0]} << 24) | (std::uint32_t{b[1]} << 16) | (std::uint32_t{b[2]} << 8) | b[3];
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
  RequestNextDccSendBlock(session);
}

void ShowDccSendProgress(DccSendSession* session) {
  if (session == nullptr) return;
  std::uint32_t count = session->fileSize == 0 ? session->sent : session->acknowledged;
  ShowProgress(session, count, session->fileSize, "Send", DrawDccSendPane);
}

// ---------------------------------------------------------------------------------------------------
// The receiver.

void OnDccGetRead(DccGetSession* session) {
  if (session == nullptr) return;
  session->lastActivity = DccNow();
  int count = recv(static_cast<SOCKET>(session->socket), gTransferBuffer, kBufferSize, 0);
  if (session->state != DGET_RECEIVING) return;  // what came is dropped
  if (count == SOCKET_ERROR) {
    if (WouldBlock(WSAGetLastError())) {
      SelectGet(session, WMU_DCCGET_READ, FD_READ | FD_CLOSE);
      return;
    }
    if (session->size != 0 && session->received >= session->size) FinishDccGet(session);
    else FailDccGet(kGetIncomplete, session, 1);
    return;
  }
  if (count == 0) {
    FinishDccGet(session);
    return;
  }
  // Bytes beyond the offered size are not written: the file holds what was offered.
  std::uint32_t room = session->size != 0 ? (session->size > session->received ? session->size - session->received : 0)
                                          : 0xffffffffu - session->received;
  bool beyond = static_cast<std::uint32_t>(count) > room;
  std::uint32_t keep = beyond ? room : static_cast<std::uint32_t>(count);
  if (session->size == 0 && beyond) {
    FailDccGet(kGetIncomplete, session, 1);  // past what 32-bit positions can acknowledge
    return;
  }
  session->received += keep;
  if (session->resumePosition != 0) ::lseek(session->file, 0, SEEK_END);
  if (keep > 0 && ::write(session->file, gTransferBuffer, keep) != static_cast<ssize_t>(keep)) {
    FailDccGet("Error writing to file!", session, 1);
    return;
  }
  ShowDccGetProgress(session);
  SendDccGetAck(session);
  if (!IsDccGetSession(session) || session->state != DGET_RECEIVING) return;
  if (beyond) FinishDccGet(session);
}

void SendDccGetAck(DccGetSession* session) {
  if (session == nullptr || session->socket == -1) return;
  session->lastActivity = DccNow();
  std::uint32_t count = session->received;
  unsigned char bytes[4] = {static_cast<unsigned char>(count >> 24), static_cast<unsigned char>(count >> 16),
                            static_cast<unsigned char>(count >> 8), static_cast<unsigned char>(count)};
  int sent = send(static_cast<SOCKET>(session->socket), reinterpret_cast<const char*>(bytes), 4, 0);
  if (sent == 4) {
    SelectGet(session, WMU_DCCGET_READ, FD_READ | FD_CLOSE);
    return;
  }
  if (sent == SOCKET_ERROR && WouldBlock(WSAGetLastError())) {
    SelectGet(session, WMU_DCCGET_WRITE, FD_WRITE | FD_CLOSE);
    return;
  }
  FailDccGet(kGetIncomplete, session, 1);
}

void ShowDccGetProgress(DccGetSession* session) {
  if (session == nullptr) return;
  ShowProgress(session, session->received, session->size, "Get", DrawDccGetPane);
}

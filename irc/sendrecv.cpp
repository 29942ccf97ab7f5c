// The server send queue and the receive path that cuts the stream into lines.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/appmsg.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/log.h"
#include "core/print.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/socket.h"
#include "platform/window.h"
#include "core/config.h"
#include "script/script.h"

ListNode* gSendQueue = nullptr;
int gServerLinesPrinted = 0;
int gInServerLine = 0;
int gServerReadDeferred = 0;
int gDebugOn = 0;

static constexpr int kLinesBeforePump = 20;
static constexpr int kLinesAfterPump = 10;
// One read notice takes what the socket holds, read by read, up to this many bytes; a fuller socket
// brings the next notice.
static constexpr int kBytesPerNotice = 64 * 1024;

// The socket is read ahead, up to a notice's bytes in one call; the reads that hand bytes to the line
// gathering take at most SERVER_READ_MAX of them each, so the pump between reads keeps its pace. Bytes
// left when a notice ends bring a notice of their own.
static char sReadAhead[kBytesPerNotice];
static int sAheadStart = 0;
static int sAheadEnd = 0;
static bool sAheadFillShort = true;  // the last fill took what the socket held: it was found empty
static char sServerLine[SERVER_LINE_MAX + 1];
static int sServerLineLength = 0;
static int sSkippingToLineEnd = 0;  // a line was cut at its limit: its tail is dropped up to the next LF
static int sReading = 0;      // OnServerRead is running
static int sReadMissed = 0;   // a read notice came while it ran

static void DropReadAhead() {
  sAheadStart = sAheadEnd = 0;
  sAheadFillShort = true;
}

static void NoticeReadAhead() {
  if (sAheadEnd > sAheadStart && gServerSocket != INVALID_SOCKET)
    PostMessage(gMainWnd, WMU_SERVER_SOCKET, static_cast<WPARAM>(gServerSocket), FD_READ);
}

void ClearServerLineBuffer() {
  sServerLineLength = 0;
  sSkippingToLineEnd = 0;
  DropReadAhead();
}

void RearmServerSocket() {
  if (gServerSocket == INVALID_SOCKET) return;
  WSAAsyncSelect(gServerSocket, gMainWnd, WMU_SERVER_SOCKET, FD_READ | FD_WRITE | FD_CLOSE);
  NoticeReadAhead();
}

// A line goes out as one line: every break in it (from text that a command or a remote peer put into
// it) becomes a blank; only its own end, the final LF and a CR right before it, stays.
static void FlattenLineBreaks(std::string& line) {
  std::size_t end = line.size();
  if (end > 0 && line[end - 1] == '\n' && --end > 0 && line[end - 1] == '\r') --end;
  for (std::size_t i = 0; i < end; ++i)
    if (line[i] == '\r' || line[i] == '\n') line[i] = ' ';
}

// A server that never reads must not make the queue grow without end: past this many lines the session
// ends, as a server ends a client whose queue it cannot empty.
static constexpr int kSendQueueMaxLines = 4096;
static int sQueuedLines = 0;  // nodes in gSendQueue; the queue is freed elsewhere by setting it to null

// aux1 of a queued node: 1 when its text is the unsent tail of a line that was partly sent. The line was
// logged whole when its first part went out; a tail is never logged, so no piece of a secret escapes
// the masking, which only recognises whole lines.
static constexpr int kTailOfSentLine = 1;

static void QueueLine(const char* text, int kind, bool front, int tail = 0) {
  ListNode* head = front ? ListPushFront(gSendQueue, text, 0, kind) : ListAdd(gSendQueue, text, LIST_APPEND, kind);
  if (head == nullptr) return;
  gSendQueue = head;
  if (front) head->aux1 = tail;
  ++sQueuedLines;
}

// Only the node handed to the socket is marked, and it is the head, or the second node once a partial
// send put its tail in front; so the walk never goes past the second node.
static void DropSentNodes() {
  if (gSendQueue == nullptr) {
    sQueuedLines = 0;
    return;
  }
  ListNode* second = gSendQueue->next;
  for (ListNode* node : {gSendQueue, second}) {
    if (node == nullptr || node->value != -1) continue;
    gSendQueue = ListRemove(gSendQueue, node);
    if (sQueuedLines > 0) --sQueuedLines;
  }
}

static int EndOnFullQueue() {
  PrintSeparated(gStatusWnd, "*** Send queue exceeded", gColourInfo2);
  ScheduleReconnect(0);
  CloseServerConnection("*** Disconnected");
  return 0;
}

int SendToServer(const char* line, int kind) {
  if (gServerSocket == INVALID_SOCKET) {
    CloseServerConnection("*** Not connected to IRC server");
    return 0;
  }
  DropSentNodes();
  std::string text = line ? line : "";
  FlattenLineBreaks(text);
  ListNode* head = nullptr;
  int tail = 0;
  if (gSendQueue) {
    if (!text.empty()) {
      if (sQueuedLines >= kSendQueueMaxLines) return EndOnFullQueue();
      QueueLine(text.c_str(), kind, false);
    }
    head = gSendQueue;
    kind = head->value;
    head->value = -1;
    text = head->text;
    tail = head->aux1;
  }
  if (text.empty()) return 1;
  if (CheckFloodOnSend(text.c_str(), kind)) return 0;

  int length = static_cast<int>(text.size());
  int sent = send(gServerSocket, text.data(), length, 0);
  if (sent == SOCKET_ERROR) {
    int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK || error == WSAEINPROGRESS) {
      if (head)
        head->value = 0;
      else
        QueueLine(text.c_str(), 0, true);
      RearmServerSocket();
      return 0;
    }
    if (error != 0) {
      char message[SERVER_TEXT_SIZE];
      std::snprintf(message, sizeof message, "*** Send error %s", GetSocketErrorText(error));
      PrintSeparated(gStatusWnd, message, gColourInfo2);
    }
    ScheduleReconnect(0);
    CloseServerConnection("*** Disconnected");
    return 0;
  }
  if (sent < length) QueueLine(text.c_str() + sent, 0, true, kTailOfSentLine);
  CountSentLine(sent);
  if (gDebugOn && tail != kTailOfSentLine) WriteDebugLine(text.c_str());
  if (gSendQueue) RearmServerSocket();
  return 1;
}

void SendQuit() {
  char line[SERVER_TEXT_SIZE];
  char message[kEvaluateBufferSize];
  std::snprintf(message, sizeof message, "%s", gQuitMessage.c_str());
  if (message[0]) EvaluateText(gActiveChild ? gActiveChild : gStatusWnd, message, 0);
  if (message[0])
    std::snprintf(line, sizeof line, "QUIT :%s\n", message);
  else
    std::snprintf(line, sizeof line, "QUIT :Leaving\n");
  SendToServer(line, 0);
  gQuitSent = 1;
}

// Lets the other waiting messages run, leaving the server's own notices queued. Commands stay queued
// too: one may open a modal dialog (the channels folder on connect), and the server would go unread
// until it closed; the program's loop runs them once this read is over.
static void PumpOtherMessages() {
  MSG msg;
  for (;;) {
    if (!PeekMessage(&msg, nullptr, 0, WM_COMMAND - 1, PM_REMOVE) &&
        !PeekMessage(&msg, nullptr, WM_COMMAND + 1, WMU_SERVER_SOCKET - 1, PM_REMOVE) &&
        !PeekMessage(&msg, nullptr, WMU_SERVER_SOCKET + 1, 0xffffffffu, PM_REMOVE))
      return;
    // The program's own loop must see a quit that a handler asked for while this pump ran.
    if (msg.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (gMdiClient && TranslateMDISysAccel(gMdiClient, &msg)) return;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

static int CloseOnReadError(int error) {
  ReleaseHeldNames();
  if (error != 0 && gConnected) {
    char message[SERVER_TEXT_SIZE];
    std::snprintf(message, sizeof message, "*** %s", GetSocketErrorText(error));
    PrintSeparated(gStatusWnd, message, gColourInfo2);
  }
  if (gConnected) {
    PrintSeparator(gStatusWnd, gColourInfo);
    PrintToWindow(gStatusWnd, "*** Disconnected", gColourInfo);
  }
  ScheduleReconnect(0);
  CloseServerConnection("");
  gQuitSent = 0;
  return 0;
}

static void DispatchGatheredLine() {
  sServerLine[sServerLineLength] = '\0';
  int length = sServerLineLength;
  sServerLineLength = 0;
  if (length == 0) return;
  gInServerLine = 1;
  HandleServerLine(sServerLine);
  gInServerLine = 0;
}

// Gathers the bytes of one read into lines (CR dropped) and dispatches each line at its LF. A handler that
// closes this session ends the gathering: the rest of the read belongs to that session.
static void TakeReadBytes(const char* bytes, int count, unsigned session) {
  auto ended = [session] { return gServerSession != session || gServerSocket == INVALID_SOCKET; };
  const char* p = bytes;
  const char* end = bytes + count;
  while (p < end) {
    const char* lineEnd = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)));
    const char* stop = lineEnd != nullptr ? lineEnd : end;
    if (!sSkippingToLineEnd) {
      // The bytes up to the LF go on in runs between CRs.
      size_t length = static_cast<size_t>(sServerLineLength);
      while (p < stop) {
        const char* cr = static_cast<const char*>(std::memchr(p, '\r', static_cast<size_t>(stop - p)));
        const char* runEnd = cr != nullptr ? cr : stop;
        size_t run = static_cast<size_t>(runEnd - p);
        size_t room = SERVER_LINE_MAX - length;
        if (run >= room) {
          // The tail of an over-long line is never a line of its own: remote text could forge commands.
          std::memcpy(sServerLine + length, p, room);
          sServerLineLength = SERVER_LINE_MAX;
          DispatchGatheredLine();
          sSkippingToLineEnd = 1;
          if (ended()) {
            ClearServerLineBuffer();
            return;
          }
          break;
        }
        std::memcpy(sServerLine + length, p, run);
        length += run;
        p = cr != nullptr ? cr + 1 : stop;
      }
      if (!sSkippingToLineEnd) sServerLineLength = static_cast<int>(length);
    }
    if (lineEnd == nullptr) return;
    p = lineEnd + 1;
    if (sSkippingToLineEnd)
      sSkippingToLineEnd = 0;
    else
      DispatchGatheredLine();
    if (ended()) {
      ClearServerLineBuffer();
      return;
    }
  }
}

static constexpr int kSessionEnded = -1;

// Reads the socket into the empty read-ahead: the bytes read, or what recv returned.
static int FillReadAhead() {
  int got = recv(gServerSocket, sReadAhead, kBytesPerNotice, 0);
  sAheadStart = 0;
  sAheadEnd = got > 0 ? got : 0;
  sAheadFillShort = got < kBytesPerNotice;
  return got;
}

// One read of at most SERVER_READ_MAX bytes, its lines dispatched: the bytes read (the session may have
// ended in a handler since), 0 when the socket would block, kSessionEnded when nothing was read and the
// session is over.
static int ReadOnce(unsigned session) {
  // Held NAMES nicks hold the pump back until the read ends or another line comes: what the pump runs
  // may read the nick lists.
  if (gServerLinesPrinted >= kLinesBeforePump && !NamesHeld()) {
    gServerLinesPrinted = kLinesAfterPump;
    FlushLogBatches();  // what the pump runs may read or close the logs
    PumpOtherMessages();
    BeginLogBatch();
    if (gServerSession != session || gServerSocket == INVALID_SOCKET) return kSessionEnded;
  }
  int got = sAheadEnd - sAheadStart;
  if (got == 0) got = FillReadAhead();
  if (got > 0) {
    if (got > SERVER_READ_MAX) got = SERVER_READ_MAX;
    const char* bytes = sReadAhead + sAheadStart;
    sAheadStart += got;
    TakeReadBytes(bytes, got, session);
    if (gServerSession != session || gServerSocket == INVALID_SOCKET) DropReadAhead();
    return got;
  }
  if (got == 0) return CloseOnReadError(0), kSessionEnded;
  int error = WSAGetLastError();
  if (error == WSAEWOULDBLOCK || error == WSAEINPROGRESS) {
    RearmServerSocket();
    return 0;
  }
  return CloseOnReadError(error), kSessionEnded;
}

// 1 when anything was read.
static int ReadServerData(LPARAM notice) {
  if (gServerSocket == INVALID_SOCKET) return 0;
  // Read notices come only after the connect succeeded: a reset before the first line still ends a
  // connected session, which the status window shows.
  if (gConnecting) MarkConnected();
  int error = WSAGETSELECTERROR(notice);
  if (error != 0) return CloseOnReadError(error);
  if (gServerReadDeferred != 0) {
    gServerReadDeferred = 2;
    return 0;
  }
  const unsigned session = gServerSession;
  int taken = 0;
  for (;;) {
    int got = ReadOnce(session);
    if (got <= 0) return taken > 0 ? 1 : 0;
    if (gServerSession != session || gServerSocket == INVALID_SOCKET) return 1;
    taken += got;
    // The socket was found empty and all it gave is taken. With NAMES nicks held it is asked again, since
    // every return releases them into the whole list; the notice's bytes still bound the read.
    if (sAheadStart == sAheadEnd && sAheadFillShort && !NamesHeld()) return 1;
    if (gServerReadDeferred != 0) {
      // A DDE wait begun by a handler leaves the rest unread until the wait ends.
      if (sAheadStart < sAheadEnd) gServerReadDeferred = 2;
      return 1;
    }
    if (taken >= kBytesPerNotice) {
      NoticeReadAhead();
      return 1;
    }
  }
}

// The lines logged while a notice is read are written together when it is done.
static int ReadServerDataLogged(LPARAM notice) {
  BeginLogBatch();
  int result = ReadServerData(notice);
  ReleaseHeldNames();
  FlushLogBatches();
  return result;
}

bool ServerReadMayHoldNames() { return sReading != 0; }

int OnServerRead(LPARAM notice) {
  // Never nested: the line buffer holds the tokens of the line being handled.
  if (sReading) {
    sReadMissed = 1;
    return 0;
  }
  sReading = 1;
  sReadMissed = 0;
  int result = ReadServerDataLogged(notice);
  sReading = 0;
  if (sReadMissed) {
    sReadMissed = 0;
    RearmServerSocket();  // brings the missed read notice again
  }
  return result;
}

// Script socket data: the receive queue offered to SOCKREAD events and taken by /sockread, the send
// queue filled by /sockwrite and drained by the write notices, and the end of a connection.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/binvars.h"
#include "commands/echo.h"
#include "commands/events.h"
#include "commands/sockets.h"
#include "core/appmsg.h"
#include "core/core.h"
#include "core/options.h"
#include "core/window.h"
#include "platform/clock.h"
#include "platform/socket.h"
#include "platform/window.h"
#include "script/errors.h"
#include "script/variables.h"

namespace {

constexpr std::size_t kSocketLineMax = 600;  // longest line /sockread gives a variable

// SEND_DRAINED means the queue is empty and SEND_WAITING that bytes remain for a later write
// notice. SEND_FAILED leaves the record and its unsent bytes in place, so the caller decides what
// becomes of the connection.
enum SendStatus { SEND_DRAINED, SEND_WAITING, SEND_FAILED };

// Sends as much of the send queue as the network takes now.
SendStatus SendQueued(ScriptSocket* record) {
  while (!record->sendQueue.empty()) {
    int sent = send(record->socket, record->sendQueue.data(), static_cast<int>(record->sendQueue.size()), 0);
    if (sent == SOCKET_ERROR) {
      if (WSAGetLastError() != WSAEWOULDBLOCK) return SEND_FAILED;
      // A full network buffer is no failure. Selecting again asks for a write notice, and
      // OnSockWrite carries on from there.
      SelectSocketData(record);
      return SEND_WAITING;
    }
    if (sent == 0) return SEND_WAITING;
    record->lastSend = GetTimeNow();
    record->sent += static_cast<unsigned long>(sent);
    // send may take only a part: of 5000 bytes with 3000 taken, 2000 stay at the front for the
    // next pass.
    record->sendQueue.erase(0, static_cast<std::size_t>(sent));
  }
  record->sendQueue.shrink_to_fit();
  return SEND_DRAINED;
}

// Fires the event when events are on, then frees the record when it still lives.
void EndSocket(ScriptSocket* record, const char* event, int code) {
  if (gEventsOn) FireSocketEvent(event, record, code);
  // The event's script may have closed the socket, so the pointer is looked up in the list before
  // it is used again.
  if (IsScriptSocket(record)) FreeScriptSocket(record);
}

CommandResult ReportSocketText(const char* format, const char* name) {
  char line[SCRIPT_ERROR_SIZE];
  std::snprintf(line, sizeof line, format, name);
  return ReportText(line);
}

}  // namespace

void OnSockRead(WPARAM socketHandle, LPARAM notice) {
  ScriptSocket* record = FindSocketByHandle(static_cast<SOCKET>(socketHandle));
  if (record == nullptr || record->state != SOCK_ACTIVE) return;
  bool closeEvent = WSAGETSELECTEVENT(notice) == FD_CLOSE;
  if (WSAGETSELECTERROR(notice) != 0) return EndSocket(record, closeEvent ? "SOCKCLOSE" : "SOCKREAD", 3);
  record->lastReceive = GetTimeNow();
  // The queue stays within kReceiveQueueMax: with 4000 bytes held, room is 96. When it is full
  // nothing is received, and selecting again asks for a new notice of the data still in the
  // network.
  if (record->receiveQueue.size() < kReceiveQueueMax) {
    char bytes[kReceiveQueueMax];
    int room = static_cast<int>(kReceiveQueueMax - record->receiveQueue.size());
    int got = recv(record->socket, bytes, room, 0);
    if (got == 0) return EndSocket(record, "SOCKCLOSE", 0);
    if (got == SOCKET_ERROR) {
      if (WSAGetLastError() == WSAEWOULDBLOCK) return SelectSocketData(record);
      return EndSocket(record, "SOCKCLOSE", 3);
    }
    if (!gEventsOn) {
      record->receiveQueue.clear();
      return;
    }
    record->receiveQueue.append(bytes, static_cast<std::size_t>(got));
  } else {
    SelectSocketData(record);
  }
  for (;;) {
    // CmdSockread answers through readState. READ_NONE after the event means that no script took
    // anything, and the queue is dropped; READ_MORE fires the event again; READ_DONE keeps an
    // unfinished line for the next notice. Without the reset before each event, an old answer
    // would pass for a new one.
    record->readState = READ_NONE;
    FireSocketEvent("SOCKREAD", record, 0);
    if (!IsScriptSocket(record)) return;
    if (record->readState == READ_NONE) {
      record->receiveQueue.clear();
      return;
    }
    if (record->readState != READ_MORE) break;
  }
  // Data may still wait in the network at the close, so the notices are asked for again; SOCKCLOSE
  // comes when recv returns 0.
  if (closeEvent) SelectSocketData(record);
}

void OnSockWrite(WPARAM socketHandle, LPARAM notice) {
  ScriptSocket* record = FindSocketByHandle(static_cast<SOCKET>(socketHandle));
  if (record == nullptr || record->state != SOCK_ACTIVE) return;
  if (WSAGETSELECTERROR(notice) != 0) return EndSocket(record, "SOCKWRITE", 3);
  // A write notice with nothing queued, such as the first one after connecting, fires no event.
  if (record->sendQueue.empty()) return;
  SendStatus status = SendQueued(record);
  if (status == SEND_FAILED) return EndSocket(record, "SOCKWRITE", 3);
  if (status == SEND_DRAINED && gEventsOn) FireSocketEvent("SOCKWRITE", record, 0);
}

CommandResult CmdSockread(const CommandCall& call) {
  ScriptSocket* record = gEventSocket;
  if (!IsScriptSocket(record) || record->state != SOCK_ACTIVE) return ReportText("* /sockread: socket unavailable");
  record->bytesRead = 0;
  int index = 1;
  bool partial = false;
  if (strcasecmp(WordAt(call, index), "-f") == 0) {
    partial = true;
    ++index;
  }
  // A number outside the range is still consumed as a word but leaves this default, so 0 and 5000
  // both mean the whole queue. The count matters only to a binary variable; a % variable takes a
  // line.
  std::size_t count = kReceiveQueueMax;
  if (std::isdigit(static_cast<unsigned char>(WordAt(call, index)[0]))) {
    long asked = std::atol(WordAt(call, index++));
    if (asked > 0 && static_cast<std::size_t>(asked) < kReceiveQueueMax) count = static_cast<std::size_t>(asked);
  }
  std::string& queue = record->receiveQueue;
  if (count > queue.size()) count = queue.size();
  const char* target = WordAt(call, index);
  if (target[0] == '\0') {
    queue.clear();
    return CR_CONTINUE;
  }
  if (target[0] == '&') {
    if (StoreBinVar(FindBinVar(target), target, queue.data(), static_cast<int>(count)) == nullptr) {
      ReportCommandError(nullptr, "sockread", nullptr, CE_NO_MEMORY);
      return CR_ERROR;
    }
    record->bytesRead = static_cast<int>(count);
    record->received += count;
    queue.erase(0, count);
    // With 1000 bytes queued and a count of 400, 600 remain and the event fires again.
    record->readState = queue.empty() ? READ_DONE : READ_MORE;
    return CR_CONTINUE;
  }
  if (target[0] != '%') return ReportInvalid(call);
  // Set before the search for a line, so that a read which finds only part of one keeps those
  // bytes queued instead of having OnSockRead drop them.
  record->readState = READ_DONE;
  std::size_t lineFeed = queue.find('\n');
  std::size_t length = 0;
  std::size_t taken = 0;
  if (lineFeed != std::string::npos) {
    length = lineFeed;
    // taken includes the line feed and length does not. "abc" with CR and LF gives length 4 and
    // taken 5; the CR is then cut from length, so the variable gets 3 characters while 5 bytes
    // leave the queue.
    taken = lineFeed + 1;
  } else if (queue.size() >= kReceiveQueueMax || partial) {
    // A full queue without a line end gives a piece; -f takes the partial text that waits.
    length = taken = queue.size() < kSocketLineMax ? queue.size() : kSocketLineMax;
  } else {
    SetVariable(gStatusWnd, target, nullptr, call.work1, 0, TV_SET, 0, 0);
    return CR_CONTINUE;
  }
  // A 700-byte line gives its first 600 bytes now and the other 100 at the next read.
  if (length > kSocketLineMax) length = taken = kSocketLineMax;
  else if (taken == length + 1 && length > 0 && queue[length - 1] == '\r') --length;
  std::string line = queue.substr(0, length);
  SetVariable(gStatusWnd, target, line.c_str(), call.work1, 0, TV_SET, 0, 0);
  record->bytesRead = static_cast<int>(taken);
  record->received += taken;
  queue.erase(0, taken);
  if (queue.find('\n') != std::string::npos) record->readState = READ_MORE;
  return CR_CONTINUE;
}

CommandResult CmdSockwrite(const CommandCall& call) {
  int index = 1;
  bool asText = false;
  bool lineEnd = false;
  if (WordAt(call, 1)[0] == '-') {
    for (const char* c = WordAt(call, 1) + 1; *c; ++c) {
      if (*c == 't' || *c == 'T') asText = true;
      if (*c == 'n' || *c == 'N') lineEnd = true;
    }
    index = 2;
  }
  if (!HasWord(call, index)) return ReportInsufficient(call);
  const char* name = WordAt(call, index);
  std::vector<ScriptSocket*> targets;
  if (std::strpbrk(name, "*?") != nullptr) {
    // FindSocketByMask reads a null start as the head of the list, so the end of the list must
    // stop the loop here or it would begin again.
    for (ScriptSocket* s = FindSocketByMask(name, nullptr); s != nullptr;
         s = s->next != nullptr ? FindSocketByMask(name, s->next) : nullptr)
      targets.push_back(s);
    if (targets.empty()) return ReportSocketText("* /sockwrite: '%s' no matching sockets", name);
  } else {
    ScriptSocket* s = FindSocketByName(name);
    if (s == nullptr) return ReportSocketText("* /sockwrite: '%s' no such socket", name);
    if (s->state != SOCK_ACTIVE) return ReportSocketText("* /sockwrite: '%s' not connected", name);
    targets.push_back(s);
  }
  std::string data;
  const char* dataWord = WordAt(call, index + 1);
  if (dataWord[0] == '\0') {
    if (!lineEnd) return ReportInsufficient(call);
    data = "\r\n";
  } else if (dataWord[0] == '&' && !asText) {
    // A binary variable goes out byte for byte, without a line end even when -n is given.
    ListNode* variable = FindBinVar(dataWord);
    if (variable == nullptr) return ReportSocketText("* /sockwrite: '%s' doesn't exist", dataWord);
    data.assign(BinVarBytes(variable), static_cast<std::size_t>(BinVarCount(variable)));
  } else {
    data = JoinWordsFrom(call, index + 1);
    if (lineEnd && data.back() != '\n') data += "\r\n";
  }
  for (ScriptSocket* s : targets) {
    if (!IsScriptSocket(s) || s->state != SOCK_ACTIVE) continue;
    // With 8000 bytes waiting, 200 more are refused whole. The return also ends the loop of a
    // mask, so sockets earlier in the list have already been given the data.
    if (s->sendQueue.size() + data.size() > kSendQueueMax)
      return ReportSocketText("* /sockwrite: '%s' queue would exceed 8192 bytes", name);
    s->sendQueue += data;
    SendStatus status = SendQueued(s);
    if (status == SEND_FAILED) return ReportText("* /sockwrite: socket error");
    // Posted rather than fired, so the event comes after this command. When bytes remain,
    // OnSockWrite fires it once they have gone.
    if (status == SEND_DRAINED && gEventsOn)
      PostMessage(gMainWnd, WMU_SOCK_WRITTEN, 0, reinterpret_cast<LPARAM>(s));
  }
  return CR_CONTINUE;
}

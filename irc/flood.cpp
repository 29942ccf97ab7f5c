// Flood control: the hold with its PING round trip and the per-host flood queue.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/linelist.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/socket.h"

// Keeps outgoing lines from overrunning the server's input limit. CheckFloodOnSend decides before
// a send whether a line may go, and CountSentLine adds up what went. At gFloodTrigger a hold
// begins: a PING is sent and further lines wait in gFloodQueue until EndFloodHold clears the count
// and flushes them. A node's value of 0 marks a plain line; otherwise its text starts with the
// address of the user who caused it and a blank, which the flush strips.
int gFloodOn = 0;
int gFloodTrigger = 300;
int gFloodQueueLines = 10;
int gFloodUserLines = 4;
int gFloodIgnoreSeconds = 0;
int gFloodBytes = 0;
int gFloodAverage = 0;
int gFloodHold = 0;
ListNode* gFloodQueue = nullptr;

static const char kFloodIgnoreSwitches[] = ",private,channel,notice,ctcp,invite";

void ResetFloodControl() {
  gFloodBytes = 0;
  gFloodHold = 0;
  gFloodAverage = 0;
  ListFree(gFloodQueue);
  gFloodQueue = nullptr;
}

// The prefix must be in capitals, as only the text is folded.
static bool StartsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    char a = *text, b = *prefix;
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
    if (a != b) return false;
  }
  return true;
}

// The host key of a queued node: from its first "@" up to and including the blank after it.
static std::string HostKey(const ListNode* node) {
  if (node->value == 0 || !node->text) return std::string();
  const char* at = std::strchr(node->text, '@');
  if (!at) return std::string();
  const char* blank = std::strchr(at, ' ');
  return blank ? std::string(at, blank - at + 1) : std::string();
}

static bool SameHost(const ListNode* node, const std::string& key) {
  if (key.empty()) return false;
  std::string other = HostKey(node);
  return !other.empty() && CompareNoCase(other.c_str(), key.c_str()) == 0;
}

// The sender of the server line being handled, when a line is being handled.
static const char* CauseNick() {
  if (!gInServerLine || !gServerTokens[0] || !gServerTokens[0][0]) return nullptr;
  return gServerTokens[0];
}
static const char* CauseAddress() { return gInServerLine ? gSenderAddress : nullptr; }

void QueueFloodLine(const char* line, int kind) {
  if (!line) return;
  // Lines other than messages and notices become kind 0, which neither the per-host limit nor the
  // trimming below drops.
  if (!StartsWithNoCase(line, "PRIVMSG ") && !StartsWithNoCase(line, "NOTICE ")) kind = 0;

  const char* nick = CauseNick();
  const char* address = CauseAddress();
  const char* hostPart = address ? std::strchr(address, '@') : nullptr;
  std::string text;
  if (kind == 0) {
    text = line;
  } else if (hostPart && nick) {
    text = std::string(nick) + hostPart + " " + line;
  } else if (hostPart) {
    text = std::string(hostPart) + " " + line;
  } else {
    // Without a known address the lines share the key "@ " and so count as one host when rounds
    // are formed.
    text = std::string("@ ") + line;
  }

  std::string key;
  ListNode* firstOfHost = nullptr;
  int hostLines = 0;
  if (hostPart) {
    key = std::string(hostPart) + " ";
    for (ListNode* node = gFloodQueue; node; node = node->next) {
      if (SameHost(node, key)) {
        if (!firstOfHost) firstOfHost = node;
        ++hostLines;
      }
    }
  }

  // With gFloodUserLines at 4, a host's fifth waiting line is dropped, and the host is ignored for
  // a while if gFloodIgnoreSeconds is set.
  if (kind != 0 && hostPart && hostLines >= gFloodUserLines) {
    if (gFloodIgnoreSeconds > 0 && nick && address) {
      std::string mask = std::strchr(address, '@') ? std::string("*!*") + hostPart : std::string("*!") + address;
      UpdateIgnoreList(1, mask.c_str(), kFloodIgnoreSwitches, gFloodIgnoreSeconds, 1);
    }
    return;
  }

  // One round holds one line per host: the new line goes to the end of the first stretch, after its
  // host's first queued line, in which no host occurs twice.
  ListNode* start = firstOfHost ? firstOfHost->next : gFloodQueue;
  ListNode* stop = nullptr;
  for (ListNode* node = start; node && node != stop; node = node->next) {
    std::string nodeKey = HostKey(node);
    if (nodeKey.empty()) continue;
    for (ListNode* later = node->next; later && later != stop; later = later->next) {
      if (SameHost(later, nodeKey)) {
        stop = later;
        break;
      }
    }
  }
  ListNode* added = ListAdd(nullptr, text.c_str(), LIST_APPEND, kind);
  if (!added) return;
  gFloodQueue = ListSplice(gFloodQueue, stop, added);

  int count = ListCount(gFloodQueue);
  ListNode* node = gFloodQueue ? gFloodQueue->prev : nullptr;
  // Trims from the tail, which is the head's prev. The head and kind 0 lines stay, so the queue
  // can remain longer than the limit.
  while (count > gFloodQueueLines && node && node != gFloodQueue) {
    ListNode* previous = node->prev;
    if (node->value != 0) {
      gFloodQueue = ListRemove(gFloodQueue, node);
      --count;
    }
    node = previous;
  }
}

void StartFloodHold(const char* line, int kind) {
  gFloodHold = 1;
  QueueFloodLine(line, kind);
  char ping[IRC_FIELD_SIZE + 16];
  int length = std::snprintf(ping, sizeof ping, "PING :%s\n", gServerName);
  // The server handles lines in order, so its answer shows that it has worked through what was
  // sent before.
  if (gServerSocket != INVALID_SOCKET) send(gServerSocket, ping, length, 0);
}

void EndFloodHold() {
  // Must be cleared first, since FlushFloodQueue returns at once during a hold.
  gFloodHold = 0;
  gFloodBytes = 0;
  FlushFloodQueue();
}

int CheckFloodOnSend(const char* line, int kind) {
  if (!gFloodOn || kind == 0) return 0;
  int length = static_cast<int>(std::strlen(line));
  if (gFloodHold) {
    QueueFloodLine(line, kind);
    return 1;
  }
  // With a trigger of 300 and 250 bytes counted, a line of 60 starts a hold. The first line after
  // a reset passes this test whatever its length.
  if (gFloodBytes != 0 && gFloodBytes + length >= gFloodTrigger) {
    StartFloodHold(line, kind);
    return 1;
  }
  // Catches long lines when the byte count is 0: an average of 250 and a line of 400 give 325. The
  // average then drops by 150 to 100, so that it does not start a hold again at once.
  if (gFloodAverage != 0 && (gFloodAverage + length) / 2 >= gFloodTrigger) {
    gFloodAverage -= gFloodTrigger / 2;
    if (gFloodAverage < 0) gFloodAverage = 0;
    StartFloodHold(line, kind);
    return 1;
  }
  return 0;
}

void CountSentLine(int length) {
  gFloodAverage = gFloodAverage <= 0 ? length : (gFloodAverage + length) / 2;
  gFloodBytes += length;
  if (gFloodBytes > gFloodTrigger) gFloodBytes = gFloodTrigger;
}

void FlushFloodQueue() {
  if (gFloodHold) return;
  ListNode* queue = gFloodQueue;
  // The queue is detached because sending can queue new lines in gFloodQueue while this loop runs.
  gFloodQueue = nullptr;
  while (queue) {
    ListNode* node = queue;
    const char* line = node->text;
    if (node->value != 0) {
      const char* blank = std::strchr(line, ' ');
      line = (blank && blank[1]) ? blank + 1 : nullptr;
    }
    if (!line) {
      queue = ListPopFront(queue);
      continue;
    }
    // Popping frees the node and its text, so the line is copied first.
    std::string copy = line;
    queue = ListPopFront(queue);
    if (!SendToServer(copy.c_str(), 0)) break;
  }
  // Lines held while flushing go; what was not sent waits for the next flush.
  ListFree(gFloodQueue);
  gFloodQueue = queue;
}

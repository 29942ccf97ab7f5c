// Asynchronous host-name and address look-ups of Windows Sockets 1.1, and the local host name.
#include "platform/lookup.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/bsdnet.h"
#include "platform/net/socketstate.h"
#include "platform/window.h"

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// Each look-up runs the system's resolver on a worker thread of its own. The worker only fills an
// answer and hands it to the main thread through a channel (a list under a lock and a wake-up
// descriptor that the main loop watches); the main thread writes the caller's buffer and posts the
// notice, so a cancelled look-up never touches the caller's state.

namespace {

struct LookupAnswer {
  std::uintptr_t task;
  BsdHostAnswer host;
};

struct LookupChannel {
  std::mutex lock;
  std::vector<LookupAnswer> done;
  int wake = -1;
};

struct LookupJob {
  std::shared_ptr<LookupChannel> channel;  // outlives the main thread's state if the process ends first
  std::uintptr_t task;
  bool byAddress;
  std::string name;
  std::uint32_t address;
};

struct LookupTask {
  HWND window;
  UINT message;
  char* buffer;
  int length;
};

std::shared_ptr<LookupChannel> gLookupChannel;
QSocketNotifier* gLookupNotifier = nullptr;
std::map<std::uintptr_t, LookupTask> gLookupTasks;

// Task handles stay clear of the small numbers that callers use for their own ids.
constexpr std::uintptr_t kFirstTask = 0x10000;
constexpr std::uintptr_t kLastTask = 0x7fffffff;
std::uintptr_t gNextTask = kFirstTask;

void RunLookup(void* argument) {
  std::unique_ptr<LookupJob> job(static_cast<LookupJob*>(argument));
  LookupAnswer answer{job->task, job->byAddress ? BsdResolveAddress(job->address) : BsdResolveName(job->name)};
  std::lock_guard<std::mutex> hold(job->channel->lock);
  job->channel->done.push_back(std::move(answer));
  BsdWakeSignal(job->channel->wake);
}

std::size_t AlignUp(std::size_t n) { return (n + alignof(char*) - 1) & ~(alignof(char*) - 1); }

// Lays the answer out as a host entry at the start of buffer: the record, the two pointer lists, the
// addresses, then the texts. Returns the bytes used, or the bytes needed when they exceed length.
std::size_t WriteHostEntry(const BsdHostAnswer& host, char* buffer, std::size_t length, bool* fits) {
  std::size_t aliasList = AlignUp(sizeof(hostent));
  std::size_t addressList = aliasList + (host.aliases.size() + 1) * sizeof(char*);
  std::size_t addresses = addressList + (host.addresses.size() + 1) * sizeof(char*);
  std::size_t texts = addresses + host.addresses.size() * 4;
  std::size_t total = texts + host.name.size() + 1;
  for (const std::string& alias : host.aliases) total += alias.size() + 1;
  *fits = total <= length;
  if (!*fits) return total;
  std::memset(buffer, 0, total);
  auto* entry = reinterpret_cast<hostent*>(buffer);
  auto** aliasPointers = reinterpret_cast<char**>(buffer + aliasList);
  auto** addressPointers = reinterpret_cast<char**>(buffer + addressList);
  char* text = buffer + texts;
  entry->h_name = text;
  std::memcpy(text, host.name.c_str(), host.name.size() + 1);
  text += host.name.size() + 1;
  for (std::size_t i = 0; i < host.aliases.size(); ++i) {
    aliasPointers[i] = text;
    std::memcpy(text, host.aliases[i].c_str(), host.aliases[i].size() + 1);
    text += host.aliases[i].size() + 1;
  }
  aliasPointers[host.aliases.size()] = nullptr;
  for (std::size_t i = 0; i < host.addresses.size(); ++i) {
    char* slot = buffer + addresses + 4 * i;
    std::memcpy(slot, &host.addresses[i], 4);
    addressPointers[i] = slot;
  }
  addressPointers[host.addresses.size()] = nullptr;
  entry->h_aliases = aliasPointers;
  entry->h_addrtype = AF_INET;
  entry->h_length = 4;
  entry->h_addr_list = addressPointers;
  return total;
}

void Deliver(const LookupAnswer& answer) {
  auto it = gLookupTasks.find(answer.task);
  if (it == gLookupTasks.end()) return;  // cancelled
  LookupTask task = it->second;
  gLookupTasks.erase(it);
  int error = answer.host.error;
  std::size_t used = 0;
  if (error == 0) {
    bool fits;
    used = WriteHostEntry(answer.host, task.buffer, static_cast<std::size_t>(task.length), &fits);
    if (!fits) error = WSAENOBUFS;
  }
  PostMessage(task.window, task.message, static_cast<WPARAM>(answer.task),
              WSAMAKEASYNCREPLY(used > 0xffff ? 0xffff : used, error));
}

void DeliverAnswers() {
  std::vector<LookupAnswer> done;
  {
    std::lock_guard<std::mutex> hold(gLookupChannel->lock);
    BsdWakeDrain(gLookupChannel->wake);
    done.swap(gLookupChannel->done);
  }
  for (const LookupAnswer& answer : done) Deliver(answer);
}

bool OpenChannel() {
  if (gLookupChannel != nullptr) return true;
  if (QCoreApplication::instance() == nullptr) return false;
  int wake = BsdWakeOpen();
  if (wake < 0) return false;
  gLookupChannel = std::make_shared<LookupChannel>();
  gLookupChannel->wake = wake;
  gLookupNotifier = new QSocketNotifier(wake, QSocketNotifier::Read);
  QObject::connect(gLookupNotifier, &QSocketNotifier::activated, gLookupNotifier, [] { DeliverAnswers(); });
  return true;
}

std::uintptr_t NewTask() {
  for (;;) {
    std::uintptr_t task = gNextTask;
    gNextTask = task >= kLastTask ? kFirstTask : task + 1;
    if (gLookupTasks.find(task) == gLookupTasks.end()) return task;
  }
}

HANDLE StartLookup(HWND window, UINT message, char* buffer, int length, bool byAddress, const char* name,
                   std::uint32_t address) {
  if (buffer == nullptr || length < static_cast<int>(sizeof(hostent))) {
    gWsaLastError = WSAEFAULT;
    return nullptr;
  }
  if (!OpenChannel()) {
    gWsaLastError = WSASYSNOTREADY;
    return nullptr;
  }
  std::uintptr_t task = NewTask();
  auto* job = new LookupJob{gLookupChannel, task, byAddress, byAddress ? std::string() : std::string(name), address};
  if (BsdStartWorker(RunLookup, job) != 0) {
    delete job;
    gWsaLastError = WSAENOBUFS;
    return nullptr;
  }
  gLookupTasks[task] = LookupTask{window, message, buffer, length};
  return reinterpret_cast<HANDLE>(task);
}

}  // namespace

HANDLE WSAAsyncGetHostByName(HWND window, UINT message, const char* name, char* buffer, int length) {
  if (name == nullptr) {
    gWsaLastError = WSAEFAULT;
    return nullptr;
  }
  return StartLookup(window, message, buffer, length, false, name, 0);
}

HANDLE WSAAsyncGetHostByAddr(HWND window, UINT message, const char* address, int addressLength, int type,
                             char* buffer, int length) {
  if (type != AF_INET) {
    gWsaLastError = WSAEAFNOSUPPORT;
    return nullptr;
  }
  if (address == nullptr || addressLength != 4) {
    gWsaLastError = WSAEFAULT;
    return nullptr;
  }
  std::uint32_t value;
  std::memcpy(&value, address, 4);
  return StartLookup(window, message, buffer, length, true, nullptr, value);
}

int WSACancelAsyncRequest(HANDLE task) {
  if (gLookupTasks.erase(reinterpret_cast<std::uintptr_t>(task)) == 0) {
    gWsaLastError = WSAEINVAL;
    return SOCKET_ERROR;
  }
  return 0;
}

int gethostname(char* name, int length) {
  if (name == nullptr || length <= 0 || BsdHostName(name, static_cast<std::size_t>(length)) != 0) {
    gWsaLastError = WSAEFAULT;
    return SOCKET_ERROR;
  }
  name[length - 1] = '\0';
  return 0;
}

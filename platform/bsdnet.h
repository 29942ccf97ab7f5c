// The system's own socket and name calls in plain types, for the socket and look-up layer's use only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Addresses and ports are in network order throughout. Calls that fail return -1 and leave errno set.

// Socket options this layer passes on.
enum BsdOption { BSD_REUSEADDR, BSD_KEEPALIVE, BSD_SNDBUF, BSD_RCVBUF, BSD_NODELAY, BSD_ERROR, BSD_TYPE };

int BsdOpenTcp();  // non-blocking, closed on exec
int BsdClose(int fd);
int BsdBind(int fd, std::uint32_t address, std::uint16_t port);
int BsdListen(int fd, int backlog);
int BsdAccept(int fd, std::uint32_t* address, std::uint16_t* port);  // the new one non-blocking too
int BsdConnect(int fd, std::uint32_t address, std::uint16_t port);
// Whether a connect under way has ended: 1 with its errno value in error (0: connected), 0 while pending.
int BsdConnectEnded(int fd, int* error);
long BsdRecv(int fd, void* buffer, std::size_t length, bool peek, bool outOfBand);
long BsdSend(int fd, const void* buffer, std::size_t length, bool outOfBand);  // never raises SIGPIPE
int BsdShutdown(int fd, bool reading, bool writing);
int BsdLocalAddress(int fd, std::uint32_t* address, std::uint16_t* port);
int BsdPeerAddress(int fd, std::uint32_t* address, std::uint16_t* port);
int BsdSetOption(int fd, BsdOption option, int value);
int BsdGetOption(int fd, BsdOption option, int* value);
int BsdSetLinger(int fd, bool on, int seconds);
int BsdGetLinger(int fd, bool* on, int* seconds);
int BsdPendingBytes(int fd);  // bytes waiting to be read, or -1
int BsdHostName(char* name, std::size_t length);

// Name look-ups; they block, so only the look-up workers call them. The error is 0 on success, else a
// look-up error number of the Winsock family (11001 ...).
struct BsdHostAnswer {
  std::string name;                   // official name
  std::vector<std::string> aliases;
  std::vector<std::uint32_t> addresses;  // IPv4, in answer order
  int error = 0;
};
BsdHostAnswer BsdResolveName(const std::string& name);
BsdHostAnswer BsdResolveAddress(std::uint32_t address);

// Worker threads and the wake-up descriptor through which they tell the main thread.
int BsdStartWorker(void (*work)(void*), void* argument);  // detached; 0 on success
int BsdWakeOpen();               // a descriptor that turns readable once signalled, or -1
void BsdWakeSignal(int fd);
void BsdWakeDrain(int fd);       // makes it unreadable again

// Asynchronous host-name and address look-ups of Windows Sockets 1.1, and the local host name.
#pragma once

#include "platform/socket.h"

// Size of a buffer that holds any host entry these look-ups write. Declare such buffers aligned for
// the record: alignas(hostent) char buffer[MAXGETHOSTSTRUCT].
inline constexpr int MAXGETHOSTSTRUCT = 1024;

// A host entry as the look-ups write it at the start of the caller's buffer; every pointer points
// into the same buffer.
struct hostent {
  char* h_name;        // official name
  char** h_aliases;    // null-terminated
  short h_addrtype;    // AF_INET
  short h_length;      // 4
  char** h_addr_list;  // null-terminated; each entry 4 bytes of an IPv4 address in network order, in answer order
};

// Start a look-up of a host name, or of an IPv4 address (length 4, type AF_INET, network order). The
// answer is posted to window as message(wParam task handle, lParam WSAMAKEASYNCREPLY(bytes used,
// error)): error 0 with the host entry in buffer; WSAHOST_NOT_FOUND, WSATRY_AGAIN, WSANO_RECOVERY or
// WSANO_DATA when it failed; WSAENOBUFS when the entry did not fit (the low word is then the size it
// needs). Returns the task handle (never 0, and never a small number), or 0 with WSAGetLastError set
// when the look-up cannot start. The buffer must stay valid until the answer or a cancel.
HANDLE WSAAsyncGetHostByName(HWND window, UINT message, const char* name, char* buffer, int length);
HANDLE WSAAsyncGetHostByAddr(HWND window, UINT message, const char* address, int addressLength, int type,
                             char* buffer, int length);

// Cancels a look-up not yet answered: no notice comes for it and its buffer is never written. Returns
// 0, or SOCKET_ERROR (WSAEINVAL) when the handle is unknown or already answered.
int WSACancelAsyncRequest(HANDLE task);

// The local host name; SOCKET_ERROR (WSAEFAULT) when it does not fit. (Where the system's own
// declaration is visible too, a size_t length picks that one, which answers the same way.)
int gethostname(char* name, int length);

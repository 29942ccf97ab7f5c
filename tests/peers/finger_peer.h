// Plain loopback sockets for the finger tests, polled without blocking so the program's loop runs
// between the polls.
#pragma once

#include <string>

// A non-blocking listener on a free port of 127.0.0.1; -1 on failure.
int ListenLoopbackNow(int* port);
// A connection waiting on the listener (made non-blocking), or -1 when none waits.
int AcceptNow(int listener);
// Appends what has arrived to `into`; true once the peer has closed.
bool ReadNow(int fd, std::string* into);
void CloseFd(int fd);

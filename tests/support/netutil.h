// Small socket helpers for tests: free ports and plain blocking clients on 127.0.0.1.
#pragma once

#include <functional>
#include <string>

// A port of 127.0.0.1 that was free a moment ago (bound with port 0 and released).
int FindFreePort();
// Connects a blocking TCP socket to 127.0.0.1:port; -1 on failure.
int ConnectLoopback(int port, int timeoutMs);
// True when something accepts connections on 127.0.0.1:port.
bool PortAnswers(int port);
// True when a socket of this process listens on the port. Unlike PortAnswers, a listener of another
// process (a test running beside this one) does not count.
bool ThisProcessListensOn(int port);
// Runs start while the process has no free descriptor (its open-file limit lowered to the descriptors
// in use), so that every socket start makes fails: a listener that cannot be opened, for root too.
void WithoutFreeDescriptors(const std::function<void()>& start);

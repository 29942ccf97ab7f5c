// Plain peers of 127.0.0.1 for tests of the program's own servers and clients: send, read what has come,
// listen and accept, without blocking the program's loop.
#pragma once

#include <string>

// Sends all bytes on a connected descriptor; false on failure.
bool PeerSend(int fd, const std::string& bytes);
// Appends whatever has arrived to `into` without waiting; false once the peer has closed (or reset).
bool PeerRead(int fd, std::string& into);
void PeerClose(int fd);
// A listener on 127.0.0.1 (port 0: any free one, reported in *port), or on any address; -1 on failure.
int PeerListen(int* port, bool anyAddress = false);
// Accepts a waiting connection without blocking; -1 when none waits.
int PeerAccept(int listener);

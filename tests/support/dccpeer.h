// A DCC peer for tests: a connected pair on 127.0.0.1 whose one end is a socket of the program's own
// layer (for a session record) and whose other end is a plain blocking descriptor the test reads and writes.
#pragma once

#include <string>

struct DccPeerPair {
  int sessionSocket = -1;  // a SOCKET of the program's layer
  int peerFd = -1;         // a system descriptor
};

// Listens on a free port with the program's layer, connects the peer and accepts; false on failure.
bool MakeDccPeerPair(DccPeerPair* pair);
// Closes the peer's end (the session's end belongs to its session).
void ClosePeer(DccPeerPair* pair);

// The peer's side: writes all of text; reads what arrives within timeoutMs ("" when nothing came).
bool PeerWrite(int fd, const std::string& text);
std::string PeerRead(int fd, int timeoutMs);
// Makes the peer's receive buffer small (a peer that takes little at a time); false on failure.
bool PeerLimitReceiveBuffer(int fd, int bytes);

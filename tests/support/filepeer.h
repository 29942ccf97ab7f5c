// A DCC file-transfer peer for tests: plain non-blocking system sockets on 127.0.0.1, moved one step at a
// time from the conditions of RunLoopUntil so that the program's loop keeps running in between.
#pragma once

#include <cstdint>
#include <string>

struct FilePeer {
  int listener = -1;
  int fd = -1;
  std::string received;      // bytes the program sent
  std::string toSend;        // bytes still to write to the program
  std::size_t sentCount = 0;
  std::uint32_t lastAck = 0;  // the last whole acknowledgement the program sent
  std::string ackBytes;       // acknowledgement bytes not yet whole
  bool closedByProgram = false;
  FilePeer() = default;
  FilePeer(const FilePeer&) = delete;
  FilePeer& operator=(const FilePeer&) = delete;
  ~FilePeer();
};

// Listens on a free port of 127.0.0.1; the port, 0 on failure.
int FilePeerListen(FilePeer& peer);
// Takes a connection waiting on the listener; true once connected.
bool FilePeerAccept(FilePeer& peer);
// Starts a non-blocking connect to 127.0.0.1:port; false on failure.
bool FilePeerConnect(FilePeer& peer, int port);
// Reads what has arrived into received; false when nothing could be read.
bool FilePeerRead(FilePeer& peer);
// Reads acknowledgements (4-byte big-endian counts) into lastAck.
void FilePeerReadAcks(FilePeer& peer);
// Writes as much of toSend as the socket takes now.
void FilePeerWrite(FilePeer& peer);
// Writes the whole of bytes now, waiting for room when the socket is full (for a few bytes only).
bool FilePeerWriteAll(FilePeer& peer, const std::string& bytes);
// The 4 bytes of an acknowledgement of count.
std::string AckBytes(std::uint32_t count);
void FilePeerClose(FilePeer& peer);

// Bytes of a test file: a pattern that differs at every position of a block.
std::string PatternBytes(std::size_t size, unsigned seed);

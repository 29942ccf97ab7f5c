// A second IRC client of the test's own, on a plain socket: it sends lines and gathers what the server
// sends it, answering PING, without blocking the program's loop.
#pragma once

#include <string>

struct PeerClient {
  int fd = -1;
  std::string received;  // every byte the server sent this client
  std::string partial;
  ~PeerClient();
};

// Connects to 127.0.0.1:port and registers with the nick; false when the connection fails.
bool ConnectPeer(PeerClient& peer, int port, const std::string& nick);
void PeerSend(PeerClient& peer, const std::string& line);  // CR LF is added
// Reads what has arrived, without waiting; answers PING.
void PeerPoll(PeerClient& peer);
bool PeerReceived(PeerClient& peer, const std::string& text);

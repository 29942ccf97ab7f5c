// A second IRC client of the command tests: a raw socket to ngircd that registers, joins and records
// every line it is sent (plain types only, so it builds apart from the program's socket layer).
#pragma once

#include <cstddef>
#include <string>

struct RawIrcClient {
  int fd = -1;
  std::string received;     // every byte received so far
  std::size_t scanned = 0;  // lines before this offset were looked at for PING
  RawIrcClient() = default;
  RawIrcClient(const RawIrcClient&) = delete;
  RawIrcClient& operator=(const RawIrcClient&) = delete;
  ~RawIrcClient();
};

// Connects to 127.0.0.1:port and registers the nick; false when the server does not welcome it within
// a few seconds.
bool ConnectRawClient(RawIrcClient& client, int port, const std::string& nick);
// Sends one line; "\r\n" is added.
void SendRawLine(RawIrcClient& client, const std::string& line);
// Takes what has arrived without waiting; answers the server's PINGs.
void PollRawClient(RawIrcClient& client);
// Waits (without a program loop) until the received bytes hold text; false after timeoutMs.
bool WaitRawClient(RawIrcClient& client, const std::string& text, int timeoutMs);

// A second IRC client of the command tests: a raw socket to ngircd that registers, joins and records
// every line it is sent (plain types only, so it builds apart from the program's socket layer).
#include "commands_client.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "support/netutil.h"

RawIrcClient::~RawIrcClient() {
  if (fd >= 0) close(fd);
}

void SendRawLine(RawIrcClient& client, const std::string& line) {
  std::string bytes = line + "\r\n";
  ::send(client.fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
}

void PollRawClient(RawIrcClient& client) {
  if (client.fd < 0) return;
  char buffer[4096];
  for (;;) {
    ssize_t got = ::recv(client.fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (got <= 0) break;
    client.received.append(buffer, static_cast<std::size_t>(got));
  }
  std::size_t end;
  while ((end = client.received.find("\r\n", client.scanned)) != std::string::npos) {
    std::string line = client.received.substr(client.scanned, end - client.scanned);
    client.scanned = end + 2;
    if (line.compare(0, 5, "PING ") == 0) SendRawLine(client, "PONG " + line.substr(5));
  }
}

bool WaitRawClient(RawIrcClient& client, const std::string& text, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (client.received.find(text) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    pollfd waiting{client.fd, POLLIN, 0};
    poll(&waiting, 1, 20);
    PollRawClient(client);
  }
  return true;
}

bool ConnectRawClient(RawIrcClient& client, int port, const std::string& nick) {
  client.fd = ConnectLoopback(port, 2000);
  if (client.fd < 0) return false;
  SendRawLine(client, "NICK " + nick);
  SendRawLine(client, "USER " + nick + " 0 * :Second Client");
  return WaitRawClient(client, " 001 " + nick, 5000);
}

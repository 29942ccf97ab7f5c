// Starts ngircd on 127.0.0.1 and a free port with a generated configuration; stopped when the record goes.
#pragma once

#include <string>
#include <sys/types.h>

#include "support/tempdir.h"

struct NgircdOptions {
  int pingTimeout = 120;  // seconds of quiet before the server sends PING
  int pongTimeout = 20;   // seconds it waits for the PONG
  std::string motd = "Welcome to the Wyst test network";
  std::string serverName = "irc.wyst.test";
  std::string password;   // the server password clients must give, empty for none
  bool ident = false;     // the server's own ident look-ups
  bool dns = false;       // the server's own DNS look-ups
  std::string info = "Wyst test server";
  std::string extraConfig;  // appended as it stands ([Server] blocks of linked servers ...)
};

struct NgircdServer {
  int port = 0;
  pid_t pid = 0;
  TempDir dir;            // configuration, pid file and the server's log
  NgircdServer() = default;
  NgircdServer(const NgircdServer&) = delete;
  NgircdServer& operator=(const NgircdServer&) = delete;
  ~NgircdServer();
};

// Writes the configuration, starts the server and waits until it accepts connections; false (with the
// server's output in `why`) when it does not come up.
bool StartNgircd(NgircdServer& server, const NgircdOptions& options = {}, std::string* why = nullptr);
void StopNgircd(NgircdServer& server);
// The configuration text for a port, as StartNgircd writes it (tools/run makes the same kind of file).
std::string MakeNgircdConfig(int port, const NgircdOptions& options, const std::string& pidFile);

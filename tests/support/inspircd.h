// Starts inspircd on 127.0.0.1 and a free port with a generated configuration; stopped when the record
// goes. A second dialect beside ngircd: owner and admin prefixes (~ &), half-ops, ban and invite
// exceptions and a parameter mode of its own (+j).
#pragma once

#include <string>
#include <sys/types.h>

#include "support/tempdir.h"

struct InspircdOptions {
  std::string serverName = "irc.insp.test";
  std::string motd = "Welcome to the Wyst inspircd test network";
};

struct InspircdServer {
  int port = 0;
  pid_t pid = 0;
  TempDir dir;  // configuration, motd, pid file and the server's log
  InspircdServer() = default;
  InspircdServer(const InspircdServer&) = delete;
  InspircdServer& operator=(const InspircdServer&) = delete;
  ~InspircdServer();
};

// Writes the configuration, starts the server and waits until it accepts connections; false (with the
// server's output in `why`) when it does not come up.
bool StartInspircd(InspircdServer& server, const InspircdOptions& options = {}, std::string* why = nullptr);
void StopInspircd(InspircdServer& server);
std::string MakeInspircdConfig(int port, const InspircdOptions& options, const std::string& dir);

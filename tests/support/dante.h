// Starts dante's SOCKS server (danted) on 127.0.0.1 and a free port with a generated configuration, as
// the current user; stopped when the record goes.
#pragma once

#include <string>

#include <sys/types.h>

#include "support/tempdir.h"

struct DanteOptions {
  bool userPassword = false;        // SOCKS 5 clients must log in (RFC 1929) as the user below
  std::string user = "wysttest";    // the one user the server knows, whatever the system's accounts
  std::string password = "secret";
};

struct DanteServer {
  int port = 0;
  pid_t pid = 0;
  TempDir dir;  // configuration, pid file and the server's log
  DanteServer() = default;
  DanteServer(const DanteServer&) = delete;
  DanteServer& operator=(const DanteServer&) = delete;
  ~DanteServer();
};

// Writes the configuration, starts the server and waits until it accepts connections; false (with its
// log in `why`) when it does not come up.
bool StartDante(DanteServer& server, const DanteOptions& options = {}, std::string* why = nullptr);
void StopDante(DanteServer& server);
std::string MakeDanteConfig(int port, const DanteOptions& options, const std::string& logFile);

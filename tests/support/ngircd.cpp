// Starts ngircd on 127.0.0.1 and a free port with a generated configuration.
#include "support/ngircd.h"

#include "support/programs.h"
#include "support/server_process.h"

namespace {

// Runs a private ngircd for a test: a folder and port are prepared, the configuration is written
// for them, and the server is started and awaited. The NgircdServer record holds the process and
// folder until StopNgircd, which its destructor also calls.
constexpr int kStartWaitMs = 10000;
constexpr int kStopWaitMs = 2000;

}  // namespace

NgircdServer::~NgircdServer() { StopNgircd(*this); }

std::string MakeNgircdConfig(int port, const NgircdOptions& options, const std::string& pidFile) {
  std::string config;
  config += "[Global]\n";
  config += "  Name = " + options.serverName + "\n";
  config += "  Info = " + options.info + "\n";
  config += "  Listen = 127.0.0.1\n";
  config += "  Ports = " + std::to_string(port) + "\n";
  config += "  MotdPhrase = " + options.motd + "\n";
  config += "  PidFile = " + pidFile + "\n";
  // The line is left out when there is no password, so clients need not send one.
  if (!options.password.empty()) config += "  Password = " + options.password + "\n";
  config += "[Limits]\n";
  config += "  PingTimeout = " + std::to_string(options.pingTimeout) + "\n";
  config += "  PongTimeout = " + std::to_string(options.pongTimeout) + "\n";
  // Zero lifts the limit per address; all test clients share 127.0.0.1.
  config += "  MaxConnectionsIP = 0\n";
  config += "  MaxNickLength = 30\n";
  config += "[Options]\n";
  config += std::string("  Ident = ") + (options.ident ? "yes" : "no") + "\n";
  config += std::string("  DNS = ") + (options.dns ? "yes" : "no") + "\n";
  config += "  PAM = no\n";
  config += "  ConnectIPv6 = no\n";
  // This follows the [Options] section, so extra lines belong to it until they open a section of
  // their own.
  config += options.extraConfig;
  return config;
}

bool StartNgircd(NgircdServer& server, const NgircdOptions& options, std::string* why) {
  if (!PrepareServerFolder("wyst-ngircd", &server.dir, &server.port)) return false;
  ServerLaunch launch;
  const std::string configPath = server.dir.path + "/ngircd.conf";
  launch.outputPath = server.dir.path + "/ngircd.out";
  launch.program = TestProgram("ngircd");
  // -n keeps ngircd in the foreground, so server.pid stays the server's own.
  launch.arguments = {"-n", "-f", configPath};
  launch.port = server.port;
  launch.waitMs = kStartWaitMs;
  if (!WriteWholeFile(configPath, MakeNgircdConfig(server.port, options, server.dir.path + "/ngircd.pid"))) return false;
  const ServerStart started = StartServerProcess(launch, &server.pid);
  if (started == SERVER_RUNNING) return true;
  // The output is read before StopNgircd below gives up the folder that holds it.
  if (why != nullptr) *why = started == SERVER_NOT_STARTED ? "cannot start " + launch.program : ReadWholeFile(launch.outputPath);
  if (started == SERVER_NOT_ANSWERING) StopNgircd(server);
  return false;
}

void StopNgircd(NgircdServer& server) {
  // The server stops first, as its pid file and output are in the folder.
  StopServerProcess(&server.pid, kStopWaitMs);
  RemoveTempDir(server.dir);
}

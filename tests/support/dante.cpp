// Starts dante's SOCKS server (danted) on 127.0.0.1 and a free port with a generated configuration, as
// the current user.
#include "support/dante.h"

#include <unistd.h>

#include <vector>

#include "support/programs.h"
#include "support/server_process.h"

// Runs danted as a child process out of a temporary folder that holds its configuration, pid file
// and logs. StartDante prepares the folder and port, writes the configuration, builds an
// environment for the child and waits for the port to answer; StopDante, which the destructor also
// calls, ends the process and removes the folder.
extern char** environ;

namespace {

constexpr int kStartWaitMs = 10000;
constexpr int kStopWaitMs = 2000;

}  // namespace

DanteServer::~DanteServer() { StopDante(*this); }

std::string MakeDanteConfig(int port, const DanteOptions& options, const std::string& logFile) {
  std::string config;
  config += "logoutput: " + logFile + "\n";
  config += "internal: 127.0.0.1 port = " + std::to_string(port) + "\n";
  config += "external: 127.0.0.1\n";
  // The server runs as whoever runs the tests: as root it keeps that user for both roles, as anyone else
  // it cannot change users and is told nothing about them.
  if (getuid() == 0) config += "user.privileged: root\nuser.unprivileged: root\n";
  config += "clientmethod: none\n";
  config += std::string("socksmethod: ") + (options.userPassword ? "username" : "none") + "\n";
  config += "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n";
  config += "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 command: bind connect bindreply }\n";
  config += "socks pass { from: 0.0.0.0/0 to: 0.0.0.0/0 command: bindreply }\n";
  return config;
}

bool StartDante(DanteServer& server, const DanteOptions& options, std::string* why) {
  if (!PrepareServerFolder("wyst-dante", &server.dir, &server.port)) return false;
  const std::string configPath = server.dir.path + "/danted.conf";
  const std::string logPath = server.dir.path + "/danted.log";
  if (!WriteWholeFile(configPath, MakeDanteConfig(server.port, options, logPath))) return false;

  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    // Inherited values of these two are left out, as the child gets its own below and a name given
    // twice would be ambiguous.
    if (entry.rfind("LD_PRELOAD=", 0) == 0 || entry.rfind("WYST_SOCKS_PASSWORD=", 0) == 0) continue;
    environment.push_back(entry);
  }
  environment.push_back(std::string("LD_PRELOAD=") + WYST_SOCKS_USERS_LIB);
  // The password reaches the child through its environment; the configuration only names the
  // log-in method.
  environment.push_back("WYST_SOCKS_PASSWORD=" + options.password);
  std::vector<char*> envp;
  // The pointers refer into the strings of environment, so they are taken once that vector is
  // complete; it must stay unchanged until the launch is over.
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  ServerLaunch launch;
  launch.outputPath = server.dir.path + "/danted.out";
  launch.program = TestProgram("danted");
  launch.arguments = {"-f", configPath, "-p", server.dir.path + "/danted.pid", "-N", "1"};
  launch.environment = envp.data();
  launch.port = server.port;
  launch.waitMs = kStartWaitMs;
  const ServerStart started = StartServerProcess(launch, &server.pid);
  if (started == SERVER_RUNNING) return true;
  // The logs are read before StopDante below, which removes the folder they are in.
  if (why != nullptr)
    *why = started == SERVER_NOT_STARTED ? "cannot start " + launch.program
                                         : ReadWholeFile(logPath) + ReadWholeFile(launch.outputPath);
  if (started == SERVER_NOT_ANSWERING) StopDante(server);
  return false;
}

void StopDante(DanteServer& server) {
  // The process is stopped first, as its log and pid file are in the folder removed next.
  StopServerProcess(&server.pid, kStopWaitMs);
  RemoveTempDir(server.dir);
}

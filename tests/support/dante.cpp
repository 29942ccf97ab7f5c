// Starts dante's SOCKS server (danted) on 127.0.0.1 and a free port with a generated configuration, as
// the current user.
#include "support/dante.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#include <vector>

#include "support/netutil.h"

extern char** environ;

namespace {

constexpr int kStartWaitMs = 10000;

const char* DanteProgram() { return access("/usr/sbin/danted", X_OK) == 0 ? "/usr/sbin/danted" : "danted"; }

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
  server.dir = MakeTempDir("wyst-dante");
  if (server.dir.path.empty()) return false;
  std::string configPath = server.dir.path + "/danted.conf";
  std::string logPath = server.dir.path + "/danted.log";
  std::string outPath = server.dir.path + "/danted.out";
  std::string pidPath = server.dir.path + "/danted.pid";
  server.port = FindFreePort();
  if (!WriteWholeFile(configPath, MakeDanteConfig(server.port, options, logPath))) return false;

  std::vector<std::string> environment;
  for (char** e = environ; *e != nullptr; ++e) {
    std::string entry = *e;
    if (entry.rfind("LD_PRELOAD=", 0) == 0 || entry.rfind("WYST_SOCKS_PASSWORD=", 0) == 0) continue;
    environment.push_back(entry);
  }
  environment.push_back(std::string("LD_PRELOAD=") + WYST_SOCKS_USERS_LIB);
  environment.push_back("WYST_SOCKS_PASSWORD=" + options.password);
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::string program = DanteProgram();
  char* argv[] = {program.data(), const_cast<char*>("-f"), configPath.data(), const_cast<char*>("-p"),
                  pidPath.data(),  const_cast<char*>("-N"), const_cast<char*>("1"), nullptr};
  int failed = posix_spawnp(&server.pid, program.c_str(), &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    server.pid = 0;
    if (why != nullptr) *why = "cannot start " + program;
    return false;
  }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartWaitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (PortAnswers(server.port)) return true;
    int status = 0;
    if (waitpid(server.pid, &status, WNOHANG) == server.pid) {
      server.pid = 0;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (why != nullptr) *why = ReadWholeFile(logPath) + ReadWholeFile(outPath);
  StopDante(server);
  return false;
}

void StopDante(DanteServer& server) {
  if (server.pid > 0) {
    kill(server.pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(server.pid, &status, WNOHANG) == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (waitpid(server.pid, &status, WNOHANG) == 0) {
      kill(server.pid, SIGKILL);
      waitpid(server.pid, &status, 0);
    }
    server.pid = 0;
  }
  RemoveTempDir(server.dir);
}

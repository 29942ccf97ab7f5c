// Starts ngircd on 127.0.0.1 and a free port with a generated configuration.
#include "support/ngircd.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/netutil.h"

extern char** environ;

namespace {

constexpr int kStartWaitMs = 10000;

const char* NgircdProgram() {
  if (access("/usr/sbin/ngircd", X_OK) == 0) return "/usr/sbin/ngircd";
  return "ngircd";
}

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
  if (!options.password.empty()) config += "  Password = " + options.password + "\n";
  config += "[Limits]\n";
  config += "  PingTimeout = " + std::to_string(options.pingTimeout) + "\n";
  config += "  PongTimeout = " + std::to_string(options.pongTimeout) + "\n";
  config += "  MaxConnectionsIP = 0\n";
  config += "  MaxNickLength = 30\n";
  config += "[Options]\n";
  config += std::string("  Ident = ") + (options.ident ? "yes" : "no") + "\n";
  config += std::string("  DNS = ") + (options.dns ? "yes" : "no") + "\n";
  config += "  PAM = no\n";
  config += "  ConnectIPv6 = no\n";
  config += options.extraConfig;
  return config;
}

bool StartNgircd(NgircdServer& server, const NgircdOptions& options, std::string* why) {
  server.dir = MakeTempDir("wyst-ngircd");
  if (server.dir.path.empty()) return false;
  std::string configPath = server.dir.path + "/ngircd.conf";
  std::string logPath = server.dir.path + "/ngircd.out";
  server.port = FindFreePort();
  if (!WriteWholeFile(configPath, MakeNgircdConfig(server.port, options, server.dir.path + "/ngircd.pid"))) return false;

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::string program = NgircdProgram();
  char* argv[] = {program.data(), const_cast<char*>("-n"), const_cast<char*>("-f"), configPath.data(), nullptr};
  int failed = posix_spawnp(&server.pid, program.c_str(), &actions, nullptr, argv, environ);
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
  if (why != nullptr) *why = ReadWholeFile(logPath);
  StopNgircd(server);
  return false;
}

void StopNgircd(NgircdServer& server) {
  if (server.pid > 0) {
    kill(server.pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 100 && waitpid(server.pid, &status, WNOHANG) == 0; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (waitpid(server.pid, &status, WNOHANG) == 0) {
      kill(server.pid, SIGKILL);
      waitpid(server.pid, &status, 0);
    }
    server.pid = 0;
  }
  RemoveTempDir(server.dir);
}

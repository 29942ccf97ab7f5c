// What the starters of real test servers share: their folder and port, starting and stopping the process.
#include "support/server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/netutil.h"

// Runs a real server as a child process for a test. PrepareServerFolder supplies the folder and
// port, StartServerProcess spawns the program and polls its port, and StopServerProcess ends and
// reaps it. The caller's pid is the only state, and 0 in it means there is no child to signal or
// wait for.
extern char** environ;

namespace {

constexpr int kPollMs = 20;

}  // namespace

bool PrepareServerFolder(const char* prefix, TempDir* dir, int* port) {
  *dir = MakeTempDir(prefix);
  if (dir->path.empty()) return false;
  *port = FindFreePort();
  return true;
}

ServerStart StartServerProcess(const ServerLaunch& launch, pid_t* pid) {
  std::vector<std::string> words = {launch.program};
  words.insert(words.end(), launch.arguments.begin(), launch.arguments.end());
  std::vector<char*> argv;
  // argv points into the strings of `words`, which must therefore stay unchanged until the spawn.
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, launch.outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Has to follow the open, so that standard error joins the file rather than the old standard
  // output.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  char* const* environment = launch.environment != nullptr ? launch.environment : environ;
  const int failed = posix_spawnp(pid, launch.program.c_str(), &actions, nullptr, argv.data(), environment);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) {
    *pid = 0;
    return SERVER_NOT_STARTED;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(launch.waitMs);
  while (std::chrono::steady_clock::now() < deadline) {
    if (PortAnswers(launch.port)) return SERVER_RUNNING;
    int status = 0;
    // The child is reaped here, so its pid is zeroed; the system may give that number to another
    // process.
    if (waitpid(*pid, &status, WNOHANG) == *pid) {
      *pid = 0;
      return SERVER_NOT_ANSWERING;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  return SERVER_NOT_ANSWERING;
}

void StopServerProcess(pid_t* pid, int graceMs) {
  if (*pid <= 0) return;
  kill(*pid, SIGTERM);
  int status = 0;
  for (int waited = 0; waited < graceMs && waitpid(*pid, &status, WNOHANG) == 0; waited += kPollMs)
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  // If the loop has already reaped the child, waitpid returns -1 rather than 0 and SIGKILL is
  // skipped.
  if (waitpid(*pid, &status, WNOHANG) == 0) {
    kill(*pid, SIGKILL);
    waitpid(*pid, &status, 0);
  }
  *pid = 0;
}

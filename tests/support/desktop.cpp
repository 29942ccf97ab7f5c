// A desktop of the tests' own: a virtual display (Xvfb) with a window manager (openbox) on it.
#include "support/desktop.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

#include "support/programs.h"
#include "support/server_process.h"

extern char** environ;

namespace {

constexpr int kStartMs = 30000;  // generous: the machine may be loaded
constexpr int kPollMs = 20;
constexpr int kStopGraceMs = 3000;

// Starts program with its output in outputPath (empty: the tests' own); the extra descriptor, when
// given, becomes descriptor 3.
bool Spawn(std::vector<std::string> words, const std::string& outputPath, char* const* environment, int extra,
           pid_t* pid) {
  words[0] = TestProgram(words[0].c_str());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!outputPath.empty()) {
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
  }
  if (extra >= 0) posix_spawn_file_actions_adddup2(&actions, extra, 3);
  const int failed = posix_spawnp(pid, argv[0], &actions, nullptr, argv.data(), environment);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) *pid = 0;
  return failed == 0;
}

// The display number that Xvfb writes once it takes clients; empty when it does not in time.
std::string ReadDisplayNumber(int fd) {
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd ready{fd, POLLIN, 0};
    if (poll(&ready, 1, kPollMs) <= 0) continue;
    char c = 0;
    if (read(fd, &c, 1) != 1) break;
    if (c == '\n') return number;
    number += c;
  }
  return "";
}

// Runs xdotool with the tests' environment and waits for its end; it talks to the display only, so the
// program under test need not run meanwhile (the display keeps the events for it).
bool RunXdotool(std::vector<std::string> words) {
  words.insert(words.begin(), "xdotool");
  pid_t pid = 0;
  if (!Spawn(words, "", environ, -1, &pid)) return false;
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return false;
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool Fail(VirtualDesktop* desktop, const std::string& why, const std::string& outputPath) {
  desktop->problem = why + ":\n" + ReadWholeFile(outputPath);
  StopVirtualDesktop(desktop);
  return false;
}

}  // namespace

bool StartVirtualDesktop(VirtualDesktop* desktop) {
  desktop->folder = MakeTempDir("wyst-desktop");
  if (desktop->folder.path.empty()) {
    desktop->problem = "no temporary folder";
    return false;
  }
  const std::string& folder = desktop->folder.path;
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return Fail(desktop, "no pipe", "/dev/null");
  const std::string serverOutput = folder + "/xvfb.out";
  const bool spawned = Spawn({"Xvfb", "-displayfd", "3", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"},
                             serverOutput, environ, pipeFds[1], &desktop->server);
  close(pipeFds[1]);
  const std::string number = spawned ? ReadDisplayNumber(pipeFds[0]) : "";
  close(pipeFds[0]);
  if (number.empty()) return Fail(desktop, spawned ? "Xvfb did not take clients" : "Xvfb could not be run", serverOutput);
  desktop->display = ":" + number;

  // The window manager gets a home of its own: no configuration or start-up programs of the user's.
  std::vector<std::string> settings;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    if (text.rfind("DISPLAY=", 0) == 0 || text.rfind("HOME=", 0) == 0 || text.rfind("XDG_CONFIG_HOME=", 0) == 0 ||
        text.rfind("WAYLAND_DISPLAY=", 0) == 0)
      continue;
    settings.push_back(text);
  }
  settings.push_back("DISPLAY=" + desktop->display);
  settings.push_back("HOME=" + folder);
  settings.push_back("XDG_CONFIG_HOME=" + folder + "/config");
  std::vector<char*> environment;
  for (std::string& text : settings) environment.push_back(text.data());
  environment.push_back(nullptr);
  const std::string ready = folder + "/ready";
  const std::string managerOutput = folder + "/openbox.out";
  if (!Spawn({"openbox", "--sm-disable", "--startup", "touch " + ready}, managerOutput, environment.data(), -1,
             &desktop->windowManager))
    return Fail(desktop, "openbox could not be run", managerOutput);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartMs);
  while (access(ready.c_str(), F_OK) != 0) {
    if (std::chrono::steady_clock::now() >= deadline) return Fail(desktop, "openbox did not start", managerOutput);
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
  }
  return true;
}

void StopVirtualDesktop(VirtualDesktop* desktop) {
  StopServerProcess(&desktop->windowManager, kStopGraceMs);
  StopServerProcess(&desktop->server, kStopGraceMs);
  RemoveTempDir(desktop->folder);
}

bool TypeOnDesktop(const std::string& text) { return RunXdotool({"type", "--delay", "20", "--", text}); }

bool PressKeysOnDesktop(const std::vector<std::string>& keys) {
  std::vector<std::string> words{"key", "--delay", "20", "--"};
  words.insert(words.end(), keys.begin(), keys.end());
  return RunXdotool(words);
}

// What a running program under test did, seen from outside: server lines and test aliases.
#include "support/app_session.h"

#include <fstream>

#include "core/core.h"
#include "core/menucmd.h"
#include "core/window.h"
#include "irc/irc.h"
#include "script/aliases.h"
#include "script/script.h"
#include "support/app_fixture.h"

// Connects the program to the scripted server and collects what either side shows of the session.
// Settings written before the start point the program at the server's port, ConnectProgram then
// waits for the log-on, and the collecting functions filter server lines or window text by prefix
// and strip it.
std::string ScriptedIdentitySettings(const ScriptedServer& server) {
  return "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nanick=wyst_\nhost=Test SERVER:127.0.0.1:" +
         std::to_string(server.port) + "\n";
}

bool ConnectProgram() {
  PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
  // Registration alone is not enough: the wait also lasts until gMotdPending is back at 0.
  return RunLoopUntil([] { return gRegistered == 1 && gMotdPending == 0; }, 10000, "the registration");
}

std::vector<std::string> ReceivedLinesStarting(ScriptedServer& server, const std::string& prefix) {
  static int markers = 0;
  // The counter makes each marker new, so one from an earlier call cannot end this wait: the
  // second call awaits "WYSTTESTMARK 2".
  const std::string marker = "WYSTTESTMARK " + std::to_string(++markers);
  RunCommandLine(gStatusWnd, ("/raw -q " + marker).c_str(), nullptr, LK_TYPED);
  std::vector<std::string> found;
  bool seen = RunLoopUntil(
      [&] {
        std::vector<std::string> lines = ScriptedLines(server);
        // Whole lines are compared, so marker 1 is not found in marker 10.
        for (const std::string& line : lines)
          if (line == marker) return true;
        return false;
      },
      5000, "the server to receive " + marker);
  if (!seen) return found;
  for (const std::string& line : ScriptedLines(server))
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line.substr(prefix.size()));
  return found;
}

ScriptFile* LoadTestAliases(const std::string& path, const std::string& definitions) {
  // The temporary stream closes at the end of this statement, so the definitions are on file
  // before they are loaded.
  std::ofstream(path, std::ios::binary) << definitions;
  return LoadAliasFile(path.c_str());
}

std::vector<std::string> RowsStarting(HWND window, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& row : WindowRows(window))
    if (row.compare(0, prefix.size(), prefix) == 0) found.push_back(row.substr(prefix.size()));
  return found;
}

std::vector<std::string> LinesStarting(HWND window, const std::string& prefix) {
  std::vector<std::string> found;
  for (const std::string& line : WindowLines(window))
    if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line.substr(prefix.size()));
  return found;
}

// The running program registered with a scripted server, for feeding server lines straight to the
// dispatcher and reading the windows' rows and the bytes the server got.
#pragma once

#include <string>
#include <vector>

#include "core/window.h"
#include "support/app_fixture.h"
#include "support/scripted_server.h"

struct IrcHandlers : WystAppTest {
  ScriptedServer server;
  int flushes = 0;
  std::size_t seen = 0;  // bytes of the server's record already returned by Sent()

  void SetUp() override;
  void TearDown() override;
  void Prepare() override;

  // Hands one line to the dispatcher as the receive path would.
  void Feed(const std::string& line);
  // Everything the program sent since the last call, once a PING sent now has been answered.
  std::string Sent();
  WindowInfo* Channel(const char* name);
  // The lines of a window's list box, top first.
  std::vector<std::string> ListLines(WindowInfo* window);
  // The window's rows joined with "\n".
  std::string Rows(HWND window) { return WindowText(window); }
  std::string StatusRows() { return WindowText(gStatusWnd); }
  // The rows run together, so that a line wrapped into rows reads whole.
  std::string Flat(HWND window) {
    std::string text;
    for (const std::string& row : WindowRows(window)) text += row;
    return text;
  }
  // Joins a channel as the server confirms it, with the members given by a NAMES reply.
  void JoinChannel(const char* channel, const char* names);
};

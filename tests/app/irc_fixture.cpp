// The running program registered with a scripted server, for feeding server lines straight to the
// dispatcher and reading the windows' rows and the bytes the server got.
#include "irc_fixture.h"

#include <cstring>

#include "core/core.h"
#include "core/menucmd.h"
#include "core/util.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/window.h"

// Puts the running program and a scripted server at the two ends of a test. The server starts
// first because Prepare writes its port into wyst.ini, and SetUp goes on only when registration
// and the MOTD are done. Feed hands lines straight to the dispatcher, while replies still cross
// the socket and are read back by Sent. Successive Sent calls share the `seen` offset, so the call
// that closes SetUp throws away the registration traffic.
void IrcHandlers::SetUp() {
  ASSERT_TRUE(StartScriptedServer(server, SB_TALK));
  WystAppTest::SetUp();
  ScriptedAutoRegister(server, "irc.test");
  PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
  ASSERT_TRUE(RunLoopUntil([] { return gRegistered == 1 && gMotdPending == 0; }, 10000, "registration"));
  Sent();
}

void IrcHandlers::TearDown() {
  WystAppTest::TearDown();
  StopScriptedServer(server);
}

void IrcHandlers::Prepare() {
  WriteHomeFile("wyst.ini", "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nanick=wyst_\nhost=Test SERVER:127.0.0.1:" +
                                std::to_string(server.port) + "\n");
}

void IrcHandlers::Feed(const std::string& line) {
  char buffer[SERVER_LINE_MAX + 1];
  // The dispatcher gets a writable copy, cut to SERVER_LINE_MAX characters when the line is
  // longer.
  std::snprintf(buffer, sizeof buffer, "%s", line.c_str());
  gInServerLine = 1;
  HandleServerLine(buffer);
  gInServerLine = 0;
  DrainMessages();
}

// The numbered PING makes each marker unique, and its PONG follows whatever was sent before it, so
// the text between `seen` and the PONG is complete.
std::string IrcHandlers::Sent() {
  std::string mark = "flush" + std::to_string(++flushes);
  Feed("PING :" + mark);
  std::string pong = "PONG :" + mark + "\n";
  RunLoopUntil([&] { return ScriptedReceived(server).find(pong, seen) != std::string::npos; }, 5000,
               "the answer to " + mark);
  std::string all = ScriptedReceived(server);
  std::size_t end = all.find(pong, seen);
  // Without the PONG in time, `seen` stays put and the unread bytes remain for the next call.
  if (end == std::string::npos) return std::string();
  std::string sent = all.substr(seen, end - seen);
  seen = end + pong.size();
  return sent;
}

WindowInfo* IrcHandlers::Channel(const char* name) {
  WindowInfo* record = FindWindowByName(name);
  return record && record->type == WT_CHANNEL ? record : nullptr;
}

std::vector<std::string> IrcHandlers::ListLines(WindowInfo* window) {
  std::vector<std::string> lines;
  if (!window || !window->listWnd) return lines;
  int count = static_cast<int>(SendMessage(window->listWnd, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[256] = "";
    SendMessage(window->listWnd, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
    lines.emplace_back(text);
  }
  return lines;
}

void IrcHandlers::JoinChannel(const char* channel, const char* names) {
  Feed(std::string(":wyst!me@my.host JOIN :") + channel);
  Feed(std::string(":irc.test 353 wyst = ") + channel + " :" + names);
  Feed(std::string(":irc.test 366 wyst ") + channel + " :End of NAMES list.");
}

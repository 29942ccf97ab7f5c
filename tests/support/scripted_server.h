// A scripted IRC server in the test process: it listens on 127.0.0.1, records every byte it receives and
// sends what the test says. Its socket work runs on a thread of its own, so the program under test keeps
// its one thread and its message loop; every call here is safe from the test's thread and never blocks
// for long, so tests wait for its state with the app fixture's loop (or WaitForScripted below when no
// program loop needs to run).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// What the server does with a new connection.
enum ScriptedBehaviour {
  SB_TALK,     // accept, record, send what the test queues and what the auto-replies say
  SB_SILENT,   // accept and record, but send nothing at all (auto-replies off)
  SB_CLOSE,    // accept and close at once
  SB_REFUSE,   // no listener: connects are refused (the port stays reserved for this server)
};

struct ScriptedReply {
  std::string linePrefix;  // a received line (without CR LF) that begins with this ...
  std::string reply;       // ... is answered with these bytes; "$line" stands for the line, "$nick" for the
                           // last nick given by NICK and "$2" for the line's second word
  bool once = false;
};

struct ScriptedServer {
  int port = 0;

  // Everything below is the server thread's and is read or changed under `lock` only.
  std::mutex lock;
  std::condition_variable changed;
  std::string received;              // every byte from every connection, in order
  std::vector<std::string> lines;    // received lines without CR LF
  int connections = 0;               // connections accepted so far
  bool clientOpen = false;
  bool peerClosed = false;           // the current client closed its end
  ScriptedBehaviour behaviour = SB_TALK;
  struct Piece {
    std::string bytes;
    int pauseAfterMs = 0;
  };
  std::deque<Piece> outgoing;        // pieces to send, each in its own write
  std::string lastNick;              // from the last NICK line, for "$nick" in replies
  std::vector<ScriptedReply> replies;
  bool closeRequested = false;
  bool resetRequested = false;
  bool stopping = false;
  std::string partialLine;
  int listener = -1;
  int client = -1;
  int wakePipe[2] = {-1, -1};
  std::thread thread;

  ScriptedServer() = default;
  ScriptedServer(const ScriptedServer&) = delete;
  ScriptedServer& operator=(const ScriptedServer&) = delete;
  ~ScriptedServer();
};

// Opens the listener on a free port of 127.0.0.1 and starts the thread; false when it cannot.
bool StartScriptedServer(ScriptedServer& server, ScriptedBehaviour behaviour = SB_TALK);
void StopScriptedServer(ScriptedServer& server);

// Changes what is done with the next connections; SB_REFUSE closes the listener, any other reopens it
// on the same port.
void SetScriptedBehaviour(ScriptedServer& server, ScriptedBehaviour behaviour);

// Queues bytes for the current client, sent in one write.
void ScriptedSend(ScriptedServer& server, std::string_view bytes);
// Queues bytes cut at the given offsets, each piece in its own write with a short pause between them.
void ScriptedSendInPieces(ScriptedServer& server, std::string_view bytes, const std::vector<size_t>& cuts);
// Answers every received line beginning with prefix (or only the first, with once).
void ScriptedAutoReply(ScriptedServer& server, std::string_view linePrefix, std::string_view reply, bool once = false);
// Answers NICK/USER with a welcome (001 to 004 and an end of MOTD) and PING with PONG.
void ScriptedAutoRegister(ScriptedServer& server, std::string_view serverName = "irc.test");
// Closes the current client's connection (orderly), or resets it (RST).
void ScriptedCloseClient(ScriptedServer& server);
void ScriptedResetClient(ScriptedServer& server);

std::string ScriptedReceived(ScriptedServer& server);
std::vector<std::string> ScriptedLines(ScriptedServer& server);
int ScriptedConnections(ScriptedServer& server);
bool ScriptedPeerClosed(ScriptedServer& server);

// Blocks the calling thread until test(server) holds, at most timeoutMs; for tests that run no program
// loop. The test runs under the server's lock.
bool WaitForScripted(ScriptedServer& server, int timeoutMs, const std::function<bool(ScriptedServer&)>& test);

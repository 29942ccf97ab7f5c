// A scripted IRC server in the test process, on a thread of its own.
#include "support/scripted_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "support/netutil.h"

namespace {

// Plays an IRC server for one client at a time on a single thread that owns the sockets. Test
// calls take the lock, change a queue, a reply or a flag, and where the thread must act at once
// they call Wake to end its poll. Received bytes become lines in TakeBytes, TakeLine queues the
// matching replies, and the loop sends the queue piece by piece. The lock is given up around poll
// and send, and `changed` is signalled so that WaitForScripted tests again.
constexpr int kPiecePauseMs = 30;

void Wake(ScriptedServer& server) {
  char byte = 1;
  if (server.wakePipe[1] >= 0) (void)!write(server.wakePipe[1], &byte, 1);
}

int OpenListener(int port) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  int on = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 16) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

void CloseFd(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// The search goes on behind the inserted text, so a replacement that holds `from` is not expanded
// again. `from` must not be empty, or the loop would not end.
std::string Replace(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// "NICK :bob" gives "bob", "PING :a b" gives "a" because the word ends at the space, and "QUIT"
// gives an empty text.
std::string SecondWord(const std::string& line) {
  size_t start = line.find(' ');
  if (start == std::string::npos) return "";
  start = line.find_first_not_of(' ', start);
  if (start == std::string::npos) return "";
  size_t end = line.find(' ', start);
  std::string word = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  if (!word.empty() && word[0] == ':') word.erase(0, 1);
  return word;
}

// Called under the lock for each whole line the client sent.
void TakeLine(ScriptedServer& server, const std::string& line) {
  server.lines.push_back(line);
  // Noted before the replies are built, so an answer to this very NICK line carries the new nick.
  if (line.rfind("NICK ", 0) == 0) server.lastNick = SecondWord(line);
  if (server.behaviour == SB_SILENT) return;
  // Goes through all replies, so one line can queue several answers. After an erase the index
  // stays, as the next reply has moved into its place.
  for (size_t i = 0; i < server.replies.size();) {
    ScriptedReply& reply = server.replies[i];
    if (line.rfind(reply.linePrefix, 0) != 0) {
      ++i;
      continue;
    }
    std::string bytes = Replace(reply.reply, "$line", line);
    bytes = Replace(bytes, "$nick", server.lastNick);
    bytes = Replace(bytes, "$2", SecondWord(line));
    server.outgoing.push_back({bytes, 0});
    if (reply.once) {
      server.replies.erase(server.replies.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

// partialLine carries an unfinished line over to the next recv: "NI" followed by "CK bob\r\n"
// becomes the one line "NICK bob".
void TakeBytes(ScriptedServer& server, const char* bytes, size_t count) {
  server.received.append(bytes, count);
  for (size_t i = 0; i < count; ++i) {
    if (bytes[i] == '\n') {
      std::string line = server.partialLine;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      server.partialLine.clear();
      TakeLine(server, line);
    } else {
      server.partialLine += bytes[i];
    }
  }
}

void DropClient(ScriptedServer& server, bool reset) {
  if (server.client < 0) return;
  if (reset) {
    // Linger on with zero seconds makes close send RST in place of the orderly FIN.
    linger hard{1, 0};
    setsockopt(server.client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
  } else {
    shutdown(server.client, SHUT_WR);
  }
  CloseFd(server.client);
  server.clientOpen = false;
  // Half a line from this connection must not run into the first line of the next.
  server.partialLine.clear();
}

void AcceptClient(ScriptedServer& server) {
  int fd = accept(server.listener, nullptr, nullptr);
  if (fd < 0) return;
  ++server.connections;
  if (server.behaviour == SB_CLOSE) {
    close(fd);
    return;
  }
  server.client = fd;
  server.clientOpen = true;
  server.peerClosed = false;
}

// Runs without the lock, on a descriptor that only the server thread closes. MSG_NOSIGNAL turns a
// write to a gone peer into an error instead of a SIGPIPE, which would end the test process.
void SendAll(int fd, const std::string& bytes) {
  size_t sent = 0;
  while (sent < bytes.size()) {
    ssize_t n = send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return;
    sent += static_cast<size_t>(n);
  }
}

void ServerThread(ScriptedServer* server) {
  std::unique_lock<std::mutex> held(server->lock);
  while (!server->stopping) {
    if (server->closeRequested || server->resetRequested) {
      DropClient(*server, server->resetRequested);
      server->closeRequested = server->resetRequested = false;
    }
    bool wantListener = server->behaviour != SB_REFUSE;
    if (!wantListener && server->listener >= 0) CloseFd(server->listener);
    if (wantListener && server->listener < 0) server->listener = OpenListener(server->port);

    int pauseMs = 0;
    if (server->client >= 0 && server->behaviour != SB_SILENT && !server->outgoing.empty()) {
      // Taken off the queue before the lock is released, since a test may add pieces while send
      // runs.
      ScriptedServer::Piece piece = std::move(server->outgoing.front());
      server->outgoing.pop_front();
      int fd = server->client;
      held.unlock();
      SendAll(fd, piece.bytes);
      held.lock();
      pauseMs = piece.pauseAfterMs;
      server->changed.notify_all();
      // Pieces without a pause go out back to back; after one with a pause, the poll below does
      // the waiting, so input is still read meanwhile.
      if (pauseMs == 0 && !server->outgoing.empty()) continue;
    }

    pollfd fds[3];
    int count = 0;
    fds[count++] = {server->wakePipe[0], POLLIN, 0};
    // With a client connected the listener is left out, so further connections wait in the backlog
    // until that client goes.
    if (server->listener >= 0 && server->client < 0) fds[count++] = {server->listener, POLLIN, 0};
    if (server->client >= 0) fds[count++] = {server->client, POLLIN, 0};
    bool moreToSend = server->client >= 0 && !server->outgoing.empty() && server->behaviour != SB_SILENT;
    int timeout = moreToSend ? pauseMs : 200;
    held.unlock();
    poll(fds, static_cast<nfds_t>(count), timeout);
    held.lock();

    for (int i = 0; i < count; ++i) {
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == server->wakePipe[0]) {
        char drain[64];
        (void)!read(server->wakePipe[0], drain, sizeof drain);
      } else if (fds[i].fd == server->listener) {
        AcceptClient(*server);
      } else if (fds[i].fd == server->client) {
        char buffer[4096];
        ssize_t n = recv(server->client, buffer, sizeof buffer, 0);
        if (n > 0) {
          TakeBytes(*server, buffer, static_cast<size_t>(n));
        } else {
          server->peerClosed = true;
          DropClient(*server, false);
        }
      }
    }
    server->changed.notify_all();
  }
  DropClient(*server, false);
  CloseFd(server->listener);
}

}  // namespace

ScriptedServer::~ScriptedServer() { StopScriptedServer(*this); }

bool StartScriptedServer(ScriptedServer& server, ScriptedBehaviour behaviour) {
  if (pipe(server.wakePipe) != 0) return false;
  // Non-blocking at both ends: Wake must not hang on a full pipe, nor the thread on an empty one.
  fcntl(server.wakePipe[0], F_SETFL, O_NONBLOCK);
  fcntl(server.wakePipe[1], F_SETFL, O_NONBLOCK);
  server.behaviour = behaviour;
  // Another process can take the port between finding and binding it, hence the repeats.
  for (int attempt = 0; attempt < 20 && server.port == 0; ++attempt) {
    int port = FindFreePort();
    int fd = OpenListener(port);
    if (fd < 0) continue;
    server.port = port;
    if (behaviour == SB_REFUSE) {
      close(fd);
    } else {
      server.listener = fd;
    }
  }
  if (server.port == 0) return false;
  server.thread = std::thread(ServerThread, &server);
  return true;
}

// Does nothing when no thread runs, so the destructor may follow an explicit stop. The pipe is
// closed after the join because the thread polls it until then.
void StopScriptedServer(ScriptedServer& server) {
  if (!server.thread.joinable()) return;
  {
    std::lock_guard<std::mutex> held(server.lock);
    server.stopping = true;
  }
  Wake(server);
  server.thread.join();
  CloseFd(server.wakePipe[0]);
  CloseFd(server.wakePipe[1]);
}

// Returns before the listener is opened or closed: the thread does that on its next pass.
void SetScriptedBehaviour(ScriptedServer& server, ScriptedBehaviour behaviour) {
  {
    std::lock_guard<std::mutex> held(server.lock);
    server.behaviour = behaviour;
  }
  Wake(server);
}

void ScriptedSend(ScriptedServer& server, std::string_view bytes) {
  {
    std::lock_guard<std::mutex> held(server.lock);
    server.outgoing.push_back({std::string(bytes), 0});
  }
  Wake(server);
}

// Cuts must ascend; one that is not past the last cut or not inside the text is skipped. "abcdef"
// with cuts 2, 2, 4, 9 goes out as "ab", "cd", "ef", with no pause after the last.
void ScriptedSendInPieces(ScriptedServer& server, std::string_view bytes, const std::vector<size_t>& cuts) {
  {
    std::lock_guard<std::mutex> held(server.lock);
    size_t from = 0;
    for (size_t cut : cuts) {
      if (cut <= from || cut >= bytes.size()) continue;
      server.outgoing.push_back({std::string(bytes.substr(from, cut - from)), kPiecePauseMs});
      from = cut;
    }
    server.outgoing.push_back({std::string(bytes.substr(from)), 0});
  }
  Wake(server);
}

void ScriptedAutoReply(ScriptedServer& server, std::string_view linePrefix, std::string_view reply, bool once) {
  std::lock_guard<std::mutex> held(server.lock);
  server.replies.push_back({std::string(linePrefix), std::string(reply), once});
}

// The welcome hangs on USER alone, so NICK must have come first for $nick to be filled in. "PING
// :123" is answered with "PONG", the server name and ":123".
void ScriptedAutoRegister(ScriptedServer& server, std::string_view serverName) {
  std::string name(serverName);
  ScriptedAutoReply(server, "USER ",
                    ":" + name + " 001 $nick :Welcome to the test network $nick\r\n" +
                    ":" + name + " 002 $nick :Your host is " + name + "\r\n" +
                    ":" + name + " 003 $nick :This server was created today\r\n" +
                    ":" + name + " 004 $nick " + name + " test-1 io ntk\r\n" +
                    ":" + name + " 375 $nick :- " + name + " Message of the day -\r\n" +
                    ":" + name + " 372 $nick :- Hello from the scripted server\r\n" +
                    ":" + name + " 376 $nick :End of MOTD command\r\n");
  ScriptedAutoReply(server, "PING ", ":" + name + " PONG " + name + " :$2\r\n");
}

void ScriptedCloseClient(ScriptedServer& server) {
  {
    std::lock_guard<std::mutex> held(server.lock);
    server.closeRequested = true;
  }
  Wake(server);
}

void ScriptedResetClient(ScriptedServer& server) {
  {
    std::lock_guard<std::mutex> held(server.lock);
    server.resetRequested = true;
  }
  Wake(server);
}

std::string ScriptedReceived(ScriptedServer& server) {
  std::lock_guard<std::mutex> held(server.lock);
  return server.received;
}

std::vector<std::string> ScriptedLines(ScriptedServer& server) {
  std::lock_guard<std::mutex> held(server.lock);
  return server.lines;
}

int ScriptedConnections(ScriptedServer& server) {
  std::lock_guard<std::mutex> held(server.lock);
  return server.connections;
}

// Turns false again when the next client is accepted; a close that the test asked for does not set
// it.
bool ScriptedPeerClosed(ScriptedServer& server) {
  std::lock_guard<std::mutex> held(server.lock);
  return server.peerClosed;
}

// `test` must read the record's fields directly: ScriptedLines and its like would lock the same
// mutex again. On a timeout the result is that of one last test.
bool WaitForScripted(ScriptedServer& server, int timeoutMs, const std::function<bool(ScriptedServer&)>& test) {
  std::unique_lock<std::mutex> held(server.lock);
  return server.changed.wait_for(held, std::chrono::milliseconds(timeoutMs), [&] { return test(server); });
}

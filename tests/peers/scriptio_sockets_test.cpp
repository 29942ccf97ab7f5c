// Script sockets against real peers on 127.0.0.1: a Python HTTP server read by lines and by binary
// blocks, socat peers that close at once, never read or send without end, a closed port, and a listening
// socket that a client of the test connects to; the SOCK events with their codes.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/events.h"
#include "commands/remote.h"
#include "commands/sockets.h"
#include "core/options.h"
#include "core/window.h"
#include "script/script.h"
#include "script/variables.h"
#include "support/app_fixture.h"
#include "support/netutil.h"
#include "support/programs.h"
#include "support/tempdir.h"

extern char** environ;

namespace {

// A counterpart process, stopped when the record goes.
struct Peer {
  pid_t pid = -1;
  ~Peer() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
  }
};

// Starts the listed program arguments[0] and waits until it answers on the port.
bool StartPeer(Peer& peer, std::vector<std::string> arguments, int port) {
  arguments[0] = TestProgram(arguments[0].c_str());
  if (arguments[0].empty()) return false;
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  int spawned = posix_spawnp(&peer.pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  for (int i = 0; i < 1500; ++i) {
    if (PortAnswers(port)) return true;
    if (waitpid(peer.pid, nullptr, WNOHANG) == peer.pid) {
      peer.pid = -1;
      return false;
    }
    usleep(20000);
  }
  return false;
}

// Every SOCK event is written to events.txt ("NAME socket code", and the receive queue's length for
// SOCKREAD) by a first remote script; each test loads its own script of what the events do after it.
constexpr const char* kRecorder =
    "on 1:SOCKOPEN:*:/write events.txt SOCKOPEN $sockname $sockerr\n"
    "on 1:SOCKLISTEN:*:/write events.txt SOCKLISTEN $sockname $sockerr\n"
    "on 1:SOCKREAD:*:/write events.txt SOCKREAD $sockname $sockerr $sock($sockname).rq\n"
    "on 1:SOCKWRITE:*:/write events.txt SOCKWRITE $sockname $sockerr\n"
    "on 1:SOCKCLOSE:*:/write events.txt SOCKCLOSE $sockname $sockerr\n";

class ScriptioSockets : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    gEventsOn = 1;
    WriteHomeFile("recorder.wys", kRecorder);
    ASSERT_NE(LoadRemoteFile(HomePath("recorder.wys").c_str(), RFT_SCRIPT), nullptr);
  }
  void TearDown() override {
    CloseAllScriptSockets();
    WystAppTest::TearDown();
  }

  // Loads the script of what the events do (replacing the one loaded before).
  void Script(const std::string& lines) {
    if (ScriptFile* old = FindRemoteFile(HomePath("actions.wys").c_str(), RFT_SCRIPT)) UnloadRemoteFile(old);
    WriteHomeFile("actions.wys", lines);
    ASSERT_NE(LoadRemoteFile(HomePath("actions.wys").c_str(), RFT_SCRIPT), nullptr);
  }
  static std::vector<std::string> FileLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find('\n', at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return lines;
  }
  std::vector<std::string> Events() { return FileLines(ReadHomeFile("events.txt")); }
  // The lines the scripts wrote to lines.txt ("->" alone for an unset variable).
  std::vector<std::string> Lines() { return FileLines(ReadHomeFile("lines.txt")); }
  void ClearEvents() {
    unlink(HomePath("events.txt").c_str());
    unlink(HomePath("lines.txt").c_str());
  }

  void Run(const std::string& line) { RunCommandLine(gStatusWnd, line.c_str(), nullptr, LK_SCRIPT); }
  bool Saw(const std::string& event) {
    std::vector<std::string> events = Events();
    return std::find(events.begin(), events.end(), event) != events.end();
  }
  bool AwaitEvent(const std::string& event, int ms = 10000) {
    bool seen = RunLoopUntil([&] { return Saw(event); }, ms, event);
    if (!seen) ADD_FAILURE() << "events:\n" << ReadHomeFile("events.txt") << "\n" << WindowText(gStatusWnd);
    return seen;
  }
  std::string Value(const std::string& text) {
    Run("/set %probe " + text);
    char value[kEvaluateBufferSize];
    return GetVariable("%probe", value) ? value : "";
  }
};

TEST_F(ScriptioSockets, AnHttpServerIsReadLineByLine) {
  TempDir www = MakeTempDir("scriptio-www");
  ASSERT_TRUE(WriteWholeFile(www.path + "/hello.txt", "line one\r\nline two\n"));
  int port = FindFreePort();
  Peer http;
  ASSERT_TRUE(StartPeer(http, {"python3", "-m", "http.server", std::to_string(port), "--bind", "127.0.0.1",
                               "--directory", www.path}, port));
  Script("on 1:SOCKOPEN:web:/sockwrite -n $sockname GET /hello.txt HTTP/1.0 | /sockwrite -n $sockname\n"
         "on 1:SOCKREAD:web:/sockread %line | /write lines.txt -> %line | /unset %line\n");
  Run("/sockopen web 127.0.0.1 " + std::to_string(port));
  EXPECT_EQ(Value("$sock(web).status"), "connecting");
  ASSERT_TRUE(AwaitEvent("SOCKCLOSE web 0"));
  EXPECT_EQ(Events().front(), "SOCKOPEN web 0");
  EXPECT_TRUE(Saw("SOCKWRITE web 0"));  // posted once the request had gone out
  std::vector<std::string> lines = Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.front().rfind("-> HTTP/1.0 200", 0), 0u) << lines.front();
  auto one = std::find(lines.begin(), lines.end(), "-> line one");  // its carriage return dropped too
  ASSERT_NE(one, lines.end()) << ReadHomeFile("lines.txt");
  ASSERT_NE(one + 1, lines.end());
  EXPECT_EQ(*(one + 1), "-> line two");
  EXPECT_EQ(gScriptSockets, nullptr);  // freed after its close
  RemoveTempDir(www);
}

TEST_F(ScriptioSockets, AHostNameIsLookedUpAndBinaryBlocksAreBounded) {
  TempDir www = MakeTempDir("scriptio-www");
  std::string body(3000, 'b');
  ASSERT_TRUE(WriteWholeFile(www.path + "/body.bin", body));
  int port = FindFreePort();
  Peer http;
  ASSERT_TRUE(StartPeer(http, {"python3", "-m", "http.server", std::to_string(port), "--bind", "127.0.0.1",
                               "--directory", www.path}, port));
  // A text ending in a line feed gets no second line end from -n.
  Script("on 1:SOCKOPEN:bin:/sockwrite -n bin GET /body.bin HTTP/1.0 $+ $crlf | /sockwrite -n bin\n"
         "on 1:SOCKREAD:bin:/sockread 100 &buf | /bwrite got.bin -1 &buf | /write reads.txt $sockbr\n");
  Run("/sockopen bin localhost " + std::to_string(port));
  EXPECT_EQ(Value("$sock(bin).ip"), "localhost");  // until its lookup answers
  ASSERT_TRUE(AwaitEvent("SOCKCLOSE bin 0"));
  std::vector<std::string> reads = FileLines(ReadHomeFile("reads.txt"));
  ASSERT_FALSE(reads.empty());
  for (const std::string& read : reads) EXPECT_LE(std::atoi(read.c_str()), 100) << read;
  std::string got = ReadWholeFile(HomePath("got.bin"));
  ASSERT_GE(got.size(), body.size());
  EXPECT_EQ(got.substr(got.size() - body.size()), body);
  RemoveTempDir(www);
}

TEST_F(ScriptioSockets, FailuresAndPeersThatCloseOrSendWithoutEnd) {
  int closed = FindFreePort();
  Run("/sockopen x 127.0.0.1 " + std::to_string(closed));
  ASSERT_TRUE(AwaitEvent("SOCKOPEN x 3"));
  EXPECT_EQ(gScriptSockets, nullptr);
  // Connects that fail at once are reported to each record by itself, after the command.
  ClearEvents();
  Run("/sockopen a 255.255.255.255 80 | sockopen b 255.255.255.255 80");
  EXPECT_TRUE(Events().empty());
  ASSERT_TRUE(AwaitEvent("SOCKOPEN b 3"));
  EXPECT_EQ(Events(), (std::vector<std::string>{"SOCKOPEN a 3", "SOCKOPEN b 3"}));
  EXPECT_EQ(gScriptSockets, nullptr);
  Run("/sockopen " + std::string(91, 'n') + " 127.0.0.1 1");
  Run("/sockopen p 127.0.0.1 65536");
  Run("/socklisten");
  std::string text = WindowText(gStatusWnd);
  EXPECT_NE(text.find("' name too long"), std::string::npos) << text;
  EXPECT_NE(text.find("* /sockopen: invalid parameters"), std::string::npos);
  EXPECT_NE(text.find("* /socklisten: insufficient parameters"), std::string::npos);

  int quick = FindFreePort();
  Peer closer;
  ASSERT_TRUE(StartPeer(closer, {"socat", "TCP-LISTEN:" + std::to_string(quick) + ",bind=127.0.0.1,reuseaddr,fork",
                                 "EXEC:/bin/true"}, quick));
  ClearEvents();
  Run("/sockopen q 127.0.0.1 " + std::to_string(quick));
  ASSERT_TRUE(AwaitEvent("SOCKCLOSE q 0"));
  EXPECT_EQ(Events().front(), "SOCKOPEN q 0");

  int flood = FindFreePort();
  Peer sender;
  ASSERT_TRUE(StartPeer(sender, {"socat", "-u", "OPEN:/dev/zero",
                                 "TCP-LISTEN:" + std::to_string(flood) + ",bind=127.0.0.1,reuseaddr,fork"}, flood));
  ClearEvents();
  Run("/sockopen z 127.0.0.1 " + std::to_string(flood));
  ASSERT_TRUE(AwaitEvent("SOCKOPEN z 0"));
  // No script reads: each notice's bytes are dropped, and the queue never holds more than 4096.
  RunLoopUntil([&] { return Events().size() > 100; }, 10000, "many reads");
  Run("/sockclose z");
  EXPECT_EQ(FindSocketByName("z"), nullptr);
  std::size_t largest = 0;
  for (const std::string& event : Events()) {
    if (event.rfind("SOCKREAD z 0 ", 0) != 0) continue;
    largest = std::max<std::size_t>(largest, std::strtoul(event.c_str() + 13, nullptr, 10));
  }
  EXPECT_LE(largest, kReceiveQueueMax);
  EXPECT_GT(largest, 0u);
}

TEST_F(ScriptioSockets, APeerThatNeverReadsMeetsTheSendQueueBound) {
  int port = FindFreePort();
  Peer silent;
  ASSERT_TRUE(StartPeer(silent, {"socat", "TCP-LISTEN:" + std::to_string(port) + ",bind=127.0.0.1,reuseaddr,fork",
                                 "EXEC:sleep 60"}, port));
  Run("/sockopen slow 127.0.0.1 " + std::to_string(port));
  ASSERT_TRUE(AwaitEvent("SOCKOPEN slow 0"));
  Run("/bset &x 4096 65 | set %n 0 | :top | inc %n | sockwrite slow &x | if (%n < 100000) goto top");
  std::string text = WindowText(gStatusWnd);
  EXPECT_NE(text.find("* /sockwrite: 'slow' queue would exceed 8192 bytes"), std::string::npos) << text;
  ScriptSocket* slow = FindSocketByName("slow");
  ASSERT_NE(slow, nullptr);
  EXPECT_GT(slow->sendQueue.size(), 0u);
  EXPECT_LE(slow->sendQueue.size(), kSendQueueMax);
  EXPECT_EQ(Value("$sock(slow).sq"), std::to_string(slow->sendQueue.size()));
}

TEST_F(ScriptioSockets, AListeningSocketAcceptsTheConnectionItIsAskedAbout) {
  gDccFirstPort = 41000;
  gDccLastPort = 41999;
  Run("/socklisten srv");
  int port = std::atoi(Value("$sock(srv).port").c_str());
  ASSERT_GE(port, 41000);
  ASSERT_LE(port, 41999);
  EXPECT_EQ(Value("$sock(srv).status"), "listening");
  Script("on 1:SOCKLISTEN:srv:/sockaccept in1 | /sockaccept in2\n"
         "on 1:SOCKREAD:in1:/sockread %line | /write lines.txt -> %line | /unset %line\n");
  int client = ConnectLoopback(port, 2000);
  ASSERT_GE(client, 0);
  ASSERT_TRUE(RunLoopUntil([] { return FindSocketByName("in1") != nullptr; }, 10000, "the accepted socket"));
  EXPECT_TRUE(Saw("SOCKLISTEN srv 0"));
  EXPECT_NE(WindowText(gStatusWnd).find("* /sockaccept: socket unavailable"), std::string::npos);
  EXPECT_EQ(Value("$sock(*, 0) $sock(in*, 1).status $sock(in1).foo"), "2 active in1");
  EXPECT_EQ(Value("$sock(in1).ip"), "127.0.0.1");

  const char lines[] = "one\r\ntwo\nthree\n";
  ASSERT_EQ(::send(client, lines, sizeof lines - 1, 0), static_cast<ssize_t>(sizeof lines - 1));
  ASSERT_TRUE(RunLoopUntil([&] { return Lines().size() >= 3; }, 10000, "three lines"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"-> one", "-> two", "-> three"}));
  // A partial line waits, unset, until its line feed comes.
  ClearEvents();
  ASSERT_EQ(::send(client, "par", 3, 0), 3);
  ASSERT_TRUE(RunLoopUntil([&] { return !Lines().empty(); }, 10000, "the partial line"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"->"}));
  ASSERT_EQ(::send(client, "tial\n", 5, 0), 5);
  ASSERT_TRUE(RunLoopUntil([&] { return Lines().size() >= 2; }, 10000, "the whole line"));
  EXPECT_EQ(Lines().back(), "-> partial");

  Run("/sockwrite -n in1 pong");
  Run("/sockwrite -tn in1 &x");  // text, though it looks like a binary variable
  timeval wait{5, 0};
  setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  char reply[64] = {};
  std::string got;
  while (got.size() < 10) {
    ssize_t n = ::recv(client, reply, sizeof reply, 0);
    if (n <= 0) break;
    got.append(reply, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(got, "pong\r\n&x\r\n");
  EXPECT_EQ(Value("$sock(in1).sent $sock(in1).rcvd $sock(in1).sq $sock(in1).rq"), "10 23 0 0");
  EXPECT_LE(std::atoi(Value("$sock(in1).ls").c_str()), 1);  // seconds since the last send

  // Closing the socket inside its own SOCKREAD ends the read loop: the second line is never offered.
  ClearEvents();
  Script("on 1:SOCKREAD:in1:/sockread %line | /write lines.txt -> %line | /sockclose in1\n");
  ASSERT_EQ(::send(client, "a\nb\n", 4, 0), 4);
  ASSERT_TRUE(RunLoopUntil([] { return FindSocketByName("in1") == nullptr; }, 10000, "the close"));
  EXPECT_EQ(Lines(), (std::vector<std::string>{"-> a"}));
  EXPECT_EQ(::recv(client, reply, sizeof reply, 0), 0);
  ::close(client);

  // A SOCKLISTEN event that names nothing closes the connection.
  Script("on 1:SOCKREAD:nothing:/echo -s nothing\n");
  ClearEvents();
  int refused = ConnectLoopback(port, 2000);
  ASSERT_GE(refused, 0);
  setsockopt(refused, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  ASSERT_TRUE(AwaitEvent("SOCKLISTEN srv 0"));
  EXPECT_EQ(::recv(refused, reply, sizeof reply, 0), 0);
  ::close(refused);
  EXPECT_EQ(Value("$sock(*, 0)"), "1");
  EXPECT_EQ(Value("$sock(srv, 0) $sock(nothing)"), "1");
}

}  // namespace

namespace {

TEST_F(ScriptioSockets, NamesMarksAndSelections) {
  gDccFirstPort = 42000;
  gDccLastPort = 42999;
  Run("/socklisten web1 | socklisten web2 | socklisten other");
  EXPECT_EQ(Value("$sock(*, 0) $sock(web*, 0) $sock(web*, 2)"), "3 2 web2");
  Run("/sockrename web2 web3");
  Run("/sockrename nothing x");
  Run("/sockrename web3 WEB1");
  Run("/socklisten web1");
  std::string text = WindowText(gStatusWnd);
  EXPECT_NE(text.find("* /sockrename: 'nothing' socket unavailable"), std::string::npos) << text;
  EXPECT_NE(text.find("* /sockrename: 'WEB1' socket in use"), std::string::npos);
  EXPECT_NE(text.find("* /socklisten: 'web1' socket in use"), std::string::npos);
  Run("/sockmark web* a  marked   text");
  EXPECT_EQ(Value("$sock(web3).mark / $sock(other).mark / $sock(web*, 2).status"), "a marked text / / listening");
  Run("/sockmark web1");
  EXPECT_EQ(Value("$sock(web1).mark $sock(web3).mark"), "a marked text");
  Run("/sockclose web*");
  EXPECT_EQ(Value("$sock(*, 0) $sock(1)"), "1");
  EXPECT_EQ(Value("$sock(*, 1)"), "other");
  Run("/sockclose nothing | sockclose other");
  EXPECT_EQ(gScriptSockets, nullptr);
}

}  // namespace

namespace {

// An event of one socket whose script closes the socket of the event around it: afterwards the outer
// event no longer sees its freed socket.
TEST_F(ScriptioSockets, AnInnerEventThatClosesTheOuterSocketLeavesItsSocketUnset) {
  Run("/socklisten outer");
  Run("/socklisten inner");
  ScriptSocket* outer = FindSocketByName("outer");
  ScriptSocket* inner = FindSocketByName("inner");
  ASSERT_NE(outer, nullptr);
  ASSERT_NE(inner, nullptr);
  Script("on 1:SOCKLISTEN:inner:/sockclose outer\n");
  gEventSocket = outer;  // as inside an event of the outer socket
  FireSocketEvent("SOCKLISTEN", inner, 0);
  EXPECT_EQ(FindSocketByName("outer"), nullptr);
  EXPECT_EQ(gEventSocket, nullptr);
}

}  // namespace

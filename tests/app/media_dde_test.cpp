// DDE in the running program: another local program (here raw sockets of the test) requests the
// server's topics and pokes commands; /dde, /ddeserver and the queue talk to a peer service.
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "commands/commands.h"
#include "commands/dde.h"
#include "core/core.h"
#include "core/settings.h"
#include "core/window.h"
#include "commands/echo.h"
#include "platform/dde.h"
#include "platform/profile.h"
#include "script/script.h"
#include "support/app_fixture.h"

namespace {

// Talks to the program's DDE server over local stream sockets, and plays a service that the
// program itself talks to. Both directions use the same frames, built by Frame and taken apart by
// ReadFrame. Client opens a conversation on a topic and then requests items from it. Peer accepts
// conversations on its own thread, answers them and records what came in, under a lock that the
// test also takes to read the record. The program's server runs in the test's own thread, so
// waiting for its answers means running the loop, which Peer's thread must not do.
std::string Frame(char kind, const std::string& body) {
  // The length counts the kind byte and the body but not its own four bytes, and goes out highest
  // byte first. Kind C with body "talk" gives 0 0 0 5, then C, then talk: nine bytes.
  const std::uint32_t n = static_cast<std::uint32_t>(body.size() + 1);
  std::string f = {static_cast<char>(n >> 24), static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                   static_cast<char>(n), kind};
  return f + body;
}

// A service is reached through a socket file bearing its name in the DDE folder. The program's own
// is "wyst" in small letters, though it reports itself as "Wyst".
sockaddr_un AddressOf(const std::string& name) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  const std::string path = std::string(DdeSocketFolder()) + "/" + name;
  std::memcpy(a.sun_path, path.c_str(), path.size() + 1);
  return a;
}

// Reads one frame from a socket, running the program's loop meanwhile (its server is in this process).
// Without pump it only takes what has arrived.
bool ReadFrame(int fd, std::string& buffer, char* kind, std::string* body, bool pump) {
  // With nothing arriving, 400 rounds of 5 ms make a limit of about two seconds.
  for (int i = 0; i < 400; ++i) {
    // Four length bytes and the kind are the least a frame can have.
    if (buffer.size() >= 5) {
      // Going through unsigned char keeps a byte above 0x7f from being sign-extended and spoiling
      // the sum.
      const std::uint32_t n = (static_cast<unsigned char>(buffer[0]) << 24) | (static_cast<unsigned char>(buffer[1]) << 16) |
                              (static_cast<unsigned char>(buffer[2]) << 8) | static_cast<unsigned char>(buffer[3]);
      // A frame may arrive in pieces, so it is taken only when all 4 + n bytes are there. With n =
      // 2 that is six bytes, of which n - 1 = 1 is body.
      if (buffer.size() >= 4 + n) {
        *kind = buffer[4];
        *body = buffer.substr(5, n - 1);
        // Only this frame is removed; bytes of a following one stay in the caller's buffer for the
        // next call.
        buffer.erase(0, 4 + n);
        return true;
      }
    }
    char chunk[1024];
    // Must not block: the server that should answer runs on this same thread.
    const ssize_t got = recv(fd, chunk, sizeof chunk, MSG_DONTWAIT);
    if (got > 0) {
      buffer.append(chunk, static_cast<std::size_t>(got));
      continue;
    }
    // Zero means the other side has closed. Without pump, an empty socket ends the call too, and a
    // partial frame stays in the buffer.
    if (got == 0 || !pump) return false;
    RunLoopFor(5);
  }
  return false;
}

// A conversation of the test with the program's server.
struct Client {
  int fd = -1;
  std::string buffer;
  // Sends a C frame with the topic. The conversation stands only if the answer is kind A with the
  // single byte 1; no listener or any other answer gives false.
  bool Open(const std::string& topic) {
    fd = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un a = AddressOf("wyst");
    if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) return false;
    char kind;
    std::string body;
    const std::string f = Frame('C', topic);
    send(fd, f.data(), f.size(), 0);
    return ReadFrame(fd, buffer, &kind, &body, true) && kind == 'A' && body == "\x01";
  }
  // The answer's kind tells data (D) from no data (N); 0 means that no whole frame came in time.
  std::string Request(const std::string& item, char* kind) {
    const std::string f = Frame('R', item);
    send(fd, f.data(), f.size(), 0);
    std::string body;
    if (!ReadFrame(fd, buffer, kind, &body, true)) *kind = 0;
    return body;
  }
  ~Client() {
    if (fd >= 0) close(fd);
  }
};

// Refusal and missing data get texts of their own, so that an empty string can only mean data that
// is empty, as for CHANNELS without channels.
std::string RequestTopic(const std::string& topic) {
  Client c;
  if (!c.Open(topic)) return "(refused)";
  char kind = 0;
  const std::string body = c.Request("", &kind);
  return kind == 'D' ? body : std::string("(no data)");
}

// A peer service on its own thread: accepts every conversation and records what it was sent.
struct Peer {
  int listener = -1;
  std::thread thread;
  std::mutex lock;
  std::vector<std::string> seen;
  // Set by the test's thread and read by the peer's, hence atomic.
  std::atomic<bool> stop{false};
  std::string reply = "reply";  // what every request is answered with
  // A reply other than the default has to be set before this call, since the thread reads it
  // without the lock.
  void Start(const std::string& name) {
    // Non-blocking, so that accept returns at once and the loop can go on to serve open
    // conversations and notice stop.
    listener = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    sockaddr_un a = AddressOf(name);
    // A socket file left under this name would make bind fail.
    unlink(a.sun_path);
    bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(listener, 4);
    thread = std::thread([this] {
      std::vector<std::pair<int, std::string>> conversations;
      while (!stop) {
        const int fd = accept(listener, nullptr, nullptr);
        if (fd >= 0) conversations.push_back({fd, {}});
        for (auto& [c, buffer] : conversations) {
          char kind;
          std::string body;
          // Takes each frame that is already complete, without running the program's loop from
          // this thread.
          while (ReadFrame(c, buffer, &kind, &body, false)) {
            {
              // The frame is recorded before it is answered, so a sender that has its answer can
              // count on finding it in Seen.
              std::lock_guard<std::mutex> hold(lock);
              std::string shown = body;
              // A poke's item and text are parted by a null, shown here as a bar: item "first"
              // with "hello there" becomes "Pfirst|hello there".
              for (char& ch : shown) if (ch == '\0') ch = '|';
              seen.push_back(std::string(1, kind) + shown);
            }
            const std::string answer = kind == 'R' ? Frame('D', reply) : Frame('A', "\x01");
            // Without MSG_NOSIGNAL, sending to a conversation already closed would raise SIGPIPE
            // and end the whole test program.
            send(c, answer.data(), answer.size(), MSG_NOSIGNAL);
          }
        }
        usleep(2000);
      }
      for (auto& conversation : conversations) close(conversation.first);
    });
  }
  std::vector<std::string> Seen() {
    std::lock_guard<std::mutex> hold(lock);
    return seen;
  }
  // The thread has to be joined first: it uses the listener, the lock and the record until it sees
  // stop.
  ~Peer() {
    stop = true;
    if (thread.joinable()) thread.join();
    if (listener >= 0) close(listener);
  }
};

class Dde : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr && gDdeServiceHandle != nullptr; }, 5000,
                             "the DDE server"));
  }
  void Run(const std::string& line) {
    RunCommandLine(gStatusWnd, line.c_str(), "", LK_TYPED);
    DrainMessages();
  }
  bool StatusShows(const std::string& text) { return WindowText(gStatusWnd).find(text) != std::string::npos; }
};

TEST_F(Dde, TheServerAnswersItsTopics) {
  EXPECT_EQ(RequestTopic("VERSION"), "Wyst32 " + gVersion);
  EXPECT_EQ(RequestTopic("connected"), "not connected");
  EXPECT_EQ(RequestTopic("CHANNELS"), "");
  EXPECT_EQ(RequestTopic("NOSUCHTOPIC"), "(no data)");
  HWND a = CreateWindowOfType("#a", WT_CHANNEL, 0);
  HWND b = CreateWindowOfType("#b", WT_CHANNEL, 0);
  ASSERT_TRUE(a && b);
  // The active channel is the one marked with a star in the CHANNELS answer.
  ActivateWindow(b);
  DrainMessages();
  EXPECT_EQ(RequestTopic("CHANNELS"), "#a *#b");
  Client users;
  ASSERT_TRUE(users.Open("USERS"));
  char kind = 0;
  // For USERS the item names the channel. This one was made without any nicks, so the answer is
  // its name alone; an unknown channel gives kind N.
  EXPECT_EQ(users.Request("#b", &kind), "#b");
  EXPECT_EQ(kind, 'D');
  users.Request("#none", &kind);
  EXPECT_EQ(kind, 'N');
}

TEST_F(Dde, TheIdentifiersAskServices) {
  // The text is evaluated in place, so the array needs the full evaluation size and not just that
  // of this text.
  char text[kEvaluateBufferSize] = "$dde wyst version x $isdde(wyst) $isdde(nobody)";
  ASSERT_EQ(EvaluateText(gStatusWnd, text, 0), 1);
  EXPECT_EQ(std::string(text), "Wyst32 " + gVersion + " $true $false");
}

TEST_F(Dde, ACommandPokeRunsAsATypedLine) {
  Client c;
  ASSERT_TRUE(c.Open("COMMAND"));
  // The null is added as a character, because a literal with a null inside would be cut there when
  // made into a string.
  const std::string poke = Frame('P', std::string("ITEM") + '\0' + "/ddeserver");
  send(c.fd, poke.data(), poke.size(), 0);
  char kind = 0;
  std::string body;
  ASSERT_TRUE(ReadFrame(c.fd, c.buffer, &kind, &body, true));
  EXPECT_EQ(kind, 'A');
  EXPECT_EQ(body, "\x01");
  // /ddeserver without arguments reports the state, which gives the poke a visible effect to
  // check.
  EXPECT_TRUE(StatusShows("*** DDE Server is ON (Wyst)"));
}

TEST_F(Dde, AWildConnectIsAnsweredWithTheServiceAsItsTopic) {
  HDDEDATA data = DDECallback(XTYP_WILDCONNECT, 0, nullptr, nullptr, nullptr, nullptr, 0, 0);
  ASSERT_NE(data, nullptr);
  // The answer is an array of service and topic pairs ended by a pair of nulls, so one service
  // fills exactly two entries.
  HSZPAIR pairs[2] = {};
  ASSERT_EQ(DdeGetData(data, pairs, sizeof pairs, 0), sizeof pairs);
  DdeFreeDataHandle(data);
  EXPECT_EQ(pairs[0].hszSvc, gDdeServiceHandle);
  EXPECT_EQ(pairs[0].hszTopic, gDdeServiceHandle);
  EXPECT_EQ(pairs[1].hszSvc, nullptr);
  EXPECT_EQ(pairs[1].hszTopic, nullptr);
  HSZ other = DdeCreateStringHandle(0, "Other", CP_WINANSI);
  // A wild connect that asks for a service of another name gets no pairs.
  EXPECT_EQ(DDECallback(XTYP_WILDCONNECT, 0, nullptr, nullptr, other, nullptr, 0, 0), nullptr);
  DdeFreeStringHandle(0, other);

  // Another program connecting without a topic gets the conversation.
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un a = AddressOf("wyst");
  ASSERT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  // A W frame with an empty body asks for a conversation without naming a topic.
  const std::string wild = Frame('W', "");
  send(fd, wild.data(), wild.size(), 0);
  std::string buffer, body;
  char kind = 0;
  EXPECT_TRUE(ReadFrame(fd, buffer, &kind, &body, true));
  EXPECT_EQ(std::string(1, kind) + body, "A\x01");
  close(fd);
}

TEST_F(Dde, DdePokesGoOutOneTimerIntervalApartAndANameInUseIsRefused) {
  Peer peer;
  peer.Start("peer");
  Run("/dde peer talk first hello there");
  // The first poke leaves at once, with the conversation opened before it.
  EXPECT_EQ(peer.Seen(), (std::vector<std::string>{"Ctalk", "Pfirst|hello there"}));
  Run("/dde peer talk");
  EXPECT_NE(gDdeQueue, nullptr);  // waits for the next tick of the queue timer
  ASSERT_TRUE(RunLoopUntil([&] { return peer.Seen().size() == 3; }, 3000, "the second poke"));
  // Without item and text the poke carries the item ITEM and an empty text. Being third, it also
  // shows that the open conversation was used again: a new one would have put another "Ctalk"
  // here.
  EXPECT_EQ(peer.Seen()[2], "PITEM|");
  Run("/dde -r peer talk");
  Run("/dde");
  EXPECT_TRUE(StatusShows("* /dde: insufficient parameters"));

  Run("/ddeserver on peer");
  EXPECT_TRUE(StatusShows("*** DDE name 'peer' is in use"));
  EXPECT_TRUE(StatusShows("*** DDE Server initiation failed"));
  // The old service was given up before the new name was tried, so after the failure none is
  // running.
  EXPECT_EQ(gDdeServiceHandle, nullptr);
  Run("/ddeserver on other");
  EXPECT_TRUE(StatusShows("*** DDE Server is ON (other)"));
  EXPECT_EQ(RequestTopic("VERSION"), "(refused)");  // "wyst" is no longer served
}

// A server switched off in the settings file stays off there.
class DdeOffAtStart : public WystAppTest {
 protected:
  void Prepare() override { WriteHomeFile("wyst.ini", "[dde]\nServerStatus=off\n"); }
};

TEST_F(DdeOffAtStart, TheServerStaysOffAndTheSettingIsKept) {
  ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
  EXPECT_EQ(gDdeServiceHandle, nullptr);
  SaveDdeSettings();
  char status[16] = {};
  // The default is empty, so a missing entry fails the check as well as a changed one.
  GetPrivateProfileString("dde", "ServerStatus", "", status, sizeof status, gSettingsFile.c_str());
  EXPECT_STREQ(status, "off");
}

// $url asks the web browser's service for its window information and gives the page address in it.
TEST_F(Dde, UrlIsThePageTheBrowserShows) {
  char text[kEvaluateBufferSize] = "$url end";
  ASSERT_EQ(EvaluateText(gStatusWnd, text, 0), 1);
  // An empty $url takes the blank after it away too.
  EXPECT_STREQ(text, "end");  // no browser answers
  Peer browser;
  // The answer has three quoted fields parted by commas, and $url gives the first without its
  // quotes.
  browser.reply = "\"http://example.org/page\",\"Example page\",\"\"";
  browser.Start("netscape");
  // Here a comma follows directly; it must stay in the text and not become part of the
  // identifier's name.
  std::snprintf(text, sizeof text, "%s", "$url, end");
  ASSERT_EQ(EvaluateText(gStatusWnd, text, 0), 1);
  EXPECT_STREQ(text, "http://example.org/page, end");
  EXPECT_EQ(browser.Seen(), (std::vector<std::string>{"CWWW_GetWindowInfo", "R0xFFFFFFFF"}));
}

}  // namespace

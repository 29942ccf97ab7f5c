// The whole program in a conversation with a second client of the test's own, through ngircd and through
// inspircd: joins, parts, kicks, modes, topics, nick changes, messages, notices, actions and CTCPs show in
// the right windows with the right words. With WYST_SCREENSHOT set, the channel window is saved as PNG
// files there during the conversation.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/window.h"
#include "irc/irc.h"
#include "irc_peer_client.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "support/app_fixture.h"
#include "support/inspircd.h"
#include "support/ngircd.h"

namespace {

using ::testing::HasSubstr;

// Plays both ends of a real IRC conversation: the program runs in its own message loop while a
// second client, polled from the same loop, acts on it. The server comes up first, because its
// port goes into the ini file that the program connects by. Nearly every step sends one command
// and then waits for its visible result, which gives the next command a known state to start from.
// The order matters: who joins first, who holds operator status and which key is set early on
// decide what the later kicks and rejoins can do.
enum ServerKind { NGIRCD, INSPIRCD };

struct Conversation : WystAppTest, ::testing::WithParamInterface<ServerKind> {
  NgircdServer ngircd;
  InspircdServer inspircd;
  int port = 0;
  PeerClient joe;

  void SetUp() override {
    std::string why;
    if (GetParam() == NGIRCD) {
      ASSERT_TRUE(StartNgircd(ngircd, {}, &why)) << why;
      port = ngircd.port;
    } else {
      ASSERT_TRUE(StartInspircd(inspircd, {}, &why)) << why;
      port = inspircd.port;
    }
    // Comes last because Prepare writes port into wyst.ini, so the server must already have been
    // started.
    WystAppTest::SetUp();
  }
  void Prepare() override {
    WriteHomeFile("wyst.ini", "[wyst]\nuser=Wyst User\nemail=wyst@example.org\nnick=wyst\nanick=wyst_\n"
                              "host=Test SERVER:127.0.0.1:" + std::to_string(port) + "\n");
  }

  // Runs the loop (the second client answering its PINGs) until test holds.
  bool Until(const std::function<bool()>& test, const std::string& what, int ms = 8000) {
    return RunLoopUntil(
        [&] {
          // The second client has no loop of its own; its input moves along here, once in each
          // pass, while the test waits for something else.
          PeerPoll(joe);
          return test();
        },
        ms, what);
  }
  bool Shows(HWND window, const std::string& text) {
    // The search covers the window's whole text, old lines included. A step therefore proves
    // something only if its text was not there before.
    return Until([&] { return WindowText(window).find(text) != std::string::npos; }, "\"" + text + "\" to show");
  }
  bool JoeGets(const std::string& text) {
    // The test never empties received, so this too matches anything the client got earlier in the
    // conversation.
    return Until([&] { return joe.received.find(text) != std::string::npos; }, "the second client to get " + text);
  }
  WindowInfo* Channel() {
    // Looked up afresh on each call, since the record appears with the JOIN and goes when the
    // window closes. The type is compared as well, so another kind of window with that name does
    // not count.
    WindowInfo* record = FindWindowByName("#wyst");
    return record && record->type == WT_CHANNEL ? record : nullptr;
  }
  std::vector<std::string> NickLines() {
    std::vector<std::string> lines;
    WindowInfo* window = Channel();
    // With no channel window the list is empty, so NickListIs keeps waiting instead of reading
    // through a null pointer.
    if (!window) return lines;
    int count = static_cast<int>(SendMessage(window->listWnd, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[128] = "";
      // LB_GETTEXT is given no buffer size, so the buffer must be larger than any nick with its
      // prefix.
      SendMessage(window->listWnd, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
      lines.emplace_back(text);
    }
    return lines;
  }
  bool NickListIs(const std::vector<std::string>& lines) {
    // Compares the complete list: prefixes and order count, as does a nick that should have gone.
    return Until([&] { return NickLines() == lines; }, "the nick list");
  }
  std::string Caption(HWND window) {
    char text[512] = "";
    GetWindowText(window, text, sizeof text);
    return text;
  }
  void Screenshot(const std::string& name) {
    const char* folder = std::getenv("WYST_SCREENSHOT");
    if (!folder || !Channel()) return;
    // Runs the loop briefly so that messages still queued, repaints among them, are handled before
    // the picture is taken.
    RunLoopFor(150);
    std::string kind = GetParam() == NGIRCD ? "ngircd" : "inspircd";
    // Gives names such as conversation-ngircd-1-talk.png. A picture that cannot be saved fails the
    // test but does not end the conversation.
    EXPECT_TRUE(GrabWindowPng(gMainWnd, std::string(folder) + "/conversation-" + kind + "-" + name + ".png"));
  }
};

TEST_P(Conversation, EveryEventShowsInItsWindow) {
  // Posted rather than sent, so the command is handled by the loop that the next line runs.
  PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
  ASSERT_TRUE(Until([] { return gRegistered == 1 && gMotdPending == 0; }, "registration", 15000));
  ASSERT_TRUE(ConnectPeer(joe, port, "joe"));
  ASSERT_TRUE(JoeGets(" 001 joe "));
  // The second client joins first and waits for 366, the end of the names list. As the creator of
  // the channel it becomes operator, which the topic, mode and kick commands below rely on.
  PeerSend(joe, "JOIN #wyst");
  ASSERT_TRUE(JoeGets(" 366 joe #wyst "));

  SendToServer("JOIN #wyst\n", 0);
  ASSERT_TRUE(Until([&] { return Channel() != nullptr; }, "the channel window"));
  // This handle stays in use up to the last kick, because a kick with rejoin keeps the window.
  HWND window = Channel()->hwnd;
  ASSERT_TRUE(Shows(window, "*** Now talking in #wyst"));
  ASSERT_TRUE(NickListIs({"@joe", "wyst"}));

  PeerSend(joe, "TOPIC #wyst :Testing \x02Wyst\x02 today");
  // The \x0f resets formatting, so a code left open in the topic cannot run on into the closing
  // quote.
  ASSERT_TRUE(Shows(window, "*** joe changes topic to 'Testing \x02Wyst\x02 today\x0f'"));
  EXPECT_THAT(Caption(window), HasSubstr("#wyst"));
  // The caption shows the topic without its bold codes, while the line in the window keeps them.
  EXPECT_THAT(Caption(window), HasSubstr(": Testing Wyst today"));

  // The literals are split after \x03 because a hex escape takes in every hex digit that follows:
  // "\x034red" would read the 4 as part of the code.
  PeerSend(joe, "PRIVMSG #wyst :hello \x03" "4red\x03 and \x03" "12blue\x03 text");
  ASSERT_TRUE(Shows(window, "<joe> hello \x03" "4red\x03 and \x03" "12blue\x03 text"));
  PeerSend(joe, "PRIVMSG #wyst :\x01" "ACTION waves at wyst\x01");
  ASSERT_TRUE(Shows(window, "* joe waves at wyst"));
  PeerSend(joe, "NOTICE #wyst :a channel notice");
  ASSERT_TRUE(Shows(window, "-joe:#wyst- a channel notice"));
  PeerSend(joe, "MODE #wyst +v wyst");
  ASSERT_TRUE(Shows(window, "*** joe sets mode: +v wyst"));
  ASSERT_TRUE(NickListIs({"@joe", "+wyst"}));
  PeerSend(joe, "MODE #wyst +k sesame");
  // Waits for the stored key, not just the mode line, since the rejoin after the kick depends on
  // it.
  ASSERT_TRUE(Until([&] { return Channel()->key == "sesame"; }, "the key"));
  EXPECT_THAT(Caption(window), HasSubstr("sesame"));

  if (GetParam() == INSPIRCD) {
    // The second dialect: 005 names the owner and admin prefixes and +j takes a setting.
    EXPECT_EQ(gPrefixChars, "~&@%+");
    PeerSend(joe, "MODE #wyst +Iehj *!*@invited *!*@excepted wyst 5:10");
    ASSERT_TRUE(NickListIs({"@joe", "%wyst"}));
  } else {
    PeerSend(joe, "MODE #wyst +Iev *!*@invited *!*@excepted wyst");
    ASSERT_TRUE(Shows(window, "*** joe sets mode: +e *!*@excepted")) << WindowText(window);  // one line per mode
    // wyst has had voice since the earlier MODE, so the repeated +v must leave the list as it was.
    EXPECT_EQ(NickLines(), (std::vector<std::string>{"@joe", "+wyst"}));
  }
  Screenshot("1-talk");

  PeerSend(joe, "PRIVMSG wyst :a private word");
  ASSERT_TRUE(Until([] { return FindWindowByName("joe") != nullptr; }, "the query window"));
  HWND query = FindWindowByName("joe")->hwnd;
  ASSERT_TRUE(Shows(query, "<joe> a private word"));
  PeerSend(joe, "PRIVMSG wyst :\x01VERSION\x01");
  // The reply goes back to the sender, while the request is reported in the status window even
  // though a query with that nick is open.
  ASSERT_TRUE(JoeGets(":\x01VERSION Wyst " + gVersion + "\x01"));
  ASSERT_TRUE(Shows(gStatusWnd, "[joe VERSION]"));

  PeerSend(joe, "NICK joey");
  ASSERT_TRUE(Shows(window, "*** joe is now known as joey"));
  // The window is looked up by the new nick, so this holds once the existing query has been
  // renamed or a new one has appeared.
  ASSERT_TRUE(Until([] { return FindWindowByName("joey") != nullptr; }, "the query to follow the nick"));
  ASSERT_TRUE(NickListIs({"@joey", GetParam() == INSPIRCD ? "%wyst" : "+wyst"}));

  // A kick with rejoin on: the window stays, the client joins again with the key.
  gRejoinOnKick = 1;
  ActivateWindow(window);
  PeerSend(joe, "KICK #wyst wyst :take a break");
  ASSERT_TRUE(Shows(window, "*** You were kicked by joey (take a break\x0f)"));
  ASSERT_TRUE(Shows(gStatusWnd, "*** You were kicked from #wyst by joey (take a break\x0f)"));
  ASSERT_TRUE(Shows(window, "*** Rejoined channel #wyst"));
  // Half-operator or voice status ended with the kick, so the nick returns without a prefix.
  ASSERT_TRUE(NickListIs({"@joey", "wyst"}));
  // Needed further down: once the second client has parted, wyst is the only one left who can make
  // it operator again.
  PeerSend(joe, "MODE #wyst +o wyst");
  ASSERT_TRUE(NickListIs({"@joey", "@wyst"}));
  PeerSend(joe, "PRIVMSG #wyst :welcome back");
  ASSERT_TRUE(Shows(window, "<joey> welcome back"));
  Screenshot("2-kick");

  PeerSend(joe, "PART #wyst :see you");
  ASSERT_TRUE(Shows(window, "has left #wyst"));
  EXPECT_THAT(WindowText(window), HasSubstr("see you"));
  ASSERT_TRUE(NickListIs({"@wyst"}));

  // Without rejoin a kick closes the window.
  PeerSend(joe, "JOIN #wyst sesame");
  ASSERT_TRUE(Shows(window, "has joined #wyst"));
  // The second client came back without status and could not kick until wyst, still operator,
  // gives it back.
  SendToServer("MODE #wyst +o joey\n", 0);
  ASSERT_TRUE(NickListIs({"@joey", "@wyst"}));
  gRejoinOnKick = 0;
  PeerSend(joe, "KICK #wyst wyst :bye");
  ASSERT_TRUE(Until([&] { return Channel() == nullptr; }, "the window to close"));
  // The channel window is gone and its handle with it, so the reason for the kick can be read only
  // in the status window.
  ASSERT_TRUE(Shows(gStatusWnd, "*** You were kicked from #wyst by joey (bye\x0f)"));

  PeerSend(joe, "QUIT :done here");
  RunLoopFor(200);
}

INSTANTIATE_TEST_SUITE_P(Servers, Conversation, ::testing::Values(NGIRCD, INSPIRCD),
                         [](const ::testing::TestParamInfo<ServerKind>& info) {
                           // Makes the test names end in /Ngircd and /Inspircd instead of /0 and
                           // /1.
                           return std::string(info.param == NGIRCD ? "Ngircd" : "Inspircd");
                         });

}  // namespace

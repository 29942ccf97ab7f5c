// The lists against two linked ngircd servers: LINKS fills the Links window, and the notify list reports
// a second client, on the other server, coming and going.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "support/app_fixture.h"
#include "support/netutil.h"
#include "support/ngircd.h"
#include "support/peerclient.h"

namespace {

// Runs the program against a hub server linked to a leaf server, so that what it reports has
// crossed a server link. Prepare starts both servers and points the program at the hub; the tests
// then connect a plain socket client to the leaf and watch its effects in the program's windows or
// on its own socket. Links and presence spread with a delay, so the tests repeat a question or
// wait for a state instead of expecting the first answer to do.
bool HasRow(const std::string& text) { return WindowText(gStatusWnd).find(text) != std::string::npos; }

std::vector<std::string> LinksLines() {
  std::vector<std::string> lines;
  // gLinksWnd is null until a first answer opens the window; the list then counts as empty and the
  // caller goes on waiting.
  HWND list = gLinksWnd ? GetDlgItem(gLinksWnd, IDC_LISTBOX) : nullptr;
  int count = list ? static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)) : 0;
  for (int i = 0; i < count; ++i) {
    char text[700] = "";
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    lines.emplace_back(text);
  }
  return lines;
}

struct LinkedNgircd : WystAppTest {
  NgircdServer hub;   // the server Wyst talks to
  NgircdServer leaf;  // linked to it
  void Prepare() override {
    std::string why;
    NgircdOptions leafOptions;
    leafOptions.serverName = "irc2.wyst.test";
    leafOptions.info = "Second server";
    // Passive makes the leaf wait for the hub to connect, since the hub's port is not known yet.
    // Each side's MyPassword must equal the other's PeerPassword, or the link is refused.
    leafOptions.extraConfig =
        "[Server]\n  Name = irc.wyst.test\n  Host = 127.0.0.1\n  MyPassword = leafpw\n  PeerPassword = hubpw\n"
        "  Passive = yes\n";
    ASSERT_TRUE(StartNgircd(leaf, leafOptions, &why)) << why;
    NgircdOptions hubOptions;
    hubOptions.info = "First server";
    // The hub opens the link and needs the leaf's port for it, which is why the leaf is started
    // first.
    hubOptions.extraConfig = "[Server]\n  Name = irc2.wyst.test\n  Host = 127.0.0.1\n  Port = " +
                             std::to_string(leaf.port) + "\n  MyPassword = hubpw\n  PeerPassword = leafpw\n";
    ASSERT_TRUE(StartNgircd(hub, hubOptions, &why)) << why;
    WriteHomeFile("wyst.ini", "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nhost=Test SERVER:127.0.0.1:" +
                                  std::to_string(hub.port) + "\n");
  }
  void TearDown() override {
    gNotifyOn = 0;
    WystAppTest::TearDown();
    StopNgircd(hub);
    StopNgircd(leaf);
  }
  void Register() {
    PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
    // Waits for the end of the MOTD as well, so its lines do not mix with the answers that the
    // tests look for.
    ASSERT_TRUE(RunLoopUntil([] { return gRegistered == 1 && gMotdPending == 0; }, 15000, "registration"));
  }
};

TEST_F(LinkedNgircd, LinksFillTheWindow) {
  Register();
  // The servers link within a few seconds; until then the answer holds the hub alone.
  ASSERT_TRUE(RunLoopUntil(
      [] {
        static int ticks = 0;
        // Asks on passes 1, 51, 101 and so on. An answer given before the servers linked stays at
        // one line, so the question must be repeated, but not so often that the server is flooded.
        if (++ticks % 50 == 1) SendToServer("LINKS\n", 0);
        return LinksLines().size() == 2;
      },
      20000, "both servers in the Links window"));
  // The number in parentheses is the distance in hops, and each level below the hub is indented by
  // one tab.
  EXPECT_EQ(LinksLines(), (std::vector<std::string>{"irc.wyst.test (0) First server", "\tirc2.wyst.test (1) Second server"}));
  EXPECT_TRUE(HasRow("Retrieving links..."));
}

TEST_F(LinkedNgircd, NotifyFollowsAClientOfTheOtherServer) {
  Register();
  gNotifyOn = 1;
  AddNotifyEntry("friend", "on the leaf", nullptr);
  // The client connects to the leaf, so the hub learns of it only through the link.
  int client = ConnectLoopback(leaf.port, 2000);
  ASSERT_GE(client, 0);
  PeerSend(client, "NICK friend\r\nUSER f 0 * :Friend\r\n");
  auto pollUntil = [](const std::string& line) {
    return RunLoopUntil(
        [&] {
          if (HasRow(line)) return true;
          // Polls by hand instead of waiting for the timer, and only when no answer is
          // outstanding, so that questions do not pile up.
          if (gIsonPending == nullptr) PollNotifyList(0);
          return false;
        },
        20000, line);
  };
  ASSERT_TRUE(pollUntil("*** friend is on IRC (on the leaf)")) << WindowText(gStatusWnd);
  // The socket is closed without a QUIT; the leaf notices the lost connection and passes the
  // departure on to the hub.
  PeerClose(client);
  ASSERT_TRUE(pollUntil("*** friend has left IRC")) << WindowText(gStatusWnd);
}

// Auto-op rides on the channel handlers: the JOIN of a user on the list, in a channel where Wyst is an
// operator, makes Wyst op that user.
TEST_F(LinkedNgircd, AutoOpOpsAKnownAddressJoining) {
  Register();
  SendToServer("JOIN #auto\n", 0);
  ASSERT_TRUE(RunLoopUntil([] { return FindWindowByName("#auto") != nullptr; }, 20000, "the channel window of the JOIN"))
      << WindowText(gStatusWnd);
  WindowInfo* channel = FindWindowByName("#auto");
  // The nick list call serves as a question here: it gives nonzero once the program's own nick is
  // listed as operator. The client must not join before that, because auto-op acts on the JOIN and
  // needs the status by then.
  ASSERT_TRUE(RunLoopUntil([&] { return UpdateNickList(gNick, channel, 2, NICK_OP) != 0; }, 20000, "operator status"));
  // Without the random delay the MODE follows the JOIN directly.
  gAutoOpRandomDelay = 0;
  // The user part is a wildcard because a server may put a mark such as ~ in front of an
  // unconfirmed user name.
  UpdateAutoOpList(1, "friend!*@127.0.0.1", "#auto", 0);
  EXPECT_EQ(gAutoOpOn, 1);
  int client = ConnectLoopback(leaf.port, 2000);
  ASSERT_GE(client, 0);
  PeerSend(client, "NICK friend\r\nUSER f 0 * :Friend\r\nJOIN #auto\r\n");
  std::string seen;
  EXPECT_TRUE(RunLoopUntil(
      [&] {
        // The MODE is looked for on the client's own connection, which proves that the hub
        // accepted it and passed it on.
        PeerRead(client, seen);
        return seen.find("MODE #auto +o friend") != std::string::npos;
      },
      15000, "the auto-op"))
      << seen;
  PeerClose(client);
}

}  // namespace

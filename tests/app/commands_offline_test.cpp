// The commands without a server connection: what works offline (/nick, /server errors, /raw's state,
// /dns's queue, /partall closing the channels) and what tells that the connection is missing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/core.h"
#include "core/options.h"
#include "core/window.h"
#include "irc/irc.h"
#include "script/script.h"
#include "support/app_fixture.h"

namespace {

// Runs commands from the status window while no server is connected, and checks the globals they
// set and the text they show. Type hands a line to the command interpreter as if typed, and Shows
// keeps the message loop running until the text appears or five seconds pass. Shows searches the
// whole window, so text from an earlier command also counts as a match.
struct CommandsOffline : WystAppTest {
  void Type(HWND window, const std::string& line) { RunCommandLine(window, line.c_str(), "", LK_TYPED); }
  static bool Shows(HWND window, const std::string& text) {
    return RunLoopUntil([&] { return WindowText(window).find(text) != std::string::npos; }, 5000,
                        "the window to show " + text);
  }
};

TEST_F(CommandsOffline, NickSetsBothNicksAndTellsSo) {
  Type(gStatusWnd, "/nick neo trinity");
  EXPECT_STREQ(gNick, "neo");
  EXPECT_STREQ(gAltNick, "trinity");
  EXPECT_TRUE(Shows(gStatusWnd, "*** Your nickname is now neo"));
  EXPECT_TRUE(Shows(gStatusWnd, "*** Your alternate nickname is now trinity"));
  // A nick longer than its field is cut to fit.
  Type(gStatusWnd, "/nick " + std::string(150, 'n'));
  // One place in the field is kept for the terminating null, so the nick holds IRC_FIELD_SIZE - 1
  // characters.
  EXPECT_EQ(std::string(gNick), std::string(IRC_FIELD_SIZE - 1, 'n'));
}

TEST_F(CommandsOffline, ServerRefusesBadNumbers) {
  Type(gStatusWnd, "/server 0");
  EXPECT_TRUE(Shows(gStatusWnd, "* /server: invalid server format"));
  // The two numbers fail at different checks: 0 is turned down as a format and 7 as a server
  // number. Neither may touch the host.
  Type(gStatusWnd, "/server 7");
  EXPECT_TRUE(Shows(gStatusWnd, "* /server: invalid server number"));
  EXPECT_EQ(gServerHost[0], '\0');
}

TEST_F(CommandsOffline, ServerHostPortAndPasswordWords) {
  Type(gStatusWnd, "/server irc.example.net 7000 secret");
  EXPECT_STREQ(gServerHost, "irc.example.net");
  EXPECT_EQ(gServerPort, 7000);
  EXPECT_STREQ(gServerPassword, "secret");
  // The port may also follow the host after a colon, and then the next word is the password. Port
  // 0 falls back to gDefaultPort.
  Type(gStatusWnd, "/server irc.example.org:0 other");
  EXPECT_STREQ(gServerHost, "irc.example.org");
  EXPECT_EQ(gServerPort, gDefaultPort);
  EXPECT_STREQ(gServerPassword, "other");
  // Stops a pending connect timer, so that no connection attempt starts once the test is over.
  KillTimer(gMainWnd, TIMER_CONNECT);
}

TEST_F(CommandsOffline, CommandsThatNeedTheServerSaySo) {
  for (const char* line : {"/msg bob hi", "/notice bob hi", "/join #a", "/quit bye", "hello"}) {
    Type(gStatusWnd, line);
    EXPECT_TRUE(Shows(gStatusWnd, "*** Not connected to server")) << line;
  }
}

TEST_F(CommandsOffline, RawStateLines) {
  gRawOn = 0;
  Type(gStatusWnd, "/raw");
  EXPECT_TRUE(Shows(gStatusWnd, "*** Raw is OFF"));
  Type(gStatusWnd, "/raw ON");
  EXPECT_EQ(gRawOn, 1);
  EXPECT_TRUE(Shows(gStatusWnd, "*** Raw is ON"));
  gRawOn = 0;
}

TEST_F(CommandsOffline, DnsListsAndCancelsAllButTheLookupInFlight) {
  Type(gStatusWnd, "/dns");
  EXPECT_TRUE(Shows(gStatusWnd, "* /dns: no addresses being resolved"));
  const char* hosts[] = {"one.example", "two.example", "three.example"};
  // tail points at the link to fill next, first the queue head and then each request's next, so
  // the hosts stand in the order given.
  DnsRequest** tail = &gDnsQueue;
  for (const char* host : hosts) {
    *tail = new DnsRequest;
    std::snprintf((*tail)->host, sizeof(*tail)->host, "%s", host);
    tail = &(*tail)->next;
  }
  // A request with this purpose is listed with "(server)" behind its host.
  gDnsQueue->next->purpose = DNS_CHAT_TITLE;
  Type(gStatusWnd, "/dns");
  EXPECT_TRUE(Shows(gStatusWnd, "* DNS resolving:"));
  EXPECT_TRUE(Shows(gStatusWnd, "two.example (server)"));
  Type(gStatusWnd, "/dns -c");
  // The head of the queue is the lookup in flight, so it alone survives -c and has to be freed
  // here.
  ASSERT_NE(gDnsQueue, nullptr);
  EXPECT_STREQ(gDnsQueue->host, "one.example");
  EXPECT_EQ(gDnsQueue->next, nullptr);
  FreeDnsRequest(gDnsQueue);
}

TEST_F(CommandsOffline, PartallClosesTheChannelWindows) {
  HWND a = CreateWindowOfType("#a", WT_CHANNEL, 0);
  HWND b = CreateWindowOfType("#b", WT_CHANNEL, 0);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  Type(gStatusWnd, "/partall");
  EXPECT_TRUE(Shows(gStatusWnd, "*** Closed all channels..."));
  // The windows may outlive the command itself, so the loop runs until both are gone.
  EXPECT_TRUE(RunLoopUntil([&] { return !IsWindow(a) && !IsWindow(b); }, 5000, "the channel windows to close"));
}

}  // namespace

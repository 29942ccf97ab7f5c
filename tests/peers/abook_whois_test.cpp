// The address book's Who is? and Notify pages against ngircd and a second client: the WHOIS answer and a
// CTCP VERSION reply shown in their fields, a nick that is not there, /uwho opening the dialog, and the
// notify list checked at once when the page turns notify on.
#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <string>

#include "core/core.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/window.h"
#include "irc/irc.h"
#include "irc_peer_client.h"
#include "platform/controls.h"
#include "platform/testing.h"
#include "resources/dialogs.h"
#include "support/app_fixture.h"
#include "support/ngircd.h"
#include "ui/tabstrip.h"
#include "ui/ui.h"

namespace {

// Each test starts ngircd, connects the program as wyst and a second client as friend, then works
// the address book from inside its modal dialog. The work is a lambda kept in gInsideDialog and
// called through the observer that SetUp installs. A lambda ends by posting IDCANCEL or IDOK,
// because DialogBoxParam does not return until the dialog ends. While it waits, RunLoopUntil keeps
// the program running, and the peers' CTCP replies are sent by the test itself from inside the
// wait conditions.
std::string Text(HWND dialog, int id) {
  // GetDlgItemText counts the terminator in the size, so text past 799 characters is cut. An empty
  // field gives "".
  char text[800] = "";
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

// SendMessage returns after the dialog has handled the click, so a caller can check "Requesting
// info..." on its next line.
void Click(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

bool StatusHas(const std::string& text) { return WindowText(gStatusWnd).find(text) != std::string::npos; }

// Answers the first CTCP VERSION request that reaches the client.
void AnswerVersion(PeerClient& peer, const std::string& reply, bool& answered) {
  // A wait condition calls this again and again; the caller's flag keeps it to one NOTICE for each
  // client.
  if (answered || !PeerReceived(peer, "\x01VERSION\x01")) return;
  PeerSend(peer, "NOTICE wyst :\x01VERSION " + reply + "\x01");
  answered = true;
}

class AddressBookWhois : public WystAppTest {
 protected:
  NgircdServer server;
  PeerClient friendClient;

  void Prepare() override {
    std::string why;
    // The server starts before the ini file is written, because the host line needs its port.
    ASSERT_TRUE(StartNgircd(server, {}, &why)) << why;
    WriteHomeFile("wyst.ini", "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nhost=Test SERVER:127.0.0.1:" +
                                  std::to_string(server.port) + "\n");
  }
  void SetUp() override {
    WystAppTest::SetUp();
    SetModalDialogObserver(RunInsideDialog);
    gAddressBookStartPage = ABP_WHOIS;
    // Posted, not sent: the connection is made by the loop that the next wait runs.
    PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
    ASSERT_TRUE(RunLoopUntil([] { return gRegistered == 1 && gMotdPending == 0; }, 15000, "registration"));
    ASSERT_TRUE(ConnectPeer(friendClient, server.port, "friend"));
    PeerSend(friendClient, "JOIN #wyst");
    PeerSend(friendClient, "AWAY :out to lunch");
    // The server takes one client's lines in order, so the 306 reply to AWAY shows that the JOIN
    // was handled too. Both the channel and the away text are then in place for a WHOIS.
    ASSERT_TRUE(RunLoopUntil(
        [&] {
          PeerPoll(friendClient);
          return PeerReceived(friendClient, " 306 ");  // now marked as away
        },
        10000, "the second client away"));
  }
  void TearDown() override {
    SetModalDialogObserver(nullptr);
    // The lambda may hold references to locals of the finished test, so it is dropped here. The
    // notify list and its switch are globals and are reset for the next test.
    gInsideDialog = nullptr;
    FreeNotifyList();
    gNotifyOn = 0;
    WystAppTest::TearDown();
    StopNgircd(server);
  }
  INT_PTR Run(std::function<void(HWND)> inside) {
    // Lambdas may capture the test's locals by reference: the dialog, and so the last use of them,
    // is over when this method returns.
    gInsideDialog = std::move(inside);
    return DialogBoxParam(gInstance, MAKEINTRESOURCE(IDD_ADDRESS_BOOK_DIALOG), gMainWnd, AddressBookDlgProc, 0);
  }
};

TEST_F(AddressBookWhois, WhoisAndVersionRepliesFillTheirFields) {
  PeerClient other;
  ASSERT_TRUE(ConnectPeer(other, server.port, "other"));
  Run([&](HWND dialog) {
    SetDlgItemText(dialog, IDC_WHOIS_NICK, "friend");
    Click(dialog, IDC_WHOIS_ASK);
    // The nick field doubles as the progress display; the nick comes back with the answer.
    EXPECT_EQ(Text(dialog, IDC_WHOIS_NICK), "Requesting info...");
    // The global falls to 0 when the answer is complete, so the fields below can be read without a
    // wait for each.
    ASSERT_TRUE(RunLoopUntil([&] { return gAddressBookWhoisPage == 0; }, 10000, "the whois answer"));
    EXPECT_EQ(Text(dialog, IDC_WHOIS_NICK), "friend");
    EXPECT_EQ(Text(dialog, IDC_WHOIS_NAME), "Second Client");
    const std::string address = Text(dialog, IDC_WHOIS_ADDRESS);
    EXPECT_NE(address.find("friend@"), std::string::npos) << address;
    EXPECT_NE(Text(dialog, IDC_WHOIS_CHANNELS).find("#wyst"), std::string::npos);
    EXPECT_EQ(Text(dialog, IDC_WHOIS_AWAY), "out to lunch");
    // A match at position 0 makes this a "starts with" test; the text after the server name is
    // left open.
    EXPECT_EQ(Text(dialog, IDC_WHOIS_SERVER).rfind("irc.wyst.test ", 0), 0u) << Text(dialog, IDC_WHOIS_SERVER);
    EXPECT_EQ(Text(dialog, IDC_WHOIS_STATUS), "Normal user");
    EXPECT_FALSE(StatusHas("Second Client"));  // collected, not printed

    Click(dialog, IDC_WHOIS_VERSION);
    EXPECT_EQ(Text(dialog, IDC_WHOIS_REPLY), "Requesting info...");
    bool answered = false;
    EXPECT_TRUE(RunLoopUntil(
        [&] {
          AnswerVersion(friendClient, "FriendClient 1.0", answered);
          return Text(dialog, IDC_WHOIS_REPLY) == "FriendClient 1.0";
        },
        10000, "the VERSION reply in its field"))
        << Text(dialog, IDC_WHOIS_REPLY);

    // A PING carries the calendar seconds; its reply shows the time it took.
    const std::string stamp = std::to_string(static_cast<long>(std::time(nullptr)));
    Click(dialog, IDC_WHOIS_PING);
    EXPECT_TRUE(RunLoopUntil(
        [&] {
          PeerPoll(friendClient);
          // The request counts once its closing \x01 has arrived. The opening "\x01PING " is 6
          // characters, so with "\x01PING 1700000000\x01" at 0, end is 16 and the payload is the
          // 10 characters from 6.
          const size_t at = friendClient.received.find("\x01PING ");
          const size_t end = at == std::string::npos ? at : friendClient.received.find('\x01', at + 1);
          if (end == std::string::npos) return false;
          const std::string sent = friendClient.received.substr(at + 6, end - at - 6);
          // Both are decimal seconds with the same number of digits, so string order is number
          // order. The stamp was taken before the click, so the payload can't be smaller.
          EXPECT_GE(sent, stamp);
          // The payload goes back unchanged, since the elapsed time is worked out from it.
          // Returning true ends the wait after this one reply.
          PeerSend(friendClient, "NOTICE wyst :\x01PING " + sent + "\x01");
          return true;
        },
        10000, "the PING request"));
    EXPECT_TRUE(RunLoopUntil([&] { return Text(dialog, IDC_WHOIS_REPLY).find("sec") != std::string::npos; }, 10000,
                             "the PING reply in its field"))
        << Text(dialog, IDC_WHOIS_REPLY);

    // The held answer names friend: another nick's reply is printed as usual.
    SetDlgItemText(dialog, IDC_WHOIS_NICK, "other");
    Click(dialog, IDC_WHOIS_VERSION);
    bool otherAnswered = false;
    EXPECT_TRUE(RunLoopUntil(
        [&] {
          AnswerVersion(other, "OtherClient 2.0", otherAnswered);
          return StatusHas("[other VERSION reply]: OtherClient 2.0");
        },
        10000, "the other reply printed"))
        << WindowText(gStatusWnd);
    EXPECT_EQ(Text(dialog, IDC_WHOIS_REPLY), "Requesting info...");
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST_F(AddressBookWhois, AddressesPageWhoisButtonShowsTheAnswer) {
  // The stored name differs from the one friend registered with, so "Second Client" on the page
  // must come from the server.
  WriteWholeFile(gAddressBookFile, "[friend]\nname=Old Name\n");
  gAddressBookStartPage = ABP_ADDRESSES;
  Run([&](HWND dialog) {
    EXPECT_EQ(Text(dialog, IDC_ABOOK_NICK), "friend");
    Click(dialog, IDC_ABOOK_WHOIS);
    EXPECT_EQ(gAddressBookStartPage, ABP_WHOIS);
    EXPECT_EQ(Text(dialog, IDC_WHOIS_NICK), "Requesting info...");
    EXPECT_TRUE(RunLoopUntil([&] { return Text(dialog, IDC_WHOIS_NAME) == "Second Client"; }, 10000, "the answer"));
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST_F(AddressBookWhois, NickNotOnTheServerSaysNoSuchUser) {
  Run([&](HWND dialog) {
    SetDlgItemText(dialog, IDC_WHOIS_NICK, "ghost");
    Click(dialog, IDC_WHOIS_ASK);
    EXPECT_TRUE(RunLoopUntil([&] { return Text(dialog, IDC_WHOIS_NICK) == "No such user on IRC"; }, 10000,
                             "the no-such-nick answer"));
    // The end of the answer must not put the nick back over the refusal.
    RunLoopFor(300);  // the end of the answer follows
    EXPECT_EQ(Text(dialog, IDC_WHOIS_NICK), "No such user on IRC");
    for (int id : {IDC_WHOIS_NAME, IDC_WHOIS_ADDRESS, IDC_WHOIS_CHANNELS, IDC_WHOIS_SERVER, IDC_WHOIS_STATUS}) {
      EXPECT_EQ(Text(dialog, id), "") << id;
    }
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
}

TEST_F(AddressBookWhois, UwhoOpensTheWhoisPageOnceAnswered) {
  gAddressBookStartPage = ABP_ADDRESSES;
  std::string name;
  // A page of -1 means that the dialog has not opened yet. The program opens it here, not Run, so
  // gInsideDialog is set directly and the test waits for the lambda to store a page.
  int page = -1;
  gInsideDialog = [&](HWND dialog) {
    name = Text(dialog, IDC_WHOIS_NAME);
    page = gAddressBookStartPage;
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  };
  TypeLine(gStatusWnd, "/uwho friend");
  ASSERT_TRUE(RunLoopUntil([&] { return page >= 0; }, 10000, "the address book"));
  EXPECT_EQ(page, ABP_WHOIS);
  EXPECT_EQ(name, "Second Client");
}

TEST_F(AddressBookWhois, TurningNotifyOnChecksAtOnce) {
  AddNotifyEntry("friend", nullptr, nullptr);
  gNotifyOn = 0;
  // The entry is in the list before the dialog opens and notify is off, so the report below can be
  // traced to the box being checked and accepted with OK.
  gAddressBookStartPage = ABP_NOTIFY;
  Run([](HWND dialog) {
    CheckDlgButton(dialog, IDC_NOTIFY_ON, BST_CHECKED);
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(gNotifyOn, 1);
  EXPECT_TRUE(RunLoopUntil([] { return StatusHas("*** friend is on IRC"); }, 10000, "the notify report"))
      << WindowText(gStatusWnd);
}

}  // namespace

// The host-name lookup queue in the running program: one lookup at a time, answers by purpose, reverse
// lookups, merged requests, failures, and answers whose request is gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/commands.h"
#include "core/core.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/lookup.h"
#include "support/app_fixture.h"

namespace {

// Queues lookups with QueueDnsLookup, lets the message loop deliver the answers, and checks their
// effect on status window rows, globals and session records. In these tests the call returns 2
// when a request is queued or merged, 1 when the matter is settled at once, and 0 when there is no
// host to look up. The tests share the global gDnsQueue, whose head is the running request, so the
// fixture frees it after each test. CountRows counts matching rows, so a row holding the text
// twice counts once.
int CountRows(const std::string& text) {
  int count = 0;
  for (const std::string& row : WindowRows(gStatusWnd))
    if (row.find(text) != std::string::npos) ++count;
  return count;
}

// Walks the linked list from its head, so the running request is counted with the waiting ones.
int QueueLength() {
  int count = 0;
  for (DnsRequest* r = gDnsQueue; r; r = r->next) ++count;
  return count;
}

struct DnsQueue : WystAppTest {
  // Frees requests a test left behind, such as the one with the overlong host, before the base
  // class takes the program down.
  void TearDown() override {
    FreeDnsQueue();
    WystAppTest::TearDown();
  }
  // Answers arrive through the message loop, so the queue empties only while the loop runs; a test
  // must call this before it checks results.
  bool Drained() {
    return RunLoopUntil([] { return gDnsQueue == nullptr; }, 10000, "the queue to empty");
  }
};

TEST_F(DnsQueue, EachCommandGetsItsOwnAnswerInTurn) {
  EXPECT_EQ(QueueDnsLookup(nullptr, "a", "localhost", 1, DNS_COMMAND), 2);
  // The part up to "@" is dropped, so this is a second lookup of localhost, and both rows counted
  // below name the same host.
  EXPECT_EQ(QueueDnsLookup(nullptr, "b", "joe@localhost", 1, DNS_COMMAND), 2);
  EXPECT_EQ(QueueLength(), 2);
  EXPECT_EQ(CountRows("*** Looking up localhost"), 2);  // the second prints at once, though it waits
  // A null id marks a request whose lookup has not started.
  EXPECT_EQ(gDnsQueue->next->id, nullptr);
  ASSERT_TRUE(Drained());
  EXPECT_EQ(CountRows("*** Resolved localhost to 127.0.0.1"), 2) << WindowText(gStatusWnd);
}

TEST_F(DnsQueue, DottedAddressIsLookedUpInReverse) {
  QueueDnsLookup(nullptr, "a", "127.0.0.1", 1, DNS_COMMAND);
  ASSERT_TRUE(Drained());
  EXPECT_EQ(CountRows("*** Resolved 127.0.0.1 to localhost"), 1) << WindowText(gStatusWnd);
}

TEST_F(DnsQueue, LocalHostLookupsOfOneHostMerge) {
  // Cleared so that the address checked below can come only from this lookup.
  gLocalIp = 0;
  EXPECT_EQ(QueueDnsLookup(nullptr, "", "localhost", 0, DNS_LOCALHOST), 2);
  // The host is compared without regard to case. The merged request still returns 2, but the queue
  // stays at one entry and one row is printed.
  EXPECT_EQ(QueueDnsLookup(nullptr, "", "LOCALHOST", 0, DNS_LOCALHOST), 2);
  EXPECT_EQ(QueueLength(), 1);
  ASSERT_TRUE(Drained());
  EXPECT_EQ(gLocalIp, 0x7f000001u);
  EXPECT_STREQ(gLocalIpText, "127.0.0.1");
  EXPECT_EQ(CountRows("(127.0.0.1)"), 1);
}

TEST_F(DnsQueue, NicksThatDoNotExistAndEmptyHosts) {
  EXPECT_EQ(QueueDnsLookup(nullptr, "bob", "bob", 1, DNS_NOUSER), 1);
  EXPECT_EQ(CountRows("* /dns: no such user bob"), 1);
  EXPECT_EQ(gDnsQueue, nullptr);
  // Nothing is left after the "@" here; blanks alone and a null host are refused in the same way.
  EXPECT_EQ(QueueDnsLookup(nullptr, "x", "joe@", 1, DNS_COMMAND), 0);
  EXPECT_EQ(QueueDnsLookup(nullptr, "x", "   ", 1, DNS_COMMAND), 0);
  EXPECT_EQ(QueueDnsLookup(nullptr, "x", nullptr, 1, DNS_COMMAND), 0);
}

TEST_F(DnsQueue, LongTextsAreCutToTheirFields) {
  std::string label(300, 'l');
  std::string host(300, 'h');
  QueueDnsLookup(nullptr, label.c_str(), host.c_str(), 0, DNS_COMMAND);
  ASSERT_NE(gDnsQueue, nullptr);
  // Of 300 characters 99 are kept, for the label and the host alike.
  EXPECT_EQ(std::string(gDnsQueue->label), std::string(99, 'l'));
  EXPECT_EQ(std::string(gDnsQueue->host), std::string(99, 'h'));
}

TEST_F(DnsQueue, FailureAndAnAnswerWhoseRequestIsGone) {
  QueueDnsLookup(nullptr, "a", "localhost", 1, DNS_COMMAND);
  QueueDnsLookup(nullptr, "b", "127.0.0.1", 1, DNS_COMMAND);
  DnsRequest* first = gDnsQueue;
  // Copied now because the failure below removes the first request, and its id is needed again
  // afterwards.
  HANDLE firstId = first->id;
  // The first lookup fails before its own answer comes; that late answer then belongs to nobody.
  OnDnsLookupDone(WSAMAKEASYNCREPLY(0, 11001), reinterpret_cast<WPARAM>(firstId));
  EXPECT_EQ(CountRows("*** Unable to resolve localhost"), 1);
  ASSERT_EQ(QueueLength(), 1);
  DnsRequest* second = gDnsQueue;
  // The failure also started the next lookup, as its id is now set.
  EXPECT_NE(second->id, nullptr);
  // These replies report no error, so only the id keeps them from being taken as the second
  // request's answer.
  OnDnsLookupDone(WSAMAKEASYNCREPLY(0, 0), reinterpret_cast<WPARAM>(firstId));
  OnDnsLookupDone(WSAMAKEASYNCREPLY(0, 0), 12345);
  EXPECT_EQ(gDnsQueue, second);  // a stray answer frees nothing
  ASSERT_TRUE(Drained());
  EXPECT_EQ(CountRows("*** Resolved 127.0.0.1 to localhost"), 1);
}

TEST_F(DnsQueue, CancelledRequestLeavesTheRestRunning) {
  QueueDnsLookup(nullptr, "a", "localhost", 1, DNS_COMMAND);
  QueueDnsLookup(nullptr, "b", "127.0.0.1", 1, DNS_COMMAND);
  FreeDnsRequest(gDnsQueue);  // /dns -c: its lookup is cancelled
  // Accepts an empty queue as well, since the next lookup may start and finish before the
  // condition is tested.
  ASSERT_TRUE(RunLoopUntil([] { return gDnsQueue == nullptr || gDnsQueue->id != nullptr; }, 5000, "the next start"));
  ASSERT_TRUE(Drained());
  EXPECT_EQ(CountRows("*** Resolved 127.0.0.1 to localhost"), 1);
  EXPECT_EQ(CountRows("*** Resolved localhost"), 0);
}

TEST_F(DnsQueue, AnswersReachSessionsAndSockets) {
  auto* send = new DccSendSession;
  send->token = 3;
  send->ipText = "localhost";
  gDccSends = send;
  auto* chat = new DccChatSession;
  chat->window = gStatusWnd;
  chat->ipText = "localhost";
  gDccChats = chat;
  // The record comes from the program's own list, so CloseAllScriptSockets disposes of it below,
  // unlike the two sessions, which the test deletes itself.
  ScriptSocket& socketRecord = *NewScriptSocket();
  socketRecord.state = SOCK_CONNECTING;
  socketRecord.readState = READ_LOOKUP;
  socketRecord.address = "localhost";
  socketRecord.port = 9;
  QueueDnsLookup(nullptr, "", "localhost", 0, DNS_SOCKS_TARGET);
  // Passes the same window as the chat's record holds; the other two requests pass none. The three
  // ask for one host but differ in purpose, and each changes its own record.
  QueueDnsLookup(gStatusWnd, "", "localhost", 0, DNS_CHAT_CONNECT);
  QueueDnsLookup(nullptr, "", "localhost", 0, DNS_SOCKET);
  ASSERT_TRUE(Drained());
  // The passive send is offered with the firewall's address, the chat connects.
  EXPECT_EQ(send->ipText, "127.0.0.1");
  EXPECT_EQ(send->statusText2, "Waiting for acknowledgement...");
  EXPECT_EQ(chat->ipText, "127.0.0.1");  // the chat connects toward the answer
  EXPECT_EQ(socketRecord.readState, READ_NONE);  // its connect started toward the answer
  EXPECT_EQ(socketRecord.address, "127.0.0.1");
  EXPECT_NE(socketRecord.socket, -1);
  CloseAllScriptSockets();
  // The list heads are cleared before the sessions are deleted, so the program is not left with
  // pointers to freed records.
  gDccSends = nullptr;
  if (chat->socket != -1) closesocket(chat->socket);
  gDccChats = nullptr;
  delete send;
  delete chat;
}

TEST_F(DnsQueue, DccServerChatsShareTheNameFound) {
  HWND window = CreateWindowOfType("bob", WT_QUERY, 0);
  ASSERT_NE(window, nullptr);
  auto* first = new DccChatSession;
  first->nick = "bob";
  first->window = window;
  first->dccServerRole = 1;
  first->state = DCHAT_CONNECTED;
  // Both fields start as the dotted address; the answer replaces the one in address, which the
  // window title then shows.
  first->ipText = first->address = "127.0.0.1";
  gDccChats = first;
  EXPECT_EQ(QueueDnsLookup(nullptr, "", "127.0.0.1", 0, DNS_CHAT_TITLE), 2);
  ASSERT_TRUE(Drained());
  EXPECT_EQ(first->address, "localhost");
  char title[64] = "";
  GetWindowText(window, title, sizeof title);
  EXPECT_STREQ(title, "Chat with bob (localhost)");
  // A second chat from the same address takes the name at once, without a lookup.
  auto* second = new DccChatSession;
  second->nick = "bob2";
  second->dccServerRole = 1;
  second->ipText = second->address = "127.0.0.1";
  // Linked behind the first chat, whose address already holds the found name; that is where the
  // second gets "localhost" while the queue stays empty.
  first->next = second;
  EXPECT_EQ(QueueDnsLookup(nullptr, "", "127.0.0.1", 0, DNS_CHAT_TITLE), 1);
  EXPECT_EQ(second->address, "localhost");
  EXPECT_EQ(gDnsQueue, nullptr);
  gDccChats = nullptr;
  delete first;
  delete second;
}

}  // namespace

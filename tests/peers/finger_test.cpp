// Finger against peers on 127.0.0.1: the client asking a tiny finger server and showing its reply in
// the Finger window, and the program's finger server answering test clients from the finger file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/popups.h"
#include "core/appmsg.h"
#include "core/core.h"
#include "core/menucmd.h"
#include "resources/fingerdialog.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/tick.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "finger_peer.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "irc/irc.h"
#include "ui/ui.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "support/dccpeer.h"
#include "support/netutil.h"
#include "support/peerclient.h"

namespace {

// The printed lines of a window: rows of one line id joined again.
std::vector<std::string> PrintedLines(HWND window) {
  std::vector<std::string> lines;
  WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return lines;
  int id = -1;
  for (ListNode* row = record->rows; row != nullptr; row = row->next) {
    // Rows with ids 7, 7, 8 give two strings. The test for an empty list lets the first row open a
    // line even if its id equals the starting -1.
    if (row->aux1 != id || lines.empty()) {
      lines.emplace_back(row->text);
      id = row->aux1;
    } else {
      lines.back() += row->text;
    }
  }
  return lines;
}

bool HasLine(HWND window, const std::string& text) {
  for (const std::string& line : PrintedLines(window)) {
    if (line == text) return true;
  }
  return false;
}

// The whole window as text for failure messages. The brackets make trailing blanks and the line of
// a single blank visible.
std::string Joined(HWND window) {
  std::string text;
  for (const std::string& line : PrintedLines(window)) text += "[" + line + "]\n";
  return text;
}

// Plays the finger server. The program and the test share one thread, so each wait goes through
// RunLoopUntil, which lets the program work between two polls of the sockets.
class FingerClient : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    listener = ListenLoopbackNow(&port);
    ASSERT_GE(listener, 0);
    // The client connects to gFingerPort, so this sends its queries to the listener above instead
    // of port 79.
    gFingerPort = port;
  }
  void TearDown() override {
    // A test that closes peer or listener itself must set it back to -1. CloseFd skips negative
    // numbers, but a stale one would be closed a second time here and might by then belong to
    // another socket.
    CloseFd(peer);
    CloseFd(listener);
    // The port is a global that outlives the fixture, so the next test must find the default
    // again.
    gFingerPort = 79;
    WystAppTest::TearDown();
  }
  // Accepts the client's connection and reads its query line.
  std::string AcceptQuery() {
    std::string query;
    RunLoopUntil(
        [&] {
          // Accepts only while peer is -1. A test that expects a second query has to close and
          // reset peer first, or the new connection would stay waiting and the old one would be
          // read.
          if (peer < 0) peer = AcceptNow(listener);
          if (peer >= 0) ReadNow(peer, &query);
          return query.find('\n') != std::string::npos;
        },
        5000, "the finger query");
    // After a time-out this is whatever arrived so far, so the caller's comparison shows the
    // partial query.
    return query;
  }
  bool WaitForLine(const std::string& text) {
    return RunLoopUntil([&] { return gFingerWnd != nullptr && HasLine(gFingerWnd, text); }, 5000,
                        "the Finger window to show " + text);
  }
  int listener = -1;
  int peer = -1;
  int port = 0;
};

TEST_F(FingerClient, QueriesTheUserAndShowsTheReplyLineByLine) {
  ASSERT_EQ(RunCommandLine(gStatusWnd, "/finger joe@127.0.0.1", "", LK_TYPED), CR_CONTINUE);
  // No loop has run since the command, so the query counts as active before the connection is even
  // accepted.
  EXPECT_EQ(gFingerActive, 1);
  EXPECT_EQ(AcceptQuery(), "joe\r\n");
  ASSERT_NE(gFingerWnd, nullptr);
  EXPECT_TRUE(HasLine(gFingerWnd, "Trying 127.0.0.1"));
  EXPECT_TRUE(HasLine(gFingerWnd, "Attempting to finger joe@127.0.0.1"));
  // 300 characters without a line feed come as 246 and the other 54; tabs pad to the next multiple of
  // 8; an empty line shows as one blank; text after the last line feed is shown at the close.
  const std::string reply = std::string(300, 'x') + "\r\nabcde\tf\r\n12345678\tg\r\n\r\ntail";
  ASSERT_TRUE(PeerWrite(peer, reply));
  CloseFd(peer);
  peer = -1;
  // This has to come before the other checks: "tail" has no line feed and appears only once the
  // close has been noticed.
  ASSERT_TRUE(WaitForLine("End of finger session"));
  const std::string shown = Joined(gFingerWnd);
  EXPECT_TRUE(HasLine(gFingerWnd, std::string(246, 'x'))) << shown;
  EXPECT_TRUE(HasLine(gFingerWnd, std::string(54, 'x'))) << shown;
  EXPECT_TRUE(HasLine(gFingerWnd, "abcde   f")) << shown;
  EXPECT_TRUE(HasLine(gFingerWnd, "12345678        g")) << shown;
  EXPECT_TRUE(HasLine(gFingerWnd, " ")) << shown;
  EXPECT_TRUE(HasLine(gFingerWnd, "tail")) << shown;
  EXPECT_EQ(gFingerActive, 0);
  ASSERT_NE(gFingerHistory, nullptr);
  EXPECT_STREQ(gFingerHistory->text, "joe@127.0.0.1");
}

TEST_F(FingerClient, AHostQuerySendsTheAtSignAndTheHost) {
  ASSERT_EQ(StartFinger("  @127.0.0.1", 0), 1);
  EXPECT_EQ(AcceptQuery(), "@127.0.0.1\r\n");
  EXPECT_TRUE(HasLine(gFingerWnd, "Attempting to finger @127.0.0.1"));
  // Nothing is left once the blanks are skipped, so no query starts and the result is 0.
  EXPECT_EQ(StartFinger("   ", 0), 0);
}

TEST_F(FingerClient, FingerWhileOneRunsCancelsIt) {
  ASSERT_EQ(StartFinger("127.0.0.1", 0), 1);
  // Waits until the first query is really connected, so that the cancel below has an open socket
  // to close.
  AcceptQuery();
  // While a query is active the command only cancels it. Its own target is not fingered, which is
  // why no query is active afterwards.
  ASSERT_EQ(RunCommandLine(gStatusWnd, "/finger other.example", "", LK_TYPED), CR_CONTINUE);
  EXPECT_EQ(gFingerActive, 0);
  EXPECT_TRUE(HasLine(gFingerWnd, "Finger Cancelled"));
  EXPECT_EQ(gFingerSocket, -1);
  // The peer sees the connection end.
  std::string rest;
  EXPECT_TRUE(RunLoopUntil([&] { return ReadNow(peer, &rest); }, 5000, "the close"));
}

TEST_F(FingerClient, ARefusedConnectionEndsTheQuery) {
  // gFingerPort still holds the number of the closed listener, so the connection attempt finds
  // nobody there and is refused.
  CloseFd(listener);
  listener = -1;
  // Starting still succeeds with 1, because the refusal is only learnt later, from the loop.
  ASSERT_EQ(StartFinger("127.0.0.1", 0), 1);
  ASSERT_TRUE(WaitForLine("Unable to connect to finger address"));
  EXPECT_EQ(gFingerActive, 0);
}

TEST_F(FingerClient, ANickKnownToTheAddressListIsFingeredWithoutAskingTheServer) {
  const int savedIal = gIalOn;
  gIalOn = 1;
  // The entry ties the nick to the address 127.0.0.1. StartFinger can therefore return 1 at once
  // and send the nick as the user.
  UpdateIal("carl!", "~carl@127.0.0.1", IAL_ADD);
  ASSERT_EQ(StartFinger("carl", 0), 1);
  EXPECT_EQ(AcceptQuery(), "carl\r\n");
  EndFinger("");
  CloseFd(peer);
  // Back to -1 so that the next AcceptQuery takes the second connection.
  peer = -1;
  // With a leading at sign only the host is asked.
  ASSERT_EQ(StartFinger("@carl", 0), 1);
  EXPECT_EQ(AcceptQuery(), "@127.0.0.1\r\n");
  // The address list and its switch are globals, so both are put back for the tests that follow.
  UpdateIal("carl!", nullptr, IAL_DELETE);
  gIalOn = savedIal;
}

TEST_F(FingerClient, AHistoryItemOfTheFingerPopupFingersItsTarget) {
  ListFree(gFingerHistory);
  // The old list has just been freed, so the new one starts from nullptr and not from the stale
  // head.
  gFingerHistory = ListAdd(nullptr, "first.example", LIST_APPEND, 0);
  gFingerHistory = ListAdd(gFingerHistory, "ann@127.0.0.1", LIST_APPEND, 0);
  HandleFixedPopupCommand(gStatusWnd, PK_FINGER, 1226);
  EXPECT_EQ(AcceptQuery(), "ann\r\n");
  EXPECT_STREQ(gFingerHistory->text, "ann@127.0.0.1");  // moved to the head
  EXPECT_STREQ(gFingerHistory->next->text, "first.example");
}

TEST_F(FingerClient, TheFingerPromptStartsTheQueryWithTheTypedTarget) {
  ListFree(gFingerHistory);
  gFingerHistory = ListAdd(nullptr, "old.example", LIST_APPEND, 0);
  // The observer is a lambda without captures, so what it reads from the dialog can leave it only
  // through statics.
  static std::string sShownTarget, sExample;
  SetModalDialogObserver([](HWND dialog) {
    char text[200] = {};
    GetDlgItemText(dialog, IDC_FINGER_TARGET, text, sizeof text);
    sShownTarget = text;
    GetDlgItemText(dialog, IDC_FINGER_EXAMPLE, text, sizeof text);
    sExample = text;
    SetDlgItemText(dialog, IDC_FINGER_TARGET, "  dee@127.0.0.1  ");
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  // Posted rather than called, since the prompt is modal. It opens inside the loop that
  // AcceptQuery runs, and the observer answers it there.
  PostMessage(gMainWnd, WM_COMMAND, IDM_FINGER, 0);
  EXPECT_EQ(AcceptQuery(), "dee\r\n");
  // Taken away only after the query has arrived, which proves the prompt was answered. Left in
  // place it would type into later dialogs as well.
  SetModalDialogObserver(nullptr);
  EXPECT_EQ(sShownTarget, "old.example");  // the history's first entry
  EXPECT_NE(sExample.find("e.g."), std::string::npos);
  ASSERT_NE(gFingerHistory, nullptr);
  EXPECT_STREQ(gFingerHistory->text, "dee@127.0.0.1");
  EXPECT_STREQ(gFingerHistory->next->text, "old.example");
}

TEST_F(FingerClient, ANickNeedsTheServerWhenTheAddressListDoesNotKnowIt) {
  // Without an address for the nick the server would have to be asked. With no connection the
  // start fails, leaves no host behind and says why in the status window.
  EXPECT_EQ(StartFinger("somenick", 0), 0);
  EXPECT_STREQ(gFingerHost, "");
  EXPECT_NE(WindowText(gStatusWnd).find("*** Not connected to server"), std::string::npos);
}

class FingerServer : public WystAppTest {
 protected:
  void Prepare() override {
    port = FindFreePort();
    // The port chosen here is the one Ask connects to, so the setting and the member must stay the
    // same number.
    WriteHomeFile("wyst.ini", "[finger]\nport=" + std::to_string(port) + "\n[files]\nfinger=finger.txt\n");
    // The words after "[joe]" show that text behind a header is not sent. "[other]" follows the
    // default section to prove that an answer stops at the next header.
    WriteHomeFile("finger.txt",
                  "[joe] Joe's section\nJoe is here\n$$calc(2+3)\n[default]\nnobody by that name\n[other]\nnot sent\n");
  }
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    PostMessage(gMainWnd, WMU_FINGERD_START, 0, 0);
    // The start is a posted message, so the listener does not exist until the loop has handled it.
    // Connecting earlier would be refused.
    ASSERT_TRUE(RunLoopUntil([] { return gFingerServerSocket != -1; }, 5000, "the finger server"));
  }
  void TearDown() override {
    CloseFingerServerClient(0);
    WystAppTest::TearDown();
  }
  // Sends the query and reads the whole answer up to the server's close.
  std::string Ask(const std::string& query) {
    const int fd = ConnectLoopback(port, 2000);
    // A text no section contains, so a failed connection cannot be mistaken for an empty answer.
    if (fd < 0) return "<no connection>";
    PeerWrite(fd, query);
    std::string answer;
    // The server runs in this same loop, so the answer is polled for. A blocking read would keep
    // the server from ever writing it.
    RunLoopUntil([&] { return ReadNow(fd, &answer); }, 5000, "the finger answer to " + query);
    CloseFd(fd);
    return answer;
  }
  int port = 0;
};

TEST_F(FingerServer, AnswersWithTheSectionOfTheQuery) {
  struct Case {
    const char* query;
    const char* answer;
  };
  const Case cases[] = {
      {"joe\r\n", "Joe is here\n 5\n"},           // the "$" line evaluated, after a leading blank
      {"JOE\r\n", "Joe is here\n 5\n"},           // headers compare without regard to case
      {"\r\n", "nobody by that name\n"},          // the empty query
      {"mallory\r\n", "nobody by that name\n"},   // no section: the default one
      {"joe\n", "Joe is here\n 5\n"},             // a bare line feed ends the query too
  };
  // Each query is a connection of its own, so this also shows that the listener goes on serving
  // after a client is closed.
  for (const Case& c : cases) EXPECT_EQ(Ask(c.query), c.answer) << c.query;
}

TEST_F(FingerServer, WithoutASectionOrAFileTheOneLineReplies) {
  // The file is replaced while the server runs, and the next query already sees the new text.
  // Without a default section the fixed reply is sent.
  WriteHomeFile("finger.txt", "[joe]\nJoe\n");
  EXPECT_EQ(Ask("mallory\r\n"), "No such user!\r\n");
  std::remove(HomePath("finger.txt").c_str());
  EXPECT_EQ(Ask("joe\r\n"), "[error accessing finger file]\r\n");
  EXPECT_NE(WindowText(gStatusWnd).find("(unable to open"), std::string::npos);
}

TEST_F(FingerServer, ALongQueryIsCutAndAnsweredFromTheDefaultSection) {
  // With CR LF this makes 128 bytes. The part that is kept matches no header, so the client still
  // gets an ordinary answer instead of being dropped.
  EXPECT_EQ(Ask(std::string(126, 'j') + "\r\n"), "nobody by that name\n");
}

TEST_F(FingerServer, ASecondClientWaitsUntilTheFirstIsClosed) {
  const int first = ConnectLoopback(port, 2000);
  ASSERT_GE(first, 0);
  ASSERT_TRUE(RunLoopUntil([] { return gFingerServerClient != -1; }, 5000, "the first client"));
  // The connection succeeds although the server is busy, because the system completes it in the
  // listener's queue before the program accepts it.
  const int second = ConnectLoopback(port, 2000);
  ASSERT_GE(second, 0);
  PeerWrite(second, "joe\r\n");
  // Gives the server time to answer out of turn, so that the empty result below means something.
  RunLoopFor(200);
  std::string early;
  EXPECT_FALSE(ReadNow(second, &early));
  EXPECT_EQ(early, "");
  // The empty query finishes the first client. Only then is the second accepted, and its query,
  // sent long before, is read.
  PeerWrite(first, "\r\n");
  std::string firstAnswer, secondAnswer;
  ASSERT_TRUE(RunLoopUntil([&] { return ReadNow(first, &firstAnswer); }, 5000, "the first answer"));
  ASSERT_TRUE(RunLoopUntil([&] { return ReadNow(second, &secondAnswer); }, 5000, "the second answer"));
  EXPECT_EQ(firstAnswer, "nobody by that name\n");
  EXPECT_EQ(secondAnswer, "Joe is here\n 5\n");
  CloseFd(first);
  CloseFd(second);
}

TEST_F(FingerServer, AClientThatSendsNothingIsClosedAfterThirtySeconds) {
  const int idle = ConnectLoopback(port, 2000);
  ASSERT_GE(idle, 0);
  ASSERT_TRUE(RunLoopUntil([] { return gFingerServerClient != -1; }, 5000, "the idle client"));
  const long long now = static_cast<long long>(GetTimeNow());
  // The ticks are handed in with made-up times, so thirty seconds pass at once. Seconds 1 to 29
  // must leave the client alone and second 30 must close it.
  for (int second = 1; second < 30; ++second) OnSecondTickAt(now + second);
  EXPECT_NE(gFingerServerClient, -1);
  OnSecondTickAt(now + 30);
  EXPECT_EQ(gFingerServerClient, -1);
  std::string rest;
  EXPECT_TRUE(RunLoopUntil([&] { return ReadNow(idle, &rest); }, 5000, "the close"));
  // The listener stays and answers the next client.
  EXPECT_EQ(Ask("joe\r\n"), "Joe is here\n 5\n");
  CloseFd(idle);
}

TEST_F(FingerServer, AClientThatStopsReadingIsClosedAfterThirtySeconds) {
  std::string big = "[big]\n";
  const std::string line(600, 'b');
  // Each line is 601 bytes with its line feed, so the file holds about 24 million bytes. The
  // server gets stuck partway because the reader never takes anything.
  for (int i = 0; i < 40000; ++i) big += line + "\n";  // more than the sockets between us hold
  WriteHomeFile("finger.txt", big);
  const int reader = ConnectLoopback(port, 2000);
  ASSERT_GE(reader, 0);
  PeerWrite(reader, "big\r\n");
  ASSERT_TRUE(RunLoopUntil([] { return gFingerServerClient != -1; }, 5000, "the client"));
  // Long enough for the server to fill the sockets. If the answer had fitted, the client would
  // already be closed and the next check would fail.
  RunLoopFor(300);
  ASSERT_NE(gFingerServerClient, -1);  // still answering: the reader's side is full
  const long long now = static_cast<long long>(GetTimeNow());
  for (int second = 1; second <= 30; ++second) OnSecondTickAt(now + second);
  EXPECT_EQ(gFingerServerClient, -1);
  CloseFd(reader);
}

// A port the server cannot listen on, for any reason, is said once in the status window with the
// reason: taken, no descriptor left, and (for a user who is not root) the privileged default port.
TEST_F(FingerServer, APortThatCannotBeOpenedIsSaidWithItsReason) {
  // The program's listener must be gone first, because holder is about to take the same port.
  CloseFingerServerClient(0);
  int taken = port;
  int holder = PeerListen(&taken, true);
  ASSERT_GE(holder, 0);
  const int free = FindFreePort();
  struct Case {
    int port;
    bool withoutDescriptors;
    std::string line;
  };
  std::vector<Case> cases = {
      {port, false, "* Finger server: port " + std::to_string(port) + " is in use"},
      {free, true, "* Finger server: port " + std::to_string(free) + " cannot be opened (Too many open files)"},
  };
  // Root may open port 79, so the case would prove nothing there and is left out.
  if (geteuid() != 0) cases.push_back({79, false, "* Finger server: port 79 cannot be opened (Permission denied)"});
  for (const Case& c : cases) {
    // The port is read from the settings at each start, so writing it is enough to choose the
    // case.
    WriteSetting("finger", "port", std::to_string(c.port).c_str(), nullptr);
    if (c.withoutDescriptors) {
      // Opening a socket needs a descriptor. With none left the start fails before the port
      // matters, although this one is free.
      WithoutFreeDescriptors(StartFingerServer);
    } else {
      StartFingerServer();
    }
    EXPECT_EQ(gFingerServerSocket, -1) << c.line;
    std::string shown;
    for (const std::string& row : WindowRows(gStatusWnd)) shown += row;  // a wrapped line reads whole
    size_t count = 0;
    // Moves on by one character after each find, so a repeated message would count as 2 and fail.
    for (size_t at = shown.find(c.line); at != std::string::npos; at = shown.find(c.line, at + 1)) ++count;
    EXPECT_EQ(count, 1u) << c.line << "\n" << shown;
  }
  PeerClose(holder);
}

TEST_F(FingerServer, SwitchingTheOptionOffClosesTheListener) {
  // Switched on before the dialog opens, so that unticking the box is a real change.
  gFingerServerOn = 1;
  SetModalDialogObserver([](HWND dialog) {
    CheckDlgButton(dialog, 266, BST_UNCHECKED);
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  // Returns only after the observer's OK has closed the dialog, so the results can be checked
  // straight away.
  RunModalDialog(gMainWnd, IDD_OPTIONS, OptionsDlgProc);
  SetModalDialogObserver(nullptr);
  EXPECT_EQ(gFingerServerOn, 0);
  EXPECT_EQ(gFingerServerSocket, -1);
  EXPECT_FALSE(PortAnswers(port));
}

}  // namespace

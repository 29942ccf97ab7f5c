// The whole program against the scripted server: the status lines of connecting, retrying, failing and
// registering, the prompt for a nick, and the QUIT when the program closes.
#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/appmsg.h"
#include "core/core.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/testing.h"
#include "support/app_fixture.h"
#include "support/ngircd.h"
#include "support/scripted_server.h"

namespace {

bool HasRow(const std::string& text) { return WindowText(gStatusWnd).find(text) != std::string::npos; }

// The settings of a user whose only server is the local one. The email is also where the USER line
// gets "joe" and "example.org" from, and anick is the nick tried when the first is taken.
std::string Identity(int port) {
  return "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nanick=wyst_\nhost=Test SERVER:127.0.0.1:" +
         std::to_string(port) + "\n";
}

struct IrcApp : WystAppTest {
  ScriptedServer server;
  // A derived fixture sets this before it calls IrcApp::SetUp, because the server is started with
  // it there.
  ScriptedBehaviour behaviour = SB_TALK;

  void SetUp() override {
    // The server comes before the program because Prepare writes its port into wyst.ini.
    ASSERT_TRUE(StartScriptedServer(server, behaviour));
    WystAppTest::SetUp();
    gDialogsShown.clear();
    SetModalDialogObserver(CancelShownDialog);  // a lost connection offers the connect-problem help
  }
  void TearDown() override {
    SetModalDialogObserver(nullptr);
    WystAppTest::TearDown();
    StopScriptedServer(server);
  }
  void Prepare() override { WriteHomeFile("wyst.ini", Identity(server.port)); }
  void Connect() { PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0); }
  // Looks through everything received since the start, so text that came earlier matches at once.
  // A test that waits twice needs a different text each time.
  bool Received(const std::string& bytes, int timeoutMs = 5000) {
    return RunLoopUntil([&] { return ScriptedReceived(server).find(bytes) != std::string::npos; }, timeoutMs,
                        "the server to receive " + bytes);
  }
  bool Shown(const std::string& text, int timeoutMs = 5000) {
    return RunLoopUntil([&] { return HasRow(text); }, timeoutMs, "the status window to show " + text);
  }
};

TEST_F(IrcApp, RegistersAndShowsTheMessageOfTheDay) {
  // Set before connecting, so that the server is ready to answer the first lines it gets.
  ScriptedAutoRegister(server, "irc.test");
  Connect();
  ASSERT_TRUE(Shown("*** Connecting to 127.0.0.1 (" + std::to_string(server.port) + ")"));
  ASSERT_TRUE(Received("USER joe \"example.org\" \"127.0.0.1\" :Wyst User\r\n"));
  // "NICK wyst" and CR LF are 11 bytes, so this proves that NICK is the very first thing sent.
  EXPECT_EQ(ScriptedReceived(server).substr(0, 11), "NICK wyst\r\n");
  ASSERT_TRUE(Shown("- Hello from the scripted server"));
  EXPECT_EQ(gRegistered, 1);
  ScriptedSend(server, "PING :irc.test\r\n");
  ASSERT_TRUE(Received("PONG :irc.test\n"));
}

TEST_F(IrcApp, NickInUseTwicePromptsForANick) {
  // No automatic registration here: the test plays the server's refusals by hand.
  Connect();
  ASSERT_TRUE(Received("USER "));
  ScriptedSend(server, ":irc.test 433 * wyst :Nickname is already in use\r\n");
  // The first refusal makes the program try the second nick by itself. Only the next one, with no
  // nick left, leaves "/nick " in the input line for the user to complete.
  ASSERT_TRUE(Received("NICK :wyst_\n"));
  ScriptedSend(server, ":irc.test 433 * wyst_ :Nickname is already in use\r\n");
  WindowInfo* status = FindWindowByHandle(gStatusWnd);
  ASSERT_NE(status, nullptr);
  ASSERT_TRUE(RunLoopUntil(
      [&] {
        char text[64] = "";
        GetWindowText(status->inputWnd, text, sizeof text);
        return std::string(text) == "/nick ";
      },
      5000, "\"/nick \" in the status input line"));
}

TEST_F(IrcApp, ServerThatClosesAtOnce) {
  // Changes the running server, which the fixture has started as a talking one.
  SetScriptedBehaviour(server, SB_CLOSE);
  Connect();
  ASSERT_TRUE(Shown("*** Disconnected"));
  RunLoopUntil([] { return gServerSocket == INVALID_SOCKET && !gConnecting; }, 5000, "the close");
}

// A reset before the server has said anything still ends the session in the status window.
TEST_F(IrcApp, AResetDuringRegistrationIsShown) {
  Connect();
  // The reset has to hit a connection in use. Sent before this line arrived, it could strike while
  // the program was still connecting and show another message.
  ASSERT_TRUE(Received("NICK wyst\r\n"));
  ScriptedResetClient(server);
  ASSERT_TRUE(Shown("*** Disconnected"));
  EXPECT_TRUE(Shown("*** [10054] Connection reset by peer")) << WindowText(gStatusWnd);
}

TEST_F(IrcApp, QuitWhenTheProgramCloses) {
  ScriptedAutoRegister(server, "irc.test");
  Connect();
  ASSERT_TRUE(Shown("End of MOTD command"));
  ASSERT_TRUE(CloseProgram());
  // The evidence is read from the server's record, because the program has already closed by now.
  EXPECT_TRUE(WaitForScripted(server, 5000, [](ScriptedServer& s) {
    return s.received.find("QUIT :Leaving\n") != std::string::npos;
  }));
}

struct IrcAppRefused : IrcApp {
  void SetUp() override {
    behaviour = SB_REFUSE;
    IrcApp::SetUp();
  }
};

TEST_F(IrcAppRefused, ConnectionRefusedIsShownWithItsText) {
  Connect();
  ASSERT_TRUE(Shown("*** Unable to connect (Connection refused)"));
  EXPECT_EQ(gRetryScheduled, 0);
  // The observer notes the title of each dialog and cancels it, so the help shows up in this list
  // and does not hold up the test.
  ASSERT_TRUE(RunLoopUntil([] { return !gDialogsShown.empty(); }, 5000, "the connect-problem help"));
  EXPECT_EQ(gDialogsShown, std::vector<std::string>{"Connection problem"});
}

TEST_F(IrcAppRefused, RetriesAreCountedAndEnd) {
  gRetryOn = 1;
  // Two retries follow the first failed attempt, so three attempts are made in all and "retry #3"
  // must never appear.
  gRetryCount = 2;
  Connect();
  std::string port = std::to_string(server.port);
  ASSERT_TRUE(Shown("*** Connect retry #1 127.0.0.1 (" + port + ")", 8000));
  ASSERT_TRUE(Shown("*** Connect retry #2 127.0.0.1 (" + port + ")", 8000));
  ASSERT_TRUE(RunLoopUntil([] { return !gConnecting && !gRetryScheduled; }, 8000, "the end of the retries"));
  EXPECT_EQ(WindowText(gStatusWnd).find("retry #3"), std::string::npos);
}

struct IrcAppSilent : IrcApp {
  void SetUp() override {
    behaviour = SB_SILENT;
    IrcApp::SetUp();
  }
};

TEST_F(IrcAppSilent, AttemptTimesOutWithRetriesOnOrOff) {
  auto timeOuts = [] {
    int count = 0;
    for (const std::string& row : WindowRows(gStatusWnd)) count += row.find("*** Connection attempt timed out...") != std::string::npos;
    return count;
  };
  // The rows of the first round stay in the window, so the count goes from 1 to 2. Comparing with
  // the expected total keeps the old row from passing for the new one.
  int expected = 0;
  for (int retry : {1, 0}) {
    gRetryOn = retry;
    gRetryCount = 0;
    gRetryDelay = 2;
    Connect();
    ++expected;
    ASSERT_TRUE(RunLoopUntil([&] { return timeOuts() == expected; }, 8000, "the time-out")) << "retries " << retry;
    // The next round may begin only when this attempt is completely over, as Connect during an
    // attempt would end it instead of starting one.
    ASSERT_TRUE(RunLoopUntil([] { return !gConnecting && !gRetryScheduled; }, 8000, "the end of the attempt"));
  }
}

struct IrcAppNgircd : WystAppTest {
  NgircdServer server;
  void SetUp() override {
    std::string why;
    // Started before the program for the same reason as the scripted server: its port goes into
    // the settings.
    ASSERT_TRUE(StartNgircd(server, {}, &why)) << why;
    WystAppTest::SetUp();
  }
  void Prepare() override { WriteHomeFile("wyst.ini", Identity(server.port)); }
};

TEST_F(IrcAppNgircd, MessageOfTheDayInTheStatusWindow) {
  PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
  ASSERT_TRUE(RunLoopUntil([] { return HasRow("Welcome to the Wyst test network"); }, 10000, "the MOTD"));
  EXPECT_EQ(gRegistered, 1);
  EXPECT_STREQ(gServerName, "irc.wyst.test");
}

}  // namespace

namespace {

// Closing the program just after the server dropped the connection, before its close notice was read.
TEST_F(IrcApp, ClosingJustAfterTheServerLeftStillEnds) {
  ScriptedAutoRegister(server, "irc.test");
  Connect();
  ASSERT_TRUE(Shown("- Hello from the scripted server"));
  ScriptedCloseClient(server);
  ASSERT_TRUE(WaitForScripted(server, 2000, [](ScriptedServer& s) { return !s.clientOpen; }));
  // A plain sleep and not RunLoopFor. The program's loop must not run here, or it would read the
  // close before CloseProgram gets its turn.
  usleep(50000);
  EXPECT_TRUE(CloseProgram());
}

struct IrcAppLogged : IrcApp {
  void Prepare() override { WriteHomeFile("wyst.ini", Identity(server.port) + "\n[logging]\nstatus=on\n"); }
};

// The length changes with the number: none to 89 letters of padding, then none again at 90. Lines
// of many widths thus pass through wrapping, the log and the painting.
std::string FloodOf(int first, int count) {
  std::string bytes;
  for (int i = first; i < first + count; ++i)
    bytes += ":irc.test NOTICE wyst :flood line " + std::to_string(i) + " " + std::string(i % 90, 'w') + "\r\n";
  return bytes;
}

// The numbers of the flood lines in the order texts hold them.
std::vector<int> FloodNumbers(const std::string& text) {
  std::vector<int> numbers;
  const std::string mark = "flood line ";
  for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + 1))
    numbers.push_back(std::atoi(text.c_str() + at + mark.size()));
  return numbers;
}

// True for no numbers or a single one, so callers check separately that there is something in the
// list.
bool Consecutive(const std::vector<int>& numbers) {
  for (size_t i = 1; i < numbers.size(); ++i)
    if (numbers[i] != numbers[i - 1] + 1) return false;
  return true;
}

std::string TextAreaPixels(HWND window) {
  RECT area;
  GetTextArea(window, &area, 0);
  std::string pixels;
  HDC dc = GetDC(window);
  // Every second pixel in both directions, a quarter of the area, is enough to notice a wrong row
  // and takes far fewer calls.
  for (int y = 0; y < area.bottom; y += 2)
    for (int x = 0; x < area.right; x += 2) pixels += std::to_string(GetPixel(dc, x, y)) + ",";
  ReleaseDC(window, dc);
  return pixels;
}

// Compares the picture built up by scrolling and single lines with one painted afresh. A
// difference means the incremental painting left something stale.
bool ShowsAFullPaint(HWND window) {
  std::string shown = TextAreaPixels(window);
  InvalidateRect(window, nullptr, TRUE);
  UpdateWindow(window);
  return shown == TextAreaPixels(window);
}

TEST_F(IrcAppLogged, AFloodLeavesEveryLineInOrderInTheScrollbackTheLogAndThePicture) {
  ScriptedAutoRegister(server, "irc.test");
  Connect();
  ASSERT_TRUE(Shown("- Hello from the scripted server"));
  // Far more than one read notice takes.
  ScriptedSend(server, FloodOf(0, 3000) + "PING :flood-end\r\n");
  // The PING stands behind the flood in the stream, so its PONG shows that all the lines before it
  // have been read.
  ASSERT_TRUE(Received("PONG :flood-end\n", 30000));
  RunLoopFor(50);
  std::vector<int> shown = FloodNumbers(WindowText(gStatusWnd));
  // The scrollback may have let go of the oldest lines, so only the end and the unbroken order are
  // checked here. The log is checked for the complete set.
  ASSERT_FALSE(shown.empty());
  EXPECT_EQ(shown.back(), 2999);
  EXPECT_TRUE(Consecutive(shown));
  EXPECT_TRUE(ShowsAFullPaint(gStatusWnd));

  // A view scrolled back stays on its rows through the next flood (one that keeps them in the scrollback).
  WindowInfo* status = FindWindowByHandle(gStatusWnd);
  SendMessage(gStatusWnd, WM_VSCROLL, SB_PAGEUP, 0);
  // The number of rows below the view. With 100 rows and a distance of 20, the lowest visible row
  // is 100 - 1 - 20 = 79.
  const int distance = status->scrollMax - status->scrollPos;
  ASSERT_GT(distance, 0);
  std::vector<std::string> before = WindowRows(gStatusWnd);
  const std::string viewed = before[before.size() - 1 - static_cast<size_t>(distance)];
  ScriptedSend(server, FloodOf(3000, 60) + "PING :second-end\r\n");
  ASSERT_TRUE(Received("PONG :second-end\n", 30000));
  RunLoopFor(50);
  std::vector<std::string> after = WindowRows(gStatusWnd);
  // New rows at the end must increase the distance by as many. If 60 rows joined the 100, it would
  // be 80, and 160 - 1 - 80 is row 79 again.
  const int now = status->scrollMax - status->scrollPos;
  ASSERT_LT(static_cast<size_t>(now), after.size());
  EXPECT_EQ(after[after.size() - 1 - static_cast<size_t>(now)], viewed);
  // Back at the end, the newest line has to be there and the picture must again match a full
  // paint.
  SendMessage(gStatusWnd, WM_VSCROLL, SB_BOTTOM, 0);
  EXPECT_EQ(FloodNumbers(WindowText(gStatusWnd)).back(), 3059);
  EXPECT_TRUE(ShowsAFullPaint(gStatusWnd));

  // The log holds every line once, in order.
  std::string log;
  // If the folder cannot be opened the text stays empty, and the count below fails instead of
  // passing unnoticed.
  if (DIR* folder = opendir(HomePath("logs").c_str())) {
    while (dirent* entry = readdir(folder)) {
      std::string name = entry->d_name;
      if (name.size() > 4 && name.substr(name.size() - 4) == ".log") log += ReadHomeFile("logs/" + name);
    }
    closedir(folder);
  }
  std::vector<int> logged = FloodNumbers(log);
  // 3000 lines from the first flood and 60 from the second.
  ASSERT_EQ(logged.size(), 3060u);
  EXPECT_EQ(logged.front(), 0);
  EXPECT_TRUE(Consecutive(logged));
}

// The reader puts a notice aside while a DDE request waits and registers again when the wait ends; the
// close that came meanwhile must be heard then.
TEST_F(IrcApp, CloseWhileTheReadIsPutAsideStillEndsTheSession) {
  ScriptedAutoRegister(server, "irc.test");
  Connect();
  ASSERT_TRUE(Shown("- Hello from the scripted server"));
  // Stands for a wait in progress. The reader changes it to 2 when a notice arrives meanwhile,
  // which the next wait looks for.
  gServerReadDeferred = 1;
  ScriptedCloseClient(server);
  ASSERT_TRUE(RunLoopUntil([] { return gServerReadDeferred == 2; }, 5000, "the close notice put aside"));
  RunLoopFor(100);
  // The loop has run on after the notice, and still nothing may be reported while the wait lasts.
  ASSERT_FALSE(HasRow("*** Disconnected"));
  gServerReadDeferred = 0;  // the wait ends: the socket is registered again
  // Must come after the flag is cleared, or the notice would only be put aside again.
  RearmServerSocket();
  ASSERT_TRUE(Shown("*** Disconnected"));
  EXPECT_EQ(gServerSocket, INVALID_SOCKET);
  EXPECT_EQ(gConnected, 0);
}

// A look-up answer that comes after its attempt ended (cancelled or replaced) opens no socket; a new
// attempt forgets the channel of the last invitation.
TEST_F(IrcApp, LateLookupAnswersAreDroppedAndAnAttemptForgetsTheLastInvitation) {
  gLastInvite = "#invited";
  Connect();
  ASSERT_TRUE(Received("USER "));
  EXPECT_TRUE(gLastInvite.empty());
  PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);  // a second press disconnects
  ASSERT_TRUE(RunLoopUntil([] { return gServerSocket == INVALID_SOCKET && !gConnecting; }, 5000, "the disconnect"));
  // No attempt is running, so a look-up with the number 0x1234 belongs to nobody and both answers
  // have to be ignored.
  for (UINT message : {WMU_SERVER_RESOLVED, WMU_LOCALHOST_RESOLVED}) PostMessage(gMainWnd, message, 0x1234, 0);
  RunLoopFor(200);
  EXPECT_EQ(gServerSocket, INVALID_SOCKET) << "a late answer opened a socket";
  // The server's own count confirms it: only the first attempt ever connected.
  EXPECT_EQ(ScriptedConnections(server), 1);
}

// Japanese, Chinese and emoji from the server reach the status window as they were sent; with
// WYST_SCREENSHOT naming a folder, a picture of the window is saved there to look at.
TEST_F(IrcApp, TextInOtherScriptsReachesTheStatusWindow) {
  ScriptedAutoRegister(server, "irc.test");
  Connect();
  ASSERT_TRUE(Shown("- Hello from the scripted server"));
  // Written as UTF-8 bytes, so the test does not depend on the encoding of the source. The last
  // character of the first half and both emoji cover sequences of three and four bytes.
  const std::string text = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x93\xE3\x82\x93\xE3\x81\xAB"
                           "\xE3\x81\xA1\xE3\x81\xAF \xF0\x9F\x98\x80 \xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x8E\x89";
  ScriptedSend(server, ":irc.test NOTICE wyst :" + text + "\r\n");
  ASSERT_TRUE(Shown(text));
  if (const char* folder = std::getenv("WYST_SCREENSHOT")) {
    RunLoopFor(200);
    EXPECT_TRUE(GrabWindowPng(gStatusWnd, std::string(folder) + "/status-other-scripts.png"));
  }
}

}  // namespace

namespace {

// The channels folder opens on connect while the server's welcome is still being read; the server's
// lines go on being read while it is open, so its PING is answered and the connection lives.
ScriptedServer* gFolderServer = nullptr;
bool gPongWhileOpen = false;

// The observer is a plain function, so it reaches the server through gFolderServer and reports
// through gPongWhileOpen.
void AnswerPingInsideTheFolder(HWND dialog) {
  char title[64] = "";
  GetWindowText(dialog, title, sizeof title);
  gDialogsShown.push_back(title);
  ScriptedSend(*gFolderServer, "PING :during\r\n");
  // Runs the program's loop from inside the open dialog. The PONG can come only if the server's
  // socket is still read there.
  gPongWhileOpen = RunLoopUntil(
      [] { return ScriptedReceived(*gFolderServer).find("PONG :during\n") != std::string::npos; }, 5000,
      "the PONG while the folder is open");
  // Cancelled only after the wait, so that the whole exchange happens with the folder open.
  PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
}

TEST_F(IrcApp, TheServerIsReadWhileTheFolderOpenedOnConnectIsOpen) {
  gChannelsFolderOnConnect = 1;
  std::string welcome = ":irc.test 001 $nick :Welcome\r\n:irc.test 376 $nick :End of MOTD command\r\n";
  // These forty lines follow the reply that ends registration, so there is still text to read when
  // the folder opens.
  for (int i = 0; i < 40; ++i) welcome += ":irc.test NOTICE $nick :line " + std::to_string(i) + "\r\n";
  ScriptedAutoReply(server, "USER ", welcome, true);
  gFolderServer = &server;
  gPongWhileOpen = false;
  gDialogsShown.clear();
  SetModalDialogObserver(AnswerPingInsideTheFolder);
  Connect();
  // Kept in a variable instead of asserted, because a failed assertion would leave the test before
  // the observer is removed.
  const bool shown = RunLoopUntil([] { return !gDialogsShown.empty(); }, 5000, "the channels folder");
  RunLoopFor(100);
  SetModalDialogObserver(nullptr);
  ASSERT_TRUE(shown);
  EXPECT_EQ(gDialogsShown, std::vector<std::string>{"Channels Folder"});
  EXPECT_TRUE(gPongWhileOpen);
  EXPECT_TRUE(Shown("line 39"));
}

}  // namespace

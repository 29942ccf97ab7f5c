// The fileserver walked by a peer on 127.0.0.1 through the own DCC server: the banner, cd, dir and ls,
// read in pages, get and quit; nothing outside the home folder is listed, entered, read or sent.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "core/config.h"
#include "core/core.h"
#include "core/util.h"
#include "core/options.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "script/script.h"
#include "platform/socket.h"
#include "support/app_fixture.h"
#include "support/netutil.h"
#include "support/peerclient.h"
#include "support/tempdir.h"

namespace fs = std::filesystem;

namespace {

// A listing row of a file: the name, then blanks until name, blanks and size text fill 23 columns (two at least).
std::string Entry(const std::string& name, const std::string& size) {
  // For big.txt and 5000b the row starts at 9 characters and is padded to 18, which makes 23 with
  // the size. A long name keeps just its two blanks and runs past column 23.
  std::string row = name + "  ";
  while (row.size() + size.size() < 23) row += ' ';
  return row + size + "\n";
}

// Both ends are included: Lines("note ", 1, 30) is 9 lines of 7 bytes and 21 of 8, the 231 bytes
// that the listings show for notes.txt.
std::string Lines(const std::string& prefix, int from, int to) {
  std::string text;
  for (int i = from; i <= to; ++i) text += prefix + std::to_string(i) + "\n";
  return text;
}

// The test plays the peer: it writes commands to a loopback socket and runs the program's loop
// until the reply is complete. The folder root is served, while outside is a separate temporary
// folder that only symbolic links in root lead to.
class Fileserver : public WystAppTest {
 protected:
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    std::snprintf(gNick, sizeof gNick, "wyst");
    root = HomePath("served");
    fs::create_directories(root + "/sub");
    fs::create_directories(outside.path + "/private");
    Write("notes.txt", Lines("note ", 1, 30));
    Write("big.txt", std::string(5000, 'b'));
    Write("empty.txt", "");
    Write("sub/dirinfo.srv", "Welcome to sub\n");
    Write("sub/deep.txt", "deep\n");
    WriteWholeFile(outside.path + "/secret.txt", "secret\n");
    // These two links, one to a folder and one to a file, sit inside the home but resolve outside
    // it, so a check of the typed name alone would not catch them.
    fs::create_directory_symlink(outside.path + "/private", root + "/out");
    fs::create_symlink(outside.path + "/secret.txt", root + "/leak.txt");
    fs::create_directory_symlink(root + "/sub", root + "/alias");  // a link that stays inside is served
    gFserveHome = root;
    gFserveWelcome.clear();
    gDccServerFserve = 1;
    // The home, the fileserver switch and the port are globals, set before StartDccServer so that
    // they are in place when the server opens its socket.
    gDccServerPort = FindFreePort();
    StartDccServer();
    ASSERT_NE(gDccServerSocket, -1);
  }
  // The fileserver settings are globals that outlive the fixture, so they are reset here for the
  // next test.
  void TearDown() override {
    PeerClose(peer);
    gFserveHome.clear();
    gFserveWelcome.clear();
    gDccServerFserve = 0;
    CloseDccServerRequest(0);
    WystAppTest::TearDown();
  }
  // A failed ASSERT_TRUE leaves only this helper; the calling test is marked as failed but runs
  // on.
  void Write(const std::string& name, const std::string& bytes) { ASSERT_TRUE(WriteWholeFile(root + "/" + name, bytes)); }
  // Asks the DCC server for a fileserver and reads the greeting up to the first prompt.
  std::string Open() {
    peer = ConnectLoopback(gDccServerPort, 2000);
    if (peer < 0) return "";
    // This line asks for the fileserver under the nick bob; the program answers with 111 and its
    // own nick, the one SetUp put into gNick.
    PeerSend(peer, "110 bob\n");
    std::string greeting = Until("[\\]\n");
    // Takes the head of the chat list, which is this peer's session as long as the test opens no
    // other chat. After a failed connect it stays null.
    session = gDccChats;
    return greeting;
  }
  // Stops only when the collected text ends with the given string; finding it in the middle is not
  // enough. On a timeout the partial text is returned, so the caller's comparison shows what did
  // arrive. Each call starts with an empty buffer, so it returns only what was read since the last
  // one.
  std::string Until(const std::string& end) {
    std::string got;
    RunLoopUntil([&] {
      PeerRead(peer, got);
      return got.size() >= end.size() && got.compare(got.size() - end.size(), end.size(), end) == 0;
    }, 5000, "the fileserver's output to end with " + end);
    return got;
  }
  std::string Say(const std::string& command, const std::string& end) {
    PeerSend(peer, command + "\n");
    return Until(end);
  }
  std::string root;
  TempDir outside;
  int peer = -1;
  DccChatSession* session = nullptr;
};

TEST_F(Fileserver, TheSessionGreetsAndAnswersItsCommands) {
  std::string greeting = Open();
  EXPECT_EQ(greeting, "111 wyst\nWyst " + gVersion + " Fileserver\nUse: cd dir ls get read help quit\n[\\]\n");
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->fileserver, 1);
  EXPECT_TRUE(IsIconic(session->window));
  // In the control character case the literal is split after \x01, because a hex escape would
  // otherwise take the following b as another digit.
  struct Case {
    const char* command;
    const char* reply;
  } cases[] = {
      {"help", "Use: cd dir ls get read help exit\n"},
      {"?", "Use: cd dir ls get read help exit\n"},
      {"frobnicate", "Invalid command.\n"},
      {"read", "No filename specified.\n"},
      {"read empty.txt", "Unable to access specified file.\n"},
      {"read nothere.txt", "Unable to access specified file.\n"},
      {"get", "No filename specified.\n"},
      {"get nothere.txt", "Invalid filename.\n"},
      {"cd nothere", "Invalid directory.\n"},
      {"cd ..", "[\\]\n"},  // up, and the home is the top
      {"cd ../served", "Invalid format.\n"},
      {"cd ..foo", "Invalid format.\n"},
      {"cd ..\\x", "Invalid format.\n"},
      {"cd a/b", "Invalid format.\n"},
      {"cd a\\b", "Invalid format.\n"},
      {"cd a..b", "Invalid format.\n"},
      {"cd a\x01" "b", "Invalid format.\n"},
      {"cd..", "[\\]\n"},
      {"cdrom", "[\\]\n"},  // cd with no name: the prompt again
      {"CD .", "[\\]\n"},
  };
  // Waits for the last two characters of the expected reply, such as ".\n" for an error or "]\n"
  // for a prompt, then compares the whole text.
  for (const Case& c : cases) EXPECT_EQ(Say(c.command, std::string(c.reply).substr(std::string(c.reply).size() - 2)), c.reply) << c.command;
}

TEST_F(Fileserver, FoldersAreEnteredWithTheirInfoAndLeftUpward) {
  Open();
  EXPECT_EQ(Say("cd sub", "[\\sub]\n"), "Welcome to sub\n[\\sub]\n");
  // currentDir holds the path on disk with forward slashes, while the prompt shows the path below
  // the home with backslashes.
  EXPECT_EQ(session->currentDir, root + "/sub");
  EXPECT_EQ(Say("cd ..", "[\\]\n"), "[\\]\n");
  // The prompt keeps the name of the link, though the dirinfo.srv text sent on entry comes from
  // the sub folder it points to.
  EXPECT_EQ(Say("cd alias", "[\\alias]\n"), "Welcome to sub\n[\\alias]\n");
  EXPECT_EQ(Say("cd..", "[\\]\n"), "[\\]\n");
}

TEST_F(Fileserver, NamesAreListedAsOnDiskAndFoundWhateverTheirCase) {
  fs::create_directories(root + "/Music");
  Write("Music/Readme.TXT", "read me\n");
  Write("Music/Case.txt", "upper\n");
  Write("Music/case.txt", "lower\n");
  Open();
  EXPECT_NE(Say("dir", "End of list.\n").find("\nMusic\n"), std::string::npos);
  // The prompt shows the folder's spelling on disk, not the one the peer typed.
  EXPECT_EQ(Say("cd music", "[\\Music]\n"), "[\\Music]\n");
  EXPECT_EQ(Say("read readme.txt", "[\\Music]\n"), "read me\n[\\Music]\n");
  EXPECT_EQ(Say("read case.txt", "[\\Music]\n"), "lower\n[\\Music]\n");  // the exact name first
  EXPECT_EQ(Say("read Case.txt", "[\\Music]\n"), "upper\n[\\Music]\n");
  EXPECT_NE(Say("dir", "End of list.\n").find(Entry("Readme.TXT", "8b")), std::string::npos);
}

TEST_F(Fileserver, ListingsSortTheEntriesAndLeaveOutWhatLeadsOutside) {
  Open();
  std::string listing = Say("dir", "End of list.\n");
  // Folders and files are sorted together by name, and folders, including the link alias, have no
  // size.
  EXPECT_EQ(listing,
            "[\\*.*]\nalias\n" + Entry("big.txt", "5000b") + Entry("empty.txt", "0b") + Entry("notes.txt", "231b") +
                "sub\nEnd of list.\n");
  // With -k the 5000 bytes become 5k, while 0 and 231 stay in bytes. The mask also drops the
  // folders, and leak.txt is missing although its name matches.
  EXPECT_EQ(Say("dir -k *.txt", "End of list.\n"),
            "[\\*.txt]\n" + Entry("big.txt", "5k") + Entry("empty.txt", "0b") + Entry("notes.txt", "231b") +
                "End of list.\n");
  EXPECT_EQ(Say("ls -2 readme", "End of list.\n"),  // a mask without an extension lists everything
            "[\\*.*]\n"
            "alias            big.txt        \n"
            "empty.txt        notes.txt      \n"
            "sub              \n"
            "End of list.\n");
  EXPECT_EQ(Say("cd sub", "[\\sub]\n"), "Welcome to sub\n[\\sub]\n");
  // Below the home the listing starts with "..", and dirinfo.srv is left out although it lies in
  // the folder.
  EXPECT_EQ(Say("dir -b", "End of list.\n"), "[\\sub\\*.*]\n..\n" + Entry("deep.txt", "5b") + "End of list.\n");
}

TEST_F(Fileserver, NothingOutsideTheHomeFolderIsEnteredReadOrSent) {
  Open();
  EXPECT_EQ(Say("cd out", "\n"), "Invalid directory.\n");
  EXPECT_EQ(Say("read leak.txt", "\n"), "Unable to access specified file.\n");
  EXPECT_EQ(Say("read ../secret.txt", "\n"), "Unable to access specified file.\n");
  EXPECT_EQ(Say("read " + outside.path + "/secret.txt", "\n"), "Unable to access specified file.\n");
  EXPECT_EQ(Say("get leak.txt", "\n"), "Invalid filename.\n");
  ASSERT_EQ(mkfifo((root + "/pipe").c_str(), 0600), 0);  // opening it would wait for a writer
  EXPECT_EQ(Say("read pipe", "\n"), "Unable to access specified file.\n");
  EXPECT_EQ(Say("get pipe", "\n"), "Invalid filename.\n");
  session->dccServerRole = DSROLE_NONE;  // as if made by CTCP, so that a get starts a send
  EXPECT_EQ(Say("get /etc/passwd", "\n"), "Invalid filename.\n");
  // No send session may exist after the refused get, so the refusal is more than a message.
  EXPECT_EQ(gDccSends, nullptr);
  // The listing never names the links that lead outside.
  std::string listing = Say("dir", "End of list.\n");
  // No served name contains "out" or "leak", so a plain search for these words is enough to find a
  // listed link.
  EXPECT_EQ(listing.find("out"), std::string::npos) << listing;
  EXPECT_EQ(listing.find("leak"), std::string::npos) << listing;
}

TEST_F(Fileserver, TextFilesComeInPagesUntilStopped) {
  Open();
  std::string first = Say("read notes.txt", "'S' to stop]\n");
  // A page has 20 lines by default. They take 151 of the 231 bytes, and 65.4 percent is cut to 65.
  EXPECT_EQ(first, Lines("note ", 1, 20) + "[65% read, 'C' for more, 'S' to stop]\n");
  EXPECT_EQ(Say("C", "[\\]\n"), Lines("note ", 21, 30) + "[\\]\n");
  // A page size of 2 is raised to 5 lines: 35 of 231 bytes, shown as 15 percent.
  EXPECT_EQ(Say("read -2 notes.txt", "'S' to stop]\n"), Lines("note ", 1, 5) + "[15% read, 'C' for more, 'S' to stop]\n");
  EXPECT_EQ(Say("help", "[\\]\n"), "[\\]\n");  // any other word stops the text instead of running
  EXPECT_EQ(Say("read -100 notes.txt", "[\\]\n"), Lines("note ", 1, 30) + "[\\]\n");  // 50 lines a page
}

TEST_F(Fileserver, GetsStartSendsOnlyWithinTheLimits) {
  Open();
  session->dccServerRole = DSROLE_NONE;
  // The help line sent behind the get gives a known end to wait for, whatever the get itself
  // answers; once it arrives, the get has been handled.
  PeerSend(peer, "get notes.txt\nhelp\n");
  Until("exit\n");
  // The send was started; without a connection its offer cannot go out, which it says.
  const std::vector<std::string> rows = WindowRows(gStatusWnd);
  EXPECT_EQ(std::count(rows.begin(), rows.end(), "*** Unable to resolve local host for DCC Send"), 1)
      << WindowText(gStatusWnd);
  std::vector<DccSendSession*> sends;
  // Fills the list up to the session's own limit with sends that carry the peer's loopback address
  // and the sending state, so the next get is one too many. They are put in front of gDccSends and
  // freed from there below.
  for (int i = 0; i < session->getsPerUser; ++i) {
    auto* send = new DccSendSession;
    send->state = DSEND_SENDING;
    send->ipText = "127.0.0.1";
    send->next = gDccSends;
    gDccSends = send;
  }
  EXPECT_EQ(Say("get notes.txt", "\n"), "Max. number of gets in progress.\n");
  while (gDccSends != nullptr) FreeDccSendSession(gDccSends, 0);
}

TEST_F(Fileserver, ALineThatAScriptHaltsIsNotRunAsACommand) {
  Open();
  gEventsOn = 1;
  WriteHomeFile("guard.ini", "[script]\nn0=on 1:SERV:help:/echo served $1- | /halt\n");
  RunCommandLine(gStatusWnd, "/load -rs guard.ini", nullptr, LK_TYPED);
  // The second command marks the end of the wait. Had help run, its usage line would stand before
  // the error and the comparison would fail.
  PeerSend(peer, "help\nbogus\n");
  EXPECT_EQ(Until("Invalid command.\n"), "Invalid command.\n");  // help got no answer
  EXPECT_NE(WindowText(gStatusWnd).find("served help"), std::string::npos);  // the event read the line
}

TEST_F(Fileserver, QuitClosesTheWindowWithoutAReply) {
  Open();
  // The window handle is copied before quit, because the session is gone from gDccChats afterwards
  // and must not be read through the old pointer.
  HWND window = session->window;
  PeerSend(peer, "quit\n");
  std::string rest;
  // PeerRead returns false once the connection has closed; what came before that is gathered in
  // rest, which must stay empty.
  ASSERT_TRUE(RunLoopUntil([&] { return !PeerRead(peer, rest); }, 5000, "the connection to close"));
  EXPECT_EQ(rest, "");
  EXPECT_FALSE(IsWindow(window));
  EXPECT_EQ(gDccChats, nullptr);
}

TEST_F(Fileserver, TheWelcomeFileComesBeforeThePrompt) {
  // The welcome file has to be set before Open, since the greeting is sent on connecting. Its text
  // replaces the "Use:" line, and its last line gets the missing newline.
  gFserveWelcome = HomePath("welcome.txt");
  WriteHomeFile("welcome.txt", "Hello visitor\nno newline at the end");
  EXPECT_EQ(Open(), "111 wyst\nWyst " + gVersion + " Fileserver\nHello visitor\nno newline at the end\n[\\]\n");
}

TEST_F(Fileserver, AListingLargerThanTheSocketTakesArrivesWholeAndOnce) {
  const std::string longName(200, 'n');  // rows of some 220 bytes, so that a send can take part of one
  // Counting from 10000 keeps the numbers at five digits, so the sorted order is the order of the
  // loop. Each row is 214 bytes with its newline, about 321000 bytes for the 1500 files.
  for (int i = 0; i < 1500; ++i) Write(longName + std::to_string(10000 + i) + ".dat", "x");
  Open();
  int small = 2048;
  setsockopt(session->socket, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&small), sizeof small);
  PeerSend(peer, "dir\n");
  RunLoopFor(300);  // the peer reads nothing meanwhile: its window fills and sends fall short
  std::string listing = Until("End of list.\n");
  std::string expected = "[\\*.*]\nalias\n" + Entry("big.txt", "5000b") + Entry("empty.txt", "0b");
  // The long names sort between empty.txt and notes.txt, because their second letter n comes
  // before o.
  for (int i = 0; i < 1500; ++i) expected += Entry(longName + std::to_string(10000 + i) + ".dat", "1b");
  expected += Entry("notes.txt", "231b") + "sub\nEnd of list.\n";
  EXPECT_EQ(listing.size(), expected.size());
  // Comparing inside EXPECT_TRUE keeps a failure from printing both huge texts; the size check
  // above tells whether bytes were lost or repeated.
  EXPECT_TRUE(listing == expected);
  // An exact reply here shows that no leftover of the listing was still queued behind its last
  // line.
  EXPECT_EQ(Say("help", "\n"), "Use: cd dir ls get read help exit\n");
}

}  // namespace

// The session's lists in the running program against the scripted server: the echoes of the ignore,
// auto-op and protect lists, notify polling and its reports, the links tree, pending USERHOST actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "commands/commands.h"
#include "commands/remote.h"
#include "core/colours.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/core.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/testing.h"
#include "resources/dialogs.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "support/app_session.h"
#include "support/scripted_server.h"
#include "ui/ui.h"

namespace {

// Drives the program's lists against a scripted server: the test feeds raw server lines, lets the
// loop run, and compares the windows, the list globals and what the program sent back. IrcLists
// registers before each test, so a test body starts on a connected session. Feed only puts a line
// on its way; its effect has to be waited for before it is examined, and absence is tested after
// something later is known to have been handled. SavedLists needs no server and follows the lists
// through the ini file across a restart.
bool HasRow(const std::string& text) { return WindowText(gStatusWnd).find(text) != std::string::npos; }

// Counts rows that hold the text, for cases where a second report would be wrong.
int CountRows(const std::string& text) {
  int count = 0;
  for (const std::string& row : WindowRows(gStatusWnd))
    if (row.find(text) != std::string::npos) ++count;
  return count;
}

struct ListLine {
  std::string text;
  int colour;
};

// Takes the colour from each row's item data, where the list windows keep it beside the text. A
// window that is not open gives an empty list, so waits on a size can begin before it exists.
std::vector<ListLine> ListLines(HWND window) {
  std::vector<ListLine> lines;
  HWND list = window ? GetDlgItem(window, IDC_LISTBOX) : nullptr;
  if (!list) return lines;
  int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[700] = "";
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    lines.push_back({text, static_cast<int>(SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0))});
  }
  return lines;
}

struct IrcLists : WystAppTest {
  ScriptedServer server;
  void SetUp() override {
    // The server must be listening before the base SetUp, because Prepare writes its port into the
    // ini file. Automatic registration is set up before the program connects, so the welcome is
    // ready when it asks.
    ASSERT_TRUE(StartScriptedServer(server));
    ScriptedAutoRegister(server, "irc.test");
    WystAppTest::SetUp();
    PostMessage(gMainWnd, WM_COMMAND, IDM_CONNECT, 0);
    // Waits for the last line of the welcome, so its rows are not mistaken for a test's own
    // output.
    ASSERT_TRUE(RunLoopUntil([] { return HasRow("End of MOTD command"); }, 10000, "registration"));
    gOwnUserhostPending = 0;  // the welcome's own USERHOST is not answered here
    // Lets the script handlers that NotifyReportsArrivalsAndDepartures loads run.
    gEventsOn = 1;
  }
  void TearDown() override {
    gNotifyOn = 0;
    while (gRemoteFiles != nullptr) UnloadRemoteFile(gRemoteFiles);
    WystAppTest::TearDown();
    StopScriptedServer(server);
  }
  void Prepare() override {
    WriteHomeFile("wyst.ini", "[wyst]\nuser=Wyst User\nemail=joe@example.org\nnick=wyst\nhost=Test SERVER:127.0.0.1:" +
                                  std::to_string(server.port) + "\n");
  }
  void Feed(const std::string& line) { ScriptedSend(server, line + "\r\n"); }
  bool Received(const std::string& bytes) {
    // Searches everything received since the start. A command that is sent more than once has to
    // be counted with Occurrences instead.
    return RunLoopUntil([&] { return ScriptedReceived(server).find(bytes) != std::string::npos; }, 5000,
                        "the server to receive " + bytes);
  }
  int Occurrences(const std::string& bytes) {
    std::string all = ScriptedReceived(server);
    int count = 0;
    // Moves on by one character after a hit, so overlapping hits would count too; the texts
    // searched here cannot overlap themselves.
    for (std::size_t at = all.find(bytes); at != std::string::npos; at = all.find(bytes, at + 1)) ++count;
    return count;
  }
  bool Shown(const std::string& text) {
    return RunLoopUntil([&] { return HasRow(text); }, 5000, "the status window to show " + text);
  }
  // /server and /quit become aliases that print the line they were called with instead of leaving the
  // scripted server.
  void CatchServerCommands() {
    // The echoed line begins with "ran ", which RowsStarting later picks out. Without the aliases
    // a double-click in the links list would really change servers.
    ASSERT_NE(LoadTestAliases(HomePath("aliases.wys"), "server echo -s ran /server $1-\nquit echo -s ran /quit $1-\n"),
              nullptr);
  }
};

TEST_F(IrcLists, ListUpdatesAreEchoed) {
  // The first argument is the action: 1 adds or updates, 2 removes. The four calls in turn add the
  // entry, widen its switches, remove it, and find nothing left to remove.
  UpdateIgnoreList(1, "bad", "private,ctcp", 0, 1);
  UpdateIgnoreList(1, "bad", "notice", 0, 1);
  UpdateIgnoreList(2, "bad", "private,ctcp,notice", 0, 1);
  UpdateIgnoreList(2, "bad", nullptr, 0, 1);
  EXPECT_TRUE(HasRow("*** Added bad!*@* to ignore list"));
  EXPECT_TRUE(HasRow("*** Updated ignore switches for bad!*@*"));
  EXPECT_TRUE(HasRow("*** Removed bad!*@* from ignore list"));
  EXPECT_TRUE(HasRow("*** bad!*@* isn't in ignore list"));
  // A timed ignore waits while the options dialog, which edits the list, is open.
  UpdateIgnoreList(1, "t.net", nullptr, 2, 1);
  EXPECT_TRUE(HasRow("*** Added *!*@t.net to ignore list for 2 secs"));
  // Any window handle will do, as the list code only needs to see that a dialog is open. Three
  // ticks are more than the entry's 2 seconds, yet it must still be there.
  gOptionsDlg = gStatusWnd;
  TickTimedIgnores(0);
  TickTimedIgnores(0);
  TickTimedIgnores(0);
  EXPECT_NE(FindIgnore("x!y@t.net", "private"), nullptr);
  gOptionsDlg = nullptr;
  // A single tick after the dialog has gone is enough to remove the entry, so it does not get its
  // 2 seconds over again.
  TickTimedIgnores(0);
  EXPECT_EQ(FindIgnore("x!y@t.net", "private"), nullptr);
  EXPECT_EQ(CountRows("*** Removed *!*@t.net from ignore list"), 1);

  UpdateAutoOpList(1, "bob", nullptr, 1);
  UpdateAutoOpList(1, "bob", "#a", 1);
  // bob and bob!*@* name the same entry, because the nick was stored as that mask when it was
  // added.
  UpdateAutoOpList(2, "bob!*@*", "#a", 1);
  // The protect list keeps the bare nick, as its messages below show, where the auto-op list makes
  // a mask of it.
  UpdateProtectList(1, "bob", nullptr, 1);
  UpdateProtectList(1, "bob", "#x", 1);
  UpdateProtectList(2, "carl", nullptr, 1);
  for (const char* line : {"*** Added bob!*@* to auto-op list", "*** Updated auto-op channels for bob!*@*",
                           "*** Removed bob!*@* from auto-op list", "*** Added bob to protect list",
                           "*** Updated protect channels for bob", "*** carl isn't in protect list"})
    EXPECT_TRUE(HasRow(line)) << line;
}

TEST_F(IrcLists, NotifyReportsArrivalsAndDepartures) {
  // Each handler prints a row with the nick, so the events can be counted apart from the program's
  // own reports.
  WriteHomeFile("notify.wys", "on 1:NOTIFY:/echo -s notify event $nick\non 1:UNOTIFY:/echo -s unotify event $nick\n");
  ASSERT_NE(LoadRemoteFile(HomePath("notify.wys").c_str(), RFT_SCRIPT), nullptr);
  gNotifyOn = 1;
  // Added out of order on purpose: the ISON line below must list the nicks sorted and without the
  // + of bob.
  AddNotifyEntry("carol", nullptr, nullptr);
  AddNotifyEntry("+bob", "friend", nullptr);
  AddNotifyEntry("alice", nullptr, nullptr);
  gNotifyFirstCheck = 1;
  PollNotifyList(1);
  ASSERT_TRUE(Received("ISON alice bob carol\n"));
  PollNotifyList(0);  // an answer is outstanding: nothing more is sent
  EXPECT_EQ(UpdateNotifyPresence("alice", 1), 0);  // before the first answer nothing is reported
  // The reply writes BOB in capitals, as a server may; it must still match the entry bob, and the
  // report uses the entry's spelling.
  Feed(":irc.test 303 wyst :alice BOB");
  ASSERT_TRUE(Shown("*** bob is on IRC (friend)"));
  EXPECT_TRUE(HasRow("*** alice is on IRC"));
  // Still one ISON: the second PollNotifyList, called while the answer was outstanding, sent
  // nothing.
  EXPECT_EQ(Occurrences("ISON "), 1);
  // The + before bob asks for a WHOIS when he arrives.
  ASSERT_TRUE(Received("WHOIS bob\n"));
  // One NOTIFY event reports each nick that came on.
  EXPECT_EQ(CountRows("notify event"), 2);
  EXPECT_TRUE(HasRow("notify event bob"));
  EXPECT_TRUE(HasRow("notify event alice"));
  std::vector<std::string> rows = WindowRows(gStatusWnd);
  auto first = std::find_if(rows.begin(), rows.end(), [](const std::string& r) { return r.find("alice is on") != std::string::npos; });
  // Guards the next line, which looks at the row before the first report and needs that row to
  // exist.
  ASSERT_NE(first, rows.begin());
  EXPECT_EQ(first[-1].find("***"), std::string::npos);  // a separator opens the block

  ASSERT_EQ(OpenNotifyWindow(), 1);
  std::vector<ListLine> lines = ListLines(gNotifyWnd);
  ASSERT_EQ(lines.size(), 2u);
  // An entry without a note keeps the space that would separate the two.
  EXPECT_EQ(lines[0].text, "alice ");
  EXPECT_EQ(lines[1].text, "bob (friend)");

  // A periodic check without changes prints nothing; a server message shows carol at once.
  size_t before = WindowRows(gStatusWnd).size();
  PollNotifyList(0);
  ASSERT_TRUE(RunLoopUntil([&] { return Occurrences("ISON ") == 2; }, 5000, "the second poll"));
  Feed(":irc.test 303 wyst :alice bob");
  // This answer prints nothing to wait for, so the wait is for the pending poll to be cleared,
  // which shows that the answer was taken in.
  ASSERT_TRUE(RunLoopUntil([] { return gIsonPending == nullptr; }, 5000, "the answer"));
  EXPECT_EQ(WindowRows(gStatusWnd).size(), before);
  // The same call gave 0 before the first answer; now that a state is known it counts as an
  // arrival, and carol is reported without a poll.
  EXPECT_EQ(UpdateNotifyPresence("carol", 1), 1);
  EXPECT_TRUE(HasRow("*** carol is on IRC"));
  EXPECT_EQ(CountRows("notify event"), 3);
  EXPECT_TRUE(HasRow("notify event carol"));
  EXPECT_EQ(ListLines(gNotifyWnd).size(), 3u);

  PollNotifyList(0);
  ASSERT_TRUE(RunLoopUntil([&] { return Occurrences("ISON ") == 3; }, 5000, "the third poll"));
  // alice is left out of the answer, which is how a departure shows: ISON names only those who are
  // on.
  Feed(":irc.test 303 wyst :bob carol");
  ASSERT_TRUE(Shown("*** alice has left IRC"));
  EXPECT_EQ(CountRows("unotify event alice"), 1);
  EXPECT_EQ(ListLines(gNotifyWnd).size(), 2u);
  // The user's own ISON, with no poll pending, is shown.
  Feed(":irc.test 303 wyst :bob");
  ASSERT_TRUE(Shown("ison: bob"));
}

TEST_F(IrcLists, FullCheckWithNobodyOnSaysSo) {
  gNotifyOn = 1;
  AddNotifyEntry("alice", nullptr, nullptr);
  // Here 1 asks for a full check, which says so when nobody is on. The later poll with 0 is the
  // periodic kind and must stay silent on the same answer.
  PollNotifyList(1);
  ASSERT_TRUE(Received("ISON alice\n"));
  Feed(":irc.test 303 wyst :");
  ASSERT_TRUE(Shown("*** Nobody of your notify list is on IRC"));
  PollNotifyList(0);
  ASSERT_TRUE(RunLoopUntil([&] { return Occurrences("ISON alice") == 2; }, 5000, "the second poll"));
  Feed(":irc.test 303 wyst :");
  ASSERT_TRUE(RunLoopUntil([] { return gIsonPending == nullptr; }, 5000, "the answer"));
  // Still one row after the second empty answer, so the periodic poll did not repeat the message.
  EXPECT_EQ(CountRows("Nobody of your notify list"), 1);
}

TEST_F(IrcLists, LongNotifyListsTakeTwoIsonLinesAndBothAnswers) {
  gNotifyOn = 1;
  // Eight nicks of 70 characters take 568 with their spaces, already too much for one line under
  // 500, so the program has to split the list.
  std::vector<std::string> nicks;
  for (char c = 'a'; c < 'a' + 8; ++c) {
    nicks.push_back(std::string(69, c) + "1");
    AddNotifyEntry(nicks.back().c_str(), nullptr, nullptr);
  }
  for (int i = 0; i < 37; ++i) AddNotifyEntry(("z" + std::to_string(i)).c_str(), nullptr, nullptr);
  PollNotifyList(0);
  // 8 long and 37 short nicks make 45 entries, and the period is 45. With one entry left at the
  // end of the test it is 30.
  EXPECT_EQ(gNotifyPollPeriod, 45);
  ASSERT_TRUE(RunLoopUntil([&] { return Occurrences("ISON ") == 2; }, 5000, "two ISON lines"));
  std::vector<std::string> lines = ScriptedLines(server);
  for (const std::string& line : lines) {
    if (line.rfind("ISON ", 0) == 0) {
      // The added 1 stands for the line end, which ScriptedLines leaves off. IRC allows 512 bytes
      // for a line with its ending, so this keeps well below it.
      EXPECT_LT(line.size() + 1, 500u) << line;
    }
  }
  // One pending item for each ISON line sent; the results are judged when both have been answered.
  ASSERT_EQ(ListCount(gIsonPending), 2);
  Feed(":irc.test 303 wyst :" + nicks[0]);
  // Gives a report that comes too early time to show. Without this wait the count of 0 would prove
  // little.
  RunLoopFor(200);
  EXPECT_EQ(CountRows("is on IRC"), 0);  // evaluated only once both answers are in
  Feed(":irc.test 303 wyst :z3");
  ASSERT_TRUE(Shown("*** z3 is on IRC"));
  // The nick from the first answer was remembered until the second came, while one named in
  // neither answer stays off.
  EXPECT_EQ(FindNotifyEntry(nicks[0].c_str())->onIrc, 1);
  EXPECT_EQ(FindNotifyEntry(nicks[1].c_str())->onIrc, 0);

  // z37 to z41 were never added, so this also removes nicks that are not on the list.
  for (int i = 0; i < 42; ++i) RemoveNotifyEntry(("z" + std::to_string(i)).c_str());
  for (const std::string& nick : nicks) RemoveNotifyEntry(nick.c_str());
  AddNotifyEntry("a", nullptr, nullptr);
  SetNotifyPollPeriod();
  EXPECT_EQ(gNotifyPollPeriod, 30);
}

TEST_F(IrcLists, LinksInAnyOrderMakeAnIndentedColouredTree) {
  for (const char* line : {":irc.test 364 wyst leaf2.net hub.net :2 Leaf two",
                           ":irc.test 364 wyst hub.net root.net :1 Hub",
                           ":irc.test 364 wyst root.net root.net :0 Root",
                           ":irc.test 364 wyst leaf1.net hub.net :2 Leaf one",
                           ":irc.test 364 wyst orphan.net gone.net :3",
                           ":irc.test 365 wyst * :End of LINKS list"})
    Feed(line);
  // The lines arrive as server, uplink, distance and description, with the leaves before their
  // hub. The tree can be built only at 365, when all the uplinks are known.
  ASSERT_TRUE(RunLoopUntil([] { return ListLines(gLinksWnd).size() == 5; }, 5000, "the links tree"));
  std::vector<ListLine> lines = ListLines(gLinksWnd);
  std::vector<std::string> texts;
  for (const ListLine& l : lines) texts.push_back(l.text);
  // Siblings come out sorted although leaf2 was fed first. The uplink of orphan.net is not in the
  // answer, so it stands at the top level in spite of its distance of 3.
  EXPECT_EQ(texts, (std::vector<std::string>{"root.net (0) Root", "\thub.net (1) Hub", "\t\tleaf1.net (2) Leaf one",
                                             "\t\tleaf2.net (2) Leaf two", "orphan.net (3)"}));
  std::vector<int> colours;
  for (const ListLine& l : lines) colours.push_back(l.colour);
  // The colour follows the depth in the tree, not the reported distance: the orphan with its 3 has
  // the colour of the root.
  EXPECT_EQ(colours, (std::vector<int>{gColourNormal, gColourInfo, gColourInfo2, gColourInfo2, gColourNormal}));
  EXPECT_TRUE(HasRow("Retrieving links..."));
  // Reading the window as text turns the tab into a space.
  EXPECT_EQ(WindowRows(gLinksWnd)[1], " hub.net (1) Hub");
  // The collected lines are released once the tree is built, so a later LINKS starts from nothing.
  EXPECT_EQ(gCollectedLinks, nullptr);
  // Double-clicking a line connects to its server.
  SendMessage(GetDlgItem(gLinksWnd, IDC_LISTBOX), LB_SETCURSEL, 1, 0);
  CatchServerCommands();
  // Row 1, selected above, is the hub. Its tab and everything after the name must not reach the
  // command.
  EXPECT_EQ(OnListDoubleClick(gLinksWnd), 1);
  EXPECT_EQ(RowsStarting(gStatusWnd, "ran "), (std::vector<std::string>{"/server hub.net"}));
}

TEST_F(IrcLists, DeepChainsAreBoundedAndNothingIsLost) {
  // A chain of 61 servers fed from the far end, each line naming an uplink that has not been seen
  // yet; s0 is its own uplink and so the root.
  for (int i = 60; i >= 0; --i)
    Feed(":irc.test 364 wyst s" + std::to_string(i) + ".net s" + std::to_string(i > 0 ? i - 1 : 0) + ".net :" +
         std::to_string(i));
  Feed(":irc.test 365 wyst * :End of LINKS list");
  ASSERT_TRUE(RunLoopUntil([] { return ListLines(gLinksWnd).size() == 61; }, 5000, "the links tree"));
  std::vector<ListLine> lines = ListLines(gLinksWnd);
  // The indentation stops below 32 tabs, but the wait above has shown that all 61 servers have a
  // row.
  for (const ListLine& l : lines) EXPECT_LT(std::count(l.text.begin(), l.text.end(), '\t'), 32) << l.text;
  // Within the limit the depth is exact: s5 is five links from the root and has five tabs.
  EXPECT_EQ(lines[5].text, std::string(5, '\t') + "s5.net (5)");
  EXPECT_EQ(lines[5].colour, gColourNormal);
}

TEST_F(IrcLists, LinksLinesNeverRunAsCommands) {
  // The text in the links window comes from servers and ends up in a /server command line, where a
  // | could begin another command. A line with | in its name or address must therefore run
  // nothing. An address in brackets is preferred to the name, and a name with * is of no use
  // without one.
  struct Case {
    const char* line;
    const char* command;  // null: nothing is run
  } cases[] = {
      {"\tevil.net (1) [1.2.3.4|/quit] x", nullptr},
      {"\tevil.net (1) [1.2.3.4 | /quit] x", nullptr},
      {"\tevil|/quit (1) x", nullptr},
      {"\tgood.net (1) [10.0.0.1] Good", "/server 10.0.0.1"},
      {"\t\tgood.net (2) Good", "/server good.net"},
      {"*.hidden.net (1) [5.6.7.8] Hidden", "/server 5.6.7.8"},
      {"*.hidden.net (1) Hidden", nullptr},
      {"lonely.net", nullptr},
  };
  CatchServerCommands();
  for (const Case& c : cases) {
    // The status window keeps the rows of earlier cases, so their number is noted and cut off
    // again below.
    std::size_t before = RowsStarting(gStatusWnd, "ran ").size();
    std::string line = c.line;
    // The function takes a writable buffer, so it is given a copy and not the literal.
    ConnectToLinkedServer(line.data());
    std::vector<std::string> runs = RowsStarting(gStatusWnd, "ran ");
    runs.erase(runs.begin(), runs.begin() + static_cast<std::ptrdiff_t>(before));
    if (c.command)
      EXPECT_EQ(runs, std::vector<std::string>{c.command}) << c.line;
    else
      EXPECT_TRUE(runs.empty()) << c.line;
  }
  // Five of the cases run nothing, but only four rows appear, so one of them is refused without a
  // message.
  EXPECT_EQ(CountRows("*** Server address not available"), 4);
  // Field 0 is the server name without tabs, 1 the address in brackets, 2 the distance and 3 the
  // description with its leading space. A name with a * counts as no name and gives an empty
  // string.
  EXPECT_EQ(GetLinksField("\thub.net (1) [10.0.0.1] Hub", 0), "hub.net");
  EXPECT_EQ(GetLinksField("\thub.net (1) [10.0.0.1] Hub", 1), "10.0.0.1");
  EXPECT_EQ(GetLinksField("\thub.net (1) [10.0.0.1] Hub", 2), "1");
  EXPECT_EQ(GetLinksField("\thub.net (1) [10.0.0.1] Hub", 3), " Hub");
  EXPECT_EQ(GetLinksField("*.hub.net (1) Hub", 0), "");
  EXPECT_EQ(GetLinksField("hub.net (1) Hub", 3), " Hub");
}

TEST_F(IrcLists, UserhostActionsCompleteInTurn) {
  HWND channel = CreateWindowOfType("#c", WT_CHANNEL, 0);
  ASSERT_NE(channel, nullptr);
  WindowInfo* record = FindWindowByHandle(channel);
  // Mask type 2 bans by host alone. The fifth argument is the ban time: 0 for alice, 60 for bob,
  // so only bob's ban should leave an entry for a later unban.
  QueueUserhostAction("alice", "", record, 2, 0, 0, nullptr, 0, UH_BAN, 0);
  QueueUserhostAction("bob", "", record, 2, 60, 0, nullptr, 0, UH_BAN, 0);
  ASSERT_TRUE(Received("USERHOST alice\n"));
  ASSERT_TRUE(Received("USERHOST bob\n"));
  // bob is answered first although alice was asked first: replies are matched by nick, not by
  // their place in the queue.
  Feed(":irc.test 302 wyst :bob=+b@b.net");
  ASSERT_TRUE(Received("MODE #c +b *!*@b.net\n"));
  ASSERT_NE(gTimedUnbans, nullptr);
  // The entry holds the channel and the very mask that was set, so the unban later names the same
  // ban.
  EXPECT_STREQ(gTimedUnbans->text, "#c *!*@b.net");
  // The channel closes before alice's answer: the action goes with it and nothing is sent.
  SendMessage(channel, WM_CLOSE, 0, 0);
  RunLoopUntil([] { return FindWindowByName("#c") == nullptr; }, 5000, "the channel to close");
  EXPECT_EQ(gUserhostActions, nullptr);
  Feed(":irc.test 302 wyst :alice=+a@a.net");
  EXPECT_EQ(ReceivedLinesStarting(server, "MODE #c +b").size(), 1u);  // everything sent by now has arrived
}

// /guser and /ruser with a mask type for nicks the address list does not know: the USERHOST reply
// completes them with the command's levels, merge or replace, and the messages in the command's window.
TEST_F(IrcLists, GuserAndRuserWithAMaskTypeCompleteThroughUserhost) {
  // With the address list off, the program cannot make a mask from a nick alone and has to ask the
  // server.
  gIalOn = 0;
  WriteHomeFile("users.txt", "7:*!*c@*.example.net\n");
  ScriptFile* users = LoadRemoteFile(HomePath("users.txt").c_str(), RFT_USERS);
  ASSERT_NE(users, nullptr);
  // Reads the loaded file's lines from memory on each call, so the changes show without saving.
  auto lines = [users] {
    std::vector<std::string> texts;
    for (ListNode* line = users->lines; line != nullptr; line = line->next) texts.emplace_back(line->text);
    return texts;
  };
  struct Step {
    const char* command;
    const char* reply;
    const char* shown;
  } steps[] = {
      {"/guser -a 9 carol 3", "carol=+c@host.example.net", "* Added level(s) to user carol (*!*c@*.example.net)"},
      {"/guser 5 dave 3", "dave=+~dave@ppp1.example.net", "* Added dave (*!*dave@*.example.net) to user list"},
      {"/ruser 9 carol 3", "carol=+c@host.example.net", "* Removed level(s) from user *!*c@*.example.net"},
  };
  for (const Step& step : steps) {
    // Counting before the command makes each step wait for its own question, even when the same
    // nick is asked for again.
    int asked = Occurrences("USERHOST ");
    RunCommandLine(gStatusWnd, step.command, nullptr, LK_TYPED);
    ASSERT_TRUE(RunLoopUntil([&] { return Occurrences("USERHOST ") == asked + 1; }, 5000, step.command));
    Feed(std::string(":irc.test 302 wyst :") + step.reply);
    EXPECT_TRUE(Shown(step.shown)) << step.command;
  }
  EXPECT_EQ(lines(), (std::vector<std::string>{"=7:*!*c@*.example.net", "5:*!*dave@*.example.net"}));
  // Without showing, the entry still changes and nothing is printed.
  RunCommandLine(gStatusWnd, "/.ruser carol 3", nullptr, LK_TYPED);
  // The first and third steps also asked for carol, so this command's question is the third.
  ASSERT_TRUE(RunLoopUntil([&] { return Occurrences("USERHOST carol") == 3; }, 5000, "the third USERHOST carol"));
  Feed(":irc.test 302 wyst :carol=+c@host.example.net");
  // No levels are given this time, so the whole entry goes and dave's line is left. Nothing is
  // printed, so the wait is on the list itself.
  ASSERT_TRUE(RunLoopUntil([&] { return lines().size() == 1; }, 5000, "the entry to go"));
  EXPECT_EQ(CountRows("from user list"), 0);
  // The change marks the file as modified, although the command was silent.
  EXPECT_EQ(users->modified, 1);
}

TEST_F(IrcLists, UserhostActionsOfUnknownNicks) {
  QueueUserhostAction("ghost", "", nullptr, 5, 0, 1, nullptr, 0, UH_DNS, 0);
  QueueUserhostAction("spook", "private", nullptr, 2, 0, 1, nullptr, 1, UH_IGNORE, 0);
  QueueUserhostAction("shade", "", nullptr, 2, 0, 1, nullptr, 1, UH_UNBAN, 0);
  ASSERT_TRUE(Received("USERHOST shade\n"));
  // A reply without any nick means that nobody was found. This single one ends all three pending
  // actions, as the empty list below shows.
  Feed(":irc.test 302 wyst :");
  ASSERT_TRUE(Shown("* /dns: no such user ghost"));
  // The message names the command that asked, so each pending action carries its own kind with it.
  EXPECT_TRUE(HasRow("* /ignore: no such user spook"));
  EXPECT_EQ(gUserhostActions, nullptr);
}

TEST_F(IrcLists, UserhostActionsForIgnoreFingerAndReconnects) {
  QueueUserhostAction("dave", "private", nullptr, 2, 0, 0, nullptr, 1, UH_IGNORE, 0);
  QueueUserhostAction("carl", "", nullptr, 5, 0, 0, nullptr, 0, UH_FINGERUSER, 0);
  ASSERT_TRUE(Received("USERHOST carl\n"));
  // The * after the nick marks an IRC operator and the - means away; neither may end up in the
  // mask.
  Feed(":irc.test 302 wyst :dave*=-~dave@d.net");
  ASSERT_TRUE(RunLoopUntil([] { return gIgnoreList != nullptr; }, 5000, "the ignore entry"));
  // Mask type 2 keeps the host alone, and the switch given when the action was queued follows
  // after the comma.
  EXPECT_STREQ(gIgnoreList->text, "*!*@d.net,private");
  Feed(":irc.test 302 wyst :carl=+9carl@127.0.0.1");
  ASSERT_TRUE(RunLoopUntil([] { return gUserhostActions == nullptr; }, 5000, "the finger action"));
  // The finger query began: the target is split into its user and host parts.
  EXPECT_STREQ(gFingerUser, "carl");
  EXPECT_STREQ(gFingerHost, "127.0.0.1");
  // Ends the finger query that the answer began and clears its target, so that the last
  // expectation can tell whether another one started.
  EndFinger("");
  // Connecting again drops what is pending.
  QueueUserhostAction("erin", "", nullptr, 2, 0, 0, nullptr, 0, UH_FINGERHOST, 0);
  // A reply from the old connection can no longer come, so the pending action is dropped and
  // erin's look-up never begins.
  ConnectToServer(1);
  EXPECT_EQ(gUserhostActions, nullptr);
  EXPECT_STREQ(gFingerHost, "");
}


// /channel in #a while the server also lists #b's bans: the dialog shows and unbans only #a's; #b's lines
// print in the status window as they would without the dialog.
TEST_F(IrcLists, ChannelCentralTakesOnlyItsOwnChannelsBans) {
  // The first line is the program's own JOIN, which opens the window; the names line then makes it
  // operator, as needed for removing bans.
  Feed(":wyst!u@h JOIN #a");
  Feed(":irc.test 353 wyst = #a :@wyst");
  Feed(":irc.test 366 wyst #a :End of NAMES list");
  ASSERT_TRUE(RunLoopUntil([] { return FindWindowByName("#a") != nullptr; }, 5000, "the #a window"));
  std::vector<std::string> rows;
  // A modal dialog holds up the code that opens it, so the work to be done in it is handed over
  // before /channel is typed.
  SetModalDialogObserver(RunInsideDialog);
  gInsideDialog = [&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_CENTRAL_BANS);
    for (int i = 0; i < static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)); ++i) {
      char row[300] = "";
      SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(row));
      rows.emplace_back(row);
      // Every row is selected, so Unban acts on all that is listed. A ban of #b that had slipped
      // in would be sent to the server too, and the count of other.example below would show it.
      SendMessage(list, LB_SETSEL, TRUE, i);
    }
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_CENTRAL_UNBAN, BN_CLICKED), 0);
  };
  TypeLine(FindWindowByName("#a")->hwnd, "/channel");
  ASSERT_TRUE(Received("MODE #a +b\n"));
  // The foreign ban comes first, and the end of #b's list arrives before that of #a, so neither
  // may be taken for the answer the dialog is waiting for.
  Feed(":irc.test 367 wyst #b *!*@other.example op 1700000000");
  Feed(":irc.test 367 wyst #a *!*@mine.example");
  Feed(":irc.test 368 wyst #b :End of Channel Ban List");
  Feed(":irc.test 368 wyst #a :End of Channel Ban List");
  ASSERT_TRUE(Received("MODE #a -b *!*@mine.example\n"));
  // The function refers to this test's local rows, so both hooks are taken out before the test
  // ends.
  SetModalDialogObserver(nullptr);
  gInsideDialog = nullptr;
  EXPECT_EQ(rows, std::vector<std::string>{"*!*@mine.example"});
  EXPECT_EQ(Occurrences("other.example"), 0);
  EXPECT_TRUE(Shown("#b *!*@other.example op 1700000000"));
  EXPECT_TRUE(HasRow("#b End of Channel Ban List"));
}
struct SavedLists : WystAppTest {};

TEST_F(SavedLists, ListsAreSavedAtExitAndReadAtStart) {
  // The sound lies under the program's folder, so it is saved as a relative path and given back as
  // a full one after the restart.
  AddNotifyEntry("+bob", "friend", (gProgramDir + "sounds/bob.wav").c_str());
  AddNotifyEntry("alice", nullptr, nullptr);
  UpdateIgnoreList(1, "bad", "private", 0, 0);
  UpdateIgnoreList(1, "brief", nullptr, 300, 0);  // timed ignores end with the program
  UpdateAutoOpList(1, "op.net", "#a", 0);
  UpdateProtectList(1, "pal", nullptr, 0);
  // The ini file is read only after the program has closed, because the lists are written at exit.
  ASSERT_TRUE(CloseProgram());
  std::string ini = ReadHomeFile("wyst.ini");
  // alice was added second but is saved as n0, since the notify list is kept sorted.
  EXPECT_NE(ini.find("n0=alice\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("n1=+bobNOTE:friendWAVE:sounds/bob.wav\n"), std::string::npos) << ini;
  EXPECT_NE(ini.find("n0=bad!*@*,private\n"), std::string::npos);
  EXPECT_EQ(ini.find("brief"), std::string::npos);
  ASSERT_TRUE(RestartProgram());
  // Nicks compare without regard to case, so BOB finds the entry bob; the leading + comes back as
  // the whois flag and not as part of the name.
  NotifyEntry* bob = FindNotifyEntry("BOB");
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(bob->whois, 1);
  EXPECT_STREQ(bob->note, "friend");
  EXPECT_EQ(std::string(bob->sound), gProgramDir + "sounds/bob.wav");
  ASSERT_NE(gIgnoreList, nullptr);
  EXPECT_STREQ(gIgnoreList->text, "bad!*@*,private");
  // A single entry was read back, which confirms that the timed ignore did not survive the
  // restart.
  EXPECT_EQ(gIgnoreList->next, nullptr);
  ASSERT_NE(gAutoOpList, nullptr);
  EXPECT_STREQ(gAutoOpList->text, "*!*@op.net,#a");
  ASSERT_NE(gProtectList, nullptr);
  EXPECT_STREQ(gProtectList->text, "pal");
}

}  // namespace

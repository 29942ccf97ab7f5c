// IRC and user identifiers in the running program: the nick in use, masks, a channel's nick list, the
// channels shared with a nick, the internal address list, the users list and the servers file.
#include "support/app_fixture.h"

#include "commands/remote.h"
#include "core/linelist.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/socket.h"
#include "script/errors.h"
#include "script/script.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Runs identifiers through the script evaluator against state that each test builds itself:
// windows, nick lists, addresses, ignores. Prepare supplies the two files that the server and user
// identifiers read. Evaluate returns the expanded text, which the tests compare with tables of
// lines and values.
class IdentIrcTest : public WystAppTest {
 protected:
  void Prepare() override {
    // Each marker follows the text before it without a space: "Home net" ends where SERVER:
    // begins. After it come the host, the ports and a password, parted by colons, and then an
    // optional GROUP:.
    WriteHomeFile("servers.ini",
                  "[servers]\nn0=Home netSERVER:irc.home.example:6667,6668:secret\n"
                  "n1=Other netSERVER:irc.other.example:7000GROUP:Others\n");
    WriteHomeFile("users.txt", "3,voice:joe!*@*\n");
  }

  // The address list and the remote files are global, so they are emptied before the base class
  // takes the program down. The loop relies on each unload removing the head of the list.
  void TearDown() override {
    ClearIal();
    while (gRemoteFiles != nullptr) UnloadRemoteFile(gRemoteFiles);
    WystAppTest::TearDown();
  }

  // EvaluateText expands the line in place, so it is copied to a buffer with room for the longest
  // result. The window may be null for identifiers that need none. A failure is reported with the
  // script error, and the caller still compares the text.
  std::string Evaluate(HWND window, const std::string& line) {
    char text[kEvaluateBufferSize] = {};
    std::snprintf(text, sizeof text, "%s", line.c_str());
    EXPECT_EQ(EvaluateText(window, text, 0), 1) << line << ": " << gScriptError;
    return text;
  }
};

TEST_F(IdentIrcTest, NicksMasksAndServers) {
  std::snprintf(gNick, sizeof gNick, "%s", "Me");
  std::snprintf(gAltNick, sizeof gAltNick, "%s", "Me_");
  // With 0 here $me is Me; the other nick is set so that a mix-up would show as Me_.
  gAltNickInUse = 0;
  HWND channel = CreateWindowOfType("#c", WT_CHANNEL, 0);
  CreateWindowOfType("#d", WT_CHANNEL, 0);
  ASSERT_NE(channel, nullptr);
  WindowInfo* record = FindWindowByHandle(channel);
  // The channel gets three nicks, which is the count that $nick(#c, 0) must give.
  UpdateNickList("Me", record, 1, NICK_ON_CHANNEL | NICK_OP);
  UpdateNickList("alice", record, 1, NICK_ON_CHANNEL | NICK_VOICE);
  UpdateNickList("bob", record, 1, NICK_ON_CHANNEL);
  // alice shares #c; zed shares a channel no longer open.
  AddIalEntry("alice", "a@example.org", 0);
  AddIalEntry("zed", "z@else.net", 0);
  ASSERT_NE(LoadRemoteFile(HomePath("users.txt").c_str(), RFT_USERS), nullptr);

  // An index of 0 asks for the count and others count from 1; one past the end, as 4 of 3, gives
  // an empty text. A name in place of the number gives 3 whether it is listed, as BOB, or not, as
  // nobody. $ial sees both addresses, $ialchan just alice.
  struct Case {
    const char* line;
    const char* value;
  } cases[] = {
      {"$me,", "Me,"},
      {"$mask(Joe!jdoe@isp.com, 4)", "*!*@isp.com"},
      {"$mask(Joe~jdoe, 0)", ""},
      {"$nick(#c, 0)", "3"},
      {"$nick(#c, 2)", "alice"},
      {"$nick(2, #c)", "alice"},
      {"$nick(#c, BOB)", "3"},
      {"$nick(#c, nobody)", "3"},
      {"$nick(#c, 4)", ""},
      {"$nick(#none, 1)", ""},
      {"$comchan(alice, 0)", "1"},
      {"$comchan(alice, 1)", "#c"},
      {"$comchan(carol, 0)", "0"},
      {"$ial(*, 0)", "2"},
      {"$ialchan(*, #c, 0)", "1"},
      {"$ialchan(*, #notopen, 0)", ""},
      {"$server(0)", "2"},
      {"$server(1)", "irc.home.example"},
      {"$server(1).port", "6667,6668"},
      {"$server(1).desc", "Home net"},
      {"$server(irc.other.example).group", "Others"},
      {"$server(3)", ""},
      {"$level($1)", "1"},
      {"$level(joe!u@h)", "3,voice"},
  };
  for (const Case& c : cases) EXPECT_EQ(Evaluate(channel, c.line), c.value) << c.line;

  // Not done through Evaluate, which expects success: here the call must return 0 and leave its
  // message in gScriptError.
  char line[kEvaluateBufferSize] = "$ulist(a, b, c, d)";
  EXPECT_EQ(EvaluateText(channel, line, 0), 0);
  EXPECT_STREQ(gScriptError, "* Invalid parameters: $ulist");
  // Cleared so that the expected error is not taken for one of a later evaluation.
  gScriptError[0] = '\0';
}

TEST_F(IdentIrcTest, IgnoreListAndLinks) {
  // The order of adding is the numbering that $ignore(1) and $ignore(2) use. The second entry
  // names no kinds, so its type is empty and it covers each kind.
  for (const char* entry : {"*!*@bad.example,private,notice", "Joe!*@*", "*!*@friend.example,exclude,ctcp"})
    gIgnoreList = ListAdd(gIgnoreList, entry, LIST_APPEND, 0);
  HWND links = CreateWindowOfType("Links List", WT_LINKS, 0);
  ASSERT_NE(links, nullptr);
  WindowInfo* record = FindWindowByHandle(links);
  ASSERT_NE(record->listWnd, nullptr);
  // The identifier takes this row apart: the name, the address in square brackets, the level in
  // round ones. The info is all that follows the address, so it starts with a space and repeats
  // the level.
  SendMessage(record->listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("hub.example [10.0.0.1] (1) The hub"));

  struct Case {
    const char* line;
    const char* value;
  } cases[] = {
      {"$ignore(0)", "3"},
      {"$ignore(1)", "*!*@bad.example"},
      {"$ignore(1).type", "private,notice"},
      {"$ignore(2).type", ""},
      {"$ignore(joe!x@y)", "Joe!*@*"},
      {"$ignore(amy!a@bad.example).type", "private,notice"},
      {"$ignore(amy!a@good.example)", ""},
      // With no kind an exclude entry is found like any other; an address with wildcards names its mask.
      {"$ignore(amy!a@friend.example).type", "exclude,ctcp"},
      {"$ignore(*!*@bad.example)", "*!*@bad.example"},
      {"$ignore(*!*@*.example)", ""},
      // isignore: with no kind any entry that covers the address; an exclude entry exempts its mask from
      // the kinds it does not name.
      {"$iif(amy!a@bad.example isignore, y, n)", "y"},
      {"$iif(amy!a@bad.example isignore notice, y, n)", "y"},
      {"$iif(amy!a@bad.example isignore ctcp, y, n)", "n"},
      {"$iif(joe!j@friend.example isignore, y, n)", "y"},
      {"$iif(joe!j@friend.example isignore private, y, n)", "n"},
      {"$iif(joe!j@friend.example isignore ctcp, y, n)", "y"},
      {"$iif(amy!a@friend.example isignore exclude, y, n)", "y"},
      {"$iif(amy!a@friend.example isignore, y, n)", "y"},
      {"$link(0)", "1"},
      {"$link(1)", "hub.example"},
      {"$link(1).ip", "10.0.0.1"},
      {"$link(1).level", "1"},
      {"$link(1).info", " (1) The hub"},
      {"$link(2)", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Evaluate(nullptr, c.line), c.value) << c.line;
  // The list is global; it is freed and set to null so that later code does not follow a dead
  // pointer.
  ListFree(gIgnoreList);
  gIgnoreList = nullptr;
}

// A port that a listening socket holds is not free.
TEST_F(IdentIrcTest, PortfreeOfAPortInUse) {
  SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
  ASSERT_NE(listener, INVALID_SOCKET);
  sockaddr_in address = {};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = INADDR_ANY;
  // The port was left at 0, so the system picks a free one and the test cannot clash with another
  // program. getsockname then tells which it was.
  ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(listener, 1), 0);
  int length = sizeof address;
  ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  EXPECT_EQ(Evaluate(nullptr, "$portfree(" + std::to_string(ntohs(address.sin_port)) + ")"), "$false");
  closesocket(listener);
}

// Numbers that name no port are never free; the ends of the range are asked of the system.
TEST_F(IdentIrcTest, PortfreeOutsideTheRangeIsFalse) {
  // Cut to 16 bits, 65536 would become 0, 70000 would become 4464 and -1 would become 65535, so
  // the range has to be checked on the full number.
  for (const char* port : {"0", "65536", "70000", "-1"})
    EXPECT_EQ(Evaluate(nullptr, std::string("$portfree(") + port + ")"), "$false") << port;
  // Whether the end ports can be had depends on the machine and the user's rights, so the expected
  // answer comes from trying the same port first.
  for (int port : {1, 65535}) {
    SOCKET probe = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<u_short>(port));
    bool free = bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(probe, 1) == 0;
    // Closed before the evaluation, as the probe itself would otherwise hold the port.
    closesocket(probe);
    EXPECT_EQ(Evaluate(nullptr, "$portfree(" + std::to_string(port) + ")"), free ? "$true" : "$false") << port;
  }
}

}  // namespace

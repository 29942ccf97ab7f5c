// A channel's nick list and its list box in the order the nick list keeps (operators, half-operators,
// voiced, plain; nicks compared with only A-Z and a-z folded, bytes from 128 before ASCII) through NAMES
// bursts and a long churn of joins, modes, nick changes, parts, kicks and quits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "commands/remote.h"
#include "core/window.h"
#include "irc/irc.h"
#include "irc_fixture.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "support/scripted_server.h"

namespace {

// The list box lines the nick list's own nodes call for, head first.
std::vector<std::string> ModelLines(const WindowInfo* window) {
  std::vector<std::string> lines;
  for (const ListNode* node = window->nickList; node; node = node->next) {
    const char* prefix = (node->value & NICK_OP) ? "@" : (node->value & NICK_HALFOP) ? "%" : (node->value & NICK_VOICE) ? "+" : "";
    lines.push_back(prefix + std::string(node->text));
  }
  return lines;
}

// What a channel holds, kept apart from the program: nick (as last spelt) by its folded form, with bits.
struct Member {
  std::string nick;
  int bits;
};
using Members = std::map<std::string, Member>;

std::string Folded(const std::string& nick) {
  std::string folded = nick;
  for (char& c : folded)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  return folded;
}

int Group(int bits) { return (bits & NICK_OP) ? 0 : (bits & NICK_HALFOP) ? 1 : (bits & NICK_VOICE) ? 2 : 3; }

bool Before(const Member& a, const Member& b) {
  if (Group(a.bits) != Group(b.bits)) return Group(a.bits) < Group(b.bits);
  std::string x = Folded(a.nick), y = Folded(b.nick);
  return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
    return static_cast<signed char>(p) < static_cast<signed char>(q);
  });
}

std::vector<std::string> ExpectedLines(const Members& members) {
  std::vector<Member> sorted;
  for (const auto& entry : members) sorted.push_back(entry.second);
  std::sort(sorted.begin(), sorted.end(), Before);
  std::vector<std::string> lines;
  for (const Member& member : sorted) {
    const char* prefix = (member.bits & NICK_OP) ? "@" : (member.bits & NICK_HALFOP) ? "%" : (member.bits & NICK_VOICE) ? "+" : "";
    lines.push_back(prefix + member.nick);
  }
  return lines;
}

TEST_F(IrcHandlers, NamesNamingANickTwiceOrOneAlreadyJoinedKeepsOneLineWithAllItsStatus) {
  Feed(":wyst!me@my.host JOIN :#names");
  // The burst frees the list, a JOIN comes between its lines, and its later lines name nicks again.
  Feed(":irc.test 353 wyst = #names :wyst carol +bob Zed zed_ [x] a_ aZ \xe9t\xe9");
  Feed(":dave!d@h JOIN :#names");
  Feed(":irc.test 353 wyst = #names :@dave bob @bob +carol %carol CAROL Alice +alice");
  Feed(":irc.test 366 wyst #names :End of NAMES list.");
  WindowInfo* window = Channel("#names");
  ASSERT_NE(window, nullptr);
  // A nick named again with more status takes the spelling of its last naming.
  const std::vector<std::string> expected{"@bob",  "@dave", "%carol", "+alice", "\xe9t\xe9", "aZ",
                                          "a_",    "wyst",  "Zed",    "zed_",   "[x]"};
  EXPECT_EQ(ListLines(window), expected);
  EXPECT_EQ(ModelLines(window), expected);
  EXPECT_EQ(UpdateNickList("BOB", window, 2, 0), NICK_ON_CHANNEL | NICK_OP | NICK_VOICE);
  EXPECT_EQ(UpdateNickList("Carol", window, 2, 0), NICK_ON_CHANNEL | NICK_VOICE | NICK_HALFOP);

  // A later /names of the same channel rebuilds the list from its lines alone.
  Feed(":irc.test 353 wyst = #names :+zed_ wyst");
  Feed(":irc.test 366 wyst #names :End of NAMES list.");
  EXPECT_EQ(ListLines(window), (std::vector<std::string>{"+zed_", "wyst"}));
  EXPECT_EQ(ModelLines(window), (std::vector<std::string>{"+zed_", "wyst"}));
  EXPECT_EQ(UpdateNickList("bob", window, 2, 0), 0);
}

// Every change of the churn lands where an independent sort of the members puts it, in the list box and
// in the list, and the nicks that left are found nowhere.
TEST_F(IrcHandlers, AChurnOfJoinsModesNicksPartsKicksAndQuitsKeepsBothListsInOrder) {
  const char* const stems[] = {"ann", "Bob", "carl", "DORA", "ed", "Fay", "gus", "[hal]", "i_v", "jo^", "Kim", "lee",
                               "max", "Ned", "oz", "pia", "q`", "rex", "Sue", "tam", "\xc3\xa9mile", "vic"};
  constexpr int kStems = sizeof stems / sizeof stems[0];
  std::string names = "@wyst";
  Members members;
  members[Folded("wyst")] = Member{"wyst", NICK_ON_CHANNEL | NICK_OP};
  for (int i = 0; i < kStems; i += 2) {
    names += std::string(" ") + (i % 4 == 0 ? "+" : "") + stems[i];
    members[Folded(stems[i])] = Member{stems[i], NICK_ON_CHANNEL | (i % 4 == 0 ? NICK_VOICE : 0)};
  }
  JoinChannel("#churn", names.c_str());
  WindowInfo* window = Channel("#churn");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(ListLines(window), ExpectedLines(members));

  std::uint32_t seed = 12345;
  auto next = [&](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
  };
  const char* const modes[] = {"+o", "-o", "+v", "-v", "+h", "-h"};
  const int bitsOf[] = {NICK_OP, NICK_OP, NICK_VOICE, NICK_VOICE, NICK_HALFOP, NICK_HALFOP};
  for (int step = 0; step < 400; ++step) {
    std::string stem = stems[next(kStems)];
    const int spelling = next(3);
    std::string nick = stem + (spelling == 0 ? "" : (spelling == 1 ? "|" : "_") + std::to_string(next(5)));
    auto found = members.find(Folded(nick));
    bool present = found != members.end();
    std::string line;
    switch (next(6)) {
      case 0:
        line = ":" + nick + "!u@h JOIN :#churn";
        if (!present) members[Folded(nick)] = Member{nick, NICK_ON_CHANNEL};
        break;
      case 1:
      case 2: {
        if (!present) continue;
        int mode = next(6);
        line = ":wyst!me@my.host MODE #churn " + std::string(modes[mode]) + " " + nick;
        int& bits = found->second.bits;
        bits = modes[mode][0] == '+' ? bits | bitsOf[mode] : bits & ~bitsOf[mode];
        break;
      }
      case 3: {
        if (!present || found->second.nick == "wyst") continue;
        std::string renamed = stems[next(kStems)] + std::string("_") + std::to_string(step % 5);
        if (members.count(Folded(renamed))) continue;
        line = ":" + found->second.nick + "!u@h NICK :" + renamed;
        Member moved{renamed, found->second.bits};
        members.erase(found);
        members[Folded(renamed)] = moved;
        break;
      }
      default: {
        if (!present || found->second.nick == "wyst") continue;
        const char* const leaving[] = {" PART #churn :bye", " QUIT :gone"};
        line = next(3) == 0 ? ":wyst!me@my.host KICK #churn " + nick + " :out" : ":" + nick + "!u@h" + leaving[next(2)];
        members.erase(found);
        break;
      }
    }
    Feed(line);
    ASSERT_EQ(ListLines(window), ExpectedLines(members)) << "after " << line;
    ASSERT_EQ(ModelLines(window), ExpectedLines(members)) << "after " << line;
  }
  for (const char* stem : stems) {
    bool present = members.count(Folded(stem)) != 0;
    EXPECT_EQ(UpdateNickList(stem, window, 2, 0) != 0, present) << stem;
  }
}

// A channel of thousands of nicks spans many blocks of the index: joins, mode changes and quits of nicks
// spread over all of them land on the line an independent sort gives, in the list box and in the list.
TEST_F(IrcHandlers, ChangesAcrossALongNickListLandOnTheirLines) {
  Members members;
  members[Folded("wyst")] = Member{"wyst", NICK_ON_CHANNEL};
  std::uint32_t seed = 777;
  auto next = [&](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
  };
  Feed(":wyst!me@my.host JOIN :#long");
  std::vector<std::string> nicks;
  for (int line = 0; line < 60; ++line) {
    std::string names = line == 0 ? "wyst" : "";
    for (int i = 0; i < 50; ++i) {
      std::string nick = "n" + std::to_string(next(1000000));
      if (members.count(Folded(nick))) continue;
      const int kind = next(10);
      const int bits = NICK_ON_CHANNEL | (kind == 0 ? NICK_OP : kind == 1 ? NICK_VOICE : 0);
      members[Folded(nick)] = Member{nick, bits};
      nicks.push_back(nick);
      names += (names.empty() ? "" : " ") + std::string(kind == 0 ? "@" : kind == 1 ? "+" : "") + nick;
    }
    Feed(":irc.test 353 wyst = #long :" + names);
  }
  Feed(":irc.test 366 wyst #long :End of NAMES list.");
  WindowInfo* window = Channel("#long");
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(ListLines(window), ExpectedLines(members));
  ASSERT_EQ(ModelLines(window), ExpectedLines(members));

  for (int step = 0; step < 600; ++step) {
    const std::string nick = nicks[static_cast<std::size_t>(next(static_cast<int>(nicks.size())))];
    auto found = members.find(Folded(nick));
    std::string line;
    if (found == members.end()) {
      line = ":" + nick + "!u@h JOIN :#long";
      members[Folded(nick)] = Member{nick, NICK_ON_CHANNEL};
    } else if (next(2) == 0) {
      line = ":" + nick + "!u@h QUIT :gone";
      members.erase(found);
    } else {
      const bool op = (found->second.bits & NICK_OP) != 0;
      line = ":wyst!me@my.host MODE #long " + std::string(op ? "-o " : "+o ") + nick;
      found->second.bits ^= NICK_OP;
    }
    Feed(line);
    if (step % 50 != 49) continue;
    ASSERT_EQ(ListLines(window), ExpectedLines(members)) << "after " << line;
    ASSERT_EQ(ModelLines(window), ExpectedLines(members)) << "after " << line;
  }
  for (int i = 0; i < 200; ++i) {
    const std::string& nick = nicks[static_cast<std::size_t>(i)];
    auto found = members.find(Folded(nick));
    EXPECT_EQ(UpdateNickList(nick.c_str(), window, 2, 0), found == members.end() ? 0 : found->second.bits) << nick;
  }
}

// A NAMES burst read from the socket, where its nicks go into the list together, ends as the same lines
// handled one at a time: the same lines in the list box and the list, the same top line and caret before
// its end (which puts the caret on the first line). Some of its nicks are named again (with more status,
// with the same, in another case), and joins, a part and mode changes come between its lines in the same
// read.
TEST_F(IrcHandlers, ANamesBurstReadFromTheSocketEndsAsItsLinesHandledOneByOne) {
  std::uint32_t seed = 4242;
  auto next = [&](int below) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(below));
  };
  const char* const prefixes[] = {"", "", "", "", "+", "@", "%", "@+"};
  std::vector<std::string> nicks;
  std::vector<std::string> lines;  // with CHAN for the channel
  lines.push_back(":wyst!me@my.host JOIN :CHAN");
  for (int line = 0; line < 300; ++line) {
    std::string names = line == 0 ? "@wyst" : "";
    for (int i = 0; i < 60; ++i) {
      std::string nick;
      if (!nicks.empty() && next(12) == 0) {
        nick = nicks[static_cast<std::size_t>(next(static_cast<int>(nicks.size())))];  // named again
        if (next(2) == 0) nick[0] = static_cast<char>(nick[0] ^ 0x20);  // in the other case
      } else {
        nick = std::string(1, static_cast<char>("aBcDxYz["[next(8)])) + std::to_string(next(10000000));
        nicks.push_back(nick);
      }
      names += (names.empty() ? "" : " ") + std::string(prefixes[next(8)]) + nick;
    }
    lines.push_back(":irc.test 353 wyst = CHAN :" + names);
    if (line == 40) lines.push_back(":" + nicks[3] + "!u@h PART CHAN :bye");
    if (line == 70) lines.push_back(":newcomer!n@h JOIN :CHAN");
    if (line == 90) lines.push_back(":wyst!me@my.host MODE CHAN +v " + nicks[5]);
    if (line == 100) lines.push_back(":irc.test 353 wyst = CHAN :@newcomer " + nicks[7]);
    // One line's nicks alone between two other lines, into a list of thousands.
    if (line == 199) lines.push_back(":joiner!j@h JOIN :CHAN");
    if (line == 200) lines.push_back(":wyst!me@my.host MODE CHAN +o joiner");
  }
  auto in = [&](const std::string& line, const std::string& channel) {
    std::string text = line;
    for (std::size_t at = text.find("CHAN"); at != std::string::npos; at = text.find("CHAN", at)) text.replace(at, 4, channel);
    return text;
  };

  for (const std::string& line : lines) Feed(in(line, "#fed"));
  WindowInfo* fed = Channel("#fed");
  ASSERT_NE(fed, nullptr);
  const LRESULT fedTop = SendMessage(fed->listWnd, LB_GETTOPINDEX, 0, 0);
  const LRESULT fedCaret = SendMessage(fed->listWnd, LB_GETCARETINDEX, 0, 0);
  Feed(":irc.test 366 wyst #fed :End of NAMES list.");
  std::string burst;
  for (const std::string& line : lines) burst += in(line, "#read") + "\r\n";
  ASSERT_GT(burst.size(), 2u * 65536) << "the burst must take several reads";
  burst += "PING :burst-read\r\n";
  ScriptedSend(server, burst);
  ASSERT_TRUE(RunLoopUntil([&] { return ScriptedReceived(server).find("PONG :burst-read") != std::string::npos; }, 20000,
                           "the answer to the PING behind the burst"));

  WindowInfo* read = Channel("#read");
  ASSERT_NE(read, nullptr);
  const std::vector<std::string> expected = ListLines(fed);
  EXPECT_GT(expected.size(), 15000u);
  EXPECT_EQ(ListLines(read), expected);
  EXPECT_EQ(ModelLines(read), expected);
  EXPECT_EQ(ModelLines(fed), expected);
  RECT fedArea{}, readArea{};
  GetClientRect(fed->listWnd, &fedArea);
  GetClientRect(read->listWnd, &readArea);
  ASSERT_EQ(fedArea.bottom - fedArea.top, readArea.bottom - readArea.top);
  EXPECT_EQ(SendMessage(read->listWnd, LB_GETTOPINDEX, 0, 0), fedTop);
  EXPECT_EQ(SendMessage(read->listWnd, LB_GETCARETINDEX, 0, 0), fedCaret);

  // The end of the list moves the caret to the first line.
  ScriptedSend(server, ":irc.test 366 wyst #read :End of NAMES list.\r\nPING :names-end\r\n");
  ASSERT_TRUE(RunLoopUntil([&] { return ScriptedReceived(server).find("PONG :names-end") != std::string::npos; }, 20000,
                           "the answer to the PING behind the end of the list"));
  EXPECT_EQ(ListLines(read), expected);
  EXPECT_EQ(SendMessage(read->listWnd, LB_GETCARETINDEX, 0, 0), 0);
  EXPECT_EQ(SendMessage(fed->listWnd, LB_GETCARETINDEX, 0, 0), 0);
  EXPECT_EQ(UpdateNickList(nicks[3].c_str(), read, 2, 0), 0) << "the nick that parted";
  EXPECT_NE(UpdateNickList("newcomer", read, 2, NICK_OP), 0);
  for (std::size_t i = 0; i < nicks.size(); i += 97)
    EXPECT_EQ(UpdateNickList(nicks[i].c_str(), read, 2, 0), UpdateNickList(nicks[i].c_str(), fed, 2, 0)) << nicks[i];
}

// A script run by a NAMES line read from the socket with others sees the nicks of the lines so far.
TEST_F(IrcHandlers, AScriptRunByANamesLineInABurstSeesItsNicks) {
  WriteHomeFile("names.wys", "raw 353:*:/echo -s counted $nick(#ev,0)\n");
  ASSERT_NE(LoadRemoteFile(HomePath("names.wys").c_str(), RFT_SCRIPT), nullptr);
  Feed(":wyst!me@my.host JOIN :#ev");
  ScriptedSend(server,
               ":irc.test 353 wyst = #ev :wyst @ann bob\r\n"
               ":irc.test 353 wyst = #ev :+cy dee\r\n"
               ":irc.test 366 wyst #ev :End of NAMES list.\r\nPING :ev-end\r\n");
  ASSERT_TRUE(RunLoopUntil([&] { return ScriptedReceived(server).find("PONG :ev-end") != std::string::npos; }, 10000,
                           "the answer to the PING behind the names"));
  const std::string rows = StatusRows();
  EXPECT_NE(rows.find("counted 3"), std::string::npos) << rows;
  EXPECT_NE(rows.find("counted 5"), std::string::npos) << rows;
  EXPECT_EQ(ListLines(Channel("#ev")), (std::vector<std::string>{"@ann", "+cy", "bob", "dee", "wyst"}));
}

}  // namespace

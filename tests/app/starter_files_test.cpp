// The starter aliases and popups that tools/run copies into a new Wyst folder: what their commands send
// to the server, and the items right-clicks on a nick, a channel and the status window offer.
#include "irc_fixture.h"

#include "commands/commands.h"
#include "core/config.h"
#include "core/settings.h"
#include "core/input.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/testing.h"
#include "support/menu_chooser.h"
#include "script/script.h"
#include "resources/filedialogs.h"
#include "ui/prompts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// __FILE__ may be relative to the build folder, where the compiler ran: the folder above this program's.
std::filesystem::path StarterFolder() {
  std::filesystem::path source(__FILE__);
  if (source.is_relative()) source = std::filesystem::canonical("/proc/self/exe").parent_path().parent_path() / source;
  return source.parent_path().parent_path().parent_path() / "resources" / "starter";
}

class StarterFiles : public IrcHandlers {
 protected:
  void Prepare() override {
    IrcHandlers::Prepare();
    for (const char* name : {"aliases.ini", "popups.ini"})
      WriteHomeFile(name, ReadWholeFile((StarterFolder() / name).string()));
  }
  void SetUp() override {
    IrcHandlers::SetUp();
    JoinChannel("#wyst", "@wyst bob +carol");
    channel = Channel("#wyst");
    ASSERT_NE(channel, nullptr);
    Feed(":irc.test 302 wyst :wyst=+w@127.0.0.1");  // the own address, which registering asked for
    Sent();  // what joining asks for
    SetMenuChooser(RecordMenuAndChoose);
    SetModalDialogObserver(RunInsideDialog);
  }
  void TearDown() override {
    SetModalDialogObserver(nullptr);
    gInsideDialog = nullptr;
    SetMenuChooser(nullptr);
    IrcHandlers::TearDown();
  }
  // Types the line into the channel; what the program sent for it.
  std::string Typed(const std::string& line) {
    TypeLine(channel->hwnd, line);
    return Sent();
  }
  // Right-clicks the window (the nick list when onList) and picks the item; what the program sent.
  std::string Picked(HWND window, const std::string& item, bool onList) {
    gMenuChoice = item;
    EXPECT_NE(ShowWindowPopup(window, onList ? 0 : MAKELPARAM(10, 10)), 0) << item;
    DrainMessages();
    return Sent();
  }
  // Checks what a case sent: its exact bytes, or with a prefix and suffix where a number in between
  // varies; then, for a ban, what went out once the server told the nick's address.
  void Check(const std::string& what, const std::string& sent, const char* want, const char* end,
             const char* afterUserhost) {
    if (end == nullptr) {
      EXPECT_EQ(sent, want) << what;
    } else {
      EXPECT_EQ(sent.rfind(want, 0), 0u) << what << ": " << sent;
      EXPECT_TRUE(sent.size() >= std::strlen(end) && sent.compare(sent.size() - std::strlen(end), std::string::npos, end) == 0)
          << what << ": " << sent;
    }
    if (afterUserhost == nullptr) return;
    Feed(":irc.test 302 wyst :bob=+b@host.example");
    EXPECT_EQ(Sent(), afterUserhost) << what;
  }
  void SelectNick(const char* nick) {
    HWND list = channel->listWnd;
    SendMessage(list, LB_SETSEL, FALSE, -1);
    const LRESULT at = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(nick));
    ASSERT_GE(at, 0) << nick;
    SendMessage(list, LB_SETSEL, TRUE, at);
  }
  WindowInfo* channel = nullptr;
};

// Where a case is typed or picked: the channel's input line, its nick list (bob selected), the channel
// window or the status window.
enum StarterPlace { kTyped, kNickList, kChannel, kStatus };

// One case of a starter alias or popup item: where, what is typed or picked, what the server gets (with
// `end`, `sent` is a prefix and `end` a suffix, a number varying between), the answer to its prompt, and
// for a ban what follows once the server has told the address.
struct StarterCase {
  StarterPlace where;
  const char* what;
  const char* sent;
  const char* end = nullptr;
  const char* answer = nullptr;
  const char* afterUserhost = nullptr;
};

constexpr const char* kBanned = "MODE #wyst +b bob!*b@host.example\n";
constexpr const char* kSendOffer = "NOTICE bob :DCC Send gift.txt (127.0.0.1)\nPRIVMSG bob :\x01" "DCC SEND gift.txt 2130706433 ";
constexpr const char* kChatOffer = "NOTICE bob :DCC Chat (127.0.0.1)\nPRIVMSG bob :\x01" "DCC CHAT chat 2130706433 ";

TEST_F(StarterFiles, EveryAliasAndPopupItemSendsWhatItsNameSays) {
  const StarterCase cases[] = {
      {kTyped, "/op bob", "MODE #wyst +ooo bob\n"},
      {kTyped, "/op bob carol dave", "MODE #wyst +ooo bob carol dave\n"},
      {kTyped, "/dop bob", "MODE #wyst -ooo bob\n"},
      {kTyped, "/deop bob carol", "MODE #wyst -ooo bob carol\n"},
      {kTyped, "/voice bob carol", "MODE #wyst +vvv bob carol\n"},
      {kTyped, "/devoice carol", "MODE #wyst -vvv carol\n"},
      {kTyped, "/kick bob go away", "KICK #wyst bob :go away\n"},
      {kTyped, "/kick bob", "KICK #wyst bob\n"},
      // The ban waits for the address; the kick goes out at once, naming the channel once.
      {kTyped, "/kb bob bye now", "USERHOST bob\nKICK #wyst bob :bye now\n", nullptr, nullptr, kBanned},
      {kTyped, "/j linux", "JOIN #linux\n"},
      {kTyped, "/j #linux", "JOIN #linux\n"},
      {kTyped, "/j linux key", "JOIN #linux key\n"},
      {kTyped, "/p", "PART #wyst\n"},
      {kTyped, "/p linux", "PART #linux\n"},
      {kTyped, "/p #linux", "PART #linux\n"},
      {kTyped, "/q bob", ""},  // opens the query window, checked below
      {kTyped, "/w bob", "WHOIS bob\n"},
      {kTyped, "/t new topic here", "TOPIC #wyst :new topic here\n"},
      {kTyped, "/n", "NAMES #wyst\n"},
      {kTyped, "/n linux", "NAMES #linux\n"},
      {kTyped, "/n #linux", "NAMES #linux\n"},
      {kTyped, "/ping bob", "PRIVMSG bob :\x01PING ", "\x01\n"},
      {kTyped, "/version bob", "PRIVMSG bob :\x01VERSION\x01\n"},
      {kTyped, "/time bob", "PRIVMSG bob :\x01TIME\x01\n"},
      {kTyped, "/slap bob", "PRIVMSG #wyst :\x01" "ACTION slaps bob\x01\n"},
      {kTyped, "/back", "AWAY\n"},
      // A nick the alias needs and did not get: nothing goes out.
      {kTyped, "/op", ""},
      {kTyped, "/kb", ""},

      {kNickList, "Whois", "WHOIS bob\n"},
      {kNickList, "Query", ""},
      {kNickList, "Ping", "PRIVMSG bob :\x01PING ", "\x01\n"},
      {kNickList, "Version", "PRIVMSG bob :\x01VERSION\x01\n"},
      {kNickList, "Time", "PRIVMSG bob :\x01TIME\x01\n"},
      {kNickList, "Op", "MODE #wyst +ooo bob\n"},
      {kNickList, "Deop", "MODE #wyst -ooo bob\n"},
      {kNickList, "Voice", "MODE #wyst +vvv bob\n"},
      {kNickList, "Devoice", "MODE #wyst -vvv bob\n"},
      {kNickList, "Kick", "KICK #wyst bob\n"},
      {kNickList, "Ban", "USERHOST bob\n", nullptr, nullptr, kBanned},
      {kNickList, "Kick and ban", "USERHOST bob\nKICK #wyst bob\n", nullptr, nullptr, kBanned},
      {kNickList, "Send", kSendOffer, " 7\x01\n"},  // gift.txt picked in the file dialog
      {kNickList, "Chat", kChatOffer, "\x01\n"},

      {kChannel, "Topic", "TOPIC #wyst :a new topic\n", nullptr, "a new topic"},
      {kChannel, "Channel modes", "MODE #wyst +b\n"},
      {kChannel, "Moderated", "MODE #wyst +m\n"},
      {kChannel, "Not moderated", "MODE #wyst -m\n"},
      {kChannel, "Invite only", "MODE #wyst +i\n"},
      {kChannel, "Open to all", "MODE #wyst -i\n"},
      {kChannel, "Key", "MODE #wyst +k sesame\n", nullptr, "sesame"},
      {kChannel, "No key", "MODE #wyst -k *\n"},
      {kChannel, "Part", "PART #wyst\n"},

      {kStatus, "Join a channel", "JOIN #linux\n", nullptr, "linux"},
      {kStatus, "Join a channel", "JOIN #linux\n", nullptr, "#linux"},
      {kStatus, "List channels", "LIST\n"},
      {kStatus, "Set away", "AWAY :gone fishing\n", nullptr, "gone fishing"},
      {kStatus, "Back", "AWAY\n"},
  };
  WriteHomeFile("gift.txt", "a gift\n");
  gSendDir = gProgramDir;
  std::string answer;
  gInsideDialog = [&answer](HWND dialog) {
    if (GetDlgItem(dialog, IDC_INPUT_BOX) != nullptr) {
      SetDlgItemText(dialog, IDC_INPUT_BOX, answer.c_str());
    } else {  // the DCC Send file dialog
      const LRESULT at = SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>("gift.txt"));
      EXPECT_GE(at, 0);
      SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_SETSEL, TRUE, at);
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_FILE_LIST, LBN_SELCHANGE), 0);
    }
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  for (const StarterCase& c : cases) {
    answer = c.answer != nullptr ? c.answer : "";
    std::string sent;
    switch (c.where) {
      case kTyped: sent = Typed(c.what); break;
      case kNickList:
        SelectNick("bob");
        sent = Picked(channel->hwnd, c.what, true);
        break;
      case kChannel: sent = Picked(channel->hwnd, c.what, false); break;
      case kStatus: sent = Picked(gStatusWnd, c.what, false); break;
    }
    Check(c.what, sent, c.sent, c.end, c.afterUserhost);
  }
  WindowInfo* query = FindWindowByName("bob");
  ASSERT_NE(query, nullptr);
  EXPECT_EQ(query->type, WT_QUERY);
  // The nick-list items take the selected nick, without its mode prefix.
  SelectNick("+carol");
  EXPECT_EQ(Picked(channel->hwnd, "Op", true), "MODE #wyst +ooo carol\n");
  // Quit ends the session, so it is picked last and its line read from the server's record.
  gMenuChoice = "Quit";
  ASSERT_NE(ShowWindowPopup(gStatusWnd, MAKELPARAM(10, 10)), 0);
  ASSERT_TRUE(RunLoopUntil([&] { return ScriptedReceived(server).find("QUIT", seen) != std::string::npos; }, 5000,
                           "the QUIT line"));
  EXPECT_EQ(ScriptedReceived(server).substr(seen).rfind("QUIT", 0), 0u);
}

TEST_F(StarterFiles, ThePopupsOfferTheirItemsInOrder) {
  SelectNick("bob");
  Picked(channel->hwnd, "Whois", true);
  EXPECT_EQ(gMenuShown, (std::vector<std::string>{"Whois", "Query", "-", "CTCP", "  Ping", "  Version", "  Time", "-",
                                              "Op", "Deop", "Voice", "Devoice", "Kick", "Ban", "Kick and ban", "-",
                                              "DCC", "  Send", "  Chat"}));
  Picked(channel->hwnd, "Moderated", false);
  EXPECT_EQ(gMenuShown, (std::vector<std::string>{"Topic", "Channel modes", "Modes", "  Moderated", "  Not moderated",
                                              "  Invite only", "  Open to all", "  Key", "  No key", "-", "Part"}));
  Picked(gStatusWnd, "List channels", false);
  EXPECT_EQ(gMenuShown, (std::vector<std::string>{"Join a channel", "List channels", "-", "Away", "  Set away", "  Back",
                                              "-", "Quit"}));
}

}  // namespace

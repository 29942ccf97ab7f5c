// The starter aliases and popups that tools/run copies into a new Wyst folder: what their commands send
// to the server, and the items right-clicks on a nick, a channel and the status window offer.
#include "irc_fixture.h"

#include "commands/commands.h"
#include "core/input.h"
#include "platform/controls.h"
#include "platform/testing.h"
#include "support/menu_chooser.h"
#include "script/script.h"

#include <gtest/gtest.h>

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
    Sent();  // what joining asks for
    SetMenuChooser(RecordMenuAndChoose);
  }
  void TearDown() override {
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
  WindowInfo* channel = nullptr;
};

TEST_F(StarterFiles, TheAliasesSendWhatTheirNamesSay) {
  const struct {
    const char* typed;
    const char* sent;
  } cases[] = {
      {"/op bob", "MODE #wyst +ooo bob\n"},
      {"/dop bob", "MODE #wyst -ooo bob\n"},
      {"/voice bob carol", "MODE #wyst +vvv bob carol\n"},
      {"/kick bob go away", "KICK #wyst bob :go away\n"},
      {"/j linux", "JOIN #linux\n"},
      {"/p", "PART #wyst\n"},
      {"/w bob", "WHOIS bob\n"},
      {"/t new topic here", "TOPIC #wyst :new topic here\n"},
      {"/version bob", "PRIVMSG bob :\x01VERSION\x01\n"},
      {"/slap bob", "PRIVMSG #wyst :\x01" "ACTION slaps bob\x01\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(Typed(c.typed), c.sent) << c.typed;
  EXPECT_EQ(Typed("/ping bob").rfind("PRIVMSG bob :\x01PING ", 0), 0u);
  // A nick the alias needs and did not get: nothing goes out.
  EXPECT_EQ(Typed("/op"), "");
}

TEST_F(StarterFiles, TheNickListOffersTheStarterItemsAndTheyTakeTheSelectedNick) {
  HWND list = channel->listWnd;
  const LRESULT bob = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>("bob"));
  ASSERT_GE(bob, 0);
  SendMessage(list, LB_SETSEL, TRUE, bob);
  EXPECT_EQ(Picked(channel->hwnd, "Op", true), "MODE #wyst +ooo bob\n");
  EXPECT_EQ(gMenuShown, (std::vector<std::string>{"Whois", "Query", "-", "CTCP", "  Ping", "  Version", "  Time", "-",
                                              "Op", "Deop", "Voice", "Devoice", "Kick", "Ban", "Kick and ban", "-",
                                              "DCC", "  Send", "  Chat"}));
  EXPECT_EQ(Picked(channel->hwnd, "Version", true), "PRIVMSG bob :\x01VERSION\x01\n");
}

TEST_F(StarterFiles, TheChannelAndTheStatusWindowOfferTheirStarterItems) {
  EXPECT_EQ(Picked(channel->hwnd, "Part", false), "PART #wyst\n");
  EXPECT_EQ(gMenuShown, (std::vector<std::string>{"Topic", "Channel modes", "Modes", "  Moderated", "  Not moderated",
                                              "  Invite only", "  Open to all", "  Key", "  No key", "-", "Part"}));
  EXPECT_EQ(Picked(gStatusWnd, "List channels", false), "LIST\n");
  EXPECT_EQ(gMenuShown, (std::vector<std::string>{"Join a channel", "List channels", "-", "Away", "  Set away", "  Back",
                                              "-", "Quit"}));
}

}  // namespace

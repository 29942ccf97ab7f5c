// The channels folder dialog driven as a user would: adding, replacing and deleting entries, joining and
// asking for members of the typed and selected channels, the stored entries, and the list's columns.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/options.h"
#include "core/settings.h"
#include "irc_fixture.h"
#include "list_pixels.h"
#include "platform/controls.h"
#include "platform/profile.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "resources/dialogs.h"
#include "ui/ui.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

// Drives the real channels folder dialog and checks its rows, its stored entries and the lines it
// sends. Run keeps a callback in a global and opens the dialog modally; the observer then calls
// the callback, which works the controls and has to close the dialog before Run can return.
// Entries live in the settings file's "channels" section under n0, n1 and so on, and tests put
// them there before the dialog opens. Whatever a test needs from the controls is copied to its
// locals while the dialog is still up.
std::function<void(HWND)> gInsideFolder;
void OnModalDialog(HWND dialog) {
  if (gInsideFolder) gInsideFolder(dialog);
}

struct ChannelsFolder : IrcHandlers {
  void SetUp() override {
    IrcHandlers::SetUp();
    SetModalDialogObserver(OnModalDialog);
  }
  void TearDown() override {
    SetModalDialogObserver(nullptr);
    gInsideFolder = nullptr;
    IrcHandlers::TearDown();
  }
  INT_PTR Run(std::function<void(HWND)> inside) {
    gInsideFolder = std::move(inside);
    return DialogBoxParam(gInstance, MAKEINTRESOURCE(IDD_CHANNELS_FOLDER_DIALOG), gMainWnd, ChannelsFolderDlgProc, 0);
  }
  // A missing key reads as an empty string, which is how the tests see that the numbered entries
  // have ended.
  std::string Setting(const char* key) {
    char value[700] = "";
    GetPrivateProfileString("channels", key, "", value, sizeof value, gSettingsFile.c_str());
    return value;
  }
};

// Rows come in the order shown, each as the channel, a tab and its text. LB_GETTEXT takes no
// buffer size, so a row has to fit in 300 bytes with its terminator.
std::vector<std::string> FolderRows(HWND dialog) {
  std::vector<std::string> rows;
  int count = static_cast<int>(SendDlgItemMessage(dialog, IDC_FOLDER_LIST, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char text[300] = "";
    SendDlgItemMessage(dialog, IDC_FOLDER_LIST, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
    rows.push_back(text);
  }
  return rows;
}

void Press(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }

void Add(HWND dialog, const char* text) {
  SetDlgItemText(dialog, IDC_FOLDER_EDIT, text);
  Press(dialog, IDC_FOLDER_ADD);
}

TEST_F(ChannelsFolder, AddedChannelGetsAPrefixAndReplacesItsOldEntry) {
  std::vector<std::string> rows;
  int beeps = 0;
  Run([&](HWND dialog) {
    Add(dialog, "help");
    Add(dialog, "#Help   key2 for newcomers");
    // The beep count keeps growing, so it is noted before the step and subtracted after it.
    beeps = BeepsSoFar();
    Add(dialog, ("#" + std::string(80, 'x')).c_str());  // 81 characters
    beeps = BeepsSoFar() - beeps;
    rows = FolderRows(dialog);
    Press(dialog, IDCANCEL);
  });
  // "help" became #help, and #Help then replaced it because names are compared without case. The
  // 81-character name added no row.
  EXPECT_THAT(rows, ElementsAre("#Help\tkey2 for newcomers"));
  EXPECT_EQ(beeps, 1);
  // The three spaces typed after the name are stored as one.
  EXPECT_EQ(Setting("n0"), "#Help key2 for newcomers");
  EXPECT_EQ(Setting("n1"), "");
}

TEST_F(ChannelsFolder, JoinSendsTypedAndSelectedChannelsWithTheirKeys) {
  WritePrivateProfileString("channels", "n0", "#alpha sesame open now", gSettingsFile.c_str());
  WritePrivateProfileString("channels", "n1", "#beta", gSettingsFile.c_str());
  Sent();
  INT_PTR result = Run([&](HWND dialog) {
    SetDlgItemText(dialog, IDC_FOLDER_EDIT, "typed k extra");
    SendDlgItemMessage(dialog, IDC_FOLDER_LIST, LB_SETSEL, TRUE, 0);
    SendDlgItemMessage(dialog, IDC_FOLDER_LIST, LB_SETSEL, TRUE, 1);
    Press(dialog, IDOK);
  });
  EXPECT_EQ(result, 1);
  // The typed channel goes first, with its prefix added and the words after the key dropped. The
  // selected rows follow from the bottom up, so #beta comes before #alpha.
  EXPECT_EQ(Sent(), "JOIN #typed k\nJOIN #beta\nJOIN #alpha sesame\n");
}

TEST_F(ChannelsFolder, NamesOfManyChannelsGoInLinesUnder450Characters) {
  // Each name has 29 characters, 30 with a comma, so 40 of them need about 1200 and cannot fit in
  // one line under 450.
  for (int i = 0; i < 40; ++i)
    SetChannelsFolderEntry(("#channel-with-a-long-name-" + std::to_string(100 + i)).c_str());
  Sent();
  Run([&](HWND dialog) {
    // Index -1 selects every row of a multiple-selection list box.
    SendDlgItemMessage(dialog, IDC_FOLDER_LIST, LB_SETSEL, TRUE, -1);
    Press(dialog, IDC_FOLDER_NAMES);
    Press(dialog, IDCANCEL);
  });
  std::string sent = Sent();
  int lines = 0;
  int channels = 0;
  for (std::size_t at = 0; at < sent.size();) {
    std::size_t end = sent.find('\n', at);
    std::string line = sent.substr(at, end - at);
    EXPECT_LT(line.size(), 450u);
    EXPECT_EQ(line.rfind("NAMES #", 0), 0u) << line;
    // Each name holds exactly one #, so counting that sign counts the channels over all lines and
    // shows that none was lost in the splitting.
    for (char c : line) channels += c == '#';
    ++lines;
    at = end + 1;
  }
  EXPECT_GT(lines, 1);
  EXPECT_EQ(channels, 40);
}

TEST_F(ChannelsFolder, JoinWithNothingBeepsAndStaysOpen) {
  bool open = false;
  int beeps = 0;
  INT_PTR result = Run([&](HWND dialog) {
    beeps = BeepsSoFar();
    Press(dialog, IDOK);
    beeps = BeepsSoFar() - beeps;
    // Checked after the refused OK and before Cancel, since the handle is cleared once the dialog
    // closes.
    open = gChannelsFolderDlg == dialog;
    Press(dialog, IDCANCEL);
  });
  EXPECT_TRUE(open);
  EXPECT_EQ(beeps, 1);
  // Cancel also ends with 1, so the result does not tell whether anything was joined.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(gChannelsFolderDlg, nullptr);
}

TEST_F(ChannelsFolder, DeleteRemovesSelectedAndSelectsTheNextOne) {
  for (const char* entry : {"#a", "#b", "#c", "#d"}) SetChannelsFolderEntry(entry);
  std::vector<std::string> rows;
  int selected = -1;
  Run([&](HWND dialog) {
    SendDlgItemMessage(dialog, IDC_FOLDER_LIST, LB_SETSEL, TRUE, 1);
    SendDlgItemMessage(dialog, IDC_FOLDER_LIST, LB_SETSEL, TRUE, 2);
    Press(dialog, IDC_FOLDER_DELETE);
    rows = FolderRows(dialog);
    int items[4] = {};
    // Accepted only when exactly one row is selected; otherwise selected stays -1 and the check
    // below fails.
    if (SendDlgItemMessage(dialog, IDC_FOLDER_LIST, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(items)) == 1)
      selected = items[0];
    Press(dialog, IDCANCEL);
  });
  EXPECT_THAT(rows, ElementsAre("#a", "#d"));
  // With rows 1 and 2 gone, #d has moved up to index 1 and is the selected one.
  EXPECT_EQ(selected, 1);
  // The entries are renumbered without a gap: #d moves from n3 to n1, and n2 is left empty.
  EXPECT_EQ(Setting("n1"), "#d");
  EXPECT_EQ(Setting("n2"), "");
}

TEST_F(ChannelsFolder, EntryOfTheSameChannelIsReplacedInPlace) {
  SetChannelsFolderEntry("#one first");
  SetChannelsFolderEntry("#two");
  SetChannelsFolderEntry("#ONE second text");
  // The new text and spelling take over n0, so #two keeps its number.
  EXPECT_EQ(Setting("n0"), "#ONE second text");
  EXPECT_EQ(Setting("n1"), "#two");
  EXPECT_EQ(Setting("n2"), "");
}

TEST_F(ChannelsFolder, TheTextOfALongNameStandsTwelvePixelsAfterItAndTheListScrollsToItsEnd) {
  const char* name = "#wyst-users-from-far-away";
  const char* text = "Hello there, a text after a long name";
  SetChannelsFolderEntry((std::string(name) + " " + text).c_str());
  SetChannelsFolderEntry("#a b");
  Run([&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_FOLDER_LIST);
    UpdateWindow(dialog);
    DrainMessages();
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);  // closes it after the checks, whichever fail
    const std::vector<int> starts = ListRowTextStarts(list, 1, 8);  // sorted: #a first
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[1] - starts[0], ListTextWidth(list, name) + 12, 4);
    RECT client{};
    GetClientRect(list, &client);
    SCROLLINFO bar{sizeof bar, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_HORZ, &bar));
    EXPECT_GT(bar.nMax + 1, client.right);
    // The scroll range has to reach the end of the text: where it starts in the row plus its own
    // width.
    EXPECT_GE(bar.nMax + 1, starts[1] + ListTextWidth(list, text));
  });
}

}  // namespace

// Channel central driven as a user would: the mode, key and limit changes and the lines they send, the
// unban groups, the topic, what a non-operator may change, and the ban list's columns.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "core/core.h"
#include "core/linelist.h"
#include "core/window.h"
#include "irc_fixture.h"
#include "list_pixels.h"
#include "platform/controls.h"
#include "platform/testing.h"
#include "platform/window.h"
#include "resources/dialogs.h"
#include "ui/ui.h"

namespace {

// Runs the real channel central dialog and compares the lines it sends with those the pressed
// buttons should give. A test usually joins a channel with Open, then hands Run a callback; the
// dialog is modal, so the observer calls that callback while DialogBoxParam is still waiting, and
// the callback has to end by closing the dialog. Sent() is read afterwards and empties the record
// as it goes. The callback, the ban rows and the channel's handle are globals, so they are set
// before the dialog opens.
std::function<void(HWND)> gInsideCentral;
void OnModalDialog(HWND dialog) {
  // Calling an empty std::function throws, so a dialog that opens with no callback set is left
  // alone.
  if (gInsideCentral) gInsideCentral(dialog);
}

struct ChannelCentral : IrcHandlers {
  WindowInfo* channel = nullptr;
  void SetUp() override {
    IrcHandlers::SetUp();
    SetModalDialogObserver(OnModalDialog);
  }
  void TearDown() override {
    // The observer goes before the callback, whose captured references point to locals of a test
    // body that has already returned.
    SetModalDialogObserver(nullptr);
    gInsideCentral = nullptr;
    IrcHandlers::TearDown();
  }
  // The channel joined with the given members and modes, as /channel leaves it for the dialog.
  void Open(const char* names, const char* modes, const char* key = "", int limit = 0) {
    JoinChannel("#c", names);
    channel = Channel("#c");
    ASSERT_NE(channel, nullptr);
    // Written straight into the window's fields, not fed as a MODE line. The modes string carries
    // its arguments, as in "kl old 10", while key and limit are held apart, so a test gives both
    // forms.
    channel->modes = modes;
    channel->key = key;
    channel->limit = limit;
    gChannelCentralChannel = channel->hwnd;
    // Drops what joining sent, so the next Sent() holds only the dialog's lines.
    Sent();
  }
  INT_PTR Run(std::function<void(HWND)> inside) {
    gInsideCentral = std::move(inside);
    INT_PTR result =
        DialogBoxParam(gInstance, MAKEINTRESOURCE(IDD_CHANNEL_CENTRAL_DIALOG), gMainWnd, ChannelCentralDlgProc, 0);
    RunLoopFor(50);
    return result;
  }
};

// The command goes to the dialog procedure and not through the button, so a box changes only if
// the procedure itself flips it.
void Press(HWND dialog, int id) { SendMessage(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
bool IsChecked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

TEST_F(ChannelCentral, ModeBoxesGivePlusAndMinusLetters) {
  Open("@wyst other", "nt");
  Run([](HWND dialog) {
    EXPECT_TRUE(IsChecked(dialog, IDC_CENTRAL_NOEXTERNAL));
    Press(dialog, IDC_CENTRAL_NOEXTERNAL);
    Press(dialog, IDC_CENTRAL_MODERATED);
    Press(dialog, IDC_CENTRAL_INVITE);
    Press(dialog, IDC_CENTRAL_APPLY);
  });
  // Added letters come first, i before m although m was pressed first; t was left alone and is not
  // sent.
  EXPECT_EQ(Sent(), "MODE #c +im-n\n");
  EXPECT_EQ(gChannelCentralDlg, nullptr);
}

TEST_F(ChannelCentral, NewKeyRemovesTheOldOneFirst) {
  Open("@wyst", "k old", "old");
  Run([](HWND dialog) {
    SetDlgItemText(dialog, IDC_CENTRAL_KEY_TEXT, "new words");
    Press(dialog, IDC_CENTRAL_APPLY);
  });
  // The key ends at the first space, so "new words" sets just new.
  EXPECT_EQ(Sent(), "MODE #c -k old\nMODE #c +k new\n");
}

TEST_F(ChannelCentral, LimitAndKeyGoInOneLineInThatOrder) {
  Open("@wyst", "");
  Run([](HWND dialog) {
    Press(dialog, IDC_CENTRAL_LIMIT);
    SetDlgItemText(dialog, IDC_CENTRAL_LIMIT_TEXT, "25");
    Press(dialog, IDC_CENTRAL_KEY);
    SetDlgItemText(dialog, IDC_CENTRAL_KEY_TEXT, "sesame");
    Press(dialog, IDC_CENTRAL_APPLY);
  });
  EXPECT_EQ(Sent(), "MODE #c +lk 25 sesame\n");
}

TEST_F(ChannelCentral, UncheckedKeyAndLimitAreRemoved) {
  Open("@wyst", "kl old 10", "old", 10);
  Run([](HWND dialog) {
    EXPECT_TRUE(IsChecked(dialog, IDC_CENTRAL_LIMIT));
    Press(dialog, IDC_CENTRAL_LIMIT);
    Press(dialog, IDC_CENTRAL_KEY);
    Press(dialog, IDC_CENTRAL_APPLY);
  });
  // Removing a limit takes no argument, while removing a key names the old one, so "old" belongs
  // to k.
  EXPECT_EQ(Sent(), "MODE #c -lk old\n");
}

TEST_F(ChannelCentral, UnbanSendsMasksInGroupsOfThreeThenApplies) {
  Open("@wyst", "");
  // A row is the mask, then a tab and the setter; only the part before the tab is sent. Four of
  // the five rows get selected, which gives one line of three masks and one of a single mask.
  for (const char* row : {"a!*@*\t(op)", "b!*@*", "c!*@*", "d!*@*", "e!*@*"})
    gBanListRows = ListAdd(gBanListRows, row, LIST_APPEND, 0);
  INT_PTR result = Run([](HWND dialog) {
    for (int i = 0; i < 4; ++i) SendDlgItemMessage(dialog, IDC_CENTRAL_BANS, LB_SETSEL, TRUE, i);
    SetDlgItemText(dialog, IDC_CENTRAL_TOPIC, "fresh topic");
    // Setting the text by program clears the edit's modified flag, so it is raised by hand as
    // typing would.
    SendDlgItemMessage(dialog, IDC_CENTRAL_TOPIC, EM_SETMODIFY, TRUE, 0);
    Press(dialog, IDC_CENTRAL_UNBAN);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(Sent(), "MODE #c -bbb a!*@* b!*@* c!*@*\nMODE #c -b d!*@*\nTOPIC #c :fresh topic\n");
  // Run opens the dialog without ShowChannelCentral, so the rows are still the test's to free.
  ListFree(gBanListRows);
  gBanListRows = nullptr;
}

TEST_F(ChannelCentral, TheSetterStandsTwelvePixelsAfterTheWidestMaskAndTheListScrollsByTheLongestRow) {
  Open("@wyst", "");
  const char* mask = "*!*@a-rather-long-host.example.org";
  const char* setter = "Operator!user@services.example.net 1700000000";
  gBanListRows = ListAdd(gBanListRows, (std::string(mask) + "\t" + setter).c_str(), LIST_APPEND, 0);
  gBanListRows = ListAdd(gBanListRows, "x!*@*\tOther 1700000001", LIST_APPEND, 0);
  Run([&](HWND dialog) {
    HWND list = GetDlgItem(dialog, IDC_CENTRAL_BANS);
    UpdateWindow(dialog);
    DrainMessages();
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);  // closes it after the checks, whichever fail
    const std::vector<int> starts = ListRowTextStarts(list, 0, 8);
    ASSERT_EQ(starts.size(), 2u);
    EXPECT_NEAR(starts[1] - starts[0], ListTextWidth(list, mask) + 12, 4);
    RECT client{};
    GetClientRect(list, &client);
    SCROLLINFO bar{sizeof bar, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(list, SB_HORZ, &bar));
    // The longest row's characters and two more, at the font's average width.
    const int characters = static_cast<int>(std::strlen(mask) + 1 + std::strlen(setter)) + 2;
    // nMax is inclusive, hence the added one. Here the mask has 34 characters, the tab 1 and the
    // setter 45; with two more that is 82 average widths.
    EXPECT_EQ(bar.nMax + 1, characters * ListTextWidth(list, nullptr));
    EXPECT_GT(bar.nMax + 1, client.right);
  });
  ListFree(gBanListRows);
  gBanListRows = nullptr;
}

TEST_F(ChannelCentral, NonOperatorChangesOnlyTheTopicAndNotOnATopicLockedChannel) {
  Open("@other wyst", "n");
  Run([](HWND dialog) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_CENTRAL_UNBAN)));
    Press(dialog, IDC_CENTRAL_NOEXTERNAL);
    EXPECT_TRUE(IsChecked(dialog, IDC_CENTRAL_NOEXTERNAL));
    SetDlgItemText(dialog, IDC_CENTRAL_TOPIC, "mine");
    SendDlgItemMessage(dialog, IDC_CENTRAL_TOPIC, EM_SETMODIFY, TRUE, 0);
    Press(dialog, IDC_CENTRAL_APPLY);
  });
  EXPECT_EQ(Sent(), "TOPIC #c :mine\n");
  channel->modes = "t";
  char status[200] = "";
  Run([&](HWND dialog) {
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(dialog, IDC_CENTRAL_APPLY)));
    // Read while the dialog is open, because its controls are gone once Run returns.
    GetDlgItemText(dialog, IDC_CENTRAL_STATUS, status, sizeof status);
    Press(dialog, IDCANCEL);
  });
  EXPECT_STREQ(status, "You are not a Channel Operator and cannot change these settings");
  EXPECT_EQ(Sent(), "");
}

TEST_F(ChannelCentral, ClosedChannelOpensNoDialogAndFreesTheRows) {
  Open("@wyst", "");
  gBanListRows = ListAdd(gBanListRows, "x!*@*", LIST_APPEND, 0);
  bool opened = false;
  gInsideCentral = [&](HWND) { opened = true; };
  SendMessage(channel->hwnd, WM_CLOSE, 0, 0);
  DrainMessages();
  ShowChannelCentral();
  EXPECT_FALSE(opened);
  EXPECT_EQ(gBanListRows, nullptr);
  EXPECT_EQ(gChannelCentralChannel, nullptr);
}

TEST_F(ChannelCentral, EndOfTheBanListReachesTheDialogThroughTheFrame) {
  Open("@wyst", "m");
  gChannelCentralCountdown = 30;
  // Stored before the replies are fed: the dialog opens while messages are handled, and Cancel has
  // to be pressed for the test to go on.
  gInsideCentral = [](HWND dialog) { Press(dialog, IDCANCEL); };
  Feed(":irc.test 367 wyst #c bad!*@* op 1700000000");
  Feed(":irc.test 368 wyst #c :End of Channel Ban List");
  DrainMessages();
  EXPECT_EQ(gBanListRows, nullptr);  // handed to the dialog and freed
  EXPECT_EQ(gChannelCentralChannel, nullptr);
}

}  // namespace

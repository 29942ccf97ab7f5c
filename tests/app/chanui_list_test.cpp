// The channels list: its filters and their stored form, the LIST request, the list file's reader, the
// refill of the window from the file and its saving, and a picture of a filled window.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/scramble.h"
#include "core/settings.h"
#include "core/window.h"
#include "irc/irc.h"
#include "irc_fixture.h"
#include "platform/controls.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "ui/ui.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

// Feeds the channels list from two sides, a listing file and the server's 321, 322 and 323
// replies, and checks the rows, the title, the file and the stored settings. The filters are
// globals that outlive a test, so they are put back to a wide range with no words before each one.
// Fill writes the file, makes the window if there is none and refills it, so calling it again in a
// test also shows that old rows are replaced. A shown row is a space, the name, a tab, the user
// count and, if there is a topic, another tab and the topic.
struct ChannelsList : IrcHandlers {
  void SetUp() override {
    IrcHandlers::SetUp();
    gListMinUsers = 0;
    gListMaxUsers = 999;
    gListMatchTopics = 0;
    gListHideMatches = 0;
    gListHideNonAlnum = 0;
    gListMatchText.clear();
    gListHideText.clear();
  }
  std::string Title() {
    char title[512] = "";
    GetWindowText(gChannelsListWnd, title, sizeof title);
    return title;
  }
  std::vector<std::string> Fill(const std::string& file) {
    WriteHomeFile("channels.txt", file);
    if (!gChannelsListWnd) CreateWindowOfType("Channels List", WT_CHANNEL_LIST, 0);
    FillChannelsListWindow(0);
    return ListLines(FindWindowByHandle(gChannelsListWnd));
  }
  std::string Setting(const char* section, const char* key) {
    char value[700] = "";
    GetPrivateProfileString(section, key, "", value, sizeof value, gSettingsFile.c_str());
    return value;
  }
};

TEST_F(ChannelsList, RangeIsClamped) {
  struct Case {
    int min, max, wantMin, wantMax;
  } cases[] = {{5, 2, 5, 5}, {3, -1, 3, 999}, {1200, 50, 999, 999}, {-4, 2000, 0, 999}, {3, 999, 3, 999}};
  // A maximum below the minimum is raised to it (5,2 gives 5,5), but a negative one becomes 999.
  // The minimum is capped first: 1200,50 gives a minimum of 999, and the maximum then rises to
  // meet it.
  for (const Case& c : cases) {
    gListMinUsers = c.min;
    gListMaxUsers = c.max;
    ClampChannelsListRange();
    EXPECT_EQ(gListMinUsers, c.wantMin) << c.min << "," << c.max;
    EXPECT_EQ(gListMaxUsers, c.wantMax) << c.min << "," << c.max;
  }
}

TEST_F(ChannelsList, RequestFollowsTheServersFeatures) {
  // Kept and put back at the end, because the features are a global that other tests use too.
  int features = gServerFeatures;
  gServerFeatures = 0;
  RequestChannelsList("");
  EXPECT_EQ(Sent(), "LIST\n");
  EXPECT_EQ(gChannelsListState, 1);
  gServerFeatures = 4;
  RequestChannelsList("");
  EXPECT_EQ(Sent(), "LIST >0,<1000\n");
  gListMinUsers = 5;
  gListMaxUsers = 20;
  RequestChannelsList("");
  // The bounds in the request are exclusive, so 5 to 20 users is asked for as more than 4 and
  // fewer than 21.
  EXPECT_EQ(Sent(), "LIST >4,<21\n");
  gServerFeatures = 8;
  gListMatchTopics = 1;
  gListMatchText = "linux games";
  // The match text is split into words before the request, which carries only the first of the two
  // as its mask.
  SplitChannelsListFilters();
  RequestChannelsList("");
  EXPECT_EQ(Sent(), "LIST >4,<21 *linux*\n");
  gServerFeatures = features;
}

TEST_F(ChannelsList, ListingOfNamedChannelsIsNotSaved) {
  WriteHomeFile("channels.txt", "old listing\n");
  RequestChannelsList("#a,#b");
  EXPECT_EQ(Sent(), "LIST #a,#b\n");
  Feed(":irc.test 321 wyst Channel :Users  Name");
  Feed(":irc.test 322 wyst #a 4 :first");
  Feed(":irc.test 323 wyst :End of LIST");
  // A listing of named channels fills the window but leaves the earlier full listing in the file.
  EXPECT_EQ(ReadHomeFile("channels.txt"), "old listing\n");
  EXPECT_THAT(ListLines(FindWindowByHandle(gChannelsListWnd)), ElementsAre(" #a\t4\tfirst"));
}

TEST_F(ChannelsList, HideWordsKeepChannelsOutOfWindowAndFile) {
  gListHideMatches = 1;
  gListHideText = "warez";
  gListMatchText = "linux";
  RequestChannelsList("");
  Sent();
  Feed(":irc.test 321 wyst Channel :Users  Name");
  Feed(":irc.test 322 wyst #linux 40 :help");
  // This name passes the match word too, so its absence shows that the hide word wins.
  Feed(":irc.test 322 wyst #linuxwarez 40 :bad");
  Feed(":irc.test 322 wyst #games 40 :fun");
  Feed(":irc.test 323 wyst :End of LIST");
  EXPECT_THAT(ListLines(FindWindowByHandle(gChannelsListWnd)), ElementsAre(" #linux\t40\thelp"));
  std::string file = ReadHomeFile("channels.txt");
  EXPECT_THAT(file, HasSubstr("#games 40 fun\n"));  // not matched, but kept for a later refill
  EXPECT_THAT(file, Not(HasSubstr("warez")));
}

TEST_F(ChannelsList, FillReadsOnlyValidRowsThroughTheFilters) {
  // The first line gives the title its server and time. #alone has no count and #word has no
  // number for one, so neither is counted as a channel. #alpha is valid in spite of its spaces and
  // missing topic.
  std::string file =
      "irc.test Sat Dec 19 06:00:00 2026\n"
      "#zeta 12 a topic about linux\n"
      "#alone\n"
      "#word abc topic\n"
      "   #alpha   7   \n"
      "#-dash 9 x\n"
      "#big 2000 crowded\n";
  // #big has more users than the maximum
  EXPECT_THAT(Fill(file), ElementsAre(" #-dash\t9\tx", " #alpha\t7", " #zeta\t12\ta topic about linux"));
  // Four rows are valid, #zeta, #alpha, #-dash and #big; #big is counted but not shown.
  EXPECT_EQ(Title(), "3/4 Channels on irc.test Sat Dec 19 06:00:00 2026");
  gListHideNonAlnum = 1;
  gListMatchText = "linux";
  EXPECT_THAT(Fill(file), ElementsAre());  // the word is only in a topic
  gListMatchTopics = 1;
  EXPECT_THAT(Fill(file), ElementsAre(" #zeta\t12\ta topic about linux"));
  gListMatchText = "";
  gListMatchTopics = 0;
  EXPECT_THAT(Fill(file), ElementsAre(" #alpha\t7", " #zeta\t12\ta topic about linux"));
  // #-dash is now left out for the sign after its #, yet the total still counts it.
  EXPECT_EQ(Title(), "2/4 Channels on irc.test Sat Dec 19 06:00:00 2026");
}

std::vector<std::string> gTitlesSet;
WNDPROC gListWindowProc = nullptr;
// Stands in for the list window's procedure, notes each new title and passes every message on, so
// the window goes on working as before.
LRESULT CALLBACK RecordTitles(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) gTitlesSet.emplace_back(reinterpret_cast<const char*>(lParam));
  return CallWindowProc(gListWindowProc, window, message, wParam, lParam);
}

// The title follows the rows read, also while few of them are shown: one row in four passes here.
TEST_F(ChannelsList, TitleIsRefreshedEveryHundredRowsRead) {
  std::string file = "irc.test\n";
  // Every fourth channel has 9 users and the others 1, so a minimum of 5 lets 25 of each hundred
  // through. The last fifty rows add 13, from i = 200 to 248, which makes 63.
  for (int i = 0; i < 250; ++i) file += "#c" + std::to_string(i) + " " + (i % 4 == 0 ? "9" : "1") + "\n";
  gListMinUsers = 5;
  // Made before Fill, because the window has to exist for its procedure to be replaced before the
  // first title is set.
  CreateWindowOfType("Channels List", WT_CHANNEL_LIST, 0);
  gListWindowProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtr(gChannelsListWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(RecordTitles)));
  gTitlesSet.clear();
  Fill(file);
  SetWindowLongPtr(gChannelsListWnd, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(gListWindowProc));
  EXPECT_THAT(gTitlesSet, ElementsAre("25/100 Channels", "50/200 Channels", "63/250 Channels on irc.test"));
}

TEST_F(ChannelsList, MissingFileBeepsAndLeavesAnEmptyList) {
  CreateWindowOfType("Channels List", WT_CHANNEL_LIST, 0);
  gChannelsListFileName = "nothere.txt";
  FillChannelsListWindow(1);
  EXPECT_EQ(Title(), "0/0 Channels");
  // The file name is a global, so the usual one is put back for later tests.
  gChannelsListFileName = "channels.txt";
}

TEST_F(ChannelsList, SavedWindowReadsBackTheSame) {
  // The rows are already in sorted order and single-spaced, so the saved file can be compared byte
  // for byte.
  std::string file = "irc.test Sat Dec 19 06:00:00 2026\n#one 3 first topic\n#two 5\n";
  Fill(file);
  SaveChannelsList(HomePath("saved.txt").c_str());
  EXPECT_EQ(ReadHomeFile("saved.txt"), file);
}

TEST_F(ChannelsList, HideTextIsScrambledAndLockSealed) {
  gListHideText = "warez";
  gListLockPassword = "s3cret";
  SaveChannelsListHideAndLock();
  std::string hide = Setting("ChannelsList", "hide");
  std::string lock = Setting("ChannelsList", "lock");
  EXPECT_NE(hide, "warez");
  EXPECT_THAT(lock, StartsWith("wyst-sealed1-"));
  EXPECT_THAT(lock, Not(HasSubstr("s3cret")));
  // Both globals are emptied so that the values checked below can only have come from the settings
  // file.
  gListHideText.clear();
  gListLockPassword.clear();
  LoadChannelsListSettings();
  EXPECT_EQ(gListHideText, "warez");
  EXPECT_EQ(gListLockPassword, "s3cret");
}

TEST_F(ChannelsList, OlderScrambledLockStillReads) {
  char old[] = "oldpass";
  // Scrambles the buffer in place, which is why the password is held in a writable array.
  ScrambleText(old);
  WritePrivateProfileString("ChannelsList", "lock", old, gSettingsFile.c_str());
  LoadChannelsListLock();
  EXPECT_EQ(gListLockPassword, "oldpass");
}

// Replies in no order, with names whose case and the signs between the letters' cases decide their
// place, end in the list sorted as each was inserted: after its equals, case folded. Equal names with
// equal counts are told apart by topics past the first twenty bytes of the row. The replies are handled
// as a read brings them, many between two turns of the message loop.
struct SortedListing : ChannelsList {
  std::vector<std::string> rows;
  // A fixed start gives the same names in the same order on each run, so a failure can be
  // repeated.
  unsigned seed = 12345;
  void Handle(const std::string& line) {
    // The line is copied because the handler is given a writable buffer; snprintf cuts it at
    // SERVER_LINE_MAX.
    char buffer[SERVER_LINE_MAX + 1];
    std::snprintf(buffer, sizeof buffer, "%s", line.c_str());
    gInServerLine = 1;
    HandleServerLine(buffer);
    gInServerLine = 0;
    if (++handled % 500 == 0) DrainMessages();
  }
  int handled = 0;
  void Reply(int i) {
    seed = seed * 1103515245u + 12345u;
    const char signs[] = "aBz_[^`Z9";
    std::string name = "#";
    // Picks three to six signs, one for each base-9 digit of the seed's upper bits. Such short
    // names from nine signs repeat often, which gives the equal names the sorting has to deal
    // with.
    for (unsigned left = seed >> 8, k = 0; k < 3 + (seed >> 28) % 4; ++k, left /= 9) name += signs[left % 9];
    std::string users = std::to_string(i % 500);
    Handle(":irc.test 322 wyst " + name + " " + users + " :topic " + std::to_string(i));
    // Kept in order of arrival and in the window's own row format, to be sorted and compared at
    // the end.
    rows.push_back(" " + name + "\t" + users + "\ttopic " + std::to_string(i));
  }
  void ExpectSortedAsInserted() {
    // A stable sort leaves equal rows in order of arrival, the same place that inserting each one
    // after its equals gives.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const std::string& a, const std::string& b) { return CompareNoCase(a.c_str(), b.c_str()) < 0; });
    std::vector<std::string> listed = ListLines(FindWindowByHandle(gChannelsListWnd));
    ASSERT_EQ(listed.size(), rows.size());
    // Stops at the first wrong row; one misplaced row would otherwise report every row after it as
    // well.
    for (std::size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(listed[i], rows[i]) << "row " << i;
  }
};

TEST_F(SortedListing, TwoHundredThousandRepliesKeepEveryChannelInSortedOrder) {
  const int kReplies = 200000;
  Feed(":irc.test 321 wyst Channel :Users  Name");
  for (int i = 0; i < kReplies; ++i) Reply(i);
  Feed(":irc.test 323 wyst :End of LIST");
  ExpectSortedAsInserted();
  EXPECT_THAT(Title(), StartsWith(std::to_string(kReplies) + "/" + std::to_string(kReplies) + " Channels on irc.test"));
}

// Rows taken out of the list or put in by hand during a listing: the later replies still find their places.
TEST_F(SortedListing, RowsChangedDuringAListingDoNotMisplaceLaterReplies) {
  Feed(":irc.test 321 wyst Channel :Users  Name");
  for (int i = 0; i < 3000; ++i) Reply(i);
  HWND box = FindWindowByHandle(gChannelsListWnd)->listWnd;
  char text[700];
  SendMessage(box, LB_GETTEXT, 1500, reinterpret_cast<LPARAM>(text));
  // The topic holds the reply's number, so no two rows are alike and the search finds the very row
  // that is deleted.
  rows.erase(std::find(rows.begin(), rows.end(), std::string(text)));
  SendMessage(box, LB_DELETESTRING, 1500, 0);
  for (int i = 3000; i < 6000; ++i) Reply(i);
  // " #" is the beginning of every other row, so it sorts before them all and index 0 is its right
  // place.
  SendMessage(box, LB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(" #"));
  rows.push_back(" #");
  for (int i = 6000; i < 9000; ++i) Reply(i);
  Feed(":irc.test 323 wyst :End of LIST");
  ExpectSortedAsInserted();
}

TEST_F(ChannelsList, PictureOfAListingFromTheServer) {
  Feed(":irc.test 321 wyst Channel :Users  Name");
  // The literals are split after \x02 and \x03 because a hex escape takes in every hex digit that
  // follows; the b of bold and the 4 would otherwise become part of it.
  const char* topics[] = {"Linux help and chat", "\x02" "bold\x02 news of the day", "Games night", "",
                          "Music \x03" "4red\x03 and more", "Programming in C++"};
  for (int i = 0; i < 24; ++i)
    Feed(":irc.test 322 wyst #chan" + std::to_string(i) + " " + std::to_string(3 + i * 7) + " :" + topics[i % 6]);
  Feed(":irc.test 323 wyst :End of LIST");
  ASSERT_NE(gChannelsListWnd, nullptr);
  EXPECT_THAT(Title(), StartsWith("24/24 Channels on irc.test"));
  // The picture is taken only when the variable names a folder; without it the test ends with the
  // title check.
  if (const char* folder = std::getenv("WYST_SCREENSHOT")) {
    ShowWindow(gChannelsListWnd, SW_MAXIMIZE);
    RunLoopFor(200);
    EXPECT_TRUE(GrabWindowPng(gMainWnd, std::string(folder) + "/channels-list.png"));
  }
}

}  // namespace

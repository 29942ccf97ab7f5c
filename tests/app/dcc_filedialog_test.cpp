// The program's file dialog in each mode, driven through its controls: the starting folder and filter,
// what each mode accepts, the folder chooser and the DCC Send selection with its totals and limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>

#include "core/config.h"
#include "core/core.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/testing.h"
#include "resources/filedialogs.h"
#include "script/script.h"
#include "support/app_fixture.h"
#include "ui/ui.h"

namespace {

// Opens the file dialog in its different modes and works its controls from a callback that runs
// inside the modal loop. Run puts the starting path in gFileBuf, and on OK the dialog leaves the
// folder there and the file name in gFileBuf2. The callbacks copy control contents into locals,
// because the controls are gone once Run returns, and finish by posting IDOK or IDCANCEL. The DCC
// Send layout returns its choice through globals of its own.
std::string Text(HWND dialog, int id) {
  char buffer[300] = {};
  GetDlgItemText(dialog, id, buffer, sizeof buffer);
  return buffer;
}

std::vector<std::string> ListItems(HWND dialog, int id) {
  std::vector<std::string> items;
  int count = static_cast<int>(SendDlgItemMessage(dialog, id, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char buffer[300] = {};
    SendDlgItemMessage(dialog, id, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    items.push_back(buffer);
  }
  return items;
}

class FileDialog : public ModalDialogTest {
 protected:
  void SetUp() override {
    ModalDialogTest::SetUp();
    // The slash belongs to the value, since the dialog reports folders with one at the end.
    folder_ = HomePath("files") + "/";
    MakeDirectories((folder_ + "sub").c_str());
    // Each file is 400 bytes long, which the total in the DCC Send test depends on.
    for (const char* name : {"a.ini", "b.txt", "c.ini"}) WriteHomeFile(std::string("files/") + name, std::string(400, 'x'));
  }
  // The callback must close the dialog itself, otherwise RunFileDialog does not return. The result
  // is 1 for OK and 0 for Cancel.
  int Run(int mode, const std::string& start, std::function<void(HWND)> inside, const char* title = "Pick") {
    std::snprintf(gFileBuf, sizeof gFileBuf, "%s", start.c_str());
    gInsideDialog = std::move(inside);
    return RunFileDialog(gMainWnd, mode, title, 30);
  }
  std::string folder_;
};

TEST_F(FileDialog, AnIniPathStartsInItsFolderWithTheIniFilterAndItsName) {
  std::string label, name, title;
  std::vector<std::string> files, folders;
  LRESULT filter = -1;
  int result = Run(FDM_OPEN, folder_ + "c.ini", [&](HWND dialog) {
    char caption[64] = {};
    GetWindowText(dialog, caption, sizeof caption);
    title = caption;
    label = Text(dialog, IDC_FILE_FOLDER_LABEL);
    name = Text(dialog, IDC_FILE_NAME);
    files = ListItems(dialog, IDC_FILE_LIST);
    folders = ListItems(dialog, IDC_FILE_FOLDERS);
    filter = SendDlgItemMessage(dialog, IDC_FILE_TYPES, CB_GETCURSEL, 0, 0);
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(title, "Pick");
  EXPECT_EQ(label, folder_);
  EXPECT_EQ(name, "c.ini");
  EXPECT_EQ(filter, 1);
  // The ini filter hides b.txt. The folder list is not filtered and begins with "..".
  EXPECT_EQ(files, (std::vector<std::string>{"a.ini", "c.ini"}));
  EXPECT_EQ(folders, (std::vector<std::string>{"..", "sub"}));
  EXPECT_STREQ(gFileBuf, folder_.c_str());
  EXPECT_STREQ(gFileBuf2, "c.ini");
}

TEST_F(FileDialog, OnlySaveAndAnyNameAcceptAFileThatDoesNotExist) {
  struct Case {
    int mode;
    int result;
  } cases[] = {{FDM_SAVE, 1}, {FDM_OPEN | FDM_ANY_NAME, 1}, {FDM_OPEN, 0}, {FDM_LIST, 0}};
  for (const Case& c : cases) {
    bool stayed = false;
    int result = Run(c.mode, folder_, [&](HWND dialog) {
      SetDlgItemText(dialog, IDC_FILE_NAME, "new.log");
      // Sent, not posted, so the dialog has already accepted or refused the name when the next
      // line looks at it.
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
      // A dialog that has been ended can exist until its loop unwinds, so it must also be visible
      // to count as still open.
      stayed = IsWindow(dialog) && IsWindowVisible(dialog);
      // Closes the dialog in the modes that refused the name. Where the name was accepted, the
      // result is already 1 and this does not change it.
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(result, c.result) << c.mode;
    if (c.result == 1) {
      EXPECT_STREQ(gFileBuf2, "new.log");
    }
    if (c.result == 0) {
      EXPECT_TRUE(stayed) << c.mode;
    }
  }
  EXPECT_EQ(gFileDialogOpen, 0);
}

TEST_F(FileDialog, TheFolderChooserReturnsTheFolderAndLeavesTheNameAlone) {
  // A marker that would be overwritten if choosing a folder also returned a name.
  std::snprintf(gFileBuf2, sizeof gFileBuf2, "%s", "kept.txt");
  int result = Run(FDM_DIRECTORY, folder_, [&](HWND dialog) {
    std::vector<std::string> folders = ListItems(dialog, IDC_FILE_FOLDERS);
    SendDlgItemMessage(dialog, IDC_FILE_FOLDERS, LB_SETCURSEL, 1, 0);  // "sub"
    // LB_SETCURSEL sends no notification, so the double click that enters "sub" is sent by hand.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_FILE_FOLDERS, LBN_DBLCLK), 0);
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(std::string(gFileBuf), folder_ + "sub/");
  EXPECT_STREQ(gFileBuf2, "kept.txt");
}

// The combo box twin of ListItems, needed because combo boxes have their own messages for the
// count and the text.
std::vector<std::string> ComboItems(HWND dialog, int id) {
  std::vector<std::string> items;
  int count = static_cast<int>(SendDlgItemMessage(dialog, id, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    char buffer[300] = {};
    SendDlgItemMessage(dialog, id, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(buffer));
    items.push_back(buffer);
  }
  return items;
}

// The drives box lists the root, the home folder and the Wyst folder first (the mounted volumes after
// them), shows the place of the current folder, and choosing one moves there: in every layout that shows
// folders, the DCC Send one too.
TEST_F(FileDialog, TheDrivesBoxOffersThePlacesToStartFromAndChangesTheFolder) {
  const std::string home = NormalizePath("~") + "/";
  for (int mode : {FDM_OPEN, FDM_DIRECTORY, FDM_DCC_SEND}) {
    std::vector<std::string> places;
    std::string shown, label;
    std::vector<std::string> folders;
    gDccSendNick = "bob";
    Run(mode, folder_ + "a.ini", [&](HWND dialog) {
      places = ComboItems(dialog, IDC_FILE_DRIVES);
      // The answer is negative when nothing is selected. In that case shown stays empty and the
      // comparison below fails, instead of the vector being read out of range.
      const LRESULT at = SendDlgItemMessage(dialog, IDC_FILE_DRIVES, CB_GETCURSEL, 0, 0);
      if (at >= 0) shown = places[static_cast<size_t>(at)];
      // Entry 0 is the root. Setting the selection from code does not notify the dialog, so
      // CBN_SELCHANGE follows.
      SendDlgItemMessage(dialog, IDC_FILE_DRIVES, CB_SETCURSEL, 0, 0);
      SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_FILE_DRIVES, CBN_SELCHANGE), 0);
      label = Text(dialog, IDC_FILE_FOLDER_LABEL);
      folders = ListItems(dialog, IDC_FILE_FOLDERS);
      PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    ASSERT_GE(places.size(), 3u) << mode;
    EXPECT_EQ(places[0], "/");
    EXPECT_EQ(places[1], home);
    EXPECT_EQ(places[2], gProgramDir);
    EXPECT_EQ(shown, gProgramDir) << mode;  // the test's files lie in the Wyst folder
    EXPECT_EQ(label, "/") << mode;
    // Finding "tmp" shows that the folder list was filled again from the root, not just the label
    // changed.
    EXPECT_NE(std::find(folders.begin(), folders.end(), "tmp"), folders.end()) << mode;
    // /proc is mounted too but holds no ordinary files, and the box is expected to leave it out.
    EXPECT_EQ(std::find(places.begin(), places.end(), "/proc/"), places.end());
  }
}

TEST_F(FileDialog, DccSendCountsTheSelectionAndBoundsThePacketSize) {
  gDccSendNick = "bob";
  gDccPacketSize = 2048;
  std::string count, total, packet;
  bool stayed = false;
  int beeps = 0;
  int result = Run(FDM_DCC_SEND, folder_ + "*.*", [&](HWND dialog) {
    EXPECT_EQ(Text(dialog, IDC_SEND_NICK), "bob");
    EXPECT_EQ(Text(dialog, IDC_SEND_COUNT), "0 files");
    for (int i = 0; i < 3; ++i) SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_SETSEL, TRUE, i);
    // LB_SETSEL does not notify either, and the count and total are checked only after this
    // message.
    SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_FILE_LIST, LBN_SELCHANGE), 0);
    count = Text(dialog, IDC_SEND_COUNT);
    // Three files of 400 bytes make 1200 bytes, shown as 1k.
    total = Text(dialog, IDC_SEND_TOTAL);
    SetDlgItemText(dialog, IDC_SEND_PACKET, "100");
    int before = BeepsSoFar();
    // The first OK finds 100 below the minimum: it beeps once, puts 512 in the field and keeps the
    // dialog open. The second OK, posted at the end, accepts the corrected size.
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    beeps = BeepsSoFar() - before;
    stayed = IsWindow(dialog) != 0;
    packet = Text(dialog, IDC_SEND_PACKET);
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(count, "3 files");
  EXPECT_EQ(total, "1k");
  EXPECT_EQ(beeps, 1);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(packet, "512");
  EXPECT_EQ(gDccPacketSize, 512);
  // Every name is followed by a tab, the last one included, and the folder is kept apart in
  // gSendDir.
  EXPECT_EQ(gDccSendFiles, "a.ini\tb.txt\tc.ini\t");
  EXPECT_EQ(gSendDir, folder_);
  ASSERT_NE(gDccNicks, nullptr);
  EXPECT_STREQ(gDccNicks->text, "bob");
  // Leaves no nick behind for later tests.
  gDccSendNick.clear();
}

TEST_F(FileDialog, ADccSendWithoutANickBeepsAndStaysOpen) {
  gDccSendNick.clear();
  bool stayed = false;
  int result = Run(FDM_DCC_SEND, folder_, [&](HWND dialog) {
    // Spaces alone count as no nick. A file is selected as well, so that the nick is the only
    // thing missing.
    SetDlgItemText(dialog, IDC_SEND_NICK, "   ");
    SendDlgItemMessage(dialog, IDC_FILE_LIST, LB_SETSEL, TRUE, 0);
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    stayed = IsWindow(dialog) != 0;
    PostMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(result, 0);
  EXPECT_TRUE(stayed);
}

TEST_F(FileDialog, TheFileIdentifierOpensTheDialogWithItsTitleOutsideEvents) {
  std::string title;
  // Set directly instead of through Run, because here evaluating the text opens the dialog.
  gInsideDialog = [&](HWND dialog) {
    char caption[64] = {};
    GetWindowText(dialog, caption, sizeof caption);
    title = caption;
    SetDlgItemText(dialog, IDC_FILE_NAME, (folder_ + "b.txt").c_str());
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
  };
  // The result is written over the input, so the array has the full evaluation size. The quotes
  // hold the two words of the title together, and the chosen path replaces the whole text, the x
  // included.
  char text[kEvaluateBufferSize] = "$file=\"Two words\" x";
  ASSERT_EQ(EvaluateText(nullptr, text, 0), 1);
  EXPECT_EQ(title, "Two words");
  EXPECT_EQ(std::string(text), folder_ + "b.txt");
}

}  // namespace

// Popups in the running program: popup files and their [pfiles] names, menus built from popup files and
// the scripts' menu sections, the item chosen through the menu chooser and what it runs, function keys,
// and the Window and Help menus.
#include "support/app_fixture.h"

#include "commands/commands.h"
#include "commands/popups.h"
#include "commands/remote.h"
#include "core/config.h"
#include "core/core.h"
#include "core/input.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "irc/irc.h"
#include "script/script.h"
#include "core/settings.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/profile.h"
#include "platform/testing.h"
#include "support/menu_chooser.h"
#include "resources/filedialogs.h"

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs popups end to end: files on disk become popup definitions, those become menus, and a chosen
// item runs script commands whose output is read back from a window. SetUp puts in a menu chooser
// that records the entries in gMenuShown and picks the one named by gMenuChoice. Choose sets that
// name, opens the popup and runs the loop so the command can finish, so gMenuShown and the window
// text are read after it. Tests that go straight to a command handler set gPopupKind or
// gActiveChild by hand first.
class Popups : public WystAppTest {
 protected:
  void Prepare() override {
    // The sections carry the awkward cases on purpose: a leading and a doubled separator, a title
    // that is an unset variable, dotted submenu items, a command block spread over n4 to n7, and
    // two lines (n9 and n10) that make no item.
    WriteHomeFile("popups.ini",
                  "[mpopup]\nn0=-\nn1=%nothere:/echo dropped\nn2=Status item:/echo status item\nn3=-\nn4=-\nn5=Tail:/echo tail\n"
                  "[cpopup]\nn0=Say hello:/echo said hello in $chan\nn1=-\nn2=Modes\nn3=.Op:/echo op\nn4=.Voice {\n"
                  "n5=/echo voice one\nn6=/echo voice two\nn7=}\nn8=Last:/echo last\nn9=:no item\nn10=Empty title: \n"
                  "[lpopup]\nn0=Whois:/echo whois $1-\n[qpopup]\nn0=Ask:/echo ask $1\n"
                  "[bpopup]\nn0=Tools\nn1=Time:/echo menubar $1\n");
    std::string servers = "[servers]\n";
    // Seventeen servers are two more than the server popup shows, so its limit can be seen.
    for (int n = 0; n < 17; ++n) servers += "n" + std::to_string(n) + "=Net " + std::to_string(n) + "SERVER:127.0.0.1:1\n";
    WriteHomeFile("servers.ini", servers);
  }
  // The chooser goes in last, once the base fixture is up and the status window exists; several
  // tests print to that window or open its popup.
  void SetUp() override {
    WystAppTest::SetUp();
    ASSERT_TRUE(RunLoopUntil([] { return gStatusWnd != nullptr; }, 5000, "the status window"));
    SetMenuChooser(RecordMenuAndChoose);
  }
  // Undoes SetUp in reverse, with the base fixture last. Scripts are unloaded from the head of the
  // list until it is empty, so the loop ends only because each unload moves gRemoteFiles on.
  void TearDown() override {
    SetMenuChooser(nullptr);
    gMenuChoice.clear();
    while (gRemoteFiles != nullptr) UnloadRemoteFile(gRemoteFiles);
    WystAppTest::TearDown();
  }
  // Right-clicks the window (its list when onList) and picks the item; the chosen command runs.
  bool Choose(HWND window, const std::string& item, bool onList = false) {
    // Set before the popup opens, because the chooser reads it while the popup call is still
    // running. An empty name picks nothing.
    gMenuChoice = item;
    WindowInfo* record = FindWindowByHandle(window);
    // For the list the point stays 0; otherwise it is 10,10 in the window.
    LPARAM point = 0;
    if (!onList) {
      RECT text = record->textArea;
      point = MAKELPARAM(10, 10);
      (void)text;
    }
    // The result says only whether a popup was shown, not whether the item was found. The 50 ms of
    // loop let a chosen command run and tear the popup down; with nothing chosen the popup is
    // still up afterwards.
    int shown = ShowWindowPopup(window, point);
    RunLoopFor(50);
    return shown != 0;
  }
  // Writes the text to a file in the home folder and loads it from there as a script. TearDown
  // unloads it, so tests need not.
  ScriptFile* LoadScript(const std::string& name, const std::string& text) {
    WriteHomeFile(name, text);
    return LoadRemoteFile(HomePath(name).c_str(), RFT_SCRIPT);
  }
  // Matches anywhere in the window's text, so a line passes as part of a longer one too.
  bool Shows(HWND window, const std::string& line) { return WindowText(window).find(line) != std::string::npos; }
};

TEST_F(Popups, EveryTypeLoadsItsSectionOfPopupsIniAndTheNamesGoBack) {
  // The types are consecutive numbers, and each has a record of its own even though all of them
  // name the same file.
  for (int type = PT_STATUS; type <= PT_MENUBAR; ++type) {
    ScriptFile* file = FindPopupFile(type);
    ASSERT_NE(file, nullptr) << type;
    EXPECT_EQ(file->path, HomePath("popups.ini"));
  }
  // No custom popup file is loaded at the start, so this type has no lines.
  EXPECT_EQ(GetPopupLines(PT_CUSTOM), nullptr);
  ASSERT_NE(GetPopupLines(PT_QUERY), nullptr);
  // The n0= key is gone: only the definition after it is kept.
  EXPECT_STREQ(GetPopupLines(PT_QUERY)->text, "Ask:/echo ask $1");
  WriteHomeFile("Other.TXT", "[cpopup]\nWhole:/echo whole\n");
  std::string path = HomePath("Other.TXT");
  ASSERT_NE(LoadPopupFile(path.c_str(), PT_CHANNEL), nullptr);
  ScriptFile* channel = FindPopupFile(PT_CHANNEL);
  EXPECT_EQ(channel->path, HomePath("Other.TXT"));  // kept in its case, so the file is found
  ASSERT_NE(channel->lines, nullptr);
  EXPECT_STREQ(channel->lines->text, "[cpopup]");  // not an ini file: read whole
  // Loading a file for a type that already has one replaces the record; a second PT_CHANNEL entry
  // in the list would make this count 2.
  int channels = 0;
  for (ScriptFile* file = gPopupFiles; file != nullptr; file = file->next) channels += file->type == PT_CHANNEL;
  EXPECT_EQ(channels, 1);
  // A custom popup file belongs to a window, not to the settings. Its key n5 is not written, so
  // the read below returns the default, "none".
  std::string custom = HomePath("custom.txt");
  LoadPopupFile(custom.c_str(), PT_CUSTOM);
  SavePopupFileList(0);
  char value[700] = "";
  GetPrivateProfileString("pfiles", "n1", "", value, sizeof value, gSettingsFile.c_str());
  EXPECT_STREQ(value, "Other.TXT");
  GetPrivateProfileString("pfiles", "n5", "none", value, sizeof value, gSettingsFile.c_str());
  EXPECT_STREQ(value, "none");
  // An empty name loads nothing and leaves the type's present file in place.
  EXPECT_EQ(LoadPopupFile("", PT_CHANNEL), nullptr);
  EXPECT_NE(FindPopupFile(PT_CHANNEL), nullptr);
}

TEST_F(Popups, AnOldSinglePopupFileNameIsCopiedToEveryType) {
  WriteHomeFile("x.ini", "[mpopup]\nn0=X:/echo x\n");
  // The older setting holds one name for all types. LoadPopupFiles copies it to the [pfiles] keys,
  // up to n4 for the last type, and then clears it so that it is not applied again.
  WritePrivateProfileString("files", "popups", "x.ini", gSettingsFile.c_str());
  LoadPopupFiles();
  char value[700] = "";
  GetPrivateProfileString("files", "popups", "", value, sizeof value, gSettingsFile.c_str());
  // The default is empty as well, so this holds whether the key was removed or merely blanked.
  EXPECT_STREQ(value, "");
  GetPrivateProfileString("pfiles", "n4", "", value, sizeof value, gSettingsFile.c_str());
  EXPECT_STREQ(value, "x.ini");
  ASSERT_NE(GetPopupLines(PT_STATUS), nullptr);
  EXPECT_STREQ(GetPopupLines(PT_STATUS)->text, "X:/echo x");
}

TEST_F(Popups, TheChannelPopupHasItsItemsSubmenusAndBlocks) {
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  ASSERT_TRUE(Choose(channel, "Say hello"));
  // Entries inside a submenu are recorded with two leading blanks, so Op and Voice sit under
  // Modes. The lines ":no item" and "Empty title: " leave no trace.
  EXPECT_EQ(gMenuShown, (std::vector<std::string>{"Say hello", "-", "Modes", "  Op", "  Voice", "Last"}));
  EXPECT_TRUE(Shows(channel, "said hello in #wyst")) << WindowText(channel);
  // Voice's command is a block opened by a brace at the end of its line; both lines inside it run,
  // not just the first.
  ASSERT_TRUE(Choose(channel, "Voice"));
  EXPECT_TRUE(Shows(channel, "voice one"));
  EXPECT_TRUE(Shows(channel, "voice two"));
  ASSERT_TRUE(Choose(channel, "Last"));
  EXPECT_TRUE(Shows(channel, "last"));
  EXPECT_EQ(gPopupKind, PK_NONE);  // torn down after the command
}

TEST_F(Popups, AnIdAfterTheTeardownIsNoPopupCommand) {
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  // Nothing is picked, yet the popup was shown, so Choose returns true. With no command to end it,
  // the popup stays current until the deferred clean-up.
  ASSERT_TRUE(Choose(channel, ""));
  EXPECT_EQ(gPopupKind, PK_CHANNEL);
  EXPECT_TRUE(RunLoopUntil([] { return gPopupKind == PK_NONE; }, 5000, "the deferred clean-up of the popup"));
  // The first item id was valid while the popup was up; after the clean-up it maps to no item, and
  // the handler reports it as not its own.
  EXPECT_EQ(HandlePopupCommand(channel, kFirstPopupItemId), 0);
}

TEST_F(Popups, ANickListItemGetsTheSelectedNicksWithoutTheirMarks) {
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  HWND list = FindWindowByHandle(channel)->listWnd;
  ASSERT_NE(list, nullptr);
  for (const char* nick : {"@a", "+b", "c", "d"}) SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(nick));
  // Rows 0 to 2 are selected and the last is not. The @ and + marks are stripped before the nicks
  // are joined with blanks into $1-.
  for (int row = 0; row < 3; ++row) SendMessage(list, LB_SETSEL, TRUE, row);
  ASSERT_TRUE(Choose(channel, "Whois", true));
  EXPECT_TRUE(Shows(channel, "whois a b c")) << WindowText(channel);
}

TEST_F(Popups, ScriptMenuSectionsJoinThePopupsTheyName) {
  // The first section names two popups and the second, with *, joins all of them. The third has
  // text after its opening brace, which makes the section not count, so Ignored must not appear in
  // the query popup.
  LoadScript("menus.wys",
             "menu status,channel {\nFrom script:/echo from script\n}\nmenu * {\nEverywhere:/echo everywhere\n}\n"
             "menu query { extra\nIgnored:/echo ignored\n}\n");
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  ASSERT_TRUE(Choose(channel, "From script"));
  // Script items follow the popup file's own, after one separator, and sections keep the order
  // they have in the script.
  EXPECT_EQ(gMenuShown, (std::vector<std::string>{"Say hello", "-", "Modes", "  Op", "  Voice", "Last", "-", "From script",
                                              "Everywhere"}));
  EXPECT_TRUE(Shows(channel, "from script"));
  HWND query = CreateWindowOfType("bob", WT_QUERY, 0);
  ASSERT_TRUE(Choose(query, "Everywhere"));
  EXPECT_EQ(gMenuShown, (std::vector<std::string>{"Ask", "-", "Everywhere"}));
  ASSERT_TRUE(Choose(query, "Ask"));
  EXPECT_TRUE(Shows(query, "ask bob")) << WindowText(query);
  ASSERT_TRUE(Choose(gStatusWnd, "From script"));  // a leading or repeated separator and an empty title add nothing
  // Of the six lines in [mpopup], n0 drops out as a leading separator, n1 because its title
  // evaluates to nothing, and n4 because it repeats n3. Status item, one separator and Tail
  // remain.
  EXPECT_EQ(gMenuShown, (std::vector<std::string>{"Status item", "-", "Tail", "-", "From script", "Everywhere"}));
}

TEST_F(Popups, MouseEventsOfACustomWindowAreCollectedAndSkippedByItsPopup) {
  LoadScript("custom.wys", "menu @w {\nsclick:/echo single\ndclick {\n/echo double\n}\nItem:/echo item\n}\n");
  // A bare record, with no window behind it, is enough here: the builder finds the script's
  // section by popupName.
  WindowInfo record;
  record.popupName = "@w";
  BuildCustomWindowPopup(&record);
  ASSERT_NE(gPopupMenu, nullptr);
  // The sclick line and the whole dclick block, its inner line included, are passed over, which
  // leaves one item.
  ASSERT_EQ(GetMenuItemCount(gPopupMenu), 1);
  char text[50] = "";
  GetMenuString(gPopupMenu, 0, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "Item");
  ClosePopupMenus();
  // With no menu to add to, the same walk over the script's sections collects the lines of the
  // wanted mouse event into gCollectedMenuLines instead.
  EXPECT_EQ(AppendScriptMenus(nullptr, "@w", SMK_DCLICK), 1);
  std::vector<std::string> lines;
  for (ListNode* line = gCollectedMenuLines; line != nullptr; line = line->next) lines.push_back(line->text);
  // The event's name is cut off the first line but the braces stay, so the collected lines form a
  // complete block.
  EXPECT_EQ(lines, (std::vector<std::string>{"{", "/echo double", "}"}));
}

TEST_F(Popups, ACustomWindowRunsItsMouseBlocksAndItsPopupFileIsUnloadedAfterItsItem) {
  LoadScript("custom.wys", "menu @w {\ndclick {\n/echo double one\n/echo double two\n}\nItem:/echo item\n}\n");
  HWND window = CreateWindowOfType("@w", WT_CUSTOM, 0);
  ASSERT_NE(window, nullptr);
  WindowInfo* record = FindWindowByHandle(window);
  // Mouse events work although popupName is still empty; the popup further down does need it.
  EXPECT_EQ(FireMenuMouseEvent(record, MME_DCLICK, -1), 1);  // looked up under the window's name
  EXPECT_TRUE(Shows(gStatusWnd, "double one")) << WindowText(gStatusWnd);  // /echo prints there for now
  EXPECT_TRUE(Shows(gStatusWnd, "double two"));
  EXPECT_FALSE(Choose(window, "Item"));  // no popup name: no popup
  record->popupName = "@w";
  ASSERT_TRUE(Choose(window, "Item"));
  EXPECT_TRUE(Shows(gStatusWnd, "item"));
  WriteHomeFile("cw.txt", "sclick:/echo single\nFile item:/echo from the file\n");
  // Here popupName is a file path rather than a section name, so the menu comes from the file
  // alone and the script's Item is absent. The file is loaded for this one popup and dropped again
  // after the item has run.
  record->popupName = HomePath("cw.txt");
  ASSERT_TRUE(Choose(window, "File item"));
  EXPECT_EQ(gMenuShown, (std::vector<std::string>{"File item"}));
  EXPECT_TRUE(Shows(gStatusWnd, "from the file"));
  EXPECT_EQ(FindPopupFile(PT_CUSTOM), nullptr);
}

TEST_F(Popups, SplittingDefinitionLines) {
  // Blanks around the colon are trimmed from both parts, so "Join :  /join #a" gives the same pair
  // as "Join:/join #a". An opening brace starts the command even without a colon, and an empty
  // title or command means no item.
  struct Case {
    const char* line;
    const char* title;
    const char* command;  // null: no item
  } cases[] = {
      {"Join:/join #a", "Join", "/join #a"}, {"Join :  /join #a", "Join", "/join #a"}, {"T:   ", nullptr, nullptr},
      {":x", nullptr, nullptr},           {"T {", "T", "{"},                       {"T: {", "T", "{"},
      {"T{ /echo", "T", "{ /echo"},       {"no item", nullptr, nullptr},
  };
  for (const Case& c : cases) {
    // The split cuts the title off in place, so it needs a writable copy and not the literal.
    char text[100];
    std::snprintf(text, sizeof text, "%s", c.line);
    char* command = SplitPopupItem(text);
    // With no item, only the null result is checked; what is left in the buffer does not matter.
    if (c.command == nullptr) {
      EXPECT_EQ(command, nullptr) << c.line;
      continue;
    }
    ASSERT_NE(command, nullptr) << c.line;
    EXPECT_STREQ(command, c.command) << c.line;
    EXPECT_STREQ(text, c.title) << c.line;
  }
}

TEST_F(Popups, TheMenubarMenuTakesItsTitleAndRunsInTheActiveWindow) {
  ASSERT_NE(gMenubarPopup, nullptr);
  // The menu is normally filled when it is opened; this fills it directly so that its contents can
  // be read.
  RebuildMenubarPopup(1, 0);
  ASSERT_NE(gMenubarPopup, nullptr);
  char title[50] = "";
  GetMenuString(gMainMenu, 3, title, sizeof title, MF_BYPOSITION);
  EXPECT_STREQ(title, "Tools");
  ASSERT_EQ(GetMenuItemCount(gMenubarPopup), 1);  // the title line makes no item
  HWND query = CreateWindowOfType("carol", WT_QUERY, 0);
  // No click opens the menu here, so the active window and the popup kind are set by hand. The
  // kind tells the handler which menu the id belongs to, and $1 becomes the active query's nick.
  gActiveChild = query;
  gPopupKind = PK_MENUBAR;
  UINT id = GetMenuItemID(gMenubarPopup, 0);
  EXPECT_EQ(HandlePopupCommand(query, static_cast<int>(id)), 1);
  EXPECT_TRUE(Shows(query, "menubar carol")) << WindowText(query);
  EXPECT_EQ(GetMenuItemCount(gMenubarPopup), 0);  // emptied again after its command
}

TEST_F(Popups, FunctionKeysRunTheirAliasesWithTheWindowsNick) {
  // F5 shows the nick passed as $1. F2 calls an alias marked -l, which can be found only while its
  // own script is the current one.
  LoadScript("keys.wys", "alias F5 /echo key $1\nalias F2 /helper\nalias -l helper /echo local helper\n");
  HWND query = CreateWindowOfType("dave", WT_QUERY, 0);
  gActiveChild = query;
  // Key names are passed with a trailing blank.
  EXPECT_EQ(RunFunctionKey("F5 "), 1);
  EXPECT_TRUE(Shows(query, "key dave")) << WindowText(query);
  // The name with the leading s is a different key with no alias, so the call reports it as not
  // handled.
  EXPECT_EQ(RunFunctionKey("sF5 "), 0);
  EXPECT_EQ(RunFunctionKey("F2 "), 1);  // runs as its script, which sees its local aliases
  EXPECT_TRUE(Shows(query, "local helper")) << WindowText(query);
  // The current script was set only for the run of F2 and must be cleared afterwards.
  EXPECT_EQ(gCurrentScript, nullptr);
  // An alias with no command still claims its key: the result is 1, and a beep is all that
  // happens.
  LoadScript("empty.wys", "alias F7\n");
  int beeps = BeepsSoFar();
  EXPECT_EQ(RunFunctionKey("F7 "), 1);
  EXPECT_EQ(BeepsSoFar(), beeps + 1);
}

TEST_F(Popups, AFunctionKeyInAFocusedNickListTakesTheSelectedNicks) {
  // The word after $1- closes the nick list, so an unselected nick would show up as "a b c end"
  // and fail the match.
  LoadScript("keys.wys", "alias F6 /echo nicks $1- end\n");
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  WindowInfo* record = FindWindowByHandle(channel);
  for (const char* nick : {"@a", "+b", "c"}) SendMessage(record->listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(nick));
  SendMessage(record->listWnd, LB_SETSEL, TRUE, 0);
  SendMessage(record->listWnd, LB_SETSEL, TRUE, 1);
  gActiveChild = channel;
  // The selection is used because the list has the focus.
  SetFocus(record->listWnd);
  ASSERT_EQ(GetFocus(), record->listWnd);
  EXPECT_EQ(RunFunctionKey("F6 "), 1);
  EXPECT_TRUE(Shows(channel, "nicks a b end")) << WindowText(channel);
  // Running the key also moves the focus from the list back to the channel's input line.
  EXPECT_EQ(GetFocus(), record->inputWnd);
}

TEST_F(Popups, TheWindowMenuListsTheWindowsAndActivatesOne) {
  HWND channel = CreateWindowOfType("#wyst", WT_CHANNEL, 0);
  ActivateWindow(channel);
  gActiveChild = channel;
  UpdateWindowMenu();
  HMENU menu = gMainSubMenus[3];
  int count = GetMenuItemCount(menu);
  // The window list ends the menu: one separator and then an entry for each of the two windows,
  // status and channel. Hence the separator stands at count - 3.
  ASSERT_GE(count, 3);
  EXPECT_NE(GetMenuState(menu, static_cast<UINT>(count - 3), MF_BYPOSITION) & MF_SEPARATOR, 0u);
  char text[100] = "";
  // Window entries have ids from 500 up and a numbered prefix. The channel, being active, is the
  // checked one at 501.
  GetMenuString(menu, 500, text, sizeof text, MF_BYCOMMAND);
  EXPECT_EQ(std::string(text).rfind("&1 ", 0), 0u) << text;
  GetMenuString(menu, 501, text, sizeof text, MF_BYCOMMAND);
  EXPECT_EQ(std::string(text).rfind("&2 ", 0), 0u) << text;
  EXPECT_NE(GetMenuState(menu, 501, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(ActivateWindowMenuItem(500), 1);
  // Ids just past the two entries and just before the first are both refused.
  EXPECT_EQ(ActivateWindowMenuItem(502), 0);
  EXPECT_EQ(ActivateWindowMenuItem(499), 0);
  // Opened again, through the frame as a click opens it: the Auto items stay, checked as set, right
  // before the separator and the list, which is built once.
  SendMessage(gMainWnd, WM_COMMAND, IDM_AUTO_ARRANGE, 0);
  SendMessage(gMainWnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 3);
  ASSERT_EQ(GetMenuItemCount(menu), count);
  // Counting from the end, two windows and the separator take the last three places, so the Auto
  // items stand at count - 6, count - 5 and count - 4, in this order.
  const UINT autoIds[] = {IDM_AUTO_TILE, IDM_AUTO_ARRANGE, IDM_AUTO_CASCADE};
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(GetMenuItemID(menu, count - 6 + i), autoIds[i]) << i;
  // The command toggles a setting whose earlier value is not assumed here; the check mark only has
  // to agree with it.
  EXPECT_EQ(GetMenuState(menu, IDM_AUTO_ARRANGE, MF_BYCOMMAND) & MF_CHECKED, gAutoArrange ? MF_CHECKED : 0u);
  EXPECT_EQ(GetMenuItemID(menu, count - 2), 500u);
  EXPECT_EQ(GetMenuItemID(menu, count - 1), 501u);
}

TEST_F(Popups, TheHelpMenuListsHelpAndTextFilesAndOpensThemAsNamed) {
  HMENU menu = gMainSubMenus[4];
  WriteHomeFile("GUIDE.HLP", "help");
  WriteHomeFile("notes.Txt", "text");
  WriteHomeFile("README.TXT", "read me");
  UpdateHelpMenu();
  int count = GetMenuItemCount(menu);
  // The second call must rebuild the file entries rather than append them, since the menu is
  // refreshed more than once in a run.
  UpdateHelpMenu();
  EXPECT_EQ(GetMenuItemCount(menu), count);  // rebuilt, not added twice
  char text[50] = "";
  GetMenuString(menu, 1, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Search...");
  EXPECT_NE(GetMenuState(menu, 2, MF_BYPOSITION) & MF_SEPARATOR, 0u);
  GetMenuString(menu, 3, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Help files");
  GetMenuString(menu, 4, text, sizeof text, MF_BYPOSITION);
  EXPECT_STREQ(text, "&Text files");
  EXPECT_NE(GetMenuState(menu, 5, MF_BYPOSITION) & MF_SEPARATOR, 0u);
  // File entries have ids from 180 up, help files before text files. Names are shown with a
  // capital first letter and the rest in lower case, so GUIDE.HLP appears as Guide.hlp.
  GetMenuString(menu, 180, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Guide.hlp");
  GetMenuString(menu, 181, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Notes.txt");
  GetMenuString(menu, 182, text, sizeof text, MF_BYCOMMAND);
  EXPECT_STREQ(text, "Readme.txt");
  // An id far beyond the three listed files opens nothing.
  EXPECT_EQ(OpenHelpMenuItem(381), 0);

  // A stand-in opener records what it is asked to open: the files as they are named on disk.
  ASSERT_EQ(mkdir(HomePath("bin").c_str(), 0700), 0);
  WriteHomeFile("bin/xdg-open", "#!/bin/sh\necho \"$1\" >> \"" + HomePath("opened") + "\"\n");
  chmod(HomePath("bin/xdg-open").c_str(), 0700);
  // Copied into a string at once, because setenv may invalidate the pointer that getenv returned.
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  // The home folder's bin goes first, so its xdg-open is found ahead of a system one.
  setenv("PATH", (HomePath("bin") + ":" + path).c_str(), 1);
  EXPECT_EQ(OpenHelpMenuItem(182), 1);
  EXPECT_EQ(OpenHelpMenuItem(180), 1);
  // The two openers run side by side: either may write first.
  auto opened = [&](const char* name) { return ReadHomeFile("opened").find(HomePath(name) + "\n") != std::string::npos; };
  EXPECT_TRUE(RunLoopUntil([&] { return opened("README.TXT") && opened("GUIDE.HLP"); }, 10000, "the openers"))
      << ReadHomeFile("opened");
  // PATH belongs to the whole process, so it is put back for the tests that follow.
  setenv("PATH", path.c_str(), 1);
}

TEST_F(Popups, TheServerPopupOffersFifteenServersAndMovesTheChosenOneUp) {
  // With this set, a chosen server moves to the top of the list and the file is written in the new
  // order.
  gMoveServerTop = 1;
  gMenuChoice = "Net 3";
  ShowServerPopup();
  RunLoopFor(50);
  EXPECT_EQ(gMenuShown.size(), 15u);
  ASSERT_NE(gServerGroup, nullptr);
  // Finding the text at position 0 is a prefix test: the group's entry starts with the chosen
  // server, and more may follow. The group holds that one server.
  EXPECT_EQ(std::string(gServerGroup->text).rfind("Net 3SERVER:127.0.0.1:1", 0), 0u) << gServerGroup->text;
  EXPECT_EQ(gServerGroup->next, nullptr);
  // The first n0= in the file has to be the one that now holds Net 3.
  EXPECT_EQ(ReadHomeFile("servers.ini").find("n0=Net 3SERVER:127.0.0.1:1"), ReadHomeFile("servers.ini").find("n0="));
  // Ends the connection that choosing the server set going, so it does not run on into the
  // teardown.
  RunCommandLine(gStatusWnd, "/disconnect", nullptr, LK_TYPED);
}

TEST_F(Popups, TheNotifyPopupIsTheQueryPopupAndItsOwnItems) {
  BuildNotifyPopup();
  // The popup is only built, not shown, so the chooser is called by hand to record its entries.
  RecordMenuAndChoose(gPopupMenu, nullptr);
  EXPECT_EQ(gMenuShown, (std::vector<std::string>{"Ask", "-", "&Remove", "-", "&Update", "&Options"}));
  // Without a shown popup the kind is set by hand. The handler accepts the id and resets the kind
  // even though there is no row to act on.
  gPopupKind = PK_NOTIFY;
  EXPECT_EQ(HandlePopupCommand(gStatusWnd, 1221), 1);  // no row: nothing, silently
  EXPECT_EQ(gPopupKind, PK_NONE);
}

TEST_F(Popups, TheChannelsListPopupWaitsForTheListing) {
  HWND window = CreateWindowOfType("Channels List", WT_CHANNEL_LIST, 0);
  ASSERT_NE(window, nullptr);
  ASSERT_EQ(gChannelsListWnd, window);
  HWND list = FindWindowByHandle(window)->listWnd;
  ASSERT_NE(list, nullptr);
  // A row holds the channel after a leading blank, then a count and the topic, separated by tabs.
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(" #wyst\t5\ta topic"));
  SendMessage(list, LB_SETCURSEL, 0, 0);
  ASSERT_TRUE(Choose(window, "", true));
  EXPECT_EQ(gMenuShown, (std::vector<std::string>{"&Join channel", "&List users", "-", "&URL Address", "  &View", "  &Extract", "-",
                                              "&Add to folder", "Save to &file", "-", "&Options..."}));
  // While a listing is under way the whole popup shrinks to one notice, and choosing that only
  // beeps.
  gChannelsListState = 1;
  int beeps = BeepsSoFar();
  ASSERT_TRUE(Choose(window, "Retrieving channels from IRC Server...", true));
  EXPECT_EQ(gMenuShown, (std::vector<std::string>{"Retrieving channels from IRC Server..."}));
  EXPECT_EQ(BeepsSoFar(), beeps + 1);
  // Global state, so it is put back before the next test.
  gChannelsListState = 0;
}

TEST_F(Popups, TheChannelsListViewsTheFirstAddressOfTheRowsTopic) {
  HWND window = CreateWindowOfType("Channels List", WT_CHANNEL_LIST, 0);
  ASSERT_NE(window, nullptr);
  HWND list = FindWindowByHandle(window)->listWnd;
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(" #web\t3\tsee http://www.example.org/a and ftp://b.org"));
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(" #plain\t1\tno address"));
  const std::string saved = gBrowser;
  gBrowser = HomePath("browser");
  // The script writes to a temporary name and renames it when done, so the wait below cannot see a
  // half-written address.
  WriteHomeFile("browser", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + HomePath("args.tmp") + "\"\nmv \"" +
                               HomePath("args.tmp") + "\" \"" + HomePath("args") + "\"\n");
  chmod(HomePath("browser").c_str(), 0700);
  SendMessage(list, LB_SETCURSEL, 1, 0);  // sorted: #web
  ASSERT_TRUE(Choose(window, "&View", true));
  EXPECT_TRUE(RunLoopUntil([this] { return !ReadHomeFile("args").empty(); }, 5000, "the browser's address"));
  EXPECT_EQ(ReadHomeFile("args"), "http://www.example.org/a");  // the first address only
  const int beeps = BeepsSoFar();
  // Row 0 is #plain, whose topic has no address to open.
  SendMessage(list, LB_SETCURSEL, 0, 0);
  ASSERT_TRUE(Choose(window, "&View", true));
  EXPECT_EQ(BeepsSoFar(), beeps + 1);  // no address in the row
  gBrowser = saved;
}

// Runs as the observer when the file dialog appears. OK is posted, not sent, so the dialog handles
// it from its own loop after this has returned.
void SaveAsSavedList(HWND dialog) {
  SetDlgItemText(dialog, IDC_FILE_NAME, "Saved.TXT");
  PostMessage(dialog, WM_COMMAND, IDOK, 0);
}

TEST_F(Popups, TheChannelsListRowGoesToTheFolderAndTheListToAFile) {
  HWND window = CreateWindowOfType("Channels List", WT_CHANNEL_LIST, 0);
  ASSERT_NE(window, nullptr);
  HWND list = FindWindowByHandle(window)->listWnd;
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(" #wyst\t5\ta topic"));
  SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(" #bare\t2\t"));
  for (int row : {0, 1}) {
    SendMessage(list, LB_SETCURSEL, row, 0);
    ASSERT_TRUE(Choose(window, "&Add to folder", true));
  }
  std::string settings = ReadHomeFile("wyst.ini");
  // The match runs from the equals sign to the line end, so it checks the whole value, whatever
  // key it was stored under.
  EXPECT_NE(settings.find("=#wyst a topic\n"), std::string::npos) << settings;
  EXPECT_NE(settings.find("=#bare\n"), std::string::npos) << settings;  // no topic: the channel alone

  // Must be set before the choice, because the dialog runs inside that call and would otherwise
  // wait for a user. It is cleared afterwards so later dialogs are left alone.
  SetModalDialogObserver(SaveAsSavedList);
  ASSERT_TRUE(Choose(window, "Save to &file", true));
  SetModalDialogObserver(nullptr);
  const std::string saved = ReadHomeFile("Saved.TXT");  // the chosen name in its own case
  EXPECT_NE(saved.find("#wyst"), std::string::npos) << saved;
  EXPECT_NE(saved.find("#bare"), std::string::npos) << saved;
}

TEST_F(Popups, TheBackgroundPopupChecksTheCurrentStyle) {
  ASSERT_NE(gMdiClientInfo, nullptr);
  gMdiClientInfo->bgStyle = 3;
  // Nothing is picked and the loop is not run afterwards, so the menu still exists when its check
  // marks are read.
  gMenuChoice = "";
  ShowBackgroundPopup(MAKELPARAM(20, 20));
  EXPECT_EQ(gPopupKind, PK_BACKGROUND);
  EXPECT_EQ(gMenuShown, (std::vector<std::string>{"&Select...", "&None", "-", "&Center", "&Fill", "N&ormal", "St&retch", "&Tile"}));
  // Style 3 corresponds to item 1229; its neighbour 1228 must stay unchecked.
  EXPECT_NE(GetMenuState(gPopupMenu, 1229, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(GetMenuState(gPopupMenu, 1228, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

}  // namespace

// Menus: items by position and command, check, grey, rename, insert, remove, templates, system menus, popups.
#include "platform/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by OwnerProc and ChooseTile, so that one list shows whether the owner was told before the
// choice was made. SetUp empties it.
std::vector<std::string> gSeen;

LRESULT CALLBACK OwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COMMAND) gSeen.push_back("command " + std::to_string(LOWORD(wParam)));
  if (message == WM_INITMENU) gSeen.push_back("menu");
  // wParam carries the popup's handle. The check mark set here is what ChooseTile later looks for,
  // as proof that the change came in time.
  if (message == WM_INITMENUPOPUP) {
    gSeen.push_back("init");
    // The owner may change the popup before it shows.
    CheckMenuItem(reinterpret_cast<HMENU>(wParam), 21, MF_BYCOMMAND | MF_CHECKED);
  }
  return DefWindowProc(window, message, wParam, lParam);
}

// The flags decide whether item is a position or a command id; a search by command also looks into
// nested popups.
std::string Text(HMENU menu, UINT item, UINT flags) {
  char text[64];
  GetMenuString(menu, item, text, sizeof text, flags);
  return text;
}

// Gives each test a window whose bar holds one popup. The positions in that popup are 0 for
// command 20, 1 for 21, 2 for the separator and 3 for 22, and the tests count on them.
struct Menus : ::testing::Test {
  HWND owner = nullptr;
  HMENU bar = nullptr;
  HMENU file = nullptr;
  void SetUp() override {
    gSeen.clear();
    WNDCLASS cls{};
    cls.lpfnWndProc = OwnerProc;
    cls.lpszClassName = "menuowner";
    RegisterClass(&cls);
    owner = CreateWindow("menuowner", "menus", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                         nullptr);
    bar = CreateMenu();
    file = CreatePopupMenu();
    AppendMenu(file, MF_STRING, 20, "&Connect");
    AppendMenu(file, MF_STRING, 21, "&Tile");
    AppendMenu(file, MF_SEPARATOR, 0, nullptr);
    AppendMenu(file, MF_STRING, 22, "E&xit");
    AppendMenu(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    SetMenu(owner, bar);
  }
  void TearDown() override {
    // A chooser left in place would answer for the menus of the next test.
    SetMenuChooser(nullptr);
    DestroyWindow(owner);
  }
};

TEST_F(Menus, CheckGreyRenameByCommandAndByPosition) {
  EXPECT_EQ(GetMenu(owner), bar);
  EXPECT_EQ(GetSubMenu(bar, 0), file);
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 1), 21u);
  EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1));  // a popup has no id
  EXPECT_EQ(CheckMenuItem(bar, 21, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(MF_UNCHECKED));  // found below the bar
  // The return value is the state before the call. Getting MF_CHECKED here shows that the search
  // by command above reached this very item.
  EXPECT_EQ(CheckMenuItem(file, 1, MF_BYPOSITION | MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  EnableMenuItem(file, 0, MF_BYPOSITION | MF_GRAYED);
  EXPECT_EQ(GetMenuState(file, 20, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(file, 21, MF_BYCOMMAND) & MF_CHECKED, 0u);
  EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) >> 8, 4u);  // a popup's count in the high byte
  // The first 20 finds the item, the second is the id it has afterwards.
  ModifyMenu(file, 20, MF_BYCOMMAND | MF_STRING, 20, "Dis&connect");
  EXPECT_EQ(Text(file, 0, MF_BYPOSITION), "Dis&connect");
  EXPECT_EQ(GetMenuState(file, 20, MF_BYCOMMAND) & MF_GRAYED, 0u);  // a modified item takes the new flags
  // An unknown command gives all bits set, so test for that before masking single flags out of a
  // state.
  EXPECT_EQ(GetMenuState(file, 99, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_TRUE(DrawMenuBar(owner));
}

TEST_F(Menus, InsertDeleteAndRemove) {
  // The three inserts turn 20, 21, separator, 22 into 30, 20, 21, separator, 31, 22, 32. Position
  // -1 means the end, and an insert by command goes before the item found.
  InsertMenu(file, 0, MF_BYPOSITION | MF_STRING, 30, "First");
  InsertMenu(file, 22, MF_BYCOMMAND | MF_STRING, 31, "Before exit");
  InsertMenu(file, static_cast<UINT>(-1), MF_BYPOSITION | MF_STRING, 32, "Last");
  EXPECT_EQ(GetMenuItemID(file, 0), 30u);
  EXPECT_EQ(GetMenuItemID(file, 4), 31u);
  EXPECT_EQ(GetMenuItemID(file, 5), 22u);
  EXPECT_EQ(GetMenuItemID(file, 6), 32u);
  HMENU sub = CreatePopupMenu();
  AppendMenu(sub, MF_STRING, 40, "Inner");
  AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub");
  // Seven items stand before the popup, so it is at position 7 both times it is appended.
  EXPECT_TRUE(RemoveMenu(file, 7, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(sub));  // removing keeps the popup
  AppendMenu(file, MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "Sub");
  EXPECT_TRUE(DeleteMenu(file, 7, MF_BYPOSITION));
  EXPECT_FALSE(IsMenu(sub));  // deleting destroys it
  EXPECT_TRUE(DeleteMenu(file, 31, MF_BYCOMMAND));
  EXPECT_FALSE(DeleteMenu(file, 31, MF_BYCOMMAND));
  // The seven items without the popup, less command 31.
  EXPECT_EQ(GetMenuItemCount(file), 6);
}

TEST_F(Menus, ATemplateBuildsNestedPopups) {
  // The list is flat: a popup entry opens a level, and MF_END marks the last entry of its level.
  // "&Deep" ends "&More", the separator ends "&Tools", and "&Help" is the last entry of the bar
  // though its own items still follow. This gives two popups on the bar and three items under
  // "&Tools". A missing MF_END would pull later entries into the wrong level.
  static const MenuTemplateItem kItems[] = {
      {MF_POPUP, 0, "&Tools"}, {MF_STRING, 101, "&Options"}, {MF_POPUP, 0, "&More"}, {MF_STRING | MF_END, 102, "&Deep"},
      {MF_SEPARATOR | MF_END, 0, nullptr},
      {MF_POPUP | MF_END, 0, "&Help"}, {MF_STRING | MF_GRAYED | MF_END, 103, "&About"},
  };
  // Named, not numbered: the program's own menus, registered for the process by any run of it, are.
  RegisterMenuResource("PlatformTestMenu", kItems, static_cast<int>(std::size(kItems)));
  HMENU menu = LoadMenu(nullptr, "PlatformTestMenu");
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(GetMenuItemCount(menu), 2);
  HMENU tools = GetSubMenu(menu, 0);
  ASSERT_EQ(GetMenuItemCount(tools), 3);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(tools, 1), 0), 102u);
  EXPECT_EQ(GetMenuState(tools, 2, MF_BYPOSITION) & MF_SEPARATOR, static_cast<UINT>(MF_SEPARATOR));
  EXPECT_EQ(GetMenuState(menu, 103, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(LoadMenu(nullptr, "NoSuchMenu"), nullptr);
  // Destroying the top menu takes the nested popups with it, so handles got from GetSubMenu die
  // too.
  DestroyMenu(menu);
  EXPECT_FALSE(IsMenu(tools));
}

// Plays the user while a popup is tracked: the returned command id is the item picked.
UINT ChooseTile(HMENU menu, HWND) {
  // The owner's WM_INITMENUPOPUP ran before the choice.
  gSeen.push_back((GetMenuState(menu, 21, MF_BYCOMMAND) & MF_CHECKED) != 0 ? "checked" : "unchecked");
  return 21;
}
// Zero means the popup was dismissed without a choice.
UINT ChooseNothing(HMENU, HWND) { return 0; }

TEST_F(Menus, TrackPopupMenuPostsTheChoiceOrReturnsIt) {
  SetMenuChooser(ChooseTile);
  // Without TPM_RETURNCMD the result only reports success. The command is posted, so it is absent
  // from the log until the loop below dispatches it.
  EXPECT_TRUE(TrackPopupMenu(file, TPM_LEFTALIGN | TPM_RIGHTBUTTON, 10, 10, 0, owner, nullptr));
  EXPECT_EQ(gSeen, (std::vector<std::string>{"init", "checked"}));
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
  EXPECT_EQ(gSeen.back(), "command 21");
  gSeen.clear();
  // TPM_NONOTIFY keeps "init" out of the log, and the item is still checked from the first call.
  // The next call notifies again but its chooser logs nothing, which leaves "checked", "init".
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD | TPM_NONOTIFY, 10, 10, 0, owner, nullptr), 21);
  SetMenuChooser(ChooseNothing);
  EXPECT_EQ(TrackPopupMenu(file, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 0);
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&message);
  EXPECT_EQ(gSeen, (std::vector<std::string>{"checked", "init"}));  // no command posted
}

TEST_F(Menus, SystemMenuTakesInsertedItemsAndRevertDropsThem) {
  // Asking with FALSE gives the window its own copy, and asking again returns the same handle, so
  // insertions last.
  HMENU system = GetSystemMenu(owner, FALSE);
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(GetSystemMenu(owner, FALSE), system);
  int count = GetMenuItemCount(system);
  EXPECT_NE(GetMenuState(system, SC_CLOSE, MF_BYCOMMAND), static_cast<UINT>(-1));
  HMENU position = CreatePopupMenu();
  AppendMenu(position, MF_STRING, 154, "&Reset");
  InsertMenu(system, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(position), "&Position");
  InsertMenu(system, 1, MF_BYPOSITION | MF_STRING, 156, "&Font");
  EXPECT_EQ(GetMenuItemCount(system), count + 2);
  EXPECT_EQ(Text(system, 154, MF_BYCOMMAND), "&Reset");
  // TRUE throws the window's copy away. The old handle is dead and the menu must be fetched again.
  GetSystemMenu(owner, TRUE);
  EXPECT_FALSE(IsMenu(system));
  EXPECT_EQ(GetMenuItemCount(GetSystemMenu(owner, FALSE)), count);
}

TEST_F(Menus, AltWithAMnemonicOpensTheMenuBarPopup) {
  SimulateKey(owner, VK_MENU, true);
  SimulateKey(owner, 'X', true, "x");  // no item of the bar has it
  SimulateKey(owner, 'X', false);
  SimulateKey(owner, 'F', true, "f");
  SimulateKey(owner, 'F', false);
  SimulateKey(owner, VK_MENU, false);
  MSG message;
  while (PeekMessage(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Needed here, unlike in the other loops of these tests: the mnemonic arrives as a character,
    // which is made from the key message.
    TranslateMessage(&message);
    DispatchMessage(&message);
  }
  // One "menu" and one "init" show that the unmatched X opened nothing, and no command follows
  // because nothing was picked.
  EXPECT_EQ(gSeen, (std::vector<std::string>{"menu", "init"}));
}

}  // namespace

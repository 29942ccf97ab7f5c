// The frame's menu bar (resource 19). Popup 0 begins with Connect, popup 3 is the Window menu (its three
// automatic-arrangement items last, the window list is appended after them), popup 4 the Help menu.
#include "resources/menus.h"

#include "core/menucmd.h"

// Lays out the whole menu bar as one flat table and registers it under IDR_MAIN_MENU. A row with
// MF_POPUP opens a popup and the rows after it are its items, up to the one with MF_END. On a
// popup row MF_END marks the last popup of the bar, so a popup added after Help has to take that
// flag over. The text behind \t is just a label and defines no key.
const MenuTemplateItem kMainMenu[] = {
    {MF_POPUP, 0, "&File"},
    {MF_STRING, IDM_CONNECT, "&Connect"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_SETUP, "S&etup...\tAlt+E"},
    {MF_STRING, IDM_OPTIONS, "&Options...\tAlt+O"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, IDM_EXIT, "E&xit"},

    {MF_POPUP, 0, "&Tools"},
    {MF_STRING, IDM_CHANNELS_FOLDER, "Channels &Folder...\tAlt+J"},
    {MF_STRING, IDM_LIST_CHANNELS, "&List Channels...\tAlt+L"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_ALIASES, "&Aliases...\tAlt+A"},
    {MF_STRING, IDM_POPUPS, "&Popups...\tAlt+P"},
    {MF_STRING, IDM_REMOTE, "&Remote...\tAlt+R"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_ADDRESS_BOOK, "Address &Book...\tAlt+B"},
    {MF_STRING, IDM_FINGER, "Fin&ger...\tAlt+G"},
    {MF_STRING, IDM_ONLINE_TIMER, "Online T&imer...\tAlt+I"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_FONTS, "Fonts...\tAlt+V"},
    {MF_STRING | MF_END, IDM_COLOURS, "Colo&urs...\tAlt+K"},

    {MF_POPUP, 0, "&DCC"},
    {MF_STRING, IDM_DCC_SEND, "&Send...\tAlt+S"},
    {MF_STRING, IDM_DCC_CHAT, "&Chat...\tAlt+C"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING | MF_END, IDM_DCC_OPTIONS, "&Options..."},

    {MF_POPUP, 0, "&Window"},
    {MF_STRING, IDM_URL_LIST, "&URL List\tAlt+U"},
    {MF_STRING, IDM_NOTIFY_LIST, "&Notify List\tAlt+N"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_TILE, "&Tile"},
    {MF_STRING, IDM_CASCADE, "&Cascade"},
    {MF_STRING, IDM_ARRANGE_ICONS, "&Arrange Icons"},
    {MF_STRING, IDM_CLOSE_WINDOW, "C&lose"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_WINDOW_OPTIONS, "&Desktop Windows...\tAlt+M"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, IDM_AUTO_TILE, "Auto T&ile"},
    {MF_STRING, IDM_AUTO_ARRANGE, "Auto Arran&ge"},
    {MF_STRING | MF_END, IDM_AUTO_CASCADE, "Auto Ca&scade"},

    {MF_POPUP | MF_END, 0, "&Help"},
    {MF_STRING, IDM_HELP_CONTENTS, "&Contents"},
    {MF_STRING, IDM_HELP_SEARCH, "&Search..."},
    {MF_SEPARATOR | MF_END, 0, nullptr},
};
// Counted here because the header declares kMainMenu without a size, so sizeof cannot be applied
// to it in other files.
const int kMainMenuCount = static_cast<int>(sizeof kMainMenu / sizeof kMainMenu[0]);

void RegisterMenus() {
  static bool registered = false;
  if (registered) return;
  // Set before the platform is called, so every later call returns at the test above.
  registered = true;
  RegisterMenuResource(MAKEINTRESOURCE(IDR_MAIN_MENU), kMainMenu, kMainMenuCount);
}

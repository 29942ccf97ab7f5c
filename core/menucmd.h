// Menu commands of the frame and the system-menu commands of text windows.
#pragma once

#include "platform/types.h"

// WM_COMMAND ids at the frame (low word of wParam): menu bar, accelerators, toolbar, posted by code.
enum MenuCommand : unsigned int {
  IDM_CONNECT = 101,          // connect, or disconnect or cancel
  IDM_SETUP = 102,            // setup dialog
  IDM_OPTIONS = 103,          // options dialog
  IDM_EXIT = 104,             // close the program
  IDM_CHANNELS_FOLDER = 105,  // channels folder dialog
  IDM_LIST_CHANNELS = 106,    // list channels dialog
  IDM_ALIASES = 107,          // script editor, aliases page
  IDM_POPUPS = 108,           // script editor, popups page
  IDM_REMOTE = 109,           // script editor, remote page
  IDM_FINGER = 112,           // finger dialog, or cancel the running finger query
  IDM_ONLINE_TIMER = 113,     // online timer dialog
  IDM_FONTS = 114,            // font of the active text window
  IDM_COLOURS = 115,          // colours dialog
  IDM_ADDRESS_BOOK = 116,     // address book dialog
  IDM_DCC_SEND = 117,         // DCC send
  IDM_DCC_CHAT = 118,         // DCC chat
  IDM_DCC_OPTIONS = 119,      // DCC options dialog
  IDM_URL_LIST = 120,         // open or close the URL list window
  IDM_NOTIFY_LIST = 121,      // open or close the notify list window
  IDM_TILE = 122,             // tile the MDI children
  IDM_CASCADE = 123,          // cascade the MDI children
  IDM_ARRANGE_ICONS = 124,    // arrange the icons
  IDM_CLOSE_WINDOW = 125,     // close the active text window
  IDM_AUTO_TILE = 126,        // tile automatically (check item)
  IDM_AUTO_ARRANGE = 127,     // arrange icons automatically (check item)
  IDM_AUTO_CASCADE = 128,     // cascade automatically (check item)
  IDM_WINDOW_OPTIONS = 129,   // desktop windows dialog
  IDM_HELP_CONTENTS = 130,    // help file at context id 1
  IDM_HELP_SEARCH = 131,      // help keyword search
};

// Items that every text window adds to the top of its system menu.
enum WindowMenuCommand : unsigned int {
  IDM_WIN_FORGET = 150,       // delete the stored position
  IDM_WIN_CLEAR = 151,        // clear the scrollback
  IDM_WIN_SAVE_BUFFER = 152,  // save the scrollback to a file
  IDM_WIN_LOGGING = 153,      // start or stop logging
  IDM_WIN_RESET = 154,        // move to the stored position
  IDM_WIN_REMEMBER = 155,     // store the position (status and channel windows)
  IDM_WIN_FONT = 156,         // font dialog
  IDM_WIN_BEEPING = 157,
  IDM_WIN_FLASHING = 158,
  IDM_WIN_ON_TOP = 159,
  IDM_WIN_TIMESTAMP = 160,
  IDM_WIN_DESKTOP = 161,      // move between the MDI client and the desktop
  IDM_WIN_BG_SELECT = 162,
  IDM_WIN_BG_NONE = 163,
  IDM_WIN_BG_CENTER = 164,    // 164 to 169: background styles 0 to 5
  IDM_WIN_BG_FILL = 165,
  IDM_WIN_BG_NORMAL = 166,
  IDM_WIN_BG_STRETCH = 167,
  IDM_WIN_BG_TILE = 168,
  IDM_WIN_BG_PHOTO = 169,
};

// Busy flags of the commands that must not run twice at once.
extern int gFingerCommandBusy;
extern int gFontsCommandBusy;
extern int gDccSendCommandBusy;
extern int gDccChatCommandBusy;

// Carries out a MenuCommand: 1 for every id of the table (also when refused with a beep), otherwise the
// result of the popup, window-list and help-menu chain (0 when none takes it).
int HandleMenuCommand(HWND frame, WPARAM wParam);

// Carries out a WindowMenuCommand or the switchbar's part of SC_MINIMIZE and SC_RESTORE: 1 when done,
// 0 when the caller goes on with its default processing.
int HandleWindowMenuCommand(HWND window, WPARAM id);

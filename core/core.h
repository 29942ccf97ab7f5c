// Application core as the other subsystems see it: the frame's globals and the core topic headers.
#pragma once

#include <string>

#include "platform/types.h"
#include "core/appmsg.h"
#include "core/config.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/startup.h"
#include "core/tick.h"
#include "core/util.h"
#include "core/winsettings.h"

struct ListNode;

// Start-up state.
extern HINSTANCE gInstance;        // the program's instance, stored first thing
extern std::string gVersion;       // "v" and the release number
extern int gNewShell;              // always 1 here: the paths of the old shell are never taken
extern int gStartConnect;          // the command line asked for a connection at start
extern std::string gStartChannels; // channels (and key) named on the command line
extern int gExiting;               // 1 from the frame's close sequence on
extern int gInputExtraHeight;      // pixels added to a font's line height for a one-line input line
extern int gTraySupported;         // the tray icon interface was found
extern int gWinsockReady;          // socket start-up has finished, successfully or not
extern HMENU gMainMenu;            // the frame's menu bar
constexpr int kMainSubMenuCount = 5;
extern HMENU gMainSubMenus[kMainSubMenuCount];  // 0 begins with Connect, 3 the Window menu, 4 the Help menu
extern HACCEL gAccelTable;
extern HHOOK gKeyboardHook;        // null when none

// Frame state.
extern HWND gMainWnd;              // the frame
extern HWND gMdiClient;            // its MDI client
extern HWND gAppActive;            // gMainWnd while the program is the active application, else null
extern ListNode* gFlashPending;    // pending message-waiting flash: text = title, aux1 = ticks, value = sound mode
extern int gRepaintGuard;          // 1 frame, 2 text window inside its own background repaint

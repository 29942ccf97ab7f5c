// Start-up and shut-down: the program's entry, its early and late start-up, the loop and the clean-up.
#include "core/core.h"

HINSTANCE gInstance = nullptr;
std::string gVersion;
int gNewShell = 1;
int gStartConnect = 0;
std::string gStartChannels;
int gExiting = 0;
int gInputExtraHeight = 2;
int gTraySupported = 0;
int gWinsockReady = 0;
HMENU gMainMenu = nullptr;
HMENU gMainSubMenus[kMainSubMenuCount] = {};
HACCEL gAccelTable = nullptr;
HHOOK gKeyboardHook = nullptr;
HWND gMainWnd = nullptr;
HWND gMdiClient = nullptr;
HWND gAppActive = nullptr;
ListNode* gFlashPending = nullptr;
int gRepaintGuard = 0;

int WinMain(HINSTANCE, HINSTANCE, char*, int) { return 0; }

// Stand-ins for the interface bars and dialogs until their own code is built: each does nothing harmful
// (no window, no dialog) and notes its call for the tests.
#include "ui/ui.h"
#include "core/util.h"

HWND gToolbarWnd = nullptr;
HWND gSwitchbarWnd = nullptr;
int gToolbarHeight = 0;
HBITMAP gSwitchbarIcons = nullptr;
int gChannelCentralCountdown = 0;
int gCodeEditDialogs = 0;
HWND gScriptEditorDlg = nullptr;
int gScriptEditorPage = SEP_ALIASES;
HWND gSetupDlg = nullptr;
int gSetupPage = 0;
HWND gOptionsDlg = nullptr;
HWND gChannelsFolderDlg = nullptr;
HWND gAddressBookDlg = nullptr;
HWND gOnlineTimerDlg = nullptr;
ListNode* gUrlList = nullptr;
ListNode* gBanListRows = nullptr;
ListNode* gChannelFiles = nullptr;
int gFrameInTray = 0;

void CreateToolbar(HWND) { NoteFakeCall("CreateToolbar"); }
void CreateSwitchbar(HWND) { NoteFakeCall("CreateSwitchbar"); }
int MeasureToolbarButtons() { return 0; }
void LayoutSwitchbar() { NoteFakeCall("LayoutSwitchbar"); }
void PaintSwitchbar(WindowInfo*) { NoteFakeCall("PaintSwitchbar"); }
const char* GetSwitchbarLabel(WindowInfo*) { return nullptr; }
HWND gFakeSwitchbarButtonWnd = nullptr;  // test hook: the one window that has a switchbar button
int HasSwitchbarButton(HWND window) { return window != nullptr && window == gFakeSwitchbarButtonWnd; }
void MinimizeToSwitchbar(HWND, int hideOthers) { NoteFakeCall("MinimizeToSwitchbar", hideOthers ? "1" : "0"); }
void SetToolbarConnectImage(int connected) { NoteFakeCall("SetToolbarConnectImage", connected ? "1" : "0"); }
void EnableToolbarOnlineButtons(int) {}
void EnableToolbarListButton(int) {}
void SetToolbarNotifyImage(int) {}
void SetToolbarUrlImage(int) {}
void UpdateSystemMenuItems(HWND) {}

int UpdateTrayIcon(int operation) {
  NoteFakeCall("UpdateTrayIcon", std::to_string(operation).c_str());
  return 0;
}
int MinimizeToTray() { return 0; }
void RestoreFromTray() { NoteFakeCall("RestoreFromTray"); }
void HandleTrayNotify(LPARAM) { NoteFakeCall("HandleTrayNotify"); }

INT_PTR FindWindowTextDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
void SetDialogTab(HWND, int) {}
void ShowChannelCentral() { NoteFakeCall("ShowChannelCentral"); }
void ShowConnectProblemHelp(int) { NoteFakeCall("ShowConnectProblemHelp"); }
INT_PTR SetupDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
INT_PTR OptionsDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
INT_PTR ChannelsFolderDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
INT_PTR ListChannelsDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
INT_PTR ScriptEditorDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
INT_PTR FingerDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
INT_PTR OnlineTimerDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
INT_PTR AddressBookDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
INT_PTR DesktopWindowsDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

void SaveIdentitySettings(int) { NoteFakeCall("SaveIdentitySettings"); }
void SaveUrlList(int) { NoteFakeCall("SaveUrlList"); }
void OpenUrlWindow() { NoteFakeCall("OpenUrlWindow"); }
void CatchUrls(const char*, int) {}
int CheckIdentUserId(char*) { return 1; }
void ShowLocalHostInSetup() { NoteFakeCall("ShowLocalHostInSetup"); }
void LoadChannelsListSettings() { NoteFakeCall("LoadChannelsListSettings"); }
void FindMailProgram() {}
void MigrateUserCentral() {}
// stand-in until the real one lands
void FreeMessageWindowNicks() { NoteFakeCall("FreeMessageWindowNicks"); }
// stand-in until the real one lands
void CloseChannelsListFile() { NoteFakeCall("CloseChannelsListFile"); }

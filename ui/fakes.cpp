// Stand-ins for the interface bars and dialogs until their own code is built: each does nothing harmful
// (no window, no dialog) and notes its call for the tests.
#include "ui/ui.h"
#include "core/util.h"

int gChannelCentralCountdown = 0;
int gCodeEditDialogs = 0;
HWND gSetupDlg = nullptr;
int gSetupPage = 0;
HWND gOptionsDlg = nullptr;
HWND gChannelsFolderDlg = nullptr;
HWND gAddressBookDlg = nullptr;
HWND gOnlineTimerDlg = nullptr;
ListNode* gUrlList = nullptr;
ListNode* gBanListRows = nullptr;
ListNode* gDccNicks = nullptr;
ListNode* gChannelFiles = nullptr;
char gFileBuf[kFileBufSize] = {};
char gFileBuf2[kFileBufSize] = {};



int RunModalDialog(HWND, int resource, DLGPROC) {
  NoteFakeCall("RunModalDialog", std::to_string(resource).c_str());
  return 0;
}
int RunFileDialog(HWND, int, const char* title, int) {
  NoteFakeCall("RunFileDialog", title);
  return 0;
}
INT_PTR FindWindowTextDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
INT_PTR GotoLineDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
INT_PTR UserLevelDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
void SetDialogTab(HWND, int) {}
void ShowChannelCentral() { NoteFakeCall("ShowChannelCentral"); }
void ShowConnectProblemHelp(int) { NoteFakeCall("ShowConnectProblemHelp"); }
INT_PTR SetupDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
INT_PTR OptionsDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
INT_PTR ChannelsFolderDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
INT_PTR ListChannelsDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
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
void LoadDccNicks() { NoteFakeCall("LoadDccNicks"); }
void LoadChannelsListSettings() { NoteFakeCall("LoadChannelsListSettings"); }
void FindMailProgram() {}
void MigrateUserCentral() {}
// stand-in until the real one lands
void FreeMessageWindowNicks() { NoteFakeCall("FreeMessageWindowNicks"); }
// stand-in until the real one lands

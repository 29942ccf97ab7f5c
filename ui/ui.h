// Interface bars and dialogs as the core, the IRC session and the interpreter reach them.
#pragma once

#include "platform/window.h"

#include <string>

struct ListNode;
struct WindowInfo;

// Dialog resources that the menu commands and the interpreter open.
enum DialogResource : int {
  IDD_SETUP = 30,
  IDD_OPTIONS = 31,
  IDD_CHANNELS_FOLDER = 32,
  IDD_LIST_CHANNELS = 33,
  IDD_SCRIPT_EDITOR = 80,
  IDD_FINGER = 35,
  IDD_ONLINE_TIMER = 36,
  IDD_ADDRESS_BOOK = 37,
  IDD_DESKTOP_WINDOWS = 38,
  IDD_COLOURS = 58,
  IDD_DCC_OPTIONS = 40,
  IDD_INPUT = 41,
  IDD_FIND_TEXT = 66,
  IDD_GOTO_LINE = 69,
  IDD_USER_LEVEL = 71,
};

// Modes of RunFileDialog.
enum FileDialogMode : int {
  FDM_LIST = 0,
  FDM_LIST2 = 1,
  FDM_OPEN = 2,
  FDM_SAVE = 3,
  FDM_DIRECTORY = 4,
  FDM_ANY_NAME = 0x100,  // added to a mode: the chosen file need not exist
};

// Operations of UpdateTrayIcon.
enum TrayOperation : int {
  TRAY_PROBE = 0,
  TRAY_ADD = 1,
  TRAY_DELETE = 2,
  TRAY_ALERT = 3,
  TRAY_NORMAL = 4,
};

// Script editor pages.
enum ScriptEditorPage : int {
  SEP_ALIASES = 0,
  SEP_POPUPS = 1,
  SEP_REMOTE = 2,
  SEP_USERS = 3,
  SEP_VARIABLES = 4,
};

constexpr int kOnlineTimerTimeField = 225;  // the time field of the online timer dialog

extern HWND gToolbarWnd;           // null until created
extern HWND gSwitchbarWnd;         // null until created
extern int gToolbarHeight;
extern HBITMAP gSwitchbarIcons;    // loaded by the switchbar on first use
extern int gChannelCentralCountdown;
extern int gCodeEditDialogs;
extern HWND gScriptEditorDlg;
extern int gScriptEditorPage;
extern HWND gSetupDlg;
extern int gSetupPage;             // 0 servers, 3 ident
extern HWND gOptionsDlg;
extern HWND gChannelsFolderDlg;
extern HWND gAddressBookDlg;
extern HWND gOnlineTimerDlg;
extern ListNode* gUrlList;
extern ListNode* gBanListRows;
extern ListNode* gDccNicks;
extern ListNode* gChannelFiles;
extern int gFrameInTray;            // the frame is hidden in the tray (with its icon there)
extern int gTooltipRunIndex;        // position in the run of right-click tip texts

// Bars.
void CreateToolbar(HWND frame);
void CreateSwitchbar(HWND frame);
int MeasureToolbarButtons();  // 1 when the size changed
void LayoutSwitchbar();
void PaintSwitchbar(WindowInfo* record);  // null repaints the whole bar
const char* GetSwitchbarLabel(WindowInfo* record);
int HasSwitchbarButton(HWND window);
void MinimizeToSwitchbar(HWND window, int hideOthers);
void SetToolbarConnectImage(int connected);
void EnableToolbarOnlineButtons(int on);
void EnableToolbarListButton(int on);
void SetToolbarNotifyImage(int lit);
void SetToolbarUrlImage(int lit);
void SetToolbarRemoteImage(int ownButton);  // 0: only the initial table, before the toolbar exists
void SetToolbarFingerImage(int lit);
void UpdateSystemMenuItems(HWND window);

// Tray.
int UpdateTrayIcon(int operation);
int MinimizeToTray();  // non-zero when it hid the frame
void RestoreFromTray();
void HandleTrayNotify(LPARAM mouseMessage);
std::string TrayTipText();  // "Wyst" and the title text, without codes, cut at 55 characters

// Dialogs.
int RunModalDialog(HWND parent, int resource, DLGPROC procedure);  // -1 when it cannot open
// The file dialog starts from the folder and mask in gFileBuf and writes the chosen folder there and the
// file name in gFileBuf2.
constexpr int kFileBufSize = 256;
extern char gFileBuf[kFileBufSize];
extern char gFileBuf2[kFileBufSize];
int RunFileDialog(HWND parent, int mode, const char* title, int placement);
void SetDialogTab(HWND dialog, int page);
void ShowChannelCentral();
void ShowConnectProblemHelp(int code);
INT_PTR FindWindowTextDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR GotoLineDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);   // the line number, 0 cancelled
INT_PTR UserLevelDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  // the level, 0 cancelled
void FindInEditor(HWND editor);  // F3 in the script editor
INT_PTR SetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ChannelsFolderDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ListChannelsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR ScriptEditorDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR FingerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR OnlineTimerDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AddressBookDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DesktopWindowsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Settings and lists.
void SaveIdentitySettings(int flags);  // 0 deletes the section first and writes all
void SaveUrlList(int dropUnmarked);
void OpenUrlWindow();
void CatchUrls(const char* text, int userMessage);
int CheckIdentUserId(char* text);  // 1 valid, 0 invalid
void ShowLocalHostInSetup();       // the local host and address into the open setup dialog
void LoadDccNicks();
void LoadChannelsListSettings();
void FindMailProgram();
void MigrateUserCentral();

// Freed or closed at shut-down: the message window's nick history, the channels-list file of a listing.
void FreeMessageWindowNicks();
void CloseChannelsListFile();

// Interface bars and dialogs as the core, the IRC session and the interpreter reach them.
#pragma once

#include "platform/window.h"

#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <string>

struct ListNode;
struct WindowInfo;
struct DccGetSession;

// Dialog resources that the menu commands and the interpreter open.
enum DialogResource : int {
  IDD_SETUP = 30,
  IDD_OPTIONS = 31,
  IDD_CHANNELS_FOLDER = 32,
  IDD_LIST_CHANNELS = 33,
  IDD_SCRIPT_EDITOR = 34,
  IDD_FINGER = 35,
  IDD_ONLINE_TIMER = 36,
  IDD_ADDRESS_BOOK = 37,
  IDD_DESKTOP_WINDOWS = 38,
  IDD_COLOURS = 58,
  IDD_DCC_OPTIONS = 40,
  IDD_INPUT = 41,
  IDD_FIND_TEXT = 66,
};

// Modes of RunFileDialog.
enum FileDialogMode : int {
  FDM_DIRECTORY = 0,
  FDM_OPEN = 1,
  FDM_DCC_SEND = 2,
  FDM_SAVE = 3,
  FDM_LIST = 4,
  FDM_LIST2 = 5,
  FDM_ANY_NAME = 10,  // added to a mode: the chosen file need not exist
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
extern int gFileDialogOpen;
// The DCC Send mode's results: the chosen names each followed by a tab, and the nick.
constexpr size_t kDccSendFilesMax = 689;
constexpr size_t kDccSendNickMax = 100;
extern std::string gDccSendFiles;
extern std::string gDccSendNick;
INT_PTR FileDialogHookProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
int CountDccSendSelection(HWND dialog, int collect);
void SetDialogTab(HWND dialog, int page);
void ShowChannelCentral();
int ShowConnectProblemHelp(int code);  // 1 when the help offer was shown
// The peer services' prompts (resources/dccdialogs.h): the text handed to the nick, chat accept and
// fileserver warning prompts; the path, resume size and offer of the get prompts.
constexpr int kDccDialogTextSize = 101;
extern char gDccDialogText[kDccDialogTextSize];
extern std::string gDccGetPath;
extern std::uint32_t gDccGetResumeSize;
extern DccGetSession* gDccGetAsking;
extern int gDccGetMinimise;
constexpr int kTextBufSize = 256;
extern char gTextBuf[kTextBufSize];  // the fileserver warning's home folder
INT_PTR DccChatNickDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);  // 1 with a nick
INT_PTR ChatAcceptDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);   // 1 chat, 0, 2 ignore
INT_PTR FileExistsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);   // 1 write, 0 rename
INT_PTR DccGetAcceptDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam); // 1 accept, 0, 2 ignore
INT_PTR FserveWarningDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DccWarningDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR AutoGetWarningDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR FindWindowTextDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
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

// The channels list (ui/chanlist.cpp): its filters, the LIST request, the list file and the window.
constexpr std::size_t kListLockMax = 19;  // characters of the lock password
extern std::string gListMatchText;        // lower case
extern std::string gListHideText;         // lower case; stored scrambled
extern std::string gListLockPassword;     // empty when the hide options are not locked; stored sealed
extern int gChannelsListFile;             // -2 while the listing is not to be saved
void LoadChannelsListSettings();
void LoadChannelsListHide();
void LoadChannelsListLock();
void SaveChannelsListHide();
void SaveChannelsListLock();
void SaveChannelsListHideAndLock();
void ClampChannelsListRange();
void SplitChannelsListFilters();
// Sends LIST with the argument (that listing is not saved), else for all with the filters.
void RequestChannelsList(const char* argument);
// The next row of the list file (raw: the next line); 0 at its end.
int ReadChannelsListLine(std::FILE* file, std::string& out, int raw);
void FillChannelsListWindow(int doNotSort);
void SaveChannelsList(const char* path);

// The channels folder (ui/chanfolder.cpp): [channels] n0, n1, ..., each a channel and an optional text.
extern int gFolderModified;
void FillChannelsFolder(HWND dialog);
void SaveChannelsFolder(HWND dialog);
int FindChannelsFolderRow(HWND dialog, const char* entry);  // -1 when none
// Writes the entry into the key of the same channel, else into the first free key.
void SetChannelsFolderEntry(const char* text);
void SetChannelsFolderTabs(HWND dialog);
// Sends JOIN or NAMES for the typed and the selected channels; 1 when anything was sent.
int JoinFolderChannels(HWND dialog, const char* command);
void SelectListBoxItem(HWND dialog, int listId, int index, int select, int clearOthers);
void ShowListBoxItem(HWND dialog, int listId, int index);

// Channel central (ui/chancentral.cpp).
extern HWND gChannelCentralChannel;  // the channel window whose ban list was asked for
extern HWND gChannelCentralDlg;      // the open dialog, null when none
extern int gChannelCentralMark;      // the dialog's mark, cleared by a new request
INT_PTR ChannelCentralDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// The list channels dialog and its lock (ui/listdlg.cpp).
INT_PTR ListLockDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
// Greys out and cuts off the hide options while they are locked, and shows them again when not.
void UpdateListLockButton(HWND dialog);
void FindMailProgram();
void MigrateUserCentral();

// Freed or closed at shut-down: the message window's nick history, the channels-list file of a listing.
void FreeMessageWindowNicks();
void CloseChannelsListFile();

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
  IDD_SCRIPT_EDITOR = 80,
  IDD_FINGER = 35,
  IDD_ONLINE_TIMER = 36,
  IDD_ADDRESS_BOOK = 52,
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
// Scrolls the active text window so that the next row below (direction 1) or above (2) the bottom row of
// its view that holds the text, codes ignored, becomes the bottom row; 1 when one was found.
int FindInScrollback(const char* text, int direction);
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
void SaveUrlList(int dropUnmarked);  // with the flag, entries still marked "?" are dropped
void OpenUrlWindow();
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
// Sets a dialog list's tab stops so that its second column starts that many pixels in: the first stop
// there, in the dialog's units, and the second one unit after it.
void SetListSecondColumn(HWND dialog, int listId, int pixels);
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
void MigrateUserCentral();

// Closed at shut-down: the channels-list file of a listing.
void CloseChannelsListFile();

// URL catcher and URL list: entries "marker:description" + "URL:" + address in gUrlList.
// Scans a line for web and FTP addresses (and e-mail addresses in a user's message that mentions mail)
// and adds the new ones to the list. Without firstUrl: 1 when any address was found. With it: the first
// address found (lower case) is copied there and the result is 1 for a web address, 2 for e-mail.
int CatchUrls(const char* line, std::string* firstUrl = nullptr);
int AddUrl(const char* address);  // 0 when out of memory (reported)
// The entry whose address (from "URL:" itself with fromTag) equals text, also without its "scheme://".
ListNode* FindUrl(const char* text, int fromTag);
// Where a row goes in the URL window's list box; -1 for the end or without the window.
int FindUrlInsertPos(const char* row);
std::string UrlRow(const char* entry);  // " " + marker + tab + description + tab + "URL:" + address
int FillUrlWindow(const char* match);
void SetUrlWindowTitle();

// Browser and mail program. Only http, https, ftp and mailto addresses are opened ("www." and "ftp."
// get their scheme); the browser gets the address as one argument, never through a shell.
constexpr int kOptionsUrlPage = 7;
std::string BrowserAddress(const char* address);  // empty when refused
// gBrowser is kept while it names an existing file; otherwise it becomes the desktop's browser, else its
// opener (xdg-open), else empty.
void FindBrowser();
// The same for a mail program: the desktop's mailto: handler, else xdg-email.
void FindMailProgram(std::string& path);
// The start-up's finder for gMailProgram: an existing program is kept at once, and asking the desktop
// for another (its shell helpers take tens of milliseconds) waits for SettleMailProgram, which every
// reader of gMailProgram calls first.
void FindMailProgramLater();
void SettleMailProgram();
int OpenUrl(const char* address);
// With a mail program, runs "/run <program> mailto:<address>" as a typed line in the status window;
// without one, opens the mailto: address as a web address. 0 for a refused address or a failed /run.
int SendMail(const char* address);

// Address book file: one section "[nick]" per entry with the keys name, email, website, ipaddr, picture
// and note1, note2, ...
enum AddressBookField : int {
  ABF_NICK = 0,
  ABF_NAME = 1,
  ABF_EMAIL = 2,
  ABF_WEBSITE = 3,
  ABF_IPADDR = 4,
  ABF_NOTE = 5,     // one node per note line
  ABF_PICTURE = 6,  // absolute; only when the file exists
};
// Kinds of the nodes of a who-is answer held by the address book (its first node the nick).
enum WhoisInfoKind : int {
  WIK_NAME = 1,
  WIK_ADDRESS = 2,  // user@host
  WIK_CHANNELS = 4,
  WIK_IDLE = 5,
  WIK_AWAY = 6,
  WIK_SERVER = 7,
  WIK_OPERATOR = 8,
  WIK_STATUS = 9,
};
enum AddressBookPage : int { ABP_ADDRESSES = 0, ABP_WHOIS = 1, ABP_NOTIFY = 2, ABP_OPTIONS = 3 };
// What is written for one entry; notes are lines separated by "\n" (a "\r" before it is dropped).
struct AddressFields {
  std::string nick, name, email, website, address, picture, notes;
};
// Mode 0: all nicks in file order; mode 1: the entry of nick (first node the nick, then one node per
// field, value its AddressBookField), null when missing; mode 2: gFileBuf becomes the folder of the first
// stored picture, or empty when that file is gone; null.
ListNode* ReadAddressBook(const char* nick, int mode);
std::string FindAddressField(ListNode* list, int field);  // the first node's text of that kind, or empty
// Replaces the nick's section by a new one at the end of the file; 0 when the nick is empty or the file
// cannot be written.
int WriteAddressEntry(const AddressFields& entry);
int RemoveAddressEntry(const char* nick);

// The address book's who-is lookup and its Who is? page.
extern ListNode* gAddressBookWhois;  // the entry or who-is answer the dialog holds; first node the nick
extern int gAddressBookWhoisPage;    // the field awaiting an answer (157 for /uwho); 0 none; -1 no such nick
extern int gAddressBookStartPage;    // an AddressBookPage
int IsAddressBookWhois(const char* nick);  // a lookup for that nick is pending
void AddAddressBookWhois(const char* text, int kind);
void NoSuchAddressBookWhois();  // the server has no such nick: the lookup ends without opening the dialog
// The end of the server's answer: fills the open dialog, or opens it on the Who is? page.
void EndAddressBookWhois();
void FillWhoisPage(HWND dialog, ListNode* list);
std::string WhoisStatus(ListNode* list);  // "Normal user", the operator text, or it with the detail

// The address book dialog's Addresses page.
extern int gAddressBookSelection;  // the nick box's selection when the dialog closed; -1 the first
extern int gAddressChanged;        // an address field was edited since the entry was loaded or saved
void ClearAddressFields(HWND dialog);
void ShowAddressEntry(HWND dialog, ListNode* entry);
int LoadAddressForNick(HWND dialog, const char* nick);  // 0 when the nick has no entry
void LoadSelectedAddress(HWND dialog);
void MatchTypedAddressNick(HWND dialog);
void UpdateAddressButton(HWND dialog);  // "Upd&ate" for a listed nick, else "&Add"
int SaveAddressEntry(HWND dialog, int fromWhois);  // 1 saved; 0 refused or failed (with a beep)
void DeleteAddressEntry(HWND dialog);
// The dialog as a whole: its tab table (with init also the selector and the hidden pages), closing with
// OK (saving the entry and applying the Notify and Options pages) or Cancel, and what its pages share.
void BuildAddressBookTabs(HWND dialog, int init);
void CloseAddressBook(HWND dialog, int result);
void ReplaceAddressBookList(ListNode* list);  // frees the held list and holds this one
std::string AddressItemText(HWND dialog, int id, size_t max);  // max 0: the whole text
std::string FirstWordOf(const std::string& text);              // up to the first blank, leading blanks skipped

// The Addresses page's picture: its bitmap and palette, the page painted last.
extern HBITMAP gAddressPicture;
extern HPALETTE gAddressPalette;
extern int gAddressBookPaintedPage;
int LoadAddressPicture(HWND dialog);  // from the hidden path field; 0 when a named file was refused
void FreeAddressPicture();
void PaintAddressPicture(HWND dialog);
int OnAddressPictureClick(HWND dialog, POINT point, int right);  // 1 when the click was on the frame

// The Who is? page: WHOIS and the CTCP requests for the nick of its Nick field (or the Addresses page's
// nick box for that page's Who is? button), and its buttons.
void SendAddressBookQuery(HWND dialog, int button, int replyField);
void ClearWhoisFields(HWND dialog);
int OnWhoisPageCommand(HWND dialog, int id, int code);  // 1 when the control is the page's

// The Notify page: the notify list edited in the page's list box, applied on OK.
extern int gNotifyListChanged;
extern int gNotifyWasOn;
extern std::string gNotifySoundDir;
extern int gNotifyEditGuard;
void FillNotifyPage(HWND dialog);
void ShowNotifyListItem(HWND dialog, int index, int withNick);
int FindNotifyListItem(HWND dialog, const char* nick);  // the index of that nick's entry, -1 none
void UpdateNotifyButton(HWND dialog);
void ClearNotifySelection(HWND dialog);  // no entry selected; note, sound and whois check emptied
void SetNotifyNick(HWND dialog, const char* nick);
void ApplyNotifyPage(HWND dialog);
int OnNotifyPageCommand(HWND dialog, int id, int code);

// The Options page: the e-mail program's path.
void FillAddressOptionsPage(HWND dialog);
void ApplyAddressOptionsPage(HWND dialog);
int OnAddressOptionsCommand(HWND dialog, int id, int code);

// The URL list's dialogs. The caller fills the entry buffers before the entry dialog and reads them
// after it; the marker "????" edits only the marker of several entries.
constexpr int kUrlEditTextSize = 256;
constexpr int kUrlEditMarkerSize = 5;
extern char gUrlEditDescription[kUrlEditTextSize];
extern char gUrlEditAddress[kUrlEditTextSize];
extern char gUrlEditMarker[kUrlEditMarkerSize];
extern std::string gUrlMatchText;  // what OK of the match dialog leaves
INT_PTR UrlMatchDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR UrlEntryDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

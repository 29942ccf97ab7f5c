// Commands, events and popups as the core, the IRC session and the interpreter reach them.
#pragma once

#include <cstdio>
#include <string>

#include "platform/types.h"

struct ListNode;
struct WindowInfo;

// Kind of the popup being tracked, read by HandlePopupCommand.
enum PopupKind : int {
  PK_NONE = -1,
  PK_STATUS = 0,
  PK_CHANNEL = 1,
  PK_QUERY = 2,
  PK_NICKLIST = 3,
  PK_CHANNELS_LIST = 4,
  PK_FINGER = 5,
  PK_URL_LIST = 6,
  PK_NOTIFY = 7,
  PK_LINKS = 8,
  PK_CUSTOM = 9,
  PK_SERVER = 10,
  PK_MENUBAR = 11,
  PK_TRAY = 12,
  PK_BACKGROUND = 13,
  PK_TOOLBAR = 14,
  PK_SWITCHBAR = 15,
};

// Passes of FireEvent.
enum EventPass : int {
  EP_RAW = 0,
  EP_ON = 1,
  EP_CTCP = 2,
  EP_PRE_DISPLAY = 4,
};

// Kinds of AppendScriptMenus besides building a popup (0).
enum ScriptMenuKind : int {
  SMK_POPUP = 0,
  SMK_DCLICK = 1,
  SMK_ANY_SECTION = 2,  // only tells whether an enabled menu section matches the name
  SMK_SCLICK = 3,
  SMK_MOUSE = 4,
  SMK_DROP = 5,
  SMK_UCLICK = 6,
};

// Remote file types (RemoteFileType).
enum ScriptFileType : int {
  SFT_USERS = 0,
  SFT_VARIABLES = 1,
  SFT_SCRIPT = 2,
  RFT_USERS = SFT_USERS,
  RFT_VARIABLES = SFT_VARIABLES,
  RFT_SCRIPT = SFT_SCRIPT,
};

// Compiled line classes of remote scripts (the line node's value).
enum ScriptLineClass : int {
  SLC_NONE = 0,  // inside braces, comment or empty, or a group start inside an open group
  SLC_BODY = SLC_NONE,
  SLC_RAW = 1,
  SLC_ON = 2,
  SLC_CTCP = 3,
  SLC_OTHER = 4,
  SLC_GROUP_END = 5,
  SLC_GROUP_ON = 6,
  SLC_GROUP_OFF = 7,
  SLC_ALIAS = 9,
  SLC_MENU = 10,
};

// START state of a remote script.
enum ScriptStartState : int {
  SSS_DONE = 0,
  SSS_PENDING = 1,
  SSS_RUNNING = 2,
};

// One loaded alias, popup, users, variables or remote script file.
struct ScriptFile {
  std::string path;        // at most 255 characters
  std::string header;      // "[aliases]" for alias files
  int type = 0;            // remote files: ScriptFileType
  int viewMenuId = 0;      // the script editor's View-menu item
  int startState = 0;      // remote scripts: ScriptStartState
  int modified = 0;        // 1 makes the file be saved
  int currentInEditor = 0; // the file the script editor shows on its page
  int caret = 0;           // the editor's caret, kept between openings
  int firstVisibleLine = 0;
  ListNode* lines = nullptr;
  // Remote scripts: a bit (1 << kind) for each kind of event line it holds (SLC_RAW, SLC_ON, SLC_CTCP),
  // set when its lines are compiled; until then every kind, so that it is always scanned.
  unsigned eventLineKinds = ~0u;
  ScriptFile* next = nullptr;
};

// One /timer record, in the order /timer keeps them.
struct ScriptTimer {
  std::string name;         // up to 100 characters
  int delay = 0;            // milliseconds for a millisecond timer (timerId not 0), else seconds
  int repetitionsLeft = 0;  // 0 endless, -1 finished
  int ticks = 0;            // seconds since the last run; -1 while its command runs
  int alarmHour = -1;       // -1 when not set
  int alarmMinute = -1;
  UINT timerId = 0;         // the main window's system timer of a millisecond timer, else 0
  int echo = 0;             // reports "* Timer %s halted" when it finishes
  int offline = 0;          // runs while offline
  unsigned long long serial = 0;  // never reused: the walk finds records again by it, not by pointer
  std::string command;      // up to 699 characters, already evaluated: it runs as it stands
  HWND window = nullptr;    // where its output goes
  ScriptFile* script = nullptr;  // the remote script current when it was made
  ScriptTimer* next = nullptr;
};

// One script socket, in gScriptSockets in creation order (commands/sockets.cpp).
enum ScriptSocketState : int {
  SOCK_LISTENING = 1,
  SOCK_ACTIVE = 2,
  SOCK_CONNECTING = 3,
};
enum ScriptSocketReadState : int {
  READ_NONE = 0,
  READ_DONE = 1,
  READ_MORE = 2,
  READ_LOOKUP = 4,  // its host lookup is pending
};
struct ScriptSocket {
  std::string name;          // at most 90 characters; empty for a connection accepted and not yet named
  std::string address;       // dotted IP of the peer (the local one when listening); the host while resolved
  int port = 0;
  std::string mark;          // at most 512 characters
  std::string receiveQueue;  // at most 4096 bytes not yet read
  int bytesRead = 0;         // bytes taken by the last /sockread ($sockbr)
  std::string sendQueue;     // at most 8192 bytes waiting to be sent
  int state = 0;             // ScriptSocketState
  int readState = READ_NONE;
  unsigned long sent = 0;
  unsigned long received = 0;
  long long lastSend = 0;     // seconds since 1970
  long long lastReceive = 0;
  int connectFailed = 0;     // a failed /sockopen waiting for its SOCKOPEN report
  int socket = -1;
  ScriptSocket* next = nullptr;
};

// What a /play request plays of its file.
enum PlayMode : int {
  PLAY_WHOLE = 0,
  PLAY_RANDOM = 1,
  PLAY_LINE = 2,
  PLAY_TOPIC = 3,
};

// How EndPlayRequest ends the head of the queue.
enum PlayEndMode : int {
  PEM_STOPPED = 0,
  PEM_COMPLETE = 1,
  PEM_SILENT = 2,
  PEM_CLEAR = 5,  // every request
};

// One /play request; the head of gPlayQueue plays (or is paused behind a priority request).
struct PlayRequest {
  char target[101] = {};  // the nick or channel the lines go to (at most 99), "status window" with -s
  HWND window = nullptr;  // where the command ran
  int commands = 0;       // lines run as commands
  int paused = 0;
  std::string path;       // at most 255 characters
  std::string topic;      // "[name]" for PLAY_TOPIC
  long size = 0;
  long sent = 0;          // bytes of the lines sent, line ends not counted
  int line = 0;           // PLAY_LINE and PLAY_RANDOM, counted down while reading
  int mode = PLAY_WHOLE;
  int delay = 1000;       // milliseconds between lines
  int echo = 1;           // notices printed; "/msg" rather than "/.msg"
  std::FILE* file = nullptr;
  PlayRequest* next = nullptr;
};

extern int gAway;                     // the away mark
extern ListNode* gBinaryVariables;    // &name variables, freed when an outermost run ends (commands/binvars.cpp)
extern HWND gEventWindow;             // the window a script event belongs to
extern std::string gEventText;        // the input line (INPUT), the line a DCC chat received (CHAT, SERV)
extern int gFilteredCount;            // lines copied by the last /filter
extern PlayRequest* gPlayQueue;       // null when none
extern ScriptTimer* gScriptTimers;    // null when none
extern ListNode* gTimedUnbans;        // text "channel mask", value the seconds left
extern ListNode* gSoundQueue;         // file names, value 1/2 waiting, 3/4 playing (wave/MIDI)
extern ListNode* gPerformList;
extern ListNode* gDdeQueue;           // DDE client transactions waiting
extern ListNode* gCollectedMenuLines; // command lines of a mouse event, taken by the caller
extern ListNode* gEventSounds;
extern ListNode* gJoinWindowModes;    // pending joins that asked for a minimised or maximised window
extern int gDdeIdleCount;             // ticks until the DDE client conversation is closed
extern HMENU gPopupMenu;              // the popup being built, null when none
extern HMENU gMenubarPopup;           // the menu bar's script popup, null when none
extern int gPopupKind;                // PopupKind of the popup that was shown
extern ScriptFile* gPopupFiles;
extern ScriptFile* gRemoteFiles;
extern ScriptFile* gCurrentScript;

// Events and scripts.
int FireEvent(const char* name, int pass);  // 0 when a script halted the default action
int FireSocketEvent(const char* name, ScriptSocket* record, int error);
void RunScriptInitEvents(int afterLoad);
void RunPerformOnConnect();
int RunFunctionKey(const char* aliasName);
ScriptFile* FindRemoteFile(const char* path, int type);
ScriptFile* FindRemoteFileByType(int type);
// Adds an entry (replace 1) or merges levels into it; RemoveUserEntry removes entries or levels. The
// messages appear with echo in a text window.
int AddUserEntry(const char* name, const char* levels, int replace, HWND window, const char* mask, int echo);
void RemoveUserEntry(const char* mask, const char* levels, HWND window, int echo);
int TakeJoinWindowMode(const char* channel);  // 1 minimised, 2 maximised, 0 none
int HandleSoundRequest(HWND window, const char* nick, const char* text);

// Popup file kinds, by their section headers.
enum PopupType : int {
  PT_STATUS = 0,    // "[mpopup]"
  PT_CHANNEL = 1,   // "[cpopup]"
  PT_QUERY = 2,     // "[qpopup]"
  PT_NICKLIST = 3,  // "[lpopup]"
  PT_MENUBAR = 4,   // "[bpopup]"
  PT_CUSTOM = 5,    // "[upopup]"
};

// Files and lists of the settings.
ScriptFile* LoadPopupFile(const char* path, int type);  // null when it cannot be loaded
int SavePopupFile(const char* path, int type);          // 1 written
void LoadEventSounds();
void LoadPerformList();
void LoadPopupFiles();
void SavePopupFileList(int saveModified);
void LoadRemoteFiles();
void SaveRemoteFileList(int saveModified);
void FreePopupFiles();
void FreeRemoteFiles();
void SaveDdeSettings();
const char* GetEventSound(int index, char* buffer);  // null when none is set

// Popups and menus.
int HandlePopupCommand(HWND window, int id);
int ActivateWindowMenuItem(int id);
int OpenHelpMenuItem(WPARAM wParam);
void UpdateHelpMenu();
void UpdateWindowMenu();
void RebuildMenubarPopup(int fill, int redraw);
void ClosePopupMenus();
// Appends the scripts' menu sections named for the popup to menu (kind SMK_POPUP), tells whether one
// exists (SMK_ANY_SECTION), or collects a mouse event's lines into gCollectedMenuLines; 1 when a section
// matched.
int AppendScriptMenus(HMENU menu, const char* name, int kind);
void SetConnectMenuText(const char* text);
// The finger item of the menu bar for a query that starts (1) or ends (0).
void SetFingerMenuItem(int fingering);
void ShowBackgroundPopup(LPARAM point);
// The fixed popups of the bars: right-clicks on the toolbar's empty space, its setup button, and the
// switchbar's empty space (screen points).
void ShowToolbarPopup(LPARAM point);
void ShowServerPopup();
void ShowSwitchbarPopup(LPARAM point);
int ShowPopupMenu(HWND window, int kind, LPARAM point);
void BuildStatusPopup();
void BuildChannelPopup();
void BuildQueryPopup();
void BuildNicklistPopup();
void BuildChannelsListPopup();
void BuildFingerPopup();
void BuildUrlListPopup();
void BuildNotifyPopup();
void BuildLinksPopup();
void BuildCustomWindowPopup(WindowInfo* record);

// Timers, /play, DDE and sounds.
void TickTimers(UINT id, char* scratch);
void DropTimers(int all);
// One step of the play timer for the head of the queue.
void PlayNextLine(char* scratch);
// Ends the head (every request with PEM_CLEAR) and starts the next one.
void EndPlayRequest(int mode, char* scratch);
// Starts or resumes the head: 0 started or nothing queued, 2 it cannot start.
int StartPlayRequest(char* scratch);
int PlaySoundFile(const char* file, char* scratch, int mode);
int InitDde();
void ShutdownDde();
void ProcessDdeQueue();
void CloseDdeConversation();

// Script sockets.
void OnSockAccept(WPARAM socket, LPARAM notice);
void OnSockConnect(WPARAM socket, LPARAM notice);
void OnSockRead(WPARAM socket, LPARAM notice);
void OnSockWrite(WPARAM socket, LPARAM notice);
int IsScriptSocket(const ScriptSocket* record);
ScriptSocket* NewScriptSocket();  // appended; null when out of memory
void FreeScriptSocket(ScriptSocket* record);
void CloseAllScriptSockets();
extern ScriptSocket* gScriptSockets;  // every script socket, null when none
// Opens the record's TCP socket toward its address and port: 0 started, 1 socket error, 2 connect failed,
// 3 invalid address.
int ConnectScriptSocket(ScriptSocket* record);

// The sound devices opened under the aliases "wystwav" and "wystmid" (0 while closed).
extern UINT gWaveDeviceId;
extern UINT gMidiDeviceId;
// Sends a string command to the sound devices ("close wystwav").
void SendSoundCommand(const char* command);

// Picture windows.
void ClearPictureWindow(WindowInfo* record, int repaint);
void PaintPictureWindow(WindowInfo* record);
void GrowPictureBitmap(WindowInfo* record);
void FreeBitmapCache(int withPalettes);  // with the flag palettes go too, else only those no window holds
int IsCachedPalette(HPALETTE palette);   // 1 when an entry of the bitmap cache holds it
int IsWindowPalette(HPALETTE palette);   // 1 when a window record holds it


// DCC and peer services as the core, the IRC session and the interpreter reach them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/window.h"

struct ListNode;

enum DccChatState : int {
  DCHAT_IDLE = 0,
  DCHAT_OFFERED = 1,  // own offer sent: listening, or waiting for the answer to a passive offer
  DCHAT_CONNECTING = 2,
  DCHAT_CONNECTED = 3,
  DCHAT_CONNECT_QUEUED = 4,  // to be connected from the queue
  DCHAT_REQUEST_QUEUED = 5,  // an incoming offer or DCC-server request waiting to be accepted
};

enum DccSendState : int {
  DSEND_IDLE = 0,
  DSEND_STARTING = 1,
  DSEND_SENDING = 2,
  DSEND_TIMED_OUT = 5,
  DSEND_DONE = 9,
};

enum DccGetState : int {
  DGET_IDLE = 0,
  DGET_OFFERED = 1,
  DGET_CONNECTING = 2,
  DGET_RESUME_ASKED = 3,
  DGET_RECEIVING = 4,
  DGET_TIMED_OUT = 5,
  DGET_DONE = 9,
};

// The DCC-server side of a chat session.
enum DccServerRole : int {
  DSROLE_NONE = 0,          // a session made by CTCP
  DSROLE_GREET = 1,         // toward a peer's DCC server, the request line not sent yet
  DSROLE_AWAIT_REPLY = 2,   // the request line sent, its reply awaited
  DSROLE_DONE = 3,          // the reply accepted, or a request that came in on the own DCC server
};

// What a fileserver session sends next; commands are taken only in FSO_IDLE and FSO_WAIT_MORE.
enum FileserverOutputState : int {
  FSO_IDLE = 0,
  FSO_BANNER = 1,
  FSO_USAGE = 2,
  FSO_OPEN_FILE = 3,      // open the text file named in the scratch
  FSO_PROMPT = 4,
  FSO_RESEND_LINE = 5,    // the text line in the scratch went short
  FSO_READ_LINES = 6,
  FSO_PENDING_REPLY = 7,  // the reply in the scratch
  FSO_LISTING = 8,        // the output lines
  FSO_PAGE_PROMPT = 9,
  FSO_WAIT_MORE = 10,     // waiting for "c" (more) or anything else (stop)
};

// Fileserver output state that queues the idle warning.
constexpr int FSERVE_OUTPUT_IDLE = FSO_IDLE;
constexpr int FSERVE_OUTPUT_WARNING = FSO_PENDING_REPLY;

// One DCC chat or fileserver connection, in gDccChats in creation order.
struct DccChatSession {
  HWND window = nullptr;
  std::string nick;        // at most 100 characters
  std::string address;     // user@host or the resolved host name
  std::string ipText;      // dotted
  int state = DCHAT_IDLE;
  std::uint16_t port = 0;
  int fileserver = 0;      // 1 for a fileserver connection (this side serves files)
  std::string homeDir;     // fileserver root, no trailing "/"
  std::string currentDir;  // of a fileserver connection
  int outputState = FSERVE_OUTPUT_IDLE;
  std::string nextOutput;  // the scratch: welcome file path, text file path, a line or reply to send
  std::FILE* textFile = nullptr;  // the fileserver's open text file
  int linesPerPage = 20;
  int linesSent = 0;       // on this page
  long long textSize = 0;  // of the text file being read
  int wideColumns = 4;
  int getsPerUser = 1;     // 1..20
  int wide = 0;
  int sizesInBytes = 1;
  ListNode* outputLines = nullptr;  // listing lines waiting to be sent
  int requestKind = 0;     // toward a peer's DCC server: 1 asks for a fileserver, 0 for a chat
  std::string remoteDir;   // toward a peer's fileserver: its folder as its last prompt named it
  std::string unsent;      // bytes the socket has not taken yet, sent in order before anything else
  int dccServerRole = DSROLE_NONE;
  int dccServerCode = 0;   // the code of the peer's DCC-server reply: 101, 111, 150, 151
  int remote = 0;          // started by a script event: no dialogs or end beeps, reports in the status window
  std::string line;        // the received line being assembled, at most 680 characters
  int ownToken = 0;        // also the firewall owner key
  int peerToken = 0;
  long long lastActivity = 0;  // seconds
  int socket = -1;
  DccChatSession* next = nullptr;
};

// One file being sent, in gDccSends.
struct DccSendSession {
  HWND window = nullptr;
  std::string nick;
  std::string ipText;
  std::string folder;
  std::string fileName;
  int state = DSEND_IDLE;
  int token = 0;
  std::uint16_t port = 0;
  int blockSize = 0;
  std::uint32_t acknowledged = 0;
  std::uint32_t sent = 0;
  int percentage = 0;
  int switchbarThreshold = 0;  // percent at which the switchbar button is repainted next; negative once ended
  std::uint32_t fileSize = 0;
  std::uint32_t resumePosition = 0;
  long long startTime = 0;
  long long endTime = 0;       // kept current by the tick while the send runs
  long long lastActivity = 0;
  long long paneUpdateTime = 0;
  int pumpCounter = 0;
  int remote = 0;              // started by a remote request
  int dccServerMode = 0;
  int socket = -1;
  int file = -1;               // the file being sent, -1 when closed
  std::string targetHost;      // DCC-server mode: the host as typed, without its port
  std::string statusText1;     // the pane's two status lines, the newer below
  std::string statusText2;
  int serverReply = 0;         // the code of the peer's DCC-server reply
  std::string replyLine;       // what has come of that reply's line
  unsigned char ackBytes[4] = {};  // an acknowledgement not yet complete
  int ackCount = 0;                // its bytes so far, 0..3
  int progressParts = 0;           // what of the progress waits for the next frame
  DccSendSession* next = nullptr;
};

// One file being received, in gDccGets.
struct DccGetSession {
  HWND window = nullptr;
  std::string nick;  // at most 55 characters
  std::string senderAddress;
  std::string ipText;
  std::string folder;
  std::string fileName;  // at most 256 characters
  int state = DGET_IDLE;
  int token = 0;
  std::uint16_t port = 0;
  std::uint32_t size = 0;
  std::uint32_t resumePosition = 0;
  std::uint32_t received = 0;
  int percentage = 0;
  int switchbarThreshold = 0;  // percent at which the switchbar button is repainted next; negative once ended
  long long startTime = 0;
  long long lastUpdate = 0;
  long long lastActivity = 0;
  long long paneUpdateTime = 0;
  int dccServerMode = 0;
  int subState = 0;  // a DCC-server get: 120, or 130 before the request is sent and 131 after
  int socket = -1;
  int file = -1;             // the file being written, -1 when closed
  int listening = 0;         // 1 while a passive get waits on its own listening socket
  std::string replyLine;     // what has come of the "131" reply's line
  int ackWaiting = 0;        // 1 while an acknowledgement waits for a write notice: reading stops
  int progressParts = 0;     // what of the progress waits for the next frame
  std::string statusText1;  // the pane's two status lines, the newer below
  std::string statusText2;
  DccGetSession* next = nullptr;
};

extern DccSendSession* gDccSends;
extern DccGetSession* gDccGets;
extern DccChatSession* gDccChats;
extern DccSendSession* gEventDccSend;
extern DccGetSession* gEventDccGet;
extern DccChatSession* gEventDccChat;
extern int gFingerActive;          // 1 while a finger query runs
extern char gFingerHost[100];      // the finger target, at most 95 characters
extern ListNode* gFingerHistory;   // recent finger targets
extern ListNode* gExtensionRules;  // file-type rules
extern int gMinimiseNextDcc;
extern int gDccSendPumpTimer;      // TIMER_DCCSEND_PUMP is running
extern int gDccProgressTimer;      // TIMER_DCC_PROGRESS is running: transfers' progress waits for it
extern int gDccServerRequestCount; // seconds left for the DCC server's request connection
extern int gChatRequestCount;      // seconds left for the incoming-chat dialog
extern HWND gChatRequestDlg;
extern int gFileRequestCount;      // seconds left for the incoming-file or file-exists dialog
extern HWND gFileRequestDlg;
extern int gFingerSocket;          // finger client, -1 when closed
extern int gFingerServerSocket;    // finger server listener, -1 when closed
extern int gFingerServerClient;    // finger server connection, -1 when closed
extern int gDccServerSocket;       // DCC server listener, -1 when closed

// Session look-ups; null for -1, a null handle or none.
DccSendSession* FindDccSendBySocket(WPARAM socket);
DccGetSession* FindDccGetBySocket(WPARAM socket);
DccChatSession* FindDccChatBySocket(WPARAM socket);
DccChatSession* FindDccChatByWindow(HWND window);
DccSendSession* FindDccSendByWindow(HWND window);
DccGetSession* FindDccGetByWindow(HWND window);

// Notice handlers of the frame; each returns at once for a null session.
void OnDccGetConnect(DccGetSession* session);
void OnDccGetRead(DccGetSession* session);
void SendDccGetAck(DccGetSession* session);
void FinishDccGet(DccGetSession* session);
void OnDccSendServerReply(DccSendSession* session);
void OnDccSendAccept(DccSendSession* session);
void OnDccSendAck(DccSendSession* session);
void SendDccSendBlock(DccSendSession* session);
void FinishDccSend(DccSendSession* session);
void OnDccChatConnect(DccChatSession* session);
void OnDccChatAccept(DccChatSession* session);
void OnDccChatRead(DccChatSession* session);
void PumpFileserverOutput(DccChatSession* session);
void CloseDccChat(DccChatSession* session);
void ProcessDccGetQueue();
void ProcessDccChatQueue();
void OnFingerResolved(LPARAM notice);
void OnFingerConnect(LPARAM notice);
void OnFingerRead();
void StartFingerServer();
void OnFingerServerAccept();
void OnFingerServerRead(LPARAM socket);
void OnFingerServerWrite(LPARAM socket);
void StartDccServer();
void OnDccServerAccept();
void OnDccServerRead(LPARAM notice);
void CloseDccServerRequest(int keepListener);

// Session ends and events.
void FailDccChat(const char* text, DccChatSession* session);
void FailDccSend(const char* text, DccSendSession* session);
void FailDccGet(const char* text, DccGetSession* session, int beep);
void FreeDccSendSession(DccSendSession* session, int keep);
void FreeDccGetSession(DccGetSession* session, int keep);
void FreeDccChatSession(DccChatSession* session, int keep);
// Fires the event with gEventDccChat and gEventWindow set; 0 when a script halted the default.
int FireDccChatEvent(const char* name, DccChatSession* session, int pass);
// Chat sessions and their lines.
DccChatSession* NewDccChatSession();  // appended to gDccChats; null when out of memory
int IsDccChatSession(const DccChatSession* session);  // still in the list
void SplitDccChatLines(DccChatSession* session, int count);
void HandleDccChatLine(DccChatSession* session);
// 1 when the whole text went; a chat session keeps what the socket did not take and sends it in order
// on the socket's write events (a text that would overfill that queue is refused with a line).
int SendDccChatText(DccChatSession* session, const char* text);
void SendDccChatPending(DccChatSession* session);  // a write event on a chat session
void ReportDccChatInStatus(DccChatSession* session, const char* text);
void BeepDccChatEnd(DccChatSession* session);
void FireDccSendFailEvent(DccSendSession* session);
void FireDccGetFailEvent(DccGetSession* session);
void BeepDccSendEnd(DccSendSession* session);
void BeepDccGetEnd();
// Parts of a transfer pane to draw.
constexpr int DCC_PANE_TIMES = 1;
constexpr int DCC_PANE_COUNTS = 2;
constexpr int DCC_PANE_BAR = 4;
constexpr int DCC_PANE_TEXT = 8;
constexpr int DCC_PANE_ALL = 0xff;
// A text, when not null, is first added to the status texts (kept even when nothing is drawn).
void DrawDccSendPane(DccSendSession* session, int parts, const char* text = nullptr);
void DrawDccGetPane(DccGetSession* session, int parts, const char* text = nullptr);

// Start-up, commands and finger.
void LoadExtensionRules();
void AddSoundExtensionRules();
void SaveExtensionRules();
// Mode 0: the folder for the name; mode 1: the application, or "/" and the command, or "". The output
// holds kExtensionOutputSize characters.
constexpr int kExtensionOutputSize = 260;
void LookupExtensionRule(const char* fileName, char* output, int mode);
// Listening on a free port (dcc/listen.cpp): a listening TCP socket on a port of first..last that no live
// session or script socket holds, or INVALID_SOCKET; with chosenPort the system picks one when the range
// gives none, and the port comes back there (0 on failure).
int ListenOnFreePort(std::uint16_t first, std::uint16_t last, std::uint16_t* chosenPort);
int IsPortFree(int port);  // 1 when the one port could be listened on
// Connections and offers that the lookup queue and the firewall client continue.
int ConnectDccChat(DccChatSession* session);  // 1 under way, 0 failed
void ConnectDccSend(DccSendSession* session);
void OfferDccSend(DccSendSession* session, const char* address, int port);
// The notice and the offer; a zero address and port make a passive offer with the own token.
void SendDccChatOffer(DccChatSession* session, const char* address, unsigned long addressNumber);
void SendDccSendOffer(const char* nick, const char* fileName, unsigned long address, int port, std::uint32_t size,
                      int token);
// One send per file of the tab-separated list; 1 when the last file was started.
int StartDccSend(const char* target, const char* file, int remote);
void BeginFingerRequest();
void EndFinger(const char* message);
INT_PTR DccOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// DCC chat offers and sessions (dcc/chat.cpp).
// Kinds of StartDccChat: a chat, a fileserver served to the target, a fileserver asked of a peer's DCC server.
constexpr int DCC_CHAT_KIND_CHAT = 0;
constexpr int DCC_CHAT_KIND_FSERVE = 1;
constexpr int DCC_CHAT_KIND_FSERVE_ASK = 2;
// An own offer to the target (the nick dialog asks when it is empty and the start is not remote); a
// target with a '.' or kind 2 goes to the peer's DCC server. 1 when under way, 0 when refused.
int StartDccChat(const char* target, int kind = DCC_CHAT_KIND_CHAT, int remote = 0, const char* homeFolder = nullptr,
                 const char* welcomeFile = nullptr, int getsPerUser = 1);
int NewDccChatToken();  // 1..9000, then upward past the tokens other sessions hold
int ListenDccChat(DccChatSession* session);  // listens and sends the offer; 0 failed
void OpenDccChatWindow(DccChatSession* session);
void AskDccChatRequest(DccChatSession* session);
void EnableDccChatInput(DccChatSession* session, int enable);

// DCC server (dcc/dccserver.cpp).
constexpr int kDccServerLineMax = 255;  // bytes of a request line read at once
// Cuts the line at its first CR, then its first LF; 0 when it is then empty.
int TrimDccServerLine(char* line);
int TrimDccServerLine(std::string& line);
// 0 for a nick over 30 characters or empty before its first blank; else cut there, every character but
// A-Z, a-z and 0-9 made '_', 1.
int CheckDccServerNick(std::string& nick);
void ConnectDccServerChat(const char* target, int kind);
int AcceptDccServerChat(DccChatSession* session);
int ParseDccServerReply(DccChatSession* session);  // 1 when the peer's DCC server accepted
// A get of a file from the peer whose fileserver this client side session talks to ("130" request).
// A line from a peer's fileserver: its prompt "[\\folder]" tells the folder that "130" requests name.
void NoteFileserverPrompt(DccChatSession* session, const std::string& line);

// Fileserver (dcc/fileserver.cpp).
int SendFileserverText(DccChatSession* session, const char* text);  // 1 when all of it went
void RunFileserverCommand(DccChatSession* session);  // the line in the session's line buffer
// The path of the named file (its bare name only) in the session's current folder: 0 unless it is a file
// that lies, every link followed, inside the home folder.
int ResolveFileserverFile(const DccChatSession* session, const std::string& name, std::string* path);
int ListFileserverDirectory(DccChatSession* session, const std::string& folder, const std::string& mask);  // 0 out of memory
// Finger client and server (dcc/finger.cpp).
constexpr int kFingerUserMax = 90;
constexpr int kFingerHostMax = 95;
extern char gFingerUser[kFingerUserMax + 1];  // the target's user part, empty for a host-only query
extern int gFingerPort;             // the port the client asks, 79
extern int gFingerServerPort;       // 79 unless [finger] port says otherwise
extern int gFingerServerCountdown;  // seconds left for the finger server's client
int StartFinger(const char* target, int fromEvent);  // 1 started or waiting for USERHOST
void SplitFingerTarget();
void ShowFingerReply(const char* bytes, int count);
void CloseFingerServerClient(int keepListener);
void EvaluateFingerLine(std::string& line);

// Transfer panes (dcc/panes.cpp).
void DrawDccProgressBar(HDC dc, HWND window, const RECT* rect, int percent);
void AddDccStatusText(std::string& text1, std::string& text2, const char* text);
// The times part of a pane: elapsed time, time left and rate from the start, the last time, the bytes
// moved since the start and the bytes still to come.
struct PaneTimes {
  std::string time;
  std::string left;
  std::string rate;
};
void FormatDccPaneTimes(long long start, long long last, std::uint64_t moved, std::uint64_t remaining, int sizeKnown,
                        PaneTimes* times);
// The first row's peer: the nick, and in a DCC-server mode the host in parentheses when it differs.
std::string DccPanePeerText(const std::string& nick, const std::string& host, int dccServerMode);

// DCC options dialog (ui/dccoptions.cpp).
void SetupDccOptionsPages(HWND dialog, int init);
INT_PTR ExtensionRuleDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Operations of the send code that the commands call.
int IsDccSendLimitReached();

// DCC send and get sessions and their data phase (dcc/send.cpp, dcc/get.cpp, dcc/transfer.cpp).
enum DccSendServerMode : int {
  DSMODE_NONE = 0,
  DSMODE_CONNECT = 1,     // connecting to a peer's DCC server
  DSMODE_AWAIT_121 = 2,   // "120" sent
  DSMODE_ANSWER_130 = 3,  // answering a peer's "130" request, waiting for "132"
};
enum DccGetServerMode : int {
  DGMODE_NONE = 0,
  DGMODE_INCOMING_120 = 1,
  DGMODE_REQUEST_130 = 2,
};
DccSendSession* NewDccSendSession();  // appended to gDccSends; null when out of memory
int NewDccSendToken();                // 1..9000, held by no send
int IsDccSendSession(const DccSendSession* session);
int ListenDccSend(DccSendSession* session);  // 1 offered (or offering), 0 failed
void ReportDccSendInStatus(DccSendSession* session, const char* text);  // closes the window
// The progress of a transfer: its percent at once, its pane, title and switchbar button at the next
// frame (TIMER_DCC_PROGRESS), or at once by the Paint forms.
void ShowDccSendProgress(DccSendSession* session);
void PaintDccSendProgress(DccSendSession* session);
void OnDccProgressTimer();
void TakeWaitingDccSendAcks(DccSendSession* session);  // the acknowledgements that have come, without waiting
void RequestNextDccSendBlock(DccSendSession* session);  // posted, or left to the pump timer
DccGetSession* NewDccGetSession();    // appended to gDccGets; null when out of memory
int NewDccGetToken();
int IsDccGetSession(const DccGetSession* session);
int AskDccGetOffer(DccGetSession* session);    // 1 accept; 0 refused and the session is gone
int ChooseDccGetFile(DccGetSession* session);  // 1 go on (resume offset in gDccGetResumeSize); 0 refused
int AcceptDccGet(DccGetSession* session);
void ConnectDccGet(DccGetSession* session);
void StartDccGetReceiving(DccGetSession* session);
// Asks the peer whose DCC server opened the fileserver session for a file with a "130" line; 0 when
// nothing was started.
int RequestDccServerGet(DccChatSession* session, const char* file);
void ReportDccGetInStatus(DccGetSession* session, const char* text);  // closes the window
void ShowDccGetProgress(DccGetSession* session);
void PaintDccGetProgress(DccGetSession* session);

// Helpers the DCC services share (dcc/shared.cpp).
long long DccNow();  // seconds
std::string CutDccText(std::string text, std::size_t max);
std::string DottedSocketAddress(std::uint32_t networkOrder);  // an IPv4 address as the socket holds it
unsigned long DottedAddressNumber(const char* dotted);   // first byte most significant; 0 when not dotted
// The next blank-separated word from *at, which ends past it.
std::string NextDccWord(const std::string& text, std::size_t* at);
void CloseDccSocket(int& socket);  // when open; then -1
void CloseDccFile(int& file);      // a descriptor, when open; then -1
// Accepts the connection waiting on a session's own listener, which closes; the connection (its peer's
// dotted address in peerIp), or -1.
int TakeDccConnection(int& listener, std::string* peerIp);
void SendDccLine(int socket, const std::string& line);  // once, unchecked: a DCC-server line
// One status-window line: a listener of the service (the DCC or finger server) could not be opened on
// its port, with the reason the socket error gives ("is in use" for a taken port).
void ReportListenFailure(const char* service, int port, int error);
// Reads a DCC-server line across reads: appends to line what has arrived up to and with the next line
// feed, never a byte past it, at most max bytes in all. 1 when the line is whole (its line feed came or
// max bytes did), 0 when more must come, -1 when the peer closed or the read failed.
constexpr std::size_t kDccLineReadMax = 4096;
int ReadDccLine(int socket, std::string& line, std::size_t max);
void RepaintDccSwitchbarButton(HWND window);
// The end line's time and rate of a transfer from its start to its last time; "n/a" before it started.
std::string DccTransferDuration(long long start, long long end);
std::string DccTransferRate(long long start, long long end, std::uint32_t moved);

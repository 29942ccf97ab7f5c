// IRC session: the server connection, the send and receive paths, flood control, the line dispatcher,
// address masks and the server list, as the rest of the program reaches them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/core.h"
#include "platform/socket.h"
#include "platform/types.h"

struct ListNode;

// ---------------------------------------------------------------------------------------------------
// Text limits of the session.
constexpr int IRC_FIELD_SIZE = 100;       // every char[100] field of the connection
constexpr int SERVER_READ_MAX = 699;      // bytes taken from the socket per read notice
constexpr int SERVER_LINE_MAX = 680;      // a server line is cut here
constexpr int SERVER_TOKENS_MAX = 360;    // token pointers of one line, the closing null included
constexpr int SERVER_TEXT_SIZE = 750;     // gServerText

// ---------------------------------------------------------------------------------------------------
// ServerConnection: the one server connection, kept as module state.

// Identity (the [wyst] section of the settings file).
extern char gNick[IRC_FIELD_SIZE];
extern char gAltNick[IRC_FIELD_SIZE];
extern int gAltNickInUse;  // the nick in use is gAltNick while set, else gNick
extern char gFullName[IRC_FIELD_SIZE];
extern char gEmail[IRC_FIELD_SIZE];

// Current server.
extern char gServerDescription[IRC_FIELD_SIZE];
extern char gServerGroupName[IRC_FIELD_SIZE];
extern char gServerHost[IRC_FIELD_SIZE];
extern std::uint16_t gServerPort;
extern char gServerPassword[IRC_FIELD_SIZE];
extern char gServerName[IRC_FIELD_SIZE];  // the host during an attempt, the server's own name from 001

// Options ([options], loaded and saved by the options module).
extern int gDefaultPort;          // n5[10], 6667
extern int gAlwaysGetHost;        // n1[11], 1
extern int gAlwaysGetIp;          // n3[11], 1
extern int gLocalIpByServer;      // n2[4], 1: the local address is learnt from the server
extern int gRetryOn;              // n4[14], 0
extern int gRetryCount;           // n4[15], 99
extern int gRetryDelay;           // n4[16], 60 seconds
extern int gTryNextInGroup;       // n2[23], 1
extern int gReconnectOn;          // n3[4], 0
extern int gRejoinOnConnect;      // n2[26], 0
extern int gDisconnectSoundMode;  // n1[9], 1
extern int gInvisible;            // n4[9], 0

// The names under which the commands, DCC and dialogs know some of the options above.
inline int& gLookupViaServer = gLocalIpByServer;
inline int& gReconnect = gReconnectOn;
inline int& gTryNextServer = gTryNextInGroup;

// Run-time state.
extern SOCKET gServerSocket;  // INVALID_SOCKET (-1) when none
extern HANDLE gLocalLookup;   // pending lookups, null when none
extern HANDLE gServerLookup;
extern int gLocalLookupPending;
extern int gConnecting;   // from the start of an attempt until the first data
extern int gConnected;    // from the first data until the close
extern int gRegistered;   // from 001 until the next attempt
extern int gMotdPending;  // 1 at an attempt's start, 2 once the MOTD begins, 0 after its end
extern int gRetryScheduled;
extern int gConnectAttempt;  // attempt number in a run of retries, 0 after the run
extern int gConnectSeconds;  // seconds of the running attempt, 0 when none is timed
extern int gQuitSent;
extern int gConnectionClosed;
extern int gInDisconnectEvent;
extern int gConnectFailure;      // a ConnectFailure code
extern ListNode* gOtherAddresses;  // further addresses of the server host, dotted
extern std::uint32_t gServerAddress;  // gServerName as a dotted address, all ones for a name
extern char gLocalHost[IRC_FIELD_SIZE];
extern char gLocalIpText[IRC_FIELD_SIZE];
extern std::uint32_t gLocalIp;       // host order, 0 unknown
extern std::uint32_t gLocalAddress;  // network order: the socket's own address at the first data
extern int gNickUnconfirmed;
extern int gNickRefused;  // both nicks refused during registration
extern int gServerKind;   // bits from the 004 reply
extern int gRegistering;  // from the connect notice until the end of the message of the day
inline int& gConnectRetryPending = gRetryScheduled;
inline int& gNicksRefused = gNickRefused;
inline int& gServerFeatures = gServerKind;
inline std::string& gJoinOnConnect = gStartChannels;

enum ConnectFailure {
  CF_NONE = 0,
  CF_NO_LOCAL_HOST = 1,
  CF_LOCAL_UNRESOLVED = 2,
  CF_SERVER_UNRESOLVED = 3,
  CF_CONNECT_FAILED = 4,
  CF_LOST_BEFORE_WELCOME = 5,
};

// Starts the socket layer at start-up; 0 (after a message box) when it cannot. Sets gWinsockReady
// (core/core.h, with gStartConnect and gStartChannels).
int StartWinsock();
// Text of a socket error number, "[%d] Unknown Error" when there is none; a shared buffer.
const char* GetSocketErrorText(int code);
// Starts an attempt: first 1 for a new one, 0 for a counted retry.
void ConnectToServer(int first);
// Cancels an attempt or ends the session.
void Disconnect();
// Closes and resets; 1 when an attempt or a session was in progress. A non-empty message is printed.
int CloseServerConnection(const char* message);
// Decides what follows a failed or lost connection; flag 1 lets it Disconnect when nothing is left.
void ScheduleReconnect(int flag);
void ResolveLocalHost();
void OnLocalHostResolved(LPARAM notice);
void ResolveServer();
void OnServerResolved(LPARAM notice);
// A server host and port are known, or the command line named a server ("-s") for the first attempt.
int HasServerToConnect();
// The frame hands a look-up answer (its handle in wParam) on only when this holds for the look-up's
// current handle (gLocalLookup, gServerLookup).
int IsCurrentLookupAnswer(WPARAM handle, HANDLE current);
void OnServerConnect(LPARAM notice);
void MarkConnected();
// The connect failure text, in a shared buffer.
const char* FormatConnectError(int code);
void PrintLocalHost();
// One second of the connect time-out (the tick calls it).
void TickConnectAttempt();

// ---------------------------------------------------------------------------------------------------
// Send and receive paths.
extern ListNode* gSendQueue;
extern int gServerLinesPrinted;  // rows printed while handling server input; the tick zeroes it
extern std::string gOwnAddress;   // own user@host from the server's echo of the own JOIN
extern std::string gLastInvite;   // channel of the last invitation, emptied when its window opens
extern int gPrintUserText;       // 1 while a user's message is printed (sender nick in gServerTokens[0])
extern int gInServerLine;        // 1 while the dispatcher runs for a received line
extern int gServerReadDeferred;  // DDE wait: 1 waiting, 2 a read notice was left unserved
extern int gDebugOn;
inline int& gDdeDeferral = gServerReadDeferred;

// Sends one line through the queue and flood control; kind 0 for the user's own lines. 1 when the line
// (or the queue's head) went to the socket or there was nothing to send, 0 otherwise. line may be null.
int SendToServer(const char* line, int kind);
// Reads one notice's worth of server data; notice 0 for a plain read notice.
int OnServerRead(LPARAM notice);
// Sends QUIT with the configured quit message and sets gQuitSent.
void SendQuit();
// Registers the server socket's read, write and close notices again.
void RearmServerSocket();
// Appends one line of traffic to debug.log (passwords masked).
void WriteDebugLine(const char* text);
std::string DebugLogPath();  // debug.log in the program directory

// ---------------------------------------------------------------------------------------------------
// Flood control.
extern int gFloodOn;             // n5[17], 0
extern int gFloodTrigger;        // n5[18], 300; under 100 loads as 100
extern int gFloodQueueLines;     // n5[19], 10
extern int gFloodUserLines;      // n5[20], 4
extern int gFloodIgnoreSeconds;  // n5[21], 0
extern int gFloodBytes;
extern int gFloodAverage;
extern int gFloodHold;
extern ListNode* gFloodQueue;

void ResetFloodControl();
// Applies the checks for a remote-caused line; 1 when the line was held (not to be sent now).
int CheckFloodOnSend(const char* line, int kind);
// Counts a line that went out.
void CountSentLine(int length);
void StartFloodHold(const char* line, int kind);
void EndFloodHold();
void QueueFloodLine(const char* line, int kind);
void FlushFloodQueue();

// ---------------------------------------------------------------------------------------------------
// ServerLineContext: the server line being handled.
extern char* gServerTokens[SERVER_TOKENS_MAX];
extern int gTrailingIndex;
extern char* gSenderAddress;  // user@host, null for a server
extern HWND gLineWindow;
extern int gLineColour;
extern int gLineSeparatorBefore;
extern int gLineSeparatorAfter;
extern int gTargetPrefixBits;
extern char gServerText[SERVER_TEXT_SIZE];

// Splits and dispatches one line (no CR or LF, at most 680 characters, writable).
void HandleServerLine(char* line);
// Appends tokens from `from` on to gServerText and prints it in gLineWindow.
void PrintServerTokens(int from);
// 1 when the sender of the current line is ignored for kind ("private", "channel", ...).
int IsSenderIgnored(const char* kind);
// The first character of a channel name ("#", "&" or "+"), else 0.
int IsChannelName(const char* name);
// Appends text to gServerText within its size.
void AppendServerText(const char* text);

// ---------------------------------------------------------------------------------------------------
// Address masks. MaskType 0 to 9, 10 to 19 the variants that generalise the digits of a named host.
using MaskType = int;
// Rewrites nick!user@host in text as the mask of the type; 0 when the address is malformed. The text is
// cut while it is parsed, also on failure; `size` is the size of the caller's buffer.
int MakeAddressMask(char* text, std::size_t size, MaskType type);

// ---------------------------------------------------------------------------------------------------
// Server list and groups.
extern std::string gServersFile;  // path of the servers file
extern ListNode* gServerGroup;    // entry texts of one group; value 1 marks the entry in use
extern int gServerEditIndex;      // the combo row being edited, -1 none

constexpr int SERVER_ENTRY_SIZE = 700;

// One servers-file entry: description, "SERVER:", host, ":" and ports (the last one may be followed by
// ":" and a password), then "GROUP:" and a group.
struct ServerEntry {
  std::string description;  // the host when the entry gives none
  std::string host;
  std::string ports;  // the text after the host's ":", password included
  std::string group;
  bool hasPorts = false;
};

// Splits an entry without touching the current server.
void SplitServerEntry(const char* text, ServerEntry& entry);

// Makes an entry the current server; the text is changed in place.
void ParseServerEntry(char* entry);
// The entry with its password sealed, as the servers file and the settings keep it.
std::string SealServerEntry(const std::string& entry);
// Puts the servers-file entry of that description into buffer and draws its port again.
void RefreshServerPort(char* buffer, std::size_t size);
int LoadServerGroup(const char* name);
void NextServerInGroup(char* buffer, std::size_t size);
void LocateServerInGroup();
// The setup dialog's server combo box (control 119): each row the description, 70 blanks and the entry
// from "SERVER:" on.
void FillServerCombo(HWND dialog);
void SaveServerCombo(HWND dialog);  // passwords written back sealed
// Sorts the rows (grouped first, by group then text; the rest by text); the selected description is
// left in buffer. 1 when anything moved.
int SortServerCombo(HWND dialog, char* buffer, std::size_t size);
// The row of that description (case and trailing blanks ignored), skipping gServerEditIndex; -1 none.
int FindServerByDescription(HWND dialog, const char* description);
// Selects that row, or the first when the text is empty or not found.
void SelectServerByDescription(HWND dialog, const char* description);

// Moves an older [Servers] list of the settings file into the servers file.
void MigrateServerList();
void MigrateServerListFrom(const char* settingsFile);

// ---------------------------------------------------------------------------------------------------
// For the core's tick, frame and settings.


extern ListNode* gDelayedOps;     // text "channel nick", value the seconds left

// Ident server ([ident] of the settings file).
extern int gIdentOn;
extern char gIdentUserId[IRC_FIELD_SIZE];
extern char gIdentSystem[50];
extern int gIdentPort;
extern int gIdentCountdown;  // seconds left for the query connection
void StartIdentServer();
void OnIdentAccept();
void OnIdentRead(LPARAM notice);
void OnIdentWrite(LPARAM notice);
void CloseIdentSockets(int keepListener);
// 1 while the listener is open.
int IdentListening();


// Nick lists: the mode bits of a nick on a channel.
constexpr int NICK_ON_CHANNEL = 1;
constexpr int NICK_OP = 2;
constexpr int NICK_VOICE = 4;
constexpr int NICK_HALFOP = 8;
constexpr std::size_t kNickMax = 100;  // a nick of this length or longer is never on a nick list
struct WindowInfo;
// One operation on a channel window's nick list and its list box: 0 remove, 1 change bits (arg > 0 adds,
// arg < 0 removes), 2 query (arg 0 the bits, else arg when any of those bits is set), 3 store arg in the
// entry's aux5. Returns the bits as each operation says; 0 for a nick of kNickMax or more, or a window
// that is not a channel.
int UpdateNickList(const char* nick, WindowInfo* window, int op, int arg);
// A nick of a NAMES reply, as UpdateNickList(nick, window, 1, bits) adds it; while the server's lines are
// being read it is held and goes in with the other held nicks at ReleaseHeldNames.
void HoldNamesNick(WindowInfo* window, const char* nick, int bits);
// Puts the held nicks in. Called before anything but a NAMES reply runs: another server line, a script
// event, the message pump, the end of a read.
void ReleaseHeldNames();
bool NamesHeld();
// Whether the server's lines are being read from the socket (held nicks are released when the read ends).
bool ServerReadMayHoldNames();
// Set by callers that re-insert a nick: the next removal keeps the line's selection and colour for the
// insertion that follows.
extern int gNickListKeepSelection;
// Drops *index (to -1) when it lies below the rows the window's list box shows from top.
void ForgetHiddenListIndex(WindowInfo* window, int top, int* index);
// Frees the index that the nick list keeps beside a window's list (irc/nickorder.cpp).
void FreeNickIndex(WindowInfo* window);

// Internal address list: entries nick!user@host in 27 buckets by the nick's first letter.
constexpr int kIalBuckets = 27;
extern ListNode* gIalBuckets[kIalBuckets];
enum IalMode : int { IAL_FIND = 0, IAL_ADD = 1, IAL_DELETE = 2, IAL_RENAME = 3 };
// key is the nick and "!"; data user@host (IAL_ADD) or the new nick (IAL_RENAME). The entry or null.
ListNode* UpdateIal(const char* key, const char* data, int mode);
// nick's entry with user@host (rename 0) or renamed to the nick in data (rename 1).
void AddIalEntry(const char* nick, const char* data, int rename);
// 1 when the nick is on the nick list of a joined channel.
int IsNickOnAnyChannel(const char* nick);
// Drops the entries of a channel's nicks that no other joined channel holds.
void PurgeIalChannel(const char* channel);
// Drops a nick's entry unless it is still on a joined channel; purge first purges the line's channel.
void RemoveIalNick(const char* nick, int purge);
// 1 with the nick's nick!user@host in buffer; 0 when the nick has no entry.
int FindIalAddress(const char* nick, char* buffer, std::size_t size);
void ClearIal();

// Channel events.
extern ListNode* gModeChanges;   // nick and ban changes of the MODE line being handled: text the nick
                                 // or mask, value a ModeChangeKind
enum ModeChangeKind : int {
  MCK_OP = 0,
  MCK_DEOP = 1,
  MCK_BAN = 2,
  MCK_UNBAN = 3,
  MCK_VOICE = 4,
  MCK_DEVOICE = 5,
  MCK_HELP = 6,
  MCK_DEHELP = 7,
};
extern int gNickListUpdated;     // set by /updatenl while a KICK, PART or QUIT event runs
// Channel mode classes and nick prefixes of the server (the 005 reply), defaults before it comes.
extern std::string gChanModesList;    // modes with a list of masks: always a parameter ("beI")
extern std::string gChanModesAlways;  // a setting that always takes a parameter ("k")
extern std::string gChanModesOnSet;   // a parameter only when set ("l")
extern std::string gPrefixModes;      // nick status modes in rank order ("ohv")
extern std::string gPrefixChars;      // their prefixes in NAMES ("@%+")
void ResetServerFeatures();
// A base delay of 0 or less ops at once; otherwise about that many seconds later (2 to 15).
void QueueDelayedOp(int baseDelay, const char* channel, const char* nick);
// Makes the delayed ops of a nick due; the tick sends them only while they still apply.
void ExpireDelayedOps(const char* nick);
void CancelTimedUnban(const char* channel, const char* mask);
// Rebuilds a window's mode text "[+...]" from mode letters, with its limit and key.
void FormatChannelModes(WindowInfo* window, const char* letters);
// Caption: the name, the mode text, ": " and the topic without codes.
void SetChannelTitle(WindowInfo* window);

// Messages and notices: the whois replies go to the window that asked.
extern ListNode* gWhoisTargets;  // "window\rnick", value the colour
void QueueWhoisTarget(WindowInfo* window, const char* nick);
void FindWhoisTarget(const char* nick, int drop);
// Makes the Message Window the line's window (kind 0 message, 1 notice); 0 when it cannot be created.
int OpenMessageWindow(int kind);

// Numeric replies.
// The seconds (or, when 0 or less, text read as a number) as "1hr 1min 1sec", or "01:01:01" with clock.
const char* FormatDuration(const char* text, long seconds, int clock);
// A server's time in seconds as local time without the year.
const char* FormatServerTime(const char* text);
void StopPlayTo(const char* nick);
extern ListNode* gWhoMasks;      // masks of the user's WHO requests; the head filters the 352 lines
inline ListNode*& gWhoFilters = gWhoMasks;
extern int gRawUserhostCount;    // USERHOST requests typed with /raw, whose replies are shown
void StartChannelsList();
void EndChannelsList();
// Frees what the session's handlers keep (at exit).
void FreeSessionLists();


extern int gOwnUserhostPending;  // the welcome gave no address: the USERHOST reply will tell it
inline int& gLocalHostLookupPending = gOwnUserhostPending;
extern char gUserModes[IRC_FIELD_SIZE];  // "[+...]" of the own user modes, empty when none
extern int gChannelsListState;  // a /list is in progress while not 0

// ---------------------------------------------------------------------------------------------------
// Ignore list and reply throttle. An IgnoreEntry is a node of gIgnoreList whose text is the mask,
// optionally followed by a comma and comma-separated switch words (private, channel, notice, ctcp,
// invite, codes, all, exclude); its value is scratch of FindIgnore.
using IgnoreEntry = ListNode;
extern ListNode* gIgnoreList;     // in the order added; changed entries go to the tail
extern ListNode* gTimedIgnores;   // text the mask, value the seconds left, aux6 1: announce the removal
extern ListNode* gReplyThrottle;  // text user@host, value the seconds left, aux1 the score
// The other remote-caused actions keep lists of their own, so that one kind never silences another.
extern ListNode* gWhoisThrottle;   // the WHOIS sent when a remote user opens a query
extern ListNode* gInviteThrottle;  // the join on invite

// The entry that covers the address for kind (a switch word), or with kind null any entry for it.
IgnoreEntry* FindIgnore(const char* address, const char* kind);
// Op 0 toggles, 1 adds or merges switch words, 2 removes words or the entry; seconds > 0 make the
// addition timed; echo prints the outcome. The mask is completed first. 0 for an empty mask.
int UpdateIgnoreList(int op, const char* mask, const char* switches, int seconds, int echo);
// The entry text that an update makes; empty means no entry.
std::string MergeIgnoreSwitches(IgnoreEntry* entry, const char* mask, const char* switches, int add);
// One second of the timed ignores, or with all the end of every one of them (at exit).
void TickTimedIgnores(int all);
void SaveIgnoreList();
// 0 when a reply to address may be sent, 1 when it was answered within the last seconds.
int CheckReplyThrottle(const char* address, int seconds);
// The same test against one of the throttle lists.
int CheckThrottle(ListNode*& list, const char* address, int seconds);

// ---------------------------------------------------------------------------------------------------
// Auto-op and protect lists: entry texts "mask[,#channel,...]" and "nick[,#channel,...]"; no channels
// means every channel.
extern ListNode* gAutoOpList;
extern ListNode* gProtectList;

// Completes a typed address in place into nick!user@host, each missing or empty part "*": a word with
// a dot becomes a host mask, any other word a nick mask.
void NormalizeMask(char* text, std::size_t size);
ListNode* FindAutoOp(const char* address);
// The entry FindAutoOp finds when it is valid on channel (or none is asked); later entries are not tried.
ListNode* FindAutoOpOnChannel(const char* address, const char* channel);
ListNode* FindProtect(const char* nick);
ListNode* FindProtectOnChannel(const char* nick, const char* channel);
std::string MergeAutoOpChannels(ListNode* entry, const char* mask, const char* channels, int add);
std::string MergeProtectChannels(ListNode* entry, const char* nick, const char* channels, int add);
// Op 0 toggles, 1 adds or adds channels, 2 removes channels or the entry; echo prints the outcome.
int UpdateAutoOpList(int op, const char* mask, const char* channels, int echo);
int UpdateProtectList(int op, const char* nick, const char* channels, int echo);
void SaveAutoOpList();
void SaveProtectList();

// ---------------------------------------------------------------------------------------------------
// Host-name lookup queue: one lookup in flight, answers delivered by purpose.
enum DnsPurpose : int {
  DNS_NOUSER = 0,            // a /dns nick that does not exist: never looked up, reported at once
  DNS_COMMAND = 1,           // /dns and its USERHOST form
  DNS_CHAT_TITLE = 2,        // a chat accepted on the own DCC server
  DNS_GET_TITLE = 3,         // a get accepted on the own DCC server
  DNS_SOCKET = 4,            // /sockopen
  DNS_LOCALHOST = 5,         // the local host name
  DNS_FIREWALL = 6,          // the SOCKS firewall host
  DNS_CHAT_CONNECT = 7,      // a chat toward a DCC-server host name (owner: the session's window)
  DNS_TRANSFER_CONNECT = 8,  // a send toward a DCC-server host name (owner: the session's window)
  DNS_SOCKS_TARGET = 9,      // a passive offer through the firewall, which offers the firewall's address
};
constexpr int kDnsTextSize = 100;              // label, host and result fields; longer texts are cut
constexpr std::uintptr_t kDnsOwnIdsMax = 0xffff;  // ids of requests answered without a lookup

struct DnsRequest {
  char label[kDnsTextSize] = {};   // nick or label the request is reported under
  char host[kDnsTextSize] = {};    // a host name, or a dotted address for a reverse lookup
  char result[kDnsTextSize] = {};  // the answer; empty on failure
  int print = 0;                   // 1: report the looking-up, resolved and unable lines
  int purpose = DNS_COMMAND;
  HWND owner = nullptr;            // the asking window
  HANDLE id = nullptr;             // task handle while the lookup runs, a small id for a posted failure
  unsigned char address[4] = {};   // a reverse lookup's address, network order
  alignas(void*) char hostEntry[1024];  // the host entry the lookup writes
  DnsRequest* next = nullptr;
};
extern DnsRequest* gDnsQueue;    // the head is the one in flight
extern DnsRequest* gDnsCurrent;  // the request being delivered while OnDnsLookupDone runs

// 2 when queued or started, 1 when answered at once, 0 when nothing was queued or the start failed
// (the failure then comes later through the queue).
int QueueDnsLookup(HWND owner, const char* label, const char* host, int print, int purpose);
int StartDnsLookup(DnsRequest* request);
void OnDnsLookupDone(LPARAM notice, WPARAM id);
DnsRequest* NewDnsRequest();
// Unlinks and frees a queued request, cancelling its running lookup; nothing for one not queued.
void FreeDnsRequest(DnsRequest* request);
DnsRequest* FindDnsRequest(HANDLE id);
void AssignDnsRequestId(DnsRequest* request);
void FreeDnsQueue();
// Copies a host name already known for a DCC-server peer's address into its sessions; 1 when it did.
int ShareDccHostName(const char* address, int purpose);

// ---------------------------------------------------------------------------------------------------
// SOCKS firewall client ([Socks] of the settings file).
constexpr int kSocksDefaultPort = 1080;
constexpr int kSocksReplyMax = 262;  // the longest SOCKS 5 reply: a 255-character name
extern int gSocksEnabled;
extern char gSocksHost[IRC_FIELD_SIZE];  // empty: the SOCKS_HOST environment variable at the first request
extern int gSocksPort;
extern char gSocksUser[IRC_FIELD_SIZE];      // SOCKS 4 user id, SOCKS 5 user name
extern char gSocksPassword[IRC_FIELD_SIZE];  // SOCKS 5 password, kept sealed in the settings file
extern int gSocks5;                          // 1 SOCKS 5, 0 SOCKS 4
extern int gSocksDcc;                        // DCC connections through the firewall

// One connection being made through the firewall; list gFirewallRequests, new ones at the tail.
struct FirewallRequest {
  char host[IRC_FIELD_SIZE] = {};  // target host name or dotted address
  std::uint16_t port = 0;
  int mode = 0;      // 0 CONNECT, 1 BIND
  int state = 0;     // 0 resolving, 1 connecting, 2 greeted, 3 authenticating, 4 requested, 5 bound
  int ownerKey = 0;  // 0 the server connection, else a DCC session's token
  int seconds = 60;  // time-out count-down, 60 at every step
  int socks5 = 0;
  int socket = -1;
  unsigned char reply[kSocksReplyMax] = {};  // the reply being read, by its exact length
  int replyLength = 0;
  FirewallRequest* next = nullptr;
};
extern FirewallRequest* gFirewallRequests;

// 1 when the request is under way (mode -1: when a firewall host is known), 0 after a reported failure.
int ConnectThroughFirewall(const char* host, std::uint16_t port, int mode, int ownerKey);
// Starts the TCP connection to the firewall; without a request, the first one still resolving.
int ConnectToFirewall(const char* address, FirewallRequest* request);
int SendFirewallPacket(FirewallRequest* request, int stage);
// The packet of a stage (0 SOCKS 4 request, 1 greeting, 2 authentication, 3 SOCKS 5 request) in a
// buffer of 256 bytes; its length, 0 for none.
int BuildFirewallPacket(const FirewallRequest* request, int stage, unsigned char* packet);
// How many bytes the reply being read has in all, as far as its bytes so far tell.
int FirewallReplyLength(const FirewallRequest* request);
void OnFirewallConnect(WPARAM socket, LPARAM notice);
void OnFirewallRead(WPARAM socket, LPARAM notice);
// Tells the owner and frees the request; nothing for a request no longer listed.
void ReportFirewallError(FirewallRequest* request, int ownerKey, int code);
// The "*** Firewall: ..." text of a code, "" for none.
const char* FirewallErrorMessage(int code);
FirewallRequest* NewFirewallRequest();
// Unlinks the request, closes its socket and frees it.
void FreeFirewallRequest(FirewallRequest* request);
FirewallRequest* FindFirewallRequest(WPARAM socket);
int IsFirewallRequest(const FirewallRequest* request);
// Frees every request of that owner.
void DropFirewallRequests(int ownerKey);
void LoadFirewallSettings();
void SaveFirewallSettings();

// ---------------------------------------------------------------------------------------------------
// Notify list ([notify] of the settings file) and its ISON polling.
constexpr std::size_t kNotifyNickMax = 70;
constexpr std::size_t kNotifyNoteMax = 90;
constexpr std::size_t kNotifySoundMax = 255;
constexpr int kNotifyShortestPeriod = 30;  // seconds between polls at the least

struct NotifyEntry {
  char nick[100] = {};
  char note[100] = {};
  char sound[256] = {};  // absolute path of the sound played when the nick comes on
  int state = 0;         // 0 steady, 1 checked and unchanged, 2 came on, 3 left
  int onIrc = 0;
  int whois = 0;         // send WHOIS when the nick comes on (a leading "+")
  NotifyEntry* prev = nullptr;  // the head's prev is the tail
  NotifyEntry* next = nullptr;
};
extern NotifyEntry* gNotifyList;  // sorted by nick
extern ListNode* gIsonPending;    // ISON lines of the poll in progress: value 1 sent, 2 answered (text the answer)
extern int gNotifyPollCounter;    // seconds since the last poll
extern int gNotifyPollPeriod;     // the number of entries, at least 30
extern int gNotifyFullCheck;      // the next answer is reported even when nothing changed
extern int gNotifyFirstCheck;     // the first poll after the message of the day awaits its answer

// "[+]nick"; replaces an entry of that nick; 0 only when out of memory.
int AddNotifyEntry(const char* nick, const char* note, const char* sound);
int RemoveNotifyEntry(const char* nick);
NotifyEntry* FindNotifyEntry(const char* nick);
void InsertNotifyEntry(NotifyEntry* entry);
void FreeNotifyList();
void LoadNotifyList();
void SaveNotifyList();
// Every entry off IRC, the window emptied, the next answer reported in full (at each connect attempt).
void ResetNotifyState();
void PollNotifyList(int full);
void SetNotifyPollPeriod();
// At the end of the message of the day: the first, full check; the window opens when so set.
void BeginNotifyChecks();
int IsPendingIson(const NotifyEntry* entry);
// A server message showed the nick present or gone; 1 when the nick is on the list.
int UpdateNotifyPresence(const char* nick, int present);
// The answer to a poll's ISON line (numeric 303); 0 when no poll is pending (the user's own ISON).
int OnNotifyIsonReply(const char* nicks);
// Compares every entry with the answered ISON lines, reports who came and who left, frees the lines.
void EvaluateNotifyCheck();
// The next ISON answer is the first check after the message of the day.
void MarkFirstNotifyCheck();
void ReportNotifyChange(NotifyEntry* entry, int on, int framed);
void UpdateNotifyWindowEntry(NotifyEntry* entry);
// 0 when the window cannot be created.
int OpenNotifyWindow();

// ---------------------------------------------------------------------------------------------------
// Links window: the replies of a LINKS answer ("server,hub,hops description", newest first) shown as a
// tree in "Links List".
extern ListNode* gCollectedLinks;  // filled by the 364 replies, freed by ShowLinksTree
void ShowLinksTree();
void AddLinksBranch(ListNode* entry, int depth, WindowInfo* record);
void FreeLinksList();
// Runs "/server" for a line of the window; 1 when it did. The line's texts never run as commands.
int ConnectToLinkedServer(char* line);
// Field 0 the server name, 1 the dotted address in brackets, 2 the hop count, 3 the text after "]" or ")".
std::string GetLinksField(const char* line, int field);

// ---------------------------------------------------------------------------------------------------
// Pending USERHOST actions: commands given only a nick wait for its address.
enum UserhostActionKind : int {
  UH_ADDUSER = 0,
  UH_REMOVEUSER = 1,
  UH_BAN = 2,
  UH_IGNORE = 3,
  UH_DNS = 4,
  UH_FINGERUSER = 5,
  UH_FINGERHOST = 6,
  UH_AUTOOP = 7,
  UH_UNBAN = 8,
};
struct UserhostAction {
  char nick[360] = {};
  int maskType = 0;         // MaskType of the completing mask
  char data[360] = {};      // levels, switch words or channels
  HWND extra = nullptr;     // where the users-list operations print
  int echo = 0;
  WindowInfo* window = nullptr;  // the window the command ran in (a ban's channel)
  int seconds = 0;          // timed ignore or timed unban
  int op = 0;               // 0 toggle, 1 add, 2 remove
  int kind = UH_ADDUSER;
  UserhostAction* next = nullptr;
};
extern UserhostAction* gUserhostActions;  // in the order queued

// Appends the action and sends "USERHOST nick" with the flood kind; 0 when out of memory.
int QueueUserhostAction(const char* nick, const char* data, WindowInfo* window, int maskType, int seconds, int echo,
                        HWND extra, int op, int kind, int floodKind);
// A reply address nick!user@host: completes and frees the first action of that nick; 1 when there was one.
// An action whose window closed meanwhile is dropped without acting.
int OnUserhostReply(const char* address);
// The entries of a 302 reply ("nick[*]=[+-]user@host ..."); 1 when pending actions took the reply, which
// then shows nothing. A reply that completes none ends every action with its "no such user" report.
int OnUserhostReplyEntries(const char* list);
// Every pending action ends with its "no such user" report (a /dns its lookup of no such user), then all go.
void EndUserhostActionsNoUser();
// 1 while actions wait for their reply.
int HasUserhostActions();
void FreeUserhostActions();
// Drops the actions of a window that closes.
void DropUserhostActionsOf(const WindowInfo* window);


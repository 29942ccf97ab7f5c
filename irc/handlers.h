// Inside the IRC session: the handlers that the dispatcher calls and what they share.
#pragma once

#include <deque>
#include <string>

#include "irc/irc.h"

// Tokens of the current line (the closing null not counted).
extern int gServerTokenCount;

// Splits a line in place into gServerTokens; returns the number of tokens. At most
// SERVER_TOKENS_MAX - 1 tokens: the last one then keeps the rest of the line.
int SplitServerLine(char* line);
// The nick in use.
char* CurrentNick();
// Shows the current line as it stands.
void PrintUnknownLine();

void OnIrcPing();
void OnIrcPong();
void OnIrcError();
void HandleNumericReply(int number, int trailingIndex);

// Channel events (channel.cpp, modes.cpp).
void OnIrcJoin();
void OnIrcPart();
void OnIrcKick();
void OnIrcQuit();
void OnIrcNick();
void OnIrcMode();
void OnIrcTopic();
void OnIrcInvite();
// Turns the mode letters some servers append to a JOIN (after byte 7) into a MODE line of the server.
void OnIrcJoinModes(int flags);

// Messages and notices (privmsg.cpp, notice.cpp).
void OnIrcPrivmsg();
void OnIrcNotice();
void OnIrcWallops();
void OnIrcKill();
void OnPrivateMessage(WindowInfo* query);
void OnCtcpReply();
// Takes "@", "+" and "%" off the target (token 2) into gTargetPrefixBits.
void StripTargetPrefixes();
// The message text (token 3) without Ctrl+F spans and stripped codes; null when nothing is left.
char* CleanMessageText();
// 1 when the address book waits for the sender's who-is reply; a text with "]:" is shown there.
int ShowReplyInAddressBook(const char* text);
// CTCP requests (ctcp.cpp): window is the target channel's window or the sender's query, or null.
void HandleCtcpRequest(WindowInfo* window);
// The tag of a request, "[nick:#channel request]" or "[nick request]", into gServerText.
void FormatCtcpTag(const char* request);
// Picks the window of an incoming action and fires ACTION; 0 when nothing is to be shown.
int ChooseActionWindow(WindowInfo* window);
// Opens a query for the sender of an action (case 5 of ChooseActionWindow); 0 when none opened.
int OpenActionQuery();
// The display line of an action ("* nick text"), empty when the text has no blank.
void FormatAction(const char* nick, const char* text, std::string& out);
// A sound request: plays the file when allowed; out the display line (empty: nothing to show).
void HandleCtcpSound(HWND window, const char* nick, const char* text, std::string& out);
// A name a peer sent, as a bare file name: the part after the last "/" or "\"; empty when that is
// empty, "." or "..", or holds a control byte.
std::string BareFileName(const std::string& name);
void OnDccChatOffer(const char* text);
void OnDccSendOffer(const char* text);
void OnDccResume(const char* text);
void OnDccAccept(const char* text);
// 1 when a remote user may open one more query window now (at most a few per minute).
int MayOpenRemoteQuery();
extern std::deque<long long> gRemoteQueryOpens;  // when each query of the last minute was opened, oldest first

// Script events around a handler's output: the pre-display pass (0: a script halted the output) and the
// ordinary pass after it. Both fire only while remote events are on.
int FirePreDisplay(const char* name);
void FireAfter(const char* name);
// The channel window of that name, null when none is open.
WindowInfo* OpenChannelWindow(const char* name);
// Cleans a text of a remote user for display: Ctrl+F spans, then codes (all of them when the sender is
// ignored for "codes", else those of gStripMask).
void CleanRemoteText(char* text);
// Plays an event's sound by its mode (1 beeps, 2 the event's wave) when event beeps are on.
void PlayEventSound(int mode, int index);
// The sender's own text is printed with these settings: wrap 0, indent 2, timestamp, user's message.
void SetMessagePrintSettings(int beep);
// 1 when nick equals the nick in use (case-insensitive).
int IsOwnNick(const char* nick);
// A window's caption with a query's address: "nick (user@host)" (query windows keep the address in
// their record's topic).
void SetQueryAddress(WindowInfo* window);
// The 005 reply's channel mode classes and nick prefixes (modes.cpp).
void ReadServerFeatures();
// 1 when the sender of the current line may be answered now by the kind of reply that keeps throttle.
int MayAnswerSender(ListNode*& throttle, int seconds);
// The common ending of numeric replies: the raw event, then the reply shown from token `from`.
void ShowNumericReply(int number, int from);
// The raw event of a reply alone; 0 when a script halted it.
int FireRawEvent(int number);
// The reply-burst marks, cleared at every connect attempt.
extern int gStatsBurst;
extern int gInfoBurst;
extern int gWhoBurst;
extern int gTopicShownInStatus;
extern int gLinksBurst;  // 1 while the replies of a LINKS answer are collected
extern std::string gNamesChannel;
void ResetReplyBursts();
// Handlers of numeric replies kept in the files of their topic; each returns the token to show from, or
// -1 when nothing more is shown.
int OnChannelModesReply(int number);
int OnChannelCreatedReply(int number);
int OnChannelUrlReply(int number);
int OnTopicReply(int number);
int OnTopicSetterReply(int number);
int OnInvitingReply(int number);
int OnWhoReply(int number);
int OnWhoEndReply(int number);
int OnNamesReply(int number);
int OnNamesEndReply(int number);
int OnBanListReply(int number);
int OnJoinFailedReply(int number);
int OnListStartReply(int number);
int OnListEntryReply(int number);
int OnListEndReply(int number);
int OnServerBusyReply(int number);
int OnListIdleReply(int number);
int OnNoSuchNickReply(int number);
int OnAwayReply(int number);
int OnAwayMarkReply(int number);
int OnUserhostNumeric(int number);
int OnIsonReply(int number);
int OnWhoisReply(int number);
extern int gInWhois;  // between 311 and 318: an away reply inside a whois is not framed
// Puts "/nick " into the status window's input line and beeps.
void PromptForNick();

// Copies text into a char[IRC_FIELD_SIZE] field, cut to fit.
void CopyField(char* field, const char* text);
// Forgets the address a retry took in place of the host's name.
void ForgetServerTarget();
void ClearServerLineBuffer();
// Counts the sockets of the server connection, so that the reader notices a session that ended.
extern unsigned gServerSession;
// Marks the time of the welcome, so that a lasting session ends the spacing of reconnects.
void NoteRegistered();
// The delay of the failures-th reconnect in a row: the given one for the first three, then doubling
// up to five minutes.
int SpacedReconnectDelay(int delay, int failures);
// The address the next attempt connects to in place of gServerHost, empty when none.
const char* ServerTarget();
// A servers-file entry as a combo row, and back; "" for a text without "SERVER:".
std::string ServerComboRow(const char* entry);
std::string ServerEntryOfRow(const std::string& row);
// The masked form of a line for debug.log.
std::string MaskSecrets(const char* line);

// ---------------------------------------------------------------------------------------------------
// Operations of other modules that the handlers call.

// The channels folder dialog's controls that need a connection (ui/chanfolder.cpp).
void EnableChannelsFolderOnline(int on);
// The channel listing filters of the channels list (ui/chanlist.cpp): splits them into words, and tells
// whether a listed channel passes the hide and match words (a hidden one is not saved either).
void PrepareChannelListFilters();
int ChannelListFilter(const char* filterText, int* saved);

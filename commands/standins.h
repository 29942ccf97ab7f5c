// Operations of the IRC session, DCC and dialogs that the commands call before their own code lands.
// Each is a stand-in in commands/standins.cpp that the real code replaces together with its line here.
#pragma once

#include <cstddef>
#include <string>

#include "platform/types.h"

struct ListNode;
struct WindowInfo;
struct DccChatSession;

// Host-name lookup queue.
enum DnsPurpose : int {
  DNS_COMMAND = 1,
  DNS_CHAT_TITLE = 2,
  DNS_GET_TITLE = 3,
  DNS_SOCKET = 4,
  DNS_CHAT_CONNECT = 7,
  DNS_TRANSFER_CONNECT = 8,
  DNS_SOCKS_TARGET = 9,
};
constexpr int kDnsTextSize = 100;  // label, host and result; longer texts are cut
struct DnsRequest {
  char label[kDnsTextSize] = {};  // the nick or text given
  char host[kDnsTextSize] = {};   // the text looked up
  char result[kDnsTextSize] = {};
  int print = 0;
  int purpose = 0;
  HWND owner = nullptr;
  DnsRequest* next = nullptr;
};
extern DnsRequest* gDnsQueue;  // first in, first out; the head is the lookup in flight
// 2 queued or started, 1 answered at once, 0 failed.
int QueueDnsLookup(HWND owner, const char* label, const char* host, int print, int purpose);
// Unlinks a queued lookup and frees it.
void FreeDnsRequest(DnsRequest* request);

// Pending USERHOST actions.
enum UserhostKind : int {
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
// Queues an action for the nick's USERHOST reply and sends "USERHOST nick"; 0 when it cannot.
int QueueUserhostAction(const char* nick, const char* data, WindowInfo* channel, int maskType, int seconds, int echo,
                        HWND window, int operation, int kind, int floodClass);

// Internal address list: the nick's nick!user@host into buffer; 0 when the nick is not there.
int FindIalAddress(const char* nick, char* buffer, std::size_t size);

// Replies about users.
extern int gRawUserhostCount;  // typed USERHOST requests whose replies are still due
extern ListNode* gWhoFilters;  // local masks of WHO replies, the head applies
// Notes which window asked about a nick, for the whois-in-active-window option.
void QueueWhoisTarget(WindowInfo* window, const char* nick);

// Channel operations of the session.
// Ops the nick on the channel after the delay (varied at random; 0 at once).
void QueueDelayedOp(int delay, const char* channel, const char* nick);
// Removes every timed unban of the channel and mask.
void CancelTimedUnban(const char* channel, const char* mask);

// DCC chat lines.
void SendDccChatText(DccChatSession* session, const char* text);
// Starts a get of a file from the peer whose DCC server opened the session.
void RequestDccServerGet(DccChatSession* session, const char* file);

// Help files named after command words; 1 when one was opened.
int OpenCommandHelpFile(const char* word, const char* firstArgument);

// Channels list requests.
extern std::string gListMatchText;  // lower case, at most 100 characters
void ClampChannelsListRange();
void SplitChannelsListFilters();
// Sends LIST for one channel, or for all with the filters when channel is empty.
void RequestChannelsList(const char* channel);

// Channel central.
extern HWND gChannelCentralChannel;  // the channel window whose ban list was asked for
extern HWND gChannelCentralDlg;      // the open dialog, null when none
extern int gChannelCentralMark;      // the dialog's mark, cleared by a new request

// Address book.
extern ListNode* gAddressBookWhois;  // the collected entry; first node the nick
extern int gAddressBookWhoisPage;    // 157 while a WHOIS answer is awaited by the address book
extern int gAddressBookStartPage;    // 0 Addresses, 1 Who is?
// Reads one nick's stored entry into gAddressBookWhois.
void ReadAddressBook(const char* nick);

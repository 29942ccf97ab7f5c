// Operations of the IRC session, DCC and dialogs that the commands call before their own code lands.
// Each is a stand-in in commands/standins.cpp that the real code replaces together with its line here.
#pragma once

#include <cstddef>
#include <string>

#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/types.h"

struct ListNode;
struct WindowInfo;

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

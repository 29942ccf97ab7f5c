// Integer options: the six comma lists n0 to n5 of the [options] section, their defaults and clamps.
#pragma once

// The options that the IRC session uses (ports, retries, flood control) are declared in irc/irc.h; the
// rest are declared here. All of them are read and written by LoadOptions and SaveOptions.

constexpr int kOptionListCount = 6;
constexpr int kOptionValueSize = 700;  // buffer of one list as read from the settings file

// Takes the next comma-separated field at *cursor: the comma is cut off in place and the cursor moves
// past it (to null at the end). A null or spent cursor, or an empty field, gives def; a field without
// digits gives 0.
int ReadIntField(char** cursor, int def);

// Sets every option from the six list texts (null for a missing key), applying the reading rules.
void ApplyOptionLists(const char* const lists[kOptionListCount]);
// The list text of n<index> as SaveOptions writes it.
void FormatOptionList(int index, char* out, int size);

// Reads [options] n0 to n5 of the settings file.
void LoadOptions();
// Rewrites the section [options]; a non-zero gFastUpdate becomes 1 first.
void SaveOptions();

// [options] n0
extern int gConnectOnStart;  // connect to the server when the program starts (setup dialog: Connect on startup)
extern int gShowAddresses;  // show the user's address in join, part and invite lines
extern int gBeepChannelMessage;  // beep on a channel message
extern int gIdentShowRequests;  // show ident requests in the status window
extern int gHighlightOn;  // highlight lines that contain a highlight word
extern int gNotifyOn;  // notify list on
extern int gDdeDelay;  // delay of the DDE client queue in milliseconds
extern int gRejoinOnKick;  // rejoin a channel when kicked
extern int gCancelAwayOnKey;  // cancel away when a key is pressed
extern int gIgnoreOn;  // ignore list active
extern int gSwitchbarFixedButtons;  // switchbar buttons of fixed size
extern int gAliasEditorFile;  // state: index of the alias file shown in the script editor
extern int gAutoOpOn;  // auto-op list active
extern int gProtectOn;  // protect list active
extern int gDccSendRequestMode;  // offered file: 0 ask with the get dialog, 1 get automatically, 2 ignore
extern int gAutoGetMinimised;  // an automatically accepted get opens minimised
extern int gDccSendDoneBeep;  // beep when a DCC send completes
extern int gDccChatRequestMode;  // offered chat: 0 ask with the chat dialog, 1 accept automatically, 2 ignore
extern int gPerformOn;  // run the perform list on connect
extern int gAutoChatMinimised;  // an automatically accepted chat opens minimised
extern int gDccPacketSize;  // DCC send block size in bytes
extern int gUseMessageWindow;  // private messages go to the one message window (dedicated query window)
extern int gPrefixOwnText;  // prefix own messages with the own nick
extern int gPopupEditorType;  // state: popup type shown in the script editor
extern int gDccGetDoneBeep;  // beep when a DCC get completes
extern int gDccChatDoneBeep;  // beep when a DCC chat ends
extern int gIdentOnlyConnecting;  // run the ident server only while connecting

// [options] n1
extern int gBeepCount;  // number of beeps of an event beep
extern int gBeepDelay;  // milliseconds between those beeps
extern int gOnlineTimerOn;  // online timer on
extern int gOnlineTimerResetOnConnect;  // online timer back to zero on each connect (0 keeps the time)
extern int gOnlineHours;  // state: online time, hours
extern int gOnlineMinutes;  // state: online time, minutes
extern int gOnlineSeconds;  // state: online time, seconds
extern int gMultiLineEditbox;  // input line of two lines (multi-line edit box)
extern int gRemoteEditorFile;  // state: index of the remote file shown in the script editor
extern int gSkipMotd;  // skip the message of the day on connect
extern int gAutoLogChannels;  // log channel windows automatically
extern int gAutoLogChats;  // log query and chat windows automatically
extern int gMessageSoundMode;  // on a private message or chat line: 0 nothing, 1 event beep, 2 the event's sound
extern int gNoticeSoundMode;  // on a notice: 0 nothing, 1 event beep, 2 the event's sound
extern int gShowQuits;  // show quits in channel windows
extern int gIconifyQuery;  // open query windows minimised
extern int gWhoisOnQuery;  // send WHOIS when a query window opens
extern int gListenFileRequests;  // answer "!nick file" requests
extern int gBeepInBuffer;  // beep on a line printed into a scrolled-back window
extern int gInviteSoundMode;  // on an invitation: 0 nothing, 1 event beep, 2 the event's sound
extern int gFileRequestPrivate;  // send "!nick file" requests as private messages
extern int gAutoArrange;  // arrange icons after layout changes
extern int gMaxGetsPerUser;  // DCC gets allowed per fileserver user
extern int gFlashSoundMode;  // while the title flashes: 0 nothing, 1 event beep, 2 the event's sound
extern int gMinimiseToTray;  // minimise the main window to the tray
extern int gCreateFoldersMode;  // first-run folder offers at start-up: 0 none, 1 ask, 2 create without asking

// [options] n2
extern int gDccChatCloseOnEnd;  // close a chat window when the chat ends
extern int gSetupOnStart;  // open the setup dialog when the program starts
extern int gGetDialogMinimise;  // state: the Minimize box of the offered-file dialog
extern int gDccSoundMode;  // on an offered file: 0 nothing, 1 event beep, 2 the event's sound
extern int gRawOn;  // raw events on
extern int gCtcpsOn;  // ctcp events on
extern int gDefaultLevel;  // default user level
extern int gAutoCascade;  // cascade windows after layout changes
extern int gRequestDialogTimeout;  // seconds before the offered-file and offered-chat dialogs give up
extern int gDccTransferTimeout;  // idle seconds before a DCC send or get is given up
extern int gDccGetCloseOnEnd;  // close a get window when the transfer ends
extern int gDccSendCloseOnEnd;  // close a send window when the transfer ends
extern int gEventsOn;  // remote events on
extern int gLinksAsList;  // links window shown as a list
extern int gNotifyOnlyInWindow;  // show notifies only in the notify window
extern int gHighlightSoundMode;  // on a highlighted line: 0 nothing, 1 beep, 2 the event's sound
extern int gFingerShowRequests;  // show finger requests
extern int gAltJoinPartQuit;  // alternative (short) join, part and quit lines
extern int gFserveTimeout;  // idle seconds before a fileserver session is closed
extern int gMaxDccSends;  // most DCC sends at one time
extern int gMaxFileservers;  // most fileserver sessions at one time
extern int gAutoTile;  // tile windows after layout changes
extern int gHighlightNicks;  // nicks at the start of a message count for highlighting
extern int gWhoisInActive;  // show whois replies in the active window

// [options] n3
extern int gScrollbackLines;  // rows kept in each window's scrollback (at least 200 when applied)
extern int gEscMinimises;  // Esc minimises the window
extern int gUrlMarkedTop;  // "?"-marked URL entries at the top of the list
extern int gDccOptionsPage;  // state: last page of the DCC options dialog
extern int gDccSendMinimised;  // DCC send windows open minimised
extern int gAutoOpRandomDelay;  // random delay before an auto-op
extern int gToolbarOn;  // toolbar shown
extern int gTooltipsOn;  // toolbar tool tips shown
extern int gFastSend;  // DCC fast send (no waiting for acknowledgements)
extern int gJoinOnInvite;  // join a channel when invited
extern int gCatchEmails;  // catch e-mail addresses in printed lines
extern int gCatchUrls;  // catch URLs in printed lines
extern int gUrlNewBrowserWindow;  // show a URL in a new browser window
extern int gUrlActivateBrowser;  // activate the browser window after showing a URL
extern int gUrlSendParts;  // what sending a URL sends: bit 1 the address, bit 2 the description
extern int gUrlDropUnmarked;  // drop "?"-marked URL entries at exit
extern int gAcceptSounds;  // play sounds that others request
extern int gSoundIgnoreWhilePlaying;  // ignore a sound request while a sound is playing
extern int gSoundWarnMissing;  // warn when a requested sound does not exist
extern int gUrlDoubleClickView;  // double-click on a URL entry: 0 edits it, 1 shows it
extern int gIalOn;  // internal address list on
extern int gNotifyInActive;  // show notifies in the active window
extern int gShowJoinsParts;  // show joins and parts in channel windows
extern int gInvitesInActive;  // show invitations in the active window
extern int gAutoGetExists;  // an automatic get of an existing file: 0 asks, 1 resumes, 2 overwrites
extern int gOptionsPage;  // state: last page of the options dialog
extern int gFingerServerOn;  // finger server on

// [options] n4
extern int gColourIndexPopup;  // pop up the colour index in the input line
extern int gBeepQueryMessage;  // beep on a query message
extern int gDccFillSpaces;  // DCC send replaces blanks in file names by underscores
extern int gShowModes;  // show mode changes in channel windows
extern int gQueriesInActive;  // show private messages in the active window
extern int gListMinUsers;  // channel list filter: fewest users
extern int gListMaxUsers;  // channel list filter: most users
extern int gListMatchTopics;  // channel list filter: match text in topics too
extern int gListHideMatches;  // channel list filter: hide the channels that match
extern int gListHideNonAlnum;  // channel list filter: hide channels with non-alphanumeric names
extern int gTimestampAll;  // timestamp event lines in every window
extern int gDccFirstPort;  // first port of the DCC port range
extern int gMoveServerTop;  // move the server to the top of the list on connect
extern int gNotifyPopupOnConnect;  // open the notify window on connect
extern int gListNoSort;  // channel list filter: do not sort
extern int gChannelsFolderOnConnect;  // open the channels folder on connect
extern int gSwitchbarSide;  // switchbar side: 0 bottom, 1 top, 2 left, 3 right
extern int gSwitchbarHighlight;  // switchbar marks windows with new text
extern int gSwitchbarDccs;  // switchbar includes DCC windows
extern int gShowTopics;  // show topic changes in channel windows
extern int gHighlightFlash;  // flash the title on a highlighted line while the program is not active
extern int gDccLastPort;  // last port of the DCC port range

// [options] n5
extern int gStatusInMdi;  // status window inside the main window (0: on the desktop)
extern int gChannelInMdi;  // channel windows inside the main window
extern int gQueryInMdi;  // query windows inside the main window
extern int gDccInMdi;  // DCC send and get windows inside the main window
extern int gFingerInMdi;  // finger window inside the main window
extern int gNotifyInMdi;  // notify window inside the main window
extern int gUrlListInMdi;  // URL list window inside the main window
extern int gChannelsListInMdi;  // channels list window inside the main window
extern int gLinksInMdi;  // links window inside the main window
extern int gFserveInMdi;  // fileserver windows inside the main window
extern int gPumpDcc;  // DCC send-ahead amount in bytes (0 off)
extern int gNoticesInActive;  // show notices in the active window
extern int gFastUpdate;  // fast screen update (also the print path's 1-to-3 counter)
extern int gEventBeeps;  // event beeps on
extern int gCloseLogsAfterWrite;  // close a log file after every line written (0 keeps it open between lines)
extern int gChatInMdi;  // chat windows inside the main window
extern int gSwitchbarOn;  // switchbar shown
extern int gSwitchbarSize;  // switchbar size
extern int gStripMask;  // codes removed from shown text: 1 bold, 2 underline, 4 reverse, 8 colour
extern int gLogStripCodes;  // strip control codes from logged lines
extern int gInitWarning;  // ask before running the initialisation commands of loaded scripts

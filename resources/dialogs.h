// Dialog templates: the font chooser (resource 1543), the colours dialog and the colour-number popup.
#pragma once

#include "platform/window.h"

// Gives dialog code the numbers and template objects that tie a dialog to its controls. An IDD_
// number stands for a whole dialog, an IDC_ number for one control inside a dialog, and the extern
// templates hold the layouts. The IDD_ values here all differ and must stay so to work as keys.
// IDC_ values repeat between dialogs: 130 occurs in the colours, address book, list channels and
// lock groups. A control number therefore means something only together with the dialog that owns
// it.
constexpr int IDD_FONT_CHOOSER = 1543;
constexpr int IDC_FONT_DEFAULT = 1027;        // "Set as default" check box
constexpr int IDC_FONT_DEFAULT_LABEL = 1028;  // what the default is for: "channel font", ...

// A const object at namespace scope is private to its source file by default in C++. The extern
// declaration gives this one external linkage, so the file that defines it has to see this
// declaration first, or the linker will not find it.
extern const DialogTemplate kFontChooserDialog;

constexpr int IDD_COLOURS_DIALOG = 58;
constexpr int IDD_COLOUR_INDEX = 59;
constexpr int IDC_COLOUR_PREVIEW = 118;
// The control number is the colour number plus 130, so colour 4 is control 134, and subtracting
// 130 from a clicked control gives the colour back. This holds only while the sixteen numbers stay
// consecutive and in colour order.
constexpr int IDC_COLOUR_SWATCH_FIRST = 130;  // 130 to 145: colour numbers 0 to 15
constexpr int IDC_COLOUR_SWATCH_LAST = 145;
// Directly follows the last swatch, so the swatch range cannot grow upwards without running into
// this control and the reset button.
constexpr int IDC_COLOUR_ROW_LIST = 146;      // "Selected Item:"
constexpr int IDC_COLOUR_RESET = 147;
constexpr int IDC_DIALOG_HELP = 701;

extern const DialogTemplate kColoursDialog;
extern const DialogTemplate kColourIndexDialog;

constexpr int IDD_SCRIPT_EDITOR_DIALOG = 80;
constexpr int IDD_FIND_DIALOG = 65;
constexpr int IDD_FIND_TEXT_DIALOG = 66;  // find text in a window's scrollback
constexpr int IDD_REPLACE_PROMPT_DIALOG = 78;
constexpr int IDD_ORDER_DIALOG = 75;
extern const DialogTemplate kScriptEditorDialog;
extern const DialogTemplate kFindDialog;
extern const DialogTemplate kFindTextDialog;
extern const DialogTemplate kReplacePromptDialog;
extern const DialogTemplate kOrderDialog;

// The address book.
constexpr int IDD_ADDRESS_BOOK_DIALOG = 52;
// The address book's numbers have gaps (124, 126, 129 and so on), so a loop from the first to the
// last would meet numbers that have no name here. Address controls by their constants instead.
constexpr int IDC_ABOOK_MARKER = 120;
constexpr int IDC_ABOOK_NICK = 121;
constexpr int IDC_ABOOK_ADD = 122;
constexpr int IDC_ABOOK_DELETE = 123;
constexpr int IDC_ABOOK_NAME = 125;
constexpr int IDC_ABOOK_EMAIL = 127;
constexpr int IDC_ABOOK_SEND_MAIL = 128;
constexpr int IDC_ABOOK_WEBSITE = 130;
constexpr int IDC_ABOOK_VISIT = 131;
constexpr int IDC_ABOOK_ADDRESS = 133;
constexpr int IDC_ABOOK_CHAT = 134;
constexpr int IDC_ABOOK_WHOIS = 135;
constexpr int IDC_ABOOK_NOTES = 137;
constexpr int IDC_ABOOK_PICTURE = 138;
constexpr int IDC_ABOOK_PICTURE_PROMPT = 139;
constexpr int IDC_ABOOK_NOTIFY = 140;
// Lies far outside the 120 to 140 run of its neighbours, so a range test over that run does not
// cover it.
constexpr int IDC_ABOOK_PICTURE_PATH = 297;
// The Who is? page: the nick, the answer's fields (read-only), their buttons and the CTCP requests.
constexpr int IDC_WHOIS_NICK = 143;
constexpr int IDC_WHOIS_ASK = 144;
constexpr int IDC_WHOIS_NAME = 146;
constexpr int IDC_WHOIS_ADD = 147;
constexpr int IDC_WHOIS_ADDRESS = 149;
constexpr int IDC_WHOIS_FIND = 150;
constexpr int IDC_WHOIS_CHANNELS = 152;
constexpr int IDC_WHOIS_IDLE = 154;
constexpr int IDC_WHOIS_COPY = 155;
constexpr int IDC_WHOIS_AWAY = 157;
constexpr int IDC_WHOIS_SERVER = 159;
constexpr int IDC_WHOIS_CONNECT = 160;
constexpr int IDC_WHOIS_STATUS = 162;
constexpr int IDC_WHOIS_REPLY = 164;
constexpr int IDC_WHOIS_PING = 165;
constexpr int IDC_WHOIS_VERSION = 166;
constexpr int IDC_WHOIS_TIME = 167;
constexpr int IDC_WHOIS_FINGER = 168;
// The Notify page.
constexpr int IDC_NOTIFY_ON = 170;
constexpr int IDC_NOTIFY_LIST = 171;
constexpr int IDC_NOTIFY_NICK = 173;
constexpr int IDC_NOTIFY_NOTE = 175;
constexpr int IDC_NOTIFY_SOUND = 177;
constexpr int IDC_NOTIFY_PLAY = 178;
constexpr int IDC_NOTIFY_WHOIS = 179;
constexpr int IDC_NOTIFY_ADD = 180;
constexpr int IDC_NOTIFY_DELETE = 181;
constexpr int IDC_NOTIFY_POPUP = 182;
constexpr int IDC_NOTIFY_ONLY_WINDOW = 183;
constexpr int IDC_NOTIFY_ACTIVE = 184;
constexpr int IDC_NOTIFY_ADDRESS = 185;
// The Options page: the e-mail program's path on a button.
constexpr int IDC_ABOOK_MAIL_PROGRAM = 188;

// One template serves all the address book's pages, so the numbers of the Who is?, Notify and
// Options pages share one space with those above. A control added to one page needs a number that
// no other page uses, or a lookup by number becomes ambiguous.
extern const DialogTemplate kAddressBookDialog;

// The URL list's match text and entry dialogs.
constexpr int IDD_URL_MATCH = 88;
constexpr int IDD_URL_ENTRY = 89;
// Has the same value as IDC_NOTIFY_ADD. The two belong to different dialogs, so a handler must
// know which dialog sent a command before it compares numbers.
constexpr int IDC_URL_MATCH_TEXT = 180;
constexpr int IDC_URL_ADDRESS = 269;
constexpr int IDC_URL_DESCRIPTION = 270;
constexpr int IDC_URL_GET_ACTIVE = 271;
constexpr int IDC_URL_MARKER = 272;

extern const DialogTemplate kUrlMatchDialog;
extern const DialogTemplate kUrlEntryDialog;
// The channels folder.
constexpr int IDD_CHANNELS_FOLDER_DIALOG = 32;
constexpr int IDC_FOLDER_NAMES = 262;
constexpr int IDC_FOLDER_ADD = 263;
constexpr int IDC_FOLDER_EDIT_ENTRY = 264;
constexpr int IDC_FOLDER_DELETE = 265;
constexpr int IDC_FOLDER_LIST = 266;
constexpr int IDC_FOLDER_EDIT = 267;
constexpr int IDC_FOLDER_ON_CONNECT = 268;
extern const DialogTemplate kChannelsFolderDialog;

// Channel central.
constexpr int IDD_CHANNEL_CENTRAL_DIALOG = 39;
constexpr int IDC_CENTRAL_BANS = 194;
constexpr int IDC_CENTRAL_UNBAN = 195;
constexpr int IDC_CENTRAL_BANS_LABEL = 196;
constexpr int IDC_CENTRAL_MODERATED = 197;
constexpr int IDC_CENTRAL_SECRET = 198;
constexpr int IDC_CENTRAL_KEY = 199;
constexpr int IDC_CENTRAL_NOEXTERNAL = 200;
constexpr int IDC_CENTRAL_TOPICLOCK = 201;
constexpr int IDC_CENTRAL_LIMIT_TEXT = 202;
// The text fields have no fixed offset from the controls they are named after: 199 goes with 203,
// but 206 goes with 202. Code has to name both constants rather than work one out from the other.
constexpr int IDC_CENTRAL_KEY_TEXT = 203;
constexpr int IDC_CENTRAL_INVITE = 204;
constexpr int IDC_CENTRAL_PRIVATE = 205;
constexpr int IDC_CENTRAL_LIMIT = 206;
constexpr int IDC_CENTRAL_APPLY = 207;
constexpr int IDC_CENTRAL_STATUS = 208;
constexpr int IDC_CENTRAL_TOPIC = 209;
extern const DialogTemplate kChannelCentralDialog;

// The list channels dialog and its lock dialog.
constexpr int IDD_LIST_CHANNELS_DIALOG = 33;
constexpr int IDD_LIST_LOCK_DIALOG = 233;
constexpr int IDC_LIST_MATCH = 130;
constexpr int IDC_LIST_MATCH_REMOVE = 131;
constexpr int IDC_LIST_HIDE = 132;
constexpr int IDC_LIST_TOPICS = 133;
constexpr int IDC_LIST_NOSORT = 134;
constexpr int IDC_LIST_MIN = 135;
constexpr int IDC_LIST_MAX = 136;
constexpr int IDC_LIST_LOCK = 137;
constexpr int IDC_LIST_HIDE_TEXT = 138;
constexpr int IDC_LIST_HIDE_NONALNUM = 139;
constexpr int IDC_LIST_GET = 140;
constexpr int IDC_LIST_FILE = 141;
constexpr int IDC_LIST_FILE_REMOVE = 142;
// Equal to IDC_CENTRAL_APPLY and apart from the 130 to 142 run of this dialog's other controls.
constexpr int IDC_LIST_APPLY = 207;
// The lock dialog starts again at 130, so its four numbers equal those of the first four list
// channels controls. A lookup made on the wrong one of these two windows can find an unrelated
// control instead of failing.
constexpr int IDC_LOCK_PROMPT = 130;
constexpr int IDC_LOCK_PASSWORD = 131;
constexpr int IDC_LOCK_CONFIRM_LABEL = 132;
constexpr int IDC_LOCK_CONFIRM = 133;
extern const DialogTemplate kListChannelsDialog;
extern const DialogTemplate kListLockDialog;

// Setup dialog (its pages below the visible area) and the server entry dialog.
constexpr int IDD_SETUP_DIALOG = 30;
constexpr int IDD_SERVER_ENTRY_DIALOG = 87;
// Since the pages are part of this one template, their controls need numbers that differ across
// the whole dialog, not just within a page.
extern const DialogTemplate kSetupDialog;
extern const DialogTemplate kServerEntryDialog;

// Small prompts.
constexpr int IDD_ONLINE_TIMER_DIALOG = 36;
constexpr int IDD_INPUT_DIALOG = 41;
constexpr int IDD_CONFIRM_DIALOG = 57;
constexpr int IDD_DESKTOP_WINDOWS_DIALOG = 38;
constexpr int IDD_GOTO_LINE_DIALOG = 69;
constexpr int IDD_USER_LEVEL_DIALOG = 71;
constexpr int IDD_INIT_WARNING_DIALOG = 85;
constexpr int IDD_CONNECT_HELP_DIALOG = 86;
extern const DialogTemplate kOnlineTimerDialog;
extern const DialogTemplate kInputDialog;
extern const DialogTemplate kConfirmDialog;
extern const DialogTemplate kDesktopWindowsDialog;
extern const DialogTemplate kGotoLineDialog;
extern const DialogTemplate kUserLevelDialog;
extern const DialogTemplate kInitWarningDialog;
extern const DialogTemplate kConnectHelpDialog;

// Options dialog (its twelve pages below the visible area).
constexpr int IDD_OPTIONS_DIALOG = 31;
// All twelve pages share this template, so the same rule applies as for setup: a control number
// may be used once in the dialog, whichever page it is on.
extern const DialogTemplate kOptionsDialog;

// Registers the templates with the platform, once per process.
void RegisterDialogs();

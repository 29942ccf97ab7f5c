// The setup dialog: servers, identity, local address, connection options, ident server and firewall
// on five tabbed pages; its OK and Connect apply and save everything after all checks have passed.
#include "ui/setup.h"

#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/appmsg.h"
#include "core/config.h"
#include "core/core.h"
#include "core/input.h"
#include "core/options.h"
#include "core/print.h"
#include "core/colours.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "platform/socket.h"
#include "resources/dialogs.h"
#include "ui/tabstrip.h"
#include "ui/ui.h"

// Runs the tabbed setup dialog and the smaller server entry dialog it opens. At opening, the
// settings held in globals are copied into the controls; OK and Connect both go through
// ApplySetup, which reads the pages back in a fixed order and stops when a check fails. The two
// dialogs exchange one server row through gDialogText: empty on entry means add, filled means
// edit, and empty on return means nothing was accepted. Flags in gSetup record what was touched
// while the dialog was open, so that the server list, ident sockets and user mode are updated only
// when needed.
char gDialogText[kDialogTextSize] = {};
// Non-null only from InitSetup to CloseSetup. ShowLocalHostInSetup and the duplicate check in
// AcceptServerEntry use it to tell whether there is a setup dialog to work on.
HWND gSetupDlg = nullptr;
// Zero-based row of kSetupTabs. It is not reset when the dialog closes, so the next opening starts
// from the same page.
int gSetupPage = 0;

namespace {

// Longest ID typed by the user that CheckIdentUserId keeps; it cuts the text at this index.
constexpr int kIdentUserIdMax = 10;
constexpr int kIdentSystemMax = 50;
constexpr int kServerFieldMax = 100;
constexpr int kServerGroupMax = 20;
constexpr int kServerPasswordMax = 100;
constexpr int kSocksHostMax = 100;
// Blanks between the description and the SERVER: part of a combo row. Code that takes the
// description out of a row must trim them off again.
constexpr int kPaddingBlanks = 70;
constexpr int kSetupHelpContext = 3;
constexpr int kServerHelpContext = 19;
// Separates the description from the host, ports and password. Everything before its first
// occurrence in a row is the description.
constexpr const char* kMarker = "SERVER:";
// A private message, handled only by SetupDlgProc.
constexpr UINT kSetupShownMessage = WM_USER + 0x230;  // posted at opening: runs once the dialog shows

// The order of the rows is the page number used elsewhere: FocusSetupField tests for page 0, while
// OnSetupShown and ReadIdentd use 3 for Identd. Moving a row means changing those numbers too.
constexpr DialogTabRow kSetupTabs[] = {
    {"IRC Servers", 119, 0, 0, 1, 19}, {"Local Info", 135, 0, 14, 0, 50}, {"Options", 147, 0, 5, 0, 4},
    {"Identd", 163, 0, 20, 0, 20},     {"Firewall", 174, 0, 0, 2, 53},
};
constexpr int kSetupTabCount = static_cast<int>(sizeof kSetupTabs / sizeof kSetupTabs[0]);

// State of the open setup dialog.
struct SetupDialogState {
  // Handed by address to the tab click and notify handlers, which share it between calls.
  int focusDrawn = 1;
  // Set by add, edit, delete, sort and the move to the top. ApplySetup writes the server list only
  // when it is set.
  int listChanged = 0;
  // Set by any click on the invisible box, even one that is later undone; ApplyInvisibleMode
  // compares the final state with the mode itself.
  int invisibleClicked = 0;
  // Set only when the user types in the IP field. Without it ReadLocalAddress leaves the stored
  // address alone.
  int ipChanged = 0;
  // This and the next two fields hold the ident settings as they were at opening, so that
  // ReadIdentd closes and restarts the sockets only after a real change.
  int identOnAtOpening = 0;
  int identPortAtOpening = 0;
  int identOnlyConnectingAtOpening = 0;
};
SetupDialogState gSetup;

// Reads at most size characters. The buffer has one more for the terminator, which GetDlgItemText
// counts in its limit, and the string is then shortened to the text actually received.
std::string ItemText(HWND dialog, int id, int size) {
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  GetDlgItemText(dialog, id, text.data(), size + 1);
  text.resize(std::strlen(text.c_str()));
  return text;
}

// Skips leading blanks and stops at the next one, so "  host 6667" gives "host". Text that is
// empty or all blanks gives an empty string. Only spaces count as separators, not tabs.
std::string FirstWord(const std::string& text) {
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) return "";
  std::size_t end = text.find(' ', start);
  return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string TrimRight(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// Cuts text that is too long and always terminates the field. The size must be that of the whole
// array, terminator included.
void CopyTo(char* field, std::size_t size, const std::string& text) { std::snprintf(field, size, "%s", text.c_str()); }

int Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }
void Check(HWND dialog, int id, int on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Limit(HWND dialog, int id, int limit) { SendDlgItemMessage(dialog, id, EM_LIMITTEXT, static_cast<WPARAM>(limit), 0); }
void Enable(HWND dialog, int id, int on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

int ReadNumber(HWND dialog, int id) { return ToInt(ItemText(dialog, id, 20).c_str()); }

// True from the start of a connection attempt until the socket is gone, so it also covers a socket
// that is open while neither flag is set.
bool ConnectionExists() { return gConnecting || gConnected || gServerSocket != INVALID_SOCKET; }

// Returns CB_ERR, which is -1, when no row is chosen; callers test for a negative row.
int ComboSelection(HWND dialog) {
  return static_cast<int>(SendDlgItemMessage(dialog, IDC_SETUP_SERVERS, CB_GETCURSEL, 0, 0));
}

// Asks for the length first because a row has no fixed limit here. A row number that does not
// exist makes the length negative and gives an empty string.
std::string ComboRow(HWND dialog, int row) {
  const LRESULT length = SendDlgItemMessage(dialog, IDC_SETUP_SERVERS, CB_GETLBTEXTLEN, static_cast<WPARAM>(row), 0);
  if (length < 0) return "";
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendDlgItemMessage(dialog, IDC_SETUP_SERVERS, CB_GETLBTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// CB_INSERTSTRING puts the row exactly where asked, even in a sorted combo, unlike CB_ADDSTRING.
// The new row also becomes the selection.
void InsertComboRow(HWND dialog, int row, const char* text) {
  SendDlgItemMessage(dialog, IDC_SETUP_SERVERS, CB_INSERTSTRING, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text));
  SendDlgItemMessage(dialog, IDC_SETUP_SERVERS, CB_SETCURSEL, static_cast<WPARAM>(row), 0);
}

// The id is missing when neither the field nor the e-mail address gives one; else it is invalid.
bool IdentIdMissing(const char* field) {
  while (*field == ' ') ++field;
  const char* at = std::strchr(gEmail, '@');
  // An address such as "@host" has nothing before the sign, so it cannot supply an ID either.
  return *field == '\0' && (at == nullptr || at == gEmail);
}

void ShowIdentMessage(HWND dialog, bool empty) {
  const char* text = empty ? "Please enter a User ID for Identd, many IRC Servers won't let you connect without one.\r\n\r\n"
                             "Your User ID can be any word you choose eg. your first name."
                           : "Please enter a valid User ID for Identd.\r\n\r\nYour current User ID contains invalid characters.";
  MessageBox(dialog, text, "Identd User ID", MB_OK | MB_ICONERROR);
  // The focus moves after the message box has closed, since the box takes the focus while it is
  // up. The Identd page must already be in front.
  SetFocus(GetDlgItem(dialog, IDC_SETUP_IDENT_USER));
}

void InitIdentity(HWND dialog) {
  Limit(dialog, IDC_SETUP_FULL_NAME, 70);
  Limit(dialog, IDC_SETUP_EMAIL, 70);
  Limit(dialog, IDC_SETUP_NICK, 32);
  Limit(dialog, IDC_SETUP_ALT_NICK, 32);
  SetDlgItemText(dialog, IDC_SETUP_FULL_NAME, gFullName);
  SetDlgItemText(dialog, IDC_SETUP_EMAIL, gEmail);
  SetDlgItemText(dialog, IDC_SETUP_NICK, gNick);
  SetDlgItemText(dialog, IDC_SETUP_ALT_NICK, gAltNick);
  // The nicknames are locked while a connection exists. ReadIdentity looks at the enabled state of
  // the field and leaves both nicknames unchanged when it is disabled.
  const int free = ConnectionExists() ? 0 : 1;
  Enable(dialog, IDC_SETUP_NICK, free);
  Enable(dialog, IDC_SETUP_ALT_NICK, free);
  Check(dialog, IDC_SETUP_INVISIBLE, gInvisible);
  FillServerCombo(dialog);
}

void InitLocalInfo(HWND dialog) {
  Limit(dialog, IDC_SETUP_LOCAL_HOST, 60);
  Limit(dialog, IDC_SETUP_LOCAL_IP, 30);
  SetDlgItemText(dialog, IDC_SETUP_LOCAL_HOST, gLocalHost);
  SetDlgItemText(dialog, IDC_SETUP_LOCAL_IP, gLocalIpText);
  // Both fields are locked while a lookup is under way. ShowLocalHostInSetup fills and unlocks
  // them, and ReadLocalAddress skips them while they are locked.
  Enable(dialog, IDC_SETUP_LOCAL_HOST, !gLocalLookupPending);
  Enable(dialog, IDC_SETUP_LOCAL_IP, !gLocalLookupPending);
  Check(dialog, IDC_SETUP_ALWAYS_HOST, gAlwaysGetHost);
  // Getting the host always implies getting the IP address as well, the same rule
  // UpdateLocalHostChecks applies to the boxes.
  if (gAlwaysGetHost) gAlwaysGetIp = 1;
  Check(dialog, IDC_SETUP_ALWAYS_IP, gAlwaysGetIp);
  UpdateLocalHostChecks(dialog);
  CheckRadioButton(dialog, IDC_SETUP_LOOKUP_NORMAL, IDC_SETUP_LOOKUP_SERVER,
                   gLookupViaServer ? IDC_SETUP_LOOKUP_SERVER : IDC_SETUP_LOOKUP_NORMAL);
}

void InitOptions(HWND dialog) {
  Check(dialog, IDC_SETUP_CONNECT_ON_START, gConnectOnStart);
  Check(dialog, IDC_SETUP_RECONNECT, gReconnect);
  Check(dialog, IDC_SETUP_ON_START, gSetupOnStart);
  Check(dialog, IDC_SETUP_MOVE_TO_TOP, gMoveServerTop);
  Check(dialog, IDC_SETUP_RETRY, gRetryOn);
  SetDlgItemInt(dialog, IDC_SETUP_RETRY_COUNT, static_cast<UINT>(gRetryCount), FALSE);
  SetDlgItemInt(dialog, IDC_SETUP_RETRY_DELAY, static_cast<UINT>(gRetryDelay), FALSE);
  Check(dialog, IDC_SETUP_TRY_NEXT, gTryNextServer);
  SetDlgItemInt(dialog, IDC_SETUP_DEFAULT_PORT, static_cast<UINT>(gDefaultPort), FALSE);
  // Comes after the retry box has been set, because the enabling follows the box and not gRetryOn.
  EnableRetryControls(dialog);
}

void InitIdentd(HWND dialog) {
  Check(dialog, IDC_SETUP_IDENT_ON, gIdentOn);
  Limit(dialog, IDC_SETUP_IDENT_USER, 10);
  Limit(dialog, IDC_SETUP_IDENT_SYSTEM, 30);
  Limit(dialog, IDC_SETUP_IDENT_PORT, 10);
  SetDlgItemText(dialog, IDC_SETUP_IDENT_USER, gIdentUserId);
  SetDlgItemText(dialog, IDC_SETUP_IDENT_SYSTEM, gIdentSystem);
  SetDlgItemInt(dialog, IDC_SETUP_IDENT_PORT, static_cast<UINT>(gIdentPort), FALSE);
  Check(dialog, IDC_SETUP_IDENT_SHOW, gIdentShowRequests);
  Check(dialog, IDC_SETUP_IDENT_ONLY_CONNECTING, gIdentOnlyConnecting);
  gSetup.identOnAtOpening = gIdentOn;
  gSetup.identPortAtOpening = gIdentPort;
  gSetup.identOnlyConnectingAtOpening = gIdentOnlyConnecting;
}

void InitFirewall(HWND dialog) {
  Check(dialog, IDC_SETUP_SOCKS_ON, gSocksEnabled);
  CheckRadioButton(dialog, IDC_SETUP_SOCKS4, IDC_SETUP_SOCKS5, gSocks5 ? IDC_SETUP_SOCKS5 : IDC_SETUP_SOCKS4);
  std::string host = gSocksHost;
  // The environment only proposes a host for the field. gSocksHost stays empty until ReadFirewall
  // takes the field over.
  if (host.empty()) {
    const char* environment = std::getenv("SOCKS_HOST");
    if (environment != nullptr) host = std::string(environment).substr(0, kSocksHostMax);
  }
  SetDlgItemText(dialog, IDC_SETUP_SOCKS_HOST, host.c_str());
  SetDlgItemText(dialog, IDC_SETUP_SOCKS_USER, gSocksUser);
  SetDlgItemText(dialog, IDC_SETUP_SOCKS_PASSWORD, gSocksPassword);
  SetDlgItemInt(dialog, IDC_SETUP_SOCKS_PORT, static_cast<UINT>(gSocksPort), FALSE);
  Check(dialog, IDC_SETUP_SOCKS_DCC, gSocksDcc);
}

// The state is cleared before the pages are filled, because InitIdentd stores its opening values
// there. The first page is chosen last, once BuildSetupTabs has hidden the pages and the controls
// have their contents.
void InitSetup(HWND dialog) {
  gSetupDlg = dialog;
  gSetup = SetupDialogState{};
  BuildSetupTabs(dialog, 1);
  InitIdentity(dialog);
  InitLocalInfo(dialog);
  InitOptions(dialog);
  InitIdentd(dialog);
  InitFirewall(dialog);
  gSetup.ipChanged = 0;
  SelectDialogTab(dialog, 1, &gSetupPage);
}

// Runs from a posted message, after WM_INITDIALOG has returned, so the message box appears over a
// finished dialog and the focus set here is not replaced by the dialog's default focus.
void OnSetupShown(HWND dialog) {
  PlaceDialog(dialog, 3);
  SelectServerByDescription(dialog, gServerDescription);
  FocusSetupField(dialog);
  if (gSetupPage == 3 && gIdentOn) {
    char id[IRC_FIELD_SIZE];
    // CheckIdentUserId changes its argument, so it gets a copy and the stored ID stays as it is.
    CopyTo(id, sizeof id, gIdentUserId);
    if (!CheckIdentUserId(id)) ShowIdentMessage(dialog, IdentIdMissing(gIdentUserId));
  }
}

// An empty gDialogText puts the entry dialog into add mode, and it is still empty after a cancel.
// The row goes in at index count, which is the end of the list.
void AddServer(HWND dialog) {
  gDialogText[0] = '\0';
  gServerEditIndex = -1;
  RunModalDialog(dialog, IDD_SERVER_ENTRY, ServerEntryDlgProc);
  if (gDialogText[0] == '\0') return;
  const int count = static_cast<int>(SendDlgItemMessage(dialog, IDC_SETUP_SERVERS, CB_GETCOUNT, 0, 0));
  InsertComboRow(dialog, count, gDialogText);
  gSetup.listChanged = 1;
}

void EditServer(HWND dialog) {
  const int row = ComboSelection(dialog);
  const std::string text = row < 0 ? "" : ComboRow(dialog, row);
  if (text.empty()) {
    MessageBeep(0);
    return;
  }
  // The filled buffer puts the entry dialog into edit mode. It comes back with the new row, or
  // empty when the edit was cancelled or the row could not be split.
  CopyTo(gDialogText, sizeof gDialogText, text);
  gServerEditIndex = row;
  RunModalDialog(dialog, IDD_SERVER_ENTRY, ServerEntryDlgProc);
  gServerEditIndex = -1;
  if (gDialogText[0] == '\0') return;
  // A combo row cannot be changed in place, so it is removed and the new text is inserted at the
  // same index, which keeps its position.
  SendDlgItemMessage(dialog, IDC_SETUP_SERVERS, CB_DELETESTRING, static_cast<WPARAM>(row), 0);
  InsertComboRow(dialog, row, gDialogText);
  gSetup.listChanged = 1;
}

void DeleteServer(HWND dialog) {
  const int row = ComboSelection(dialog);
  if (row < 0) {
    MessageBeep(0);
    return;
  }
  SendDlgItemMessage(dialog, IDC_SETUP_SERVERS, CB_DELETESTRING, static_cast<WPARAM>(row), 0);
  const int count = static_cast<int>(SendDlgItemMessage(dialog, IDC_SETUP_SERVERS, CB_GETCOUNT, 0, 0));
  // The row that moved up into the gap is chosen, or the new last row when the last one was
  // deleted: deleting row 2 of three leaves two rows, so row 1 is chosen. Deleting the only row
  // gives -1, which clears the selection.
  const int next = row < count ? row : count - 1;
  SendDlgItemMessage(dialog, IDC_SETUP_SERVERS, CB_SETCURSEL, static_cast<WPARAM>(next), 0);
  gSetup.listChanged = 1;
}

// Connect's group list: the chosen row as its one entry. 0 when no row is chosen.
int MakeChosenGroup(HWND dialog) {
  // The old group is freed before the selection is tested, so the pointer must be cleared at once;
  // a return without a chosen row would otherwise leave it dangling.
  ListFree(gServerGroup);
  gServerGroup = nullptr;
  const int row = ComboSelection(dialog);
  if (row < 0) {
    MessageBeep(0);
    return 0;
  }
  const std::string text = ComboRow(dialog, row);
  const std::size_t marker = text.find(kMarker);
  if (marker != std::string::npos) {
    // The group entry carries no padding: "Home", the blanks and "SERVER:host:6667" become
    // "HomeSERVER:host:6667". MoveChosenServerToTop puts the blanks back.
    const std::string entry = TrimRight(text.substr(0, marker)) + text.substr(marker);
    gServerGroup = ListAdd(gServerGroup, entry.c_str(), LIST_APPEND, 0);
  }
  return 1;
}

// Reads the local address fields; 0 when the IP address is not a dotted address.
int ReadLocalAddress(HWND dialog) {
  // A disabled host field means a lookup is still pending, so there is nothing from the user to
  // read and the check counts as passed.
  if (!IsWindowEnabled(GetDlgItem(dialog, IDC_SETUP_LOCAL_HOST))) return 1;
  // Depends on ApplySetup having read gAlwaysGetIp already. The field counts only when the address
  // is not fetched automatically and the user typed in it.
  if (!gAlwaysGetIp && gSetup.ipChanged) {
    const std::string ip = FirstWord(ItemText(dialog, IDC_SETUP_LOCAL_IP, 30));
    if (ip.empty()) {
      gLocalIp = 0;
      gLocalIpText[0] = '\0';
    } else {
      const ULONG address = inet_addr(ip.c_str());
      int dots = 0;
      for (char c : ip) dots += c == '.';
      if (address == INADDR_NONE || dots != 3) {
        MessageBeep(0);
        SetFocus(GetDlgItem(dialog, IDC_SETUP_LOCAL_IP));
        return 0;
      }
      CopyTo(gLocalIpText, sizeof gLocalIpText, ip);
      gLocalIp = ntohl(address);
    }
  }
  CopyTo(gLocalHost, sizeof gLocalHost, FirstWord(ItemText(dialog, IDC_SETUP_LOCAL_HOST, 60)));
  return 1;
}

// Must run before ReadIdentd, which tests the name, e-mail address and nickname stored here and
// can take an ident ID from the address. The e-mail address is cut to its first word and stripped
// of codes in a local buffer before it is stored.
void ReadIdentity(HWND dialog) {
  gAlwaysGetHost = Checked(dialog, IDC_SETUP_ALWAYS_HOST);
  char email[IRC_FIELD_SIZE];
  CopyTo(email, sizeof email, FirstWord(ItemText(dialog, IDC_SETUP_EMAIL, 70)));
  StripCodes(email, kStripAll);
  CopyTo(gEmail, sizeof gEmail, email);
  CopyTo(gFullName, sizeof gFullName, ItemText(dialog, IDC_SETUP_FULL_NAME, 70));
  if (IsWindowEnabled(GetDlgItem(dialog, IDC_SETUP_NICK))) {
    CopyTo(gNick, sizeof gNick, FirstWord(ItemText(dialog, IDC_SETUP_NICK, 32)));
    CopyTo(gAltNick, sizeof gAltNick, FirstWord(ItemText(dialog, IDC_SETUP_ALT_NICK, 32)));
  }
}

// Passes the old try-next setting out through tryNextBefore before overwriting it, so that
// ApplyTryNextChange can see a change. Low numbers are raised instead of refused: a retry count of
// 0 becomes 1 and a delay of 5 becomes 10. It has no failing case.
int ReadOptionsPage(HWND dialog, int* tryNextBefore) {
  gConnectOnStart = Checked(dialog, IDC_SETUP_CONNECT_ON_START);
  gReconnect = Checked(dialog, IDC_SETUP_RECONNECT);
  gSetupOnStart = Checked(dialog, IDC_SETUP_ON_START);
  gMoveServerTop = Checked(dialog, IDC_SETUP_MOVE_TO_TOP);
  gRetryOn = Checked(dialog, IDC_SETUP_RETRY);
  gRetryCount = ReadNumber(dialog, IDC_SETUP_RETRY_COUNT);
  if (gRetryCount < 1) gRetryCount = 1;
  gRetryDelay = ReadNumber(dialog, IDC_SETUP_RETRY_DELAY);
  if (gRetryDelay < 10) gRetryDelay = 10;
  *tryNextBefore = gTryNextServer;
  gTryNextServer = Checked(dialog, IDC_SETUP_TRY_NEXT);
  gDefaultPort = ReadNumber(dialog, IDC_SETUP_DEFAULT_PORT);
  return 1;
}

// 0 when the ident user id stops the dialog.
int ReadIdentd(HWND dialog) {
  gIdentOn = Checked(dialog, IDC_SETUP_IDENT_ON);
  std::string field = ItemText(dialog, IDC_SETUP_IDENT_USER, IRC_FIELD_SIZE - 1);
  // An empty field switches the ident server on and ticks its box, so the check below then applies
  // to the name taken from the e-mail address.
  if (field.empty()) {
    gIdentOn = 1;
    Check(dialog, IDC_SETUP_IDENT_ON, 1);
  }
  char id[IRC_FIELD_SIZE];
  CopyTo(id, sizeof id, field);
  const int valid = CheckIdentUserId(id);
  // The ID stops the dialog only when the server is on and the identity is otherwise complete.
  // With a name, address or nickname still missing, the dialog is not held up here, and
  // StartConnect makes its own test of those fields.
  if (gIdentOn && !valid && gFullName[0] && gEmail[0] && gNick[0]) {
    MessageBeep(0);
    // The page has to come to the front first, because the message ends by focusing a field on it.
    SetDialogTab(dialog, 3);
    ShowIdentMessage(dialog, IdentIdMissing(field.c_str()));
    return 0;
  }
  CopyTo(gIdentUserId, sizeof gIdentUserId, id);
  std::string system = ItemText(dialog, IDC_SETUP_IDENT_SYSTEM, kIdentSystemMax - 1);
  CopyTo(gIdentSystem, sizeof gIdentSystem, system.empty() ? "UNIX" : system);
  gIdentPort = ReadNumber(dialog, IDC_SETUP_IDENT_PORT);
  if (gIdentPort <= 0) gIdentPort = 113;
  WriteSetting("ident", nullptr, nullptr, nullptr);
  WriteSetting("ident", "active", gIdentOn ? "yes" : "no", nullptr);
  WriteSetting("ident", "userid", gIdentUserId, nullptr);
  WriteSetting("ident", "system", gIdentSystem, nullptr);
  WriteSetting("ident", "port", std::to_string(gIdentPort).c_str(), nullptr);
  gIdentShowRequests = Checked(dialog, IDC_SETUP_IDENT_SHOW);
  gIdentOnlyConnecting = Checked(dialog, IDC_SETUP_IDENT_ONLY_CONNECTING);
  // A changed switch or port closes the ident sockets at once. The start is posted to the main
  // window, and only when the server is on and not limited to connecting.
  if (gIdentOn != gSetup.identOnAtOpening || gIdentPort != gSetup.identPortAtOpening) {
    CloseIdentSockets(0);
    if (gIdentOn && !gIdentOnlyConnecting) PostMessage(gMainWnd, WMU_IDENTD_START, 0, 0);
  } else if (gIdentOnlyConnecting != gSetup.identOnlyConnectingAtOpening) {
    CloseIdentSockets(0);
    if (!gIdentOnlyConnecting && gIdentOn) PostMessage(gMainWnd, WMU_IDENTD_START, 0, 0);
  }
  return 1;
}

void ReadFirewall(HWND dialog) {
  gSocksEnabled = Checked(dialog, IDC_SETUP_SOCKS_ON);
  // Requests still waiting for the firewall are ended when it is switched off. The loop takes the
  // head each time, so it relies on ReportFirewallError removing that request from the list.
  if (!gSocksEnabled) {
    while (gFirewallRequests != nullptr) ReportFirewallError(gFirewallRequests, gFirewallRequests->ownerKey, 0);
  }
  CopyTo(gSocksHost, sizeof gSocksHost, FirstWord(ItemText(dialog, IDC_SETUP_SOCKS_HOST, kSocksHostMax)));
  CopyTo(gSocksUser, sizeof gSocksUser, FirstWord(ItemText(dialog, IDC_SETUP_SOCKS_USER, IRC_FIELD_SIZE - 1)));
  // Unlike the host and user, the password is not cut to its first word, so blanks in it are kept.
  CopyTo(gSocksPassword, sizeof gSocksPassword, ItemText(dialog, IDC_SETUP_SOCKS_PASSWORD, IRC_FIELD_SIZE - 1));
  gSocksPort = ReadNumber(dialog, IDC_SETUP_SOCKS_PORT);
  if (gSocksPort <= 0) gSocksPort = kSocksDefaultPort;
  // Anything other than a ticked SOCKS4 button counts as SOCKS5.
  gSocks5 = Checked(dialog, IDC_SETUP_SOCKS4) ? 0 : 1;
  gSocksDcc = Checked(dialog, IDC_SETUP_SOCKS_DCC);
  SaveFirewallSettings();
}

// Works only on a group of exactly one entry, as MakeChosenGroup builds it. The row is found by
// description and rebuilt with its padding. It must run before ApplySetup saves the list, since it
// sets listChanged.
void MoveChosenServerToTop(HWND dialog) {
  if (gServerGroup == nullptr || gServerGroup->next != nullptr) return;
  const std::string entry = gServerGroup->text;
  const std::size_t marker = entry.find(kMarker);
  if (marker == std::string::npos) return;
  const std::string description = TrimRight(entry.substr(0, marker));
  const int row = FindServerByDescription(dialog, description.c_str());
  if (row < 0) return;
  SendDlgItemMessage(dialog, IDC_SETUP_SERVERS, CB_DELETESTRING, static_cast<WPARAM>(row), 0);
  const std::string text = description + std::string(kPaddingBlanks, ' ') + entry.substr(marker);
  InsertComboRow(dialog, 0, text.c_str());
  gSetup.listChanged = 1;
}

void ApplyTryNextChange(HWND dialog, int tryNextBefore) {
  // With an attempt or retry in progress, a change of the try-next setting affects the running
  // group. Switched on, the current server is looked up in the group; switched off, the group is
  // replaced by the current server alone.
  if ((gConnecting || gRetryScheduled) && tryNextBefore != gTryNextServer) {
    if (gTryNextServer) {
      LocateServerInGroup();
    } else if (gServerHost[0]) {
      char entry[SERVER_ENTRY_SIZE];
      // Without a description the host stands in for it. An empty password leaves a closing colon,
      // as in "HomeSERVER:host:6667:".
      std::snprintf(entry, sizeof entry, "%sSERVER:%s:%d:%s", gServerDescription[0] ? gServerDescription : gServerHost,
                    gServerHost, gServerPort, gServerPassword);
      ListFree(gServerGroup);
      gServerGroup = ListAdd(nullptr, static_cast<const char*>(entry), LIST_APPEND, 0);
    }
    return;
  }
  const int row = ComboSelection(dialog);
  if (row < 0) return;
  char entry[SERVER_ENTRY_SIZE];
  // The row is parsed from a local buffer, so the combo's own text is not touched.
  CopyTo(entry, sizeof entry, ComboRow(dialog, row));
  ParseServerEntry(entry);
}

// 0 when the identity or server is incomplete and the dialog stays.
int StartConnect(HWND dialog) {
  gConnectAttempt = 0;
  gConnectSeconds = 0;
  // Both timers stop first, so that no connect or retry planned earlier fires alongside the
  // attempt set up here.
  KillTimer(gMainWnd, TIMER_CONNECT);
  KillTimer(gMainWnd, TIMER_RETRY);
  char entry[SERVER_ENTRY_SIZE] = {};
  NextServerInGroup(entry, sizeof entry);
  // The test comes before anything is closed, so an incomplete identity or server does not cost
  // the user an existing connection.
  if (!gFullName[0] || !gEmail[0] || !gNick[0] || !gServerHost[0] || gServerPort == 0) {
    MessageBeep(0);
    FocusSetupField(dialog);
    return 0;
  }
  int closed = 0;
  if (gConnecting) {
    CloseServerConnection("*** Cancelled connect");
    closed = 1;
  } else if (gConnected || gServerSocket != INVALID_SOCKET) {
    // The quit has to be sent while the socket is still open.
    SendQuit();
    CloseServerConnection("*** Disconnected to connect again");
    closed = 1;
  }
  // The connection starts from the timer, after the dialog has finished: one second later when an
  // old connection was just closed, a tenth of a second otherwise.
  SetTimer(gMainWnd, TIMER_CONNECT, closed ? 1000 : 100, nullptr);
  return 1;
}

void ApplyInvisibleMode() {
  // Nothing is sent unless the box was clicked and the server is connected. The wanted state is
  // then compared with gUserModes, so ticking and unticking the box sends nothing.
  if (!gSetup.invisibleClicked || !IsConnected(0)) return;
  const bool modeSet = std::strchr(gUserModes, 'i') != nullptr;
  const char* nick = gAltNickInUse ? gAltNick : gNick;
  char line[IRC_FIELD_SIZE + 16];
  if (gInvisible && !modeSet) {
    std::snprintf(line, sizeof line, "MODE %s +i\n", nick);
    SendToServer(line, 0);
  } else if (!gInvisible && modeSet) {
    std::snprintf(line, sizeof line, "MODE %s -i\n", nick);
    SendToServer(line, 0);
  }
}

void CloseSetup(HWND dialog, int result) {
  // Cleared before the dialog ends, so that ShowLocalHostInSetup does not write to a window that
  // is going away.
  gSetupDlg = nullptr;
  EndDialog(dialog, result);
}

// The order matters: Connect needs its group before anything else, gAlwaysGetIp must be read
// before the local address, and the identity before the ident ID. OK and Connect differ in the
// middle, where OK applies the server choice and Connect starts an attempt.
void ApplySetup(HWND dialog, int connect) {
  if (connect && !MakeChosenGroup(dialog)) return;
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  gAlwaysGetIp = Checked(dialog, IDC_SETUP_ALWAYS_IP);
  gLookupViaServer = Checked(dialog, IDC_SETUP_LOOKUP_SERVER);
  gInvisible = Checked(dialog, IDC_SETUP_INVISIBLE);
  int ok = ReadLocalAddress(dialog);
  int tryNextBefore = gTryNextServer;
  if (ok) {
    EnableToolbarOnlineButtons(gConnected && gServerSocket != INVALID_SOCKET ? 1 : 0);
    ReadIdentity(dialog);
    ReadOptionsPage(dialog, &tryNextBefore);
    ok = ReadIdentd(dialog);
  }
  if (ok) {
    ReadFirewall(dialog);
    if (connect && gMoveServerTop) MoveChosenServerToTop(dialog);
    if (gSetup.listChanged) SaveServerCombo(dialog);
    if (!connect) ApplyTryNextChange(dialog, tryNextBefore);
    if (connect) ok = StartConnect(dialog);
  }
  SetCursor(old);
  // The cursor is already restored here. After a failed check the dialog stays open with the focus
  // on the field or page concerned, and the saving below is skipped.
  if (!ok) return;
  ApplyInvisibleMode();
  SaveMainWindowPosition();
  SaveIdentitySettings(0);
  SaveOptions();
  CloseSetup(dialog, 1);
}

void OnSetupCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDOK: ApplySetup(dialog, 0); return;
    case IDC_SETUP_CONNECT: ApplySetup(dialog, 1); return;
    case IDCANCEL: CloseSetup(dialog, 0); return;
    case IDC_DIALOG_HELP:
      // gDialogTabs is filled again before it is indexed by the page. Flag 0 leaves the visible
      // page alone, where 1 would hide it.
      BuildSetupTabs(dialog, 0);
      ShowHelp(gDialogTabs[gSetupPage].helpId);
      return;
    case IDC_TAB_SELECTOR:
      BuildSetupTabs(dialog, 0);
      HandleDialogTabNotify(dialog, code, &gSetupPage, &gSetup.focusDrawn);
      return;
    case IDC_SETUP_ADD: AddServer(dialog); return;
    case IDC_SETUP_EDIT: EditServer(dialog); return;
    case IDC_SETUP_DELETE: DeleteServer(dialog); return;
    case IDC_SETUP_SORT: {
      char buffer[SERVER_ENTRY_SIZE] = {};
      if (SortServerCombo(dialog, buffer, sizeof buffer)) gSetup.listChanged = 1;
      return;
    }
    case IDC_SETUP_INVISIBLE: gSetup.invisibleClicked = 1; return;
    case IDC_SETUP_LOCAL_HOST:
      // SetDlgItemText also causes EN_CHANGE, so the focus test tells typing from text set by the
      // program. Typing a host switches off fetching it automatically.
      if (code == EN_CHANGE && GetFocus() == GetDlgItem(dialog, id)) {
        Check(dialog, IDC_SETUP_ALWAYS_HOST, 0);
        UpdateLocalHostChecks(dialog);
      }
      return;
    case IDC_SETUP_LOCAL_IP:
      if (code == EN_CHANGE && GetFocus() == GetDlgItem(dialog, id)) {
        gSetup.ipChanged = 1;
        Check(dialog, IDC_SETUP_ALWAYS_HOST, 0);
        // A typed address has to untick both boxes, because always getting the host would force
        // the IP box on again.
        Check(dialog, IDC_SETUP_ALWAYS_IP, 0);
        UpdateLocalHostChecks(dialog);
      }
      return;
    case IDC_SETUP_ALWAYS_HOST: UpdateLocalHostChecks(dialog); return;
    case IDC_SETUP_RETRY: EnableRetryControls(dialog); return;
    default: return;
  }
}

// Server entry dialog: splits an edited row into its fields; 0 when the row is malformed.
int FillServerEntryFields(HWND dialog, std::string text) {
  std::string group;
  // The group is cut off first, because it follows the password without a colon and would
  // otherwise end up in the last field.
  if (std::size_t at = text.find("GROUP:"); at != std::string::npos) {
    group = text.substr(at + 6);
    text.resize(at);
  }
  const std::size_t marker = text.find(kMarker);
  if (marker == std::string::npos) return 0;
  const std::size_t hostStart = marker + std::strlen(kMarker);
  const std::size_t hostEnd = text.find(':', hostStart);
  // Refuses a row with no colon after the host, an empty host or nothing after the colon. In
  // "HomeSERVER:host:6667" the host starts at 11, its colon is at 15 and the ports start at 16.
  if (hostEnd == std::string::npos || hostEnd == hostStart || hostEnd + 1 >= text.size()) return 0;
  const std::size_t portsEnd = text.find(':', hostEnd + 1);
  const std::string ports = text.substr(hostEnd + 1, portsEnd == std::string::npos ? std::string::npos : portsEnd - hostEnd - 1);
  // Everything after the colon that ends the ports is the password, so it may contain colons
  // itself.
  const std::string password = portsEnd == std::string::npos ? "" : text.substr(portsEnd + 1);
  SetDlgItemText(dialog, IDC_SERVER_DESCRIPTION, TrimRight(text.substr(0, marker)).c_str());
  SetDlgItemText(dialog, IDC_SERVER_HOST, text.substr(hostStart, hostEnd - hostStart).c_str());
  SetDlgItemText(dialog, IDC_SERVER_PORTS, ports.c_str());
  SetDlgItemText(dialog, IDC_SERVER_PASSWORD, password.c_str());
  SetDlgItemText(dialog, IDC_SERVER_GROUP, group.c_str());
  return 1;
}

void RequireField(HWND dialog, int id) {
  MessageBeep(0);
  SetFocus(GetDlgItem(dialog, id));
}

// Checks the fields in order and stays open at the first one that fails, leaving gDialogText
// unchanged. A good entry is joined into the form FillServerEntryFields splits: description,
// padding, "SERVER:host:6667", then ":password" and "GROUP:name" only when these are filled.
void AcceptServerEntry(HWND dialog) {
  const std::string description = TrimRight(ItemText(dialog, IDC_SERVER_DESCRIPTION, kServerFieldMax));
  if (description.empty()) return RequireField(dialog, IDC_SERVER_DESCRIPTION);
  if (gSetupDlg != nullptr && FindServerByDescription(gSetupDlg, description.c_str()) >= 0) {
    MessageBeep(0);
    MessageBox(dialog, "An entry with this description already exists!", "Wyst", MB_OK);
    return;
  }
  const std::string host = FirstWord(ItemText(dialog, IDC_SERVER_HOST, kServerFieldMax));
  if (host.empty()) return RequireField(dialog, IDC_SERVER_HOST);
  const std::string ports = ItemText(dialog, IDC_SERVER_PORTS, 60);
  if (ports.empty()) return RequireField(dialog, IDC_SERVER_PORTS);
  std::string result = description + std::string(kPaddingBlanks, ' ') + kMarker + host + ":" + ports;
  const std::string password = ItemText(dialog, IDC_SERVER_PASSWORD, kServerPasswordMax);
  if (!password.empty()) result += ":" + password;
  const std::string group = FirstWord(ItemText(dialog, IDC_SERVER_GROUP, kServerFieldMax)).substr(0, kServerGroupMax);
  if (!group.empty()) result += "GROUP:" + group;
  // The text in this buffer is the result AddServer and EditServer look at; they ignore the
  // dialog's return value.
  CopyTo(gDialogText, sizeof gDialogText, result);
  EndDialog(dialog, 1);
}

}  // namespace

// A nonzero flag also hides the controls of the pages, which suits only the opening. The repaint,
// click and help paths pass 0 to refresh the table and keep the current page visible.
void BuildSetupTabs(HWND dialog, int flag) {
  gSetupPage = FillDialogTabs(dialog, kSetupTabs, kSetupTabCount, flag, gSetupPage);
  if (flag) HideDialogTabPages(dialog);
}

// Does nothing when the dialog is closed. Otherwise it shows the stored host and address and
// unlocks the fields InitLocalInfo locked during a lookup.
void ShowLocalHostInSetup() {
  if (gSetupDlg == nullptr) return;
  SetDlgItemText(gSetupDlg, IDC_SETUP_LOCAL_HOST, gLocalHost);
  SetDlgItemText(gSetupDlg, IDC_SETUP_LOCAL_IP, gLocalIpText);
  Enable(gSetupDlg, IDC_SETUP_LOCAL_HOST, 1);
  Enable(gSetupDlg, IDC_SETUP_LOCAL_IP, 1);
}

// On the first page the focus goes to the first empty field among full name, e-mail and nickname.
// If they are all filled, or another page is shown, it goes to the tab selector.
void FocusSetupField(HWND dialog) {
  HWND target = GetDlgItem(dialog, IDC_TAB_SELECTOR);
  if (gSetupPage == 0) {
    for (int id : {IDC_SETUP_FULL_NAME, IDC_SETUP_EMAIL, IDC_SETUP_NICK}) {
      if (GetWindowTextLength(GetDlgItem(dialog, id)) == 0) {
        target = GetDlgItem(dialog, id);
        break;
      }
    }
  }
  SetFocus(target);
}

// A ticked host box ticks the IP box and locks it. Unticking the host box only unlocks the IP box,
// which keeps its tick.
void UpdateLocalHostChecks(HWND dialog) {
  if (Checked(dialog, IDC_SETUP_ALWAYS_HOST)) {
    Check(dialog, IDC_SETUP_ALWAYS_IP, 1);
    Enable(dialog, IDC_SETUP_ALWAYS_IP, 0);
  } else {
    Enable(dialog, IDC_SETUP_ALWAYS_IP, 1);
  }
}

void EnableRetryControls(HWND dialog) {
  const int on = Checked(dialog, IDC_SETUP_RETRY);
  // Covers a run of control IDs up to 158, so every control numbered within it follows the retry
  // box. The try-next box is switched separately.
  for (int id = IDC_SETUP_RETRY_COUNT; id <= 158; ++id) Enable(dialog, id, on);
  Enable(dialog, IDC_SETUP_TRY_NEXT, on);
}

INT_PTR SetupDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitSetup(dialog);
      // Posted, not sent, so that OnSetupShown waits until this message has been handled.
      PostMessage(dialog, kSetupShownMessage, 0, 0);
      return TRUE;
    case kSetupShownMessage: OnSetupShown(dialog); return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) gHelpContext = kSetupHelpContext;
      // FALSE lets the dialog manager go on with its own activation work, such as restoring the
      // focus.
      return FALSE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint and EndPaint mark the area as painted; without them Windows would keep sending
      // WM_PAINT.
      BeginPaint(dialog, &paint);
      BuildSetupTabs(dialog, 0);
      PaintDialogTabs(dialog, gSetupPage);
      EndPaint(dialog, &paint);
      return TRUE;
    }
    case WM_LBUTTONDOWN: {
      BuildSetupTabs(dialog, 0);
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      HandleDialogTabClick(dialog, point, &gSetupPage, &gSetup.focusDrawn);
      return TRUE;
    }
    case WM_COMMAND: OnSetupCommand(dialog, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    case WM_CLOSE: OnSetupCommand(dialog, IDCANCEL, 0); return TRUE;
    default: return FALSE;
  }
}

INT_PTR ServerEntryDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      Limit(dialog, IDC_SERVER_DESCRIPTION, 60);
      Limit(dialog, IDC_SERVER_HOST, 70);
      Limit(dialog, IDC_SERVER_PORTS, 60);
      Limit(dialog, IDC_SERVER_PASSWORD, 50);
      if (gDialogText[0] != '\0') {
        // A row that cannot be split ends the dialog before it is placed. The buffer is emptied so
        // that EditServer leaves the row as it was.
        if (!FillServerEntryFields(dialog, gDialogText)) {
          MessageBeep(0);
          gDialogText[0] = '\0';
          EndDialog(dialog, 0);
          return TRUE;
        }
        SetWindowText(dialog, "Wyst Edit Server");
        SetDlgItemText(dialog, IDOK, "OK");
      } else {
        SetWindowText(dialog, "Wyst Add Server");
      }
      // Applies to both modes, but an edited row normally brings its own ports.
      if (GetWindowTextLength(GetDlgItem(dialog, IDC_SERVER_PORTS)) == 0) SetDlgItemText(dialog, IDC_SERVER_PORTS, "6667");
      PlaceDialog(dialog, 30);
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) gHelpContext = kServerHelpContext;
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: AcceptServerEntry(dialog); return TRUE;
        case IDCANCEL:
          // Emptying the buffer is what tells the caller about the cancel; after an edit it would
          // otherwise still hold the old row.
          gDialogText[0] = '\0';
          EndDialog(dialog, 0);
          return TRUE;
        case IDC_DIALOG_HELP: ShowHelp(kServerHelpContext); return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE:
      gDialogText[0] = '\0';
      EndDialog(dialog, 0);
      return TRUE;
    default: return FALSE;
  }
}

// Checks and tidies the ID in place, returning 1 when it can be used. The buffer must hold
// IRC_FIELD_SIZE characters, since an empty ID is replaced by the part of gEmail before the sign.
// Typed text is cut to ten characters and at its first blank: "john doe" becomes "john", and an
// empty field with "ann@host" becomes "ann".
int CheckIdentUserId(char* text) {
  text[kIdentUserIdMax] = '\0';
  if (char* blank = std::strchr(text, ' ')) *blank = '\0';
  bool borrowed = false;
  if (text[0] == '\0') {
    const char* at = std::strchr(gEmail, '@');
    if (at == nullptr) return 0;
    std::snprintf(text, IRC_FIELD_SIZE, "%.*s", static_cast<int>(at - gEmail), gEmail);
    borrowed = true;
  }
  if (text[0] == '\0') return 0;
  for (const char* c = text; *c; ++c) {
    const unsigned char ch = static_cast<unsigned char>(*c);
    // Letters, digits, hyphen, dot and underscore pass. The test for 127 refuses accented letters
    // that isalnum may accept under some locales.
    if (!std::isalnum(ch) || ch > 127) {
      if (ch != '-' && ch != '.' && ch != '_') {
        // A borrowed name that fails is wiped, while a typed one stays in the buffer.
        if (borrowed) text[0] = '\0';
        return 0;
      }
    }
  }
  return 1;
}

// Zero writes everything. Otherwise the bits choose the parts: 1 for name and e-mail, 2 for the
// nicknames, 4 for the server, so 3 writes the first two.
void SaveIdentitySettings(int flags) {
  if (flags == 0) WriteSetting("Wyst", nullptr, nullptr, nullptr);
  if (flags == 0 || (flags & 1)) {
    WriteSetting("Wyst", "user", gFullName, nullptr);
    WriteSetting("Wyst", "email", gEmail, nullptr);
  }
  if (flags == 0 || (flags & 2)) {
    WriteSetting("Wyst", "nick", gNick, nullptr);
    WriteSetting("Wyst", "anick", gAltNick, nullptr);
  }
  // Without both a description and a host no server entry is written, whatever the flags.
  if ((flags == 0 || (flags & 4)) && gServerDescription[0] && gServerHost[0]) {
    // The same form as a combo row but with no padding, as in
    // "HomeSERVER:host:6667:passwordGROUP:Net".
    std::string host = std::string(gServerDescription) + kMarker + gServerHost + ":" + std::to_string(gServerPort);
    if (gServerPassword[0]) host += std::string(":") + gServerPassword;
    if (gServerGroupName[0]) host += std::string("GROUP:") + gServerGroupName;
    // The password is kept sealed, like the servers file keeps it.
    WriteSetting("Wyst", "host", SealServerEntry(host).c_str(), nullptr);
  }
}

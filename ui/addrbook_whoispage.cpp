// The address book's Who is? page: WHOIS and the CTCP requests sent for a nick, and the buttons that add
// the answer to the address book, find the nick's entry, copy the answer and connect to its server.
#include <cstdio>
#include <string>

#include "core/linelist.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "resources/dialogs.h"
#include "script/script.h"
#include "ui/tabstrip.h"
#include "ui/ui.h"

namespace {

// Sends WHOIS or a CTCP request for a nick and turns the answer shown in the dialog into an
// address book entry, clipboard text or a /server command. OnWhoisPageCommand routes the clicks,
// and both kinds of request go through SendAddressBookQuery, which writes a waiting text into a
// reply field and stores that field's id in gAddressBookWhoisPage. The other buttons read the
// dialog's fields afresh, so the controls themselves carry the answer from one click to the next.
constexpr size_t kCopiedFieldMax = 100;

// Emptied together before a new WHOIS; the CTCP reply field is among them, so an old reply does
// not stay beside another nick's answer.
const int kWhoisFields[] = {IDC_WHOIS_NICK,  IDC_WHOIS_NAME,   IDC_WHOIS_ADDRESS, IDC_WHOIS_CHANNELS, IDC_WHOIS_IDLE,
                            IDC_WHOIS_AWAY,  IDC_WHOIS_SERVER, IDC_WHOIS_STATUS,  IDC_WHOIS_REPLY};

struct CopiedField {
  int id;
  const char* label;
};
// The order here is the order in the copied text. Each label brings its own line break, so a
// skipped field leaves no blank line. The nick is written separately, and the CTCP reply is not
// copied.
constexpr CopiedField kCopiedFields[] = {
    {IDC_WHOIS_NAME, "\r\nName: "},          {IDC_WHOIS_ADDRESS, "\r\nAddress: "}, {IDC_WHOIS_CHANNELS, "\r\nChannels: "},
    {IDC_WHOIS_IDLE, "\r\nIdle time: "},     {IDC_WHOIS_AWAY, "\r\nAway info: "},  {IDC_WHOIS_SERVER, "\r\nServer: "},
    {IDC_WHOIS_STATUS, "\r\nStatus: "},
};

std::string CtcpRequestLine(int button, const std::string& nick) {
  const char* word = button == IDC_WHOIS_VERSION ? "VERSION" : button == IDC_WHOIS_TIME ? "TIME" : "FINGER";
  if (button == IDC_WHOIS_PING) {
    char stamp[32];
    // The PING request carries the current time; a client that echoes it back gives the sender a
    // start time to measure from.
    std::snprintf(stamp, sizeof stamp, "%ld", static_cast<long>(GetTimeNow()));
    return "PRIVMSG " + nick + " :\x01PING " + stamp + "\x01\n";
  }
  // The word is joined at run time: in a literal "\x01FINGER" the F would be read as a further hex
  // digit of the escape.
  return "PRIVMSG " + nick + " :\x01" + word + "\x01\n";
}

void AddWhoisAnswer(HWND dialog) {
  // When nothing was saved, the Who is? page stays in front with its fields untouched.
  if (!SaveAddressEntry(dialog, 1)) return;
  SetDialogTab(dialog, ABP_ADDRESSES);
  UpdateAddressButton(dialog);
  SetFocus(GetDlgItem(dialog, IDC_ABOOK_NICK));
}

void FindWhoisNickEntry(HWND dialog) {
  const std::string nick = FirstWordOf(AddressItemText(dialog, IDC_WHOIS_NICK, 0));
  if (nick.empty() || !LoadAddressForNick(dialog, nick.c_str())) {
    MessageBeep(0);
    return;
  }
  HWND box = GetDlgItem(dialog, IDC_ABOOK_NICK);
  // Searching from -1 covers the whole list. A nick that is not in it gives a negative result, and
  // the selection is then left alone.
  const LRESULT found = SendMessage(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(nick.c_str()));
  if (found >= 0) SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(found), 0);
  // Reset after the load, because the fields now hold the stored entry and no edit of the user's.
  gAddressChanged = 0;
  SetDialogTab(dialog, ABP_ADDRESSES);
  UpdateAddressButton(dialog);
  SetFocus(box);
}

void CopyWhoisAnswer(HWND dialog) {
  const std::string nick = AddressItemText(dialog, IDC_WHOIS_NICK, kCopiedFieldMax);
  if (FirstWordOf(nick).empty()) {
    MessageBeep(0);
    return;
  }
  std::string text = "Nick: " + nick;
  for (const CopiedField& field : kCopiedFields) {
    const std::string value = AddressItemText(dialog, field.id, kCopiedFieldMax);
    // Empty fields are left out with their labels: nick "ann" with only a server "irc.net" gives
    // "Nick: ann", a line break and "Server: irc.net".
    if (!value.empty()) text += field.label + value;
  }
  CopyToClipboard(text.c_str());
}

void ConnectToWhoisServer(HWND dialog) {
  const std::string server = FirstWordOf(AddressItemText(dialog, IDC_WHOIS_SERVER, 0));
  if (server.empty()) {
    MessageBeep(0);
    return;
  }
  RunCommandLine(gStatusWnd, ("/server " + server).c_str(), nullptr, LK_TYPED);
  // The command has run by now and may have changed which dialog is open, so only the one still
  // registered is closed.
  if (gAddressBookDlg == dialog) CloseAddressBook(dialog, IDOK);
}

}  // namespace

void ClearWhoisFields(HWND dialog) {
  for (int id : kWhoisFields) SetDlgItemText(dialog, id, "");
}

void SendAddressBookQuery(HWND dialog, int button, int replyField) {
  if (!IsConnected(0)) {
    SetDlgItemText(dialog, replyField, "Not connected to server");
    MessageBeep(0);
    return;
  }
  const int nickField = button == IDC_ABOOK_WHOIS ? IDC_ABOOK_NICK : IDC_WHOIS_NICK;
  // Read before ClearWhoisFields runs, since that empties the very field the nick may come from.
  const std::string nick = FirstWordOf(AddressItemText(dialog, nickField, 0));
  if (nick.empty()) {
    MessageBeep(0);
    return;
  }
  std::string line;
  if (button == IDC_ABOOK_WHOIS || button == IDC_WHOIS_ASK) {
    // Made before anything is changed, so a failed allocation leaves the shown answer and the held
    // list as they were.
    ListNode* asked = ListAdd(nullptr, nick.c_str(), LIST_APPEND, 0);
    if (asked == nullptr) return;
    ClearWhoisFields(dialog);
    ReplaceAddressBookList(asked);
    line = "WHOIS " + nick + "\n";
  } else {
    // The held list stays: a reply is shown only for the nick that the dialog holds.
    line = CtcpRequestLine(button, nick);
  }
  SendToServer(line.c_str(), 0);
  // Must follow the clearing above, which would wipe this text.
  SetDlgItemText(dialog, replyField, "Requesting info...");
  gAddressBookWhoisPage = replyField;
}

int OnWhoisPageCommand(HWND dialog, int id, int code) {
  if (code != BN_CLICKED) return 0;
  switch (id) {
    case IDC_WHOIS_ASK: SendAddressBookQuery(dialog, id, IDC_WHOIS_NICK); return 1;
    case IDC_WHOIS_PING:
    case IDC_WHOIS_VERSION:
    case IDC_WHOIS_TIME:
    case IDC_WHOIS_FINGER: SendAddressBookQuery(dialog, id, IDC_WHOIS_REPLY); return 1;
    case IDC_WHOIS_ADD: AddWhoisAnswer(dialog); return 1;
    case IDC_WHOIS_FIND: FindWhoisNickEntry(dialog); return 1;
    case IDC_WHOIS_COPY: CopyWhoisAnswer(dialog); return 1;
    case IDC_WHOIS_CONNECT: ConnectToWhoisServer(dialog); return 1;
    default: return 0;
  }
}

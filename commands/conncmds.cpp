// Connection and lookup commands: /nick, /quit, /disconnect, /server, /abook and /uwho, /dns.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/echo.h"
#include "commands/handlers.h"
#include "core/appmsg.h"
#include "core/colours.h"
#include "core/linelist.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "script/texthelpers.h"
#include "ui/ui.h"

// Carries out connection and lookup commands by changing shared server, identity, address book and
// DNS state, then sending a line, starting a timer or posting a message. The server command only
// chooses a server and closes what is open; the connecting is left to a timer on the main window,
// so the server fields must be complete before it fires. Lookups first try what can be done
// without the IRC server and ask it last.
constexpr int kIdentityNickBit = 2;
constexpr int kServerEntryRead = 361;  // a servers-file entry of at most 360 characters
constexpr UINT kConnectSoon = 100;
// Milliseconds, ten times the wait used when nothing had to be closed first.
constexpr UINT kConnectAfterClose = 1000;
constexpr int kWhoisForAddressBook = 157;
constexpr int kFullAddressMask = 5;

namespace {

// Cuts the text to the field and always terminates it, so the field must hold IRC_FIELD_SIZE
// characters.
void CopyIrcField(char* field, const std::string& text) { std::snprintf(field, IRC_FIELD_SIZE, "%s", text.c_str()); }

void PrintNickLine(const char* format, const char* nick) {
  // The extra 64 characters hold the fixed wording, at most 35 characters here.
  char line[IRC_FIELD_SIZE + 64];
  std::snprintf(line, sizeof line, format, nick);
  PrintToWindow(gStatusWnd, line, gColourInfo2);
}

// A null name means that nick did not change and gets no line.
void PrintNickChanges(const char* nick, const char* altNick) {
  PrintSeparator(gStatusWnd, gColourInfo);
  if (nick != nullptr) PrintNickLine("*** Your nickname is now %s", nick);
  if (altNick != nullptr) PrintNickLine("*** Your alternate nickname is now %s", altNick);
  PrintSeparator(gStatusWnd, gColourInfo);
}

}  // namespace

// A second word while connected sets the alternate nick, as it does offline: a nick holds no blank, so
// sending both words in one NICK would only be refused by the server.
CommandResult CmdNick(const CommandCall& call) {
  if (!HasWord(call, 1)) return ReportInsufficient(call);
  const char* nick = WordAt(call, 1);
  const char* altNick = HasWord(call, 2) ? WordAt(call, 2) : nullptr;
  if (IsConnected(0)) {
    // While registering with the nicks refused, the new nick is stored as the alternate one and a
    // second word is ignored. The NICK line below still goes out.
    if (gRegistering && gNicksRefused) {
      gNicksRefused = 0;
      gAltNickInUse = 1;
      CopyIrcField(gAltNick, nick);
      SetStatusCaption(1);
    } else if (altNick != nullptr) {
      CopyIrcField(gAltNick, altNick);
      if (call.show) PrintNickChanges(nullptr, gAltNick);
    }
    SendServerLine(std::string("NICK :") + nick + "\n", call.fromEvent);
  } else {
    // Only the offline path stores the main nick; while connected this command just sends the
    // request.
    CopyIrcField(gNick, nick);
    if (altNick != nullptr) CopyIrcField(gAltNick, altNick);
    if (call.show) PrintNickChanges(gNick, altNick != nullptr ? gAltNick : nullptr);
  }
  SaveIdentitySettings(kIdentityNickBit);
  return CR_CONTINUE;
}

CommandResult CmdQuit(const CommandCall& call) {
  if (!IsConnected(1)) return CR_ERROR;
  if (HasWord(call, 1)) {
    SendServerLine("QUIT :" + JoinWordsFrom(call, 1) + "\n", 0);
    // The line with the user's own reason bypasses SendQuit, so the flag has to be set here.
    gQuitSent = 1;
  } else {
    SendQuit();
  }
  return CR_CONTINUE;
}

CommandResult CmdDisconnect(const CommandCall&) {
  // An open socket counts even when neither flag is set. The close below runs in either case.
  if (gConnected || gConnecting || gServerSocket != INVALID_SOCKET)
    PrintSeparated(gStatusWnd, "*** Disconnected", gColourInfo);
  else
    IsConnected(1);
  CloseServerConnection("");
  return CR_CONTINUE;
}

namespace {

void SetServerGroupEntry(const std::string& entry) {
  ListFree(gServerGroup);
  gServerGroup = ListAdd(nullptr, entry.c_str(), LIST_APPEND, 0);
}

// The description runs straight into the marker: "home", "localhost", 6667 and no password give
// "homeSERVER:localhost:6667:".
std::string MakeServerEntry(const char* description, const char* host, int port, const char* password) {
  return std::string(description) + "SERVER:" + host + ":" + std::to_string(port) + ":" + password;
}

// Text that gives no port from 1 to 65535 falls back to the default, so 0 and 70000 both do.
int PortOrDefault(const char* text) {
  int port = ToInt(text);
  return port <= 0 || port > 65535 ? gDefaultPort : port;
}

// A host word: "host:port" with the password in the next word, or "host" with port and password in
// the next two.
void SelectServerHost(const CommandCall& call) {
  std::string word = WordAt(call, 1);
  std::size_t colon = word.find(':');
  // Without a colon the position is npos and the whole word is the host. "localhost:7000 secret"
  // and "localhost 7000 secret" select the same server.
  std::string host = word.substr(0, colon);
  CopyIrcField(gServerHost, host);
  CopyIrcField(gServerDescription, host);
  int port = gDefaultPort;
  const char* password = "";
  if (colon != std::string::npos) {
    port = PortOrDefault(word.c_str() + colon + 1);
    password = WordAt(call, 2);
  } else {
    if (HasWord(call, 2)) port = PortOrDefault(WordAt(call, 2));
    password = WordAt(call, 3);
  }
  gServerPort = static_cast<std::uint16_t>(port);
  CopyIrcField(gServerPassword, password);
  // Built from the stored fields rather than the words, so the entry matches them even where a
  // long word was cut.
  SetServerGroupEntry(MakeServerEntry(gServerDescription, gServerHost, gServerPort, gServerPassword));
}

// Entry N (from 1) of the servers file; false after reporting the error.
bool SelectServerNumber(const char* word) {
  int number = ToInt(word);
  if (number <= 0) {
    ReportText("* /server: invalid server format");
    return false;
  }
  std::string path;
  if (!ResolveDataFile(gServersFile.c_str(), path, 1)) path = gServersFile;
  // Users count from 1 but the keys start at n0: number 3 reads "n2".
  std::string key = "n" + std::to_string(number - 1);
  std::vector<char> entry(kServerEntryRead, '\0');
  GetPrivateProfileString("Servers", key.c_str(), "", entry.data(), kServerEntryRead, path.c_str());
  // The empty default makes a missing key look like an empty entry, and both are reported.
  if (entry[0] == '\0') {
    ReportText("* /server: invalid server number");
    return false;
  }
  SetServerGroupEntry(entry.data());
  ParseServerEntry(entry.data());
  return true;
}

}  // namespace

CommandResult CmdServer(const CommandCall& call) {
  ListFree(gServerGroup);
  gServerGroup = nullptr;
  if (HasWord(call, 1)) {
    const char* word = WordAt(call, 1);
    // Cleared before parsing so that no password or group name of the previous server stays with
    // the new one.
    gServerDescription[0] = gServerHost[0] = gServerPassword[0] = gServerGroupName[0] = '\0';
    gServerPort = static_cast<std::uint16_t>(gDefaultPort);
    // The order decides what a word means: a dot makes it a host, digits an entry number, then a
    // known group name. What is left, such as "localhost", is a host without a dot.
    if (std::strchr(word, '.') != nullptr) {
      SelectServerHost(call);
    } else if (IsInteger(word)) {
      if (!SelectServerNumber(word)) return CR_ERROR;
    } else if (LoadServerGroup(word)) {
      char entry[SERVER_ENTRY_SIZE];
      // Called for its effect on the server fields; the entry text is not used, and the host test
      // below tells whether a server was set.
      NextServerInGroup(entry, sizeof entry);
    } else {
      SelectServerHost(call);
    }
  } else if (gServerHost[0] != '\0') {
    // With no word the current server is used again. Its one-entry group must be rebuilt, as the
    // list was freed above.
    const char* description = gServerDescription[0] != '\0' ? gServerDescription : gServerHost;
    SetServerGroupEntry(MakeServerEntry(description, gServerHost, gServerPort, gServerPassword));
  }
  if (gServerHost[0] == '\0') return ReportInsufficient(call);

  if (!gConnecting && !IsConnected(0)) {
    SetTimer(gMainWnd, TIMER_CONNECT, kConnectSoon, nullptr);
    return CR_CONTINUE;
  }
  const char* line = "*** Cancelled connect";
  // A connection still being made is dropped without a QUIT; an established one sends it before
  // the socket closes.
  if (!gConnecting) {
    SendQuit();
    line = "*** Disconnected";
  }
  PrintToWindow(gStatusWnd, line, gColourInfo);
  PrintSeparator(gStatusWnd, gColourInfo);
  CloseServerConnection("");
  // Setting a timer with the same id replaces the pending one, so repeating the command restarts
  // the wait instead of connecting twice.
  SetTimer(gMainWnd, TIMER_CONNECT, kConnectAfterClose, nullptr);
  return CR_CONTINUE;
}

CommandResult CmdAbook(const CommandCall& call) {
  // Tested before the shared lookup state is touched, so an open dialog keeps what it was given.
  if (gAddressBookDlg != nullptr) return CR_ERROR;
  ListFree(gAddressBookWhois);
  gAddressBookWhois = nullptr;
  gAddressBookWhoisPage = 0;
  // One handler serves both commands and tells them apart by the command word. /uwho without a
  // nick falls through and opens the address book.
  bool uwho = CompareNoCase(WordAt(call, 0), "uwho") == 0;
  if (uwho && HasWord(call, 1)) {
    if (!IsConnected(1)) return CR_ERROR;
    const char* nick = WordAt(call, 1);
    gAddressBookWhois = ListAdd(nullptr, nick, LIST_APPEND, 0);
    gAddressBookWhoisPage = kWhoisForAddressBook;
    std::string line = std::string("WHOIS ") + nick;
    // Giving the nick twice sends "WHOIS nick nick", the usual IRC form for asking the user's own
    // server.
    if (CompareNoCase(WordAt(call, 2), nick) == 0) line += std::string(" ") + nick;
    SendServerLine(line + "\n", 0);
    PrintSeparated(gStatusWnd, std::string("* Looking up ") + nick + " user info...", gColourInfo2);
    return CR_CONTINUE;
  }
  if (!uwho && HasWord(call, 1)) gAddressBookWhois = ReadAddressBook(WordAt(call, 1), 1);
  gAddressBookStartPage = 0;
  // Posted rather than sent, so the dialog opens from the message loop after this command has
  // returned.
  PostMessage(gMainWnd, WM_COMMAND, IDM_ADDRESS_BOOK, 0);
  return CR_CONTINUE;
}

namespace {

void ListDnsQueue(HWND window) {
  if (gDnsQueue == nullptr) {
    PrintSeparated(window, "* /dns: no addresses being resolved", gColourInfo);
    return;
  }
  PrintSeparator(gStatusWnd, gColourInfo);
  PrintToWindow(gStatusWnd, "* DNS resolving:", gColourInfo);
  for (DnsRequest* request = gDnsQueue; request != nullptr; request = request->next) {
    std::string line = std::string(request->host) + (request->purpose == DNS_CHAT_TITLE ? " (server)" : "");
    PrintToWindow(gStatusWnd, line, gColourInfo2);
  }
  PrintSeparator(gStatusWnd, gColourInfo);
}

}  // namespace

CommandResult CmdDns(const CommandCall& call) {
  if (!HasWord(call, 1)) {
    ListDnsQueue(call.window);
    return CR_CONTINUE;
  }
  int index = 1;
  // Clearing relies on FreeDnsRequest unlinking the request it frees, since the loop looks at the
  // head's next again. A target after the switch is then looked up as usual.
  if (CompareNoCase(WordAt(call, 1), "-c") == 0) {
    // The lookup in flight stays; every one queued after it goes.
    while (gDnsQueue != nullptr && gDnsQueue->next != nullptr) FreeDnsRequest(gDnsQueue->next);
    if (!HasWord(call, 2)) return CR_CONTINUE;
    index = 2;
  }
  const char* target = WordAt(call, index);
  // A dot marks a host name or IP address, which needs no nick lookup.
  if (std::strchr(target, '.') != nullptr) {
    QueueDnsLookup(nullptr, "", target, call.show, DNS_COMMAND);
    return CR_CONTINUE;
  }
  std::string address;
  // A nick whose address is already known is resolved without asking the IRC server.
  if (LookUpIalAddress(target, &address)) {
    address = ShapeAddressMask(address, kFullAddressMask);
    std::size_t star = address.find("!*");
    // If the mask holds "!*", everything up to and including it is dropped; otherwise the mask is
    // queued as it is.
    if (star != std::string::npos) address = address.substr(star + 2);
    QueueDnsLookup(nullptr, target, address.c_str(), call.show, DNS_COMMAND);
    return CR_CONTINUE;
  }
  // Only an unknown nick needs the server, so the connection test waits until here and the other
  // targets also work offline.
  if (!IsConnected(1)) return CR_ERROR;
  if (!QueueUserhostAction(target, "", nullptr, kFullAddressMask, 0, call.show, call.window, 0, UH_DNS, call.fromEvent))
    return CR_ERROR;
  return CR_CONTINUE;
}

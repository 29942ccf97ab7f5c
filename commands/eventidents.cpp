// Event identifiers: $nick, $address, $chan, $target and the rest, read from the event in progress.
#include "commands/events.h"

#include "commands/commands.h"
#include "commands/users.h"
#include "core/textutil.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "script/evaluate.h"
#include "script/script.h"
#include "script/texthelpers.h"

#include <cstring>
#include <string>

namespace {

// Turns an event identifier into its text for the event in progress. IdentEventContext walks the
// table in order; the first row whose name begins the word calls its function, which reads gEvent
// or one of the event records and returns an Answer. The Answer keeps "no value" apart from an
// empty text and says whether the characters after the name are appended. The caller gets 2 for a
// word that is not handled here, 0 for an identifier without a value in this event, and 1 when
// text was appended.
enum Value { NO_VALUE = 0, VALUE = 1 };

// A default Answer means no value, which is what `return {}` gives. withRest tells the caller to
// append what follows the identifier's name in the word.
struct Answer {
  int state = NO_VALUE;
  std::string text;
  bool withRest = true;
};

Answer Some(const std::string& text, bool withRest = true) { return Answer{VALUE, text, withRest}; }
// For fields where empty means that the event does not have them; Some would report the empty text
// as a value.
Answer SomeIfNotEmpty(const std::string& text) { return text.empty() ? Answer{} : Some(text); }

// The dotted or wildcard form of a host: only digits, '.', '*' and '?'.
bool IsIpStyle(const std::string& text) { return ClassifyMaskHost(text.c_str()) != 0; }

std::string FolderFile(const std::string& folder, const std::string& file) {
  // "/tmp" and "a.txt" give "/tmp/a.txt"; a folder that already ends in "/" gets no second one,
  // and an empty folder leaves the file name alone.
  if (folder.empty() || folder.back() == '/') return folder + file;
  return folder + "/" + file;
}

// The first record that is set decides, and the sender's address is used only when there is none.
// hasAddress is tested and not the text, so an empty address can still be a value.
Answer Address() {
  if (gEventDccSend != nullptr) return Some(gEventDccSend->ipText);
  if (gEventDccChat != nullptr) return Some(gEventDccChat->ipText);
  if (gEventDccGet != nullptr) return Some(gEventDccGet->ipText);
  if (gEventDns != nullptr) return Some(gEventDns->host);
  if (gEvent.hasAddress) return Some(gEvent.address);
  return {};
}

Answer Chan() {
  // The channel stored by Keep comes first; the window is asked only when the matched line had
  // none.
  if (!gEvent.chan.empty()) return Some(gEvent.chan);
  if (gEventWindow == nullptr) return {};
  WindowInfo* window = FindWindowByHandle(gEventWindow);
  if (window != nullptr) return Some(window->name, false);
  // The handle is set but its window is no longer found, so the nick stands in for the window
  // name.
  return gEvent.nick.empty() ? Answer{} : Some(gEvent.nick, false);
}

Answer Target() {
  if (gEventDccChat != nullptr) return Some(gEventDccChat->nick, false);
  if (gEventWindow != nullptr) {
    WindowInfo* window = FindWindowByHandle(gEventWindow);
    if (window == nullptr) return Some(gEvent.nick, false);
    if (window->type == WT_QUERY && (window->subType == WST_CHAT || window->subType == WST_FSERV)) {
      std::size_t blank = window->name.rfind(' ');
      // The last word of the window name is the nick, so "Chat bob" gives "=bob".
      return Some("=" + (blank == std::string::npos ? window->name : window->name.substr(blank + 1)), false);
    }
    return Some(window->name, false);
  }
  const char* target = EventToken(2);
  if (*target == '\0') return {};
  // The bits are tested one by one, so prefixes can add up: 6 holds 2 and 4 and turns "#a" into
  // "@+#a".
  std::string prefixes;
  if (gTargetPrefixBits & 2) prefixes += '@';
  if (gTargetPrefixBits & 4) prefixes += '+';
  if (gTargetPrefixBits & 8) prefixes += '%';
  return Some(prefixes + target);
}

Answer FileName() {
  if (CompareNoCase(gEvent.name.c_str(), "NOSOUND") == 0) {
    // The file is the first word of the stored parameters. Without a blank, find gives npos and
    // substr takes the whole text.
    return SomeIfNotEmpty(gEvent.params.substr(0, gEvent.params.find(' ')));
  }
  if (gEventDccSend != nullptr) return Some(FolderFile(gEventDccSend->folder, gEventDccSend->fileName));
  if (gEventDccGet != nullptr) return Some(FolderFile(gEventDccGet->folder, gEventDccGet->fileName));
  return {};
}

// Gives whichever of result and host has the wanted form, the result first. When a name was looked
// up and an IP came back, true gives the result and false the host.
Answer LookupPart(bool wantIp) {
  if (gEventDns == nullptr) return {};
  std::string result = gEventDns->result, host = gEventDns->host;
  if (!result.empty() && IsIpStyle(result) == wantIp) return Some(result);
  if (!host.empty() && IsIpStyle(host) == wantIp) return Some(host);
  return {};
}

Answer BareNick() {
  const std::string& mask = gEvent.affected;
  std::size_t bang = mask.find('!');
  if (bang == std::string::npos) return {};
  std::string nick = mask.substr(0, bang);
  // A wildcard is not a nick: "bob!*@*" gives "bob", while "*!*@host" gives no value.
  if (nick.find_first_of("*?") != std::string::npos) return {};
  return Some(nick);
}

Answer Site(bool wild) {
  if (!gEvent.hasAddress) return {};
  std::size_t at = gEvent.address.find('@');
  if (at == std::string::npos) return {};
  // The substring keeps its "@", so "user@host" becomes "*!*@host"; the plain form below starts
  // one character later and gives "host".
  if (wild) return Some("*!*" + gEvent.address.substr(at));
  return SomeIfNotEmpty(gEvent.address.substr(at + 1));
}

Answer EventWord() {
  // In a ctcp pass the name holds the whole ctcp text, so it is cut at the first blank.
  std::string word = gEvent.name.substr(0, gEvent.name.find(' '));
  for (char& c : word) c = FoldLower(c);
  return Some(word, false);
}

// The lambdas in the table capture nothing, which is what lets them convert to this plain function
// pointer.
struct EventIdent {
  const char* name;  // lower case, without "$"
  Answer (*value)();
  bool whole;  // must be the whole word
};

// Names match as prefixes and the first fitting row wins, so a name that begins with another row's
// name has to stand above it. Several rows read gEvent.affected, which holds whatever nick or mask
// the event acted on.
const EventIdent kEventIdents[] = {
    {"address", Address, false},
    {"banmask", [] { return SomeIfNotEmpty(gEvent.affected); }, false},
    {"bnick", BareNick, false},
    {"chan", Chan, false},
    {"cd", [] { return gEventDccChat != nullptr && gEventDccChat->fileserver ? Some(gEventDccChat->currentDir) : Answer{}; }, false},
    {"clevel", [] { return SomeIfNotEmpty(gEvent.keptLevel); }, false},
    {"event", EventWord, false},
    {"filename", FileName, false},
    {"fulladdress", [] { return gEvent.hasAddress ? Some(gEvent.nick + "!" + gEvent.address) : Answer{}; }, false},
    {"halted", [] { return Some(gHalted ? "$true" : "$false", false); }, true},
    {"hnick", [] { return SomeIfNotEmpty(gEvent.affected); }, false},
    {"iaddress", [] { return LookupPart(true); }, false},
    {"knick", [] { return SomeIfNotEmpty(gEvent.affected); }, false},
    {"maddress", [] { return SomeIfNotEmpty(gEvent.matchedMask); }, false},
    {"naddress", [] { return LookupPart(false); }, false},
    {"newnick", [] { return SomeIfNotEmpty(gEvent.affected); }, false},
    {"nick", [] { return SomeIfNotEmpty(gEvent.nick); }, false},
    {"numeric", [] { return gEvent.numeric >= 0 ? Some(std::to_string(gEvent.numeric)) : Answer{}; }, false},
    {"opnick", [] { return SomeIfNotEmpty(gEvent.affected); }, false},
    {"raddress", [] { return gEventDns != nullptr ? SomeIfNotEmpty(gEventDns->result) : Answer{}; }, false},
    {"site", [] { return Site(false); }, false},
    {"sockbr", [] { return gEventSocket != nullptr ? Some(std::to_string(gEventSocket->bytesRead)) : Answer{}; }, false},
    {"sockerr", [] { return gEventSocket != nullptr ? Some(std::to_string(gSockErr)) : Answer{}; }, false},
    {"sockname", [] { return gEventSocket != nullptr ? Some(gEventSocket->name) : Answer{}; }, false},
    {"target", Target, false},
    {"ulevel", [] { return SomeIfNotEmpty(gEvent.keptUserLevel); }, false},
    {"vnick", [] { return SomeIfNotEmpty(gEvent.affected); }, false},
    {"wildsite", [] { return Site(true); }, false},
};

}  // namespace

int IdentEventContext(const char* word, char* output) {
  if (word == nullptr) return 2;
  if (word[0] == '=' && word[1] == '$') {
    if (!StartsWithNoCase(word + 2, "nick")) return 2;
    if (gEvent.nick.empty()) return 0;
    // "=$nick" is six characters long, so word + 6 is what follows it: with the nick bob,
    // "=$nick.x" gives "=bob.x".
    AppendIdentValue(output, "=" + gEvent.nick + (word + 6));
    return 1;
  }
  if (word[0] != '$' || word[1] == '\0') return 2;
  const char* name = word + 1;
  for (const EventIdent& ident : kEventIdents) {
    if (ident.name[0] != FoldLower(name[0]) || !StartsWithNoCase(name, ident.name)) continue;
    std::size_t length = std::strlen(ident.name);
    // "$haltedx" is passed over here and ends as not handled.
    if (ident.whole && name[length] != '\0') continue;
    Answer answer = ident.value();
    // A known identifier without a value ends the search with 0, which the caller can tell from
    // the 2 of an unknown word.
    if (answer.state == NO_VALUE) return 0;
    AppendIdentValue(output, answer.text);
    // With the nick bob, "$nickname" gives "bobname".
    if (answer.withRest) AppendIdentValue(output, name + length);
    return 1;
  }
  return 2;
}

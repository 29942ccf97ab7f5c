// DCC offers that arrive by CTCP: chat and send offers, the resume handshake; names and addresses checked.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/appmsg.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "script/script.h"

// Turns the text of an incoming DCC request into a change on the chat, send or get session lists.
// Each handler drops requests addressed to a channel, splits the text into words, and checks
// numbers, addresses and names before it touches a session. A request that matches a waiting
// session by nick and token (for the resume handshake also by port) moves that session on. A chat
// or send offer without such a match fills a session, marks its state and posts a message to the
// main window, which takes it up later. The sender comes from the shared server tokens, so a
// handler must run while the current line is still split.
constexpr std::size_t kDccWordsMax = 42;
constexpr std::size_t kDccFileNameTaken = 360;  // a quoted name fills at most this much
constexpr std::size_t kDccFileNameKept = 256;
constexpr std::size_t kDccNickKept = 55;
constexpr int kDccChatSessionsPerNick = 3;  // live sessions with one nick beyond which offers are refused
constexpr int kRefusedPort = 19;            // chargen: never connected to

static const char* SenderNick() { return gServerTokens[0]; }

static void PrintDccLine(const std::string& text) { PrintSeparated(gStatusWnd, text, gColourCtcp); }

// The request cut at its last byte 1 and split at blanks into at most 42 words.
static std::vector<std::string> SplitDccWords(const char* text) {
  // Works on a copy, so the caller's text stays whole. Runs of blanks give no empty words, so
  // callers may read the first character of any word. Words past the limit are dropped.
  std::string request = text;
  std::size_t last = request.rfind('\x01');
  if (last != std::string::npos && last > 0) request.resize(last);
  std::vector<std::string> words;
  std::size_t at = 0;
  while (at <= request.size() && words.size() < kDccWordsMax) {
    std::size_t blank = request.find(' ', at);
    if (blank == std::string::npos) {
      if (at < request.size()) words.push_back(request.substr(at));
      break;
    }
    if (blank > at) words.push_back(request.substr(at, blank - at));
    at = blank + 1;
  }
  return words;
}

// An unsigned decimal of digits only that fits max; false otherwise.
static bool ReadDecimal(const std::string& word, unsigned long long max, unsigned long long* out) {
  // The range test runs after every digit, so with the limits used here the 64-bit value cannot
  // overflow before it is refused. With max 65535, "65536" reaches 6553, then 65536, and fails. A
  // failed read leaves *out as it was.
  if (word.empty() || word.size() > 20) return false;
  unsigned long long value = 0;
  for (char c : word) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > max) return false;
  }
  *out = value;
  return true;
}

static std::string DottedAddress(std::uint32_t address) {
  char text[20];
  std::snprintf(text, sizeof text, "%u.%u.%u.%u", (address >> 24) & 255, (address >> 16) & 255, (address >> 8) & 255,
                address & 255);
  return text;
}

// A peer address a connection may go to: not 0, not multicast, not the broadcast address.
static bool IsConnectableAddress(std::uint32_t address) { return address != 0 && (address >> 28) < 14; }

// Keeps only what follows the last slash of either kind, so a sender cannot choose a folder:
// "..\docs\a.txt" becomes "a.txt". An empty result means the name is unusable: it ended in a
// slash, was a dot name or held a control character. Callers must test for it.
std::string BareFileName(const std::string& name) {
  std::size_t cut = name.find_last_of("/\\");
  std::string bare = cut == std::string::npos ? name : name.substr(cut + 1);
  if (bare.empty() || bare == "." || bare == "..") return std::string();
  for (char c : bare)
    if (static_cast<unsigned char>(c) < 32 || c == 127) return std::string();
  return bare;
}

// The port and address words of an offer; port 0 (a passive offer) needs a token and no address.
struct DccEndpoint {
  std::uint16_t port = 0;
  std::uint32_t address = 0;
  int token = 0;
};

// Writes to out only once every word has passed, so a refused offer leaves the endpoint at its
// zero defaults. A null tokenWord means the offer had none, and the token counts as 0.
static bool ReadEndpoint(const std::string& addressWord, const std::string& portWord, const std::string* tokenWord,
                         DccEndpoint* out) {
  unsigned long long port = 0, address = 0, token = 0;
  if (!ReadDecimal(portWord, 65535, &port) || port == kRefusedPort) return false;
  if (!ReadDecimal(addressWord, 0xffffffffULL, &address)) return false;
  // The limit is the largest positive int, so the cast to the int token below loses nothing.
  if (tokenWord && !ReadDecimal(*tokenWord, 0x7fffffffULL, &token)) return false;
  // The address is judged only when there is a port to connect to; a passive offer may carry any
  // 32-bit value here.
  if (port != 0 && !IsConnectableAddress(static_cast<std::uint32_t>(address))) return false;
  if (port == 0 && token == 0) return false;
  out->port = static_cast<std::uint16_t>(port);
  out->address = static_cast<std::uint32_t>(address);
  out->token = static_cast<int>(token);
  return true;
}

// ---------------------------------------------------------------------------------------------------
// DCC CHAT chat <address> <port> [token]

void OnDccChatOffer(const char* text) {
  const char* nick = SenderNick();
  // Token 2 is the target of the line; an offer sent to a channel is dropped without a message.
  if (IsChannelName(gServerTokens[2])) return;
  if (gDccChatRequestMode == 2) {
    PrintDccLine(std::string("*** Ignored DCC Chat request from ") + nick);
    return;
  }
  std::vector<std::string> words = SplitDccWords(text);
  DccEndpoint peer;
  // Words 0 to 2 are the DCC keyword, the request and its type, so "DCC CHAT chat 2130706433 5000"
  // has its address in word 3 and its port in word 4. A sixth word is the token.
  if (words.size() < 5 || !ReadEndpoint(words[3], words[4], words.size() > 5 ? &words[5] : nullptr, &peer)) {
    PrintDccLine(std::string("DCC Chat from ") + nick + " rejected (invalid parameters)");
    return;
  }
  std::string ipText = DottedAddress(peer.address);
  // A token together with a real port can be the answer to a passive offer made from this side:
  // the peer returns the token and names the port it listens on. Nick and token must both match a
  // session still in the offered state. If none does, the request goes on below as a new offer.
  if (peer.token && peer.port) {
    for (DccChatSession* session = gDccChats; session; session = session->next) {
      if (session->state != DCHAT_OFFERED || session->ownToken != peer.token ||
          CompareNoCase(session->nick.c_str(), nick) != 0)
        continue;
      session->state = DCHAT_CONNECTING;
      session->port = peer.port;
      session->lastActivity = static_cast<long long>(GetTimeNow());
      session->ipText = ipText;
      // With the firewall in use for DCC the connection goes through it, and the session's own
      // token is handed along with the address and port.
      if (gSocksEnabled && gSocksDcc) {
        if (session->window) PrintToWindow(session->window, "Contacting firewall...", gColourInfo);
        ConnectThroughFirewall(ipText.c_str(), peer.port, 0, session->ownToken);
      } else {
        ConnectDccChat(session);
      }
      return;
    }
  }
  // When this side has already offered a chat to the same nick, that session is taken over instead
  // of opening a second one. The user's own nick skips this search and the session limit.
  DccChatSession* reuse = nullptr;
  if (!IsOwnNick(nick)) {
    int live = 0;
    for (DccChatSession* session = gDccChats; session; session = session->next) {
      if (CompareNoCase(session->nick.c_str(), nick) != 0) continue;
      if (session->state == DCHAT_OFFERED) {
        reuse = session;
        break;
      }
      // Idle sessions do not count. Three live sessions still let an offer through; the fourth one
      // found in the list refuses it.
      if (session->state != DCHAT_IDLE && ++live > kDccChatSessionsPerNick) {
        PrintDccLine(std::string("DCC Chat from ") + nick + " rejected (max. chat sessions open)");
        return;
      }
    }
  }
  DccChatSession* session = reuse ? reuse : NewDccChatSession();
  if (!session) {
    PrintDccLine(std::string("DCC Chat from ") + nick + " rejected.");
    return;
  }
  session->port = peer.port;
  session->peerToken = peer.token;
  session->ipText = ipText;
  session->nick = nick;
  if (gSenderAddress) session->address = gSenderAddress;
  // A reused session goes straight to connecting, since an offer to this nick was already open; a
  // new one is queued as a request. The posted message names no session, so the state and the
  // fields above must be set before it is sent.
  session->state = reuse ? DCHAT_CONNECT_QUEUED : DCHAT_REQUEST_QUEUED;
  PostMessage(gMainWnd, WMU_DCCCHAT_QUEUE, 0, 0);
}

// ---------------------------------------------------------------------------------------------------
// DCC SEND <file or "quoted file"> <address> <port> [size [token]]

// The file name from word 2 on: a quoted name may span words. The index of its last word, -1 invalid.
static int TakeFileName(const std::vector<std::string>& words, std::string* name) {
  if (words.size() < 3) return -1;
  // SplitDccWords gives no empty words, so reading the first character is valid here.
  if (words[2][0] != '"') {
    *name = words[2].substr(0, kDccFileNameTaken);
    return 2;
  }
  // Words are joined with one blank each, so several blanks in a row inside a quoted name become
  // one. For the words "my and file.txt" with quotes around the pair, the name is my file.txt and
  // the index returned is 3, which puts the address in word 4.
  std::string joined;
  for (std::size_t i = 2; i < words.size(); ++i) {
    if (i > 2) joined += ' ';
    joined += words[i];
    // The size test keeps a lone opening quote from being taken as its own closing quote.
    if (joined.size() > 1 && joined.back() == '"') {
      *name = joined.substr(1, joined.size() - 2).substr(0, kDccFileNameTaken);
      return static_cast<int>(i);
    }
  }
  return -1;
}

// Accepts a file offer as a new get session, or lets it complete a passive send started here.
// Everything after the name is found relative to the name's last word, because a quoted name can
// take up several words.
void OnDccSendOffer(const char* text) {
  const char* nick = SenderNick();
  if (IsChannelName(gServerTokens[2])) return;
  if (gDccSendRequestMode == 2) {
    PrintDccLine(std::string("*** Ignored DCC Send request from ") + nick);
    return;
  }
  std::vector<std::string> words = SplitDccWords(text);
  std::string name;
  int last = words.size() >= 4 ? TakeFileName(words, &name) : -1;
  // The words that follow are c+1 address, c+2 port, c+3 size and c+4 token. With an unquoted name
  // c is 2, so the address is word 3. The 0 for a bad name is never used to pick a required word,
  // as valid is false then.
  std::size_t c = last < 0 ? 0 : static_cast<std::size_t>(last);
  std::string file = last < 0 ? std::string() : BareFileName(name);
  DccEndpoint peer;
  bool valid = last >= 0 && words.size() > c + 2 && !file.empty() && !IsDosDeviceName(file.c_str());
  const std::string* tokenWord = words.size() > c + 4 ? &words[c + 4] : nullptr;
  unsigned long long size = 0;
  if (valid) valid = ReadEndpoint(words[c + 1], words[c + 2], tokenWord, &peer);
  // The size is optional and stays 0 when missing, but a size that is given must be a number that
  // fits 32 bits.
  if (valid && words.size() > c + 3) valid = ReadDecimal(words[c + 3], 0xffffffffULL, &size);
  if (!valid) {
    PrintDccLine(std::string("DCC Send from ") + nick + " rejected (invalid parameters)");
    return;
  }
  std::string ipText = DottedAddress(peer.address);
  // As with chats, a token with a port can answer a passive send: the waiting session with that
  // nick and token gets the peer's address and port and connects. Without a match the request
  // becomes an ordinary offer.
  if (peer.token && peer.port) {
    for (DccSendSession* session = gDccSends; session; session = session->next) {
      if (session->state != DSEND_STARTING || session->token != peer.token ||
          CompareNoCase(session->nick.c_str(), nick) != 0)
        continue;
      session->ipText = ipText;
      session->port = peer.port;
      ConnectDccSend(session);
      return;
    }
  }
  DccGetSession* get = NewDccGetSession();
  if (!get) {
    PrintDccLine(std::string("DCC Send from ") + nick + " rejected");
    return;
  }
  get->nick = std::string(nick).substr(0, kDccNickKept);
  get->token = peer.token;
  if (gSenderAddress) get->senderAddress = gSenderAddress;
  get->fileName = file.substr(0, kDccFileNameKept);
  // The buffer starts empty, so the folder stays empty if the lookup writes nothing. The lookup
  // uses the shortened name, the same one the session stores.
  char folder[kEvaluateBufferSize] = "";
  LookupExtensionRule(get->fileName.c_str(), folder, 0);
  get->folder = folder;
  get->port = peer.port;
  get->ipText = ipText;
  get->size = static_cast<std::uint32_t>(size);
  // The state is set last, before the message is posted, because the message itself carries no
  // session.
  get->state = DGET_OFFERED;
  PostMessage(gMainWnd, WMU_DCCGET_QUEUE, 0, 0);
}

// ---------------------------------------------------------------------------------------------------
// DCC RESUME file <port> <position> [token], DCC ACCEPT file <port> <position> [token]

struct ResumeFields {
  unsigned long long port = 0;
  unsigned long long position = 0;
  unsigned long long token = 0;
};

// Reads port, position and optional token for both RESUME and ACCEPT; the file name is never
// looked at. "DCC RESUME file.ext 5000 1024" has five words, so the port is word 3. With exactly
// four words the name is taken as left out and the port is word 2.
static bool ReadResumeFields(const std::vector<std::string>& words, ResumeFields* out) {
  if (words.size() < 3) return false;
  std::size_t first = words.size() > 4 ? 3 : 2;
  if (words.size() <= first + 1) return false;
  if (!ReadDecimal(words[first], 65535, &out->port)) return false;
  if (!ReadDecimal(words[first + 1], 0xffffffffULL, &out->position)) return false;
  if (words.size() > first + 2 && !ReadDecimal(words[first + 2], 0x7fffffffULL, &out->token)) return false;
  return true;
}

void OnDccResume(const char* text) {
  const char* nick = SenderNick();
  if (IsChannelName(gServerTokens[2])) return;
  ResumeFields fields;
  if (ReadResumeFields(SplitDccWords(text), &fields)) {
    for (DccSendSession* session = gDccSends; session; session = session->next) {
      // The name plays no part, so nick, port and token together pick the send. A request without
      // a token reads as 0 and so matches only a session whose token is 0.
      if (session->state != DSEND_STARTING || CompareNoCase(session->nick.c_str(), nick) != 0 ||
          session->port != fields.port || session->token != static_cast<int>(fields.token))
        continue;
      // An offset beyond the file is cut to its size when the transfer starts, which then completes.
      session->resumePosition = static_cast<std::uint32_t>(fields.position);
      char line[SERVER_TEXT_SIZE];
      // A passive send has port 0, so the reply must repeat the token for the peer to tell which
      // transfer is meant. An ordinary reply leaves it out, as the port is enough.
      if (session->port == 0)
        std::snprintf(line, sizeof line, "PRIVMSG %s :\x01" "DCC ACCEPT file.ext %d %lu %d\x01\n", session->nick.c_str(),
                      session->port, static_cast<unsigned long>(fields.position), session->token);
      else
        std::snprintf(line, sizeof line, "PRIVMSG %s :\x01" "DCC ACCEPT file.ext %d %lu\x01\n", session->nick.c_str(),
                      session->port, static_cast<unsigned long>(fields.position));
      SendToServer(line, 0);
      return;
    }
  }
  // Reached both when the fields cannot be read and when no waiting send matches.
  PrintDccLine(std::string("DCC Resume from ") + nick + " rejected (invalid parameters)");
}

void OnDccAccept(const char* text) {
  const char* nick = SenderNick();
  if (IsChannelName(gServerTokens[2])) return;
  ResumeFields fields;
  if (!ReadResumeFields(SplitDccWords(text), &fields)) {
    PrintDccLine(std::string("DCC Accept from ") + nick + " rejected (invalid parameters)");
    return;
  }
  for (DccGetSession* session = gDccGets; session; session = session->next) {
    // The position must equal the one this side asked for, so the transfer cannot start at an
    // offset the local file does not expect. An ACCEPT that matches no session is ignored without
    // a message.
    if (session->state != DGET_RESUME_ASKED || CompareNoCase(session->nick.c_str(), nick) != 0 ||
        session->token != static_cast<int>(fields.token) || session->resumePosition != fields.position ||
        session->port != fields.port)
      continue;
    // Leaving the asked state first means a repeated ACCEPT no longer matches this session.
    session->state = DGET_CONNECTING;
    ConnectDccGet(session);
    return;
  }
}

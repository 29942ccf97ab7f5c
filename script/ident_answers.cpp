// The identifiers that the evaluator answers itself.
#include "script/ident_answers.h"

#include "commands/commands.h"
#include "commands/dde.h"
#include "core/core.h"
#include "core/options.h"
#include "core/util.h"
#include "irc/irc.h"
#include "script/evaluate.h"
#include "script/ident_handlers.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Answers simple identifiers from the program's state, choosing by the mode in the matched table
// row. Each answer goes through SetIdentValue into the call's value buffer, and the result is
// IR_VALUE in every case, so a missing answer shows as an empty value and not as an error. Some
// cases also append call.rest, which keeps the text written directly behind the name.
const char* TrueOrFalse(bool condition) { return condition ? "$true" : "$false"; }

// "auto" for 1, "ignore" for 2; any other mode becomes 0 and reads "ask".
const char* RequestModeText(int& mode) {
  // The mode is a reference to the global setting, so merely reading $creq or $sreq can store 0 in
  // it.
  if (mode == 1) return "auto";
  if (mode == 2) return "ignore";
  mode = 0;
  return "ask";
}

void SetNumber(char* value, long number) {
  char text[32];
  std::snprintf(text, sizeof text, "%ld", number);
  SetIdentValue(value, text);
}

// The modes of "[+abc]" without the brackets.
std::string UserModesText() {
  // The empty case must leave first, because the copy below starts one character in to skip the
  // "[".
  if (gUserModes[0] == '\0') return {};
  std::string modes(gUserModes + 1);
  // "[+iw]" gives "+iw"; without a closing bracket the rest is kept whole.
  std::size_t close = modes.find(']');
  if (close != std::string::npos) modes.resize(close);
  return modes;
}

// The address of the page the web browser shows, asked over DDE: the first quoted field of its window
// information; empty when no browser answers.
std::string QueryBrowserUrl() {
  std::string reply;
  if (!SendBrowserDde("WWW_GetWindowInfo", "0xFFFFFFFF", &reply, DCK_REQUEST_REPLY, 1000)) return {};
  // The search is for the quote, comma and quote between two fields. With "abc","def" it is found
  // at index 4, the cut leaves "abc with its opening quote, and that quote is then removed.
  std::size_t separator = reply.find("\",\"");
  if (separator == std::string::npos) return {};
  reply.resize(separator);
  return !reply.empty() && reply[0] == '"' ? reply.substr(1) : reply;
}

}  // namespace

IdentResult IdentAnswer(IdentCall& call) {
  char* value = call.value;
  switch (call.mode) {
    case IA_APPACTIVE: SetIdentValue(value, TrueOrFalse(gAppActive != nullptr)); break;
    case IA_AWAY: SetIdentValue(value, TrueOrFalse(gAway != 0)); break;
    case IA_BITS: SetIdentValue(value, "32"); break;
    case IA_CREQ: SetIdentValue(value, RequestModeText(gDccChatRequestMode)); break;
    case IA_SREQ: SetIdentValue(value, RequestModeText(gDccSendRequestMode)); break;
    // With level 5, a word whose text goes on with ".x" after the name gives "5.x".
    case IA_DLEVEL:
      SetNumber(value, gDefaultLevel);
      AppendIdentValue(value, call.rest);
      break;
    case IA_EMAIL: SetIdentValue(value, gEmail); break;
    case IA_FALSE: SetIdentValue(value, "$false"); break;
    case IA_FILTERED: SetNumber(value, gFilteredCount); break;
    case IA_HIGHLIGHT: SetIdentValue(value, GetHighlightWords()); break;
    case IA_IAL: SetIdentValue(value, TrueOrFalse(gIalOn != 0)); break;
    case IA_IFMATCH: SetIdentValue(value, gIfMatch != nullptr ? gIfMatch : ""); break;
    case IA_INMIDI: SetIdentValue(value, TrueOrFalse(gMidiDeviceId != 0)); break;
    case IA_INWAVE: SetIdentValue(value, TrueOrFalse(gWaveDeviceId != 0)); break;
    case IA_NULL: SetIdentValue(value, "$null"); break;
    case IA_OS: {
      std::string os;
      IdentOs(&os);
      SetIdentValue(value, os);
      break;
    }
    case IA_PORT: SetNumber(value, gServerPort); break;
    case IA_READN:
      // Without a positive line number the value stays empty, not "0".
      if (gReadLineNumber > 0) SetNumber(value, gReadLineNumber);
      break;
    case IA_RESULT:
      // The pointer is null when no result was handed in, which reads as empty text.
      SetIdentValue(value, call.eval->result != nullptr ? call.eval->result : "");
      AppendIdentValue(value, call.rest);
      break;
    case IA_SERVER:
      // While not connected, the text behind the name is dropped as well, so the whole word
      // becomes empty.
      if (gConnected) {
        SetIdentValue(value, gServerName);
        AppendIdentValue(value, call.rest);
      }
      break;
    case IA_SHOW: SetIdentValue(value, TrueOrFalse(call.eval->show != 0)); break;
    case IA_TITLEBAR: SetIdentValue(value, gAppTitle); break;
    case IA_TRUE: SetIdentValue(value, "$true"); break;
    case IA_URL: {
      std::string url = QueryBrowserUrl();
      // Leaving here also keeps call.rest from standing alone as if it were an address.
      if (url.empty()) break;
      SetIdentValue(value, url);
      AppendIdentValue(value, call.rest);
      break;
    }
    case IA_USERMODE: SetIdentValue(value, UserModesText()); break;
    case IA_VERSION:
      // A leading "v" is removed, so "v1.2" reads "1.2".
      SetIdentValue(value, !gVersion.empty() && gVersion[0] == 'v' ? gVersion.substr(1) : gVersion);
      break;
    // A mode without a case leaves the buffer as it was on entry, which is empty.
    default: break;
  }
  return IR_VALUE;
}

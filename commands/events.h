// Event engine: the context of the event being fired, the scan of the remote scripts for their best
// matching line, the event fields of a line and the identifiers that read the event.
#pragma once

#include <string>

#include "platform/types.h"

struct ListNode;
struct ScriptFile;
struct ScriptSocket;
struct DnsRequest;

constexpr int kEventNickMax = 100;      // $nick
constexpr int kEventLevelTextMax = 15;  // the level text of a candidate line
constexpr int kRawParamsMax = 700;      // raw events: the joined parameters stop before passing this

// The event being fired; saved and restored whole around a nested event.
struct EventContext {
  std::string name;   // as passed (on-events in upper case)
  int pass = 0;       // EP_RAW, EP_ON or EP_CTCP
  int preDisplay = 0;
  std::string nick;   // at most kEventNickMax characters
  bool hasAddress = false;
  std::string address;      // user@host when hasAddress
  std::string affected;     // kicked nick, mode target, new nick
  std::string levelList;    // at most kLevelListMax characters
  std::string matchedMask;  // $maddress
  int actingLevel = 0;
  int affectedLevel = 0;
  int result = 1;           // 0 once halted
  // Scan state of the current script.
  ListNode* cursor = nullptr;
  ListNode* candidate = nullptr;
  int continueScan = 0;
  int notMe = 0;
  int opCheck = 0;
  int exact = 0;
  std::string levelText;  // the candidate's
  std::string userItem;   // the user's level item the candidate matched
  // Kept match of the current script.
  std::string keptLevel;  // empty when none ($clevel)
  std::string keptUserLevel;  // $ulevel
  std::string command;
  std::string params;  // $1-
  std::string chan;
  ListNode* blockLine = nullptr;
  int numeric = -1;
};

extern EventContext gEvent;
extern ScriptSocket* gEventSocket;  // the script socket of a socket event
extern int gSockErr;                // its error code
extern DnsRequest* gEventDns;       // the host-name lookup being answered (DNS)

// Engine. FireEvent and FireSocketEvent are declared in commands/commands.h.
void ScanScriptsForEvent(const char* name, int pass, int preDisplay);
int NextEventLine(const std::string& levelList, char* rest, int preDisplay);
void RunMatchedEventLine();
int CheckHaltCommand(const char* command);
// Ends the field at the start of text in place; the rest after it, or null.
char* NextEventField(char* text);
// The event name in progress ("" when none).
const char* CurrentEventName();
// Runs an event or initialization command part; a part beginning "{" runs as a block: the text after
// the "{" (when any) first, then the lines from continuation (the lines after the matched line).
int RunEventCommand(HWND window, const std::string& command, ListNode* continuation, const char* params, int kind);

// Test hook: called after each matched line has run, as a command that loads or unloads scripts would.
extern void (*gAfterEventLine)();

// Event line fields.
void MatchEventFields(char* rest, char* command);
int MatchWhereField(const char* field, const char* target);
int MatchFileMasks(const char* masks, const char* file);
int IsMyNick(const char* nick);
int AmIOpOn(const char* channel);
// Token i of the current server line, "" when it has none.
const char* EventToken(int index);

// Event identifiers: 2 not one of them, 0 no value, 1 value appended to output.
int IdentEventContext(const char* word, char* output);

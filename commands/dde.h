// DDE server and client: the topics other programs request, the COMMAND and CONNECT pokes, the kept
// client conversation with its queue, and /dde, /ddeserver and /speak.
#pragma once

#include <string>

#include "platform/dde.h"
#include "script/interp.h"

enum DdeClientKind : int { DCK_POKE = 0, DCK_EXECUTE = 1, DCK_REQUEST = 2, DCK_REQUEST_REPLY = 3 };
constexpr std::size_t kDdeServiceNameMax = 59;
constexpr std::size_t kDdeServerNameCut = 50;
constexpr std::size_t kDdeClientNameMax = 99;
constexpr std::size_t kDdeReplyMax = 600;
constexpr std::size_t kDdePokeMax = 700;
constexpr int kDdeIdleTicks = 30;

extern std::string gDdeServiceName;
extern HSZ gDdeServiceHandle;  // null while the server is off
// The server status the settings keep: read at start-up, set whenever the server is switched on or off.
// A name in use at start-up leaves the server off but the status on.
extern int gDdeServerStatusOn;
extern int gDdeBusy;

HDDEDATA DDECallback(UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2, HDDEDATA data,
                     ULONG_PTR data1, ULONG_PTR data2);
void StartDdeServer();
int ProbeDdeService(const char* service, const char* topic);
int SetDdeServer(const char* name, int on);
int QueueDdeTransaction(const char* service, const char* topic, const char* item, const char* data, int kind);
// data is in, and out (at most kDdeReplyMax + 1 bytes) for DCK_REQUEST_REPLY.
int RunDdeTransaction(const char* service, const char* topic, const char* item, std::string* data, int kind,
                      int timeoutMs);
int SendBrowserDde(const char* topic, const char* item, std::string* data, int kind, int timeoutMs);
void FreeDdeClientStrings();
// The $dde request: the item's reply (empty when none) within 1000 ms, server reads deferred meanwhile.
std::string RequestDdeReply(const char* service, const char* topic, const char* item);

CommandResult CmdDde(const CommandCall& call);        // /dde [-e|-r] service topic [item [data]]
CommandResult CmdDdeserver(const CommandCall& call);  // /ddeserver [on [name] | off]
CommandResult CmdSpeak(const CommandCall& call);      // /speak text

// Script sockets as the command and identifier tables reach them: /sockopen, /socklisten, /sockaccept,
// /sockclose, /sockrename, /sockmark, /sockread, /sockwrite and $sock.
#pragma once

#include <cstddef>

#include "commands/commands.h"
#include "script/evaluate.h"
#include "script/interp.h"

constexpr std::size_t kSocketNameMax = 90;
constexpr std::size_t kSocketMarkMax = 512;
constexpr std::size_t kReceiveQueueMax = 4096;
constexpr std::size_t kSendQueueMax = 8192;

ScriptSocket* FindSocketByName(const char* name);
ScriptSocket* FindSocketByHandle(int handle);
// The next record from `from` on (null: the head) with a name that matches the mask.
ScriptSocket* FindSocketByMask(const char* mask, ScriptSocket* from);
// Selects the socket for the data notices (read, write and close).
void SelectSocketData(ScriptSocket* record);

CommandResult CmdSockopen(const CommandCall& call);    // /sockopen name address port
CommandResult CmdSocklisten(const CommandCall& call);  // /socklisten name [port]
CommandResult CmdSockaccept(const CommandCall& call);  // /sockaccept name, inside SOCKLISTEN
CommandResult CmdSockclose(const CommandCall& call);   // /sockclose name|mask
CommandResult CmdSockrename(const CommandCall& call);  // /sockrename old new
CommandResult CmdSockmark(const CommandCall& call);    // /sockmark name|mask [text]
CommandResult CmdSockread(const CommandCall& call);    // /sockread [-f] [count] [&binvar | %var]
CommandResult CmdSockwrite(const CommandCall& call);   // /sockwrite [-tn] name|mask data

IdentResult IdentSock(IdentCall& call);  // $sock(name|mask[, N])[.property]

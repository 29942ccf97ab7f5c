// Operations of the IRC session, DCC and dialogs that the commands call before their own code lands.
// Each is a stand-in in commands/standins.cpp that the real code replaces together with its line here.
#pragma once

#include <cstddef>
#include <string>

#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/types.h"

struct ListNode;
struct WindowInfo;
struct DccChatSession;



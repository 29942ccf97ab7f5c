// The IRC session's lists that the event engine reads: the mode changes of the MODE line being handled
// (gModeChanges with ModeChangeKind) are declared by the session itself in irc/irc.h.
#pragma once

#include "irc/irc.h"

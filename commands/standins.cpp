// Stand-ins for the session, DCC and dialog operations that the commands call: each does nothing harmful
// and notes its call for the tests, until the real code lands.
#include "commands/standins.h"

#include <cstring>
#include <string>

#include "core/linelist.h"
#include "core/options.h"
#include "core/util.h"
#include "irc/irc.h"




// Stand-ins for names of other modules that the IRC session calls before their code lands.
#include <string>

#include "commands/commands.h"
#include "core/linelist.h"
#include "core/util.h"
#include "dcc/dcc.h"
#include "irc/handlers.h"
#include "irc/irc.h"

// stand-in until the real one lands

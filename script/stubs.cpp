// Stand-ins for services of other subsystems that the interpreter calls before their code lands.
#include "script/ident_handlers.h"


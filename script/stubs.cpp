// Stand-ins for services of other subsystems that the interpreter calls before their code lands.
#include "script/ident_handlers.h"

// stand-in until the real one lands: no event is running that could answer.
int IdentEventContext(const char*, char*) { return 2; }



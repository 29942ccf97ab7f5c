// Stand-ins for services of other subsystems that the interpreter calls before their code lands.
#include "script/ident_handlers.h"

// stand-in until the real one lands: no event is running that could answer.
int IdentEventContext(const char*, char*) { return 2; }

// stand-in until the real one lands: no line is read (the first scratch buffer, where a line would be,
// stays empty); the words stay.
Linklist IdentRead(Linklist list, ScriptToken*, Linklist*, char* value, char* line, char*, int&) {
  value[0] = '\0';
  line[0] = '\0';
  return list;
}
// stand-in until the real one lands
Linklist IdentReadini(Linklist list, ScriptToken*, Linklist*, char* value, char*, int&) {
  value[0] = '\0';
  return list;
}

// Stand-ins for the DCC operations that the DCC commands call before their own code lands: each notes
// its call for the tests.
#include <string>

#include "core/util.h"
#include "dcc/dcc.h"

// The call as "target kind remote home welcome gets".
static int NoteChatCall(const char* target, int kind, int remote, const char* home, const char* welcome, int gets) {
  auto text = [](const char* s) { return std::string(s != nullptr ? s : ""); };
  const std::string call = text(target) + " " + std::to_string(kind) + " " + std::to_string(remote) + " " +
                           text(home) + " " + text(welcome) + " " + std::to_string(gets);
  NoteFakeCall("StartDccChat", call.c_str());
  return 1;
}

int StartDccChat(const char* t, int k, int r, const char* h, const char* w, int g) { return NoteChatCall(t, k, r, h, w, g); }  // stand-in until the real one lands

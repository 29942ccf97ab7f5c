// Stand-ins for the DCC operations that the DCC commands call before their own code lands: each notes
// its call for the tests.
#include <string>

#include "core/util.h"
#include "dcc/dcc.h"

int StartDccChat(const char* target, int kind, int remote, const char* home, const char* welcome, int getsPerUser) {  // stand-in until the real one lands
  NoteFakeCall("StartDccChat", (std::string(target != nullptr ? target : "") + " " + std::to_string(kind) + " " + std::to_string(remote) + " " + (home != nullptr ? home : "") + " " + (welcome != nullptr ? welcome : "") + " " + std::to_string(getsPerUser)).c_str()); return 1; }
int IsDccSendLimitReached() { NoteFakeCall("IsDccSendLimitReached"); return 0; }  // stand-in until the real one lands

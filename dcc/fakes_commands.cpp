// Stand-ins for the DCC operations that the DCC commands call before their own code lands: each notes
// its call for the tests.
#include "core/util.h"
#include "dcc/dcc.h"

int IsDccSendLimitReached() { NoteFakeCall("IsDccSendLimitReached"); return 0; }  // stand-in until the real one lands

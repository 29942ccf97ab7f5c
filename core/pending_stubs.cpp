// Stand-ins for core operations of other modules until their code lands.
#include "core/pending.h"
#include "core/util.h"

// stand-in until the real one lands: no alias exists
int HasAlias(const char* name) {
  NoteFakeCall("HasAlias", name);
  return 0;
}

// Temporary definitions of core names whose modules have not landed yet.
#include "core/colours.h"

int gColourInfo = 0;  // stand-in until the real one lands
int gColourCtcp = 0;  // stand-in until the real one lands

// Temporary definitions of core names whose modules have not landed yet.
#include "core/colours.h"

// stand-in until the real one lands
void CloseColourPopup() {}

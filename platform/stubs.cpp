// Temporary definitions of platform calls whose real ones have not landed yet.
#include "platform/window.h"

// stand-in until the real one lands
BOOL PostMessage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

// Temporary definitions of platform calls whose real ones have not landed yet.
#include "platform/internal.h"
#include "platform/window.h"

// stand-in until the real one lands
BOOL PostMessage(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
// stand-in until the real one lands
WindowRecord* FindWindowRecord(HWND) { return nullptr; }
// stand-in until the real one lands
void SyncBackingImage(WindowRecord*) {}
// stand-in until the real one lands
void InvalidateRecord(WindowRecord*, const QRegion*, bool) {}
// stand-in until the real one lands
LRESULT SendMessage(HWND, UINT, WPARAM, LPARAM) { return 0; }

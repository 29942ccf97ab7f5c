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
// stand-in until the real one lands
BOOL PeekMessage(MSG*, HWND, UINT, UINT, UINT) { return FALSE; }
// stand-in until the real one lands
BOOL TranslateMDISysAccel(HWND, MSG*) { return FALSE; }
// stand-in until the real one lands
BOOL TranslateMessage(const MSG*) { return FALSE; }
// stand-in until the real one lands
LRESULT DispatchMessage(const MSG*) { return 0; }
// stand-in until the real one lands
UINT_PTR SetTimer(HWND, UINT_PTR id, UINT, TIMERPROC) { return id; }
// stand-in until the real one lands
BOOL KillTimer(HWND, UINT_PTR) { return TRUE; }
// stand-in until the real one lands
BOOL SetWindowText(HWND, LPCSTR) { return TRUE; }
// stand-in until the real one lands
int MessageBox(HWND, LPCSTR, LPCSTR, UINT) { return 0; }
// stand-in until the real one lands
BOOL MessageBeep(UINT) { return TRUE; }
// stand-in until the real one lands
LRESULT SendDlgItemMessage(HWND, int, UINT, WPARAM, LPARAM) { return 0; }
// stand-in until the real one lands
HCURSOR LoadCursor(HINSTANCE, LPCSTR) { return nullptr; }
// stand-in until the real one lands
HCURSOR SetCursor(HCURSOR) { return nullptr; }

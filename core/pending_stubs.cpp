// Stand-ins for core operations of other modules until their code lands.
#include "core/pending.h"
#include "core/util.h"

// stand-in until the real one lands
void ChooseFontForWindow(HWND) { NoteFakeCall("ChooseFontForWindow"); }
// stand-in until the real one lands
void ClearBuffer(HWND, int, int) { NoteFakeCall("ClearBuffer"); }
// stand-in until the real one lands
void SaveBuffer(HWND) { NoteFakeCall("SaveBuffer"); }
// stand-in until the real one lands
void ToggleLogging(HWND, int, int, const char*) { NoteFakeCall("ToggleLogging"); }
// stand-in until the real one lands
void ChooseBackgroundPicture(HWND) { NoteFakeCall("ChooseBackgroundPicture"); }
// stand-in until the real one lands
void RemoveBackgroundPicture(HWND) { NoteFakeCall("RemoveBackgroundPicture"); }
// stand-in until the real one lands
void SetBackgroundStyle(HWND, int style) { NoteFakeCall("SetBackgroundStyle", std::to_string(style).c_str()); }
// stand-in until the real one lands
void RenderBackground(WindowInfo*, int) {}
// stand-in until the real one lands
void RealizeTopPalette(HWND, HDC) {}
// stand-in until the real one lands
INT_PTR ColoursDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
// stand-in until the real one lands
void LoadDragDropCommands() {}
// stand-in until the real one lands
LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

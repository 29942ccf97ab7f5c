// Stand-ins for core operations of other modules until their code lands.
#include "core/pending.h"
#include "core/util.h"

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
HWND gColourPopup = nullptr;
// stand-in until the real one lands
void ShowColourPopup(HWND, int kind) { NoteFakeCall("ShowColourPopup", std::to_string(kind).c_str()); }
// stand-in until the real one lands: no alias exists
int HasAlias(const char* name) {
  NoteFakeCall("HasAlias", name);
  return 0;
}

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
void LoadDragDropCommands() {}
// stand-in until the real one lands
LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// stand-in until the real one lands
int gEnterPressed = 0;
// stand-in until the real one lands
int gHelpContext = 0;
// stand-in until the real one lands
int SubmitInputLine(HWND, int) { NoteFakeCall("SubmitInputLine"); return 0; }
// stand-in until the real one lands
void SaveTypedInput(HWND) {}
// stand-in until the real one lands
void RecallOlderInput(HWND) { NoteFakeCall("RecallOlderInput"); }
// stand-in until the real one lands
void RecallNewerInput(HWND) { NoteFakeCall("RecallNewerInput"); }
// stand-in until the real one lands
void TabComplete(HWND) { NoteFakeCall("TabComplete"); }
// stand-in until the real one lands
void ResetTabCompletion() {}
// stand-in until the real one lands
HWND gSelectionWnd = nullptr;
// stand-in until the real one lands
void EndSelection(HWND) {}
// stand-in until the real one lands
void OnTextMouseMove(HWND, LPARAM, WPARAM) {}
// stand-in until the real one lands
void OnTextButtonDown(HWND, LPARAM, WPARAM) {}
// stand-in until the real one lands
void OnTextButtonUp(HWND, LPARAM, WPARAM) {}
// stand-in until the real one lands
int OnTextDoubleClick(HWND) { return 0; }
// stand-in until the real one lands
int OnListDoubleClick(HWND) { return 0; }
// stand-in until the real one lands
int ShowWindowPopup(HWND, LPARAM) { return 0; }
// stand-in until the real one lands
void OnDropFiles(HWND, WPARAM) {}
// stand-in until the real one lands
void MarkLastInputTime() { NoteFakeCall("MarkLastInputTime"); }
// stand-in until the real one lands
void FreeLastInputLine() { NoteFakeCall("FreeLastInputLine"); }
// stand-in until the real one lands
void FreeDroppedFiles() { NoteFakeCall("FreeDroppedFiles"); }

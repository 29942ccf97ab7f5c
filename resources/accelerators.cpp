// The frame's accelerator table (resource 20): Alt and a letter for the frame commands.
#include "resources/accelerators.h"

#include "core/menucmd.h"

namespace {
// FVIRTKEY makes the letter a virtual-key code, so Caps Lock does not affect the match. As neither
// FSHIFT nor FCONTROL is set, Alt+Shift+A does not count as Alt+A.
constexpr BYTE kAltKey = FALT | FVIRTKEY | FNOINVERT;
}

// Letters must be capitals: a virtual-key code equals the capital's ASCII code, whereas 'a' (0x61)
// would mean numeric keypad 1.
const ACCEL kAccelerators[] = {
    {kAltKey, 'A', IDM_ALIASES},       {kAltKey, 'B', IDM_ADDRESS_BOOK},   {kAltKey, 'C', IDM_DCC_CHAT},
    {kAltKey, 'E', IDM_SETUP},         {kAltKey, 'G', IDM_FINGER},         {kAltKey, 'I', IDM_ONLINE_TIMER},
    {kAltKey, 'J', IDM_CHANNELS_FOLDER}, {kAltKey, 'K', IDM_COLOURS},      {kAltKey, 'L', IDM_LIST_CHANNELS},
    {kAltKey, 'M', IDM_WINDOW_OPTIONS}, {kAltKey, 'N', IDM_NOTIFY_LIST},   {kAltKey, 'O', IDM_OPTIONS},
    {kAltKey, 'P', IDM_POPUPS},        {kAltKey, 'R', IDM_REMOTE},         {kAltKey, 'S', IDM_DCC_SEND},
    {kAltKey, 'U', IDM_URL_LIST},      {kAltKey, 'V', IDM_FONTS},
};
// Exported because the header declares the array without a length.
const int kAcceleratorCount = static_cast<int>(sizeof kAccelerators / sizeof kAccelerators[0]);

void RegisterAccelerators() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterAcceleratorResource(MAKEINTRESOURCE(IDR_ACCELERATORS), kAccelerators, kAcceleratorCount);
}

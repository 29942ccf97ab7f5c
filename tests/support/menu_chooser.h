// A stand-in for the user at a popup menu: it records the items shown and picks one by its text.
#pragma once

#include "platform/types.h"

#include <string>
#include <vector>

extern std::string gMenuChoice;              // the item text the chooser picks ("" picks nothing)
extern std::vector<std::string> gMenuShown;  // the item texts of the menu shown last, submenu items indented

// For SetMenuChooser: records every item of the menu (separators as "-") and returns the command of the
// first item whose text is gMenuChoice, or 0.
UINT RecordMenuAndChoose(HMENU menu, HWND owner);

// A stand-in for the user at a popup menu: it records the items shown and picks one by its text.
#include "support/menu_chooser.h"

#include "platform/window.h"

std::string gMenuChoice;
std::vector<std::string> gMenuShown;

namespace {

UINT RecordItems(HMENU menu, const std::string& indent) {
  UINT found = 0;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[200] = "";
    GetMenuString(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    gMenuShown.push_back(indent + (text[0] != '\0' ? text : "-"));
    if (HMENU sub = GetSubMenu(menu, i)) {
      if (UINT id = RecordItems(sub, indent + "  "); id != 0 && found == 0) found = id;
    } else if (found == 0 && !gMenuChoice.empty() && gMenuChoice == text) {
      found = GetMenuItemID(menu, i);
    }
  }
  return found;
}

}  // namespace

UINT RecordMenuAndChoose(HMENU menu, HWND) {
  gMenuShown.clear();
  return RecordItems(menu, "");
}

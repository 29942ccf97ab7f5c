// The menu bar's changing items: the connect and finger items, the Window menu's list of windows and
// the Help menu's help and text files.
#include "commands/popups.h"

#include "core/colours.h"
#include "core/core.h"
#include "core/menucmd.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "platform/gdi.h"
#include "platform/window.h"

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

namespace {

constexpr int kFirstWindowItemId = 500;
constexpr int kLastWindowItemId = 550;
constexpr int kFirstHelpItemId = 180;
constexpr int kLastHelpItemId = 380;
constexpr int kCaptionRead = 59;      // characters of a caption read for the Window menu
constexpr size_t kCaptionShown = 50;  // a longer caption is cut here and followed by "..."

int gHelpMenuAdded = 0;  // items this module put into the Help menu
// The files of the Help menu's items as named on disk, by item id from kFirstHelpItemId; the items show
// them re-cased.
std::vector<std::string> gHelpMenuFiles;

HMENU MainSubMenu(int index) { return gMainSubMenus[index]; }

std::string DisplayFileName(std::string name) {
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!name.empty()) name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  return name;
}

// The names of the program folder's files with that extension (any case), as named on disk, sorted
// case-insensitively.
std::vector<std::string> FilesWithExtension(const char* extension) {
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(gProgramDir, error)) {
    if (!entry.is_regular_file(error)) continue;
    std::string name = entry.path().filename().string();
    std::string ext = entry.path().extension().string();
    if (CompareNoCase(ext.c_str(), extension) != 0) continue;
    names.push_back(name);
  }
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) { return CompareNoCase(a.c_str(), b.c_str()) < 0; });
  return names;
}

// The items that stay at the top of the Help menu: through the search command and a separator after it.
UINT HelpMenuFixedTop(HMENU menu) {
  int top = 0;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    if (GetMenuItemID(menu, i) == IDM_HELP_SEARCH) top = i + 1;
  }
  if (top < GetMenuItemCount(menu) && (GetMenuState(menu, static_cast<UINT>(top), MF_BYPOSITION) & MF_SEPARATOR) != 0) ++top;
  return static_cast<UINT>(top);
}

}  // namespace

void SetConnectMenuText(const char* text) {
  HMENU menu = MainSubMenu(0);
  if (menu == nullptr) return;
  UINT id = GetMenuItemID(menu, 0);
  ModifyMenu(menu, 0, MF_BYPOSITION | MF_STRING, id, text);
  if (gMainWnd != nullptr) DrawMenuBar(gMainWnd);
}

void SetFingerMenuItem(int fingering) {
  gFingerActive = fingering;
  HMENU menu = MainSubMenu(1);
  if (menu == nullptr) return;
  DeleteMenu(menu, IDM_FINGER, MF_BYCOMMAND);
  InsertMenu(menu, IDM_ONLINE_TIMER, MF_BYCOMMAND | MF_STRING, IDM_FINGER,
             fingering ? "Cancel Fin&ger\tAlt+G" : "Fin&ger...\tAlt+G");
  if (gMainWnd != nullptr) DrawMenuBar(gMainWnd);
}

void UpdateWindowMenu() {
  ClosePopupMenus();
  HMENU menu = MainSubMenu(3);
  if (menu == nullptr) return;
  // The resource puts the Auto items after the window-options command; the list follows the last of them.
  int keep = 1;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    const UINT id = GetMenuItemID(menu, i);
    if (id == IDM_WINDOW_OPTIONS || id == IDM_AUTO_TILE || id == IDM_AUTO_ARRANGE || id == IDM_AUTO_CASCADE)
      keep = i + 1;
  }
  for (int i = GetMenuItemCount(menu) - 1; i >= keep; --i) DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
  bool first = true;
  int number = 0;
  for (WindowInfo* record = gWindowList; record != nullptr; record = record->next) {
    if (record->hwnd == nullptr) continue;
    if (first) AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    first = false;
    ++number;
    char caption[kCaptionRead + 1] = "";
    GetWindowText(record->hwnd, caption, sizeof caption);
    std::string shown = caption;
    if (shown.size() > kCaptionShown) shown = shown.substr(0, kCaptionShown) + "...";
    char text[kCaptionRead + 16];
    std::snprintf(text, sizeof text, "&%d %s", number, shown.c_str());
    UINT flags = MF_STRING | (record->hwnd == gActiveChild ? MF_CHECKED : 0);
    AppendMenu(menu, flags, static_cast<UINT_PTR>(kFirstWindowItemId - 1 + number), text);
  }
}

int ActivateWindowMenuItem(int id) {
  if (id < kFirstWindowItemId || id > kLastWindowItemId) return 0;
  int at = kFirstWindowItemId;
  for (WindowInfo* record = gWindowList; record != nullptr; record = record->next) {
    if (record->hwnd == nullptr) continue;
    if (at++ != id) continue;
    HWND window = record->hwnd;
    ShowWindow(window, SW_SHOWNA);
    BringWindowToTop(window);
    UpdateWindow(window);
    ActivateWindow(window);
    SetForegroundWindow(window);
    SetFocus(window);
    return 1;
  }
  return 0;
}

void UpdateHelpMenu() {
  ClosePopupMenus();
  HMENU menu = MainSubMenu(4);
  if (menu == nullptr) return;
  UINT position = HelpMenuFixedTop(menu);
  for (; gHelpMenuAdded > 0; --gHelpMenuAdded) DeleteMenu(menu, position, MF_BYPOSITION);
  int nextId = kFirstHelpItemId;
  gHelpMenuFiles.clear();
  for (const auto& [extension, title] : {std::pair{".hlp", "&Help files"}, std::pair{".txt", "&Text files"}}) {
    std::vector<std::string> names = FilesWithExtension(extension);
    if (names.empty()) continue;
    HMENU submenu = CreatePopupMenu();
    if (submenu == nullptr) continue;
    for (const std::string& name : names) {
      AppendMenu(submenu, MF_STRING, static_cast<UINT_PTR>(nextId++), DisplayFileName(name).c_str());
      gHelpMenuFiles.push_back(name);
    }
    InsertMenu(menu, position++, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(submenu), title);
    ++gHelpMenuAdded;
  }
  if (gHelpMenuAdded > 0) {
    InsertMenu(menu, position, MF_BYPOSITION | MF_SEPARATOR, 0, nullptr);
    ++gHelpMenuAdded;
  }
}

int OpenHelpMenuItem(WPARAM wParam) {
  const int id = static_cast<int>(LOWORD(wParam));
  if (id < kFirstHelpItemId || id > kLastHelpItemId) return 0;
  const std::size_t at = static_cast<std::size_t>(id - kFirstHelpItemId);
  if (at >= gHelpMenuFiles.size()) return 0;
  // The item's text is the name re-cased for the eye; the file is opened as it is named.
  OpenHelpOrTextFile(gHelpMenuFiles[at].c_str(), nullptr);
  return 1;
}

int OpenHelpOrTextFile(const char* name, const char* keyword) {
  std::string path = gProgramDir + name;
  std::string lower = name;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower.find(".txt") != std::string::npos) {
    if (OpenInEditor(path.c_str())) return 1;
    if (gStatusWnd != nullptr) PrintSeparated(gStatusWnd, "* Unable to open '" + path + "'", gColourInfo);
    return 0;
  }
  // The help viewer of this system is the text editor; it opens the file at its start whatever the keyword.
  (void)keyword;
  return OpenInEditor(path.c_str());
}

int OpenCommandHelpFile(const char* word, const char* argument) {
  std::string name = std::string(word) + ".hlp";
  std::error_code error;
  if (!std::filesystem::is_regular_file(gProgramDir + name, error)) return 0;
  OpenHelpOrTextFile(name.c_str(), argument);
  return 1;
}

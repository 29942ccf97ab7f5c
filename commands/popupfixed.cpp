// The fixed popups of the channels list, finger, notify list and links windows, the server list, the
// bars, the empty background and the tray, with what their items do.
#include "commands/popups.h"

#include "core/background.h"
#include "core/config.h"
#include "core/core.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "script/script.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Builds menus whose items are mostly fixed in code and carries out the chosen ones. A builder
// puts its items into gPopupMenu, and HandleFixedPopupCommand later takes the popup's kind and the
// item id to that kind's handler. The ids overlap between kinds, 1224 being join in the channels
// list and close in the tray, so an id means nothing without its kind. The same numbers stand in
// builder and handler and must change together. Handlers read selection and state when the command
// arrives, not when the menu was built.
constexpr int kNotifyRemoveId = 1221;
constexpr int kNotifyUpdateId = 1222;
constexpr int kNotifyOptionsId = 1223;
constexpr int kNotifyBookPage = 2;   // the address book's Notify page
constexpr int kFingerHistoryShown = 5;
constexpr int kLinksListId = 1061;
constexpr int kLinksTextId = 1062;
constexpr int kBackgroundStyles = 5;  // centre, fill, normal, stretch, tile
constexpr int kServerPopupEntries = 15;
constexpr const char* kServerMark = "SERVER:";
constexpr int kBarDialogPlacement = 30;
constexpr int kTrayFirstWindowId = 1227;
constexpr int kChannelsListDialogPlacement = 4;

HMENU NewPopup() {
  gPopupMenu = CreatePopupMenu();
  return gPopupMenu;
}

std::string ListRow(HWND list, int row) {
  // LB_GETCURSEL gives -1 when nothing is selected, which ends here as an empty string.
  if (list == nullptr || row < 0) return "";
  int length = static_cast<int>(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0));
  if (length <= 0) return "";
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  // LB_GETTEXTLEN may report more than the text's real length, so the string is cut at its
  // terminator.
  text.resize(std::strlen(text.c_str()));
  return text;
}

HWND ListOf(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  return record != nullptr ? record->listWnd : nullptr;
}

std::string SelectedListRow() {
  HWND list = ListOf(gChannelsListWnd);
  return ListRow(list, static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0)));
}

// The channel of the channels list's selected row: the text before its tab, without the leading blank.
std::string SelectedListChannel() {
  std::string row = SelectedListRow();
  // The search starts at 1, past the leading character: in " #chat\t42\tHello" the tab is at 6, so
  // the part before it is " #chat" and the result "#chat".
  size_t tab = row.size() > 1 ? row.find('\t', 1) : std::string::npos;
  if (tab == std::string::npos) return "";
  std::string channel = row.substr(0, tab);
  if (!channel.empty() && channel[0] == ' ') channel.erase(0, 1);
  return channel;
}

// The topic of a channels list row: the text after its second tab.
std::string RowTopic(const std::string& row) {
  size_t first = row.size() > 1 ? row.find('\t', 1) : std::string::npos;
  // In " #chat\t42\tHello" the tabs are at 6 and 9, so the topic starts at 10; without a second
  // tab there is none.
  size_t second = first == std::string::npos ? std::string::npos : row.find('\t', first + 1);
  return second == std::string::npos ? "" : row.substr(second + 1);
}

// Returns the number of rows caught (into the URL list) from the row, with URL catching forced on.
int CatchRowUrls(const std::string& row, std::string* first) {
  const int savedCatch = gCatchUrls;
  gCatchUrls = 1;
  const int found = CatchUrls(row.c_str(), first);
  gCatchUrls = savedCatch;
  return found;
}

void SaveChannelsListToFile() {
  HWND list = ListOf(gChannelsListWnd);
  if (list == nullptr || SendMessage(list, LB_GETCOUNT, 0, 0) <= 0) {
    MessageBeep(0);
    return;
  }
  std::snprintf(gFileBuf, sizeof gFileBuf, "%snewlist.txt", gProgramDir.c_str());
  // Emptied first so that a dialog which leaves no name is seen below as nothing chosen.
  // Afterwards gFileBuf is taken as the folder and gFileBuf2 as the name.
  gFileBuf2[0] = '\0';
  if (RunFileDialog(gChannelsListWnd, FDM_SAVE, "Wyst Save channels list", kChannelsListDialogPlacement) <= 0 ||
      gFileBuf2[0] == '\0')
    return;
  std::string path = gFileBuf;
  if (!path.empty() && path.back() != '/') path += '/';
  path += gFileBuf2;  // keeps its case: the file system tells cases apart
  SaveChannelsList(path.c_str());
}

// Options and saving need no selected row and are handled first. The rest need one; while
// gChannelsListState is not 0 the channel stays empty, so the "Retrieving channels" item and any
// other id just beep.
void ChannelsListCommand(HWND window, int id) {
  if (gChannelsListState == 0 && id == 1230) {
    RunModalDialog(gMainWnd, IDD_LIST_CHANNELS, ListChannelsDlgProc);
    return;
  }
  if (gChannelsListState == 0 && id == 1229) {
    SaveChannelsListToFile();
    return;
  }
  std::string channel = gChannelsListState == 0 ? SelectedListChannel() : "";
  if (channel.empty()) {
    MessageBeep(0);
    return;
  }
  const std::string row = SelectedListRow();
  if (id == 1224 || id == 1225) {
    std::string line = (id == 1224 ? "/join " : "/names ") + channel;
    RunCommandLine(window, line.c_str(), nullptr, LK_TYPED);
  } else if (id == 1226) {
    std::string first;
    // Opens the address only when the row holds exactly one; none or several beep.
    if (CatchRowUrls(row, &first) == 1) OpenUrl(first.c_str());
    else MessageBeep(0);
  } else if (id == 1227) {
    // Success is judged by the URL list growing, not by the number found.
    const int before = ListCount(gUrlList);
    CatchRowUrls(row, nullptr);
    if (ListCount(gUrlList) == before) MessageBeep(0);
  } else if (id == 1228) {
    const std::string topic = RowTopic(row);
    SetChannelsFolderEntry((topic.empty() ? channel : channel + " " + topic).c_str());
  } else {
    MessageBeep(0);
  }
}

void FingerCommand(int id) {
  if (id == 1224) {
    gDialogPlacement = 1;
    PostMessage(gMainWnd, WM_COMMAND, IDM_FINGER, 0);
    return;
  }
  ListNode* entry = gFingerHistory;
  // Steps id - 1225 entries on: 1227 takes two steps and lands on the third. An id below 1225
  // takes none and is turned away by the range check below.
  for (int i = 1225; entry != nullptr && i < id; ++i) entry = entry->next;
  if (id < 1225 || id >= 1225 + kFingerHistoryShown || entry == nullptr) {
    MessageBeep(0);
    return;
  }
  const std::string target = entry->text;  // starting the query reorders the history
  if (!StartFinger(target.c_str(), 0)) MessageBeep(0);
}

void NotifyCommand(int id) {
  if (id == kNotifyRemoveId) {
    std::string row = ListRow(ListOf(gNotifyWnd), static_cast<int>(SendMessage(ListOf(gNotifyWnd), LB_GETCURSEL, 0, 0)));
    if (row.empty()) return;
    RunCommandLine(gStatusWnd, ("/notify -r " + row).c_str(), nullptr, LK_TYPED);
  } else if (id == kNotifyUpdateId) {
    RunCommandLine(gStatusWnd, "/notify", nullptr, LK_TYPED);
  } else if (id == kNotifyOptionsId) {
    // Set before posting, since the message is handled later.
    gAddressBookStartPage = kNotifyBookPage;
    PostMessage(gMainWnd, WM_COMMAND, IDM_ADDRESS_BOOK, 0);
  }
}

void LinksCommand(int id) {
  HWND list = gLinksWnd != nullptr ? GetDlgItem(gLinksWnd, kLinksListId) : nullptr;
  // The list is looked for as a dialog control first, then as the window record's list; row stays
  // -1 without either.
  if (list == nullptr) list = ListOf(gLinksWnd);
  int row = list != nullptr ? static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0)) : -1;
  if (id == 1224) {
    std::string line = ListRow(list, row);
    if (line.empty() || !ConnectToLinkedServer(line.data())) MessageBeep(0);
  } else if (id == 1225) {
    if (row < 0) {
      MessageBeep(0);
      return;
    }
    std::string line = ListRow(list, row);
    // Leading tabs are cut. A row of nothing but tabs gives npos, which erases the whole text, and
    // nothing is copied.
    line.erase(0, line.find_first_not_of('\t'));
    if (!line.empty()) CopyToClipboard(line.c_str());
  } else if (id == 1226) {
    HWND text = gLinksWnd != nullptr ? GetDlgItem(gLinksWnd, kLinksTextId) : nullptr;
    // The mode flips first, so hide and show below already refer to the new mode. The control
    // going away is also disabled, which keeps keyboard and mouse input from it.
    gLinksAsList = !gLinksAsList;
    HWND hide = gLinksAsList ? text : list;
    HWND show = gLinksAsList ? list : text;
    if (hide != nullptr) {
      ShowWindow(hide, SW_HIDE);
      EnableWindow(hide, FALSE);
    }
    if (show != nullptr) {
      EnableWindow(show, TRUE);
      ShowWindow(show, SW_SHOW);
      if (gLinksAsList) SetFocus(show);
    }
  }
}

void BackgroundCommand(int id) {
  if (gMdiClientInfo == nullptr) return;
  if (id == 1224) ChooseBackgroundPicture(gMdiClient);
  else if (id == 1225) RemoveBackgroundPicture(gMdiClient);
  else if (id >= 1226 && id < 1226 + kBackgroundStyles) {
    // Ids run from 1226 in style order, so 1228 is style 2, normal. Repainting needs a cached
    // picture and is skipped without one.
    SetBackgroundStyle(gMdiClient, id - 1226);
    if (gMdiClientInfo->bgCache != nullptr) PaintPictureWindow(gMdiClientInfo);
  }
}

// The server lines of the servers file's [servers] section, those that name a server only.
Linklist ServerEntries() {
  Linklist section = LoadLines(gServersFile.c_str(), "[servers]", kLinesNonEmpty);
  Linklist servers = nullptr;
  for (ListNode* line = section; line != nullptr; line = line->next) {
    if (std::strstr(line->text, kServerMark) != nullptr) servers = ListAdd(servers, line->text, LIST_APPEND, 0);
  }
  ListFree(section);
  return servers;
}

void ServerCommand(int id) {
  Linklist section = LoadLines(gServersFile.c_str(), "[servers]", kLinesNonEmpty);
  // The id is a position among the SERVER: lines: kFirstPopupItemId + 2 picks the third, and other
  // lines in the section are not counted. This holds because ShowServerPopup makes one definition
  // line per server and the builder counts lines, not items.
  int wanted = id - kFirstPopupItemId;
  ListNode* entry = nullptr;
  int index = 0;
  for (ListNode* line = section; line != nullptr && entry == nullptr; line = line->next) {
    if (std::strstr(line->text, kServerMark) == nullptr) continue;
    if (index++ == wanted) entry = line;
  }
  if (entry == nullptr) {
    ListFree(section);
    return;
  }
  ListFree(gServerGroup);
  // entry lies inside section, so it is used before the section is reordered or freed.
  gServerGroup = ListAdd(static_cast<Linklist>(nullptr), entry->text, LIST_APPEND, 0);
  if (gMoveServerTop) {
    section = ListMoveToFront(section, entry);
    SaveLines(gServersFile.c_str(), "[servers]", section);
  }
  ListFree(section);
  char buffer[kSettingsTextSize] = "";
  NextServerInGroup(buffer, sizeof buffer);
  RunCommandLine(gStatusWnd, "/server", nullptr, LK_TYPED);
}

void SelectBarPicture(BarPicture* picture, HWND window, const char* title) {
  const std::string start = !picture->path.empty() ? picture->path : gPicsDir + "*.bmp";
  std::snprintf(gFileBuf, sizeof gFileBuf, "%s", start.c_str());
  if (RunFileDialog(window, FDM_OPEN, title, kBarDialogPlacement) == 0) return;
  gPicsDir = gFileBuf;
  const std::string path = std::string(gFileBuf) + gFileBuf2;
  if (!SetBarPicture(picture, path.c_str(), 1)) MessageBeep(0);
}

void BarCommand(int kind, int id) {
  // The toolbar has two pictures, the background under 1224 and 1225 and the buttons under 1226
  // and 1227; the switchbar has the background only.
  const bool buttons = kind == PK_TOOLBAR && (id == 1226 || id == 1227);
  BarPicture* picture = kind == PK_SWITCHBAR ? &gSwitchbarPicture : buttons ? &gToolButtonsPicture : &gToolbarPicture;
  HWND window = kind == PK_SWITCHBAR ? gSwitchbarWnd : gToolbarWnd;
  if (id == 1224 || id == 1226) {
    if (kind == PK_SWITCHBAR && id != 1224) return;
    SelectBarPicture(picture, window, buttons ? "Wyst Select Buttons" : "Wyst Select Background");
  } else if (id == 1225 || (id == 1227 && kind == PK_TOOLBAR)) {
    ClearBarPicture(picture, 1);
  }
}

void BringBack(HWND window) {
  // A child window can't be seen while the main window is hidden, so the main window comes up
  // first and the tray icon goes.
  if (IsMdiChild(window)) {
    ShowWindow(gMainWnd, SW_SHOW);
    SetForegroundWindow(gMainWnd);
    UpdateTrayIcon(TRAY_DELETE);
  }
  if (IsIconic(window)) ShowWindow(window, SW_RESTORE);
  if (!IsWindowVisible(window)) ShowWindow(window, SW_SHOW);
  BringWindowToTop(window);
  SetForegroundWindow(window);
  SetFocus(window);
}

// The tray menu's window list: the channel windows, then the query windows, in window-list order.
HWND TrayListWindow(int index) {
  for (int type : {WT_CHANNEL, WT_QUERY}) {
    for (WindowInfo* record = gWindowList; record != nullptr; record = record->next) {
      if (record->type != type || record->hwnd == nullptr) continue;
      if (index-- == 0) return record->hwnd;
    }
  }
  return nullptr;
}

void TrayCommand(int id) {
  if (gPopupMenu == nullptr || !IsMenu(gPopupMenu)) return;
  if (id == 1224) {
    PostMessage(gMainWnd, WM_SYSCOMMAND, SC_CLOSE, 0);
  } else if (id == 1226) {
    if (gStatusWnd != nullptr) BringBack(gStatusWnd);
  } else if (id >= kTrayFirstWindowId) {
    HWND window = TrayListWindow(id - kTrayFirstWindowId);
    WindowInfo* record = FindWindowByHandle(window);
    char text[kSettingsTextSize] = "";
    GetMenuString(gPopupMenu, static_cast<UINT>(id), text, sizeof text, MF_BYCOMMAND);
    // Windows may open or close while the menu is up and shift the positions, so the window found
    // must still bear the name shown on the item. Reading that name is why the menu has to exist
    // still.
    if (record != nullptr && CompareNoCase(record->name.c_str(), text) == 0) BringBack(window);
  }
}

void ShowBarPopup(HWND bar, int kind, LPARAM point) {
  ClosePopupMenus();
  HMENU menu = NewPopup();
  if (menu == nullptr || bar == nullptr) return;
  AppendMenu(menu, MF_STRING, 1224, "&Select...");
  AppendMenu(menu, MF_STRING, 1225, "&None");
  if (kind == PK_TOOLBAR) {
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, 1226, "&Buttons...");
    AppendMenu(menu, MF_STRING, 1227, "N&one");
  }
  // The bars give screen points; the popup is placed from the bar's client point.
  POINT at = {static_cast<short>(LOWORD(point)), static_cast<short>(HIWORD(point))};
  ScreenToClient(bar, &at);
  ShowPopupMenu(bar, kind, MAKELPARAM(at.x, at.y));
}

}  // namespace

void ShowServerPopup() {
  Linklist servers = ServerEntries();
  Linklist definitions = nullptr;
  int count = 0;
  for (ListNode* line = servers; line != nullptr && count < kServerPopupEntries; line = line->next, ++count) {
    // strstr can't give null here, for ServerEntries keeps only lines with the mark. Colons in the
    // description become commas because SplitPopupItem cuts at the first one, and "!" serves as
    // the command since a title without one makes no item: "EU: North" becomes "EU, North:!".
    std::string description(line->text, static_cast<size_t>(std::strstr(line->text, kServerMark) - line->text));
    for (char& c : description) {
      if (c == ':') c = ',';
    }
    definitions = ListAdd(definitions, (description + ":!").c_str(), LIST_APPEND, 0);
  }
  ListFree(servers);
  ClosePopupMenus();
  ClearMenuItemIds();
  gPopupMenu = BuildPopupFromLines(definitions);
  ListFree(definitions);
  if (!ShowPopupMenu(gMainWnd, PK_SERVER, 0)) MessageBeep(0);
}

void ShowToolbarPopup(LPARAM point) { ShowBarPopup(gToolbarWnd, PK_TOOLBAR, point); }
void ShowSwitchbarPopup(LPARAM point) { ShowBarPopup(gSwitchbarWnd, PK_SWITCHBAR, point); }

void BuildChannelsListPopup() {
  HMENU menu = NewPopup();
  if (menu == nullptr) return;
  if (gChannelsListState != 0) {
    AppendMenu(menu, MF_STRING, 1224, "Retrieving channels from IRC Server...");
    return;
  }
  AppendMenu(menu, MF_STRING, 1224, "&Join channel");
  AppendMenu(menu, MF_STRING, 1225, "&List users");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  // Once attached, the submenu is destroyed together with its parent.
  if (HMENU urls = CreatePopupMenu()) {
    AppendMenu(urls, MF_STRING, 1226, "&View");
    AppendMenu(urls, MF_STRING, 1227, "&Extract");
    AppendMenu(menu, MF_POPUP, reinterpret_cast<UINT_PTR>(urls), "&URL Address");
  }
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, 1228, "&Add to folder");
  AppendMenu(menu, MF_STRING, 1229, "Save to &file");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, 1230, "&Options...");
}

void BuildFingerPopup() {
  HMENU menu = NewPopup();
  if (menu == nullptr) return;
  if (gFingerActive) {
    AppendMenu(menu, MF_STRING, 1224, "Cancel Fin&ger");
    return;
  }
  AppendMenu(menu, MF_STRING, 1224, "Fin&ger...");
  int id = 1225;
  // id and entry advance together, so FingerCommand can count its way back to the entry. The ids
  // go from 1225 to 1229 at most; an empty entry ends the list.
  for (ListNode* entry = gFingerHistory; entry != nullptr && id < 1225 + kFingerHistoryShown; entry = entry->next) {
    if (entry->text[0] == '\0') break;
    AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(id++), entry->text);
  }
}

void BuildNotifyPopup() {
  // Starts from the query popup, whose items have ids from kFirstPopupItemId up, so the fixed ids
  // here must stay clear of that range. When the query popup is empty, the fixed items stand alone
  // in a new menu.
  BuildQueryPopup();
  HMENU menu = gPopupMenu;
  if (menu == nullptr) menu = NewPopup();
  else AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  if (menu == nullptr) return;
  AppendMenu(menu, MF_STRING, kNotifyRemoveId, "&Remove");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, kNotifyUpdateId, "&Update");
  AppendMenu(menu, MF_STRING, kNotifyOptionsId, "&Options");
}

void BuildLinksPopup() {
  HMENU menu = NewPopup();
  if (menu == nullptr) return;
  if (gLinksAsList) {
    AppendMenu(menu, MF_STRING, 1224, "&Connect to server");
    AppendMenu(menu, MF_STRING, 1225, "Co&py to Clipboard");
    AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
    AppendMenu(menu, MF_STRING, 1226, "&Display as text");
  } else {
    // The same id switches both ways, as LinksCommand flips the mode.
    AppendMenu(menu, MF_STRING, 1226, "&Display in listbox");
  }
}

void ShowBackgroundPopup(LPARAM point) {
  if (gMdiClientInfo == nullptr) return;
  ClosePopupMenus();
  HMENU menu = NewPopup();
  if (menu == nullptr) return;
  AppendMenu(menu, MF_STRING, 1224, "&Select...");
  AppendMenu(menu, MF_STRING, 1225, "&None");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  const char* styles[kBackgroundStyles] = {"&Center", "&Fill", "N&ormal", "St&retch", "&Tile"};
  for (int style = 0; style < kBackgroundStyles; ++style) {
    // bgStyle is an index into this array, and BackgroundCommand gets the same number back as id -
    // 1226, so the order of the names must not change.
    UINT flags = MF_STRING | (gMdiClientInfo->bgStyle == style ? MF_CHECKED : 0);
    AppendMenu(menu, flags, static_cast<UINT_PTR>(1226 + style), styles[style]);
  }
  ShowPopupMenu(gMainWnd, PK_BACKGROUND, point);
}

void HandleFixedPopupCommand(HWND window, int kind, int id) {
  switch (kind) {
    case PK_CHANNELS_LIST: ChannelsListCommand(window, id); break;
    case PK_FINGER: FingerCommand(id); break;
    case PK_NOTIFY: NotifyCommand(id); break;
    case PK_URL_LIST: UrlListCommand(id); break;
    case PK_LINKS: LinksCommand(id); break;
    case PK_BACKGROUND: BackgroundCommand(id); break;
    case PK_SERVER: ServerCommand(id); break;
    case PK_TOOLBAR:
    case PK_SWITCHBAR: BarCommand(kind, id); break;
    case PK_TRAY: TrayCommand(id); break;
    default: MessageBeep(0); break;
  }
}

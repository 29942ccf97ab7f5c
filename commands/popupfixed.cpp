// The fixed popups of the channels list, finger, notify list and links windows and of the empty
// background, with what their items do.
#include "commands/popups.h"

#include "commands/standins.h"
#include "core/background.h"
#include "core/core.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/util.h"
#include "core/window.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "script/script.h"

#include <cstring>
#include <string>

namespace {

constexpr int kNotifyRemoveId = 1221;
constexpr int kNotifyUpdateId = 1222;
constexpr int kNotifyOptionsId = 1223;
constexpr int kNotifyBookPage = 2;   // the address book's Notify page
constexpr int kFingerHistoryShown = 5;
constexpr int kLinksListId = 1061;
constexpr int kLinksTextId = 1062;
constexpr int kBackgroundStyles = 5;  // centre, fill, normal, stretch, tile

HMENU NewPopup() {
  gPopupMenu = CreatePopupMenu();
  return gPopupMenu;
}

std::string ListRow(HWND list, int row) {
  if (list == nullptr || row < 0) return "";
  int length = static_cast<int>(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0));
  if (length <= 0) return "";
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

HWND ListOf(HWND window) {
  WindowInfo* record = FindWindowByHandle(window);
  return record != nullptr ? record->listWnd : nullptr;
}

// The channel of the channels list's selected row: the text before its tab, without the leading blank.
std::string SelectedListChannel() {
  std::string row = ListRow(ListOf(gChannelsListWnd), static_cast<int>(SendMessage(ListOf(gChannelsListWnd), LB_GETCURSEL, 0, 0)));
  size_t tab = row.size() > 1 ? row.find('\t', 1) : std::string::npos;
  if (tab == std::string::npos) return "";
  std::string channel = row.substr(0, tab);
  if (!channel.empty() && channel[0] == ' ') channel.erase(0, 1);
  return channel;
}

void ChannelsListCommand(HWND window, int id) {
  if (gChannelsListState != 0 || (id != 1224 && id != 1225)) {
    MessageBeep(0);
    return;
  }
  std::string channel = SelectedListChannel();
  if (channel.empty()) {
    MessageBeep(0);
    return;
  }
  std::string line = (id == 1224 ? "/join " : "/names ") + channel;
  RunCommandLine(window, line.c_str(), nullptr, LK_TYPED);
}

void FingerCommand(int id) {
  if (id == 1224) {
    gDialogPlacement = 1;
    PostMessage(gMainWnd, WM_COMMAND, IDM_FINGER, 0);
    return;
  }
  // Fingering an address needs the finger client.
  MessageBeep(0);
}

void NotifyCommand(int id) {
  if (id == kNotifyRemoveId) {
    std::string row = ListRow(ListOf(gNotifyWnd), static_cast<int>(SendMessage(ListOf(gNotifyWnd), LB_GETCURSEL, 0, 0)));
    if (row.empty()) return;
    RunCommandLine(gStatusWnd, ("/notify -r " + row).c_str(), nullptr, LK_TYPED);
  } else if (id == kNotifyUpdateId) {
    RunCommandLine(gStatusWnd, "/notify", nullptr, LK_TYPED);
  } else if (id == kNotifyOptionsId) {
    gAddressBookStartPage = kNotifyBookPage;
    PostMessage(gMainWnd, WM_COMMAND, IDM_ADDRESS_BOOK, 0);
  }
}

void LinksCommand(int id) {
  HWND list = gLinksWnd != nullptr ? GetDlgItem(gLinksWnd, kLinksListId) : nullptr;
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
    line.erase(0, line.find_first_not_of('\t'));
    if (!line.empty()) CopyToClipboard(line.c_str());
  } else if (id == 1226) {
    HWND text = gLinksWnd != nullptr ? GetDlgItem(gLinksWnd, kLinksTextId) : nullptr;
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
    SetBackgroundStyle(gMdiClient, id - 1226);
    if (gMdiClientInfo->bgCache != nullptr) PaintPictureWindow(gMdiClientInfo);
  }
}

}  // namespace

void BuildChannelsListPopup() {
  HMENU menu = NewPopup();
  if (menu == nullptr) return;
  if (gChannelsListState != 0) {
    AppendMenu(menu, MF_STRING, 1224, "Retrieving channels from IRC Server...");
    return;
  }
  AppendMenu(menu, MF_STRING, 1224, "&Join channel");
  AppendMenu(menu, MF_STRING, 1225, "&List users");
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
  for (ListNode* entry = gFingerHistory; entry != nullptr && id < 1225 + kFingerHistoryShown; entry = entry->next) {
    if (entry->text[0] == '\0') break;
    AppendMenu(menu, MF_STRING, static_cast<UINT_PTR>(id++), entry->text);
  }
}

void BuildNotifyPopup() {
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
    case PK_LINKS: LinksCommand(id); break;
    case PK_BACKGROUND: BackgroundCommand(id); break;
    default: MessageBeep(0); break;
  }
}

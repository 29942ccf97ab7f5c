// The URL list window's fixed popup: adding, editing, copying, deleting, finding, viewing and sending
// the selected entries, loading and saving the URL file, and the URL options.
#include "commands/popups.h"

#include "core/colours.h"
#include "core/config.h"
#include "core/core.h"
#include "core/menucmd.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "resources/dialogs.h"
#include "script/script.h"
#include "script/texthelpers.h"
#include "ui/prompts.h"
#include "ui/ui.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds the URL list window's popup and carries out its items on the selected rows. Each address
// lives twice, as a node of gUrlList and as a row of the list box, so changes here must be made to
// both; the "URL:" tag cut from a row leads back to its node. BuildUrlListPopup sets up the ids
// and greys items by the selection, and UrlListCommand takes the selected rows once and passes
// them to the handler for the id. The entry dialog trades its values through the gUrlEdit globals.
constexpr int kUrlAddId = 1224;
constexpr int kUrlEditId = 1225;
constexpr int kUrlCopyId = 1226;
constexpr int kUrlDeleteId = 1227;
constexpr int kUrlFindId = 1228;
constexpr int kUrlViewId = 1229;
constexpr int kUrlLoadId = 1230;
constexpr int kUrlSaveAsId = 1231;
constexpr int kUrlOptionsId = 1232;
// The submenu's ids run upward from here without a fixed end, so no other item may have a higher
// id.
constexpr int kUrlSendToFirstId = 1233;
constexpr std::size_t kUrlCopyMax = 650;  // the copied addresses stop before they would pass this
constexpr int kUrlFileDialogPlacement = 4;
constexpr const char* kUrlTag = "URL:";
// Shown in the dialog when several rows are edited. StoreEntry uses just the first character, so
// left as it is this marks them with "?".
constexpr const char* kSeveralMarkers = "????";

HWND UrlListBox() { return gUrlListWnd != nullptr ? GetDlgItem(gUrlListWnd, IDC_LISTBOX) : nullptr; }

std::string RowText(HWND list, int row) {
  const int length = static_cast<int>(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(row), 0));
  if (length <= 0) return "";
  // One character more than the length leaves room for the terminating null, which the later
  // resize drops again.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The row numbers come out in ascending order. The deleting code depends on this: it walks them
// backwards so that the rows still to be deleted keep their numbers.
std::vector<int> SelectedRows(HWND list) {
  std::vector<int> rows;
  if (list == nullptr) return rows;
  const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int row = 0; row < count; ++row)
    if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(row), 0) > 0) rows.push_back(row);
  return rows;
}

// A row is " " + marker + tab + description + tab + "URL:" + address.
std::string RowUrlTag(const std::string& row) {
  // Searching for the tab together with the tag keeps a "URL:" inside the description from being
  // taken for the address. The result still starts with "URL:", the form FindUrl gets with 1 as
  // its second argument.
  const std::size_t tag = row.find(std::string("\t") + kUrlTag);
  return tag == std::string::npos ? "" : row.substr(tag + 1);
}
std::string RowAddress(const std::string& row) {
  const std::string tag = RowUrlTag(row);
  return tag.empty() ? "" : tag.substr(std::strlen(kUrlTag));
}
std::string RowDescription(const std::string& row) {
  const std::size_t first = row.find('\t');
  const std::size_t tag = row.find(std::string("\t") + kUrlTag);
  // For " ?\tHome\tURL:x" the first tab is at 2 and the tagged one at 7, giving the 4 characters
  // "Home". A row whose first tab already belongs to the tag has no description.
  if (first == std::string::npos || tag == std::string::npos || tag <= first) return "";
  return row.substr(first + 1, tag - first - 1);
}

void InsertRow(HWND list, const std::string& row) {
  const int at = FindUrlInsertPos(row.c_str());
  const int index = static_cast<int>(SendMessage(list, LB_INSERTSTRING, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(row.c_str())));
  // The item data holds the row's text colour. A negative index means that the row was not
  // inserted, so there is nothing to colour.
  if (index >= 0) SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(gColourListboxText));
}

void RemoveEntryOf(const std::string& address) {
  if (address.empty()) return;
  // The bare address is looked up here with 0, unlike the tagged lookups with 1. ListRemove may
  // change the head, so its result must be stored.
  if (ListNode* entry = FindUrl(address.c_str(), 0)) gUrlList = ListRemove(gUrlList, entry);
}

// After OK of the entry dialog: re-marks every selected row, or replaces the entries and rows of the
// address (and of the old address when one was edited) by the new entry.
void StoreEntry(HWND list, bool several, const std::string& oldAddress) {
  const char marker = gUrlEditMarker[0] != '\0' ? gUrlEditMarker[0] : '?';
  if (several) {
    std::vector<std::string> rebuilt;
    const std::vector<int> rows = SelectedRows(list);
    // Bottom up, so that each deletion leaves the remaining row numbers valid. The new rows are
    // only collected here, as inserting them now would shift those numbers.
    for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
      ListNode* entry = FindUrl(RowUrlTag(RowText(list, *row)).c_str(), 1);
      SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(*row), 0);
      if (entry == nullptr || entry->text[0] == '\0') continue;
      // Only the marker in the node's first character changes; the row is then rebuilt from the
      // node, which keeps both in step.
      entry->text[0] = marker;
      rebuilt.push_back(UrlRow(entry->text));
    }
    for (const std::string& row : rebuilt)
      if (!row.empty()) InsertRow(list, row);
    return;
  }
  const std::string address = gUrlEditAddress;
  // Both addresses are cleared before the new entry is added. Changing address A to B while B is
  // already listed thus leaves one entry for B and none for A.
  RemoveEntryOf(address);
  if (!oldAddress.empty()) RemoveEntryOf(oldAddress);
  for (int row = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0)) - 1; row >= 0; --row) {
    const std::string rowAddress = RowAddress(RowText(list, row));
    if (EqualsNoCase(rowAddress.c_str(), address.c_str()) ||
        (!oldAddress.empty() && EqualsNoCase(rowAddress.c_str(), oldAddress.c_str())))
      SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
  }
  // The node's form differs from the row's: "?:HomeURL:x" here, " ?\tHome\tURL:x" in the list box.
  const std::string entry = std::string(1, marker) + ":" + gUrlEditDescription + kUrlTag + address;
  // ListAdd gives null on failure, and the old head is then kept.
  if (ListNode* head = ListAdd(gUrlList, entry.c_str(), LIST_APPEND, 0)) gUrlList = head;
  InsertRow(list, std::string(" ") + marker + "\t" + gUrlEditDescription + "\t" + kUrlTag + address);
}

// Fills the dialog's globals before it opens and stores them only when it returns 1. For an edit,
// rows must not be empty; UrlListCommand sees to that.
void AddOrEditEntry(HWND list, const std::vector<int>& rows, bool edit) {
  std::string oldAddress;
  const bool several = edit && rows.size() > 1;
  if (!edit) {
    std::snprintf(gUrlEditMarker, sizeof gUrlEditMarker, "?");
    gUrlEditDescription[0] = gUrlEditAddress[0] = '\0';
  } else if (several) {
    std::snprintf(gUrlEditMarker, sizeof gUrlEditMarker, "%s", kSeveralMarkers);
  } else {
    const std::string row = RowText(list, rows.front());
    // The marker is the row's second character, after the leading blank.
    std::snprintf(gUrlEditMarker, sizeof gUrlEditMarker, "%c", row.size() > 1 ? row[1] : '?');
    std::snprintf(gUrlEditDescription, sizeof gUrlEditDescription, "%s", RowDescription(row).c_str());
    // Kept apart from the global, which the dialog can overwrite, so that StoreEntry can still
    // find the entry being replaced. It stays empty when adding or when several rows are edited.
    oldAddress = RowAddress(row);
    std::snprintf(gUrlEditAddress, sizeof gUrlEditAddress, "%s", oldAddress.c_str());
  }
  if (RunModalDialog(gUrlListWnd, IDD_URL_ENTRY, UrlEntryDlgProc) == 1) StoreEntry(list, several, oldAddress);
}

void CopyAddresses(HWND list, const std::vector<int>& rows) {
  std::string text;
  for (int row : rows) {
    const std::string address = RowAddress(RowText(list, row));
    if (address.empty()) continue;
    // Counts the line break before every address but the first. After 400 characters an address of
    // 248 still fits, making exactly 650, while one of 249 ends the copying.
    const std::size_t added = address.size() + (text.empty() ? 0 : 2);
    if (text.size() + added > kUrlCopyMax) break;
    if (!text.empty()) text += "\r\n";
    text += address;
  }
  CopyToClipboard(text.c_str());
}

void DeleteRows(HWND list, const std::vector<int>& rows) {
  if (RunModalDialog(gUrlListWnd, IDD_CONFIRM_DIALOG, ConfirmDlgProc) != 1) return;
  // The nodes go first, because finding them needs the text of rows that are still in the list.
  // The rows then go from the bottom up.
  for (int row : rows)
    if (ListNode* entry = FindUrl(RowUrlTag(RowText(list, row)).c_str(), 1)) gUrlList = ListRemove(gUrlList, entry);
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(*row), 0);
  // Selects the row at the caret after the deletion, or the first row when the caret index is
  // negative.
  int caret = static_cast<int>(SendMessage(list, LB_GETCARETINDEX, 0, 0));
  if (caret < 0) caret = 0;
  SelectListBoxItem(gUrlListWnd, IDC_LISTBOX, caret, 1, 1);
}

bool IsWebAddress(const std::string& address) {
  for (const char* prefix : {"http:/", "www.", "ftp:/", "ftp."})
    if (StartsWithNoCase(address.c_str(), prefix)) return true;
  return false;
}

void ViewAddress(const std::string& address) {
  if (address.empty()) {
    MessageBeep(0);
    return;
  }
  // An "@" alone does not make a mail address: one that starts with a web or ftp prefix, such as
  // an ftp address with a user name in it, is still opened as a URL.
  if (address.find('@') != std::string::npos && !IsWebAddress(address)) SendMail(address.c_str());
  else OpenUrl(address.c_str());
}

// The path chosen in the file dialog started at the URL file, in its own case; empty when cancelled.
std::string ChooseUrlFile(int mode, const char* title) {
  // The dialog starts from the full path in gFileBuf. Afterwards gFileBuf is read as the folder
  // and gFileBuf2 as the file name, and a slash is put between them only when the folder does not
  // end in one.
  std::snprintf(gFileBuf, sizeof gFileBuf, "%s", gUrlFile.c_str());
  gFileBuf2[0] = '\0';
  if (RunFileDialog(gUrlListWnd, mode, title, kUrlFileDialogPlacement) <= 0 || gFileBuf2[0] == '\0') return "";
  std::string path = gFileBuf;
  if (!path.empty() && path.back() != '/') path += '/';
  path += gFileBuf2;
  return path;
}

void LoadUrlFile() {
  // Saves the current list while gUrlFile still names its file. This happens before the dialog, so
  // it is done even if the user then cancels.
  SaveUrlList(0);
  const std::string path = ChooseUrlFile(FDM_OPEN, "Wyst Load URLs");
  if (path.empty()) return;
  gUrlFile = path;
  // The old nodes are freed before the head is replaced, and the window is refilled because its
  // rows still show the former list.
  ListFree(gUrlList);
  gUrlList = LoadLines(gUrlFile.c_str(), "[urls]", kLinesUrls);
  FillUrlWindow("");
}

void SaveUrlFileAs() {
  const std::string path = ChooseUrlFile(FDM_SAVE, "Wyst Save URLs");
  if (path.empty()) return;
  // Set before saving, so that the save and the window title go by the new path. A cancelled
  // dialog leaves the old one in place.
  gUrlFile = path;
  SaveUrlList(0);
  SetUrlWindowTitle();
}

// The text a row sends by the send options: the description and the address (the description alone
// when both are equal), or only one of them; empty when the row has no description or no address.
std::string SentText(const std::string& row) {
  const std::string description = RowDescription(row), address = RowAddress(row);
  if (description.empty() || address.empty()) return "";
  // Bit 1 selects the address and bit 2 the description, so 3 sends both. With neither bit set
  // nothing is sent and SendRows beeps.
  const bool withAddress = (gUrlSendParts & 1) != 0, withDescription = (gUrlSendParts & 2) != 0;
  if (withAddress && withDescription)
    return EqualsNoCase(description.c_str(), address.c_str()) ? description : description + " " + address;
  if (withDescription) return description;
  if (withAddress) return address;
  return "";
}

void SendRows(HWND list, const std::vector<int>& rows, int id) {
  char name[kWindowNameMax + 1] = "";
  // The target is known only by its item text, so the submenu must still exist here;
  // HandlePopupCommand closes the menus after the command has run. A window that is gone by now
  // ends in a beep.
  if (gSendToMenu != nullptr) GetMenuString(gSendToMenu, static_cast<UINT>(id), name, sizeof name, MF_BYCOMMAND);
  WindowInfo* target = name[0] != '\0' ? FindWindowByName(name) : nullptr;
  if (target == nullptr) {
    MessageBeep(0);
    return;
  }
  const int savedUrls = gCatchUrls, savedMail = gCatchEmails;
  // Both settings are zero only while the rows are sent. A return added before they are restored
  // would leave them off.
  gCatchUrls = gCatchEmails = 0;
  bool sent = false;
  for (int row : rows) {
    const std::string text = SentText(RowText(list, row));
    if (text.empty()) continue;
    RunCommandLine(target->hwnd, text.c_str(), nullptr, LK_TYPED);
    sent = true;
  }
  gCatchUrls = savedUrls;
  gCatchEmails = savedMail;
  if (!sent) MessageBeep(0);
}

bool IsSendTarget(const WindowInfo* record) {
  return record->type == WT_QUERY && (record->subType == WST_QUERY || record->subType == WST_CHAT);
}

// The "&Send to" submenu: the channel windows in window-list order, then the query and DCC chat windows.
HMENU BuildSendToMenu() {
  // Numbers the windows through both passes without a gap: two channels and a query get 1233, 1234
  // and 1235. SendRows reads the name back by this id.
  gSendToMenu = CreatePopupMenu();
  if (gSendToMenu == nullptr) return nullptr;
  int id = kUrlSendToFirstId;
  for (WindowInfo* record = gWindowList; record != nullptr; record = record->next)
    if (record->type == WT_CHANNEL) AppendMenu(gSendToMenu, MF_STRING, static_cast<UINT_PTR>(id++), record->name.c_str());
  for (WindowInfo* record = gWindowList; record != nullptr; record = record->next)
    if (IsSendTarget(record)) AppendMenu(gSendToMenu, MF_STRING, static_cast<UINT_PTR>(id++), record->name.c_str());
  return gSendToMenu;
}

}  // namespace

void BuildUrlListPopup() {
  // Overwrites the handle, so an earlier popup must already have been torn down by
  // ClosePopupMenus.
  gPopupMenu = CreatePopupMenu();
  HMENU menu = gPopupMenu;
  if (menu == nullptr) return;
  // Counts as zero when the URL window is not open, which greys the items that need a row.
  const std::size_t selected = SelectedRows(UrlListBox()).size();
  const UINT anyRow = selected > 0 ? MF_ENABLED : MF_GRAYED;
  AppendMenu(menu, MF_STRING, kUrlAddId, "&Add...");
  AppendMenu(menu, MF_STRING | anyRow, kUrlEditId, "&Edit...");
  AppendMenu(menu, MF_STRING | anyRow, kUrlCopyId, "&Copy");
  AppendMenu(menu, MF_STRING | anyRow, kUrlDeleteId, "&Delete");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, kUrlFindId, "&Find...");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING | (selected == 1 ? MF_ENABLED : MF_GRAYED), kUrlViewId, "&View");
  if (HMENU sendTo = BuildSendToMenu()) {
    // The submenu is attached even when no window can receive anything, but greyed.
    const UINT enabled = selected > 0 && GetMenuItemCount(sendTo) > 0 ? MF_ENABLED : MF_GRAYED;
    AppendMenu(menu, MF_POPUP | enabled, reinterpret_cast<UINT_PTR>(sendTo), "&Send to");
  }
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, kUrlLoadId, "&Load...");
  AppendMenu(menu, MF_STRING, kUrlSaveAsId, "&Save As...");
  AppendMenu(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenu(menu, MF_STRING, kUrlOptionsId, "&Options...");
}

void UrlListCommand(int id) {
  HWND list = UrlListBox();
  if (list == nullptr) return;
  const std::vector<int> rows = SelectedRows(list);
  // Checks the selection again, whatever the menu greyed: the edit and view handlers take the
  // first row without testing for one.
  const bool needsRow = id == kUrlEditId || id == kUrlCopyId || id == kUrlDeleteId || id == kUrlViewId ||
                        id >= kUrlSendToFirstId;
  if (needsRow && rows.empty()) {
    MessageBeep(0);
    return;
  }
  switch (id) {
    case kUrlAddId: AddOrEditEntry(list, rows, false); break;
    case kUrlEditId: AddOrEditEntry(list, rows, true); break;
    case kUrlCopyId: CopyAddresses(list, rows); break;
    case kUrlDeleteId: DeleteRows(list, rows); break;
    case kUrlFindId:
      if (RunModalDialog(gUrlListWnd, IDD_URL_MATCH, UrlMatchDlgProc) == 1) FillUrlWindow(gUrlMatchText.c_str());
      break;
    case kUrlViewId: ViewAddress(RowAddress(RowText(list, rows.front()))); break;
    case kUrlLoadId: LoadUrlFile(); break;
    case kUrlSaveAsId: SaveUrlFileAs(); break;
    case kUrlOptionsId:
      // Set before the command is posted, since the main window handles it only after this
      // function has returned.
      gOptionsPage = kOptionsUrlPage;
      PostMessage(gMainWnd, WM_COMMAND, IDM_OPTIONS, 0);
      break;
    default:
      // The ids of the submenu have no cases of their own and arrive here; an unknown lower id
      // just beeps.
      if (id >= kUrlSendToFirstId) SendRows(list, rows, id);
      else MessageBeep(0);
      break;
  }
}

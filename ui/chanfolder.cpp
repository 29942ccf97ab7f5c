// The channels folder: the user's favourite channels in [channels], and the dialog that joins them, asks
// for their members and edits the entries.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/input.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/util.h"
#include "core/winsettings.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "resources/dialogs.h"
#include "ui/ui.h"

// Keeps favourite channels in the settings as keys n0, n1 and so on, edits them in a
// multiple-selection list and sends JOIN or NAMES for them. A stored entry separates the channel
// from the rest with a blank, a list row with a tab; FillChannelsFolder and SaveChannelsFolder
// convert between the two. Edits in the dialog change only the list and set gFolderModified, and
// CloseFolder writes them out. SetChannelsFolderEntry instead works on the settings directly. The
// list helpers near the end take any dialog and list id, and channel central uses the column one
// too.
constexpr std::size_t kFolderChannelMax = 80;
constexpr int kFolderEditMax = 255;
constexpr int kFolderJoinTextMax = 79;
constexpr std::size_t kNamesLineMax = 450;
constexpr int kFolderPlacement = 3;
constexpr int kFolderHelpContext = 15;
constexpr int kUnitsProbe = 400;  // dialog units mapped to find how many pixels one unit is

HWND gChannelsFolderDlg = nullptr;
// Set by adding and deleting; CloseFolder saves only when it is set.
int gFolderModified = 0;

namespace {

// A missing key reads as an empty string, which callers take as the end of the list, so the
// numbers must run without a gap.
std::string ReadFolderKey(int index) {
  char value[kSettingsTextSize] = {};
  std::string key = "n" + std::to_string(index);
  GetPrivateProfileString("channels", key.c_str(), "", value, sizeof value, gSettingsFile.c_str());
  return value;
}

// An entry without the separator is returned whole, as a channel with nothing after it.
std::string ChannelOf(const std::string& entry, char separator) { return entry.substr(0, entry.find(separator)); }

std::string ItemText(HWND list, int index) {
  LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return std::string();
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::string EditText(HWND dialog, int id, int maximum) {
  std::vector<char> text(static_cast<std::size_t>(maximum) + 1, '\0');
  GetDlgItemText(dialog, id, text.data(), maximum + 1);
  return text.data();
}

std::vector<int> SelectedRows(HWND list) {
  int count = static_cast<int>(SendMessage(list, LB_GETSELCOUNT, 0, 0));
  // The count is negative when the list cannot report a selection; that gives an empty result,
  // like no selection.
  std::vector<int> rows(count > 0 ? static_cast<std::size_t>(count) : 0);
  if (count > 0) SendMessage(list, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rows.data()));
  return rows;
}

bool HasChannelPrefix(const std::string& text) { return !text.empty() && IsChannelName(text.c_str()); }

std::string TabToBlank(std::string text) {
  std::replace(text.begin(), text.end(), '\t', ' ');
  return text;
}

// The text up to the end of its (count)th word.
std::string FirstWords(const std::string& text, int count) {
  // Blanks before and between the words are kept: "#c  key rest" with a count of 2 gives "#c
  // key". Text with fewer words comes back whole.
  std::size_t at = 0;
  for (int word = 0; word < count; ++word) {
    at = text.find_first_not_of(' ', at);
    if (at == std::string::npos) return text;
    at = text.find(' ', at);
    if (at == std::string::npos) return text;
  }
  return text.substr(0, at);
}

void AddFolderEntry(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_FOLDER_LIST);
  std::string text = EditText(dialog, IDC_FOLDER_EDIT, kFolderEditMax);
  // Finds nothing for both an empty field and one that holds only blanks.
  std::size_t start = text.find_first_not_of(' ');
  if (start == std::string::npos) {
    MessageBeep(0);
    SetFocus(GetDlgItem(dialog, IDC_FOLDER_EDIT));
    return;
  }
  text.erase(0, start);
  std::size_t blank = text.find(' ');
  std::string channel = text.substr(0, blank);
  // Measured before a '#' may be added, so the finished name can be one character longer than the
  // limit.
  if (channel.size() > kFolderChannelMax) {
    MessageBeep(0);
    SetFocus(GetDlgItem(dialog, IDC_FOLDER_EDIT));
    return;
  }
  if (!HasChannelPrefix(channel)) channel = "#" + channel;
  std::string row = channel;
  std::size_t rest = blank == std::string::npos ? std::string::npos : text.find_first_not_of(' ', blank);
  // The blanks between the channel and the rest shrink to one tab: "linux  Help here" becomes
  // "#linux", a tab and "Help here".
  if (rest != std::string::npos) row += "\t" + text.substr(rest);
  int old = FindChannelsFolderRow(dialog, row.c_str());
  // A channel may have only one row, so the old one goes before the new one is added; adding an
  // existing channel thus replaces its text.
  if (old >= 0) SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(old), 0);
  LRESULT at = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  if (at >= 0) ShowListBoxItem(dialog, IDC_FOLDER_LIST, static_cast<int>(at));
  SetDlgItemText(dialog, IDC_FOLDER_EDIT, "");
  // The new channel may be wider than the others, or the replaced one may have been the widest, so
  // the column is measured again.
  SetChannelsFolderTabs(dialog);
  gFolderModified = 1;
}

void EditFolderEntry(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_FOLDER_LIST);
  std::vector<int> rows = SelectedRows(list);
  if (SendMessage(list, LB_GETCOUNT, 0, 0) <= 0) {
    MessageBeep(0);
    return;
  }
  if (rows.empty()) return;
  // Only the first selected row is loaded, and it stays in the list. Adding it back under the same
  // channel replaces it, while a changed channel name makes a second row.
  SetDlgItemText(dialog, IDC_FOLDER_EDIT, TabToBlank(ItemText(list, rows.front())).c_str());
  SetFocus(GetDlgItem(dialog, IDC_FOLDER_EDIT));
}

void DeleteFolderEntries(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_FOLDER_LIST);
  if (SendMessage(list, LB_GETCOUNT, 0, 0) <= 0) {
    MessageBeep(0);
    return;
  }
  std::vector<int> rows = SelectedRows(list);
  if (rows.empty()) return;
  // Deleting from the bottom up keeps the remaining row numbers valid, since a deletion moves only
  // the rows below it. This relies on the selection being in ascending order.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(*row), 0);
  gFolderModified = 1;
  int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  // Selects the row that followed the last deleted one. Deleting rows 2, 4 and 5 of eight gives 5
  // - 3 + 1 = 3, where the old row 6 now stands. If there was none, the new last row is taken, and
  // an emptied list gives -1.
  int last = std::min(rows.back() - static_cast<int>(rows.size()) + 1, count - 1);
  if (last >= 0) SelectListBoxItem(dialog, IDC_FOLDER_LIST, last, 1, 1);
  SetChannelsFolderTabs(dialog);
}

int CloseFolder(HWND dialog, int join) {
  gChannelsFolderOnConnect = IsDlgButtonChecked(dialog, IDC_FOLDER_ON_CONNECT) == BST_CHECKED ? 1 : 0;
  // Saved before the join is tried, so edits are kept even when the join fails and the dialog
  // stays open.
  if (gFolderModified) SaveChannelsFolder(dialog);
  gFolderModified = 0;
  // Fails when there is no connection or nothing was typed or selected; the user can then correct
  // it in the open dialog.
  if (join && !JoinFolderChannels(dialog, "JOIN")) return 0;
  gChannelsFolderDlg = nullptr;
  EndDialog(dialog, 1);
  return 1;
}

}  // namespace

void FillChannelsFolder(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_FOLDER_LIST);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (int i = 0;; ++i) {
    std::string entry = ReadFolderKey(i);
    if (entry.empty()) break;
    std::size_t blank = entry.find(' ');
    // Only the first blank becomes a tab; later ones belong to the text of the second column.
    if (blank != std::string::npos) entry[blank] = '\t';
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  }
}

void SaveChannelsFolder(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_FOLDER_LIST);
  // The whole section is emptied first. Otherwise, going from five entries to three would leave n3
  // and n4 behind, to be read back next time.
  WriteSetting("channels", nullptr, nullptr, nullptr);
  int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::string row = ItemText(list, i);
    // An empty value would end the next reading at this point anyway.
    if (row.empty()) break;
    std::size_t tab = row.find('\t');
    if (tab != std::string::npos) row[tab] = ' ';
    WriteSetting("channels", ("n" + std::to_string(i)).c_str(), row.c_str(), nullptr);
  }
}

// Compares without regard to case and only up to the tab, so the entry may be a bare channel or a
// full row. Returns -1 when the channel is not listed.
int FindChannelsFolderRow(HWND dialog, const char* entry) {
  HWND list = GetDlgItem(dialog, IDC_FOLDER_LIST);
  std::string channel = ChannelOf(entry, '\t');
  int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (CompareNoCase(ChannelOf(ItemText(list, i), '\t').c_str(), channel.c_str()) == 0) return i;
  return -1;
}

// Takes the stored form, with a blank after the channel. The first key with the same channel is
// overwritten; otherwise the first empty number is used, which appends the entry and also
// guarantees that the loop ends.
void SetChannelsFolderEntry(const char* text) {
  std::string channel = ChannelOf(text, ' ');
  for (int i = 0;; ++i) {
    std::string entry = ReadFolderKey(i);
    if (entry.empty() || CompareNoCase(ChannelOf(entry, ' ').c_str(), channel.c_str()) == 0) {
      WriteSetting("channels", ("n" + std::to_string(i)).c_str(), text, nullptr);
      return;
    }
  }
}

void SetChannelsFolderTabs(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_FOLDER_LIST);
  int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  // With no rows there is nothing to measure and the column stays where it was, but the horizontal
  // extent below is still renewed.
  if (count > 0) {
    HDC dc = GetDC(list);
    HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(list, WM_GETFONT, 0, 0));
    // Selected so that the widths match what the list draws; the previous font is put back before
    // the context is released.
    HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
    int widest = 0;
    for (int i = 0; i < count; ++i) {
      std::string channel = ChannelOf(ItemText(list, i), '\t');
      SIZE size{};
      GetTextExtentPoint32(dc, channel.c_str(), static_cast<int>(channel.size()), &size);
      widest = std::max(widest, static_cast<int>(size.cx));
    }
    if (old) SelectObject(dc, old);
    ReleaseDC(list, dc);
    SetListSecondColumn(dialog, IDC_FOLDER_LIST, widest + 12);
  }
  SetListHorizontalExtent(dialog, IDC_FOLDER_LIST, nullptr, 2);
}

// Handles the typed channel first and then the selected rows. JOIN sends a line for each channel,
// while NAMES collects the selected ones into comma-separated lines. Returns 1 if anything was
// sent, which CloseFolder uses to decide whether the dialog may close.
int JoinFolderChannels(HWND dialog, const char* command) {
  if (!IsConnected(0)) {
    MessageBeep(0);
    return 0;
  }
  bool join = std::strcmp(command, "JOIN") == 0;
  int sent = 0;
  std::string typed = EditText(dialog, IDC_FOLDER_EDIT, kFolderJoinTextMax);
  // When the field holds only blanks the search finds nothing, and the minimum turns that into the
  // full length, so the text is emptied.
  typed.erase(0, std::min(typed.size(), typed.find_first_not_of(' ')));
  // JOIN keeps a second word as the channel's key, whereas NAMES takes the channel alone.
  typed = FirstWords(typed, join ? 2 : 1);
  if (!typed.empty()) {
    std::string line = std::string(command) + (HasChannelPrefix(typed) ? " " : " #") + typed + "\n";
    SendToServer(line.c_str(), 0);
    sent = 1;
  }
  HWND list = GetDlgItem(dialog, IDC_FOLDER_LIST);
  std::vector<int> rows = SelectedRows(list);
  std::string names;
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    std::string text = ItemText(list, *row);
    if (text.empty()) continue;
    if (join) {
      // The word after the channel goes along as the key: a row "#c", tab, "key about us" sends
      // "JOIN #c key".
      std::string line = std::string(command) + " " + FirstWords(TabToBlank(text), 2) + "\n";
      SendToServer(line.c_str(), 0);
      sent = 1;
      continue;
    }
    std::string channel = ChannelOf(text, '\t');
    // The 1 is for the comma. With 440 characters collected, a channel of 10 makes 451, so the
    // line is sent and a new one begun; a channel of 8 makes 449 and still fits.
    if (!names.empty() && names.size() + 1 + channel.size() >= kNamesLineMax) {
      SendToServer((names + "\n").c_str(), 0);
      names.clear();
    }
    names += names.empty() ? "NAMES " + channel : "," + channel;
    sent = 1;
  }
  // Sends the last group, which the loop has left unsent.
  if (!names.empty()) SendToServer((names + "\n").c_str(), 0);
  if (!sent) MessageBeep(0);
  return sent;
}

void SetListSecondColumn(HWND dialog, int listId, int pixels) {
  // Dialog units from pixels, rounded up, so that the list's own conversion lands on or just after them.
  RECT probe{0, 0, kUnitsProbe, 0};
  MapDialogRect(dialog, &probe);
  // If 400 units map to 700 pixels, 162 pixels give (64800 + 699) / 700 = 93 units, which come
  // back as 162.75 pixels; rounding down to 92 would give 161 and fall short. A failed mapping
  // leaves nothing to divide by, so the pixels are used as they are.
  const int first = probe.right > 0 ? (pixels * kUnitsProbe + probe.right - 1) / probe.right : pixels;
  int stops[2] = {first, first + 1};
  SendDlgItemMessage(dialog, listId, LB_SETTABSTOPS, 2, reinterpret_cast<LPARAM>(stops));
}

void SelectListBoxItem(HWND dialog, int listId, int index, int select, int clearOthers) {
  HWND list = GetDlgItem(dialog, listId);
  // An index of -1 addresses all rows at once. This must come before the new selection, which it
  // would otherwise clear.
  if (clearOthers) SendMessage(list, LB_SETSEL, FALSE, -1);
  SendMessage(list, LB_SETSEL, select ? TRUE : FALSE, index);
  if (select) SendMessage(list, LB_SETCARETINDEX, static_cast<WPARAM>(index), 0);
}

void ShowListBoxItem(HWND dialog, int listId, int index) {
  HWND list = GetDlgItem(dialog, listId);
  // Keeps up to six rows visible above the item: row 10 puts row 4 at the top, and row 3 puts row
  // 0 there.
  SendMessage(list, LB_SETTOPINDEX, static_cast<WPARAM>(std::max(0, index - 6)), 0);
  SelectListBoxItem(dialog, listId, index, 1, 1);
}

void EnableChannelsFolderOnline(int on) {
  // Can be called at any time, since nothing happens while the folder is closed.
  if (!gChannelsFolderDlg) return;
  EnableWindow(GetDlgItem(gChannelsFolderDlg, IDOK), on);
  EnableWindow(GetDlgItem(gChannelsFolderDlg, IDC_FOLDER_NAMES), on);
}

INT_PTR ChannelsFolderDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // Must be set before EnableChannelsFolderOnline, which finds its buttons through this
      // handle.
      gChannelsFolderDlg = dialog;
      gFolderModified = 0;
      EnableChannelsFolderOnline(IsConnected(0));
      CheckDlgButton(dialog, IDC_FOLDER_ON_CONNECT, gChannelsFolderOnConnect ? BST_CHECKED : BST_UNCHECKED);
      FillChannelsFolder(dialog);
      // Needs the filled list, because the column position comes from the rows.
      SetChannelsFolderTabs(dialog);
      PlaceDialog(dialog, kFolderPlacement);
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) gHelpContext = kFolderHelpContext;
      return FALSE;
    // Closing the window drops the edits and the on-connect choice, unlike Cancel, which goes
    // through CloseFolder and stores both.
    case WM_CLOSE:
      gChannelsFolderDlg = nullptr;
      gFolderModified = 0;
      EndDialog(dialog, 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK:
          CloseFolder(dialog, 1);
          return TRUE;
        case IDCANCEL:
          CloseFolder(dialog, 0);
          return TRUE;
        case IDC_FOLDER_NAMES:
          JoinFolderChannels(dialog, "NAMES");
          return TRUE;
        case IDC_FOLDER_ADD:
          AddFolderEntry(dialog);
          return TRUE;
        case IDC_FOLDER_EDIT_ENTRY:
          EditFolderEntry(dialog);
          return TRUE;
        case IDC_FOLDER_DELETE:
          DeleteFolderEntries(dialog);
          return TRUE;
        case IDC_FOLDER_LIST:
          // A double click acts like OK: it saves, joins the selected rows and closes the folder
          // if something was sent.
          if (HIWORD(wParam) == LBN_DBLCLK) CloseFolder(dialog, 1);
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

// The list channels dialog, which edits the channels list filters and starts a listing or a refill, and
// its lock dialog, which guards the hide options with a password.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/config.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/window.h"
#include "resources/dialogs.h"
#include "ui/ui.h"

// Moves the list filters between the gList globals and the dialog's controls, and keeps histories
// of match texts and file names. InitListDialog fills the controls; SaveListDialog reads them
// back, clamps the user range and saves, and the OK, Cancel, get and apply commands all go through
// it before they act. The lock dialog sets or clears gListLockPassword, after which
// UpdateListLockButton brings the hide controls and the dialog's height into line with it. The
// file name is the exception to saving at the end: FileBoxChanged stores it as soon as it changes.
constexpr int kListHistoryMax = 20;
constexpr int kLockedHeightLimit = 264;  // pixels: at or above this the dialog still shows its hide options
// Pixels taken off the dialog's height when the options are locked and given back when they are
// unlocked.
constexpr int kHideOptionsHeight = 68;
constexpr std::size_t kLockPasswordMin = 5;
constexpr int kListHelpContext = 39;
constexpr int kDialogHelpCommand = 701;
// Counts the terminator, so ControlText returns at most 255 characters.
constexpr int kFieldTextMax = 256;

namespace {

std::string ControlText(HWND dialog, int id) {
  char text[kFieldTextMax] = {};
  GetDlgItemText(dialog, id, text, sizeof text);
  return text;
}

std::string ComboItem(HWND combo, int index) {
  LRESULT length = SendMessage(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return std::string();
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessage(combo, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  // Cuts the string at its terminator, so the extra byte and any unused room do not count as text.
  text.resize(std::strlen(text.c_str()));
  return text;
}

// Changes the letters A to Z only ('A' 65 becomes 'a' 97); other bytes stay as they are.
void Lower(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
}

// A name starting with a slash is taken as a full path. Others are joined to gProgramDir with
// nothing in between, so that must end in a separator.
std::string ListFilePath(const std::string& name) { return name[0] == '/' ? name : gProgramDir + name; }

// Tests by opening the file for reading, so one that exists but cannot be read counts as missing.
bool ListFileExists(const std::string& name) {
  if (name.empty()) return false;
  std::FILE* file = OpenFileNoWait(ListFilePath(name).c_str(), "r");
  if (file) std::fclose(file);
  return file != nullptr;
}

// Tries the entries under `prefix`, then those under `olderPrefix`, and offers `fallback` only
// when both are empty. SaveHistory writes under "n", which is tried first, so a saved match
// history takes the place of the "c" entries.
void FillCombo(HWND dialog, int id, const char* section, const char* prefix, const char* olderPrefix,
               const char* fallback) {
  Linklist list = LoadSettingList(section, prefix, nullptr, gSettingsFile.c_str(), 0);
  if (!list && olderPrefix) list = LoadSettingList(section, olderPrefix, nullptr, gSettingsFile.c_str(), 0);
  HWND combo = GetDlgItem(dialog, id);
  if (!list && fallback) SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(fallback));
  for (ListNode* node = list; node; node = node->next)
    SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(node->text));
  ListFree(list);
}

// The box's items without the current text, with the current text lower-cased in front.
void SaveHistory(HWND dialog, int id, const std::string& current, const char* section) {
  HWND combo = GetDlgItem(dialog, id);
  Linklist list = nullptr;
  int count = static_cast<int>(SendMessage(combo, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    std::string item = ComboItem(combo, i);
    // Drops the current text in any letter case, so it appears only once, in front: "#Help" and
    // "#chat" with "#HELP" typed are saved as "#help" and "#chat".
    if (item.empty() || CompareNoCase(item.c_str(), current.c_str()) == 0) continue;
    // A failed add leaves the list as it was, so one lost item does not lose the rest.
    if (Linklist head = ListAdd(list, item.c_str(), LIST_APPEND, 0)) list = head;
  }
  if (!current.empty()) {
    std::string front = current;
    Lower(front);
    if (Linklist head = ListPushFront(list, front.c_str(), 1, 0)) list = head;
  }
  SaveSettingList(list, section, "n", kListHistoryMax);
  ListFree(list);
}

void InitListDialog(HWND dialog) {
  // Applying works from the saved list file and getting a new list needs a connection, so each
  // button is enabled on its own condition.
  EnableWindow(GetDlgItem(dialog, IDC_LIST_APPLY), ListFileExists(gChannelsListFileName));
  EnableWindow(GetDlgItem(dialog, IDC_LIST_GET), IsConnected(0));
  CheckDlgButton(dialog, IDC_LIST_TOPICS, gListMatchTopics ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_LIST_NOSORT, gListNoSort ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_LIST_HIDE, gListHideMatches ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_LIST_HIDE_NONALNUM, gListHideNonAlnum ? BST_CHECKED : BST_UNCHECKED);
  FillCombo(dialog, IDC_LIST_MATCH, "ChannelsList", "n", "c", nullptr);
  SetDlgItemText(dialog, IDC_LIST_MATCH, gListMatchText.c_str());
  SetDlgItemText(dialog, IDC_LIST_HIDE_TEXT, gListHideText.c_str());
  FillCombo(dialog, IDC_LIST_FILE, "ChannelFiles", "n", nullptr, "channels.txt");
  SetDlgItemText(dialog, IDC_LIST_FILE, gChannelsListFileName.c_str());
  // Done before the two numbers are shown, so the boxes start with a range that has been clamped.
  ClampChannelsListRange();
  SetDlgItemText(dialog, IDC_LIST_MIN, std::to_string(gListMinUsers).c_str());
  SetDlgItemText(dialog, IDC_LIST_MAX, std::to_string(gListMaxUsers).c_str());
  // May change the dialog's height, so it runs before PlaceDialog.
  UpdateListLockButton(dialog);
  // A pending placement request also changes the title; it is cleared once used, so it affects one
  // opening.
  if (gDialogPlacement) {
    SetWindowText(dialog, "List Channels   ");
    PlaceDialog(dialog, 21);
    gDialogPlacement = 0;
  } else {
    PlaceDialog(dialog, 4);
  }
  SetFocus(GetDlgItem(dialog, IDC_LIST_MATCH));
}

// Disabled controls can still be read, so locked hide options keep their values here. The clamp
// follows both numbers, and the filters are split last, once the match and hide texts are final.
void SaveListDialog(HWND dialog) {
  std::string file = ControlText(dialog, IDC_LIST_FILE);
  if (file.empty()) file = "channels.txt";
  gChannelsListFileName = file;
  SaveHistory(dialog, IDC_LIST_FILE, file, "ChannelFiles");
  std::string match = ControlText(dialog, IDC_LIST_MATCH);
  Lower(match);
  gListMatchText = match;
  SaveHistory(dialog, IDC_LIST_MATCH, match, "ChannelsList");
  std::string hide = ControlText(dialog, IDC_LIST_HIDE_TEXT);
  Lower(hide);
  gListHideText = hide;
  gListMatchTopics = IsDlgButtonChecked(dialog, IDC_LIST_TOPICS) == BST_CHECKED;
  gListNoSort = IsDlgButtonChecked(dialog, IDC_LIST_NOSORT) == BST_CHECKED;
  gListHideMatches = IsDlgButtonChecked(dialog, IDC_LIST_HIDE) == BST_CHECKED;
  gListHideNonAlnum = IsDlgButtonChecked(dialog, IDC_LIST_HIDE_NONALNUM) == BST_CHECKED;
  gListMinUsers = ToInt(ControlText(dialog, IDC_LIST_MIN).c_str());
  gListMaxUsers = ToInt(ControlText(dialog, IDC_LIST_MAX).c_str());
  ClampChannelsListRange();
  SaveChannelsListHideAndLock();
  SaveOptions();
  SplitChannelsListFilters();
}

// Deletes the entry equal to the typed text and clears the box. The saved history changes only
// when SaveHistory next rebuilds it from the remaining items.
void RemoveFromHistory(HWND dialog, int id) {
  std::string text = ControlText(dialog, id);
  if (text.empty()) return;
  HWND combo = GetDlgItem(dialog, id);
  // The -1 starts the search before the first entry; the whole text must match, but letter case
  // does not matter.
  LRESULT at = SendMessage(combo, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
  if (at >= 0) SendMessage(combo, CB_DELETESTRING, static_cast<WPARAM>(at), 0);
  SetDlgItemText(dialog, id, "");
}

void FileBoxChanged(HWND dialog, int notification) {
  HWND combo = GetDlgItem(dialog, IDC_LIST_FILE);
  std::string name;
  // While the selection is changing, the edit part can still hold the old text, so the name comes
  // from the list entry.
  if (notification == CBN_SELCHANGE) {
    LRESULT selected = SendMessage(combo, CB_GETCURSEL, 0, 0);
    if (selected < 0) return;
    name = ComboItem(combo, static_cast<int>(selected));
  } else if (notification == CBN_EDITCHANGE) {
    name = ControlText(dialog, IDC_LIST_FILE);
  } else {
    return;
  }
  gChannelsListFileName = name;
  EnableWindow(GetDlgItem(dialog, IDC_LIST_APPLY), ListFileExists(name));
}

void ApplyToWindow() {
  if (!gChannelsListWnd) CreateWindowOfType("Channels List", WT_CHANNEL_LIST, 0);
  // Tests whether the creation above gave a window; if it did not, a beep is the only sign.
  if (!gChannelsListWnd) {
    MessageBeep(0);
    return;
  }
  FillChannelsListWindow(gListNoSort);
}

// The dialog stays open for another try. `both` also empties the confirmation, which plays no part
// when unlocking.
void RefuseLock(HWND dialog, bool both) {
  SetDlgItemText(dialog, IDC_LOCK_PASSWORD, "");
  if (both) SetDlgItemText(dialog, IDC_LOCK_CONFIRM, "");
  SetFocus(GetDlgItem(dialog, IDC_LOCK_PASSWORD));
  MessageBeep(0);
}

void ConfirmLock(HWND dialog) {
  std::string password = ControlText(dialog, IDC_LOCK_PASSWORD);
  // A password already set makes this an unlock: the text must match it exactly, letter case
  // included, and both the one in memory and the stored setting are then cleared.
  if (!gListLockPassword.empty()) {
    if (password != gListLockPassword) return RefuseLock(dialog, false);
    gListLockPassword.clear();
    WriteSetting("ChannelsList", "lock", nullptr, nullptr);
    EndDialog(dialog, 1);
    return;
  }
  // A password the stored field cannot hold whole is refused rather than cut.
  if (password.size() < kLockPasswordMin || password.size() > kListLockMax ||
      password != ControlText(dialog, IDC_LOCK_CONFIRM))
    return RefuseLock(dialog, true);
  gListLockPassword = password;
  SaveChannelsListLock();
  EndDialog(dialog, 1);
}

}  // namespace

// Brings the hide controls, the button label and the height into line with the lock, and can be
// called again without harm: locking a 300 pixel dialog gives 232, which is under the limit and
// stays, and unlocking gives 300 again. This works only while the full height is below 332, as 332
// - 68 would still be 264 and shrink once more.
void UpdateListLockButton(HWND dialog) {
  bool locked = !gListLockPassword.empty();
  for (int id : {IDC_LIST_HIDE, IDC_LIST_HIDE_TEXT, IDC_LIST_HIDE_NONALNUM}) EnableWindow(GetDlgItem(dialog, id), !locked);
  SetDlgItemText(dialog, IDC_LIST_LOCK, locked ? "Unloc&k" : "Loc&k");
  RECT rect{};
  GetWindowRect(dialog, &rect);
  int height = rect.bottom - rect.top;
  int change = 0;
  if (locked && height >= kLockedHeightLimit) change = -kHideOptionsHeight;
  if (!locked && height < kLockedHeightLimit) change = kHideOptionsHeight;
  if (change)
    SetWindowPos(dialog, nullptr, 0, 0, rect.right - rect.left, height + change, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR ListChannelsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      InitListDialog(dialog);
      return FALSE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) gHelpContext = kListHelpContext;
      return FALSE;
    case WM_CLOSE:
      // Closing this way reads no control, so edits to the filters are dropped; only the hide and
      // lock settings in memory are saved.
      SaveChannelsListHideAndLock();
      EndDialog(dialog, 0);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDC_LIST_FILE:
          FileBoxChanged(dialog, HIWORD(wParam));
          return TRUE;
        case IDC_LIST_MATCH_REMOVE:
          RemoveFromHistory(dialog, IDC_LIST_MATCH);
          return TRUE;
        case IDC_LIST_FILE_REMOVE:
          RemoveFromHistory(dialog, IDC_LIST_FILE);
          return TRUE;
        case IDC_LIST_LOCK:
          DialogBoxParam(gInstance, MAKEINTRESOURCE(IDD_LIST_LOCK_DIALOG), dialog, ListLockDlgProc, 0);
          // Runs whatever the lock dialog returned, since the function looks at the password
          // itself.
          UpdateListLockButton(dialog);
          return TRUE;
        case kDialogHelpCommand:
          ShowHelp(kListHelpContext);
          return TRUE;
        // Both commands save; neither abandons the changes.
        case IDOK:
        case IDCANCEL:
          SaveListDialog(dialog);
          EndDialog(dialog, 1);
          return TRUE;
        case IDC_LIST_GET:
          // Saved before the request, so the listing works with the filters just typed.
          SaveListDialog(dialog);
          RequestChannelsList("");
          EndDialog(dialog, 1);
          return TRUE;
        case IDC_LIST_APPLY:
          SaveListDialog(dialog);
          // The dialog is ended before the list window is created or filled.
          EndDialog(dialog, 1);
          ApplyToWindow();
          return TRUE;
      }
      return FALSE;
  }
  return FALSE;
}

INT_PTR ListLockDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      // Unlocking needs the password once, so the confirmation box is disabled. ConfirmLock tests
      // the same condition and does not read that box when unlocking.
      if (!gListLockPassword.empty()) {
        SetDlgItemText(dialog, IDC_LOCK_PROMPT, "Enter a password to unlock options.");
        EnableWindow(GetDlgItem(dialog, IDC_LOCK_CONFIRM_LABEL), FALSE);
        EnableWindow(GetDlgItem(dialog, IDC_LOCK_CONFIRM), FALSE);
      }
      PlaceDialog(dialog, 30);
      return TRUE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) gHelpContext = kListHelpContext;
      return FALSE;
    case WM_CLOSE:
      EndDialog(dialog, 0);
      return TRUE;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) ConfirmLock(dialog);
      if (LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
      return TRUE;
  }
  return FALSE;
}

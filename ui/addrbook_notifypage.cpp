// The address book's Notify page: the notify list edited as rows "nick\tnote\tsound" of a list box (the
// whois flag as item data), its display options, and the list rebuilt, saved and polled on OK.
#include <cstring>
#include <string>
#include <vector>

#include "commands/sounds.h"
#include "commands/commands.h"
#include "core/config.h"
#include "core/options.h"
#include "core/textutil.h"
#include "core/util.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "resources/dialogs.h"
#include "ui/tabstrip.h"
#include "ui/ui.h"

// Edits the notify list in a list box that serves as the working copy: FillNotifyPage loads it
// from gNotifyList, the add, delete and sound actions change its rows and set gNotifyListChanged,
// and ApplyNotifyPage rebuilds the real list from the rows. The Add button's label tells whether
// the typed nick is listed. The sound field shows a bare file name while gNotifySoundDir keeps its
// folder, so the two must change together. FillNotifyPage has to run before ApplyNotifyPage,
// because it takes the starting state that changes are measured against.
int gNotifyListChanged = 0;
// The on/off setting as last filled or applied; a difference on OK resets the notify state even
// when the list is unchanged.
int gNotifyWasOn = 0;
std::string gNotifySoundDir;
// Is 1 in normal use; 0 makes OnNotifyPageCommand ignore a change of the nick field that the code
// itself causes.
int gNotifyEditGuard = 1;

namespace {

constexpr int kNotifyTabStop = 500;  // dialog units: only the nick shows in the list
constexpr int kRowTextMax = kNotifyNickMax + kNotifyNoteMax + kNotifySoundMax + 3;

struct NotifyRow {
  std::string nick, note, sound;
};

struct CheckSetting {
  int id;
  int* setting;
};
// FillNotifyPage and ApplyNotifyPage both walk this table, so a further check box needs just a row
// here.
const CheckSetting kNotifyChecks[] = {
    {IDC_NOTIFY_ON, &gNotifyOn},
    {IDC_NOTIFY_POPUP, &gNotifyPopupOnConnect},
    {IDC_NOTIFY_ONLY_WINDOW, &gNotifyOnlyInWindow},
    {IDC_NOTIFY_ACTIVE, &gNotifyInActive},
};

HWND NotifyList(HWND dialog) { return GetDlgItem(dialog, IDC_NOTIFY_LIST); }

std::string RowText(HWND dialog, int index) {
  HWND list = NotifyList(dialog);
  const LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length == LB_ERR || length <= 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// For "joe\thi\t/w/a.wav" the tabs are at 3 and 6, so the note is the 2 characters from 4 and the
// sound starts at 7. Missing tabs leave the later parts empty, and tabs after the second stay in
// the sound.
NotifyRow SplitRow(const std::string& text) {
  NotifyRow row;
  const size_t first = text.find('\t');
  row.nick = text.substr(0, first);
  if (first == std::string::npos) return row;
  const size_t second = text.find('\t', first + 1);
  row.note = text.substr(first + 1, second == std::string::npos ? std::string::npos : second - first - 1);
  if (second != std::string::npos) row.sound = text.substr(second + 1);
  return row;
}

std::string FileNamePart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Together with FileNamePart this splits a path without loss: "/w/a.wav" gives "/w/" and "a.wav",
// while "a.wav" has an empty folder.
std::string FolderPart(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string TypedNick(HWND dialog) {
  std::string nick = AddressItemText(dialog, IDC_NOTIFY_NICK, kNotifyNickMax);
  std::vector<char> buffer(nick.begin(), nick.end());
  buffer.push_back('\0');
  return CollapseSpaces(buffer.data());
}

int Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }

void SetChecked(HWND dialog, int id, int on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// An edit control sends EN_CHANGE before SetDlgItemText returns, so the guard need be down just
// for this call. Unguarded, the change would run UpdateNotifyButton, which may select a row and
// refill the other fields.
void SetGuarded(HWND dialog, int id, const char* text) {
  gNotifyEditGuard = 0;
  SetDlgItemText(dialog, id, text);
  gNotifyEditGuard = 1;
}

void ClearSound(HWND dialog) {
  SetDlgItemText(dialog, IDC_NOTIFY_SOUND, "");
  gNotifySoundDir = gWaveDir;
}

// Puts the row of the fields into the list, in place of that nick's row; 0 without a nick.
int StoreNotifyRow(HWND dialog) {
  const std::string nick = TypedNick(dialog);
  if (nick.empty()) {
    MessageBeep(0);
    return 0;
  }
  const std::string sound = AddressItemText(dialog, IDC_NOTIFY_SOUND, 0);
  // With an empty sound field the row still ends in the folder; ApplyNotifyPage removes it.
  const std::string row = nick + "\t" + AddressItemText(dialog, IDC_NOTIFY_NOTE, kNotifyNoteMax) + "\t" +
                          gNotifySoundDir + sound;
  HWND list = NotifyList(dialog);
  const int found = FindNotifyListItem(dialog, nick.c_str());
  // The lookup ignores case, so storing "Joe" replaces "joe" instead of adding a second row.
  if (found >= 0) SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(found), 0);
  const LRESULT index = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
  // A sorted list box may insert anywhere, so the returned index is used; a negative one means the
  // row was not added and there is nothing to select.
  if (index >= 0) {
    SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(index), Checked(dialog, IDC_NOTIFY_WHOIS));
    SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  }
  gNotifyListChanged = 1;
  UpdateNotifyButton(dialog);
  return 1;
}

void DeleteNotifyRow(HWND dialog) {
  HWND list = NotifyList(dialog);
  const int index = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
  if (index < 0) {
    MessageBeep(0);
    return;
  }
  SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(index), 0);
  const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
  // Selects the row that moved up, or the new last row: of 3 rows, deleting index 2 leaves 2, so
  // index 1 is selected.
  if (count > 0) SendMessage(list, LB_SETCURSEL, static_cast<WPARAM>(index < count ? index : count - 1), 0);
  SetGuarded(dialog, IDC_NOTIFY_NICK, "");
  SetDlgItemText(dialog, IDC_NOTIFY_NOTE, "");
  ClearSound(dialog);
  SetChecked(dialog, IDC_NOTIFY_WHOIS, 0);
  UpdateNotifyButton(dialog);
  gNotifyListChanged = 1;
}

// Reads the state from the label that UpdateNotifyButton sets, so the two must keep the same
// wording. "Upd" stands before the marker and matches whichever marker is in use.
bool ListedNickTyped(HWND dialog) {
  return AddressItemText(dialog, IDC_NOTIFY_ADD, 0).find("Upd") != std::string::npos;
}

// The sound button: a shown sound is emptied, else one is chosen; a listed nick's row follows at once.
void ChooseNotifySound(HWND dialog) {
  if (!AddressItemText(dialog, IDC_NOTIFY_SOUND, 0).empty()) {
    ClearSound(dialog);
  } else {
    // The search pattern goes in through gFileBuf; afterwards that holds the folder and gFileBuf2
    // the file name, and an empty name counts as cancelled.
    std::snprintf(gFileBuf, sizeof gFileBuf, "%s*.wav", gWaveDir.c_str());
    gFileBuf2[0] = '\0';
    if (RunFileDialog(dialog, FDM_OPEN, "Wyst Select sound", 30) <= 0 || gFileBuf2[0] == '\0') return;
    // The folder keeps its case: names differ by case on this system.
    gNotifySoundDir = gFileBuf;
    if (!gNotifySoundDir.empty() && gNotifySoundDir.back() != '/') gNotifySoundDir += '/';
    SetDlgItemText(dialog, IDC_NOTIFY_SOUND, gFileBuf2);
  }
  // For a nick not yet listed the sound stays in the fields until Add is clicked.
  if (ListedNickTyped(dialog)) StoreNotifyRow(dialog);
}

void PlayShownSound(HWND dialog) {
  const std::string sound = AddressItemText(dialog, IDC_NOTIFY_SOUND, 0);
  if (sound.empty()) {
    MessageBeep(0);
    return;
  }
  char scratch[kSoundPathMax + 64];
  PlaySoundFile((gNotifySoundDir + sound).c_str(), scratch, SPM_NOW);
}

// Address?: the nick's address book entry on the Addresses page, or the nick alone there with a beep.
void ShowNotifyNickAddress(HWND dialog) {
  const std::string nick = FirstWordOf(AddressItemText(dialog, IDC_NOTIFY_NICK, 0));
  if (nick.empty()) {
    MessageBeep(0);
    return;
  }
  HWND box = GetDlgItem(dialog, IDC_ABOOK_NICK);
  const LRESULT listed = SendMessage(box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(nick.c_str()));
  const bool found = LoadAddressForNick(dialog, nick.c_str()) != 0;
  if (found && listed >= 0) {
    SendMessage(box, CB_SETCURSEL, static_cast<WPARAM>(listed), 0);
  } else {
    if (!found) {
      SetDlgItemText(dialog, IDC_ABOOK_PICTURE_PATH, "");
      ClearAddressFields(dialog);
      LoadAddressPicture(dialog);
    }
    SetWindowText(box, nick.c_str());
  }
  // Filling the fields is not an edit by the user, so the flag is cleared after it and before the
  // button is brought up to date.
  gAddressChanged = 0;
  SetDialogTab(dialog, ABP_ADDRESSES);
  UpdateAddressButton(dialog);
  SetFocus(box);
  if (!found) MessageBeep(0);
}

}  // namespace

void FillNotifyPage(HWND dialog) {
  HWND list = NotifyList(dialog);
  int stop = kNotifyTabStop;
  SendMessage(list, LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&stop));
  SendDlgItemMessage(dialog, IDC_NOTIFY_NICK, EM_LIMITTEXT, kNotifyNickMax, 0);
  SendDlgItemMessage(dialog, IDC_NOTIFY_NOTE, EM_LIMITTEXT, kNotifyNoteMax, 0);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (NotifyEntry* entry = gNotifyList; entry != nullptr; entry = entry->next) {
    // The nick without the address that a presence report may have added after "!".
    std::string row(entry->nick, std::strcspn(entry->nick, "!"));
    row = row + "\t" + entry->note + "\t" + entry->sound;
    if (row.size() > static_cast<size_t>(kRowTextMax)) row.resize(kRowTextMax);
    const LRESULT index = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()));
    if (index >= 0) SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(index), entry->whois);
  }
  for (const CheckSetting& check : kNotifyChecks) SetChecked(dialog, check.id, *check.setting);
  gNotifyWasOn = gNotifyOn;
  gNotifyListChanged = 0;
  gNotifySoundDir = gWaveDir;
  if (SendMessage(list, LB_GETCOUNT, 0, 0) > 0) {
    SendMessage(list, LB_SETCURSEL, 0, 0);
    ShowNotifyListItem(dialog, 0, 1);
  }
  UpdateNotifyButton(dialog);
}

// With withNick 0 the nick field is left alone, which keeps the user's spelling and cursor while
// typing. A negative index, as from an empty selection, does nothing.
void ShowNotifyListItem(HWND dialog, int index, int withNick) {
  if (index < 0) return;
  const NotifyRow row = SplitRow(RowText(dialog, index));
  SetChecked(dialog, IDC_NOTIFY_WHOIS,
             static_cast<int>(SendMessage(NotifyList(dialog), LB_GETITEMDATA, static_cast<WPARAM>(index), 0)) == 1);
  if (withNick) SetGuarded(dialog, IDC_NOTIFY_NICK, row.nick.c_str());
  SetDlgItemText(dialog, IDC_NOTIFY_NOTE, row.note.c_str());
  if (row.sound.empty()) {
    ClearSound(dialog);
    return;
  }
  SetDlgItemText(dialog, IDC_NOTIFY_SOUND, FileNamePart(row.sound).c_str());
  gNotifySoundDir = FolderPart(row.sound);
}

int FindNotifyListItem(HWND dialog, const char* nick) {
  if (nick == nullptr || nick[0] == '\0') return -1;
  const int count = static_cast<int>(SendMessage(NotifyList(dialog), LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // The row holds the note and sound as well, so its nick is split off and compared whole; a
    // prefix search of the list box would also take "joey" for "joe".
    if (CompareNoCase(SplitRow(RowText(dialog, i)).nick.c_str(), nick) == 0) return i;
  }
  return -1;
}

// Ties the fields to the typed nick: a listed nick selects its row and loads its note, sound and
// whois flag, while for an unlisted one the fields and the selection stay as they are.
void UpdateNotifyButton(HWND dialog) {
  const int found = FindNotifyListItem(dialog, TypedNick(dialog).c_str());
  if (found >= 0) {
    SendMessage(NotifyList(dialog), LB_SETCURSEL, static_cast<WPARAM>(found), 0);
    ShowNotifyListItem(dialog, found, 0);
  }
  const std::string current = AddressItemText(dialog, IDC_NOTIFY_ADD, 0);
  // On a hidden page the label may hold 0x01 in place of "&", so the marker found is carried into
  // the new label.
  const char marker = current.find('\x01') != std::string::npos ? '\x01' : '&';
  const std::string label = found >= 0 ? std::string("Upd") + marker + "ate" : std::string(1, marker) + "Add";
  // The two labels have 4 and 7 characters, so comparing lengths tells them apart and the text is
  // set just on a change.
  if (label.size() != current.size()) SetDlgItemText(dialog, IDC_NOTIFY_ADD, label.c_str());
}

void ClearNotifySelection(HWND dialog) {
  SendMessage(NotifyList(dialog), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
  SetDlgItemText(dialog, IDC_NOTIFY_NOTE, "");
  ClearSound(dialog);
  SetChecked(dialog, IDC_NOTIFY_WHOIS, 0);
}

// The guard blocks the change notice, so the button is not refreshed here; a caller that needs it
// has to call UpdateNotifyButton.
void SetNotifyNick(HWND dialog, const char* nick) { SetGuarded(dialog, IDC_NOTIFY_NICK, nick); }

void ApplyNotifyPage(HWND dialog) {
  for (const CheckSetting& check : kNotifyChecks) *check.setting = Checked(dialog, check.id);
  if (gNotifyListChanged) {
    FreeNotifyList();
    HWND list = NotifyList(dialog);
    const int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      NotifyRow row = SplitRow(RowText(dialog, i));
      // A sound that ends in "/" is a folder without a file and counts as no sound.
      if (FileNamePart(row.sound).empty()) row.sound.clear();
      const bool whois = SendMessage(list, LB_GETITEMDATA, static_cast<WPARAM>(i), 0) == 1;
      // The leading "+" carries the whois flag: a flagged "joe" is passed on as "+joe".
      const std::string nick = (whois ? "+" : "") + row.nick;
      if (!AddNotifyEntry(nick.c_str(), row.note.empty() ? nullptr : row.note.c_str(),
                          row.sound.empty() ? nullptr : row.sound.c_str())) {
        FreeNotifyList();
        break;
      }
    }
    SaveNotifyList();
  }
  if (gNotifyListChanged || gNotifyOn != gNotifyWasOn) {
    ResetNotifyState();
    if (gNotifyOn && IsConnected(0)) PollNotifyList(1);
  }
  gNotifyListChanged = 0;
  gNotifyWasOn = gNotifyOn;
}

int OnNotifyPageCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDC_NOTIFY_LIST:
      if (code == LBN_SELCHANGE || code == LBN_DBLCLK) {
        ShowNotifyListItem(dialog, static_cast<int>(SendMessage(NotifyList(dialog), LB_GETCURSEL, 0, 0)), 1);
        // The nick was set under the guard, so no change notice updates the button and it is done
        // here.
        UpdateNotifyButton(dialog);
      }
      return 1;
    case IDC_NOTIFY_NICK:
      if (code == EN_CHANGE && gNotifyEditGuard) UpdateNotifyButton(dialog);
      return 1;
    case IDC_NOTIFY_ADD: StoreNotifyRow(dialog); return 1;
    case IDC_NOTIFY_DELETE: DeleteNotifyRow(dialog); return 1;
    case IDC_NOTIFY_SOUND: ChooseNotifySound(dialog); return 1;
    case IDC_NOTIFY_PLAY: PlayShownSound(dialog); return 1;
    case IDC_NOTIFY_ADDRESS: ShowNotifyNickAddress(dialog); return 1;
    default: return 0;
  }
}

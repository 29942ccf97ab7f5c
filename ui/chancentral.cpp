// Channel central: a channel's ban list, topic and modes in a dialog, and the TOPIC and MODE lines that
// the user's changes make.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "core/winsettings.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/font.h"
#include "platform/gdi.h"
#include "platform/window.h"
#include "resources/dialogs.h"
#include "ui/ui.h"

// Shows one channel's bans, topic and modes in a modal dialog and sends the server only what the
// user changed. ShowChannelCentral expects gChannelCentralChannel and gBanListRows to be filled
// beforehand and resets both when the dialog is done. The channel is held as a window handle, and
// CentralChannel looks its record up again for each apply or unban, because the channel can vanish
// while the dialog is open. Operator status is read once at the start and decides whether mode
// changes are sent. The channel record itself is not altered here.
constexpr int kCentralTopicMax = 359;
// The number of bans lifted by one MODE line: seven selected rows make lines of three, three and
// one.
constexpr int kUnbanGroup = 3;
constexpr int kCentralHelpContext = 17;

// Each row's text is a ban mask, optionally followed by a tab and further columns.
// ShowChannelCentral frees the list.
ListNode* gBanListRows = nullptr;
int gChannelCentralCountdown = 0;
HWND gChannelCentralChannel = nullptr;
HWND gChannelCentralDlg = nullptr;
int gChannelCentralMark = 0;

namespace {

struct ModeBox {
  int id;
  char letter;
};
// The plain mode letters in the order their changes are sent.
constexpr ModeBox kPlainModes[] = {{IDC_CENTRAL_NOEXTERNAL, 'n'}, {IDC_CENTRAL_TOPICLOCK, 't'},
                                   {IDC_CENTRAL_INVITE, 'i'},     {IDC_CENTRAL_MODERATED, 'm'},
                                   {IDC_CENTRAL_PRIVATE, 'p'},    {IDC_CENTRAL_SECRET, 's'}};
// Limit and key are listed here but not in kPlainModes, because their changes can carry an
// argument and need handling of their own.
constexpr int kModeBoxes[] = {IDC_CENTRAL_NOEXTERNAL, IDC_CENTRAL_TOPICLOCK, IDC_CENTRAL_INVITE, IDC_CENTRAL_MODERATED,
                              IDC_CENTRAL_PRIVATE,    IDC_CENTRAL_SECRET,    IDC_CENTRAL_LIMIT,  IDC_CENTRAL_KEY};

// Set by InitCentral and not updated while the dialog is open.
int sOperator = 0;

// Returns null when the handle no longer belongs to a channel window, so callers must test the
// result before each use.
WindowInfo* CentralChannel() {
  WindowInfo* record = FindWindowByHandle(gChannelCentralChannel);
  return record && IsWindowRecord(record) && record->type == WT_CHANNEL ? record : nullptr;
}

// Cuts off the mode arguments: "+ntk secret" gives "+ntk". Without the cut, letters inside a key
// would be taken for modes.
std::string ModeLetters(const WindowInfo* channel) { return channel->modes.substr(0, channel->modes.find(' ')); }

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

std::string DialogText(HWND dialog, int id, int maximum) {
  // One byte more than the maximum, for the terminating null; longer text is cut.
  std::vector<char> text(static_cast<std::size_t>(maximum) + 1, '\0');
  GetDlgItemText(dialog, id, text.data(), maximum + 1);
  return text.data();
}

std::string ItemText(HWND list, int index) {
  LRESULT length = SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  // A row that does not exist reports a negative length, which must not reach the size calculation
  // below.
  if (length < 0) return std::string();
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

void FillBanList(HWND dialog) {
  HWND list = GetDlgItem(dialog, IDC_CENTRAL_BANS);
  HDC dc = GetDC(list);
  HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(list, WM_GETFONT, 0, 0));
  // The text is measured in the list's own font; the device context's default font would give
  // widths that do not match the rows.
  HGDIOBJ old = font ? SelectObject(dc, font) : nullptr;
  int widest = 0;
  for (ListNode* row = gBanListRows; row; row = row->next) {
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row->text));
    // Only the mask counts towards the width, since the second column has to start after the
    // widest mask.
    std::string mask = std::string(row->text).substr(0, std::string(row->text).find('\t'));
    SIZE size{};
    GetTextExtentPoint32(dc, mask.c_str(), static_cast<int>(mask.size()), &size);
    widest = std::max(widest, static_cast<int>(size.cx));
  }
  // The earlier font goes back before the context is released, so the list's font is not left
  // selected in it.
  if (old) SelectObject(dc, old);
  ReleaseDC(list, dc);
  // Twelve pixels separate the columns: a widest mask of 150 pixels puts the second column at 162.
  SetListSecondColumn(dialog, IDC_CENTRAL_BANS, widest + 12);
  SetListHorizontalExtent(dialog, IDC_CENTRAL_BANS, nullptr, 3);
}

void InitCentral(HWND dialog, WindowInfo* channel) {
  gChannelCentralDlg = dialog;
  // Balanced by CloseCentral, so once this has run the dialog must end through that function.
  ++gCodeEditDialogs;
  SetDlgItemText(dialog, IDC_CENTRAL_BANS_LABEL, (channel->name + " &ban list").c_str());
  FillBanList(dialog);
  SetDlgItemText(dialog, IDC_CENTRAL_TOPIC, channel->topic.c_str());
  // Starts the topic as unmodified, so ApplyCentral sees only edits made by the user.
  SendDlgItemMessage(dialog, IDC_CENTRAL_TOPIC, EM_SETMODIFY, FALSE, 0);
  // Half-operators count as operators here, and the alternative nick is looked up when that is the
  // one in use.
  sOperator = UpdateNickList(gAltNickInUse ? gAltNick : gNick, channel, 2, NICK_OP | NICK_HALFOP) != 0;
  if (!sOperator) {
    SetDlgItemText(dialog, IDC_CENTRAL_STATUS, "You are not a Channel Operator and can only change the topic");
    EnableWindow(GetDlgItem(dialog, IDC_CENTRAL_UNBAN), FALSE);
    SendDlgItemMessage(dialog, IDC_CENTRAL_KEY_TEXT, EM_SETREADONLY, TRUE, 0);
    SendDlgItemMessage(dialog, IDC_CENTRAL_LIMIT_TEXT, EM_SETREADONLY, TRUE, 0);
  }
  std::string letters = ModeLetters(channel);
  for (char letter : letters) {
    if (letter == 'k') {
      SetDlgItemText(dialog, IDC_CENTRAL_KEY_TEXT, channel->key.c_str());
      CheckDlgButton(dialog, IDC_CENTRAL_KEY, BST_CHECKED);
    } else if (letter == 'l') {
      SetDlgItemText(dialog, IDC_CENTRAL_LIMIT_TEXT, std::to_string(channel->limit).c_str());
      CheckDlgButton(dialog, IDC_CENTRAL_LIMIT, BST_CHECKED);
    }
    // A leading '+' and the letters 'k' and 'l' match no entry, so they pass through this loop
    // without effect.
    for (const ModeBox& box : kPlainModes)
      if (box.letter == letter) CheckDlgButton(dialog, box.id, BST_CHECKED);
  }
  // With the topic locked, a user without operator status can change nothing at all, so Apply is
  // disabled and this message replaces the milder one above.
  if (letters.find('t') != std::string::npos && !sOperator) {
    EnableWindow(GetDlgItem(dialog, IDC_CENTRAL_APPLY), FALSE);
    SendDlgItemMessage(dialog, IDC_CENTRAL_TOPIC, EM_SETREADONLY, TRUE, 0);
    SetDlgItemText(dialog, IDC_CENTRAL_STATUS, "You are not a Channel Operator and cannot change these settings");
  }
  PlaceDialog(dialog, 0);
  SendDlgItemMessage(dialog, IDC_CENTRAL_TOPIC, EM_SETSEL, 0, 0);
  SetFocus(GetDlgItem(dialog, IDCANCEL));
}

void CloseCentral(HWND dialog) {
  --gCodeEditDialogs;
  gChannelCentralDlg = nullptr;
  EndDialog(dialog, 1);
}

// Compares the boxes with the channel's modes and gathers the differences in one line. With "+nt"
// set, clearing t, checking i and giving a limit of 20 sends "MODE #chan +il-t 20". The server
// matches arguments to letters by position, so the limit must be handled before the key.
void SendModeChanges(HWND dialog, const WindowInfo* channel) {
  std::string letters = ModeLetters(channel);
  auto has = [&](char letter) { return letters.find(letter) != std::string::npos; };
  std::string plus;
  std::string minus;
  std::string arguments;
  auto addArgument = [&](const std::string& argument) { arguments += (arguments.empty() ? "" : " ") + argument; };
  for (const ModeBox& box : kPlainModes) {
    bool checked = Checked(dialog, box.id);
    if (checked && !has(box.letter)) plus += box.letter;
    if (!checked && has(box.letter)) minus += box.letter;
  }
  if (Checked(dialog, IDC_CENTRAL_LIMIT)) {
    int limit = ToInt(DialogText(dialog, IDC_CENTRAL_LIMIT_TEXT, 20).c_str());
    // A limit of zero or less is ignored, and an unchanged limit is not sent again.
    if (limit > 0 && (!has('l') || limit != channel->limit)) {
      plus += 'l';
      addArgument(std::to_string(limit));
    }
  } else if (has('l')) {
    minus += 'l';
  }
  std::string key = DialogText(dialog, IDC_CENTRAL_KEY_TEXT, 100);
  // Only the part before the first blank is kept, because a blank would end the argument on the
  // server's side.
  key = key.substr(0, key.find(' '));
  // Removing a key sends the key itself, so a 'k' whose key is not held counts as having none.
  bool hasKey = has('k') && !channel->key.empty();
  if (Checked(dialog, IDC_CENTRAL_KEY)) {
    if (hasKey && key != channel->key) {
      // The old key is removed in a line of its own before the new one is set below. An emptied
      // key field therefore just removes the key.
      SendToServer(("MODE " + channel->name + " -k " + channel->key + "\n").c_str(), 0);
      if (!key.empty()) {
        plus += 'k';
        addArgument(key);
      }
    } else if (!hasKey && !key.empty()) {
      plus += 'k';
      addArgument(key);
    }
  } else if (hasKey) {
    minus += 'k';
    addArgument(channel->key);
  }
  if (plus.empty() && minus.empty()) return;
  std::string line = "MODE " + channel->name + " ";
  if (!plus.empty()) line += "+" + plus;
  if (!minus.empty()) line += "-" + minus;
  if (!arguments.empty()) line += " " + arguments;
  SendToServer((line + "\n").c_str(), 0);
}

void ApplyCentral(HWND dialog) {
  WindowInfo* channel = CentralChannel();
  if (!channel) {
    MessageBeep(0);
    CloseCentral(dialog);
    return;
  }
  if (SendDlgItemMessage(dialog, IDC_CENTRAL_TOPIC, EM_GETMODIFY, 0, 0)) {
    std::string topic = DialogText(dialog, IDC_CENTRAL_TOPIC, kCentralTopicMax);
    // An edit that ends with the original text sends nothing.
    if (topic != channel->topic) SendToServer(("TOPIC " + channel->name + " :" + topic + "\n").c_str(), 0);
  }
  if (sOperator) SendModeChanges(dialog, channel);
  CloseCentral(dialog);
}

void UnbanSelected(HWND dialog) {
  WindowInfo* channel = CentralChannel();
  if (!channel) {
    MessageBeep(0);
    CloseCentral(dialog);
    return;
  }
  HWND list = GetDlgItem(dialog, IDC_CENTRAL_BANS);
  if (SendMessage(list, LB_GETCOUNT, 0, 0) <= 0) {
    MessageBeep(0);
    return;
  }
  int count = static_cast<int>(SendMessage(list, LB_GETSELCOUNT, 0, 0));
  std::vector<int> rows(count > 0 ? static_cast<std::size_t>(count) : 0);
  // The vector already has its full size, since the list writes the row numbers straight into it.
  if (count > 0) SendMessage(list, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(rows.data()));
  for (std::size_t first = 0; first < rows.size(); first += kUnbanGroup) {
    std::string letters;
    std::string masks;
    for (std::size_t i = first; i < rows.size() && i < first + kUnbanGroup; ++i) {
      std::string row = ItemText(list, rows[i]);
      letters += 'b';
      masks += " " + row.substr(0, row.find('\t'));
    }
    // Each group needs as many letters as masks: four selected masks a, b, c and d send "-bbb a b
    // c" and then "-b d".
    SendToServer(("MODE " + channel->name + " -" + letters + masks + "\n").c_str(), 0);
  }
  // Unbanning also applies any topic and mode changes and closes the dialog. The message is
  // posted, so this happens after the current command has returned.
  PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDC_CENTRAL_APPLY, BN_CLICKED), 0);
}

void ToggleModeBox(HWND dialog, int id) {
  if (!sOperator) return;
  // The state is flipped by hand, so a box style that toggles by itself would cancel this out.
  // Without operator status the boxes keep showing the channel's modes.
  CheckDlgButton(dialog, id, Checked(dialog, id) ? BST_UNCHECKED : BST_CHECKED);
}

}  // namespace

INT_PTR ChannelCentralDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      if (WindowInfo* channel = CentralChannel()) {
        InitCentral(dialog, channel);
      } else {
        // CloseCentral is not used here because InitCentral has not raised the dialog count yet.
        EndDialog(dialog, 0);
      }
      // FALSE keeps the focus that InitCentral has set; TRUE would move it to the dialog's default
      // control.
      return FALSE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) gHelpContext = kCentralHelpContext;
      return FALSE;
    case WM_CLOSE:
      // Closing the window is passed on as Cancel, so it also reaches CloseCentral and the dialog
      // count stays balanced.
      PostMessage(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
      return TRUE;
    case WM_COMMAND: {
      int id = LOWORD(wParam);
      if (std::find(std::begin(kModeBoxes), std::end(kModeBoxes), id) != std::end(kModeBoxes)) {
        ToggleModeBox(dialog, id);
        return TRUE;
      }
      switch (id) {
        case IDC_CENTRAL_APPLY:
        case IDOK:
          ApplyCentral(dialog);
          return TRUE;
        case IDC_CENTRAL_UNBAN:
          UnbanSelected(dialog);
          return TRUE;
        case IDCANCEL:
          CloseCentral(dialog);
          return TRUE;
      }
      return FALSE;
    }
  }
  return FALSE;
}

void ShowChannelCentral() {
  if (WindowInfo* channel = CentralChannel())
    RunModalDialog(channel->hwnd, IDD_CHANNEL_CENTRAL_DIALOG, ChannelCentralDlgProc);
  // Runs after the dialog has ended, and also when the channel was gone and no dialog opened, so
  // the rows are released either way.
  ListFree(gBanListRows);
  gBanListRows = nullptr;
  gChannelCentralChannel = nullptr;
  gChannelCentralCountdown = 0;
  gChannelCentralDlg = nullptr;
}

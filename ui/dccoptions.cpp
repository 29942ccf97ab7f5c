// The DCC options dialog: six tabbed pages of every peer-service setting, and the file-type rule dialog
// of its Dirs page. Nothing applies while it is open; OK stores and saves, Cancel keeps nothing.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/appmsg.h"
#include "core/config.h"
#include "core/core.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "dcc/dcc.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/gdi.h"
#include "resources/dccdialogs.h"
#include "resources/dccoptions.h"
#include "ui/tabstrip.h"
#include "ui/ui.h"

namespace {

// Runs the DCC options dialog and the smaller dialog that edits one file-type rule. Opening copies
// the settings into the controls, mostly through binding tables, and OK walks the same tables the
// other way, saves, and restarts the DCC server if its switch or port changed. While the dialog is
// open the rules live as entries of its combo box; the rule dialog edits them there, finding the
// box through gDccOptionsDlg and the entry through gEditedRuleIndex. The rule list itself is
// rebuilt from those entries on OK, so its text format has to survive the round trip.
constexpr int kDccHelpContext = 5;
constexpr int kRuleGapBlanks = 83;  // the narrow list shows only the masks before them
constexpr int kRuleEntryMax = 690;
constexpr int kPathMax = kFileBufSize - 1;
constexpr int kLowestPort = 1024;
constexpr int kDefaultLastPort = 5000;
constexpr int kHighestPort = 64000;
constexpr int kLeastTimeout = 5;
constexpr int kMostGetsPerUser = 20;
constexpr int kRuleList = 170;

constexpr DialogTabRow kDccOptionsTabs[] = {
    {"Send", 119, 0, 0, 1, kDccHelpContext},    {"Chat", 131, 0, 30, 0, kDccHelpContext},
    {"Fserve", 137, 0, 0, 0, kDccHelpContext},  {"Options", 147, 0, 0, 0, kDccHelpContext},
    {"Dirs", 169, 0, 30, 0, kDccHelpContext},   {"Server", 175, 0, 0, 2, kDccHelpContext},
};
constexpr int kDccOptionsTabCount = static_cast<int>(sizeof kDccOptionsTabs / sizeof kDccOptionsTabs[0]);

// Ties a check box to the setting it shows. The same table serves opening and OK, so a new check
// box needs only a row here.
struct CheckBinding {
  int id;
  int* setting;
};
const CheckBinding kChecks[] = {
    {125, &gAutoGetMinimised},   {134, &gAutoChatMinimised},  {145, &gFserveWarning},
    {149, &gDccSendDoneBeep},    {150, &gDccGetDoneBeep},     {151, &gDccChatDoneBeep},
    {153, &gDccSendCloseOnEnd},  {154, &gDccGetCloseOnEnd},   {155, &gDccChatCloseOnEnd},
    {175, &gDccServerOn},        {179, &gDccServerSend},      {180, &gDccServerChat},
    {181, &gDccServerFserve},    {182, &gDccServerDnsLookup},
};

// A setting shown by three radio buttons, in the order of its values 0, 1, 2.
struct RadioBinding {
  int ids[3];
  int* setting;
};
const RadioBinding kRadios[] = {
    {{120, 124, 121}, &gDccSendRequestMode},
    {{127, 128, 129}, &gAutoGetExists},
    {{132, 133, 135}, &gDccChatRequestMode},
};

// Number fields with the least value they are raised to (and the most, when not 0).
struct NumberBinding {
  int id;
  int* setting;
  int least;
  int most;
};
// The least value is applied first, then the most: for gets per user, 0 becomes 1 and 50 becomes
// 20. The first and last DCC ports are not in this table because their limits depend on each
// other.
const NumberBinding kNumbers[] = {
    {123, &gMaxDccSends, 1, 0},          {138, &gMaxFileservers, 1, 0},
    {140, &gMaxGetsPerUser, 1, kMostGetsPerUser}, {158, &gRequestDialogTimeout, kLeastTimeout, 0},
    {160, &gDccTransferTimeout, kLeastTimeout, 0}, {162, &gFserveTimeout, kLeastTimeout, 0},
    {177, &gDccServerPort, 1, 65535},
};

// Set while the options dialog is open and null otherwise; the rule dialog reaches the rule list
// through it.
HWND gDccOptionsDlg = nullptr;
// The server's switch and port as they were on opening. OK compares them with the new values to
// decide whether the server must be restarted.
int gServerWasOn = 0;
int gServerOldPort = 0;
int gFocusDrawn = 1;
int gEditedRuleIndex = -1;  // the rule list entry the rule dialog edits: -1 a new rule, 0 the default

int Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }
void Check(HWND dialog, int id, int on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

// Reads at most size characters; the extra one is for the terminating null, which is then trimmed
// off.
std::string ItemText(HWND dialog, int id, int size) {
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  GetDlgItemText(dialog, id, text.data(), size + 1);
  text.resize(std::strlen(text.c_str()));
  return text;
}

// Returns an empty text for an index the list does not have.
std::string RuleListText(HWND list, int index) {
  const LRESULT length = SendMessage(list, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return "";
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessage(list, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// A rule as the list shows it: the masks, the blanks that hide the rest, and the text from "EXTDIR:".
std::string RuleEntry(const std::string& masks, const std::string& rest) {
  std::string entry = masks + std::string(kRuleGapBlanks, ' ') + rest;
  // An entry that is too long loses its end, so a command, which stands last, is shortened first.
  if (entry.size() > kRuleEntryMax) entry.resize(kRuleEntryMax);
  return entry;
}

// Expects rules of the form "*.zipEXTDIR:/files/", with the masks directly before the tag. Rules
// without the tag or without masks are left out of the list.
void FillRuleList(HWND dialog) {
  HWND list = GetDlgItem(dialog, kRuleList);
  SendMessage(list, CB_RESETCONTENT, 0, 0);
  std::string defaultEntry;
  for (const ListNode* node = gExtensionRules; node != nullptr; node = node->next) {
    const char* dir = std::strstr(node->text, "EXTDIR:");
    if (dir == nullptr) continue;
    std::string masks(node->text, static_cast<std::size_t>(dir - node->text));
    // The masks may not contain a blank, because the first blank of an entry is what separates
    // them from the rest when it is read back.
    const std::size_t blank = masks.find(' ');
    if (blank != std::string::npos) masks.resize(blank);
    if (masks.empty()) continue;
    const std::string entry = RuleEntry(masks, dir);
    // The default rule is held back and put in at index 0 after the others. Deleting and editing
    // treat index 0 specially, so this position matters.
    if (CompareNoCase(masks.c_str(), "default") == 0) {
      defaultEntry = entry;
      continue;
    }
    SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
  }
  if (!defaultEntry.empty()) SendMessage(list, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(defaultEntry.c_str()));
  SendMessage(list, CB_SETCURSEL, 0, 0);
}

// The list's entries as rules again; entries without a blank or with nothing after the blanks go.
Linklist ReadRuleList(HWND dialog) {
  HWND list = GetDlgItem(dialog, kRuleList);
  Linklist rules = nullptr;
  const int count = static_cast<int>(SendMessage(list, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    const std::string entry = RuleListText(list, i);
    const std::size_t blank = entry.find(' ');
    if (blank == std::string::npos) continue;
    const std::size_t rest = entry.find_first_not_of(' ', blank);
    if (rest == std::string::npos) continue;
    // Joins the parts without the blanks: "*.zip", the gap and "EXTDIR:/files/" become
    // "*.zipEXTDIR:/files/", the form FillRuleList takes apart.
    const std::string rule = entry.substr(0, blank) + entry.substr(rest);
    rules = ListAdd(rules, rule.c_str(), LIST_APPEND, 0);
  }
  return rules;
}

// Shows a folder with a closing slash; an empty folder stays empty, which the click handler takes
// as nothing chosen.
void ShowFolderButton(HWND dialog, int id, std::string folder) {
  if (!folder.empty() && folder.back() != '/') folder += '/';
  SetDlgItemText(dialog, id, folder.c_str());
}

void InitDccOptions(HWND dialog) {
  gDccOptionsDlg = dialog;
  gFocusDrawn = 1;
  SetupDccOptionsPages(dialog, 1);
  FillRuleList(dialog);
  for (const CheckBinding& check : kChecks) Check(dialog, check.id, *check.setting);
  for (const RadioBinding& radio : kRadios) {
    // Each button is set on its own, so a setting outside 0 to 2 leaves all three unchecked, and
    // OK then keeps the setting as it was.
    for (int value = 0; value < 3; ++value) Check(dialog, radio.ids[value], *radio.setting == value);
  }
  for (const NumberBinding& number : kNumbers) SetDlgItemInt(dialog, number.id, static_cast<UINT>(*number.setting), TRUE);
  SetDlgItemInt(dialog, 165, static_cast<UINT>(gDccFirstPort), FALSE);
  SetDlgItemInt(dialog, 167, static_cast<UINT>(gDccLastPort), FALSE);
  ShowFolderButton(dialog, 142, gFserveHome);
  SetDlgItemText(dialog, 144, gFserveWelcome.c_str());
  // Remembered before the user can change anything; the settings themselves are overwritten early
  // in the OK handler.
  gServerWasOn = gDccServerOn;
  gServerOldPort = gDccServerPort;
  SelectDialogTab(dialog, 1, &gDccOptionsPage);
}

int ReadNumber(HWND dialog, int id) { return ToInt(ItemText(dialog, id, 20).c_str()); }

// Raises or lowers each number to its limits without telling the user, then settles the port
// range.
void StoreNumbers(HWND dialog) {
  for (const NumberBinding& number : kNumbers) {
    int value = ReadNumber(dialog, number.id);
    if (value < number.least) value = number.least;
    if (number.most != 0 && value > number.most) value = number.most;
    *number.setting = value;
  }
  gDccFirstPort = ReadNumber(dialog, 165);
  gDccLastPort = ReadNumber(dialog, 167);
  if (gDccFirstPort < kLowestPort) gDccFirstPort = kLowestPort;
  // A last port below the first discards both: 6000 to 5500 becomes 1024 to 5000. The first port
  // has already been raised by now, so 500 to 600 ends up as 1024 to 5000 too.
  if (gDccLastPort < gDccFirstPort) {
    gDccFirstPort = kLowestPort;
    gDccLastPort = kDefaultLastPort;
  }
  if (gDccLastPort > kHighestPort) gDccLastPort = kHighestPort;
}

void SaveFileserverSettings(HWND dialog) {
  std::string home = ItemText(dialog, 142, kPathMax);
  // The closing slash shown on the button is not stored, except when the folder is just "/", which
  // would otherwise become empty.
  if (home.size() > 1 && home.back() == '/') home.pop_back();
  gFserveHome = home;
  gFserveWelcome = ItemText(dialog, 144, kPathMax);
  const char* file = gSettingsFile.c_str();
  WriteSetting("fileserver", nullptr, nullptr, file);
  // The globals keep the paths as shown in the dialog; only the settings file gets the result of
  // MakeRelativePath.
  WriteSetting("fileserver", "homedir", MakeRelativePath(gFserveHome.c_str()), file);
  WriteSetting("fileserver", "welcome", MakeRelativePath(gFserveWelcome.c_str()), file);
  WriteSetting("warn", "fserve", gFserveWarning ? "on" : "off", file);
}

// The order matters. Controls are read into the settings first, because the server comparison and
// the saving calls below work from the settings and not from the dialog.
void OnDccOptionsOk(HWND dialog) {
  // The new list is complete before the old one is freed, and the global then owns the new one.
  Linklist rules = ReadRuleList(dialog);
  ListFree(gExtensionRules);
  gExtensionRules = rules;
  for (const CheckBinding& check : kChecks) *check.setting = Checked(dialog, check.id);
  for (const RadioBinding& radio : kRadios) {
    for (int value = 0; value < 3; ++value) {
      // Only a checked button writes, so a group with none checked leaves its setting alone.
      if (Checked(dialog, radio.ids[value])) *radio.setting = value;
    }
  }
  StoreNumbers(dialog);
  SaveFileserverSettings(dialog);
  // Needs the check boxes and numbers stored already. The old server is closed on either change,
  // and a new one is started only if the switch is on.
  if (gDccServerOn != gServerWasOn || gDccServerPort != gServerOldPort) {
    CloseDccServerRequest(0);
    // Posted rather than sent, so the start is handled from the message queue and not inside this
    // handler.
    if (gDccServerOn) PostMessage(gMainWnd, WMU_DCCSERVER_START, 0, 0);
  }
  SaveDccServerSettings();
  SaveExtensionRules();
  SaveDirectories();
  SaveOptions();
  // Cleared as the dialog ends, so the rule code does not go on using the handle of a closed
  // window.
  gDccOptionsDlg = nullptr;
  EndDialog(dialog, 1);
}

// The root folder: a click on a shown folder empties it; otherwise the chooser, and a warning to confirm.
void ChooseRootFolder(HWND dialog) {
  if (GetWindowTextLength(GetDlgItem(dialog, 142)) > 0) {
    SetDlgItemText(dialog, 142, "");
    return;
  }
  std::snprintf(gFileBuf, sizeof gFileBuf, "%s", gProgramDir.c_str());
  if (RunFileDialog(dialog, FDM_DIRECTORY, "Wyst Root directory", 30) <= 0) return;
  ShowFolderButton(dialog, 142, gFileBuf);
  // Read back from the button, so the warning names the folder just as it is shown, closing slash
  // included.
  std::string folder = ItemText(dialog, 142, kPathMax);
  char text[kFileBufSize + 300];
  std::snprintf(text, sizeof text,
                "All users who connect to your fileserver will be\r\nable to access all files and directories "
                "in:\r\n\r\n   %s\r\n\r\nAre you sure this is what you want?",
                folder.c_str());
  // Any answer but Yes empties the button again, so an unconfirmed folder is not stored by OK.
  if (MessageBox(dialog, text, "Fileserver Warning!", MB_YESNO | MB_ICONEXCLAMATION) != IDYES) {
    SetDlgItemText(dialog, 142, "");
  }
}

// Works as a toggle like the root folder button: a click on a shown file clears it, and a click on
// an empty button opens the chooser.
void ChooseWelcomeFile(HWND dialog) {
  if (GetWindowTextLength(GetDlgItem(dialog, 144)) > 0) {
    SetDlgItemText(dialog, 144, "");
    return;
  }
  // The buffer carries the starting folder and file pattern into the chooser and part of the
  // chosen path out of it.
  std::snprintf(gFileBuf, sizeof gFileBuf, "%s*.txt", gProgramDir.c_str());
  gFileBuf2[0] = '\0';
  if (RunFileDialog(dialog, FDM_OPEN, "Wyst Welcome file", 30) <= 0) return;
  // The chosen path comes back in two buffers, and both are needed to make it whole.
  SetDlgItemText(dialog, 144, (std::string(gFileBuf) + gFileBuf2).c_str());
}

void DeleteSelectedRule(HWND dialog) {
  HWND list = GetDlgItem(dialog, kRuleList);
  const int selected = static_cast<int>(SendMessage(list, CB_GETCURSEL, 0, 0));
  // Refuses both no selection, which is -1, and the first entry, where the default rule stands.
  if (selected <= 0) {
    MessageBeep(0);
    return;
  }
  SendMessage(list, CB_DELETESTRING, static_cast<WPARAM>(selected), 0);
  const int count = static_cast<int>(SendMessage(list, CB_GETCOUNT, 0, 0));
  // Selects the entry that moved into the gap, or the new last one. With four entries, deleting
  // index 1 selects 1 again, while deleting index 3 leaves three and selects 2.
  SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(selected < count ? selected : selected - 1), 0);
}

void OnDccOptionsCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDOK: OnDccOptionsOk(dialog); return;
    // Nothing is read from the controls here, so the edited rule entries vanish with the dialog.
    case IDCANCEL:
      gDccOptionsDlg = nullptr;
      EndDialog(dialog, 0);
      return;
    case 701:
      // The pages are set up again before the tab data is used, here as in the paint and mouse
      // handlers.
      SetupDccOptionsPages(dialog, 0);
      ShowHelp(gDialogTabs[gDccOptionsPage].helpId);
      return;
    case IDC_TAB_SELECTOR:
      SetupDccOptionsPages(dialog, 0);
      HandleDialogTabNotify(dialog, code, &gDccOptionsPage, &gFocusDrawn);
      return;
    case 124:
      // Button 124 stands for value 1 of the send request mode and must be confirmed in a warning
      // dialog. Any result but 1 moves the choice back to button 120, value 0.
      if (Checked(dialog, 124) && RunModalDialog(dialog, IDD_AUTOGET_WARNING, AutoGetWarningDlgProc) != 1) {
        // CheckDlgButton does not clear the other buttons of a group, so all three are set.
        for (int radio : {120, 124, 121}) Check(dialog, radio, radio == 120);
        SetFocus(GetDlgItem(dialog, 120));
      }
      return;
    case 142: ChooseRootFolder(dialog); return;
    case 144: ChooseWelcomeFile(dialog); return;
    case 171:
      // Set before the dialog runs, because its start-up code reads the index to choose between an
      // empty form and an existing rule.
      gEditedRuleIndex = -1;
      RunModalDialog(dialog, IDD_EXTENSION_RULE, ExtensionRuleDlgProc);
      return;
    case 172: {
      // Unlike deleting, editing is allowed for entry 0; only a missing selection is refused.
      const int selected = static_cast<int>(SendDlgItemMessage(dialog, kRuleList, CB_GETCURSEL, 0, 0));
      if (selected < 0) {
        MessageBeep(0);
        return;
      }
      gEditedRuleIndex = selected;
      RunModalDialog(dialog, IDD_EXTENSION_RULE, ExtensionRuleDlgProc);
      return;
    }
    case 173: DeleteSelectedRule(dialog); return;
    default: return;
  }
}

// ---- The file-type rule dialog ----

void InitExtensionRule(HWND dialog) {
  if (gEditedRuleIndex < 0 || gDccOptionsDlg == nullptr) {
    SetDlgItemText(dialog, IDC_RULE_FOLDER, gProgramDir.c_str());
    return;
  }
  std::string entry = RuleListText(GetDlgItem(gDccOptionsDlg, kRuleList), gEditedRuleIndex);
  const std::size_t blank = entry.find(' ');
  SetDlgItemText(dialog, IDC_RULE_MASKS, entry.substr(0, blank).c_str());
  std::string rest = blank != std::string::npos ? entry.substr(blank) : "";
  std::string command, application, folder;
  // The tags are cut off from the back, in the order command, application, folder, so each value
  // ends where the next tag began. With "EXTDIR:/a/EXTAPP:/b/v" there is no command, the
  // application is "/b/v" and the folder "/a/". A tag that is absent leaves its field empty.
  std::size_t at = rest.find("EXTCOM:");
  if (at != std::string::npos) {
    // Each of the three tags is 7 characters long.
    command = rest.substr(at + 7);
    rest.resize(at);
  }
  at = rest.find("EXTAPP:");
  if (at != std::string::npos) {
    application = rest.substr(at + 7);
    rest.resize(at);
  }
  at = rest.find("EXTDIR:");
  if (at != std::string::npos) folder = rest.substr(at + 7);
  SetDlgItemText(dialog, IDC_RULE_FOLDER, folder.c_str());
  SetDlgItemText(dialog, IDC_RULE_APPLICATION, application.c_str());
  SetDlgItemText(dialog, IDC_RULE_COMMAND, command.c_str());
  // The masks of entry 0 cannot be edited, since the word "default" in them is what marks that
  // rule when the list is filled.
  if (gEditedRuleIndex == 0) EnableWindow(GetDlgItem(dialog, IDC_RULE_MASKS), FALSE);
}

// The chooser starts from the folder now in the field, and cancelling it leaves the field
// unchanged.
void ChooseRuleFolder(HWND dialog) {
  std::string folder = ItemText(dialog, IDC_RULE_FOLDER, kPathMax);
  NormaliseDirectory(folder);
  std::snprintf(gFileBuf, sizeof gFileBuf, "%s", folder.c_str());
  if (RunFileDialog(dialog, FDM_DIRECTORY, "Wyst Extension directory", 30) > 0) {
    SetDlgItemText(dialog, IDC_RULE_FOLDER, gFileBuf);
  }
  SaveTextAndFiles();
  SaveDirectories();
}

void ChooseRuleApplication(HWND dialog) {
  if (GetWindowTextLength(GetDlgItem(dialog, IDC_RULE_APPLICATION)) > 0) {
    SetDlgItemText(dialog, IDC_RULE_APPLICATION, "");
    return;
  }
  std::snprintf(gFileBuf, sizeof gFileBuf, "%s*.*", gProgramDir.c_str());
  gFileBuf2[0] = '\0';
  if (RunFileDialog(dialog, FDM_OPEN, "Wyst Extension application", 30) > 0) {
    SetDlgItemText(dialog, IDC_RULE_APPLICATION, (std::string(gFileBuf) + gFileBuf2).c_str());
    // Choosing an application drops the command. The change notice this causes finds an empty
    // command field, so it does not clear the application in turn.
    SetDlgItemText(dialog, IDC_RULE_COMMAND, "");
  }
  SaveTextAndFiles();
  SaveDirectories();
}

// Builds the entry from the fields and puts it into the options dialog's list. With masks or
// folder missing it beeps, moves the focus to the empty field and keeps the dialog open.
void OnExtensionRuleOk(HWND dialog) {
  std::string masks = ItemText(dialog, IDC_RULE_MASKS, kRuleEntryMax);
  // Everything from the first blank on is dropped, so masks that begin with a blank count as
  // missing.
  const std::size_t blank = masks.find(' ');
  if (blank != std::string::npos) masks.resize(blank);
  std::string folder = ItemText(dialog, IDC_RULE_FOLDER, kPathMax);
  if (masks.empty() || folder.empty()) {
    MessageBeep(0);
    SetFocus(GetDlgItem(dialog, masks.empty() ? IDC_RULE_MASKS : IDC_RULE_FOLDER));
    return;
  }
  if (folder.back() != '/') folder += '/';
  std::string rest = "EXTDIR:" + folder;
  const std::string application = ItemText(dialog, IDC_RULE_APPLICATION, kPathMax);
  const std::string command = ItemText(dialog, IDC_RULE_COMMAND, kRuleEntryMax);
  // The tags must be written in this order, folder, application, command, because
  // InitExtensionRule cuts them off from the back.
  if (!application.empty()) rest += "EXTAPP:" + application;
  if (!command.empty()) rest += "EXTCOM:" + command;
  const std::string entry = RuleEntry(masks, rest);
  HWND list = GetDlgItem(gDccOptionsDlg, kRuleList);
  // An edited entry is removed and added anew instead of being changed in place; a new rule, index
  // -1, removes nothing.
  if (gEditedRuleIndex >= 0) SendMessage(list, CB_DELETESTRING, static_cast<WPARAM>(gEditedRuleIndex), 0);
  if (gEditedRuleIndex == 0) {
    SendMessage(list, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    SendMessage(list, CB_SETCURSEL, 0, 0);
  } else {
    // The new or edited rule goes last; the default rule stays first.
    const bool hasDefault = SendMessage(list, CB_GETCOUNT, 0, 0) > 0;
    // The text of the first entry must be copied before the entry is deleted, as it is put back
    // from this copy.
    const std::string defaultEntry = hasDefault ? RuleListText(list, 0) : "";
    if (hasDefault) SendMessage(list, CB_DELETESTRING, 0, 0);
    const LRESULT added = SendMessage(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry.c_str()));
    if (hasDefault) SendMessage(list, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>(defaultEntry.c_str()));
    // The returned index was counted without the first entry, so it is one too low once that is
    // back. With a default and two rules, editing index 2 adds the rule at 1 and selects 2.
    SendMessage(list, CB_SETCURSEL, static_cast<WPARAM>(added + (hasDefault ? 1 : 0)), 0);
  }
  EndDialog(dialog, 1);
}

}  // namespace

// With init 0 this only refills the tab data and the current page, which happens on each paint and
// click. The one-time layout work must stay behind the early return so that it is not repeated.
void SetupDccOptionsPages(HWND dialog, int init) {
  gDccOptionsPage = FillDialogTabs(dialog, kDccOptionsTabs, kDccOptionsTabCount, init, gDccOptionsPage);
  if (!init) return;
  HideDialogTabPages(dialog);
  if (!gNewShell) {
    MoveDialogItem(dialog, 107, 0, 1);
    MoveDialogItem(dialog, 110, 0, 1);
  }
}

INT_PTR DccOptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      InitDccOptions(dialog);
      SetFocus(GetDlgItem(dialog, IDC_TAB_SELECTOR));
      // FALSE tells Windows to keep the focus set just above instead of choosing the first
      // control.
      return FALSE;
    case WM_SHOWWINDOW:
      if (wParam) {
        PlaceDialog(dialog, gDialogPlacement == 1 ? 25 : 3);
        // The placement request counts for one showing only, so it is reset once used.
        gDialogPlacement = 0;
      }
      return FALSE;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) gHelpContext = kDccHelpContext;
      return FALSE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      BeginPaint(dialog, &paint);
      SetupDccOptionsPages(dialog, 0);
      PaintDialogTabs(dialog, gDccOptionsPage);
      EndPaint(dialog, &paint);
      return TRUE;
    }
    case WM_LBUTTONDOWN: {
      SetupDccOptionsPages(dialog, 0);
      // The signed macros keep coordinates correct when they are negative.
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      HandleDialogTabClick(dialog, point, &gDccOptionsPage, &gFocusDrawn);
      return TRUE;
    }
    case WM_COMMAND: OnDccOptionsCommand(dialog, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    // Goes through the Cancel command, so closing the window also clears gDccOptionsDlg.
    case WM_CLOSE: PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); return TRUE;
    default: return FALSE;
  }
}

// Ends with 1 after a rule has been put into the list and with 0 on Cancel or close, which leave
// the list untouched.
INT_PTR ExtensionRuleDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: InitExtensionRule(dialog); return TRUE;
    case WM_SHOWWINDOW:
      if (wParam) PlaceDialog(dialog, 30);
      return FALSE;
    case WM_ACTIVATE:
      // Pressing help here leads to the same topic as in the options dialog, so the context is set
      // again on each activation.
      if (LOWORD(wParam) != WA_INACTIVE) gHelpContext = kDccHelpContext;
      return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case IDOK: OnExtensionRuleOk(dialog); return TRUE;
        case IDCANCEL: EndDialog(dialog, 0); return TRUE;
        case 701: ShowHelp(kDccHelpContext); return TRUE;
        case IDC_RULE_FOLDER: ChooseRuleFolder(dialog); return TRUE;
        case IDC_RULE_APPLICATION: ChooseRuleApplication(dialog); return TRUE;
        // The notice also arrives when the field is emptied, so the length test keeps the
        // application unless a command is really there.
        case IDC_RULE_COMMAND:
          // A rule opens an application or runs a command, not both.
          if (HIWORD(wParam) == EN_CHANGE && GetWindowTextLength(GetDlgItem(dialog, IDC_RULE_COMMAND)) > 0 &&
              GetWindowTextLength(GetDlgItem(dialog, IDC_RULE_APPLICATION)) > 0) {
            SetDlgItemText(dialog, IDC_RULE_APPLICATION, "");
          }
          return TRUE;
        default: return FALSE;
      }
    case WM_CLOSE: EndDialog(dialog, 0); return TRUE;
    default: return FALSE;
  }
}

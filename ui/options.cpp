// The options dialog: twelve tabbed pages of switches, texts and lists. Nothing applies while it is
// open; OK reads every page, applies what must change at once and saves; Cancel drops the changes.
#include "ui/options.h"

#include <strings.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/appmsg.h"
#include "core/colours.h"
#include "core/config.h"
#include "core/core.h"
#include "core/frame.h"
#include "core/input.h"
#include "core/options.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "commands/commands.h"
#include "commands/dde.h"
#include "dcc/dcc.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/gdi.h"
#include "resources/dialogs.h"
#include "script/script.h"
#include "ui/prompts.h"
#include "ui/tabstrip.h"
#include "ui/ui.h"

// Loads the settings into the dialog and, on OK, reads them back through tables that bind control
// numbers to variables. Where one set of controls shows several lists or events in turn, gOptions
// holds working copies: the Switch functions store what is on screen before showing the next, and
// OnOptionsOk calls them once more to catch the last edits. gOptions also keeps some values from
// the opening, which OK compares with the new ones to decide what to lay out, remake or repaint.
// gOptionsDlg is the open dialog and goes back to null on OK or Cancel.
HWND gOptionsDlg = nullptr;

namespace {

constexpr int kOptionsHelpContext = 3;
// Longer lines from the list edits are cut to this many characters.
constexpr int kListLineMax = 690;
constexpr int kTextMax = 699;
constexpr int kRemadeInputLimit = 600;  // characters of an input line made again in the other style
constexpr int kBrowserButton = 230;

constexpr DialogTabRow kOptionsTabs[] = {
    {"IRC Switches", 119, 0, 3, 1, 45}, {"Perform", 146, 0, 0, 0, 46},   {"Control", 159, 0, 0, 0, 54},
    {"Clicks", 234, 0, 3, 0, 11},       {"Event Beeps", 167, 0, 0, 0, 47}, {"Flood", 190, 0, 3, 2, 64},
    {"Sounds", 205, 0, 3, 1, 41},       {"Catcher", 216, 0, 3, 0, 40},   {"Drag Drop", 184, 0, 3, 0, 59},
    {"Logging", 247, 0, 3, 0, 48},      {"Servers", 259, 0, 3, 0, 3},    {"Extras", 273, 0, 3, 2, 14},
};
constexpr int kOptionsTabCount = static_cast<int>(sizeof kOptionsTabs / sizeof kOptionsTabs[0]);

// Plain check boxes and the settings they show (1 checked).
struct CheckBinding {
  int id;
  int* setting;
};
// InitOptions loads and OnOptionsOk stores whatever is listed here, so a plain switch needs only a
// row. Boxes that need more than a copy, such as 146, 150, 152, 256, 259 and 266, are left out and
// handled by hand.
const CheckBinding kChecks[] = {
    {119, &gPrefixOwnText},     {120, &gIconifyQuery},      {121, &gUseMessageWindow},  {122, &gWhoisOnQuery},
    {123, &gJoinOnInvite},      {124, &gRejoinOnKick},      {144, &gRejoinOnConnect},   {136, &gTimestampAll},
    {125, &gCancelAwayOnKey},   {135, &gSkipMotd},          {127, &gAltJoinPartQuit},   {128, &gShowAddresses},
    {129, &gShowQuits},         {130, &gShowJoinsParts},    {131, &gShowModes},         {132, &gInvitesInActive},
    {133, &gQueriesInActive},   {134, &gNoticesInActive},   {142, &gShowTopics},        {143, &gWhoisInActive},
    {165, &gAutoOpRandomDelay}, {180, &gBeepChannelMessage}, {181, &gBeepQueryMessage}, {182, &gBeepInBuffer},
    {167, &gEventBeeps},        {147, &gHighlightNicks},    {151, &gHighlightFlash},    {190, &gFloodOn},
    {205, &gAcceptSounds},      {208, &gSoundIgnoreWhilePlaying}, {209, &gSoundWarnMissing},
    {214, &gListenFileRequests}, {213, &gFileRequestPrivate}, {217, &gCatchUrls},      {218, &gCatchEmails},
    {224, &gUrlNewBrowserWindow}, {225, &gUrlActivateBrowser}, {228, &gUrlMarkedTop},  {229, &gUrlDropUnmarked},
    {253, &gAutoLogChannels},   {254, &gAutoLogChats},      {255, &gLogStripCodes},     {267, &gFingerShowRequests},
    {273, &gFastUpdate},        {286, &gEscMinimises},      {287, &gColourIndexPopup},  {279, &gToolbarOn},
    {280, &gTooltipsOn},        {278, &gMultiLineEditbox},  {292, &gMinimiseToTray},    {281, &gSwitchbarOn},
    {283, &gSwitchbarFixedButtons}, {284, &gSwitchbarHighlight}, {285, &gSwitchbarDccs},
};

// Number fields: a value below `minimum` becomes `belowValue`, one above `maximum` (when not 0) the maximum.
struct NumberBinding {
  int id;
  int* setting;
  int minimum;
  int belowValue;
  int maximum;
};
// The third number is the minimum, the fourth its replacement, the fifth the maximum. A flood
// trigger of 50 becomes 100 and 5000 becomes 1000; 0 queue lines become 20, with no upper limit.
const NumberBinding kNumbers[] = {
    {193, &gFloodTrigger, 100, 100, 1000}, {196, &gFloodQueueLines, 1, 20, 0}, {199, &gFloodUserLines, 1, 4, 0},
    {202, &gFloodIgnoreSeconds, 0, 0, 0},  {170, &gBeepCount, 0, 0, 0},        {172, &gBeepDelay, 0, 0, 5000},
    {263, &gDdeDelay, 0, 0, 0},            {282, &gSwitchbarSize, 22, 22, 30}, {290, &gScrollbackLines, 200, 200, 30000},
};

struct StripBox {
  int id;
  int bit;
};
// The bits do not follow the control numbers: 141 is 4 and 140 is 8. Boxes 138 and 141 together
// give a mask of 5.
constexpr StripBox kStripBoxes[] = {{138, 1}, {139, 2}, {141, 4}, {140, 8}};

// The order must match gClickCommands, as both are indexed by the same number.
constexpr int kClickEdits[CLICK_COUNT] = {237, 239, 241, 243, 245};

// The seven events of the Event Beeps page, in the order of list 174.
struct EventRow {
  const char* label;
  int* action;
  // The number handed to GetEventSound, which differs from the row: "Disconnect" is row 1 but
  // sound 3.
  int soundIndex;
};
const EventRow kEvents[] = {{"DCC Send", &gDccSoundMode, 4},      {"Disconnect", &gDisconnectSoundMode, 3},
                            {"Flash", &gFlashSoundMode, 6},       {"Highlight", &gHighlightSoundMode, 5},
                            {"Invite", &gInviteSoundMode, 2},     {"Notice", &gNoticeSoundMode, 1},
                            {"Query/Chat", &gMessageSoundMode, 0}};
// Also given to SwitchEventSound as the value that stores the event shown without showing another.
constexpr int kEventCount = 7;
// Must stay the index of the "Highlight" row in kEvents, because box 150 on the Perform page is
// kept in step with that event.
constexpr int kHighlightEvent = 3;

// Working copies of the list pages; which list, key state and event is shown stays between openings.
struct OptionsDialogState {
  std::vector<std::string> ignore, autoOp, protect;
  int ignoreOn = 0, autoOpOn = 0, protectOn = 0;
  std::vector<std::string> dropRules, shiftDropRules;
  // By row of kEvents: 0 for radio 175, 1 for 176 and 2 for 177.
  int actions[kEventCount] = {};
  // Settings as they were at the opening, kept so that OK can see which of them changed.
  int toolbarOn = 0, switchbarOn = 0, switchbarSize = 0, switchbarDccs = 0, stripMask = 0, urlMarkedTop = 0;
  int multiLine = 0;
  int focusDrawn = 1;
};
OptionsDialogState gOptions;
// These three lie outside gOptions because InitOptions resets that as a whole. Here 159 stands for
// the auto-op list, 160 for ignore and 161 for protect.
int gControlShown = 160;
// 186 shows the plain drop rules, 187 those for a drop with Shift.
int gDropShown = 186;
int gEventShown = 0;

bool HighlightWordsEmpty() { return GetHighlightWords().empty(); }

// The names of the ".log" files of a folder, directories left out.
std::vector<std::string> ListLogFiles(const std::string& folder) {
  std::vector<std::string> names;
  std::error_code error;
  // With the error code passed in, a folder that cannot be opened gives an empty list instead of
  // an exception. An empty folder name means the current directory.
  for (const auto& entry : std::filesystem::directory_iterator(folder.empty() ? "." : folder, error)) {
    const std::string name = entry.path().filename().string();
    // The length is tested first so that the suffix comparison cannot start before the name.
    // Letter case is ignored, so "CHAT.LOG" is listed too.
    if (entry.is_directory(error) || name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".log") != 0) continue;
    names.push_back(name);
  }
  return names;
}

int Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0; }
void Check(HWND dialog, int id, int on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }
void Enable(HWND dialog, int id, int on) { EnableWindow(GetDlgItem(dialog, id), on ? TRUE : FALSE); }

// Returns at most `size` characters; the extra byte is for the terminator, and the string is then
// cut to its real length.
std::string ItemText(HWND dialog, int id, int size) {
  std::string text(static_cast<std::size_t>(size) + 1, '\0');
  GetDlgItemText(dialog, id, text.data(), size + 1);
  text.resize(std::strlen(text.c_str()));
  return text;
}

std::vector<std::string> CopyList(const ListNode* list) {
  std::vector<std::string> copy;
  for (const ListNode* node = list; node != nullptr; node = node->next) copy.emplace_back(node->text);
  return copy;
}

// Builds a new list that the caller owns and must release with ListFree; with no lines the result
// is null.
Linklist MakeList(const std::vector<std::string>& lines) {
  Linklist list = nullptr;
  for (const std::string& line : lines) list = ListAdd(list, line.c_str(), LIST_APPEND, 0);
  return list;
}

// The edit's lines with blanks collapsed, empty ones left out.
std::vector<std::string> ReadEditLines(HWND dialog, int id) {
  const int length = GetWindowTextLength(GetDlgItem(dialog, id));
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  GetDlgItemText(dialog, id, text.data(), length + 1);
  text.resize(std::strlen(text.c_str()));
  std::vector<std::string> lines;
  std::size_t start = 0;
  // Also takes a last line without a line end. "a\r\n\r\nb" gives "a", then an empty line that is
  // dropped, then "b"; start then lies past the end and the loop stops.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kListLineMax) line.resize(kListLineMax);
    // Shortens the text in place, so the string's length has to be set again afterwards.
    CollapseSpaces(line.data());
    line.resize(std::strlen(line.c_str()));
    if (!line.empty()) lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

// Ends each line with CR LF, which ReadEditLines takes off again, so a list can pass through the
// edit control repeatedly without gaining empty lines.
void ShowEditLines(HWND dialog, int id, const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  SetDlgItemText(dialog, id, text.c_str());
  HWND edit = GetDlgItem(dialog, id);
  SendMessage(edit, EM_SETSEL, 0, 0);
}

// Returns a reference, so SwitchControlList can both show and replace the list through it. Any
// number other than 159 and 161 means the ignore list.
std::vector<std::string>& ControlList(int radio) {
  return radio == 159 ? gOptions.autoOp : radio == 161 ? gOptions.protect : gOptions.ignore;
}
int& ControlFlag(int radio) {
  return radio == 159 ? gOptions.autoOpOn : radio == 161 ? gOptions.protectOn : gOptions.ignoreOn;
}

int ReadNumber(HWND dialog, int id) { return ToInt(ItemText(dialog, id, 20).c_str()); }

void ShowButtonPath(HWND dialog, int id, const std::string& path) { SetDlgItemText(dialog, id, path.c_str()); }

// Begins at the folder on the button, or at the program directory if that is empty. Only a
// positive result changes the button's text; cancelling leaves it alone.
void ChooseFolder(HWND dialog, int id, const char* title) {
  std::string folder = ItemText(dialog, id, kFileBufSize - 1);
  if (folder.empty()) folder = gProgramDir;
  NormaliseDirectory(folder);
  std::snprintf(gFileBuf, sizeof gFileBuf, "%s", folder.c_str());
  if (RunFileDialog(dialog, FDM_DIRECTORY, title, 30) > 0) SetDlgItemText(dialog, id, gFileBuf);
}

// The file dialog from `start`; the chosen path, in its own case, becomes the button's text.
void ChooseFile(HWND dialog, int id, const char* title, const std::string& start) {
  std::snprintf(gFileBuf, sizeof gFileBuf, "%s", start.c_str());
  // Cleared so that an old name cannot be joined to the path built below.
  gFileBuf2[0] = '\0';
  if (RunFileDialog(dialog, FDM_OPEN, title, 30) <= 0) return;
  const std::string path = std::string(gFileBuf) + gFileBuf2;
  SetDlgItemText(dialog, id, path.c_str());
}

void InitOptions(HWND dialog) {
  gOptionsDlg = dialog;
  // Drops whatever an earlier opening left, flags and opening values included.
  gOptions = OptionsDialogState{};
  BuildOptionsTabs(dialog, 1);
  // Highlighting without words is switched off in the setting itself, before box 146 is loaded
  // from it.
  if (HighlightWordsEmpty()) gHighlightOn = 0;
  for (const CheckBinding& check : kChecks) Check(dialog, check.id, *check.setting);
  for (const StripBox& box : kStripBoxes) Check(dialog, box.id, (gStripMask & box.bit) != 0);
  for (const NumberBinding& number : kNumbers) SetDlgItemInt(dialog, number.id, static_cast<UINT>(*number.setting), TRUE);
  for (int i = 0; i < CLICK_COUNT; ++i) {
    SendDlgItemMessage(dialog, kClickEdits[i], EM_LIMITTEXT, 246, 0);
    SetDlgItemText(dialog, kClickEdits[i], gClickCommands[i].c_str());
  }
  // Control page.
  gOptions.ignore = CopyList(gIgnoreList);
  gOptions.autoOp = CopyList(gAutoOpList);
  gOptions.protect = CopyList(gProtectList);
  gOptions.ignoreOn = gIgnoreOn;
  gOptions.autoOpOn = gAutoOpOn;
  gOptions.protectOn = gProtectOn;
  // A negative argument shows without storing first. A real radio number here would read the still
  // empty edit over the list just copied.
  SwitchControlList(dialog, -1);
  // Event Beeps page.
  for (const EventRow& row : kEvents) SendDlgItemMessage(dialog, 174, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.label));
  SendDlgItemMessage(dialog, 174, CB_SETCURSEL, static_cast<WPARAM>(gEventShown), 0);
  for (int i = 0; i < kEventCount; ++i) gOptions.actions[i] = *kEvents[i].action;
  // As above, -1 shows the event without first storing the state of the unset radio buttons.
  SwitchEventSound(dialog, -1);
  // Drag Drop page.
  gOptions.dropRules = CopyList(gDropRules);
  gOptions.shiftDropRules = CopyList(gShiftDropRules);
  SwitchDragDropList(dialog, -1);
  // Perform page.
  Check(dialog, 146, gHighlightOn);
  Check(dialog, 150, gHighlightSoundMode != 0);
  SetDlgItemText(dialog, 148, GetHighlightWords().c_str());
  ShowEditLines(dialog, 153, CopyList(gPerformList));
  // Ticked only when there are lines to perform, whatever gPerformOn says.
  Check(dialog, 152, gPerformList != nullptr && gPerformOn);
  SendDlgItemMessage(dialog, 157, EM_LIMITTEXT, 500, 0);
  SendDlgItemMessage(dialog, 156, EM_LIMITTEXT, 500, 0);
  SetDlgItemText(dialog, 157, gQuitMessage.c_str());
  SetDlgItemText(dialog, 156, gFingerReply.c_str());
  // Logging, Sounds, Catcher, Servers and Extras.
  Check(dialog, 256, gCloseLogsAfterWrite == 0);
  ShowButtonPath(dialog, 257, gLogDir);
  FillLogFileList(dialog);
  UpdateLogFileButtons(dialog, 0);
  ShowButtonPath(dialog, 210, gWaveDir);
  ShowButtonPath(dialog, 212, gMidiDir);
  // gUrlSendParts is a bit mask: 1 for box 226 and 2 for box 227.
  Check(dialog, 226, (gUrlSendParts & 1) != 0);
  Check(dialog, 227, (gUrlSendParts & 2) != 0);
  CheckRadioButton(dialog, 231, 232, gUrlDoubleClickView ? 232 : 231);
  // "unknown" marks a browser that failed to start; the search is skipped and the button left
  // empty, ready for a new choice.
  if (gBrowser != "unknown") {
    FindBrowser();
    ShowButtonPath(dialog, 230, gBrowser);
  }
  // Shows whether the server is registered now, taken from its handle, not whether it was asked
  // for.
  Check(dialog, 259, gDdeServiceHandle != nullptr);
  SendDlgItemMessage(dialog, 261, EM_LIMITTEXT, kDdeServiceNameMax, 0);
  SetDlgItemText(dialog, 261, gDdeServiceName.c_str());
  Check(dialog, 266, gFingerServerOn);
  ShowButtonPath(dialog, 269, gFingerFile);
  SendDlgItemMessage(dialog, 289, EM_LIMITTEXT, 1, 0);
  SendDlgItemMessage(dialog, 291, EM_LIMITTEXT, 250, 0);
  SetDlgItemText(dialog, 288, gLineSeparator.c_str());
  const char commandChar[2] = {gCommandChar, '\0'};
  SetDlgItemText(dialog, 289, commandChar);
  SetDlgItemText(dialog, 291, gAppTitle.c_str());
  // Box 280 is usable only with the toolbar on, and 282 to 285 only with the switchbar on.
  // OnOptionsCommand keeps this up as 279 and 281 are clicked.
  Enable(dialog, 280, gToolbarOn);
  for (int id = 282; id <= 285; ++id) Enable(dialog, id, gSwitchbarOn);
  // Taken before any edit, for comparison in ApplyBars and OnOptionsOk.
  gOptions.toolbarOn = gToolbarOn;
  gOptions.switchbarOn = gSwitchbarOn;
  gOptions.switchbarSize = gSwitchbarSize;
  gOptions.switchbarDccs = gSwitchbarDccs;
  gOptions.stripMask = gStripMask;
  gOptions.urlMarkedTop = gUrlMarkedTop;
  gOptions.multiLine = gMultiLineEditbox;
  SelectDialogTab(dialog, 1, &gOptionsPage);
}

void ApplyNumbers(HWND dialog) {
  for (const NumberBinding& number : kNumbers) {
    int value = ReadNumber(dialog, number.id);
    // The lower test comes first and may put in a default above the minimum: 0 flood user lines
    // become 4, not 1.
    if (value < number.minimum) value = number.belowValue;
    if (number.maximum != 0 && value > number.maximum) value = number.maximum;
    *number.setting = value;
  }
}

// Must run after the event actions are stored, because box 150 has the last word on the highlight
// sound.
void ApplyPerformPage(HWND dialog) {
  const int workingHighlight = gOptions.actions[kHighlightEvent];
  // Ticked with action 2 keeps 2, ticked with action 0 gives 1, and unticked gives 0 whatever the
  // event page says.
  gHighlightSoundMode = Checked(dialog, 150) ? (workingHighlight != 0 ? workingHighlight : 1) : 0;
  SetHighlightWords(ItemText(dialog, 148, kTextMax).c_str());
  // Tested after SetHighlightWords, so that it is the new words that decide.
  gHighlightOn = Checked(dialog, 146) && !HighlightWordsEmpty();
  ReadPerformPage(dialog);
  gQuitMessage = ItemText(dialog, 157, 255);
  gFingerReply = ItemText(dialog, 156, 255);
}

void ApplyExtras(HWND dialog) {
  std::string separator = ItemText(dialog, 288, 29);
  gLineSeparator = separator;
  const std::string prefix = ItemText(dialog, 289, 1);
  // The command character cannot be left empty; a blank box gives '/'.
  gCommandChar = prefix.empty() ? '/' : prefix[0];
  gAppTitle = ItemText(dialog, 291, 359);
  SetMainTitle();
}

// Windows minimised or hidden inside the workspace go into the switchbar, or come back when it is off.
void RevisitMinimisedWindows() {
  WindowInfo* next = nullptr;
  for (WindowInfo* record = gWindowList; record != nullptr; record = next) {
    next = record->next;  // closing a window frees its record
    HWND window = record->hwnd;
    // Looks only at direct children of the workspace, and below only at those minimised or hidden;
    // open windows stay as they are.
    if (window == nullptr || GetParent(window) != gMdiClient) continue;
    if (!IsIconic(window) && IsWindowVisible(window)) continue;
    // With no switchbar a hidden window could not be reached from it, so it is shown again,
    // without taking the focus.
    if (!gSwitchbarOn) {
      ShowWindow(window, SW_SHOWNA);
    } else if (GetSwitchbarLabel(record) != nullptr) {
      MinimizeToSwitchbar(window, 0);
    } else if (window == gUrlListWnd || window == gNotifyWnd) {
      SendMessage(window, WM_CLOSE, 0, 0);
    } else {
      ShowWindow(window, SW_SHOWNA);
    }
  }
}

// The DDE server: the name typed, then on or off as 259 says, registered again when the name changed.
void ApplyDdeServer(HWND dialog) {
  std::string name = ItemText(dialog, 261, kDdeServiceNameMax);
  if (name.empty()) name = "Wyst";
  const bool renamed = name != gDdeServiceName;
  if (renamed) gDdeServiceName = name;
  if (Checked(dialog, 259)) {
    // Already running under the same name, so the registration is left alone.
    if (gDdeServiceHandle != nullptr && !renamed) return;
    if (!SetDdeServer(gDdeServiceName.c_str(), 1)) {
      // The start failed, so the server is set to off and the failure reported in the status
      // window; the options dialog still closes normally.
      SetDdeServer(gDdeServiceName.c_str(), 0);
      PrintSeparated(gStatusWnd, "*** DDE Server initiation failed", gColourInfo);
    }
    return;
  }
  // Off even when the server did not run (its name was in use at start-up): the status kept is off.
  SetDdeServer(gDdeServiceName.c_str(), 0);
}

// The input line of every channel and query-type window takes the new style at once.
void RemakeInputLines() {
  for (WindowInfo* record = gWindowList; record != nullptr; record = record->next) {
    if (record->hwnd != nullptr && (record->type == WT_CHANNEL || record->type == WT_QUERY))
      RemakeInputLine(record, gMultiLineEditbox, kRemadeInputLimit);
  }
}

void ApplyBars() {
  if (gToolbarOn != gOptions.toolbarOn || gSwitchbarOn != gOptions.switchbarOn ||
      gSwitchbarSize != gOptions.switchbarSize || gSwitchbarDccs != gOptions.switchbarDccs) {
    LayoutFrame();
  }
  // Windows are moved in or out only when the bar itself or its DCC switch changed; a new size
  // needs no more than the layout above.
  if (gSwitchbarOn != gOptions.switchbarOn || gSwitchbarDccs != gOptions.switchbarDccs) RevisitMinimisedWindows();
  // Done on each OK while the bar is on, since changes to boxes 283 and 284 are not compared with
  // the opening values.
  if (gSwitchbarOn && gSwitchbarWnd != nullptr) {
    LayoutSwitchbar();
    PaintSwitchbar(nullptr);
  }
}

// The order matters: the plain switches come first because later steps read them, gOptions is
// brought up to date before lists are made from it, and the general saves come last, when the
// settings are final.
void OnOptionsOk(HWND dialog) {
  HCURSOR old = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  // Switches, strip mask and the Control page.
  for (const CheckBinding& check : kChecks) *check.setting = Checked(dialog, check.id);
  gStripMask = 0;
  for (const StripBox& box : kStripBoxes) gStripMask |= Checked(dialog, box.id) ? box.bit : 0;
  // Passing the radio already shown stores its edit and flag and shows them again; without this,
  // the edits to the visible list would be lost.
  SwitchControlList(dialog, gControlShown);
  // The list in use is freed before its variable takes the new one; gOptions holds separate
  // copies, so nothing in it points into the old list.
  ListFree(gIgnoreList);
  gIgnoreList = MakeList(gOptions.ignore);
  ListFree(gAutoOpList);
  gAutoOpList = MakeList(gOptions.autoOp);
  ListFree(gProtectList);
  gProtectList = MakeList(gOptions.protect);
  gIgnoreOn = gOptions.ignoreOn;
  gAutoOpOn = gOptions.autoOpOn;
  gProtectOn = gOptions.protectOn;
  SaveAutoOpList();
  SaveIgnoreList();
  SaveProtectList();
  // Clicks.
  for (int i = 0; i < CLICK_COUNT; ++i) gClickCommands[i] = ItemText(dialog, kClickEdits[i], 255);
  SaveClickCommands();
  // Event Beeps.
  SwitchEventSound(dialog, kEventCount);
  for (int i = 0; i < kEventCount; ++i) *kEvents[i].action = gOptions.actions[i];
  // Drag Drop.
  SwitchDragDropList(dialog, gDropShown);
  ListFree(gDropRules);
  gDropRules = MakeList(gOptions.dropRules);
  ListFree(gShiftDropRules);
  gShiftDropRules = MakeList(gOptions.shiftDropRules);
  SaveDragDropLists();
  // Sounds and Catcher.
  gWaveDir = ItemText(dialog, 210, 255);
  gMidiDir = ItemText(dialog, 212, 255);
  gBrowser = ItemText(dialog, 230, 255);
  FindBrowser();
  // Both boxes give 3; with neither ticked the value falls back to 1, so there is still a part to
  // send.
  gUrlSendParts = (Checked(dialog, 226) ? 1 : 0) + (Checked(dialog, 227) ? 2 : 0);
  if (gUrlSendParts == 0) gUrlSendParts = 1;
  gUrlDoubleClickView = Checked(dialog, 231) ? 0 : 1;
  if (gUrlMarkedTop != gOptions.urlMarkedTop && gUrlListWnd != nullptr) OpenUrlWindow();
  // Perform, Flood and the other numbers.
  ApplyPerformPage(dialog);
  // With flood control off, lines still waiting in the queue are dropped, not sent.
  if (!gFloodOn) {
    ListFree(gFloodQueue);
    gFloodQueue = nullptr;
  }
  ApplyNumbers(dialog);
  // Logging.
  gCloseLogsAfterWrite = Checked(dialog, 256) ? 0 : 1;
  gLogDir = ItemText(dialog, 257, 255);
  if (gCloseLogsAfterWrite) {
    for (WindowInfo* record = gWindowList; record != nullptr; record = record->next) {
      if (record->logFile < 0) continue;
      close(record->logFile);
      // -1 marks the log as closed; a number left here could later belong to another file opened
      // by the program.
      record->logFile = -1;
    }
  }
  // Servers.
  gFingerFile = ItemText(dialog, 269, 255);
  if (gFingerFile.empty()) gFingerFile = gProgramDir + "finger.txt";
  const int fingerOn = Checked(dialog, 266);
  // Starting and stopping depend on the change, so gFingerServerOn still holds the old state in
  // both tests and takes the new one after them.
  if (fingerOn && !gFingerServerOn) PostMessage(gMainWnd, WMU_FINGERD_START, 0, 0);
  if (!fingerOn && gFingerServerOn) CloseFingerServerClient(0);
  gFingerServerOn = fingerOn;
  ApplyDdeServer(dialog);
  // Extras and the bars.
  ApplyExtras(dialog);
  if (gMultiLineEditbox != gOptions.multiLine) RemakeInputLines();
  ApplyBars();
  // Open windows are repainted only when the mask differs from the one at the opening.
  if (gStripMask != gOptions.stripMask) {
    for (WindowInfo* record = gWindowList; record != nullptr; record = record->next) {
      if (record->hwnd != nullptr) InvalidateRect(record->hwnd, nullptr, TRUE);
    }
  }
  SaveDirectories();
  SaveTextAndFiles();
  SaveOptions();
  SetCursor(old);
  gOptionsDlg = nullptr;
  EndDialog(dialog, 0);
}

void OnOptionsCancel(HWND dialog) {
  FreeOptionsLists();
  gOptionsDlg = nullptr;
  EndDialog(dialog, 0);
}

void DeleteSelectedLogFiles(HWND dialog) {
  HWND list = GetDlgItem(dialog, 248);
  if (SendMessage(list, LB_GETSELCOUNT, 0, 0) <= 0) {
    MessageBeep(0);
    return;
  }
  if (RunModalDialog(dialog, IDD_CONFIRM_DIALOG, ConfirmDlgProc) != 1) return;
  // The name is appended directly to this text, so the folder must end in a separator.
  const std::string folder = ItemText(dialog, 257, 255);
  int row = 0;
  // The count is read again each time because rows disappear. After a deletion the next row moves
  // into the same place, so `row` stays: with A and B selected out of A, B and C, both are deleted
  // at row 0.
  while (row < static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0))) {
    if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(row), 0) <= 0) {
      ++row;
      continue;
    }
    char name[kFileBufSize] = {};
    SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(name));
    if (std::remove((folder + name).c_str()) == 0) {
      SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(row), 0);
    } else {
      MessageBeep(0);
      // Steps over a file that could not be deleted; its row is still selected, so staying here
      // would repeat without end.
      ++row;
    }
  }
  UpdateLogFileButtons(dialog, 0);
}

void OnOptionsCommand(HWND dialog, int id, int code) {
  switch (id) {
    case IDOK: OnOptionsOk(dialog); return;
    case IDCANCEL: OnOptionsCancel(dialog); return;
    case IDC_DIALOG_HELP:
      // Each use of the tabs, here and in OptionsDlgProc, is preceded by this call, which also
      // sets gOptionsPage again from FillDialogTabs.
      BuildOptionsTabs(dialog, 0);
      ShowHelp(gDialogTabs[gOptionsPage].helpId);
      return;
    case IDC_TAB_SELECTOR:
      BuildOptionsTabs(dialog, 0);
      HandleDialogTabNotify(dialog, code, &gOptionsPage, &gOptions.focusDrawn);
      return;
    case 135:
      // The notice appears when the box is being ticked, not when it is cleared, and the tick
      // stays whatever the user thinks of it.
      if (Checked(dialog, 135)) {
        MessageBox(dialog,
                   "MOTD's often include important information such as POLICIES and RULES for the IRC Server or Network to "
                   "which you are connecting.\r\n\r\nBy turning this option ON, you are taking responsibility for looking at "
                   "the server's MOTD manually (use the /motd command) and learning the conditions to which you are bound by "
                   "connecting to it.\r\n\r\nFailure to abide by the rules specified in an MOTD could lead to both you and "
                   "hundreds of other people who use an address similar to yours being BANNED from using an IRC Server or "
                   "Network.",
                   "Wyst", MB_OK | MB_ICONINFORMATION);
      }
      return;
    case 279: Enable(dialog, 280, Checked(dialog, 279)); return;
    case 281:
      for (int other = 282; other <= 285; ++other) Enable(dialog, other, Checked(dialog, 281));
      return;
    case 159:
    case 160:
    case 161:
      // Clicking the radio already shown does nothing, so the edit is not rebuilt and the caret
      // stays put.
      if (id != gControlShown) SwitchControlList(dialog, id);
      return;
    case 186:
    case 187:
      if (id != gDropShown) SwitchDragDropList(dialog, id);
      return;
    case 174:
      if (code == CBN_SELCHANGE) {
        SwitchEventSound(dialog, static_cast<int>(SendDlgItemMessage(dialog, 174, CB_GETCURSEL, 0, 0)));
      }
      return;
    case 175:
    case 176:
    case 177:
      CheckRadioButton(dialog, 175, 177, id);
      // The highlight sound has controls on two pages. While that event is shown, a choice other
      // than 175 ticks box 150 and 175 clears it.
      if (gEventShown == kHighlightEvent) Check(dialog, 150, id != 175);
      return;
    case 150:
      // The other direction: ticking selects 176 (action 1) and clearing selects 175 (action 0).
      // If another event is shown, ApplyPerformPage settles the matter on OK.
      if (gEventShown == kHighlightEvent) CheckRadioButton(dialog, 175, 177, Checked(dialog, 150) ? 176 : 175);
      return;
    case 210: ChooseFolder(dialog, 210, "Wyst Wave directory"); return;
    case 212: ChooseFolder(dialog, 212, "Wyst Midi directory"); return;
    case 257:
      ChooseFolder(dialog, 257, "Wyst Logs directory");
      FillLogFileList(dialog);
      SaveTextAndFiles();
      SaveDirectories();
      return;
    case 248:
      if (code == LBN_SELCHANGE) UpdateLogFileButtons(dialog, 1);
      if (code == LBN_DBLCLK) UpdateLogFileButtons(dialog, 2);
      return;
    case 249: {
      HWND list = GetDlgItem(dialog, 248);
      // The list allows several selections, so the file to open is the row with the caret.
      const LRESULT row = SendMessage(list, LB_GETCARETINDEX, 0, 0);
      char name[kFileBufSize] = {};
      if (row < 0 || SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(name)) <= 0) {
        MessageBeep(0);
        return;
      }
      if (!OpenInEditor((ItemText(dialog, 257, 255) + name).c_str())) MessageBeep(0);
      return;
    }
    case 250: DeleteSelectedLogFiles(dialog); return;
    case 230:
      // The button works as a toggle: a click with a path on it clears the path, and the next
      // click asks for a program.
      if (GetWindowTextLength(GetDlgItem(dialog, 230)) > 0) {
        SetDlgItemText(dialog, 230, "");
      } else {
        ChooseFile(dialog, 230, "Wyst Web Browser", gProgramDir + "*.exe");
      }
      return;
    case 269: {
      const std::string start = ItemText(dialog, 269, 255);
      ChooseFile(dialog, 269, "Wyst Finger file", start.empty() ? gProgramDir : start);
      return;
    }
    case 270: {
      std::string file = ItemText(dialog, 269, 255);
      // The same default as in OnOptionsOk, so the file edited here is the one that will be used.
      if (file.empty()) file = gProgramDir + "finger.txt";
      if (!OpenInEditor(file.c_str())) MessageBeep(0);
      return;
    }
    default: return;
  }
}

}  // namespace

void BuildOptionsTabs(HWND dialog, int init) {
  gOptionsPage = FillDialogTabs(dialog, kOptionsTabs, kOptionsTabCount, init, gOptionsPage);
  // The pages are hidden only at the opening; InitOptions then selects the tab to show.
  if (init) HideDialogTabPages(dialog);
}

// With a negative radioId it only shows the current list. Otherwise the edit and flag are stored
// under the old gControlShown first; changing that earlier would put them into the wrong list.
void SwitchControlList(HWND dialog, int radioId) {
  if (radioId >= 0) {
    ControlList(gControlShown) = ReadEditLines(dialog, 163);
    ControlFlag(gControlShown) = Checked(dialog, 162);
    Check(dialog, gControlShown, 0);
    gControlShown = radioId;
  }
  Check(dialog, gControlShown, 1);
  Check(dialog, 162, ControlFlag(gControlShown));
  ShowEditLines(dialog, 163, ControlList(gControlShown));
}

void SwitchDragDropList(HWND dialog, int radioId) {
  if (radioId >= 0) {
    (gDropShown == 187 ? gOptions.shiftDropRules : gOptions.dropRules) = ReadEditLines(dialog, 188);
    // Both lists are checked, not just the one on screen, so an emptied list gets its default
    // rules back on a switch or on OK. Showing with -1 leaves an empty list empty.
    if (gOptions.dropRules.empty()) gOptions.dropRules = {"*.wav:/sound $1 $2-", "*.*:/dcc send $1 $2-"};
    if (gOptions.shiftDropRules.empty()) gOptions.shiftDropRules = {"*.*:/dcc send $1 $2-"};
    Check(dialog, gDropShown, 0);
    gDropShown = radioId;
  }
  Check(dialog, gDropShown, 1);
  ShowEditLines(dialog, 188, gDropShown == 187 ? gOptions.shiftDropRules : gOptions.dropRules);
}

// Three uses: -1 shows the current event, 0 to 6 stores it and shows another, and kEventCount
// stores only.
void SwitchEventSound(HWND dialog, int event) {
  if (event >= 0) {
    gOptions.actions[gEventShown] = Checked(dialog, 176) ? 1 : Checked(dialog, 177) ? 2 : 0;
    // All three radios are cleared first, since the Check call below sets one button and does not
    // reset its neighbours.
    for (int id = 175; id <= 177; ++id) Check(dialog, id, 0);
    // Leaves gEventShown unchanged, so the next opening starts with the same event.
    if (event >= kEventCount) return;
    gEventShown = event;
  }
  const int action = gOptions.actions[gEventShown];
  Check(dialog, action == 1 ? 176 : action == 2 ? 177 : 175, 1);
  char sound[kFileBufSize] = {};
  const char* file = GetEventSound(kEvents[gEventShown].soundIndex, sound);
  // An event with no sound file gives null, shown as an empty text.
  SetDlgItemText(dialog, 178, file != nullptr ? file : "");
}

void ReadPerformPage(HWND dialog) {
  gPerformOn = Checked(dialog, 152);
  ListFree(gPerformList);
  // Set to null because the loop below starts from this variable and would otherwise append to the
  // freed list.
  gPerformList = nullptr;
  WriteSetting("Perform", nullptr, nullptr, nullptr);
  for (const std::string& line : ReadEditLines(dialog, 153)) gPerformList = ListAdd(gPerformList, line.c_str(), LIST_APPEND, 0);
  SaveSettingList(gPerformList, "Perform", "n", 0);
}

void FillLogFileList(HWND dialog) {
  HWND list = GetDlgItem(dialog, 248);
  SendMessage(list, LB_RESETCONTENT, 0, 0);
  const std::string folder = ItemText(dialog, 257, 255);
  for (const std::string& name : ListLogFiles(folder)) {
    // A negative result means the row could not be added, so the rest of the files are not tried.
    if (SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str())) < 0) break;
  }
  // The first file starts selected, which UpdateLogFileButtons then counts.
  SendMessage(list, LB_SETSEL, TRUE, 0);
}

// `notification` is 0 for a plain refresh, 1 for a changed selection and 2 for a double click.
// Opening (249) needs exactly one selected row, deleting (250) at least one; a double click with
// any other count than one beeps.
void UpdateLogFileButtons(HWND dialog, int notification) {
  const LRESULT selected = SendDlgItemMessage(dialog, 248, LB_GETSELCOUNT, 0, 0);
  if (selected == 1) {
    Enable(dialog, 249, 1);
    Enable(dialog, 250, 1);
    if (notification == 2) PostMessage(dialog, WM_COMMAND, 249, 0);
    return;
  }
  Enable(dialog, 249, 0);
  Enable(dialog, 250, selected > 0);
  if (notification == 2) MessageBeep(0);
}

// Empties only the working lists; the flags and opening values stay until InitOptions resets
// gOptions.
void FreeOptionsLists() {
  gOptions.ignore.clear();
  gOptions.autoOp.clear();
  gOptions.protect.clear();
  gOptions.dropRules.clear();
  gOptions.shiftDropRules.clear();
}

INT_PTR OptionsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // A browser that failed to start is forgotten, and its button takes the focus for a new choice.
      const bool browserUnknown = gBrowser == "unknown";
      InitOptions(dialog);
      PlaceDialog(dialog, 3);
      if (browserUnknown) gBrowser.clear();
      SetFocus(GetDlgItem(dialog, browserUnknown ? kBrowserButton : IDC_TAB_SELECTOR));
      return FALSE;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE) gHelpContext = kOptionsHelpContext;
      return FALSE;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      // BeginPaint and EndPaint mark the area as drawn; without the pair, WM_PAINT would keep
      // coming.
      BeginPaint(dialog, &paint);
      BuildOptionsTabs(dialog, 0);
      PaintDialogTabs(dialog, gOptionsPage);
      EndPaint(dialog, &paint);
      return TRUE;
    }
    case WM_LBUTTONDOWN: {
      BuildOptionsTabs(dialog, 0);
      // The macros keep the sign of the coordinates, which LOWORD and HIWORD would lose.
      POINT point{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      HandleDialogTabClick(dialog, point, &gOptionsPage, &gOptions.focusDrawn);
      return TRUE;
    }
    case WM_COMMAND: OnOptionsCommand(dialog, LOWORD(wParam), HIWORD(wParam)); return TRUE;
    // Closing the window takes the same path as the Cancel button, so OnOptionsCancel does the
    // tidying in both cases.
    case WM_CLOSE: PostMessage(dialog, WM_COMMAND, IDCANCEL, 0); return TRUE;
    default: return FALSE;
  }
}

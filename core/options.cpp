// Integer options: the six comma lists n0 to n5 of the [options] section, their defaults and clamps.
#include "core/options.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/settings.h"
#include "irc/irc.h"
#include "platform/profile.h"

// n0
int gConnectOnStart = 0;
// The initialisers in this file hold only until ApplyOptionLists runs. After that a missing field
// takes the def of its row in the kOptionsN tables, so a default has to be changed in both places.
int gShowAddresses = 1;
int gBeepChannelMessage = 0;
int gIdentShowRequests = 0;
int gHighlightOn = 0;
int gNotifyOn = 0;
int gDdeDelay = 300;
int gRejoinOnKick = 0;
int gCancelAwayOnKey = 0;
int gIgnoreOn = 0;
int gSwitchbarFixedButtons = 1;
int gAliasEditorFile = 0;
int gAutoOpOn = 0;
int gProtectOn = 0;
int gDccSendRequestMode = 0;
int gAutoGetMinimised = 0;
int gDccSendDoneBeep = 1;
int gDccChatRequestMode = 0;
int gPerformOn = 0;
int gAutoChatMinimised = 0;
int gDccPacketSize = 512;
int gUseMessageWindow = 0;
int gPrefixOwnText = 1;
int gPopupEditorType = 0;
int gDccGetDoneBeep = 0;
int gDccChatDoneBeep = 0;
int gIdentOnlyConnecting = 1;

// n1
int gBeepCount = 5;
int gBeepDelay = 50;
int gOnlineTimerOn = 0;
int gOnlineTimerResetOnConnect = 0;
// Hours, minutes and seconds are stored as three separate fields of n1, and ApplyReadingRules
// zeroes all three together when minutes or seconds reach 60.
int gOnlineHours = 0;
int gOnlineMinutes = 0;
int gOnlineSeconds = 0;
int gMultiLineEditbox = 0;
int gRemoteEditorFile = 0;
int gSkipMotd = 0;
int gAutoLogChannels = 0;
int gAutoLogChats = 0;
int gMessageSoundMode = 1;
int gNoticeSoundMode = 1;
int gShowQuits = 1;
int gIconifyQuery = 1;
int gWhoisOnQuery = 0;
int gListenFileRequests = 0;
int gBeepInBuffer = 1;
int gInviteSoundMode = 1;
int gFileRequestPrivate = 1;
int gAutoArrange = 0;
int gMaxGetsPerUser = 5;
int gFlashSoundMode = 0;
int gMinimiseToTray = 0;
// The last field of n1, which is read but not written back. After a save the next load finds no
// field for it and starts again from 1.
int gCreateFoldersMode = 1;

// n2
int gDccChatCloseOnEnd = 0;
int gSetupOnStart = 1;
int gGetDialogMinimise = 0;
int gDccSoundMode = 1;
int gRawOn = 1;
int gCtcpsOn = 1;
int gDefaultLevel = 1;
int gAutoCascade = 0;
int gRequestDialogTimeout = 60;
int gDccTransferTimeout = 120;
int gDccGetCloseOnEnd = 0;
int gDccSendCloseOnEnd = 0;
int gEventsOn = 1;
int gLinksAsList = 1;
int gNotifyOnlyInWindow = 0;
int gHighlightSoundMode = 1;
int gFingerShowRequests = 1;
int gAltJoinPartQuit = 0;
int gFserveTimeout = 120;
int gMaxDccSends = 20;
int gMaxFileservers = 10;
int gAutoTile = 0;
int gHighlightNicks = 1;
int gWhoisInActive = 0;

// n3
int gScrollbackLines = 500;
int gEscMinimises = 0;
int gUrlMarkedTop = 0;
int gDccOptionsPage = 0;
int gDccSendMinimised = 0;
int gAutoOpRandomDelay = 1;
int gToolbarOn = 1;
int gTooltipsOn = 1;
int gFastSend = 1;
int gJoinOnInvite = 0;
int gCatchEmails = 0;
int gCatchUrls = 0;
int gUrlNewBrowserWindow = 0;
int gUrlActivateBrowser = 0;
int gUrlSendParts = 3;
int gUrlDropUnmarked = 1;
int gAcceptSounds = 0;
int gSoundIgnoreWhilePlaying = 1;
int gSoundWarnMissing = 0;
int gUrlDoubleClickView = 0;
int gIalOn = 0;
int gNotifyInActive = 0;
int gShowJoinsParts = 1;
int gInvitesInActive = 1;
int gAutoGetExists = 0;
int gOptionsPage = 0;
int gFingerServerOn = 0;

// n4
int gColourIndexPopup = 1;
int gBeepQueryMessage = 0;
int gDccFillSpaces = 1;
int gShowModes = 1;
int gQueriesInActive = 0;
int gListMinUsers = 3;
int gListMaxUsers = 999;
int gListMatchTopics = 0;
int gListHideMatches = 0;
int gListHideNonAlnum = 1;
int gTimestampAll = 0;
// Read together with gDccLastPort. The pair is checked as a range after loading, so changing one
// default may need a change to the other.
int gDccFirstPort = 1024;
int gMoveServerTop = 0;
int gNotifyPopupOnConnect = 0;
int gListNoSort = 0;
int gChannelsFolderOnConnect = 1;
int gSwitchbarSide = 1;
int gSwitchbarHighlight = 1;
int gSwitchbarDccs = 1;
int gShowTopics = 1;
int gHighlightFlash = 1;
int gDccLastPort = 5000;

// n5
int gStatusInMdi = 1;
int gChannelInMdi = 1;
int gQueryInMdi = 1;
int gDccInMdi = 1;
int gFingerInMdi = 1;
int gNotifyInMdi = 1;
int gUrlListInMdi = 1;
int gChannelsListInMdi = 1;
int gLinksInMdi = 1;
int gFserveInMdi = 1;
int gPumpDcc = 0;
int gNoticesInActive = 0;
// The running value can differ from the stored one: SaveOptions folds every non-zero value to 1
// before it formats n5.
int gFastUpdate = 0;
int gEventBeeps = 1;
int gCloseLogsAfterWrite = 0;
int gChatInMdi = 1;
int gSwitchbarOn = 1;
int gSwitchbarSize = 24;
int gStripMask = 0;
int gLogStripCodes = 0;
int gInitWarning = 1;

namespace {

// One position of a comma list. The row's index in its table is the field's position in the file,
// and def replaces a field that is missing or empty.
struct OptionField {
  int* value;
  int def;
};

// The files hold no names, only positions, so inserting, removing or swapping rows shifts the
// meaning of settings already saved. A new option belongs at the end, with the counts in
// kOptionLists raised to match.
static const OptionField kOptionsN0[] = {
    {&gConnectOnStart, 0},
    {&gShowAddresses, 1},
    {&gBeepChannelMessage, 0},
    {&gIdentShowRequests, 0},
    {&gHighlightOn, 0},
    {&gNotifyOn, 0},
    {&gDdeDelay, 300},
    {&gRejoinOnKick, 0},
    {&gCancelAwayOnKey, 0},
    {&gIgnoreOn, 0},
    {&gSwitchbarFixedButtons, 1},
    {&gAliasEditorFile, 0},
    {&gAutoOpOn, 0},
    {&gProtectOn, 0},
    {&gDccSendRequestMode, 0},
    {&gAutoGetMinimised, 0},
    {&gDccSendDoneBeep, 1},
    {&gDccChatRequestMode, 0},
    {&gPerformOn, 0},
    {&gAutoChatMinimised, 0},
    {&gDccPacketSize, 512},
    {&gUseMessageWindow, 0},
    {&gPrefixOwnText, 1},
    {&gPopupEditorType, 0},
    {&gDccGetDoneBeep, 0},
    {&gDccChatDoneBeep, 0},
    {&gIdentOnlyConnecting, 1},
};
// gDisconnectSoundMode and gAlwaysGetHost, the 10th and 12th fields, are defined elsewhere but
// keep their place in this list. gCreateFoldersMode must stay last, because writeCount leaves out
// the final row.
static const OptionField kOptionsN1[] = {
    {&gBeepCount, 5},
    {&gBeepDelay, 50},
    {&gOnlineTimerOn, 0},
    {&gOnlineTimerResetOnConnect, 0},
    {&gOnlineHours, 0},
    {&gOnlineMinutes, 0},
    {&gOnlineSeconds, 0},
    {&gMultiLineEditbox, 0},
    {&gRemoteEditorFile, 0},
    {&gDisconnectSoundMode, 1},
    {&gSkipMotd, 0},
    {&gAlwaysGetHost, 1},
    {&gAutoLogChannels, 0},
    {&gAutoLogChats, 0},
    {&gMessageSoundMode, 1},
    {&gNoticeSoundMode, 1},
    {&gShowQuits, 1},
    {&gIconifyQuery, 1},
    {&gWhoisOnQuery, 0},
    {&gListenFileRequests, 0},
    {&gBeepInBuffer, 1},
    {&gInviteSoundMode, 1},
    {&gFileRequestPrivate, 1},
    {&gAutoArrange, 0},
    {&gMaxGetsPerUser, 5},
    {&gFlashSoundMode, 0},
    {&gMinimiseToTray, 0},
    {&gCreateFoldersMode, 1},
};
static const OptionField kOptionsN2[] = {
    {&gDccChatCloseOnEnd, 0},
    {&gSetupOnStart, 1},
    {&gGetDialogMinimise, 0},
    {&gDccSoundMode, 1},
    {&gLocalIpByServer, 1},
    {&gRawOn, 1},
    {&gCtcpsOn, 1},
    {&gDefaultLevel, 1},
    {&gAutoCascade, 0},
    {&gRequestDialogTimeout, 60},
    {&gDccTransferTimeout, 120},
    {&gDccGetCloseOnEnd, 0},
    {&gDccSendCloseOnEnd, 0},
    {&gEventsOn, 1},
    {&gLinksAsList, 1},
    {&gNotifyOnlyInWindow, 0},
    {&gHighlightSoundMode, 1},
    {&gFingerShowRequests, 1},
    {&gAltJoinPartQuit, 0},
    {&gFserveTimeout, 120},
    {&gMaxDccSends, 20},
    {&gMaxFileservers, 10},
    {&gAutoTile, 0},
    {&gTryNextInGroup, 1},
    {&gHighlightNicks, 1},
    {&gWhoisInActive, 0},
    {&gRejoinOnConnect, 0},
};
// gAlwaysGetIp, the 12th field, can be overruled by gAlwaysGetHost from n1, which is one reason
// the corrections wait until all the lists are read.
static const OptionField kOptionsN3[] = {
    {&gScrollbackLines, 500},
    {&gEscMinimises, 0},
    {&gUrlMarkedTop, 0},
    {&gDccOptionsPage, 0},
    {&gReconnectOn, 0},
    {&gDccSendMinimised, 0},
    {&gAutoOpRandomDelay, 1},
    {&gToolbarOn, 1},
    {&gTooltipsOn, 1},
    {&gFastSend, 1},
    {&gJoinOnInvite, 0},
    {&gAlwaysGetIp, 1},
    {&gCatchEmails, 0},
    {&gCatchUrls, 0},
    {&gUrlNewBrowserWindow, 0},
    {&gUrlActivateBrowser, 0},
    {&gUrlSendParts, 3},
    {&gUrlDropUnmarked, 1},
    {&gAcceptSounds, 0},
    {&gSoundIgnoreWhilePlaying, 1},
    {&gSoundWarnMissing, 0},
    {&gUrlDoubleClickView, 0},
    {&gIalOn, 0},
    {&gNotifyInActive, 0},
    {&gShowJoinsParts, 1},
    {&gInvitesInActive, 1},
    {&gAutoGetExists, 0},
    {&gOptionsPage, 0},
    {&gFingerServerOn, 0},
};
// The two ends of the DCC port range sit apart here, as the 13th and 26th fields, so neither can
// be checked against the other while the fields are being read.
static const OptionField kOptionsN4[] = {
    {&gColourIndexPopup, 1},
    {&gBeepQueryMessage, 0},
    {&gDccFillSpaces, 1},
    {&gShowModes, 1},
    {&gQueriesInActive, 0},
    {&gListMinUsers, 3},
    {&gListMaxUsers, 999},
    {&gListMatchTopics, 0},
    {&gListHideMatches, 0},
    {&gInvisible, 0},
    {&gListHideNonAlnum, 1},
    {&gTimestampAll, 0},
    {&gDccFirstPort, 1024},
    {&gMoveServerTop, 0},
    {&gRetryOn, 0},
    {&gRetryCount, 99},
    {&gRetryDelay, 60},
    {&gNotifyPopupOnConnect, 0},
    {&gListNoSort, 0},
    {&gChannelsFolderOnConnect, 1},
    {&gSwitchbarSide, 1},
    {&gSwitchbarHighlight, 1},
    {&gSwitchbarDccs, 1},
    {&gShowTopics, 1},
    {&gHighlightFlash, 1},
    {&gDccLastPort, 5000},
};
static const OptionField kOptionsN5[] = {
    {&gStatusInMdi, 1},
    {&gChannelInMdi, 1},
    {&gQueryInMdi, 1},
    {&gDccInMdi, 1},
    {&gFingerInMdi, 1},
    {&gNotifyInMdi, 1},
    {&gUrlListInMdi, 1},
    {&gChannelsListInMdi, 1},
    {&gLinksInMdi, 1},
    {&gFserveInMdi, 1},
    {&gDefaultPort, 6667},
    {&gPumpDcc, 0},
    {&gNoticesInActive, 0},
    {&gFastUpdate, 0},
    {&gEventBeeps, 1},
    {&gCloseLogsAfterWrite, 0},
    {&gChatInMdi, 1},
    {&gFloodOn, 0},
    {&gFloodTrigger, 300},
    {&gFloodQueueLines, 10},
    {&gFloodUserLines, 4},
    {&gFloodIgnoreSeconds, 0},
    {&gSwitchbarOn, 1},
    {&gSwitchbarSize, 24},
    {&gStripMask, 0},
    {&gLogStripCodes, 0},
    {&gInitWarning, 1},
};

// Ties a table to its counts. The counts are typed by hand: one that is too small silently ignores
// the last rows, and one that is too large reads past the end of the table.
struct OptionList {
  const OptionField* fields;
  int readCount;
  int writeCount;  // n1 reads one field more than it writes
};

// ORDER OPTION LISTS: n0 to n5.
const OptionList kOptionLists[kOptionListCount] = {
    {kOptionsN0, 27, 27}, {kOptionsN1, 28, 27}, {kOptionsN2, 27, 27},
    {kOptionsN3, 29, 29}, {kOptionsN4, 26, 26}, {kOptionsN5, 27, 27},
};

int Clamp(int value, int low, int high) { return value < low ? low : value > high ? high : value; }

// Fields stored as 16-bit unsigned numbers.
int AsPort(int value) { return static_cast<std::uint16_t>(value); }

// Corrections made while reading, in the order of the lists.
void ApplyReadingRules(int n0MissingOrEmpty) {
  // A stored 100 becomes 512 and 8192 becomes 4096; values between the bounds stay as they are.
  gDccPacketSize = Clamp(gDccPacketSize, 512, 4096);
  // An impossible minute or second discards the whole time, not just the bad part: 5 hours, 75
  // minutes, 10 seconds becomes 0, 0, 0.
  if (gOnlineMinutes >= 60 || gOnlineSeconds >= 60) gOnlineHours = gOnlineMinutes = gOnlineSeconds = 0;
  // With no n0 text, as with a new settings file, the default 1 turns into 2. A stored 0 is
  // respected and stays 0.
  if (gCreateFoldersMode != 0 && n0MissingOrEmpty) gCreateFoldersMode = 2;
  // This changes the option itself, so the next save writes 1 for gAlwaysGetIp in n3 even if the
  // file held 0.
  if (gAlwaysGetHost) gAlwaysGetIp = 1;
  // The fallback for a bad value is 1, while a missing field gets the table default 3.
  if (gUrlSendParts < 1 || gUrlSendParts > 3) gUrlSendParts = 1;
  // The number is cut to 16 bits before the range test, so 70000 wraps to 4464 and passes, while
  // 65636 wraps to 100 and is replaced by 1024.
  gDccFirstPort = AsPort(gDccFirstPort);
  if (gDccFirstPort < 1024 || gDccFirstPort > 64000) gDccFirstPort = 1024;
  if (gSwitchbarSide < 0 || gSwitchbarSide > 3) gSwitchbarSide = 0;
  gDccLastPort = AsPort(gDccLastPort);
  // The first port is already valid here. A reversed range resets both ends: 6000 to 5500 becomes
  // 1024 to 5000. Equal ports are kept as a range of one.
  if (gDccLastPort < gDccFirstPort) {
    gDccFirstPort = 1024;
    gDccLastPort = 5000;
  } else if (gDccLastPort > 64000) {
    // Lowering the last port to 64000 cannot reverse the range, because the first port is at most
    // 64000 by now.
    gDccLastPort = 64000;
  }
  gDefaultPort = AsPort(gDefaultPort);
  // This follows the 16-bit cut as well: 65540 wraps to 4 and so ends up as 6667.
  if (gDefaultPort < 10) gDefaultPort = 6667;
  if (gFloodTrigger < 100) gFloodTrigger = 100;
  gSwitchbarSize = Clamp(gSwitchbarSize, 22, 30);
}

}  // namespace

// Called once per table row with the same cursor, it walks through a writable text from left to
// right. Given "5,,7" and def 1, three calls return 5, 1 and 7, and any further call returns 1.
int ReadIntField(char** cursor, int def) {
  if (cursor == nullptr || *cursor == nullptr || **cursor == '\0') return def;
  char* field = *cursor;
  char* comma = std::strchr(field, ',');
  // The cursor moves on before the field is examined, so an empty or malformed field does not
  // shift the ones after it.
  if (comma != nullptr) {
    *comma = '\0';
    *cursor = comma + 1;
  } else {
    *cursor = nullptr;
  }
  // Tested before blanks are skipped: a field of no characters gives def, but one holding only
  // blanks goes on and gives 0.
  if (*field == '\0') return def;
  const char* p = field;
  while (*p == ' ' || *p == '\t') ++p;
  int sign = 1;
  if (*p == '-' || *p == '+') sign = *p++ == '-' ? -1 : 1;
  long long value = 0;
  // Parsing stops at the first character that is not a digit, so "12abc" gives 12.
  while (*p >= '0' && *p <= '9') {
    // Once value reaches the int maximum, further digits are consumed but not added. One last step
    // from below it gives at most about 21 billion, which long long holds, and the cap below
    // brings that back into int range.
    if (value < 0x7fffffffLL) value = value * 10 + (*p - '0');
    ++p;
  }
  if (value > 0x7fffffffLL) value = 0x7fffffffLL;
  // The cap applies before the sign, so the lowest possible result is -2147483647 and the cast
  // cannot overflow.
  return static_cast<int>(sign * value);
}

// The array must hold kOptionListCount entries. Every option in the tables is overwritten, either
// from its text or with its default, so no earlier value survives a call.
void ApplyOptionLists(const char* const lists[kOptionListCount]) {
  for (int n = 0; n < kOptionListCount; ++n) {
    // ReadIntField cuts commas out of its text, so it works on a copy. The zero fill leaves an
    // empty string for a null list, which gives every field its default.
    char buffer[kOptionValueSize] = {};
    if (lists[n] != nullptr) std::snprintf(buffer, sizeof buffer, "%s", lists[n]);
    char* cursor = buffer;
    const OptionList& list = kOptionLists[n];
    for (int i = 0; i < list.readCount; ++i) *list.fields[i].value = ReadIntField(&cursor, list.fields[i].def);
  }
  // Runs after the loop because some rules compare fields from different lists. The test looks at
  // the caller's text, since the buffers no longer exist here.
  ApplyReadingRules(lists[0] == nullptr || lists[0][0] == '\0');
}

// Joins the current values with commas and no trailing comma, in table order, so ReadIntField
// reads them back into the same options.
void FormatOptionList(int index, char* out, int size) {
  if (out == nullptr || size <= 0) return;
  // Set before the index is checked, so a bad index leaves the caller with an empty string.
  out[0] = '\0';
  if (index < 0 || index >= kOptionListCount) return;
  std::string text;
  const OptionList& list = kOptionLists[index];
  for (int i = 0; i < list.writeCount; ++i) {
    if (i > 0) text += ',';
    text += std::to_string(*list.fields[i].value);
  }
  // A text longer than size - 1 characters is cut off. With kOptionValueSize that cannot happen:
  // the longest list has 29 fields of at most 11 characters plus 28 commas, 347 in all.
  std::snprintf(out, static_cast<size_t>(size), "%s", text.c_str());
}

void LoadOptions() {
  std::string values[kOptionListCount];
  const char* lists[kOptionListCount] = {};
  for (int n = 0; n < kOptionListCount; ++n) {
    // Builds "n0" to "n5". Adding n to '0' gives a digit only up to 9, so this form allows ten
    // lists at most.
    char key[4] = {'n', static_cast<char>('0' + n), '\0', '\0'};
    char buffer[kOptionValueSize] = {};
    GetPrivateProfileString("options", key, "", buffer, sizeof buffer, gSettingsFile.c_str());
    // The buffer is gone after each pass, so the text is kept in values, which outlives the
    // pointers in lists until ApplyOptionLists returns.
    values[n] = buffer;
    // A missing key and an empty one both come back as an empty text, and both are passed on as
    // null.
    lists[n] = values[n].empty() ? nullptr : values[n].c_str();
  }
  ApplyOptionLists(lists);
}

void SaveOptions() {
  WriteSetting("options", nullptr, nullptr, gSettingsFile.c_str());
  // Has to come before the loop, because FormatOptionList reads the live variable when it builds
  // n5. A value of 3 is stored as 1 and is also 1 in the running program afterwards.
  if (gFastUpdate != 0) gFastUpdate = 1;
  for (int n = 0; n < kOptionListCount; ++n) {
    char key[4] = {'n', static_cast<char>('0' + n), '\0', '\0'};
    char list[kOptionValueSize];
    FormatOptionList(n, list, sizeof list);
    WriteSetting("options", key, list, gSettingsFile.c_str());
  }
}

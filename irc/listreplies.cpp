// Numeric replies that fill lists: the channel listing (321-323), and no such nick (401).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/commands.h"
#include "core/colours.h"
#include "core/config.h"
#include "core/core.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/window.h"
#include "ui/ui.h"

int gChannelsListState = 0;

constexpr int kListingReceiving = 2;
constexpr std::size_t kListedNameMin = 2;
constexpr std::size_t kListedNameMax = 50;

static int sListShown = 0;
static int sListTotal = 0;
static std::FILE* sListFile = nullptr;
static std::string sListHeader;  // server and time of the listing, shown in the caption at its end
static int sListFirstShown = 0;

static const char* Token(int index) { return index >= 0 && index < gServerTokenCount ? gServerTokens[index] : nullptr; }

static WindowInfo* ChannelsListRecord() { return gChannelsListWnd ? FindWindowByHandle(gChannelsListWnd) : nullptr; }

static void SetListCaption(bool withHeader) {
  if (!gChannelsListWnd) return;
  std::string caption = std::to_string(sListShown) + "/" + std::to_string(sListTotal) + " Channels";
  if (withHeader && !sListHeader.empty()) caption += " on " + sListHeader;
  SetWindowText(gChannelsListWnd, caption.c_str());
}

void StartChannelsList() {
  gChannelsListState = kListingReceiving;
  sListShown = 0;
  sListTotal = 0;
  sListFirstShown = 0;
  bool created = false;
  if (!gChannelsListWnd) {
    CreateWindowOfType("Channels List", WT_CHANNEL_LIST, 0);
    created = gChannelsListWnd != nullptr;
  }
  WindowInfo* record = ChannelsListRecord();
  if (record && record->listWnd) SendMessage(record->listWnd, LB_RESETCONTENT, 0, 0);
  if (created && record) {
    if (IsIconic(record->hwnd) || !IsWindowVisible(record->hwnd)) ShowWindow(record->hwnd, SW_RESTORE);
    SetWindowPos(record->hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    if (gActiveChild == record->hwnd && gAppActive && record->listWnd) SetFocus(record->listWnd);
  }
  SetListCaption(false);
  PrintSeparator(gStatusWnd, gColourInfo);
  PrintToWindow(gStatusWnd, "Listing channels", gColourNormal);
  const char* now = FormatCTime(static_cast<long long>(GetTimeNow()));
  sListHeader = gServerName;
  if (now) {
    std::string time = now;
    std::size_t end = time.find('\n');
    if (end != std::string::npos) time.resize(end);
    sListHeader += " " + time;
  }
  if (sListFile) std::fclose(sListFile);
  sListFile = nullptr;
  if (!gChannelsListFileName.empty() && gChannelsListFile != -2) {  // -2: a listing of named channels
    std::string path = gChannelsListFileName;
    if (path[0] != '/') path = gProgramDir + path;
    sListFile = OpenPrivateFile(path.c_str(), "w");
    if (sListFile) std::fprintf(sListFile, "%s\n", sListHeader.c_str());
  }
  PrepareChannelListFilters();
}

void CloseChannelsListFile() {
  if (sListFile) std::fclose(sListFile);
  sListFile = nullptr;
}

void EndChannelsList() {
  if (gChannelsListState != kListingReceiving) StartChannelsList();
  if (sListFile) std::fclose(sListFile);
  sListFile = nullptr;
  SetListCaption(true);
  sListHeader.clear();
  WindowInfo* record = ChannelsListRecord();
  if (record && gSwitchbarOn &&
      (IsIconic(record->hwnd) || !IsWindowVisible(record->hwnd) || (gActiveChild != record->hwnd && gSwitchbarHighlight)))
    MarkWindowActivity(record->hwnd);
  gChannelsListState = 0;
  EnableToolbarListButton(1);
  MessageBeep(0);
}

// Inserts a row into the list box in case-insensitive order, after its equals.
static LRESULT InsertSorted(HWND box, const std::string& row) {
  int low = 0;
  int high = static_cast<int>(SendMessage(box, LB_GETCOUNT, 0, 0));
  char text[kSettingsTextSize];
  while (low < high) {
    int middle = (low + high) / 2;
    LRESULT length = SendMessage(box, LB_GETTEXTLEN, middle, 0);
    text[0] = '\0';
    if (length >= 0 && length < static_cast<LRESULT>(sizeof text))
      SendMessage(box, LB_GETTEXT, middle, reinterpret_cast<LPARAM>(text));
    if (CompareNoCase(row.c_str(), text) >= 0)
      low = middle + 1;
    else
      high = middle;
  }
  return SendMessage(box, LB_INSERTSTRING, low, reinterpret_cast<LPARAM>(row.c_str()));
}

static bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// 322: :server 322 me #channel users :topic
int OnListEntryReply(int number) {
  if (gChannelsListState != kListingReceiving) StartChannelsList();
  int last = gTrailingIndex ? gTrailingIndex : gServerTokenCount - 1;
  const char* channel = Token(last - 2);
  const char* users = Token(last - 1);
  const char* topicToken = Token(last);
  std::size_t length = channel ? std::strlen(channel) : 0;
  if (last < 4 || !channel || !users || !IsChannelName(channel) || length < kListedNameMin || length > kListedNameMax)
    return -1;
  int count = ToInt(users);
  bool shown = count >= gListMinUsers && count <= gListMaxUsers;
  int saved = 1;
  std::string topic = topicToken ? topicToken : "";
  StripCtrlFSpans(topic);
  if (shown) {
    std::string filter = channel;
    if (gListMatchTopics) filter += " " + topic;
    for (char& c : filter)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    StripCodes(filter, kStripAll);
    shown = ChannelListFilter(filter.c_str(), &saved) != 0;
  }
  std::string row = std::string(" ") + channel + "\t" + users;
  if (!topic.empty()) row += "\t" + topic;
  if (row.find('\x1a') == std::string::npos) {
    WindowInfo* record = ChannelsListRecord();
    if (!record || !record->listWnd) shown = false;
    if (gListHideNonAlnum && !IsAlnum(channel[1])) {
      shown = false;
      saved = 0;
    }
    if (shown) {
      LRESULT at = gListNoSort ? SendMessage(record->listWnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()))
                               : InsertSorted(record->listWnd, row);
      if (at >= 0) SendMessage(record->listWnd, LB_SETITEMDATA, at, gColourListboxText);
      if (!sListFirstShown++) SendMessage(record->listWnd, LB_SETCURSEL, 0, 0);
      ++sListShown;
    }
    if (saved && sListFile) {
      if (topic.empty())
        std::fprintf(sListFile, "%s %s\n", channel, users);
      else
        std::fprintf(sListFile, "%s %s %s\n", channel, users, topic.c_str());
    }
  }
  ++sListTotal;
  if (sListTotal % 10 == 0) SetListCaption(false);
  FireRawEvent(number);
  return -1;
}

// 321: the listing starts.
int OnListStartReply(int number) {
  StartChannelsList();
  FireRawEvent(number);
  return -1;
}

// 323: :server 323 me :End of LIST
int OnListEndReply(int number) {
  EndChannelsList();
  gLineSeparatorAfter = 1;
  gServerText[0] = '\0';
  PrintServerTokens(gTrailingIndex);
  FireRawEvent(number);
  return -1;
}

// 263: the server is busy; a listing in progress ends.
int OnServerBusyReply(int number) {
  (void)number;
  if (gChannelsListState) EndChannelsList();
  gLineSeparatorBefore = 1;
  gLineSeparatorAfter = 1;
  return gTrailingIndex;
}

// 334: a listing in progress is left idle.
int OnListIdleReply(int number) {
  (void)number;
  if (gChannelsListState) {
    gChannelsListState = 0;
    EnableToolbarListButton(1);
  }
  return 3;
}

// 401: :server 401 me nick :No such nick/channel
int OnNoSuchNickReply(int number) {
  const char* nick = Token(3);
  if (nick) {
    UpdateNotifyPresence(nick, 0);
    StopPlayTo(nick);
    if (IsAddressBookWhois(nick)) {
      NoSuchAddressBookWhois();
      if (gAddressBookDlg) return -1;
      gLineSeparatorAfter = 1;
    }
  }
  if (!FireRawEvent(number)) return -1;
  FindWhoisTarget(nick, 0);
  PrintSeparator(gLineWindow, gColourInfo);
  gServerText[0] = '\0';
  PrintServerTokens(3);
  return -1;
}

void StopPlayTo(const char* nick) {
  for (PlayRequest* request = gPlayQueue; request; request = request->next)
    if (CompareNoCase(request->target, nick) == 0) request->target[0] = '\0';
}

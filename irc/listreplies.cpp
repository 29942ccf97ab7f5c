// Numeric replies that fill lists: the channel listing (321-323), and no such nick (401).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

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

// Runs a channel listing from its first reply to its last, and handles the reply for an unknown
// nick. StartChannelsList resets the counters, window, keys and file; OnListEntryReply then
// filters each channel, shows it and may save it; EndChannelsList closes the file and completes
// the caption. An entry or end reply that arrives with no listing being received starts one
// itself. Sorted inserts search a key cache that mirrors the list box, and fall back to reading
// the box when the two disagree.
int gChannelsListState = 0;

// Zero is the idle state. The 263 and 334 handlers treat any nonzero state as a listing in
// progress, while the entry and end replies ask for exactly this one.
constexpr int kListingReceiving = 2;
// Lengths include the leading channel character. The minimum of 2 also ensures that channel[1] is
// a real character when OnListEntryReply tests it.
constexpr std::size_t kListedNameMin = 2;
constexpr std::size_t kListedNameMax = 50;

// Rows put into the list box, while sListTotal also counts the channels that were filtered out;
// the caption shows both.
static int sListShown = 0;
static int sListTotal = 0;
// Null whenever the listing is not being saved, which the code that writes rows checks each time.
static std::FILE* sListFile = nullptr;
static std::string sListHeader;  // server and time of the listing, shown in the caption at its end
// Nonzero once a row has been shown, so that only the first one sets the selection.
static int sListFirstShown = 0;

static const char* Token(int index) { return index >= 0 && index < gServerTokenCount ? gServerTokens[index] : nullptr; }

static WindowInfo* ChannelsListRecord() { return gChannelsListWnd ? FindWindowByHandle(gChannelsListWnd) : nullptr; }

// The rows this listing inserted sorted, in the list box's order, each by its first bytes: a row's place is
// found by comparing those, and only a tie through all of them reads the item's text from the list box.
// They are kept while the list box holds exactly them (its count tells); otherwise each probe reads the
// list box as it did before.
constexpr std::size_t kRowKeyBytes = 23;
// Keeping blocks small bounds how many keys one insert has to shift, however long the listing
// grows.
constexpr std::size_t kRowKeyBlockMax = 1024;

struct RowKey {
  char bytes[kRowKeyBytes + 1];  // the first bytes of the row, NUL-ended
  bool cut;                      // the row goes on past them
};

// The blocks joined in order match the list box row by row: total is the sum of their sizes, and
// starts has one entry per block. No block stays empty, since KeyedPlace reads the last key of
// each one it probes.
struct ListingKeys {
  HWND box = nullptr;
  bool valid = false;
  int total = 0;
  std::vector<std::vector<RowKey>> blocks;
  std::vector<int> starts;  // the row of each block's first key
};

static ListingKeys sListingKeys;

// Given a box, this begins an empty valid cache, so the box must be empty as well. Given null, it
// switches the cache off until the next listing starts.
static void ForgetListingKeys(HWND box) {
  sListingKeys = ListingKeys{};
  sListingKeys.box = box;
  sListingKeys.valid = box != nullptr;
}

// Bytes from 0x80 up count as negative and sort before ASCII. The order has to agree with
// CompareNoCase, which decides the ties that the keys leave open.
static int FoldUpper(char c) {
  int s = static_cast<signed char>(c);
  return (s >= 'a' && s <= 'z') ? s - ('a' - 'A') : s;
}

// The text of an item as the sorted insert compares it: a text too long for the scratch buffer counts as empty.
static void ReadItemText(HWND box, int item, char (&text)[kSettingsTextSize]) {
  // A failed length query gives a negative value and leaves the text empty. The strict upper bound
  // keeps room for the closing NUL.
  LRESULT length = SendMessage(box, LB_GETTEXTLEN, item, 0);
  text[0] = '\0';
  if (length >= 0 && length < static_cast<LRESULT>(sizeof text))
    SendMessage(box, LB_GETTEXT, item, reinterpret_cast<LPARAM>(text));
}

static RowKey MakeRowKey(const std::string& row) {
  RowKey key{};
  // An overlong row gets an empty key, just as ReadItemText reads it as empty, so both ways of
  // searching place it alike.
  std::size_t length = row.size() < static_cast<std::size_t>(kSettingsTextSize) ? row.size() : 0;
  std::size_t kept = std::min(length, kRowKeyBytes);
  std::memcpy(key.bytes, row.data(), kept);
  key.bytes[kept] = '\0';
  // A row of exactly 23 bytes fits whole and is not cut; one of 24 bytes is, provided it is within
  // the scratch limit.
  key.cut = length > kept;
  return key;
}

// CompareNoCase of the row against the item whose key this is.
static int CompareWithKey(const char* row, const RowKey& key, HWND box, int item) {
  // The loop cannot run past either NUL: it ends at the first difference, at the end of the row,
  // or where a cut key runs out and the full text decides.
  for (std::size_t i = 0;; ++i) {
    if (key.bytes[i] == '\0' && key.cut) {
      char text[kSettingsTextSize];
      ReadItemText(box, item, text);
      return CompareNoCase(row, text);
    }
    int d = FoldUpper(row[i]) - FoldUpper(key.bytes[i]);
    if (d != 0 || row[i] == '\0') return d;
  }
}

// The place after the row's equals, found in the keys.
static int KeyedPlace(HWND box, const std::string& row) {
  ListingKeys& keys = sListingKeys;
  const char* text = row.c_str();
  std::size_t low = 0, high = keys.blocks.size();
  while (low < high) {  // the first block whose last key sorts after the row
    std::size_t middle = (low + high) / 2;
    const std::vector<RowKey>& block = keys.blocks[middle];
    int last = keys.starts[middle] + static_cast<int>(block.size()) - 1;
    if (CompareWithKey(text, block.back(), box, last) >= 0)
      low = middle + 1;
    else
      high = middle;
  }
  // The row sorts at or after every last key, or there are no blocks yet, so it goes at the end.
  if (low == keys.blocks.size()) return keys.total;
  const std::vector<RowKey>& block = keys.blocks[low];
  // This block's last key sorts after the row, so the search always settles on a place inside the
  // block.
  std::size_t first = 0, end = block.size();
  while (first < end) {
    std::size_t middle = (first + end) / 2;
    if (CompareWithKey(text, block[middle], box, keys.starts[low] + static_cast<int>(middle)) >= 0)
      first = middle + 1;
    else
      end = middle;
  }
  return keys.starts[low] + static_cast<int>(first);
}

static void AddListingKey(int at, const std::string& row) {
  ListingKeys& keys = sListingKeys;
  if (keys.blocks.empty()) {
    keys.blocks.emplace_back();
    keys.starts.push_back(0);
  }
  // Finds the last block starting at or before the place: with starts 0 and 512, place 600 falls
  // in the second block at offset 88.
  auto after = std::upper_bound(keys.starts.begin(), keys.starts.end(), at);
  std::size_t block = static_cast<std::size_t>(after - keys.starts.begin()) - 1;
  if (at == keys.total) block = keys.blocks.size() - 1;
  std::vector<RowKey>& entries = keys.blocks[block];
  entries.insert(entries.begin() + (at - keys.starts[block]), MakeRowKey(row));
  ++keys.total;
  // A block reaching 1025 keys is split into 512 and 513. The lower half is shortened before the
  // new block is inserted, because that insert can invalidate the entries reference.
  if (entries.size() > kRowKeyBlockMax) {
    std::vector<RowKey> upper(entries.begin() + kRowKeyBlockMax / 2, entries.end());
    entries.resize(kRowKeyBlockMax / 2);
    keys.blocks.insert(keys.blocks.begin() + static_cast<std::ptrdiff_t>(block) + 1, std::move(upper));
    keys.starts.insert(keys.starts.begin() + static_cast<std::ptrdiff_t>(block) + 1, 0);
  }
  // Every later block moves down by one row, and a block just split off still has a placeholder
  // start of 0, so the starts are rebuilt from the sizes.
  for (std::size_t k = block + 1; k < keys.blocks.size(); ++k)
    keys.starts[k] = keys.starts[k - 1] + static_cast<int>(keys.blocks[k - 1].size());
}

// Gives for example "120/4000 Channels"; the server and time are added only when the listing ends.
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
  // Must follow the reset of the list box, since the fresh cache assumes a box without rows.
  ForgetListingKeys(record ? record->listWnd : nullptr);
  // Only a newly created window is raised and given the focus; one that was already open stays
  // where the user has it.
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
    // The ctime format ends in a newline, which would otherwise get into the caption and the
    // file's first line.
    std::size_t end = time.find('\n');
    if (end != std::string::npos) time.resize(end);
    sListHeader += " " + time;
  }
  // A listing that was cut short may have left its file open.
  if (sListFile) std::fclose(sListFile);
  sListFile = nullptr;
  if (!gChannelsListFileName.empty() && gChannelsListFile != -2) {  // -2: a listing of named channels
    std::string path = gChannelsListFileName;
    // A relative name is appended to gProgramDir without adding a separator.
    if (path[0] != '/') path = gProgramDir + path;
    sListFile = OpenPrivateFile(path.c_str(), "w");
    if (sListFile) std::fprintf(sListFile, "%s\n", sListHeader.c_str());
  }
  PrepareChannelListFilters();
}

// The listing itself goes on: later entries are still shown but no longer saved.
void CloseChannelsListFile() {
  if (sListFile) std::fclose(sListFile);
  sListFile = nullptr;
}

void EndChannelsList() {
  // An end reply with no listing being received still opens an empty one, so the window and
  // caption are brought up to date.
  if (gChannelsListState != kListingReceiving) StartChannelsList();
  if (sListFile) std::fclose(sListFile);
  sListFile = nullptr;
  // The caption has to be set before the header is cleared, as it includes it.
  SetListCaption(true);
  sListHeader.clear();
  ForgetListingKeys(nullptr);
  WindowInfo* record = ChannelsListRecord();
  // The switchbar is marked when the window is minimized or hidden, or when it is merely not
  // active and highlighting is on.
  if (record && gSwitchbarOn &&
      (IsIconic(record->hwnd) || !IsWindowVisible(record->hwnd) || (gActiveChild != record->hwnd && gSwitchbarHighlight)))
    MarkWindowActivity(record->hwnd);
  gChannelsListState = 0;
  EnableToolbarListButton(1);
  MessageBeep(0);
}

// The place after the row's equals, probing the list box's texts.
static int ProbedPlace(HWND box, const std::string& row) {
  // With rows "a", "b", "b" and a new "b", low goes from 0 to 2 to 3, which puts the row after its
  // equals. A failed count is negative, skips the loop and gives place 0.
  int low = 0;
  int high = static_cast<int>(SendMessage(box, LB_GETCOUNT, 0, 0));
  char text[kSettingsTextSize];
  while (low < high) {
    int middle = (low + high) / 2;
    ReadItemText(box, middle, text);
    if (CompareNoCase(row.c_str(), text) >= 0)
      low = middle + 1;
    else
      high = middle;
  }
  return low;
}

// Inserts a row into the list box in case-insensitive order, after its equals.
static LRESULT InsertSorted(HWND box, const std::string& row) {
  ListingKeys& keys = sListingKeys;
  // The count shows whether rows were added or removed by other means, such as the unsorted
  // LB_ADDSTRING. Once it differs, the rest of the listing is placed by probing.
  bool keyed = keys.valid && keys.box == box && SendMessage(box, LB_GETCOUNT, 0, 0) == keys.total;
  if (!keyed) ForgetListingKeys(nullptr);
  int place = keyed ? KeyedPlace(box, row) : ProbedPlace(box, row);
  LRESULT at = SendMessage(box, LB_INSERTSTRING, place, reinterpret_cast<LPARAM>(row.c_str()));
  // The key is added only if the list box put the row exactly where asked; a failed insert drops
  // the cache instead.
  if (keyed && at == place) AddListingKey(place, row);
  else if (keyed) ForgetListingKeys(nullptr);
  return at;
}

static bool IsAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// 322: :server 322 me #channel users :topic
int OnListEntryReply(int number) {
  if (gChannelsListState != kListingReceiving) StartChannelsList();
  // Fields are counted back from the topic: with the topic at token 5, users is token 4 and the
  // channel token 3. Without a trailing part, the last token takes the topic's place.
  int last = gTrailingIndex ? gTrailingIndex : gServerTokenCount - 1;
  const char* channel = Token(last - 2);
  const char* users = Token(last - 1);
  const char* topicToken = Token(last);
  std::size_t length = channel ? std::strlen(channel) : 0;
  // A malformed entry is left out of the total and fires no raw event.
  if (last < 4 || !channel || !users || !IsChannelName(channel) || length < kListedNameMin || length > kListedNameMax)
    return -1;
  int count = ToInt(users);
  bool shown = count >= gListMinUsers && count <= gListMaxUsers;
  // Saving is decided apart from showing: a channel outside the user limits is hidden but still
  // written to the file, whereas ChannelListFilter can change both.
  int saved = 1;
  std::string topic = topicToken ? topicToken : "";
  StripCtrlFSpans(topic);
  if (shown) {
    std::string filter = channel;
    if (gListMatchTopics) filter += " " + topic;
    // The filter text is lowered in ASCII only and stripped of codes, while the row keeps the
    // original spelling.
    for (char& c : filter)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    StripCodes(filter, kStripAll);
    shown = ChannelListFilter(filter.c_str(), &saved) != 0;
  }
  std::string row = std::string(" ") + channel + "\t" + users;
  if (!topic.empty()) row += "\t" + topic;
  // A row containing the 0x1A character is neither shown nor saved, but still counts in the total.
  if (row.find('\x1a') == std::string::npos) {
    WindowInfo* record = ChannelsListRecord();
    // Without a list box only the showing stops; the entry can still go to the file.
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
  // The caption is refreshed every tenth channel, which spares a window update for each reply.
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
  // Unlike the 263 reply, this leaves the caption, file and keys alone; the next StartChannelsList
  // resets them.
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
    // When the address book asked for this nick and its dialog is open, the reply ends here: no
    // raw event fires and nothing is printed.
    if (IsAddressBookWhois(nick)) {
      NoSuchAddressBookWhois();
      if (gAddressBookDlg) return -1;
      gLineSeparatorAfter = 1;
    }
  }
  // Here a zero result from the raw event suppresses the printed reply; the listing handlers
  // ignore that result.
  if (!FireRawEvent(number)) return -1;
  FindWhoisTarget(nick, 0);
  PrintSeparator(gLineWindow, gColourInfo);
  gServerText[0] = '\0';
  PrintServerTokens(3);
  return -1;
}

// Requests to the nick stay linked in the queue with an empty target instead of being removed, so
// the walk can go on and cover several requests to the same nick.
void StopPlayTo(const char* nick) {
  for (PlayRequest* request = gPlayQueue; request; request = request->next)
    if (CompareNoCase(request->target, nick) == 0) request->target[0] = '\0';
}

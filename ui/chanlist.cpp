// The channels list filters, the LIST request, the list file's reader and the refill and saving of the
// Channels List window.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/colours.h"
#include "core/config.h"
#include "core/options.h"
#include "core/scramble.h"
#include "core/settings.h"
#include "core/textutil.h"
#include "core/util.h"
#include "core/window.h"
#include "core/winsettings.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/protect.h"
#include "platform/window.h"
#include "ui/ui.h"

// Turns the two filter texts into word lists, sends the LIST request, and moves list rows between
// a text file and the window's list box. RequestChannelsList empties the box and sends the
// request; FillChannelsListWindow reads the file line by line, tests a copy of each row without
// codes and adds the passing rows. A row has the form blank, name, tab, count and optionally tab,
// topic, and saving turns it back into a line of the file. The word lists are shared globals, so
// they must be split again after a filter changes and before rows are tested.
constexpr std::size_t kListFilterWords = 92;
constexpr std::size_t kListFilterTextMax = 255;
constexpr int kListFileLineSize = 700;  // a list file line is at most 699 characters
constexpr int kServerFeatureRangedList = 4;
constexpr int kServerFeatureMaskedList = 8;
constexpr int kListingNotSaved = -2;

std::string gListMatchText;
std::string gListHideText;
std::string gListLockPassword;
int gChannelsListFile = 0;
std::vector<std::string> gListMatchWords;
std::vector<std::string> gListHideWords;

namespace {

std::string ReadListSetting(const char* key) {
  char buffer[kSettingsTextSize] = {};
  GetPrivateProfileString("ChannelsList", key, "", buffer, sizeof buffer, gSettingsFile.c_str());
  return buffer;
}

// Runs of blanks count as one separator. Splitting stops at kListFilterWords words, and whatever
// follows in the text is dropped.
std::vector<std::string> SplitWords(const std::string& text) {
  std::vector<std::string> words;
  std::size_t at = 0;
  while (words.size() < kListFilterWords) {
    at = text.find_first_not_of(' ', at);
    if (at == std::string::npos) break;
    std::size_t end = text.find(' ', at);
    words.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    // After the last word this is npos, from which the next search finds nothing, so the loop
    // ends.
    at = end;
  }
  return words;
}

// A plain substring test that respects case. An empty word list gives false, which is why callers
// ask separately whether there are match words at all.
bool ContainsAny(const std::string& text, const std::vector<std::string>& words) {
  for (const std::string& word : words)
    if (text.find(word) != std::string::npos) return true;
  return false;
}

bool IsAlnumChar(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Accepts digits with an optional leading minus: "12" and "-5" pass, "", "-" and "1a" do not.
bool IsCountText(const std::string& text) {
  std::size_t at = text[0] == '-' ? 1 : 0;
  if (at >= text.size()) return false;
  for (; at < text.size(); ++at)
    if (text[at] < '0' || text[at] > '9') return false;
  return true;
}

void Lower(std::string& text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
}

HWND ListBoxOf(HWND window) {
  WindowInfo* record = window ? FindWindowByHandle(window) : nullptr;
  return record ? record->listWnd : nullptr;
}

void ShowRestored(HWND window) {
  if (IsIconic(window) || !IsWindowVisible(window)) ShowWindow(window, SW_RESTORE);
}

std::string ListTitle(int shown, int read) { return std::to_string(shown) + "/" + std::to_string(read) + " Channels"; }

// Whether a row (already stripped of codes) passes the filters.
bool RowPasses(const std::string& row) {
  // The caller must have made sure there is a tab; the name part and the count are both cut out
  // relative to it.
  std::size_t tab = row.find('\t');
  std::string filter = gListMatchTopics ? row : row.substr(0, tab);
  Lower(filter);
  std::size_t countStart = tab + 1;
  std::size_t countEnd = row.find('\t', countStart);
  std::string count = row.substr(countStart, countEnd == std::string::npos ? std::string::npos : countEnd - countStart);
  if (count.empty()) return false;
  int users = ToInt(count.c_str());
  // Both limits are inclusive.
  if (users < gListMinUsers || users > gListMaxUsers) return false;
  // Hiding is tested before matching, so a row with both a hide word and a match word is dropped.
  if (ContainsAny(filter, gListHideWords)) return false;
  if (!gListMatchWords.empty() && !ContainsAny(filter, gListMatchWords)) return false;
  if (gListHideNonAlnum) {
    // The first character that is not blank is the channel prefix, so the one after it decides: "
    // #chat" passes on 'c', while " ##chat" is dropped on '#'.
    std::size_t name = row.find_first_not_of(' ');
    if (name == std::string::npos || name + 1 >= row.size() || !IsAlnumChar(row[name + 1])) return false;
  }
  return true;
}

// Inserts a row in case-insensitive order, after its equals.
LRESULT InsertSorted(HWND box, const std::string& row) {
  int low = 0;
  int high = static_cast<int>(SendMessage(box, LB_GETCOUNT, 0, 0));
  std::string text;
  // A binary search for the first row greater than the new one, which needs a box already sorted
  // by the same comparison. With rows a, b, b, c and a new b, middle 2 moves low to 3, then middle
  // 3 moves high to 3, and the row goes in at 3.
  while (low < high) {
    int middle = (low + high) / 2;
    LRESULT length = SendMessage(box, LB_GETTEXTLEN, static_cast<WPARAM>(middle), 0);
    // One character more than the reported length, because LB_GETTEXT also writes the terminating
    // null.
    text.assign(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
    if (length > 0) SendMessage(box, LB_GETTEXT, static_cast<WPARAM>(middle), reinterpret_cast<LPARAM>(text.data()));
    if (CompareNoCase(row.c_str(), text.c_str()) >= 0)
      low = middle + 1;
    else
      high = middle;
  }
  // LB_INSERTSTRING puts the row exactly at the given index and returns that index, or a negative
  // value on failure, which the fill loop tests.
  return SendMessage(box, LB_INSERTSTRING, static_cast<WPARAM>(low), reinterpret_cast<LPARAM>(row.c_str()));
}

}  // namespace

void LoadChannelsListHide() {
  std::string stored = ReadListSetting("hide");
  gListHideText = stored.empty() ? std::string() : UnscrambleFromSettings(stored).substr(0, kListFilterTextMax);
}

// The lock password is a secret, so it is kept sealed for the user; a scrambled value of an older file
// is read as such and sealed when next saved.
void LoadChannelsListLock() {
  std::string stored = ReadListSetting("lock");
  // Cleared first, so a missing setting leaves no password from an earlier load.
  gListLockPassword.clear();
  if (stored.empty()) return;
  if (IsProtected(stored)) {
    Unprotect(stored, gListLockPassword);
  } else {
    gListLockPassword = UnscrambleFromSettings(stored);
  }
  if (gListLockPassword.size() > kListLockMax) gListLockPassword.resize(kListLockMax);
}

void LoadChannelsListSettings() {
  char name[kSettingsTextSize] = {};
  GetPrivateProfileString("ChannelFiles", "n0", "channels.txt", name, 256, gSettingsFile.c_str());
  // The default given above only covers a missing entry; an entry that is present but empty is
  // caught here.
  gChannelsListFileName = name[0] ? name : "channels.txt";
  LoadChannelsListHide();
  LoadChannelsListLock();
}

void SaveChannelsListHide() {
  if (gListHideText.empty()) return;
  WriteSetting("ChannelsList", "hide", ScrambleForSettings(gListHideText).c_str(), nullptr);
}

void SaveChannelsListLock() {
  if (gListLockPassword.empty()) return;
  std::string sealed;
  if (!Protect(gListLockPassword, sealed)) return;  // never stored in a form anyone can read back
  WriteSetting("ChannelsList", "lock", sealed.c_str(), nullptr);
}

void SaveChannelsListHideAndLock() {
  SaveChannelsListHide();
  SaveChannelsListLock();
}

// Leaves 0 <= minimum <= maximum <= 999. The minimum is settled first because the maximum is
// raised to it: 1200 and 50 become 999 and 999. A negative maximum becomes 999.
void ClampChannelsListRange() {
  if (gListMinUsers < 0) gListMinUsers = 0;
  if (gListMinUsers >= 1000) gListMinUsers = 999;
  if (gListMaxUsers < 0) gListMaxUsers = 999;
  if (gListMaxUsers < gListMinUsers) gListMaxUsers = gListMinUsers;
  if (gListMaxUsers >= 1000) gListMaxUsers = 999;
}

void SplitChannelsListFilters() {
  gListMatchWords = SplitWords(gListMatchText);
  // Cleared even when hiding is switched off, since the tests look only at this list and not at
  // the option.
  gListHideWords.clear();
  if (gListHideMatches && !gListHideText.empty()) gListHideWords = SplitWords(gListHideText);
}

void PrepareChannelListFilters() { SplitChannelsListFilters(); }

// Returns 1 when the text passes and 0 when it does not. The flag behind saved is set to 0 only
// for a hidden text and is otherwise left alone, so the caller must give it a value first.
int ChannelListFilter(const char* filterText, int* saved) {
  std::string text = filterText ? filterText : "";
  if (ContainsAny(text, gListHideWords)) {
    if (saved) *saved = 0;
    return 0;
  }
  return gListMatchWords.empty() || ContainsAny(text, gListMatchWords) ? 1 : 0;
}

// The request goes out whether or not the window is open. An argument replaces the user limits and
// masks altogether, and marks the listing with kListingNotSaved.
void RequestChannelsList(const char* argument) {
  gChannelsListState = 1;
  EnableToolbarListButton(0);
  if (HWND box = ListBoxOf(gChannelsListWnd)) {
    SendMessage(box, LB_RESETCONTENT, 0, 0);
    SetWindowText(gChannelsListWnd, "0/0 Channels");
    ShowRestored(gChannelsListWnd);
    ActivateWindow(gChannelsListWnd);
  }
  std::string line;
  gChannelsListFile = 0;
  if (argument && argument[0]) {
    line = std::string("LIST ") + argument + "\n";
    gChannelsListFile = kListingNotSaved;
  } else if (gServerFeatures & (kServerFeatureRangedList | kServerFeatureMaskedList)) {
    // The bounds in the request are exclusive, so each is widened by one: 5 to 100 users becomes
    // "LIST >4,<101". A minimum of 0 is sent as ">0" rather than ">-1".
    line = gListMinUsers == 0 ? "LIST >0,<" + std::to_string(gListMaxUsers + 1)
                              : "LIST >" + std::to_string(gListMinUsers - 1) + ",<" + std::to_string(gListMaxUsers + 1);
    // Only the first match word goes into the request, as it stood after the last split.
    if (!(gServerFeatures & kServerFeatureRangedList) && gListMatchTopics && !gListMatchWords.empty())
      line += " *" + gListMatchWords[0] + "*";
    line += "\n";
  } else {
    line = "LIST\n";
  }
  SendToServer(line.c_str(), 0);
}

// In raw mode returns the next line as it is, without its line feed. Otherwise lines without a
// name and a numeric count are skipped, and "#chat 12 Hello all" becomes " #chat", tab, "12", tab,
// "Hello all". Returns 0 at the end of the file and then leaves out unchanged.
int ReadChannelsListLine(std::FILE* file, std::string& out, int raw) {
  char buffer[kListFileLineSize];
  while (std::fgets(buffer, sizeof buffer, file)) {
    std::string line = buffer;
    std::size_t feed = line.rfind('\n');
    if (feed != std::string::npos) line.resize(feed);
    if (raw) {
      out = line;
      return 1;
    }
    std::size_t name = line.find_first_not_of(' ');
    if (name == std::string::npos) continue;
    std::size_t nameEnd = line.find(' ', name);
    if (nameEnd == std::string::npos) continue;
    std::size_t count = line.find_first_not_of(' ', nameEnd);
    if (count == std::string::npos) continue;
    std::size_t countEnd = line.find(' ', count);
    std::string users = line.substr(count, countEnd == std::string::npos ? std::string::npos : countEnd - count);
    if (!IsCountText(users)) continue;
    out = " " + line.substr(name, nameEnd - name) + "\t" + users;
    std::size_t topic = countEnd == std::string::npos ? std::string::npos : line.find_first_not_of(' ', countEnd);
    if (topic != std::string::npos) out += "\t" + line.substr(topic);
    return 1;
  }
  return 0;
}

void FillChannelsListWindow(int doNotSort) {
  HWND window = gChannelsListWnd;
  HWND box = ListBoxOf(window);
  if (!box) return;
  int read = 0;
  int shown = 0;
  int sinceTitle = 0;
  ShowRestored(window);
  BringWindowToTop(window);
  SendMessage(box, LB_RESETCONTENT, 0, 0);
  // The box stays hidden while it is filled, so it is not redrawn for each row.
  ShowWindow(box, SW_HIDE);
  SplitChannelsListFilters();
  std::string path = gChannelsListFileName;
  if (path.empty() || path[0] != '/') path = gProgramDir + path;
  std::FILE* file = OpenFileNoWait(path.c_str(), "r");
  std::string server;
  HCURSOR oldCursor = nullptr;
  if (!file) {
    MessageBeep(0);
  } else {
    oldCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    std::string row;
    // The first line holds the server name, so it is read raw and kept out of the row count.
    ReadChannelsListLine(file, server, 1);
    while (ReadChannelsListLine(file, row, 0)) {
      ++read;
      // The filters judge the copy without codes, while the box gets the original row with its
      // codes.
      std::string plain = row;
      StripCodes(plain, kStripAll);
      if (!plain.empty() && plain.find('\t') != std::string::npos && RowPasses(plain)) {
        LRESULT at = doNotSort ? SendMessage(box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.c_str()))
                               : InsertSorted(box, row);
        // A negative result means the box could not take the row, so the fill stops with what it
        // has.
        if (at < 0) break;
        SendMessage(box, LB_SETITEMDATA, static_cast<WPARAM>(at), gColourListboxText);
        ++shown;
      }
      // Counts rows read, not rows shown, so the title keeps moving even when the filters drop
      // nearly everything.
      if (++sinceTitle >= 100) {
        sinceTitle = 0;
        SetWindowText(window, ListTitle(shown, read).c_str());
      }
    }
    std::rewind(file);
    server.clear();
    ReadChannelsListLine(file, server, 1);
    std::fclose(file);
  }
  std::string title = ListTitle(shown, read);
  if (file && !server.empty()) title += " on " + server;
  SetWindowText(window, title.c_str());
  SetListHorizontalExtent(window, IDC_LISTBOX, nullptr, 2);
  ShowWindow(box, SW_SHOW);
  SendMessage(box, LB_SETCURSEL, 0, 0);
  if (file) SetCursor(oldCursor);
}

void SaveChannelsList(const char* path) {
  std::FILE* file = OpenFileNoWait(path, "w");
  if (!file) {
    MessageBeep(0);
    return;
  }
  HCURSOR oldCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  char title[kSettingsTextSize] = {};
  if (gChannelsListWnd) GetWindowText(gChannelsListWnd, title, sizeof title);
  // The server name comes from the window title as the fill writes it: "12/40 Channels on name"
  // yields "name". A title without " on " writes no server line.
  if (const char* on = std::strstr(title, " on ")) std::fprintf(file, "%s\n", on + 4);
  HWND box = ListBoxOf(gChannelsListWnd);
  int rows = box ? static_cast<int>(SendMessage(box, LB_GETCOUNT, 0, 0)) : 0;
  for (int i = 0; i < rows; ++i) {
    LRESULT length = SendMessage(box, LB_GETTEXTLEN, static_cast<WPARAM>(i), 0);
    if (length < 0) break;
    std::string row(static_cast<std::size_t>(length) + 1, '\0');
    SendMessage(box, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(row.data()));
    row.resize(std::strlen(row.c_str()));
    std::size_t name = row.find_first_not_of(' ');
    std::size_t tab = row.find('\t');
    // A row without both a name and a tab after it cannot be written as a list line.
    if (name == std::string::npos || tab == std::string::npos || tab <= name) continue;
    std::fputs(row.substr(name, tab - name).c_str(), file);
    std::size_t topicTab = row.find('\t', tab + 1);
    // The count runs from the first tab to the second, or to the end of a row that has no topic.
    std::string count = row.substr(tab + 1, topicTab == std::string::npos ? std::string::npos : topicTab - tab - 1);
    if (!count.empty()) std::fprintf(file, " %s", count.c_str());
    if (topicTab != std::string::npos && topicTab + 1 < row.size()) std::fprintf(file, " %s", row.c_str() + topicTab + 1);
    std::fputc('\n', file);
  }
  std::fclose(file);
  SetCursor(oldCursor);
}

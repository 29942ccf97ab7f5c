// Window identifiers: the active window, channels, queries and custom windows, a channel's topic and
// modes, input lines, printed and list lines, selected nicks, and the geometry of custom windows.
#include "script/ident_common.h"
#include "script/ident_handlers.h"
#include "script/texthelpers.h"

#include "core/core.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/window.h"

#include <cstring>
#include <string>
#include <vector>

constexpr size_t kLineValueLimit = 600;   // $line and $snicks stay below this many characters
constexpr int kEditboxMax = 499;          // $editbox gives at most this many characters
constexpr int kCaptionMax = 255;          // $window().title reads this much of the caption

// The text from the last "." of the identifier's word when a property followed, else "".
static std::string PropertyOf(const IdentWork& work) {
  // Without this test a dot that belongs to the word itself could be taken for the start of a
  // property. The result keeps its dot, so a word ending in "chan.topic" gives ".topic", the form
  // the comparisons below expect.
  if (!work.hasProperty) return {};
  size_t dot = work.word.rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(work.word.substr(dot));
}

// Records can stay in gWindowList without a window or marked WT_DISCARDED, so both list searches
// apply this test before they look at type or name.
static bool IsLiveRecord(const WindowInfo* record) { return record->hwnd != nullptr && record->type != WT_DISCARDED; }

// A leading "+" counts as a channel prefix, so "+5" is looked up as a name and not read as
// position 5.
static bool IsChannelName(const std::string& text) {
  return !text.empty() && (text[0] == '#' || text[0] == '&' || text[0] == '+');
}

// The n-th live record (from 1) that the test accepts, or null; count gets how many there are.
template <typename Test>
static WindowInfo* NthWindow(long long n, Test accepts, long long* count) {
  // The walk goes on after the match because count must cover the whole list. With n at 0 or less,
  // seen never equals n, so the result is null and only the count is useful; callers answer with
  // the count before they test for null.
  WindowInfo* found = nullptr;
  long long seen = 0;
  for (WindowInfo* record = gWindowList; record != nullptr; record = record->next) {
    if (!IsLiveRecord(record) || !accepts(record)) continue;
    if (++seen == n) found = record;
  }
  if (count != nullptr) *count = seen;
  return found;
}

static bool IsChannelWindow(const WindowInfo* record) { return record->type == WT_CHANNEL; }
static bool IsCustomWindow(const WindowInfo* record) { return record->type == WT_CUSTOM; }
// Queries proper: query-like windows whose name holds no blank.
static bool IsQueryWindow(const WindowInfo* record) {
  return record->type == WT_QUERY && record->name.find(' ') == std::string::npos;
}

// Names compare without regard to case and the first match in list order wins. The same tests
// serve here and in NthWindow, so a window reachable by name is also one that is counted by
// position.
static WindowInfo* FindWindowOfKind(const std::string& name, bool (*accepts)(const WindowInfo*)) {
  for (WindowInfo* record = gWindowList; record != nullptr; record = record->next)
    if (IsLiveRecord(record) && accepts(record) && EqualNoCase(record->name, name)) return record;
  return nullptr;
}

static std::string ListBoxText(HWND listBox, int index) {
  // LB_GETTEXT takes no buffer size, so the length has to be asked for first. A bad index gives
  // LB_ERR, which is negative, and ends as an empty text just like an empty entry.
  LRESULT length = SendMessage(listBox, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length <= 0) return {};
  // The extra character is room for the terminating NUL that LB_GETTEXT writes; the resize below
  // takes it off again, along with any surplus if the reported length was larger than the text.
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessage(listBox, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

// The indexes of the selected entries of a list box, in list order.
static std::vector<int> SelectedIndexes(HWND listBox) {
  std::vector<int> indexes;
  // LB_ERR is -1, so a failed count leaves the loop without a pass and the result empty. The
  // indexes are from 0, as list box messages want them.
  int count = static_cast<int>(SendMessage(listBox, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i)
    if (SendMessage(listBox, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) indexes.push_back(i);
  return indexes;
}

// Strips leading marks only: "@+bob" becomes "bob", and a text of nothing but marks becomes empty.
static std::string WithoutNickMarks(std::string nick) {
  size_t marks = nick.find_first_not_of("%+@");
  return marks == std::string::npos ? std::string() : nick.substr(marks);
}

// ---------------------------------------------------------------------------------------------------
// $active, $chan, $snicks (no arguments)

IdentResult IdentActive(IdentCall& call) {
  WindowInfo* record = FindWindowByHandle(gActiveChild);
  if (record == nullptr) return IR_VALUE;
  const std::string& name = record->name;
  // A query window that is not of subtype WST_MESSAGES and has a blank in its name is given as "="
  // and the last word, so "Chat bob" yields "=bob". Other windows give their name unchanged.
  size_t blank = name.rfind(' ');
  if (record->type == WT_QUERY && record->subType != WST_MESSAGES && blank != std::string::npos)
    SetIdentValue(call.value, "=" + name.substr(blank + 1));
  else
    SetIdentValue(call.value, name);
  return IR_VALUE;
}

IdentResult IdentChan(IdentCall& call) {
  WindowInfo* record = FindWindowByHandle(call.window);
  if (record == nullptr || record->type != WT_CHANNEL) return IR_VALUE;
  SetIdentValue(call.value, record->name);
  // The name must be set first, since the rest of the word is appended to the value already there.
  AppendIdentValue(call.value, call.rest);
  return IR_VALUE;
}

IdentResult IdentSnicks(IdentCall& call) {
  WindowInfo* record = FindWindowByHandle(call.window);
  if (record == nullptr || record->type != WT_CHANNEL || record->listWnd == nullptr) return IR_VALUE;
  std::string value;
  for (int index : SelectedIndexes(record->listWnd)) {
    std::string nick = WithoutNickMarks(ListBoxText(record->listWnd, index));
    // A nick that does not fit is passed over without ending the loop, so a shorter one later in
    // the list can still be added. Entries that were only marks are dropped here too, which avoids
    // empty items between commas.
    if (nick.empty() || value.size() + nick.size() >= kLineValueLimit) continue;
    if (!value.empty()) value += ',';
    value += nick;
  }
  SetIdentValue(call.value, value);
  return IR_VALUE;
}

// ---------------------------------------------------------------------------------------------------
// $chan(N), $chan(#name), $channel(N)

// The mode text "[+ntk key]" without its brackets; empty for "[+]".
static std::string ModesWithoutBrackets(const std::string& modes) {
  // Texts of three characters or fewer, such as "[+]", carry no mode letters and give an empty
  // result. A longer "[+ntk key]" loses its first bracket, then is cut at the first "]", leaving
  // "+ntk key".
  if (modes.size() <= 3) return {};
  std::string inner = modes.substr(modes[0] == '[' ? 1 : 0);
  return inner.substr(0, inner.find(']'));
}

// Whether the address list holds every nick of the channel; once it does the window keeps the mark.
static std::string ChannelIalState(WindowInfo* record) {
  // Once set, the mark spares later calls the walk over the nick list.
  if (record->ialComplete) return "$true";
  for (ListNode* entry = record->nickList; entry != nullptr; entry = entry->next) {
    // The lookup key is the bare nick followed by "!", so "@bob" is searched as "bob!". The first
    // nick not found settles the answer: "$inwho" while pendingWho is above 0, otherwise "$false".
    std::string key = WithoutNickMarks(entry->text != nullptr ? entry->text : "") + "!";
    if (UpdateIal(key.c_str(), nullptr, IAL_FIND) == nullptr) return record->pendingWho > 0 ? "$inwho" : "$false";
  }
  record->ialComplete = 1;
  return "$true";
}

static int ComputeChannel(IdentWork& work) {
  const ArgView& key = work.args[0].text;
  WindowInfo* record = nullptr;
  if (IsChannelName(key)) {
    record = FindWindowOfKind(key, IsChannelWindow);
  } else {
    long long count = 0;
    long long n = ReadLeadingLong(key);
    record = NthWindow(n, IsChannelWindow, &count);
    // This test comes before the null test below because NthWindow finds no record for such n, yet
    // the count is still the answer.
    if (n <= 0) {
      work.value = std::to_string(count);
      return 1;
    }
  }
  if (record == nullptr) return 1;
  std::string property = PropertyOf(work);
  std::string modes = ModesWithoutBrackets(record->modes);
  // Only the part before the first blank holds mode letters. In "+k lark" the letters are "+k", so
  // the "l" of the key is not mistaken for a limit.
  std::string modeLetters = modes.substr(0, modes.find(' '));
  // The key and the limit are given only while their letter is among the modes, whatever the
  // record still stores. A property that matches none of these falls through to the channel name.
  if (EqualNoCase(property, ".topic")) work.value = record->topic;
  else if (EqualNoCase(property, ".status")) work.value = record->joinState != 0 ? "joining" : "joined";
  else if (EqualNoCase(property, ".mode")) work.value = modes;
  else if (EqualNoCase(property, ".key")) work.value = modeLetters.find('k') != std::string::npos ? record->key : "";
  else if (EqualNoCase(property, ".limit"))
    work.value = modeLetters.find('l') != std::string::npos ? std::to_string(record->limit) : "";
  else if (EqualNoCase(property, ".ial")) work.value = ChannelIalState(record);
  else work.value = record->name;
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// $editbox(window), $line(window, N[, L]), $sline(window, N), $snick(#channel, N)

static int ComputeEditbox(IdentWork& work) {
  WindowInfo* record = FindWindowByName(work.args[0].text);
  if (record == nullptr || record->inputWnd == nullptr) return 1;
  // One character more than the limit leaves room for the NUL, and the zero fill makes a failed
  // read an empty text. GetWindowText cuts longer input to fit the buffer.
  char text[kEditboxMax + 1] = {};
  GetWindowText(record->inputWnd, text, sizeof text);
  work.value = text;
  return 1;
}

// Decides whether a line number refers to the list box or to printed rows. A list window uses its
// list box regardless of listChoice; a side-list window does so only for a nonzero choice, and
// otherwise its printed text is read.
static bool ReadsListBox(const WindowInfo* record, int listChoice) {
  return record->type == WT_CUSTOM && record->listWnd != nullptr &&
         (record->subType == WST_CUSTOM_LIST || (record->subType == WST_CUSTOM_SIDELIST && listChoice != 0));
}

static int ComputeLine(IdentWork& work) {
  WindowInfo* record = FindWindowByName(work.args[0].text);
  if (record == nullptr) return 1;
  long long n = ReadLeadingLong(work.args[1].text);
  int listChoice = work.args.size() > 2 ? ReadLeadingInt(work.args[2].text) : 0;
  if (ReadsListBox(record, listChoice)) {
    long long count = SendMessage(record->listWnd, LB_GETCOUNT, 0, 0);
    // N of 0 or less gives the number of entries; an N past the end leaves the value empty.
    if (n - 1 < 0) work.value = std::to_string(count);
    else if (n <= count) work.value = ListBoxText(record->listWnd, static_cast<int>(n - 1));
    return 1;
  }
  long long lines = 0;
  int lineId = -1;
  bool full = false;  // a row of the line would have passed the limit: the value ends before it
  for (ListNode* row = record->rows; row != nullptr; row = row->next) {
    if (row->aux1 != lineId) {
      lineId = row->aux1;
      ++lines;
      if (n > 0 && lines > n) break;
    }
    // Once full is set, later rows of the line are ignored even if they are short enough;
    // otherwise the value would have a gap in its middle.
    if (lines != n || full) continue;
    size_t length = std::strlen(row->text);
    if (work.value.size() + length >= kLineValueLimit) full = true;
    else work.value += row->text;
  }
  if (n <= 0) work.value = std::to_string(lines);
  return 1;
}

static int ComputeSline(IdentWork& work) {
  WindowInfo* record = FindWindowByName(work.args[0].text);
  if (record == nullptr || record->type != WT_CUSTOM || record->listWnd == nullptr) return 1;
  std::vector<int> selected = SelectedIndexes(record->listWnd);
  // With nothing selected the value stays empty even when N asks for the count, so a script sees
  // no "0" here.
  if (selected.empty()) return 1;
  long long n = ReadLeadingLong(work.args[1].text);
  if (n - 1 < 0) {
    work.value = std::to_string(selected.size());
  } else if (n <= static_cast<long long>(selected.size())) {
    int index = selected[static_cast<size_t>(n - 1)];
    // With entries 2 and 5 selected, counted from 0, N = 2 picks index 5: ".ln" gives "6", its
    // position counted from 1, and without it the entry's text is given.
    work.value = EqualNoCase(PropertyOf(work), ".ln") ? std::to_string(index + 1) : ListBoxText(record->listWnd, index);
  }
  return 1;
}

static int ComputeSnick(IdentWork& work) {
  // The arguments may come in either order. A channel name in second place means the number is
  // first, and both reads below follow this flag.
  bool swapped = IsChannelName(work.args[1].text);
  WindowInfo* record = FindWindowByName(work.args[swapped ? 1 : 0].text);
  if (record == nullptr || record->type != WT_CHANNEL || record->listWnd == nullptr) return 1;
  std::vector<int> selected = SelectedIndexes(record->listWnd);
  if (selected.empty()) return 1;
  long long n = ReadLeadingLong(work.args[swapped ? 0 : 1].text);
  if (n - 1 < 0) work.value = std::to_string(selected.size());
  else if (n <= static_cast<long long>(selected.size()))
    work.value = WithoutNickMarks(ListBoxText(record->listWnd, selected[static_cast<size_t>(n - 1)]));
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// $query(N), $query(nick)

static int ComputeQuery(IdentWork& work) {
  const ArgView& key = work.args[0].text;
  WindowInfo* record = nullptr;
  // The number 9999 is excepted from the positions and looked up as a name, like text that is not
  // an integer.
  if (IsInteger(key.c_str()) && ReadLeadingLong(key) != 9999) {
    long long count = 0;
    long long n = ReadLeadingLong(key);
    record = NthWindow(n, IsQueryWindow, &count);
    if (n <= 0) {
      work.value = std::to_string(count);
      return 1;
    }
  } else {
    record = FindWindowOfKind(key, IsQueryWindow);
  }
  if (record == nullptr) return 1;
  // An address that cannot be had falls back to the query's name, so ".address" on a found query
  // does not by itself give an empty value.
  std::string address = EqualNoCase(PropertyOf(work), ".address") ? QueryAddress(record) : std::string();
  work.value = address.empty() ? record->name : address;
  return 1;
}

// ---------------------------------------------------------------------------------------------------
// $window(N), $window(name)

static std::string SystemWindowGeometry(char which, const std::string& property) {
  // Any other character leaves the window null and the result empty. GetWindowRect reports screen
  // coordinates, so width and height are differences of the edges. With no property, or one not
  // listed here, the result is also empty.
  HWND window = which == '1' ? GetDesktopWindow() : which == '2' ? gMainWnd : which == '3' ? gMdiClient : nullptr;
  RECT rect = {};
  if (window == nullptr || !GetWindowRect(window, &rect)) return {};
  if (EqualNoCase(property, ".x")) return std::to_string(rect.left);
  if (EqualNoCase(property, ".y")) return std::to_string(rect.top);
  if (EqualNoCase(property, ".w")) return std::to_string(rect.right - rect.left);
  if (EqualNoCase(property, ".h")) return std::to_string(rect.bottom - rect.top);
  return {};
}

static std::string WindowState(WindowInfo* record) {
  // An invisible window counts as minimised as well. The order of the tests matters: such a window
  // is "hidden" if it is not in the switchbar, and only otherwise "minimized".
  bool minimised = IsIconic(record->hwnd) || !IsWindowVisible(record->hwnd);
  if (!record->inSwitchbar && minimised) return "hidden";
  if (minimised) return "minimized";
  if (IsZoomed(record->hwnd)) return "maximized";
  return "normal";
}

static std::string CustomWindowProperty(WindowInfo* record, const std::string& property) {
  RECT normal = {};
  if (EqualNoCase(property, ".x") || EqualNoCase(property, ".y") || EqualNoCase(property, ".w") ||
      EqualNoCase(property, ".h") || EqualNoCase(property, ".dx") || EqualNoCase(property, ".dy")) {
    GetNormalRect(record->hwnd, &normal);
    // The position of an MDI child is relative to the MDI client, so ".dx" and ".dy" convert it to
    // screen coordinates. For a window outside the MDI client they equal ".x" and ".y".
    POINT corner = {normal.left, normal.top};
    if (IsMdiChild(record->hwnd) && (EqualNoCase(property, ".dx") || EqualNoCase(property, ".dy")))
      ClientToScreen(gMdiClient, &corner);
    if (EqualNoCase(property, ".x")) return std::to_string(normal.left);
    if (EqualNoCase(property, ".y")) return std::to_string(normal.top);
    if (EqualNoCase(property, ".w")) return std::to_string(normal.right);
    if (EqualNoCase(property, ".h")) return std::to_string(normal.bottom);
    if (EqualNoCase(property, ".dx")) return std::to_string(corner.x);
    return std::to_string(corner.y);
  }
  if (EqualNoCase(property, ".dw") || EqualNoCase(property, ".dh")) {
    RECT area = {};
    // No text area gives an empty value, which a script can tell apart from a size of 0.
    if (GetTextArea(record->hwnd, &area, 0) == nullptr) return {};
    return std::to_string(EqualNoCase(property, ".dw") ? area.right - area.left : area.bottom - area.top);
  }
  if (EqualNoCase(property, ".bw") || EqualNoCase(property, ".bh")) {
    if (record->bgCache == nullptr) return {};
    return std::to_string(EqualNoCase(property, ".bw") ? record->bgCacheWidth : record->bgCacheHeight);
  }
  if (EqualNoCase(property, ".state")) return WindowState(record);
  if (EqualNoCase(property, ".mdi")) return IsMdiChild(record->hwnd) ? "$true" : "$false";
  if (EqualNoCase(property, ".font")) return record->fontFace;
  if (EqualNoCase(property, ".fontsize")) {
    // Hundreds are taken off until at most 100 remains: 412 gives 12, while 100 stays 100 and 200
    // gives 100.
    int size = record->fontSize;
    while (size > 100) size -= 100;
    return std::to_string(size);
  }
  // Only the first six characters are compared, so a longer property that begins with ".title" is
  // accepted too.
  if (property.size() >= 6 && EqualNoCase(property.substr(0, 6), ".title")) {
    char caption[kCaptionMax + 1] = {};
    GetWindowText(record->hwnd, caption, sizeof caption);
    // The title is what follows the first blank of the caption: "@win some text" gives "some
    // text", and a caption without a blank gives an empty title.
    const char* blank = std::strchr(caption, ' ');
    return blank != nullptr ? std::string(blank + 1) : std::string();
  }
  // An unknown property is answered with the window's name, the same as no property at all.
  return record->name;
}

static int ComputeWindow(IdentWork& work) {
  const ArgView& key = work.args[0].text;
  std::string property = PropertyOf(work);
  WindowInfo* record = nullptr;
  // The first character picks the lookup: a digit means a position among custom windows, "-" a
  // system window, and anything else a name.
  if (key[0] >= '0' && key[0] <= '9') {
    long long count = 0;
    long long n = ReadLeadingLong(key);
    record = NthWindow(n, IsCustomWindow, &count);
    if (n <= 0) {
      work.value = std::to_string(count);
      return 1;
    }
  } else if (key[0] == '-') {
    // Only the character after "-" is read, so "-2" with ".w" gives the width of the main window.
    // A lone "-" passes NUL, which matches no window and gives an empty value.
    work.value = SystemWindowGeometry(key.size() > 1 ? key[1] : '\0', property);
    return 1;
  } else {
    record = FindWindowOfKind(key, IsCustomWindow);
    // A custom window with this name takes precedence; the MDI client's own record is used only
    // when the search found none.
    if (record == nullptr && EqualNoCase(key, "@mdi")) record = gMdiClientInfo;
  }
  if (record == nullptr) return 1;
  work.value = property.empty() ? record->name : CustomWindowProperty(record, property);
  return 1;
}

IdentResult IdentChannel(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeChannel}); }
IdentResult IdentEditbox(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeEditbox}); }
// The bounds 2 and 3 must agree with ComputeLine, which reads args[1] without a check but tests
// the size before it reads args[2].
IdentResult IdentLine(IdentCall& call) { return RunIdentSpec(call, {2, 3, 0, ComputeLine}); }
IdentResult IdentQuery(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeQuery}); }
IdentResult IdentSline(IdentCall& call) { return RunIdentSpec(call, {2, 2, 0, ComputeSline}); }
IdentResult IdentSnick(IdentCall& call) { return RunIdentSpec(call, {2, 2, 0, ComputeSnick}); }
IdentResult IdentWindow(IdentCall& call) { return RunIdentSpec(call, {1, 1, 0, ComputeWindow}); }

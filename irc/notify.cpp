// Notify list: the nicks whose presence is followed, ISON polling, the reports and the Notify window.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "commands/commands.h"
#include "core/colours.h"
#include "core/linelist.h"
#include "core/options.h"
#include "core/print.h"
#include "core/settings.h"
#include "core/util.h"
#include "core/window.h"
#include "core/winsettings.h"
#include "irc/irc.h"
#include "platform/controls.h"
#include "platform/files.h"
#include "platform/profile.h"
#include "platform/window.h"
#include "script/errors.h"
#include "script/script.h"
#include "ui/ui.h"

// Follows the presence of a list of nicks by asking the server with ISON, then reports who came
// and who left through windows, sounds and script events. PollNotifyList spreads the nicks over
// request lines queued in gIsonPending; OnNotifyIsonReply swaps them for answers in the order
// sent, and the last answer runs EvaluateNotifyCheck, which compares each entry's onIrc with the
// answers. UpdateNotifyPresence changes a single nick between checks. The entries form one sorted
// list whose head's prev points at the tail while the tail's next is null, a shape that inserting
// and unlinking must keep.
NotifyEntry* gNotifyList = nullptr;
// Lines of the check under way, in sending order: value 1 marks a request still waiting, value 2
// an answer. Null means that no check is open and a new poll may send.
ListNode* gIsonPending = nullptr;
int gNotifyPollCounter = 0;
int gNotifyPollPeriod = kNotifyShortestPeriod;
// While set, the evaluation also tells the user when nobody is on IRC and signals arrivals on the
// toolbar.
int gNotifyFullCheck = 0;
// Set until the next evaluation, which then forgets the stored presence first;
// UpdateNotifyPresence ignores changes meanwhile.
int gNotifyFirstCheck = 0;

static constexpr std::size_t kIsonLineLimit = 500;
static constexpr std::size_t kWhoisLineLimit = 650;

// Keeps at most keep bytes, and snprintf bounds the result to size with its terminator. Null text
// gives an empty field.
static void CopyCut(char* field, std::size_t size, const char* text, std::size_t keep) {
  std::snprintf(field, size, "%.*s", static_cast<int>(keep), text ? text : "");
}

static const char* WithoutPlus(const char* nick) { return nick && nick[0] == '+' ? nick + 1 : nick; }

// A leading "+" is only the whois mark and is not stored in the nick, so "+bob" and "bob" find the
// same entry.
NotifyEntry* FindNotifyEntry(const char* nick) {
  nick = WithoutPlus(nick);
  if (!nick || !nick[0]) return nullptr;
  for (NotifyEntry* entry = gNotifyList; entry; entry = entry->next)
    if (CompareNoCase(entry->nick, nick) == 0) return entry;
  return nullptr;
}

// Stops at the first entry that sorts after the new one, so equal nicks would keep their order of
// arrival. The list takes over the pointer; RemoveNotifyEntry and FreeNotifyList delete it.
void InsertNotifyEntry(NotifyEntry* entry) {
  NotifyEntry* before = gNotifyList;
  while (before && CompareNoCase(before->nick, entry->nick) <= 0) before = before->next;
  if (!gNotifyList) {
    entry->prev = entry;
    entry->next = nullptr;
    gNotifyList = entry;
    return;
  }
  if (!before) {  // at the tail
    NotifyEntry* tail = gNotifyList->prev;
    tail->next = entry;
    entry->prev = tail;
    entry->next = nullptr;
    gNotifyList->prev = entry;
    return;
  }
  entry->next = before;
  // When before is the head, its prev is the tail, so the new head inherits the tail pointer here
  // without a case of its own.
  entry->prev = before->prev;
  if (before == gNotifyList)
    gNotifyList = entry;
  else
    before->prev->next = entry;
  before->prev = entry;
}

// Only takes the entry out of the chain; the caller still has to delete it. The entry must be in
// the list, since the head is read without a test.
static void UnlinkNotifyEntry(NotifyEntry* entry) {
  NotifyEntry* tail = gNotifyList->prev;
  if (entry == gNotifyList) {
    gNotifyList = entry->next;
    // The new head must take over the tail pointer, or the next append would start from the wrong
    // entry. With two entries the remaining one ends up pointing at itself.
    if (gNotifyList) gNotifyList->prev = tail;
    return;
  }
  entry->prev->next = entry->next;
  if (entry->next)
    entry->next->prev = entry->prev;
  else
    gNotifyList->prev = entry->prev;
}

int RemoveNotifyEntry(const char* nick) {
  NotifyEntry* entry = FindNotifyEntry(nick);
  if (!entry) return 0;
  UnlinkNotifyEntry(entry);
  delete entry;
  return 1;
}

void FreeNotifyList() {
  while (gNotifyList) {
    NotifyEntry* next = gNotifyList->next;
    delete gNotifyList;
    gNotifyList = next;
  }
}

int AddNotifyEntry(const char* nick, const char* note, const char* sound) {
  // An empty nick, or a lone "+", counts as success, so that LoadNotifyList goes on; 0 is kept for
  // lack of memory.
  if (!nick || !WithoutPlus(nick)[0]) return 1;
  // Adding a nick that is already listed replaces its entry, along with the note, sound and whois
  // mark.
  RemoveNotifyEntry(nick);
  NotifyEntry* entry = new (std::nothrow) NotifyEntry;
  if (!entry) {
    ReportCommandError(nullptr, "notify", "Notify", CE_NO_MEMORY);
    return 0;
  }
  entry->whois = nick[0] == '+';
  CopyCut(entry->nick, sizeof entry->nick, WithoutPlus(nick), kNotifyNickMax);
  CopyCut(entry->note, sizeof entry->note, note, kNotifyNoteMax);
  if (sound && sound[0]) {
    std::string path = sound;
    MakeAbsolutePath(path);
    CopyCut(entry->sound, sizeof entry->sound, path.c_str(), kNotifySoundMax);
  }
  InsertNotifyEntry(entry);
  return 1;
}

// Cuts text at the marker; what followed it, or "" when there was no marker.
static std::string CutAt(std::string& text, const char* marker) {
  std::size_t at = text.find(marker);
  if (at == std::string::npos) return std::string();
  std::string rest = text.substr(at + std::strlen(marker));
  text.resize(at);
  return rest;
}

void LoadNotifyList() {
  FreeNotifyList();
  // Keys are read as n0, n1 and so on up to the first missing or empty one, so a gap in the
  // numbers ends the list.
  for (int i = 0;; ++i) {
    char key[16], value[kSettingsTextSize];
    std::snprintf(key, sizeof key, "n%d", i);
    GetPrivateProfileString("notify", key, "", value, sizeof value, gSettingsFile.c_str());
    if (!value[0]) return;
    std::string text = value;
    // The sound is cut off before the note because it is saved last: "+bobNOTE:friendWAVE:a.wav"
    // first gives "a.wav", then "friend", and leaves "+bob" as the nick.
    std::string sound = CutAt(text, "WAVE:");
    std::string note = CutAt(text, "NOTE:");
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (!AddNotifyEntry(text.c_str(), note.c_str(), sound.c_str())) {
      FreeNotifyList();
      return;
    }
  }
}

void SaveNotifyList() {
  WriteSetting("notify", nullptr, nullptr, nullptr);
  int index = 0;
  for (NotifyEntry* entry = gNotifyList; entry; entry = entry->next) {
    std::string value = entry->whois ? "+" : "";
    value += entry->nick;
    if (entry->note[0]) value += std::string("NOTE:") + entry->note;
    if (entry->sound[0]) value += std::string("WAVE:") + MakeRelativePath(entry->sound);
    char key[16];
    // The index rises without gaps, as LoadNotifyList needs.
    std::snprintf(key, sizeof key, "n%d", index++);
    WriteSetting("notify", key, value.c_str(), nullptr);
  }
}

// The notify window's list box, null while the window is closed.
static HWND NotifyListBox() { return gNotifyWnd ? GetDlgItem(gNotifyWnd, IDC_LISTBOX) : nullptr; }

static std::string WindowLine(const NotifyEntry* entry) {
  std::string line(entry->nick, std::strcspn(entry->nick, "!"));
  // The blank stays even without a note: UpdateNotifyWindowEntry searches for the nick plus this
  // blank, so that "bob" does not match the line of "bobby".
  line += " ";
  if (entry->note[0]) line += std::string("(") + entry->note + ")";
  return line;
}

static void AddWindowLine(HWND list, const NotifyEntry* entry) {
  std::string line = WindowLine(entry);
  LRESULT index = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(line.c_str()));
  // A negative index is the list box's error result, and there is then no item to colour.
  if (index >= 0) SendMessage(list, LB_SETITEMDATA, static_cast<WPARAM>(index), gColourListboxText);
}

// Brings the list box in line with entry->onIrc, so callers set that field first. A line is added
// only when none is found, so a repeated call makes no duplicate.
void UpdateNotifyWindowEntry(NotifyEntry* entry) {
  HWND list = NotifyListBox();
  if (!gNotifyOn || !list) return;
  std::string prefix(entry->nick, std::strcspn(entry->nick, "!"));
  prefix += " ";
  LRESULT found = SendMessage(list, LB_FINDSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(prefix.c_str()));
  if (found < 0 && entry->onIrc) AddWindowLine(list, entry);
  if (found >= 0 && !entry->onIrc) SendMessage(list, LB_DELETESTRING, static_cast<WPARAM>(found), 0);
  SetToolbarNotifyImage(0);
}

int OpenNotifyWindow() {
  SetToolbarNotifyImage(0);
  if (gNotifyWnd) {
    if (IsIconic(gNotifyWnd) || !IsWindowVisible(gNotifyWnd))
      ShowWindow(gNotifyWnd, SW_RESTORE);
    else
      BringWindowToTop(gNotifyWnd);
    return 1;
  }
  if (!CreateWindowOfType("Notify List", WT_NOTIFY_LIST, 0) || !gNotifyWnd) return 0;
  HWND list = NotifyListBox();
  if (!list) return 1;
  // The window starts from the presence already known; later changes arrive through
  // UpdateNotifyWindowEntry.
  for (NotifyEntry* entry = gNotifyList; entry; entry = entry->next)
    if (entry->onIrc) AddWindowLine(list, entry);
  SetListHorizontalExtent(gNotifyWnd, IDC_LISTBOX, nullptr, 2);
  SendMessage(list, LB_SETCURSEL, 0, 0);
  return 1;
}

void ResetNotifyState() {
  if (HWND list = NotifyListBox()) SendMessage(list, LB_RESETCONTENT, 0, 0);
  for (NotifyEntry* entry = gNotifyList; entry; entry = entry->next) {
    entry->onIrc = 0;
    entry->state = 0;
  }
  // Holds only until the next poll that sends, because PollNotifyList sets this flag anew from its
  // argument.
  gNotifyFullCheck = 1;
}

void SetNotifyPollPeriod() {
  int count = 0;
  for (NotifyEntry* entry = gNotifyList; entry; entry = entry->next) ++count;
  // The period grows with the list: it is the number of entries, but not less than
  // kNotifyShortestPeriod.
  gNotifyPollPeriod = count < kNotifyShortestPeriod ? kNotifyShortestPeriod : count;
}

static void SendIsonLine(const std::string& line) {
  // Appending keeps the queue in sending order, which is how OnNotifyIsonReply pairs a reply with
  // its request.
  ListNode* head = ListAdd(gIsonPending, line.c_str(), LIST_APPEND, 1);
  if (head) gIsonPending = head;
  std::string copy = line;  // the send path may cut its text
  SendToServer(copy.data(), 0);
}

void PollNotifyList(int full) {
  SetNotifyPollPeriod();
  // Replies are paired by order alone, so a second batch must not be sent while the first is still
  // open.
  if (gIsonPending) {
    gNotifyPollCounter = gNotifyPollPeriod;
    return;
  }
  gNotifyFullCheck = 0;
  std::string line = "ISON";
  for (NotifyEntry* entry = gNotifyList; entry; entry = entry->next) {
    // Counts the blank before the nick: a line of 490 with a nick of 9 reaches 500 and is sent
    // first, which leaves at most 499 characters before the newline.
    if (line.size() + 1 + std::strlen(entry->nick) >= kIsonLineLimit) {
      SendIsonLine(line + "\n");
      line = std::string("ISON ") + entry->nick;
    } else {
      line += std::string(" ") + entry->nick;
    }
    entry->state = 0;
  }
  // A size of 4 is the bare "ISON" of an empty list; nothing is sent then, and no evaluation
  // follows.
  if (line.size() > 4) SendIsonLine(line + "\n");
  gNotifyPollCounter = 0;
  if (full) gNotifyFullCheck = 1;
}

void MarkFirstNotifyCheck() { gNotifyFirstCheck = 1; }

void BeginNotifyChecks() {
  if (!gNotifyOn) return;
  // Marked before polling, so that presence left from an earlier connection is dropped when the
  // answers are evaluated.
  MarkFirstNotifyCheck();
  PollNotifyList(1);
  if (gNotifyPopupOnConnect) OpenNotifyWindow();
}

// Tells whether an answer received in this check names the entry. Requests still waiting are
// skipped, as they name the nick whether it is on or not.
int IsPendingIson(const NotifyEntry* entry) {
  for (ListNode* line = gIsonPending; line; line = line->next) {
    if (line->value != 2) continue;
    const char* p = line->text;
    while (*p) {
      p += std::strspn(p, " ");
      std::size_t length = std::strcspn(p, " ");
      // Whole words are compared without regard to case, so "bob" is not found inside "bobby"; the
      // length test passes over trailing blanks.
      if (length && CompareNoCase(std::string(p, length).c_str(), entry->nick) == 0) return 1;
      p += length;
    }
  }
  return 0;
}

// With framed set the status line gets its own separators; EvaluateNotifyCheck passes 0 because it
// frames all its reports as one block.
void ReportNotifyChange(NotifyEntry* entry, int on, int framed) {
  if (gNotifyOnlyInWindow) return;
  std::string line = "*** ";
  line.append(entry->nick, std::strcspn(entry->nick, "!"));
  if (on) {
    line += " is on IRC";
    if (entry->note[0]) line += std::string(" (") + entry->note + ")";
  } else {
    line += " has left IRC";
  }
  int colour = GetColourByName("Notify text");
  WindowInfo* active = gActiveChild ? FindWindowByHandle(gActiveChild) : nullptr;
  if (gNotifyInActive && active && (active->type == WT_CHANNEL || active->type == WT_QUERY)) {
    gPrintWrap = 0;
    gPrintTimestamp = 1;
    PrintToWindow(gActiveChild, line, colour);
  }
  gPrintWrap = 0;
  gPrintTimestamp = 1;
  if (framed)
    PrintSeparated(gStatusWnd, line, colour);
  else
    PrintToWindow(gStatusWnd, line, colour);
}

static void FireNotifyEvent(const char* name) {
  if (!gEventsOn) return;
  gHalted = 0;
  FireEvent(name, EP_ON);
}

// Returns 1 when the nick is in the list, even if its presence did not change, and 0 when the call
// was ignored.
int UpdateNotifyPresence(const char* nick, int present) {
  if (!gNotifyOn || gNotifyFirstCheck || !nick || !nick[0] || std::strlen(nick) > kNotifyNickMax) return 0;
  // Clearing the other marks leaves at most this entry with state 2 (came) or 3 (left) when the
  // event fires.
  for (NotifyEntry* entry = gNotifyList; entry; entry = entry->next) entry->state = 0;
  NotifyEntry* entry = FindNotifyEntry(nick);
  if (!entry) return 0;
  if (present && !entry->onIrc) entry->state = 2;
  if (!present && entry->onIrc) entry->state = 3;
  entry->onIrc = present ? 1 : 0;
  UpdateNotifyWindowEntry(entry);
  if (entry->state == 2) {
    ReportNotifyChange(entry, 1, 1);
    FireNotifyEvent("NOTIFY");
  } else if (entry->state == 3) {
    ReportNotifyChange(entry, 0, 1);
    FireNotifyEvent("UNOTIFY");
  }
  return 1;
}

// Lights the toolbar's notify button, and marks a minimised or hidden notify window.
static void MarkNotifyArrivals() {
  if (gNotifyWnd && (IsIconic(gNotifyWnd) || !IsWindowVisible(gNotifyWnd))) {
    SetToolbarNotifyImage(1);
    MarkWindowActivity(gNotifyWnd);
  } else if (!gNotifyWnd || gNotifyWnd != gActiveChild) {
    // Reached with the window closed, or visible but not active; a visible, active window needs no
    // signal.
    SetToolbarNotifyImage(1);
  }
}

// Compares every entry with the answers of the whole check and reports who came and who left.
void EvaluateNotifyCheck() {
  // With onIrc cleared, every nick in the answers counts as an arrival and none as having left.
  if (gNotifyFirstCheck) {
    gNotifyFirstCheck = 0;
    for (NotifyEntry* entry = gNotifyList; entry; entry = entry->next) {
      entry->onIrc = 0;
      entry->state = 0;
    }
  }
  bool opened = false, cameOn = false, left = false;
  auto openBlock = [&] {
    // Draws the opening separator once, before the first report. In window-only mode opened stays
    // false, so the closing separator is left out too.
    if (!opened && !gNotifyOnlyInWindow) PrintSeparator(gStatusWnd, gColourInfo);
    opened = opened || !gNotifyOnlyInWindow;
  };
  std::string whois = "WHOIS ";
  int whoisNicks = 0;
  char scratch[kSettingsTextSize];
  for (NotifyEntry* entry = gNotifyList; entry; entry = entry->next) {
    int reported = IsPendingIson(entry);
    if (entry->onIrc && !reported) {
      entry->state = 3;
      // Must change before the window update, which reads onIrc to choose between adding and
      // deleting.
      entry->onIrc = 0;
      UpdateNotifyWindowEntry(entry);
      openBlock();
      ReportNotifyChange(entry, 0, 0);
      left = true;
    } else if (!entry->onIrc && reported) {
      entry->state = 2;
      entry->onIrc = 1;
      UpdateNotifyWindowEntry(entry);
      openBlock();
      ReportNotifyChange(entry, 1, 0);
      if (entry->sound[0] && FileExists(entry->sound)) PlaySoundFile(entry->sound, scratch, 2);
      std::string nick(entry->nick, std::strcspn(entry->nick, "!"));
      // Arrivals share one request, such as "WHOIS bob,alice"; a nick that would bring it to the
      // limit is left out of it.
      if (entry->whois && whois.size() + nick.size() + 1 < kWhoisLineLimit) {
        if (whoisNicks++) whois += ",";
        whois += nick;
      }
      cameOn = true;
    } else {
      entry->state = 1;
    }
  }
  if (whoisNicks) SendToServer((whois + "\n").c_str(), 0);
  // The answers can go only now, since IsPendingIson reads them for each entry in the loop above.
  ListFree(gIsonPending);
  gIsonPending = nullptr;
  if (gNotifyFullCheck) {
    gNotifyFullCheck = 0;
    bool anyoneOn = false;
    for (NotifyEntry* entry = gNotifyList; entry; entry = entry->next) anyoneOn = anyoneOn || entry->onIrc;
    if (!cameOn && !left && !anyoneOn && !gNotifyOnlyInWindow) {
      openBlock();
      PrintToWindow(gStatusWnd, "*** Nobody of your notify list is on IRC", gColourInfo);
      opened = true;
    }
    // Comes after the loop because UpdateNotifyWindowEntry sets the toolbar image back to 0 for
    // each change.
    if (cameOn) MarkNotifyArrivals();
  }
  if (opened) PrintSeparator(gStatusWnd, gColourInfo);
  // Fires once per check however many nicks came; the entries' states still show which ones.
  if (cameOn) FireNotifyEvent("NOTIFY");
  if (left) FireNotifyEvent("UNOTIFY");
}

int OnNotifyIsonReply(const char* nicks) {
  // With no check open the reply is not for the notify list, and 0 tells the caller so.
  if (!gIsonPending) return 0;
  for (ListNode* line = gIsonPending; line; line = line->next) {
    if (line->value != 1) continue;
    // A null or empty reply still becomes an answer: it means that none of the nicks asked for is
    // on.
    ListNode* answer = ListAdd(nullptr, nicks ? nicks : "", LIST_APPEND, 2);
    if (!answer) {  // out of memory: this check is given up, the next poll starts afresh
      ListFree(gIsonPending);
      gIsonPending = nullptr;
      return 1;
    }
    gIsonPending = ListSplice(gIsonPending, line, answer);
    gIsonPending = ListRemove(gIsonPending, line);
    // One reply settles one request, and line has just been removed, so the loop must not step on
    // from it.
    break;
  }
  // Evaluation waits for the whole batch: with three requests, the first two replies return here
  // and the third goes on. Judging earlier would report nicks of unanswered lines as having left.
  for (ListNode* line = gIsonPending; line; line = line->next)
    if (line->value == 1) return 1;
  EvaluateNotifyCheck();
  return 1;
}

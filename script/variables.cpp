// Variables: the %name store kept as lines of the variables file, its index, and timed variables.
#include "script/variables.h"

#include "commands/commands.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/print.h"
#include "core/window.h"
#include "core/textutil.h"
#include "script/errors.h"
#include "script/texthelpers.h"
#include "ui/ui.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// Each node is a name with a clock: its value holds the seconds left, aux1 the TV_ flags and aux2
// whether to echo. PushTimed adds nodes at the front and TickTimedVariables counts them down.
ListNode* gTimedVariables = nullptr;

// An entry's text is the variable name and its link1 points at the line of the variables file. It
// sits in one of 27 lists by its second character, and slots is an open-addressed table over the
// same entries for exact lookups.
VariableIndex gVariableIndex{};

namespace {

constexpr int kVariablesPage = 4;  // the script editor's page that holds the timed removals back
// Must be a power of two: slots are picked with capacity - 1 as a mask, and RehashSlots grows the
// table by doubling.
constexpr std::size_t kFirstSlots = 64;

// Recognised by its address. It holds no name, so a probe must compare the pointer before it reads
// any text.
ListNode gRemovedSlotMark{};
ListNode* const kRemovedVariableSlot = &gRemovedSlotMark;

// The list of a mark or a name's second character: a to z give 0 to 25, anything else 26.
int ListOfKey(char key) {
  char folded = FoldLower(key);
  return (folded >= 'a' && folded <= 'z') ? folded - 'a' : 26;
}
// "%count" belongs to list 2 (c), while "%" and "%1" go to list 26. The empty test comes first
// because name[1] would lie past the end of an empty name.
int ListOfName(const char* name) { return name[0] == '\0' ? 26 : ListOfKey(name[1]); }

// The mark of a line: the character after its first "%", folded; 0 without "%".
int MarkOf(const char* text) {
  const char* percent = std::strchr(text, '%');
  return percent != nullptr && percent[1] != '\0' ? FoldLower(percent[1]) : 0;
}

ScriptFile* VariablesFile() { return FindRemoteFileByType(SFT_VARIABLES); }

// The first word of a line after its blanks.
std::string FirstWord(const char* text) {
  while (*text == ' ') ++text;
  return std::string(text, std::strcspn(text, " "));
}

std::size_t HashOfName(const char* name) {
  std::uint32_t hash = 2166136261u;
  // Characters are folded before they are mixed in, to agree with EqualsNoCase in ProbeSlot;
  // otherwise %Foo and %foo would start probing at different slots.
  for (; *name != '\0'; ++name) hash = (hash ^ static_cast<unsigned char>(FoldLower(*name))) * 16777619u;
  return hash;
}

// The slot of the entry named name, or the empty slot where the probe for it ends.
std::size_t ProbeSlot(const char* name) {
  std::size_t mask = gVariableIndex.capacity - 1;
  std::size_t slot = HashOfName(name) & mask;
  for (ListNode* held = gVariableIndex.slots[slot]; held != nullptr; held = gVariableIndex.slots[slot]) {
    if (held != kRemovedVariableSlot && EqualsNoCase(held->text, name)) return slot;
    slot = (slot + 1) & mask;
  }
  return slot;
}

void PlaceInSlots(ListNode* entry) {
  std::size_t mask = gVariableIndex.capacity - 1;
  std::size_t slot = HashOfName(entry->text) & mask;
  while (gVariableIndex.slots[slot] != nullptr && gVariableIndex.slots[slot] != kRemovedVariableSlot) {
    slot = (slot + 1) & mask;
  }
  // filled counts slots that are no longer null, removed marks included, because those lengthen
  // probes as well. Taking over a removed slot therefore leaves it unchanged.
  if (gVariableIndex.slots[slot] == nullptr) ++gVariableIndex.filled;
  gVariableIndex.slots[slot] = entry;
}

// Rebuilds the table from the lists at a size that keeps it at most a quarter full; false when out of
// memory (the old table stays).
bool RehashSlots(std::size_t entries) {
  // With 33 entries the size goes 64, 128, 256, the first that is at least 132.
  std::size_t capacity = kFirstSlots;
  while (capacity < entries * 4) capacity *= 2;
  auto* slots = static_cast<ListNode**>(std::calloc(capacity, sizeof(ListNode*)));
  if (slots == nullptr) return false;
  std::free(gVariableIndex.slots);
  gVariableIndex.slots = slots;
  gVariableIndex.capacity = capacity;
  gVariableIndex.filled = 0;
  for (Linklist list : gVariableIndex.lists) {
    for (ListNode* entry = list; entry != nullptr; entry = entry->next) PlaceInSlots(entry);
  }
  return true;
}

std::size_t CountEntries() {
  std::size_t count = 0;
  for (Linklist list : gVariableIndex.lists) count += static_cast<std::size_t>(ListCount(list));
  return count;
}

// Adds an entry already in its list. A table half full is rebuilt (with the new entry); one that cannot
// be takes it while an empty slot is left to end each probe.
void AddToSlots(ListNode* entry) {
  // With 64 slots the rebuild comes when 32 are filled, as 33 * 2 exceeds 64. Removed marks count
  // too, so 10 live entries can trigger it; the new table then has 64 slots again but no marks. A
  // capacity of 0 also counts as full, which creates the first table.
  bool full = (gVariableIndex.filled + 1) * 2 > gVariableIndex.capacity;
  if (full && RehashSlots(CountEntries())) return;
  if (gVariableIndex.filled + 1 < gVariableIndex.capacity) PlaceInSlots(entry);
}

void RemoveFromSlots(ListNode* entry) {
  if (gVariableIndex.capacity == 0) return;
  std::size_t mask = gVariableIndex.capacity - 1;
  std::size_t slot = HashOfName(entry->text) & mask;
  for (ListNode* held = gVariableIndex.slots[slot]; held != nullptr; held = gVariableIndex.slots[slot]) {
    if (held == entry) {
      // The slot gets the mark instead of null, because a null here would end the probes for
      // entries that were placed further along after colliding with this one.
      gVariableIndex.slots[slot] = kRemovedVariableSlot;
      return;
    }
    slot = (slot + 1) & mask;
  }
}

// Returns the index entry, not the file line, or null. A pattern such as %te* is matched in order
// along the list of its second character (t, 19); an exact name goes through the slot table, where
// a missing name ends at a null slot.
ListNode* FindEntry(const char* name, int wildcard) {
  if (wildcard) {
    for (ListNode* entry = gVariableIndex.lists[ListOfName(name)]; entry != nullptr; entry = entry->next) {
      if (MatchWildcard(name, entry->text) != 0) return entry;
    }
    return nullptr;
  }
  if (gVariableIndex.capacity == 0) return nullptr;
  return gVariableIndex.slots[ProbeSlot(name)];
}

void UnlinkEntry(ListNode* entry) {
  // The slot goes first: finding it hashes the entry's text, and the table must not keep a pointer
  // to an entry that has left its list.
  RemoveFromSlots(entry);
  int list = ListOfName(entry->text);
  gVariableIndex.lists[list] = ListRemove(gVariableIndex.lists[list], entry);
}

void RemoveEntry(ListNode* entry) {
  ScriptFile* file = VariablesFile();
  // Read before UnlinkEntry, since the entry must not be used after it has been removed from the
  // index.
  auto* line = static_cast<ListNode*>(entry->link1);
  UnlinkEntry(entry);
  if (file != nullptr && line != nullptr) {
    file->lines = ListRemove(file->lines, line);
    file->modified = 1;
  }
}


// The line takes the text of length characters (cut as list nodes cut), reusing its storage when that
// is large enough.
bool ReplaceLineText(ListNode* line, const char* text, std::size_t length) {
  if (length > static_cast<std::size_t>(LIST_TEXT_MAX)) length = LIST_TEXT_MAX;
  std::size_t have = line->text != nullptr ? std::strlen(line->text) : 0;
  // The current text length is a lower bound for the storage, so a text no longer than it fits
  // with its NUL. "%n 9" over "%n 10" is written in place, while "%n 100" (6 characters over 5)
  // reallocates to 22 bytes. A failed realloc leaves the old text intact.
  if (line->text == nullptr || have < length) {
    auto* grown = static_cast<char*>(std::realloc(line->text, length + 16));
    if (grown == nullptr) return false;
    line->text = grown;
  }
  std::memcpy(line->text, text, length);
  line->text[length] = '\0';
  return true;
}

// Builds "name value" in scratch, line breaks of the value made blanks (they would split the file); its
// length.
std::size_t BuildLine(char* scratch, const char* name, const char* value) {
  std::size_t used = 0;
  for (const char* part : {name, " ", value}) {
    // scratch must hold kEvaluateBufferSize characters. The bound keeps one for the NUL, so an
    // overlong value is cut. name and value must not lie in scratch, which is overwritten while
    // they are read.
    for (; *part != '\0' && used + 1 < static_cast<std::size_t>(kEvaluateBufferSize); ++part) {
      scratch[used++] = (*part == '\r' || *part == '\n') ? ' ' : *part;
    }
  }
  scratch[used] = '\0';
  return used;
}

void PushTimed(const char* name, int seconds, int flags, int echo) {
  // The front matters to TickTimedVariables: an entry put back during its walk lands behind the
  // walk and is not counted down twice in one tick.
  Linklist head = ListPushFront(gTimedVariables, name, 1, seconds);
  if (head == nullptr) return;
  gTimedVariables = head;
  head->aux1 = flags;
  head->aux2 = echo;
}

// format must take exactly two strings, which is why the unset message passes an empty value.
// Output beyond 799 characters is cut.
void PrintVariableLine(HWND window, const char* format, const char* name, const char* value) {
  char line[800];
  std::snprintf(line, sizeof line, format, name, value);
  PrintToWindow(window != nullptr ? window : gStatusWnd, line, gColourInfo);
}


}  // namespace

// A null or empty value unsets the variable, and still returns 1 when nothing matched; any other
// value replaces or appends its line. Returns 0 without a variables file. Wildcards apply to
// unsetting only.
int SetVariable(HWND window, const char* name, const char* value, char* scratch, int echo, int flags, int wildcard,
                int seconds) {
  ScriptFile* file = VariablesFile();
  if (file == nullptr) return 0;
  if (value == nullptr || value[0] == '\0') {
    // The search starts afresh after each removal, because the removed entry can't be used to
    // reach the next one. An exact name stops after one.
    for (ListNode* entry = FindEntry(name, wildcard); entry != nullptr; entry = FindEntry(name, wildcard)) {
      RemoveEntry(entry);
      if (echo) PrintVariableLine(window, "*** Unset %s%s", name, "");
      if (!wildcard) break;
    }
    return 1;
  }
  std::size_t length = BuildLine(scratch, name, value);
  ListNode* entry = FindEntry(name, 0);
  if (entry != nullptr) {
    if (!ReplaceLineText(static_cast<ListNode*>(entry->link1), scratch, length)) {
      return ReportCommandError(nullptr, "set", nullptr, CE_NO_MEMORY);
    }
  } else {
    Linklist lines = ListAdd(file->lines, static_cast<const char*>(scratch), LIST_APPEND, MarkOf(scratch));
    if (lines == nullptr) return ReportCommandError(nullptr, "set", nullptr, CE_NO_MEMORY);
    file->lines = lines;
    // ListAdd returns the head, whose prev is the tail, here the line just appended.
    AddVariableToIndex(lines->prev, name);
  }
  file->modified = 1;
  if (seconds != 0) {
    PushTimed(name, seconds, flags, echo);
  } else if (flags & TV_SET) {
    DropTimedVariable(name);
  }
  if (echo) {
    const char* format = (flags & TV_SET) ? "*** Set %s to %s" : (flags & TV_INC) ? "*** Inc %s to %s" : "*** Dec %s to %s";
    // The value is echoed from scratch, after the first blank, so it shows with its line breaks
    // already made blanks.
    PrintVariableLine(window, format, name, std::strchr(scratch, ' ') + 1);
  }
  return 1;
}

// Null means no such variable or no text after its name, with buffer left empty. A stored "" or
// $null also leaves buffer empty but returns the line, so callers can tell an empty variable from
// a missing one.
ListNode* GetVariable(const char* name, char* buffer) {
  buffer[0] = '\0';
  ListNode* entry = FindEntry(name, 0);
  if (entry == nullptr) return nullptr;
  auto* line = static_cast<ListNode*>(entry->link1);
  const char* text = line->text;
  while (*text == ' ') ++text;
  const char* blank = std::strchr(text, ' ');
  if (blank == nullptr || blank[1] == '\0') return nullptr;
  const char* value = blank + 1;
  // The value is everything after the first blank: the line "%x hello world" gives "hello world".
  if ((value[0] == '"' && std::strcmp(value, "\"\"") == 0) || (value[0] == '$' && EqualsNoCase(value, "$null"))) {
    return line;
  }
  SetIdentValue(buffer, value);
  return line;
}

namespace {

// The command word: the first word without "/" and "." characters.
const char* CommandWordOf(const ScriptToken* first) {
  const char* text = first->text;
  while (*text == '/' || *text == '.') ++text;
  return text;
}

bool IsSetLike(const char* word) {
  return EqualsNoCase(word, "set") || EqualsNoCase(word, "inc") || EqualsNoCase(word, "dec");
}

// Whether word is the first argument of a set, inc or dec at command, or the second after a switch word.
bool IsFirstArgument(const ScriptToken* command, const ScriptToken* word) {
  const ScriptToken* first = command->next;
  if (first == word) return true;
  return first != nullptr && first->text[0] == '-' && first->next == word;
}

// The word before word, or null at the head.
const ScriptToken* Before(Linklist words, const ScriptToken* word) { return word == words ? nullptr : word->prev; }

// In a /timer command: whether the command it will run keeps this variable as a name.
bool TimerKeepsName(Linklist words, const ScriptToken* word) {
  const ScriptToken* before = Before(words, word);
  if (before == nullptr) return false;
  if (before->text[0] == '-') before = Before(words, before);
  if (before == nullptr) return false;
  const char* command = before->text;
  while (*command == '/' || *command == '.') ++command;
  if (IsSetLike(command) || EqualsNoCase(command, "unset")) return true;
  return EqualsNoCase(command, "sockread") && word->next == nullptr;
}

// Tells whether a variable is the target of the command and must reach it as a name. The first
// letter picks the few commands worth comparing; unset keeps all its variables, sockread only its
// last word.
bool KeepsName(Linklist words, const ScriptToken* word) {
  const char* command = CommandWordOf(words);
  switch (FoldLower(command[0])) {
    case 'u': return EqualsNoCase(command, "unset");
    case 's':
      if (EqualsNoCase(command, "sockread")) return word->next == nullptr;
      return EqualsNoCase(command, "set") && IsFirstArgument(words, word);
    case 'i':
    case 'd': return IsSetLike(command) && IsFirstArgument(words, word);
    case 't': return StartsWithNoCase(command, "timer") && TimerKeepsName(words, word);
    default: return false;
  }
}

}  // namespace

// Returns the text to put in the word's place, or null when the variable has no value. A lone "%"
// stands for itself.
char* EvaluateVariableToken(Linklist words, ScriptToken* word, ScriptToken* rest, char* buffer) {
  buffer[0] = '\0';
  if (word->text[1] == '\0') {
    std::strcpy(buffer, "%");
    return buffer;
  }
  if (word == words) {
    ScriptToken* next = word->next;
    if (rest == nullptr && next != nullptr && std::strcmp(next->text, "=") == 0) {
      SetIdentValue(buffer, word->text);
      // "%x = 5" becomes "set %x 5": the "=" word takes the name and this word becomes "set". The
      // name must be handed over before buffer is overwritten with "set".
      SetTokenValue(words, next, buffer, 1);
      std::strcpy(buffer, "set");
      return buffer;
    }
    return GetVariable(word->text, buffer) != nullptr ? buffer : nullptr;
  }
  if (KeepsName(words, word)) {
    SetIdentValue(buffer, word->text);
    return buffer;
  }
  return GetVariable(word->text, buffer) != nullptr ? buffer : nullptr;
}

void ClearVariableIndex() {
  for (Linklist& list : gVariableIndex.lists) {
    ListFree(list);
    list = nullptr;
  }
  std::free(gVariableIndex.slots);
  gVariableIndex.slots = nullptr;
  // A capacity of 0 makes FindEntry and RemoveFromSlots return at once, so neither touches the
  // freed table.
  gVariableIndex.capacity = 0;
  gVariableIndex.filled = 0;
}

// The name must not be indexed yet; neither this nor PlaceInSlots looks for duplicates. The entry
// joins its list before AddToSlots, since a rebuild fills the table from the lists.
void AddVariableToIndex(ListNode* line, const char* name) {
  int list = ListOfName(name);
  Linklist grown = ListAdd(gVariableIndex.lists[list], name, LIST_APPEND, 0);
  if (grown == nullptr) return;
  gVariableIndex.lists[list] = grown;
  grown->prev->link1 = line;
  AddToSlots(grown->prev);
}

// Searches by line address, so it works whatever the line's text now says. The line itself stays
// in the file.
void RemoveVariableFromIndex(ListNode* line) {
  for (Linklist list : gVariableIndex.lists) {
    for (ListNode* entry = list; entry != nullptr; entry = entry->next) {
      if (entry->link1 == line) {
        UnlinkEntry(entry);
        return;
      }
    }
  }
}

// Entries point straight at the file's lines, so the index has to be rebuilt when those lines are
// replaced.
void BuildVariableIndex() {
  ClearVariableIndex();
  ScriptFile* file = VariablesFile();
  if (file == nullptr) return;
  for (ListNode* line = file->lines; line != nullptr; line = line->next) {
    if (line->value == 0) continue;
    std::string name = FirstWord(line->text);
    // The first line of a name wins: after "%a 1", a later "%A 2" is not indexed, because names
    // compare without case.
    if (name.empty() || FindEntry(name.c_str(), 0) != nullptr) continue;
    AddVariableToIndex(line, name.c_str());
  }
}

void DropTimedVariable(const char* name) {
  for (ListNode* entry = gTimedVariables; entry != nullptr; entry = entry->next) {
    if (CompareNoCase(entry->text, name) == 0) {
      gTimedVariables = ListRemove(gTimedVariables, entry);
      return;
    }
  }
}

void TickTimedVariables(int all) {
  char scratch[kEvaluateBufferSize];
  char value[kEvaluateBufferSize];
  ListNode* entry = gTimedVariables;
  while (entry != nullptr) {
    // Taken before the entry can be removed. It stays valid because the SetVariable calls below
    // leave other timed entries alone: one only pushes to the front, the other unsets and returns
    // early.
    ListNode* next = entry->next;
    entry->value -= 1;
    // Copied because the entry is removed from the list before SetVariable needs its name.
    std::string name = entry->text;
    int flags = entry->aux1;
    int echo = entry->aux2;
    bool due = all || entry->value < 1;
    if (!due && (flags & (TV_EVERY_SECOND | TV_COUNTDOWN)) && GetVariable(name.c_str(), value) != nullptr) {
      double number = ReadNumber(value);
      if (flags & TV_EVERY_SECOND) {
        number += (flags & TV_INC) ? 1 : -1;
      } else {
        number -= 1;
        // A countdown from 3 stores 2, but from 1 it reaches 0 and the variable is unset instead
        // of being stored as 0.
        if (number <= 0) {
          entry->value = 0;
          due = true;
        }
      }
      if (!due) {
        int seconds = entry->value;
        // SetVariable pushes a new timed entry with the remaining seconds, at least 1 here as the
        // entry isn't due. Removing the old one first keeps the name from being timed twice.
        gTimedVariables = ListRemove(gTimedVariables, entry);
        SetVariable(gStatusWnd, name.c_str(), FormatTrimmedNumber(number).c_str(), scratch, echo, flags, 0, seconds);
      }
    }
    if (due) {
      if (gScriptEditorDlg != nullptr && gScriptEditorPage == kVariablesPage) {
        // While the editor shows its variables page the removal waits. A value of 1 drops to 0 on
        // the next tick, so the entry comes due again each time until the page is left, even when
        // all is set.
        entry->value = 1;
      } else {
        gTimedVariables = ListRemove(gTimedVariables, entry);
        SetVariable(gStatusWnd, name.c_str(), nullptr, scratch, echo, TV_SET, 0, 0);
      }
    }
    entry = next;
  }
}

// Script line compiler: classifies the lines of a remote script, links its chains and applies groups.
#include "commands/remote.h"

#include "core/linelist.h"
#include "script/texthelpers.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Classifies the lines of a script in one pass and threads them onto five chains, which share the
// first line as their head. Brace depth, the open group and the chain tails travel from line to
// line in CompileState, and only lines outside braces get a class. Event lines also get a key
// letter and may have an old event name rewritten in place, while group lines switch the enabled
// state of the lines after them.
enum Chain { CHAIN_EVENT, CHAIN_GROUP, CHAIN_SOCKET, CHAIN_MENU, CHAIN_PRE_DISPLAY, CHAIN_COUNT };

const char* SkipBlanks(const char* text) {
  while (*text == ' ') ++text;
  return text;
}

char FoldUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

void SetLink(ListNode* line, int chain, ListNode* next) {
  switch (chain) {
    case CHAIN_EVENT: line->link1 = next; break;
    case CHAIN_GROUP: line->link2 = next; break;
    case CHAIN_SOCKET: line->link3 = next; break;
    case CHAIN_MENU: line->link4 = next; break;
    default: line->link5 = next; break;
  }
}

struct CompileState {
  int depth = 0;
  // Lines ahead of the first group statement count as enabled.
  int groupState = 1;
  std::string openGroup;
  ListNode* first = nullptr;
  ListNode* last[CHAIN_COUNT] = {};

  // Every chain starts at the first line, whatever its class.
  void Link(int chain, ListNode* line) {
    // The first line is already head and tail of each chain; linking it would make it point at
    // itself.
    if (line == first) return;
    SetLink(last[chain], chain, line);
    last[chain] = line;
  }
};

// The level field, event word and key of an on- or ctcp-line.
void CompileEventLine(CompileState& state, ListNode* line, const char* text, int keywordLength) {
  const char* start = line->text;
  const char* p = SkipBlanks(text + keywordLength);
  // Skipped so that its colon is not taken for the end of the level field.
  if (StartsWithNoCase(p, "me:")) p = SkipBlanks(p + 3);
  const char* colon = std::strchr(p, ':');
  if (colon == nullptr) return;
  // The search stops at the colon, so "on ^1:JOIN:#:" is marked but a '^' later in the line is
  // not.
  if (std::memchr(p, '^', static_cast<std::size_t>(colon - p)) != nullptr) {
    LinePreDisplay(line) = 1;
    state.Link(CHAIN_PRE_DISPLAY, line);
  }
  const char* word = SkipBlanks(colon + 1);
  // Without an event word the line keeps key 0, though its class stands.
  if (!IsLetter(*word)) return;
  LineKey(line) = FoldUpper(*word);
  if (line->value != SLC_ON) return;
  // Socket events all begin with S, so the fifth letter becomes the key: "sockread" gets R and
  // "sockopen" gets O.
  if (LineKey(line) == 'S' && StartsWithNoCase(word, "sock")) {
    LineKeyPosition(line) = 4;
    LineKey(line) = FoldUpper(word[4]);
    state.Link(CHAIN_SOCKET, line);
    return;
  }
  RewriteOldEventName(line, static_cast<int>(word - start), static_cast<int>(colon - start));
}

}  // namespace

// Cuts the line in place, so callers pass a writable copy. "#game on" leaves "#game" in line and
// returns SLC_GROUP_ON.
int ParseGroupLine(char* line, std::string& openGroup) {
  char* blank = std::strchr(line, ' ');
  if (blank == nullptr) return SLC_OTHER;
  *blank = '\0';
  char* word = blank + 1;
  while (*word == ' ') ++word;
  if (*word == '\0') return SLC_OTHER;
  if (char* end = std::strchr(word, ' ')) *end = '\0';
  if (EqualsNoCase(word, "end")) {
    // An end line naming another group leaves the open one open but is still classed as a group
    // end.
    if (EqualsNoCase(openGroup.c_str(), line)) openGroup.clear();
    return SLC_GROUP_END;
  }
  // Comes after the test for "end", or an open group could never be closed.
  if (!openGroup.empty()) return SLC_NONE;
  bool on = EqualsNoCase(word, "on");
  if (!on && !EqualsNoCase(word, "off")) return SLC_OTHER;
  openGroup.assign(line, std::min<std::size_t>(std::strlen(line), kGroupNameMax));
  return on ? SLC_GROUP_ON : SLC_GROUP_OFF;
}

// Expects LineKey to hold the word's first letter already. "on 1:chatopen:hello" becomes "on
// 1:open:=:hello", 17 characters in place of 19, so it fits the old text's room.
void RewriteOldEventName(ListNode* line, int wordOffset, int levelEnd) {
  struct OldName {
    const char* word;
    const char* becomes;
    char kind;
  };
  static constexpr OldName kOldNames[] = {
      {"chatopen", "open", '='},  {"chatclose", "close", '='}, {"queryopen", "open", '?'},
      {"queryclose", "close", '?'}, {"servopen", "open", '!'},  {"servclose", "close", '!'},
  };
  const char* word = line->text + wordOffset;
  const OldName* found = nullptr;
  for (const OldName& old : kOldNames) {
    if (FoldUpper(old.word[0]) == LineKey(line) && StartsWithNoCase(word, old.word)) found = &old;
  }
  if (found == nullptr) return;
  const char* wordEnd = std::strchr(word, ':');
  if (wordEnd == nullptr) return;
  std::string text(line->text, static_cast<std::size_t>(levelEnd) + 1);
  text += found->becomes;
  text += ':';
  text += found->kind;
  text += ':';
  text += wordEnd + 1;
  if (text.size() > std::strlen(line->text)) return;  // never longer than the line it replaces
  std::memcpy(line->text, text.c_str(), text.size() + 1);
  // The key has to follow the new word: "chatopen" was filed under C, "open" belongs under O.
  LineKey(line) = FoldUpper(found->becomes[0]);
}

// Returns a bit for each kind of event line found: a script with raw and on lines gives 2 + 4 = 6.
// An empty list gives 0.
unsigned CompileScript(ListNode* first) {
  unsigned eventLineKinds = 0;
  CompileState state;
  state.first = first;
  for (ListNode*& last : state.last) last = first;
  char copy[LIST_TEXT_MAX + 1];
  for (ListNode* line = first; line != nullptr; line = line->next) {
    LinePreDisplay(line) = 0;
    LineMenuId(line) = 0;
    LineKeyPosition(line) = 0;
    LineKey(line) = 0;
    line->value = SLC_NONE;
    line->link1 = line->link2 = line->link3 = line->link4 = line->link5 = nullptr;
    // Set before the line is parsed, so a group line carries the state from above it and its own
    // effect starts on the next line.
    LineEnabled(line) = state.groupState;
    if (state.depth != 0) {
      state.depth = CountBraceDepth(line->text, state.depth);
      continue;
    }
    // A line that opens a brace is still classified itself; the lines after it are passed over
    // until the depth is back to 0.
    state.depth = CountBraceDepth(line->text, state.depth);
    const char* text = SkipBlanks(line->text);
    if (*text == '\0' || IsCommentText(text)) continue;
    if (StartsWithNoCase(text, "raw ")) {
      line->value = SLC_RAW;
      const char* field = SkipBlanks(text + 4);
      if (*field >= '0' && *field <= '9') {
        int number = 0;
        // The limit stops the number after six significant digits, well before an int overflows:
        // 1234567 is read as 123456.
        for (; *field >= '0' && *field <= '9' && number < 100000; ++field) number = number * 10 + (*field - '0');
        LineKey(line) = number;
      }
    } else if (StartsWithNoCase(text, "on ")) {
      line->value = SLC_ON;
      CompileEventLine(state, line, text, 3);
    } else if (StartsWithNoCase(text, "ctcp ")) {
      line->value = SLC_CTCP;
      CompileEventLine(state, line, text, 5);
    } else if (StartsWithNoCase(text, "alias ")) {
      line->value = SLC_ALIAS;
    } else if (StartsWithNoCase(text, "menu ")) {
      line->value = SLC_MENU;
      state.Link(CHAIN_MENU, line);
    } else if (*text == '#') {
      // ParseGroupLine writes terminators into its text, and the script line must stay whole.
      std::snprintf(copy, sizeof copy, "%s", text);
      int kind = ParseGroupLine(copy, state.openGroup);
      line->value = kind;
      // A '#' line that is no group statement leaves the state alone and stays off the group
      // chain.
      if (kind != SLC_OTHER) {
        state.groupState = kind == SLC_GROUP_OFF ? 0 : 1;
        state.Link(CHAIN_GROUP, line);
      }
    } else {
      line->value = SLC_OTHER;
    }
    if (line->value == SLC_RAW || line->value == SLC_ON || line->value == SLC_CTCP) eventLineKinds |= 1u << line->value;
    state.Link(CHAIN_EVENT, line);
  }
  return eventLineKinds;
}

// Files each variable under the lower-case character after its first percent sign: "%Count 5" gets
// 'c', a line without one gets 0.
void IndexVariableLines(ListNode* first) {
  for (ListNode* line = first; line != nullptr; line = line->next) {
    const char* percent = std::strchr(line->text, '%');
    line->value = percent != nullptr ? FoldLower(percent[1]) : 0;
    line->aux1 = 0;
  }
}

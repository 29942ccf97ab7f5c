// Conditions of /if and /elseif: collecting the condition, its operators and tests, and the blocks that a
// false condition skips.
#include "script/interp_run.h"

#include "core/textutil.h"
#include "core/window.h"
#include "irc/handlers.h"
#include "irc/irc.h"
#include "script/evaluate.h"
#include "script/texthelpers.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

bool Is(const char* text, const char* word) { return std::strcmp(text, word) == 0; }

// The is-words by their third character.
struct IsWord {
  // Must be the lowercase third character of word, or FindIsWord can never reach the entry.
  // Several words may share a key, so it narrows the search but does not decide it.
  char key;
  const char* word;
  bool oneValue;  // takes one value, or a second one that is optional
};
// oneValue picks the path in EvaluateCondition: TestOneValue or TestTwoValues. A new word needs
// its own branch there, because the last case of each is a fall-through: isnum in the one, ishelp
// in the other.
constexpr IsWord kIsWords[] = {
    {'a', "isauto", true},    {'c', "ischan", true},   {'h', "ishelp", false},  {'i', "isignore", true},
    {'i', "isin", false},     {'i', "isincs", false},  {'l', "isletter", true}, {'n', "isnum", true},
    {'n', "isnotify", true},  {'o', "ison", false},    {'o', "isop", false},    {'p', "isprotect", true},
    {'v', "isvo", false},     {'w', "iswm", false},
};

bool IsWordKey(char key) {
  for (const IsWord& entry : kIsWords) {
    if (entry.key == key) return true;
  }
  return false;
}

// Expects the operator without its "!". The length test comes first because the key is read from
// the third character.
const IsWord* FindIsWord(const char* op) {
  if (std::strlen(op) < 3) return nullptr;
  char key = FoldLower(op[2]);
  for (const IsWord& entry : kIsWords) {
    if (entry.key == key && EqualsNoCase(op, entry.word)) return &entry;
  }
  return nullptr;
}

// Compares with the literal text "$null"; an empty text is not null here.
bool IsNull(const char* text) { return EqualsNoCase(text, "$null"); }
bool IsChannelStart(char c) { return c == '#' || c == '&' || c == '+'; }

// A B of one number N, or N-M with either side empty: whether A lies there.
bool InNumberRange(double a, const char* range) {
  // A plain number is tried first, so the search for a dash starts only when the whole text is no
  // number.
  if (IsDecimalNumber(range)) return a == ReadNumber(range);
  const char* dash = std::strchr(range + 1, '-');
  // A dash in front is the separator and not a minus sign, which leaves the low side empty.
  if (range[0] == '-') dash = range;
  if (dash == nullptr) return false;
  // For "3-7" the low side is "3" and the high side "7". Both ends belong to the range, so 3, 5
  // and 7 pass and 8 fails.
  std::string low(range, static_cast<std::size_t>(dash - range));
  std::string high(dash + 1);
  // An empty side sets no bound, so "5-" accepts 9. A side that is not a number makes the test
  // false.
  if (!low.empty() && (!IsDecimalNumber(low.c_str()) || a < ReadNumber(low.c_str()))) return false;
  if (!high.empty() && (!IsDecimalNumber(high.c_str()) || a > ReadNumber(high.c_str()))) return false;
  return true;
}

// Tests of one value and an optional second one; second is null when the test did not use it.
bool TestOneValue(const IsWord& test, const char* a, ScriptToken* secondWord) {
  const char* b = secondWord != nullptr ? secondWord->text : nullptr;
  // Marks the second word as part of the test, as EvaluateCondition does for the value and the
  // operator. It must be called only when b is not null, since it writes through secondWord.
  auto use = [&]() { secondWord->aux1 = 1; };
  std::string word = test.word;
  if (word == "isletter") {
    if (b != nullptr) {
      use();
      if (IsNull(a)) return false;
    }
    char c = a[0];
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    // Only the first character of the value counts, and the search in b respects case: "b" passes
    // against "abc", "B" does not. For an empty value letter is false, which keeps strchr from
    // finding the closing NUL of b.
    return letter && (b == nullptr || std::strchr(b, c) != nullptr);
  }
  if (IsNull(a)) {
    // A null value fails, yet the second word is marked in just the cases where a real value would
    // have used it, so the marks do not depend on the value.
    if (b != nullptr && (word == "isignore" || word == "isnum" ||
                         ((word == "isauto" || word == "isprotect") && IsChannelStart(b[0])))) {
      use();
    }
    return false;
  }
  if (word == "isauto" || word == "isprotect") {
    const char* channel = nullptr;
    // A second word that does not look like a channel is left unmarked, and the lookup gets null
    // for the channel.
    if (b != nullptr && IsChannelStart(b[0])) {
      use();
      channel = b;
    }
    if (word == "isauto") return FindAutoOpOnChannel(a, channel) != nullptr;
    return FindProtectOnChannel(a, channel) != nullptr;
  }
  if (word == "isignore") {
    if (b != nullptr) use();
    return FindIgnore(a, b) != nullptr;
  }
  if (word == "isnotify") return FindNotifyEntry(a) != nullptr;
  if (word == "ischan") {
    const WindowInfo* record = FindWindowByName(a);
    return record != nullptr && record->type == WT_CHANNEL;
  }
  // isnum
  if (!IsDecimalNumber(a)) {
    // The range is marked as used even though the value already failed.
    if (b != nullptr) use();
    return false;
  }
  if (b == nullptr) return true;
  use();
  return InNumberRange(ReadNumber(a), b);
}

// False when the name has no window or belongs to one that is not a channel; only then is the nick
// list consulted.
bool NickHasMarks(const char* nick, const char* channel, int marks) {
  WindowInfo* record = FindWindowByName(channel);
  if (record == nullptr || record->type != WT_CHANNEL) return false;
  return UpdateNickList(nick, record, 2, marks) != 0;
}

// Two-value tests by name; -2 for an unknown operator.
int TestTwoValues(const char* op, char* a, char* b) {
  const IsWord* test = FindIsWord(op);
  // One-value words are turned away as well, since EvaluateCondition has dealt with them before it
  // comes here.
  if (test == nullptr || test->oneValue) return -2;
  std::string word = test->word;
  // The caller applies "!" afterwards, so a null second value makes isin false and !isin true.
  if (IsNull(b)) return 0;
  if (word == "isin" || word == "isincs") {
    if (word == "isin") {
      // Folds the token texts themselves, which is why both parameters are writable: after isin
      // the condition's words stay in lowercase. isincs leaves them as they were.
      for (char* c = a; *c != '\0'; ++c) *c = FoldLower(*c);
      for (char* c = b; *c != '\0'; ++c) *c = FoldLower(*c);
    }
    // The first value is looked for inside the second: "ell" isin "hello" is 1.
    return std::strstr(b, a) != nullptr ? 1 : 0;
  }
  if (word == "iswm") return MatchWildcard(a, b) ? 1 : 0;
  // 0 stands for ison, which asks for presence without marks. isin, isincs and iswm have returned
  // by now, so the final case can only be ishelp.
  int marks = word == "ison" ? 0 : word == "isop" ? NICK_OP : word == "isvo" ? NICK_VOICE : NICK_HALFOP;
  if (marks == 0) {
    WindowInfo* record = FindWindowByName(b);
    return record != nullptr && record->type == WT_CHANNEL && UpdateNickList(a, record, 2, 0) != 0 ? 1 : 0;
  }
  return NickHasMarks(a, b, marks) ? 1 : 0;
}

// False only for "0", "$null" and "$false". Nothing is read as a number, so "00" and an empty text
// are true.
bool IsTrueValue(const char* a) { return !Is(a, "0") && !IsNull(a) && !EqualsNoCase(a, "$false"); }

// The operators whose first character is not a letter; -2 unknown.
int TestSymbolOperator(const char* op, const char* a, const char* b) {
  switch (op[0]) {
    case '<':
    case '>': {
      if (!(Is(op, "<") || Is(op, "<=") || Is(op, ">") || Is(op, ">="))) return -2;
      if (IsNull(b)) return 0;
      // The order is 0 for less, 1 for equal and 2 for greater, so "<=" accepts 0 and 1, and ">="
      // accepts 1 and 2.
      int order = CompareValues(a, b, 0);
      if (Is(op, "<")) return order == 0;
      if (Is(op, "<=")) return order <= 1;
      if (Is(op, ">")) return order == 2;
      return order >= 1;
    }
    case '/':
      if (!Is(op, "//")) return -2;
      // True when the first value divides the second: 3 // 9 is 1, 9 // 3 is 0.
      return IsNull(b) ? 0 : CompareValues(a, b, 2);
    case '\\':
      if (!Is(op, "\\\\")) return -2;
      return IsNull(b) ? 0 : !CompareValues(a, b, 2);
    case '&':
      if (!Is(op, "&")) return -2;
      if (IsNull(b)) return 0;
      // Only the low 32 bits of each value take part, and any common bit is enough: 6 & 3 shares 2
      // and gives 1, 4 & 3 shares none and gives 0.
      return (static_cast<std::int32_t>(std::atoll(a)) & static_cast<std::int32_t>(std::atoll(b))) != 0;
    case '$':
      return IsNull(b) ? 0 : -2;
    default:
      return -3;  // a word operator
  }
}

// A test of two values whose operator ("!" taken off) begins with no letter: 1 or 0, -2 for an unknown
// operator, -3 for a word operator.
int TestBySymbol(const char* first, const char* op, bool negate, const char* second) {
  if (op[0] == '=') {
    if (!(Is(op, "=") || Is(op, "==") || Is(op, "==="))) return -2;
    // "!=" is not "="; "!==" and "!===" are not "===".
    int mode = Is(op, "===") || (negate && Is(op, "==")) ? 1 : 0;
    // Mode 1 makes only text comparison respect case; two numbers compare by value in either mode.
    // For "A" !== "a" the mode is 1, the texts differ, and the negation gives 1.
    bool equal = CompareValues(first, second, mode) == 1;
    return equal != negate ? 1 : 0;
  }
  int result = TestSymbolOperator(op, first, second);
  // Must be told apart from the other negative results: it sends EvaluateCondition on to the word
  // operators instead of reporting an unknown one.
  if (result == -3) return -3;
  if (result < 0) return -2;
  return (result != 0) != negate ? 1 : 0;
}

}  // namespace

// Takes over the list and clears the caller's pointer, appends the condition's words to condition
// with a blank after each, and returns the words that follow. Kept tokens pass to moved when it is
// given. If an opening parenthesis has no partner, the list goes back before any word is
// collected.
Linklist CollectCondition(Linklist& words, char*, char* condition, Linklist& spare, Linklist* moved) {
  Linklist list = words;
  words = nullptr;
  if (list == nullptr) return nullptr;
  ScriptToken* stop = nullptr;
  // Each round peels one enclosing pair. From "((a == b))" the first leaves "(a == b)", the second
  // "a == b".
  while (list != nullptr && list->text[0] == '(') {
    int depth = 0;
    ScriptToken* closing = nullptr;
    for (ScriptToken* word = list; word != nullptr; word = word->next) {
      depth = CountParenDepth(word->text, depth);
      if (depth == 0) {
        closing = word;
        break;
      }
    }
    if (closing == nullptr) return list;
    if (list->text[1] != '\0') {
      std::memmove(list->text, list->text + 1, std::strlen(list->text));
    } else {
      // A lone "(" is unlinked whole. If it was also the closing word, closing would point to a
      // token no longer in the list, so it moves to the new head.
      bool wasClosing = closing == list;
      list = UnlinkToken(list, list, spare);
      if (list == nullptr) return nullptr;
      if (wasClosing) closing = list;
    }
    if (char* last = std::strrchr(closing->text, ')')) *last = '\0';
    // Remembers the word behind the parenthesis, where collecting ends even without a "{", "||" or
    // "&&".
    stop = closing->next;
  }
  // Appends to what the buffer already holds, so it must be a terminated string on entry.
  std::size_t used = std::strlen(condition);
  while (list != nullptr && list != stop && !Is(list->text, "{") && !Is(list->text, "||") && !Is(list->text, "&&")) {
    std::size_t length = std::strlen(list->text);
    // Leaves room for the blank and the NUL after the word. The length test skips a closing word
    // that was only ")" and is now empty.
    bool kept = length > 0 && used + length + 1 < static_cast<std::size_t>(kEvaluateBufferSize);
    if (kept) {
      std::memcpy(condition + used, list->text, length);
      used += length;
      condition[used++] = ' ';
      condition[used] = '\0';
    }
    ScriptToken* word = list;
    if (kept && moved != nullptr) {
      // Detached before it joins moved, so the token is never linked into two lists.
      list = DetachToken(list, word);
      *moved = ListSplice(*moved, nullptr, word);
    } else {
      list = UnlinkToken(list, word, spare);
    }
  }
  return list;
}

int IsConditionOperator(const char* word) {
  if (word[0] == '!') ++word;
  if (word[0] == '\0') return 0;
  // A third character that is a key settles the matter: "this" has the key "i" but is no is-word,
  // so it is no operator. "===" has no key there and goes on to the symbol tests.
  if (std::strlen(word) >= 3 && IsWordKey(FoldLower(word[2]))) return FindIsWord(word) != nullptr;
  if (Is(word, "&") || Is(word, "//") || Is(word, "\\\\")) return 1;
  if (Is(word, "<") || Is(word, "<=") || Is(word, ">") || Is(word, ">=")) return 1;
  return Is(word, "=") || Is(word, "==") || Is(word, "===");
}

// Modes 0 and 1 return 0, 1 or 2 for less, equal or greater, with text compared without or with
// regard to case. Mode 2 returns 1 when first divides second, and 0 if either is not a number.
int CompareValues(const char* first, const char* second, int mode) {
  double a = 0;
  double b = 0;
  // Both must be numbers to be compared by value: "10" against "9" is greater, but as text "10"
  // against "9x" is less.
  bool numbers = ReadDecimalNumber(first, a) && ReadDecimalNumber(second, b);
  if (mode == 2) {
    if (!numbers) return 0;
    // The zero test comes first because fmod has no valid result for a zero divisor.
    return a != 0 && std::fmod(b, a) == 0 ? 1 : 0;
  }
  int order;
  if (numbers) {
    order = a < b ? -1 : a > b ? 1 : 0;
  } else {
    order = mode == 0 ? CompareNoCase(first, second) : std::strcmp(first, second);
  }
  return order < 0 ? 0 : order == 0 ? 1 : 2;
}

// Gives 1 or 0, -1 for an incomplete condition and -2 for an unknown operator. Each word that
// takes part gets aux1 set to 1; words after those are not looked at.
int EvaluateCondition(Linklist words) {
  if (words == nullptr) return -1;
  ScriptToken* first = words;
  first->aux1 = 1;
  ScriptToken* opWord = first->next;
  if (opWord == nullptr) return IsTrueValue(first->text) ? 1 : 0;
  opWord->aux1 = 1;
  const char* op = opWord->text;
  bool negate = false;
  if (op[0] == '!') {
    negate = true;
    ++op;
    if (op[0] == '\0') return -1;
  }
  // Handled before the demand for a second word, because a test such as "5 isnum" may rightly end
  // at the operator.
  if (const IsWord* test = FindIsWord(op); test != nullptr && test->oneValue) {
    bool result = TestOneValue(*test, first->text, opWord->next);
    return result != negate ? 1 : 0;
  }
  ScriptToken* secondWord = opWord->next;
  if (secondWord == nullptr) return -1;
  secondWord->aux1 = 1;
  int result = TestBySymbol(first->text, op, negate, secondWord->text);
  if (result != -3) return result;
  result = TestTwoValues(op, first->text, secondWord->text);
  if (result < 0) return -2;
  return (result != 0) != negate ? 1 : 0;
}

// The plain-text form of the symbol tests, with no tokens to mark. A word operator comes back as
// -3, which the caller must handle.
int TestSymbolCondition(const char* first, const char* op, const char* second) {
  bool negate = op[0] == '!';
  if (negate) ++op;
  if (op[0] == '\0') return -1;
  return TestBySymbol(first, op, negate, second);
}

// Finds the first "{" that stands as a word of its own and returns the text after it: " y" for "x
// { y", nothing for "a{b". The pointer lies inside the node's text and lasts only as long as the
// node.
const char* FindBlockStart(const ListNode* command, const ListNode* line) {
  const char* text = command != nullptr ? command->text : line != nullptr ? line->text : nullptr;
  if (text == nullptr) return nullptr;
  for (const char* found = std::strchr(text, '{'); found != nullptr; found = std::strchr(found + 1, '{')) {
    bool leftOk = found == text || found[-1] == ' ';
    bool rightOk = found[1] == '\0' || found[1] == ' ';
    if (leftOk && rightOk) return found + 1;
  }
  return nullptr;
}

// Moves run to the command or line that closes the block. position must lie just behind the
// opening brace, hence the starting depth of 1. False means that the lines ran out or a split
// failed first.
bool SkipBlock(ScriptRun& run, const char* position) {
  int depth = CountBraceDepth(position, 1);
  if (depth <= 0) return true;
  if (run.split != nullptr) {
    for (ListNode* command = run.command->next; command != nullptr; command = command->next) {
      depth = CountBraceDepth(command->text, depth);
      if (depth <= 0) {
        run.command = command;
        return true;
      }
    }
    // run.command points into this list, so both are cleared together.
    ListFree(run.split);
    run.split = nullptr;
    run.command = nullptr;
  }
  while (true) {
    ListNode* next = run.line != nullptr ? run.line->next : nullptr;
    // A line whose value is not 0 ends the search just like the end of the list.
    if (next == nullptr || next->value != 0) return false;
    run.line = next;
    bool mayHoldSeparators = MayHoldSeparators(next->text);
    if (mayHoldSeparators) {
      int status = 1;
      Linklist split = SplitCommands(next->text, run.work1, status);
      if (status == 0) return false;
      if (split != nullptr && split->next != nullptr) {
        // On success run keeps the split, so the run can go on from the very command that holds
        // the closing brace.
        run.split = split;
        for (ListNode* command = split; command != nullptr; command = command->next) {
          depth = CountBraceDepth(command->text, depth);
          if (depth <= 0) {
            run.command = command;
            return true;
          }
        }
        ListFree(run.split);
        run.split = nullptr;
        // The braces of this line are already counted command by command; going on to the count
        // below would add them twice.
        continue;
      }
      ListFree(split);
    }
    depth = CountBraceDepth(next->text, depth);
    if (depth <= 0) return true;
  }
}

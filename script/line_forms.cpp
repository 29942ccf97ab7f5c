// The kept forms of script lines: a direct-mapped table of the forms of the lines run last, each checked
// against the line's whole text before it is used.
#include "script/line_forms.h"

#include "script/interp.h"
#include "script/interp_run.h"
#include "script/script.h"
#include "script/texthelpers.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace {

// Works out from a line's text where its command starts, what kind of line it is and where its
// words lie, and keeps the answer for later runs of the same line. FormOfLine picks a slot from
// the node's address, compares node and text, and on a mismatch refills the slot through MakeForm.
// MakeForm skips the prefixes and, for a line of words, runs SplitForm first, because MakeStatic
// and MakeCondition read the word list it fills. Both of those return a result whose holds is
// false as soon as one of their tests fails.
struct KeptForm {
  const ListNode* line = nullptr;
  std::string text;  // the line's text when the form was made
  LineForm form;
};

// Must stay a power of two, since SlotOf masks with kKeptForms - 1.
constexpr std::size_t kKeptForms = 256;
std::array<KeptForm, kKeptForms> gKeptForms;

// Mixes two shifted copies of the address, so nodes that differ in either bit range tend to spread
// out. Address 0x12340 gives 0x1234 ^ 0x12 = 0x1226, masked to slot 0x26, that is 38.
std::size_t SlotOf(const ListNode* line) {
  auto bits = reinterpret_cast<std::uintptr_t>(line);
  return static_cast<std::size_t>((bits >> 4) ^ (bits >> 12)) & (kKeptForms - 1);
}

// The words as SplitWordsReusing cuts a copy of the command.
void SplitForm(const char* command, LineForm& form) {
  const char* cursor = command;
  while (*cursor != '\0') {
    while (*cursor == ' ') ++cursor;
    if (*cursor == '\0') break;
    const char* start = cursor;
    while (*cursor != '\0' && *cursor != ' ') ++cursor;
    std::size_t length = static_cast<std::size_t>(cursor - start);
    // The cursor has already passed the whole word, so the part beyond the limit is dropped and
    // does not become a second word. TakeToken cuts at the same length.
    if (length > static_cast<std::size_t>(LIST_TEXT_MAX)) length = LIST_TEXT_MAX;
    // The offset fits 16 bits because MakeForm splits only commands shorter than
    // kEvaluateBufferSize.
    form.words.push_back(LineWord{static_cast<std::uint16_t>(start - command), static_cast<std::uint16_t>(length),
                                  StartsAlphanumeric(start) != 0});
  }
}

std::string WordText(const char* command, const LineWord& word) { return std::string(command + word.offset, word.length); }

bool IsBranchWord(const std::string& word) {
  return EqualsNoCase(word.c_str(), "if") || EqualsNoCase(word.c_str(), "elseif") || EqualsNoCase(word.c_str(), "else");
}

bool IsSetLike(const std::string& word) {
  return EqualsNoCase(word.c_str(), "set") || EqualsNoCase(word.c_str(), "inc") || EqualsNoCase(word.c_str(), "dec");
}

// Whether the words from first on evaluate to themselves, and their joined text.
StaticCommand MakeStatic(const char* command, const LineForm& form, std::size_t first) {
  StaticCommand result;
  if (first >= form.words.size() || !form.words[first].final) return result;
  std::string name = WordText(command, form.words[first]);
  if (IsBranchWord(name)) return result;
  bool setLike = IsSetLike(name);
  for (std::size_t i = first + 1; i < form.words.size(); ++i) {
    const LineWord& word = form.words[i];
    if (word.final) continue;
    // "set %x 5" passes here, while "set %x %y" fails on its third word, whose value has to be
    // looked up.
    if (i == first + 1 && setLike && command[word.offset] == '%') continue;
    return result;
  }
  std::size_t used = 0;
  for (std::size_t i = first; i < form.words.size(); ++i) {
    std::size_t length = form.words[i].length;
    // A word that does not fit is left out whole, together with those after it; holds still
    // becomes true.
    if (used + length >= static_cast<std::size_t>(kCommandLineMax)) break;
    if (used > 0) {
      result.joined += ' ';
      ++used;
    }
    result.joined.append(command + form.words[i].offset, length);
    used += length;
  }
  result.holds = true;
  return result;
}

bool IsConnective(const std::string& word) { return word == "{" || word == "||" || word == "&&"; }

// An operand whose value is known without evaluating: final text, or a %variable.
bool IsSimpleOperand(const std::string& word) {
  if (word.empty() || IsConnective(word)) return false;
  return StartsAlphanumeric(word.c_str()) || word[0] == '%';
}

bool IsSymbolOperator(const std::string& word) {
  if (!IsConditionOperator(word.c_str())) return false;
  // A leading "!" is skipped to judge the operator itself, so "!=" is tested by its "=".
  char first = word[0] == '!' ? word[1] : word[0];
  return std::strchr("=<>/\\&", first) != nullptr;
}

// The shape of "if (A op B) rest", tested as CollectCondition and the condition's evaluation would find it.
SimpleCondition MakeCondition(const char* command, const LineForm& form) {
  SimpleCondition shape;
  const std::vector<LineWord>& words = form.words;
  // Five words are the least that fit: the "if", the three of the group and one of the rest.
  if (words.size() < 5 || !EqualsNoCase(WordText(command, words[0]).c_str(), "if")) return shape;
  std::string open = WordText(command, words[1]);
  std::string op = WordText(command, words[2]);
  std::string close = WordText(command, words[3]);
  if (open.size() < 2 || open[0] != '(' || open[1] == '(') return shape;
  int depth = CountParenDepth(open.c_str(), 0);
  if (depth == 0) return shape;
  depth = CountParenDepth(op.c_str(), depth);
  if (depth == 0) return shape;
  // For "if (%x == 5) echo hi" the depth is 1 after "(%x", still 1 after "==" and 0 after "5)";
  // the rest starts at word 4.
  if (CountParenDepth(close.c_str(), depth) != 0) return shape;
  std::string first = open.substr(1);
  std::string second = close.substr(0, close.rfind(')'));
  if (!IsSimpleOperand(first) || !IsSimpleOperand(second) || !IsSymbolOperator(op)) return shape;
  if (first.size() + op.size() + second.size() + 3 >= static_cast<std::size_t>(kEvaluateBufferSize)) return shape;
  std::string restFirst = WordText(command, words[4]);
  // A connective here makes the group one part of a longer condition, which this shape cannot
  // express.
  if (restFirst == "&&" || restFirst == "||") return shape;
  // Both flags must be read before the moves below empty the strings.
  shape.firstVariable = first[0] == '%';
  shape.secondVariable = second[0] == '%';
  shape.first = std::move(first);
  shape.op = std::move(op);
  shape.second = std::move(second);
  shape.rest = 4;
  shape.restOpensBlock = restFirst == "{";
  for (std::size_t i = 4; i < words.size(); ++i) {
    std::string word = WordText(command, words[i]);
    if (word == "{") break;
    if (word == "}") {
      shape.restClosesBranch = true;
      break;
    }
  }
  // A rest that begins with "{" is not final text, so restCommand does not hold for it although
  // the condition does.
  shape.restCommand = MakeStatic(command, form, 4);
  shape.holds = true;
  return shape;
}

// The prefixes as a command's are skipped: blanks, "/" or "//", "." (no echo), blanks.
void MakeForm(const char* text, LineForm& form) {
  form = LineForm{};
  // The fresh form already says LF_SEPARATED and has no words, which is the answer for such a
  // line.
  if (MayHoldSeparators(text)) return;
  const char* command = text;
  while (*command == ' ') ++command;
  // "//.echo hi" ends up with hidden set and commandOffset 3.
  if (*command == '/') ++command;
  if (*command == '/') ++command;
  if (*command == '.') {
    form.hidden = true;
    ++command;
  }
  while (*command == ' ') ++command;
  form.commandOffset = static_cast<std::uint16_t>(command - text);
  std::size_t length = std::strlen(command);
  // The distance is tested on the pointers because the 16-bit field above would already have
  // wrapped.
  if (length >= static_cast<std::size_t>(kEvaluateBufferSize) || static_cast<std::size_t>(command - text) > 0xffff) {
    form.kind = LF_LONG;
    form.commandOffset = 0;
    return;
  }
  if (*command == '\0') {
    form.kind = LF_EMPTY;
  } else if (IsCommentText(command)) {
    form.kind = LF_COMMENT;
  } else if (*command == ':') {
    form.kind = LF_LABEL;
  } else {
    form.kind = LF_WORDS;
    SplitForm(command, form);
    form.command = MakeStatic(command, form, 0);
    form.condition = MakeCondition(command, form);
  }
}

}  // namespace

const LineForm& FormOfLine(const ListNode* line) {
  KeptForm& kept = gKeptForms[SlotOf(line)];
  if (kept.line == line && kept.text.compare(line->text) == 0) return kept.form;
  // A miss replaces whatever line held the slot. The text is copied, so a later edit of the node
  // cannot change what the next call compares with.
  kept.line = line;
  kept.text.assign(line->text);
  MakeForm(line->text, kept.form);
  return kept.form;
}

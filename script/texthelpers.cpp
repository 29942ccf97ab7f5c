// Script text helpers: numbers, commands and words, identifier argument lists, parameter references,
// brace balance and quoted arguments.
#include "script/texthelpers.h"

#include "commands/commands.h"
#include "core/input.h"
#include "core/linelist.h"
#include "core/textutil.h"
#include "core/window.h"
#include "platform/controls.h"
#include "platform/window.h"
#include "script/errors.h"

#include <charconv>
#include <malloc.h>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <system_error>

namespace {

// Cuts script lines into commands, words and identifier arguments, and converts numbers to and
// from text. Words live in token lists whose head's prev points to the tail; removed tokens go to
// a spare list so that their storage is used again. Splitting marks a word that starts with a
// letter or digit as final, and SetTokenValue marks the others once they have a value.
// ScanIdentifierArgs gathers arguments for two callers: one splices them in as tokens at once, the
// other keeps plain texts that SpliceIdentifierArgs can insert later.
bool IsBlank(char c) { return c == ' '; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Skips one optional sign; false when nothing follows it.
bool SkipSign(const char*& text) {
  if (*text == '+' || *text == '-') ++text;
  return *text != '\0';
}

}  // namespace

bool IsCommentText(const char* text) {
  if (text[0] == ';') return true;
  // "REM x" and a bare "rem" are comments, "remote" is not. Reading text[3] is valid because the
  // three letters before it have matched.
  return StartsWithNoCase(text, "rem") && (text[3] == '\0' || text[3] == ' ');
}

// Takes "+5" and "-5" but not "-", an empty text or null. The number of digits has no limit, so a
// text that passes may still be too large for an int.
int IsInteger(const char* text) {
  if (text == nullptr || *text == '\0' || !SkipSign(text)) return 0;
  for (; *text != '\0'; ++text) {
    if (!IsDigit(*text)) return 0;
  }
  return 1;
}

int ClampedNumber(const char* text, int low, int high) {
  const int value = ToInt(text);
  if (value < low) return low;
  if (value > high) return high;
  return value;
}

// At least one digit is required: "5." and ".5" pass, "." and "-" do not.
int IsDecimalNumber(const char* text) {
  if (text == nullptr || *text == '\0' || !SkipSign(text)) return 0;
  bool point = false;
  bool digit = false;
  for (; *text != '\0'; ++text) {
    if (IsDigit(*text)) {
      digit = true;
    } else if (*text == '.' && !point) {
      point = true;
    } else {
      return 0;
    }
  }
  return digit ? 1 : 0;
}

// Meant for text with a decimal point: "2.50000" becomes "2.5" and "3.00000" becomes "3". Without
// a point it would eat the zeros of a whole number, turning "100" into "1".
void TrimTrailingZeros(char* text, std::size_t length) {
  if (length == 0) return;
  std::size_t i = length;
  while (i > 0 && text[i - 1] == '0') --i;
  if (i == 0) return;
  text[text[i - 1] == '.' ? i - 1 : i] = '\0';
}

int StartsAlphanumeric(const char* text) {
  char c = text[0];
  return ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || IsDigit(c)) ? 1 : 0;
}

int CountWords(const char* text) {
  // A leading blank counts as a word of its own, so " a b" gives 3.
  int count = IsBlank(text[0]) ? 1 : 0;
  bool inWord = false;
  for (; *text != '\0'; ++text) {
    if (IsBlank(*text)) {
      inWord = false;
    } else if (!inWord) {
      inWord = true;
      ++count;
    }
  }
  return count;
}

// Appends to output, which must be NUL-terminated and hold kEvaluateBufferSize bytes. It stops at
// the first null word or after kJoinArgsLastIndex.
void JoinArgsFrom(int first, char* output, char** words, int spaceFirst) {
  std::size_t used = std::strlen(output);
  for (int i = first; i <= kJoinArgsLastIndex && words[i] != nullptr; ++i) {
    if (i > first || spaceFirst) {
      if (used + 1 >= static_cast<std::size_t>(kEvaluateBufferSize)) break;
      output[used++] = ' ';
    }
    std::size_t length = std::strlen(words[i]);
    // One byte is kept for the NUL. A word longer than the room is cut, which fills the buffer,
    // and the next pass then breaks off.
    std::size_t room = kEvaluateBufferSize - 1 - used;
    if (length > room) length = room;
    std::memcpy(output + used, words[i], length);
    used += length;
    output[used] = '\0';
  }
}

namespace {

// Storage size of a token's text, whoever allocated it.
std::size_t TextCapacity(const ScriptToken* token) { return token->text != nullptr ? malloc_usable_size(token->text) : 0; }

Linklist gSpareTokens = nullptr;
// Counts the tokens of gSpareTokens alone; a spare list supplied by a caller is not counted.
int gSpareTokenCount = 0;

// A node for a word: from spare when there is one (its storage reused), else new; null when out of memory.
ScriptToken* TakeToken(const char* word, std::size_t length, Linklist& spare) {
  if (length > static_cast<std::size_t>(LIST_TEXT_MAX)) length = LIST_TEXT_MAX;
  ScriptToken* token = spare;
  if (token == nullptr) {
    Linklist made = ListAdd(static_cast<Linklist>(nullptr), "", LIST_APPEND, 0);
    if (made == nullptr) return nullptr;
    token = made;
  } else {
    spare = token->next;
    // The head's prev is the tail, so the new head has to inherit it.
    if (spare != nullptr) spare->prev = token->prev;
    // Comparing addresses tells the shared spare list from one that a caller owns.
    if (&spare == &gSpareTokens) --gSpareTokenCount;
    // Marks and links left from the node's former word would otherwise be taken for the new
    // word's.
    token->aux1 = token->aux2 = token->aux3 = token->aux4 = token->aux5 = token->aux6 = 0;
    token->value = 0;
    token->link1 = token->link2 = token->link3 = token->link4 = token->link5 = nullptr;
  }
  if (token->text == nullptr || TextCapacity(token) < length + 1) {
    // The 16 spare bytes let a slightly longer word or value reuse the storage without another
    // allocation.
    std::size_t size = length + 16;
    auto* grown = static_cast<char*>(std::realloc(token->text, size));
    if (grown == nullptr) {
      // A failed realloc leaves the old block allocated, and the node is already off the spare
      // list, so both must be freed here.
      std::free(token->text);
      std::free(token);
      return nullptr;
    }
    token->text = grown;
  }
  std::memcpy(token->text, word, length);
  token->text[length] = '\0';
  token->next = nullptr;
  // A single node is its own tail; AppendToken and DetachToken rely on this.
  token->prev = token;
  return token;
}

// The tail is found through the head's prev, so appending takes no walk along the list.
void AppendToken(Linklist& list, ScriptToken* token) {
  if (list == nullptr) {
    list = token;
    return;
  }
  ScriptToken* tail = list->prev;
  tail->next = token;
  token->prev = tail;
  list->prev = token;
}

}  // namespace

// Writes a NUL after each word, so text must be a copy that may be spoiled; the tokens keep their
// own text. Null comes back both for a blank line and when memory runs out.
Linklist SplitWordsReusing(char* text, Linklist& spare) {
  Linklist list = nullptr;
  char* cursor = text;
  while (*cursor != '\0') {
    while (IsBlank(*cursor)) ++cursor;
    if (*cursor == '\0') break;
    char* start = cursor;
    while (*cursor != '\0' && !IsBlank(*cursor)) ++cursor;
    // Must be read before the NUL is written, or the end of the line could not be told from a
    // blank and the cursor would step past it.
    bool last = *cursor == '\0';
    *cursor = '\0';
    ScriptToken* token = TakeToken(start, static_cast<std::size_t>(cursor - start), spare);
    if (token == nullptr) {
      ListFree(list);
      return nullptr;
    }
    AppendToken(list, token);
    if (StartsAlphanumeric(start)) {
      TokenState(token) = TS_FINAL;
      TokenSpace(token) = 1;
    }
    if (!last) ++cursor;
  }
  return list;
}

Linklist& SpareTokens() { return gSpareTokens; }

Linklist SplitWords(char* text) { return SplitWordsReusing(text, gSpareTokens); }

ScriptToken* NewToken(const char* text, std::size_t length) { return TakeToken(text, length, gSpareTokens); }

void FreeSpareTokens() {
  ListFree(gSpareTokens);
  gSpareTokens = nullptr;
  gSpareTokenCount = 0;
}

// Takes off the head until the list is empty. UnlinkToken frees the tokens for which the spare
// list has no room.
void RecycleTokens(Linklist list) {
  while (list != nullptr) list = UnlinkToken(list, list, gSpareTokens);
}

// The token must belong to head's list, which is not checked. The caller has to store the returned
// head, because it changes when the first token goes and is null when that was the only one.
Linklist DetachToken(Linklist head, ScriptToken* token) {
  if (head == nullptr || token == nullptr) return head;
  if (token == head) {
    head = token->next;
    if (head != nullptr) head->prev = token->prev;
  } else {
    token->prev->next = token->next;
    if (token->next != nullptr) {
      token->next->prev = token->prev;
    } else {
      // The last token goes, so its predecessor becomes the tail that the head points to.
      head->prev = token->prev;
    }
  }
  token->next = nullptr;
  token->prev = token;
  return head;
}

// Moves the token to the front of spare, so the storage used last is reused first. The token's
// text must not be relied on afterwards.
Linklist UnlinkToken(Linklist head, ScriptToken* token, Linklist& spare) {
  if (head == nullptr || token == nullptr) return head;
  head = DetachToken(head, token);
  if (&spare == &gSpareTokens) {
    if (gSpareTokenCount >= kSpareTokensMax) {
      // DetachToken has cleared the token's next, so this frees one token and not the words that
      // followed it.
      ListFree(token);
      return head;
    }
    ++gSpareTokenCount;
  }
  token->next = spare;
  // The new front takes over the tail pointer, and an empty spare list makes the token its own
  // tail.
  token->prev = spare != nullptr ? spare->prev : token;
  if (spare != nullptr) spare->prev = token;
  spare = token;
  return head;
}

// An empty value is rewritten in the caller's buffer, which therefore needs at least six bytes.
// TokenNull then tells this "$null" from the same text given as a value.
void SetTokenValue(Linklist head, ScriptToken* token, char* value, int space) {
  if (value[0] != '\0') {
    TokenNull(token) = 0;
  } else {
    std::strcpy(value, "$null");
    TokenNull(token) = 1;
  }
  std::size_t length = std::strlen(value);
  bool stored = true;
  if (token->text == nullptr || TextCapacity(token) < length + 1) {
    auto* grown = static_cast<char*>(std::malloc(length + 4));
    if (grown != nullptr) {
      std::free(token->text);
      token->text = grown;
    } else {
      stored = false;  // the old text stays
    }
  }
  if (stored) std::memcpy(token->text, value, length + 1);
  // The first word of a list has no blank before it, whatever space asks for.
  TokenSpace(token) = token == head ? 0 : space;
  TokenState(token) = TS_FINAL;
}

namespace {

// The argument under collection: a buffer of kEvaluateBufferSize bytes, NUL-terminated at used.
struct Collected {
  // Belongs to the caller; nothing here frees it.
  char* text;
  std::size_t used = 0;
};

// Adds the piece of text to the collection (one blank between pieces); false past the limit.
bool CollectPiece(Collected& collect, const char* piece, std::size_t length) {
  // An empty piece adds no blank either, so a bracket that opens or closes at a word's edge leaves
  // no stray blank.
  if (length == 0) return true;
  std::size_t used = collect.used;
  if (used + length > static_cast<std::size_t>(kIdentArgMax)) return false;
  // Restores the blank at which the line was split: "$left(a" followed by "b,2)" yields the pieces
  // "a" and "b", joined as "a b".
  if (used > 0) collect.text[used++] = ' ';
  std::memcpy(collect.text + used, piece, length);
  used += length;
  collect.text[used] = '\0';
  collect.used = used;
  return true;
}

// The collected argument without blanks at either end (cut in place); its length, 0 when empty.
std::size_t TrimArgument(Collected& collect, char*& start) {
  // start points into the collection's buffer, so the caller must copy the text before
  // ClearCollected empties it.
  start = collect.text;
  std::size_t length = collect.used;
  while (length > 0 && IsBlank(*start)) {
    ++start;
    --length;
  }
  while (length > 0 && IsBlank(start[length - 1])) --length;
  start[length] = '\0';
  return length;
}

// Empties the collection for the next argument.
void ClearCollected(Collected& collect) {
  collect.text[0] = '\0';
  collect.used = 0;
}

// The argument text as a new word at the end of args, final when it begins with a letter or digit.
bool AppendArgumentWord(Linklist& args, const char* text, std::size_t length, bool evaluated) {
  ScriptToken* token = NewToken(text, length);
  if (token == nullptr) return false;
  args = ListSplice(args, nullptr, token);
  // An evaluated text is final even if it begins with "$" or "%", so that a result is not
  // evaluated a second time.
  if (evaluated || StartsAlphanumeric(text)) {
    TokenState(token) = TS_FINAL;
    TokenSpace(token) = 1;
  }
  return true;
}

// The collected argument as a new word; false when empty or out of memory.
bool AddArgument(Linklist& args, Collected& collect) {
  char* start = nullptr;
  std::size_t length = TrimArgument(collect, start);
  // An argument with nothing in it, as between the commas of "(a,,b)", is refused, and the scan
  // reports an invalid format.
  if (length == 0) return false;
  if (!AppendArgumentWord(args, start, length, false)) return false;
  ClearCollected(collect);
  return true;
}

// The collected argument appended to texts; false when empty.
bool AddArgumentText(IdentArgTexts& texts, Collected& collect) {
  char* start = nullptr;
  std::size_t length = TrimArgument(collect, start);
  if (length == 0) return false;
  std::size_t at = texts.used;
  // The texts lie one after another, each with its NUL, and starts holds offsets because a resize
  // may move the storage. "ab" and "c" get the offsets 0 and 3 and leave used at 5. Growing to
  // twice the need keeps resizes rare.
  if (texts.storage.size() < at + length + 1) texts.storage.resize(2 * (at + length + 1));
  std::memcpy(texts.storage.data() + at, start, length + 1);
  texts.used = at + length + 1;
  texts.starts.push_back(static_cast<std::uint32_t>(at));
  ClearCollected(collect);
  return true;
}

IdentResult FailParse(ScriptToken* token, Linklist args, int kind) {
  // Gives back the arguments made so far, so the caller has nothing to release after a failure.
  RecycleTokens(args);
  return static_cast<IdentResult>(ReportIdentifierError(token->text, kind));
}

// The characters at which the argument scan stops, as a table: the scan tests every character of the list.
struct ArgumentStops {
  bool stop[256] = {};
  // NUL is among the stops, so the end of a word needs no test of its own in the scan.
  constexpr ArgumentStops() {
    stop[static_cast<unsigned char>('\0')] = stop[static_cast<unsigned char>('(')] = true;
    stop[static_cast<unsigned char>(')')] = stop[static_cast<unsigned char>(',')] = true;
  }
};
constexpr ArgumentStops kArgumentStops;
// The cast matters where char is signed: a character above 127 would otherwise index before the
// table.
inline bool IsArgumentStop(char c) { return kArgumentStops.stop[static_cast<unsigned char>(c)]; }

// The walk of ParseIdentifierArgs over the argument text and the words it spans, each argument handed to
// add(collect) as it closes; fail(kind) reports a fault. The words spanned are taken out of the list and
// token's text cut after its "(" (the ".property" after ")" kept); count gets the number of arguments.
template <typename Add, typename Fail>
IdentResult ScanIdentifierArgs(Linklist& list, ScriptToken* token, char* scratch, char* buffer, int expected,
                               int& count, Add add, Fail fail) {
  // Both buffers are the caller's. token->text must contain the "(", and the arguments may run on
  // into the words after the token.
  Collected collect{buffer};
  ClearCollected(collect);
  TokenProperty(token) = 0;
  char* open = std::strchr(token->text, '(');
  if (open == nullptr) return fail(IE_INVALID_FORMAT);
  count = 0;
  // The identifier's own "(" is already counted, so the list closes when depth falls back to 0.
  int depth = 1;
  ScriptToken* word = token;
  const char* cursor = open + 1;
  while (true) {
    const char* pieceStart = cursor;
    const char* close = nullptr;
    for (;; ++cursor) {
      while (!IsArgumentStop(*cursor)) ++cursor;
      char c = *cursor;
      if (c == '\0') break;
      if (c == '(') {
        // Commas inside nested brackets do not split: "$f(a,$g(b,c))" has the two arguments "a"
        // and "$g(b,c)".
        ++depth;
      } else if (c == ')') {
        if (--depth == 0) {
          close = cursor;
          break;
        }
      } else if (depth == 1) {
        // The remaining stop character is the comma. It closes an argument here at depth 1 and is
        // plain text deeper down.
        if (!CollectPiece(collect, pieceStart, static_cast<std::size_t>(cursor - pieceStart))) {
          return fail(IE_EVALUATION);
        }
        if (!add(collect)) return fail(IE_INVALID_FORMAT);
        ++count;
        pieceStart = cursor + 1;
      }
    }
    if (close != nullptr) {
      if (!CollectPiece(collect, pieceStart, static_cast<std::size_t>(close - pieceStart))) {
        return fail(IE_EVALUATION);
      }
      if (!add(collect)) return fail(IE_INVALID_FORMAT);
      ++count;
      // Checked after the closing bracket is found, so too many arguments are noticed only once
      // the whole list has been read.
      if (expected != kIdentArgsOneOrMore && count != expected) {
        return fail(count < expected ? IE_TOO_FEW : IE_TOO_MANY);
      }
      // The property after ")." stays on the identifier's text; anything else after ")" is dropped.
      if (close[1] == '.') {
        TokenProperty(token) = 1;
        std::size_t nameLength = static_cast<std::size_t>(open + 1 - token->text);
        // "$nick(#a,1).x" becomes "$nick().x". The new text is built in scratch before the cut
        // below, because close may lie in the same word as the "(".
        std::memcpy(scratch, token->text, nameLength);
        scratch[nameLength] = '\0';
        std::strncat(scratch, close, kEvaluateBufferSize - 1 - nameLength);
        open[1] = '\0';
        // The node serves to allocate the text. Its text pointer moves to the token and is
        // cleared, so freeing the node does not free the text.
        Linklist renamed = ListAdd(static_cast<Linklist>(nullptr), static_cast<const char*>(scratch), LIST_APPEND, 0);
        if (renamed != nullptr) {
          // From here open no longer points to valid text, nor does close if it lay in the
          // identifier's own word.
          std::free(token->text);
          token->text = renamed->text;
          renamed->text = nullptr;
          ListFree(renamed);
        }
      } else {
        open[1] = '\0';
      }
      // The word with the closing bracket can go only now, because close pointed into its text
      // until here.
      if (word != token) list = UnlinkToken(list, word, gSpareTokens);
      break;
    }
    // The word ended before the list did. What is left of it joins the argument, which goes on in
    // the next word.
    if (!CollectPiece(collect, pieceStart, static_cast<std::size_t>(cursor - pieceStart))) {
      return fail(IE_EVALUATION);
    }
    // Spanned words are removed as they are used up, so token->next is the next one to read. Words
    // taken out before a later failure are not put back.
    if (word != token) list = UnlinkToken(list, word, gSpareTokens);
    word = token->next;
    // The line ended without the closing bracket.
    if (word == nullptr) return fail(IE_INVALID_FORMAT);
    cursor = word->text;
  }
  // Success is reported as IR_PENDING, the value ParseIdentifierArgs tests for.
  return IR_PENDING;
}

}  // namespace

IdentResult ParseIdentifierArgs(HWND, Linklist& list, ScriptToken* token, char* scratch, char* collect,
                                int expected) {
  Linklist args = nullptr;
  int count = 0;
  // Both callbacks hold args by reference, so a failure recycles the arguments made up to that
  // point.
  IdentResult result = ScanIdentifierArgs(
      list, token, scratch, collect, expected, count, [&](Collected& piece) { return AddArgument(args, piece); },
      [&](int kind) { return FailParse(token, args, kind); });
  if (result != IR_PENDING) return result;
  // args cannot be null here: a successful scan has added at least the argument that the ")"
  // closes.
  TokenLastArg(args->prev) = 1;
  // The arguments go right after the identifier, in their order, where the words they came from
  // stood.
  list = ListSplice(list, token->next, args);
  TokenArgCount(token) = count;
  return IR_PENDING;
}

IdentResult SplitIdentifierArgTexts(Linklist& list, ScriptToken* token, char* scratch, char* collect, int expected,
                                    IdentArgTexts& texts) {
  // The used length and the offsets are reset, but the storage stays for the next identifier.
  texts.used = 0;
  texts.starts.clear();
  int count = 0;
  // After a failure texts may hold the first few arguments, so callers must go by the result.
  return ScanIdentifierArgs(
      list, token, scratch, collect, expected, count, [&](Collected& piece) { return AddArgumentText(texts, piece); },
      [&](int kind) { return static_cast<IdentResult>(ReportIdentifierError(token->text, kind)); });
}

// Does for kept texts what ParseIdentifierArgs does for its own tokens. It returns false with list
// unchanged when memory runs out or there are no texts.
bool SpliceIdentifierArgs(Linklist& list, ScriptToken* token, const IdentArgTexts& texts, bool evaluated) {
  Linklist args = nullptr;
  std::size_t count = texts.starts.size();
  for (std::size_t i = 0; i < count; ++i) {
    std::size_t length = 0;
    const char* text = texts.Text(i, length);
    if (!AppendArgumentWord(args, text, length, evaluated)) {
      RecycleTokens(args);
      return false;
    }
  }
  if (args == nullptr) return false;
  TokenLastArg(args->prev) = 1;
  list = ListSplice(list, token->next, args);
  TokenArgCount(token) = static_cast<std::int32_t>(count);
  return true;
}

// With "b" and "c" in slots 2 and 3, "2-3" gives "b c", and "2-" runs from slot 2 to the last one
// filled. Returns 0 with an empty output when no parameter gives text.
int ExpandParameters(const char* reference, char* output, char** params, int slotCount, char channel) {
  output[0] = '\0';
  int first = ToInt(reference);
  const char* after = reference;
  while (IsDigit(*after)) ++after;
  bool range = *after == '-';
  int last = first;
  if (range) {
    ++after;
    if (IsDigit(*after)) {
      last = ToInt(after);
      while (IsDigit(*after)) ++after;
    } else {
      last = kOpenRangeLast;
    }
  }
  std::size_t used = 0;
  auto append = [&](const char* text) {
    std::size_t length = std::strlen(text);
    // Text past kIdentValueMax is cut, so output needs one byte more than that for the NUL.
    std::size_t room = kIdentValueMax - used;
    if (length > room) length = room;
    std::memcpy(output + used, text, length);
    used += length;
    output[used] = '\0';
  };
  if (params != nullptr && first >= 0) {
    if (!range) {
      if (first < slotCount && params[first] != nullptr && params[first][0] != '\0') {
        const char* word = params[first];
        // The prefix goes on a single parameter, not on a range: with "#", "chat" becomes "#chat"
        // while "#chat" stays as it is.
        if (channel != 0 && word[0] != '#' && word[0] != '&' && word[0] != '+') {
          char prefix[2] = {channel, '\0'};
          append(prefix);
        }
        append(word);
      }
    } else {
      // The first entry is taken before the range is tested, so 3-1 gives word 3.
      for (int i = first; i < slotCount && (i == first || i <= last); ++i) {
        // An unset slot is passed over and does not end the range; an empty one adds no blank.
        if (params[i] == nullptr) continue;
        if (used > 0 && params[i][0] != '\0') append(" ");
        append(params[i]);
      }
    }
  }
  // When nothing was found, the text after the reference is dropped as well.
  if (used == 0) return 0;
  append(after);
  return 1;
}

// status tells the outcomes apart: 2 for a comment, 1 for a split line, 0 when memory ran out. An
// empty line also gives null, with status 1, so the list alone does not show a failure.
Linklist SplitCommands(const char* line, char* work, int& status) {
  const char* text = line;
  while (IsBlank(*text)) ++text;
  if (IsCommentText(text)) {
    status = 2;
    return nullptr;
  }
  std::size_t length = std::strlen(line);
  // work holds kEvaluateBufferSize bytes, so a longer line loses its end.
  if (length >= static_cast<std::size_t>(kEvaluateBufferSize)) length = kEvaluateBufferSize - 1;
  std::memcpy(work, line, length);
  work[length] = '\0';
  status = 1;
  if (length == 0) return nullptr;
  Linklist list = nullptr;
  char* piece = work;
  auto add = [&](const char* text) {
    Linklist grown = ListAdd(list, text, LIST_APPEND, 0);
    if (grown == nullptr) return false;
    // list changes only on success, so the pieces made so far can still be freed after a failure.
    list = grown;
    return true;
  };
  bool failed = false;
  for (char* cursor = work; *cursor != '\0' && !failed; ++cursor) {
    if (cursor[0] != ' ') continue;
    if (cursor[1] == '|' && cursor[2] == ' ') {
      *cursor = '\0';
      failed = !add(piece);
      piece = cursor + 3;
      // With the loop's own step the cursor lands on the new piece's first character.
      cursor += 2;
    } else if (cursor[1] == '{' && cursor[2] == ' ') {
      const char* next = cursor + 3;
      while (IsBlank(*next)) ++next;
      // "if (%a == 1) { if (%b == 2) halt" splits into "if (%a == 1) {" and "if (%b == 2) halt". A
      // "{" before another command stays inside its piece.
      if (StartsWithNoCase(next, "if") && next[2] == ' ') {
        cursor[2] = '\0';  // the piece ends right after the "{"
        failed = !add(piece);
        piece = cursor + 3;
        cursor += 2;
      }
    }
  }
  // The last piece has no separator after it, so it is added here; for a line without separators
  // it is the whole line.
  if (failed || !add(piece)) {
    ListFree(list);
    ReportCommandError(nullptr, nullptr, "Taiji", CE_NO_MEMORY);
    status = 0;
    return nullptr;
  }
  return list;
}

namespace {

// The braces that stand as words: followed by a blank or ending the line, and at the line's start or
// after a blank (or ":" for "{"); a "{" ending the line right after another "{" counts too.
int CountBraces(const char* line, char brace) {
  int count = 0;
  for (const char* found = std::strchr(line, brace); found != nullptr; found = std::strchr(found + 1, brace)) {
    bool endsLine = found[1] == '\0';
    if (!endsLine && found[1] != ' ') continue;
    char left = found == line ? ' ' : found[-1];
    // "alias x:{" counts one brace, and so does a line ending in " {{", where the first "{" is not
    // followed by a blank. The braces in "${a}" count for nothing.
    bool leftOk = left == ' ' || (brace == '{' && (left == ':' || (endsLine && left == '{')));
    if (leftOk) ++count;
  }
  return count;
}

bool IsBlankOrComment(const char* line) {
  while (IsBlank(*line)) ++line;
  return *line == '\0' || IsCommentText(line);
}

}  // namespace

int CountBraceDepth(const char* line, int depth) {
  if (IsBlankOrComment(line)) return depth;
  if (std::strchr(line, '{') == nullptr && std::strchr(line, '}') == nullptr) return depth;
  return depth + CountBraces(line, '{') - CountBraces(line, '}');
}

// Returns 0 for balanced braces, else the line, counted from 1, where the fault shows. The forward
// pass finds a "}" too many; if a "{" is left open, a backward pass looks for it.
int CheckScriptBraces(const ScriptFile* file) {
  if (file == nullptr) return 0;
  int depth = 0;
  int number = 0;
  const ListNode* last = nullptr;
  for (const ListNode* line = file->lines; line != nullptr; line = line->next) {
    ++number;
    depth = CountBraceDepth(line->text, depth);
    if (depth < 0) return number;
    last = line;
  }
  if (depth <= 0) return 0;
  depth = 0;
  int line = number;
  for (const ListNode* node = last; node != nullptr; node = node == file->lines ? nullptr : node->prev, --line) {
    depth = CountBraceDepth(node->text, depth);
    if (depth > 0) return line;
  }
  return 0;
}

// Brackets count wherever they stand, even inside quotes, and the result goes below 0 when more
// close than open. Blank and comment text leaves depth as it was.
int CountParenDepth(const char* line, int depth) {
  if (IsBlankOrComment(line)) return depth;
  for (; *line != '\0'; ++line) {
    if (*line == '(') ++depth;
    if (*line == ')') --depth;
  }
  return depth;
}

// Returns the index of the last word used, so the caller goes on one after it, or -1. The words
// "my and file" with a quote at each outer end, from index 0, give my file and return 1.
int TakeQuotedArg(char** words, int index, char* output, std::size_t size, int equalsFlag) {
  output[0] = '\0';
  if (index < 0 || words[index] == nullptr) return -1;
  const char* word = words[index];
  const char* quote = std::strchr(word, '"');
  if (quote == nullptr) {
    if (!equalsFlag) {
      // An unquoted word that is too long is cut, whereas quoted text that does not fit fails with
      // -1.
      std::strncat(output, word, size - 1);
      return index;
    }
    const char* equals = std::strchr(word, '=');
    if (equals == nullptr || equals[1] == '\0') return -1;
    std::strncat(output, equals + 1, size - 1);
    return index;
  }
  std::size_t used = 0;
  // Whatever stands before the opening quote, such as a name and "=", is left out.
  const char* piece = quote + 1;
  for (int i = index; i <= kQuotedArgLastIndex && words[i] != nullptr; ++i) {
    if (i > index) {
      piece = words[i];
      if (piece[0] != ' ') {
        if (used + 1 >= size) return -1;
        output[used++] = ' ';
        output[used] = '\0';
      }
    }
    std::size_t length = std::strlen(piece);
    if (used + length >= size) return -1;
    std::memcpy(output + used, piece, length + 1);
    used += length;
    // The closing quote is looked for in the joined text after each word; anything behind it in
    // that word is dropped.
    if (char* close = std::strchr(output, '"')) {
      *close = '\0';
      return i;
    }
  }
  // No closing quote was found. output still holds the text joined so far.
  return -1;
}

// Null means either that the quoted text was the last thing on the line or that its closing quote
// is absent.
ScriptToken* SkipQuotedTokens(ScriptToken* token) {
  const char* quote = std::strchr(token->text, '"');
  if (quote == nullptr) return token->next;
  if (std::strchr(quote + 1, '"') != nullptr) return token->next;
  for (ScriptToken* word = token->next; word != nullptr; word = word->next) {
    if (std::strchr(word->text, '"') != nullptr) return word->next;
  }
  return nullptr;
}

// Returns 1 when the text was taken, 0 when there is no token or no closing quote, and 2 when a
// word inside the quotes still has to be evaluated.
int TakeQuotedToken(Linklist& head, ScriptToken* token, char* output, int equalsFlag) {
  output[0] = '\0';
  if (token == nullptr) return 0;
  char* quote = std::strchr(token->text, '"');
  if (quote == nullptr) {
    if (!equalsFlag) {
      std::strncat(output, token->text, kIdentValueMax);
    } else if (char* equals = std::strchr(token->text, '=')) {
      *equals = '\0';
      std::strncat(output, equals + 1, kIdentValueMax);
    }
    return 1;
  }
  // Joining happens in a separate string, so the returns with 2 and 0 below leave the tokens as
  // they were and the call can be repeated.
  std::string joined(quote + 1);
  ScriptToken* closing = nullptr;
  if (joined.find('"') != std::string::npos) {
    closing = token;
  } else {
    for (ScriptToken* word = token->next; word != nullptr; word = word->next) {
      if (TokenState(word) != TS_FINAL) return 2;
      if (word->text[0] != ' ') joined += ' ';
      joined += word->text;
      if (joined.find('"') != std::string::npos) {
        closing = word;
        break;
      }
    }
  }
  if (closing == nullptr) return 0;
  joined.resize(joined.find('"'));
  std::strncat(output, joined.c_str(), kIdentValueMax);
  *quote = '\0';
  if (closing != token) {
    ScriptToken* word = token->next;
    while (true) {
      // Must be read before ListRemove takes the word out of the list.
      ScriptToken* next = word->next;
      bool done = word == closing;
      head = ListRemove(head, word);
      if (done) break;
      word = next;
    }
  }
  return 1;
}

int AppendChannelName(HWND window, char* output) {
  const WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr || record->type != WT_CHANNEL) return 0;
  // output must already hold no more than kIdentValueMax characters, since the subtraction is
  // unsigned and would wrap.
  std::strncat(output, record->name.c_str(), kIdentValueMax - std::strlen(output));
  return 1;
}

std::string FormatTrimmedNumber(double value) {
  // Large enough for the longest double: a sign, 309 digits, the point and five decimals.
  char text[400];
  constexpr double kExactWhole = 1e15;
  // Infinity and NaN fail this test and the scaled one below, so they reach the snprintf branch.
  if (value == std::trunc(value) && std::fabs(value) < kExactWhole) {
    auto whole = static_cast<long long>(value);
    // An integer has no negative zero, so the sign is written by hand to match the other branches.
    if (whole == 0 && std::signbit(value)) return "-0";
    auto [end, error] = std::to_chars(text, text + sizeof text, whole);
    return std::string(text, end);
  }
  // A value that five decimals hold: its hundred-thousandths are a whole number well inside a double's
  // precision, so the product is within an eighth of it and rounds to it as "%0.5f" would.
  constexpr double kScale = 100000;
  constexpr double kExactScaled = 1125899906842624.0;  // 2^50
  double scaled = value * kScale;
  if (std::fabs(scaled) < kExactScaled && scaled == std::trunc(scaled)) {
    auto units = static_cast<long long>(scaled);
    // Negating in unsigned arithmetic avoids overflow whatever the value.
    unsigned long long magnitude = units < 0 ? 0ULL - static_cast<unsigned long long>(units) : units;
    char* out = text;
    if (units < 0) *out++ = '-';
    // 0.25 scales to 25000, which gives "0" here, then "25000" after the point, trimmed to "0.25".
    out = std::to_chars(out, text + sizeof text, magnitude / 100000).ptr;
    *out++ = '.';
    unsigned long long decimals = magnitude % 100000;
    // Five places are written one by one to keep leading zeros: 5000 units must come out as 05000,
    // or 0.05 would read as 0.5.
    for (unsigned long long place = 10000; place > 0; place /= 10) *out++ = static_cast<char>('0' + decimals / place % 10);
    *out = '\0';
    TrimTrailingZeros(text, static_cast<std::size_t>(out - text));
    return text;
  }
  int length = 0;
  if (std::isfinite(value)) {
    // The same digits as "%0.5f": the conversion is exact and rounds as printf does.
    auto [end, error] = std::to_chars(text, text + sizeof text - 1, value, std::chars_format::fixed, 5);
    if (error != std::errc()) return "";
    *end = '\0';
    length = static_cast<int>(end - text);
  } else {
    length = std::snprintf(text, sizeof text, "%0.5f", value);
  }
  if (length <= 0 || length >= static_cast<int>(sizeof text)) return "";
  TrimTrailingZeros(text, static_cast<std::size_t>(length));
  return text;
}

namespace {

// Up to 15 digits with an optional point: the digits as a whole number are exact in a double, and so
// is the power of ten, so one division rounds as the standard conversion does. False for any other
// text, value then untouched.
bool ReadShortDecimal(const char* text, double& value) {
  constexpr int kDirectDigits = 15;
  static constexpr double kPowersOfTen[kDirectDigits + 1] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                             1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
  const char* cursor = text;
  bool negative = *cursor == '-';
  if (*cursor == '-' || *cursor == '+') ++cursor;
  long long whole = 0;
  int digits = 0;
  // Reads up to one digit beyond the limit, which is how a text that is too long shows below.
  // Sixteen digits still fit a long long.
  for (; IsDigit(*cursor) && digits <= kDirectDigits; ++cursor, ++digits) whole = whole * 10 + (*cursor - '0');
  int decimals = 0;
  if (*cursor == '.') {
    for (++cursor; IsDigit(*cursor) && digits <= kDirectDigits; ++cursor, ++digits, ++decimals) {
      whole = whole * 10 + (*cursor - '0');
    }
  }
  if (digits == 0 || digits > kDirectDigits || *cursor != '\0') return false;
  value = static_cast<double>(whole);
  // "12.5" gives whole 125 and one decimal, and 125 / 10 is 12.5.
  if (decimals > 0) value /= kPowersOfTen[decimals];
  // Applied to the double rather than to whole, so "-0" keeps its sign.
  if (negative) value = -value;
  return true;
}

}  // namespace

double ReadNumber(const char* text) {
  double value = 0;
  // The fallback reads as much of a number as the text starts with: "12abc" gives 12, and text
  // without a number gives 0.
  return ReadShortDecimal(text, value) ? value : std::atof(text);
}

// Stricter than ReadNumber: "1e5" is refused although atof would read it, and value stays
// untouched then. text must not be null, since the short path reads it first.
bool ReadDecimalNumber(const char* text, double& value) {
  if (ReadShortDecimal(text, value)) return true;
  if (!IsDecimalNumber(text)) return false;
  value = std::atof(text);
  return true;
}

// True means a split is possible, not certain: SplitCommands divides at " { " only before an "if".
// Neither of its separators can occur when this returns false.
bool MayHoldSeparators(const char* line) {
  if (std::strchr(line, '|') == nullptr && std::strchr(line, '{') == nullptr) return false;
  for (const char* blank = std::strchr(line, ' '); blank != nullptr; blank = std::strchr(blank + 1, ' ')) {
    if ((blank[1] == '|' || blank[1] == '{') && blank[2] == ' ') return true;
  }
  return false;
}

namespace {

// The first selected line of a list box, or its current selection when it is a single-choice box.
std::string SelectedListText(HWND list, bool multiple) {
  int index = -1;
  if (multiple) {
    int count = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count && index < 0; ++i) {
      // An error is reported as a negative number and so does not count as selected.
      if (SendMessage(list, LB_GETSEL, static_cast<WPARAM>(i), 0) > 0) index = i;
    }
  } else {
    index = static_cast<int>(SendMessage(list, LB_GETCURSEL, 0, 0));
  }
  if (index < 0) return {};
  auto length = static_cast<int>(SendMessage(list, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0));
  if (length <= 0) return {};
  // LB_GETTEXT writes a NUL as well, hence the extra byte. The reported length may exceed the real
  // one, so the string is shortened to its NUL afterwards.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(std::strlen(text.c_str()));
  return text;
}

}  // namespace

int GetWindowNick(HWND window, char* output, char*) {
  const WindowInfo* record = FindWindowByHandle(window);
  if (record == nullptr) return 0;
  std::string nick;
  if (record->type == WT_CHANNEL && record->listWnd != nullptr) {
    nick = SelectedListText(record->listWnd, true);
    // Strips the status signs before the name. With no selection nothing is found, the whole
    // string is erased and the function returns 0.
    nick.erase(0, nick.find_first_not_of("%+@"));
  } else if (record->type == WT_QUERY && record->subType == WST_QUERY) {
    nick = record->name;
  } else if (record->type == WT_QUERY && record->subType == WST_MESSAGES) {
    if (gMsgNicks != nullptr) nick = gMsgNicks->prev->text;  // the newest sender
  } else if (record->type == WT_QUERY && (record->subType == WST_CHAT || record->subType == WST_FSERV)) {
    // The nick is the last word of the window's name, or the whole name when it has no blank.
    std::size_t blank = record->name.rfind(' ');
    nick = blank == std::string::npos ? record->name : record->name.substr(blank + 1);
  } else if (record->type == WT_NOTIFY_LIST && record->listWnd != nullptr) {
    nick = SelectedListText(record->listWnd, false);
    // Keeps the entry's text up to its first blank.
    nick.resize(nick.find(' ') == std::string::npos ? nick.size() : nick.find(' '));
  }
  // output is left as it was when no nick could be found.
  if (nick.empty()) return 0;
  AppendIdentValue(output, nick);
  return 1;
}

// Text without a leading "{" runs as one line. A bare "{" runs the lines after the definition, and
// a "{" with a command behind it runs that command and then those lines.
int RunCommandOrBlock(HWND window, ListNode* definition, const char* text, const char* parameters, int kind) {
  std::string copy;
  // The run reads this copy, so it does not matter if the caller's buffer changes meanwhile. Empty
  // parameters are passed on as null.
  if (parameters != nullptr && parameters[0] != '\0') copy = parameters;
  const char* params = copy.empty() ? nullptr : copy.c_str();
  if (text[0] != '{') return RunCommandLine(window, text, params, kind);
  const char* rest = text + 1;
  while (IsBlank(*rest)) ++rest;
  if (*rest == '\0') {
    ListNode* lines = definition != nullptr ? definition->next : nullptr;
    if (lines == nullptr) return 0;
    return ExecuteScript(window, lines, params, kind, 0, nullptr, nullptr, nullptr, nullptr, 1);
  }
  Linklist node = ListAdd(static_cast<Linklist>(nullptr), rest, LIST_APPEND, 0);
  if (node == nullptr) return 0;
  // The temporary node is put in front of the script's own lines, which it borrows and does not
  // own.
  node->next = definition != nullptr ? definition->next : nullptr;
  CommandResult result = ExecuteScript(window, node, params, kind, 0, nullptr, nullptr, nullptr, nullptr, 1);
  // Must come before ListFree, which would otherwise go on to free the script's lines.
  node->next = nullptr;
  ListFree(node);
  return result;
}

// The kept form of a script line: what running it learns from its text alone (separators, prefixes, a
// comment or a label, the word boundaries and which words are final text), kept while the text is unchanged.
#pragma once

#include "core/linelist.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum LineFormKind : std::uint8_t {
  LF_SEPARATED,  // may split at " | " or " { ": its commands are split from the text at each run
  LF_LONG,       // longer than a work buffer: run from a cut copy of the text
  LF_EMPTY,      // nothing left after the prefixes
  LF_COMMENT,
  LF_LABEL,
  LF_WORDS,
};

struct LineWord {
  std::uint16_t offset;  // from the command's start
  std::uint16_t length;  // cut as a word node cuts
  bool final;            // begins with a letter or digit: its text is its value
};

// Words from a first one on that evaluate to themselves: each begins with a letter or digit, or is the
// %variable that /set, /inc and /dec take as a name. Their evaluated command is their text joined.
struct StaticCommand {
  bool holds = false;
  std::string joined;  // as the evaluated words are joined, cut where the joining cuts
};

// "if (A op B) rest" whose test needs no word evaluation: A and B each final text or a %variable, op one
// that begins with no letter ("<", "==", "!=", "//", "&", ...). Made only where the words run the same
// as the general path runs them: one group of three words, a rest, no connective after it.
struct SimpleCondition {
  bool holds = false;
  std::string first, op, second;  // the words, the group's brackets taken off
  bool firstVariable = false;     // begins with "%"
  bool secondVariable = false;
  std::size_t rest = 0;           // the rest's first word
  bool restOpensBlock = false;    // the rest begins with "{"
  bool restClosesBranch = false;  // a "}" comes before any "{" in the rest
  StaticCommand restCommand;
};

struct LineForm {
  LineFormKind kind = LF_SEPARATED;
  bool hidden = false;              // a "." prefix: the command does not echo
  std::uint16_t commandOffset = 0;  // where the command starts after its prefixes
  std::vector<LineWord> words;      // LF_WORDS
  StaticCommand command;
  SimpleCondition condition;
};

// The form of a line's text, made from the text when no kept form matches it. A form is looked up by the
// line and holds only for the text it was made from (compared whole each time), so an edited line, or a
// new line where a freed one was, never takes a stale form. The reference holds until the next call.
const LineForm& FormOfLine(const ListNode* line);

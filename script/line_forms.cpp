// The kept forms of script lines: a direct-mapped table of the forms of the lines run last, each checked
// against the line's whole text before it is used.
#include "script/line_forms.h"

#include "script/script.h"
#include "script/texthelpers.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace {

struct KeptForm {
  const ListNode* line = nullptr;
  std::string text;  // the line's text when the form was made
  LineForm form;
};

constexpr std::size_t kKeptForms = 256;
std::array<KeptForm, kKeptForms> gKeptForms;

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
    if (length > static_cast<std::size_t>(LIST_TEXT_MAX)) length = LIST_TEXT_MAX;
    form.words.push_back(LineWord{static_cast<std::uint16_t>(start - command), static_cast<std::uint16_t>(length),
                                  StartsAlphanumeric(start) != 0});
  }
}

// The prefixes as a command's are skipped: blanks, "/" or "//", "." (no echo), blanks.
void MakeForm(const char* text, LineForm& form) {
  form = LineForm{};
  if (MayHoldSeparators(text)) return;
  const char* command = text;
  while (*command == ' ') ++command;
  if (*command == '/') ++command;
  if (*command == '/') ++command;
  if (*command == '.') {
    form.hidden = true;
    ++command;
  }
  while (*command == ' ') ++command;
  form.commandOffset = static_cast<std::uint16_t>(command - text);
  std::size_t length = std::strlen(command);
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
  }
}

}  // namespace

const LineForm& FormOfLine(const ListNode* line) {
  KeptForm& kept = gKeptForms[SlotOf(line)];
  if (kept.line == line && kept.text.compare(line->text) == 0) return kept.form;
  kept.line = line;
  kept.text.assign(line->text);
  MakeForm(line->text, kept.form);
  return kept.form;
}

void ClearLineForms() {
  for (KeptForm& kept : gKeptForms) kept = KeptForm{};
}

// Evaluating a free text in place: a configured text that may hold identifiers and variables.
#include "script/evaluate.h"

#include "core/colours.h"
#include "core/core.h"
#include "core/print.h"
#include "core/window.h"
#include "platform/window.h"
#include "script/errors.h"
#include "script/interp.h"
#include "script/texthelpers.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Evaluates a configured text in place: the text is copied, split into words and handed to
// EvaluateTokens, and the resulting words are joined back over the caller's text. When a $read
// line is spliced in, the evaluation starts over on the new list. One allocation, cut in three,
// serves as value buffer and both scratch buffers for the whole run.
constexpr int kRestartLimit = 200;  // $read restarts of one text

// Joins the final words into text, stopping before the first word that would reach the limit.
void JoinInto(char* text, Linklist words) {
  std::size_t used = 0;
  text[0] = '\0';
  for (ScriptToken* word = words; word != nullptr; word = word->next) {
    // A skipped word leaves no blank behind either, since its blank would be written only together
    // with its text.
    if (TokenState(word) != TS_FINAL || TokenNull(word)) continue;
    std::size_t length = std::strlen(word->text);
    if (used + length >= static_cast<std::size_t>(kCommandLineMax)) break;
    // Words without the mark are glued: "a" and an unmarked "b" give "ab".
    if (used > 0 && TokenSpace(word)) text[used++] = ' ';
    std::memcpy(text + used, word->text, length + 1);
    used += length;
  }
}

}  // namespace

int EvaluateText(HWND window, char* text, int fromEvent) {
  if (window == nullptr || !IsWindow(window)) window = gStatusWnd;
  char* buffers = static_cast<char*>(std::malloc(3 * static_cast<std::size_t>(kEvaluateBufferSize)));
  if (buffers == nullptr) return ReportCommandError(nullptr, nullptr, "Plant", CE_NO_MEMORY);
  const char* start = text;
  while (*start == ' ') ++start;
  if (*start == '\0') {
    std::free(buffers);
    return 1;
  }
  // The words come from a copy because text itself is overwritten by the join.
  std::string copy(start);
  Linklist words = SplitWords(copy.data());
  if (words == nullptr) {
    std::free(buffers);
    return ReportCommandError(nullptr, nullptr, "Crocodile", CE_NO_MEMORY);
  }
  EvalContext context;
  context.window = window;
  context.value = buffers;
  context.scratch1 = buffers + kEvaluateBufferSize;
  context.scratch2 = buffers + 2 * kEvaluateBufferSize;
  context.fromEvent = fromEvent;
  Linklist moreCommands = nullptr;
  context.moreCommands = &moreCommands;
  int status = 1;
  for (int restarts = 0;; ++restarts) {
    while (words != nullptr && std::strcmp(words->text, "{") == 0) words = UnlinkToken(words, words, SpareTokens());
    if (words == nullptr) {
      std::free(buffers);
      return 1;
    }
    status = EvaluateTokens(context, words);
    if (status >= 0) break;
    // The count starts at 0, so the 201st evaluation asking for a restart ends the loop as a
    // failure.
    if (restarts >= kRestartLimit) {
      PrintSeparated(gStatusWnd, "* Error evaluating command!", gColourCtcp);
      status = 0;
      break;
    }
  }
  // This runs after a failure too, leaving in text the words that were final by then.
  JoinInto(text, words);
  std::free(context.lastAnswer);
  RecycleTokens(words);
  // Commands that $read queued are dropped here, not run.
  ListFree(moreCommands);
  std::free(buffers);
  return status;
}

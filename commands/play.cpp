// Text playback: the queue of /play requests, started, paused, resumed and ended on the main window's
// play timer, each tick sending or running one line of the head's file.
#include "commands/play.h"

#include "commands/commands.h"
#include "commands/echo.h"
#include "core/appmsg.h"
#include "core/colours.h"
#include "core/core.h"
#include "core/print.h"
#include "core/textutil.h"
#include "core/window.h"
#include "irc/irc.h"
#include "platform/files.h"
#include "platform/window.h"
#include "script/errors.h"
#include "script/script.h"
#include "script/texthelpers.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// Plays text files line by line to a channel, nick or window, one request at a time from a linked
// queue. The head of gPlayQueue is the request being played; the others wait behind it, and a
// paused one keeps its file open at the place it reached. CmdPlay builds and links requests,
// StartPlayRequest opens the head's file and sets the timer, PlayNextLine handles each tick, and
// EndPlayRequest frees the head and starts the next. The queue owns its requests, and FreeRequest
// closes their files.
PlayRequest* gPlayQueue = nullptr;

namespace {

constexpr size_t kPlayTargetMax = 99;
constexpr size_t kPlayPathMax = 255;
constexpr size_t kPlayTopicMax = 99;
constexpr const char* kStatusTarget = "status window";

void Notice(HWND window, const std::string& text, int colour) {
  // The window may have been closed since the request was made, so its handle is tested and the
  // status window stands in for it.
  if (window == nullptr || !IsWindow(window)) window = gStatusWnd;
  gPrintWrap = 0;
  PrintToWindow(window, text, colour);
}

// The file's name and extension, without its folder.
std::string FileNameOf(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string DelayText(const PlayRequest* r) { return " to " + std::string(r->target) + " with " + std::to_string(r->delay) + "ms delay"; }

HWND OutputWindow(const PlayRequest* r) { return r->window != nullptr && IsWindow(r->window) ? r->window : gStatusWnd; }

// Reads one line of up to kPlayLineMax characters without its line end; false at the end of the file.
bool ReadLine(std::FILE* file, std::string& line) {
  // The two extra places are for the line end and the terminator. A line too long for the buffer
  // comes back in pieces over several calls.
  char buffer[kPlayLineMax + 2] = {};
  if (std::fgets(buffer, sizeof buffer, file) == nullptr) return false;
  line = buffer;
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
  return true;
}

// Runs one line of the head: as text in the target's window, or from the status window as "/msg".
void RunPlayLine(const PlayRequest* r, const std::string& line) {
  if (line.empty()) return;
  WindowInfo* target = FindWindowByName(r->target);
  // A target without a window of its own, such as a nick with no query open, falls back to the
  // status window.
  HWND window = target != nullptr && target->hwnd != gStatusWnd ? target->hwnd : gStatusWnd;
  int kind = r->commands ? LK_SCRIPT : LK_TEXT;
  std::string text = line;
  if (window == gStatusWnd && !r->commands) {
    // The status window has no one to talk to, so the line becomes a message command naming the
    // target; with echo off it takes the quiet "/.msg" form.
    text = std::string(r->echo ? "/msg " : "/.msg ") + r->target + " " + line;
    kind = LK_TYPED;
  }
  RunCommandLine(window, text.c_str(), nullptr, kind);
}

// The request must already be unlinked from the queue.
void FreeRequest(PlayRequest* r) {
  if (r->file != nullptr) std::fclose(r->file);
  delete r;
}

void ListQueue(HWND window) {
  if (gPlayQueue == nullptr) {
    Notice(window, "* Play list is empty", gColourInfo);
    KillTimer(gMainWnd, TIMER_PLAY);
    return;
  }
  Notice(window, "* Play list:", gColourInfo);
  for (const PlayRequest* r = gPlayQueue; r != nullptr; r = r->next) {
    // Requests with an empty target are left out of the list.
    if (r->target[0] == '\0') continue;
    const std::string file = FileNameOf(r->path), to = std::string(" to ") + r->target;
    std::string entry;
    switch (r->mode) {
      case PLAY_RANDOM: entry = "* Random line from " + file + to; break;
      case PLAY_LINE: entry = "* Line " + std::to_string(r->line) + " from " + file + to; break;
      case PLAY_TOPIC: entry = "* Topic " + r->topic + " from " + file + to; break;
      default:
        entry = "* " + file + " (" + std::to_string(r->sent) + "/" + std::to_string(r->size) + ")" + to;
        break;
    }
    Notice(window, entry, gColourInfo2);
  }
  Notice(window, "* End of play list", gColourInfo);
}

// Counts the playing and paused requests as well as the waiting ones.
int CountForTarget(const char* target) {
  int count = 0;
  for (const PlayRequest* r = gPlayQueue; r != nullptr; r = r->next)
    if (EqualsNoCase(r->target, target)) ++count;
  return count;
}

// A random or numbered line: skips a leading line count, picks the line and runs it.
void PlayOneLine(PlayRequest* r) {
  std::string line;
  int count = 0;
  bool counted = false;
  // A first line that is a whole number is taken as the file's line count, which saves reading the
  // file through to count. Any other first line is content, so the file is rewound to include it.
  if (ReadLine(r->file, line) && IsInteger(line.c_str())) {
    count = ToInt(line.c_str());
    counted = true;
  } else {
    std::rewind(r->file);
  }
  const long start = std::ftell(r->file);
  if (r->mode == PLAY_RANDOM) {
    if (!counted) {
      // Empty lines are not counted here and are skipped again when picking, so the number drawn
      // matches the line found.
      while (ReadLine(r->file, line))
        if (!line.empty()) ++count;
      std::fseek(r->file, start, SEEK_SET);
    }
    r->line = count < 1 ? 1 : 1 + std::rand() % count;
  }
  while (ReadLine(r->file, line)) {
    if (r->mode == PLAY_RANDOM && line.empty()) continue;
    // Counts down to the wanted line: for 3 the values are 2, 1 and 0, and the third line read is
    // run. If the file ends first, nothing is run.
    if (--r->line <= 0) {
      RunPlayLine(r, line);
      return;
    }
  }
}

}  // namespace

// Starts or resumes the head. Returns 2 when the head cannot be played and the caller has to drop
// it, and 0 when it is running or the queue is empty.
int StartPlayRequest(char*) {
  KillTimer(gMainWnd, TIMER_PLAY);
  PlayRequest* r = gPlayQueue;
  if (r == nullptr) return 0;
  if (r->target[0] == '\0') return 2;
  HWND window = OutputWindow(r);
  const std::string file = FileNameOf(r->path);
  // A paused request already has its file open, so only the timer is set again and reading goes on
  // from where it stopped.
  if (r->paused) {
    if (r->echo) Notice(window, "* Resuming " + file + DelayText(r), gColourInfo2);
    r->paused = 0;
    SetTimer(gMainWnd, TIMER_PLAY, static_cast<UINT>(r->delay), nullptr);
    return 0;
  }
  r->file = OpenFileNoWait(r->path.c_str(), "r");
  if (r->file == nullptr) {
    Notice(window, "* /play: unable to open '" + r->path + "'", gColourInfo);
    return 2;
  }
  // The size is the offset of the file's end; the rewind then puts reading back at the start.
  std::fseek(r->file, 0, SEEK_END);
  r->size = std::ftell(r->file);
  std::rewind(r->file);
  if (r->mode == PLAY_TOPIC) {
    std::string line;
    bool found = false;
    while (!found && ReadLine(r->file, line)) found = StartsWithNoCase(line.c_str(), r->topic.c_str());
    if (!found) {
      Notice(window, "* /play: topic '" + r->topic + "' not found in '" + file + "'", gColourInfo);
      return 2;
    }
    if (r->echo) Notice(window, "* Playing topic " + r->topic + " from " + file + DelayText(r), gColourInfo2);
  } else if (r->echo) {
    Notice(window, "* Playing " + file + DelayText(r), gColourInfo2);
  }
  SetTimer(gMainWnd, TIMER_PLAY, static_cast<UINT>(r->delay), nullptr);
  return 0;
}

// Removes the head and starts the one after it. PEM_CLEAR goes on until the queue is empty and
// starts nothing; the other modes stop at the first request that starts.
void EndPlayRequest(int mode, char* scratch) {
  KillTimer(gMainWnd, TIMER_PLAY);
  while (gPlayQueue != nullptr) {
    PlayRequest* r = gPlayQueue;
    if (r->echo && (mode == PEM_STOPPED || mode == PEM_COMPLETE)) {
      const char* how = mode == PEM_STOPPED ? " stopped" : " complete";
      Notice(OutputWindow(r), "* Playback of " + FileNameOf(r->path) + how, gColourInfo2);
    }
    // The head is unlinked before it is freed, so the queue does not point at freed memory when
    // the next request starts.
    gPlayQueue = r->next;
    FreeRequest(r);
    if (mode == PEM_CLEAR) continue;
    if (StartPlayRequest(scratch) != 2) return;
    // The next head could not start and has already reported why, so it is dropped without a
    // "stopped" or "complete" line.
    mode = PEM_SILENT;
  }
}

// Runs on each tick of the play timer. With no head, or a head whose file is not open, it only
// stops the timer.
void PlayNextLine(char* scratch) {
  PlayRequest* r = gPlayQueue;
  if (r == nullptr || r->file == nullptr) {
    KillTimer(gMainWnd, TIMER_PLAY);
    return;
  }
  std::string line;
  switch (r->mode) {
    case PLAY_TOPIC:
      // A topic ends at the next line in square brackets or at the end of the file. For an empty
      // line the first test fails, so back() is not called on it.
      if (!ReadLine(r->file, line) || (line[0] == '[' && line.back() == ']')) {
        EndPlayRequest(PEM_COMPLETE, scratch);
        return;
      }
      RunPlayLine(r, line);
      return;
    case PLAY_RANDOM:
    case PLAY_LINE:
      // These modes play a single line, so the request ends on its first tick, without a message.
      PlayOneLine(r);
      EndPlayRequest(PEM_SILENT, scratch);
      return;
    default: {
      if (!ReadLine(r->file, line)) {
        EndPlayRequest(PEM_COMPLETE, scratch);
        return;
      }
      // The count is updated before the line is run, because a line run as a command can end the
      // queue and free this request.
      r->sent += static_cast<long>(line.size());
      RunPlayLine(r, line);
      return;
    }
  }
}

// Takes the words in the order switches, target, file, delay. Until the request is linked at the
// end it belongs to this function, so each early return after its creation deletes it; no file is
// open by then.
CommandResult CmdPlay(const CommandCall& call) {
  HWND here = call.window != nullptr ? call.window : gStatusWnd;
  int i = 1;
  if (!HasWord(call, i)) {
    ListQueue(here);
    return CR_CONTINUE;
  }
  const char* first = WordAt(call, i);
  {
    std::string lower = first;
    for (char& c : lower) c = FoldLower(c);
    if (lower.find(".wav") != std::string::npos || lower.find(".mid") != std::string::npos)
      return ReportText("* /play: use /splay to play a sound file :)");
    if (lower == "stop") {
      EndPlayRequest(PEM_CLEAR, call.work1);
      if (call.show) Notice(here, "* Play queue has been cleared", gColourInfo);
      return CR_CONTINUE;
    }
  }
  auto* r = new (std::nothrow) PlayRequest;
  if (r == nullptr) {
    ReportCommandError(gStatusWnd, "play", "Play", CE_NO_MEMORY);
    return CR_ERROR;
  }
  r->echo = call.show;
  r->window = here;
  int maxQueue = 0, maxPerTarget = 0;
  bool priority = false, toStatus = false;
  if (first[0] == '-') {
    for (const char* c = first + 1; *c != '\0'; ++c) {
      switch (*c) {
        case 'c': r->commands = 1; break;
        case 's':
          toStatus = true;
          // Lines for the status window have to run as commands, or RunPlayLine would turn them
          // into messages to a nick.
          r->commands = 1;
          break;
        case 'r': r->mode = PLAY_RANDOM; break;
        case 'l':
          r->mode = PLAY_LINE;
          // Reads the number right after the letter, as in "-l12"; its digits then pass through
          // the loop as unknown switches and are ignored.
          r->line = ToInt(c + 1);
          break;
        case 'q': maxQueue = ToInt(c + 1); break;
        case 'm': maxPerTarget = ToInt(c + 1); break;
        case 'p': priority = true; break;
        case 't':
          r->mode = PLAY_TOPIC;
          // The name is cut so that it fits kPlayTopicMax with its brackets: 97 characters plus 2.
          r->topic = "[" + std::string(c + 1).substr(0, kPlayTopicMax - 2) + "]";
          // The topic name takes the rest of the word. This stops on its last character, and the
          // loop's own step then reaches the terminator.
          c += std::strlen(c) - 1;
          break;
        default: break;
      }
    }
    ++i;
  }
  std::string target;
  const char* word = WordAt(call, i);
  if (toStatus) {
    target = kStatusTarget;
  } else if (word[0] != '\0' && (IsChannelName(word) || (!std::strchr(word, '.') && !std::strchr(word, ':')))) {
    target = word;
    ++i;
    // The q and m limits apply only to requests made from an event with a target word; 0 means no
    // limit. With "-m2", a third request for the same target is refused.
    if (call.fromEvent) {
      int queued = 0;
      for (const PlayRequest* q = gPlayQueue; q != nullptr; q = q->next) ++queued;
      if (maxQueue > 0 && queued >= maxQueue) {
        if (call.show) Notice(here, "* Play queue at max. size of " + std::to_string(maxQueue), gColourInfo);
        delete r;
        return CR_CONTINUE;
      }
      if (maxPerTarget > 0 && CountForTarget(word) >= maxPerTarget) {
        Notice(here, "* User exceeded play request limit of " + std::to_string(maxPerTarget), gColourInfo);
        delete r;
        return CR_CONTINUE;
      }
    }
  } else {
    const WindowInfo* record = FindWindowByHandle(call.window);
    // Without a target word the text goes to the current window, which has to be a channel or an
    // ordinary query.
    if (record == nullptr || (record->type != WT_CHANNEL && record->type != WT_QUERY) ||
        record->subType == WST_MESSAGES || record->subType == WST_FSERV) {
      delete r;
      return ReportText("* /play: can't play to this window");
    }
    target = record->name;
  }
  if (!HasWord(call, i)) {
    delete r;
    ReportCommandError(nullptr, "play", nullptr, CE_INSUFFICIENT_PARAMS);
    return CR_ERROR;
  }
  std::string path;
  if (!ResolveFileArgument(WordAt(call, i), &path) || path.size() > kPlayPathMax) {
    delete r;
    ReportCommandError(nullptr, "play", nullptr, CE_INVALID_PARAMS);
    return CR_ERROR;
  }
  r->path = path;
  ++i;
  // A word that is not a whole number of 0 or more leaves the delay at its default.
  if (HasWord(call, i) && IsInteger(WordAt(call, i)) && ToInt(WordAt(call, i)) >= 0) r->delay = ToInt(WordAt(call, i));
  std::snprintf(r->target, sizeof r->target, "%s", target.substr(0, kPlayTargetMax).c_str());
  if ((r->mode == PLAY_RANDOM || r->mode == PLAY_LINE) && r->line < 1) r->line = 1;

  if (gPlayQueue != nullptr) {
    // The head keeps playing and the new request goes to the tail, so requests without priority
    // play in the order they came.
    if (!priority) {
      Notice(here, "* Queued " + FileNameOf(r->path) + DelayText(r), gColourInfo2);
      PlayRequest* tail = gPlayQueue;
      while (tail->next != nullptr) tail = tail->next;
      tail->next = r;
      return CR_CONTINUE;
    }
    Notice(here, "* Pausing current play request...", gColourInfo2);
    // The old head keeps its file and place and moves to second. Once the new request ends,
    // StartPlayRequest finds the mark and resumes it.
    gPlayQueue->paused = 1;
    r->next = gPlayQueue;
  }
  gPlayQueue = r;
  // If the new head cannot start, it is dropped at once and the request behind it, such as the one
  // just paused, takes over.
  if (StartPlayRequest(call.work1) == 2) EndPlayRequest(PEM_SILENT, call.work1);
  return CR_CONTINUE;
}

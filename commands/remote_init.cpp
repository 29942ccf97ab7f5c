// The LOAD and START initialization lines of newly loaded remote scripts.
#include "commands/events.h"
#include "commands/remote.h"

#include "core/core.h"
#include "core/options.h"
#include "core/window.h"
#include "script/script.h"
#include "script/texthelpers.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

enum AskState { ASK_STOP = 0, ASK_FIRST = 1, ASK_RUN = 2 };

// The command part of an on-line whose event word is word, or false.
bool InitCommandOf(const ListNode* line, const char* word, std::string& command) {
  if (line->value != SLC_ON) return false;
  char text[LIST_TEXT_MAX + 1];
  std::snprintf(text, sizeof text, "%s", line->text);
  char* colon = std::strchr(text, ':');
  if (colon == nullptr) return false;
  char* event = colon + 1;
  while (*event == ' ') ++event;
  char* rest = NextEventField(event);
  if (char* blank = std::strchr(event, ' ')) *blank = '\0';
  if (rest == nullptr || !EqualsNoCase(event, word)) return false;
  command = rest;
  return true;
}

// Runs the first initialization line of one pending script; false when the user said no.
bool RunInitLine(ScriptFile* record, const char* word, int& ask) {
  for (ListNode* line = record->lines; line != nullptr;) {
    if (line->value == SLC_GROUP_OFF) {
      line = NextInGroupChain(line);
      continue;
    }
    std::string command;
    if (!InitCommandOf(line, word, command)) {
      line = NextInEventChain(line);
      continue;
    }
    if (gInitNesting == 0 && ask == ASK_FIRST) {
      if (!gAskInitWarning()) {
        ask = ASK_STOP;
        return false;
      }
      ask = ASK_RUN;
    }
    ++gInitNesting;
    ScriptFile* savedScript = gCurrentScript;
    gCurrentScript = record;
    RunEventCommand(gStatusWnd, command, line->next, nullptr, LK_SCRIPT);
    gCurrentScript = savedScript;
    if (--gInitNesting < 0) gInitNesting = 0;
    return true;
  }
  return true;
}

bool AnyPending() {
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
    if (file->type == RFT_SCRIPT && file->startState == SSS_PENDING) return true;
  }
  return false;
}

// One pass over the pending scripts. A command may load or unload scripts, so the walk starts again
// at the head after every run; a script already handled is no longer pending.
void RunInitPass(const char* word, int& ask) {
  for (bool ran = true; ran && ask != ASK_STOP;) {
    ran = false;
    for (ScriptFile* file = gRemoteFiles; file != nullptr && ask != ASK_STOP; file = file->next) {
      if (file->type != RFT_SCRIPT || file->startState != SSS_PENDING) continue;
      file->startState = SSS_RUNNING;
      if (!RunInitLine(file, word, ask)) break;
      ran = true;
      break;
    }
  }
}

void RunInitPasses(const char* word, int& ask) {
  do {
    RunInitPass(word, ask);
  } while (ask != ASK_STOP && AnyPending());
}

}  // namespace

void RunScriptInitEvents(int afterLoad) {
  if (gInitRunning) return;
  gInitRunning = 1;
  int ask = gInitWarning && afterLoad ? ASK_FIRST : ASK_RUN;
  RunInitPasses(afterLoad ? "LOAD" : "START", ask);
  if (afterLoad) {
    for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) {
      if (file->startState == SSS_RUNNING) file->startState = SSS_PENDING;
    }
    RunInitPasses("START", ask);
  }
  for (ScriptFile* file = gRemoteFiles; file != nullptr; file = file->next) file->startState = SSS_DONE;
  SaveRemoteFileList(1);
  gInitRunning = 0;
}

// Small shared routines: connection test, titles, beeps, help, highlight words, time, paths, clipboard,
// dialog placement.
#include "core/util.h"

std::vector<std::string> gFakeCalls;

void NoteFakeCall(const char* name, const char* argument) {
  std::string call = name;
  if (argument != nullptr) {
    call += ':';
    call += argument;
  }
  gFakeCalls.push_back(std::move(call));
}

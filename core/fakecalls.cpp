// The record of calls into subsystems that are not built yet, read by the tests.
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

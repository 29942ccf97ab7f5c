// Temporary definitions of core names whose modules have not landed yet.
#include "core/colours.h"

// stand-in until the real one lands
void CloseColourPopup() {}
#include <string>

#include "core/core.h"
#include "core/util.h"

// stand-in until the real one lands
void SetStatusCaption(int nickFlag) { NoteFakeCall("SetStatusCaption", nickFlag ? "1" : "0"); }
// stand-in until the real one lands
void StartBeeps(int) { NoteFakeCall("StartBeeps"); }
// stand-in until the real one lands
void MakeAbsolutePath(std::string&) {}
// stand-in until the real one lands
void AppendLineToFile(const char* path, const char*) { NoteFakeCall("AppendLineToFile", path); }
#include "core/config.h"
// stand-in until the real one lands
void SaveLocalHost() { NoteFakeCall("SaveLocalHost"); }

// Settings file access: where the program directory and the settings file are, single values and
// numbered lists.
#pragma once

#include "core/linelist.h"

#include <string>

constexpr int kSettingsTextSize = 700;  // scratch texts; a value read here is at most 699 characters
constexpr int kSettingsValueMax = kSettingsTextSize - 1;

// The program directory, ending with "/"; relative paths of the settings are taken below it.
extern std::string gProgramDir;
// The settings file; "wyst.ini" in the program directory unless the command line names another.
extern std::string gSettingsFile;
// Shared scratch texts: key names and comma lists, and values read. Hold their contents only until the
// next call of a routine that uses them.
extern char gIniBuf[kSettingsTextSize];
extern char gReadBuf[kSettingsTextSize];

// Sets gProgramDir ($WYST_HOME, else ~/.wyst/) and makes the folder (mode 0700) when it is missing;
// 0 when it cannot be made.
int GetProgramDirectory();
// Makes gSettingsFile a full path once the command line was read: empty or a bare folder gives wyst.ini
// in the program directory, a relative name is taken below it, an absolute one as it stands.
void ResolveSettingsFileName();

// Writes one value (file null: gSettingsFile), stripped of control codes and Ctrl+F spans and cut to
// kSettingsValueMax. A null key deletes the section, a null value the key; a value that is empty, or
// empty once stripped, deletes the key too, so clearing a setting never leaves an old value behind.
// 0 when the file refuses it (a section or key name the file cannot hold, a file that cannot be read).
int WriteSetting(const char* section, const char* key, const char* value, const char* file);

// Loads the numbered keys prefix0, prefix1, ... of section up to the first missing or empty one; kind 2
// takes only values holding "URL:". The old list is freed; null when nothing was loaded.
Linklist LoadSettingList(const char* section, const char* prefix, Linklist old, const char* file, int kind);
// Rewrites section of gSettingsFile from the list as consecutive numbered keys, leaving out texts that
// strip to nothing; at most maximum entries when maximum > 0.
void SaveSettingList(Linklist list, const char* section, const char* prefix, int maximum);

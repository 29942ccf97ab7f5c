// Settings files: our private-profile engine over ini files held in memory and written back whole.
#pragma once

#include "platform/types.h"

// Section and key names compare case-insensitively (only A-Z and a-z fold); blanks around names and
// values are not part of them. Lines starting with ";" are comments; comments and lines that are no
// entry are kept as they stand. A file that does not exist reads as empty and is made by the first
// write. Changes are kept in memory until FlushPrivateProfiles writes them out.

// Copies the value of key (cut to size - 1) or, when the key is missing, def (null reads as ""); returns
// the characters copied. A null key lists the section's keys, a null section the file's sections, each
// name followed by a NUL and the list by a second one; a list that does not fit is cut, ends with two
// NULs and gives size - 2.
DWORD GetPrivateProfileString(const char* section, const char* key, const char* def, char* buffer,
                              DWORD size, const char* file);

// The value of key read as a decimal number (0 when it is none or negative), def when the key is missing.
UINT GetPrivateProfileInt(const char* section, const char* key, int def, const char* file);

// Stores value under key, making section and key as needed; a null value deletes the key, a null key
// the whole section. A CR or LF in the value becomes a blank, so a value is always one line. Refused
// (FALSE) for a section name holding "]", CR or LF, a key holding "=", CR or LF or starting with "[" or
// ";", an empty name, and a file that exists but could not be read. All null: flushes every file.
BOOL WritePrivateProfileString(const char* section, const char* key, const char* value, const char* file);

// Writes every changed file back by temporary file, fsync and rename, so the file on disk is always
// either the old or the new one whole. FALSE when a file could not be written (it stays changed in
// memory and is tried again on the next flush); PrivateProfileFailure() then names it and the reason.
// Runs by itself once the message loop goes idle after a change, and at exit; call it at the end of
// the program's shutdown to learn whether everything was saved.
BOOL FlushPrivateProfiles();
// Flushes one file only, before it is rewritten by other means.
BOOL FlushPrivateProfile(const char* file);
// "path: reason" of the last failed flush, "" after a flush that succeeded.
const char* PrivateProfileFailure();
// Called once for each new failure of a flush (the same failure again on a retry is not repeated), so
// that the program can tell the user; null: only standard error is told.
using ProfileFailureReporter = void (*)(const char* failure);
void SetProfileFailureReporter(ProfileFailureReporter reporter);

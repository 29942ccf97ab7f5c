// Data protection for passwords kept in files: sealed under a key of the current user.
#pragma once

#include <string>
#include <string_view>

// Sealed texts begin with this; the rest is URL-safe base64 without padding, so a sealed text holds no
// ":", ",", blank or control byte and passes through the settings writer and the "SERVER:" fields.
constexpr char kSealedPrefix[] = "wyst-sealed1-";

// The key lives at $XDG_DATA_HOME/wyst/key (default ~/.local/share/wyst/key): 32 random bytes, mode
// 0600 in a folder of mode 0700, made on first use and never replaced.

std::string SealingKeyPath();
// Removes the temporary files that a kill during the making of a key left in its folder, a minute old
// or more.
void RemoveStaleKeyTemporaries();

// Seals plain (an empty text stays empty); 0 when no key can be had.
int Protect(std::string_view plain, std::string& sealed);
// Opens a sealed text; a text without the prefix is a plain value of an older file and comes back as it
// stands. 0, with plain empty, when a sealed text does not open under this user's key.
int Unprotect(std::string_view stored, std::string& plain);
bool IsProtected(std::string_view stored);

// Told once a run, the first time a key cannot be had or used (a damaged key file, a folder that cannot
// be made), with a text naming the key file; passwords are then kept as they stand.
using ProtectionFailureReporter = void (*)(const char* problem);
void SetProtectionFailureReporter(ProtectionFailureReporter reporter);

// Text file, string and wildcard helpers: lines of files as lists, control codes, blanks and masks.
#pragma once

#include "core/linelist.h"
#include "platform/types.h"

#include <string>

constexpr int kFileLineBuffer = 700;  // lines are read 699 characters at a time
constexpr int kFileLineMax = 650;     // every line kept from a file is cut to this

// StripCodes mask bits; Ctrl+O goes only with the whole mask.
constexpr int kStripBold = 1;
constexpr int kStripUnderline = 2;
constexpr int kStripReverse = 4;
constexpr int kStripColour = 8;
constexpr int kStripAll = 15;

// LoadLines kinds.
constexpr int kLinesNonEmpty = 0;
constexpr int kLinesWithEmpty = 1;
constexpr int kLinesUrls = 2;  // only lines holding "URL:"

// The leading number of text as atoi reads it (blanks, a sign, digits), but one beyond the int range is
// held at its end, as the Windows C library holds it, instead of wrapping.
int ToInt(const char* text);

// A data file name made a path: relative names are taken below the program directory, and a bare name
// must exist there unless mayBeNew. 1 with the path in out, 0 when there is no usable name.
int ResolveDataFile(const char* name, std::string& out, int mayBeNew = 0);
// Makes the file writable for its owner when it is not.
void ClearReadOnly(const char* path);

// A text file, or with a header one section's values of an ini-style file (a name holding ".ini"), as a
// list of lines; null when missing, empty or on allocation failure (reported with the tag "File").
Linklist LoadLines(const char* file, const char* header, int kind);
// Removes the section that starts with header from an ini-style file; 1 when what is kept does not end
// with a non-blank line (or nothing was kept), else 0.
int RemoveIniSection(const char* file, const char* header);
// Writes a list as a text file, or as the section header of an ini-style file (keys n0, n1, ...) after
// the rest of it; 1 on success or when there was nothing to do, 0 when the file cannot be written.
int SaveLines(const char* file, const char* header, Linklist list);

// Searches directory (ending with "/") and then its subdirectories for entries matching mask: mode 0
// files, 1 directories, else both. Stops at match number wanted (1 or less: the first) with its path in
// out; each match is also added to listBox when given. Returns the number of matches counted.
int FindFileRecursive(std::string& directory, const char* mask, std::string& out, int wanted, HWND listBox,
                      int mode);

// In place: words joined by one blank, none at either end; returns text.
char* CollapseSpaces(char* text);
// In place: leading blanks skipped, cut before the next blank.
void KeepFirstWord(char* text);
void TrimTrailingSpaces(char* text);

// In place: removes bold, underline, reverse and colour codes (with their numbers) by mask; Ctrl+O too
// when mask is kStripAll. A mask of 0 or less changes nothing.
void StripCodes(char* text, int mask);
void StripCodes(std::string& text, int mask);
// In place: removes every span from one Ctrl+F to the next, both included; an unpaired Ctrl+F ends the
// text.
void StripCtrlFSpans(char* text);
void StripCtrlFSpans(std::string& text);

// Case-insensitive (A-Z only) wildcard match of text against pattern: "*" any run, "?" one character,
// "&" before a blank or at the pattern's end one whole word. Time linear in the text for a fixed pattern.
int MatchWildcard(const char* pattern, const char* text);
// As MatchWildcard without "&", where both sides may hold "*" and "?".
int MatchWildcardBoth(const char* first, const char* second);

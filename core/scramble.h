// The settings text scrambler: a keyed, reversible change of a text in place, so that a few stored texts
// (the channels list's hide words) cannot be read at a glance. It protects no secret.
#pragma once

#include <string>

void ScrambleText(char* text);
void UnscrambleText(char* text);
// The two reordering steps both directions use.
void SwapCharPairs(char* text);
void ReverseText(char* text);

// The form a scrambled text takes in the settings file: the scrambled bytes written out in hex behind a
// mark, so that no byte of them is stripped by the settings writer or ends the value when read back.
// Empty for an empty text.
std::string ScrambleForSettings(const std::string& plain);
// The plain text of such a value; a value without the mark (an older file's scrambled bytes as they
// stand) is unscrambled as it is.
std::string UnscrambleFromSettings(const std::string& stored);

// The settings text scrambler: a keyed, reversible change of a text in place, so that a few stored texts
// (the channels list's hide words) cannot be read at a glance. It protects no secret.
#pragma once

void ScrambleText(char* text);
void UnscrambleText(char* text);
// The two reordering steps both directions use.
void SwapCharPairs(char* text);
void ReverseText(char* text);

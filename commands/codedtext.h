// Drawing and measuring one line that carries bold, colour, plain, reverse and underline codes, outside
// the text windows' own painter (owner-drawn lists, /drawtext, $width and $height).
#pragma once

#include "platform/types.h"

// Draws text into rect at its top edge, starting in the palette colours fg on bg (the highlight colours
// when selected). The caller's font stays selected afterwards. Bold and underline spans get a font of
// face and the size value; with fill the rest of the line up to rect's right edge takes the background.
void DrawCodedText(HDC dc, const char* text, const RECT* rect, int fg, int bg, int size, const char* face,
                   int selected, int fill);

// Mode 0: the pixel width of text in face and the size value (bold spans measured bold; plain: the text
// as it stands, codes included). Mode 1: the font's character height. 0 without a window or a font.
int MeasureText(const char* text, const char* face, int size, int bold, int plain, int mode);

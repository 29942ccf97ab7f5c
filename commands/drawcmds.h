// Drawing commands of picture windows: /drawdot, /drawline, /drawrect, /drawfill, /drawtext, /drawscroll,
// /drawcopy and /drawpic.
#pragma once

#include "script/interp.h"

CommandResult CmdDrawline(const CommandCall& call);    // /drawdot, /drawline, /drawrect, /drawfill (by mode)
CommandResult CmdDrawtext(const CommandCall& call);    // /drawtext [-hnrpboc] @window colour [colour2] [font size] x y [w h] text
CommandResult CmdDrawscroll(const CommandCall& call);  // /drawscroll [-hn] @window dx dy x y w h ...
CommandResult CmdDrawcopy(const CommandCall& call);    // /drawcopy [-hint] @from [colour] x y w h @to x y [w h]
CommandResult CmdDrawpic(const CommandCall& call);     // /drawpic [-hincst] @window [colour] x y [w h] [sx sy sw sh] file.bmp

// The shapes of CmdDrawline (the row's mode).
enum DrawShape : int { DSH_DOT = 0, DSH_LINE = 1, DSH_RECT = 2, DSH_FILL = 3 };

// Copies (or stretches) src's box to dest's box; pixels of the transparent colour leave dest unchanged
// when transparent is set, else merge-paint replaces plain copy with `merge`. Both DCs are memory DCs.
void BlitPicture(HDC dest, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh,
                 bool merge, bool transparent, COLORREF key);

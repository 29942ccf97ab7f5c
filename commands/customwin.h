// Custom windows: /window makes and changes them, the /aline family fills and edits their text and lists.
#pragma once

#include "script/interp.h"

struct WindowInfo;

constexpr size_t kCustomNameMax = 90;     // "@" and the name
constexpr size_t kCustomCommandMax = 90;  // the input-line command, before its blank
constexpr int kListLineMax = 30000;       // a deletion "N-" runs to this line
constexpr int kLineNumberMax = 1 << 30;   // line numbers are held here: beyond every buffer, list and file

// Kinds of the /aline family (the row's mode).
enum LineCommandKind : int {
  LCK_ADD = 0,
  LCK_DELETE = 1,
  LCK_INSERT = 2,
  LCK_REPLACE = 3,
  LCK_SELECT = 4,
  LCK_COLOUR = 5,
};

CommandResult CmdWindow(const CommandCall& call);
// /aline, /dline, /iline, /rline, /sline, /cline by call.mode.
CommandResult CmdAline(const CommandCall& call);

// Whether the record is a custom window that has a picture (no scroll bar, not list-only).
bool IsPictureWindow(const WindowInfo* record);
// Whether the list box is where lines of the window go: a list-only window, or a side list with l.
bool UsesListBox(const WindowInfo* record, bool sideList);
// Selects item index of a list box; clearOthers deselects the rest first.
void SelectListItem(HWND list, int index, bool clearOthers);

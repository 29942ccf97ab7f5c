// Shorthands for the items of dialog templates, shared by the template files.
#pragma once

#include "platform/controls.h"

// Expand to the brace initialisers of template rows, so a table line gives id, text and place
// while window class and base style stay uniform.
#define CHECK(id, text, x, y, w) {"button", (id), (text), BS_AUTOCHECKBOX | WS_TABSTOP, (x), (y), (w), 10, 0}
// A nonzero first opens a new radio group; following buttons pass 0 to join.
#define RADIO(id, text, x, y, w, first) \
  {"button", (id), (text), BS_AUTORADIOBUTTON | ((first) ? WS_GROUP | WS_TABSTOP : 0u), (x), (y), (w), 10, 0}
#define LABEL(id, text, x, y, w) {"static", (id), (text), SS_LEFT, (x), (y), (w), 9, 0}
#define EDIT(id, x, y, w, style) {"edit", (id), "", ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | (style), (x), (y), (w), 12, 0}
#define GROUP(id, text, x, y, w, h) {"button", (id), (text), BS_GROUPBOX, (x), (y), (w), (h), 0}
#define PUSH(id, text, x, y, w) {"button", (id), (text), BS_PUSHBUTTON | WS_TABSTOP, (x), (y), (w), 14, 0}

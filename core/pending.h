// Core operations of other modules that the frame calls before their code lands (stand-ins in
// core/pending_stubs.cpp).
#pragma once

#include "platform/window.h"
// The input line, keys, mouse actions, selection and dropped files, which older callers reach from here.
#include "core/input.h"

struct WindowInfo;

// Whether an alias of that name exists (the interpreter's FindAlias), for the function keys.
int HasAlias(const char* name);

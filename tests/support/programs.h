// The outside programs that tests start, found by name in tests/programs.txt, the one list of them.
#pragma once

#include <string>

// The path that tests/programs.txt gives for a program (the file name part of a listed path); an empty
// text, and a test failure that names the list, when the program is not listed.
std::string TestProgram(const char* name);

// The string table: texts of the program found by number (tool tips from 100, right-click tips from 200).
#pragma once

// The text of a string-table entry, or null when there is none.
const char* FindStringResource(int id);

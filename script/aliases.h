// Aliases: the loaded alias files, the [afiles] list, the marks of definition lines and the name index.
#pragma once

#include "core/linelist.h"

struct ScriptFile;

ScriptFile* LoadAliasFile(const char* path);
// Frees the record (once no run uses its lines) and rebuilds the index; the record after it, else the
// one before it, else the new first record.
ScriptFile* UnloadAliasFile(ScriptFile* record);
void ReloadEditedAliasFiles();
// Writes the file (to newPath when given, which becomes its path) and rewrites [afiles]; 0 on failure.
int SaveAliasFile(const char* newPath, ScriptFile* record);
ScriptFile* FindAliasFile(const char* name);
ScriptFile* GetEditedAliasFile();
void IndexAliasLines(Linklist lines);
void BuildAliasIndex();
// The definition line of the alias named by the text's first word, or null; the defining remote script
// through file (left unchanged for an alias-file alias).
ListNode* FindAlias(const char* text, char* scratch, ScriptFile** file);

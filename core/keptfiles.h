// The files the program keeps, as one list: no peer's file is written over one of them, and what saves
// cut short left beside them is cleared at start.
#pragma once

#include <string>
#include <vector>

// How the file is written, and so which temporary files a kill during a write leaves.
enum KeptFileWriter {
  KW_REPLACED,  // written whole through a temporary ".name.XXXXXX" beside it
  KW_APPENDED,  // only appended to: no temporary files
  KW_KEY,       // the sealing key, made through ".key-XXXXXX" in its folder
};

struct KeptFile {
  std::string folder;  // absolute, ending with "/"
  std::string name;    // a file name, or a mask of names when isMask
  bool isMask = false;
  KeptFileWriter writer = KW_REPLACED;
};

// The settings file, the server and URL lists, the address book, the finger file, the channels list
// file, debug.log, every loaded alias, popup, users, variables and script file, the logs (every "*.log"
// of the log folder and every window's log) and the sealing key.
std::vector<KeptFile> KeptFiles();
// True when path names a kept file, there or not yet: the same folder (links, "." and ".." resolved)
// and the same name, letters compared without case.
bool IsKeptFile(const std::string& path);
// Removes the stale temporary files of every writer of the kept files, each in its own folder.
void RemoveStaleTemporaryFiles();

// Files and paths: the program directory, path rules, file search, private files and folders.
#pragma once

#include "platform/types.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

// Paths use "/"; a "\" given by a user, script or file is read as "/". A path is absolute when it
// begins with "/" or "~/" (the home folder). Case is kept everywhere.

// The user's Wyst folder: $WYST_HOME when set (a relative one under the working folder), else ~/.wyst/;
// always absolute and ending with "/". Read once, at start.
std::string WystHomeDirectory();

// "\" made "/" and a leading "~/" (or a lone "~") expanded to the home folder.
std::string NormalizePath(std::string_view path);
bool IsAbsolutePath(std::string_view path);

// A path split the way a Windows path splits into drive, directory, name and extension; there are no
// drives here. dir keeps its trailing "/", ext its dot; joined again they give the (normalised) path.
struct PathParts {
  std::string dir;   // "" or ending with "/"
  std::string name;  // the file name without its extension
  std::string ext;   // "" or beginning with "."
};
PathParts SplitPath(std::string_view path);
// dir + name, with one "/" between them when dir does not end with one.
std::string JoinPath(std::string_view dir, std::string_view name);
// The file name and extension of a path, without its folder.
std::string FileNameOf(std::string_view path);

bool FileExists(const char* path);       // anything but a folder
bool DirectoryExists(const char* path);
long long GetFileSizeOf(const char* path);  // -1 when it cannot be read
// Last modification time; 0 when the file cannot be read.
std::time_t GetFileTimeOf(const char* path);

// Makes the folder and any missing parents, new ones with mode 0700. TRUE when it exists afterwards.
BOOL MakeDirectories(const char* path);
// Renames, never replacing a file that already has the new name. FALSE when it exists or on failure.
BOOL RenameNoReplace(const char* from, const char* to);
BOOL DeleteFileAt(const char* path);
// Makes the file writable for its owner when it is not.
void MakeWritable(const char* path);

// Opens as fopen does with the same mode ("r", "w", "a", each with "+" and "b"; "w" and "a" with "x"
// only when they make the file), but never waits: a fifo
// with no reader refuses a writer at once, one with no writer reads as empty. Null on failure.
FILE* OpenFileNoWait(const char* path, const char* mode);
// Opens for writing ("w") or appending ("a"); a file made by it has mode 0600, one that others could
// read becomes 0600. A final symbolic link is never followed and another user's file is refused. Null
// (or -1 for the descriptor form) on failure.
FILE* OpenPrivateFile(const char* path, const char* mode);
int OpenPrivateDescriptor(const char* path, bool append);
// False for a symbolic link that another user owns (planted in a folder others can write); true for
// anything else, the user's own links included.
bool FollowableLink(const char* path);
// The folder can be written by other users (group or other write bits, or another owner).
bool WritableByOthers(const char* folder);
// Replaces the file's whole contents by temporary file, fsync and rename: afterwards the file holds
// either its old or its new text, never a part. The file gets 0600 (its owner's bits kept); a link
// that another user owns is refused. A target that exists and is no regular file is never replaced: a
// device or a fifo is written in place, a folder refused.
BOOL WriteFileReplacing(const char* path, std::string_view bytes);
// The writers' temporary files end in this many random characters (mkstemp's "XXXXXX").
constexpr size_t kTemporarySuffixLength = 6;
// Removes the user's own regular files in folder named prefix and kTemporarySuffixLength characters
// that are a minute old or more: what a save cut short by a kill left behind. Younger ones may belong
// to a save running now.
void RemoveStaleTemporaries(const std::string& folder, std::string_view prefix);
// The same for the temporary files of the replacing writers (this one and the settings writer):
// ".name.XXXXXX" beside the file, or beside its target when it is a link.
void RemoveStaleReplacingTemporaries(const std::string& path);
// Makes a new empty file of mode 0600 in directory and opens it for writing; its path goes into path.
FILE* CreateTempFile(const std::string& directory, std::string& path);

// One entry of a folder listing.
struct FoundFile {
  std::string name;
  bool directory;
  bool link;  // a symbolic link (to the folder or file it reports)
  long long size;
  std::time_t time;
};
// The entries of directory whose names match mask ("*" any run, "?" one character, letters compared
// without case; "*.*" also takes names without a dot), sorted by name; "." and ".." never.
std::vector<FoundFile> FindFiles(const std::string& directory, const char* mask);

// The folders where the mounted volumes of a mount table (such as /proc/self/mounts) begin, in table
// order, each ending with "/": block devices and network shares, without pseudo file systems (proc,
// sysfs, tmpfs, overlay ...), file system images, files mounted over files and the root itself.
std::vector<std::string> MountedVolumes(const char* mountTable);

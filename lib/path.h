// DOS path names, the library's search path, full paths and the current
// directory, and the directory search.
#pragma once

#include <cstdint>

#include "host/dos/dos.h"

enum : std::uint16_t {
  DIRSEARCH_DIRECTORY_SIZE = 65,
  DIRSEARCH_PATTERN_SIZE = 13,
  SPLIT_DIRECTORY_SIZE = 65,
  SPLIT_NAME_SIZE = 9,
  SPLIT_EXTENSION_SIZE = 4,
};

std::uint16_t PathDirectory(const char* path, char* out, std::uint16_t size);
std::uint16_t PathBaseName(const char* path, char* out, std::uint16_t size);
std::uint16_t PathExtension(const char* path, char* out, std::uint16_t size);
int SplitPath(const char* path, char* directory, char* name, char* extension);

int SetSearchPath(const char* path);
const char* SearchList(void);
const char* NextSearchCandidate(char* out, const char* position, const char* name);
const char* GetSearchPath(void);
void ReplaceSearchPath(char* path);

// FullPath writes at most FULL_PATH_SIZE bytes to out (a path buffer) and
// gives null when the result is longer than FULL_PATH_SIZE - 1 characters.
// FullPathInto takes the size of out and does the same; on null, out holds
// a cut, terminated text that names no file. DirSearchNext's out is such a
// path buffer as well: an entry whose full path does not fit is passed over
// and the search goes on with the next.
enum : std::uint16_t { FULL_PATH_SIZE = 80 };
char* FullPath(char* out, const char* directory, const char* name);
char* FullPathInto(char* out, std::uint16_t size, const char* directory, const char* name);
int CurrentDirectory(char* out, std::uint16_t size);
int CurrentDriveValid(void);

#pragma pack(push, 1)
struct DirSearch {
  host::dos::FindData findData;
  char directory[DIRSEARCH_DIRECTORY_SIZE];
  char pattern[DIRSEARCH_PATTERN_SIZE];
  std::uint16_t attributes;
  std::int16_t stepStatus;
  std::uint16_t first;
};
#pragma pack(pop)

DirSearch* DirSearchOpen(const char* directory, const char* pattern, std::uint16_t attributes);
char* DirSearchNext(DirSearch* search, char* out);
int DirSearchClose(DirSearch* search);

// The path and existence helpers the setup program shares: a directory
// joined with a file name, the file-can-be-read test, the
// directory-exists test and a directory's full path.
#pragma once

#include <cstdint>

enum : std::uint16_t {
  JOIN_BUFFER_SIZE = 80,  // 79 characters and the NUL
};

// The directory, one backslash unless it already ends with one, and the
// name, in one shared buffer that the next join overwrites. A join that
// does not fit gives an empty text: a cut path would name another file.
char* JoinPath(const char* directory, const char* name);

// 1 when the file can be opened for reading, else 0 (directories too).
int FileReadable(const char* path);

// 1 when the directory exists, else 0.
int DirectoryExists(const char* path);

// The full path of a directory as the DOS services reach it: drive,
// colon, backslash and the names from the root, with the drive's current
// directory in front of a relative path, "." and ".." taken as DOS takes
// them (".." at the root stays there), '/' read as '\', no trailing
// backslash but the root's ("C:\"), the case as typed. 1 when it fits in
// size bytes, else 0 with out empty; 0 too when the drive's current
// directory cannot be had.
int ResolveDirectory(const char* directory, char* out, std::uint16_t size);

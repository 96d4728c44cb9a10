// The path and existence helpers the setup program shares: a directory
// joined with a file name, the file-can-be-read test and the
// directory-exists test.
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

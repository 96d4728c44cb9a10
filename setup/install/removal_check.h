// Whether a destination may be removed as the product's directory: never
// a drive's root, the Windows directory or a directory holding it, nor a
// directory holding the source directory. The source directory itself
// may go (a workstation's removal of the server directory it runs from).
#pragma once

#include <cstdint>

// Resolves the directory to its full path in out (size bytes; the text as
// typed, cut to fit, when it has none) and gives 1 when it may be removed,
// else 0. A directory without a full path is refused. Directories are
// compared by their full paths and, where the host tells, by their host
// identity, so one directory reached through two drive letters is one;
// the tree below the destination (as the tree removal walks it) is
// searched for the Windows directory and the source by identity, since
// another drive's directory may lie below it.
int DirectoryRemovable(const char* directory, const char* windowsDir, const char* sourceDir, char* out,
                       std::uint16_t size);

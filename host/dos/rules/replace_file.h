// Rewriting a file whole without a moment in which it is lost or cut
// short: the new text goes to a temporary beside it, is forced onto the
// disk, and only then takes the old file's place in one step.
#pragma once

#include <string>
#include <string_view>

#include "host/dos/dos.h"

namespace host::dos {

// The temporary a file at DOS path `path` is rewritten through: `<name>.$$$`
// in the same directory (C:\WINDOWS\WIN.INI -> C:\WINDOWS\WIN.$$$).
std::string TemporaryBeside(std::string_view path);

// Makes `bytes` the whole content of the file at `path`, which need not
// exist. The file keeps its mode and stored attributes; a read-only file
// is refused (kDosAccessDenied) as creating it would be. The temporary is
// marked to be removed should a terminating signal stop the program while
// it exists, and is removed on every failure, which leaves the old file
// byte for byte as it was. Returns kDosOk or the DosError of the step that
// failed (kDosDiskFull for a short write).
int WriteFileWhole(Dos& dos, const char* path, std::string_view bytes);

}  // namespace host::dos

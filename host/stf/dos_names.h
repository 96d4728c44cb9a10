// DOS name checks and joins for the toolkit stand-in: what an INF may name
// and how the queue builds the paths it hands to the DOS layer.
#pragma once

#include <string>
#include <string_view>

namespace host::stf {

// Letters a to z folded to upper case, nothing else.
char FoldCase(char c);
bool EqualFolded(std::string_view a, std::string_view b);
std::string UpperFolded(std::string_view text);

// One 8.3 component: 1-8 name characters, optionally a dot and 1-3 more.
bool IsDosComponent(std::string_view name);

// A name below a directory: 8.3 components separated by single
// backslashes, no drive, no leading backslash, no "." or "..". On failure
// `reason` says what is wrong ("names a drive", "leaves the destination",
// "is not an 8.3 name", ...).
bool IsRelativeDosPath(std::string_view path, std::string* reason);

// directory + '\' + name; no backslash is added when the directory already
// ends in a separator. So "A:" and a name give "A:\name" and an empty
// directory gives "\name", as the setup program's own join does.
std::string JoinDos(std::string_view directory, std::string_view name);

// The directory part of a DOS path ("C:\A\B.TXT" -> "C:\A"; "C:\B" -> "C:\"),
// and the last component.
std::string DosDirectoryOf(std::string_view path);
std::string DosBaseName(std::string_view path);

// Drive number (0 = A:) a DOS path names, or -1 when it has no drive.
int DosDriveOf(std::string_view path);

// The path without a trailing separator, unless it is a root ("C:\", "\").
std::string WithoutTrailingSeparator(std::string_view path);

}  // namespace host::stf

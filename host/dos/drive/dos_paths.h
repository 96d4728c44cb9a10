// DOS paths as text: separators, joins, the directory and the last name of
// a path, its drive. Shared by the DOS service and everything above it that
// builds paths to hand to it, so all of them cut and join by one rule.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace host::dos {

// DOS takes both the backslash and the slash between names.
inline bool IsDosSeparator(char c) { return c == '\\' || c == '/'; }

// directory + '\' + name; no backslash is added when the directory already
// ends in a separator. So "A:" and a name give "A:\name" and an empty
// directory gives "\name", as the setup program's own join does.
std::string JoinDos(std::string_view directory, std::string_view name);

// A name in a directory as DOS would take it: "A:" and a name give
// "A:name", the current directory of A:, and an empty directory the bare
// name.
std::string DosPathIn(std::string_view directory, std::string_view name);

// Names joined by single backslashes, with none in front or behind.
std::string JoinDosNames(const std::vector<std::string>& names);

// The directory part of a DOS path ("C:\A\B.TXT" -> "C:\A"; "C:\B" -> "C:\"),
// and the last component.
std::string DosDirectoryOf(std::string_view path);
std::string DosBaseName(std::string_view path);

// Drive number (0 = A:) of a drive letter in either case, or -1.
int DosDriveLetter(char c);

// Drive number (0 = A:) a DOS path names, or -1 when it has no drive.
int DosDriveOf(std::string_view path);

// The path without a trailing separator, unless it is a root ("C:\", "\").
std::string WithoutTrailingSeparator(std::string_view path);

// A name below a directory: 8.3 components separated by single
// backslashes, no drive, no leading backslash, no "." or "..". On failure
// `reason` says what is wrong ("names a drive", "leaves the destination",
// "is not an 8.3 name", ...).
bool IsRelativeDosPath(std::string_view path, std::string* reason);

}  // namespace host::dos

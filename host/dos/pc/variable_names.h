// The ZKMEDIA_ variables: one table of every name the programs of the
// virtual PC read, so that a misspelt name stops a run instead of being
// passed over (a typo in ZKMEDIA_DRIVE_C would install into the current
// directory). Every program reads the same table, so one shell can export
// one virtual PC to all of them; the manual pages are checked against it.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace host::dos {

// One name or family of names. Placeholders in a pattern: <L> one drive
// letter A to Z, <n> a number 2 to 99 without a leading zero, <NAME> one
// or more characters of any kind.
struct VariableName {
  const char* name;
  bool testOnly;  // for the tests and benchmarks, not for users
};

inline constexpr std::string_view kVariablePrefix = "ZKMEDIA_";

// Every name and pattern, in the order the manual gives them.
std::span<const VariableName> VariableNames();

// Whether `name` is one of the table's names or fits one of its patterns.
bool IsKnownVariable(std::string_view name);

// The known name nearest to `name` by edit distance (letters compared
// without regard to case), or "" when none is close enough to be meant.
std::string NearestKnownVariable(std::string_view name);

// False, with "NAME: no such variable (NEAREST?)" in `error` (the name
// escaped; without the parenthesis when nothing is near), for the first
// variable of `envp` whose name begins ZKMEDIA_ but is not known.
bool CheckVariableNames(char** envp, std::string* error);

// Ends the process with CheckVariableNames's message ("zkmedia: ..." on
// standard error) and exit status 125 when it refuses `envp`.
void RefuseUnknownVariables(char** envp);

}  // namespace host::dos

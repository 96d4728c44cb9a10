// DOS 8.3 names: validity, folding, the aliases under which host entries
// with other names appear, and wildcard matching.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace host::dos {

// Upper case of the letters a to z only; every other byte stays.
inline char FoldLetter(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
std::string FoldName(std::string_view name);

// Equal once both are folded.
bool EqualFolded(std::string_view a, std::string_view b);

// A character DOS accepts in a name (the dot excluded).
bool IsDosNameChar(char c);

// True for BASE or BASE.EXT with 1-8 and 1-3 valid characters, upper case.
bool IsValidDosName(std::string_view name);

// IsValidDosName of the name folded: lower-case letters pass too.
bool IsDosComponent(std::string_view name);

// A name component as a program typed it, made into the DOS name it stands
// for: folded, base cut to 8 and extension to 3 characters, a trailing dot
// dropped. Empty when DOS would refuse it (bad characters, no base, two
// dots). With allowWildcards, '*' and '?' count as name characters.
std::optional<std::string> NormalizeComponent(std::string_view raw, bool allowWildcards = false);

// How many aliases a host name tries before it is left without a DOS name.
constexpr int kAliasAttempts = 32;

// The alias a host name tries at `attempt` (0 first, up to kAliasAttempts):
// the first 3 valid characters of its folded base ('_' if none), '~', 4
// base-32 digits (0-9, A-V) of the 64-bit FNV-1a hash of its bytes, and the
// first 3 valid characters of its last extension: LON~Q3N5.TXT. Attempt 0
// takes the hash's top 20 bits, 1 and 2 the next 20 each; from 3 on, the
// hash is carried on over the name once more for every 3 attempts.
std::string AliasCandidate(std::string_view hostName, int attempt);

// Aliases already given out in this run, by host name: they stay with
// their entries.
using GivenAliases = std::unordered_map<std::string, std::string>;

// The DOS names of the entries of one host directory, index for index;
// empty for an entry left without one. First, every entry in `given` keeps
// its alias. Then a name that folds to a valid 8.3 name keeps it (of
// several that fold together, the first in byte order). Every other entry
// takes its first alias candidate when free, the first of several with the
// same one in byte order; the rest try their further candidates, in byte
// order, passing over every candidate taken so far. So, without `given`,
// the result depends only on the set of names, and adding or deleting one
// moves only names whose candidates meet its name or candidates. Sorting
// makes it O(n log n).
std::vector<std::string> AssignDosNames(const std::vector<std::string>& hostNames,
                                        const GivenAliases* given = nullptr);

// Whether an entry listed under `dosName` carries an alias: its DOS name is
// not its own name folded.
bool IsAliasOf(std::string_view hostName, std::string_view dosName);

// DOS wildcard match of a name against a pattern, both as 8.3 text. The
// base name and the extension are matched as separate fields: '*' fills the
// rest of its field with '?', '?' matches any one character or the end of
// the field, so "*" matches names without an extension and "*.*" all.
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace host::dos

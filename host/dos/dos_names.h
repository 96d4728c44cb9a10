// DOS 8.3 names: validity, folding, the aliases under which host entries
// with other names appear, and wildcard matching.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::dos {

// Upper case of the letters a to z only; every other byte stays.
std::string FoldName(std::string_view name);

// A character DOS accepts in a name (the dot excluded).
bool IsDosNameChar(char c);

// True for BASE or BASE.EXT with 1-8 and 1-3 valid characters, upper case.
bool IsValidDosName(std::string_view name);

// A name component as a program typed it, made into the DOS name it stands
// for: folded, base cut to 8 and extension to 3 characters, a trailing dot
// dropped. Empty when DOS would refuse it (bad characters, no base, two
// dots). With allowWildcards, '*' and '?' count as name characters.
std::optional<std::string> NormalizeComponent(std::string_view raw, bool allowWildcards = false);

// The DOS names of the entries of one host directory, index for index.
// A name that folds to a valid 8.3 name keeps it (of several that fold
// together, the first in byte order); every other entry gets an alias
// NAME~N.EXT derived from a hash of its host name. The result depends only
// on the set of names, never on their order.
std::vector<std::string> AssignDosNames(const std::vector<std::string>& hostNames);

// The alias candidates of one host name, in the order they are tried.
std::string AliasCandidate(std::string_view hostName, int attempt);

// DOS wildcard match of a name against a pattern, both as 8.3 text. The
// base name and the extension are matched as separate fields: '*' fills the
// rest of its field with '?', '?' matches any one character or the end of
// the field, so "*" matches names without an extension and "*.*" all.
bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace host::dos

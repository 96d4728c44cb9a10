// The table of ZKMEDIA_ variables, matching names against it and the
// nearest name for a misspelt one.
#include "host/dos/pc/variable_names.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "host/dos/drive/quoted_text.h"
#include "host/dos/pc/virtual_pc.h"

namespace host::dos {
namespace {

// Holds each environment name beginning ZKMEDIA_ to a table of plain names and patterns, and ends
// the process at the first that fits none. RefuseUnknownVariables prints what CheckVariableNames
// reports; that walks envp, asks IsKnownVariable about each prefixed name and calls
// NearestKnownVariable only for the one it refuses. Matching consumes a pattern directly (Fits),
// while suggesting turns patterns into whole names (Expand) and ranks them by EditDistance. A new
// kind of placeholder therefore needs a branch in both Fits and Expand.
constexpr VariableName kNames[] = {
    {"ZKMEDIA_DRIVE_<L>", false},
    {"ZKMEDIA_DRIVE_<L>_<n>", false},
    {"ZKMEDIA_DRIVE_<L>_FREE", false},
    {"ZKMEDIA_DISK_PROMPTS", false},
    {"ZKMEDIA_DEFAULT_DRIVE", false},
    {"ZKMEDIA_CWD", false},
    {"ZKMEDIA_COPY_THREADS", false},
    {"ZKMEDIA_HASH_THREADS", false},
    {"ZKMEDIA_ENV_<NAME>", false},
    {"ZKMEDIA_WINVER", false},
    {"ZKMEDIA_WINDIR", false},
    {"ZKMEDIA_UI", false},
    {"ZKMEDIA_RESPONSES", false},
    {"ZKMEDIA_TRANSCRIPT", false},
    {"ZKMEDIA_RECORD", false},
    {"ZKMEDIA_PICTURES", false},
    {"ZKMEDIA_FAULTS", true},
    {"ZKMEDIA_FIRST_DIALOG_LOG", true},
};

constexpr std::string_view kLetter = "<L>";
constexpr std::string_view kNumber = "<n>";
constexpr std::string_view kAnyName = "<NAME>";

// How many characters of `text` a number 2 to 99 takes at its start: 0
// for none, and for a run of three digits or more.
std::size_t NumberLength(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && n < 3 && text[n] >= '0' && text[n] <= '9') ++n;
  // The count stops at 3, which stands for three or more: "12" gives 2, "123" gives 0. The test
  // for n == 0 comes first so that text[0] is not read from an empty view.
  if (n == 0 || n == 3 || text[0] == '0') return 0;
  if (n == 1 && text[0] == '1') return 0;
  return n;
}

// Eats pattern and name from the front together, without backtracking. For ZKMEDIA_DRIVE_C_12
// against ZKMEDIA_DRIVE_<L>_<n>, <L> takes C, the underscore matches itself, <n> takes 12, and
// both end empty. Plain characters must match in case too.
bool Fits(std::string_view pattern, std::string_view name) {
  while (!pattern.empty()) {
    if (pattern.starts_with(kLetter)) {
      if (name.empty() || name[0] < 'A' || name[0] > 'Z') return false;
      pattern.remove_prefix(kLetter.size());
      name.remove_prefix(1);
    } else if (pattern.starts_with(kNumber)) {
      std::size_t n = NumberLength(name);
      if (n == 0) return false;
      pattern.remove_prefix(kNumber.size());
      name.remove_prefix(n);
    } else if (pattern.starts_with(kAnyName)) {
      // Only at the end of a pattern.
      return !name.empty();
    } else {
      if (name.empty() || name[0] != pattern[0]) return false;
      pattern.remove_prefix(1);
      name.remove_prefix(1);
    }
  }
  // What is left of the name refuses it: ZKMEDIA_UIX outlasts ZKMEDIA_UI.
  return name.empty();
}

char Fold(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Levenshtein distance in a single row: after round i, row[j] is the cost of turning the first i
// characters of a into the first j of b. Two swapped neighbours cost two edits, so EVN is 2 from
// ENV.
std::size_t EditDistance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      // The old row[j] is the next column's diagonal, so it is kept before being overwritten.
      std::size_t above = row[j];
      std::size_t change = diagonal + (Fold(a[i - 1]) == Fold(b[j - 1]) ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, change});
      diagonal = above;
    }
  }
  return row[b.size()];
}

// The names a pattern stands for that could be meant by `name`: every
// letter and number; for <NAME>, each tail of `name` after an underscore
// (ZKMEDIA_EVN_PATH may mean ZKMEDIA_ENV_PATH).
void Expand(std::string_view pattern, std::string_view name, std::string prefix, std::vector<std::string>* out) {
  // Recurses once for each placeholder, with the text settled so far in prefix.
  // ZKMEDIA_DRIVE_<L>_<n> alone yields 26 * 98 = 2548 names, which is affordable because only a
  // refused name gets here.
  std::size_t at = pattern.find('<');
  if (at == std::string_view::npos) {
    out->push_back(prefix + std::string(pattern));
    return;
  }
  prefix += pattern.substr(0, at);
  std::string_view rest = pattern.substr(at);
  if (rest.starts_with(kLetter)) {
    for (char c = 'A'; c <= 'Z'; ++c) Expand(rest.substr(kLetter.size()), name, prefix + c, out);
  } else if (rest.starts_with(kNumber)) {
    for (int n = 2; n <= 99; ++n) Expand(rest.substr(kNumber.size()), name, prefix + std::to_string(n), out);
  } else {
    for (std::size_t i = kVariablePrefix.size(); i < name.size(); ++i) {
      if (name[i] == '_' && i + 1 < name.size()) out->push_back(prefix + std::string(name.substr(i + 1)));
    }
  }
}

}  // namespace

std::span<const VariableName> VariableNames() { return kNames; }

bool IsKnownVariable(std::string_view name) {
  return std::any_of(std::begin(kNames), std::end(kNames),
                     [name](const VariableName& known) { return Fits(known.name, name); });
}

std::string NearestKnownVariable(std::string_view name) {
  // Close enough to be meant: at most two edits, and at most half of what
  // follows the prefix (ZKMEDIA_XY is no ZKMEDIA_UI).
  std::size_t tail = name.size() > kVariablePrefix.size() ? name.size() - kVariablePrefix.size() : 0;
  std::size_t limit = std::min<std::size_t>(2, tail / 2);
  std::string best;
  // Starting one past the limit makes the strict comparison below enforce it, and on a tie the
  // earlier candidate stays.
  std::size_t bestDistance = limit + 1;
  for (const VariableName& known : kNames) {
    std::vector<std::string> candidates;
    Expand(known.name, name, std::string(), &candidates);
    for (const std::string& candidate : candidates) {
      std::size_t distance = EditDistance(name, candidate);
      if (distance < bestDistance) {
        bestDistance = distance;
        best = candidate;
      }
    }
  }
  return best;
}

bool CheckVariableNames(char** envp, std::string* error) {
  for (char** p = envp; p != nullptr && *p != nullptr; ++p) {
    std::string_view entry(*p);
    // An entry without '=' counts as a name in full, since substr clamps npos to the end.
    std::string_view name = entry.substr(0, entry.find('='));
    if (!name.starts_with(kVariablePrefix) || IsKnownVariable(name)) continue;
    if (error) {
      *error = EscapeText(name) + ": no such variable";
      std::string nearest = NearestKnownVariable(name);
      if (!nearest.empty()) *error += " (" + EscapeText(nearest) + "?)";
    }
    return false;
  }
  return true;
}

void RefuseUnknownVariables(char** envp) {
  std::string error;
  if (CheckVariableNames(envp, &error)) return;
  std::fprintf(stderr, "zkmedia: %s\n", error.c_str());
  std::fflush(stderr);
  std::exit(kExitBadHostConfig);
}

}  // namespace host::dos

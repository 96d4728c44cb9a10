// DOS 8.3 names on host directories.
#include "host/dos/dos_names.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <unordered_set>

namespace host::dos {
namespace {

constexpr std::size_t kBaseMax = 8;
constexpr std::size_t kExtMax = 3;

bool IsWildcard(char c) { return c == '*' || c == '?'; }

bool ValidField(std::string_view field, std::size_t max, bool allowWildcards) {
  if (field.size() > max) return false;
  for (char c : field) {
    if (c >= 'a' && c <= 'z') return false;
    if (!IsDosNameChar(c) && !(allowWildcards && IsWildcard(c))) return false;
  }
  return true;
}

// FNV-1a: small, stable across runs and builds.
std::uint64_t HashName(std::string_view name) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The characters of an alias field: invalid characters become '_',
// blanks and dots are left out.
std::string AliasField(std::string_view text, std::size_t max) {
  std::string out;
  for (char c : text) {
    if (out.size() == max) break;
    if (c == ' ' || c == '.') continue;
    out += IsDosNameChar(c) ? c : '_';
  }
  return out;
}

// An 11-character field image as DOS compares names: base padded to 8,
// extension to 3. A '*' in the pattern fills the rest of its field with '?'.
void FieldImage(std::string_view text, std::size_t max, char* out) {
  std::size_t i = 0;
  for (char c : text) {
    if (i == max) break;
    if (c == '*') {
      while (i < max) out[i++] = '?';
      break;
    }
    out[i++] = c;
  }
  while (i < max) out[i++] = ' ';
}

void NameImage(std::string_view name, char* out) {
  std::string_view base = name;
  std::string_view ext;
  if (name != "." && name != "..") {
    std::size_t dot = name.find('.');
    if (dot != std::string_view::npos) {
      base = name.substr(0, dot);
      ext = name.substr(dot + 1);
    }
  }
  FieldImage(base, kBaseMax, out);
  FieldImage(ext, kExtMax, out + kBaseMax);
}

}  // namespace

std::string FoldName(std::string_view name) {
  std::string out(name);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

bool IsDosNameChar(char c) {
  // Asked for every character of every path: a table, made once.
  static const std::array<bool, 256> kAllowed = [] {
    std::array<bool, 256> table{};
    for (int u = 0x21; u < 0x7F; ++u) table[u] = std::strchr("\"*+,./:;<=>?[\\]|", u) == nullptr;
    return table;
  }();
  return kAllowed[static_cast<unsigned char>(c)];
}

bool IsValidDosName(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  if (base.empty() || !ValidField(base, kBaseMax, false)) return false;
  if (dot == std::string_view::npos) return true;
  std::string_view ext = name.substr(dot + 1);
  return !ext.empty() && ValidField(ext, kExtMax, false);
}

std::optional<std::string> NormalizeComponent(std::string_view raw, bool allowWildcards) {
  if (!raw.empty() && raw.back() == '.') raw.remove_suffix(1);
  std::size_t dot = raw.find('.');
  std::string_view base = raw.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view() : raw.substr(dot + 1);
  if (base.empty() || ext.find('.') != std::string_view::npos) return std::nullopt;
  base = base.substr(0, kBaseMax);
  ext = ext.substr(0, kExtMax);
  std::string name;
  name.reserve(base.size() + 1 + ext.size());
  // Folded, then checked as DOS checks a name: lower case is gone by now.
  auto append = [&](std::string_view field) {
    for (char c : field) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (!IsDosNameChar(c) && !(allowWildcards && IsWildcard(c))) return false;
      name += c;
    }
    return true;
  };
  if (!append(base)) return std::nullopt;
  if (!ext.empty()) {
    name += '.';
    if (!append(ext)) return std::nullopt;
  }
  return name;
}

std::string AliasCandidate(std::string_view hostName, int attempt) {
  std::string upper = FoldName(hostName);
  std::size_t start = upper.find_first_not_of('.');
  std::string_view rest = start == std::string::npos ? std::string_view() : std::string_view(upper).substr(start);
  std::size_t dot = rest.rfind('.');
  std::string base = AliasField(rest.substr(0, dot), kBaseMax);
  std::string ext = dot == std::string_view::npos ? std::string() : AliasField(rest.substr(dot + 1), kExtMax);
  if (base.empty()) base = "_";

  // Attempts run through the one-digit tails ~1..~9 first, then ~10..~99,
  // and so on, each range entered at a place chosen by the hash.
  std::uint64_t hash = HashName(hostName);
  std::uint64_t low = 1;
  std::uint64_t count = 9;
  std::uint64_t index = static_cast<std::uint64_t>(attempt);
  int digits = 1;
  while (index >= count) {
    index -= count;
    low = low == 1 ? 10 : low * 10;
    count = low * 9;
    if (++digits > 6) return std::string();
  }
  std::uint64_t number = low + (hash % count + index) % count;
  std::string tail = "~" + std::to_string(number);
  std::string name = base.substr(0, std::min(base.size(), kBaseMax - tail.size())) + tail;
  if (!ext.empty()) name += "." + ext;
  return name;
}

std::vector<std::string> AssignDosNames(const std::vector<std::string>& hostNames) {
  std::vector<std::size_t> order(hostNames.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return hostNames[a] < hostNames[b]; });

  std::vector<std::string> dosNames(hostNames.size());
  std::unordered_set<std::string> taken;
  std::vector<std::size_t> needAlias;
  for (std::size_t i : order) {
    std::string upper = FoldName(hostNames[i]);
    if (IsValidDosName(upper) && taken.insert(upper).second) {
      dosNames[i] = std::move(upper);
    } else {
      needAlias.push_back(i);
    }
  }
  // Aliases come after every plain name, so they never take one away.
  for (std::size_t i : needAlias) {
    for (int attempt = 0;; ++attempt) {
      std::string alias = AliasCandidate(hostNames[i], attempt);
      if (alias.empty()) break;  // out of aliases: the entry stays unnamed
      if (taken.insert(alias).second) {
        dosNames[i] = std::move(alias);
        break;
      }
    }
  }
  return dosNames;
}

bool MatchesPattern(std::string_view pattern, std::string_view name) {
  char p[kBaseMax + kExtMax];
  char n[kBaseMax + kExtMax];
  NameImage(pattern, p);
  NameImage(name, n);
  for (std::size_t i = 0; i < sizeof p; ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

}  // namespace host::dos

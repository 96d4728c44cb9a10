// DOS 8.3 names on host directories.
#include "host/dos/drive/dos_names.h"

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
constexpr std::size_t kAliasBase = 3;

bool IsWildcard(char c) { return c == '*' || c == '?'; }

bool ValidField(std::string_view field, std::size_t max, bool allowWildcards) {
  if (field.size() > max) return false;
  for (char c : field) {
    if (c >= 'a' && c <= 'z') return false;
    if (!IsDosNameChar(c) && !(allowWildcards && IsWildcard(c))) return false;
  }
  return true;
}

// FNV-1a: small, stable across runs and builds. `h` carries a hash on.
std::uint64_t HashName(std::string_view name, std::uint64_t h = 14695981039346656037ull) {
  for (unsigned char c : name) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

// The first `max` valid characters of a name's field; the others are
// passed over.
std::string AliasField(std::string_view text, std::size_t max) {
  std::string out;
  for (char c : text) {
    if (out.size() == max) break;
    if (IsDosNameChar(c)) out += c;
  }
  return out;
}

// An alias's fixed parts: its base and its extension (with the dot).
struct AliasParts {
  std::string base;
  std::string ext;
};

AliasParts PartsOf(std::string_view hostName) {
  std::string upper = FoldName(hostName);
  std::size_t start = upper.find_first_not_of('.');
  std::string_view rest = start == std::string::npos ? std::string_view() : std::string_view(upper).substr(start);
  std::size_t dot = rest.rfind('.');
  AliasParts parts;
  parts.base = AliasField(rest.substr(0, dot), kAliasBase);
  if (parts.base.empty()) parts.base = "_";
  if (dot != std::string_view::npos) {
    std::string ext = AliasField(rest.substr(dot + 1), kExtMax);
    if (!ext.empty()) {
      parts.ext = ".";
      parts.ext += ext;
    }
  }
  return parts;
}

// The candidates of one host name in turn, without working its parts out
// again for every attempt.
class Candidates {
 public:
  explicit Candidates(std::string_view hostName)
      : name_(hostName), parts_(PartsOf(hostName)), hash_(HashName(hostName)) {}
  std::string At(int attempt) {
    while (block_ < attempt / 3) {
      hash_ = HashName(name_, hash_);
      ++block_;
    }
    static constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
    const std::uint32_t bits = static_cast<std::uint32_t>(hash_ >> (44 - 20 * (attempt % 3))) & 0xFFFFF;
    std::string alias = parts_.base;
    alias += '~';
    for (int shift = 15; shift >= 0; shift -= 5) alias += kDigits[(bits >> shift) & 31];
    alias += parts_.ext;
    return alias;
  }

 private:
  std::string_view name_;
  AliasParts parts_;
  std::uint64_t hash_;
  int block_ = 0;
};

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
  for (char& c : out) c = FoldLetter(c);
  return out;
}

bool EqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldLetter(a[i]) != FoldLetter(b[i])) return false;
  }
  return true;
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

bool IsDosComponent(std::string_view name) {
  const std::size_t dot = name.find('.');
  const std::string_view base = name.substr(0, dot);
  const std::string_view ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  if (base.empty() || base.size() > kBaseMax) return false;
  if (dot != std::string_view::npos && (ext.empty() || ext.size() > kExtMax)) return false;
  for (char c : base) {
    if (!IsDosNameChar(c)) return false;
  }
  for (char c : ext) {
    if (!IsDosNameChar(c)) return false;
  }
  return true;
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
  if (attempt < 0 || attempt >= kAliasAttempts) return std::string();
  return Candidates(hostName).At(attempt);
}

bool IsAliasOf(std::string_view hostName, std::string_view dosName) {
  if (hostName.size() != dosName.size()) return true;
  for (std::size_t i = 0; i < hostName.size(); ++i) {
    char c = hostName[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != dosName[i]) return true;
  }
  return false;
}

std::vector<std::string> AssignDosNames(const std::vector<std::string>& hostNames, const GivenAliases* given) {
  std::vector<std::size_t> order(hostNames.size());
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(),
            [&](std::size_t a, std::size_t b) { return hostNames[a] < hostNames[b]; });

  std::vector<std::string> dosNames(hostNames.size());
  std::unordered_set<std::string> taken;
  taken.reserve(hostNames.size() * 2);
  // Each pass takes what it can, in byte order, and leaves the rest to the
  // next one in `pending`.
  std::vector<std::size_t> pending;
  pending.reserve(order.size());
  auto pass = [&](auto&& nameFor) {
    std::vector<std::size_t> left;
    for (std::size_t i : pending) {
      std::string name = nameFor(i);
      if (!name.empty() && taken.insert(name).second) {
        dosNames[i] = std::move(name);
      } else {
        left.push_back(i);
      }
    }
    pending = std::move(left);
  };

  pending = order;
  if (given != nullptr && !given->empty()) {
    pass([&](std::size_t i) {
      auto it = given->find(hostNames[i]);
      return it == given->end() ? std::string() : it->second;
    });
  }
  pass([&](std::size_t i) {
    std::string upper = FoldName(hostNames[i]);
    return IsValidDosName(upper) ? upper : std::string();
  });
  // After this pass every first candidate is taken, by its first claimant
  // or by a real name, so later attempts never take one from anybody.
  pass([&](std::size_t i) { return Candidates(hostNames[i]).At(0); });
  for (std::size_t i : pending) {
    Candidates candidates(hostNames[i]);
    for (int attempt = 1; attempt < kAliasAttempts; ++attempt) {
      std::string alias = candidates.At(attempt);
      if (taken.insert(alias).second) {
        dosNames[i] = std::move(alias);
        break;
      }
    }
    // Out of candidates: the entry stays without a DOS name.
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

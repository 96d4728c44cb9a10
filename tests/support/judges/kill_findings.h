// What a kill or a failed write may leave on a hard-disk image, judged by
// fsck.fat -n (its findings sorted into the kinds written through metadata
// can leave) and by the files mtools takes out of the image; the kill
// tests and the fuzz of damaged volumes share it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/judges/fat_copies.h"
#include "tests/support/judges/fat_tools.h"
#include "tests/support/sanitizers.h"
#include "tests/support/text_lines.h"

namespace e2e {

namespace fs = std::filesystem;
using zktest::kSanitized;
using zktest::Lines;

// What fsck.fat -n may say after a kill, line by line (its wording as of
// dosfstools 4.2, found on images damaged on purpose). Every other line
// is damage.
enum class Finding { kNoise, kLost, kLongChain, kFatsDiffer, kTwoNames };
struct AllowedLine {
  const char* pattern;
  Finding finding;
  int extraLines;  // lines of the same finding that follow, each matched below
};
inline const AllowedLine kAllowed[] = {
    {R"(fsck\.fat \d.*)", Finding::kNoise, 0},
    {R"()", Finding::kNoise, 0},
    {R"(Leaving filesystem unchanged\.)", Finding::kNoise, 0},
    {R"(\S+: \d+ files, \d+/\d+ clusters)", Finding::kNoise, 0},
    // Lost clusters: in use in the FAT, in no file.
    {R"(Reclaimed \d+ unused clusters? \(\d+ bytes\)\.)", Finding::kLost, 0},
    // A chain longer than its file's size.
    {R"(/.*\n  File size is (\d+) bytes, cluster chain length is > \d+ bytes\.\n  Truncating file to \1 bytes\.)",
     Finding::kLongChain, 2},
    // The two FAT copies differ (where, fsck.fat does not say).
    {R"(FATs differ but appear to be intact\.\n  Using first FAT\.)", Finding::kFatsDiffer, 1},
    // One file under two names (a rename between directories cut short).
    {R"((/.*)  and\n(/.*)\n  share clusters\.\n  Truncating second to 0 bytes\.\n\2\n  File size is \d+ bytes, )"
     R"(cluster chain length is 0 bytes\.\n  Truncating file to 0 bytes\.)",
     Finding::kTwoNames, 6},
};

inline std::string DirectoryOfPath(const std::string& path) { return path.substr(0, path.rfind('/')); }

// Names a kill may leave: the copy's temporaries, the files rewritten
// whole beside themselves, and the probe of a writable destination.
inline bool IsTemporary(const std::string& path) {
  static const std::regex kTemporary(R"((.*/)?(~STF[0-9A-F]{4}\.TMP|~WRT[0-9A-F]{4}\.TMP|[^/]*\.\$\$\$))");
  return std::regex_match(path, kTemporary);
}

// The group file as each of its saves leaves it: the group alone, then
// one more item per save.
inline bool IsSavedGroupFile(const std::string& bytes, const std::string& complete) {
  std::size_t end = complete.find("\r\n") + 2;
  for (; end <= complete.size(); end = complete.find("\r\n", end) + 2) {
    if (bytes == complete.substr(0, end)) return true;
    if (end == complete.size()) break;
  }
  return false;
}

// The table's line (and the lines of the same finding after it) that
// matches fsck.fat's output at `i`, or null; `parts` gets its groups.
inline const AllowedLine* MatchFinding(const std::vector<std::string>& lines, std::size_t i, std::smatch* parts,
                                       std::string* text) {
  for (const AllowedLine& allowed : kAllowed) {
    if (i + allowed.extraLines >= lines.size()) continue;
    *text = lines[i];
    for (int k = 1; k <= allowed.extraLines; k++) *text += "\n" + lines[i + k];
    if (std::regex_match(*text, *parts, std::regex(allowed.pattern))) return &allowed;
  }
  return nullptr;
}

// What fsck.fat -n says of a volume that a kill must not leave ("" when
// each finding is one of the table's), with its whole output; the kinds
// found go to `kinds` when given.
inline std::string KillFindings(const fs::path& volume, std::set<Finding>* kinds = nullptr) {
  fattest::RunResult fsck = fattest::Shell("timeout 60 fsck.fat -n " + fattest::Quote(volume));
  if (fsck.status != 0 && fsck.status != 1) return "fsck.fat ended with " + std::to_string(fsck.status) + ":\n" + fsck.output;
  std::vector<std::string> lines = Lines(fsck.output);
  for (std::size_t i = 0; i < lines.size();) {
    std::smatch parts;
    std::string text;
    const AllowedLine* match = MatchFinding(lines, i, &parts, &text);
    if (!match) return "not what a kill may leave, at \"" + lines[i] + "\":\n" + fsck.output;
    if (match->finding == Finding::kFatsDiffer) {
      FatCopies copies = CompareFatCopies(zktest::ReadWhole(volume));
      if (!copies.readable) return "a volume the FAT comparison cannot walk:\n" + fsck.output;
      std::vector<std::uint32_t> bad = copies.UsedAndDiffering();
      if (!bad.empty())
        return "the FAT copies differ in cluster " + std::to_string(bad.front()) + ", which a file uses:\n" +
               fsck.output;
    }
    if (match->finding == Finding::kTwoNames && DirectoryOfPath(parts[1]) == DirectoryOfPath(parts[2]))
      return "one file under two names in one directory:\n" + fsck.output;
    if (kinds && match->finding != Finding::kNoise) kinds->insert(match->finding);
    i += 1 + match->extraLines;
  }
  return "";
}

// The kinds of finding fsck.fat -n reports of a volume, in the table's
// terms where a line is one of them ("lost clusters", "FATs differ in a
// file", "two names in one directory", ...) and otherwise as the line
// itself with its numbers and paths masked; "fsck.fat ended with N" when
// it did not finish. `output` gets what it said.
inline std::set<std::string> FsckKinds(const fs::path& volume, std::string* output = nullptr) {
  fattest::RunResult fsck = fattest::Shell("timeout 60 fsck.fat -n " + fattest::Quote(volume));
  if (output) *output = fsck.output;
  if (fsck.status != 0 && fsck.status != 1) return {"fsck.fat ended with " + std::to_string(fsck.status)};
  std::set<std::string> kinds;
  std::vector<std::string> lines = Lines(fsck.output);
  for (std::size_t i = 0; i < lines.size();) {
    std::smatch parts;
    std::string text;
    const AllowedLine* match = MatchFinding(lines, i, &parts, &text);
    if (!match) {
      static const std::regex kNumber(R"(\d+)"), kPath(R"(^/.*)"), kQuoted(R"(\(.*\)|'.*')");
      std::string masked = std::regex_replace(lines[i], kPath, "PATH");
      masked = std::regex_replace(masked, kQuoted, "(..)");
      kinds.insert("other: " + std::regex_replace(masked, kNumber, "N"));
      i++;
      continue;
    }
    switch (match->finding) {
      case Finding::kNoise: break;
      case Finding::kLost: kinds.insert("lost clusters"); break;
      case Finding::kLongChain: kinds.insert("a chain longer than its file"); break;
      case Finding::kFatsDiffer: {
        FatCopies copies = CompareFatCopies(zktest::ReadWhole(volume));
        kinds.insert(!copies.readable || !copies.UsedAndDiffering().empty() ? "FATs differ in a file"
                                                                             : "FATs differ where no file lies");
        break;
      }
      case Finding::kTwoNames:
        kinds.insert(DirectoryOfPath(parts[1]) == DirectoryOfPath(parts[2]) ? "two names in one directory"
                                                                            : "two names in two directories");
        break;
    }
    i += 1 + match->extraLines;
  }
  return kinds;
}

// Every file of a volume by its DOS path ('/' between parts), with its
// bytes, taken out by one mcopy into `scratch` (emptied first).
inline std::map<std::string, std::string> VolumeFiles(const fs::path& volume, const fs::path& scratch,
                                                      std::string* error) {
  std::map<std::string, std::string> files;
  fs::remove_all(scratch);
  fs::create_directories(scratch);
  fattest::RunResult out =
      fattest::Shell("mcopy -s -n -i " + fattest::Quote(volume) + " '::/*' " + fattest::Quote(scratch));
  if (out.status != 0) {
    *error = out.output;
    return files;
  }
  for (const auto& entry : fs::recursive_directory_iterator(scratch))
    if (entry.is_regular_file())
      files[fs::relative(entry.path(), scratch).generic_string()] = zktest::ReadWhole(entry.path());
  return files;
}

// How many times a run writes the image: the largest N for which a run
// killed at its Nth write (`killedAt` says whether it was) still is, found
// by doubling, then halving the gap. 0 when no write was counted.
inline int WritesOfRun(const std::function<bool(int)>& killedAt) {
  int low = 0, high = 1;  // a kill at `low` comes (0: none tried), at `high` unknown
  while (killedAt(high)) {
    low = high;
    high *= 2;
    if (high >= (1 << 24)) return 0;  // the run never ends
  }
  while (high - low > 1) {
    int mid = low + (high - low) / 2;
    (killedAt(mid) ? low : high) = mid;
  }
  return low;
}

}  // namespace e2e

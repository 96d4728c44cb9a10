// What fsck.fat -n may say of a FAT volume after a kill, when metadata is
// written through in order, and the kinds of finding it says: the judge the
// kill tests and the fuzz of damaged volumes share.
#pragma once

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/e2e/fat_copies.h"
#include "tests/e2e/setup_run.h"
#include "tests/host/dos/fat/fat_judges.h"

namespace e2e {

// What fsck.fat -n may say after a kill, line by line (its wording as of
// dosfstools 4.2, found on images damaged on purpose). Every other line
// fails the test.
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

inline std::string DirectoryOf(const std::string& path) { return path.substr(0, path.rfind('/')); }

// What fsck.fat -n says of a volume that a kill must not leave ("" when
// each finding is one of the table's), with its whole output.
inline std::string KillFindings(const std::filesystem::path& volume) {
  fattest::RunResult fsck = fattest::Shell("fsck.fat -n " + fattest::Quote(volume));
  if (fsck.status != 0 && fsck.status != 1) return "fsck.fat ended with " + std::to_string(fsck.status) + ":\n" + fsck.output;
  std::vector<std::string> lines = e2e::Lines(fsck.output);
  for (std::size_t i = 0; i < lines.size();) {
    const AllowedLine* match = nullptr;
    std::smatch parts;
    std::string text;
    for (const AllowedLine& allowed : kAllowed) {
      if (i + allowed.extraLines >= lines.size()) continue;
      text = lines[i];
      for (int k = 1; k <= allowed.extraLines; k++) text += "\n" + lines[i + k];
      if (std::regex_match(text, parts, std::regex(allowed.pattern))) {
        match = &allowed;
        break;
      }
    }
    if (!match) return "not what a kill may leave, at \"" + lines[i] + "\":\n" + fsck.output;
    if (match->finding == Finding::kFatsDiffer) {
      e2e::FatCopies copies = e2e::CompareFatCopies(fattest::ReadHostFile(volume));
      if (!copies.readable) return "a volume the FAT comparison cannot walk:\n" + fsck.output;
      std::vector<std::uint32_t> bad = copies.UsedAndDiffering();
      if (!bad.empty())
        return "the FAT copies differ in cluster " + std::to_string(bad.front()) + ", which a file uses:\n" +
               fsck.output;
    }
    if (match->finding == Finding::kTwoNames && DirectoryOf(parts[1]) == DirectoryOf(parts[2]))
      return "one file under two names in one directory:\n" + fsck.output;
    i += 1 + match->extraLines;
  }
  return "";
}

// The kinds of finding fsck.fat -n reports of a volume, in the table's
// terms where a line is one of them ("lost clusters", "FATs differ in a
// file", "two names in one directory", ...) and otherwise as the line
// itself with its numbers and paths masked; "fsck.fat ended with N" when
// it did not finish. `output` gets what it said.
inline std::set<std::string> FsckKinds(const std::filesystem::path& volume, std::string* output = nullptr) {
  fattest::RunResult fsck = fattest::Shell("timeout 60 fsck.fat -n " + fattest::Quote(volume));
  if (output) *output = fsck.output;
  if (fsck.status != 0 && fsck.status != 1) return {"fsck.fat ended with " + std::to_string(fsck.status)};
  std::set<std::string> kinds;
  std::vector<std::string> lines = Lines(fsck.output);
  for (std::size_t i = 0; i < lines.size();) {
    const AllowedLine* match = nullptr;
    std::smatch parts;
    std::string text;
    for (const AllowedLine& allowed : kAllowed) {
      if (i + allowed.extraLines >= lines.size()) continue;
      text = lines[i];
      for (int k = 1; k <= allowed.extraLines; k++) text += "\n" + lines[i + k];
      if (std::regex_match(text, parts, std::regex(allowed.pattern))) {
        match = &allowed;
        break;
      }
    }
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
        FatCopies copies = CompareFatCopies(fattest::ReadHostFile(volume));
        kinds.insert(!copies.readable || !copies.UsedAndDiffering().empty() ? "FATs differ in a file"
                                                                             : "FATs differ where no file lies");
        break;
      }
      case Finding::kTwoNames:
        kinds.insert(DirectoryOf(parts[1]) == DirectoryOf(parts[2]) ? "two names in one directory"
                                                                    : "two names in two directories");
        break;
    }
    i += 1 + match->extraLines;
  }
  return kinds;
}

}  // namespace e2e

// Bounded-time fuzzing of the INF reader: mutated sample INFs and random
// bytes must never crash it, and whatever it accepts must name only safe
// places (relative 8.3 paths, known disks).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <string>

#include "tests/support/files.h"

#include "host/dos/drive/dos_paths.h"
#include "host/stf/inf_source.h"

namespace {

std::string SampleInf() { return zktest::ReadWhole(std::string(ZK_SOURCE_DIR) + "/media/zelkon/content/zkwin.inf"); }

// Text that atof cannot read counts as 0, just like a plain 0: the deadline then passes before the
// first round, and the test fails on its last check, which wants at least one run.
double FuzzSeconds() {
  const char* value = std::getenv("ZK_FUZZ_SECONDS");
  return value != nullptr ? std::atof(value) : 2.0;
}

// The ASSERT macros return only from this helper, so the caller must look at HasFatalFailure
// afterwards. An empty disk directory is let through because "." is read as an empty one.
void CheckAccepted(const host::stf::InfSource& inf, const std::string& input) {
  std::string why;
  for (const auto& disk : inf.disks) {
    ASSERT_TRUE(disk.directory.empty() || host::dos::IsRelativeDosPath(disk.directory, &why)) << input;
  }
  for (const auto& section : inf.sections) {
    ASSERT_LE(section.name.size(), host::stf::kInfMaxSectionName) << input;
    for (const auto& file : section.files) {
      ASSERT_NE(inf.FindDisk(file.disk), nullptr) << input;
      ASSERT_TRUE(host::dos::IsRelativeDosPath(file.destination, &why)) << input;
      ASSERT_TRUE(host::dos::IsRelativeDosPath(file.source, &why)) << input;
    }
  }
}

TEST(InfFuzz, MutatedAndRandomInputs) {
  const std::string sample = SampleInf();
  ASSERT_FALSE(sample.empty());
  {
    // The untouched sample has to parse first; if it did not, the edits below would mostly
    // exercise refusals.
    host::stf::InfSource inf;
    std::string reason;
    ASSERT_TRUE(host::stf::ParseInf(sample, &inf, &reason)) << reason;
  }
  // A zero byte sits inside the literal, so its length is taken from sizeof less the closing
  // terminator; strlen would stop early and lose the blank and the dots.
  const char kTokens[] = "[]=,.\\/:;\"\r\n\t\x1a\x00 ..";
  std::mt19937 random(20240501);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(FuzzSeconds());
  long runs = 0, accepted = 0;
  while (std::chrono::steady_clock::now() < deadline) {
    std::string input;
    if (random() % 8 == 0) {
      input.resize(random() % 512);
      for (char& c : input) c = static_cast<char>(random());
    } else {
      input = sample;
      const int edits = 1 + static_cast<int>(random() % 6);
      // An erase takes up to 16 bytes and can leave nothing, and a modulo by a size of zero is
      // undefined, hence the check before each edit.
      for (int e = 0; e < edits && !input.empty(); ++e) {
        const std::size_t at = random() % input.size();
        switch (random() % 4) {
          case 0: input[at] = kTokens[random() % (sizeof kTokens - 1)]; break;
          case 1: input.insert(at, 1, static_cast<char>(random())); break;
          case 2: input.erase(at, 1 + random() % 16); break;
          default: input.insert(at, input.substr(random() % input.size(), random() % 40)); break;
        }
      }
    }
    host::stf::InfSource inf;
    std::string reason;
    if (host::stf::ParseInf(input, &inf, &reason)) {
      ++accepted;
      CheckAccepted(inf, input);
      if (HasFatalFailure()) return;
    } else {
      ASSERT_FALSE(reason.empty()) << input;
    }
    ++runs;
  }
  RecordProperty("runs", static_cast<int>(runs));
  RecordProperty("accepted", static_cast<int>(accepted));
  EXPECT_GT(runs, 0);
}

}  // namespace

// Memory follows the boot sector only as far as the clusters need: on a
// volume that declares a FAT of 32 MiB a copy, and on one whose directory
// runs through all of a 2 GiB volume, listing, checking and a FLOPVER
// creation run each stay under a fixed bound of peak memory (a bound, not
// a timing; measured in the plain build, where the sanitizers' own memory
// does not count).
#include <gtest/gtest.h>

#include "tests/support/child.h"
#include "tests/support/sanitizers.h"
#include "tests/support/virtual_pc.h"
#include "tests/tools/zkdisk_big_images.h"

namespace {

namespace fs = std::filesystem;

using zktest::kSanitized;

const std::string kZkdisk = std::string(ZK_BINARY_DIR) + "/bin/zkdisk";
const std::string kFlopver = std::string(ZK_BINARY_DIR) + "/bin/flopver";
constexpr long kMostKiB = 32 * 1024;

struct Peak {
  long kib = -1;
  int status = -1;
};

// Runs the program with `input` on standard input (its output dropped) and
// tells its peak resident memory.
Peak Measure(const std::string& binary, const std::vector<std::string>& args, const std::vector<std::string>& env,
             const std::string& input) {
  std::vector<std::string> argv{binary};
  argv.insert(argv.end(), args.begin(), args.end());
  zktest::ChildResult run =
      zktest::RunChild({.argv = argv, .env = env, .input = input, .output = zktest::ChildOutput::kDropped});
  if (!run.started) return {};
  return {run.peakKiB, run.exitCode};
}

TEST(BoundedMemory, ListCheckAndCheckFileCreationOnOversizedMetadata) {
  if (kSanitized) GTEST_SKIP() << "peak memory is measured in the plain build";
  zktest::TempDir dir;
  const fs::path oversized = dir.path() / "fat.img", endless = dir.path() / "dir.img";
  zktest::MakeOversizedFatImage(oversized);
  zktest::MakeEndlessDirectoryImage(kZkdisk, endless);
  for (const fs::path& image : {oversized, endless}) {
    SCOPED_TRACE(image.filename().string());
    const std::string name = image.string();
    struct Run {
      const char* what;
      std::string binary;
      std::vector<std::string> args, env;
      std::string input;
    };
    const Run runs[] = {
        {"zkdisk ls -r", kZkdisk, {"ls", name, "-r"}, {}, ""},
        {"zkdisk check", kZkdisk, {"check", name}, {}, ""},
        {"FLOPVER creation run", kFlopver, {"a:", "-q"}, {"ZKMEDIA_DRIVE_A=" + name, "HOME=" + dir.path().string()},
         "MEMORY TEST\n"},
    };
    for (const Run& run : runs) {
      Peak peak = Measure(run.binary, run.args, run.env, run.input);
      EXPECT_NE(peak.status, 127) << run.what;
      EXPECT_LT(peak.kib, kMostKiB) << run.what << " exited " << peak.status;
      EXPECT_LT(peak.status, 128) << run.what << " ended by a signal";
    }
  }
  // Both are sound volumes: their check says so.
  for (const fs::path& image : {oversized, endless})
    EXPECT_EQ(fattest::Shell(fattest::Quote(kZkdisk) + " check " + fattest::Quote(image)).status, 0) << image;
}

}  // namespace

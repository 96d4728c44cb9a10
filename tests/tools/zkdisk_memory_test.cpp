// Memory follows the boot sector only as far as the clusters need: on a
// volume that declares a FAT of 32 MiB a copy, and on one whose directory
// runs through all of a 2 GiB volume, listing, checking and a FLOPVER
// creation run each stay under a fixed bound of peak memory (a bound, not
// a timing; measured in the plain build, where the sanitizers' own memory
// does not count).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/virtual_pc.h"
#include "tests/tools/zkdisk_big_images.h"
#include "tests/support/sanitizers.h"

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
  int in[2];
  if (pipe(in) != 0) return {};
  pid_t pid = fork();
  if (pid == 0) {
    dup2(in[0], 0);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    close(in[0]);
    close(in[1]);
    std::vector<char*> argv{const_cast<char*>(binary.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  close(in[0]);
  if (!input.empty() && write(in[1], input.data(), input.size()) < 0) {
  }
  close(in[1]);
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  return {usage.ru_maxrss, WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status)};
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

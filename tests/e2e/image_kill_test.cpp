// A Zelkon full install into a FAT16 hard-disk image, killed at many
// points: at the Nth write of the image for N over the whole install, and
// by real SIGKILLs at random times. After each kill fsck.fat may report
// only what a kill can leave behind when metadata is written through in
// order, and every file under its final name must be whole.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <random>
#include <regex>

#include "tests/e2e/full_install.h"
#include "tests/support/judges/kill_findings.h"

namespace {

using e2e::Build;
using e2e::SetupPc;
namespace fs = std::filesystem;

using e2e::IsSavedGroupFile;
using e2e::IsTemporary;
using e2e::KillFindings;
using e2e::kSanitized;

// How many kill points each part tries: every write of the install (about
// 200) in a plain build, a spread of them under the sanitizers, which run
// each install several times slower.
constexpr int kFaultKills = kSanitized ? 40 : 200;
constexpr int kSignalKills = kSanitized ? 8 : 20;

class ImageKill : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_.WriteC("WINDOWS/WIN.INI", e2e::kImageWinIni);
    pc_.WriteC("AUTOEXEC.BAT", e2e::kImageAutoexec);
    ASSERT_EQ(pc_.MakeCImage("32M"), "");
    pristine_ = zktest::ReadWhole(pc_.CImage());
    wanted_ = e2e::FullInstallResult(pc_);
  }

  void Fresh() { zktest::WriteSparse(pc_.CImage(), pristine_); }

  // One run with a write fault plan (empty: none); its exit code.
  int RunWithFaults(const std::string& plan) {
    Fresh();
    if (plan.empty())
      pc_.Unset("ZKMEDIA_FAULTS");
    else
      pc_.Set("ZKMEDIA_FAULTS", plan);
    int code = pc_.Run(e2e::SampleResponses("zelkon_full.rsp"), {"A:\\"}).exitCode;
    pc_.Unset("ZKMEDIA_FAULTS");
    return code;
  }
  static std::string KillAt(int n) { return "write=" + std::to_string(n) + ":kill@@c.img"; }

  // Fails with everything fsck.fat said and what the image holds when the
  // image is anything but what a kill may leave.
  void Judge(const std::string& what) {
    SCOPED_TRACE(what);
    fs::path volume = pc_.CVolume();
    std::string findings = KillFindings(volume);
    EXPECT_EQ(findings, "");
    // zkdisk check gives fsck.fat's verdict and, like the drives that open
    // the image next, finds no damage in what a kill leaves.
    fattest::RunResult check =
        fattest::Shell(fattest::Quote(std::string(ZK_BINARY_DIR) + "/bin/zkdisk") + " check " + fattest::Quote(volume));
    EXPECT_EQ(check.status, fattest::Shell("fsck.fat -n " + fattest::Quote(volume)).status) << check.output;
    EXPECT_EQ(check.output.find("(damage)"), std::string::npos) << check.output;

    // Files under their final names are whole; C:'s own files stay. One
    // mcopy takes the whole tree out.
    std::string error;
    const std::map<std::string, std::string> files = e2e::VolumeFiles(volume, pc_.root() / "image-tree", &error);
    ASSERT_EQ(error, "");
    for (const char* kept : {"AUTOEXEC.BAT", "WINDOWS/WIN.INI"}) EXPECT_TRUE(files.count(kept)) << kept;
    for (const auto& [name, bytes] : files) {
      auto found = wanted_.find(name);
      if (found == wanted_.end()) {
        EXPECT_TRUE(IsTemporary(name)) << "unexpected file " << name;
        continue;
      }
      if (name == "WINDOWS/PMGROUPS.INI")
        EXPECT_TRUE(IsSavedGroupFile(bytes, found->second)) << name << " holds:\n" << bytes;
      else
        EXPECT_TRUE(bytes == found->second) << name << " is not whole (" << bytes.size() << " bytes of "
                                            << found->second.size() << ")";
    }
  }

  SetupPc pc_{Build::kZelkon};
  std::string pristine_;
  std::map<std::string, std::string> wanted_;
};

TEST_F(ImageKill, KilledAtTheNthWriteOfTheImage) {
  // The install's writes of the image: the largest N whose write still
  // comes (doubling, then halving the gap).
  ASSERT_EQ(RunWithFaults(""), 0);
  Judge("the install not killed");
  const int writes = e2e::WritesOfRun([&](int n) { return RunWithFaults(KillAt(n)) == 128 + SIGKILL; });
  ASSERT_GT(writes, 0) << "no write of the image was counted";
  std::cout << "the install writes the image " << writes << " times\n";

  // Both ends, and points spread evenly between them.
  std::set<int> points{1, 2, 3, writes - 1, writes};
  int stride = std::max(1, writes / kFaultKills);
  for (int n = 1; n <= writes; n += stride) points.insert(n);
  for (int n : points) {
    if (n < 1) continue;
    ASSERT_EQ(RunWithFaults(KillAt(n)), 128 + SIGKILL) << "write " << n;
    Judge("killed at write " + std::to_string(n) + " of " + std::to_string(writes));
    if (HasFatalFailure()) return;
  }
}

TEST_F(ImageKill, KilledBySignalAtRandomTimes) {
  // The time a whole install takes sets the range of the kills.
  Fresh();
  std::vector<std::string> env = pc_.RunEnvironment(e2e::SampleResponses("zelkon_full.rsp"));
  auto start = std::chrono::steady_clock::now();
  {
    zktest::Child whole({.argv = {pc_.Binary(), "A:\\"}, .env = env, .keepInput = true, .output = zktest::ChildOutput::kTogether});
    ASSERT_EQ(whole.Finish().exitCode, 0);
  }
  auto span = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);

  const char* given = std::getenv("ZK_KILL_SEED");
  unsigned seed = given ? static_cast<unsigned>(std::strtoul(given, nullptr, 10)) : std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed) + " (run again with ZK_KILL_SEED=" + std::to_string(seed) + ")");
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> delay(0, static_cast<long>(span.count()));
  for (int i = 0; i < kSignalKills; i++) {
    Fresh();
    long after = delay(random);
    int code;
    {
      zktest::Child run({.argv = {pc_.Binary(), "A:\\"}, .env = env, .keepInput = true, .output = zktest::ChildOutput::kTogether});
      ::usleep(static_cast<useconds_t>(after));
      run.Signal(SIGKILL);
      code = run.Finish().exitCode;
    }
    ASSERT_TRUE(code == 0 || code == 128 + SIGKILL) << code;
    Judge("SIGKILL after " + std::to_string(after) + " us");
    if (HasFatalFailure()) return;
  }
}

}  // namespace

namespace {

// The table itself, on volumes damaged on purpose: what a kill may leave
// passes, anything worse is named.
TEST(KillFindings, PassOnlyWhatAKillMayLeave) {
  zktest::TempDir dir;
  const fs::path clean = dir.path() / "clean.img";
  fattest::MustRun("mkfs.fat -F 16 -C " + fattest::Quote(clean) + " 16384 >/dev/null");
  zktest::WriteWhole(dir.path() / "a", fattest::Pattern(5000, 1));
  zktest::WriteWhole(dir.path() / "b", fattest::Pattern(3000, 2));
  fattest::MustRun("mcopy -i " + fattest::Quote(clean) + " " + fattest::Quote(dir.path() / "a") + " ::/A.BIN");
  fattest::MustRun("mmd -i " + fattest::Quote(clean) + " ::/SUB");
  fattest::MustRun("mcopy -i " + fattest::Quote(clean) + " " + fattest::Quote(dir.path() / "b") + " ::/SUB/B.BIN");
  const std::string bytes = zktest::ReadWhole(clean);

  // The layout, from the boot sector; A.BIN is the root's first entry,
  // SUB its second.
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  const std::size_t sector = u16(11), fat1 = u16(14) * sector, fatSize = u16(22) * sector;
  const std::size_t root = fat1 + 2 * fatSize, data = root + u16(17) * 32, cluster = bytes[13] * sector;
  const unsigned a = u16(root + 26), sub = u16(root + 32 + 26);
  const std::size_t subDir = data + (sub - 2) * cluster;

  using Image = std::string;
  auto setFat = [&](Image& b, int copy, unsigned c, unsigned value) {
    b[fat1 + copy * fatSize + 2 * c] = static_cast<char>(value);
    b[fat1 + copy * fatSize + 2 * c + 1] = static_cast<char>(value >> 8);
  };
  auto setSize = [&](Image& b, std::size_t entry, unsigned size) {
    for (int i = 0; i < 4; i++) b[entry + 28 + i] = static_cast<char>(size >> (8 * i));
  };
  // A.BIN's entry again, named `name`, in the first free slot at `dir`.
  auto secondName = [&](Image& b, std::size_t dir, const char* name) {
    std::size_t at = dir;
    while (b[at] != 0) at += 32;
    b.replace(at, 32, b.substr(root, 32));
    b.replace(at, 11, name);
  };
  struct Case {
    const char* damage;
    std::function<void(Image&)> apply;
    const char* refusal;  // in the findings; nullptr: passes
  };
  const Case cases[] = {
      {"none", [](Image&) {}, nullptr},
      {"lost clusters", [&](Image& b) { setFat(b, 0, 500, 501), setFat(b, 1, 500, 501), setFat(b, 0, 501, 0xFFFF),
                                        setFat(b, 1, 501, 0xFFFF); }, nullptr},
      {"a chain longer than the file", [&](Image& b) { setSize(b, root, 1000); }, nullptr},
      {"FAT copies differing where no file lies", [&](Image& b) { setFat(b, 1, 500, 0xFFFF); }, nullptr},
      {"the first FAT ahead where no file lies", [&](Image& b) { setFat(b, 0, 500, 0xFFFF); }, nullptr},
      {"one file in two directories", [&](Image& b) { secondName(b, subDir, "A       BIN"); }, nullptr},
      {"FAT copies differing in a file", [&](Image& b) { setFat(b, 1, a, 0xFFFF); }, "which a file uses"},
      {"a chain shorter than the file", [&](Image& b) { setSize(b, root, 9000); }, "cluster chain length is 6144"},
      {"one file twice in a directory", [&](Image& b) { secondName(b, root, "C       BIN"); }, "in one directory"},
      {"a chain that loops", [&](Image& b) { setFat(b, 0, a + 2, a), setFat(b, 1, a + 2, a); }, "not what a kill"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    Image damaged = bytes;
    c.apply(damaged);
    fs::path image = dir.path() / "damaged.img";
    zktest::WriteWhole(image, damaged);
    std::string findings = KillFindings(image);
    if (!c.refusal)
      EXPECT_EQ(findings, "");
    else
      EXPECT_NE(findings.find(c.refusal), std::string::npos) << findings;
  }
}

}  // namespace

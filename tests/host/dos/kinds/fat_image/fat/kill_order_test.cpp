// The order of writes survives a kill: a run of operations is cut off at
// every one of its image writes in turn (the writes after it never reach
// the image), and each time fsck.fat -n may report only lost clusters, a
// chain longer than its file, or one file under two names after a move
// between directories; every file whose operation completed reads whole.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <sstream>

#include "host/dos/dos.h"
#include "tests/host/dos/kinds/fat_image/fat/fat_volumes.h"
#include "tests/host/dos/kinds/fat_image/fat/striking_io.h"
#include "tests/support/virtual_pc.h"

namespace {

using host::dos::fat::File;
using host::dos::fat::ImageIo;
using host::dos::fat::Volume;
using namespace fattest;

// Files whose operation finished, with their bytes; a name whose change
// started but did not finish is dropped (either content may stand).
using Done = std::map<std::string, std::string>;

void Scenario(Volume& volume, Done& done) {
  auto put = [&](const std::string& path, const std::string& bytes) {
    done.erase(path);
    std::unique_ptr<File> file;
    if (volume.CreateFile(path, 0, &file) != 0) return false;
    std::uint32_t written = 0;
    if (file->WriteAt(0, bytes.data(), static_cast<std::uint32_t>(bytes.size()), &written) != 0 ||
        written != bytes.size() || file->Close() != 0)
      return false;
    done[path] = bytes;
    return true;
  };
  auto moved = [&](const std::string& from, const std::string& to, int status) {
    auto it = done.find(from);
    std::string bytes = it == done.end() ? std::string() : it->second;
    bool known = it != done.end();
    done.erase(from);
    done.erase(to);
    if (status == 0 && known) done[to] = bytes;
  };
  if (!put("ONE.TXT", Pattern(1500, 1))) return;
  if (volume.MakeDirectory("SUB") != 0) return;
  for (int i = 0; i < 20; i++)  // grows SUB past one cluster
    if (!put("SUB\\F" + std::to_string(i) + ".TXT", Pattern(100 + 37 * i, i))) return;
  if (!put("BIG.BIN", Pattern(40000, 2))) return;
  {
    done.erase("BIG.BIN");
    std::unique_ptr<File> file;
    if (volume.OpenFile("BIG.BIN", true, &file) != 0) return;
    if (file->Truncate(3000) != 0) return;
    std::uint32_t written;
    if (file->WriteAt(9000, "end", 3, &written) != 0 || file->Close() != 0) return;
    std::string want = Pattern(40000, 2).substr(0, 3000) + std::string(6000, '\0') + "end";
    done["BIG.BIN"] = want;
  }
  if (!put("NEW.TMP", Pattern(5000, 3))) return;
  done.erase("ONE.TXT");
  int status = volume.Replace("NEW.TMP", "ONE.TXT");
  moved("NEW.TMP", "ONE.TXT", status);
  if (status != 0) return;
  status = volume.Rename("SUB\\F3.TXT", "MOVED.TXT");
  moved("SUB\\F3.TXT", "MOVED.TXT", status);
  if (status != 0) return;
  if (!put("SUB\\R.TMP", Pattern(2500, 4))) return;
  status = volume.Replace("SUB\\R.TMP", "MOVED.TXT");
  moved("SUB\\R.TMP", "MOVED.TXT", status);
  if (status != 0) return;
  done.erase("SUB\\F5.TXT");
  if (volume.Delete("SUB\\F5.TXT") != 0) return;
  volume.MakeDirectory("SUB\\INNER");
}

// The lines fsck.fat -n may print after a kill, and what may follow them.
bool Allowed(const std::string& output, bool* twoNames) {
  static const std::regex ok(
      "fsck\\.fat .*|.*: \\d+ files, \\d+/\\d+ clusters|"
      "Reclaimed \\d+ unused clusters? \\(\\d+ bytes\\)( in \\d+ chains?)?\\.|"
      "Free cluster summary wrong.*|"
      "/.*|  File size is \\d+ bytes, cluster chain length is (> )?\\d+ bytes\\.|  Truncating file to \\d+ bytes\\.|"
      "FATs differ but appear to be intact\\.|  Using first FAT\\.|"
      "Leaving filesystem unchanged\\.|");
  static const std::regex shared("  share clusters\\.|  Truncating second to \\d+ bytes\\.");
  std::istringstream lines(output);
  std::string line;
  while (std::getline(lines, line)) {
    if (std::regex_match(line, ok)) continue;
    if (std::regex_match(line, shared)) {
      *twoNames = true;
      continue;
    }
    return false;
  }
  return true;
}

TEST(FatKillOrder, EveryCutOffLeavesOnlyWhatAKillMay) {
  zktest::TempDir dir;
  auto base = MakeImage(dir.path(), "base.img", 720);
  std::string fresh = zktest::ReadWhole(base);
  // How many writes the whole run makes.
  int total = 0;
  {
    int error;
    auto cut = std::make_unique<StrikingIo>(host::dos::fat::OpenImageFile(base.c_str(), true, &error), 0, Strike::kKill);
    StrikingIo* seam = cut.get();
    std::unique_ptr<Volume> volume;
    std::string reason;
    ASSERT_EQ(Volume::Open(std::move(cut), &volume, &reason), 0);
    Done done;
    Scenario(*volume, done);
    EXPECT_EQ(done.size(), 21u);
    total = seam->writes;
  }
  ExpectClean(base);
  ASSERT_GT(total, 50);
  auto image = dir.path() / "cut.img";
  for (int allowed = 0; allowed <= total; allowed++) {
    SCOPED_TRACE("writes let through: " + std::to_string(allowed));
    zktest::WriteWhole(image, fresh);
    Done done;
    {
      int error;
      // Every write from the one after `allowed` on never reaches the image.
      auto cut = std::make_unique<StrikingIo>(host::dos::fat::OpenImageFile(image.c_str(), true, &error), allowed + 1,
                                              Strike::kKill);
      std::unique_ptr<Volume> volume;
      std::string reason;
      ASSERT_EQ(Volume::Open(std::move(cut), &volume, &reason), 0);
      Scenario(*volume, done);
    }
    RunResult fsck = Shell("fsck.fat -n " + Quote(image));
    bool twoNames = false;
    EXPECT_TRUE(Allowed(fsck.output, &twoNames)) << fsck.output;
    // Two names for one file only where a file moves between directories.
    if (twoNames) {
      EXPECT_NE(fsck.output.find("/MOVED.TXT"), std::string::npos) << fsck.output;
    }
    for (const auto& [path, bytes] : done) {
      SCOPED_TRACE(path);
      std::string mpath = path;
      std::replace(mpath.begin(), mpath.end(), '\\', '/');
      EXPECT_EQ(MtoolsRead(image, mpath, dir.path()), bytes);
    }
    if (HasFailure()) break;
  }
}

}  // namespace

// The zelkon diskette images made at build time: mtools lists each with
// its label, and every source file stands at the root of its disk intact.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/fat_judges.h"

namespace fs = std::filesystem;
using namespace fattest;

namespace {

TEST(ZelkonDiskImages, MtoolsListsEachWithItsLabelAndFiles) {
  fs::path source = fs::path(ZK_SOURCE_DIR) / "media" / "zelkon" / "content";
  fs::path images = fs::path(ZK_BINARY_DIR) / "media" / "zelkon-disks";
  fs::path scratch = fs::temp_directory_path() / ("zk-zelkon-disks-" + std::to_string(::getpid()));
  fs::create_directories(scratch);
  for (int n = 1; n <= 3; n++) {
    SCOPED_TRACE(n);
    fs::path image = images / ("DISK" + std::to_string(n) + ".IMG");
    ASSERT_EQ(fs::file_size(image), 1474560u);
    ExpectClean(image);
    RunResult listing = Shell("mdir -i " + Quote(image) + " ::/");
    ASSERT_EQ(listing.status, 0) << listing.output;
    EXPECT_NE(listing.output.find("Volume in drive : is ZKDISK" + std::to_string(n)), std::string::npos)
        << listing.output;
    fs::path folder = n == 1 ? source : source / ("disk" + std::to_string(n));
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
      if (!entry.is_regular_file()) continue;
      std::string name = entry.path().filename().string();
      if (name == "zkwin.inf") continue;  // the diskettes have their own, below
      std::string upper;
      for (char c : name) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      SCOPED_TRACE(upper);
      EXPECT_EQ(MtoolsRead(image, upper, scratch), ReadHostFile(entry.path()));
    }
  }
  // The zelkon INF with the disk lines of the diskettes: each disk at the
  // root, known by its label.
  std::string inf = ReadHostFile(source / "zkwin.inf");
  const std::string directoryDisks = "2 = DISK2, \"Zelkon for Windows Disk 2\"\n";
  ASSERT_NE(inf.find(directoryDisks), std::string::npos);
  const std::string onDiskette = MtoolsRead(images / "DISK1.IMG", "ZKWIN.INF", scratch);
  EXPECT_NE(onDiskette.find("2 = ., \"Zelkon for Windows Disk 2\", volume=ZKDISK2\n"), std::string::npos) << onDiskette;
  EXPECT_EQ(onDiskette.substr(onDiskette.find("; The base product")), inf.substr(inf.find("; The base product")));
  fs::remove_all(scratch);
}

}  // namespace

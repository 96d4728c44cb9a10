// What the checker relies on for files past 2 GiB: the length through the
// 32-bit interface to 4 GiB - 1, and a refused open from 4 GiB on. The
// files are sparse, so they cost no disk space.
#include <gtest/gtest.h>

#include <filesystem>

#include "diskette/check_file.h"
#include "host/dos/dos.h"
#include "lib/status.h"
#include "lib/stream.h"
#include "tests/support/virtual_pc.h"

namespace {

TEST(LargeFiles, LengthsToFourGibibytesLessOneAndNoFurther) {
  zktest::VirtualPc pc;
  std::filesystem::path root = pc.AddDrive('A');
  pc.Boot();
  struct Case {
    std::uint64_t length;
    int opened;
  };
  const Case cases[] = {
      {0x7FFFFFFFu, 0},
      {0x80000000u, 0},
      {0xFFFFFFFFu, 0},
      {0x100000000u, static_cast<int>(ERR_OPEN) - static_cast<int>(host::dos::kErrnoFileTooLarge)},
      {0x100000400u, static_cast<int>(ERR_OPEN) - static_cast<int>(host::dos::kErrnoFileTooLarge)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    pc.WriteFile('A', "BIG.BIN", "");
    std::filesystem::resize_file(root / "BIG.BIN", c.length);
    Stream* stream = nullptr;
    ASSERT_EQ(StreamOpen(&stream, "A:\\BIG.BIN", OPEN_READ), c.opened);
    if (c.opened != 0) continue;
    EXPECT_EQ(DataFileLength(stream), c.length);
    EXPECT_EQ(DiskClose(stream), 0);
  }
}

}  // namespace

// The toolkit's join of a directory and a name: the rule the setup program
// uses for its INF's path, so files are looked for where the INF was read.
#include <gtest/gtest.h>

#include "host/dos/drive/dos_paths.h"

namespace {

TEST(JoinDos, ABareDriveOrNoDirectoryStandsForARoot) {
  const struct {
    const char* directory;
    const char* name;
    const char* joined;
  } cases[] = {
      {"A:", "ZKWIN.EX_", "A:\\ZKWIN.EX_"}, {"A:\\", "ZKWIN.EX_", "A:\\ZKWIN.EX_"},
      {"", "ZKWIN.EX_", "\\ZKWIN.EX_"},     {"A:\\SETUP", "DISK2", "A:\\SETUP\\DISK2"},
      {"A:/SETUP/", "X", "A:/SETUP/X"},     {"SETUP", "X", "SETUP\\X"},
  };
  for (const auto& c : cases) EXPECT_EQ(host::dos::JoinDos(c.directory, c.name), c.joined) << c.directory;
}

}  // namespace

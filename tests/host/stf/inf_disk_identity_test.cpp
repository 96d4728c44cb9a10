// How the INF's [disks] says a disk is known on real media: volume= and
// tag=, what they accept and what they refuse.
#include <gtest/gtest.h>

#include <string>

#include "host/stf/inf_source.h"

namespace {

using host::stf::InfSource;
using host::stf::ParseInf;

std::string Inf(const std::string& diskLine) { return "[disks]\r\n" + diskLine + "\r\n[install]\r\n2, A.TXT\r\n"; }

// Spaces around a value go, those inside it stay, and letter case is kept, while the field's own
// name is taken in any case. A disk with no label is called after its id, "Disk 2". Either field
// alone makes the disk Identified.
TEST(InfDiskIdentity, VolumeAndTagAreReadTrimmedInAnyOrder) {
  struct Case {
    const char* line;
    const char* label;
    const char* volume;
    const char* tag;
  } cases[] = {
      {"2 = ., \"Zelkon for Windows Disk 2\", volume=ZKDISK2", "Zelkon for Windows Disk 2", "ZKDISK2", ""},
      {"2 = ., \"Disk 2\", tag=DISK2.TAG", "Disk 2", "", "DISK2.TAG"},
      {"2 = ., \"Disk 2\", tag=  disk2.tag ,  VOLUME=  zk disk 2  ", "Disk 2", "zk disk 2", "disk2.tag"},
      {"2 = ., volume=ZKDISK2", "Disk 2", "ZKDISK2", ""},
      {"2 = DISK2, \"Disk 2\"", "Disk 2", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    InfSource inf;
    std::string reason;
    ASSERT_TRUE(ParseInf(Inf(c.line), &inf, &reason)) << reason;
    ASSERT_EQ(inf.disks.size(), 1u);
    EXPECT_EQ(inf.disks[0].label, c.label);
    EXPECT_EQ(inf.disks[0].volume, c.volume);
    EXPECT_EQ(inf.disks[0].tag, c.tag);
    EXPECT_EQ(inf.disks[0].Identified(), *c.volume != '\0' || *c.tag != '\0');
  }
}

// The values sit just past the limits: TWELVECHARSX has 12 characters where 11 are allowed,
// LONGNAME2 has 9 before the dot where 8 are. The last case shows that a label must come before
// the named fields.
TEST(InfDiskIdentity, BadValuesRefuseTheWholeInfNamingTheLine) {
  struct Case {
    const char* line;
    const char* reason;
  } cases[] = {
      {"2 = ., \"Disk 2\", volume=", "line 2: volume label \"\" is not 1-11 characters"},
      {"2 = ., \"Disk 2\", volume=TWELVECHARSX", "line 2: volume label \"TWELVECHARSX\" is not 1-11"},
      {"2 = ., \"Disk 2\", volume=ZK.DISK", "line 2: volume label \"ZK.DISK\""},
      {"2 = ., \"Disk 2\", tag=SUB\\DISK2.TAG", "line 2: tag file \"SUB\\DISK2.TAG\" is not an 8.3 name"},
      {"2 = ., \"Disk 2\", tag=LONGNAME2.TAG", "line 2: tag file \"LONGNAME2.TAG\""},
      {"2 = ., \"Disk 2\", tag=A.TAG, tag=B.TAG", "line 2: \"tag=A.TAG\" repeats a field"},
      {"2 = ., \"Disk 2\", label=ZKDISK2", "line 2: a disk line is: id = directory, \"label\"[, volume=label][, tag=file]"},
      {"2 = ., volume=ZKDISK2, \"Disk 2\"", "line 2: a disk line is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    InfSource inf;
    std::string reason;
    EXPECT_FALSE(ParseInf(Inf(c.line), &inf, &reason));
    // Searching backwards from position 0 can match only at the start, so the line number has to
    // open the reason.
    EXPECT_EQ(reason.rfind(c.reason, 0), 0u) << reason;
  }
}

}  // namespace

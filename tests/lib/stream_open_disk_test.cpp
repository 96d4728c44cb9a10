// Opening disk streams in the diskette checker's build: the run-time
// library's open, with the access and truncation handed on.
#include <gtest/gtest.h>

#include "lib/status.h"
#include "lib/stream.h"
#include "tests/lib/stream_fake_dos.h"

namespace {

TEST(StreamOpenDisk, AccessIsHandedOnAndTruncateEmptiesTheFile) {
  zktest::FakePc pc;
  pc.dos.Put("A.TXT", "abc");
  pc.dos.Put("B.TXT", "def");
  Stream* s = nullptr;
  ASSERT_EQ(StreamOpen(&s, "A.TXT", OPEN_WRITE), 0);
  EXPECT_EQ(DiskClose(s), 0);
  ASSERT_EQ(StreamOpen(&s, "B.TXT", OPEN_READWRITE | OPEN_TRUNCATE), 0);
  EXPECT_EQ(DiskClose(s), 0);
  EXPECT_EQ(pc.dos.openAccess[0], host::dos::kOpenWrite);
  EXPECT_EQ(pc.dos.openAccess[1], host::dos::kOpenReadWrite);
  EXPECT_EQ(pc.dos.Get("A.TXT"), "abc");
  EXPECT_EQ(pc.dos.Get("B.TXT"), "");
  EXPECT_EQ(StreamOpen(&s, "A.TXT", 3), ERR_OPEN - 22);
}

TEST(StreamOpenDisk, WriteOnlyStreamWritesWithoutReading) {
  zktest::FakePc pc;
  pc.dos.Put("A.TXT", "0123456789");
  Stream* s = nullptr;
  ASSERT_EQ(StreamOpen(&s, "A.TXT", OPEN_WRITE), 0);
  ASSERT_EQ(DiskSeek(s, 5, 0), 0);
  EXPECT_EQ(DiskWriteBlock(s, "xy", 2), 2);
  EXPECT_EQ(pc.dos.counts.read, 0);
  EXPECT_EQ(DiskClose(s), 0);
  EXPECT_EQ(pc.dos.Get("A.TXT"), "01234xy789");
}

TEST(StreamOpenDisk, SetBufferFailureIsNoMemory) {
  zktest::FakePc pc;
  pc.dos.Put("A.TXT", "abc");
  Stream* s = nullptr;
  ASSERT_EQ(StreamOpen(&s, "A.TXT", OPEN_READ), 0);
  // 65535 bytes and a guard word never fit in a run-time block.
  EXPECT_EQ(StreamSetBuffer(s, 0xFFFF), ERR_NO_MEMORY);
  EXPECT_EQ(s->status, ERR_NO_MEMORY);
  EXPECT_EQ(s->bufferSize, STREAM_BUFFER_SIZE);
  EXPECT_EQ(DiskReadByte(s), 'a');
  EXPECT_EQ(DiskClose(s), 0);
}

}  // namespace

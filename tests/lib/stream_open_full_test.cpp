// Opening disk streams in the setup program's build: the Windows open.
#include <gtest/gtest.h>

#include "lib/status.h"
#include "lib/stream.h"
#include "tests/lib/stream_fake_dos.h"

namespace {

// Opens disk streams in the full build and checks what reaches DOS and what the stream record
// holds. A write-only request arrives as read-write and a read request stays read-only, while
// truncation without a create flag leaves the bytes alone. The fake DOS records each access, so
// the tests can compare it after the streams are closed.
TEST(StreamOpenFull, AnyAccessOpensReadWriteAndTruncateAloneKeepsTheFile) {
  zktest::FakePc pc;
  pc.dos.Put("A.TXT", "abc");
  Stream* s = nullptr;
  ASSERT_EQ(StreamOpen(&s, "A.TXT", OPEN_WRITE | OPEN_TRUNCATE), 0);
  EXPECT_EQ(s->Close(s), 0);
  ASSERT_EQ(StreamOpen(&s, "A.TXT", OPEN_READ), 0);
  EXPECT_EQ(s->Close(s), 0);
  EXPECT_EQ(pc.dos.openAccess, (std::vector<int>{host::dos::kOpenReadWrite, host::dos::kOpenRead}));
  EXPECT_EQ(pc.dos.Get("A.TXT"), "abc");
}

TEST(StreamOpenFull, RecordCarriesTheDiskOperations) {
  zktest::FakePc pc;
  pc.dos.Put("A.TXT", "abc");
  Stream* s = nullptr;
  ASSERT_EQ(StreamOpen(&s, "A.TXT", OPEN_READ), 0);
  // Callers in this build go through these pointers, so each must lead to the matching disk
  // operation.
  EXPECT_EQ(s->ReadBlock, &DiskReadBlock);
  EXPECT_EQ(s->ReadByte, &DiskReadByte);
  EXPECT_EQ(s->WriteBlock, &DiskWriteBlock);
  EXPECT_EQ(s->WriteByte, &DiskWriteByte);
  EXPECT_EQ(s->Seek, &DiskSeek);
  EXPECT_EQ(s->Close, &DiskClose);
  EXPECT_EQ(s->Close(s), 0);
}

}  // namespace

namespace {

TEST(StreamOpenFull, SetBufferFailureIsNoFarMemoryAndKeepsTheOldCapacity) {
  zktest::FakePc pc;
  pc.dos.Put("A.TXT", "abc");
  Stream* s = nullptr;
  ASSERT_EQ(StreamOpen(&s, "A.TXT", OPEN_READ), 0);
  EXPECT_EQ(StreamSetBuffer(s, 0xFFFF), ERR_NO_FAR_MEMORY);
  EXPECT_EQ(s->status, ERR_NO_FAR_MEMORY);
  // The failed change must leave the old buffer in use: the capacity is unchanged and the read
  // below still gets the first byte.
  EXPECT_EQ(s->bufferSize, STREAM_BUFFER_SIZE);
  EXPECT_EQ(s->ReadByte(s), 'a');
  EXPECT_EQ(s->Close(s), 0);
}

}  // namespace

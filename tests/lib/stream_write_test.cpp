// Writing disk streams: what reaches the file and when, a full disk, a
// failing close, and unbuffered streams.
#include <gtest/gtest.h>

#include <string>

#include "lib/status.h"
#include "lib/stream.h"
#include "tests/lib/stream_calls.h"
#include "tests/lib/stream_fake_dos.h"

namespace {

using zktest::FakePc;
using zktest::OpenOrFail;

// Writes through disk streams to a fake DOS and checks when the bytes reach the file, how many
// platform writes that takes and what a failure leaves behind. A buffered write goes into the
// window and marks it dirty; a full buffer, a flush or a close sends it on, while large blocks and
// unbuffered streams go straight to the file. A close flushes first, and if that fails the stream
// stays open and can be closed again later. Switches on the fake make writes, seeks and closes
// fail or limit the free space.
TEST(StreamWrite, ThreeBytesAtTheStartReachTheFileAtClose) {
  for (std::uint16_t flags : {std::uint16_t{OPEN_WRITE}, std::uint16_t{OPEN_READWRITE}}) {
    SCOPED_TRACE(flags);
    FakePc pc;
    pc.dos.Put("FILE.DAT", "0123456789");
    Stream* s = OpenOrFail("FILE.DAT", flags);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(zktest::WriteBlock(s, "abc", 3), 3);
    EXPECT_EQ(s->windowStart, 0);
    EXPECT_EQ(s->dirty, 1);
    EXPECT_EQ(pc.dos.counts.write, 0);
    // The window covers just the three bytes written, not the ten of the file, so the close
    // replaces 012 and leaves the rest alone.
    EXPECT_EQ(s->windowEnd, 3);
    EXPECT_EQ(zktest::Close(s), 0);
    EXPECT_EQ(pc.dos.Get("FILE.DAT"), "abc3456789");
    EXPECT_EQ(pc.dos.OpenHandles(), 0u);
  }
}

TEST(StreamWrite, AppendWritesAfterTheLastByte) {
  FakePc pc;
  pc.dos.Put("LOG.TXT", "first\r\n");
  Stream* s = OpenOrFail("LOG.TXT", OPEN_WRITE | OPEN_APPEND);
  ASSERT_NE(s, nullptr);
  // "first\r\n" is seven bytes, so the next write goes to offset 7.
  EXPECT_EQ(s->position, 7);
  EXPECT_EQ(StreamWriteString(s, "second"), 0);
  EXPECT_EQ(zktest::Close(s), 0);
  EXPECT_EQ(pc.dos.Get("LOG.TXT"), "first\r\nsecond");
}

TEST(StreamWrite, CreateEmptiesAndByteWritesFillTheBuffer) {
  FakePc pc;
  pc.dos.Put("OUT.TXT", "old contents");
  Stream* s = OpenOrFail("OUT.TXT", OPEN_CREATE | OPEN_TRUNCATE | OPEN_READWRITE);
  ASSERT_NE(s, nullptr);
  std::string expected;
  for (int i = 0; i < 1100; ++i) {
    auto c = static_cast<std::uint8_t>('a' + i % 26);
    expected.push_back(static_cast<char>(c));
    ASSERT_EQ(zktest::WriteByte(s, c), 0);
  }
  // 1100 bytes fill the 512-byte buffer twice; the other 76 wait for the close.
  EXPECT_EQ(pc.dos.counts.write, 2);  // one per full buffer
  // StreamWriteText puts a CR before the LF, which StreamWriteString does not do.
  EXPECT_EQ(StreamWriteText(s, "x\ny"), 0);
  EXPECT_EQ(zktest::Close(s), 0);
  EXPECT_EQ(pc.dos.Get("OUT.TXT"), expected + "x\r\ny");
}

TEST(StreamWrite, ReadBackWhatWasJustWritten) {
  FakePc pc;
  pc.dos.Put("RW.DAT", "..........");
  Stream* s = OpenOrFail("RW.DAT", OPEN_READWRITE);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(zktest::Seek(s, 4, 0), 0);
  ASSERT_EQ(zktest::WriteBlock(s, "XY", 2), 2);
  ASSERT_EQ(zktest::Seek(s, 2, 0), 0);
  char data[6] = {};
  // The six bytes from offset 2 are two old ones, the new XY and two more old ones. A read that
  // went to the file without regard to the unwritten XY would give six dots.
  EXPECT_EQ(zktest::ReadBlock(s, data, 6), 6);
  EXPECT_EQ(std::string(data, 6), "..XY..");
  EXPECT_EQ(zktest::Close(s), 0);
  EXPECT_EQ(pc.dos.Get("RW.DAT"), "....XY....");
}

TEST(StreamWrite, LargeRestBypassesTheBuffer) {
  FakePc pc;
  Stream* s = OpenOrFail("BIG.DAT", OPEN_CREATE | OPEN_READWRITE);
  ASSERT_NE(s, nullptr);
  std::string data;
  for (int i = 0; i < 1100; ++i) data.push_back(static_cast<char>('a' + i % 26));
  // The buffer takes its 512 bytes, is written, and the rest goes straight
  // to the file.
  ASSERT_EQ(zktest::WriteBlock(s, data.data(), 1100), 1100);
  // One write of 512 bytes and one of the remaining 588. Nothing stays dirty, so the file is
  // complete before the close and the close adds no write.
  EXPECT_EQ(pc.dos.counts.write, 2);
  EXPECT_EQ(pc.dos.Get("BIG.DAT"), data);
  // The window still holds the file's first bytes.
  const int calls = pc.dos.counts.total();
  ASSERT_EQ(zktest::Seek(s, 10, 0), 0);
  EXPECT_EQ(zktest::ReadByte(s), data[10]);
  EXPECT_EQ(pc.dos.counts.total(), calls);
  EXPECT_EQ(zktest::Close(s), 0);
  EXPECT_EQ(pc.dos.counts.write, 2);
}

TEST(StreamWrite, FullDiskDuringFlushKeepsTheStreamOpen) {
  FakePc pc;
  pc.dos.freeBytes = 2;
  Stream* s = OpenOrFail("FULL.DAT", OPEN_CREATE | OPEN_WRITE);
  ASSERT_NE(s, nullptr);
  // Succeeds although only two bytes fit on the disk, because the five bytes go no further than
  // the buffer; the shortage shows first at the flush.
  ASSERT_EQ(zktest::WriteBlock(s, "abcde", 5), 5);
  EXPECT_EQ(StreamFlush(s), ERR_DISK_FULL);
  EXPECT_EQ(s->status, ERR_DISK_FULL);
  // The close tries the flush again and fails the same way, so the record is still valid and the
  // caller still has to close it.
  EXPECT_EQ(zktest::Close(s), ERR_DISK_FULL);
  // Still open: later writes and seeks are refused at once.
  EXPECT_EQ(zktest::WriteBlock(s, "f", 1), 0);
  EXPECT_EQ(zktest::Seek(s, 0, 0), ERR_DISK_FULL);
  EXPECT_EQ(pc.dos.OpenHandles(), 1u);
  // Room again: the next flush writes the whole window from its start.
  pc.dos.freeBytes = 100;
  EXPECT_EQ(zktest::Close(s), 0);
  EXPECT_EQ(pc.dos.Get("FULL.DAT"), "abcde");
  EXPECT_EQ(pc.dos.OpenHandles(), 0u);
}

TEST(StreamWrite, FailingPlatformWriteGivesWriteError) {
  FakePc pc;
  Stream* s = OpenOrFail("OUT.DAT", OPEN_CREATE | OPEN_WRITE);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(zktest::WriteBlock(s, "abc", 3), 3);
  pc.dos.failWrite = true;
  EXPECT_EQ(StreamFlush(s), ERR_WRITE);
  EXPECT_EQ(zktest::Close(s), ERR_WRITE);  // the flush failed: still open
  EXPECT_EQ(pc.dos.OpenHandles(), 1u);
  pc.dos.failWrite = false;
  EXPECT_EQ(zktest::Close(s), 0);
  EXPECT_EQ(pc.dos.Get("OUT.DAT"), "abc");

  Stream* raw = OpenOrFail("RAW.DAT", OPEN_CREATE | OPEN_WRITE);
  ASSERT_NE(raw, nullptr);
  ASSERT_EQ(StreamSetBuffer(raw, 0), 0);
  pc.dos.failWrite = true;
  // With no buffer the platform failure shows in the write itself, as a count of 0 with the reason
  // in status.
  EXPECT_EQ(zktest::WriteBlock(raw, "abc", 3), 0);
  EXPECT_EQ(raw->status, ERR_WRITE);
  pc.dos.failWrite = false;
  // Unlike a full disk, a failed write does not block the stream, and as nothing was written the
  // same bytes go to the same place.
  EXPECT_EQ(zktest::WriteBlock(raw, "abc", 3), 3);
  EXPECT_EQ(zktest::Close(raw), 0);
  EXPECT_EQ(pc.dos.Get("RAW.DAT"), "abc");
}

TEST(StreamWrite, NothingIsWrittenWhileAFailedSeekLeftNoPosition) {
  // A byte taken at position -1 would leave a window no flush can write,
  // and the stream could never be closed.
  for (std::uint16_t flags : {std::uint16_t{OPEN_WRITE}, std::uint16_t{OPEN_READWRITE}}) {
    SCOPED_TRACE(flags);
    FakePc pc;
    pc.dos.Put("FILE.DAT", "0123456789");
    Stream* s = OpenOrFail("FILE.DAT", flags);
    ASSERT_NE(s, nullptr);
    pc.dos.failSeek = true;
    ASSERT_EQ(zktest::Seek(s, 5, 0), ERR_SEEK);
    pc.dos.failSeek = false;
    EXPECT_EQ(zktest::WriteByte(s, 'x'), ERR_SEEK);
    EXPECT_EQ(zktest::WriteBlock(s, "yz", 2), 0);
    EXPECT_EQ(s->status, ERR_SEEK);
    // No byte was taken into the window, so a close has nothing to flush.
    EXPECT_EQ(s->dirty, 0);
    // A seek from the start does not depend on the lost position, so it can restore one.
    ASSERT_EQ(zktest::Seek(s, 5, 0), 0);
    EXPECT_EQ(zktest::WriteByte(s, 'x'), 0);
    EXPECT_EQ(zktest::Close(s), 0);
    EXPECT_EQ(pc.dos.Get("FILE.DAT"), "01234x6789");
  }
}

TEST(StreamWrite, ShortDirectWriteBlocksLaterWrites) {
  FakePc pc;
  pc.dos.freeBytes = 700;
  Stream* s = OpenOrFail("FULL.DAT", OPEN_CREATE | OPEN_WRITE);
  ASSERT_NE(s, nullptr);
  std::string big(1100, 'z');
  // 512 bytes through the buffer, then a direct write of which only 188 fit.
  EXPECT_EQ(zktest::WriteBlock(s, big.data(), 1100), 188);
  EXPECT_EQ(s->status, ERR_DISK_FULL);
  // 512 + 188 = 700, so position counts all the bytes that reached the file, which the returned
  // 188 does not.
  EXPECT_EQ(s->position, 700);
  EXPECT_EQ(zktest::WriteBlock(s, "a", 1), 0);
  EXPECT_EQ(zktest::Seek(s, 0, 0), ERR_DISK_FULL);
  // Nothing waits in the buffer, so there is no flush to fail and the close succeeds in spite of
  // the full disk.
  EXPECT_EQ(zktest::Close(s), 0);
  EXPECT_EQ(pc.dos.Get("FULL.DAT"), std::string(700, 'z'));
}

TEST(StreamWrite, FailingCloseReleasesTheRecord) {
  FakePc pc;
  pc.dos.Put("FILE.DAT", "x");
  Stream* s = OpenOrFail("FILE.DAT", OPEN_READWRITE);
  ASSERT_NE(s, nullptr);
  // Kept now because the record cannot be read once the close has released it.
  void* buffer = s->buffer;
  ASSERT_EQ(zktest::WriteByte(s, 'y'), 0);
  pc.dos.failClose = true;
  // The flush worked and only the platform's close failed. The record is released all the same, so
  // this error, unlike one from the flush, must not be followed by a second close.
  EXPECT_EQ(zktest::Close(s), ERR_CLOSE);
  // Record and buffer are gone: releasing them again is refused.
  EXPECT_EQ(NearFree(s), ERR_BAD_NEAR_FREE);
  EXPECT_EQ(FarFree(buffer), ERR_BAD_FAR_FREE);
  EXPECT_EQ(pc.dos.Get("FILE.DAT"), "y");  // flushed before the close
}

TEST(StreamWrite, ReadOnlyStreamRefusesWrites) {
  // Not even into the buffer: the bytes would never reach the file.
  for (std::uint16_t flags : {std::uint16_t{OPEN_READ}, std::uint16_t{OPEN_READ | OPEN_APPEND}}) {
    SCOPED_TRACE(flags);
    FakePc pc;
    pc.dos.Put("RO.TXT", "abc");
    Stream* s = OpenOrFail("RO.TXT", flags);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(zktest::WriteBlock(s, "zz", 2), 0);
    EXPECT_EQ(s->status, ERR_WRITE);
    // Needed because the append round starts at the end. Reading 'a' then shows that the refused
    // bytes did not get into the window either.
    ASSERT_EQ(zktest::Seek(s, 0, 0), 0);
    EXPECT_EQ(zktest::ReadByte(s), 'a');
    EXPECT_EQ(zktest::WriteByte(s, 'q'), ERR_WRITE);
    EXPECT_EQ(StreamWriteString(s, "q"), ERR_WRITE);
    ASSERT_EQ(zktest::Seek(s, 0, 0), 0);
    EXPECT_EQ(zktest::ReadByte(s), 'a');
    EXPECT_EQ(zktest::Close(s), 0);
    EXPECT_EQ(pc.dos.Get("RO.TXT"), "abc");
  }
}

TEST(StreamWrite, UnbufferedStreamGoesStraightToTheFile) {
  FakePc pc;
  pc.dos.Put("RAW.DAT", "0123");
  Stream* s = OpenOrFail("RAW.DAT", OPEN_READWRITE);
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(StreamSetBuffer(s, 0), 0);
  EXPECT_EQ(s->buffer, nullptr);
  EXPECT_EQ(s->bufferSize, 0);
  // With -1 the test position < windowEnd never holds, so callers that read inline always fall
  // back to a read call.
  EXPECT_EQ(s->windowEnd, -1);
  EXPECT_EQ(zktest::ReadByte(s), '0');
  EXPECT_EQ(zktest::ReadByte(s), '1');
  EXPECT_EQ(pc.dos.counts.read, 2);
  // Writing goes on where the reads stopped, at offset 2, and each byte is a platform write of its
  // own.
  EXPECT_EQ(zktest::WriteByte(s, 'x'), 0);
  EXPECT_EQ(zktest::WriteByte(s, 'y'), 0);
  EXPECT_EQ(pc.dos.counts.write, 2);
  EXPECT_EQ(pc.dos.Get("RAW.DAT"), "01xy");
  EXPECT_EQ(zktest::ReadByte(s), ERR_EOF);
  EXPECT_EQ(zktest::Close(s), 0);
}

TEST(StreamWrite, SetBufferTakesALargeBuffer) {
  FakePc pc;
  Stream* s = OpenOrFail("BIG.DAT", OPEN_CREATE | OPEN_READWRITE);
  ASSERT_NE(s, nullptr);
  // 64000 does not fit a signed 16-bit number, so the size has to stay unsigned throughout.
  ASSERT_EQ(StreamSetBuffer(s, 64000), 0);
  EXPECT_EQ(s->bufferSize, 64000);
  std::string data(20000, 'k');
  EXPECT_EQ(zktest::WriteBlock(s, data.data(), 20000), 20000);
  EXPECT_EQ(pc.dos.counts.write, 0);
  EXPECT_EQ(zktest::Close(s), 0);
  // The 20000 bytes fit the buffer with room to spare and go out in a single write at the close.
  EXPECT_EQ(pc.dos.counts.write, 1);
  EXPECT_EQ(pc.dos.Get("BIG.DAT"), data);
}

}  // namespace

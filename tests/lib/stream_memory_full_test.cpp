// The global-memory stream: data that grows with writes, reads bounded by
// the length, and lines read from it.
#include <gtest/gtest.h>

#include <string>

#include "lib/status.h"
#include "lib/stream.h"
#include "tests/lib/stream_fake_dos.h"

namespace {

// Runs a stream over global memory through the operations in its record: writes lengthen the data,
// and reads stop at its end with ERR_SHORT_READ. The tests write first and then seek back, since
// reads and writes share one position. No file is opened, so the name may be null or is ignored.
TEST(MemoryStream, WritesGrowTheDataAndReadsStopAtItsEnd) {
  zktest::FakePc pc;
  Stream* s = nullptr;
  ASSERT_EQ(StreamOpen(&s, nullptr, OPEN_MEMORY | OPEN_READWRITE), 0);
  EXPECT_NE(s->handle, 0);
  EXPECT_EQ(s->filePosition, 0);
  std::string text(1000, 'm');
  text += "end";
  EXPECT_EQ(s->WriteBlock(s, text.data(), static_cast<std::uint16_t>(text.size())), text.size());
  EXPECT_EQ(s->filePosition, 1003);
  // Three back from the end: 1003 - 3 = 1000, where "end" starts.
  EXPECT_EQ(s->Seek(s, -3, 2), 0);
  char data[8] = {};
  EXPECT_EQ(s->ReadBlock(s, data, 8), 3);
  EXPECT_EQ(s->status, ERR_SHORT_READ);
  EXPECT_EQ(std::string(data, 3), "end");
  EXPECT_EQ(s->ReadByte(s), ERR_SHORT_READ);

  // A write past the end grows the data up to it.
  EXPECT_EQ(s->Seek(s, 2000, 0), 0);
  // The position is 2000 and the data 1003 long, so this one byte brings the length to 2001.
  EXPECT_EQ(s->WriteByte(s, 'Z'), 0);
  EXPECT_EQ(s->filePosition, 2001);
  EXPECT_EQ(s->Seek(s, -1, 1), 0);
  EXPECT_EQ(s->ReadByte(s), 'Z');
  EXPECT_EQ(s->Seek(s, 1, 0), 0);
  EXPECT_EQ(s->ReadByte(s), 'm');
  EXPECT_EQ(s->Close(s), 0);
}

TEST(MemoryStream, LinesAndStringsWorkOverIt) {
  zktest::FakePc pc;
  Stream* s = nullptr;
  ASSERT_EQ(StreamOpen(&s, "ignored", OPEN_MEMORY | OPEN_READWRITE), 0);
  EXPECT_EQ(StreamWriteString(s, "one\r\ntwo\n"), 0);
  EXPECT_EQ(StreamWriteText(s, "three\n"), 0);
  EXPECT_EQ(StreamSetBuffer(s, 0), 0);  // no buffer to change
  // The writes left the position at the end, where a line read would find nothing.
  ASSERT_EQ(s->Seek(s, 0, 0), 0);
  char line[16];
  EXPECT_EQ(StreamReadLine(s, line, sizeof line), 0);
  // Both CR LF and a lone LF end a line, and neither is stored.
  EXPECT_STREQ(line, "one");
  EXPECT_EQ(StreamReadLine(s, line, sizeof line), 0);
  EXPECT_STREQ(line, "two");
  EXPECT_EQ(StreamReadLine(s, line, sizeof line), 0);
  EXPECT_STREQ(line, "three");
  EXPECT_EQ(StreamReadLine(s, line, sizeof line), ERR_SHORT_READ);
  EXPECT_STREQ(line, "");
  EXPECT_EQ(s->Close(s), 0);
}

TEST(MemoryStream, NothingMovesBeforeTheStart) {
  zktest::FakePc pc;
  Stream* s = nullptr;
  ASSERT_EQ(StreamOpen(&s, nullptr, OPEN_MEMORY | OPEN_READWRITE), 0);
  ASSERT_EQ(s->WriteBlock(s, "abc", 3), 3);
  // From position 3 this would lead to -7. The seek itself returns 0; the refusal shows in the
  // write after it, which stores nothing and sets the status.
  EXPECT_EQ(s->Seek(s, -10, 1), 0);
  EXPECT_EQ(s->WriteBlock(s, "x", 1), 0);
  EXPECT_EQ(s->status, ERR_MEMORY_STREAM);
  char c = 0;
  EXPECT_EQ(s->ReadBlock(s, &c, 1), 0);
  EXPECT_EQ(s->status, ERR_SHORT_READ);
  EXPECT_EQ(s->filePosition, 3);
  EXPECT_EQ(s->Close(s), 0);
}

}  // namespace

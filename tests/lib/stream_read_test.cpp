// Reading disk streams: short reads and the end of the file, text lines,
// and what the buffer window saves in platform calls.
#include <gtest/gtest.h>

#include <string>

#include "lib/status.h"
#include "lib/stream.h"
#include "tests/lib/stream_calls.h"
#include "tests/lib/stream_fake_dos.h"

namespace {

using zktest::FakePc;
using zktest::OpenOrFail;

// Reads prepared files from a fake DOS through disk streams and checks the bytes, the status and
// the number of platform calls. Block reads return a count and leave the reason for a short one in
// status, while byte reads, line reads and seeks return the code itself. The stream keeps a window
// of the file in its buffer; reads and seeks inside it only move position and cursor, and the
// fake's counters show when DOS was asked. The last tests make the platform fail and pass null
// streams.
TEST(StreamRead, TenBytesOfAFourByteFileThenTheEnd) {
  FakePc pc;
  pc.dos.Put("FOUR.BIN", "wxyz");
  // The second round runs without a buffer and must give the same results.
  for (std::uint16_t buffer : {std::uint16_t{STREAM_BUFFER_SIZE}, std::uint16_t{0}}) {
    SCOPED_TRACE(buffer);
    Stream* s = OpenOrFail("FOUR.BIN", OPEN_READ);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(StreamSetBuffer(s, buffer), 0);
    char data[10] = {};
    EXPECT_EQ(zktest::ReadBlock(s, data, 10), 4);
    EXPECT_EQ(s->status, ERR_SHORT_READ);
    EXPECT_EQ(std::string(data, 4), "wxyz");
    // The first read got some bytes and so was only short; ERR_EOF is for a read that gets none.
    EXPECT_EQ(zktest::ReadBlock(s, data, 10), 0);
    EXPECT_EQ(s->status, ERR_EOF);
    EXPECT_EQ(zktest::ReadByte(s), ERR_EOF);
    EXPECT_EQ(s->position, 4);
    EXPECT_EQ(zktest::Close(s), 0);
  }
}

struct LineCase {
  const char* name;
  std::string text;
  // Includes the closing zero, so a size of 256 takes at most 255 characters of a line in one
  // call.
  std::uint16_t size;
  std::vector<std::pair<std::string, int>> lines;  // each call's text and result
};

class StreamReadLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(StreamReadLineTest, GivesTheLinesAndTheEnd) {
  const LineCase& c = GetParam();
  FakePc pc;
  pc.dos.Put("TEXT.TXT", c.text);
  Stream* s = OpenOrFail("TEXT.TXT", OPEN_READ);
  ASSERT_NE(s, nullptr);
  for (const auto& [want, result] : c.lines) {
    // Eight guard characters follow the size given to the call and must come through unchanged.
    std::string buffer(c.size + 8, '#');
    EXPECT_EQ(StreamReadLine(s, buffer.data(), c.size), result);
    EXPECT_EQ(std::string(buffer.c_str()), want);
    EXPECT_EQ(buffer.find_first_not_of('#', c.size), std::string::npos) << "wrote past its size";
  }
  EXPECT_EQ(zktest::Close(s), 0);
}

// CR, LF and the pair CR LF each end one line, so "\n\r\n\r" is three empty lines. A line too long
// for the buffer goes on in the next call: with size 2, "ab" comes as "a" and "b", and the line
// end left over gives one empty line. The 510 x's put CR LF in the last two bytes of the 512-byte
// stream buffer. ERR_EOF can come with text, as for "two", so callers must use the line before
// they stop.
INSTANTIATE_TEST_SUITE_P(
    Lines, StreamReadLineTest,
    ::testing::Values(
        LineCase{"CrLfCrAndLf", "abc\r\nde\rf\n", 256, {{"abc", 0}, {"de", 0}, {"f", 0}, {"", ERR_EOF}}},
        LineCase{"LastLineWithoutEnd", "one\ntwo", 256, {{"one", 0}, {"two", ERR_EOF}, {"", ERR_EOF}}},
        LineCase{"LongLineInTwoPieces", std::string(300, 'L') + "\nnext\n", 256,
                 {{std::string(255, 'L'), 0}, {std::string(45, 'L'), 0}, {"next", 0}, {"", ERR_EOF}}},
        LineCase{"CrAtTheEnd", "a\r", 256, {{"a", 0}, {"", ERR_EOF}}},
        LineCase{"EmptyLines", "\n\r\n\r", 16, {{"", 0}, {"", 0}, {"", 0}, {"", ERR_EOF}}},
        LineCase{"LinesAcrossTheBuffer", std::string(510, 'x') + "\r\nyy\n", 600,
                 {{std::string(510, 'x'), 0}, {"yy", 0}, {"", ERR_EOF}}},
        LineCase{"SmallestBuffer", "ab\n", 2, {{"a", 0}, {"b", 0}, {"", 0}, {"", ERR_EOF}}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StreamRead, ReadLineRefusesBadArguments) {
  FakePc pc;
  pc.dos.Put("TEXT.TXT", "abc\n");
  Stream* s = OpenOrFail("TEXT.TXT", OPEN_READ);
  ASSERT_NE(s, nullptr);
  char one[1] = {'#'};
  // There is room only for the closing zero, so no call could ever move forward through the file.
  EXPECT_EQ(StreamReadLine(s, one, 1), ERR_READ);
  EXPECT_EQ(one[0], '\0');
  EXPECT_EQ(StreamReadLine(s, nullptr, 10), ERR_READ);
  char buffer[8] = "#######";
  EXPECT_EQ(StreamReadLine(nullptr, buffer, sizeof buffer), ERR_READ);
  // Even without a stream the caller's buffer is emptied, so no old text can pass for a line.
  EXPECT_EQ(buffer[0], '\0');
  // The refused calls took nothing from the stream.
  EXPECT_EQ(StreamReadLine(s, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "abc");
  EXPECT_EQ(zktest::Close(s), 0);
}

TEST(StreamRead, ByteAtATimeCostsOneReadPerBuffer) {
  FakePc pc;
  std::string text;
  for (int i = 0; i < 1500; ++i) text.push_back(static_cast<char>('a' + i % 26));
  pc.dos.Put("BIG.TXT", text);
  Stream* s = OpenOrFail("BIG.TXT", OPEN_READ);
  ASSERT_NE(s, nullptr);
  std::string got;
  for (int c; (c = zktest::ReadByte(s)) >= 0;) got.push_back(static_cast<char>(c));
  EXPECT_EQ(got, text);
  // The reads give 512, 512 and 476 bytes, then none.
  EXPECT_EQ(pc.dos.counts.read, 4);  // three buffers of data and the empty one
  EXPECT_EQ(pc.dos.counts.seek, 0);
  EXPECT_EQ(zktest::Close(s), 0);
}

TEST(StreamRead, InlineByteReadFollowsTheWindow) {
  FakePc pc;
  pc.dos.Put("ABC.TXT", "abc");
  Stream* s = OpenOrFail("ABC.TXT", OPEN_READ);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(zktest::ReadByte(s), 'a');  // fills the window
  std::string got;
  // Below windowEnd a caller may take bytes straight from the cursor, but must advance cursor and
  // position together or they would no longer name the same byte. At windowEnd only a read call
  // can go on.
  while (s->position < s->windowEnd) {
    got.push_back(static_cast<char>(*s->cursor++));
    s->position++;
  }
  EXPECT_EQ(got, "bc");
  EXPECT_EQ(zktest::ReadByte(s), ERR_EOF);
  EXPECT_EQ(zktest::Close(s), 0);
}

TEST(StreamRead, SeeksInsideTheWindowCostNoPlatformCall) {
  FakePc pc;
  pc.dos.Put("DATA.BIN", std::string(2000, 'd') + "tail");
  Stream* s = OpenOrFail("DATA.BIN", OPEN_READ);
  ASSERT_NE(s, nullptr);
  char data[10];
  ASSERT_EQ(zktest::ReadBlock(s, data, 10), 10);
  const zktest::FakeDos::Counts before = pc.dos.counts;
  EXPECT_EQ(StreamUnreadByte(s), 0);
  EXPECT_EQ(s->position, 9);
  // The small read filled the window with bytes 0 to 511, so 500 is inside it, and so is the step
  // back to 0.
  EXPECT_EQ(zktest::Seek(s, 500, 0), 0);
  EXPECT_EQ(zktest::Seek(s, -500, 1), 0);
  EXPECT_EQ(s->position, 0);
  EXPECT_EQ(pc.dos.counts.total(), before.total());
  EXPECT_EQ(s->cursor, s->buffer);

  // Outside the window: one platform seek, then the bytes from there.
  EXPECT_EQ(zktest::Seek(s, -4, 2), 0);
  EXPECT_EQ(s->position, 2000);
  EXPECT_EQ(pc.dos.counts.seek, before.seek + 1);
  EXPECT_EQ(zktest::ReadBlock(s, data, 4), 4);
  EXPECT_EQ(std::string(data, 4), "tail");
  EXPECT_EQ(zktest::Close(s), 0);
}

TEST(StreamRead, LargeReadsBypassTheBuffer) {
  FakePc pc;
  std::string text(1300, 'q');
  text[0] = 'A';
  text[1299] = 'Z';
  pc.dos.Put("BIG.BIN", text);
  Stream* s = OpenOrFail("BIG.BIN", OPEN_READ);
  ASSERT_NE(s, nullptr);
  std::string data(1300, '\0');
  EXPECT_EQ(zktest::ReadBlock(s, data.data(), 1300), 1300);
  EXPECT_EQ(data, text);
  // Through the 512-byte buffer the same 1300 bytes would have cost three reads.
  EXPECT_EQ(pc.dos.counts.read, 1);
  EXPECT_EQ(s->status, 0);
  EXPECT_EQ(zktest::Close(s), 0);
}

TEST(StreamRead, PlatformFailuresGiveTheirCodes) {
  FakePc pc;
  pc.dos.Put("DATA.BIN", std::string(2000, 'd'));
  Stream* s = OpenOrFail("DATA.BIN", OPEN_READ);
  ASSERT_NE(s, nullptr);
  char data[4];
  pc.dos.failRead = true;
  EXPECT_EQ(zktest::ReadBlock(s, data, 4), 0);
  EXPECT_EQ(s->status, ERR_READ);
  EXPECT_EQ(zktest::ReadByte(s), ERR_READ);
  pc.dos.failRead = false;
  pc.dos.failSeek = true;
  EXPECT_EQ(zktest::Seek(s, 1000, 0), ERR_SEEK);
  // After a failed seek the place in the file is unknown, which -1 records; reads are refused with
  // ERR_SEEK until a seek succeeds.
  EXPECT_EQ(s->position, -1);
  EXPECT_EQ(zktest::ReadBlock(s, data, 4), 0);
  EXPECT_EQ(s->status, ERR_SEEK);
  pc.dos.failSeek = false;
  EXPECT_EQ(zktest::Seek(s, 1000, 0), 0);
  EXPECT_EQ(zktest::ReadBlock(s, data, 4), 4);
  EXPECT_EQ(s->status, 0);
  // The tests use 0, 1 and 2 for start, current position and end; 7 is none of them.
  EXPECT_EQ(zktest::Seek(s, 0, 7), ERR_SEEK);
  EXPECT_EQ(zktest::Close(s), 0);
}

TEST(StreamRead, NullStreamGivesFailureCodes) {
  char data[4];
  // There is no stream to hold a status, so the count of 0 is the only sign of failure here.
  EXPECT_EQ(DiskReadBlock(nullptr, data, 4), 0);
  EXPECT_EQ(DiskReadByte(nullptr), ERR_READ);
  EXPECT_EQ(DiskSeek(nullptr, 0, 0), ERR_SEEK);
  EXPECT_EQ(DiskClose(nullptr), ERR_CLOSE);
  EXPECT_EQ(StreamUnreadByte(nullptr), ERR_SEEK);
  EXPECT_EQ(StreamFlush(nullptr), ERR_WRITE);
  EXPECT_LT(StreamSetBuffer(nullptr, 512), 0);
}

}  // namespace

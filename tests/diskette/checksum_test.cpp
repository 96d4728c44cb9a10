// CRC-32, the check file's digest and the checksum pass with its display.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "diskette/checksum_pass.h"
#include "diskette/crc32.h"
#include "diskette/crc32_fold.h"
#include "diskette/md5.h"
#include "diskette/progress_display.h"
#include "host/dos/faults/faults.h"
#include "lib/status.h"
#include "lib/stream.h"
#include "tests/diskette/console_capture.h"
#include "tests/support/virtual_pc.h"

namespace {

// Two upper-case hex digits per byte, first byte first: the form the expected digests are written
// in. The buffer holds the two digits and the terminator.
std::string Hex(const std::uint8_t* bytes, int count) {
  std::string out;
  char two[3];
  for (int i = 0; i < count; i++) {
    std::snprintf(two, sizeof two, "%02X", bytes[i]);
    out += two;
  }
  return out;
}

// Byte i is (7i + 3) mod 256, so the text starts 3, 10, 17. As 7 is odd, no value repeats within
// 256 bytes, and a block taken twice or out of order changes the result.
std::string Pattern(std::size_t n) {
  std::string s;
  for (std::size_t i = 0; i < n; i++) s += static_cast<char>((i * 7 + 3) & 0xFF);
  return s;
}

// crc is the finished value, after the final inversion. A null md5 means no digest is listed for
// that text.
struct Vector {
  std::string bytes;
  std::uint32_t crc;
  const char* md5;
};

// Values of an independent implementation of the digest with the changed
// step-57 constant; the block-boundary lengths meet the padding's cases.
const std::vector<Vector>& Vectors() {
  // 55 bytes, the padding byte and the 8-byte length fill one 64-byte block exactly (55 + 1 + 8 =
  // 64); from 56 on, the padding needs a second block.
  static const std::vector<Vector> v = {
      {"", 0x00000000u, "943CCE99C79172DDC74BCDD8ED1BC75A"},
      {"abc", 0x352441C2u, "9FA874C90B5B31D1039D3A3A3487A58D"},
      {"123456789", 0xCBF43926u, nullptr},
      {Pattern(55), 0x30C94412u, "886B25F73AC0139AADE053BA6A70DC9E"},
      {Pattern(56), 0xCB5E10B8u, "D62FD53BA1AD8FF2239AC8B75E199412"},
      {Pattern(57), 0x6D19D08Bu, "3FB6B3C1FCA59473407C5E075C7B4D4F"},
      {Pattern(63), 0xB7350C2Au, "E02F06DFEA96313299641EADE1772079"},
      {Pattern(64), 0xCBD9ECF0u, "03FF3CFFA81805E491E5F74B19C64A36"},
      {Pattern(65), 0x6D195777u, "2A837097EC3BD24EA5F6D2FB1A66F0CB"},
      {Pattern(128), 0xBD5D2E01u, "3021B3F5DC7673CDA00D4C372E31402D"},
  };
  return v;
}

// The pointer looks into the string itself, so the string must outlive its use and stay unchanged.
const std::uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const std::uint8_t*>(s.data()); }

TEST(Checksums, KnownValuesByteAtATimeAndInAnySplit) {
  std::uint32_t table[CRC_TABLE_ENTRIES];
  BuildCrcTable(table);
  // Both are entries of the usual byte-wise table for the reflected polynomial EDB88320; another
  // polynomial or bit order shows up here first.
  EXPECT_EQ(table[1], 0x77073096u);
  EXPECT_EQ(table[255], 0x2D02EF8Du);

  for (const Vector& v : Vectors()) {
    SCOPED_TRACE(v.bytes.size());
    // The plain way: one byte per step, one byte per digest update.
    std::uint32_t crc = 0xFFFFFFFFu;
    Md5Context context;
    Md5Init(&context);
    for (char c : v.bytes) {
      crc = CrcUpdateByte(table, crc, static_cast<std::uint8_t>(c));
      Md5Update(&context, reinterpret_cast<const std::uint8_t*>(&c), 1);
    }
    Md5Final(&context);
    // The register starts as all ones and is inverted at the end, so the empty text gives
    // ~FFFFFFFF = 0.
    EXPECT_EQ(~crc, v.crc);
    if (v.md5) {
      EXPECT_EQ(Hex(context.digest, 16), v.md5);
    }
    // The byte-wise digest is the reference for the splits below, so "123456789", which has no
    // listed digest, is checked there too.
    const std::string digest = Hex(context.digest, 16);

    // The fast way, with the bytes split in two at every place.
    for (std::size_t cut = 0; cut <= v.bytes.size(); cut++) {
      std::uint32_t fast = 0xFFFFFFFFu;
      Md5Context both;
      Md5Init(&both);
      // At the first and last cut one of the two pieces is empty, and such a call must leave both
      // the digest state and the register as they were.
      Md5CrcUpdate(&both, table, &fast, Bytes(v.bytes), cut);
      Md5CrcUpdate(&both, table, &fast, Bytes(v.bytes) + cut, v.bytes.size() - cut);
      Md5Final(&both);
      ASSERT_EQ(~fast, v.crc) << "cut " << cut;
      ASSERT_EQ(Hex(both.digest, 16), digest) << "cut " << cut;
    }
  }
}

// Both ways of running the CRC over long runs: the carry-less-multiply
// folding (where the processor has it) and the slicing tables.
std::vector<bool> CrcWays() {
  // The table is dropped after the call. Keep the call ahead of the read of g_crcFold.ready, so
  // that the flag is looked at only once BuildCrcTable has run.
  std::uint32_t table[CRC_TABLE_ENTRIES];
  BuildCrcTable(table);
  if (g_crcFold.ready) return {true, false};
  return {false};
}

// Forces one way for a scope and puts the flag back at its end, also when a failed ASSERT leaves
// the test early. The tests build their table before making one.
struct CrcWay {
  explicit CrcWay(bool fold) : saved(g_crcFold.ready) { g_crcFold.ready = fold; }
  ~CrcWay() { g_crcFold.ready = saved; }
  bool saved;
};

// The reference for the fast ways. It takes and returns the raw register, without preset or
// inversion, so it can go on from any start value.
std::uint32_t CrcByBytes(const std::uint32_t* table, std::uint32_t crc, const std::uint8_t* p, std::size_t n) {
  for (std::size_t i = 0; i < n; i++) crc = CrcUpdateByte(table, crc, p[i]);
  return crc;
}

TEST(Checksums, FoldingAndTablesAgreeAtEveryLengthAndAlignment) {
  std::uint32_t table[CRC_TABLE_ENTRIES];
  BuildCrcTable(table);
  std::mt19937 random(11);
  // The start offset is at most 15 and the length at most 300, so the furthest read ends at 315,
  // within the 316 bytes.
  std::vector<std::uint8_t> data(300 + 16);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());
  for (bool fold : CrcWays()) {
    CrcWay way(fold);
    SCOPED_TRACE(fold ? "folding" : "tables");
    for (std::size_t length = 0; length <= 300; length++) {
      const std::uint8_t* p = data.data() + random() % 16;
      std::uint32_t start = static_cast<std::uint32_t>(random());  // any register, not just the preset
      std::uint32_t expected = CrcByBytes(table, start, p, length);
      ASSERT_EQ(CrcUpdate(table, start, p, length), expected) << "length " << length;

      Md5Context plain;
      Md5Init(&plain);
      Md5Update(&plain, p, length);
      Md5Final(&plain);
      Md5Context both;
      Md5Init(&both);
      // Md5CrcUpdate advances the register in place, so it gets a copy and `start` stays as it
      // was.
      std::uint32_t crc = start;
      Md5CrcUpdate(&both, table, &crc, p, length);
      Md5Final(&both);
      ASSERT_EQ(crc, expected) << "length " << length;
      ASSERT_EQ(Hex(both.digest, 16), Hex(plain.digest, 16)) << "length " << length;
    }
  }
}

// Pieces of any size, as the buffer windows and progress points cut a
// file, starting anywhere within a block.
TEST(Checksums, FoldingAndTablesAgreeOverRandomPieces) {
  std::uint32_t table[CRC_TABLE_ENTRIES];
  BuildCrcTable(table);
  std::mt19937 random(5);
  std::vector<std::uint8_t> data(40000);
  for (auto& b : data) b = static_cast<std::uint8_t>(random());
  const std::uint32_t expected = CrcByBytes(table, 0xFFFFFFFFu, data.data(), data.size());
  Md5Context plain;
  Md5Init(&plain);
  Md5Update(&plain, data.data(), data.size());
  Md5Final(&plain);
  for (bool fold : CrcWays()) {
    CrcWay way(fold);
    for (std::size_t largest : {70, 300, 5000}) {
      SCOPED_TRACE(std::string(fold ? "folding" : "tables") + ", pieces up to " + std::to_string(largest));
      Md5Context both;
      Md5Init(&both);
      std::uint32_t crc = 0xFFFFFFFFu;
      for (std::size_t at = 0; at < data.size();) {
        // The 1 + keeps a piece from being empty, which would stall the loop; the minimum cuts the
        // last piece to what is left.
        std::size_t piece = std::min<std::size_t>(1 + random() % largest, data.size() - at);
        Md5CrcUpdate(&both, table, &crc, data.data() + at, piece);
        at += piece;
      }
      Md5Final(&both);
      EXPECT_EQ(crc, expected);
      EXPECT_EQ(Hex(both.digest, 16), Hex(plain.digest, 16));
    }
  }
}

TEST(Checksums, PercentageHasNoOverflowForLargeFiles) {
  struct Case {
    std::uint32_t counter, length;
    int percent;
  };
  // 43000000 * 100 is 4300000000; cut to 32 bits it would be 5032704 and give 0% instead of 50. A
  // length of zero must give 99 without a division.
  const Case cases[] = {
      {16000, 64000, 25},
      {63999, 64000, 99},
      {64000, 64000, 99},          // never 100 while reading
      {43000000, 86000000, 50},    // counter * 100 overflows 32 bits here
      {4000000000u, 4294967295u, 93},
      {5, 0, 99},                  // a file that grew after it was measured
  };
  for (const Case& c : cases) EXPECT_EQ(ProgressPercent(c.counter, c.length), c.percent) << c.counter;
}

// The display a pass over `length` bytes with the given buffer size shows.
std::string ExpectedDisplay(std::uint32_t length, std::uint16_t bufferSize) {
  // A quarter of the buffer, but at least 1: a size of 1 shifts to 0, and the loop below would
  // never end.
  std::uint32_t interval = bufferSize >> 2 ? bufferSize >> 2 : 1;
  std::string out = " 00%";
  char text[16];
  // With length 0 the body never runs, so nothing is divided by zero. For 128000 bytes and a 64000
  // buffer the steps are 16000: 12, 25, 37, 50, 62, 75, 87, then 100 shown as 99.
  for (std::uint64_t n = interval; n <= length; n += interval) {
    std::uint64_t p = n * 100 / length;
    std::snprintf(text, sizeof text, "\b\b\b%02d%%", p >= 100 ? 99 : static_cast<int>(p));
    out += text;
  }
  // Four backspaces instead of three: "100%" is one character wider and takes the place of the
  // leading blank as well.
  return out + "\b\b\b\b100% ";
}

class ChecksumPass : public ::testing::Test {
 protected:
  ChecksumPass() {
    pc_.AddDrive('A');
    pc_.Boot();
    BuildCrcTable(table_);
  }

  // The caller closes the stream with DiskClose. A negative bufferSize leaves the stream's buffer
  // alone. The checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  Stream* OpenData(const std::string& bytes, int bufferSize) {
    pc_.WriteFile('A', "DATA.BIN", bytes);
    Stream* stream = nullptr;
    EXPECT_EQ(StreamOpen(&stream, "A:\\DATA.BIN", OPEN_READ), 0);
    if (bufferSize >= 0) {
      EXPECT_EQ(StreamSetBuffer(stream, static_cast<std::uint16_t>(bufferSize)), 0);
    }
    return stream;
  }

  // Works out the expected values without the combined update the passes are compared against: the
  // CRC byte by byte, the digest in one call.
  static void Reference(const std::string& bytes, std::uint32_t* crc, std::string* digest) {
    std::uint32_t table[CRC_TABLE_ENTRIES];
    BuildCrcTable(table);
    std::uint32_t r = 0xFFFFFFFFu;
    Md5Context context;
    Md5Init(&context);
    for (char c : bytes) r = CrcUpdateByte(table, r, static_cast<std::uint8_t>(c));
    Md5Update(&context, Bytes(bytes), bytes.size());
    Md5Final(&context);
    *crc = ~r;
    *digest = Hex(context.digest, 16);
  }

  zktest::VirtualPc pc_;
  std::uint32_t table_[CRC_TABLE_ENTRIES];
};

TEST_F(ChecksumPass, SameValuesAndDisplayForEveryBufferAndLength) {
  std::mt19937 random(7);
  struct Case {
    std::size_t length;
    int streamBuffer;        // -1: the stream's own 512 bytes, 0: unbuffered
    std::uint16_t readSize;  // what the driver reports as the read-buffer size
    int platformReads;       // -1: not checked
  };
  // Platform reads are the filled windows plus one that finds the end: 128000 / 64000 = 2, and 1
  // more makes 3.
  const Case cases[] = {
      {200003, 64000, 64000, 5},  // four windows and the read that finds the end
      {128000, 64000, 64000, 3},
      {0, 64000, 64000, 1},       // 00% then 100%
      {3999, 64000, 64000, 2},    // shorter than the interval
      {100000, -1, 512, -1},
      {70001, 1000, 1000, -1},
      {5000, 0, 125, -1},
      {1000, 64000, 1, -1},       // interval of one byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.length);
    std::string bytes(c.length, '\0');
    for (char& b : bytes) b = static_cast<char>(random());
    std::uint32_t crc = 0;
    std::string digest;
    Reference(bytes, &crc, &digest);

    Stream* stream = OpenData(bytes, c.streamBuffer);
    // Made after the file is opened, so that its read count covers the pass alone.
    zktest::ConsoleCapture console(pc_.dos());
    std::uint32_t got = 0;
    ASSERT_EQ(ChecksumPassWithDisplay(stream, table_, static_cast<std::uint32_t>(c.length), c.readSize, &got), 0);
    EXPECT_EQ(got, crc);
    EXPECT_EQ(Hex(g_digest, 16), digest);
    EXPECT_EQ(console.output, ExpectedDisplay(static_cast<std::uint32_t>(c.length), c.readSize));
    if (c.length > 0) {
      EXPECT_GT(console.writes, 1);  // each value reaches the console on its own
    }
    // Must be checked before the quiet pass, whose reads go to the same counter.
    if (c.platformReads >= 0) {
      EXPECT_EQ(console.reads, c.platformReads);
    }
    DiskClose(stream);

    // The first pass left its stream at the end of the file, so the quiet pass gets a newly opened
    // one.
    stream = OpenData(bytes, c.streamBuffer);
    console.output.clear();
    ASSERT_EQ(ChecksumPassQuiet(stream, table_, static_cast<std::uint32_t>(c.length), &got), 0);
    EXPECT_EQ(got, crc);
    EXPECT_EQ(Hex(g_digest, 16), digest);
    EXPECT_EQ(console.output, "");
    DiskClose(stream);
  }
}

TEST_F(ChecksumPass, ReadErrorEndsThePassWithoutHundredPercent) {
  Stream* stream = OpenData(std::string(150000, 'x'), 64000);
  host::dos::FaultPlan plan;
  plan.failRead = 2;
  host::dos::FaultScope faults(plan);
  zktest::ConsoleCapture console(pc_.dos());
  std::uint32_t crc = 0;
  EXPECT_EQ(ChecksumPassWithDisplay(stream, table_, 150000, 64000, &crc), ERR_READ);
  // Only the first window of 64000 bytes arrives, which is four steps of 16000: 16000 * 100 /
  // 150000 = 10, then 21, 32 and 42. The failed second read adds nothing to the display.
  EXPECT_EQ(console.output, " 00%\b\b\b10%\b\b\b21%\b\b\b32%\b\b\b42%");
  DiskClose(stream);
}

}  // namespace

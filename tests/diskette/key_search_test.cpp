// The key search in the check file and the index of its headings.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "diskette/heading_index.h"
#include "diskette/key_search.h"
#include "lib/stream.h"
#include "tests/support/virtual_pc.h"

namespace {

// Checks two ways of finding a key in a check file and holds them to the same answers. Each test
// writes a text to DISKFILE.CHK on a virtual drive, opens it as a stream, then compares both the
// found flag and the stream position left behind. The plain search is first pinned to hand-worked
// positions. It then serves as the reference for the heading index, on random texts and on one
// with more headings than the index can hold.
class CheckFileSearch : public ::testing::Test {
 protected:
  CheckFileSearch() {
    pc_.AddDrive('A');
    pc_.Boot();
  }
  ~CheckFileSearch() override {
    // The destructor body runs before the members are destroyed, so the stream is closed while pc_
    // still exists.
    if (stream_) DiskClose(stream_);
  }

  // The fixture keeps ownership of the returned stream, and the next call closes it, so a test
  // must not use an earlier pointer after opening again.
  Stream* Open(const std::string& text, std::uint16_t bufferSize = 512) {
    if (stream_) DiskClose(stream_);
    pc_.WriteFile('A', "DISKFILE.CHK", text);
    // Drops the pointer closed above, so the destructor won't close it a second time if the open
    // fails without setting it.
    stream_ = nullptr;
    EXPECT_EQ(StreamOpen(&stream_, "A:\\DISKFILE.CHK", OPEN_READ), 0);
    if (bufferSize != 512) StreamSetBuffer(stream_, bufferSize);
    return stream_;
  }

  zktest::VirtualPc pc_;
  Stream* stream_ = nullptr;
};

TEST_F(CheckFileSearch, KeyAtItsFirstOccurrenceWhereverItStands) {
  struct Case {
    const char* text;
    const char* key;
    int found;
    std::int32_t after;  // position after the key; -1: the end of the file
  };
  // The overlapping cases catch a search that forgets matched bytes on a mismatch: in "abababc"
  // the key "ababc" starts at offset 2, inside the failed match from offset 0, and ends at 7.
  const Case cases[] = {
      {"File Length: 00000003", "File Length: ", 1, 13},
      {"FilFile Length: 00000003", "File Length: ", 1, 16},   // a partial match just before
      {"REFERENCE DISKETTE LABEL: X", "DISKETTE LABEL: ", 1, 26},
      {"DISKDISKETTE LABEL: X", "DISKETTE LABEL: ", 1, 20},
      {"aaab", "aab", 1, 4},
      {"abababc", "ababc", 1, 7},
      {"CRC-32: 1 CRC-32: 2", "CRC-32: ", 1, 8},             // the first one counts
      {"crc-32: 1", "CRC-32: ", 0, -1},                       // keys match byte for byte
      {"MD5:", "MD5: ", 0, -1},                               // cut off by the end
      {"", "MD5: ", 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Stream* s = Open(c.text);
    EXPECT_EQ(FindKey(s, c.key, 1), c.found);
    // A failed search must leave the stream at the end of the text, which is position 0 for the
    // empty one.
    EXPECT_EQ(s->position, c.after >= 0 ? c.after : static_cast<std::int32_t>(std::strlen(c.text)));
  }
}

TEST_F(CheckFileSearch, OnwardSearchGoesOnFromWhereTheLastStopped) {
  Stream* s = Open("MD5: A\r\nMD5: B\r\n");
  ASSERT_EQ(FindKey(s, "MD5: ", 1), 1);
  EXPECT_EQ(DiskReadByte(s), 'A');
  // A last argument of 0 searches on from the current position, here just after the 'A', so the
  // second key is found.
  ASSERT_EQ(FindKey(s, "MD5: ", 0), 1);
  EXPECT_EQ(DiskReadByte(s), 'B');
  EXPECT_EQ(FindKey(s, "MD5: ", 0), 0);
  ASSERT_EQ(FindKey(s, "MD5: ", 1), 1);  // from the start again
  EXPECT_EQ(DiskReadByte(s), 'A');
}

TEST_F(CheckFileSearch, KeySpanningBufferWindows) {
  std::string text(1000, '.');
  text.replace(509, 13, "File Length: ");  // crosses the 512-byte window
  Stream* s = Open(text);
  ASSERT_EQ(FindKey(s, "File Length: ", 1), 1);
  // The key fills offsets 509 to 521, three bytes before the window's edge and ten after it.
  EXPECT_EQ(s->position, 522);
}

// The index must answer every lookup as the search from the start does.
void ExpectSameAsSearch(Stream* s, const HeadingIndex& index, const std::vector<std::string>& headings) {
  for (const std::string& h : headings) {
    SCOPED_TRACE(h);
    int linear = FindKey(s, h.c_str(), 1);
    // Saved now because the lookup below moves the same stream.
    std::int32_t linearPosition = s->position;
    DiskSeek(s, 3, 0);  // start the lookup from somewhere else
    EXPECT_EQ(HeadingIndexFind(&index, s, h.c_str()), linear);
    EXPECT_EQ(s->position, linearPosition);
  }
}

// Builds a 21-character heading: the name part is padded or cut to 19, then "- " follows. "FILE:
// A.TXT" has 11 characters and so gets 8 spaces.
std::string Heading(const std::string& name) {
  std::string h = "FILE: " + name;
  h.resize(19, ' ');
  return h + "- ";
}

TEST_F(CheckFileSearch, IndexAgreesWithSearchFromTheStart) {
  // The fixed seed gives the same texts on every run, so a failing round can be repeated.
  std::mt19937 random(11);
  const char* names[] = {"A.TXT", "B.TXT", "README.", "LONGNAME.EXT", "X", "AB.C"};
  std::vector<std::string> headings;
  for (const char* n : names) headings.push_back(Heading(n));
  headings.push_back(Heading("ABSENT.TXT"));
  headings.push_back("FILE: short");  // not a heading's length: searched the plain way

  // Fragments that begin like a heading but break off or start over, to provoke false and
  // overlapping matches.
  const char* pieces[] = {"FILE: ", "FILE: FILE: ", "junk ", "\r\n", "File Length: 00000001 - ", "FI", "FILE:"};
  for (int round = 0; round < 60; round++) {
    std::string text;
    int parts = 1 + static_cast<int>(random() % 40);
    for (int i = 0; i < parts; i++) {
      if (random() % 3 == 0)
        text += Heading(names[random() % 6]) + "File Length: 00000001 - CRC-32: 00000000\r\n";
      else
        text += pieces[random() % 7];
    }
    if (random() % 2) text.resize(random() % (text.size() + 1));  // cut anywhere
    SCOPED_TRACE(text);
    // Odd rounds use the 512-byte buffer and even ones 64000, so headings fall both across and
    // within buffer windows.
    Stream* s = Open(text, round % 2 ? 512 : 64000);
    HeadingIndex index;
    HeadingIndexBuild(&index, s);
    EXPECT_TRUE(index.fComplete);
    ExpectSameAsSearch(s, index, headings);
    HeadingIndexClear(&index);
  }
}

TEST_F(CheckFileSearch, IndexBeyondItsCapacityStillFindsLaterHeadings) {
  std::string text;
  text.reserve((HEADING_INDEX_MAX_ENTRIES + 4) * 21);
  char name[16];
  // Three distinct headings more than the index has entries for, which forces it to be incomplete.
  for (std::uint32_t i = 0; i < HEADING_INDEX_MAX_ENTRIES + 3; i++) {
    std::snprintf(name, sizeof name, "F%07u.X", i);
    text += Heading(name);
  }
  // F0000001.X now stands twice; the lookup must still stop after the first, at position 42.
  text += Heading("LAST.TXT") + Heading("F0000001.X");
  Stream* s = Open(text, 64000);
  HeadingIndex index;
  HeadingIndexBuild(&index, s);
  EXPECT_FALSE(index.fComplete);
  ExpectSameAsSearch(s, index, {Heading("F0000001.X"), Heading("LAST.TXT"), Heading("F0262146.X"), Heading("NONE.X")});
  HeadingIndexClear(&index);
}

}  // namespace

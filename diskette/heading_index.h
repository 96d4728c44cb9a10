// An index of the file headings of a check file, built in one read, so
// that each file's record is found without searching the file from its
// start. A lookup gives the same answer as that search: the first
// occurrence of the heading counts, and the stream ends up right after it.
#pragma once

#include <cstdint>
#include <vector>

#include "lib/stream.h"

enum : std::uint32_t {
  HEADING_LENGTH = 21,                 // "FILE: ", the name field of 13, "- "
  HEADING_INDEX_MAX_ENTRIES = 262144,  // beyond this, the rest is searched
};

struct HeadingEntry {
  char text[HEADING_LENGTH];  // the 21 bytes starting at offset
  std::int32_t offset;
};

struct HeadingIndex {
  std::vector<HeadingEntry> entries;  // sorted by text, then offset
  // Every heading that starts before coveredEnd is in the index; when the
  // read stopped early (too many headings) the part from coveredEnd on is
  // searched the plain way.
  std::int32_t coveredEnd;
  int fComplete;
};

// Reads the whole check file once and fills the index. The stream's
// position afterwards is left to the next lookup. Returns 0, or
// KEY_UNREADABLE when a read or seek of the file failed: then no lookup
// can be trusted.
int HeadingIndexBuild(HeadingIndex* index, Stream* stream);
void HeadingIndexClear(HeadingIndex* index);

// Finds the heading text as a search from the start would (FindKey's
// results): KEY_FOUND with the stream right after it, KEY_NOT_FOUND with
// the stream at the end of the file, KEY_UNREADABLE.
int HeadingIndexFind(const HeadingIndex* index, Stream* stream, const char* heading);

/*
 * Turns one pass over the check file into a sorted table of 21-byte headings, which lookups then
 * search by bisection. Building comes first, since a lookup relies on the sort order and on how
 * far the pass got. A heading missing from a complete table is reported absent without reading the
 * file, while an incomplete table hands the rest to FindKey.
 */
#include "diskette/heading_index.h"

#include <algorithm>
#include <cstring>

#include "diskette/key_search.h"
#include "lib/status.h"

static const char kHeadingStart[] = "FILE: ";
enum : std::uint32_t { HEADING_START_LENGTH = 6, HISTORY_SIZE = 32, PENDING_MAX = 4 };

// Equal texts fall back to the offset, so duplicates of a heading stand in file order and the
// first one leads its group.
static bool EntryBefore(const HeadingEntry& a, const HeadingEntry& b) {
  int order = std::memcmp(a.text, b.text, HEADING_LENGTH);
  return order != 0 ? order < 0 : a.offset < b.offset;
}

void HeadingIndexClear(HeadingIndex* index) {
  index->entries.clear();
  index->entries.shrink_to_fit();
  index->coveredEnd = 0;
  index->fComplete = 0;
}

// Every heading begins with "FILE: ", which cannot overlap itself, so the
// index holds the 21 bytes after each of its occurrences. The last 32
// bytes read are kept in a ring; at most four occurrences wait for their
// 21 bytes at a time.
int HeadingIndexBuild(HeadingIndex* index, Stream* stream) {
  HeadingIndexClear(index);
  if (DiskSeek(stream, 0, 0) != 0) return KEY_UNREADABLE;

  std::uint8_t history[HISTORY_SIZE];
  std::int32_t pending[PENDING_MAX];
  std::uint32_t pendingFirst = 0, pendingCount = 0;
  std::uint32_t matched = 0;
  std::int32_t offset = 0;  // offset of the byte being looked at

  for (;;) {
    int c;
    if (stream->position < stream->windowEnd) {
      c = *stream->cursor++;
      stream->position++;
    } else {
      c = DiskReadByte(stream);
      if (c < 0) {
        if (c != ERR_EOF) {
          // A partial index is dropped, so entries from before the failed read cannot answer a
          // later lookup.
          HeadingIndexClear(index);
          return KEY_UNREADABLE;
        }
        index->fComplete = 1;
        index->coveredEnd = offset;
        break;
      }
    }
    history[offset % HISTORY_SIZE] = static_cast<std::uint8_t>(c);

    if (c == static_cast<std::uint8_t>(kHeadingStart[matched])) {
      if (++matched == HEADING_START_LENGTH) {
        pending[(pendingFirst + pendingCount) % PENDING_MAX] = offset - (HEADING_START_LENGTH - 1);
        pendingCount++;
        matched = 0;
      }
    } else {
      // The byte that broke the match may itself start a heading: in "FIFILE: " the second F
      // resets matched to 1, not 0. No other fallback is needed, as F occurs only once in the
      // text.
      matched = c == static_cast<std::uint8_t>(kHeadingStart[0]) ? 1 : 0;
    }

    // An occurrence is complete once its 21st byte is in the ring: one starting at 100 is stored
    // when offset reaches 120.
    if (pendingCount != 0 && pending[pendingFirst] + static_cast<std::int32_t>(HEADING_LENGTH) - 1 == offset) {
      std::int32_t start = pending[pendingFirst];
      if (index->entries.size() >= HEADING_INDEX_MAX_ENTRIES) {
        // Occurrences complete in file order, so all earlier ones are already stored and a search
        // from this start misses none.
        index->coveredEnd = start;
        break;
      }
      HeadingEntry entry;
      for (std::uint32_t i = 0; i < HEADING_LENGTH; i++)
        entry.text[i] = static_cast<char>(history[(start + i) % HISTORY_SIZE]);
      entry.offset = start;
      index->entries.push_back(entry);
      pendingFirst = (pendingFirst + 1) % PENDING_MAX;
      pendingCount--;
    }
    // Stopping here leaves fComplete and coveredEnd at 0, so a heading not in the index is
    // searched for from the start of the file.
    if (offset == INT32_MAX) break;  // no file position beyond this
    offset++;
  }
  std::sort(index->entries.begin(), index->entries.end(), EntryBefore);
  return 0;
}

int HeadingIndexFind(const HeadingIndex* index, Stream* stream, const char* heading) {
  if (std::strlen(heading) != HEADING_LENGTH) return FindKey(stream, heading, 1);

  HeadingEntry probe;
  std::memcpy(probe.text, heading, HEADING_LENGTH);
  // Sorts before every real offset, so lower_bound lands on the earliest entry with this text.
  probe.offset = INT32_MIN;
  auto hit = std::lower_bound(index->entries.begin(), index->entries.end(), probe, EntryBefore);
  if (hit != index->entries.end() && std::memcmp(hit->text, heading, HEADING_LENGTH) == 0)
    return DiskSeek(stream, hit->offset + static_cast<std::int32_t>(HEADING_LENGTH), 0) == 0 ? KEY_FOUND
                                                                                           : KEY_UNREADABLE;

  if (!index->fComplete) {
    if (DiskSeek(stream, index->coveredEnd, 0) != 0) return KEY_UNREADABLE;
    return FindKey(stream, heading, 0);
  }
  return DiskSeek(stream, 0, 2) == 0 ? KEY_NOT_FOUND : KEY_UNREADABLE;
}

// Profile documents: the in-memory form of a small settings file of
// KEY=VALUE lines (plq.set). A document is loaded, changed key by key,
// saved (possibly to several files) and destroyed. A key is deleted by
// giving it the marker value "DELETEME", which reads as absent and is left
// out of every save.
#pragma once

#include <cstdint>

#include "lib/list.h"

enum : int {
  ERR_PROFILE_OPEN = -603,    // the file cannot be opened
  ERR_PROFILE_MEMORY = -604,  // no memory for an entry
  ERR_PROFILE_APPEND = -605,  // the entry cannot be appended
  ERR_PROFILE_CREATE = -606,  // the file cannot be created
};

enum : std::int16_t {
  PROFILE_CACHE_LIMIT = 6,    // cache copies kept per document
};

enum : std::uint16_t {
  PROFILE_LINE_SIZE = 100,    // first size of the load's line buffer
};

#define PROFILE_DELETED "DELETEME"

// One far block. Entries are far records whose payload is the key, a NUL,
// the value and a NUL, in the order their keys were last set. The cache
// holds near copies of the entries that lookups returned, newest first, so
// a returned value outlives the next few lookups.
struct ProfileDocument {
  ListHead* pEntries;
  ListHead* pCache;
  std::int16_t nCacheCount;
  std::int16_t nCacheLimit;
};

ProfileDocument* ProfileCreate(void);
int ProfileLoad(ProfileDocument* document, const char* path);
int ProfileSet(ProfileDocument* document, const char* key, const char* value);
const char* ProfileGet(ProfileDocument* document, const char* key);
// Writes the document's lines to a temporary beside `path` and puts it in
// the file's place only when every byte is on the disk. Returns 0, -606
// when the file cannot be created (a read-only file among others), or the
// failure of a write or of putting the file in place; on failure the old
// file stays byte for byte and no temporary is left.
int ProfileSave(ProfileDocument* document, const char* path);
int ProfileDestroy(ProfileDocument* document);

// Parses one line (KEY=VALUE, blanks, TABs, CR, LF and Ctrl-Z trimmed
// around both) into the document; a line without "=" gives 0. The line is
// changed in place.
int ProfileParseLine(ProfileDocument* document, char* line);

// 1 when the value is the deletion marker (letters a to z folded).
int ProfileIsDeleted(const char* value);

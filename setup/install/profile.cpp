// Profile documents in memory: creating, setting, looking up, destroying.
#include "setup/install/profile.h"

#include <cstring>

#include "lib/memory.h"

namespace {

char FoldLetter(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Whole keys, position by position, letters a to z folded.
int KeysEqual(const char* a, const char* b) {
  while (*a && *b) {
    if (FoldLetter(*a) != FoldLetter(*b)) return 0;
    ++a;
    ++b;
  }
  return *a == *b;
}

// The value of an entry payload: behind the key's terminator.
char* EntryValue(char* entry) { return entry + std::strlen(entry) + 1; }

std::uint32_t EntrySize(const char* entry) {
  std::uint32_t keyLength = std::strlen(entry);
  return keyLength + 1 + std::strlen(entry + keyLength + 1) + 1;
}

// Lookup match: same length, every position equal when folded, a "?" on
// either side matching any character. Gives the number of differing
// positions, or -1 when the keys do not match.
int MatchDifferences(const char* wanted, const char* key) {
  int differences = 0;
  while (*wanted && *key) {
    char w = FoldLetter(*wanted);
    char k = FoldLetter(*key);
    if (w != k) {
      if (w != '?' && k != '?') return -1;
      ++differences;
    }
    ++wanted;
    ++key;
  }
  return (*wanted == *key) ? differences : -1;
}

}  // namespace

int ProfileIsDeleted(const char* value) {
  return value != nullptr && KeysEqual(value, PROFILE_DELETED);
}

ProfileDocument* ProfileCreate(void) {
  ProfileDocument* document = static_cast<ProfileDocument*>(FarAlloc(sizeof(ProfileDocument)));
  if (document == nullptr) return nullptr;
  document->pEntries = FarListNew();
  document->pCache = NearListNew();
  if (document->pEntries == nullptr || document->pCache == nullptr) {
    FarListDestroy(document->pEntries);
    NearListDestroy(document->pCache);
    FarFree(document);
    return nullptr;
  }
  document->nCacheCount = 0;
  document->nCacheLimit = PROFILE_CACHE_LIMIT;
  return document;
}

int ProfileSet(ProfileDocument* document, const char* key, const char* value) {
  if (document == nullptr || key == nullptr) return ERR_PROFILE_APPEND;

  // Only the first entry of that key goes; the new one is appended, so a
  // key set anew moves to the end of the document.
  for (ListLink* record = document->pEntries->first; record != nullptr; record = record->next) {
    char* entry = static_cast<char*>(ListPayload(record));
    if (KeysEqual(entry, key)) {
      FarListUnlink(document->pEntries, entry);
      FarRecordFree(entry);
      break;
    }
  }

  if (value == nullptr || *value == '\0') {
    ProfileSet(document, key, PROFILE_DELETED);
    return 0;
  }

  std::size_t keyLength = std::strlen(key);
  std::size_t valueLength = std::strlen(value);
  std::size_t size = keyLength + 1 + valueLength + 1;
  if (size > 0xFFFFu) return ERR_PROFILE_MEMORY;
  char* entry = static_cast<char*>(FarRecordNew(static_cast<std::uint16_t>(size)));
  if (entry == nullptr) return ERR_PROFILE_MEMORY;
  std::memcpy(entry, key, keyLength + 1);
  std::memcpy(entry + keyLength + 1, value, valueLength + 1);
  if (FarListAppend(document->pEntries, entry) != 0) {
    FarRecordFree(entry);
    return ERR_PROFILE_APPEND;
  }
  return 0;
}

const char* ProfileGet(ProfileDocument* document, const char* key) {
  if (document == nullptr || key == nullptr) return nullptr;

  char* kept = nullptr;
  int keptDifferences = 0;
  for (ListLink* record = document->pEntries->first; record != nullptr; record = record->next) {
    char* entry = static_cast<char*>(ListPayload(record));
    int differences = MatchDifferences(key, entry);
    if (differences < 0) continue;
    if (kept == nullptr || differences < keptDifferences) {
      kept = entry;
      keptDifferences = differences;
      if (differences == 0) break;
    }
  }
  if (kept == nullptr) return nullptr;

  std::uint32_t size = EntrySize(kept);
  if (size > 0xFFFFu) return nullptr;
  char* copy = static_cast<char*>(NearRecordNew(static_cast<std::uint16_t>(size)));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, kept, size);
  if (NearListPushFront(document->pCache, copy) != 0) {
    NearRecordFree(copy);
    return nullptr;
  }
  if (++document->nCacheCount > document->nCacheLimit) {
    --document->nCacheCount;
    void* oldest = NearListRemoveLast(document->pCache);
    if (oldest != nullptr) NearRecordFree(oldest);
  }

  char* value = EntryValue(copy);
  return ProfileIsDeleted(value) ? nullptr : value;
}

int ProfileDestroy(ProfileDocument* document) {
  if (document == nullptr) return 0;
  FarListDestroy(document->pEntries);
  NearListDestroy(document->pCache);
  FarFree(document);
  return 0;
}

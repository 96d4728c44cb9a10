/*
 * Finds strings, dialogs and icons in a program's constant resource tables. Strings are found by
 * halving a range of ids, dialogs and icons by walking from the front and comparing names with a-z
 * folded to capitals. Results point into the tables, so they last only as long as those do.
 */
#include <cstring>

#include "host/win16/resources.h"

namespace host::win16 {
namespace {

bool SameName(const char* a, const char* b) {
  for (;; ++a, ++b) {
    char ca = *a, cb = *b;
    if (ca >= 'a' && ca <= 'z') ca = static_cast<char>(ca - 'a' + 'A');
    if (cb >= 'a' && cb <= 'z') cb = static_cast<char>(cb - 'a' + 'A');
    if (ca != cb) return false;
    if (ca == 0) return true;
  }
}

}  // namespace

const StringResource* FindString(const ResourceSet& set, std::uint16_t id) {
  // The range is half open, `hi` excluded; a table out of id order would make the halving miss
  // entries.
  std::size_t lo = 0, hi = set.stringCount;
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (set.strings[mid].id == id) return &set.strings[mid];
    if (set.strings[mid].id < id) lo = mid + 1;
    else hi = mid;
  }
  return nullptr;
}

const DialogResource* FindDialog(const ResourceSet& set, const char* name) {
  if (!name) return nullptr;
  for (std::size_t i = 0; i < set.dialogCount; ++i)
    if (SameName(set.dialogs[i].name, name)) return &set.dialogs[i];
  return nullptr;
}

const IconResource* FindIcon(const ResourceSet& set, const char* name) {
  if (!name) return nullptr;
  for (std::size_t i = 0; i < set.iconCount; ++i)
    if (SameName(set.icons[i].name, name)) return &set.icons[i];
  return nullptr;
}

}  // namespace host::win16

// The product directory on the PATH statement of AUTOEXEC.BAT.
#include "setup/install/autoexec_path.h"

#include <cstring>

#include "lib/list.h"
#include "lib/path.h"
#include "setup/install/autoexec_lines.h"
#include "setup/install/path_helpers.h"

namespace {

char FoldLetter(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The directory without one trailing backslash: its length.
std::size_t TrimmedLength(const char* directory) {
  std::size_t length = std::strlen(directory);
  if (length > 0 && directory[length - 1] == '\\') --length;
  return length;
}

// The search key: the directory the destination names, as a full path
// ("C:\ZKWIN", the root as "C:\"): a destination without a drive is on the
// current drive, a relative one starts at its drive's current directory,
// "/", "." and ".." are taken as DOS takes them; letters folded (a to z
// only), no trailing backslash. An empty key names nothing: so does a
// destination that is empty or only a backslash, or one whose full path
// cannot be had. 0, or -1 when the directory does not fit the key buffer.
int MakeSearchKey(const char* directory, char* key) {
  key[0] = '\0';
  std::size_t length = TrimmedLength(directory);
  if (length >= AUTOEXEC_KEY_SIZE) return -1;
  if (length == 0) return 0;
  char full[AUTOEXEC_KEY_SIZE];
  if (ResolveDirectory(directory, full, sizeof full) == 0) return 0;
  length = std::strlen(full);
  for (std::size_t i = 0; i < length; ++i) key[i] = FoldLetter(full[i]);
  key[length] = '\0';
  return 0;
}

// A PATH line starts with the four letters PATH, in any case, and nothing
// before them.
bool IsPathLine(const AutoexecLine* line) {
  static const char kPath[] = "PATH";
  if (line->nLength < 4) return false;
  for (int i = 0; i < 4; ++i) {
    if (FoldLetter(line->szText[i]) != kPath[i]) return false;
  }
  return true;
}

bool EndsEntry(char c) {
  return c == '\r' || c == '\n' || c == '\0' || c == ';' || c == '\t' || c == ' ';
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsSlash(char c) { return c == '\\' || c == '/'; }

// Whether one entry names the key's directory. An entry without a drive is
// on AUTOEXEC.BAT's drive; a relative entry ("ZKWIN", "C:ZKWIN") depends on
// whatever directory is current when DOS searches, so it names none. The
// entry is taken as the key is ("/", "." and ".." as DOS takes them), so
// the entry adding wrote in the form typed is the one removing finds; an
// empty name inside it ("C:\ZKWIN\\") names no directory.
bool EntryNames(const char* entry, std::size_t length, char autoexecDrive, const char* key) {
  char drive = FoldLetter(autoexecDrive);
  if (length >= 2 && IsLetter(entry[0]) && entry[1] == ':') {
    drive = FoldLetter(entry[0]);
    entry += 2;
    length -= 2;
  }
  if (length == 0 || !IsSlash(entry[0])) return false;
  for (std::size_t i = 1; i < length; ++i) {
    if (IsSlash(entry[i]) && IsSlash(entry[i - 1])) return false;
  }
  if (length > 1 && IsSlash(entry[length - 1])) --length;
  if (key[0] != drive) return false;
  // An entry that long holds more than a full path, "." and ".." aside.
  char text[2 * AUTOEXEC_KEY_SIZE];
  if (length + 3 > sizeof text) return false;
  text[0] = drive;
  text[1] = ':';
  std::memcpy(text + 2, entry, length);
  text[2 + length] = '\0';
  char full[AUTOEXEC_KEY_SIZE];
  if (ResolveDirectory(text, full, sizeof full) == 0) return false;
  for (std::size_t i = 0;; ++i) {
    if (FoldLetter(full[i]) != key[i]) return false;
    if (full[i] == '\0') return true;
  }
}

// The first entry of a PATH line that names the key's directory: its place
// and length. The entries follow the four letters and any blanks, TABs and
// "=" behind them; each runs up to ";", a blank, a TAB or the end of the
// line. False when no entry names it.
bool FindEntry(const AutoexecLine* line, const char* key, char autoexecDrive, std::size_t* at,
               std::size_t* entryLength) {
  if (key[0] == '\0') return false;
  const char* text = line->szText;
  std::size_t length = line->nLength;
  std::size_t position = 4;
  while (position < length && (text[position] == ' ' || text[position] == '\t' || text[position] == '=')) {
    ++position;
  }
  while (position < length) {
    std::size_t end = position;
    while (end < length && !EndsEntry(text[end])) ++end;
    if (end > position && EntryNames(text + position, end - position, autoexecDrive, key)) {
      *at = position;
      *entryLength = end - position;
      return true;
    }
    position = end + 1;
  }
  return false;
}

// Replaces the record in the list by another, keeping its place.
void ReplaceLine(ListHead* lines, AutoexecLine* old, AutoexecLine* replacement) {
  ListLink* oldLink = ListRecord(old);
  ListLink* newLink = ListRecord(replacement);
  newLink->previous = oldLink->previous;
  newLink->next = oldLink->next;
  if (oldLink->previous != nullptr) oldLink->previous->next = newLink;
  else lines->first = newLink;
  if (oldLink->next != nullptr) oldLink->next->previous = newLink;
  else lines->last = newLink;
  FarRecordFree(old);
}

// PATH, the directory, ";" and the old entries. A line that would grow
// beyond what a PATH line may hold stays as it was. 0, or -1 when no
// memory is left for the new line.
int InsertDirectory(ListHead* lines, AutoexecLine* line, const char* directory) {
  std::size_t directoryLength = TrimmedLength(directory);
  std::size_t restAt = 4;
  while (restAt < line->nLength &&
         (line->szText[restAt] == ' ' || line->szText[restAt] == '\t' || line->szText[restAt] == '=')) {
    ++restAt;
  }
  // The rest holds the old CR LF; the new record adds its own, so leave it out.
  std::size_t restLength = line->nLength - restAt;
  restLength = restLength >= 2 ? restLength - 2 : 0;
  std::size_t textLength = 5 + directoryLength + 1 + restLength;
  if (textLength > AUTOEXEC_LINE_TEXT) return 0;

  char text[AUTOEXEC_LINE_TEXT + 1];
  std::memcpy(text, "PATH ", 5);
  std::memcpy(text + 5, directory, directoryLength);
  text[5 + directoryLength] = ';';
  std::memcpy(text + 6 + directoryLength, line->szText + restAt, restLength);
  AutoexecLine* replacement = AutoexecLineNew(text, static_cast<std::uint32_t>(textLength));
  if (replacement == nullptr) return -1;
  ReplaceLine(lines, line, replacement);
  return 0;
}

// Takes the entry at `at` (and one ";" behind it) out of the line.
void RemoveEntry(AutoexecLine* line, std::size_t at, std::size_t entryLength) {
  std::size_t cut = entryLength;
  if (at + cut < line->nLength && line->szText[at + cut] == ';') ++cut;
  std::memmove(line->szText + at, line->szText + at + cut, line->nLength - at - cut + 1);
  line->nLength = static_cast<std::uint16_t>(line->nLength - cut);
}

// Saves the text as read under "BAK" before AUTOEXEC.BAT is changed. True
// when AUTOEXEC.BAT may then be changed: the backup was written, or there
// was no file to back up. A file that is there but could not be opened
// cannot be backed up, so it is not changed either.
bool BackUp(char* path, int fApply, int fRead, ListHead* lines) {
  if (!fApply || fRead == AUTOEXEC_ABSENT) return true;
  if (fRead == AUTOEXEC_UNREADABLE) return false;
  return WriteAutoexecLines(path, "BAK", lines) == 0;
}

// Writes the changed text where it belongs: AUTOEXEC.BAT when applying and
// it may be changed, else (or when that write fails) the suggestion
// AUTOEXEC.ZKW. Each file is either written whole or left as it was.
int WriteOutcome(char* path, int fApply, bool fBackedUp, ListHead* lines) {
  if (fApply && fBackedUp && WriteAutoexecLines(path, "BAT", lines) == 0) return AUTOEXEC_WRITTEN;
  if (WriteAutoexecLines(path, "ZKW", lines) != 0) return AUTOEXEC_FAILED;
  return fApply ? AUTOEXEC_SUGGESTED_INSTEAD : AUTOEXEC_WRITTEN;
}

}  // namespace

int AddToAutoexecPath(const char* directory, int fApply) {
  char key[AUTOEXEC_KEY_SIZE];
  if (directory == nullptr || MakeSearchKey(directory, key) != 0) return -1;
  char path[AUTOEXEC_PATH_SIZE];
  LocateAutoexec(path);

  ListHead* lines = nullptr;
  int fRead = 0;
  if (ReadAutoexecLines(path, &lines, &fRead) != 0) return -1;
  bool fBackedUp = BackUp(path, fApply, fRead, lines);

  int result = 0;
  bool foundPathLine = false;
  for (ListLink* link = lines->first; link != nullptr && result == 0;) {
    AutoexecLine* line = static_cast<AutoexecLine*>(ListPayload(link));
    link = link->next;
    if (!IsPathLine(line)) continue;
    foundPathLine = true;
    std::size_t at = 0;
    std::size_t entryLength = 0;
    if (!FindEntry(line, key, path[0], &at, &entryLength)) result = InsertDirectory(lines, line, directory);
  }
  if (result == 0 && !foundPathLine) {
    char text[AUTOEXEC_LINE_TEXT + 1];
    std::size_t length = std::strlen(directory);
    std::memcpy(text, "PATH ", 5);
    std::memcpy(text + 5, directory, length);
    AutoexecLine* line = AutoexecLineNew(text, static_cast<std::uint32_t>(5 + length));
    if (line == nullptr) result = -1;
    else FarListPushFront(lines, line);
  }
  if (result == 0) result = WriteOutcome(path, fApply, fBackedUp, lines);
  FarListDestroy(lines);
  return result;
}

int RemoveFromAutoexecPath(const char* directory, int fApply) {
  char key[AUTOEXEC_KEY_SIZE];
  if (directory == nullptr || MakeSearchKey(directory, key) != 0) return -1;
  char path[AUTOEXEC_PATH_SIZE];
  LocateAutoexec(path);
  if (!FileReadable(path)) return 1;

  ListHead* lines = nullptr;
  int fRead = 0;
  if (ReadAutoexecLines(path, &lines, &fRead) != 0) return -1;
  bool fBackedUp = BackUp(path, fApply, fRead, lines);

  for (ListLink* link = lines->first; link != nullptr; link = link->next) {
    AutoexecLine* line = static_cast<AutoexecLine*>(ListPayload(link));
    std::size_t at = 0;
    std::size_t entryLength = 0;
    if (IsPathLine(line) && FindEntry(line, key, path[0], &at, &entryLength)) RemoveEntry(line, at, entryLength);
  }
  int result = WriteOutcome(path, fApply, fBackedUp, lines);
  FarListDestroy(lines);
  return result;
}

int FindInAutoexecPath(const char* directory) {
  char key[AUTOEXEC_KEY_SIZE];
  if (directory == nullptr || MakeSearchKey(directory, key) != 0) return 0;
  char path[AUTOEXEC_PATH_SIZE];
  LocateAutoexec(path);

  ListHead* lines = nullptr;
  int fRead = 0;
  if (ReadAutoexecLines(path, &lines, &fRead) != 0) return -1;
  int found = 0;
  for (ListLink* link = lines->first; link != nullptr && !found; link = link->next) {
    const AutoexecLine* line = static_cast<const AutoexecLine*>(ListPayload(link));
    std::size_t at = 0;
    std::size_t entryLength = 0;
    if (IsPathLine(line) && FindEntry(line, key, path[0], &at, &entryLength)) found = 1;
  }
  FarListDestroy(lines);
  return found;
}

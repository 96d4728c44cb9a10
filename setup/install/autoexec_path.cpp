// The product directory on the PATH statement of AUTOEXEC.BAT.
#include "setup/install/autoexec_path.h"

#include <cstring>

#include "lib/list.h"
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

// The search key: the directory in capitals (a to z only), without one
// trailing backslash. 0, or -1 when it does not fit its buffer.
int MakeSearchKey(const char* directory, char* key) {
  std::size_t length = TrimmedLength(directory);
  if (length >= AUTOEXEC_KEY_SIZE) return -1;
  for (std::size_t i = 0; i < length; ++i) key[i] = FoldLetter(directory[i]);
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

// Where the key stands in the line as a whole entry: an occurrence that the
// end of the line, ";", a TAB or a blank follows. -1 when there is none.
long FindEntry(const AutoexecLine* line, const char* key) {
  std::size_t keyLength = std::strlen(key);
  if (keyLength == 0) return -1;
  std::size_t length = line->nLength;
  for (std::size_t at = 0; at + keyLength <= length; ++at) {
    std::size_t i = 0;
    while (i < keyLength && FoldLetter(line->szText[at + i]) == key[i]) ++i;
    if (i < keyLength) continue;
    if (at + keyLength == length || EndsEntry(line->szText[at + keyLength])) return static_cast<long>(at);
  }
  return -1;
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
void RemoveEntry(AutoexecLine* line, std::size_t at, std::size_t keyLength) {
  std::size_t cut = keyLength;
  if (at + cut < line->nLength && line->szText[at + cut] == ';') ++cut;
  std::memmove(line->szText + at, line->szText + at + cut, line->nLength - at - cut + 1);
  line->nLength = static_cast<std::uint16_t>(line->nLength - cut);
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
  if (fApply && fRead) WriteAutoexecLines(path, "BAK", lines);

  int result = 0;
  bool foundPathLine = false;
  for (ListLink* link = lines->first; link != nullptr && result == 0;) {
    AutoexecLine* line = static_cast<AutoexecLine*>(ListPayload(link));
    link = link->next;
    if (!IsPathLine(line)) continue;
    foundPathLine = true;
    if (FindEntry(line, key) < 0) result = InsertDirectory(lines, line, directory);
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
  if (result == 0) result = WriteAutoexecLines(path, fApply ? "BAT" : "ZKW", lines);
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
  if (fApply && fRead) WriteAutoexecLines(path, "BAK", lines);

  std::size_t keyLength = std::strlen(key);
  for (ListLink* link = lines->first; link != nullptr; link = link->next) {
    AutoexecLine* line = static_cast<AutoexecLine*>(ListPayload(link));
    if (!IsPathLine(line)) continue;
    long at = FindEntry(line, key);
    if (at >= 0) RemoveEntry(line, static_cast<std::size_t>(at), keyLength);
  }
  int result = WriteAutoexecLines(path, fApply ? "BAT" : "ZKW", lines);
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
    if (IsPathLine(line) && FindEntry(line, key) >= 0) found = 1;
  }
  FarListDestroy(lines);
  return found;
}

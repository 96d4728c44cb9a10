// AUTOEXEC.BAT as a list of lines.
#include "setup/install/autoexec_lines.h"

#include <cstddef>
#include <cstring>

#include "host/dos/dos.h"
#include "lib/memory.h"
#include "lib/status.h"
#include "lib/stream.h"
#include "setup/install/path_helpers.h"
#include "setup/install/stream_close.h"

namespace {

const char kAutoexecOnC[] = "C:\\AUTOEXEC.BAT";

// The line being read: a far buffer that grows as the line does.
struct LineBuffer {
  char* pText;
  std::uint32_t nLength;
  std::uint32_t nSize;
};

int LineBufferAdd(LineBuffer* line, char c) {
  if (line->nLength + 1 > line->nSize) {
    std::uint32_t size = line->nSize * 2;
    if (size > AUTOEXEC_LONGEST_LINE) size = AUTOEXEC_LONGEST_LINE;
    if (line->nLength + 1 > size) return -1;
    char* grown = static_cast<char*>(FarResizeKeep(line->pText, static_cast<std::uint16_t>(size)));
    if (grown == nullptr) return -1;
    line->pText = grown;
    line->nSize = size;
  }
  line->pText[line->nLength++] = c;
  return 0;
}

int AppendLine(ListHead* lines, const LineBuffer* line) {
  AutoexecLine* record = AutoexecLineNew(line->pText, line->nLength);
  if (record == nullptr) return -1;
  FarListAppend(lines, record);
  return 0;
}

}  // namespace

void LocateAutoexec(char* path) {
  std::memcpy(path, kAutoexecOnC, sizeof kAutoexecOnC);
  if (FileReadable(path)) return;
  path[0] = 'A';
  if (FileReadable(path)) return;
  path[0] = 'C';
}

AutoexecLine* AutoexecLineNew(const char* text, std::uint32_t length) {
  if (length > AUTOEXEC_LONGEST_LINE) return nullptr;
  std::uint32_t size = offsetof(AutoexecLine, szText) + length + 3;
  AutoexecLine* record = static_cast<AutoexecLine*>(FarRecordNew(static_cast<std::uint16_t>(size)));
  if (record == nullptr) return nullptr;
  std::memcpy(record->szText, text, length);
  record->szText[length] = '\r';
  record->szText[length + 1] = '\n';
  record->szText[length + 2] = '\0';
  record->nLength = static_cast<std::uint16_t>(length + 2);
  return record;
}

int ReadAutoexecLines(const char* path, ListHead** lines, int* fRead) {
  *fRead = AUTOEXEC_ABSENT;
  *lines = FarListNew();
  if (*lines == nullptr) return -1;

  Stream* stream = nullptr;
  int opened = StreamOpen(&stream, path, OPEN_READ);
  if (opened != 0) {
    // A file that is there but cannot be opened is no missing file.
    bool absent = opened == ERR_OPEN - static_cast<int>(host::dos::kDosFileNotFound) ||
                  opened == ERR_OPEN - static_cast<int>(host::dos::kDosPathNotFound);
    if (!absent) *fRead = AUTOEXEC_UNREADABLE;
    return 0;
  }
  *fRead = AUTOEXEC_READ;

  LineBuffer line = {static_cast<char*>(FarAlloc(AUTOEXEC_LINE_TEXT + 1)), 0, AUTOEXEC_LINE_TEXT + 1};
  int result = line.pText != nullptr ? 0 : -1;
  // Line breaks are CR LF, CR alone or LF alone; every other byte, Ctrl-Z
  // and NUL included, belongs to the line. A byte read behind a lone CR
  // starts the next line.
  int pending = 0x100;
  while (result == 0) {
    int value = pending != 0x100 ? pending : StreamGetByte(stream);
    pending = 0x100;
    if (value < 0) {
      // The end of the file ends the last line; a failed read ends the
      // operation, so a half-read file is never written back.
      if (value != ERR_EOF) result = -1;
      else if (line.nLength > 0) result = AppendLine(*lines, &line);
      break;
    }
    if (value == '\r' || value == '\n') {
      if (value == '\r') {
        int next = StreamGetByte(stream);
        if (next != '\n') pending = next;
      }
      result = AppendLine(*lines, &line);
      line.nLength = 0;
      continue;
    }
    result = LineBufferAdd(&line, static_cast<char>(value));
  }

  if (line.pText != nullptr) FarFree(line.pText);
  stream->Close(stream);
  if (result != 0) {
    FarListDestroy(*lines);
    *lines = nullptr;
  }
  return result;
}

int WriteAutoexecLines(char* path, const char* extension, ListHead* lines) {
  char* dot = std::strchr(path, '.');
  if (dot != nullptr) {
    std::memcpy(dot + 1, extension, 3);
    dot[4] = '\0';
  }

  // Written whole through a temporary: a failed write leaves the file as
  // it was, never cut short.
  Stream* stream = nullptr;
  if (StreamOpen(&stream, path, OPEN_CREATE | OPEN_TRUNCATE | OPEN_READWRITE | OPEN_REPLACE) != 0) return -1;
  int result = 0;
  for (ListLink* link = lines->first; link != nullptr && result == 0; link = link->next) {
    const AutoexecLine* record = static_cast<const AutoexecLine*>(ListPayload(link));
    if (stream->WriteBlock(stream, record->szText, record->nLength) != record->nLength) result = -1;
  }
  if (CloseStream(stream) != 0) result = -1;
  return result;
}

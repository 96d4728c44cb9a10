#include "diskette/check_file.h"

#include <cstdio>
#include <cstring>

#include "diskette/checksum_pass.h"
#include "diskette/console_output.h"
#include "diskette/key_search.h"
#include "host/dos/dos.h"
#include "host/dos/drive/quoted_text.h"
#include "lib/status.h"

// WalkRootDirectory raises a found name to capitals before comparing it with this one, so a small
// letter here would keep the check file from being skipped.
const char CHECK_FILE_NAME[] = "DISKFILE.CHK";

// The first three must stay the same as the text in WriteRecord's format strings, blanks included,
// or a search would miss what was written.
static const char kLengthKey[] = "File Length: ";
static const char kCrcKey[] = "CRC-32: ";
static const char kMd5Key[] = "MD5: ";
static const char kLabelKey[] = "DISKETTE LABEL: ";

static int g_fCheckWriteFailed;

int CheckFileWriteFailed(void) { return g_fCheckWriteFailed; }
void NoteCheckFileWriteFailed(void) { g_fCheckWriteFailed = 1; }
void ResetCheckFileWriteFailed(void) { g_fCheckWriteFailed = 0; }

static void WriteCheck(Stream* check, const char* text) {
  if (StreamWriteString(check, text) != 0) g_fCheckWriteFailed = 1;
}

void FormatFileHeading(char* out, const char* fileName) {
  // A name is cut at 12 characters and padded to 13, so a blank stands before the dash: 6 + 13 + 2
  // characters and the terminator fill the 22 bytes.
  std::snprintf(out, HEADING_SIZE, "FILE: %-13.12s- ", fileName);
}

void PrintFileHeading(const char* fileName) {
  // Each byte of a 12-character name may take four characters escaped.
  char shown[4 * (FILE_NAME_SIZE - 1) + 1];
  std::snprintf(shown, sizeof shown, "%s", host::dos::EscapeName(fileName).c_str());
  // The name field keeps its width of 13 while the name fits in it, and at
  // least one blank after a longer one.
  std::size_t length = std::strlen(shown);
  ConsolePrintf("FILE: %s%*s- ", shown, static_cast<int>(length < 13 ? 13 - length : 1), "");
}

std::uint32_t DataFileLength(Stream* data) {
  std::int32_t length = 0;
  if (host::dos::System().FileLength(data->handle, &length) != 0) return 0;
  // The cast brings back lengths of 2 GiB and more, which the signed type holds as negative:
  // -2147483648 becomes 80000000 hex.
  return static_cast<std::uint32_t>(length);
}

static void FormatDigest(char* out) {
  // Each step writes two digits and a terminator that the next step overwrites, so `out` needs 33
  // bytes.
  for (int i = 0; i < 16; i++) std::snprintf(out + 2 * i, 3, "%02X", g_digest[i]);
}

// A data file read through its own stream, there and then.
struct StreamSums {
  Stream* data;
  const std::uint32_t* table;
  std::uint32_t length;
  std::uint16_t readBufferSize;
};

static int RunStreamPass(void* context, int fShowProgress, std::uint32_t* crc) {
  auto* sums = static_cast<StreamSums*>(context);
  return fShowProgress ? ChecksumPassWithDisplay(sums->data, sums->table, sums->length, sums->readBufferSize, crc)
                       : ChecksumPassQuiet(sums->data, sums->table, sums->length, crc);
}

// A read of the check file that came short of what was asked for only
// because the file ended is no failure; any other status is.
static int CheckReadFailed(const Stream* check) {
  return check->status != ERR_OK && check->status != ERR_SHORT_READ && check->status != ERR_EOF;
}

void ReportCheckFileUnreadable(void) {
  ConsolePrint(CHECK_FILE_NAME);
  ConsolePrint(" could not be read\n");
}

// A pass that met a read error ends the file's line with this report.
static void ReportUnreadable(void) { ConsolePrint(" could not be read\n"); }

int WriteRecordOf(Stream* check, const DataFileSums* data, const char* fileName, int fShowProgress) {
  char line[LINE_BUFFER_SIZE];
  FormatFileHeading(line, fileName);
  PrintFileHeading(fileName);

  std::uint32_t length = data->length;
  std::size_t used = std::strlen(line);
  std::snprintf(line + used, sizeof line - used, "File Length: %.8lX - CRC-32: ",
                static_cast<unsigned long>(length));

  // The record is written once the pass has gone through, so a file that
  // cannot be read leaves no record with wrong values behind.
  ConsolePrint("Generating CRC-32 ");
  std::uint32_t crc = 0;
  if (data->Run(data->context, fShowProgress, &crc) != 0) {
    ReportUnreadable();
    return FAIL_FILE_READ;
  }
  WriteCheck(check, line);

  std::snprintf(line, sizeof line, "%08lX  MD5: ", static_cast<unsigned long>(crc));
  FormatDigest(line + std::strlen(line));
  std::strcat(line, "\r\n");
  WriteCheck(check, line);
  ConsolePrint("- Done\n");
  return RECORD_DONE;
}

int WriteRecord(Stream* check, Stream* data, const char* fileName, const std::uint32_t* table,
                int fShowProgress, std::uint16_t readBufferSize) {
  StreamSums sums{data, table, DataFileLength(data), readBufferSize};
  DataFileSums of{sums.length, RunStreamPass, &sums};
  return WriteRecordOf(check, &of, fileName, fShowProgress);
}

static int FoldLetter(int c) { return (c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c; }

// Reads `count` value bytes after a key into `value` (terminated) and
// compares them with `expected`, letters without regard to case: 1 when
// they match, 0 when not, KEY_UNREADABLE when the read failed. A value cut
// short by the end of the file does not match.
static int ValueMatches(Stream* check, char* value, const char* expected, std::uint16_t count) {
  std::uint16_t got = DiskReadBlock(check, value, count);
  // A count above the one asked for is taken as nothing read, so the terminator stays inside
  // `value`, which needs `count` + 1 bytes.
  if (got > count) got = 0;
  value[got] = '\0';
  if (got != count) return CheckReadFailed(check) ? KEY_UNREADABLE : 0;
  for (std::uint16_t i = 0; i < count; i++) {
    if (FoldLetter(static_cast<unsigned char>(value[i])) != FoldLetter(static_cast<unsigned char>(expected[i])))
      return 0;
  }
  return 1;
}

// The keys end in a blank, so the text goes on without one; an empty key continues the heading
// already on the line.
static void ReportKeyMissing(const char* key) {
  ConsolePrint(key);
  ConsolePrint("not found in ");
  ConsolePrint(CHECK_FILE_NAME);
  ConsolePrint("\n\n");
}

static int CheckUnreadable(void) {
  ReportCheckFileUnreadable();
  return FAIL_CHECK_FILE_READ;
}

static void ReportFoundInstead(const char* value) {
  ConsolePrint(value);
  ConsolePrint(" found in ");
  ConsolePrint(CHECK_FILE_NAME);
  ConsolePrint("\n\n");
}

int VerifyRecordOf(Stream* check, const HeadingIndex* index, const DataFileSums* data, const char* fileName,
                   int fShowProgress) {
  char line[LINE_BUFFER_SIZE];
  char value[VALUE_BUFFER_SIZE];
  char heading[HEADING_SIZE];
  FormatFileHeading(heading, fileName);
  PrintFileHeading(fileName);

  // Every step that reads the check file may find it unreadable; the run
  // then stops, so the file's line ends with that and nothing else.
  int found = index ? HeadingIndexFind(index, check, heading) : FindKey(check, heading, 1);
  if (found == KEY_UNREADABLE) return CheckUnreadable();
  if (found == KEY_NOT_FOUND) {
    ReportKeyMissing("");
    return FAIL_FILE_NOT_FOUND;
  }
  found = FindKey(check, kLengthKey, 0);
  if (found == KEY_UNREADABLE) return CheckUnreadable();
  if (found == KEY_NOT_FOUND) {
    ReportKeyMissing(kLengthKey);
    return FAIL_LENGTH_KEY;
  }
  std::uint32_t length = data->length;
  std::snprintf(line, sizeof line, "%.8lX", static_cast<unsigned long>(length));
  int matches = ValueMatches(check, value, line, 8);
  if (matches == KEY_UNREADABLE) return CheckUnreadable();
  if (!matches) {
    ConsolePrintf("\n\tFile Length: %.8lX does not match\n\t             ", static_cast<unsigned long>(length));
    ReportFoundInstead(value);
    return FAIL_LENGTH_WRONG;
  }
  found = FindKey(check, kCrcKey, 0);
  if (found == KEY_UNREADABLE) return CheckUnreadable();
  if (found == KEY_NOT_FOUND) {
    ReportKeyMissing(kCrcKey);
    return FAIL_CRC_KEY;
  }

  ConsolePrint("Calculating CRC-32 ");
  ConsolePrint("and MD5 ");
  std::uint32_t crc = 0;
  if (data->Run(data->context, fShowProgress, &crc) != 0) {
    ReportUnreadable();
    return FAIL_FILE_READ;
  }
  std::snprintf(line, sizeof line, "%08lX", static_cast<unsigned long>(crc));
  matches = ValueMatches(check, value, line, 8);
  if (matches == KEY_UNREADABLE) return CheckUnreadable();
  if (!matches) {
    ConsolePrintf("\n\tCRC-32: %08lX does not match\n\t        ", static_cast<unsigned long>(crc));
    ReportFoundInstead(value);
    return FAIL_CRC_MISMATCH;
  }
  found = FindKey(check, kMd5Key, 0);
  if (found == KEY_UNREADABLE) return CheckUnreadable();
  if (found == KEY_NOT_FOUND) {
    ConsolePrint("- OK!\n");
    return RECORD_DONE;
  }
  FormatDigest(line);
  matches = ValueMatches(check, value, line, 32);
  if (matches == KEY_UNREADABLE) return CheckUnreadable();
  if (!matches) {
    ConsolePrint("\n\tMD5: ");
    ConsolePrint(line);
    ConsolePrint(" does not match\n\t     ");
    ReportFoundInstead(value);
    return FAIL_MD5_MISMATCH;
  }
  ConsolePrint("- OK!\n");
  return RECORD_DONE;
}

int VerifyRecord(Stream* check, const HeadingIndex* index, Stream* data, const char* fileName,
                 const std::uint32_t* table, int fShowProgress, std::uint16_t readBufferSize) {
  StreamSums sums{data, table, DataFileLength(data), readBufferSize};
  DataFileSums of{sums.length, RunStreamPass, &sums};
  return VerifyRecordOf(check, index, &of, fileName, fShowProgress);
}

// The label goes last and without a line end, so ShowRecordedLabel can take the end of the file as
// its end.
void WriteLabelTrailer(Stream* check, const char* label) {
  WriteCheck(check, kLabelKey);
  WriteCheck(check, label);
}

int ShowRecordedLabel(Stream* check) {
  // Searches from the start of the file, wherever the record checks have left the stream.
  int found = FindKey(check, kLabelKey, 1);
  if (found == KEY_UNREADABLE) return CheckUnreadable();
  if (found == KEY_NOT_FOUND) {
    ConsolePrint(kLabelKey);
    ConsolePrint(" not found in ");
    ConsolePrint(CHECK_FILE_NAME);
    ConsolePrint("\n\n");
    return FAIL_NO_LABEL;
  }
  char value[VALUE_BUFFER_SIZE];
  std::uint16_t got = DiskReadBlock(check, value, LABEL_SHOWN_MAX);
  if (got > LABEL_SHOWN_MAX) got = 0;
  // A label under 50 characters ends with the file, so a short read is normal: 12 characters give
  // a `got` of 12.
  if (got != LABEL_SHOWN_MAX && CheckReadFailed(check)) return CheckUnreadable();
  value[got] = '\0';
  ConsolePrintf("\nDiskette should be labeled: \"%.50s\"\n", value);
  return RECORD_DONE;
}

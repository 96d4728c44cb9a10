// The check file DISKFILE.CHK: one record per file, written in a creation
// run and verified in a comparison run, and the label trailer at its end.
#pragma once

#include <cstdint>

#include "diskette/heading_index.h"
#include "lib/stream.h"

extern const char CHECK_FILE_NAME[];  // "DISKFILE.CHK"

enum : std::uint16_t {
  FILE_NAME_SIZE = 13,
  HEADING_SIZE = 22,
  LINE_BUFFER_SIZE = 100,
  VALUE_BUFFER_SIZE = 100,
  LABEL_SHOWN_MAX = 50,
};

// Results of a record step; the failure codes are the program's exit codes.
enum : int {
  RECORD_DONE = 0,
  FAIL_FILE_NOT_FOUND = 3,
  FAIL_LENGTH_KEY = 4,     // leaves the walk
  FAIL_LENGTH_WRONG = 5,
  FAIL_CRC_KEY = 6,        // leaves the walk
  FAIL_CRC_MISMATCH = 7,
  FAIL_MD5_MISMATCH = 8,
  FAIL_FILE_OPEN = 9,      // leaves the walk
  FAIL_NO_LABEL = 10,
  FAIL_CHECK_FILE_OPEN = 11,
  FAIL_CHECK_FILE_WRITE = 12,
  FAIL_FILE_READ = 13,
  FAIL_CHECK_FILE_READ = 14,  // leaves the walk; no label step follows
  FAIL_FILE_TOO_LARGE = 15,
};

// "FILE: " and the name, blanks up to 13 characters of name field, "- ";
// `out` holds HEADING_SIZE bytes.
void FormatFileHeading(char* out, const char* fileName);
// Prints the heading as the console shows it: the name with the bytes a
// terminal would act on escaped, so a name on the disk cannot move the
// cursor or forge a line; other names print exactly as the heading is.
void PrintFileHeading(const char* fileName);

// Length of an open data file as the system reports it (0 when it cannot).
std::uint32_t DataFileLength(Stream* data);

// Where a record step gets a data file's values from: its length as it
// was when the file was opened, and the checksum pass, run when the step
// needs it (0 with the CRC-32 in *crc and the digest in g_digest, or the
// read failure), with or without the display.
struct DataFileSums {
  std::uint32_t length;
  int (*Run)(void* context, int fShowProgress, std::uint32_t* crc);
  void* context;
};

// The record steps below, with the file's values from `data`.
int WriteRecordOf(Stream* check, const DataFileSums* data, const char* fileName, int fShowProgress);
int VerifyRecordOf(Stream* check, const HeadingIndex* index, const DataFileSums* data, const char* fileName,
                   int fShowProgress);

// Appends the file's record and prints its console line. A file that
// cannot be read gets no record and FAIL_FILE_READ; else RECORD_DONE.
// Failed writes to the check file are remembered (CheckFileWriteFailed).
int WriteRecord(Stream* check, Stream* data, const char* fileName, const std::uint32_t* table,
                int fShowProgress, std::uint16_t readBufferSize);

// Prints the file's console line and compares the file with its record.
// The heading is looked up through `index` when given, else searched from
// the start of the check file. Returns RECORD_DONE or a failure code;
// FAIL_CHECK_FILE_READ when a read of the check file failed, which says
// nothing about the file.
int VerifyRecord(Stream* check, const HeadingIndex* index, Stream* data, const char* fileName,
                 const std::uint32_t* table, int fShowProgress, std::uint16_t readBufferSize);

// Creation run: "DISKETTE LABEL: " and the label as typed.
void WriteLabelTrailer(Stream* check, const char* label);
// Comparison run: shows the recorded label; RECORD_DONE, FAIL_NO_LABEL or
// FAIL_CHECK_FILE_READ.
int ShowRecordedLabel(Stream* check);
// Ends the console line of a check file that could not be read.
void ReportCheckFileUnreadable(void);

// Whether a write to the check file has failed since the last reset.
int CheckFileWriteFailed(void);
void NoteCheckFileWriteFailed(void);
void ResetCheckFileWriteFailed(void);

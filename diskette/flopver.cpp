#include "diskette/flopver.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "diskette/check_file.h"
#include "diskette/console_output.h"
#include "diskette/crc32.h"
#include "diskette/file_walk.h"
#include "diskette/hash_threads.h"
#include "diskette/heading_index.h"
#include "diskette/info_request.h"
#include "host/dos/dos.h"
#include "lib/memory.h"
#include "lib/path.h"
#include "lib/status.h"
#include "lib/stream.h"

enum : std::uint16_t {
  PROGRAM_NAME_SIZE = 9,
  DRIVE_TEXT_SIZE = 3,
  OWN_PATH_SIZE = 128,
  MAX_READ_BUFFER = 64000,
  EXIT_USAGE = 1,
};

static const char kUsageLines[][80] = {
    "\n   FlopVer is a floppy diskette CRC/MD5 checking program for use in Quality",
    "\n   Assurance and Quality Control of products developed by Orvane Systems.",
    "\n",
    "\n   When FlopVer is run on a diskette for the first time, it creates a",
    "\n   series of CRC/MD5 for each of the files in the root directory of the disk.",
    "\n   The CRC/MD5 numbers are stored in a check file on the diskette for later",
    "\n   use.  The user is asked to enter the label on the disk for verification.",
    "\n",
    "\n   When FlopVer is run on a diskette after the check file has been",
    "\n   created it generates new CRC/MD5 values and compares them with the CRC/MD5",
    "\n   values in the check file.  If any discrepancies are found the user",
    "\n   is notified.  The diskette label is shown for verification.",
    "\n",
    "\n   -q      Suppresses the CRC-32/MD5 status display",
};

// Everything one run holds, from the command line to the verdict.
struct FlopverRun {
  char szProgram[PROGRAM_NAME_SIZE];
  char szDrive[DRIVE_TEXT_SIZE];
  std::int16_t fShowProgress;
  std::int16_t fCreate;
  std::int16_t failure;
  std::uint32_t* crcTable;
  char* pszLine;   // LINE_BUFFER_SIZE: check-file path, patterns, the typed label
  char* pszValue;  // VALUE_BUFFER_SIZE
  Stream* check;
  DirSearch* search;
  HeadingIndex headings;
  // The read buffer of every data file, found by one probe for the run;
  // null when memory allows no more than a stream's own buffer.
  std::uint8_t* readBuffer;
  std::uint16_t readBufferSize;
};

static FlopverRun g_run;

static const char* FailureReason(int failure) {
  switch (failure) {
    case FAIL_FILE_NOT_FOUND: return "File not found.";
    case FAIL_LENGTH_KEY: return "File length not found in DISKFILE.CHK.";
    case FAIL_LENGTH_WRONG: return "File length wrong.";
    case FAIL_CRC_KEY: return "CRC-32 not found in DISKFILE.CHK.";
    case FAIL_CRC_MISMATCH: return "CRC-32 mismatch.";
    case FAIL_MD5_MISMATCH: return "MD5 mismatch.";
    case FAIL_FILE_OPEN: return "File could not be opened.";
    case FAIL_NO_LABEL: return "No disk label found in DISKFILE.CHK.";
    case FAIL_CHECK_FILE_WRITE: return "Check file could not be written.";
    case FAIL_FILE_READ: return "File could not be read.";
    case FAIL_CHECK_FILE_READ: return "Check file could not be read.";
    case FAIL_FILE_TOO_LARGE: return "File too large for DISKFILE.CHK.";
    default: return "";
  }
}

// What a DOS error says of a check file that could not be looked at; null
// for one without words of its own.
static const char* DosErrorText(int error) {
  switch (error) {
    case host::dos::kDosReadFault: return "read fault";
    case host::dos::kDosGeneralFailure: return "general failure";
    case host::dos::kDosAccessDenied: return "access denied";
    default: return nullptr;
  }
}

// The drive number of the drive text, or -1 when it names no drive.
static int DriveNumber(void) {
  char letter = g_run.szDrive[0];
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return -1;
  return letter - 'A';
}

// Whether the drive of the drive text is there but not ready. The run-time
// library's error number says only "access denied" for that, so the drive
// itself is asked.
static int DriveNotReady(void) {
  int drive = DriveNumber();
  return drive >= 0 && host::dos::System().GetDriveInfo(drive, nullptr) == host::dos::kDosNotReady;
}

// The reason an open or create failed, from the library's code.
static void DescribeOpenFailure(int status, int fCreate, char* out, std::size_t size) {
  const char* text = nullptr;
  if (DriveNotReady()) {
    // Held by another program, the diskette is in the drive all the same.
    std::snprintf(out, size, "the drive is not ready (%s)",
                  host::dos::System().DriveInUse(DriveNumber()) ? "the image is in use by another program"
                                                                : "no diskette in it?");
    return;
  }
  switch (status) {
    case ERR_NO_MEMORY: text = "not enough memory"; break;
    case ERR_OPEN - 2: text = "no such file or directory (is the drive there?)"; break;
    case ERR_OPEN - 12: text = "not enough memory"; break;
    case ERR_OPEN - 13: text = fCreate ? "access denied (is the diskette write-protected?)" : "access denied"; break;
    case ERR_OPEN - 19: text = "no such drive"; break;
    case ERR_OPEN - 24: text = "too many open files"; break;
    case ERR_OPEN - 27: text = "the file is too large"; break;
    case ERR_OPEN - 28: text = "no space left on the diskette"; break;
    case ERR_OPEN - 30: text = "the diskette is write-protected"; break;
    default: break;
  }
  if (text)
    std::snprintf(out, size, "%s", text);
  else
    std::snprintf(out, size, "error %d", status);
}

// The base name of the program's own path, '/' read as '\'.
static void TakeProgramName(const char* ownPath) {
  char path[OWN_PATH_SIZE];
  const char* start = ownPath ? ownPath : "";
  std::size_t length = std::strlen(start);
  if (length >= sizeof path) {
    // Only the last component matters, and its start holds the base name:
    // keep what follows the last separator (a longer component is cut at
    // its end below).
    const char* cut = start;
    for (const char* p = start; *p; p++)
      if (*p == '/' || *p == '\\' || (*p == ':' && p != start)) cut = p + 1;
    start = cut;
  }
  std::snprintf(path, sizeof path, "%s", start);
  for (char* p = path; *p; p++)
    if (*p == '/') *p = '\\';
  char directory[SPLIT_DIRECTORY_SIZE], extension[SPLIT_EXTENSION_SIZE];
  SplitPath(path, directory, g_run.szProgram, extension);
  if (g_run.szProgram[0] == '\0') std::snprintf(g_run.szProgram, sizeof g_run.szProgram, "FLOPVER");
}

static void PrintBanner(void) {
  ConsolePrintf("%.8s -- FlopVerify    CRC-32/MD5 disk duplication checker    ", g_run.szProgram);
  for (std::size_t n = std::strlen(g_run.szProgram); n < 8; n++) ConsolePrint(" ");
  ConsolePrintf("Version %7.4f\n\n", 92.0505);
}

static void PrintUsage(void) {
  ConsolePrintf("Usage: %.8s <drive> [-q]\n", g_run.szProgram);
  for (const char* line : kUsageLines) ConsolePrint(line);
}

static void ScanArguments(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (!arg || arg[0] == '\0') continue;
    if ((arg[0] == '/' || arg[0] == '-') && (arg[1] == 'q' || arg[1] == 'Q')) g_run.fShowProgress = 0;
    if (arg[1] == ':') {
      g_run.szDrive[0] = arg[0];
      g_run.szDrive[1] = ':';
      g_run.szDrive[2] = '\0';
    }
  }
}

// The largest buffer up to `wanted` bytes that memory allows, found by
// taking a far block and giving it back at once.
static std::uint16_t ProbeBufferSize(std::uint16_t wanted, int* fObtained) {
  std::uint16_t size = wanted;
  void* block = FarAllocUpTo(&size);
  *fObtained = block != nullptr;
  if (block) FarFree(block);
  return size;
}

static int OpenCheckFile(void) {
  char* path = g_run.pszLine;
  std::snprintf(path, LINE_BUFFER_SIZE, "%s\\%s", g_run.szDrive, CHECK_FILE_NAME);
  std::uint8_t attributes = 0;
  const int found = host::dos::System().GetAttributes(path, &attributes);
  // Only "not there" starts a creation run. A drive that is missing or not
  // ready fails the create below and says so; any other failure (a read
  // fault, a general failure, access denied) leaves it unknown whether a
  // check file is there, and a creation run would write over one.
  if (found != host::dos::kDosOk && found != host::dos::kDosFileNotFound && found != host::dos::kDosPathNotFound &&
      found != host::dos::kDosInvalidDrive && found != host::dos::kDosNotReady) {
    const char* text = DosErrorText(found);
    if (text)
      ConsolePrintf("\nCheck file %s could not be read: %s.\n", path, text);
    else
      ConsolePrintf("\nCheck file %s could not be read: DOS error %d.\n", path, found);
    g_run.check = nullptr;
    return FAIL_CHECK_FILE_READ;
  }
  g_run.fCreate = found != host::dos::kDosOk;

  int status = StreamOpen(&g_run.check, path, g_run.fCreate ? (OPEN_CREATE | OPEN_TRUNCATE | OPEN_READWRITE)
                                                             : OPEN_READ);
  if (status != 0) {
    char reason[80];
    DescribeOpenFailure(status, g_run.fCreate, reason, sizeof reason);
    ConsolePrintf("\nCheck file %s could not be %s: %s.\n", path, g_run.fCreate ? "created" : "opened", reason);
    g_run.check = nullptr;
    return FAIL_CHECK_FILE_OPEN;
  }

  if (g_run.fCreate) {
    // Until its label is written the check file records only part of the
    // diskette; a run stopped before that must not leave it to be compared
    // against.
    host::dos::System().RemoveOnStop(path, true);
    ConsolePrintf("Creating %s on drive %s\n", CHECK_FILE_NAME, g_run.szDrive);
    return 0;
  }
  std::int32_t length = 0;
  if (host::dos::System().FileLength(g_run.check->handle, &length) != 0 || length < 0) length = 0;
  std::uint16_t wanted = static_cast<std::uint16_t>(length > MAX_READ_BUFFER ? std::int32_t{MAX_READ_BUFFER} : length);
  if (wanted > STREAM_BUFFER_SIZE) {
    int fObtained = 0;
    std::uint16_t size = ProbeBufferSize(wanted, &fObtained);
    if (fObtained && size > STREAM_BUFFER_SIZE) StreamSetBuffer(g_run.check, size);
  }
  ConsolePrintf("Comparing files on drive %s with %s\n", g_run.szDrive, CHECK_FILE_NAME);
  return 0;
}

static void SetFailure(int failure) {
  if (failure != RECORD_DONE) g_run.failure = static_cast<std::int16_t>(failure);
}

// The run's read buffer: the largest block up to MAX_READ_BUFFER bytes
// that memory allows, probed once and kept for every file (zeroed when
// taken, as every far block is).
static void TakeReadBuffer(void) {
  std::uint16_t size = MAX_READ_BUFFER;
  void* block = FarAllocUpTo(&size);
  g_run.readBufferSize = size;
  if (block && size <= STREAM_BUFFER_SIZE) {
    FarFree(block);
    block = nullptr;
  }
  g_run.readBuffer = static_cast<std::uint8_t*>(block);
}

// Every ordinary file of the root directory, in directory order. Returns
// 0, or 1 when the directory search could not even start.
static int WalkRootDirectory(void) {
  char directory[SPLIT_DIRECTORY_SIZE], name[SPLIT_NAME_SIZE], extension[SPLIT_EXTENSION_SIZE];
  char pattern[DIRSEARCH_PATTERN_SIZE];
  TakeReadBuffer();
  std::snprintf(g_run.pszLine, LINE_BUFFER_SIZE, "%s\\*.*", g_run.szDrive);
  SplitPath(g_run.pszLine, directory, name, extension);
  std::snprintf(pattern, sizeof pattern, "%s.%s", name, extension);
  g_run.search = DirSearchOpen(directory, pattern, 0);
  if (!g_run.search) return 1;

  WalkSetup setup{g_run.search, g_run.crcTable, g_run.fShowProgress, g_run.readBufferSize, g_run.readBuffer,
                  g_run.readBufferSize, HashThreads(),
                  DriveNumber() >= 0 && host::dos::System().ReadsInParallel(DriveNumber())};
  FileWalkBegin(&setup);
  WalkFile* file = nullptr;
  while (FileWalkNext(&file)) {
    if (file->opened == FAIL_FILE_TOO_LARGE) {
      PrintFileHeading(file->szFile);
      ConsolePrintf("too large for %s\n", CHECK_FILE_NAME);
      SetFailure(FAIL_FILE_TOO_LARGE);
      FileWalkDone();
      continue;
    }
    if (file->opened != 0) {
      PrintFileHeading(file->szFile);
      ConsolePrint(" could not be opened");
      SetFailure(FAIL_FILE_OPEN);
      FileWalkDone();
      break;
    }
    int result = g_run.fCreate
                     ? WriteRecordOf(g_run.check, &file->sums, file->szFile, g_run.fShowProgress)
                     : VerifyRecordOf(g_run.check, &g_run.headings, &file->sums, file->szFile, g_run.fShowProgress);
    SetFailure(result);
    FileWalkDone();
    if (result == FAIL_LENGTH_KEY || result == FAIL_CRC_KEY || result == FAIL_CHECK_FILE_READ) break;
  }
  FileWalkEnd();
  DirSearchClose(g_run.search);
  g_run.search = nullptr;
  return 0;
}

static void LabelStep(void) {
  if (g_run.fCreate) {
    ConsolePrint("\nEnter the label on this diskette (50 characterss or less)");
    ConsolePrint("\nLABEL: ");
    // The host cuts a longer line at 99 characters and drops the rest.
    ConsoleFlush();
    if (!host::dos::System().ConsoleReadLine(g_run.pszLine, LINE_BUFFER_SIZE)) g_run.pszLine[0] = '\0';
    WriteLabelTrailer(g_run.check, g_run.pszLine);
  } else {
    SetFailure(ShowRecordedLabel(g_run.check));
  }
}

// Writes out what the check file still buffers and closes it; a creation
// run whose check file is not completely on the diskette fails.
static void CloseCheckFile(void) {
  if (!g_run.check) return;
  if (g_run.fCreate) {
    if (StreamFlush(g_run.check) != 0) {
      NoteCheckFileWriteFailed();
      // Drop the bytes that could not be written so the stream can close.
      StreamSetBuffer(g_run.check, 0);
    }
    if (DiskClose(g_run.check) != 0) NoteCheckFileWriteFailed();
  } else {
    DiskClose(g_run.check);
  }
  g_run.check = nullptr;
}

static void ReleaseRun(void) {
  HeadingIndexClear(&g_run.headings);
  if (g_run.crcTable) NearFree(g_run.crcTable);
  if (g_run.pszLine) NearFree(g_run.pszLine);
  if (g_run.pszValue) NearFree(g_run.pszValue);
  if (g_run.readBuffer) FarFree(g_run.readBuffer);
  g_run.readBuffer = nullptr;
  g_run.crcTable = nullptr;
  g_run.pszLine = g_run.pszValue = nullptr;
}

static int RunFlopver(int argc, char** argv) {
  HeadingIndexClear(&g_run.headings);
  g_run.szDrive[0] = '\0';
  g_run.fShowProgress = 1;
  g_run.fCreate = 0;
  g_run.failure = 0;
  g_run.check = nullptr;
  g_run.readBuffer = nullptr;
  g_run.search = nullptr;
  g_run.crcTable = nullptr;
  ResetCheckFileWriteFailed();
  g_run.pszLine = static_cast<char*>(NearAlloc(LINE_BUFFER_SIZE));
  g_run.pszValue = static_cast<char*>(NearAlloc(VALUE_BUFFER_SIZE));

  TakeProgramName(argc > 0 ? argv[0] : "");
  InfoRequest request = FindInfoRequest(argc, argv);
  if (request == INFO_VERSION) {
    PrintVersionLine();
    ReleaseRun();
    return 0;
  }
  PrintBanner();
  if (request == INFO_HELP) {
    PrintHelpText(g_run.szProgram);
    ReleaseRun();
    return 0;
  }
  ScanArguments(argc, argv);
  if (g_run.szDrive[1] != ':') {
    PrintUsage();
    ReleaseRun();
    return EXIT_USAGE;
  }
  if (!g_run.pszLine || !g_run.pszValue) {
    ConsolePrint("\nNot enough memory\n");
    ReleaseRun();
    return EXIT_USAGE;
  }
  g_run.crcTable = static_cast<std::uint32_t*>(NearAlloc(CRC_TABLE_BYTES));
  if (!g_run.crcTable) {
    ConsolePrint("\nNo roon to make crc32 table\n");
    ReleaseRun();
    return EXIT_USAGE;
  }
  BuildCrcTable(g_run.crcTable);

  int failure = OpenCheckFile();
  if (failure != 0) {
    if (failure == FAIL_CHECK_FILE_READ) ConsolePrintf("\nFAILED TEST!!!\a  - %s\n", FailureReason(failure));
    ReleaseRun();
    return failure;
  }
  // A check file that cannot be read is no record of anything: the
  // comparison stops before its first file.
  if (!g_run.fCreate && HeadingIndexBuild(&g_run.headings, g_run.check) != 0) {
    ReportCheckFileUnreadable();
    SetFailure(FAIL_CHECK_FILE_READ);
  } else if (WalkRootDirectory() != 0) {
    ConsolePrint("\nNot enough memory\n");
    bool fCreated = g_run.fCreate != 0;
    CloseCheckFile();
    // A check file begun by this run holds no records: left on the
    // diskette, it would make the next run compare against nothing.
    if (fCreated) {
      std::snprintf(g_run.pszLine, LINE_BUFFER_SIZE, "%s\\%s", g_run.szDrive, CHECK_FILE_NAME);
      host::dos::System().Delete(g_run.pszLine);
    }
    ReleaseRun();
    return EXIT_USAGE;
  }
  // After an unreadable check file, a label read from it would be no more
  // trustworthy than the records.
  if (g_run.failure != FAIL_CHECK_FILE_READ) LabelStep();

  if (g_run.fCreate) {
    CloseCheckFile();
    std::snprintf(g_run.pszLine, LINE_BUFFER_SIZE, "%s\\%s", g_run.szDrive, CHECK_FILE_NAME);
    if (CheckFileWriteFailed()) {
      SetFailure(FAIL_CHECK_FILE_WRITE);
      // A check file cut short would make the next run blame the diskette
      // for records it never got: it goes, so that run records afresh. A
      // drive that refuses the removal too (write-protected, or a volume
      // found damaged and taken read-only) keeps it.
      if (host::dos::System().Delete(g_run.pszLine) != 0) host::dos::System().RemoveOnStop(g_run.pszLine, false);
    } else {
      // The record is as complete as this run makes it.
      host::dos::System().RemoveOnStop(g_run.pszLine, false);
    }
  }
  if (g_run.failure == 0)
    ConsolePrint("\nDone!\n");
  else
    ConsolePrintf("\nFAILED TEST!!!\a  - %s\n", FailureReason(g_run.failure));
  CloseCheckFile();
  ReleaseRun();
  return g_run.failure;
}

int FlopverMain(int argc, char** argv) {
  int exitCode = RunFlopver(argc, argv);
  ConsoleFlush();
  return exitCode;
}

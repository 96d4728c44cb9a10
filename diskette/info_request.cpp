/*
 * Sorts the command line into a help request, a version request or neither, and prints the
 * matching text through the console functions; the search itself prints nothing, so the caller has
 * to act on its result by calling a printer.
 */
#include "diskette/info_request.h"

#include <cstring>

#include "diskette/console_output.h"
#include "zkmedia/version.h"

// Printed in array order after the usage line, from which the first entry sets it off by a blank
// line. The loop adds no newline, so an entry must bring its own.
static const char* const kHelpLines[] = {
    "\n",
    "  <drive>   the drive letter and colon, such as a:; printed as typed\n",
    "  -q        no CRC-32/MD5 percentage display while files are read; every\n",
    "            argument of - or / and q or Q does the same: -q, /q, -Q, /Q, -quiet\n",
    "  --help    this text\n",
    "  --version the program's version\n",
    "Every other argument is ignored. Without a drive the usage text is shown and\n",
    "the exit code is 1.\n",
    "\n",
    "The first run over a diskette records DISKFILE.CHK; every later run compares\n",
    "the files with it.\n",
    "\n",
    "Exit codes:\n",
    "   0  every file passed\n",
    "   1  no drive given, or no memory for the CRC table\n",
    "   3  a file has no record in the check file\n",
    "   4  a record has no File Length field\n",
    "   5  a recorded length differs\n",
    "   6  a record has no CRC-32 field\n",
    "   7  a CRC-32 differs\n",
    "   8  an MD5 digest differs\n",
    "   9  a file could not be opened\n",
    "  10  the check file holds no diskette label\n",
    "  11  the check file could not be created or opened\n",
    "  12  the check file could not be written completely\n",
    "  13  a file could not be read to its end\n",
    "  14  the check file could not be read\n",
    "  15  a file of 4 GiB or more\n",
    "The last failure gives the code. More: man flopver, man diskfile.chk.\n",
};

InfoRequest FindInfoRequest(int argc, char** argv) {
  for (int i = 1; i < argc; i++) {
    // strcmp must not be given a null pointer, so such entries are passed over.
    if (!argv[i]) continue;
    // The whole argument must match, case included: `a: --version --help` ends the loop at i = 2
    // with INFO_VERSION.
    if (std::strcmp(argv[i], "--help") == 0) return INFO_HELP;
    if (std::strcmp(argv[i], "--version") == 0) return INFO_VERSION;
  }
  return INFO_NONE;
}

void PrintVersionLine(void) {
  ConsolePrint("flopver (zkmedia) " ZK_PROJECT_VERSION "\n");
}

void PrintHelpText(const char* program) {
  // The precision cuts the program name to its first eight characters.
  ConsolePrintf("Usage: %.8s <drive> [-q]\n", program);
  for (const char* line : kHelpLines) ConsolePrint(line);
}

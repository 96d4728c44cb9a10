// FLOPVER, the diskette checker: records every ordinary file of a drive's
// root directory in DISKFILE.CHK on its first run and verifies the files
// against it on every later run.
#pragma once

// One run from the command line to the verdict; returns the exit code.
int FlopverMain(int argc, char** argv);

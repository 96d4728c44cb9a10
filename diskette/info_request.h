// The checker's answers to `--help` and `--version`: an argument exactly
// one of them, anywhere on the command line, is answered before any drive
// is looked at. The first such argument decides.
#pragma once

enum InfoRequest { INFO_NONE, INFO_HELP, INFO_VERSION };

InfoRequest FindInfoRequest(int argc, char** argv);
// The version line, "flopver (zkmedia) <version>".
void PrintVersionLine(void);
// What follows the banner for --help: the usage, every spelling of -q and
// the exit codes, each line ending in a newline.
void PrintHelpText(const char* program);

// The setup program's answers to `--help` and `--version`: only as the
// first word of the command line, before anything of the virtual PC is
// read. Any other first word is the source directory (one named --help is
// written .\--help).
#pragma once

// The exit status when argv[1] asks for help or the version (the answer
// written to standard output), or -1 when the run goes on.
int AnswerInfoRequest(int argc, char** argv, const char* program);

#include "setup/info_request.h"

#include <cstdio>
#include <cstring>

#include "zkmedia/version.h"

int AnswerInfoRequest(int argc, char** argv, const char* program) {
  if (argc < 2 || !argv[1]) return -1;
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("%s (zkmedia) %s\n", program, ZK_PROJECT_VERSION);
    return 0;
  }
  if (std::strcmp(argv[1], "--help") != 0) return -1;
  std::printf(
      "Usage: %s [SOURCEDIR [DESTDIR]]\n"
      "       %s --help | --version\n"
      "Sets up the product for Windows 3.x on a virtual PC of host directories and\n"
      "disk images (see zkmedia(7)).\n"
      "\n"
      "  SOURCEDIR   the distribution disks as a DOS path, such as A:\\ (empty: the root\n"
      "              of the current drive); a directory named --help is .\\--help\n"
      "  DESTDIR     an existing directory: the product copied there, with no dialog\n"
      "  --help      this text\n"
      "  --version   the program's version\n"
      "\n"
      "The drives, the front end and the response file come from ZKMEDIA_ variables.\n"
      "Exit statuses and the rest: man %s, man zkmedia.\n",
      program, program, program);
  return 0;
}

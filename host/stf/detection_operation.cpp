// The directory test of the detection library.
#include "host/stf/detection.h"
#include "host/stf/setup_toolkit.h"
#include "host/stf/toolkit.h"

int DirectoryPresent(const char* directory) {
  host::stf::Called("DirectoryPresent");
  return directory != nullptr && host::stf::DirectoryIsPresent(directory) ? 1 : 0;
}

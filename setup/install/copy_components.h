// The copy step: the INF source description, the destination checks, one
// queued INF section per selected component, the space check and the copy,
// condensed into one result code.
#pragma once

#include <cstdint>

enum : std::int16_t {
  COPY_OK = 0,
  COPY_ERR_SOURCE = -1,      // the INF source description cannot be read
  COPY_ERR_CREATE = -2,      // the destination directory cannot be created
  COPY_ERR_WRITABLE = -3,    // the destination directory cannot be written
  COPY_ERR_SECTION = -4,     // a selected section cannot be queued
  COPY_ERR_INCOMPLETE = -6,  // the copy ended before completion
  COPY_ERR_FAILED = -7,      // the copy failed
  COPY_ERR_DISKSPACE = -13,  // the queued files do not fit
};

enum : std::uint16_t { COPY_WORK_AREA_SIZE = 32 };

// INF file name, source directory, destination directory (either may end
// in a backslash). The first call of a run reads the source description;
// later calls clear the queue the earlier one left instead.
std::int16_t CopyComponents(const char* pszInfName, const char* pszSourceDir, const char* pszDestDir);

// Back to the state at program start (source description not read, work
// areas zero), for a new run in the same process.
void ResetCopyComponents(void);

/*
 * Runs the copy as a chain of steps; the first one that fails ends it with its own code, and the
 * later steps are not tried. The source description is read once, and its flag stays set when a
 * later step fails, so another call only clears the queue before building it afresh.
 * ResetCopyComponents drops the flag, which makes the next call read the description again.
 */
#include "setup/install/copy_components.h"

#include <cstring>

#include "setup/components.h"
#include "setup/install/path_helpers.h"
#include "setup/install/toolkit_binding.h"

// 1 once the INF source description has been read in this run.
static std::int16_t fSourceRead = 0;
// Handed to the space check; never read here.
static char abShortfallWork[3][COPY_WORK_AREA_SIZE];

void ResetCopyComponents(void) {
  fSourceRead = 0;
  std::memset(abShortfallWork, 0, sizeof abShortfallWork);
}

std::int16_t CopyComponents(const char* pszInfName, const char* pszSourceDir, const char* pszDestDir) {
  if (fSourceRead == 0) {
    if (SourceOpen(JoinPath(pszSourceDir, pszInfName), 1, 0) == 0) return COPY_ERR_SOURCE;
  } else {
    CopyQueueClear();
  }
  fSourceRead = 1;

  if (DestinationCreate(pszDestDir, 1) == 0) return COPY_ERR_CREATE;
  if (DestinationWritable(pszDestDir) == 0) return COPY_ERR_WRITABLE;

  for (int nIndex = FirstComponentIndex(); nIndex <= LastComponentIndex(); ++nIndex) {
    const char* pszSection = GetSelectedComponent(nIndex);
    if (pszSection == nullptr) continue;
    if (CopyQueueAddSection(pszSection, pszSourceDir, pszDestDir) == 0) return COPY_ERR_SECTION;
  }

  if (CopyQueueShortfall(abShortfallWork[0], abShortfallWork[1], abShortfallWork[2]) > 0) {
    return COPY_ERR_DISKSPACE;
  }

  const int nRun = CopyQueueRun(FrameToken());
  // 48 is also above 0, so this test must come before the general one, which would turn it into
  // COPY_ERR_FAILED.
  if (nRun == 48) return COPY_ERR_INCOMPLETE;
  if (nRun > 0) return COPY_ERR_FAILED;
  return COPY_OK;
}

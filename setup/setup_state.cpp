#include "setup/setup_state.h"

#include <cstring>

#include "setup/exit_status.h"

namespace {
const char kEmptyCaption[] = "";
}

SetupState gSetupState = {
    0, 0, kEmptyCaption, "", "", 0, "", "", "", "", "", 0, 0, 106, 101, 2, 0, 0, "", "", EXIT_ERROR, 0, 0,
};

void ResetSetupState() {
  std::memset(&gSetupState, 0, sizeof gSetupState);
  gSetupState.pszCaption = kEmptyCaption;
  gSetupState.idInstallOption = 106;
  gSetupState.idNetworkOption = 101;
  gSetupState.nAutoexecAnswer = 2;
  gSetupState.nExitStatus = EXIT_ERROR;
}

// The Setup Toolkit operations the setup program is bound to (frame,
// install, common and detection libraries), as the install code sees them.
#pragma once

#include "host/stf/setup_toolkit.h"

// The speaker the running program uses, and its installation.
#include "host/dos/speaker.h"
#include "host/dos/pc/virtual_pc.h"

namespace host::dos {
namespace {

Speaker*& Installed() {
  static Speaker* installed = nullptr;
  return installed;
}

}  // namespace

Speaker& SystemSpeaker() {
  Speaker*& installed = Installed();
  if (installed == nullptr) {
    static Speaker* fallback = CreateHostSpeaker().release();
    installed = fallback;
  }
  return *installed;
}

ScopedSpeaker::ScopedSpeaker(Speaker& speaker) : previous_(Installed()) { Installed() = &speaker; }

ScopedSpeaker::~ScopedSpeaker() { Installed() = previous_; }

}  // namespace host::dos

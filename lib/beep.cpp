// The warning beep, on the host's speaker. A unit of duration is one
// millisecond of sound.
#include "host/dos/speaker.h"
#include "lib/memory.h"

void Beep(std::uint16_t frequency, std::uint16_t duration) { host::dos::SystemSpeaker().Beep(frequency, duration); }

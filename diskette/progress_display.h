// The percentage display of a checksum pass: " 00%" at the start, the two
// digits rewritten in place at every progress point, "100% " at the end.
#pragma once

#include <cstdint>

void ProgressBegin(void);
void ProgressShow(std::int16_t percent);
void ProgressEnd(void);

// The percentage of `length` that `counter` bytes make, 0 to 99 while
// reading. Computed in 64 bits so that files over 42,949,672 bytes show
// the right value; a zero length (a file that grew after it was measured)
// shows 99.
std::int16_t ProgressPercent(std::uint32_t counter, std::uint32_t length);

// DOS packed dates and times against host time, in local time as DOS keeps
// them (two-second steps, 1980 to 2107).
#pragma once

#include <ctime>
#include <cstdint>

namespace host::dos {

// The DOS date and time of a host moment; before 1980 gives 1 Jan 1980,
// after 2107 its last second.
void PackTime(time_t when, std::uint16_t* time, std::uint16_t* date);
// The host moment a DOS date and time stand for; false when a field is out
// of range.
bool UnpackTime(std::uint16_t time, std::uint16_t date, time_t* when);

}  // namespace host::dos

#include "host/dos/drive/dos_time.h"

namespace host::dos {
namespace {

// The moment a local date and time stand for. mktime would do, but it reads
// the time-zone file again on every call; localtime_r reads it only once.
time_t LocalToUtc(struct tm local) {
  const time_t asUtc = ::timegm(&local);
  struct tm seen;
  time_t when = asUtc;
  // Two rounds: the offset found at the first guess may differ from the
  // one in force at the moment itself (a change of summer time between).
  for (int round = 0; round < 2; ++round) {
    if (::localtime_r(&when, &seen) == nullptr) return asUtc;
    when = asUtc - seen.tm_gmtoff;
  }
  return when;
}

}  // namespace

void PackTime(time_t when, std::uint16_t* time, std::uint16_t* date) {
  struct tm tm;
  localtime_r(&when, &tm);
  if (tm.tm_year < 80) {  // DOS dates start in 1980
    *time = 0;
    *date = (1 << 5) | 1;
    return;
  }
  if (tm.tm_year > 207) tm = {0, 59, 23, 31, 11, 207, 0, 0, 0, 0, nullptr};
  *time = static_cast<std::uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
  *date = static_cast<std::uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

bool UnpackTime(std::uint16_t time, std::uint16_t date, time_t* when) {
  struct tm tm = {};
  tm.tm_sec = (time & 0x1F) * 2;
  tm.tm_min = (time >> 5) & 0x3F;
  tm.tm_hour = time >> 11;
  tm.tm_mday = date & 0x1F;
  tm.tm_mon = ((date >> 5) & 0x0F) - 1;
  tm.tm_year = (date >> 9) + 80;
  if (tm.tm_sec > 59 || tm.tm_min > 59 || tm.tm_hour > 23 || tm.tm_mday < 1 || tm.tm_mon < 0 || tm.tm_mon > 11) {
    return false;
  }
  *when = LocalToUtc(tm);
  return true;
}

}  // namespace host::dos

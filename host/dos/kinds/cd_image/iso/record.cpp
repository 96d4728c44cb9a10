// Directory records: the fixed part, the identifier made into the name DOS
// sees, and the recording date as a moment.
#include "host/dos/kinds/cd_image/iso/record.h"

#include <string>

namespace host::dos::iso {
namespace {

constexpr std::size_t kFixedPart = 33;  // bytes before the identifier

std::uint32_t Get32(const unsigned char* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}

// Days from 1970-01-01 to a civil date of the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<std::int64_t>(dayOfEra) - 719468;
}

// The identifier as DOS sees it through a CD-ROM driver, but for the case
// of letters: a file's identifier ends in ";" and its version, and the
// separator dot of a name without extension ("README.;1") goes too. The
// case stays as recorded, so that the alias of a name that is not 8.3 is
// the one the host directory the CD was made from gives it (the alias
// rule hashes the name's bytes); the DOS names fold it.
std::string DosSideName(const unsigned char* id, std::size_t length, bool directory) {
  std::string name(reinterpret_cast<const char*>(id), length);
  if (!directory) {
    std::size_t semicolon = name.rfind(';');
    if (semicolon != std::string::npos &&
        name.find_first_not_of("0123456789", semicolon + 1) == std::string::npos) {
      name.resize(semicolon);
    }
  }
  if (!name.empty() && name.back() == '.') name.pop_back();
  return name;
}

}  // namespace

bool RecordingMoment(const unsigned char* date, std::int64_t* utcSeconds) {
  const unsigned month = date[1], day = date[2], hour = date[3], minute = date[4], second = date[5];
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 59) return false;
  // The offset is in quarter hours, -48 (west) to +52 (east); one out of
  // that range is taken as none.
  int offset = static_cast<signed char>(date[6]);
  if (offset < -48 || offset > 52) offset = 0;
  const std::int64_t days = DaysFromCivil(1900 + std::int64_t{date[0]}, month, day);
  *utcSeconds = days * 86400 + hour * 3600 + minute * 60 + second - std::int64_t{offset} * 15 * 60;
  return true;
}

bool DecodeRecord(const unsigned char* record, std::size_t room, Entry* out, std::uint8_t* flags) {
  const std::size_t length = record[0];
  if (length < kFixedPart + 1 || length > room) return false;
  const std::size_t idLength = record[32];
  if (idLength == 0 || kFixedPart + idLength > length) return false;
  *flags = record[25];
  Entry entry;
  entry.directory = (*flags & kFlagDirectory) != 0;
  entry.hidden = (*flags & kFlagHidden) != 0;
  entry.interleaved = record[26] != 0 || record[27] != 0;
  // The extended attribute record, when there is one, takes the extent's
  // first blocks; the data follows it.
  const std::uint64_t block = std::uint64_t{Get32(record + 2)} + record[1];
  if (block > 0xFFFFFFFFu) return false;
  Extent extent;
  extent.block = static_cast<std::uint32_t>(block);
  extent.length = Get32(record + 10);
  entry.extents.push_back(extent);
  entry.size = extent.length;
  entry.dated = RecordingMoment(record + 18, &entry.utcSeconds);
  const unsigned char* id = record + kFixedPart;
  if (idLength == 1 && id[0] == 0) {
    entry.kind = Entry::Kind::kSelf;
    entry.name = ".";
  } else if (idLength == 1 && id[0] == 1) {
    entry.kind = Entry::Kind::kParent;
    entry.name = "..";
  } else {
    entry.name = DosSideName(id, idLength, entry.directory);
  }
  *out = std::move(entry);
  return true;
}

}  // namespace host::dos::iso

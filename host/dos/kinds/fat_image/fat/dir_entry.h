// One 32-byte directory entry and the 8.3 names stored in it.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace host::dos::fat {

inline constexpr std::size_t kEntryBytes = 32;
inline constexpr std::uint8_t kAttrLongName = 0x0F;
inline constexpr unsigned char kDeletedMark = 0xE5;

struct DirEntry {
  std::array<unsigned char, kEntryBytes> raw{};

  bool IsEnd() const { return raw[0] == 0x00; }
  bool IsDeleted() const { return raw[0] == kDeletedMark; }
  bool IsLongName() const { return (raw[11] & 0x3F) == kAttrLongName; }
  bool IsVolumeLabel() const { return !IsLongName() && (raw[11] & 0x08) != 0; }
  bool IsDot() const { return raw[0] == '.'; }

  std::uint8_t attrib() const { return raw[11]; }
  void set_attrib(std::uint8_t value) { raw[11] = value; }
  std::uint16_t time() const;
  std::uint16_t date() const;
  void set_stamp(std::uint16_t time, std::uint16_t date);
  std::uint16_t cluster() const;
  void set_cluster(std::uint16_t value);
  std::uint32_t size() const;
  void set_size(std::uint32_t value);

  // The 11 name bytes as DOS sees them (a stored 0x05 lead is 0xE5).
  std::array<char, 11> ShortName() const;
  void SetShortName(const std::array<char, 11>& name);
  // "README.TXT", "MAKEFILE", "." and "..", a label as its 11 bytes trimmed.
  std::string NameText() const;
  // The checksum long-name entries carry of their short name.
  std::uint8_t ShortNameChecksum() const;
};

// A name component ("readme.txt") as the 11 bytes it is stored as, upper
// case; false when DOS would refuse it (bad characters, too long, no base).
bool ToShortName(std::string_view text, std::array<char, 11>* out);
// A volume label (up to 11 characters, blanks allowed inside) as stored.
bool ToLabel(std::string_view text, std::array<char, 11>* out);

}  // namespace host::dos::fat

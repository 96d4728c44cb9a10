// The names a copy writes its files under until they are complete:
// ~STF0000.TMP to ~STFFFFF.TMP, tried in that order.
#pragma once

#include <string>

namespace host::dos {

inline constexpr int kTemporaryNames = 0x10000;

inline std::string TemporaryName(int n) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string name = "~STF";
  for (int shift = 12; shift >= 0; shift -= 4) name += kHex[(n >> shift) & 0xf];
  return name + ".TMP";
}

}  // namespace host::dos

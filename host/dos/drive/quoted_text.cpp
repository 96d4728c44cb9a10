/*
 * Turns raw bytes into printable text, writing those that cannot be shown as backslash escapes.
 */
#include "host/dos/drive/quoted_text.h"

#include <cstdio>

namespace host::dos {

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Unsigned, so that bytes from 0x80 up do not turn negative in the range test and the octal
  // output.
  for (unsigned char c : text) {
    switch (c) {
      case '\n': out += "\\n"; break;
      case '\t': out += "\\t"; break;
      case '\r': out += "\\r"; break;
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      default:
        if (c < 0x20 || c > 0x7E) {
          char buf[8];
          // Always three digits, so a digit that follows is not taken into the escape: 0xE9
          // becomes \351.
          std::snprintf(buf, sizeof buf, "\\%03o", c);
          out += buf;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out;
}

std::string QuoteText(std::string_view text) { return "\"" + EscapeText(text) + "\""; }

std::string EscapeName(std::string_view name) {
  std::string out;
  out.reserve(name.size());
  for (unsigned char c : name) {
    // Unlike EscapeText, this leaves quotes, backslashes and most high bytes as they are.
    bool shown = c >= 0x20 && c != 0x7F && c != 0x81 && c != 0x8D && c != 0x8F && c != 0x90 && c != 0x9D;
    if (shown) {
      out += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\%03o", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace host::dos

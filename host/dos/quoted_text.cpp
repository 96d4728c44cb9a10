/*
 * Builds printable text byte by byte, and QuoteText only adds the quotes around what EscapeText
 * returns.
 */
#include "host/dos/quoted_text.h"

#include <cstdio>

namespace host::dos {

std::string EscapeText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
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
          // Three digits even for small values, so a digit that follows stays separate: byte 1
          // before '7' gives \0017.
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

}  // namespace host::dos

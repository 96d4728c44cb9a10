// Text from outside (a variable's value, a line of a file) made safe to
// show: C escapes for every byte that is not printable ASCII, so no escape
// sequence reaches a terminal raw. The transcript and every message that
// echoes such text use this one spelling.
#pragma once

#include <string>
#include <string_view>

namespace host::dos {

// `text` with C escapes: \n, \t, \r, \", \\, and three octal digits for
// other control bytes and bytes above 126.
std::string EscapeText(std::string_view text);
// The same in double quotes.
std::string QuoteText(std::string_view text);

}  // namespace host::dos

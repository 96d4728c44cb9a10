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
// A name read from a disk, as listings print it: only the bytes a terminal
// would act on (controls 0x00-0x1F and 0x7F) and those code page 1252
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become three octal
// digits after a backslash; every other byte, accented letters included,
// prints as it is stored.
std::string EscapeName(std::string_view name);

}  // namespace host::dos

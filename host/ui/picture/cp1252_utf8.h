// Code page 1252 text to UTF-8, for handing the program's texts to the
// font renderer. Kept to this one function so a shared code-page module
// can take its place.
#pragma once

#include <string>

namespace host::ui::picture {

// Bytes 0x80-0x9F that code page 1252 leaves undefined become U+FFFD.
std::string Cp1252ToUtf8(const std::string& text);

}  // namespace host::ui::picture

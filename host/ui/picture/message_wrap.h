// A message box's text in lines. The picture's font is wider than the
// Windows System font the texts were written for, so a text that filled
// its lines there may leave one word alone on a line here: the box is
// widened until no paragraph ends so.
#pragma once

#include <string>
#include <vector>

#include "host/ui/picture/font.h"

namespace host::ui::picture {

struct MessageLines {
  std::vector<std::string> lines;
  int width = 0;  // the width they were wrapped to
};

// The text wrapped to `width` pixels, or to the least width up to `widest`
// at which no paragraph of more than one line ends on a line of one word;
// to `width` when no width up to `widest` has that.
MessageLines WrapMessage(const Font& font, const std::string& text, int width, int widest);

}  // namespace host::ui::picture

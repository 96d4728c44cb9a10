// A message box's lines: widened where a paragraph would end on one word
// alone, by the least that mends it and never beyond the widest allowed.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "host/ui/picture/font.h"
#include "host/ui/picture/message_wrap.h"

namespace {

using host::ui::picture::Font;
using host::ui::picture::MessageLines;
using host::ui::picture::WrapMessage;

// Whether some paragraph of `text` wrapped to `width` ends on a line of one word.
bool EndsAlone(const Font& font, const std::string& text, int width) {
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    std::vector<std::string> lines =
        font.Wrap(text.substr(start, end == std::string::npos ? std::string::npos : end - start), width);
    if (lines.size() > 1 && lines.back().find(' ') == std::string::npos) return true;
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

TEST(MessageWrap, WidenedUntilNoParagraphEndsOnOneWord) {
  std::string error;
  std::unique_ptr<Font> font = Font::OpenSystem(&error);
  ASSERT_TRUE(font) << error;
  const std::string restart = "Installation complete.  \nPlease Restart Windows so that changes may take effect";
  const struct {
    const char* what;
    std::string text;
    int width, widest;
    bool widened;
  } cases[] = {
      {"the restart message", restart, 360, 598, true},
      // A lone word in the first paragraph counts as much as in the last.
      {"a lone word before the last paragraph", "Please Restart Windows so that changes may take effect\nOK", 360, 598,
       true},
      {"one line", "Are you sure you want to Cancel the Installation?", 360, 598, false},
      {"one-word paragraphs", "Disk 2\nZKWIN\n\nDone", 360, 598, false},
      // No room to widen: the ordinary lines, the word alone.
      {"no room", restart, 360, 362, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    MessageLines got = WrapMessage(*font, c.text, c.width, c.widest);
    if (!c.widened) {
      EXPECT_EQ(got.width, c.width);
      EXPECT_EQ(got.lines, font->Wrap(c.text, c.width));
      continue;
    }
    ASSERT_GT(got.width, c.width);
    EXPECT_LE(got.width, c.widest);
    EXPECT_EQ(got.lines, font->Wrap(c.text, got.width));
    EXPECT_FALSE(EndsAlone(*font, c.text, got.width));
    // The least width that does it: one pixel less leaves a word alone.
    EXPECT_TRUE(EndsAlone(*font, c.text, got.width - 1));
  }
}

}  // namespace

/*
 * Wraps a message's paragraphs and retries at growing widths while one of them ends in a line
 * without a blank. Each pass derives the next width to try from the lines it just got.
 */
#include "host/ui/picture/message_wrap.h"

#include <algorithm>
#include <climits>

namespace host::ui::picture {
namespace {

std::vector<std::string> Paragraphs(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

std::string FirstWord(const std::string& line) { return line.substr(0, line.find(' ')); }

}  // namespace

MessageLines WrapMessage(const Font& font, const std::string& text, int width, int widest) {
  const std::vector<std::string> paragraphs = Paragraphs(text);
  int w = width;
  while (true) {
    MessageLines out{{}, w};
    bool alone = false;
    // The least width at which some line takes the next line's first word:
    // no narrower width wraps differently.
    int next = INT_MAX;
    for (const std::string& p : paragraphs) {
      std::vector<std::string> lines = font.Wrap(p, w);
      // A one-line paragraph never counts; the tail of a cut overlong word does, having no blank.
      if (lines.size() > 1 && lines.back().find(' ') == std::string::npos) alone = true;
      for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        next = std::min(next, font.Width(lines[i] + " " + FirstWord(lines[i + 1])));
      out.lines.insert(out.lines.end(), lines.begin(), lines.end());
    }
    if (!alone) return out;
    // Growing by at least a pixel guarantees the loop ends: at w 200, a next of 200 becomes 201.
    next = std::max(next, w + 1);
    if (next > widest) break;
    w = next;
  }
  // No width up to widest helped, so the starting width stands, short last line included.
  return MessageLines{font.Wrap(text, width), width};
}

}  // namespace host::ui::picture

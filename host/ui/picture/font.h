// The font pictures are drawn in: DejaVu Sans Bold from Debian's
// fonts-dejavu-core, which reads like the Windows system font. Drawn
// without antialiasing and with the monochrome hinter, so a picture is the
// same pixels whatever FreeType version renders it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/ui/picture/canvas.h"

typedef struct _TTF_Font TTF_Font;

namespace host::ui::picture {

inline constexpr const char kSystemFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

class Font {
 public:
  // The dialog font: a 16-pixel line, about 7.8 pixels a character.
  static std::unique_ptr<Font> OpenSystem(std::string* error);
  // Large text: the frame's title, the letters of message-box icons.
  static std::unique_ptr<Font> OpenLarge(int pixels, std::string* error);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  int height() const { return height_; }
  int ascent() const { return ascent_; }
  // Texts are in code page 1252.
  int Width(const std::string& text) const;
  // Draws with the top-left corner of the line at (x, y), inside the clip.
  void Draw(Canvas& canvas, int x, int y, const std::string& text, Rgb color) const;
  // The text broken into lines of at most `width` pixels, at blanks where
  // it can and at '\n' always; a word longer than a line is cut.
  std::vector<std::string> Wrap(const std::string& text, int width) const;
  // Which pixel columns of the text, drawn as Draw draws it, hold ink:
  // where a caret stands clear of the characters.
  std::vector<bool> InkColumns(const std::string& text) const;

 private:
  Font(TTF_Font* font);
  static std::unique_ptr<Font> Open(int points, unsigned vdpi, std::string* error);

  TTF_Font* font_;
  int height_;
  int ascent_;
};

}  // namespace host::ui::picture

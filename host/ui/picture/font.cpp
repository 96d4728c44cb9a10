#include "host/ui/picture/font.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>

#include "host/ui/code_page.h"

namespace host::ui::picture {

std::unique_ptr<Font> Font::Open(int points, unsigned vdpi, std::string* error) {
  // TTF_Init counts its users; every font holds one.
  if (TTF_Init() != 0) {
    *error = std::string("the font renderer does not start: ") + TTF_GetError();
    return nullptr;
  }
  TTF_Font* f = TTF_OpenFontDPI(kSystemFontFile, points, 72, vdpi);
  if (!f) {
    *error = std::string("cannot open the font ") + kSystemFontFile + ": " + TTF_GetError() +
             " (Debian's fonts-dejavu-core has it)";
    TTF_Quit();
    return nullptr;
  }
  TTF_SetFontHinting(f, TTF_HINTING_MONO);
  TTF_SetFontKerning(f, 0);  // the system font has none; advances stay whole pixels
  return std::unique_ptr<Font>(new Font(f));
}

std::unique_ptr<Font> Font::OpenSystem(std::string* error) {
  // 11 pixels across the em for the widths; a taller vertical resolution
  // gives the system font's 16-pixel line and its narrow, tall letters.
  return Open(11, 86, error);
}

std::unique_ptr<Font> Font::OpenLarge(int pixels, std::string* error) { return Open(pixels, 72, error); }

Font::Font(TTF_Font* font) : font_(font), height_(TTF_FontHeight(font)), ascent_(TTF_FontAscent(font)) {}

Font::~Font() {
  TTF_CloseFont(font_);
  TTF_Quit();
}

int Font::Width(const std::string& text) const {
  if (text.empty()) return 0;
  int w = 0, h = 0;
  if (TTF_SizeUTF8(font_, code_page::ToUtf8(text, U'\uFFFD').c_str(), &w, &h) != 0) return 0;
  return w;
}

void Font::Draw(Canvas& canvas, int x, int y, const std::string& text, Rgb color) const {
  if (text.empty()) return;
  SDL_Surface* line = TTF_RenderUTF8_Solid(font_, code_page::ToUtf8(text, U'\uFFFD').c_str(), SDL_Color{color.r, color.g, color.b, 255});
  if (!line) return;
  SDL_Rect to{x, y, line->w, line->h};
  SDL_BlitSurface(line, nullptr, canvas.surface(), &to);  // the canvas's clip applies
  SDL_FreeSurface(line);
}

std::vector<bool> Font::InkColumns(const std::string& text) const {
  std::vector<bool> ink;
  if (text.empty()) return ink;
  SDL_Surface* line = TTF_RenderUTF8_Solid(font_, code_page::ToUtf8(text, U'\uFFFD').c_str(), SDL_Color{0, 0, 0, 255});
  if (!line) return ink;
  // Drawn solid, a line is one byte a pixel: 0 the background, else ink.
  ink.assign(static_cast<std::size_t>(line->w), false);
  SDL_LockSurface(line);
  const auto* pixels = static_cast<const Uint8*>(line->pixels);
  for (int y = 0; y < line->h; ++y)
    for (int x = 0; x < line->w; ++x)
      if (pixels[y * line->pitch + x]) ink[static_cast<std::size_t>(x)] = true;
  SDL_UnlockSurface(line);
  SDL_FreeSurface(line);
  return ink;
}

std::vector<std::string> Font::Wrap(const std::string& text, int width) const {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    std::string paragraph = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    std::string line;
    std::size_t i = 0;
    while (i < paragraph.size()) {
      std::size_t blank = paragraph.find(' ', i);
      std::size_t wordEnd = blank == std::string::npos ? paragraph.size() : blank;
      std::string candidate = line + paragraph.substr(i, wordEnd - i);
      if (!line.empty() && Width(candidate) > width) {
        while (!line.empty() && line.back() == ' ') line.pop_back();
        lines.push_back(line);
        line.clear();
        continue;  // the word starts the next line
      }
      if (line.empty() && Width(candidate) > width) {
        // A word wider than the line: as much of it as fits.
        std::size_t n = wordEnd - i;
        while (n > 1 && Width(paragraph.substr(i, n)) > width) --n;
        lines.push_back(paragraph.substr(i, n));
        i += n;
        continue;
      }
      line = candidate;
      i = wordEnd;
      if (blank != std::string::npos) {
        line += ' ';
        ++i;
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

}  // namespace host::ui::picture

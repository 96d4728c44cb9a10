// An off-screen picture of the 640x480 screen: an SDL software surface and
// the few primitives Windows 3.1's look is made of. Nothing here needs a
// display or SDL's video subsystem.
#pragma once

#include <cstdint>
#include <vector>

struct SDL_Surface;

namespace host::ui::picture {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  std::uint32_t Packed() const { return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b; }
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  int right() const { return x + w; }   // exclusive
  int bottom() const { return y + h; }  // exclusive
  bool empty() const { return w <= 0 || h <= 0; }
  Rect Inset(int n) const { return Rect{x + n, y + n, w - 2 * n, h - 2 * n}; }
  Rect Intersect(const Rect& o) const;
};

// Pixels as 0xRRGGBB, row by row: what a picture is compared and stored as.
struct Image {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

class Canvas {
 public:
  Canvas(int width, int height);  // throws std::bad_alloc when SDL cannot make the surface
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  int width() const;
  int height() const;
  SDL_Surface* surface() { return surface_; }

  // Everything drawn lands inside the clip (the whole canvas by default).
  Rect clip() const { return clip_; }
  void SetClip(const Rect& r);

  void Fill(const Rect& r, Rgb c);
  void Pixel(int x, int y, Rgb c);
  void HLine(int x, int y, int w, Rgb c);
  void VLine(int x, int y, int h, Rgb c);
  void Frame(const Rect& r, Rgb c);  // a one-pixel outline inside r
  // Every other pixel of r's outline, as a focus rectangle is drawn.
  void DottedFrame(const Rect& r, Rgb c);

  Image Snapshot(const Rect& r) const;  // r is cut to the canvas

 private:
  SDL_Surface* surface_;
  Rect clip_;
};

// Narrows the canvas's clip for a scope and gives the old one back.
class ClipScope {
 public:
  ClipScope(Canvas& canvas, const Rect& r) : canvas_(canvas), saved_(canvas.clip()) {
    canvas.SetClip(saved_.Intersect(r));
  }
  ~ClipScope() { canvas_.SetClip(saved_); }
  ClipScope(const ClipScope&) = delete;
  ClipScope& operator=(const ClipScope&) = delete;

 private:
  Canvas& canvas_;
  Rect saved_;
};

}  // namespace host::ui::picture

/*
 * Draws into a 32-bit software surface whose pixel words have the layout of Rgb::Packed, so
 * colours go in and come out without conversion. Lines and solid frames end in Fill, dotted frames
 * in Pixel, and both cut to clip_ before they touch memory. SetClip gives SDL the same rectangle,
 * so a surface blitted onto this one stops at the same edges.
 */
#include "host/ui/picture/canvas.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <new>

namespace host::ui::picture {

Rect Rect::Intersect(const Rect& o) const {
  int l = std::max(x, o.x), t = std::max(y, o.y);
  int r = std::min(right(), o.right()), b = std::min(bottom(), o.bottom());
  // Rectangles that do not meet get size 0, not a negative one: x from 0 to 10 against 20 to 30
  // gives l = 20, r = 10 and a width of 0.
  return Rect{l, t, std::max(0, r - l), std::max(0, b - t)};
}

Canvas::Canvas(int width, int height)
    : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGB888)),
      clip_{0, 0, width, height} {
  if (!surface_) throw std::bad_alloc();
}

Canvas::~Canvas() { SDL_FreeSurface(surface_); }

int Canvas::width() const { return surface_->w; }
int Canvas::height() const { return surface_->h; }

void Canvas::SetClip(const Rect& r) {
  // Pixel writes to memory on the strength of clip_ alone, so it must not reach past the surface.
  clip_ = r.Intersect(Rect{0, 0, width(), height()});
  SDL_Rect s{clip_.x, clip_.y, clip_.w, clip_.h};
  SDL_SetClipRect(surface_, &s);
}

void Canvas::Fill(const Rect& r, Rgb c) {
  Rect cut = r.Intersect(clip_);
  if (cut.empty()) return;
  SDL_Rect s{cut.x, cut.y, cut.w, cut.h};
  SDL_FillRect(surface_, &s, c.Packed());
}

void Canvas::Pixel(int x, int y, Rgb c) {
  if (x < clip_.x || y < clip_.y || x >= clip_.right() || y >= clip_.bottom()) return;
  // The pitch counts bytes and may be more than 4 * width, so the row is found in bytes before x
  // indexes whole pixels.
  auto* row = static_cast<std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
  reinterpret_cast<std::uint32_t*>(row)[x] = c.Packed();
}

void Canvas::HLine(int x, int y, int w, Rgb c) { Fill(Rect{x, y, w, 1}, c); }
void Canvas::VLine(int x, int y, int h, Rgb c) { Fill(Rect{x, y, 1, h}, c); }

void Canvas::Frame(const Rect& r, Rgb c) {
  if (r.empty()) return;
  HLine(r.x, r.y, r.w, c);
  HLine(r.x, r.bottom() - 1, r.w, c);
  VLine(r.x, r.y, r.h, c);
  VLine(r.right() - 1, r.y, r.h, c);
}

void Canvas::DottedFrame(const Rect& r, Rgb c) {
  if (r.empty()) return;
  // The pattern follows the screen's checkerboard, so touching rectangles
  // agree where they meet.
  auto dot = [&](int x, int y) {
    if (((x + y) & 1) == 0) Pixel(x, y, c);
  };
  for (int x = r.x; x < r.right(); ++x) {
    dot(x, r.y);
    dot(x, r.bottom() - 1);
  }
  for (int y = r.y; y < r.bottom(); ++y) {
    dot(r.x, y);
    dot(r.right() - 1, y);
  }
}

Image Canvas::Snapshot(const Rect& r) const {
  // Cut to the canvas, not to clip_, so a narrowed clip hides nothing from the picture.
  Rect cut = r.Intersect(Rect{0, 0, width(), height()});
  Image image;
  image.width = cut.w;
  image.height = cut.h;
  image.pixels.reserve(static_cast<std::size_t>(cut.w) * static_cast<std::size_t>(cut.h));
  for (int y = cut.y; y < cut.bottom(); ++y) {
    auto* row = static_cast<const std::uint8_t*>(surface_->pixels) + static_cast<std::ptrdiff_t>(y) * surface_->pitch;
    for (int x = cut.x; x < cut.right(); ++x)
      image.pixels.push_back(reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFF);
  }
  return image;
}

}  // namespace host::ui::picture

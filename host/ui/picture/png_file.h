// Pictures as PNG files, through libpng's simplified interface: 8-bit RGB,
// no ancillary chunks, so the same pixels give the same file.
#pragma once

#include <string>

#include "host/ui/picture/canvas.h"

namespace host::ui::picture {

bool WritePng(const Image& image, const std::string& path, std::string* error);
bool ReadPng(const std::string& path, Image* image, std::string* error);

}  // namespace host::ui::picture

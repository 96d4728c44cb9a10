// ZKMEDIA_PICTURES: a front end in front of another that hands every call
// on and writes each view shown as a numbered picture of the whole 640x480
// screen, DIR/NNNN-NAME.png from 0001: NAME is the dialog's resource name
// as its view gives it, MESSAGE or GAUGE. A picture is taken when a dialog
// or message box waits (each time it is asked for an action) and when the
// gauge first appears, from the same screen model and painter the window
// front end shows, so it equals the window at scale 1 pixel for pixel.
#pragma once

#include <memory>
#include <string>

#include "host/ui/frontend.h"

namespace host::ui::picture {

// Null when `directory` is missing, not a directory or cannot be written
// to, or the drawing cannot start; `error` says which.
std::unique_ptr<FrontEnd> CreatePictureSeries(std::unique_ptr<FrontEnd> inner, const std::string& directory,
                                              std::string* error);

}  // namespace host::ui::picture

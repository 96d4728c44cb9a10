// The script front end: plays a response file, one action per line.
//
//   expect <text>     the next element shown is the dialog of that resource
//                     name (whole name, any case) or a message box whose
//                     text holds <text>
//   click <control>   a control id (107), or OK, Cancel, Yes, No, Retry
//   type <id> <text>  replace the text of edit control <id> with the rest
//                     of the line
//   close             the system-menu Close of the dialog on top
//   cancel-copy       press Cancel in the copy gauge
//
// Blank lines and lines starting with '#' are skipped. A failing expect, an
// action the element on top cannot take, or the end of the file while an
// element waits prints a message naming the response line and what is on
// screen, and the front end gives up (the run ends with exit status 3).
#pragma once

#include <cstddef>
#include <memory>
#include <ostream>
#include <string>

#include "host/ui/frontend.h"

namespace host::ui {

struct ScriptOptions {
  // Shown in messages ("responses.txt line 4").
  std::string sourceName = "responses";
  // Where messages go; null for standard error.
  std::ostream* messages = nullptr;
};

// From response-file text. A malformed line gives null with a message
// naming the line in `error`.
std::unique_ptr<FrontEnd> CreateScriptFrontEnd(const std::string& text, const ScriptOptions& options,
                                               std::string* error);
// The most a response file may hold.
inline constexpr std::size_t kMaxResponseBytes = std::size_t{1} << 20;

// A response file's text, read in sequence (a pipe will do). False with a
// reason (naming the file, escaped) when it cannot be read, is a
// directory, or holds more than kMaxResponseBytes.
bool ReadResponseFile(const std::string& path, std::string* text, std::string* reason);

}  // namespace host::ui

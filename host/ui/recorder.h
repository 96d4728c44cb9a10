// Writes what the user did, as the dialog manager decided it, as a
// response file that the script front end plays back (ZKMEDIA_RECORD).
#pragma once

#include <cstdio>
#include <string>

#include "host/ui/frontend.h"

namespace host::ui {

class Recorder {
 public:
  Recorder() = default;
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Creates (or empties) the file. False with `error` set when it cannot.
  bool Open(const std::string& path, std::string* error);
  bool active() const { return file_ != nullptr; }
  // Why a line could not be written (the first time it failed), naming the
  // file; empty while every line went.
  const std::string& failure() const { return failure_; }

  void DialogShown(const DialogView& dialog);
  // A click, a whole-text type or a close; other actions have no line.
  void DialogActed(const DialogAction& action);
  void MessageAnswered(const MessageView& message, int answer);
  void CopyCancelled();

 private:
  void Line(const std::string& line);
  std::FILE* file_ = nullptr;
  std::string path_;
  std::string failure_;
};

// The response-file line for a dialog action: "click OK", "click 107",
// "type 156 c:\zkwin", "close"; empty for a focus move, a key or an abort.
std::string ActionLine(const DialogAction& action);
// The part of a message box's text an "expect" line names: its first line
// with text in it, without the blanks around it; empty when it has none.
std::string ExpectText(const std::string& messageText);

}  // namespace host::ui

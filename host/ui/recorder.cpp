// The response file of a session, one action a line, flushed as it goes so
// that a run cut short still leaves what was done.
#include "host/ui/recorder.h"

#include <cerrno>
#include <cstring>

#include "host/ui/response_words.h"
#include "host/ui/transcript.h"

namespace host::ui {

Recorder::~Recorder() {
  if (file_) std::fclose(file_);
}

// The heading goes out through Line, so a file that opens but cannot be written to is caught here
// and not at the first action. Both failures leave file_ null, so active() is false and later
// calls to Line do nothing.
bool Recorder::Open(const std::string& path, std::string* error) {
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    if (error) *error = "cannot create the record file " + Transcript::Quote(path) + ": " + std::strerror(errno);
    return false;
  }
  // Set before the first Line, whose failure text names the path.
  path_ = path;
  Line("# response file recorded at the terminal");
  if (!failure_.empty()) {
    if (error) *error = failure_;
    std::fclose(file_);
    file_ = nullptr;
    return false;
  }
  return true;
}

void Recorder::Line(const std::string& line) {
  if (!file_) return;
  // An errno left by some earlier call must not be reported as this write's reason; when nothing
  // sets it, EIO stands in.
  errno = 0;
  const bool written = std::fputs(line.c_str(), file_) >= 0 && std::fputc('\n', file_) != EOF;
  // The flush comes first in the condition so that it runs even after a failed write. Output is
  // buffered, so a full disk may show only at the flush. The first failure is kept; later lines
  // are still tried.
  if ((std::fflush(file_) != 0 || !written) && failure_.empty()) {
    failure_ = "cannot write the record file " + Transcript::Quote(path_) + ": " +
               std::strerror(errno != 0 ? errno : EIO);
  }
}

std::string ActionLine(const DialogAction& action) {
  ResponseLine line;
  switch (action.kind) {
    case DialogAction::Kind::kClick:
      line.verb = ResponseLine::Verb::kClick;
      line.control = action.control;
      // A dialog's buttons are named only for OK and Cancel; other ids may
      // be any control's.
      if (action.control == kIdOk || action.control == kIdCancel) line.text = ButtonWord(action.control);
      break;
    case DialogAction::Kind::kType:
      line.verb = ResponseLine::Verb::kType;
      line.control = action.control;
      line.text = action.text;
      break;
    case DialogAction::Kind::kClose:
      line.verb = ResponseLine::Verb::kClose;
      break;
    default:
      // DialogActed takes the empty string to mean that there is nothing to write.
      return {};
  }
  return WriteResponseLine(line);
}

// With "\r\n Disk full \r\nRetry?" the first pass sees only "\r" and moves on to start = 2; the
// second trims " Disk full \r" to "Disk full". The result is an unbroken piece of the message, so
// the script front end's substring search finds it on playback.
std::string ExpectText(const std::string& text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    std::size_t b = line.find_first_not_of(" \t\r");
    if (b != std::string::npos) {
      std::size_t e = line.find_last_not_of(" \t\r");
      return line.substr(b, e - b + 1);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return {};
}

void Recorder::DialogShown(const DialogView& dialog) {
  Line(WriteResponseLine(ResponseLine{ResponseLine::Verb::kExpect, dialog.resource, 0}));
}

void Recorder::DialogActed(const DialogAction& action) {
  std::string line = ActionLine(action);
  if (!line.empty()) Line(line);
}

void Recorder::MessageAnswered(const MessageView& message, int answer) {
  std::string expect = ExpectText(message.text);
  Line(expect.empty() ? "# a message box without text"
                      : WriteResponseLine(ResponseLine{ResponseLine::Verb::kExpect, expect, 0}));
  const char* word = ButtonWord(answer);
  // An answer without a word leaves the text empty, and WriteResponseLine then writes the id as a
  // number.
  Line(WriteResponseLine(ResponseLine{ResponseLine::Verb::kClick, word ? word : "", answer}));
}

void Recorder::CopyCancelled() { Line(WriteResponseLine(ResponseLine{ResponseLine::Verb::kCancelCopy, {}, 0})); }

}  // namespace host::ui

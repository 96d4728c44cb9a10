// The response file of a session at the terminal, one action a line,
// flushed as it goes so that a run cut short still leaves what was done.
#include "host/ui/tui_recorder.h"

#include <cerrno>
#include <cstring>

#include "host/ui/code_page.h"
#include "host/ui/transcript.h"
#include "host/ui/tui_input.h"

namespace host::ui::tui {

Recorder::~Recorder() {
  if (file_) std::fclose(file_);
}

// Creates or truncates the file. On failure file_ stays null, which turns the later recording
// calls into no-ops; `error` may be null when the caller wants no reason.
bool Recorder::Open(const std::string& path, std::string* error) {
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) {
    if (error) *error = "cannot create the record file " + Transcript::Quote(path) + ": " + std::strerror(errno);
    return false;
  }
  std::fputs("# response file recorded at the terminal\n", file_);
  std::fflush(file_);
  return true;
}

// Every recorded line passes through here, so text is handed over in the program's code page and
// converted once; converting it earlier would encode it twice.
void Recorder::Line(const std::string& line) {
  if (!file_) return;
  std::fputs(code_page::ToUtf8(line).c_str(), file_);  // response files are UTF-8
  std::fputc('\n', file_);
  std::fflush(file_);
}

namespace {
std::string ClickLine(int id) {
  if (id == kIdOk) return "click OK";
  if (id == kIdCancel) return "click Cancel";
  return "click " + std::to_string(id);
}
}  // namespace

// Gives the action as its effect on the dialog: Enter becomes a click on enterId, or on OK when
// that is negative, and Escape a click on Cancel. An empty result means there is nothing to
// record.
std::string ActionLine(const DialogAction& action, int enterId) {
  switch (action.kind) {
    case DialogAction::Kind::kClick:
      return ClickLine(action.control);
    case DialogAction::Kind::kEnter:
      return ClickLine(enterId < 0 ? kIdOk : enterId);
    case DialogAction::Kind::kEscape:
      return ClickLine(kIdCancel);
    case DialogAction::Kind::kType:
      return "type " + std::to_string(action.control) + " " + action.text;
    case DialogAction::Kind::kClose:
      return "close";
    case DialogAction::Kind::kFocus:
    case DialogAction::Kind::kAbort:
      break;
  }
  return {};
}

// The first line that is not blank, trimmed at both ends: "\r\n  Disk full. \r\nRetry?" gives
// "Disk full.". Text with no such line gives an empty string.
std::string ExpectText(const std::string& text) {
  std::size_t start = 0;
  // start may equal the size after a final newline; substr then yields an empty line and the
  // search ends at the npos test.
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

void Recorder::DialogShown(const DialogView& dialog) { Line("expect " + dialog.resource); }

// Focus moves and aborts come back empty from ActionLine and leave no line, not even a blank one.
void Recorder::DialogActed(const DialogAction& action, int enterId) {
  std::string line = ActionLine(action, enterId);
  if (!line.empty()) Line(line);
}

void Recorder::MessageAnswered(const MessageView& message, int answer) {
  std::string expect = ExpectText(message.text);
  // A message with only blanks gets a remark in place of an expect with nothing after it; the
  // answer is still recorded below.
  Line(expect.empty() ? "# a message box without text" : "expect " + expect);
  Line(std::string("click ") + Transcript::AnswerWord(answer));
}

void Recorder::CopyCancelled() { Line("cancel-copy"); }

}  // namespace host::ui::tui

/*
 * Turns the events of a run into lines of text and sends them through Line, the one place that
 * writes, flushes and notices a failure. The event methods only build a string, and titles and
 * message texts go through Quote so that a line break inside them cannot split an event. The
 * stream belongs either to the caller or, after OpenFile, to the transcript itself; only in the
 * second case is a write failure kept.
 */
#include "host/ui/transcript.h"

#include <cerrno>
#include <cstring>

#include "host/dos/drive/quoted_text.h"
#include "host/ui/response_words.h"

namespace host::ui {

Transcript::Transcript(std::ostream& out) : out_(&out) {}

// An existing file of that name is emptied. Binary mode keeps line ends as written on every
// platform.
std::unique_ptr<Transcript> Transcript::OpenFile(const std::string& path, std::string* error) {
  auto file = std::make_unique<std::ofstream>(path, std::ios::binary | std::ios::trunc);
  if (!*file) {
    *error = "cannot create the transcript file " + Quote(path);
    return nullptr;
  }
  // `out_` is set to the stream before ownership moves into `file_`. Moving the unique_ptr leaves
  // the stream at its heap address, so the pointer stays valid.
  auto transcript = std::make_unique<Transcript>(*file);
  transcript->file_ = std::move(file);
  transcript->path_ = path;
  return transcript;
}

std::string Transcript::Quote(const std::string& text) { return host::dos::QuoteText(text); }

const char* Transcript::StyleWord(MessageStyle style) {
  switch (style) {
    case MessageStyle::kPlain: return "plain";
    case MessageStyle::kOkCancel: return "okcancel";
    case MessageStyle::kYesNo: return "yesno";
    case MessageStyle::kRetryCancel: return "retrycancel";
    case MessageStyle::kExclamation: return "exclamation";
    case MessageStyle::kInformation: return "information";
  }
  return "plain";
}

// An id without a button word gives "?", since a null pointer must not reach the string building
// in MessageAnswered.
const char* Transcript::AnswerWord(int answer) {
  const char* word = ButtonWord(answer);
  return word ? word : "?";
}

void Transcript::Line(const std::string& line) {
  // Cleared so that an error left by some earlier call is not blamed on this write. If the stream
  // fails without setting errno, EIO stands in.
  errno = 0;
  *out_ << line << "\n";
  out_->flush();
  // Tested after the flush, because a buffered write may fail only then. A failed stream stays
  // failed, so the check for an empty `failure_` keeps the first reason.
  if (file_ && !*out_ && failure_.empty()) {
    failure_ = "cannot write the transcript file " + Quote(path_) + ": " + std::strerror(errno != 0 ? errno : EIO);
  }
}

void Transcript::Frame(const std::string& title) { Line("frame " + Quote(title)); }

namespace {

// Several kinds share a word; Dialog adds " default" to tell a default push button from a plain
// one.
const char* KindWord(ControlKind kind) {
  switch (kind) {
    case ControlKind::kPushButton:
    case ControlKind::kDefPushButton: return "button";
    case ControlKind::kRadioButton: return "radio";
    case ControlKind::kCheckBox:
    case ControlKind::kAutoCheckBox: return "check";
    case ControlKind::kEdit: return "edit";
    case ControlKind::kStaticText: return "text";
    case ControlKind::kBlackFrame: return "frame";
    case ControlKind::kGroupBox: return "groupbox";
    case ControlKind::kIcon: return "icon";
  }
  return "text";
}

bool Checkable(ControlKind kind) {
  return kind == ControlKind::kRadioButton || kind == ControlKind::kCheckBox || kind == ControlKind::kAutoCheckBox;
}

}  // namespace

// Builds the whole dialog as one string and writes it with a single Line call, so it is flushed as
// one. A default OK button gives: control 1 button default enabled "OK".
void Transcript::Dialog(const DialogView& dialog) {
  std::string text = "dialog " + dialog.resource + " title=" + Quote(dialog.title) + " owner=" + dialog.owner;
  for (const ControlView& c : dialog.controls) {
    if (c.id == -1) continue;
    text += "\n  control " + std::to_string(c.id) + " " + KindWord(c.kind);
    if (c.kind == ControlKind::kDefPushButton) text += " default";
    // Only states 1 and 2 are written; an unchecked box or radio button has no word for it.
    if (Checkable(c.kind) && c.checkState == 1) text += " checked";
    if (Checkable(c.kind) && c.checkState == 2) text += " indeterminate";
    text += c.enabled ? " enabled" : " disabled";
    if (!c.visible) text += " hidden";
    text += " " + Quote(c.text);
  }
  Line(text);
}

void Transcript::Message(const MessageView& message) {
  Line(std::string("message ") + StyleWord(message.style) + " owner=" + message.owner +
       " title=" + Quote(message.title) + " " + Quote(message.text));
}

void Transcript::DialogActionTaken(const DialogAction& action) {
  switch (action.kind) {
    case DialogAction::Kind::kClick:
      if (action.control == kIdOk || action.control == kIdCancel)
        Line(std::string("action click ") + ButtonWord(action.control));
      else
        Line("action click " + std::to_string(action.control));
      return;
    case DialogAction::Kind::kType:
      Line("action type " + std::to_string(action.control) + " " + Quote(action.text));
      return;
    case DialogAction::Kind::kClose:
      Line("action close");
      return;
    default:
      return;  // keys are written as the click they make; focus moves are not events
  }
}

void Transcript::MessageAnswered(int answer) { Line(std::string("action click ") + AnswerWord(answer)); }

void Transcript::CopyBegin(int files, std::uint64_t bytes, int unsized) {
  Line("copy begin files=" + std::to_string(files) + " bytes=" + std::to_string(bytes) +
       (unsized > 0 ? " unsized=" + std::to_string(unsized) : std::string()));
}

void Transcript::CopyCancelled() { Line("action cancel-copy"); }

void Transcript::CopyEnd(int result) { Line("copy end result=" + std::to_string(result)); }

void Transcript::Group(const std::string& name) { Line("group " + Quote(name)); }

void Transcript::Item(const std::string& title, const std::string& path) {
  Line("item " + Quote(title) + " " + Quote(path));
}

void Transcript::End(int status) { Line("end status=" + std::to_string(status)); }

}  // namespace host::ui

// The script front end: answers for the user from a response file.
#include "host/ui/script_frontend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <sstream>
#include <vector>

#include "host/dos/drive/quoted_text.h"
#include "host/dos/stop/stop_signals.h"
#include "host/dos/calls/unique_fd.h"
#include "host/ui/response_words.h"
#include "host/ui/session.h"
#include "host/ui/transcript.h"

namespace host::ui {
namespace {

// Keeps with each parsed action the place it came from, so that Fail and the end-of-file message
// can point the user at a line of the file.
struct Response : ResponseLine {
  int line = 0;
  std::string source;  // the line as written
};

using Verb = ResponseLine::Verb;

// Folds only the ASCII letters A to Z, whatever the locale; other bytes, accented ones included,
// pass unchanged and so must match exactly.
std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Parses the whole text before anything is played, so a malformed last line stops the run before
// its first action. It stops at the first bad line; `out` then still holds the actions read before
// it, which CreateScriptFrontEnd drops.
bool ParseResponses(const std::string& text, const std::string& sourceName, std::vector<Response>* out,
                    std::string* error) {
  std::istringstream in(text);
  std::string raw;
  std::string why;
  int number = 0;
  while (std::getline(in, raw)) {
    ++number;
    Response r;
    std::string why;
    switch (ReadResponseLine(raw, &r, &why)) {
      case LineRead::kSkipped: continue;
      case LineRead::kMalformed:
        // getline leaves the carriage return of a CRLF file in place; without this the quoted line
        // would end in \r.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        *error = host::dos::EscapeText(sourceName) + " line " + std::to_string(number) + ": " + why + " in " +
                 Transcript::Quote(raw);
        return false;
      case LineRead::kAction: break;
    }
    r.line = number;
    // Trims the line for messages: "  click 107\r" has b = 2 and e = 10, which keeps the nine
    // characters "click 107". This needs at least one non-blank character, since substr throws
    // when b is npos.
    std::size_t b = raw.find_first_not_of(" \t"), e = raw.find_last_not_of(" \t\r");
    r.source = raw.substr(b, e - b + 1);
    out->push_back(r);
  }
  return true;
}

// Plays the responses in file order through one cursor, `next_`. Each request from the host may
// use up one expect line and then takes one action. The first mismatch sets `failed_`, after which
// dialog and message requests get an abort without a further message.
class ScriptFrontEnd : public FrontEnd {
 public:
  ScriptFrontEnd(std::vector<Response> responses, ScriptOptions options)
      : responses_(std::move(responses)), options_(std::move(options)) {}

  // Reports unplayed lines when the run ends early. With five responses and `next_` at 3 it says
  // two were not played and names the line of the fourth. After a failure it stays silent, as Fail
  // or Take has already explained the end.
  ~ScriptFrontEnd() override {
    if (host::dos::stop::Requested()) {
      // Lines left over are no fault of the file: say why the run ended.
      Out() << Source() << ": the run was stopped by a signal (" << strsignal(host::dos::stop::Signal()) << ")\n";
      return;
    }
    if (!failed_ && next_ < responses_.size())
      Out() << Source() << ": the run ended with " << (responses_.size() - next_)
            << " response line(s) not played, from line " << responses_[next_].line << "\n";
  }

  void ShowFrame(const std::string&) override {}
  void HideFrame() override {}

  // Checks the action against the dialog as it stands now, so a control that is missing, hidden or
  // disabled gives a message rather than an action. Each refusal calls Fail and then returns
  // `abort`.
  DialogAction NextDialogAction(const DialogView& dialog, bool) override {
    DialogAction abort;
    abort.kind = DialogAction::Kind::kAbort;
    if (failed_ || host::dos::stop::Requested()) return abort;
    std::string screen = "dialog " + dialog.resource + " " + Transcript::Quote(dialog.title);
    if (!TakeExpect([&](const std::string& want) { return SameName(want, dialog.resource); }, screen))
      return abort;
    // The pointer stays good for the rest of the call because `responses_` is not changed after
    // construction.
    const Response* r = Take(screen + " waits");
    if (!r) return abort;
    auto controlOf = [&](int id) -> const ControlView* {
      for (const ControlView& c : dialog.controls)
        if (c.id == id) return &c;
      return nullptr;
    };
    switch (r->verb) {
      // TakeExpect has already used up one matching expect line, so an expect here is the second
      // in a row: the first matched this dialog, and an action must follow before the next element
      // can be expected.
      case Verb::kExpect:
        Fail(*r, "expected " + host::dos::EscapeText(r->text) + ", but " + screen + " is still waiting for an action");
        return abort;
      case Verb::kCancelCopy:
        Fail(*r, "cancel-copy, but " + screen + " is on screen, not the copy gauge");
        return abort;
      case Verb::kClose: {
        DialogAction a;
        a.kind = DialogAction::Kind::kClose;
        return a;
      }
      case Verb::kClick: {
        int id = r->control;
        // A click that carries text names a button by word. Of those ids only OK and Cancel are
        // accepted in a dialog, so "click Yes" fails here with its word in the message instead of
        // a bare control number.
        if (!r->text.empty()) {
          if (id != kIdOk && id != kIdCancel) {
            Fail(*r, "a dialog has no " + r->text + " button; " + screen + " is on screen");
            return abort;
          }
        }
        const ControlView* c = controlOf(id);
        if (!c) {
          Fail(*r, "there is no control " + std::to_string(id) + " in " + screen);
          return abort;
        }
        // A control that is both hidden and disabled is reported as disabled.
        if (!c->enabled || !c->visible) {
          Fail(*r, "control " + std::to_string(id) + " of " + screen + " is " + (c->enabled ? "hidden" : "disabled"));
          return abort;
        }
        DialogAction a;
        a.control = id;
        // Clicking an edit field moves the focus there and presses nothing, so it becomes a focus
        // action.
        if (c->kind == ControlKind::kEdit) {
          a.kind = DialogAction::Kind::kFocus;
          return a;
        }
        if (c->kind == ControlKind::kStaticText || c->kind == ControlKind::kBlackFrame ||
            c->kind == ControlKind::kGroupBox || c->kind == ControlKind::kIcon) {
          Fail(*r, "control " + std::to_string(id) + " of " + screen + " cannot be clicked");
          return abort;
        }
        a.kind = DialogAction::Kind::kClick;
        return a;
      }
      case Verb::kType: {
        const ControlView* c = controlOf(r->control);
        if (!c || c->kind != ControlKind::kEdit) {
          Fail(*r, "there is no edit control " + std::to_string(r->control) + " in " + screen);
          return abort;
        }
        if (!c->enabled || !c->visible) {
          Fail(*r, "edit control " + std::to_string(r->control) + " of " + screen + " is disabled");
          return abort;
        }
        DialogAction a;
        a.kind = DialogAction::Kind::kType;
        a.control = r->control;
        a.text = r->text;
        return a;
      }
    }
    return abort;
  }

  void DialogEnded(const DialogView&) override {}

  // Works as NextDialogAction does, but an expect line matches when its text occurs anywhere in
  // the message, with case counting: "Overwrite" matches "Directory exists. Overwrite? ", and
  // "overwrite" does not.
  MessageAction NextMessageAction(const MessageView& message) override {
    const MessageAction abort;
    if (failed_ || host::dos::stop::Requested()) return abort;
    std::string screen = std::string("message box (") + Transcript::StyleWord(message.style) + ") " +
                         Transcript::Quote(message.text);
    if (!TakeExpect([&](const std::string& want) { return message.text.find(want) != std::string::npos; }, screen))
      return abort;
    const Response* r = Take(screen + " waits");
    if (!r) return abort;
    auto has = [&](int id) {
      for (const MessageButtonView& b : message.buttons)
        if (b.id == id) return true;
      return false;
    };
    switch (r->verb) {
      case Verb::kClick:
        // Only buttons this box really shows can be clicked. The message uses the button's word
        // where the line gave one, otherwise its id.
        if (!has(r->control)) {
          Fail(*r, screen + " has no " + (r->text.empty() ? "button " + std::to_string(r->control) : r->text + " button"));
          return abort;
        }
        return MessageAction(MessageAction::Kind::kClick, r->control);
      case Verb::kClose:
        // Close does what Escape does; a Yes/No box has no Cancel.
        if (message.escapeId < 0) {
          Fail(*r, screen + " cannot be closed; answer Yes or No");
          return abort;
        }
        return MessageAction(MessageAction::Kind::kClose);
      case Verb::kType:
        Fail(*r, "type, but " + screen + " is on screen and has no edit field");
        return abort;
      case Verb::kCancelCopy:
        Fail(*r, "cancel-copy, but " + screen + " is on screen, not the copy gauge");
        return abort;
      case Verb::kExpect:
        Fail(*r, "expected " + host::dos::EscapeText(r->text) + ", but " + screen + " is still waiting for an answer");
        return abort;
    }
    return abort;
  }

  void CopyBegin(int, std::uint64_t) override {}
  // Only peeks at the next response. A cancel-copy is played at the first progress report that
  // finds it next; any other line, an expect included, stays for the dialog or message box that
  // follows. Running out of lines is no failure here, since a copy needs no answer.
  GaugeAction CopyProgressed(const CopyProgress&) override {
    if (host::dos::stop::Requested()) return GaugeAction(GaugeAction::Kind::kAbort);
    if (failed_ || next_ >= responses_.size()) return GaugeAction{};
    if (responses_[next_].verb != Verb::kCancelCopy) return GaugeAction{};
    ++next_;
    return GaugeAction(GaugeAction::Kind::kCancel);
  }
  void CopyEnd(int) override {}

 private:
  static bool SameName(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

  std::ostream& Out() { return options_.messages ? *options_.messages : std::cerr; }
  // The file's name as it came from the environment: escaped.
  std::string Source() const { return host::dos::EscapeText(options_.sourceName); }

  // An expect line, when it is next, must name what is on screen.
  template <typename Match>
  bool TakeExpect(Match matches, const std::string& screen) {
    // No expect line means nothing to check, which counts as a match. On a mismatch the cursor
    // stays where it is.
    if (next_ >= responses_.size() || responses_[next_].verb != Verb::kExpect) return true;
    const Response& r = responses_[next_];
    if (!matches(r.text)) {
      Fail(r, "expected " + host::dos::EscapeText(r.text) + ", but " + screen + " is on screen");
      return false;
    }
    ++next_;
    return true;
  }

  // Hands out the next response and moves the cursor past it. When none is left it marks the run
  // failed and returns null, so the caller must abort. The line it reports is that of the last
  // action, not of a trailing comment.
  const Response* Take(const std::string& waiting) {
    if (next_ >= responses_.size()) {
      failed_ = true;
      Out() << Source() << ": the responses ended"
            << (responses_.empty() ? std::string() : " after line " + std::to_string(responses_.back().line))
            << " while " << waiting << "\n";
      return nullptr;
    }
    return &responses_[next_++];
  }

  // Only records and prints the failure; the caller still has to return its abort action.
  void Fail(const Response& r, const std::string& why) {
    failed_ = true;
    Out() << Source() << " line " << r.line << " " << Transcript::Quote(r.source) << ": " << why << "\n";
  }

  std::vector<Response> responses_;
  ScriptOptions options_;
  // Index of the next response to play. It only grows, and equals the size once all are played.
  std::size_t next_ = 0;
  bool failed_ = false;
};

}  // namespace

// Returns null with `error` set when a line does not parse; no front end exists then, so nothing
// is reported twice by its destructor.
std::unique_ptr<FrontEnd> CreateScriptFrontEnd(const std::string& text, const ScriptOptions& options,
                                               std::string* error) {
  std::vector<Response> responses;
  if (!ParseResponses(text, options.sourceName, &responses, error)) return nullptr;
  return std::make_unique<ScriptFrontEnd>(std::move(responses), options);
}

// `text` is assigned only on success; after a failure the caller's string is as it was.
bool ReadResponseFile(const std::string& path, std::string* text, std::string* reason) {
  auto unreadable = [&](int err) {
    *reason = "cannot read " + Transcript::Quote(path) + " (" + std::strerror(err) + ")";
    return false;
  };
  // Read in sequence, never sized first, so that a pipe or a process
  // substitution serves as well as a file; bounded, so that an endless
  // source (/dev/zero) ends here.
  host::dos::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  // errno is passed as an argument so that its value is taken before building the message or
  // closing the descriptor can change it.
  if (!fd.valid()) return unreadable(errno);
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return unreadable(errno);
  // Opening a directory for reading succeeds on Unix, so it has to be turned away here.
  if (S_ISDIR(st.st_mode)) return unreadable(EISDIR);
  std::string out;
  char buffer[65536];
  while (true) {
    ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    // A signal that interrupts the read before any data came is no error; the read is tried again.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return unreadable(errno);
    if (n == 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
    // Tested after each append, so exactly kMaxResponseBytes is accepted and `out` can pass the
    // limit by at most one buffer before the read stops.
    if (out.size() > kMaxResponseBytes) {
      *reason = Transcript::Quote(path) + " is larger than 1 MiB";
      return false;
    }
  }
  *text = std::move(out);
  return true;
}

}  // namespace host::ui

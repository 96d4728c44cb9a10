// The text front end: the elements the stand-in shows, kept in a stack and
// redrawn bottom to top; the keys read until one makes an action.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <thread>
#include <vector>

#include "host/ui/tui.h"
#include "host/ui/tui_draw.h"
#include "host/ui/tui_hints.h"
#include "host/ui/tui_input.h"
#include "host/ui/tui_layout.h"
#include "host/ui/tui_terminal.h"

namespace host::ui {
namespace {

using tui::Key;
using Clock = std::chrono::steady_clock;

class TuiFrontEnd final : public FrontEnd {
 public:
  explicit TuiFrontEnd(const TuiOptions& options)
      : terminal_(options.inputFd, options.outputFd, options.terminalType, options.installSignalHandlers) {}
  ~TuiFrontEnd() override { EndGaugeHold(); }
  TuiFrontEnd(const TuiFrontEnd&) = delete;
  TuiFrontEnd& operator=(const TuiFrontEnd&) = delete;

  void ShowFrame(const std::string& title) override {
    EndGaugeHold();
    frameTitle_ = title;
    if (Ready()) Redraw();
  }

  void HideFrame() override {
    EndGaugeHold();
    frameTitle_.reset();
    if (Ready()) Redraw();
  }

  DialogAction NextDialogAction(const DialogView& dialog, bool first) override {
    static const DialogAction kAbort{DialogAction::Kind::kAbort, 0, {}};
    EndGaugeHold();
    // The dialog takes its place on the stack: new on top, or brought up to date.
    auto it = std::find_if(dialogs_.begin(), dialogs_.end(),
                           [&](const DialogView& d) { return d.resource == dialog.resource; });
    if (it == dialogs_.end()) dialogs_.push_back(dialog);
    else *it = dialog;
    (void)first;
    if (!Ready()) return kAbort;
    message_.reset();
    if (dialog.refused) tui::Beep();
    // Every key goes to the dialog manager, which says what it did with
    // the view it hands back.
    Key k = Wait();
    if (k.kind == Key::Kind::kGone) return kAbort;
    status_.clear();  // the user acted: what failed before is behind them
    return DialogAction::Pressed(k);
  }

  void DialogEnded(const DialogView& dialog) override {
    for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
      if (it->resource == dialog.resource) {
        dialogs_.erase(std::next(it).base());
        break;
      }
    }
  }

  MessageAction NextMessageAction(const MessageView& message) override {
    EndGaugeHold();
    if (!Ready()) return MessageAction{};
    message_ = message;
    if (message_->title.empty()) message_->title = frameTitle_.value_or("");
    Key k = Wait();
    if (k.kind == Key::Kind::kGone) return MessageAction{};
    return MessageAction::Pressed(k);
  }

  void MessageEnded(const MessageView&) override {
    message_.reset();
    status_.clear();  // answered: the failure it told of is behind the user
    // A box over the copy gauge (the disk prompt): keys typed for the box,
    // a second Enter after the one that answered it say, are not meant for
    // the gauge, as those typed before it opened are not.
    if (gauge_ && Ready()) terminal_.DropUnread();
    if (Ready()) Redraw();  // the box goes at once, not when the next element comes
  }

  void CopyBegin(int filesTotal, std::uint64_t bytesTotal) override {
    EndGaugeHold();
    gauge_ = tui::GaugeView{};
    gauge_->title = frameTitle_.value_or("");
    gauge_->progress.filesTotal = filesTotal;
    gauge_->progress.bytesTotal = bytesTotal;
    lastGaugeDraw_ = {};
    gaugeShown_.reset();
    if (!Ready()) return;
    // Keys typed for the screens before (after the Enter that started the
    // copy, say) are not meant for the gauge: Cancel only by a key typed
    // while it stands.
    terminal_.DropUnread();
    Redraw();
    gaugeShown_ = Clock::now();
  }

  GaugeAction CopyProgressed(const CopyProgress& progress) override {
    if (!Ready()) return GaugeAction(GaugeAction::Kind::kAbort);
    if (!gauge_) gauge_ = tui::GaugeView{frameTitle_.value_or(""), progress};
    bool newFile = gauge_->progress.file != progress.file ||
                   gauge_->progress.systemMenu.open != progress.systemMenu.open ||
                   gauge_->progress.systemMenu.selected != progress.systemMenu.selected ||
                   gauge_->progress.systemMenu.highlighted != progress.systemMenu.highlighted;
    gauge_->progress = progress;
    // Drawing is what costs; the copy goes on between a few frames a second.
    auto now = std::chrono::steady_clock::now();
    if (newFile || progress.barDone >= progress.barTotal || now - lastGaugeDraw_ > std::chrono::milliseconds(50)) {
      Redraw();
      lastGaugeDraw_ = now;
    }
    // One key a call, handed on: what it does is the dialog manager's rule.
    while (true) {
      Key k = terminal_.Poll();
      switch (k.kind) {
        case Key::Kind::kNone: return GaugeAction{};
        case Key::Kind::kGone: return GaugeAction(GaugeAction::Kind::kAbort);
        case Key::Kind::kResize: Redraw(); continue;
        default:
          // The notice stands instead of the gauge: a key cannot press a
          // Cancel no one sees, and Escape quits as the notice says.
          if (TooSmall()) {
            if (k.kind != Key::Kind::kEscape) continue;
            quit_ = true;
            return GaugeAction(GaugeAction::Kind::kAbort);
          }
          return GaugeAction(GaugeAction::Kind::kKey, k);
      }
    }
  }

  void CopyEnd(int result) override {
    if (result == 0 && gauge_) gauge_->progress.filesDone = gauge_->progress.filesTotal;
    // A gauge that has not stood long enough stays until the next screen,
    // full when the copy is done.
    if (gaugeShown_ && Ready() && Clock::now() < *gaugeShown_ + kGaugeLeastShown) {
      gaugeHeld_ = true;
      if (result == 0) Redraw();
      return;
    }
    gauge_.reset();
    gaugeShown_.reset();
    if (Ready()) Redraw();
  }

  // Shown on the status line from the next drawing on (the program's
  // message box comes next), until the user acts.
  void OperationFailed(const std::string& reason) override { status_ = reason; }

 private:
  // Before the next screen: the held gauge's time out, then the gauge goes.
  // A terminal gone or a stop signal cuts the wait short.
  void EndGaugeHold() {
    if (!gaugeHeld_) return;
    gaugeHeld_ = false;
    const Clock::time_point until = *gaugeShown_ + kGaugeLeastShown;
    for (Clock::time_point now = Clock::now(); now < until && !terminal_.gone(); now = Clock::now())
      std::this_thread::sleep_for(std::min<Clock::duration>(until - now, std::chrono::milliseconds(20)));
    gauge_.reset();
    gaugeShown_.reset();
  }

  // The terminal, taken at the first element; false when it is not there.
  bool Ready() {
    if (terminal_.gone() || quit_) return false;
    if (!terminal_.started() && !startTried_) {
      startTried_ = true;
      if (!terminal_.Start())
        std::fputs("zkmedia: the text interface needs a terminal: standard input is none, or TERM names one that cannot be drawn on\n", stderr);
    }
    return terminal_.started() && !terminal_.gone();
  }

  bool TooSmall() const { return terminal_.cols() < tui::kMinCols || terminal_.rows() < tui::kMinRows; }

  void Redraw() {
    if (TooSmall()) {
      tui::DrawTooSmall(terminal_.cols(), terminal_.rows());
      tui::Show();
      return;
    }
    tui::DrawBackdrop(frameTitle_ ? &*frameTitle_ : nullptr, status_, TopHints());
    for (std::size_t i = 0; i < dialogs_.size(); ++i) {
      bool top = i + 1 == dialogs_.size() && !message_ && !gauge_;
      tui::DrawDialog(dialogs_[i], top, &editScroll_);
    }
    if (gauge_) tui::DrawGauge(*gauge_);
    if (message_) tui::DrawMessage(*message_);
    tui::Show();
  }

  // The hints of the element on top, drawn bottom to top as Redraw does:
  // a message box over the gauge over the dialogs; its system menu's
  // while that is in menu mode.
  std::vector<std::string> TopHints() const {
    auto menu = [](const SystemMenuView& m) { return m.open || m.selected; };
    if (message_) return menu(message_->systemMenu) ? tui::SystemMenuHints() : tui::MessageHints(*message_);
    if (gauge_) return menu(gauge_->progress.systemMenu) ? tui::SystemMenuHints() : tui::GaugeHints();
    if (!dialogs_.empty())
      return menu(dialogs_.back().systemMenu) ? tui::SystemMenuHints() : tui::DialogHints(dialogs_.back());
    return {};
  }

  // Draws and waits for a key that is not about the terminal itself. A
  // terminal too small shows a notice until it grows; Escape there quits.
  Key Wait() {
    while (true) {
      Redraw();
      Key k = terminal_.Read();
      if (k.kind == Key::Kind::kResize || k.kind == Key::Kind::kNone) continue;
      if (k.kind == Key::Kind::kGone) return k;
      if (TooSmall()) {
        if (k.kind == Key::Kind::kEscape) {
          quit_ = true;
          return Key::Of(Key::Kind::kGone);
        }
        continue;
      }
      return k;
    }
  }

  tui::Terminal terminal_;
  tui::EditScroll editScroll_;
  std::optional<std::string> frameTitle_;
  std::string status_;  // the status line: why the last operation failed
  std::vector<DialogView> dialogs_;
  std::optional<MessageView> message_;
  std::optional<tui::GaugeView> gauge_;
  std::chrono::steady_clock::time_point lastGaugeDraw_{};
  std::optional<Clock::time_point> gaugeShown_;  // when the gauge was first drawn
  bool gaugeHeld_ = false;                       // the copy ended; the gauge waits for the next screen
  bool startTried_ = false;
  bool quit_ = false;  // Escape on the too-small notice: every screen after it ends the run
};

}  // namespace

std::unique_ptr<FrontEnd> CreateTuiFrontEnd(const TuiOptions& options) {
  return std::make_unique<TuiFrontEnd>(options);
}

}  // namespace host::ui

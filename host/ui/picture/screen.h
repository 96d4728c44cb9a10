// The screen a graphical front end keeps: the frame and its title, the
// dialogs (the newest on top), the message box, the copy gauge and the
// status band's reason. It is painted bottom to top through ScreenPainter;
// the window front end and the pictures of ZKMEDIA_PICTURES both paint it,
// so a picture is what the window shows.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "host/ui/frontend.h"
#include "host/ui/picture/screen_painter.h"

namespace host::ui::picture {

// What a click at a point of the screen reaches in the element on top.
struct ScreenHit {
  enum class Kind {
    kNothing,
    kControl,        // a push button, check box or radio button of the dialog: `id`
    kEdit,           // the dialog's edit field `id`, the caret to go at `caret`
    kMessageButton,  // the message box's button answering `id`
    kGaugeCancel,
  };
  Kind kind = Kind::kNothing;
  int id = 0;
  int caret = 0;
};

class Screen {
 public:
  using Clock = std::chrono::steady_clock;

  void ShowFrame(const std::string& title) { frameTitle_ = title; }
  void HideFrame() { frameTitle_.reset(); }
  const std::optional<std::string>& frameTitle() const { return frameTitle_; }

  // The dialog waits: new on top, or the one of its resource name brought
  // up to date. A message box that stood is gone by then.
  void ShowDialog(const DialogView& dialog);
  void EndDialog(const DialogView& dialog);
  // A message box with no title of its own has the frame's.
  void ShowMessage(const MessageView& message);
  // Answered: the box goes, and with it the failure it told of.
  void EndMessage();

  void BeginGauge(int filesTotal, std::uint64_t bytesTotal);
  // True when the picture changed in what it names (another file, the
  // system menu): worth drawing at once.
  bool UpdateGauge(const CopyProgress& progress);
  // The copy put every file in place: the gauge, held or not, shows it.
  void CompleteGauge();
  // The copy ended. A gauge that has not stood for kGaugeLeastShown since
  // `shown` is held until the next screen; else it goes now. Returns
  // whether it is held.
  bool EndGauge(std::optional<Clock::time_point> shown, Clock::time_point now);
  // When the held gauge may go (none when no gauge is held).
  std::optional<Clock::time_point> HeldUntil() const { return heldUntil_; }
  // The next screen comes: a held gauge goes.
  void DropHeldGauge();
  bool gaugeShown() const { return gauge_.has_value(); }

  // The status band: why the last Setup Toolkit operation failed, until the
  // user acts.
  void OperationFailed(const std::string& reason) { status_ = reason; }
  void UserActed() { status_.clear(); }
  const std::string& status() const { return status_; }

  enum class Top { kNothing, kDialog, kMessage, kGauge };
  Top top() const;
  const DialogView* topDialog() const { return dialogs_.empty() ? nullptr : &dialogs_.back(); }
  const MessageView* message() const { return message_ ? &*message_ : nullptr; }

  // A push button held down under the pointer is drawn pushed in until it
  // springs back: a push button of the dialog on top, a button of the
  // message box or the gauge's Cancel. Returns false, and pushes nothing,
  // for a hit that is none of these.
  bool Push(const ScreenHit& hit);
  void SpringBack() { pushed_.reset(); }
  bool pushed() const { return pushed_.has_value(); }

  // The whole screen, bottom to top.
  void Paint(ScreenPainter& painter);
  // What a click at (x, y), screen pixels, reaches in the element on top;
  // a disabled or hidden control, a label or a frame is nothing.
  ScreenHit HitAt(const ScreenPainter& painter, int x, int y) const;

 private:
  std::optional<std::string> frameTitle_;
  std::vector<DialogView> dialogs_;
  std::optional<MessageView> message_;
  std::optional<CopyProgress> gauge_;
  std::optional<Clock::time_point> heldUntil_;
  std::string status_;
  EditScroll editScroll_;
  struct Pushed {
    ScreenHit hit;
    std::string resource;  // the dialog it is in
  };
  std::optional<Pushed> pushed_;
  // The pushed button's id as the element `top` draws it, if it is on top.
  std::optional<int> PushedIn(Top top) const;
};

}  // namespace host::ui::picture

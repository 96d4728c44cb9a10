/*
 * Holds the shown elements as values and derives from them what is painted, which element is on
 * top and what a click reaches. Paint, Push, PushedIn and HitAt ask top(), so drawing and clicks
 * agree on who is in front. Paint also updates the edit field's scroll position, which HitAt
 * reads, so a click is judged against the last painting. A held gauge still counts as shown, so
 * DropHeldGauge has to be called before the next dialog, which it would otherwise cover.
 */
#include "host/ui/picture/screen.h"

#include <algorithm>

namespace host::ui::picture {
namespace {

bool Inside(const Rect& r, int x, int y) { return x >= r.x && y >= r.y && x < r.right() && y < r.bottom(); }

}  // namespace

void Screen::ShowDialog(const DialogView& dialog) {
  // The resource name is the key: a match is replaced where it stands, not moved to the top, so no
  // two entries share a name.
  auto it = std::find_if(dialogs_.begin(), dialogs_.end(),
                         [&](const DialogView& d) { return d.resource == dialog.resource; });
  if (it == dialogs_.end()) dialogs_.push_back(dialog);
  else *it = dialog;
  message_.reset();
}

void Screen::EndDialog(const DialogView& dialog) {
  for (auto it = dialogs_.rbegin(); it != dialogs_.rend(); ++it) {
    if (it->resource == dialog.resource) {
      // A reverse iterator's base() is one place past its element, so stepping on by std::next
      // gives the forward iterator of the match itself.
      dialogs_.erase(std::next(it).base());
      return;
    }
  }
}

void Screen::ShowMessage(const MessageView& message) {
  message_ = message;
  if (message_->title.empty()) message_->title = frameTitle_.value_or("");
}

void Screen::EndMessage() {
  message_.reset();
  status_.clear();
}

void Screen::BeginGauge(int filesTotal, std::uint64_t bytesTotal) {
  gauge_ = CopyProgress{};
  gauge_->filesTotal = filesTotal;
  gauge_->bytesTotal = bytesTotal;
  // A hold left from an earlier copy would let DropHeldGauge take away the new gauge.
  heldUntil_.reset();
}

bool Screen::UpdateGauge(const CopyProgress& progress) {
  // Compared before gauge_ is overwritten. A change of counts or bytes alone gives false; an
  // update with no gauge yet gives true.
  bool named = !gauge_ || gauge_->file != progress.file || gauge_->systemMenu.open != progress.systemMenu.open ||
               gauge_->systemMenu.selected != progress.systemMenu.selected ||
               gauge_->systemMenu.highlighted != progress.systemMenu.highlighted;
  gauge_ = progress;
  return named;
}

void Screen::CompleteGauge() {
  if (gauge_) gauge_->filesDone = gauge_->filesTotal;
}

bool Screen::EndGauge(std::optional<Clock::time_point> shown, Clock::time_point now) {
  // A gauge ended before shown + kGaugeLeastShown stays in gauge_; one ended exactly then, or with
  // no `shown`, goes at once.
  if (gauge_ && shown && now < *shown + kGaugeLeastShown) {
    heldUntil_ = *shown + kGaugeLeastShown;
    return true;
  }
  gauge_.reset();
  heldUntil_.reset();
  return false;
}

void Screen::DropHeldGauge() {
  // Only a held gauge has heldUntil_, so the gauge of a running copy stays when a message box
  // comes up over it.
  if (!heldUntil_) return;
  heldUntil_.reset();
  gauge_.reset();
}

Screen::Top Screen::top() const {
  // The reverse of the order in which Paint draws; the two must change together.
  if (message_) return Top::kMessage;
  if (gauge_) return Top::kGauge;
  if (!dialogs_.empty()) return Top::kDialog;
  return Top::kNothing;
}

bool Screen::Push(const ScreenHit& hit) {
  pushed_.reset();
  Top onTop = top();
  switch (hit.kind) {
    case ScreenHit::Kind::kControl: {
      if (onTop != Top::kDialog) return false;
      const DialogView& d = dialogs_.back();
      bool button = std::any_of(d.controls.begin(), d.controls.end(), [&](const ControlView& c) {
        return c.id == hit.id && c.visible && c.enabled &&
               (c.kind == ControlKind::kPushButton || c.kind == ControlKind::kDefPushButton);
      });
      if (!button) return false;
      // The dialog's name is kept with the id, since another dialog on top may have a control of
      // the same id.
      pushed_ = Pushed{hit, d.resource};
      return true;
    }
    case ScreenHit::Kind::kMessageButton:
      if (onTop != Top::kMessage) return false;
      pushed_ = Pushed{hit, {}};
      return true;
    case ScreenHit::Kind::kGaugeCancel:
      if (onTop != Top::kGauge) return false;
      pushed_ = Pushed{hit, {}};
      return true;
    case ScreenHit::Kind::kNothing:
    case ScreenHit::Kind::kEdit:
      return false;
  }
  return false;
}

std::optional<int> Screen::PushedIn(Top element) const {
  // Checked against the present top, so a dialog's button is no longer drawn pushed in once a
  // message box covers it, though pushed_ still holds it.
  if (!pushed_ || element != top()) return std::nullopt;
  switch (element) {
    case Top::kDialog:
      if (pushed_->hit.kind != ScreenHit::Kind::kControl || pushed_->resource != dialogs_.back().resource)
        return std::nullopt;
      return pushed_->hit.id;
    case Top::kMessage:
      if (pushed_->hit.kind != ScreenHit::Kind::kMessageButton) return std::nullopt;
      return pushed_->hit.id;
    case Top::kGauge:
      if (pushed_->hit.kind != ScreenHit::Kind::kGaugeCancel) return std::nullopt;
      return 0;
    case Top::kNothing:
      return std::nullopt;
  }
  return std::nullopt;
}

void Screen::Paint(ScreenPainter& painter) {
  painter.DrawBackdrop(frameTitle_ ? &*frameTitle_ : nullptr, status_);
  Top onTop = top();
  for (std::size_t i = 0; i < dialogs_.size(); ++i) {
    // Only the active dialog gets editScroll_, so painting the others cannot overwrite its scroll
    // position.
    bool active = i + 1 == dialogs_.size() && onTop == Top::kDialog;
    painter.DrawDialog(dialogs_[i], active, active ? &editScroll_ : nullptr,
                       active ? PushedIn(Top::kDialog) : std::nullopt);
  }
  if (gauge_) painter.DrawGauge(frameTitle_.value_or(""), *gauge_, PushedIn(Top::kGauge).has_value());
  if (message_) painter.DrawMessage(*message_, PushedIn(Top::kMessage), gauge_.has_value());
}

ScreenHit Screen::HitAt(const ScreenPainter& painter, int x, int y) const {
  ScreenHit hit;
  switch (top()) {
    case Top::kNothing:
      return hit;
    case Top::kMessage: {
      // The flag must be the one Paint passes: it can move the box down, and the rects have to be
      // those drawn.
      std::vector<Rect> buttons = painter.MessageButtonRects(*message_, gauge_.has_value());
      for (std::size_t i = 0; i < buttons.size() && i < message_->buttons.size(); ++i)
        if (Inside(buttons[i], x, y)) return ScreenHit{ScreenHit::Kind::kMessageButton, message_->buttons[i].id, 0};
      return hit;
    }
    case Top::kGauge:
      if (Inside(ScreenPainter::GaugeCancelRect(), x, y)) hit.kind = ScreenHit::Kind::kGaugeCancel;
      return hit;
    case Top::kDialog:
      break;
  }
  const DialogView& dialog = dialogs_.back();
  if (!Inside(Rect{dialog.x, dialog.y, dialog.cx, dialog.cy}, x, y)) return hit;
  for (const ControlView& c : dialog.controls) {
    // Controls are tried in the view's order and the first that takes a click wins; a skipped one
    // leaves the point to those after it.
    if (!c.visible || !c.enabled || !Inside(ScreenPainter::ControlRect(dialog, c), x, y)) continue;
    switch (c.kind) {
      case ControlKind::kPushButton:
      case ControlKind::kDefPushButton:
      case ControlKind::kRadioButton:
      case ControlKind::kCheckBox:
      case ControlKind::kAutoCheckBox:
        return ScreenHit{ScreenHit::Kind::kControl, c.id, 0};
      case ControlKind::kEdit: {
        // The field shows from where it was last scrolled to when it has the focus.
        bool scrolled = c.focused && editScroll_.resource == dialog.resource && editScroll_.id == c.id;
        int first = scrolled ? editScroll_.firstShown : 0;
        return ScreenHit{ScreenHit::Kind::kEdit, c.id, painter.EditIndexAt(dialog, c, first, x)};
      }
      default:
        continue;  // labels, frames and group boxes let a click through
    }
  }
  return hit;
}

}  // namespace host::ui::picture

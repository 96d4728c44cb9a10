/*
 * Draws the frame's backdrop and one element over it, saves the part of the canvas the element
 * covers, and answers at once so that the caller moves on.
 */
#include "host/ui/picture/png_preview.h"

#include "host/ui/picture/png_file.h"

namespace host::ui::picture {

std::unique_ptr<PngPreview> PngPreview::Create(const std::string& path, std::string* error) {
  std::unique_ptr<ScreenPainter> painter = ScreenPainter::Create(error);
  if (!painter) return nullptr;
  return std::unique_ptr<PngPreview>(new PngPreview(path, std::move(painter)));
}

void PngPreview::Write(const Rect& window) {
  // written_ stays false after a failed write, so the next element shown is tried in its place.
  if (written_) return;  // the first element is the picture
  Image image = painter_->canvas().Snapshot(window);
  written_ = WritePng(image, path_, &error_);
}

DialogAction PngPreview::NextDialogAction(const DialogView& dialog, bool) {
  painter_->DrawBackdrop(frameTitle_ ? &*frameTitle_ : nullptr);
  Write(painter_->DrawDialog(dialog));
  return DialogAction{DialogAction::Kind::kClose, 0, {}};
}

MessageAction PngPreview::NextMessageAction(const MessageView& message) {
  painter_->DrawBackdrop(frameTitle_ ? &*frameTitle_ : nullptr);
  Write(painter_->DrawMessage(message));
  // back() needs at least one button; without any the default action is returned.
  if (message.buttons.empty()) return MessageAction{};
  // The way out: Cancel, No, or the only OK.
  return MessageAction(MessageAction::Kind::kClick, message.buttons.back().id);
}

}  // namespace host::ui::picture

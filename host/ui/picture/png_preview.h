// A front end that answers nothing: it draws the first dialog or message
// box it is shown, writes it to a PNG file (cropped to the element's
// window) and closes it. rcview's --png runs a preview through it, so a
// picture needs no display.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/ui/frontend.h"
#include "host/ui/picture/screen_painter.h"

namespace host::ui::picture {

class PngPreview final : public FrontEnd {
 public:
  // Null when the drawing cannot start (no font); the message says why.
  static std::unique_ptr<PngPreview> Create(const std::string& path, std::string* error);

  // True once the picture is written; else error() says what went wrong.
  bool written() const { return written_; }
  const std::string& error() const { return error_; }

  void ShowFrame(const std::string& title) override { frameTitle_ = title; }
  void HideFrame() override { frameTitle_.reset(); }
  DialogAction NextDialogAction(const DialogView& dialog, bool first) override;
  void DialogEnded(const DialogView&) override {}
  MessageAction NextMessageAction(const MessageView& message) override;
  void MessageEnded(const MessageView&) override {}
  void CopyBegin(int, std::uint64_t) override {}
  GaugeAction CopyProgressed(const CopyProgress&) override { return GaugeAction(GaugeAction::Kind::kCancel); }
  void CopyEnd(int) override {}

 private:
  PngPreview(const std::string& path, std::unique_ptr<ScreenPainter> painter)
      : path_(path), painter_(std::move(painter)) {}
  void Write(const Rect& window);

  std::string path_;
  std::unique_ptr<ScreenPainter> painter_;
  std::optional<std::string> frameTitle_;
  bool written_ = false;
  std::string error_ = "nothing was shown";
};

}  // namespace host::ui::picture

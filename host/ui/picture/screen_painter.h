// The 640x480 screen as Windows 3.1 shows the setup program: the Setup
// Toolkit frame's backdrop, dialogs at their template places, message boxes
// and the copy gauge. Every front end that wants pictures draws through
// this, on screen or off.
#pragma once

#include <memory>
#include <string>

#include "host/ui/frontend.h"
#include "host/ui/picture/canvas.h"
#include "host/ui/picture/font.h"
#include "host/ui/picture/win31_controls.h"

namespace host::ui::picture {

// The buttons of a message box, left to right, as labels and answers.
class ScreenPainter {
 public:
  // Null when the font cannot be opened (the message says which).
  static std::unique_ptr<ScreenPainter> Create(std::string* error);

  Canvas& canvas() { return canvas_; }

  // Without a frame the screen is Windows' plain desktop.
  void DrawBackdrop(const std::string* frameTitle);
  // Each returns the element's whole window on the screen (frame and caption).
  // `edit` tells how the focused edit field shows its caret and selection.
  Rect DrawDialog(const DialogView& dialog, const win31::EditLook* edit = nullptr);
  // `focus`: the index of the button with the focus (the first is the default).
  // Its buttons, their focus and mnemonics as the dialog manager gave them.
  Rect DrawMessage(const MessageView& message);
  Rect DrawGauge(const std::string& title, const CopyProgress& progress);

 private:
  ScreenPainter(std::unique_ptr<Font> system, std::unique_ptr<Font> title, std::unique_ptr<Font> icon);
  // A modal dialog frame with its caption bar around `client`; the client
  // area is painted white.
  Rect DrawWindow(const Rect& client, const std::string& title);
  void DrawIcon(int x, int y, MessageStyle style);

  Canvas canvas_;
  std::unique_ptr<Font> system_;
  std::unique_ptr<Font> title_;
  std::unique_ptr<Font> icon_;
};

}  // namespace host::ui::picture

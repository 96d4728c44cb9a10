// The 640x480 screen as Windows 3.1 shows the setup program: the Setup
// Toolkit frame's backdrop, dialogs at their template places, message boxes
// and the copy gauge. Every front end that wants pictures draws through
// this, on screen or off.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ui/frontend.h"
#include "host/ui/picture/canvas.h"
#include "host/ui/picture/font.h"
#include "host/ui/picture/win31_controls.h"

namespace host::ui::picture {

// How far the focused edit field of a dialog is scrolled, kept from one
// drawing to the next so the text does not jump as the caret moves.
struct EditScroll {
  std::string resource;
  int id = -1;
  int firstShown = 0;
};

class ScreenPainter {
 public:
  // Null when the font cannot be opened (the message says which).
  static std::unique_ptr<ScreenPainter> Create(std::string* error);

  Canvas& canvas() { return canvas_; }

  // Without a frame the screen is Windows' plain desktop. With one, the
  // frame's bottom band is a sunken status bar holding `status` (why the
  // last operation failed, or nothing); without a frame the bar is drawn
  // only when there is a status to show.
  void DrawBackdrop(const std::string* frameTitle, const std::string& status = {});
  // Each returns the element's whole window on the screen (frame and caption).
  // The focused edit field shows the caret and selection of its view;
  // `active` (the element on top) shows the caret. `scroll` carries the
  // field's scrolling from one drawing to the next (null: from the start).
  // `pushed`: the push button held down under the pointer, drawn pushed in.
  Rect DrawDialog(const DialogView& dialog, bool active = true, EditScroll* scroll = nullptr,
                  std::optional<int> pushed = std::nullopt);
  // Its buttons, their focus and mnemonics as the dialog manager gave them;
  // `pushed` the answer of the button held down. A box over the copy gauge
  // (the disk prompt) stands below the gauge's bar, which stays in sight;
  // any other is centred.
  Rect DrawMessage(const MessageView& message, std::optional<int> pushed = std::nullopt, bool overGauge = false);
  Rect DrawGauge(const std::string& title, const CopyProgress& progress, bool cancelPushed = false);

  // Where things are, for clicks: a control of a dialog, a message box's
  // buttons (in the view's order), the gauge's Cancel button.
  static Rect ControlRect(const DialogView& dialog, const ControlView& control);
  std::vector<Rect> MessageButtonRects(const MessageView& message, bool overGauge = false) const;
  static Rect GaugeCancelRect();
  // The caret index a click at screen x puts into an edit field shown
  // from character `firstShown` on.
  int EditIndexAt(const DialogView& dialog, const ControlView& edit, int firstShown, int x) const;

  static constexpr int kStatusBandHeight = 22;

 private:
  ScreenPainter(std::unique_ptr<Font> system, std::unique_ptr<Font> title, std::unique_ptr<Font> icon);
  // A modal dialog frame with its caption bar around `client`; the client
  // area is painted white.
  Rect DrawWindow(const Rect& client, const std::string& title);
  void DrawIcon(int x, int y, MessageIcon icon);
  // The system menu dropped from the menu box of `window` (Alt+Space).
  void DrawSystemMenu(const Rect& window, const SystemMenuView& menu);
  void DrawStatusBand(const std::string& status);
  struct MessageLayout;
  MessageLayout LayOutMessage(const MessageView& message, bool overGauge) const;

  Canvas canvas_;
  std::unique_ptr<Font> system_;
  std::unique_ptr<Font> title_;
  std::unique_ptr<Font> icon_;
};

}  // namespace host::ui::picture

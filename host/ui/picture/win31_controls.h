// Windows 3.1's controls, each drawn into its rectangle in screen pixels.
// White dialogs, grey push buttons, black lines: 3.1 without CTL3D.
#pragma once

#include <string>

#include "host/ui/frontend.h"
#include "host/ui/picture/canvas.h"
#include "host/ui/picture/font.h"

namespace host::ui::picture::win31 {

// What an edit field shows beyond its text: where the caret stands, what
// is selected and where the visible part starts. Indices into the text.
struct EditLook {
  int caret = 0;
  int anchor = 0;          // the selection's other end; == caret: nothing selected
  int firstShown = 0;      // the first character in view (the field scrolls)
  bool caretShown = true;  // with the focus, in the element on top; drawn steady
};

// A label with its mnemonic underlined ("&Full" underlines F; "&&" is one
// '&'), its line's top-left corner at (x, y).
void DrawLabel(Canvas& canvas, const Font& font, int x, int y, const std::string& raw, Rgb color);
// Disabled text on the button face: etched, white under dark grey.
void DrawEtchedLabel(Canvas& canvas, const Font& font, int x, int y, const std::string& raw);
// The width of a label without its markers.
int LabelWidth(const Font& font, const std::string& raw);

// `heavy`: the default push button's frame (the one Enter presses);
// `pushed`: held down under the pointer, drawn pushed in.
void DrawPushButton(Canvas& canvas, const Font& font, const Rect& r, const std::string& label, bool heavy,
                    bool focused, bool enabled, bool pushed = false);
void DrawCheckBox(Canvas& canvas, const Font& font, const Rect& r, const std::string& label, int state,
                  bool focused, bool enabled);
void DrawRadioButton(Canvas& canvas, const Font& font, const Rect& r, const std::string& label, bool checked,
                     bool focused, bool enabled);
void DrawGroupBox(Canvas& canvas, const Font& font, const Rect& r, const std::string& label, bool enabled);
void DrawBlackFrame(Canvas& canvas, const Rect& r);
// align: 0 left, 1 centred, 2 right; words wrap when the control has room
// for more than one line.
void DrawStaticText(Canvas& canvas, const Font& font, const Rect& r, const std::string& label, int align,
                    bool enabled);
// Returns the first character in view: look->firstShown, moved as far as
// the caret needs to stay in view (0 without a look).
int DrawEdit(Canvas& canvas, const Font& font, const Rect& r, const std::string& text, const EditLook* look,
             bool enabled);
// The character index a click at x (screen pixels) in the edit field r
// puts the caret at, with `firstShown` the first character in view: the
// boundary between characters nearest to x.
int EditIndexAt(const Font& font, const Rect& r, const std::string& text, int firstShown, int x);

// Any control of a dialog view at its place; `heavy` and `pushed` as for
// push buttons (the others ignore them). An edit field draws with `look`
// (its caret and selection). Returns DrawEdit's first character in view,
// else 0.
int DrawControl(Canvas& canvas, const Font& font, const Rect& r, const ControlView& control, bool heavy,
                const EditLook* look, bool pushed = false);

}  // namespace host::ui::picture::win31

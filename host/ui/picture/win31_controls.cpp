#include "host/ui/picture/win31_controls.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "host/ui/picture/win31_look.h"
#include "host/ui/tui_layout.h"

namespace host::ui::picture::win31 {
namespace {

// The radio button's circle and its dot, as 3.1 draws them at VGA size.
constexpr const char* kRadio[kCheckSize] = {
    "....BBBB....",
    "..BBWWWWBB..",
    ".BWWWWWWWWB.",
    ".BWWWWWWWWB.",
    "BWWWWWWWWWWB",
    "BWWWWWWWWWWB",
    "BWWWWWWWWWWB",
    "BWWWWWWWWWWB",
    ".BWWWWWWWWB.",
    ".BWWWWWWWWB.",
    "..BBWWWWBB..",
    "....BBBB....",
};
// Six by six pixels, laid three in from the circle's left and top, which centres it in the
// 12-pixel circle. A '.' in either picture leaves the pixel beneath untouched.
constexpr const char* kRadioDot[6] = {".XXXX.", "XXXXXX", "XXXXXX", "XXXXXX", "XXXXXX", ".XXXX."};

// How far a pushed button's label moves down and right.
constexpr int kPushedShift = 1;

// An edit field's text starts this many pixels inside its frame: room for
// the caret before the first character, clear of the frame and of it.
constexpr int kEditMargin = 3;

// The column a caret at `index` stands in, its boundary at `boundary`
// and the text shown from `first` drawn from x with `ink` its columns
// holding ink: of the columns either side of the boundary, one no
// character's ink covers, the one with most room around it (the left one
// when they are alike); over the ink only where the characters touch.
// Before the first character shown it stands in the margin, with a blank
// column on either side.
int CaretColumn(const std::vector<bool>& ink, int x, int first, int index, int boundary) {
  if (index <= first) return x - 2;
  auto blank = [&](int column) {
    int at = column - x;
    return at < 0 || at >= static_cast<int>(ink.size()) || !ink[static_cast<std::size_t>(at)];
  };
  auto room = [&](int column) { return blank(column) ? 1 + blank(column - 1) + blank(column + 1) : 0; };
  return room(boundary) > room(boundary - 1) ? boundary : boundary - 1;
}

// Centres one line of text vertically; 20 pixels of height and a 16-pixel font put it two pixels
// down.
int TextTop(const Rect& r, const Font& font) { return r.y + (r.h - font.height()) / 2; }

// The dotted focus rectangle around a label drawn at (x, y).
void FocusAround(Canvas& canvas, const Font& font, int x, int y, int width) {
  canvas.DottedFrame(Rect{x - 2, y, width + 4, font.height()}, kBlack);
}

// The label of a check box or radio button, right of its box.
void DrawCheckLabel(Canvas& canvas, const Font& font, const Rect& r, const std::string& label, bool focused,
                    bool enabled) {
  int x = r.x + kCheckSize + kCheckGap;
  int y = TextTop(r, font);
  ClipScope clip(canvas, r);
  DrawLabel(canvas, font, x, y, label, enabled ? kBlack : kGrayText);
  // The width is capped so that the dotted frame, which reaches two pixels past the label, ends at
  // the control's right edge when the label is too long.
  if (focused) FocusAround(canvas, font, x, y, std::min(LabelWidth(font, label), r.right() - x - 2));
}

}  // namespace

// Measure with this and not with font.Width on the raw label, which would count the markers too.
int LabelWidth(const Font& font, const std::string& raw) { return font.Width(tui::ParseLabel(raw).text); }

void DrawLabel(Canvas& canvas, const Font& font, int x, int y, const std::string& raw, Rgb color) {
  tui::Label label = tui::ParseLabel(raw);
  font.Draw(canvas, x, y, label.text, color);
  // A negative index means the label has no marked letter, so there is nothing to underline.
  if (label.mnemonicIndex < 0) return;
  auto at = static_cast<std::size_t>(label.mnemonicIndex);
  // The underline begins at the width of the text before the letter and is as wide as the letter
  // adds. For "&Full" the text is "Full" and the index 0, so it starts at 0 and is as wide as "F".
  int from = font.Width(label.text.substr(0, at));
  int width = font.Width(label.text.substr(0, at + 1)) - from;
  canvas.HLine(x + from, y + font.ascent() + 1, width, color);
}

void DrawEtchedLabel(Canvas& canvas, const Font& font, int x, int y, const std::string& raw) {
  // The white copy goes first, one pixel right and down; in the other order it would cover parts
  // of the grey letters.
  DrawLabel(canvas, font, x + 1, y + 1, raw, kWhite);
  DrawLabel(canvas, font, x, y, raw, kButtonShadow);
}

void DrawPushButton(Canvas& canvas, const Font& font, const Rect& r, const std::string& label, bool heavy,
                    bool focused, bool enabled, bool pushed) {
  if (r.w < 4 || r.h < 4) return;
  ClipScope clip(canvas, r);
  canvas.Fill(r.Inset(1), kButtonFace);
  // The black outline leaves its corner pixels out: 3.1's rounded look.
  canvas.HLine(r.x + 1, r.y, r.w - 2, kBlack);
  canvas.HLine(r.x + 1, r.bottom() - 1, r.w - 2, kBlack);
  canvas.VLine(r.x, r.y + 1, r.h - 2, kBlack);
  canvas.VLine(r.right() - 1, r.y + 1, r.h - 2, kBlack);
  int b = 1;
  if (heavy) {
    canvas.Frame(r.Inset(1), kBlack);
    b = 2;
  }
  Rect in = r.Inset(b);
  // Pushed in: the light from the top left falls into it, a shadow line
  // along its top and left edges, the label moved down and right.
  int shift = 0;
  if (pushed) {
    canvas.HLine(in.x, in.y, in.w, kButtonShadow);
    canvas.VLine(in.x, in.y, in.h, kButtonShadow);
    shift = kPushedShift;
  } else {
    canvas.HLine(in.x, in.y, in.w - 1, kWhite);
    canvas.VLine(in.x, in.y, in.h - 1, kWhite);
    canvas.HLine(in.x, in.bottom() - 1, in.w, kButtonShadow);
    canvas.HLine(in.x + 1, in.bottom() - 2, in.w - 1, kButtonShadow);
    canvas.VLine(in.right() - 1, in.y, in.h, kButtonShadow);
    canvas.VLine(in.right() - 2, in.y + 1, in.h - 1, kButtonShadow);
  }

  ClipScope face(canvas, Rect{in.x + 1, in.y + 1, in.w - 3 + shift, in.h - 3 + shift});
  int width = LabelWidth(font, label);
  int x = r.x + (r.w - width) / 2 + shift;
  int y = TextTop(r, font) + shift;
  if (enabled) DrawLabel(canvas, font, x, y, label, kBlack);
  else DrawEtchedLabel(canvas, font, x, y, label);
  if (focused) FocusAround(canvas, font, x, y, width);
}

void DrawCheckBox(Canvas& canvas, const Font& font, const Rect& r, const std::string& label, int state,
                  bool focused, bool enabled) {
  Rect box{r.x, r.y + (r.h - kCheckSize) / 2, kCheckSize, kCheckSize};
  {
    ClipScope clip(canvas, r);
    canvas.Fill(box, kWhite);
    canvas.Frame(box, kBlack);
    // State 1 is checked and state 2 undecided; any other value leaves the box empty.
    if (state == 1) {
      // 3.1 marks a box with a cross from corner to corner.
      for (int i = 1; i < kCheckSize - 1; ++i) {
        canvas.Pixel(box.x + i, box.y + i, kBlack);
        // Runs from the top right corner while the line above runs from the top left, both
        // skipping the frame's own pixels.
        canvas.Pixel(box.right() - 1 - i, box.y + i, kBlack);
      }
    } else if (state == 2) {
      canvas.Fill(box.Inset(1), kButtonShadow);  // neither on nor off
    }
  }
  DrawCheckLabel(canvas, font, r, label, focused, enabled);
}

void DrawRadioButton(Canvas& canvas, const Font& font, const Rect& r, const std::string& label, bool checked,
                     bool focused, bool enabled) {
  int bx = r.x, by = r.y + (r.h - kCheckSize) / 2;
  {
    ClipScope clip(canvas, r);
    for (int y = 0; y < kCheckSize; ++y)
      for (int x = 0; x < kCheckSize; ++x) {
        char c = kRadio[y][x];
        // The circle's inside is painted white, which also wipes an earlier dot when the button is
        // no longer checked.
        if (c == 'B') canvas.Pixel(bx + x, by + y, kBlack);
        else if (c == 'W') canvas.Pixel(bx + x, by + y, kWhite);
      }
    if (checked)
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
          if (kRadioDot[y][x] == 'X') canvas.Pixel(bx + 3 + x, by + 3 + y, kBlack);
  }
  DrawCheckLabel(canvas, font, r, label, focused, enabled);
}

void DrawGroupBox(Canvas& canvas, const Font& font, const Rect& r, const std::string& label, bool enabled) {
  ClipScope clip(canvas, r);
  // The frame's top line runs through the middle of the label's height, so the box begins half a
  // line below the top of its rectangle.
  int line = r.y + font.height() / 2;
  canvas.Frame(Rect{r.x, line, r.w, r.bottom() - line}, kBlack);
  if (label.empty()) return;
  int width = LabelWidth(font, label);
  // Breaks the top line behind the label, with two pixels to spare on each side. White matches the
  // dialog's client area.
  canvas.Fill(Rect{r.x + 6, r.y, width + 4, font.height()}, kWhite);
  DrawLabel(canvas, font, r.x + 8, r.y, label, enabled ? kBlack : kGrayText);
}

void DrawBlackFrame(Canvas& canvas, const Rect& r) { canvas.Frame(r, kBlack); }

void DrawStaticText(Canvas& canvas, const Font& font, const Rect& r, const std::string& label, int align,
                    bool enabled) {
  ClipScope clip(canvas, r);
  // A static control paints its whole rectangle, over any frame beneath.
  canvas.Fill(r, kWhite);
  // Wrapping sees the text as shown; the markers go back in line by line.
  tui::Label shown = tui::ParseLabel(label);
  std::vector<std::string> lines = font.Wrap(shown.text, r.w);
  std::size_t consumed = 0;
  int y = r.y;
  for (const std::string& line : lines) {
    // Finds each wrapped line in the full text, starting after the previous one, so that a
    // repeated line is not matched to its first occurrence. The position is needed to tell which
    // line holds the marked letter.
    std::size_t at = shown.text.find(line, consumed);
    if (at == std::string::npos) at = consumed;
    std::string raw;
    for (std::size_t i = 0; i < line.size(); ++i) {
      // DrawLabel parses the line again, so a visible '&' must be doubled and the mnemonic's
      // marker put back. "&Save && exit" is shown as "Save & exit", and on a single line it is
      // rebuilt to the same raw label.
      if (line[i] == '&') raw += '&';
      if (static_cast<int>(at + i) == shown.mnemonicIndex) raw += '&';
      raw += line[i];
    }
    consumed = at + line.size();
    int width = font.Width(line);
    int x = align == 1 ? r.x + (r.w - width) / 2 : align == 2 ? r.right() - width : r.x;
    DrawLabel(canvas, font, x, y, raw, enabled ? kBlack : kGrayText);
    y += font.height();
    // Stops at the first line that would start below the control; a line that only partly fits is
    // still drawn and clipped.
    if (y >= r.bottom()) break;
  }
}

int DrawEdit(Canvas& canvas, const Font& font, const Rect& r, const std::string& text, const EditLook* look,
             bool enabled) {
  ClipScope clip(canvas, r);
  canvas.Fill(r, kWhite);
  canvas.Frame(r, kBlack);
  Rect inside{r.x + 1, r.y + 1, r.w - 2, r.h - 2};
  ClipScope field(canvas, inside);
  int n = static_cast<int>(text.size());
  int caret = look ? std::clamp(look->caret, 0, n) : 0;
  int anchor = look ? std::clamp(look->anchor, 0, n) : caret;
  int first = look ? std::clamp(look->firstShown, 0, n) : 0;
  int x = r.x + 1 + kEditMargin;
  int room = r.w - 2 - 2 * kEditMargin;
  // The caret stays in view: the field scrolls as far as it must and no
  // further, so the text does not jump while the caret moves within it.
  if (first > caret) first = caret;
  while (first < caret && font.Width(text.substr(static_cast<std::size_t>(first),
                                                 static_cast<std::size_t>(caret - first))) > room)
    ++first;
  auto xOf = [&](int index) {
    return x + font.Width(text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(std::max(0, index - first))));
  };
  std::string shown = text.substr(static_cast<std::size_t>(first));
  int y = TextTop(r, font);
  font.Draw(canvas, x, y, shown, enabled ? kBlack : kGrayText);
  if (look && anchor != caret) {
    int from = std::max(first, std::min(anchor, caret));
    int to = std::max(anchor, caret);
    Rect band{xOf(from), y, xOf(to) - xOf(from), font.height()};
    canvas.Fill(band, kHighlight);
    ClipScope selected(canvas, band);
    font.Draw(canvas, x, y, shown, kWhite);
  }
  if (look && look->caretShown && enabled)
    canvas.VLine(CaretColumn(font.InkColumns(shown), x, first, caret, xOf(caret)), y, font.height(), kBlack);
  return first;
}

int EditIndexAt(const Font& font, const Rect& r, const std::string& text, int firstShown, int x) {
  int n = static_cast<int>(text.size());
  int first = std::clamp(firstShown, 0, n);
  int left = r.x + 1 + kEditMargin;
  int best = first, bestDistance = std::abs(x - left);
  for (int i = first + 1; i <= n; ++i) {
    int at = left + font.Width(text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(i - first)));
    int distance = std::abs(x - at);
    if (distance < bestDistance) {
      best = i;
      bestDistance = distance;
    }
    if (at > x) break;  // further boundaries only lie further away
  }
  return best;
}

int DrawControl(Canvas& canvas, const Font& font, const Rect& r, const ControlView& c, bool heavy,
                const EditLook* look, bool pushed) {
  if (!c.visible) return 0;
  switch (c.kind) {
    case ControlKind::kPushButton:
    case ControlKind::kDefPushButton:
      DrawPushButton(canvas, font, r, c.text, heavy, c.focused, c.enabled, pushed);
      return 0;
    case ControlKind::kRadioButton:
      DrawRadioButton(canvas, font, r, c.text, c.checkState != 0, c.focused, c.enabled);
      return 0;
    case ControlKind::kCheckBox:
    case ControlKind::kAutoCheckBox:
      DrawCheckBox(canvas, font, r, c.text, c.checkState, c.focused, c.enabled);
      return 0;
    case ControlKind::kEdit:
      return DrawEdit(canvas, font, r, c.text, look, c.enabled);
    case ControlKind::kStaticText:
      DrawStaticText(canvas, font, r, c.text, c.align, c.enabled);
      return 0;
    case ControlKind::kBlackFrame:
      DrawBlackFrame(canvas, r);
      return 0;
    case ControlKind::kGroupBox:
      DrawGroupBox(canvas, font, r, c.text, c.enabled);
      return 0;
    case ControlKind::kIcon:
      return 0;  // the program's icon comes with its resources, later
  }
  return 0;
}

}  // namespace host::ui::picture::win31

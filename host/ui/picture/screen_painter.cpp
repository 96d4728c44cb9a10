/*
 * Draws a Windows 3.1 style screen on one canvas: backdrop, dialogs, message boxes, the copy gauge
 * and their system menus. An element first works out its client area, has DrawWindow put the frame
 * and caption around it, then draws its contents clipped to that area, with the system menu last
 * because it lies over them. ControlRect, LayOutMessage and GaugeCancelRect serve both drawing and
 * hit testing, so a change to one moves the picture and the click together. Elements paint over
 * what is there, so the caller starts with DrawBackdrop and works upwards.
 */
#include "host/ui/picture/screen_painter.h"

#include <cctype>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "host/ui/picture/message_wrap.h"
#include "host/ui/picture/win31_look.h"

namespace host::ui::picture {
namespace {

using namespace win31;

constexpr int kIconSize = 32;
constexpr int kMargin = 16;  // message box and gauge: around their contents
constexpr int kButtonWidth = 64;
constexpr int kButtonHeight = 28;  // 14 dialog units, as the templates' buttons
constexpr int kButtonGap = 16;
// The width a text is first wrapped to; WrapMessage may go beyond it.
constexpr int kMessageTextWidth = 360;
constexpr Rgb kDesktop = kButtonFace;

bool IsPush(ControlKind k) { return k == ControlKind::kPushButton || k == ControlKind::kDefPushButton; }
bool IsBox(ControlKind k) { return k == ControlKind::kBlackFrame || k == ControlKind::kGroupBox; }

// The window around a client area: frame, caption bar and its black line.
Rect WindowAround(const Rect& client) {
  // The caption and its line are added above only: y goes up by a frame width plus them, and the
  // height grows by two frame widths plus them, which leaves one frame width below the client.
  return Rect{client.x - kFrameWidth, client.y - kFrameWidth - kCaptionHeight - 1, client.w + 2 * kFrameWidth,
              client.h + 2 * kFrameWidth + kCaptionHeight + 1};
}

// A client area of w x h whose window stands in the middle of the screen.
Rect CentredClient(int w, int h) {
  // For a client at 0,0 the window's x and y are negative offsets; subtracting them from the
  // centred window's corner gives the client's corner.
  Rect window = WindowAround(Rect{0, 0, w, h});
  int x = (kScreenWidth - window.w) / 2, y = (kScreenHeight - window.h) / 2;
  return Rect{x - window.x, y - window.y, w, h};
}

constexpr int kGaugeWidth = 360;
constexpr int kGaugeBarY = 56, kGaugeBarHeight = 24;
Rect GaugeClient() {
  // The height is 56 + 24 + 16 + 28 + 12 = 136: the bar ends at 80, the button runs from 96 to
  // 124, and 12 stay free below. GaugeCancelRect repeats the 16.
  return CentredClient(kGaugeWidth, kGaugeBarY + kGaugeBarHeight + 16 + kButtonHeight + 12);
}

bool InTriangle(double px, double py, double ax, double ay, double bx, double by, double cx, double cy) {
  auto side = [](double x1, double y1, double x2, double y2, double x3, double y3) {
    // The sign tells on which side of the line from point 3 to point 2 the first point lies. A
    // point is inside when the three signs do not disagree, so either winding works and points on
    // an edge count as inside.
    return (x1 - x3) * (y2 - y3) - (x2 - x3) * (y1 - y3);
  };
  double d1 = side(px, py, ax, ay, bx, by), d2 = side(px, py, bx, by, cx, cy), d3 = side(px, py, cx, cy, ax, ay);
  bool neg = d1 < 0 || d2 < 0 || d3 < 0, pos = d1 > 0 || d2 > 0 || d3 > 0;
  return !(neg && pos);
}

}  // namespace

// A message button's label with its mnemonic marked, as a control's text is.
std::string MarkedLabel(const host::ui::MessageButtonView& b) {
  std::string label = b.label;
  if (b.mnemonic == 0) return label;
  // The first letter that matches gets the mark: 'N' turns "Cancel" into "Ca&ncel". Only the
  // label's letter is raised to upper case, so the mnemonic has to be upper case already; with no
  // match the label stays as it is. The cast keeps toupper off negative values.
  for (std::size_t k = 0; k < label.size(); ++k)
    if (std::toupper(static_cast<unsigned char>(label[k])) == b.mnemonic) return label.insert(k, 1, '&');
  return label;
}

std::unique_ptr<ScreenPainter> ScreenPainter::Create(std::string* error) {
  std::unique_ptr<Font> system = Font::OpenSystem(error);
  if (!system) return nullptr;
  std::unique_ptr<Font> title = Font::OpenLarge(30, error);
  if (!title) return nullptr;
  std::unique_ptr<Font> icon = Font::OpenLarge(24, error);
  if (!icon) return nullptr;
  return std::unique_ptr<ScreenPainter>(new ScreenPainter(std::move(system), std::move(title), std::move(icon)));
}

ScreenPainter::ScreenPainter(std::unique_ptr<Font> system, std::unique_ptr<Font> title, std::unique_ptr<Font> icon)
    : canvas_(kScreenWidth, kScreenHeight), system_(std::move(system)), title_(std::move(title)), icon_(std::move(icon)) {}

void ScreenPainter::DrawBackdrop(const std::string* frameTitle, const std::string& status) {
  canvas_.SetClip(Rect{0, 0, kScreenWidth, kScreenHeight});
  // Without a frame the status band appears only when it has a text; with one it is drawn even
  // when empty.
  if (!frameTitle) {
    canvas_.Fill(Rect{0, 0, kScreenWidth, kScreenHeight}, kDesktop);
    if (!status.empty()) DrawStatusBand(status);
    return;
  }
  // The Setup Toolkit's frame: blue fading to black in bands, top to bottom.
  constexpr int kBand = 4;
  for (int y = 0; y < kScreenHeight; y += kBand) {
    // The product comes before the division to keep the steps fine: y = 0 gives 255, y = 240 gives
    // 255 - 127 = 128, and the last band at 476 gives 3.
    auto blue = static_cast<std::uint8_t>(255 - 255 * y / kScreenHeight);
    canvas_.Fill(Rect{0, y, kScreenWidth, kBand}, Rgb{0, 0, blue});
  }
  {
    ClipScope clip(canvas_, Rect{0, 0, kScreenWidth, kScreenHeight / 4});
    // The black copy, 3 pixels down and right, is the shadow and must be drawn before the white
    // one.
    title_->Draw(canvas_, 16 + 3, 12 + 3, *frameTitle, kBlack);
    title_->Draw(canvas_, 16, 12, *frameTitle, kWhite);
  }
  DrawStatusBand(status);
}

void ScreenPainter::DrawStatusBand(const std::string& status) {
  // A grey bar along the bottom with a sunken field for the text, as 3.1
  // programs draw their status bars.
  Rect band{0, kScreenHeight - kStatusBandHeight, kScreenWidth, kStatusBandHeight};
  canvas_.Fill(band, kButtonFace);
  canvas_.HLine(band.x, band.y, band.w, kWhite);
  Rect field{band.x + 4, band.y + 3, band.w - 8, band.h - 6};
  // Dark lines at the top and left with white ones at the bottom and right make the field look
  // sunken; the text is later clipped one pixel inside them.
  canvas_.HLine(field.x, field.y, field.w, kButtonShadow);
  canvas_.VLine(field.x, field.y, field.h, kButtonShadow);
  canvas_.HLine(field.x, field.bottom() - 1, field.w, kWhite);
  canvas_.VLine(field.right() - 1, field.y, field.h, kWhite);
  if (status.empty()) return;
  Rect text = field.Inset(1);
  ClipScope clip(canvas_, text);
  system_->Draw(canvas_, text.x + 4, text.y + (text.h - system_->height()) / 2, status, kBlack);
}

void ScreenPainter::DrawSystemMenu(const Rect& window, const SystemMenuView& menu) {
  if (!menu.open && !menu.selected) return;
  // It hangs over the element's edge: drawn over the whole screen, whatever
  // clip the caller has set (the caller's scope gives its clip back after).
  canvas_.SetClip(Rect{0, 0, kScreenWidth, kScreenHeight});
  if (menu.selected) {
    // Menu mode: the system-menu box in the caption drawn inverted, as
    // Windows 3.1 shows it.
    Rect content = window.Inset(kFrameWidth);
    // Must be the same square as the menu box in DrawWindow, since it is painted over it: both
    // start kFrameWidth inside the window.
    Rect lit{content.x, content.y, kCaptionHeight, kCaptionHeight};
    canvas_.Fill(lit, Rgb{0x3F, 0x3F, 0x3F});
    canvas_.Fill(Rect{lit.x + 3, lit.y + 8, 13, 4}, Rgb{0x7F, 0x7F, 0x7F});
    canvas_.Frame(Rect{lit.x + 2, lit.y + 7, 13, 4}, kWhite);
    canvas_.Fill(Rect{lit.x + 3, lit.y + 8, 11, 2}, kBlack);
  }
  if (!menu.open) return;
  // Below the menu box: Move, greyed here always, and Close (Alt+F4).
  const char* const items[2] = {"&Move", "&Close"};
  const char* const keys[2] = {"", "Alt+F4"};
  constexpr int kItemHeight = 20, kWidth = 150;
  // Starts just under the caption and is 2 * 20 + 4 = 44 high, which leaves 2 pixels above and
  // below the two items.
  Rect box{window.x + kFrameWidth, window.y + kFrameWidth + kCaptionHeight, kWidth, 2 * kItemHeight + 4};
  canvas_.SetClip(Rect{0, 0, kScreenWidth, kScreenHeight});
  canvas_.Fill(box, kWhite);
  canvas_.Frame(box, kBlack);
  canvas_.VLine(box.right(), box.y + 2, box.h, kBlack);  // its shadow
  canvas_.HLine(box.x + 2, box.bottom(), box.w - 1, kBlack);
  for (int i = 0; i < 2; ++i) {
    Rect item{box.x + 2, box.y + 2 + i * kItemHeight, box.w - 4, kItemHeight};
    bool enabled = i == 1 && menu.closeEnabled;
    bool lit = menu.highlighted == i;
    if (lit) canvas_.Fill(item, kHighlight);
    // Disabled is tested first, so a highlighted item that cannot be chosen keeps its grey text on
    // the highlight.
    Rgb color = !enabled ? kGrayText : lit ? kWhite : kBlack;
    int y = item.y + (kItemHeight - system_->height()) / 2;
    win31::DrawLabel(canvas_, *system_, item.x + 14, y, items[i], color);
    if (*keys[i]) system_->Draw(canvas_, item.right() - 8 - system_->Width(keys[i]), y, keys[i], color);
  }
}

Rect ScreenPainter::DrawWindow(const Rect& client, const std::string& title) {
  Rect window = WindowAround(client);
  canvas_.SetClip(Rect{0, 0, kScreenWidth, kScreenHeight});
  // The whole window is filled first and the parts are laid over it; what stays visible between
  // the two black lines is the border. The clip is left at the whole screen, so callers set their
  // own afterwards.
  canvas_.Fill(window, kActiveCaption);
  canvas_.Frame(window, kBlack);
  Rect inner = window.Inset(kFrameWidth - 1);
  canvas_.Frame(inner, kBlack);
  Rect content = inner.Inset(1);

  Rect bar{content.x, content.y, content.w, kCaptionHeight};
  canvas_.Fill(bar, kActiveCaption);
  canvas_.HLine(content.x, bar.bottom(), content.w, kBlack);
  // The system-menu box: a grey square with the bar that stands for Alt+Space.
  Rect menu{bar.x, bar.y, kCaptionHeight, kCaptionHeight};
  canvas_.Fill(menu, kButtonFace);
  canvas_.VLine(menu.right(), bar.y, kCaptionHeight, kBlack);
  canvas_.Fill(Rect{menu.x + 3, menu.y + 8, 13, 4}, kButtonShadow);
  canvas_.Frame(Rect{menu.x + 2, menu.y + 7, 13, 4}, kBlack);
  canvas_.Fill(Rect{menu.x + 3, menu.y + 8, 11, 2}, kWhite);

  Rect titleArea{menu.right() + 1, bar.y, bar.right() - menu.right() - 1, kCaptionHeight};
  {
    ClipScope clip(canvas_, titleArea);
    int width = system_->Width(title);
    // A title too wide for the bar starts 2 pixels in and loses only its end: 250 pixels in an
    // area of 200 would give -25 and cut off its beginning too.
    int x = titleArea.x + std::max(2, (titleArea.w - width) / 2);
    system_->Draw(canvas_, x, bar.y + (kCaptionHeight - system_->height()) / 2, title, kWhite);
  }
  canvas_.Fill(client, kWhite);
  return window;
}

Rect ScreenPainter::ControlRect(const DialogView& dialog, const ControlView& c) {
  // The control's place and size are in dialog units relative to the client area, while the
  // dialog's own are already pixels and are not scaled.
  return Rect{dialog.x + c.x * kPxPerUnit, dialog.y + c.y * kPxPerUnit, c.cx * kPxPerUnit, c.cy * kPxPerUnit};
}

int ScreenPainter::EditIndexAt(const DialogView& dialog, const ControlView& edit, int firstShown, int x) const {
  return win31::EditIndexAt(*system_, ControlRect(dialog, edit), edit.text, firstShown, x);
}

Rect ScreenPainter::DrawDialog(const DialogView& dialog, bool active, EditScroll* scroll, std::optional<int> pushed) {
  Rect client{dialog.x, dialog.y, dialog.cx, dialog.cy};
  Rect window = DrawWindow(client, dialog.title);
  ClipScope clip(canvas_, client);
  // The heavy frame is on the push button with the focus, else on the default one.
  bool pushFocused = std::any_of(dialog.controls.begin(), dialog.controls.end(),
                                 [](const ControlView& c) { return c.focused && IsPush(c.kind) && c.visible; });
  // Boxes first, so labels that sit on a frame's top line stand on it.
  for (int pass = 0; pass < 2; ++pass) {
    for (const ControlView& c : dialog.controls) {
      // Pass 0 lets only boxes through and pass 1 only the rest; within a pass the view's order
      // holds.
      if (IsBox(c.kind) != (pass == 0)) continue;
      Rect r = ControlRect(dialog, c);
      // With OK as default and the focus on Cancel, Cancel alone is heavy; with the focus in an
      // edit field, OK is.
      bool heavy = pushFocused ? c.focused && IsPush(c.kind) : c.kind == ControlKind::kDefPushButton;
      if (c.kind != ControlKind::kEdit || !c.focused) {
        // An empty `pushed` equals no id, so no control is then drawn pushed in.
        win31::DrawControl(canvas_, *system_, r, c, heavy, nullptr, pushed == c.id);
        continue;
      }
      // The focused field: its caret and selection as the dialog manager
      // has them, scrolled on from where it was last drawn.
      bool same = scroll && scroll->resource == dialog.resource && scroll->id == c.id;
      EditLook look{c.caret, c.anchor, same ? scroll->firstShown : 0, active};
      int first = win31::DrawControl(canvas_, *system_, r, c, heavy, &look);
      // Kept under the dialog's name and the field's id, so another field that gets the focus
      // starts from 0 and not from this one's position.
      if (scroll) *scroll = EditScroll{dialog.resource, c.id, first};
    }
  }
  if (active) DrawSystemMenu(window, dialog.systemMenu);
  return window;
}

void ScreenPainter::DrawIcon(int x, int y, MessageIcon icon) {
  const char* letter = nullptr;
  bool balloon = true;
  switch (icon) {
    case MessageIcon::kExclamation: letter = "!"; balloon = false; break;
    case MessageIcon::kInformation: letter = "i"; break;
    case MessageIcon::kQuestion: letter = "?"; break;
    case MessageIcon::kNone: return;
  }
  // Information and question: a speech balloon; exclamation: a yellow disc.
  auto inside = [&](int px, int py) {
    // Points off the 32 x 32 square count as outside, so the outline test below may ask for
    // neighbours beyond the edge.
    if (px < 0 || py < 0 || px >= kIconSize || py >= kIconSize) return false;
    // Measured at the pixel's centre, which keeps the disc even around 16: in the middle rows,
    // columns 0 and 31 are both 15.5 away and fall outside the radius of 15, while 1 and 30 are
    // 14.5 away and fall inside.
    double cx = px + 0.5, cy = py + 0.5;
    if (!balloon) {
      double dx = cx - 16, dy = cy - 16;
      return dx * dx + dy * dy <= 15.0 * 15.0;
    }
    double dx = (cx - 16) / 15.0, dy = (cy - 13) / 12.5;
    // An ellipse around (16, 13) joined with a tail whose tip is at (3, 31).
    return dx * dx + dy * dy <= 1.0 || InTriangle(cx, cy, 7, 20, 15, 24, 3, 31);
  };
  Rgb fill = balloon ? kWhite : kYellow;
  for (int py = 0; py < kIconSize; ++py)
    for (int px = 0; px < kIconSize; ++px) {
      if (!inside(px, py)) continue;
      // An inside pixel with an outside neighbour is outline. The test is on the joined shape, so
      // no line is drawn between balloon and tail.
      bool edge = !inside(px - 1, py) || !inside(px + 1, py) || !inside(px, py - 1) || !inside(px, py + 1);
      canvas_.Pixel(x + px, y + py, edge ? kBlack : fill);
    }
  // The letter is centred on the balloon's ellipse, which sits higher than the icon's middle.
  int cy = balloon ? 13 : 16;
  int w = icon_->Width(letter);
  icon_->Draw(canvas_, x + 16 - w / 2, y + cy - icon_->height() / 2, letter, balloon ? kBlue : kBlack);
}

// Where the parts of a message box go, in screen pixels. `buttons` runs in the order of the
// message's own buttons, so one index serves both.
struct ScreenPainter::MessageLayout {
  Rect client;
  bool icon = false;
  std::vector<std::string> lines;
  int textX = 0, textY = 0;
  std::vector<Rect> buttons;
};

ScreenPainter::MessageLayout ScreenPainter::LayOutMessage(const MessageView& message, bool overGauge) const {
  MessageLayout out;
  const int count = static_cast<int>(message.buttons.size());
  bool icon = IconOf(message) != MessageIcon::kNone;
  int textX = icon ? 2 * kMargin + kIconSize : kMargin;
  // Widened, if its last line would hold one word, up to the screen's width.
  int widest = kScreenWidth - 2 * kFrameWidth - textX - kMargin;
  // Wrapped to 360 at first. The limit leaves room for margin, icon and frame: with an icon, textX
  // is 2 * 16 + 32 = 64, so it is 640 - 64 - 16 = 560 less two frame widths.
  std::vector<std::string> lines = WrapMessage(*system_, message.text, kMessageTextWidth, widest).lines;
  int textWidth = 0;
  for (const std::string& l : lines) textWidth = std::max(textWidth, system_->Width(l));
  int textHeight = static_cast<int>(lines.size()) * system_->height();
  int block = std::max(textHeight, icon ? kIconSize : 0);
  // Three buttons take 3 * 64 + 2 * 16 = 224; with none the sum would be -16, hence the floor of
  // 0.
  int buttonsWidth = std::max(0, count * kButtonWidth + (count - 1) * kButtonGap);
  // The widest of text, button row and title decides, with the title given room for the
  // system-menu box beside it, and never less than 180.
  int w = std::max({textX + textWidth + kMargin, buttonsWidth + 2 * kMargin,
                    system_->Width(message.title) + kCaptionHeight + 2 * kMargin, 180});
  int buttonsY = kMargin + block + kMargin;
  int h = buttonsY + kButtonHeight + 12;
  out.client = CentredClient(w, h);
  if (overGauge) {
    // Below the gauge's bar, as far as the status band lets it go, so that
    // the copy's progress stays in sight while the box waits.
    const Rect window = WindowAround(Rect{0, 0, w, h});
    // window.y is negative here, so subtracting it turns a place for the window's top, 8 pixels
    // under the bar, into one for the client. `lowest` does the same for a window whose bottom
    // meets the status band.
    const int belowBar = GaugeClient().y + kGaugeBarY + kGaugeBarHeight + 8 - window.y;
    const int lowest = kScreenHeight - kStatusBandHeight - window.y - window.h;
    // The box only ever moves down from the centre: one too tall to fit below the bar goes as low
    // as the band allows, or stays centred when that is higher.
    out.client.y = std::max(out.client.y, std::min(belowBar, lowest));
  }
  out.icon = icon;
  out.lines = std::move(lines);
  out.textX = out.client.x + textX;
  // The shorter of text and icon sets no height: a 16 pixel line beside the 32 pixel icon starts 8
  // pixels down.
  out.textY = out.client.y + kMargin + (block - textHeight) / 2;
  int x = out.client.x + (w - buttonsWidth) / 2;
  for (int i = 0; i < count; ++i) {
    out.buttons.push_back(Rect{x, out.client.y + buttonsY, kButtonWidth, kButtonHeight});
    x += kButtonWidth + kButtonGap;
  }
  return out;
}

std::vector<Rect> ScreenPainter::MessageButtonRects(const MessageView& message, bool overGauge) const {
  // Laid out afresh from the view, so it matches the drawn box only for the same message and the
  // same `overGauge`.
  return LayOutMessage(message, overGauge).buttons;
}

Rect ScreenPainter::DrawMessage(const MessageView& message, std::optional<int> pushed, bool overGauge) {
  MessageLayout layout = LayOutMessage(message, overGauge);
  const Rect& client = layout.client;
  Rect window = DrawWindow(client, message.title);
  {
    ClipScope clip(canvas_, client);
    if (layout.icon) DrawIcon(client.x + kMargin, client.y + kMargin, IconOf(message));
    int y = layout.textY;
    for (const std::string& l : layout.lines) {
      system_->Draw(canvas_, layout.textX, y, l, kBlack);
      y += system_->height();
    }
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
      // The focus is an index into the buttons, while `pushed` is compared with a button's id.
      bool focused = static_cast<int>(i) == message.focus;
      win31::DrawPushButton(canvas_, *system_, layout.buttons[i], MarkedLabel(message.buttons[i]), focused, focused,
                            true, pushed == message.buttons[i].id);
    }
  }
  DrawSystemMenu(window, message.systemMenu);
  return window;
}

Rect ScreenPainter::GaugeCancelRect() {
  Rect client = GaugeClient();
  // Built from constants alone, so a hit test needs no gauge state: the button is at x = (360 -
  // 64) / 2 = 148 and y = 96 in the client area.
  return Rect{client.x + (kGaugeWidth - kButtonWidth) / 2, client.y + kGaugeBarY + kGaugeBarHeight + 16, kButtonWidth,
              kButtonHeight};
}

Rect ScreenPainter::DrawGauge(const std::string& title, const CopyProgress& p, bool cancelPushed) {
  constexpr int kWidth = kGaugeWidth;
  constexpr int kBarY = kGaugeBarY, kBarHeight = kGaugeBarHeight;
  Rect client = GaugeClient();
  Rect window = DrawWindow(client, title.empty() ? std::string("Copying Files") : title);
  ClipScope clip(canvas_, client);
  {
    ClipScope text(canvas_, Rect{client.x + kMargin, client.y, kWidth - 2 * kMargin, client.h});
    system_->Draw(canvas_, client.x + kMargin, client.y + 12, "Copying: " + p.file, kBlack);
    char line[64];
    // filesDone counts finished files, so the one in hand is the next: of 5 files, 0 done shows
    // "File 1 of 5", and 5 done stays at 5 instead of going to 6.
    std::snprintf(line, sizeof line, "File %d of %d", std::min(p.filesDone + 1, std::max(p.filesTotal, 1)),
                  p.filesTotal);
    system_->Draw(canvas_, client.x + kMargin, client.y + 30, line, kBlack);
  }
  int percent = GaugePercent(p);
  Rect bar{client.x + kMargin, client.y + kBarY, kWidth - 2 * kMargin, kBarHeight};
  canvas_.Frame(bar, kBlack);
  Rect inside = bar.Inset(1);
  // The inside is 360 - 32 - 2 = 326 wide, so 33 percent gives 10758 / 100 = 107 pixels. Dividing
  // the percentage first would give 0 for anything under 100.
  Rect done{inside.x, inside.y, inside.w * percent / 100, inside.h};
  // Takes what is left, 219 pixels in that case, so rounding leaves no gap between the two parts.
  Rect rest{done.right(), inside.y, inside.right() - done.right(), inside.h};
  canvas_.Fill(done, kHighlight);
  canvas_.Fill(rest, kWhite);
  // The figure shows in the colour that stands out on either part of the bar.
  char figure[16];
  std::snprintf(figure, sizeof figure, "%d%%", percent);
  int fx = inside.x + (inside.w - system_->Width(figure)) / 2;
  int fy = inside.y + (inside.h - system_->height()) / 2;
  {
    // The figure is drawn twice at the same place, once clipped to each part, so a digit across
    // the border changes colour in its middle.
    ClipScope on(canvas_, done);
    system_->Draw(canvas_, fx, fy, figure, kWhite);
  }
  {
    ClipScope on(canvas_, rest);
    system_->Draw(canvas_, fx, fy, figure, kHighlight);
  }
  win31::DrawPushButton(canvas_, *system_, GaugeCancelRect(), "Cancel", true, true, true, cancelPushed);
  // Drawn after the contents because the open menu hangs over the text lines.
  DrawSystemMenu(window, p.systemMenu);
  return window;
}

}  // namespace host::ui::picture

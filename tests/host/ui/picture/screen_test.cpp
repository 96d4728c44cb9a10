// The screen model the window and its pictures share: what stands on top,
// what a click reaches there, the gauge's least time, the status band.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "host/ui/picture/screen.h"
#include "host/ui/picture/win31_look.h"
#include "host/win16/message_keyboard.h"
#include "tests/support/view_fixtures.h"
#include "tests/host/ui/picture/picture_check.h"

namespace {

using host::ui::ControlKind;
using host::ui::ControlView;
using host::ui::DialogView;
using host::ui::MessageStyle;
using host::ui::MessageView;
using host::ui::picture::Rect;
using host::ui::picture::Screen;
using host::ui::picture::ScreenHit;
using host::ui::picture::ScreenPainter;
using namespace std::chrono_literals;

using viewtest::Control;

// A path dialog: a group box around a label and the field, OK, a disabled Cancel.
DialogView PathDialog() {
  DialogView d;
  d.resource = "ASKPATH";
  d.title = "Fixture";
  d.x = 100;
  d.y = 100;
  d.cx = 300;
  d.cy = 160;
  d.controls = {Control(-1, ControlKind::kGroupBox, "Where", 4, 4, 140, 50),
                Control(-1, ControlKind::kStaticText, "Path &Name", 10, 14, 60, 8),
                Control(156, ControlKind::kEdit, "C:\\ZELKON", 10, 26, 120, 12),
                Control(1, ControlKind::kDefPushButton, "OK", 10, 60, 40, 14),
                Control(2, ControlKind::kPushButton, "Cancel", 60, 60, 40, 14)};
  d.controls[4].enabled = false;
  return d;
}

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    painter = ScreenPainter::Create(&error);
    ASSERT_TRUE(painter) << error;
  }
  std::unique_ptr<ScreenPainter> painter;
};

TEST_F(ScreenTest, AClickReachesTheControlsOfTheDialogOnTop) {
  Screen screen;
  DialogView d = PathDialog();
  screen.ShowDialog(d);
  screen.Paint(*painter);
  const int left = d.x + 2 * 10, top = d.y + 2 * 26;  // the edit field's corner
  const struct {
    int x, y;
    ScreenHit::Kind kind;
    int id;
  } cases[] = {
      {d.x + 2 * 20, d.y + 2 * 67, ScreenHit::Kind::kControl, 1},  // OK
      {d.x + 2 * 70, d.y + 2 * 67, ScreenHit::Kind::kNothing, 0},  // Cancel, disabled
      {d.x + 2 * 12, d.y + 2 * 16, ScreenHit::Kind::kNothing, 0},  // the label
      {d.x + 2 * 5, d.y + 2 * 40, ScreenHit::Kind::kNothing, 0},   // the group box
      {left + 1, top + 6, ScreenHit::Kind::kEdit, 156},
      {d.x - 3, d.y + 2 * 67, ScreenHit::Kind::kNothing, 0},       // outside the dialog
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
    ScreenHit hit = screen.HitAt(*painter, c.x, c.y);
    EXPECT_EQ(hit.kind, c.kind);
    if (c.kind != ScreenHit::Kind::kNothing) {
      EXPECT_EQ(hit.id, c.id);
    }
  }
  // In the field, the caret goes to the boundary nearest the click: before
  // the first character at its left edge, after the last far to the right.
  EXPECT_EQ(screen.HitAt(*painter, left + 1, top + 6).caret, 0);
  EXPECT_EQ(screen.HitAt(*painter, left + 2 * 120 - 2, top + 6).caret, 9);
  int middle = screen.HitAt(*painter, left + 30, top + 6).caret;
  EXPECT_GT(middle, 0);
  EXPECT_LT(middle, 9);
}

TEST_F(ScreenTest, AClickReachesOnlyTheElementOnTop) {
  Screen screen;
  DialogView d = PathDialog();
  screen.ShowDialog(d);
  MessageView m;
  m.text = "Are you sure?";
  m.style = MessageStyle::kYesNo;
  host::win16::PrepareMessageView(&m);
  screen.ShowMessage(m);
  EXPECT_EQ(screen.top(), Screen::Top::kMessage);
  std::vector<Rect> buttons = painter->MessageButtonRects(*screen.message());
  ASSERT_EQ(buttons.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    ScreenHit hit = screen.HitAt(*painter, buttons[i].x + 5, buttons[i].y + 5);
    EXPECT_EQ(hit.kind, ScreenHit::Kind::kMessageButton);
    EXPECT_EQ(hit.id, m.buttons[i].id);
  }
  // The dialog's OK under the box answers nothing.
  EXPECT_EQ(screen.HitAt(*painter, d.x + 2 * 20, d.y + 2 * 67).kind, ScreenHit::Kind::kNothing);
  // The box answered, the dialog is on top again; a new gauge goes over it.
  screen.EndMessage();
  EXPECT_EQ(screen.HitAt(*painter, d.x + 2 * 20, d.y + 2 * 67).kind, ScreenHit::Kind::kControl);
  screen.BeginGauge(3, 300);
  Rect cancel = ScreenPainter::GaugeCancelRect();
  EXPECT_EQ(screen.HitAt(*painter, cancel.x + 3, cancel.y + 3).kind, ScreenHit::Kind::kGaugeCancel);
  EXPECT_EQ(screen.HitAt(*painter, cancel.x - 3, cancel.y + 3).kind, ScreenHit::Kind::kNothing);
}

// Only a push button of the element on top is pushed in, and only it is
// drawn differently while it is.
TEST_F(ScreenTest, OnlyAPushButtonOnTopIsPushedIn) {
  Screen screen;
  DialogView d = PathDialog();
  d.controls.push_back(Control(108, ControlKind::kRadioButton, "&Full", 110, 60, 60, 10));
  screen.ShowDialog(d);
  const struct {
    const char* what;
    ScreenHit hit;
    bool pushes;
  } cases[] = {
      {"OK", {ScreenHit::Kind::kControl, 1, 0}, true},
      {"the disabled Cancel", {ScreenHit::Kind::kControl, 2, 0}, false},
      {"a radio button", {ScreenHit::Kind::kControl, 108, 0}, false},
      {"the field", {ScreenHit::Kind::kEdit, 156, 0}, false},
      {"no dialog's control", {ScreenHit::Kind::kControl, 77, 0}, false},
      {"a message button with no box", {ScreenHit::Kind::kMessageButton, 1, 0}, false},
      {"the gauge's Cancel with no gauge", {ScreenHit::Kind::kGaugeCancel, 0, 0}, false},
  };
  screen.Paint(*painter);
  const host::ui::picture::Image plain = painter->canvas().Snapshot(Rect{0, 0, 640, 480});
  const Rect ok = ScreenPainter::ControlRect(d, d.controls[3]);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(screen.Push(c.hit), c.pushes);
    EXPECT_EQ(screen.pushed(), c.pushes);
    screen.Paint(*painter);
    const host::ui::picture::Image got = painter->canvas().Snapshot(Rect{0, 0, 640, 480});
    int inside = 0, outside = 0;
    for (int y = 0; y < 480; ++y)
      for (int x = 0; x < 640; ++x)
        if (got.At(x, y) != plain.At(x, y)) ++(x >= ok.x && x < ok.right() && y >= ok.y && y < ok.bottom() ? inside : outside);
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(inside > 0, c.pushes);
    screen.SpringBack();
  }
  // Pushed in the dialog, then a box over it: the box's buttons are not pushed.
  ASSERT_TRUE(screen.Push(ScreenHit{ScreenHit::Kind::kControl, 1, 0}));
  MessageView m;
  m.text = "Are you sure?";
  m.style = MessageStyle::kYesNo;
  host::win16::PrepareMessageView(&m);
  screen.ShowMessage(m);
  screen.Paint(*painter);
  const host::ui::picture::Image boxed = painter->canvas().Snapshot(Rect{0, 0, 640, 480});
  screen.SpringBack();
  screen.Paint(*painter);
  EXPECT_TRUE(painter->canvas().Snapshot(Rect{0, 0, 640, 480}).pixels == boxed.pixels);
  EXPECT_TRUE(screen.Push(ScreenHit{ScreenHit::Kind::kMessageButton, m.buttons[0].id, 0}));
  // The gauge on top: its Cancel, and nothing of the box it replaced.
  screen.EndMessage();
  screen.BeginGauge(1, 10);
  EXPECT_FALSE(screen.Push(ScreenHit{ScreenHit::Kind::kMessageButton, m.buttons[0].id, 0}));
  EXPECT_TRUE(screen.Push(ScreenHit{ScreenHit::Kind::kGaugeCancel, 0, 0}));
}

TEST(ScreenModel, DialogsStackByResourceName) {
  Screen screen;
  DialogView a = PathDialog(), b = PathDialog();
  b.resource = "MAINMENU";
  screen.ShowDialog(a);
  screen.ShowDialog(b);
  EXPECT_EQ(screen.topDialog()->resource, "MAINMENU");
  a.title = "brought up to date";
  screen.ShowDialog(a);  // it keeps its place under MAINMENU
  EXPECT_EQ(screen.topDialog()->resource, "MAINMENU");
  screen.EndDialog(b);
  EXPECT_EQ(screen.topDialog()->title, "brought up to date");
  screen.EndDialog(a);
  EXPECT_EQ(screen.top(), Screen::Top::kNothing);
}

TEST(ScreenModel, TheGaugeStandsHalfASecondButTheCopyNeverWaits) {
  const Screen::Clock::time_point t0{};
  {
    Screen screen;
    screen.BeginGauge(1, 10);
    EXPECT_TRUE(screen.EndGauge(t0, t0 + 100ms));  // too short: held for the next screen
    ASSERT_TRUE(screen.HeldUntil());
    EXPECT_EQ(*screen.HeldUntil(), t0 + 500ms);
    EXPECT_EQ(screen.top(), Screen::Top::kGauge);
    screen.DropHeldGauge();
    EXPECT_FALSE(screen.gaugeShown());
  }
  {
    Screen screen;
    screen.BeginGauge(1, 10);
    EXPECT_FALSE(screen.EndGauge(t0, t0 + 600ms));  // long enough: gone at once
    EXPECT_FALSE(screen.gaugeShown());
    EXPECT_FALSE(screen.HeldUntil());
  }
  {
    Screen screen;  // never shown (no window): nothing to hold
    screen.BeginGauge(1, 10);
    EXPECT_FALSE(screen.EndGauge(std::nullopt, t0));
    EXPECT_FALSE(screen.gaugeShown());
  }
}

TEST(ScreenModel, TheStatusReasonStaysUntilTheUserActs) {
  Screen screen;
  screen.OperationFailed("Q:\\: the drive is not ready");
  screen.ShowDialog(PathDialog());
  EXPECT_EQ(screen.status(), "Q:\\: the drive is not ready");
  screen.UserActed();
  EXPECT_EQ(screen.status(), "");
  screen.OperationFailed("cannot make C:\\ZEL*KON (DOS error 3)");
  MessageView m;
  m.text = "The path is not valid.";
  host::win16::PrepareMessageView(&m);
  screen.ShowMessage(m);
  EXPECT_NE(screen.status(), "");
  screen.EndMessage();  // answered: the failure it told of goes with it
  EXPECT_EQ(screen.status(), "");
}

TEST_F(ScreenTest, TheStatusBandAtTheFootOfTheFrame) {
  Screen screen;
  screen.ShowFrame("Zelkon Installation");
  screen.OperationFailed("Q:\\: the drive is not ready");
  screen.Paint(*painter);
  const int h = ScreenPainter::kStatusBandHeight;
  Rect band{0, host::ui::picture::win31::kScreenHeight - h, 320, h};
  EXPECT_TRUE(zktest::SamePicture(painter->canvas().Snapshot(band),
                                  std::string(ZK_SOURCE_DIR) + "/tests/host/ui/picture/expected/status_band.png",
                                  "status_band"));
}

// The field scrolls only as far as the caret needs: moving the caret back
// within what shows leaves the text where it stands.
TEST_F(ScreenTest, TheFocusedFieldScrollsWithItsCaret) {
  DialogView d = PathDialog();
  ControlView& edit = d.controls[2];
  edit.text = "C:\\A VERY\\LONG\\PATH\\THAT\\DOES\\NOT\\FIT\\IN\\THE\\FIELD";
  edit.focused = true;
  const int n = static_cast<int>(edit.text.size());
  edit.caret = edit.anchor = n;
  Screen screen;
  screen.ShowDialog(d);
  screen.Paint(*painter);
  const int left = d.x + 2 * 10 + 3, top = d.y + 2 * 26 + 6;
  int firstShownAtEnd = screen.HitAt(*painter, left, top).caret;
  EXPECT_GT(firstShownAtEnd, 0);  // scrolled: the start is out of view
  edit.caret = edit.anchor = n - 3;
  screen.ShowDialog(d);
  screen.Paint(*painter);
  EXPECT_EQ(screen.HitAt(*painter, left, top).caret, firstShownAtEnd);
  edit.caret = edit.anchor = 0;
  screen.ShowDialog(d);
  screen.Paint(*painter);
  EXPECT_EQ(screen.HitAt(*painter, left, top).caret, 0);
}

}  // namespace

// The renderer's look, pixel for pixel, on small fixtures: each cropped to
// the controls it is about and compared with the picture stored beside the
// tests (made once and looked at).
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ui/code_page.h"
#include "host/win16/message_keyboard.h"
#include "host/ui/picture/font.h"
#include "host/ui/picture/screen_painter.h"
#include "tests/host/ui/picture/picture_check.h"
#include "tests/support/view_fixtures.h"

namespace {

using host::ui::ControlKind;
using host::ui::ControlView;
using host::ui::DialogView;
using host::ui::MessageStyle;
using host::ui::MessageView;
using host::ui::picture::Rect;
using host::ui::picture::ScreenPainter;

std::string Expected(const std::string& name) {
  return std::string(ZK_SOURCE_DIR) + "/tests/host/ui/picture/expected/" + name + ".png";
}

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    painter = ScreenPainter::Create(&error);
    ASSERT_TRUE(painter) << error;
    painter->DrawBackdrop(nullptr);
  }
  std::unique_ptr<ScreenPainter> painter;
};

ControlView Control(ControlKind kind, const char* text, int x, int y, int cx, int cy) {
  return viewtest::Control(-1, kind, text, x, y, cx, cy);
}
ControlView Focused(ControlView c) {
  c.focused = true;
  return c;
}
ControlView Disabled(ControlView c) {
  c.enabled = false;
  return c;
}
ControlView Checked(ControlView c, int state) {
  c.checkState = state;
  return c;
}
// The edit field's caret and selection as the dialog manager gives them.
ControlView Caret(ControlView c, int caret, int anchor) {
  c.caret = caret;
  c.anchor = anchor;
  return c;
}
ControlView CaretAtEnd(ControlView c) {
  return Caret(c, static_cast<int>(c.text.size()), static_cast<int>(c.text.size()));
}
ControlView Aligned(ControlView c, int align) {
  c.align = align;
  return c;
}

// A dialog whose client area starts at (100, 100); crops are in dialog units.
struct DialogCase {
  const char* name;
  std::vector<ControlView> controls;
  int cropX, cropY, cropCx, cropCy;
};

TEST_F(RendererTest, ControlsLookAsWindows31DrawsThem) {
  const ControlView ok = Control(ControlKind::kDefPushButton, "OK", 10, 10, 24, 14);
  const ControlView cancel = Control(ControlKind::kPushButton, "Cancel", 40, 10, 30, 14);
  const ControlView box = Control(ControlKind::kCheckBox, "&Box", 10, 30, 60, 12);
  const ControlView edit = Control(ControlKind::kEdit, "C:\\ZELKON", 10, 10, 80, 12);
  const DialogCase cases[] = {
      // The default button's heavy frame while the focus is elsewhere...
      {"default_button", {ok, cancel, Focused(box)}, 8, 8, 64, 18},
      // ... and on the push button that has the focus, with its dotted rectangle.
      {"focused_button", {ok, Focused(cancel), box}, 8, 8, 64, 18},
      {"disabled_controls",
       {Disabled(Control(ControlKind::kPushButton, "&Retry", 10, 10, 34, 14)),
        Checked(Disabled(Control(ControlKind::kCheckBox, "&Sample Graphics", 10, 28, 80, 12)), 1),
        Disabled(Control(ControlKind::kRadioButton, "&US Fonts", 10, 42, 80, 10)),
        Disabled(Control(ControlKind::kStaticText, "Path &Name", 10, 54, 80, 8))},
       8, 8, 84, 56},
      {"check_boxes",
       {Control(ControlKind::kCheckBox, "&Unchecked", 10, 10, 60, 12),
        Focused(Checked(Control(ControlKind::kAutoCheckBox, "&Checked", 10, 24, 60, 12), 1)),
        Checked(Control(ControlKind::kCheckBox, "&Grey", 10, 38, 60, 12), 2),
        Control(ControlKind::kRadioButton, "O&ff", 10, 52, 60, 10),
        Checked(Control(ControlKind::kRadioButton, "O&n", 10, 64, 60, 10), 1)},
       8, 8, 64, 68},
      // The caret where the view puts it (here at the end), drawn steady.
      {"edit_caret", {CaretAtEnd(Focused(edit))}, 8, 8, 84, 16},
      // Before the first character: in the margin, clear of the frame and of it.
      {"edit_caret_start", {Caret(Focused(Control(ControlKind::kEdit, "c:\\zkwin", 10, 10, 80, 12)), 0, 0)},
       8, 8, 84, 16},
      {"edit_selection", {Caret(Focused(edit), 9, 3)}, 8, 8, 84, 16},
      // Too long for the field: it scrolls so that the caret shows.
      {"edit_scrolled",
       {CaretAtEnd(Focused(Control(ControlKind::kEdit, "C:\\A VERY\\LONG\\PATH\\THAT\\DOES\\NOT\\FIT", 10, 10, 60, 12)))},
       8, 8, 64, 16},
      {"texts",
       {Control(ControlKind::kGroupBox, "&Group", 4, 4, 100, 60),
        Control(ControlKind::kStaticText, "Fish && &Chips", 10, 16, 88, 8),
        Aligned(Control(ControlKind::kStaticText, "Centred", 10, 26, 88, 8), 1),
        Aligned(Control(ControlKind::kStaticText, "Right", 10, 36, 88, 8), 2),
        // Code page 1252; and a text longer than its control, cut to it.
        Control(ControlKind::kStaticText, "Caf\xE9 \x80 5 and a text far too long", 10, 46, 88, 8),
        Control(ControlKind::kBlackFrame, "", 8, 68, 40, 10)},
       2, 2, 104, 78},
  };
  for (const DialogCase& c : cases) {
    SCOPED_TRACE(c.name);
    painter->DrawBackdrop(nullptr);
    DialogView view;
    view.title = "Fixture";
    view.x = 100;
    view.y = 100;
    view.cx = 240;
    view.cy = 180;
    view.controls = c.controls;
    painter->DrawDialog(view);
    Rect crop{view.x + 2 * c.cropX, view.y + 2 * c.cropY, 2 * c.cropCx, 2 * c.cropCy};
    EXPECT_TRUE(zktest::SamePicture(painter->canvas().Snapshot(crop), Expected(c.name), c.name));
  }
}

// A push button held down: pushed in, its label moved down and right;
// let go, it is the focused button again. A message box's button the same.
TEST_F(RendererTest, APushButtonHeldDownIsPushedIn) {
  DialogView view;
  view.title = "Fixture";
  view.x = 100;
  view.y = 100;
  view.cx = 240;
  view.cy = 180;
  view.controls = {viewtest::Control(1, ControlKind::kDefPushButton, "OK", 10, 10, 24, 14),
                   Focused(viewtest::Control(2, ControlKind::kPushButton, "Cancel", 40, 10, 30, 14)),
                   viewtest::Control(3, ControlKind::kCheckBox, "&Box", 10, 30, 60, 12)};
  const Rect crop{view.x + 16, view.y + 16, 128, 36};
  for (bool pushed : {true, false}) {
    const char* name = pushed ? "pushed_button" : "focused_button";
    SCOPED_TRACE(name);
    painter->DrawBackdrop(nullptr);
    painter->DrawDialog(view, true, nullptr, pushed ? std::optional<int>(2) : std::nullopt);
    EXPECT_TRUE(zktest::SamePicture(painter->canvas().Snapshot(crop), Expected(name), name));
  }

  MessageView m;
  m.title = "Zelkon Installation";
  m.text = "Are you sure you want to Cancel the Installation?";
  m.style = MessageStyle::kYesNo;
  host::win16::PrepareMessageView(&m);
  m.focus = 1;
  painter->DrawBackdrop(nullptr);
  Rect window = painter->DrawMessage(m, m.buttons[1].id);
  EXPECT_TRUE(zktest::SamePicture(painter->canvas().Snapshot(window), Expected("message_pushed"), "message_pushed"));
}

// The caret stands in a column no character's ink covers wherever the
// characters leave one beside it (some pairs, "kw" and "AV", touch);
// before the first character with a blank column on either side: clear of
// the frame, and not read as part of the letter ("c" as "k").
TEST_F(RendererTest, TheCaretStandsBetweenCharacters) {
  for (const char* text : {"c:\\zkwin", "\\ZK.TMP", "AV/T"}) {
    const int n = static_cast<int>(std::string(text).size());
    for (int caret = 0; caret <= n; ++caret) {
      SCOPED_TRACE(std::string(text) + " caret " + std::to_string(caret));
      DialogView view;
      view.x = 100;
      view.y = 100;
      view.cx = 240;
      view.cy = 180;
      view.controls = {Caret(Focused(Control(ControlKind::kEdit, text, 10, 10, 80, 12)), caret, caret)};
      const Rect field{view.x + 20, view.y + 20, 160, 24};
      painter->DrawBackdrop(nullptr);
      painter->DrawDialog(view, false);  // not on top: no caret
      host::ui::picture::Image bare = painter->canvas().Snapshot(field);
      painter->DrawBackdrop(nullptr);
      painter->DrawDialog(view, true);
      host::ui::picture::Image shown = painter->canvas().Snapshot(field);
      int column = -1;
      for (int x = 0; x < field.w && column < 0; ++x)
        for (int y = 0; y < field.h; ++y)
          if (bare.At(x, y) != shown.At(x, y)) column = x;
      ASSERT_GT(column, 1);
      auto blank = [&](int x) {
        for (int y = 1; y + 1 < field.h; ++y)
          if (bare.At(x, y) != 0xFFFFFF) return false;
        return true;
      };
      EXPECT_TRUE(blank(column) || (!blank(column - 1) && !blank(column + 1)));
      if (caret == 0) {
        EXPECT_TRUE(blank(column - 1));
        EXPECT_TRUE(blank(column + 1));
      }
    }
  }
}

TEST_F(RendererTest, MessageBoxesWithTheirIconsAndButtons) {
  const struct {
    const char* name;
    MessageStyle style;
    bool exclamation;
  } cases[] = {
      {"message_exclamation", MessageStyle::kExclamation, false},
      {"message_information", MessageStyle::kInformation, false},
      {"message_question", MessageStyle::kYesNo, false},
      {"message_retry", MessageStyle::kRetryCancel, true},  // the disk prompt, with the exclamation icon
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    painter->DrawBackdrop(nullptr);
    MessageView m;
    m.title = "Zelkon Installation";
    m.text = "Please insert the disk: Disk 2\nThe file A:\\ZELKON.EX_ cannot be read.";
    m.style = c.style;
    m.exclamation = c.exclamation;
    host::win16::PrepareMessageView(&m);
    Rect window = painter->DrawMessage(m);
    EXPECT_TRUE(zktest::SamePicture(painter->canvas().Snapshot(window), Expected(c.name), c.name));
  }
  // Its last line would hold "effect" alone: the box is widened.
  painter->DrawBackdrop(nullptr);
  MessageView m;
  m.title = "Zelkon Installation";
  m.text = "Installation complete.  \nPlease Restart Windows so that changes may take effect";
  m.style = MessageStyle::kInformation;
  host::win16::PrepareMessageView(&m);
  Rect window = painter->DrawMessage(m);
  EXPECT_TRUE(zktest::SamePicture(painter->canvas().Snapshot(window), Expected("message_widened"), "message_widened"));
}

// F10's menu mode lights the system menu's box in the caption; the menu
// open shows Move greyed and Close with its key (greyed on a Yes/No box).
TEST_F(RendererTest, TheSystemMenuInMenuModeAndOpen) {
  const struct {
    const char* name;
    MessageStyle style;
    bool open;
  } cases[] = {
      {"system_menu_mode", MessageStyle::kOkCancel, false},
      {"system_menu_open", MessageStyle::kOkCancel, true},
      {"system_menu_open_yesno", MessageStyle::kYesNo, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    painter->DrawBackdrop(nullptr);
    MessageView m;
    m.title = "Zelkon Installation";
    m.text = "Are you sure you want to Cancel the Installation?";
    m.style = c.style;
    host::win16::PrepareMessageView(&m);
    m.systemMenu.selected = true;
    m.systemMenu.open = c.open;
    m.systemMenu.highlighted = 1;
    Rect window = painter->DrawMessage(m);
    EXPECT_TRUE(zktest::SamePicture(painter->canvas().Snapshot(window), Expected(c.name), c.name));
  }
}

TEST_F(RendererTest, CopyGaugeAndTheFrame) {
  std::string title = "Zelkon Setup";
  painter->DrawBackdrop(&title);
  EXPECT_TRUE(zktest::SamePicture(painter->canvas().Snapshot(Rect{0, 0, 320, 64}), Expected("frame_title"),
                                  "frame_title"));
  host::ui::CopyProgress p;
  p.file = "ZELKON.EXE";
  p.bytesDone = 500;
  p.bytesTotal = 1000;
  p.barDone = 500;
  p.barTotal = 1000;  // half: the figure straddles the bar's two parts
  p.filesDone = 2;
  p.filesTotal = 7;
  Rect window = painter->DrawGauge(title, p);
  EXPECT_TRUE(zktest::SamePicture(painter->canvas().Snapshot(window), Expected("gauge"), "gauge"));
}

TEST(PictureFont, ReadsLikeTheSystemFont) {
  std::string error;
  std::unique_ptr<host::ui::picture::Font> font = host::ui::picture::Font::OpenSystem(&error);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->height(), 16);
  std::string alphabet = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
  EXPECT_LE(font->Width(alphabet), 8 * 52);
  // The widest radio button label of the templates, in its 108 units less the circle.
  EXPECT_LE(font->Width("Code Page 850 (European)"), 216 - 16);
  // Code page 1252 reaches the font: é and € have glyphs, not the blank box.
  EXPECT_NE(font->Width("\xE9"), font->Width("\x81"));
  EXPECT_GT(font->Width("\x80"), 0);
}

TEST(PictureFont, WrapsAtBlanksAndNewlines) {
  std::string error;
  std::unique_ptr<host::ui::picture::Font> font = host::ui::picture::Font::OpenSystem(&error);
  ASSERT_TRUE(font) << error;
  int w = font->Width("Remove directory");
  EXPECT_EQ(font->Wrap("Remove directory C:\\ZELKON", w), (std::vector<std::string>{"Remove directory", "C:\\ZELKON"}));
  EXPECT_EQ(font->Wrap("one\n\ntwo", 500), (std::vector<std::string>{"one", "", "two"}));
  // A word wider than the line is cut, nothing is lost.
  std::vector<std::string> cut = font->Wrap("ABCDEFGHIJKLMNOP", font->Width("ABCDE"));
  std::string joined;
  for (const std::string& l : cut) {
    EXPECT_LE(font->Width(l), font->Width("ABCDE"));
    joined += l;
  }
  EXPECT_EQ(joined, "ABCDEFGHIJKLMNOP");
}

// The font is handed UTF-8; a byte 1252 leaves undefined is U+FFFD.
TEST(PictureText, CodePage1252ToUtf8) {
  const auto Cp1252ToUtf8 = [](const char* text) { return host::ui::code_page::ToUtf8(text, U'\uFFFD'); };
  EXPECT_EQ(Cp1252ToUtf8("A:\\SETUP"), "A:\\SETUP");
  EXPECT_EQ(Cp1252ToUtf8("\xE9"), "\xC3\xA9");         // é
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");     // €
  EXPECT_EQ(Cp1252ToUtf8("\x9F"), "\xC5\xB8");         // Ÿ
  EXPECT_EQ(Cp1252ToUtf8("\x81"), "\xEF\xBF\xBD");     // undefined in 1252
  EXPECT_EQ(Cp1252ToUtf8("\xA0\xFF"), "\xC2\xA0\xC3\xBF");
}

}  // namespace

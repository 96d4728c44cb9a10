// Message boxes and the copy gauge as the dialog manager takes their keys:
// one table of buttons, Escape and Close only where there is a Cancel (or
// a lone OK), letters only for Yes, No and Retry.
#include <gtest/gtest.h>

#include "host/win16/gauge_keys.h"
#include "host/win16/windows.h"
#include "tests/support/fake_front_end.h"

namespace {

using host::ui::Key;
using K = Key::Kind;

TEST(MessageKeys, EachStyleAnswersItsKeys) {
  struct Case {
    UINT style;
    std::vector<Key> keys;  // the last one answers; the others do nothing
    int answer;
  } cases[] = {
      {MB_OK, {Key::Char('o'), Key::Of(K::kEscape)}, IDOK},
      {MB_OK | MB_ICONASTERISK, {Key::Char(' ')}, IDOK},
      {MB_OKCANCEL, {Key::Char('c'), Key::Alt('o'), Key::Of(K::kEnter)}, IDOK},
      {MB_OKCANCEL, {Key::Of(K::kTab), Key::Of(K::kEnter)}, IDCANCEL},
      {MB_OKCANCEL, {Key::Of(K::kAltF4)}, IDCANCEL},
      {MB_YESNO, {Key::Of(K::kEscape), Key::Of(K::kAltF4), Key::Char('n')}, IDNO},
      {MB_YESNO, {Key::Of(K::kRight), Key::Of(K::kLeft), Key::Of(K::kEnter)}, IDYES},
      {MB_YESNO, {Key::Alt('Y')}, IDYES},
      {MB_RETRYCANCEL, {Key::Char('c'), Key::Char('r')}, IDRETRY},
      {MB_RETRYCANCEL, {Key::Of(K::kEscape)}, IDCANCEL},
      // The system menu: Close answers as Escape does; greyed on Yes/No.
      {MB_OKCANCEL, {Key::Of(K::kAltSpace), Key::Of(K::kDown), Key::Of(K::kEnter)}, IDCANCEL},
      // Escape closes the menu back to menu mode, a second one leaves it.
      {MB_YESNO, {Key::Of(K::kAltSpace), Key::Char('c'), Key::Of(K::kEscape), Key::Char('y'), Key::Of(K::kEscape),
                  Key::Char('y')},
       IDYES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "style " << c.style << ", " << c.keys.size() << " keys");
    zktest::WindowsFixture fx;
    for (const Key& k : c.keys) fx.front.AnswerKey(k);
    EXPECT_EQ(MessageBox(0, "Sure?", "Zelkon Installation", c.style), c.answer);
    EXPECT_EQ(fx.front.messages.size(), c.keys.size());  // one wait a key
  }
}

TEST(MessageKeys, TheViewCarriesButtonsFocusAndEscape) {
  zktest::WindowsFixture fx;
  fx.front.AnswerKey(Key::Of(K::kAltSpace));
  fx.front.AnswerKey(Key::Of(K::kAltSpace));
  fx.front.AnswerKey(Key::Of(K::kTab));
  fx.front.AnswerKey(Key::Char(' '));
  EXPECT_EQ(MessageBox(0, "Overwrite?", "Zelkon Installation", MB_YESNO), IDNO);
  const auto& m = fx.front.messages;
  ASSERT_EQ(m.size(), 4u);
  ASSERT_EQ(m[0].buttons.size(), 2u);
  EXPECT_EQ(m[0].buttons[0].label, "Yes");
  EXPECT_EQ(m[0].buttons[0].mnemonic, 'Y');
  EXPECT_EQ(m[0].escapeId, -1);
  EXPECT_TRUE(m[1].systemMenu.open);
  EXPECT_FALSE(m[1].systemMenu.closeEnabled);
  EXPECT_FALSE(m[2].systemMenu.open);
  EXPECT_EQ(m[3].focus, 1);
  EXPECT_NE(fx.out.str().find("action click No\n"), std::string::npos) << fx.out.str();
}

// F10 in each of the four kinds of box: menu mode, never an answer; the
// keys meanwhile are the menu's, and its Close answers as Escape does (on a
// Yes/No box Close is greyed and nothing answers).
TEST(MessageKeys, F10EntersMenuModeInEveryStyle) {
  const struct Case {
    UINT style;
    int closeAnswer;  // 0: none
  } styles[] = {{MB_OK, IDOK}, {MB_OKCANCEL | MB_ICONQUESTION, IDCANCEL}, {MB_YESNO | MB_ICONQUESTION, 0},
                {MB_RETRYCANCEL, IDCANCEL}};
  for (const Case& c : styles) {
    SCOPED_TRACE(testing::Message() << "style " << c.style);
    {
      // F10, Tab, Space and a letter do nothing; Enter opens the menu;
      // Escape, Escape leave; then Enter answers with the first button.
      zktest::WindowsFixture fx;
      for (Key k : {Key::Of(K::kF10), Key::Of(K::kTab), Key::Char(' '), Key::Char('n'), Key::Of(K::kEnter),
                    Key::Of(K::kEscape), Key::Of(K::kEscape), Key::Of(K::kEnter)})
        fx.front.AnswerKey(k);
      int first = MessageBox(0, "Sure?", "t", c.style);
      const auto& m = fx.front.messages;
      ASSERT_EQ(m.size(), 8u);
      EXPECT_EQ(first, m[0].buttons[0].id);
      EXPECT_TRUE(m[1].systemMenu.selected && !m[1].systemMenu.open);
      EXPECT_EQ(m[4].focus, 0);
      EXPECT_TRUE(m[5].systemMenu.open);
      EXPECT_TRUE(m[6].systemMenu.selected && !m[6].systemMenu.open);
      EXPECT_FALSE(m[7].systemMenu.selected);
    }
    {
      // F10, Down opens the menu; Down, Enter chooses Close.
      zktest::WindowsFixture fx;
      for (Key k : {Key::Of(K::kF10), Key::Of(K::kDown), Key::Of(K::kDown), Key::Of(K::kEnter)}) fx.front.AnswerKey(k);
      if (c.closeAnswer == 0) fx.front.Answer(IDNO);
      EXPECT_EQ(MessageBox(0, "Sure?", "t", c.style), c.closeAnswer ? c.closeAnswer : IDNO);
      EXPECT_EQ(fx.front.messages.size(), c.closeAnswer ? 4u : 5u);
    }
  }
}

TEST(MessageKeys, CloseOnAYesNoBoxDoesNothing) {
  zktest::WindowsFixture fx;
  fx.front.AnswerClose();
  fx.front.Answer(IDYES);
  EXPECT_EQ(MessageBox(0, "Sure?", "t", MB_YESNO), IDYES);
  EXPECT_EQ(fx.front.messages.size(), 2u);
  fx.front.AnswerClose();
  EXPECT_EQ(MessageBox(0, "Sure?", "t", MB_RETRYCANCEL), IDCANCEL);
}

TEST(GaugeKeys, CancelsOnItsKeysAndItsMenusClose) {
  struct Case {
    std::vector<Key> keys;
    bool cancels;  // the last key
  } cases[] = {
      {{Key::Of(K::kEnter)}, true},
      {{Key::Char(' ')}, true},
      {{Key::Of(K::kEscape)}, true},
      {{Key::Of(K::kAltF4)}, true},
      {{Key::Char('c')}, false},
      {{Key::Alt('c')}, false},
      {{Key::Of(K::kTab)}, false},
      {{Key::Of(K::kAltSpace), Key::Of(K::kEscape)}, false},  // Escape closes the menu only
      {{Key::Of(K::kAltSpace), Key::Char('c')}, true},
      // F10 is menu mode, no Cancel: nothing until the menu's Close.
      {{Key::Of(K::kF10)}, false},
      {{Key::Of(K::kF10), Key::Of(K::kEnter)}, false},
      {{Key::Of(K::kF10), Key::Of(K::kEscape)}, false},
      {{Key::Of(K::kF10), Key::Of(K::kEscape), Key::Of(K::kEscape)}, true},
      {{Key::Of(K::kF10), Key::Of(K::kDown), Key::Of(K::kDown), Key::Of(K::kEnter)}, true},
  };
  for (const Case& c : cases) {
    host::ui::SystemMenuView menu;
    bool cancelled = false;
    for (const Key& k : c.keys) cancelled = host::win16::GaugeKeyCancels(menu, k);
    EXPECT_EQ(cancelled, c.cancels) << c.keys.size() << " keys, last " << static_cast<int>(c.keys.back().kind);
  }
}

}  // namespace

// The window's keyboard, its scale and its icon, with no display: SDL key
// presses and text read as the keys the text interface reads, the screen
// placed in the window, a .ico decoded.
#include <gtest/gtest.h>

#include <SDL2/SDL_keyboard.h>

#include <iterator>
#include <string>
#include <vector>

#include "tests/support/files.h"

#include "host/ui/window/icon_file.h"
#include "host/ui/window/window_keys.h"
#include "host/ui/window/window_scale.h"

namespace {

using host::ui::Key;
using host::ui::window::KeyOfPress;
using host::ui::window::KeysOfText;
using K = Key::Kind;

std::string Describe(const std::optional<Key>& k) {
  if (!k) return "none";
  return std::to_string(static_cast<int>(k->kind)) + "/" + std::string(1, k->ch ? k->ch : '0') + "/" +
         (k->shift ? "shift" : "");
}

TEST(WindowKeys, PressesAsTheTextInterfaceReadsThem) {
  const std::uint16_t none = KMOD_NONE, shift = KMOD_LSHIFT, ctrl = KMOD_LCTRL, alt = KMOD_LALT;
  const struct {
    SDL_Keycode sym;
    std::uint16_t mod;
    std::optional<Key> want;
  } cases[] = {
      {SDLK_TAB, none, Key::Of(K::kTab)},
      {SDLK_TAB, shift, Key::Of(K::kBackTab)},
      {SDLK_UP, none, Key::Of(K::kUp)},
      {SDLK_DOWN, shift, Key::Shifted(K::kDown)},
      {SDLK_LEFT, none, Key::Of(K::kLeft)},
      {SDLK_RIGHT, shift, Key::Shifted(K::kRight)},
      {SDLK_LEFT, ctrl, Key::Of(K::kWordLeft)},
      {SDLK_RIGHT, KMOD_RCTRL, Key::Of(K::kWordRight)},
      {SDLK_LEFT, ctrl | shift, Key::Shifted(K::kWordLeft)},
      {SDLK_HOME, none, Key::Of(K::kHome)},
      {SDLK_END, shift, Key::Shifted(K::kEnd)},
      {SDLK_HOME, KMOD_RSHIFT, Key::Shifted(K::kHome)},
      {SDLK_DELETE, none, Key::Of(K::kDelete)},
      {SDLK_BACKSPACE, none, Key::Of(K::kBackspace)},
      {SDLK_RETURN, none, Key::Of(K::kEnter)},
      {SDLK_KP_ENTER, none, Key::Of(K::kEnter)},
      {SDLK_ESCAPE, none, Key::Of(K::kEscape)},
      {SDLK_F10, none, Key::Of(K::kF10)},
      {SDLK_F4, alt, Key::Of(K::kAltF4)},
      {SDLK_F4, KMOD_RALT, Key::Of(K::kAltF4)},
      {SDLK_SPACE, alt, Key::Of(K::kAltSpace)},
      {SDLK_f, alt, Key::Alt('f')},
      {SDLK_1, alt, Key::Alt('1')},
      // These come as text, or mean nothing here.
      {SDLK_f, none, std::nullopt},
      {SDLK_f, shift, std::nullopt},
      {SDLK_SPACE, none, std::nullopt},
      {SDLK_F4, none, std::nullopt},
      {SDLK_F4, ctrl | alt, std::nullopt},
      {SDLK_c, ctrl, std::nullopt},
      {SDLK_F1, none, std::nullopt},
      {SDLK_LSHIFT, shift, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(SDL_GetKeyName(c.sym)) + " mod " + std::to_string(c.mod));
    std::optional<Key> got = KeyOfPress(c.sym, c.mod);
    ASSERT_EQ(got.has_value(), c.want.has_value()) << Describe(got);
    if (!got) continue;
    EXPECT_EQ(got->kind, c.want->kind) << Describe(got);
    EXPECT_EQ(got->ch, c.want->ch) << Describe(got);
    EXPECT_EQ(got->shift, c.want->shift) << Describe(got);
  }
}

TEST(WindowKeys, TextIsTypedInCodePage1252) {
  const struct {
    const char* utf8;
    std::string want;  // the characters, in 1252
    bool refused;
  } cases[] = {
      {"a", "a", false},
      {" ", " ", false},
      {"D:\\", "D:\\", false},
      {"\xC3\xA9", "\xE9", false},      // é
      {"\xE2\x82\xAC", "\x80", false},  // € is 0x80 in 1252
      {"\xC4\x81", "", true},           // ā: not in 1252, refused with a beep
      {"x\xC4\x81y", "xy", true},       // the others of the same text still typed
      {"\xF0\x9F\x98\x80", "", true},   // beyond the BMP
      {"\xC3", "", true},               // cut short
      {"\x7F", "", true},               // a control character is no typing
      {"", "", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.utf8);
    bool refused = false;
    std::vector<Key> keys = KeysOfText(c.utf8, &refused);
    std::string got;
    for (const Key& k : keys) {
      EXPECT_EQ(k.kind, K::kChar);
      got += k.ch;
    }
    EXPECT_EQ(got, c.want);
    EXPECT_EQ(refused, c.refused);
  }
}

TEST(WindowScale, TheLargestWholeFactorThatFitsCentred) {
  using host::ui::window::FittingScale;
  using host::ui::window::PlaceScreen;
  const struct {
    int w, h, scale, x, y;
  } cases[] = {
      {640, 480, 1, 0, 0},
      {800, 600, 1, 80, 60},     // the test server's screen
      {1279, 959, 1, 319, 239},  // one pixel short of 2 either way
      {1280, 960, 2, 0, 0},
      {1920, 1080, 2, 320, 60},  // the height decides
      {3840, 2160, 4, 640, 120},
      {2000, 500, 1, 680, 10},   // the width would allow 3
      // Smaller than the screen: at scale 1 from the top-left corner, cut
      // only at the right and the bottom; centred the way there is room.
      {400, 300, 1, 0, 0},
      {0, 0, 1, 0, 0},
      {800, 300, 1, 80, 0},
      {500, 600, 1, 0, 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(FittingScale(c.w, c.h), c.scale);
    host::ui::window::Placement p = PlaceScreen(c.w, c.h);
    EXPECT_EQ(p.scale, c.scale);
    EXPECT_EQ(p.x, c.x);
    EXPECT_EQ(p.y, c.y);
  }
}

TEST(WindowScale, WindowPointsToScreenPoints) {
  host::ui::window::Placement p{2, 320, 60};
  const struct {
    int wx, wy, sx, sy;
  } cases[] = {
      {320, 60, 0, 0}, {321, 61, 0, 0}, {322, 62, 1, 1}, {1599, 1019, 639, 479},
      {319, 59, -1, -1},  // left of and above the screen stay outside it
      {0, 0, -160, -30},
  };
  for (const auto& c : cases) {
    int sx = 0, sy = 0;
    host::ui::window::WindowToScreen(p, c.wx, c.wy, &sx, &sy);
    EXPECT_EQ(sx, c.sx) << c.wx;
    EXPECT_EQ(sy, c.sy) << c.wy;
  }
}

std::vector<unsigned char> ProgramIcon() {
  const std::string bytes = zktest::ReadWhole(std::string(ZK_SOURCE_DIR) + "/setup/tev_stf.ico");
  return {bytes.begin(), bytes.end()};
}

TEST(WindowIcon, TheProgramsIconDecodes) {
  std::vector<unsigned char> ico = ProgramIcon();
  ASSERT_FALSE(ico.empty());
  host::ui::window::IconImage image;
  ASSERT_TRUE(host::ui::window::DecodeIcon(ico.data(), ico.size(), &image));
  EXPECT_EQ(image.width, 32);
  EXPECT_EQ(image.height, 32);
  ASSERT_EQ(image.argb.size(), 32u * 32u);
  // Its corners are transparent, its middle is drawn.
  EXPECT_EQ(image.argb[0] >> 24, 0u);
  EXPECT_EQ(image.argb[16 * 32 + 16] >> 24, 0xFFu);
}

TEST(WindowIcon, BytesThatHoldNoIconAreRefused) {
  std::vector<unsigned char> ico = ProgramIcon();
  ASSERT_GT(ico.size(), 100u);
  host::ui::window::IconImage image;
  EXPECT_FALSE(host::ui::window::DecodeIcon(nullptr, 0, &image));
  EXPECT_FALSE(host::ui::window::DecodeIcon(ico.data(), 5, &image));
  // Cut anywhere in the image: refused, never read beyond the bytes.
  for (std::size_t size : {std::size_t{22}, std::size_t{60}, ico.size() - 1}) {
    std::vector<unsigned char> cut(ico.begin(), ico.begin() + static_cast<long>(size));
    EXPECT_FALSE(host::ui::window::DecodeIcon(cut.data(), cut.size(), &image)) << size;
  }
  // An image offset beyond the file.
  std::vector<unsigned char> wild = ico;
  wild[6 + 12] = 0xFF;
  wild[6 + 13] = 0xFF;
  EXPECT_FALSE(host::ui::window::DecodeIcon(wild.data(), wild.size(), &image));
}

}  // namespace

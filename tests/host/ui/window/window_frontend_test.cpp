// The window front end on SDL's offscreen video (no display needed): SDL
// events put into its queue as a person's keys, typing, clicks and the
// window manager's close, and the actions the front end makes of them;
// the window's pixels against the screen model's picture.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "host/ui/picture/screen.h"
#include "host/ui/window/window_frontend.h"
#include "host/win16/message_keyboard.h"
#include "tests/support/view_fixtures.h"

namespace {

using host::ui::ControlKind;
using host::ui::ControlView;
using host::ui::DialogAction;
using host::ui::DialogView;
using host::ui::FrontEnd;
using host::ui::GaugeAction;
using host::ui::Key;
using host::ui::MessageAction;
using host::ui::MessageStyle;
using host::ui::MessageView;
using K = Key::Kind;

using viewtest::Control;

DialogView PathDialog() {
  DialogView d;
  d.resource = "ASKPATH";
  d.title = "Fixture";
  d.x = 100;
  d.y = 100;
  d.cx = 300;
  d.cy = 160;
  d.controls = {Control(156, ControlKind::kEdit, "C:\\ZELKON", 10, 26, 120, 12),
                Control(1, ControlKind::kDefPushButton, "OK", 10, 60, 40, 14),
                Control(2, ControlKind::kPushButton, "Cancel", 60, 60, 40, 14)};
  return d;
}

void PushKey(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYDOWN;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}
void PushRelease(SDL_Keycode sym, Uint16 mod = KMOD_NONE) {
  SDL_Event e{};
  e.type = SDL_KEYUP;
  e.key.keysym.sym = sym;
  e.key.keysym.mod = mod;
  SDL_PushEvent(&e);
}
void PushText(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
  SDL_PushEvent(&e);
}
// A left click at a point of the window (the screen's, at scale 1).
void PushClick(int x, int y) {
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event e{};
    e.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
    SDL_PushEvent(&e);
  }
}
// The left button going down or up, or the pointer moving, at a point of the window.
void PushMouse(Uint32 type, int x, int y) {
  SDL_Event e{};
  e.type = type;
  if (type == SDL_MOUSEMOTION) {
    e.motion.x = x;
    e.motion.y = y;
  } else {
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = x;
    e.button.y = y;
  }
  SDL_PushEvent(&e);
}
void PushClose() {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = SDL_WINDOWEVENT_CLOSE;
  SDL_PushEvent(&e);
}

class WindowFrontEndTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    std::string error;
    front = host::ui::window::CreateWindowFrontEnd(host::ui::window::WindowOptions{"fixture", {}, ""}, &error);
    ASSERT_TRUE(front) << error;
    front->ShowFrame("Zelkon Installation");
  }
  void TearDown() override {
    front.reset();
    unsetenv("SDL_VIDEODRIVER");
  }
  std::unique_ptr<FrontEnd> front;
};

void ExpectKey(const DialogAction& a, K kind, char ch = 0, bool shift = false) {
  ASSERT_EQ(a.kind, DialogAction::Kind::kKey);
  EXPECT_EQ(a.key.kind, kind);
  EXPECT_EQ(a.key.ch, ch);
  EXPECT_EQ(a.key.shift, shift);
}

TEST_F(WindowFrontEndTest, KeysAndTypingReachTheDialogAsKeys) {
  DialogView d = PathDialog();
  PushKey(SDLK_END, KMOD_LSHIFT);
  PushText("\xC3\xA9");  // é: 0xE9 in code page 1252
  PushKey(SDLK_a, KMOD_LALT);
  PushText("a");  // the text Alt+A also gives is no typing
  PushKey(SDLK_b);
  PushText("\xC4\x81z");  // ā is refused (a beep), z is typed
  PushClose();
  ExpectKey(front->NextDialogAction(d, true), K::kEnd, 0, true);
  ExpectKey(front->NextDialogAction(d, false), K::kChar, '\xE9');
  ExpectKey(front->NextDialogAction(d, false), K::kAlt, 'a');
  ExpectKey(front->NextDialogAction(d, false), K::kChar, 'z');
  // The window manager's close is the dialog's Close, as Alt+F4.
  ExpectKey(front->NextDialogAction(d, false), K::kAltF4);
}

// Alt pressed and let go alone is F10 (menu mode); Alt with a letter in
// between is that letter's mnemonic only; a click between spoils it too.
TEST_F(WindowFrontEndTest, AltLetGoAloneIsF10) {
  DialogView d = PathDialog();
  PushKey(SDLK_LALT, KMOD_LALT);
  PushRelease(SDLK_LALT);
  PushKey(SDLK_RALT, KMOD_RALT);
  PushKey(SDLK_p, KMOD_RALT);
  PushRelease(SDLK_p, KMOD_RALT);
  PushRelease(SDLK_RALT);
  PushKey(SDLK_LALT, KMOD_LALT);
  PushClick(5, 5);
  PushRelease(SDLK_LALT);
  PushKey(SDLK_F10);
  ExpectKey(front->NextDialogAction(d, true), K::kF10);
  ExpectKey(front->NextDialogAction(d, false), K::kAlt, 'p');
  ExpectKey(front->NextDialogAction(d, false), K::kF10);  // the F10 key itself: nothing came between
}

TEST_F(WindowFrontEndTest, ClicksBecomeTheDialogManagersActions) {
  DialogView d = PathDialog();
  // On the disabled Cancel nothing; on OK the focus as it goes down, then its click.
  d.controls[2].enabled = false;
  PushClick(d.x + 2 * 70, d.y + 2 * 67);
  PushClick(d.x + 2 * 20, d.y + 2 * 67);
  DialogAction a = front->NextDialogAction(d, true);
  EXPECT_EQ(a.kind, DialogAction::Kind::kFocus);
  EXPECT_EQ(a.control, 1);
  d.controls[1].focused = true;
  a = front->NextDialogAction(d, false);
  EXPECT_EQ(a.kind, DialogAction::Kind::kClick);
  EXPECT_EQ(a.control, 1);

  // Pressed on OK, let go elsewhere: nothing, as in Windows.
  SDL_Event down{};
  down.type = SDL_MOUSEBUTTONDOWN;
  down.button.button = SDL_BUTTON_LEFT;
  down.button.x = d.x + 2 * 20;
  down.button.y = d.y + 2 * 67;
  SDL_PushEvent(&down);
  SDL_Event up = down;
  up.type = SDL_MOUSEBUTTONUP;
  up.button.x = 5;
  SDL_PushEvent(&up);
  PushKey(SDLK_ESCAPE);
  ExpectKey(front->NextDialogAction(d, false), K::kEscape);

  // In the edit field without the focus: the focus, then the caret put at
  // the character clicked with nothing selected (Home and Right, or End
  // and Left, whichever is shorter).
  PushClick(d.x + 2 * 10 + 3, d.y + 2 * 26 + 6);  // before the first character
  a = front->NextDialogAction(d, false);
  EXPECT_EQ(a.kind, DialogAction::Kind::kFocus);
  EXPECT_EQ(a.control, 156);
  d.controls[1].focused = false;
  d.controls[0].focused = true;
  ExpectKey(front->NextDialogAction(d, false), K::kHome);
  PushClick(d.x + 2 * 10 + 2 * 120 - 3, d.y + 2 * 26 + 6);  // past the last
  ExpectKey(front->NextDialogAction(d, false), K::kEnd);
  PushKey(SDLK_TAB);
  ExpectKey(front->NextDialogAction(d, false), K::kTab);
}

TEST_F(WindowFrontEndTest, MessageBoxAndGauge) {
  MessageView m;
  m.text = "Are you sure?";
  m.style = MessageStyle::kYesNo;
  host::win16::PrepareMessageView(&m);
  host::ui::picture::Screen screen;
  screen.ShowFrame("Zelkon Installation");
  screen.ShowMessage(m);
  std::string error;
  std::unique_ptr<host::ui::picture::ScreenPainter> painter = host::ui::picture::ScreenPainter::Create(&error);
  ASSERT_TRUE(painter) << error;
  std::vector<host::ui::picture::Rect> buttons = painter->MessageButtonRects(*screen.message());
  ASSERT_EQ(buttons.size(), 2u);
  // The button held down takes the focus at once, then the click.
  PushClick(buttons[1].x + 4, buttons[1].y + 4);
  MessageAction a = front->NextMessageAction(m);
  EXPECT_EQ(a.kind, MessageAction::Kind::kFocus);
  EXPECT_EQ(a.button, m.buttons[1].id);
  m.focus = 1;
  a = front->NextMessageAction(m);
  EXPECT_EQ(a.kind, MessageAction::Kind::kClick);
  EXPECT_EQ(a.button, m.buttons[1].id);
  // Close goes to the dialog manager as Alt+F4 (on a Yes/No box it does nothing there).
  PushClose();
  a = front->NextMessageAction(m);
  EXPECT_EQ(a.kind, MessageAction::Kind::kKey);
  EXPECT_EQ(a.key.kind, K::kAltF4);
  front->MessageEnded(m);

  // Keys and clicks made before the gauge opened are dropped.
  host::ui::picture::Rect cancel = host::ui::picture::ScreenPainter::GaugeCancelRect();
  PushKey(SDLK_ESCAPE);
  PushClick(cancel.x + 4, cancel.y + 4);
  front->CopyBegin(2, 200);
  host::ui::CopyProgress p;
  p.file = "A.TXT";
  p.filesTotal = 2;
  p.bytesTotal = 200;
  EXPECT_EQ(front->CopyProgressed(p).kind, GaugeAction::Kind::kNone);
  // The copy goes on between looks at the events: an event may wait for
  // the next progress report.
  auto next = [&] {
    GaugeAction g;
    for (int i = 0; i < 3 && g.kind == GaugeAction::Kind::kNone; ++i) g = front->CopyProgressed(p);
    return g;
  };
  PushClick(cancel.x + 4, cancel.y + 4);
  EXPECT_EQ(next().kind, GaugeAction::Kind::kCancel);
  PushClose();
  GaugeAction g = next();
  EXPECT_EQ(g.kind, GaugeAction::Kind::kKey);
  EXPECT_EQ(g.key.kind, K::kAltF4);
  front->CopyEnd(0);
}

SDL_Window* TheWindow() {
  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id);
  return window;
}

// How many pixels of the window differ from the screen model's picture
// of `screen` (the window at scale 1).
int DifferingPixels(host::ui::picture::Screen& screen) {
  SDL_Window* window = TheWindow();
  if (!window) return -1;
  SDL_Surface* shown = SDL_GetWindowSurface(window);
  std::string error;
  std::unique_ptr<host::ui::picture::ScreenPainter> painter = host::ui::picture::ScreenPainter::Create(&error);
  if (!shown || !painter || shown->w != 640 || shown->h != 480) return -1;
  screen.Paint(*painter);
  SDL_Surface* picture = SDL_ConvertSurface(painter->canvas().surface(), shown->format, 0);
  if (!picture) return -1;
  int differing = 0;
  for (int y = 0; y < 480; ++y) {
    auto* a = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(shown->pixels) + y * shown->pitch);
    auto* b = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(picture->pixels) + y * picture->pitch);
    for (int x = 0; x < 640; ++x) differing += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
  }
  SDL_FreeSurface(picture);
  return differing;
}

// A push button held down takes the focus at once and shows pushed in;
// it springs back while the pointer is off it and acts when let go over it.
TEST_F(WindowFrontEndTest, APushButtonHeldDownIsPushedInAndTakesTheFocus) {
  DialogView d = PathDialog();
  const int cx = d.x + 2 * 80, cy = d.y + 2 * 67;  // Cancel's middle
  host::ui::picture::Screen model;
  model.ShowFrame("Zelkon Installation");
  const host::ui::picture::ScreenHit cancel{host::ui::picture::ScreenHit::Kind::kControl, 2, 0};

  PushMouse(SDL_MOUSEBUTTONDOWN, cx, cy);
  DialogAction a = front->NextDialogAction(d, true);
  EXPECT_EQ(a.kind, DialogAction::Kind::kFocus);
  EXPECT_EQ(a.control, 2);
  model.ShowDialog(d);
  ASSERT_TRUE(model.Push(cancel));
  EXPECT_EQ(DifferingPixels(model), 0);  // pushed in at once

  // The dialog manager gave Cancel the focus. Off it, the button springs back.
  d.controls[2].focused = true;
  PushMouse(SDL_MOUSEMOTION, 5, 5);
  PushKey(SDLK_ESCAPE);
  ExpectKey(front->NextDialogAction(d, false), K::kEscape);
  model.ShowDialog(d);
  model.SpringBack();
  EXPECT_EQ(DifferingPixels(model), 0);

  // Back over it: pushed in again; let go there, it is a click, drawn sprung back.
  PushMouse(SDL_MOUSEMOTION, cx + 10, cy);
  PushKey(SDLK_TAB);
  ExpectKey(front->NextDialogAction(d, false), K::kTab);
  ASSERT_TRUE(model.Push(cancel));
  EXPECT_EQ(DifferingPixels(model), 0);
  PushMouse(SDL_MOUSEBUTTONUP, cx + 10, cy);
  a = front->NextDialogAction(d, false);
  EXPECT_EQ(a.kind, DialogAction::Kind::kClick);
  EXPECT_EQ(a.control, 2);
  model.SpringBack();
  EXPECT_EQ(DifferingPixels(model), 0);

  // Held down on the button that has the focus already: no focus move, and
  // let go off it, nothing.
  PushMouse(SDL_MOUSEBUTTONDOWN, cx, cy);
  PushMouse(SDL_MOUSEBUTTONUP, 5, 5);
  PushKey(SDLK_ESCAPE);
  ExpectKey(front->NextDialogAction(d, false), K::kEscape);
}

// The window manager is asked to keep the window no smaller than the screen.
TEST_F(WindowFrontEndTest, TheWindowIsNoSmallerThanTheScreen) {
  PushKey(SDLK_ESCAPE);
  front->NextDialogAction(PathDialog(), true);
  SDL_Window* window = TheWindow();
  ASSERT_NE(window, nullptr);
  int w = 0, h = 0;
  SDL_GetWindowMinimumSize(window, &w, &h);
  EXPECT_EQ(w, 640);
  EXPECT_EQ(h, 480);
}

// At scale 1 the window's client area is the screen model's picture.
TEST_F(WindowFrontEndTest, TheWindowShowsTheScreenModelsPicture) {
  DialogView d = PathDialog();
  d.controls[0].focused = true;
  d.controls[0].caret = 3;
  d.controls[0].anchor = 9;
  PushKey(SDLK_ESCAPE);
  front->OperationFailed("Q:\\: the drive is not ready");
  front->NextDialogAction(d, true);

  SDL_Window* window = nullptr;
  for (Uint32 id = 1; id < 16 && !window; ++id) window = SDL_GetWindowFromID(id);
  ASSERT_NE(window, nullptr);
  SDL_Surface* shown = SDL_GetWindowSurface(window);
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->w, 640);
  ASSERT_EQ(shown->h, 480);

  host::ui::picture::Screen screen;
  screen.ShowFrame("Zelkon Installation");
  screen.OperationFailed("Q:\\: the drive is not ready");
  screen.ShowDialog(d);
  std::string error;
  std::unique_ptr<host::ui::picture::ScreenPainter> painter = host::ui::picture::ScreenPainter::Create(&error);
  ASSERT_TRUE(painter) << error;
  screen.Paint(*painter);
  SDL_Surface* picture = SDL_ConvertSurface(painter->canvas().surface(), shown->format, 0);
  ASSERT_NE(picture, nullptr);
  int differing = 0;
  for (int y = 0; y < 480; ++y) {
    auto* a = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(shown->pixels) + y * shown->pitch);
    auto* b = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(picture->pixels) + y * picture->pitch);
    for (int x = 0; x < 640; ++x) differing += (a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF);
  }
  SDL_FreeSurface(picture);
  EXPECT_EQ(differing, 0);
}

}  // namespace

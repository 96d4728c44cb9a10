// The window front end: the screen model painted into an SDL window, and
// SDL's events read as keys, clicks and the window manager's Close.
#include "host/ui/window/window_frontend.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <deque>
#include <iostream>
#include <optional>

#include "host/dos/stop/stop_signals.h"
#include "host/ui/code_page.h"
#include "host/ui/picture/screen.h"
#include "host/ui/picture/win31_look.h"
#include "host/ui/window/display_link.h"
#include "host/ui/window/icon_file.h"
#include "host/ui/window/window_keys.h"
#include "host/ui/window/window_scale.h"

namespace host::ui::window {
namespace {

using picture::Screen;
using picture::ScreenHit;
using picture::win31::kScreenHeight;
using picture::win31::kScreenWidth;
using Clock = std::chrono::steady_clock;

// How long a wait sleeps at most before it looks at the stop request again
// (a signal cuts the sleep short anyway).
constexpr int kWaitSliceMs = 100;

// What the user did, before it is an action of the element on top. A
// press is a mouse button gone down on a push button (drawn pushed in);
// a hit, a click made.
struct Input {
  enum class Kind { kKey, kClose, kHit, kPress, kGone };
  Kind kind = Kind::kGone;
  Key key;
  ScreenHit hit;
};

class WindowFrontEnd final : public FrontEnd {
 public:
  WindowFrontEnd(const WindowOptions& options, std::unique_ptr<picture::ScreenPainter> painter)
      : options_(options), painter_(std::move(painter)) {}

  ~WindowFrontEnd() override {
    EndGaugeHold();
    // With the display gone every X call fails and Xlib would end the
    // process from inside SDL: the window is left as it is, for the
    // process's end to take.
    if (link_ && link_->Lost()) return;
    if (window_) SDL_DestroyWindow(window_);
    link_.reset();
    // All of SDL, so that what it started on the side (its D-Bus connection)
    // is closed too; pictures need no part of SDL that is initialised.
    SDL_Quit();
  }
  WindowFrontEnd(const WindowFrontEnd&) = delete;
  WindowFrontEnd& operator=(const WindowFrontEnd&) = delete;

  void ShowFrame(const std::string& title) override {
    EndGaugeHold();
    screen_.ShowFrame(title);
    if (!Ready()) return;
    SetTitle(title);
    Present();
  }

  void HideFrame() override {
    EndGaugeHold();
    screen_.HideFrame();
    if (!Ready()) return;
    SetTitle(options_.programName);
    Present();
  }

  DialogAction NextDialogAction(const DialogView& dialog, bool) override {
    static const DialogAction kAbort{DialogAction::Kind::kAbort, 0, {}};
    EndGaugeHold();
    screen_.ShowDialog(dialog);
    if (!Ready()) return kAbort;
    if (dialog.refused) link_->Bell();
    Present();
    // The rest of a click in an edit field, as long as it is still about
    // the dialog it was made in.
    if (!pending_.empty() && pendingFor_ == dialog.resource) {
      DialogAction next = pending_.front();
      pending_.pop_front();
      return next;
    }
    pending_.clear();
    while (true) {
      Input in = Wait();
      switch (in.kind) {
        case Input::Kind::kGone:
          return kAbort;
        case Input::Kind::kKey:
          screen_.UserActed();  // what failed before is behind the user now
          return DialogAction::Pressed(in.key);
        case Input::Kind::kClose:
          screen_.UserActed();
          return DialogAction::Pressed(Key::Of(Key::Kind::kAltF4));
        case Input::Kind::kHit:
          if (in.hit.kind == ScreenHit::Kind::kControl) {
            screen_.UserActed();
            return DialogAction(DialogAction::Kind::kClick, in.hit.id);
          }
          if (in.hit.kind == ScreenHit::Kind::kEdit) {
            screen_.UserActed();
            return ClickInEdit(dialog, in.hit);
          }
          continue;
        case Input::Kind::kPress:
          // A push button held down takes the focus at once, as in Windows.
          if (in.hit.kind == ScreenHit::Kind::kControl && !Focused(dialog, in.hit.id)) {
            screen_.UserActed();
            return DialogAction(DialogAction::Kind::kFocus, in.hit.id);
          }
          continue;
      }
    }
  }

  void DialogEnded(const DialogView& dialog) override {
    screen_.EndDialog(dialog);
    Unpress();
    if (pendingFor_ == dialog.resource) pending_.clear();
  }

  MessageAction NextMessageAction(const MessageView& message) override {
    EndGaugeHold();
    screen_.ShowMessage(message);
    if (!Ready()) return MessageAction{};
    Present();
    while (true) {
      Input in = Wait();
      switch (in.kind) {
        case Input::Kind::kGone:
          return MessageAction{};
        case Input::Kind::kKey:
          return MessageAction::Pressed(in.key);
        case Input::Kind::kClose:
          // Alt+F4 is the box's Close: what it answers, or that it does
          // nothing (a Yes/No box), is the dialog manager's rule.
          return MessageAction::Pressed(Key::Of(Key::Kind::kAltF4));
        case Input::Kind::kHit:
          if (in.hit.kind == ScreenHit::Kind::kMessageButton)
            return MessageAction(MessageAction::Kind::kClick, in.hit.id);
          continue;
        case Input::Kind::kPress: {
          std::size_t focus = static_cast<std::size_t>(message.focus);
          if (in.hit.kind == ScreenHit::Kind::kMessageButton &&
              (focus >= message.buttons.size() || message.buttons[focus].id != in.hit.id))
            return MessageAction(MessageAction::Kind::kFocus, in.hit.id);
          continue;
        }
      }
    }
  }

  void MessageEnded(const MessageView&) override {
    screen_.EndMessage();
    Unpress();
    if (Ready()) Present();  // the box goes at once, not when the next element comes
  }

  void CopyBegin(int filesTotal, std::uint64_t bytesTotal) override {
    EndGaugeHold();
    screen_.BeginGauge(filesTotal, bytesTotal);
    lastGaugeDraw_ = {};
    shown_.reset();
    if (!Ready()) return;
    // Keys typed and clicks made for the screens before (after the Enter
    // that started the copy, say) are not meant for the gauge: Cancel only
    // by one made while it stands.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_KEYDOWN, SDL_TEXTINPUT);
    SDL_FlushEvents(SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP);
    keys_.clear();
    Unpress();
    Present();
    shown_ = Clock::now();
  }

  GaugeAction CopyProgressed(const CopyProgress& progress) override {
    if (!Ready()) return GaugeAction(GaugeAction::Kind::kAbort);
    bool named = screen_.UpdateGauge(progress);
    // Drawing is what costs; the copy goes on between a few frames a second.
    auto now = Clock::now();
    if (named || progress.barDone >= progress.barTotal || now - lastGaugeDraw_ > std::chrono::milliseconds(50)) {
      Present();
      lastGaugeDraw_ = now;
    }
    while (std::optional<Input> in = Poll()) {
      switch (in->kind) {
        case Input::Kind::kGone: return GaugeAction(GaugeAction::Kind::kAbort);
        case Input::Kind::kKey: return GaugeAction(GaugeAction::Kind::kKey, in->key);
        case Input::Kind::kClose: return GaugeAction(GaugeAction::Kind::kKey, Key::Of(Key::Kind::kAltF4));
        case Input::Kind::kHit:
          if (in->hit.kind == ScreenHit::Kind::kGaugeCancel) return GaugeAction(GaugeAction::Kind::kCancel);
          continue;
        case Input::Kind::kPress:
          continue;  // Cancel has the focus already
      }
    }
    return GaugeAction{};
  }

  void CopyEnd(int result) override {
    if (result == 0) screen_.CompleteGauge();
    // A gauge that has not stood long enough stays until the next screen,
    // full when the copy is done.
    if (screen_.EndGauge(window_ ? shown_ : std::nullopt, Clock::now())) {
      if (result == 0 && Ready()) Present();
      return;
    }
    shown_.reset();
    if (Ready()) Present();
  }

  // Shown in the status band from the next drawing on (the program's
  // message box comes next), until the user acts.
  void OperationFailed(const std::string& reason) override { screen_.OperationFailed(reason); }

 private:
  static bool Focused(const DialogView& dialog, int id) {
    return std::any_of(dialog.controls.begin(), dialog.controls.end(),
                       [&](const ControlView& c) { return c.id == id && c.focused; });
  }

  // The element the mouse button went down in is gone: its release does nothing.
  void Unpress() {
    press_.reset();
    screen_.SpringBack();
  }

  // A click in an edit field puts the caret at the character clicked,
  // with nothing selected. The dialog manager has no action for that, so
  // it is made of the ones it has: the focus (if the field lacks it), then
  // Home and Right up to the place, or End and Left, whichever is shorter.
  DialogAction ClickInEdit(const DialogView& dialog, const ScreenHit& hit) {
    const ControlView* edit = nullptr;
    for (const ControlView& c : dialog.controls)
      if (c.id == hit.id && c.kind == ControlKind::kEdit) edit = &c;
    if (!edit) return DialogAction(DialogAction::Kind::kFocus, hit.id);
    int n = static_cast<int>(edit->text.size());
    int caret = std::clamp(hit.caret, 0, n);
    pending_.clear();
    pendingFor_ = dialog.resource;
    if (caret <= n - caret) {
      pending_.push_back(DialogAction::Pressed(Key::Of(Key::Kind::kHome)));
      for (int i = 0; i < caret; ++i) pending_.push_back(DialogAction::Pressed(Key::Of(Key::Kind::kRight)));
    } else {
      pending_.push_back(DialogAction::Pressed(Key::Of(Key::Kind::kEnd)));
      for (int i = caret; i < n; ++i) pending_.push_back(DialogAction::Pressed(Key::Of(Key::Kind::kLeft)));
    }
    if (!edit->focused) return DialogAction(DialogAction::Kind::kFocus, hit.id);
    DialogAction first = pending_.front();
    pending_.pop_front();
    return first;
  }

  // The window, opened at the first element; false once it cannot be
  // used (not opened, the display gone, a stop requested).
  bool Ready() {
    if (gone_) return false;
    if (host::dos::stop::Requested()) {
      gone_ = true;
      return false;
    }
    if (link_ && link_->Lost()) {
      std::cerr << "zkmedia: the display went away\n";
      gone_ = true;
      return false;
    }
    if (window_) return true;
    if (openTried_) return false;
    openTried_ = true;
    return Open();
  }

  bool Open() {
    SDL_Rect usable;
    int scale = 1;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) scale = FittingScale(usable.w, usable.h);
    const std::string& title = screen_.frameTitle() ? *screen_.frameTitle() : options_.programName;
    window_ = SDL_CreateWindow(code_page::ToUtf8(title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, kScreenWidth * scale,
                               kScreenHeight * scale, SDL_WINDOW_RESIZABLE);
    if (!window_) {
      std::cerr << "zkmedia: the window cannot be opened: " << SDL_GetError() << "\n";
      gone_ = true;
      return false;
    }
    // The whole screen at least: the window manager keeps it no smaller.
    SDL_SetWindowMinimumSize(window_, kScreenWidth, kScreenHeight);
    SetIcon();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    _XDisplay* display = nullptr;
    if (SDL_GetWindowWMInfo(window_, &info) && info.subsystem == SDL_SYSWM_X11) {
      display = info.info.x11.display;
      xWindow_ = info.info.x11.window;
    }
    link_ = std::make_unique<DisplayLink>(display);
    link_->NameWindow(xWindow_, title);
    TakeFocus();
    SDL_StartTextInput();
    return true;
  }

  // Titles are code page 1252, SDL's UTF-8.
  void SetTitle(const std::string& title) {
    SDL_SetWindowTitle(window_, code_page::ToUtf8(title).c_str());
    link_->NameWindow(xWindow_, title);
  }

  void SetIcon() {
    IconImage icon;
    if (options_.icon.empty() || !DecodeIcon(options_.icon.data(), options_.icon.size(), &icon)) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.argb.data(), icon.width, icon.height, 32,
                                                              icon.width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return;
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
  }

  // With no window manager nobody gives the window the keyboard: it takes it.
  void TakeFocus() {
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
  }

  // Before the next screen: the held gauge's time out, then the gauge goes.
  // The window is redrawn meanwhile; keys wait for the next screen. The
  // display gone or a stop requested cuts the wait short.
  void EndGaugeHold() {
    std::optional<Clock::time_point> until = screen_.HeldUntil();
    if (!until) return;
    for (auto now = Clock::now(); now < *until && Ready(); now = Clock::now()) {
      SDL_PumpEvents();
      SDL_Event e;
      bool redraw = false;
      while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT) > 0)
        redraw = redraw || IsRedraw(e.window.event);
      if (redraw) Present();
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*until - now).count();
      link_->Wait(static_cast<int>(std::clamp<long long>(left, 1, 20)));
    }
    screen_.DropHeldGauge();
  }

  static bool IsRedraw(Uint8 event) {
    return event == SDL_WINDOWEVENT_EXPOSED || event == SDL_WINDOWEVENT_SIZE_CHANGED ||
           event == SDL_WINDOWEVENT_RESIZED || event == SDL_WINDOWEVENT_SHOWN || event == SDL_WINDOWEVENT_RESTORED;
  }

  // The next input, waiting for it.
  Input Wait() {
    while (true) {
      if (std::optional<Input> in = Poll()) return *in;
      // SDL ends a poll at the mark its last pump left, with events it
      // queued after it still waiting: those need no sleep.
      if (SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) continue;
      link_->Wait(kWaitSliceMs);
    }
  }

  // The next input among the events there are, or none.
  std::optional<Input> Poll() {
    if (!keys_.empty()) {
      Input in{Input::Kind::kKey, keys_.front(), {}};
      keys_.pop_front();
      return in;
    }
    while (true) {
      if (!Ready()) return Input{};
      SDL_Event e;
      if (!SDL_PollEvent(&e)) return std::nullopt;
      if (std::optional<Input> in = Handle(e)) return in;
    }
  }

  std::optional<Input> Handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        return Input{Input::Kind::kClose, {}, {}};
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return Input{Input::Kind::kClose, {}, {}};
        if (e.window.event == SDL_WINDOWEVENT_SHOWN && !focusTaken_) {
          focusTaken_ = true;
          TakeFocus();
        }
        if (IsRedraw(e.window.event)) Present();
        return std::nullopt;
      case SDL_KEYUP:
        if (loneAlt_.Released(e.key.keysym.sym)) return Input{Input::Kind::kKey, Key::Of(Key::Kind::kF10), {}};
        return std::nullopt;
      case SDL_KEYDOWN: {
        suppressText_ = false;
        if (!e.key.repeat) loneAlt_.Pressed(e.key.keysym.sym);
        std::optional<Key> key = KeyOfPress(e.key.keysym.sym, e.key.keysym.mod);
        if (!key) return std::nullopt;
        // Alt with a letter gives that letter as text too; it is no typing.
        if (key->kind == Key::Kind::kAlt || key->kind == Key::Kind::kAltSpace || key->kind == Key::Kind::kAltF4)
          suppressText_ = true;
        return Input{Input::Kind::kKey, *key, {}};
      }
      case SDL_TEXTINPUT: {
        if (suppressText_) {
          suppressText_ = false;
          return std::nullopt;
        }
        bool refused = false;
        std::vector<Key> keys = KeysOfText(e.text.text, &refused);
        if (refused) link_->Bell();
        if (keys.empty()) return std::nullopt;
        keys_.insert(keys_.end(), keys.begin() + 1, keys.end());
        return Input{Input::Kind::kKey, keys.front(), {}};
      }
      case SDL_MOUSEMOTION: {
        // A push button held down is pushed in while the pointer is over
        // it and springs back while it is not.
        if (!press_ || !pushes_) return std::nullopt;
        bool over = SameHit(HitAt(e.motion.x, e.motion.y), *press_);
        if (over == screen_.pushed()) return std::nullopt;
        if (over) screen_.Push(*press_);
        else screen_.SpringBack();
        Present();
        return std::nullopt;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        loneAlt_.Interrupted();
        if (e.button.button != SDL_BUTTON_LEFT) return std::nullopt;
        ScreenHit hit = HitAt(e.button.x, e.button.y);
        // The caret goes where the field is pressed; a button acts when it
        // is let go over the one it was pressed on, as in Windows.
        if (e.type == SDL_MOUSEBUTTONDOWN) {
          if (hit.kind == ScreenHit::Kind::kEdit) return Input{Input::Kind::kHit, {}, hit};
          press_ = hit;
          pushes_ = screen_.Push(hit);
          if (!pushes_) return std::nullopt;
          Present();
          return Input{Input::Kind::kPress, {}, hit};
        }
        std::optional<ScreenHit> pressed = press_;
        press_.reset();
        if (screen_.pushed()) {
          screen_.SpringBack();
          Present();
        }
        if (!pressed || hit.kind == ScreenHit::Kind::kNothing || hit.kind == ScreenHit::Kind::kEdit ||
            !SameHit(hit, *pressed))
          return std::nullopt;
        return Input{Input::Kind::kHit, {}, hit};
      }
      default:
        return std::nullopt;
    }
  }

  // What a point of the window reaches on the screen.
  ScreenHit HitAt(int windowX, int windowY) const {
    int x = 0, y = 0;
    WindowToScreen(placement_, windowX, windowY, &x, &y);
    return screen_.HitAt(*painter_, x, y);
  }
  static bool SameHit(const ScreenHit& a, const ScreenHit& b) { return a.kind == b.kind && a.id == b.id; }

  // The whole screen drawn into the window's surface, then shown at once.
  void Present() {
    if (!window_ || !Ready()) return;
    screen_.Paint(*painter_);
    SDL_Surface* target = SDL_GetWindowSurface(window_);
    if (!target) return;
    placement_ = PlaceScreen(target->w, target->h);
    SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0x80, 0x80, 0x80));
    CopyScaled(painter_->canvas().surface(), target, placement_);
    SDL_UpdateWindowSurface(window_);
    if (!firstDialogLogged_ && screen_.top() == Screen::Top::kDialog) {
      firstDialogLogged_ = true;
      LogFirstDialog();
    }
  }

  // Every pixel of the screen as a square of scale x scale pixels.
  static void CopyScaled(SDL_Surface* source, SDL_Surface* target, const Placement& p) {
    SDL_Surface* converted = nullptr;
    if (source->format->format != target->format->format) {
      converted = SDL_ConvertSurface(source, target->format, 0);
      if (!converted) return;
      source = converted;
    }
    if (target->format->BytesPerPixel != 4) {
      SDL_Rect to{p.x, p.y, kScreenWidth * p.scale, kScreenHeight * p.scale};
      SDL_BlitScaled(source, nullptr, target, &to);
    } else {
      if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
      for (int sy = 0; sy < source->h; ++sy) {
        auto* from = reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(source->pixels) + sy * source->pitch);
        for (int r = 0; r < p.scale; ++r) {
          int ty = p.y + sy * p.scale + r;
          if (ty < 0 || ty >= target->h) continue;
          auto* to = reinterpret_cast<Uint32*>(static_cast<Uint8*>(target->pixels) + ty * target->pitch);
          for (int sx = 0; sx < source->w; ++sx) {
            int tx = p.x + sx * p.scale;
            for (int c = 0; c < p.scale; ++c, ++tx)
              if (tx >= 0 && tx < target->w) to[tx] = from[sx];
          }
        }
      }
      if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    }
    if (converted) SDL_FreeSurface(converted);
  }

  // For the window benchmark: the wall-clock time the first dialog was
  // shown, in nanoseconds since the epoch.
  void LogFirstDialog() {
    if (options_.firstFrameLog.empty()) return;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    if (std::FILE* f = std::fopen(options_.firstFrameLog.c_str(), "w")) {
      std::fprintf(f, "%lld\n", static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec);
      std::fclose(f);
    }
  }

  WindowOptions options_;
  std::unique_ptr<picture::ScreenPainter> painter_;
  Screen screen_;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<DisplayLink> link_;
  unsigned long xWindow_ = 0;
  Placement placement_;
  bool openTried_ = false;
  bool gone_ = false;
  bool focusTaken_ = false;
  bool suppressText_ = false;
  LoneAlt loneAlt_;  // Alt let go alone is F10
  bool firstDialogLogged_ = false;
  std::deque<Key> keys_;                 // characters of one text event beyond the first
  std::optional<ScreenHit> press_;       // where the mouse button went down
  bool pushes_ = false;                  // ... on a push button, which it pushes in
  std::deque<DialogAction> pending_;     // the rest of a click in an edit field
  std::string pendingFor_;               // the dialog they are for
  std::optional<Clock::time_point> shown_;  // when the gauge was first drawn
  Clock::time_point lastGaugeDraw_{};
};

}  // namespace

std::unique_ptr<FrontEnd> CreateWindowFrontEnd(const WindowOptions& options, std::string* error) {
  // The stop signals are the program's (host/dos/stop_signals.h), not SDL's
  // Quit; one window, whose Close is the element's Close, not SDL's Quit.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  // The picture is drawn in software: shown through X's own image calls,
  // not through an OpenGL renderer, which costs time to start and keeps
  // the thread in the server's hands longer at each frame.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // A click that comes as the window takes the focus is a click, as in
  // Windows: SDL would drop one within a few milliseconds of it.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    *error = std::string("the window's video cannot start: ") + SDL_GetError();
    return nullptr;
  }
  std::unique_ptr<picture::ScreenPainter> painter = picture::ScreenPainter::Create(error);
  if (!painter) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  return std::make_unique<WindowFrontEnd>(options, std::move(painter));
}

}  // namespace host::ui::window

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer: libdbus, which SDL's video opens a session bus
// connection with, keeps a read buffer it never frees. Not ours to mend,
// and it would turn every windowed run's status into a leak report's.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

// The one interface between the Windows stand-in and whoever answers for
// the user: the tui front end (a person at a terminal) or the script front
// end (a response file). The stand-in describes the modal element on top
// as a view; the front end shows it and gives back the user's next action.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace host::ui {

// A key as a front end hands it on. What a key does in a dialog, a message
// box or the copy gauge is the dialog manager's rule (host/win16); a front
// end only says which key it was.
struct Key {
  enum class Kind {
    kChar,  // a printable character (ch), in code page 1252
    kAlt,   // Alt+ch
    kTab, kBackTab, kUp, kDown, kLeft, kRight, kHome, kEnd,
    kWordLeft, kWordRight,  // Ctrl+Left, Ctrl+Right
    kEnter, kEscape, kBackspace, kDelete,
    kF10,       // menu mode on the system menu (the window sends it for Alt alone too)
    kAltF4,     // the system menu's Close
    kAltSpace,  // opens the system menu of the element on top
    kResize,    // the terminal or window changed size
    kGone,      // the terminal or display went away (end of input, hang-up)
    kNone,      // nothing (a timeout, a key without meaning here)
  };
  Kind kind = Kind::kNone;
  char ch = 0;
  bool shift = false;  // Shift held: with Left, Right, Home, End and the word moves it selects

  static Key Of(Kind k) { return Key{k, 0, false}; }
  static Key Shifted(Kind k) { return Key{k, 0, true}; }
  static Key Char(char c) { return Key{Kind::kChar, c, false}; }
  static Key Alt(char c) { return Key{Kind::kAlt, c, false}; }
};

// The system menu of the element on top (Alt+Space): Move, always greyed
// (elements do not move here), and Close (Alt+F4), greyed where Close does
// nothing (a Yes/No box). F10 puts the element in menu mode: the menu's box
// in the caption is highlighted and its popup still closed.
struct SystemMenuView {
  bool open = false;      // the popup is shown
  bool selected = false;  // menu mode: set while the popup is open too
  bool closeEnabled = true;
  int highlighted = 0;  // 0 Move, 1 Close
};

enum class ControlKind {
  kPushButton,
  kDefPushButton,
  kRadioButton,  // auto radio button
  kCheckBox,     // plain check box (only notifies)
  kAutoCheckBox,
  kEdit,
  kStaticText,   // left, centred or right text, or a group label
  kBlackFrame,
  kGroupBox,
  kIcon,
};

struct ControlView {
  int id = -1;  // -1 for controls without an id
  ControlKind kind = ControlKind::kStaticText;
  std::string text;  // with its '&' mnemonic markers
  int x = 0, y = 0, cx = 0, cy = 0;  // dialog units, relative to the dialog
  bool enabled = true;
  bool visible = true;
  bool tabStop = false;
  bool group = false;  // WS_GROUP: starts a group
  int checkState = 0;  // 0, 1 or 2 for radio buttons and check boxes
  int textLimit = 0;   // edit: the most characters it takes (0 = no limit)
  bool focused = false;
  int align = 0;       // static text: 0 left, 1 centred, 2 right
  // What the dialog manager worked out for the keyboard:
  int caret = 0;       // edit: the caret, a character index in `text`
  int anchor = 0;      // edit: the selection runs between anchor and caret
  char mnemonic = 0;   // the letter (upper case) that reaches this control, 0 for none
  int tabIndex = -1;   // its place in the Tab order, -1 when Tab passes it by
  int groupIndex = 0;  // controls of one group (arrows move within it) share it: its first's index
};

struct DialogView {
  std::string resource;  // the resource name as it stands in the .rc (ASKPATH)
  std::string title;
  // Screen pixels of the 640x480 screen. Windows have no border or caption
  // of their own: this is the area the template's controls lie in (2 pixels
  // per dialog unit); the front end draws the title where it likes.
  int x = 0, y = 0, cx = 0, cy = 0;
  std::vector<ControlView> controls;
  std::string owner;  // "main", the owning dialog's resource name, or "none"
  int enterId = -1;   // the push button Enter presses now, -1 for none
  int escapeId = -1;  // the button Escape presses (a usable Cancel), -1 for none
  bool refused = false;  // the last key was refused (a full edit field): the front end beeps
  SystemMenuView systemMenu;
};

enum class MessageStyle { kPlain, kOkCancel, kYesNo, kRetryCancel, kExclamation, kInformation };

// A message box's button as the dialog manager gives it.
struct MessageButtonView {
  std::string label;  // "OK", "Cancel", "Yes", "No", "Retry"
  int id = 0;         // kIdOk ...
  char mnemonic = 0;  // the letter (upper case) that presses it; 0 for none (OK, Cancel)
};

struct MessageView {
  std::string text;
  std::string title;  // empty: the frame's (the disk prompt)
  MessageStyle style = MessageStyle::kPlain;
  // The exclamation icon on a box whose style carries none of its own:
  // the disk prompt, a Retry/Cancel box with it.
  bool exclamation = false;
  std::string owner;  // "main", a dialog's resource name, or "none"
  // What the dialog manager worked out: the buttons in order, the focused
  // one (an index), the answer Escape and Close give (-1: none, a Yes/No
  // box), and the system menu.
  std::vector<MessageButtonView> buttons;
  int focus = 0;
  int escapeId = -1;
  SystemMenuView systemMenu;
};

// The icon a message box shows.
enum class MessageIcon { kNone, kExclamation, kInformation, kQuestion };

inline MessageIcon IconOf(const MessageView& message) {
  if (message.exclamation) return MessageIcon::kExclamation;
  switch (message.style) {
    case MessageStyle::kExclamation: return MessageIcon::kExclamation;
    case MessageStyle::kInformation: return MessageIcon::kInformation;
    case MessageStyle::kOkCancel:
    case MessageStyle::kYesNo: return MessageIcon::kQuestion;
    default: return MessageIcon::kNone;
  }
}

struct MessageAction {
  enum class Kind {
    kKey,    // a key pressed: what it does is the dialog manager's rule
    kClick,  // button `button` pressed (a mouse click, a response file's click)
    kClose,  // the system-menu Close (a response file's close)
    kAbort,  // the front end cannot go on
    kFocus,  // the focus to button `button` (a mouse button held down on it)
  };
  MessageAction(Kind k = Kind::kAbort, int b = 0, Key pressed = {}) : kind(k), button(b), key(pressed) {}
  static MessageAction Pressed(const Key& k) { return MessageAction(Kind::kKey, 0, k); }

  Kind kind;
  int button;
  Key key;
};

// What the user did while the copy gauge shows.
struct GaugeAction {
  enum class Kind {
    kNone,    // nothing: the copy goes on
    kKey,     // a key pressed: what it does is the dialog manager's rule
    kCancel,  // the Cancel button pressed (a response file's cancel-copy)
    kAbort,   // the front end cannot go on
  };
  GaugeAction(Kind k = Kind::kNone, Key pressed = {}) : kind(k), key(pressed) {}

  Kind kind;
  Key key;
};

// Button ids a message box answers with (as Windows: IDOK ... IDNO).
enum MessageAnswer : int { kIdOk = 1, kIdCancel = 2, kIdRetry = 4, kIdYes = 6, kIdNo = 7 };

struct DialogAction {
  enum class Kind {
    kClick,  // press control `control` (a mouse click, a response file's click)
    kType,   // replace the text of edit control `control` with `text` (a response file)
    kClose,  // the system-menu Close
    kAbort,  // the front end cannot go on (script ended, terminal gone)
    kFocus,  // move the keyboard focus to control `control` (a response file's click on an edit,
             // a mouse button held down on a push button)
    kKey,    // a key pressed: what it does is the dialog manager's rule
  };
  DialogAction(Kind k = Kind::kAbort, int c = 0, std::string t = {}, Key pressed = {})
      : kind(k), control(c), text(std::move(t)), key(pressed) {}
  static DialogAction Pressed(const Key& k) { return DialogAction(Kind::kKey, 0, {}, k); }

  Kind kind;
  int control;
  std::string text;
  Key key;  // kKey
};

// The least time a front end that draws keeps the copy gauge on the screen,
// so that a copy of a few small files is seen too. The copy never waits
// for it: the next screen does, once the copy has ended.
inline constexpr std::chrono::milliseconds kGaugeLeastShown(500);

struct CopyProgress {
  std::string file;         // DOS name of the file being copied
  std::uint64_t bytesDone = 0;   // bytes moved so far, of every file
  std::uint64_t bytesTotal = 0;  // the sizes known before the copy (see filesUnsized)
  int filesDone = 0;             // files in place
  int filesTotal = 0;
  int filesUnsized = 0;          // files of the total whose size was not known
  // The bar: the files of known size by their bytes (never past a file's
  // size), each of the others by a share of the average known size once
  // it is in place. So it never goes back and fills only as the last file
  // goes in.
  std::uint64_t barDone = 0;
  std::uint64_t barTotal = 0;
  SystemMenuView systemMenu;  // the gauge's (Alt+Space)
};

// The bar's figure, 0 to 100: 100 once every file is in place, and not
// before (the last file's bytes all moved, it still has to be put there).
inline int GaugePercent(const CopyProgress& p) {
  if (p.filesTotal > 0 && p.filesDone >= p.filesTotal) return 100;
  int percent = 0;
  if (p.barTotal == 0) {
    percent = p.filesTotal > 0 ? p.filesDone * 100 / p.filesTotal : 0;
  } else {
    percent = static_cast<int>((p.barDone >= p.barTotal ? p.barTotal : p.barDone) * 100 / p.barTotal);
  }
  return percent < 99 ? percent : 99;
}

class FrontEnd {
 public:
  virtual ~FrontEnd() = default;

  // The Setup Toolkit frame: the backdrop behind everything, with a title.
  virtual void ShowFrame(const std::string& title) = 0;
  virtual void HideFrame() = 0;

  // The dialog on top waits for the user: one action per call. After each
  // action the stand-in applies it, runs the dialog procedure and, if the
  // dialog is still open, asks again with the view brought up to date.
  // `first` is true the first time a dialog waits (after its set-up).
  virtual DialogAction NextDialogAction(const DialogView& dialog, bool first) = 0;
  // A dialog ended (so the front end can take it off the screen).
  virtual void DialogEnded(const DialogView& dialog) = 0;

  // A message box (the disk prompt among them) waits: one action per call,
  // as for a dialog; asked again with the view brought up to date until
  // the box is answered. MessageEnded takes it off the screen.
  virtual MessageAction NextMessageAction(const MessageView& message) = 0;
  virtual void MessageEnded(const MessageView& message) { (void)message; }

  // The copy gauge: CopyProgressed shows the progress and gives what the
  // user did meanwhile.
  virtual void CopyBegin(int filesTotal, std::uint64_t bytesTotal) = 0;
  virtual GaugeAction CopyProgressed(const CopyProgress& progress) = 0;
  virtual void CopyEnd(int result) = 0;

  // A Setup Toolkit operation failed for `reason` ("Q:\\: the drive is not
  // ready"); the program's own message, if any, follows. A front end that
  // shows it keeps it until the user's next action.
  virtual void OperationFailed(const std::string& reason) { (void)reason; }

  // The exit status of a run this front end gave up on (kAbort, -1).
  virtual int AbortStatus() const { return 3; }
};

}  // namespace host::ui

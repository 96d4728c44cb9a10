// rcview in a pseudo-terminal as a person uses it: keys typed, the screen
// read back, the exit status; a recorded session played again by the
// script front end; the terminal given back however the run ends.
#include <gtest/gtest.h>

#include <csignal>

#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/pty.h"
#include "tests/support/virtual_pc.h"

namespace {

namespace keys = zktest::keys;

std::string Rcview() { return std::string(ZK_BINARY_DIR) + "/bin/rcview"; }

zktest::PtyOptions Options(std::vector<std::string> args, int rows = 24, int cols = 80) {
  zktest::PtyOptions o;
  o.argv = {Rcview()};
  o.argv.insert(o.argv.end(), args.begin(), args.end());
  o.rows = rows;
  o.cols = cols;
  o.env = {{"ZKMEDIA_UI", "tui"}};
  return o;
}

void ExpectRestored(const zktest::Pty& pty) {
  EXPECT_FALSE(pty.screen().alternateScreen());
  EXPECT_TRUE(pty.screen().cursorVisible());
  struct termios t = pty.Modes();
  EXPECT_TRUE(t.c_lflag & ICANON);
  EXPECT_TRUE(t.c_lflag & ECHO);
}

class RcviewPty : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(std::filesystem::exists(Rcview())) << "build rcview first"; }
  // Plays a response file with the script front end; gives the status and
  // fills the transcript.
  int Replay(const std::string& args, const std::filesystem::path& responses, std::string* transcript) {
    std::filesystem::path t = dir.path() / "replay.txt";
    zktest::ChildResult run = zktest::RunChild(
        {.argv = zktest::Words(Rcview(), args),
         .env = {"ZKMEDIA_UI=script", "ZKMEDIA_RESPONSES=" + responses.string(), "ZKMEDIA_TRANSCRIPT=" + t.string()},
         .output = zktest::ChildOutput::kDropped});
    *transcript = zktest::ReadWhole(t);
    return run.exitCode;
  }
  zktest::TempDir dir;
};

TEST_F(RcviewPty, MainMenuByKeyboardRecordedAndPlayedBack) {
  std::filesystem::path record = dir.path() / "rec.txt";
  zktest::PtyOptions o = Options({"MainMenu"});
  o.env.push_back({"ZKMEDIA_RECORD", record.string()});
  zktest::Pty pty(o);
  ASSERT_TRUE(pty.WaitForText("[ Cancel ]")) << pty.screen().Text();
  const zktest::Screen& s = pty.screen();
  EXPECT_TRUE(s.alternateScreen());
  EXPECT_TRUE(s.Contains("Zelkon Installation"));
  EXPECT_TRUE(s.Contains("Select an Install Option"));
  EXPECT_TRUE(s.Contains("[[ OK ]]"));
  auto full = s.Find("( ) Full Install");
  auto custom = s.Find("( ) Custom Install");
  auto network = s.Find("( ) Network Install");
  auto remove = s.Find("( ) De-Install");
  ASSERT_GE(full.first, 0);
  EXPECT_LT(full.first, custom.first);
  EXPECT_LT(custom.first, network.first);
  EXPECT_LT(network.first, remove.first);
  EXPECT_EQ(custom.second, full.second);
  EXPECT_TRUE(s.At(full.first, full.second + 4).underline);  // the F of &Full

  pty.Send(keys::kTab);
  pty.Send(keys::kTab);
  ASSERT_TRUE(pty.WaitFor([&](const zktest::Screen& sc) { return sc.At(full.first, full.second + 5).reverse; }))
      << "focus on Full Install";
  pty.Send(keys::kDown);
  ASSERT_TRUE(pty.WaitForText("(*) Custom Install")) << s.Text();
  EXPECT_TRUE(s.Contains("( ) Full Install"));
  pty.Send(keys::kDown);
  ASSERT_TRUE(pty.WaitForText("(*) Network Install"));
  pty.Send(keys::Alt('d'));
  ASSERT_TRUE(pty.WaitForText("(*) De-Install"));
  pty.Send(" ");
  pty.Send(keys::kEnter);
  EXPECT_EQ(pty.Wait(), 0);  // OK
  ExpectRestored(pty);

  EXPECT_EQ(zktest::ReadWhole(record),
            "# response file recorded at the terminal\n"
            "expect MAINMENU\n"
            "click 107\n"
            "click 108\n"
            "click 109\n"
            "click 109\n"
            "click OK\n");
  std::string transcript;
  EXPECT_EQ(Replay("MainMenu", record, &transcript), 0);
  EXPECT_NE(transcript.find("action click 107\naction click 108\naction click 109\naction click 109\naction click OK\n"),
            std::string::npos)
      << transcript;
}

TEST_F(RcviewPty, EditFieldTypedRecordedAndPlayedBack) {
  std::filesystem::path record = dir.path() / "rec.txt";
  zktest::PtyOptions o = Options({"ASKPATH"});
  o.env.push_back({"ZKMEDIA_RECORD", record.string()});
  zktest::Pty pty(o);
  ASSERT_TRUE(pty.WaitForText("Path Name")) << pty.screen().Text();
  // Tab twice from OK to the edit field ("&Path Name" stands last, so its
  // mnemonic goes on to OK, not to the field).
  pty.Send(std::string(keys::kTab) + keys::kTab);
  pty.Send("d:\\zelkonx");
  pty.Send(keys::kBackspace);
  ASSERT_TRUE(pty.WaitFor([](const zktest::Screen& s) { return s.Contains("d:\\zelkon") && !s.Contains("zelkonx"); }))
      << pty.screen().Text();
  pty.Send(keys::kEscape);
  EXPECT_EQ(pty.Wait(), 1);  // Cancel
  ExpectRestored(pty);
  EXPECT_EQ(zktest::ReadWhole(record),
            "# response file recorded at the terminal\n"
            "expect ASKPATH\n"
            "type 156 d:\\zelkon\n"
            "click Cancel\n");
  std::string transcript;
  EXPECT_EQ(Replay("ASKPATH", record, &transcript), 1);
  EXPECT_NE(transcript.find("action type 156"), std::string::npos) << transcript;
}

// Keys that terminals send as escape sequences move in the edit field and
// never type their bytes, whether curses knows them (xterm) or not (vt100);
// a sequence naming no key is dropped whole.
TEST_F(RcviewPty, EscapeSequencesAreReadAsKeys) {
  for (const char* term : {"xterm", "vt100"}) {
    SCOPED_TRACE(term);
    std::filesystem::path record = dir.path() / (std::string(term) + ".txt");
    zktest::PtyOptions o = Options({"ASKPATH"});
    o.term = term;
    o.env.push_back({"ZKMEDIA_RECORD", record.string()});
    zktest::Pty pty(o);
    ASSERT_TRUE(pty.WaitForText("Path Name")) << pty.screen().Text();
    pty.Send(std::string(keys::kTab) + keys::kTab);  // to the edit field
    pty.Send("ab cd ef");
    ASSERT_TRUE(pty.WaitForText("ab cd ef")) << pty.screen().Text();
    const std::pair<const char*, const char*> steps[] = {
        {"\x1b[1;5D", "X"},  // Ctrl+Left: before "ef"
        {"\x1b[1~", "H"},    // Home
        {"\x1b[4~", "E"},    // End
        {"\x1b[H\x1b[1;5C", "R"},  // Home, Ctrl+Right: before "cd"
        {"\x1b[200~\x1b[99~\x1bOX\x1b[1;5Q", "U"},  // unknown: nothing moves, nothing typed
    };
    for (const auto& [sequence, letter] : steps) {
      pty.Send(sequence);
      pty.Settle(std::chrono::milliseconds(100));
      pty.Send(letter);
    }
    ASSERT_TRUE(pty.WaitForText("Hab RUcd XefE")) << pty.screen().Text();
    pty.Send(keys::kEscape);
    EXPECT_EQ(pty.Wait(), 1);
    ExpectRestored(pty);
    EXPECT_EQ(zktest::ReadWhole(record),
              "# response file recorded at the terminal\n"
              "expect ASKPATH\n"
              "type 156 Hab RUcd XefE\n"
              "click Cancel\n");
  }
}

TEST_F(RcviewPty, KeysThatEndTheDialogAndMessageBoxes) {
  struct Case {
    std::vector<std::string> args;
    const char* shown;
    std::string key;
    int status;
    const char* after = nullptr;  // a key that does nothing there, sent first
  } cases[] = {
      {{"MainMenu"}, "[ Cancel ]", keys::kEnter, 0},
      // F10 is menu mode on the system menu; Enter opens it, C is Close.
      {{"MainMenu"}, "[ Cancel ]", std::string(keys::kEnter) + "c", 1, keys::kF10},
      {{"MainMenu"}, "[ Cancel ]", keys::kAltF4, 1},
      {{"MainMenu"}, "[ Cancel ]", std::string(keys::kTab) + keys::kEnter, 1},  // Enter on the focused Cancel
      {{"--message", "74", "--style", "yesno"}, "Are you sure you want to Cancel the Installation?", "y", 0},
      // A Yes/No box has no Cancel: Escape does nothing on it.
      {{"--message", "74", "--style", "yesno"}, "[ Yes ]  [ No ]", "n", 1, keys::kEscape},
      {{"--message", "72", "--style", "okcancel"}, "[ OK ]  [ Cancel ]", keys::kEscape, 1, "c"},
      {{"--message", "72", "--style", "information"}, "Please Restart Windows", keys::kEnter, 0},
      {{"--build", "novx", "NOVXMainMenu"}, "Remove NOVX", keys::kEscape, 1},
      // Alt with Enter, Tab or a letter of the locale is one chord that
      // means nothing here: never Escape (Cancel) and then the key.
      {{"MainMenu"}, "[ Cancel ]", keys::kEnter, 0, "\x1b\r"},
      {{"MainMenu"}, "[ Cancel ]", keys::kEnter, 0, "\x1b\t"},
      {{"--message", "72", "--style", "okcancel"}, "[ OK ]  [ Cancel ]", keys::kEnter, 0, "\x1b\xc3\xa9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back() + " " + c.shown);
    zktest::Pty pty(Options(c.args));
    ASSERT_TRUE(pty.WaitForText(c.shown)) << pty.screen().Text();
    if (c.after) {
      pty.Send(c.after);
      pty.Settle(std::chrono::milliseconds(200));
      EXPECT_TRUE(pty.screen().Contains(c.shown)) << pty.screen().Text();
    }
    pty.Send(c.key);
    EXPECT_EQ(pty.Wait(), c.status);
    ExpectRestored(pty);
  }
}

// The signals that stop a run end it as a hang-up does (status 3); any
// other signal that ends the program ends it by that signal. Either way the
// terminal is given back first.
TEST_F(RcviewPty, TerminalIsRestoredWhenASignalEndsTheRun) {
  struct Case {
    const char* how;
    int signal;  // sent, or 0 for the key
    const char* key;
    int status;
  } cases[] = {
      {"SIGTERM", SIGTERM, nullptr, 3},      {"Ctrl+C", 0, "\x03", 3},
      {"Ctrl+\\", 0, "\x1c", 3},            {"SIGQUIT", SIGQUIT, nullptr, 3},
      {"SIGUSR1", SIGUSR1, nullptr, 128 + SIGUSR1}, {"SIGALRM", SIGALRM, nullptr, 128 + SIGALRM},
      {"SIGABRT", SIGABRT, nullptr, 128 + SIGABRT}, {"SIGPIPE", SIGPIPE, nullptr, 128 + SIGPIPE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    zktest::Pty pty(Options({"MainMenu"}));
    ASSERT_TRUE(pty.WaitForText("[ Cancel ]"));
    ASSERT_FALSE(pty.Modes().c_lflag & ICANON);  // taken
    if (c.signal) pty.Signal(c.signal);
    else pty.Send(c.key);
    EXPECT_EQ(pty.Wait(), c.status);
    ExpectRestored(pty);
  }
}

TEST_F(RcviewPty, TerminalThatGoesAwayEndsTheRun) {
  zktest::Pty pty(Options({"MainMenu"}));
  ASSERT_TRUE(pty.WaitForText("[ Cancel ]"));
  pty.HangUp();
  EXPECT_EQ(pty.Wait(), 3);  // not hung, not killed: the front end gave up
}

TEST_F(RcviewPty, TooSmallTerminalWaitsForResizeOrEscape) {
  {
    zktest::Pty pty(Options({"MainMenu"}, 12, 40));
    ASSERT_TRUE(pty.WaitForText("needs at least")) << pty.screen().Text();
    pty.Resize(24, 80);
    ASSERT_TRUE(pty.WaitForText("[ Cancel ]")) << pty.screen().Text();
    pty.Resize(30, 100);  // larger still: drawn again, larger
    ASSERT_TRUE(pty.WaitFor([](const zktest::Screen& s) { return s.cols() == 100 && s.Contains("[ Cancel ]"); }));
    pty.Send(keys::kEnter);
    EXPECT_EQ(pty.Wait(), 0);
    ExpectRestored(pty);
  }
  {
    zktest::Pty pty(Options({"--message", "74", "--style", "yesno"}, 24, 60));
    ASSERT_TRUE(pty.WaitForText("60x24")) << pty.screen().Text();
    pty.Send("y");  // not taken while the box cannot be shown
    pty.Settle();
    pty.Send(keys::kEscape);
    EXPECT_EQ(pty.Wait(), 3);
    ExpectRestored(pty);
  }
}

}  // namespace

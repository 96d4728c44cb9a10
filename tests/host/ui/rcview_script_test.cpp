// rcview run as a user runs it, with the script front end: a dialog played
// from a response file, its transcript, and the runs that must stop.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/child.h"
#include "tests/support/files.h"
#include "tests/support/virtual_pc.h"

namespace {

// Runs the rcview binary as a child process and checks what a caller can observe: exit status,
// transcript and error output. Each test goes through the fixture's Rcview helper, which writes
// the responses, sets the environment, runs the program in a temporary directory and gathers the
// results here. The tests cover a played dialog, message boxes, responses that stop a run with
// status 3, and arguments or settings refused with 2 or 125.
struct RunResult {
  int status = -1;
  std::string transcript;
  std::string errors;
};

class RcviewTest : public ::testing::Test {
 protected:
  // Calls within one test share the directory, so a later call overwrites r.txt; googletest builds
  // a new fixture, and so a new directory, for each test.
  RunResult Rcview(const std::string& args, const std::string& responses, const std::string& extraEnv = "") {
    zktest::WriteWhole(temp.path() / "r.txt", responses);
    std::vector<std::string> env{"ZKMEDIA_UI=script", "ZKMEDIA_RESPONSES=r.txt", "ZKMEDIA_TRANSCRIPT=t.txt"};
    if (!extraEnv.empty()) {  // in place of the entry of its name, as env(1) sets it
      // The name keeps its '=', so "ZKMEDIA_UI=gui" removes just the entry starting "ZKMEDIA_UI=".
      // extraEnv must contain '=': without one, npos + 1 wraps to 0, the name is empty and every
      // entry matches.
      const std::string name = extraEnv.substr(0, extraEnv.find('=') + 1);
      std::erase_if(env, [&](const std::string& e) { return e.rfind(name, 0) == 0; });
      env.push_back(extraEnv);
    }
    // The bare names r.txt and t.txt resolve through cwd, and the expected errors quote "r.txt" in
    // that short form.
    zktest::ChildResult child = zktest::RunChild(
        {.argv = zktest::Words(std::string(ZK_BINARY_DIR) + "/bin/rcview", args), .env = env, .cwd = temp.path()});
    RunResult run;
    run.status = child.exitCode;
    run.transcript = zktest::ReadWhole(temp.path() / "t.txt");
    run.errors = child.err;
    return run;
  }
  zktest::TempDir temp;
};

TEST_F(RcviewTest, PlaysADialogAndWritesItsTranscript) {
  RunResult run = Rcview("CustoMenu", "expect CUSTOMENU\nclick 113\nclick 110\nclose\n");
  EXPECT_EQ(run.status, 1) << run.errors;  // Close turned into Cancel
  // Four response lines give three action lines, as expect leaves none. The controls are listed
  // once, ahead of the clicks.
  EXPECT_EQ(run.transcript,
            "dialog CUSTOMENU title=\"Zelkon Installation\" owner=none\n"
            "  control 1 button default enabled \"OK\"\n"
            "  control 2 button enabled \"Cancel\"\n"
            "  control 118 text enabled \"In addition to basic Zelkon, \"\n"
            "  control 110 check enabled \"&DOS Capture\"\n"
            "  control 111 check enabled \"&PCL IV Interpretation\"\n"
            "  control 116 check enabled \"&Sample Graphics\"\n"
            "  control 114 check enabled \"&WordPerfect Interface\"\n"
            "  control 117 radio enabled \"&US Fonts\"\n"
            "  control 113 radio enabled \"&Code Page 850 (European)\"\n"
            "action click 113\n"
            "action click 110\n"
            "action close\n"
            "end status=1\n");
}

TEST_F(RcviewTest, MessagesOfEitherBuild) {
  RunResult run = Rcview("--message 41 --style yesno", "expect Remove directory %s\nclick Yes\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(run.transcript,
            "message yesno owner=none title=\"Zelkon Installation\" \" Remove directory %s\\n and all subdirectories?\"\n"
            "action click Yes\n"
            "end status=0\n");
  // No --style is given and the box comes out plain; the build shows in its title. The click needs
  // no expect before it.
  run = Rcview("--build novx --message 24", "click OK\n");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_NE(run.transcript.find("message plain owner=none title=\"NOVX Installation\" \"NOVX Installation\""),
            std::string::npos);
}

TEST_F(RcviewTest, BadResponsesStopWithStatusThree) {
  // The third row's click is accepted but leaves the dialog open, so the run stops when it wants
  // another action.
  struct Case {
    const char* args;
    const char* responses;
    const char* says;
  } cases[] = {
      {"--build novx NOVXMainMenu", "click 107\n", "r.txt line 1 \"click 107\": there is no control 107"},
      {"MainMenu", "expect ASKPATH\n", "expected ASKPATH, but dialog MAINMENU"},
      {"MainMenu", "click 106\n", "the responses ended after line 1 while dialog MAINMENU"},
      {"MainMenu", "press OK\n", "r.txt line 1: unknown action 'press'"},
  };
  for (const Case& c : cases) {
    RunResult run = Rcview(c.args, c.responses);
    EXPECT_EQ(run.status, 3) << c.args << " " << c.responses;
    EXPECT_NE(run.errors.find(c.says), std::string::npos) << run.errors;
    // A stopped run still closes its transcript with the status line.
    EXPECT_NE(run.transcript.find("end status=3\n"), std::string::npos) << run.transcript;
  }
}

TEST_F(RcviewTest, UsageAndHostErrors) {
  EXPECT_EQ(Rcview("NoSuchDialog", "").status, 2);
  EXPECT_EQ(Rcview("--message 60", "").status, 2);
  EXPECT_EQ(Rcview("--message 74 --style loud", "").status, 2);
  // WINVER has no default entry, so this one is added; the ZKMEDIA_UI below replaces the script
  // setting.
  RunResult bad = Rcview("MainMenu", "click OK\n", "ZKMEDIA_WINVER=3.x");
  EXPECT_EQ(bad.status, 125);
  EXPECT_NE(bad.errors.find("ZKMEDIA_WINVER"), std::string::npos);
  bad = Rcview("MainMenu", "click OK\n", "ZKMEDIA_UI=gui");
  EXPECT_EQ(bad.status, 125);
  EXPECT_NE(bad.errors.find("ZKMEDIA_UI"), std::string::npos);
}

}  // namespace

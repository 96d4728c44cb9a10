// The response file written from what the dialog manager decided.
#include "host/ui/recorder.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdio>

#include "tests/host/ui/tui_fixtures.h"
#include "tests/support/files.h"
#include "tests/support/virtual_pc.h"

namespace host::ui {
namespace {

using Kind = DialogAction::Kind;

TEST(Recorder, ActionLines) {
  struct Case {
    DialogAction action;
    const char* line;
  } cases[] = {
      {{Kind::kClick, 1, {}}, "click OK"},
      {{Kind::kClick, 2, {}}, "click Cancel"},
      {{Kind::kClick, 107, {}}, "click 107"},
      {{Kind::kClick, 6, {}}, "click 6"},  // a dialog's control 6 is no Yes
      {{Kind::kType, 156, "d:\\my dir "}, "type 156 d:\\my dir "},
      {{Kind::kClose, 0, {}}, "close"},
      {{Kind::kFocus, 106, {}}, ""},
      {DialogAction::Pressed(Key::Of(Key::Kind::kEnter)), ""},
      {{Kind::kAbort, 0, {}}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ActionLine(c.action), c.line);
}

TEST(Recorder, ExpectTextIsTheFirstLineWithText) {
  EXPECT_EQ(ExpectText("Directory exists. Overwrite? "), "Directory exists. Overwrite?");
  EXPECT_EQ(ExpectText("Your Zelkon for Windows directory is \nC:\\ZKWIN"), "Your Zelkon for Windows directory is");
  EXPECT_EQ(ExpectText("\n  \n Remove directory C:\\X\n and all subdirectories?"), "Remove directory C:\\X");
  EXPECT_EQ(ExpectText(" \n "), "");
}

TEST(Recorder, WritesAResponseFileAsItGoes) {
  zktest::TempDir dir;
  std::string path = (dir.path() / "rec.txt").string();
  Recorder r;
  std::string error;
  ASSERT_TRUE(r.Open(path, &error)) << error;
  r.DialogShown(tuitest::AskPath());
  r.DialogActed({Kind::kType, 156, "c:\\zk"});
  r.DialogActed({Kind::kType, 156, "D:\\Z\xC9"});  // 1252 inside, UTF-8 in the file
  r.DialogActed({Kind::kFocus, 1, {}});
  r.DialogActed({Kind::kClick, 1, {}});
  MessageView m;
  m.text = "Directory exists. Overwrite? ";
  m.style = MessageStyle::kYesNo;
  r.MessageAnswered(m, kIdNo);
  m.text = "";
  r.MessageAnswered(m, kIdOk);
  r.CopyCancelled();
  // Flushed line by line: readable while the recorder is still open.
  EXPECT_EQ(zktest::ReadWhole(path),
            "# response file recorded at the terminal\n"
            "expect ASKPATH\n"
            "type 156 c:\\zk\n"
            "type 156 D:\\Z\xC3\x89\n"
            "click OK\n"
            "expect Directory exists. Overwrite?\n"
            "click No\n"
            "# a message box without text\n"
            "click OK\n"
            "cancel-copy\n");
}

TEST(Recorder, AFileThatCannotBeCreatedIsReported) {
  zktest::TempDir dir;
  std::string path = (dir.path() / "no" / "such" / "rec.txt").string();
  Recorder r;
  std::string error;
  EXPECT_FALSE(r.Open(path, &error));
  EXPECT_NE(error.find(path), std::string::npos);
  EXPECT_FALSE(r.active());
  r.CopyCancelled();  // harmless
}

// A recording that cannot be written is said so, never left short in
// silence: at once when even its first line fails (a full disk), else
// when a later line fails (here past a limit on the file's size).
TEST(Recorder, AWriteThatFailsIsReported) {
  Recorder full;
  std::string error;
  EXPECT_FALSE(full.Open("/dev/full", &error));
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;

  zktest::TempDir dir;
  const std::string path = (dir.path() / "rec.txt").string();
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_IGN);
        Recorder r;
        std::string why;
        if (!r.Open(path, &why)) std::_Exit(2);
        struct rlimit limit;
        limit.rlim_cur = limit.rlim_max = 100;
        setrlimit(RLIMIT_FSIZE, &limit);
        if (r.failure() != "") std::_Exit(3);
        for (int i = 0; i < 20; ++i) r.DialogActed(DialogAction(Kind::kClick, 107));
        std::fprintf(stderr, "%s\n", r.failure().c_str());
        std::_Exit(r.failure().find(path) != std::string::npos ? 0 : 4);
      },
      ::testing::ExitedWithCode(0), "cannot write the record file .*: File too large");
}

}  // namespace
}  // namespace host::ui

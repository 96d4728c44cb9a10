// The wizard's turns that matter beyond the plain roads: the cancel
// question and the restart, recovery from a copy failure, the system-menu
// Close of each dialog, disabled choices and the command line's limits.
#include <gtest/gtest.h>

#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::Count;
using e2e::InOrder;
using e2e::Lines;
using e2e::SetupPc;

const char* const kCancelQuestion =
    "message yesno owner=main title=\"Zelkon Installation\" \"Are you sure you want to Cancel the Installation?\"";

// No to the cancel question starts again from the first step with what was
// entered: the typed path and the chosen option.
TEST(WizardEdges, NoToTheCancelQuestionRestartsWithTheValuesKept) {
  SetupPc pc(Build::kZelkon);
  e2e::Snapshot before = pc.Take();
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\ntype 156 C:\\OTHER\nclick OK\nexpect MAINMENU\nclick 107\nclick Cancel\n"
      "expect Are you sure\nclick No\nexpect ASKPATH\nclick OK\nexpect MAINMENU\nclick Cancel\n"
      "expect Are you sure\nclick Yes\n",
      {"A:\\"});
  ASSERT_EQ(run.exitCode, 7) << run.err;
  std::vector<std::string> lines = Lines(run.transcript);
  EXPECT_TRUE(InOrder(lines, {"action click 107", "action click Cancel", kCancelQuestion, "action click No",
                              "dialog ASKPATH title=\"Zelkon Installation\" owner=main",
                              "  control 156 edit enabled \"C:\\\\OTHER\"", "action click OK",
                              "  control 107 radio checked enabled \"&Custom Install\"", "action click Cancel",
                              kCancelQuestion, "action click Yes", "end status=7"}))
      << run.transcript;
  EXPECT_EQ(Count(lines, kCancelQuestion), 2);
  EXPECT_EQ(e2e::Changes(before, pc.Take()), std::set<std::string>{});
}

// Too little space for a custom install: message 35 and back to the option
// dialog with the custom choices kept; the full install then selects every
// component again, as the custom dialog shows afterwards.
TEST(WizardEdges, CustomInstallFailingForSpace) {
  SetupPc pc(Build::kZelkon);
  pc.Set("ZKMEDIA_DRIVE_C_FREE", "1000");
  e2e::Snapshot before = pc.Take();
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\nclick OK\nexpect MAINMENU\nclick 107\nclick OK\nexpect CUSTOMENU\nclick 110\nclick 113\n"
      "click OK\nexpect Insufficient Diskspace\nclick OK\nexpect MAINMENU\nclick OK\nexpect CUSTOMENU\n"
      "click Cancel\nexpect MAINMENU\nclick 106\nclick OK\nexpect Insufficient Diskspace\nclick OK\n"
      "expect MAINMENU\nclick 107\nclick OK\nexpect CUSTOMENU\nclick Cancel\nexpect MAINMENU\nclick Cancel\n"
      "expect Are you sure\nclick Yes\n",
      {"A:\\"});
  ASSERT_EQ(run.exitCode, 4) << run.err;
  const std::string space =
      "message exclamation owner=main title=\"Zelkon Installation\" \"Insufficient Diskspace. Zelkon requires 5MB "
      "for Full install. Free up diskspace or choose Custom\"";
  EXPECT_TRUE(InOrder(Lines(run.transcript),
                      {"action click 110", "action click 113", "action click OK", space, "action click OK",
                       // Back in the option dialog, the custom install still chosen.
                       "dialog MAINMENU title=\"Zelkon Installation\" owner=main",
                       "  control 107 radio checked enabled \"&Custom Install\"", "dialog CUSTOMENU title=\"Zelkon Installation\" owner=main",
                       "  control 110 check enabled \"&DOS Capture\"", "  control 117 radio enabled \"&US Fonts\"",
                       "  control 113 radio checked enabled \"&Code Page 850 (European)\"", "action click 106",
                       space, "dialog CUSTOMENU title=\"Zelkon Installation\" owner=main",
                       "  control 110 check checked enabled \"&DOS Capture\"",
                       "  control 117 radio checked enabled \"&US Fonts\"",
                       "  control 113 radio enabled \"&Code Page 850 (European)\"", "end status=4"}))
      << run.transcript;
  // Only the destination directory the copy step made is left.
  EXPECT_EQ(e2e::Changes(before, pc.Take()), std::set<std::string>{"c/ZKWIN"});
  EXPECT_TRUE(pc.FilesBelowC("ZKWIN").empty());
}

// An existing directory needs a Yes: No keeps ASKPATH open (no new dialog),
// with the typed directory kept as the destination.
TEST(WizardEdges, AskPathOverwriteNoKeepsTheDialog) {
  SetupPc pc(Build::kZelkon);
  pc.WriteC("EXIST/FILE.TXT", "x");
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\ntype 156 C:\\EXIST\nclick OK\nexpect Directory exists. Overwrite?\nclick No\n"
      "click OK\nexpect Directory exists. Overwrite?\nclick No\nclick Cancel\nexpect Are you sure\nclick No\n"
      "expect ASKPATH\nclick Cancel\nexpect Are you sure\nclick Yes\n",
      {"A:\\"});
  ASSERT_EQ(run.exitCode, 7) << run.err;
  std::vector<std::string> lines = Lines(run.transcript);
  const std::string overwrite =
      "message yesno owner=ASKPATH title=\"Zelkon Installation\" \"Directory exists. Overwrite? \"";
  EXPECT_TRUE(InOrder(lines, {overwrite, "action click No", "action click OK", overwrite, "action click No",
                              "action click Cancel", kCancelQuestion, "action click No",
                              "dialog ASKPATH title=\"Zelkon Installation\" owner=main",
                              "  control 156 edit enabled \"C:\\\\EXIST\"", "end status=7"}))
      << run.transcript;
  EXPECT_EQ(Count(lines, "dialog ASKPATH title=\"Zelkon Installation\" owner=main"), 2);
  EXPECT_EQ(pc.FilesBelowC("EXIST"), std::vector<std::string>{"FILE.TXT"});
}

// The system-menu Close of every dialog asks the cancel question once and
// never reaches the error exit; No starts the wizard again.
TEST(WizardEdges, CloseOfEachDialogAsksTheCancelQuestionOnce) {
  struct Case {
    Build build;
    const char* to;  // responses up to the dialog to close
    const char* question;
    const char* again;  // the first step after No: the CD-ROM step is passed once the CD is known
  };
  const char* const novxQuestion = "Are you sure you want to Cancel the NOVX Installation?";
  const Case cases[] = {
      {Build::kZelkon, "expect ASKPATH\n", "Are you sure you want to Cancel the Installation?", "ASKPATH"},
      {Build::kZelkon, "expect ASKPATH\nclick OK\nexpect MAINMENU\n",
       "Are you sure you want to Cancel the Installation?", "ASKPATH"},
      {Build::kZelkon, "expect ASKPATH\nclick OK\nexpect MAINMENU\nclick 107\nclick OK\nexpect CUSTOMENU\n",
       "Are you sure you want to Cancel the Installation?", "ASKPATH"},
      {Build::kZelkon, "expect ASKPATH\nclick OK\nexpect MAINMENU\nclick 108\nclick OK\nexpect NETWORKMENU\n",
       "Are you sure you want to Cancel the Installation?", "ASKPATH"},
      {Build::kNovx, "expect ASKPATHCD\n", novxQuestion, "ASKPATHCD"},
      {Build::kNovx, "expect ASKPATHCD\ntype 156 E:\\\nclick OK\nexpect ASKPATH\nclick OK\nexpect NOVXMAINMENU\n",
       novxQuestion, "ASKPATH"},
      {Build::kNovx,
       "expect ASKPATHCD\ntype 156 E:\\\nclick OK\nexpect ASKPATH\nclick OK\nexpect NOVXMAINMENU\nclick 108\n"
       "click OK\nexpect NOVXNETWORKMENU\n",
       novxQuestion, "ASKPATH"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    SetupPc pc(c.build);
    // The NOVX runs start without a drive, so the CD-ROM is asked for.
    if (c.build == Build::kNovx) pc.Set("ZKMEDIA_DEFAULT_DRIVE", "E");
    const char* source = c.build == Build::kNovx ? "\\" : "A:\\";
    const std::string first = std::string("dialog ") + c.again + " ";
    e2e::Snapshot before = pc.Take();
    e2e::SetupResult run = pc.Run(std::string(c.to) + "close\nexpect " + c.question + "\nclick No\n" +
                                      "expect " + c.again + "\n" +
                                      "close\nexpect " + c.question + "\nclick Yes\n",
                                  {source});
    ASSERT_EQ(run.exitCode, 7) << run.err << run.transcript;
    std::vector<std::string> lines = Lines(run.transcript);
    int questions = 0, starts = 0;
    for (const std::string& line : lines) {
      questions += line.find(c.question) != std::string::npos;
      starts += line.rfind(first, 0) == 0;
    }
    EXPECT_EQ(questions, 2) << run.transcript;  // once for each of the two Closes
    EXPECT_GE(starts, 1) << run.transcript;  // No started the wizard again
    EXPECT_TRUE(InOrder(lines, {"action click No", first.substr(0, first.size() - 1) + " title=\"" +
                                                       (c.build == Build::kNovx ? "NOVX" : "Zelkon") +
                                                       " Installation\" owner=main"}))
        << run.transcript;
    EXPECT_EQ(run.transcript.find("There was an error"), std::string::npos) << run.transcript;
    EXPECT_EQ(e2e::Changes(before, pc.Take()), std::set<std::string>{});
  }
}

// A click on a choice the set-up disabled is refused by the front end: the
// run stops with a message and status 3, having changed nothing.
TEST(WizardEdges, DisabledChoicesCannotBeClicked) {
  struct Case {
    const char* responses;
    std::vector<std::string> args;
    const char* control;
  };
  const Case cases[] = {
      {"expect ASKPATH\nclick OK\nexpect MAINMENU\nclick 109\n", {"A:\\"}, "109"},  // no destination to remove
      {"expect ASKPATH\nclick OK\nexpect MAINMENU\nclick 108\nclick OK\nexpect NETWORKMENU\nclick 102\n",
       {"A:\\"},
       "102"},  // no product in the destination
      {"expect Your Zelkon\nclick OK\nexpect MAINMENU\nclick 106\n", {"C:\\SRV"}, "106"},  // run mode 1
      {"expect Your Zelkon\nclick OK\nexpect MAINMENU\nclick OK\nexpect NETWORKMENU\nclick 104\n",
       {"C:\\SRV"},
       "104"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.responses);
    SetupPc pc(Build::kZelkon);
    pc.WriteC("SRV/ZKWIN.EXE", "zkwin");
    e2e::Snapshot before = pc.Take();
    e2e::SetupResult run = pc.Run(c.responses, c.args);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.err.find(c.control), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("disabled"), std::string::npos) << run.err;
    EXPECT_EQ(e2e::Changes(before, pc.Take()), std::set<std::string>{});
  }
}

// A removal chosen, then the wizard restarted with a destination that does
// not exist: the disabled removal gives way to the first enabled option, so
// OK installs rather than removing anything.
TEST(WizardEdges, DisabledOptionIsReplacedByTheFirstEnabledOne) {
  SetupPc pc(Build::kZelkon);
  pc.WriteC("ZKWIN/ZKWIN.EXE", "installed");
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\nclick OK\nexpect Directory exists.\nclick Yes\nexpect MAINMENU\nclick 109\nclick Cancel\n"
      "expect Are you sure\nclick No\nexpect ASKPATH\ntype 156 C:\\NEW\nclick OK\nexpect MAINMENU\nclick OK\n"
      "expect Installation complete.\nclick OK\n",
      {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(InOrder(Lines(run.transcript),
                      {"action click 109", "action click Cancel", "action type 156 \"C:\\\\NEW\"",
                       "dialog MAINMENU title=\"Zelkon Installation\" owner=main",
                       "  control 106 radio checked enabled \"&Full Install\"",
                       "  control 109 radio disabled \"&De-Install\"", "action click OK", "copy end result=0",
                       "end status=0"}))
      << run.transcript;
  EXPECT_EQ(pc.ReadC("ZKWIN/ZKWIN.EXE"), "installed");
  EXPECT_TRUE(pc.ExistsC("NEW/ZKWIN.EXE"));
}

// The same in the network dialog: a workstation install chosen, then a
// destination without the product: the server install is checked.
TEST(WizardEdges, DisabledNetworkOptionIsReplaced) {
  SetupPc pc(Build::kZelkon);
  pc.WriteC("SRV/ZKWIN.EXE", "zkwin");
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\ntype 156 C:\\SRV\nclick OK\nexpect Directory exists.\nclick Yes\nexpect MAINMENU\n"
      "click 108\nclick OK\nexpect NETWORKMENU\nclick 102\nclick Cancel\nexpect MAINMENU\nclick Cancel\n"
      "expect Are you sure\nclick No\nexpect ASKPATH\ntype 156 C:\\NEW\nclick OK\nexpect MAINMENU\nclick OK\n"
      "expect NETWORKMENU\nclick Cancel\nexpect MAINMENU\nclick Cancel\nexpect Are you sure\nclick Yes\n",
      {"A:\\"});
  ASSERT_EQ(run.exitCode, 7) << run.err;
  EXPECT_TRUE(InOrder(Lines(run.transcript),
                      {"action click 102", "action type 156 \"C:\\\\NEW\"",
                       "dialog NETWORKMENU title=\"Zelkon Installation\" owner=main",
                       "  control 101 radio checked enabled \"Full Install on &Server\"",
                       "  control 102 radio disabled \"&Workstation Install\"", "end status=7"}))
      << run.transcript;
}

// Zelkon on Windows 3.0 runs (the PATH question is asked, see the roads);
// the version rule refuses nothing the Zelkon build supports.
TEST(WizardEdges, ZelkonRunsOnWindows30) {
  for (const char* version : {"3.0", "3.1", "3.11"}) {
    SCOPED_TRACE(version);
    SetupPc pc(Build::kZelkon);
    pc.Set("ZKMEDIA_WINVER", version);
    e2e::SetupResult run = pc.Run("expect ASKPATH\nclick Cancel\nexpect Are you sure\nclick Yes\n", {"A:\\"});
    EXPECT_EQ(run.exitCode, 7) << run.err << run.transcript;
  }
}

std::string Repeat(const std::string& piece, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

// A first word or a trimmed rest too long for its field ends start-up with
// exit 1 and a message titled with the empty caption (the run mode is not
// known yet), and changes nothing; the rest is refused whether or not it
// names a directory, and even where the source holds the installed product.
TEST(WizardEdges, OverLongCommandLine) {
  struct Case {
    Build build;
    std::vector<std::string> args;
    const char* text;
  } cases[] = {
      {Build::kZelkon, {"A:\\" + std::string(80, 'D')}, "The source directory name is too long."},
      {Build::kNovx, {"E:\\" + std::string(80, 'D')}, "The source directory name is too long."},
      // 78 characters naming an existing directory.
      {Build::kZelkon, {"A:\\", "C:\\DESTS" + Repeat("\\.", 35)}, "The destination directory name is too long."},
      {Build::kZelkon, {"A:\\", "C:\\DEST" + std::string(75, ' ') + "X"}, "The destination directory name is too long."},
      {Build::kNovx, {"E:\\", "C:\\" + std::string(76, 'Y')}, "The destination directory name is too long."},
      {Build::kZelkon, {"C:\\DEST", std::string(78, 'Z')}, "The destination directory name is too long."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    SetupPc pc(c.build);
    pc.WriteC("DESTS/KEEP", "");
    pc.WriteC("DEST/ZKWIN.EXE", "");
    e2e::Snapshot before = pc.Take();
    e2e::SetupResult run = pc.Run(std::string("expect ") + c.text + "\nclick OK\n", c.args);
    EXPECT_EQ(run.exitCode, 1) << run.err;
    EXPECT_EQ(run.transcript, std::string("message exclamation owner=none title=\"\" \"") + c.text +
                                  "\"\naction click OK\nend status=1\n");
    EXPECT_EQ(e2e::Changes(before, pc.Take()), std::set<std::string>{});
  }

  // 77 characters of rest, blanks around them, still name the directory of
  // an unattended copy.
  SetupPc pc(Build::kZelkon);
  pc.WriteC("DEST/KEEP", "");
  e2e::SetupResult run =
      pc.Run("expect Files Copied!\nclick OK\n", {"A:\\", "  C:\\DEST" + Repeat("\\.", 35) + "  "});
  EXPECT_EQ(run.exitCode, 0) << run.err << run.transcript;
}

}  // namespace

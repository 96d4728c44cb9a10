// The Zelkon build's roads, each played from a response file over a fresh
// virtual PC: the transcript in order and the files the run left.
#include <gtest/gtest.h>


#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::Lines;
using e2e::SetupPc;

using e2e::SampleResponses;

// The transcript writes a backslash as two, and the raw string holds that form: the edit field
// really contains c:\zkwin.
const char* const kAskPathDefault = R"X(dialog ASKPATH title="Zelkon Installation" owner=main
  control 1 button default enabled "OK"
  control 2 button enabled "Cancel"
  control 156 edit enabled "c:\\zkwin"
)X";

// The menu on a PC without the product: full install is preselected and removal is disabled. Once
// the chosen directory holds the product, control 109 is enabled instead, as the removal test
// shows.
const char* const kMainMenuFresh = R"X(dialog MAINMENU title="Zelkon Installation" owner=main
  control 1 button default enabled "OK"
  control 2 button enabled "Cancel"
  control 106 radio checked enabled "&Full Install"
  control 107 radio enabled "&Custom Install"
  control 108 radio enabled "&Network Install"
  control 109 radio disabled "&De-Install"
)X";

// The group as the transcript shows it. The directory comes in with single backslashes and each is
// doubled here, so C:\SRV yields C:\\SRV\\ZKWIN.EXE. The DsGrab item carries its icon's path in
// the item name, after a comma.
std::string GroupLines(const std::string& dir) {
  std::string d;
  for (char c : dir) d += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return "group \"Zelkon for Windows\"\n"
         "item \"Zelkon for Windows\" \"" + d + "\\\\ZKWIN.EXE\"\n"
         "item \"ZKSetup\" \"" + d + "\\\\ZKSETUP.EXE\"\n"
         "item \"DsGrab," + d + "\\\\DSGRAB.ICO\" \"" + d + "\\\\DSGRAB.PIF\"\n"
         "item \"ReadMe\" \"" + d + "\\\\README.WRI\"\n"
         "item \"Application Notes\" \"" + d + "\\\\APPNOTE.WRI\"\n";
}

// The same five items as they are stored in PMGROUPS.INI: here backslashes stay single, lines end
// in CR LF, and an equals sign parts the name from the program. The directory keeps the letter
// case it was given.
std::string GroupFile(const std::string& d) {
  return "[Zelkon for Windows]\r\n"
         "Zelkon for Windows=" + d + "\\ZKWIN.EXE\r\n"
         "ZKSetup=" + d + "\\ZKSETUP.EXE\r\n"
         "DsGrab," + d + "\\DSGRAB.ICO=" + d + "\\DSGRAB.PIF\r\n"
         "ReadMe=" + d + "\\README.WRI\r\n"
         "Application Notes=" + d + "\\APPNOTE.WRI\r\n";
}

// Has no newline at its end, because it serves both as one line for InOrder and as a piece of a
// whole transcript. The \\n inside is a backslash and an n, the transcript's way of writing a line
// break within a message.
const std::string kComplete =
    "message information owner=main title=\"Zelkon Installation\" \"Installation complete.  \\nPlease Restart "
    "Windows so that changes may take effect\"";

// What a full install on Windows 3.1 copies (win31 and codep850 not selected).
const std::vector<std::string> kFullInstallFiles = {
    "APPNOTE.WRI", "DSGRAB.ICO", "DSGRAB.PIF", "FILTERS/PCL4.FLT", "FONTS/DSFONT.FNT", "QTVWIN.EXE",
    "README.WRI",  "SAMPLES/SAMPLE1.ZKG", "SAMPLES/SAMPLE2.ZKG", "WIN.DIR", "WPMACRO/ZKWP.WCM",
    "ZKSETUP.EXE", "ZKWIN.EXE", "ZKWIN1.DAT", "ZKWIN2.DAT", "ZKWIN3.DAT"};

// A WIN.INI without product entries but with a foreign one under [embedding], so that a needless
// rewrite of the file would have something to damage.
const char* const kWinIni = "[windows]\r\nload=\r\n[embedding]\r\nPaint=Paint,Paint,pbrush.exe,picture\r\n";

TEST(ZelkonRoads, FullInstallOnWindows31) {
  SetupPc pc(Build::kZelkon);
  pc.WriteC("WINDOWS/WIN.INI", kWinIni);
  pc.WriteC("AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
  // Taken after the test's own files are written, so that only the run's changes are counted.
  e2e::Snapshot before = pc.Take();
  e2e::SetupResult run = pc.Run(SampleResponses("zelkon_full.rsp"), {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The whole text is compared, not just an order of lines, so one additional question, dialog or
  // message fails the test.
  EXPECT_EQ(run.transcript, std::string("frame \"Zelkon Installation\"\n") + kAskPathDefault +
                                "action click OK\n" + kMainMenuFresh +
                                "action click 106\naction click OK\ncopy begin\ncopy end result=0\n" +
                                GroupLines("c:\\zkwin") + kComplete + "\naction click OK\nend status=0\n");
  // The comparison includes the order, so the expected list is kept sorted by path; a new file
  // must be put in at its sorted place.
  EXPECT_EQ(pc.FilesBelowC("ZKWIN"), kFullInstallFiles);
  // The medium's name ends in ex_ while the installed one ends in EXE, yet the bytes must be
  // equal: the file is renamed and not altered.
  EXPECT_EQ(pc.ReadC("ZKWIN/ZKWIN.EXE"), zktest::ReadWhole(pc.Media() / "zkwin.ex_"));
  // US fonts are the default, so the font must come from the cpusa directory; the cp850 one has
  // the same file name.
  EXPECT_EQ(pc.ReadC("ZKWIN/FONTS/DSFONT.FNT"), zktest::ReadWhole(pc.Media() / "disk3/cpusa/dsfont.fnt"));
  EXPECT_EQ(pc.ReadC("ZKWIN/WIN.DIR"), "C:\\WINDOWS\n");
  // The group points at the directory as the dialog offered it, in lower case, although the tree
  // is looked up as ZKWIN.
  EXPECT_EQ(pc.ReadC("WINDOWS/PMGROUPS.INI"), GroupFile("c:\\zkwin"));
  // Windows 3.1: no PATH question, AUTOEXEC.BAT and WIN.INI untouched.
  EXPECT_EQ(pc.ReadC("AUTOEXEC.BAT"), "PATH C:\\DOS\r\n");
  EXPECT_FALSE(pc.ExistsC("AUTOEXEC.BAK"));
  EXPECT_FALSE(pc.ExistsC("AUTOEXEC.ZKW"));
  // The listed paths are the only ones that may differ from the snapshot. WIN.INI is not among
  // them, which is how this test checks that it was left alone.
  EXPECT_EQ(e2e::ChangesOutside(before, pc.Take(), {"c/ZKWIN", "c/WINDOWS/PMGROUPS.INI"}),
            std::set<std::string>{});
}

// On Windows 3.0 the PATH question comes after the group; Yes keeps the old
// file as AUTOEXEC.BAK, No writes the suggestion to AUTOEXEC.ZKW. The files
// for a Windows 3.0 system are copied too.
TEST(ZelkonRoads, FullInstallOnWindows30AsksForThePath) {
  struct Case {
    const char* answer;
    const char* outcome;
  };
  // Each case gives the answer to the PATH question and the message that must follow it.
  for (const Case& c : {Case{"Yes", "Your AUTOEXEC.BAT has been updated."},
                        Case{"No", "Suggested changes are in AUTOEXEC.ZKW"}}) {
    SCOPED_TRACE(c.answer);
    SetupPc pc(Build::kZelkon);
    pc.Set("ZKMEDIA_WINVER", "3.0");
    // The statement is in lower case and uses an equals sign, a spelling that the update must
    // recognise as well as "PATH ".
    const std::string old = "echo off\r\npath=c:\\dos;c:\\windows\r\n";
    pc.WriteC("AUTOEXEC.BAT", old);
    std::string rsp = SampleResponses("zelkon_unattended_win30.rsp");
    if (std::string(c.answer) == "No") {
      // The sample answers Yes, so its script is rewritten for No. The counts are the lengths of
      // the replaced texts, 9 for "click Yes" and 35 for the message, and must change with them.
      // If the sample no longer holds a text, find gives npos and replace throws.
      rsp.replace(rsp.find("click Yes"), 9, "click No");
      rsp.replace(rsp.find("Your AUTOEXEC.BAT has been updated."), 35, "Suggested changes");
    }
    e2e::Snapshot before = pc.Take();
    e2e::SetupResult run = pc.Run(rsp, {"A:\\"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Only the order of these lines is checked here; "copy begin", for one, is not listed. What
    // matters is that the PATH question follows the last group item and comes before the
    // completion message.
    EXPECT_TRUE(e2e::InOrder(
        Lines(run.transcript),
        {"action click 106", "copy end result=0", "group \"Zelkon for Windows\"",
         "item \"Application Notes\" \"C:\\\\ZELKON\\\\APPNOTE.WRI\"",
         "message yesno owner=main title=\"Zelkon Installation\" \"For proper operation, Zelkon for Windows must "
         "be in the path statement. Update AUTOEXEC.BAT saving the current to AUTOEXEC.BAK ?\"",
         std::string("action click ") + c.answer,
         std::string("message plain owner=main title=\"Zelkon Installation\" \"") + c.outcome + "\"",
         "action click OK", kComplete, "end status=0"}))
        << run.transcript;
    EXPECT_TRUE(pc.ExistsC("ZELKON/SYSTEM/ZKCOMMON.DLL"));
    // The product's directory goes to the front, the statement is written anew as "PATH ", and the
    // old entries keep their spelling and order. The line before it stays.
    const std::string updated = "echo off\r\nPATH C:\\ZELKON;c:\\dos;c:\\windows\r\n";
    // Yes and No lead to the same new text and differ in where it goes: into AUTOEXEC.BAT with a
    // backup, or into AUTOEXEC.ZKW with the original untouched.
    if (std::string(c.answer) == "Yes") {
      EXPECT_EQ(pc.ReadC("AUTOEXEC.BAT"), updated);
      EXPECT_EQ(pc.ReadC("AUTOEXEC.BAK"), old);
      EXPECT_FALSE(pc.ExistsC("AUTOEXEC.ZKW"));
    } else {
      EXPECT_EQ(pc.ReadC("AUTOEXEC.BAT"), old);
      EXPECT_EQ(pc.ReadC("AUTOEXEC.ZKW"), updated);
      EXPECT_FALSE(pc.ExistsC("AUTOEXEC.BAK"));
    }
    // The list serves both answers and so names files that one of them must not create; the checks
    // above tell the two apart.
    EXPECT_EQ(e2e::ChangesOutside(before, pc.Take(),
                                  {"c/ZELKON", "c/WINDOWS/PMGROUPS.INI", "c/AUTOEXEC.BAT", "c/AUTOEXEC.BAK",
                                   "c/AUTOEXEC.ZKW"}),
              std::set<std::string>{});
  }
}

// Custom install: the check boxes start from the defaults, and what was
// unchecked is not copied; the Code Page 850 fonts replace the US ones.
TEST(ZelkonRoads, CustomInstall) {
  SetupPc pc(Build::kZelkon);
  // Clicks 116 and 114 clear boxes that start checked, and 113 moves the font choice away from
  // 117. Boxes 110 and 111 are not touched and stay checked.
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\nclick OK\nexpect MAINMENU\nclick 107\nclick OK\n"
      "expect CUSTOMENU\nclick 116\nclick 114\nclick 113\nclick OK\n"
      "expect Installation complete.\nclick OK\n",
      {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The controls are listed as the dialog opened, before the clicks, so 116 and 114 still read as
  // checked here.
  EXPECT_TRUE(e2e::InOrder(Lines(run.transcript),
                           {"action click 107", "action click OK",
                            "dialog CUSTOMENU title=\"Zelkon Installation\" owner=main",
                            "  control 1 button default enabled \"OK\"", "  control 2 button enabled \"Cancel\"",
                            "  control 118 text enabled \"In addition to basic Zelkon, \"",
                            "  control 110 check checked enabled \"&DOS Capture\"",
                            "  control 111 check checked enabled \"&PCL IV Interpretation\"",
                            "  control 116 check checked enabled \"&Sample Graphics\"",
                            "  control 114 check checked enabled \"&WordPerfect Interface\"",
                            "  control 117 radio checked enabled \"&US Fonts\"",
                            "  control 113 radio enabled \"&Code Page 850 (European)\"", "action click 116",
                            "action click 114", "action click 113", "action click OK", "copy begin",
                            "copy end result=0", "group \"Zelkon for Windows\"", kComplete, "end status=0"}))
      << run.transcript;
  // The full list of 16 files less the two samples and the WordPerfect macro, which leaves 13. The
  // font file remains, since the font choice changes its source and not its name.
  EXPECT_EQ(pc.FilesBelowC("ZKWIN"),
            (std::vector<std::string>{"APPNOTE.WRI", "DSGRAB.ICO", "DSGRAB.PIF", "FILTERS/PCL4.FLT",
                                      "FONTS/DSFONT.FNT", "QTVWIN.EXE", "README.WRI", "WIN.DIR", "ZKSETUP.EXE",
                                      "ZKWIN.EXE", "ZKWIN1.DAT", "ZKWIN2.DAT", "ZKWIN3.DAT"}));
  // Both font sets install under one name, so only the content shows which of them was copied.
  EXPECT_EQ(pc.ReadC("ZKWIN/FONTS/DSFONT.FNT"), zktest::ReadWhole(pc.Media() / "disk3/cp850/dsfont.fnt"));
  EXPECT_EQ(pc.ReadC("WINDOWS/PMGROUPS.INI"), GroupFile("c:\\zkwin"));
}

// Network install on a server: the workstation choice is disabled (no
// product there yet), the font chosen in the network dialog survives the
// server's defaults, and the Windows 3.0 files go to the server too.
TEST(ZelkonRoads, NetworkInstallOnAServer) {
  SetupPc pc(Build::kZelkon);
  e2e::Snapshot before = pc.Take();
  // The typed directory replaces the offered one, and its upper-case spelling must come back in
  // the group below. Control 101 is already checked, so only the font needs a click.
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\ntype 156 C:\\SERVER\\ZKWIN\nclick OK\nexpect MAINMENU\nclick 108\nclick OK\n"
      "expect NETWORKMENU\nclick 104\nclick OK\nexpect Installation complete.\nclick OK\n",
      {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // One unbroken block up to the end of the run: this way the copy must follow the font choice
  // directly, with no question in between, and the controls must appear in just this state.
  EXPECT_NE(run.transcript.find(R"X(dialog NETWORKMENU title="Zelkon Installation" owner=main
  control 1 button default enabled "OK"
  control 2 button enabled "Cancel"
  control 101 radio checked enabled "Full Install on &Server"
  control 102 radio disabled "&Workstation Install"
  control 105 radio checked enabled "US Fonts"
  control 104 radio enabled "Code Page 850 (European)"
action click 104
action click OK
copy begin
copy end result=0
)X" + GroupLines("C:\\SERVER\\ZKWIN") + kComplete + "\naction click OK\nend status=0\n"),
            std::string::npos)
      << run.transcript;
  std::vector<std::string> files = pc.FilesBelowC("SERVER/ZKWIN");
  EXPECT_NE(std::find(files.begin(), files.end(), "SYSTEM/ZKCOMMON.DLL"), files.end());
  // With the one additional system file that makes 17. The count catches any further file, which
  // the search above would not notice.
  EXPECT_EQ(files.size(), kFullInstallFiles.size() + 1);
  EXPECT_EQ(pc.ReadC("SERVER/ZKWIN/FONTS/DSFONT.FNT"), zktest::ReadWhole(pc.Media() / "disk3/cp850/dsfont.fnt"));
  EXPECT_EQ(pc.ReadC("WINDOWS/PMGROUPS.INI"), GroupFile("C:\\SERVER\\ZKWIN"));
  EXPECT_EQ(e2e::ChangesOutside(before, pc.Take(), {"c/SERVER", "c/WINDOWS/PMGROUPS.INI"}),
            std::set<std::string>{});
}

// A server's product directory: the programs, the DOS capture's program.
void MakeServer(SetupPc& pc, const std::string& dir) {
  pc.WriteC(dir + "/ZKWIN.EXE", "zkwin");
  // This file decides more than its content suggests: with it a workstation install gets the
  // DsGrab item and writes WIN.DIR, without it neither, as the two workstation tests show.
  pc.WriteC(dir + "/QTVWIN.EXE", "qtvwin");
  pc.WriteC(dir + "/README.WRI", "readme");
}

// Started from the server's product directory (run mode 1): the directory
// is confirmed, only the network install and removal are offered, only the
// workstation install; nothing is copied and the items point at the server.
TEST(ZelkonRoads, WorkstationInstallFromTheServerDirectory) {
  SetupPc pc(Build::kZelkon);
  MakeServer(pc, "SRV");
  pc.WriteC("WINDOWS/WIN.INI", kWinIni);
  // Taken after MakeServer, so the prepared product files count as the starting state.
  e2e::Snapshot before = pc.Take();
  // Whatever follows the first word, a product directory means run mode 1.
  e2e::SetupResult run = pc.Run(
      "expect Your Zelkon for Windows directory is\nclick OK\nexpect MAINMENU\nclick OK\n"
      "expect NETWORKMENU\nclick OK\nexpect Setup complete.\nclick OK\n",
      {"C:\\SRV", "C:\\WINDOWS"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // In this mode the window title is "Zelkon Setup" and the last message says "Setup complete.",
  // so the shared constants for dialogs and completion do not fit and the text is written out.
  // Disabled radios cannot be chosen, which leaves the preselected ones to be confirmed with OK.
  EXPECT_EQ(run.transcript, R"X(frame "Zelkon Setup"
message okcancel owner=main title="Zelkon Setup" "Your Zelkon for Windows directory is \nC:\\SRV"
action click OK
dialog MAINMENU title="Zelkon Setup" owner=main
  control 1 button default enabled "OK"
  control 2 button enabled "Cancel"
  control 106 radio disabled "&Full Install"
  control 107 radio disabled "&Custom Install"
  control 108 radio checked enabled "&Network Install"
  control 109 radio enabled "&De-Install"
action click OK
dialog NETWORKMENU title="Zelkon Setup" owner=main
  control 1 button default enabled "OK"
  control 2 button enabled "Cancel"
  control 101 radio disabled "Full Install on &Server"
  control 102 radio checked enabled "&Workstation Install"
  control 105 radio disabled "US Fonts"
  control 104 radio disabled "Code Page 850 (European)"
action click OK
)X" + GroupLines("C:\\SRV") + R"X(message information owner=main title="Zelkon Setup" "Setup complete.  \nPlease Restart Windows so that changes may take effect"
action click OK
end status=0
)X");
  EXPECT_EQ(pc.ReadC("WINDOWS/PMGROUPS.INI"), GroupFile("C:\\SRV"));
  // Although nothing is copied, the Windows directory is still recorded beside the product on the
  // server.
  EXPECT_EQ(pc.ReadC("SRV/WIN.DIR"), "C:\\WINDOWS\n");
  // WIN.DIR is the only file in SRV that may change, so a program copied over the prepared ones
  // would show up here.
  EXPECT_EQ(e2e::ChangesOutside(before, pc.Take(), {"c/SRV/WIN.DIR", "c/WINDOWS/PMGROUPS.INI"}),
            std::set<std::string>{});
}

// Run mode 0 with a destination that holds the product: the workstation
// install is enabled there, and the final message is the install's.
TEST(ZelkonRoads, WorkstationInstallOntoAnInstalledDirectory) {
  SetupPc pc(Build::kZelkon);
  MakeServer(pc, "NET/ZKWIN");
  pc.WriteC("NET/ZKWIN/QTVWIN.EXE", "");
  // MakeServer puts this file there. Its absence is what sets this run apart, and it must be gone
  // before the snapshot, or the deletion would count as a change made by the run.
  std::filesystem::remove(pc.C() / "NET/ZKWIN/QTVWIN.EXE");
  e2e::Snapshot before = pc.Take();
  // The directory exists, so the overwrite question comes before the main menu and needs a Yes.
  // The server install is preselected in the network dialog even here, so the workstation install
  // has to be clicked.
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\ntype 156 C:\\NET\\ZKWIN\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\n"
      "expect MAINMENU\nclick 108\nclick OK\nexpect NETWORKMENU\nclick 102\nclick OK\n"
      "expect Installation complete.\nclick OK\n",
      {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(e2e::InOrder(
      Lines(run.transcript),
      {"message yesno owner=ASKPATH title=\"Zelkon Installation\" \"Directory exists. Overwrite? \"",
       "action click Yes", "  control 109 radio enabled \"&De-Install\"",
       "dialog NETWORKMENU title=\"Zelkon Installation\" owner=main",
       "  control 101 radio checked enabled \"Full Install on &Server\"",
       "  control 102 radio enabled \"&Workstation Install\"", "action click 102", "action click OK",
       "group \"Zelkon for Windows\"", "item \"Zelkon for Windows\" \"C:\\\\NET\\\\ZKWIN\\\\ZKWIN.EXE\"",
       "item \"ZKSetup\" \"C:\\\\NET\\\\ZKWIN\\\\ZKSETUP.EXE\"", "item \"ReadMe\" \"C:\\\\NET\\\\ZKWIN\\\\README.WRI\"",
       "item \"Application Notes\" \"C:\\\\NET\\\\ZKWIN\\\\APPNOTE.WRI\"", kComplete, "end status=0"}))
      << run.transcript;
  // No copy, and without QTVWIN.EXE neither the DsGrab item nor WIN.DIR.
  EXPECT_EQ(run.transcript.find("copy begin"), std::string::npos);
  // An ordered match cannot prove that a line is missing, so absent text is searched for
  // separately.
  EXPECT_EQ(run.transcript.find("DsGrab"), std::string::npos);
  // The product directory is not in the list: a WIN.DIR written there would fail this check.
  EXPECT_EQ(e2e::ChangesOutside(before, pc.Take(), {"c/WINDOWS/PMGROUPS.INI"}), std::set<std::string>{});
}

// An installed product: files (a read-only and a hidden one among them),
// its WIN.INI entries, its settings file and its PATH entry.
void MakeInstalled(SetupPc& pc) {
  pc.WriteC("ZKWIN/ZKWIN.EXE", "zkwin");
  pc.WriteC("ZKWIN/SAMPLES/SAMPLE1.ZKG", "sample");
  pc.WriteC("ZKWIN/FONTS/DSFONT.FNT", "font");
  // Replaces the file's permissions with read access for the owner alone, so the removal meets a
  // file that cannot be written.
  std::filesystem::permissions(pc.C() / "ZKWIN/FONTS/DSFONT.FNT", std::filesystem::perms::owner_read);
  pc.WriteC("ZKWIN/.hidden", "h");
  pc.WriteC("WINDOWS/ZKWIN.SET", "A=1\r\n");
  // The product has a section of its own and also one line in the shared [embedding] section. The
  // first must go as a whole, the second without taking the Paint line with it.
  pc.WriteC("WINDOWS/WIN.INI",
            "[windows]\r\nload=\r\n[Zelkon]\r\nFonts=US\r\n[embedding]\r\nPaint=Paint,Paint,pbrush.exe,picture\r\n"
            "ZKWIN1.0=Zelkon,Zelkon,c:\\zkwin\\zkwin.exe,picture\r\n");
  // The product's entry stands first and a foreign one follows, so removing it must take the
  // semicolon along: C:\ZKWIN;C:\DOS becomes C:\DOS.
  pc.WriteC("AUTOEXEC.BAT", "echo off\r\nPATH C:\\ZKWIN;C:\\DOS\r\n");
}

// What is left of the file from MakeInstalled: the [Zelkon] header has gone with its entries,
// while [embedding] stays because it still holds a foreign line.
const char* const kWinIniAfterRemoval =
    "[windows]\r\nload=\r\n[embedding]\r\nPaint=Paint,Paint,pbrush.exe,picture\r\n";

// Removal: the tree, the PATH entry (the old file kept), the settings file
// and the WIN.INI entries go; the rest of WIN.INI stays.
TEST(ZelkonRoads, Removal) {
  SetupPc pc(Build::kZelkon);
  MakeInstalled(pc);
  e2e::Snapshot before = pc.Take();
  // OK accepts the offered c:\zkwin, which the prepared ZKWIN directory matches despite the
  // different case. Each "expect" names the question that the next click answers, so a changed
  // order of questions breaks the run.
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\n"
      "expect MAINMENU\nclick 109\nclick OK\nexpect Remove directory\nclick Yes\n"
      "expect should be removed from the path statement\nclick Yes\nexpect Your AUTOEXEC.BAT has been updated.\n"
      "click OK\nexpect removal complete.\nclick OK\n",
      {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // Compared in full, which also shows that a removal neither copies anything nor creates a group;
  // the user is told to delete the group by hand.
  EXPECT_EQ(run.transcript, std::string("frame \"Zelkon Installation\"\n") + kAskPathDefault + R"X(action click OK
message yesno owner=ASKPATH title="Zelkon Installation" "Directory exists. Overwrite? "
action click Yes
dialog MAINMENU title="Zelkon Installation" owner=main
  control 1 button default enabled "OK"
  control 2 button enabled "Cancel"
  control 106 radio checked enabled "&Full Install"
  control 107 radio enabled "&Custom Install"
  control 108 radio enabled "&Network Install"
  control 109 radio enabled "&De-Install"
action click 109
action click OK
message yesno owner=main title="Zelkon Installation" " Remove directory c:\\zkwin\n and all subdirectories?"
action click Yes
message yesno owner=main title="Zelkon Installation" "Zelkon for Windows should be removed from the path statement. Update AUTOEXEC.BAT saving the current to AUTOEXEC.BAK ?"
action click Yes
message plain owner=main title="Zelkon Installation" "Your AUTOEXEC.BAT has been updated."
action click OK
message information owner=main title="Zelkon Installation" "Zelkon for Windows removal complete. \nPlease use the Program Manger to remove the Zelkon for Windows group icon"
action click OK
end status=0
)X");
  EXPECT_FALSE(pc.ExistsC("ZKWIN"));
  EXPECT_FALSE(pc.ExistsC("WINDOWS/ZKWIN.SET"));
  EXPECT_EQ(pc.ReadC("WINDOWS/WIN.INI"), kWinIniAfterRemoval);
  // The offered directory is in lower case and the entry in upper case, so the entry must be found
  // without regard to case.
  EXPECT_EQ(pc.ReadC("AUTOEXEC.BAT"), "echo off\r\nPATH C:\\DOS\r\n");
  EXPECT_EQ(pc.ReadC("AUTOEXEC.BAK"), "echo off\r\nPATH C:\\ZKWIN;C:\\DOS\r\n");
  // These five paths are the whole extent of a removal. PMGROUPS.INI is not listed, so the run may
  // not create one.
  EXPECT_EQ(e2e::ChangesOutside(before, pc.Take(),
                                {"c/ZKWIN", "c/WINDOWS/ZKWIN.SET", "c/WINDOWS/WIN.INI", "c/AUTOEXEC.BAT",
                                 "c/AUTOEXEC.BAK"}),
            std::set<std::string>{});
}

// Refusing to remove the tree still takes the settings away, leaves the
// PATH as it is after No (the suggestion goes to AUTOEXEC.ZKW) and ends with
// the removal's message.
TEST(ZelkonRoads, RemovalKeepingTheTree) {
  SetupPc pc(Build::kZelkon);
  MakeInstalled(pc);
  e2e::Snapshot before = pc.Take();
  // The first No keeps the tree and the second refuses the new AUTOEXEC.BAT. The two questions are
  // independent: refusing the first does not end the removal.
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\n"
      "expect MAINMENU\nclick 109\nclick OK\nexpect Remove directory\nclick No\n"
      "expect should be removed from the path statement\nclick No\nexpect Suggested changes\n"
      "click OK\nexpect removal complete.\nclick OK\n",
      {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(e2e::InOrder(Lines(run.transcript),
                           {"action click No", "action click No",
                            "message plain owner=main title=\"Zelkon Installation\" \"Suggested changes are in "
                            "AUTOEXEC.ZKW\"",
                            "message information owner=main title=\"Zelkon Installation\" \"Zelkon for Windows "
                            "removal complete. \\nPlease use the Program Manger to remove the Zelkon for Windows "
                            "group icon\"",
                            "end status=0"}))
      << run.transcript;
  EXPECT_EQ(pc.ReadC("ZKWIN/ZKWIN.EXE"), "zkwin");
  EXPECT_EQ(pc.ReadC("WINDOWS/WIN.INI"), kWinIniAfterRemoval);
  EXPECT_FALSE(pc.ExistsC("WINDOWS/ZKWIN.SET"));
  // The suggestion holds the shortened PATH, even though the product's directory still exists.
  EXPECT_EQ(pc.ReadC("AUTOEXEC.ZKW"), "echo off\r\nPATH C:\\DOS\r\n");
  // Neither the tree nor AUTOEXEC.BAT is listed, so each of the prepared product files must have
  // survived, not just the one read above.
  EXPECT_EQ(e2e::ChangesOutside(before, pc.Take(), {"c/WINDOWS/ZKWIN.SET", "c/WINDOWS/WIN.INI", "c/AUTOEXEC.ZKW"}),
            std::set<std::string>{});
}

// Run mode 2: the rest of the command line names an existing directory; the
// copy runs without a dialog and its result has no owner. Blanks around the
// directory do not matter; a rest that is more than a directory is no
// unattended copy.
TEST(ZelkonRoads, UnattendedCopy) {
  // The second form has blanks in front and a blank and a tab behind; both must lead to the same
  // run.
  for (const char* rest : {"C:\\DEST", "  C:\\DEST \t"}) {
    SCOPED_TRACE(rest);
    SetupPc pc(Build::kZelkon);
    // The directory has to exist before the run for the unattended mode, and the file in it shows
    // later that the copy does not clear its destination.
    pc.WriteC("DEST/OLD.TXT", "kept");
    e2e::Snapshot before = pc.Take();
    e2e::SetupResult run = pc.Run("expect Files Copied!\nclick OK\n", {"A:\\", rest});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // An exact match, so an added dialog, an overwrite question or a group line fails it. The one
    // message has owner=none because no window of the program was opened for it.
    EXPECT_EQ(run.transcript, R"X(frame "Zelkon Installation"
copy begin
copy end result=0
message information owner=none title="Zelkon Installation" "Files Copied!"
action click OK
end status=0
)X");
    std::vector<std::string> files = pc.FilesBelowC("DEST");
    // The defaults were made before the run mode was known, so win31 stays
    // out on Windows 3.1; no group, no settings.
    EXPECT_EQ(std::find(files.begin(), files.end(), "SYSTEM/ZKCOMMON.DLL"), files.end());
    // Shows that files really arrived; the checks around it only ask for absent or unchanged
    // files.
    EXPECT_NE(std::find(files.begin(), files.end(), "ZKWIN.EXE"), files.end());
    EXPECT_EQ(std::find(files.begin(), files.end(), "WIN.DIR"), files.end());
    EXPECT_EQ(pc.ReadC("DEST/OLD.TXT"), "kept");
    EXPECT_EQ(e2e::ChangesOutside(before, pc.Take(), {"c/DEST"}), std::set<std::string>{});
  }
  // With the additional word X the rest no longer names a directory, so the ordinary dialog must
  // open although C:\DEST exists.
  SetupPc pc(Build::kZelkon);
  pc.WriteC("DEST/OLD.TXT", "kept");
  e2e::SetupResult run = pc.Run("expect ASKPATH\nclick Cancel\nexpect Are you sure\nclick Yes\n",
                                {"A:\\", "C:\\DEST", "X"});
  // A confirmed cancel ends with status 7, distinct from 0 for success and from 4 for the failed
  // copy in the next test.
  EXPECT_EQ(run.exitCode, 7) << run.err;
  EXPECT_NE(run.transcript.find("dialog ASKPATH"), std::string::npos) << run.transcript;
}

// An unattended copy that fails says so, still without an owner.
TEST(ZelkonRoads, UnattendedCopyFailure) {
  SetupPc pc(Build::kZelkon);
  pc.WriteC("DEST/OLD.TXT", "kept");
  // Leaves drive C with too little room for the product, which makes the copy fail.
  pc.Set("ZKMEDIA_DRIVE_C_FREE", "1000");
  e2e::SetupResult run = pc.Run("expect Error -- Files Not Copied!\nclick OK\n", {"A:\\", "C:\\DEST"});
  ASSERT_EQ(run.exitCode, 4) << run.err;
  EXPECT_TRUE(e2e::InOrder(Lines(run.transcript),
                           {"message information owner=none title=\"Zelkon Installation\" \"Error -- Files Not "
                            "Copied!\"",
                            "end status=4"}))
      << run.transcript;
  // The old file must be the only one left: a failed copy leaves no partial product behind.
  EXPECT_EQ(pc.FilesBelowC("DEST"), std::vector<std::string>{"OLD.TXT"});
}

// The sample response files: an install and the removal of it leave the
// PC as it was, but for the group file (the group is removed by hand).
TEST(ZelkonRoads, SampleResponsesInstallAndRemove) {
  struct Case {
    const char* install;
    const char* remove;
    const char* winver;
  };
  // The first sample has no removal partner, so only its install is checked. The Windows version
  // goes with the samples, since on 3.0 both runs also have to answer the PATH question.
  for (const Case& c : {Case{"zelkon_full.rsp", nullptr, "3.1"},
                        Case{"zelkon_unattended.rsp", "zelkon_remove.rsp", "3.1"},
                        Case{"zelkon_unattended_win30.rsp", "zelkon_remove_win30.rsp", "3.0"}}) {
    SCOPED_TRACE(c.install);
    SetupPc pc(Build::kZelkon);
    pc.Set("ZKMEDIA_WINVER", c.winver);
    pc.WriteC("AUTOEXEC.BAT", "PATH C:\\DOS\r\n");
    // Taken before the install and compared only after the removal, so it spans both runs.
    e2e::Snapshot before = pc.Take();
    e2e::SetupResult run = pc.Run(SampleResponses(c.install), {"A:\\"});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
    // The unattended samples install to ZELKON and the full one to ZKWIN. The directory must not
    // be empty, or an install that did nothing would pass the comparison at the end.
    EXPECT_FALSE(pc.FilesBelowC(std::string(c.install) == "zelkon_full.rsp" ? "ZKWIN" : "ZELKON").empty());
    if (!c.remove) continue;
    // Runs on the same PC, so the removal works on what the install really left and not on
    // prepared files.
    run = pc.Run(SampleResponses(c.remove), {"A:\\"});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
    // AUTOEXEC.BAT is not listed, so on Windows 3.0 the entry added by the install must be taken
    // out again to give the original text. Its backup may remain.
    EXPECT_EQ(e2e::ChangesOutside(before, pc.Take(), {"c/WINDOWS/PMGROUPS.INI", "c/AUTOEXEC.BAK"}),
              std::set<std::string>{});
  }
}

}  // namespace

// The NOVX build's roads, each played from a response file over a fresh
// virtual PC with the sample CD-ROM on drive E:.
#include <gtest/gtest.h>


#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::Lines;
using e2e::SetupPc;

const std::string kComplete =
    "message information owner=main title=\"NOVX Installation\" \"Installation complete.  \\nPlease Restart "
    "Windows so that changes may take effect\"";

const std::vector<std::string> kInstalledFiles = {"DATA/FAMILY.IDX", "NOVXSET.EXE", "PLQ.EXE", "PLQ.SET",
                                                  "README.WRI"};

std::string GroupFile(const std::string& d) {
  return "[NOVX for Windows]\r\n"
         "NOVX for Windows=" + d + "\\PLQ.EXE\r\n"
         "NVSetup=" + d + "\\NOVXSET.EXE\r\n"
         "ReadMe=" + d + "\\README.WRI\r\n";
}

// The CD's settings file, tidied, with the CD-ROM path and the place for
// temporary files at the end.
std::string Settings(const std::string& cdPath, const std::string& tempPath) {
  return "LANGUAGE=ENGLISH\r\nUNITS=METRIC\r\nDBTPATH=" + cdPath + "\r\nCPATH=" + tempPath + "\r\n";
}

using e2e::SampleResponses;

// Started from the CD's root the CD-ROM path is known and not asked for.
TEST(NovxRoads, FullInstall) {
  SetupPc pc(Build::kNovx);
  pc.Set("ZKMEDIA_ENV_TEMP", "C:\\TEMP");
  pc.WriteC("TEMP/KEEP", "");
  e2e::Snapshot before = pc.Take();
  e2e::SetupResult run = pc.Run(SampleResponses("novx_full.rsp"), {"E:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.transcript, R"X(frame "NOVX Installation"
dialog ASKPATH title="NOVX Installation" owner=main
  control 1 button default enabled "OK"
  control 2 button enabled "Cancel"
  control 156 edit enabled "c:\\novx"
action click OK
dialog NOVXMAINMENU title="NOVX Installation" owner=main
  control 1 button default enabled "OK"
  control 2 button enabled "Cancel"
  control 106 radio checked enabled "&Full Install"
  control 109 radio disabled "&Remove NOVX"
  control 108 radio enabled "&Network Install"
action click 106
action click OK
copy begin
copy end result=0
group "NOVX for Windows"
item "NOVX for Windows" "c:\\novx\\PLQ.EXE"
item "NVSetup" "c:\\novx\\NOVXSET.EXE"
item "ReadMe" "c:\\novx\\README.WRI"
)X" + kComplete + "\naction click OK\nend status=0\n");
  EXPECT_EQ(pc.FilesBelowC("NOVX"), kInstalledFiles);
  EXPECT_EQ(pc.ReadC("NOVX/PLQ.SET"), Settings("E:\\", "C:\\TEMP\\"));
  EXPECT_EQ(pc.ReadC("WINDOWS/PLQ.SET"), Settings("E:\\", "C:\\TEMP\\"));
  EXPECT_EQ(pc.ReadC("WINDOWS/PMGROUPS.INI"), GroupFile("c:\\novx"));
  EXPECT_EQ(pc.FilesBelowC("TEMP").size(), 2u);  // the temporary name the system gave is left
  EXPECT_EQ(e2e::ChangesOutside(before, pc.Take(),
                                {"c/NOVX", "c/WINDOWS/PLQ.SET", "c/WINDOWS/PMGROUPS.INI", "c/TEMP"}),
            std::set<std::string>{});
}

// Started without a drive in the source directory the CD-ROM is asked for:
// a missing directory gives message 63 (never 70 first), a directory
// without the CD's marker file message 70; both keep the dialog open.
TEST(NovxRoads, CdRomStep) {
  SetupPc pc(Build::kNovx);
  pc.Set("ZKMEDIA_DEFAULT_DRIVE", "E");
  e2e::SetupResult run = pc.Run(
      "expect ASKPATHCD\ntype 156 E:\\NOPE\nclick OK\nexpect CDROM directory does not exist\nclick OK\n"
      "type 156 C:\\\nclick OK\nexpect CDROM does not contain family.plq\nclick OK\n"
      "type 156 E:\nclick OK\nexpect ASKPATH\nclick OK\nexpect NOVXMAINMENU\nclick OK\n"
      "expect Installation complete.\nclick OK\n",
      {"\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.transcript.substr(0, run.transcript.find("dialog ASKPATH title")), R"X(frame "NOVX Installation"
dialog ASKPATHCD title="NOVX Installation" owner=main
  control 1 button default enabled "OK"
  control 2 button enabled "Cancel"
  control 156 edit enabled ""
action type 156 "E:\\NOPE"
action click OK
message plain owner=ASKPATHCD title="NOVX Installation" "CDROM directory does not exist"
action click OK
action type 156 "C:\\"
action click OK
message plain owner=ASKPATHCD title="NOVX Installation" "CDROM does not contain family.plq"
action click OK
action type 156 "E:"
action click OK
)X");
  EXPECT_EQ(pc.FilesBelowC("NOVX"), kInstalledFiles);
  // The path as typed gets its backslash in the settings.
  EXPECT_EQ(pc.ReadC("WINDOWS/PLQ.SET"), Settings("E:\\", "C:\\"));
}

// A network install on a server: the workstation choice needs the product
// in the destination, so only the server install is offered.
TEST(NovxRoads, NetworkInstallOnAServer) {
  SetupPc pc(Build::kNovx);
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\ntype 156 C:\\SRV\\NOVX\nclick OK\nexpect NOVXMAINMENU\nclick 108\nclick OK\n"
      "expect NOVXNETWORKMENU\nclick OK\nexpect Installation complete.\nclick OK\n",
      {"E:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_NE(run.transcript.find(R"X(action click 108
action click OK
dialog NOVXNETWORKMENU title="NOVX Installation" owner=main
  control 1 button default enabled "OK"
  control 2 button enabled "Cancel"
  control 101 radio checked enabled "Full Install on &Server"
  control 102 radio disabled "&Workstation Install"
action click OK
copy begin
copy end result=0
group "NOVX for Windows"
)X"),
            std::string::npos)
      << run.transcript;
  EXPECT_EQ(pc.FilesBelowC("SRV/NOVX"), kInstalledFiles);
  EXPECT_EQ(pc.ReadC("SRV/NOVX/PLQ.SET"), Settings("E:\\", "C:\\"));
  EXPECT_EQ(pc.ReadC("WINDOWS/PMGROUPS.INI"), GroupFile("C:\\SRV\\NOVX"));
}

// A server's NOVX directory and the Windows directory's settings of an
// earlier setup, which give the CD-ROM path back.
void MakeServer(SetupPc& pc) {
  pc.WriteC("NET/NOVX/PLQ.EXE", "plq");
  pc.WriteC("NET/NOVX/PLQ.SET", "LANGUAGE=ENGLISH\r\nDBTPATH=F:\\\r\n");
  pc.WriteC("WINDOWS/PLQ.SET", "DBTPATH=E:\\\r\n");
}

// Run mode 1: the CD-ROM path from the settings and the product directory
// are confirmed, NOVXMainMenu offers the network install and the removal,
// the network dialog only the workstation install. Only the Windows
// directory's settings are written.
TEST(NovxRoads, WorkstationInstall) {
  SetupPc pc(Build::kNovx);
  MakeServer(pc);
  e2e::Snapshot before = pc.Take();
  e2e::SetupResult run = pc.Run(
      "expect Your CDROM directory is\nclick Yes\nexpect Your NOVX for Windows directory is\nclick OK\n"
      "expect NOVXMAINMENU\nclick OK\nexpect NOVXNETWORKMENU\nclick OK\nexpect Setup complete.\nclick OK\n",
      {"C:\\NET\\NOVX"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.transcript, R"X(frame "NOVX Setup"
message yesno owner=main title="NOVX Setup" "Your CDROM directory is \nE:\\"
action click Yes
message okcancel owner=main title="NOVX Setup" "Your NOVX for Windows directory is \nC:\\NET\\NOVX"
action click OK
dialog NOVXMAINMENU title="NOVX Setup" owner=main
  control 1 button default enabled "OK"
  control 2 button enabled "Cancel"
  control 106 radio disabled "&Full Install"
  control 109 radio enabled "&Remove NOVX"
  control 108 radio checked enabled "&Network Install"
action click OK
dialog NOVXNETWORKMENU title="NOVX Setup" owner=main
  control 1 button default enabled "OK"
  control 2 button enabled "Cancel"
  control 101 radio disabled "Full Install on &Server"
  control 102 radio checked enabled "&Workstation Install"
action click OK
group "NOVX for Windows"
item "NOVX for Windows" "C:\\NET\\NOVX\\PLQ.EXE"
item "NVSetup" "C:\\NET\\NOVX\\NOVXSET.EXE"
item "ReadMe" "C:\\NET\\NOVX\\README.WRI"
message information owner=main title="NOVX Setup" "Setup complete.  \nPlease Restart Windows so that changes may take effect"
action click OK
end status=0
)X");
  EXPECT_EQ(pc.ReadC("WINDOWS/PLQ.SET"), "LANGUAGE=ENGLISH\r\nDBTPATH=E:\\\r\nCPATH=C:\\\r\n");
  EXPECT_EQ(pc.ReadC("NET/NOVX/PLQ.SET"), "LANGUAGE=ENGLISH\r\nDBTPATH=F:\\\r\n");
  EXPECT_EQ(pc.ReadC("WINDOWS/PMGROUPS.INI"), GroupFile("C:\\NET\\NOVX"));
  std::set<std::string> changed = e2e::ChangesOutside(before, pc.Take(), {"c/WINDOWS/PLQ.SET", "c/WINDOWS/PMGROUPS.INI"});
  ASSERT_EQ(changed.size(), 1u);
  EXPECT_EQ(changed.begin()->rfind("c/~XXX", 0), 0u);
}

// Run mode 1 answering No to the CD-ROM path asks for it in ASKPATHCD.
TEST(NovxRoads, WorkstationInstallWithAnotherCdRom) {
  SetupPc pc(Build::kNovx);
  MakeServer(pc);
  e2e::SetupResult run = pc.Run(
      "expect Your CDROM directory is\nclick No\nexpect ASKPATHCD\ntype 156 E:\\\nclick OK\n"
      "expect Your NOVX for Windows directory is\nclick Cancel\nexpect Are you sure you want to Cancel setup?\n"
      "click Yes\n",
      {"C:\\NET\\NOVX"});
  ASSERT_EQ(run.exitCode, 7) << run.err;
  EXPECT_TRUE(e2e::InOrder(Lines(run.transcript),
                           {"action click No", "dialog ASKPATHCD title=\"NOVX Setup\" owner=main",
                            "  control 156 edit enabled \"E:\\\\\"",
                            "message yesno owner=main title=\"NOVX Setup\" \"Are you sure you want to Cancel setup?\"",
                            "end status=7"}))
      << run.transcript;
}

// Removal: the tree and the Windows directory's settings go.
TEST(NovxRoads, Removal) {
  SetupPc pc(Build::kNovx);
  pc.WriteC("NOVX/PLQ.EXE", "plq");
  pc.WriteC("NOVX/DATA/FAMILY.IDX", "idx");
  pc.WriteC("WINDOWS/PLQ.SET", "DBTPATH=E:\\\r\n");
  pc.WriteC("WINDOWS/WIN.INI", "[windows]\r\n");
  e2e::Snapshot before = pc.Take();
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\nexpect NOVXMAINMENU\n"
      "click 109\nclick OK\nexpect Remove directory\nclick Yes\nexpect removal complete.\nclick OK\n",
      {"E:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_TRUE(e2e::InOrder(Lines(run.transcript),
                           {"  control 109 radio enabled \"&Remove NOVX\"", "action click 109",
                            "message yesno owner=main title=\"NOVX Installation\" \" Remove directory c:\\\\novx\\n "
                            "and all subdirectories?\"",
                            "action click Yes",
                            "message information owner=main title=\"NOVX Installation\" \"NOVX for Windows removal "
                            "complete. \\nPlease use the Program Manager to remove the NOVX for Windows group icon\"",
                            "end status=0"}))
      << run.transcript;
  EXPECT_EQ(e2e::ChangesOutside(before, pc.Take(), {}),
            (std::set<std::string>{"c/NOVX", "c/NOVX/DATA", "c/NOVX/DATA/FAMILY.IDX", "c/NOVX/PLQ.EXE",
                                   "c/WINDOWS/PLQ.SET"}));
  EXPECT_FALSE(pc.ExistsC("NOVX"));
}

TEST(NovxRoads, UnattendedCopy) {
  SetupPc pc(Build::kNovx);
  pc.WriteC("DEST/KEEP", "");
  e2e::Snapshot before = pc.Take();
  e2e::SetupResult run = pc.Run("expect Files Copied!\nclick OK\n", {"E:\\", "C:\\DEST"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.transcript, R"X(frame "NOVX Installation"
copy begin
copy end result=0
message information owner=none title="NOVX Installation" "Files Copied!"
action click OK
end status=0
)X");
  EXPECT_EQ(pc.FilesBelowC("DEST"), (std::vector<std::string>{"DATA/FAMILY.IDX", "KEEP", "NOVXSET.EXE", "PLQ.EXE",
                                                               "PLQ.SET", "README.WRI"}));
  // The CD's settings as they are on the CD: no settings step follows.
  EXPECT_EQ(pc.ReadC("DEST/PLQ.SET"), zktest::ReadWhole(pc.Media() / "program/plq.set"));
  EXPECT_EQ(e2e::ChangesOutside(before, pc.Take(), {"c/DEST"}), std::set<std::string>{});
}

// Windows 3.0 is refused by the NOVX build: message 71, then the error
// exit's message 30, and nothing is touched.
TEST(NovxRoads, RefusesWindows30) {
  SetupPc pc(Build::kNovx);
  pc.Set("ZKMEDIA_WINVER", "3.0");
  e2e::Snapshot before = pc.Take();
  e2e::SetupResult run = pc.Run(
      "expect Requires Windows 3.1 or better!\nclick OK\nexpect There was an error in the installation.\nclick OK\n",
      {"E:\\"});
  ASSERT_EQ(run.exitCode, 4) << run.err;
  EXPECT_EQ(run.transcript, R"X(frame "NOVX Installation"
message exclamation owner=main title="NOVX Installation" "Requires Windows 3.1 or better!"
action click OK
message exclamation owner=main title="NOVX Installation" "There was an error in the installation.  Installation exiting..."
action click OK
end status=4
)X");
  EXPECT_EQ(e2e::Changes(before, pc.Take()), std::set<std::string>{});
}

}  // namespace

// De-Install of a destination that must never be removed (a drive's root,
// the Windows directory or a directory above it, a directory above the
// source), however it is spelled and through whichever drive letter: the
// refusal is shown instead of the removal question, the removal goes on as
// after No, nothing on the virtual PC changes, and the run ends as done
// with a step that failed.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::Lines;
using e2e::SetupPc;

namespace fs = std::filesystem;

// A text as the transcript quotes it.
std::string Quoted(const std::string& text) {
  std::string out;
  for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
  return out;
}

// What a removal may meet: an installed product, the Windows directory
// with its settings (none of the product's) and a subdirectory, and other
// files on the drive.
void MakePc(SetupPc& pc) {
  pc.WriteC("ZKWIN/ZKWIN.EXE", "zkwin");
  pc.WriteC("ZKWIN/SAMPLES/SAMPLE1.ZKG", "sample");
  pc.WriteC("WINDOWS/WIN.INI", "[windows]\r\nload=\r\n");
  pc.WriteC("WINDOWS/SYSTEM/USER.EXE", "user");
  pc.WriteC("DOS/COMMAND.COM", "command");
  pc.WriteC("AUTOEXEC.BAT", "echo off\r\n");
}

struct Refused {
  const char* destination;  // typed into ASKPATH
  const char* shown;        // the directory message 79 names
  const char* cwd;          // ZKMEDIA_CWD, or null
  const char* source;       // the command line's first word
  std::function<void(SetupPc&)> prepare;
};

// The sample media copied below C:, as a source directory there.
void MediaOnC(SetupPc& pc) {
  fs::create_directories(pc.C() / "DIST");
  fs::copy(pc.Media(), pc.C() / "DIST" / "ZELKON", fs::copy_options::recursive);
}

// A second drive letter for the same host directory as C:.
void DriveDIsC(SetupPc& pc) { pc.Set("ZKMEDIA_DRIVE_D", pc.C().string()); }

TEST(RemovalRefusal, DestinationsThatHoldWhatMustStay) {
  const Refused cases[] = {
      {"C:\\", "C:\\", nullptr, "A:\\", nullptr},
      {"C:", "C:\\", nullptr, "A:\\", nullptr},
      {"\\", "C:\\", nullptr, "A:\\", nullptr},
      {"c:\\zkwin\\..", "c:\\", nullptr, "A:\\", nullptr},
      {".", "C:\\WINDOWS", "C:\\WINDOWS", "A:\\", nullptr},
      {"..", "C:\\WINDOWS", "C:\\WINDOWS\\SYSTEM", "A:\\", nullptr},
      {"C:\\WINDOWS", "C:\\WINDOWS", nullptr, "A:\\", nullptr},
      {"c:/windows/", "c:\\windows", nullptr, "A:\\", nullptr},
      {"C:\\OS", "C:\\OS", nullptr, "A:\\",
       [](SetupPc& pc) {
         pc.WriteC("OS/WINDOWS/WIN.INI", "[windows]\r\n");
         pc.Set("ZKMEDIA_WINDIR", "C:\\OS\\WINDOWS");
       }},
      {"C:\\DIST", "C:\\DIST", nullptr, "C:\\DIST\\ZELKON", MediaOnC},
      // The same directories through another drive letter.
      {"D:\\WINDOWS", "D:\\WINDOWS", nullptr, "A:\\", DriveDIsC},
      {"D:\\DIST", "D:\\DIST", nullptr, "C:\\DIST\\ZELKON",
       [](SetupPc& pc) {
         MediaOnC(pc);
         DriveDIsC(pc);
       }},
      // The root of another drive.
      {"C:\\ZKWIN", "C:\\ZKWIN", nullptr, "A:\\",
       [](SetupPc& pc) { pc.Set("ZKMEDIA_DRIVE_D", (pc.C() / "ZKWIN").string()); }},
      // Another drive whose host directory lies below the destination,
      // holding the source or the Windows directory.
      {"C:\\MEDIA", "C:\\MEDIA", nullptr, "A:\\",
       [](SetupPc& pc) {
         fs::create_directories(pc.C() / "MEDIA");
         fs::copy(pc.Media(), pc.C() / "MEDIA" / "DISK1", fs::copy_options::recursive);
         pc.Set("ZKMEDIA_DRIVE_A", (pc.C() / "MEDIA" / "DISK1").string());
       }},
      {"C:\\OS", "C:\\OS", nullptr, "A:\\",
       [](SetupPc& pc) {
         pc.WriteC("OS/SUB/WINDOWS/WIN.INI", "[windows]\r\n");
         pc.Set("ZKMEDIA_DRIVE_D", (pc.C() / "OS" / "SUB").string());
         pc.Set("ZKMEDIA_WINDIR", "D:\\WINDOWS");
       }},
  };
  for (const Refused& c : cases) {
    SCOPED_TRACE(c.destination);
    SetupPc pc(Build::kZelkon);
    MakePc(pc);
    if (c.cwd) pc.Set("ZKMEDIA_CWD", c.cwd);
    if (c.prepare) c.prepare(pc);
    e2e::Snapshot before = pc.Take();
    e2e::SetupResult run = pc.Run(std::string("expect ASKPATH\ntype 156 ") + c.destination +
                                      "\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\n"
                                      "expect MAINMENU\nclick 109\nclick OK\nexpect cannot be removed.\nclick OK\n"
                                      "expect removal complete.\nclick OK\n",
                                  {c.source});
    EXPECT_EQ(run.exitCode, 6) << run.err << run.transcript;
    EXPECT_TRUE(e2e::InOrder(Lines(run.transcript),
                             {"action click 109", "action click OK",
                              "message information owner=main title=\"Zelkon Installation\" \" " + Quoted(c.shown) +
                                  " cannot be removed.\"",
                              "action click OK",
                              "message information owner=main title=\"Zelkon Installation\" \"Zelkon for Windows "
                              "removal complete. \\nPlease use the Program Manger to remove the Zelkon for Windows "
                              "group icon\"",
                              "end status=6"}))
        << run.transcript;
    EXPECT_EQ(run.transcript.find("Remove directory"), std::string::npos) << run.transcript;
    EXPECT_EQ(e2e::Changes(before, pc.Take()), std::set<std::string>{});
  }
}

// After the refusal the removal goes on as after No: the PATH question
// and the settings step follow.
TEST(RemovalRefusal, TheRestOfTheRemovalFollows) {
  SetupPc pc(Build::kZelkon);
  MakePc(pc);
  pc.WriteC("AUTOEXEC.BAT", "PATH C:\\WINDOWS;C:\\DOS\r\n");
  pc.WriteC("WINDOWS/ZKWIN.SET", "A=1\r\n");
  pc.WriteC("WINDOWS/WIN.INI", "[windows]\r\nload=\r\n[Zelkon]\r\nFonts=US\r\n");
  e2e::Snapshot before = pc.Take();
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\ntype 156 C:\\WINDOWS\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\n"
      "expect MAINMENU\nclick 109\nclick OK\nexpect cannot be removed.\nclick OK\n"
      "expect should be removed from the path statement\nclick No\nexpect Suggested changes\nclick OK\n"
      "expect removal complete.\nclick OK\n",
      {"A:\\"});
  EXPECT_EQ(run.exitCode, 6) << run.err << run.transcript;
  EXPECT_EQ(pc.ReadC("WINDOWS/WIN.INI"), "[windows]\r\nload=\r\n");
  EXPECT_EQ(e2e::Changes(before, pc.Take()),
            (std::set<std::string>{"c/AUTOEXEC.ZKW", "c/WINDOWS/WIN.INI", "c/WINDOWS/ZKWIN.SET"}));
}

// The NOVX build refuses in the same way.
TEST(RemovalRefusal, NovxBuild) {
  SetupPc pc(Build::kNovx);
  pc.WriteC("NOVX/PLQ.EXE", "plq");
  pc.WriteC("WINDOWS/WIN.INI", "[windows]\r\n");
  e2e::Snapshot before = pc.Take();
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\ntype 156 C:\\\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\n"
      "expect NOVXMAINMENU\nclick 109\nclick OK\nexpect cannot be removed.\nclick OK\n"
      "expect removal complete.\nclick OK\n",
      {"E:\\"});
  EXPECT_EQ(run.exitCode, 6) << run.err << run.transcript;
  EXPECT_NE(run.transcript.find("message information owner=main title=\"NOVX Installation\" \" C:\\\\ cannot be "
                                "removed.\""),
            std::string::npos)
      << run.transcript;
  EXPECT_EQ(e2e::Changes(before, pc.Take()), std::set<std::string>{});
}

// The workstation's removal of the server directory it was started from
// (destination and source are one) is not refused.
TEST(RemovalRefusal, TheSourceDirectoryItselfMayGo) {
  SetupPc pc(Build::kZelkon);
  pc.WriteC("SRV/ZKWIN.EXE", "zkwin");
  pc.WriteC("SRV/QTVWIN.EXE", "qtvwin");
  pc.WriteC("SRV/README.WRI", "readme");
  pc.WriteC("WINDOWS/WIN.INI", "[windows]\r\n");
  e2e::Snapshot before = pc.Take();
  e2e::SetupResult run = pc.Run(
      "expect Your Zelkon for Windows directory is\nclick OK\nexpect MAINMENU\nclick 109\nclick OK\n"
      "expect Remove directory\nclick Yes\nexpect removal complete.\nclick OK\n",
      {"C:\\SRV"});
  EXPECT_EQ(run.exitCode, 0) << run.err << run.transcript;
  EXPECT_NE(run.transcript.find("\" Remove directory C:\\\\SRV\\n and all subdirectories?\""), std::string::npos)
      << run.transcript;
  EXPECT_FALSE(pc.ExistsC("SRV"));
  EXPECT_EQ(e2e::ChangesOutside(before, pc.Take(), {"c/SRV"}), std::set<std::string>{});
}

}  // namespace

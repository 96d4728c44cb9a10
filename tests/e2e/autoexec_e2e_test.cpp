// AUTOEXEC.BAT as the user meets it in a run of the setup program: the PATH
// entry the removal takes away, and what AUTOEXEC.BAT, AUTOEXEC.BAK and
// AUTOEXEC.ZKW hold, and which message is shown, when their writes fail.
#include <gtest/gtest.h>

#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::InOrder;
using e2e::Lines;
using e2e::SetupPc;
namespace fs = std::filesystem;

// The plain message that follows an AUTOEXEC.BAT question.
std::string Outcome(const std::string& text) {
  return "message plain owner=main title=\"Zelkon Installation\" \"" + text + "\"";
}
const std::string kUpdated = Outcome("Your AUTOEXEC.BAT has been updated.");
const std::string kSuggested = Outcome("Suggested changes are in AUTOEXEC.ZKW");
const std::string kNotUpdated = Outcome("AUTOEXEC.BAT could not be updated.");

// An installed product below C:\ZKWIN with its PATH entry.
void MakeInstalled(SetupPc& pc, const std::string& autoexec) {
  pc.WriteC("ZKWIN/ZKWIN.EXE", "zkwin");
  pc.WriteC("WINDOWS/WIN.INI", "[windows]\r\nload=\r\n");
  pc.WriteC("AUTOEXEC.BAT", autoexec);
}

// The destination typed without its drive: the removal takes the entry
// that names it whole, and leaves an entry of another directory that ends
// in the same name.
TEST(AutoexecRuns, RemovalTakesTheEntryThatNamesTheDestination) {
  SetupPc pc(Build::kZelkon);
  MakeInstalled(pc, "echo off\r\nPATH C:\\ZKWIN;C:\\DOS;C:\\APPS\\ZKWIN\r\n");
  e2e::SetupResult run = pc.Run(
      "expect ASKPATH\ntype 156 \\ZKWIN\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\n"
      "expect MAINMENU\nclick 109\nclick OK\nexpect Remove directory\nclick Yes\n"
      "expect should be removed from the path statement\nclick Yes\nexpect Your AUTOEXEC.BAT has been updated.\n"
      "click OK\nexpect removal complete.\nclick OK\n",
      {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
  EXPECT_TRUE(InOrder(Lines(run.transcript), {"action click Yes", kUpdated, "end status=0"})) << run.transcript;
  EXPECT_EQ(pc.ReadC("AUTOEXEC.BAT"), "echo off\r\nPATH C:\\DOS;C:\\APPS\\ZKWIN\r\n");
  EXPECT_EQ(pc.ReadC("AUTOEXEC.BAK"), "echo off\r\nPATH C:\\ZKWIN;C:\\DOS;C:\\APPS\\ZKWIN\r\n");
  EXPECT_FALSE(pc.ExistsC("ZKWIN"));
}

const std::string kOld = "echo off\r\npath=c:\\dos;c:\\windows\r\n";
const std::string kNew = "echo off\r\nPATH C:\\ZELKON;c:\\dos;c:\\windows\r\n";
const std::string kRemoved = "echo off\r\nPATH c:\\dos;c:\\windows\r\n";
const std::string kOldSuggestion = "an older suggestion\r\n";

// A Windows 3.0 install into C:\ZELKON that answers the PATH question.
std::string Win30Install(const char* answer) {
  return std::string(
             "expect ASKPATH\ntype 156 C:\\ZELKON\nclick OK\nexpect MAINMENU\nclick 106\nclick OK\n"
             "expect For proper operation\nclick ") +
         answer + "\nexpect AUTOEXEC\nclick OK\nexpect Installation complete.\nclick OK\n";
}

// The removal of that install, answering the PATH question.
std::string Win30Removal(const char* answer) {
  return std::string(
             "expect ASKPATH\ntype 156 C:\\ZELKON\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\n"
             "expect MAINMENU\nclick 109\nclick OK\nexpect Remove directory\nclick Yes\n"
             "expect should be removed from the path statement\nclick ") +
         answer + "\nexpect AUTOEXEC\nclick OK\nexpect removal complete.\nclick OK\n";
}

// The one plain message about AUTOEXEC.BAT in a transcript ("" when none).
std::string OutcomeShown(const std::string& transcript) {
  std::string shown;
  for (const std::string& line : Lines(transcript)) {
    if (line == kUpdated || line == kSuggested || line == kNotUpdated) shown += line;
  }
  return shown;
}

// A full C: hit at every write to the AUTOEXEC files in turn (the host
// reports a full disk as a short write), and failing writes too: AUTOEXEC.BAT is always
// either as it was or wholly changed, AUTOEXEC.BAK is never cut, no
// temporary stays, and the message says what was really written: 58 only
// over a changed AUTOEXEC.BAT, 59 only over a written AUTOEXEC.ZKW, else
// 81. The sweep must meet every outcome its case can have, so it keeps
// reaching the AUTOEXEC.BAT step when the writes before it change; it ends
// at the first ordinary outcome after that.
TEST(AutoexecRuns, AFullDiskAtEveryWriteOfTheAutoexecStep) {
  struct Sweep {
    const char* name;
    bool removal;
    const char* answer;
    const char* fault;         // ":short" or ":fail"
    bool readOnlySuggestion;   // an older AUTOEXEC.ZKW that cannot be replaced
    std::set<std::string> outcomes;  // every message the sweep must meet
  };
  const std::vector<Sweep> sweeps = {
      {"install, Yes, full disk", false, "Yes", ":short", false, {kUpdated, kSuggested}},
      {"install, Yes, failing writes, AUTOEXEC.ZKW read-only", false, "Yes", ":fail", true,
       {kUpdated, kNotUpdated}},
      {"install, No, full disk", false, "No", ":short", false, {kSuggested, kNotUpdated}},
      {"removal, Yes, full disk", true, "Yes", ":short", false, {kUpdated, kSuggested}},
      {"removal, Yes, failing writes, AUTOEXEC.ZKW read-only", true, "Yes", ":fail", true, {kUpdated, kNotUpdated}},
      {"removal, No, full disk", true, "No", ":short", false, {kSuggested, kNotUpdated}},
  };
  for (const Sweep& sweep : sweeps) {
    SCOPED_TRACE(sweep.name);
    const std::string before = sweep.removal ? kNew : kOld;
    const std::string after = sweep.removal ? kRemoved : kNew;
    const std::string suggestionBefore = sweep.readOnlySuggestion ? kOldSuggestion : "";
    std::set<std::string> met;
    for (int write = 1; write <= 8; ++write) {
      SCOPED_TRACE(write);
      SetupPc pc(Build::kZelkon);
      pc.Set("ZKMEDIA_WINVER", "3.0");
      pc.WriteC("AUTOEXEC.BAT", before);
      if (sweep.removal) pc.WriteC("ZELKON/ZKWIN.EXE", "zkwin");
      if (sweep.readOnlySuggestion) {
        pc.WriteC("AUTOEXEC.ZKW", kOldSuggestion);
        fs::permissions(pc.C() / "AUTOEXEC.ZKW", fs::perms::owner_read);
      }
      pc.Set("ZKMEDIA_FAULTS", "write=" + std::to_string(write) + sweep.fault + "@AUTOEXEC");
      e2e::SetupResult run =
          pc.Run(sweep.removal ? Win30Removal(sweep.answer) : Win30Install(sweep.answer), {"A:\\"});

      const std::string bat = pc.ReadC("AUTOEXEC.BAT");
      ASSERT_TRUE(bat == before || bat == after) << bat;
      if (pc.ExistsC("AUTOEXEC.BAK")) {
        EXPECT_EQ(pc.ReadC("AUTOEXEC.BAK"), before);
      }
      const std::string suggestion = pc.ExistsC("AUTOEXEC.ZKW") ? pc.ReadC("AUTOEXEC.ZKW") : "";
      ASSERT_TRUE(suggestion == suggestionBefore || suggestion == after) << suggestion;
      EXPECT_FALSE(pc.ExistsC("AUTOEXEC.$$$"));
      const std::string shown = OutcomeShown(run.transcript);
      if (shown.empty()) {
        // A write before the question failed the run: AUTOEXEC.BAT was not reached.
        EXPECT_EQ(bat, before);
        continue;
      }
      met.insert(shown);
      if (shown == kUpdated) {
        EXPECT_EQ(std::string(sweep.answer), "Yes");
        EXPECT_EQ(bat, after);
        EXPECT_EQ(pc.ReadC("AUTOEXEC.BAK"), before);
      } else if (shown == kSuggested) {
        EXPECT_EQ(bat, before);
        EXPECT_EQ(suggestion, after);
      } else {
        EXPECT_EQ(bat, before);
        EXPECT_EQ(suggestion, suggestionBefore);
      }
      // The run ends as done, or done with a step that failed when the file
      // could not be updated.
      EXPECT_TRUE(InOrder(Lines(run.transcript),
                          {shown, "action click OK", shown == kNotUpdated ? "end status=6" : "end status=0"}))
          << run.transcript;
      // Past the AUTOEXEC.BAT step once every outcome has been met.
      if (met == sweep.outcomes && shown == (std::string(sweep.answer) == "Yes" ? kUpdated : kSuggested)) break;
    }
    EXPECT_EQ(met, sweep.outcomes);
  }
}

// The backup's temporary aimed at by name: it cannot be made, so
// AUTOEXEC.BAT stays as it was and the change is suggested in AUTOEXEC.ZKW.
TEST(AutoexecRuns, ABackupThatCannotBeMadeLeavesAutoexecAlone) {
  for (bool removal : {false, true}) {
    SCOPED_TRACE(removal ? "removal" : "install");
    SetupPc pc(Build::kZelkon);
    pc.Set("ZKMEDIA_WINVER", "3.0");
    pc.WriteC("AUTOEXEC.BAT", removal ? kNew : kOld);
    pc.WriteC("AUTOEXEC.BAK", "an older backup\r\n");
    if (removal) pc.WriteC("ZELKON/ZKWIN.EXE", "zkwin");
    pc.Set("ZKMEDIA_FAULTS", "open=1:5@AUTOEXEC.$$$");
    e2e::SetupResult run = pc.Run(removal ? Win30Removal("Yes") : Win30Install("Yes"), {"A:\\"});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
    EXPECT_EQ(OutcomeShown(run.transcript), kSuggested);
    EXPECT_EQ(pc.ReadC("AUTOEXEC.BAT"), removal ? kNew : kOld);
    EXPECT_EQ(pc.ReadC("AUTOEXEC.BAK"), "an older backup\r\n");
    EXPECT_EQ(pc.ReadC("AUTOEXEC.ZKW"), removal ? kRemoved : kNew);
    EXPECT_FALSE(pc.ExistsC("AUTOEXEC.$$$"));
  }
}

// AUTOEXEC.BAT's rewrite through AUTOEXEC.$$$ failing where the new text
// is forced onto the disk or put in the file's place: the file stays as it
// was, its temporary goes, and the change is suggested in AUTOEXEC.ZKW, as
// when the temporary cannot be made.
TEST(AutoexecRuns, ARewriteThatCannotBeForcedOrPutInPlaceLeavesAutoexecAlone) {
  for (const char* fault : {"fsync=1@AUTOEXEC.$$$", "rename=1@AUTOEXEC.$$$"}) {
    SCOPED_TRACE(fault);
    SetupPc pc(Build::kZelkon);
    pc.Set("ZKMEDIA_WINVER", "3.0");
    pc.WriteC("AUTOEXEC.BAT", kOld);
    pc.Set("ZKMEDIA_FAULTS", fault);
    e2e::SetupResult run = pc.Run(Win30Install("Yes"), {"A:\\"});
    ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
    EXPECT_EQ(OutcomeShown(run.transcript), kSuggested);
    EXPECT_EQ(pc.ReadC("AUTOEXEC.BAT"), kOld);
    EXPECT_EQ(pc.ReadC("AUTOEXEC.ZKW"), kNew);
    EXPECT_FALSE(pc.ExistsC("AUTOEXEC.$$$"));
  }
}

// A destination typed with forward slashes or with "." and ".." names the
// same directory as the entry: the install finds it already there, and the
// removal finds and takes the entry it wrote itself in the form typed.
TEST(AutoexecRuns, ADestinationSpelledAnotherWayNamesItsEntry) {
  const std::string kSlashed = "echo off\r\nPATH C:/ZELKON;c:\\dos;c:\\windows\r\n";
  for (const char* typed : {"C:/ZELKON", "C:\\ZELKON\\.", "C:\\ZELKON\\..\\ZELKON"}) {
    SCOPED_TRACE(typed);
    auto install = [&](const std::string& before) {
      SetupPc pc(Build::kZelkon);
      pc.Set("ZKMEDIA_WINVER", "3.0");
      pc.WriteC("AUTOEXEC.BAT", before);
      e2e::SetupResult run = pc.Run(
          "expect ASKPATH\ntype 156 " + std::string(typed) +
              "\nclick OK\nexpect MAINMENU\nclick 106\nclick OK\nexpect For proper operation\nclick Yes\n"
              "expect AUTOEXEC\nclick OK\nexpect Installation complete.\nclick OK\n",
          {"A:\\"});
      EXPECT_EQ(run.exitCode, 0) << run.err << run.transcript;
      return pc.ReadC("AUTOEXEC.BAT");
    };
    EXPECT_EQ(install(kNew), kNew);
    auto removal = [&](const std::string& before) {
      SetupPc pc(Build::kZelkon);
      pc.Set("ZKMEDIA_WINVER", "3.0");
      pc.WriteC("AUTOEXEC.BAT", before);
      pc.WriteC("ZELKON/ZKWIN.EXE", "zkwin");
      e2e::SetupResult run = pc.Run(
          "expect ASKPATH\ntype 156 " + std::string(typed) +
              "\nclick OK\nexpect Directory exists. Overwrite?\nclick Yes\nexpect MAINMENU\nclick 109\n"
              "click OK\nexpect Remove directory\nclick Yes\nexpect should be removed from the path statement\n"
              "click Yes\nexpect AUTOEXEC\nclick OK\nexpect removal complete.\nclick OK\n",
          {"A:\\"});
      EXPECT_EQ(run.exitCode, 0) << run.err << run.transcript;
      EXPECT_EQ(OutcomeShown(run.transcript), kUpdated) << run.transcript;
      return pc.ReadC("AUTOEXEC.BAT");
    };
    EXPECT_EQ(removal(kNew), kRemoved);
    EXPECT_EQ(removal(kSlashed), kRemoved);
  }
}

// Without AUTOEXEC.BAT nothing needs backing up: Yes makes the file.
TEST(AutoexecRuns, NoAutoexecToBackUp) {
  SetupPc pc(Build::kZelkon);
  pc.Set("ZKMEDIA_WINVER", "3.0");
  e2e::SetupResult run = pc.Run(Win30Install("Yes"), {"A:\\"});
  ASSERT_EQ(run.exitCode, 0) << run.err << run.transcript;
  EXPECT_EQ(OutcomeShown(run.transcript), kUpdated);
  EXPECT_EQ(pc.ReadC("AUTOEXEC.BAT"), "PATH C:\\ZELKON\r\n");
  EXPECT_FALSE(pc.ExistsC("AUTOEXEC.BAK"));
  EXPECT_FALSE(pc.ExistsC("AUTOEXEC.ZKW"));
}

}  // namespace

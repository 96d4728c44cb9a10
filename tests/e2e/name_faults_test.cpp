// Failures of the calls that name files (a rename, an unlink, a mkdir) and
// of the forcing onto the disk (fsync), struck where the setup program
// puts a copied file in place or rewrites a file whole: each is reported,
// and nothing is lost. A reinstall over an earlier install, so that the
// copy replaces files and WIN.INI is rewritten; a fresh install for the
// directories the copy makes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/setup_run.h"

namespace {

using e2e::Build;
using e2e::SampleResponses;
using e2e::SetupPc;

const char* const kWinIni = "[windows]\r\nload=\r\nrun=\r\n";
const char* const kOlder = "the zkwin.exe of an earlier install";
// How the run ends after each failure.
const char* const kFilesNotInstalled =
    "expect Files Not Properly Installed!\nclick OK\nexpect There was an error\nclick OK\n";
const char* const kSettingsNotUpdated =
    "expect The Zelkon for Windows settings could not be updated.\nclick OK\nexpect Installation complete.\nclick OK\n";

TEST(NameFaults, AFailureIsReportedAndLosesNothing) {
  const struct Case {
    const char* fault;
    bool fresh;           // into a C: with nothing installed
    const char* says;     // a line of the transcript
    const char* ending;   // the responses after the choice of what to install
    int status;
    bool olderStays;      // ZKWIN.EXE keeps the earlier install's bytes
    const char* leftBehind;  // the one temporary that may stay
  } cases[] = {
      // The copy's commit: the temporary's rename over the older file.
      {"rename=1@ZKWIN.EXE", false, "toolkit CopyQueueRun failed \"cannot put C:\\\\ZELKON\\\\ZKWIN.EXE in place (DOS error 5)\"",
       kFilesNotInstalled, 4, true, nullptr},
      // The same aimed at the temporary, with the error the plan chooses.
      {"rename=1:29@~STF", false, "toolkit CopyQueueRun failed \"cannot put C:\\\\ZELKON\\\\ZKWIN.EXE in place (DOS error 29)\"",
       kFilesNotInstalled, 4, true, nullptr},
      // A failed copy whose temporary cannot be removed names it; the
      // first file's temporary takes the first name.
      {"unlink=1@~STF,write=1:fail@~STF0000", false,
       "toolkit CopyQueueRun failed \"the temporary C:\\\\ZELKON\\\\~STF0000.TMP could not be removed (DOS error 5)\"",
       kFilesNotInstalled, 4, true, "~STF0000.TMP"},
      // WIN.INI rewritten whole: its temporary forced onto the disk, then
      // put in its place.
      {"fsync=1@WIN.$$$", false, "", kSettingsNotUpdated, 6, false, nullptr},
      {"rename=1@WIN.$$$", false, "", kSettingsNotUpdated, 6, false, nullptr},
      // The destination directory, and one the copy makes below it.
      {"mkdir=1@ZELKON", true, "toolkit DestinationCreate failed \"cannot make C:\\\\ZELKON (DOS error 5)\"",
       "expect Could not create ZKWIN directory.\nclick OK\nexpect MAINMENU\nclick Cancel\nexpect Are you sure\n"
       "click Yes\n",
       4, false, nullptr},
      {"mkdir=1@FILTERS", true, "toolkit CopyQueueRun failed \"cannot make the directory C:\\\\ZELKON\\\\FILTERS (DOS error 5)\"",
       kFilesNotInstalled, 4, false, nullptr},
  };
  // What an install that meets no fault leaves.
  SetupPc clean(Build::kZelkon);
  clean.WriteC("WINDOWS/WIN.INI", kWinIni);
  ASSERT_EQ(clean.Run(SampleResponses("zelkon_unattended.rsp"), {"A:\\"}).exitCode, 0);
  const e2e::Snapshot reference = clean.Take();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    SetupPc pc(Build::kZelkon);
    pc.WriteC("WINDOWS/WIN.INI", kWinIni);
    std::string responses = SampleResponses("zelkon_unattended.rsp");
    if (!c.fresh) {
      e2e::SetupResult first = pc.Run(responses, {"A:\\"});
      ASSERT_EQ(first.exitCode, 0) << first.err << first.transcript;
      pc.WriteC("ZELKON/ZKWIN.EXE", kOlder);
      pc.WriteC("WINDOWS/WIN.INI", kWinIni);
      responses.insert(responses.find("expect MAINMENU"), "expect Directory exists. Overwrite?\nclick Yes\n");
    }
    const e2e::Snapshot before = pc.Take();
    responses.replace(responses.find("expect Installation complete."), std::string::npos, c.ending);
    pc.Set("ZKMEDIA_FAULTS", c.fault);
    const e2e::SetupResult run = pc.Run(responses, {"A:\\"});
    EXPECT_EQ(run.exitCode, c.status) << run.err << run.transcript;
    EXPECT_EQ(run.err, "") << run.transcript;
    if (c.leftBehind) {
      EXPECT_TRUE(pc.ExistsC(std::string("ZELKON/") + c.leftBehind));
    }
    if (*c.says) {
      EXPECT_NE(run.transcript.find(c.says), std::string::npos) << run.transcript;
    }

    // Every file stands whole under its name, with the earlier bytes or
    // those a clean install gives it; WIN.INI as it was; no temporary but
    // the one the transcript names.
    EXPECT_EQ(pc.ReadC("WINDOWS/WIN.INI"), kWinIni);
    if (!c.fresh) {
      EXPECT_EQ(pc.ReadC("ZELKON/ZKWIN.EXE") == kOlder, c.olderStays);
    }
    for (const auto& [path, bytes] : pc.Take()) {
      if (path.rfind("c/", 0) != 0) continue;
      if (path.find("~STF") != std::string::npos || path.find(".$$$") != std::string::npos) {
        EXPECT_TRUE(c.leftBehind != nullptr && path.find(c.leftBehind) != std::string::npos) << path;
        EXPECT_NE(run.transcript.find(path.substr(path.rfind('/') + 1)), std::string::npos) << path;
        continue;
      }
      const auto old = before.find(path);
      const auto installed = reference.find(path);
      EXPECT_TRUE((old != before.end() && old->second == bytes) ||
                  (installed != reference.end() && installed->second == bytes))
          << path;
    }
  }
}

}  // namespace

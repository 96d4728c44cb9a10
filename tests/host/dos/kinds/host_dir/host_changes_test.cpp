// The DOS view of a drive stays true while the host and this layer change
// it: what the host does between two calls is seen by the second, and this
// layer's own creations, renames and deletions keep every name where it
// belongs, case twins and their aliases included.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <thread>

#include "host/dos/kinds/host_dir/listing_cache.h"
#include "tests/support/find_helpers.h"
#include "tests/support/virtual_pc.h"

namespace zktest {
namespace {

using namespace host::dos;
namespace fs = std::filesystem;

class HostChanges : public ::testing::Test {
 protected:
  Dos& dos() { return pc_.dos(); }
  fs::path Host(const std::string& relative) const { return pc_.Root('C') / relative; }
  // Directory times have a granularity; a host change made a tick after
  // the directory's last one is sure to show in them.
  static void NextTick() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }
  std::string OtherName(const char* pattern, const std::string& known) {
    for (const Found& f : FindAll(dos(), pattern, 0)) {
      if (f.name != known) return f.name;
    }
    return "";
  }
  VirtualPc pc_;
};

TEST_F(HostChanges, WhatTheHostDidBetweenTwoCallsIsSeenByTheSecond) {
  struct Case {
    const char* what;
    std::function<void(VirtualPc&)> before;  // host state, then a look through DOS
    std::function<void(Dos&)> look;
    std::function<void(const fs::path&)> change;  // by the host, on drive C:'s root
    std::function<void(Dos&)> expect;
  };
  const Case cases[] = {
      {"a lower-case file appears where DOS found none",
       [](VirtualPc& pc) { pc.WriteFile('C', "d/x", ""); },
       [](Dos& d) { EXPECT_EQ(ReadDos(d, "C:\\D\\NEW.TXT"), "<error 2>"); },
       [](const fs::path& c) { std::FILE* f = std::fopen((c / "d/new.txt").c_str(), "w"); std::fputs("n", f); std::fclose(f); },
       [](Dos& d) { EXPECT_EQ(ReadDos(d, "C:\\D\\NEW.TXT"), "n"); }},
      {"a lower-case file is renamed",
       [](VirtualPc& pc) { pc.WriteFile('C', "d/old.txt", "o"); },
       [](Dos& d) {
         EXPECT_EQ(ReadDos(d, "C:\\D\\OLD.TXT"), "o");
         EXPECT_EQ(ReadDos(d, "C:\\D\\NEW.TXT"), "<error 2>");
       },
       [](const fs::path& c) { fs::rename(c / "d/old.txt", c / "d/new.txt"); },
       [](Dos& d) {
         EXPECT_EQ(ReadDos(d, "C:\\D\\OLD.TXT"), "<error 2>");
         EXPECT_EQ(ReadDos(d, "C:\\D\\NEW.TXT"), "o");
       }},
      {"a case twin sorting first takes the plain name",
       [](VirtualPc& pc) { pc.WriteFile('C', "d/foo.txt", "lower"); },
       [](Dos& d) { EXPECT_EQ(ReadDos(d, "C:\\D\\FOO.TXT"), "lower"); },
       [](const fs::path& c) { std::FILE* f = std::fopen((c / "d/Foo.txt").c_str(), "w"); std::fputs("upper", f); std::fclose(f); },
       [](Dos& d) { EXPECT_EQ(ReadDos(d, "C:\\D\\FOO.TXT"), "upper"); }},
      {"a lower-case directory appears",
       [](VirtualPc& pc) { pc.WriteFile('C', "d/x", ""); },
       [](Dos& d) { EXPECT_EQ(d.ChangeDirectory("C:\\D\\SUB"), kDosPathNotFound); },
       [](const fs::path& c) { fs::create_directory(c / "d/sub"); },
       [](Dos& d) {
         EXPECT_EQ(d.ChangeDirectory("C:\\D\\SUB"), kDosOk);
         EXPECT_EQ(d.ChangeDirectory("C:\\"), kDosOk);
       }},
      {"a file becomes a directory of the same name",
       [](VirtualPc& pc) { pc.WriteFile('C', "d/thing", "file"); },
       [](Dos& d) { EXPECT_EQ(ReadDos(d, "C:\\D\\THING"), "file"); },
       [](const fs::path& c) {
         fs::remove(c / "d/thing");
         fs::create_directory(c / "d/thing");
       },
       [](Dos& d) {
         EXPECT_EQ(ReadDos(d, "C:\\D\\THING"), "<error 5>");
         std::uint8_t attrib = 0;
         EXPECT_EQ(d.GetAttributes("C:\\D\\THING", &attrib), kDosOk);
         EXPECT_EQ(attrib, kAttrDirectory);
       }},
      {"a host file spelled as an alias listed in this run",
       [](VirtualPc& pc) { pc.WriteFile('C', "d/longname_12.txt", "long"); },
       [](Dos& d) { EXPECT_EQ(Names(FindAll(d, "C:\\D\\*.*", 0)), std::vector<std::string>{"LON~Q3N5.TXT"}); },
       [](const fs::path& c) { std::FILE* f = std::fopen((c / "d/LON~Q3N5.TXT").c_str(), "w"); std::fputs("plain", f); std::fclose(f); },
       [](Dos& d) {
         // The alias stays with its entry; the newcomer gets one of its own.
         EXPECT_EQ(ReadDos(d, "C:\\D\\LON~Q3N5.TXT"), "long");
         std::vector<std::string> names = Names(FindAll(d, "C:\\D\\*.*", 0));
         ASSERT_EQ(names.size(), 2u);
         const std::string other = names[0] == "LON~Q3N5.TXT" ? names[1] : names[0];
         EXPECT_NE(std::find(names.begin(), names.end(), "LON~Q3N5.TXT"), names.end());
         EXPECT_EQ(other.substr(0, 4), "LON~");
         EXPECT_EQ(ReadDos(d, ("C:\\D\\" + other).c_str()), "plain");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VirtualPc pc;
    c.before(pc);
    c.look(pc.dos());
    NextTick();
    c.change(pc.Root('C'));
    c.expect(pc.dos());
  }
}

TEST_F(HostChanges, OwnChangesKeepCaseTwinsAndAliasesRight) {
  pc_.WriteFile('C', "d/ReadMe.txt", "first");
  pc_.WriteFile('C', "d/readme.txt", "second");
  const std::string alias = OtherName("C:\\D\\*.*", "README.TXT");
  ASSERT_NE(alias, "");
  const std::string aliasPath = "C:\\D\\" + alias;
  EXPECT_EQ(ReadDos(dos(), "C:\\D\\README.TXT"), "first");
  EXPECT_EQ(ReadDos(dos(), aliasPath.c_str()), "second");

  // The first goes: its twin keeps its alias for the rest of the run, even
  // once the listing is read again, and the plain name is free.
  ASSERT_EQ(dos().Delete("C:\\D\\README.TXT"), kDosOk);
  EXPECT_FALSE(fs::exists(Host("d/ReadMe.txt")));
  EXPECT_EQ(ReadDos(dos(), "C:\\D\\README.TXT"), "<error 2>");
  EXPECT_EQ(ReadDos(dos(), aliasPath.c_str()), "second");
  std::this_thread::sleep_for(ListingCache::kRecentTrust + std::chrono::milliseconds(20));
  EXPECT_EQ(Names(FindAll(dos(), "C:\\D\\*.*", 0)), std::vector<std::string>{alias});
  EXPECT_EQ(ReadDos(dos(), "C:\\D\\README.TXT"), "<error 2>");
  EXPECT_EQ(ReadDos(dos(), aliasPath.c_str()), "second");

  // A name made here takes nothing from anyone; a rename frees the old one.
  int h = 0;
  ASSERT_EQ(dos().Create("C:\\D\\OTHER.TXT", 0, &h), kDosOk);
  dos().Close(h);
  ASSERT_EQ(dos().Rename(aliasPath.c_str(), "C:\\D\\KEPT.TXT"), kDosOk);
  EXPECT_TRUE(fs::exists(Host("d/KEPT.TXT")));
  EXPECT_EQ(ReadDos(dos(), "C:\\D\\KEPT.TXT"), "second");
  EXPECT_EQ(ReadDos(dos(), aliasPath.c_str()), "<error 2>");
  ASSERT_EQ(dos().Create("C:\\D\\README.TXT", 0, &h), kDosOk);
  dos().Close(h);
  EXPECT_TRUE(fs::exists(Host("d/README.TXT")));
  EXPECT_EQ(ReadDos(dos(), "C:\\D\\OTHER.TXT"), "");

  // A name the host spells otherwise is free only once that entry goes.
  pc_.WriteFile('C', "e/Zed.txt", "z1");
  EXPECT_EQ(ReadDos(dos(), "C:\\E\\ZED.TXT"), "z1");
  ASSERT_EQ(dos().Create("C:\\E\\ZED2.TXT", 0, &h), kDosOk);
  dos().Close(h);
  ASSERT_EQ(dos().Rename("C:\\E\\ZED2.TXT", "C:\\E\\ZED.TXT"), kDosAccessDenied);  // the name is taken
  ASSERT_EQ(dos().Delete("C:\\E\\ZED.TXT"), kDosOk);
  EXPECT_FALSE(fs::exists(Host("e/Zed.txt")));
  ASSERT_EQ(dos().Rename("C:\\E\\ZED2.TXT", "C:\\E\\ZED.TXT"), kDosOk);
  EXPECT_TRUE(fs::exists(Host("e/ZED.TXT")));

  // Moves between directories tell both.
  ASSERT_EQ(dos().Rename("C:\\E\\ZED.TXT", "C:\\D\\ZED.TXT"), kDosOk);
  EXPECT_EQ(ReadDos(dos(), "C:\\E\\ZED.TXT"), "<error 2>");
  EXPECT_EQ(ReadDos(dos(), "C:\\D\\ZED.TXT"), "");

  // What a fresh start of the layer sees agrees with all of the above.
  std::vector<std::string> seen = Names(FindAll(dos(), "C:\\D\\*.*", 0));
  pc_.Boot();
  EXPECT_EQ(Names(FindAll(dos(), "C:\\D\\*.*", 0)), seen);
  EXPECT_EQ(seen, (std::vector<std::string>{"KEPT.TXT", "OTHER.TXT", "README.TXT", "ZED.TXT"}));
}

TEST_F(HostChanges, ADriveWhoseDirectoryIsReplacedOrRemoved) {
  TempDir place;
  const fs::path disk = place.path() / "disk";
  fs::create_directory(disk);
  pc_.MapDrive('A', disk);
  pc_.Boot();
  pc_.WriteFile('A', "F.TXT", "one");
  EXPECT_EQ(ReadDos(dos(), "A:\\F.TXT"), "one");

  fs::rename(disk, place.path() / "first");
  fs::create_directory(disk);
  pc_.WriteFile('A', "F.TXT", "two");
  EXPECT_EQ(ReadDos(dos(), "A:\\F.TXT"), "two");

  fs::rename(disk, place.path() / "second");
  std::uint8_t attrib = 0;
  EXPECT_EQ(dos().GetAttributes("A:\\F.TXT", &attrib), kDosNotReady);
  EXPECT_EQ(ReadDos(dos(), "A:\\F.TXT"), "<error 21>");
}

TEST_F(HostChanges, FileTimesAreLocalTimeAcrossSummerTime) {
  const char* saved = std::getenv("TZ");
  const std::string previous = saved ? saved : "";
  ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
  ::tzset();
  struct Case {
    int month, day, hour;
    int utcHour;
  };
  for (const Case& c : {Case{1, 15, 13, 12}, Case{6, 15, 13, 11}, Case{10, 30, 1, 23}}) {
    SCOPED_TRACE(c.month);
    int h = 0;
    ASSERT_EQ(dos().Create("C:\\T.TXT", 0, &h), kDosOk);
    const std::uint16_t time = static_cast<std::uint16_t>((c.hour << 11) | (45 << 5) | 15);
    const std::uint16_t date = static_cast<std::uint16_t>(((1994 - 1980) << 9) | (c.month << 5) | c.day);
    ASSERT_EQ(dos().SetFileTime(h, time, date), kDosOk);
    std::uint16_t t = 0, d = 0;
    ASSERT_EQ(dos().GetFileTime(h, &t, &d), kDosOk);
    EXPECT_EQ(t, time);
    EXPECT_EQ(d, date);
    dos().Close(h);
    struct stat st;
    ASSERT_EQ(::stat(Host("T.TXT").c_str(), &st), 0);
    struct tm utc;
    ::gmtime_r(&st.st_mtime, &utc);
    EXPECT_EQ(utc.tm_hour, c.utcHour);
    EXPECT_EQ(utc.tm_min, 45);
  }
  if (saved) {
    ::setenv("TZ", previous.c_str(), 1);
  } else {
    ::unsetenv("TZ");
  }
  ::tzset();
}

}  // namespace
}  // namespace zktest

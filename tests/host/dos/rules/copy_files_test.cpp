// The batch copy, on the host's own trees and through the per-file calls
// (a pass-through decorator), which must behave alike.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/dos/rules/forwarding_dos.h"
#include "host/dos/faults/faults.h"
#include "host/dos/kinds/host_dir/listing_cache.h"
#include "host/dos/stop/stop_signals.h"
#include "tests/support/virtual_pc.h"

namespace fs = std::filesystem;
using host::dos::CopyJob;
using host::dos::CopyOutcome;
using host::dos::CopyStage;

namespace {

class Watch : public host::dos::CopyWatch {
 public:
  bool Starting(std::size_t job) override {
    started.push_back(job);
    if (onStarting) onStarting(job);
    return !stopAtJob || job != *stopAtJob;
  }
  bool Copied(std::size_t job, std::uint32_t bytes) override {
    ++pieces;
    total += bytes;
    if (onCopied) onCopied(job);
    return stopAtPiece == 0 || pieces < stopAtPiece;
  }
  std::vector<std::size_t> started;
  int pieces = 0;
  int stopAtPiece = 0;  // the Nth piece answers stop
  std::uint64_t total = 0;
  std::optional<std::size_t> stopAtJob;
  std::function<void(std::size_t)> onStarting;
  std::function<void(std::size_t)> onCopied;
};

// Every name below `dir`, with the directories it lies in ("D1/F3.TXT").
std::set<std::string> Tree(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) names.insert(fs::relative(entry.path(), dir).string());
  }
  return names;
}

std::set<std::string> Names(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
  return names;
}

// How the batch is done: on the host with worker threads, on the host by
// the calling thread alone, or through the per-file calls of a decorator
// that changes nothing (the batch copy every service without a shorter
// way has).
enum class Way { kThreads, kNoThreads, kPerFile };

class CopyFilesTest : public testing::TestWithParam<Way> {
 protected:
  void SetUp() override {
    if (GetParam() == Way::kNoThreads) {
      pc.config().copyThreads = 0;
      pc.Boot();
    } else if (GetParam() == Way::kThreads) {
      pc.config().copyThreads = 3;
      pc.Boot();
    }
    pc.WriteFile('C', "SRC/A.TXT", "alpha");
    pc.WriteFile('C', "SRC/B.TXT", "bravo bravo");
    fs::create_directories(pc.Root('C') / "DEST");
    if (GetParam() == Way::kPerFile) decorator = std::make_unique<host::dos::ForwardingDos>(pc.dos());
  }
  host::dos::Dos& dos() { return decorator ? *decorator : pc.dos(); }
  CopyOutcome Copy(const std::vector<CopyJob>& jobs) { return dos().CopyFiles(jobs.data(), jobs.size(), watch); }
  fs::path Dest() const { return pc.Root('C') / "DEST"; }

  zktest::VirtualPc pc;
  std::unique_ptr<host::dos::Dos> decorator;
  Watch watch;
};

TEST_P(CopyFilesTest, ReplacesReadOnlyFilesAndCaseTwinsUnderTheUpperCaseName) {
  pc.WriteFile('C', "DEST/A.TXT", "old alpha, longer");
  fs::permissions(Dest() / "A.TXT", fs::perms::owner_read);
  pc.WriteFile('C', "DEST/b.txt", "old bravo");
  // Seen once, so the kept listing must take the changes.
  host::dos::FindData data{};
  ASSERT_EQ(dos().FindFirst("C:\\DEST\\*.*", 0, &data), host::dos::kDosOk);

  const CopyOutcome outcome = Copy({{"C:\\SRC\\A.TXT", "C:\\DEST\\A.TXT"}, {"C:\\SRC\\B.TXT", "C:\\DEST\\B.TXT"}});
  EXPECT_EQ(outcome.done, 2u);
  EXPECT_EQ(outcome.stage, CopyStage::kNone);
  EXPECT_EQ(watch.started, (std::vector<std::size_t>{0, 1}));
  EXPECT_EQ(watch.total, 5u + 11u);
  // The batch copy gives a case twin the upper-case name; the copy through
  // the DOS calls replaces it in one step, as a whole-file rewrite does,
  // and so keeps its host spelling: to DOS both are B.TXT.
  const char* twin = GetParam() == Way::kPerFile ? "b.txt" : "B.TXT";
  EXPECT_EQ(Names(Dest()), (std::set<std::string>{"A.TXT", twin}));
  EXPECT_EQ(pc.ReadFile('C', "DEST/A.TXT"), "alpha");
  EXPECT_EQ(pc.ReadFile('C', std::string("DEST/") + twin), "bravo bravo");
  EXPECT_EQ(::access((Dest() / "A.TXT").c_str(), W_OK), 0) << "the copy is not read-only";

  // The DOS view has the final names at once, and no temporary.
  std::set<std::string> seen;
  for (int err = dos().FindFirst("C:\\DEST\\*.*", 0, &data); err == host::dos::kDosOk; err = dos().FindNext(&data)) {
    seen.insert(data.name);
  }
  EXPECT_EQ(seen, (std::set<std::string>{"A.TXT", "B.TXT"}));
  int handle = -1;
  ASSERT_EQ(dos().Open("C:\\DEST\\B.TXT", host::dos::kOpenRead, &handle), host::dos::kDosOk);
  dos().Close(handle);
}

TEST_P(CopyFilesTest, StoppingInAFileLeavesNoTemporaryAndTheOlderFileIntact) {
  const std::string big((3u << 20) + 17, 'x');  // several pieces
  pc.WriteFile('C', "SRC/BIG.BIN", big);
  pc.WriteFile('C', "DEST/BIG.BIN", "older");
  watch.stopAtPiece = 2;
  const CopyOutcome outcome = Copy({{"C:\\SRC\\A.TXT", "C:\\DEST\\A.TXT"}, {"C:\\SRC\\BIG.BIN", "C:\\DEST\\BIG.BIN"}});
  EXPECT_TRUE(outcome.cancelled);
  // With workers the big file's pieces may be told while A.TXT is still in
  // hand; the stop then drops both.
  if (GetParam() == Way::kThreads) {
    EXPECT_LE(outcome.done, 1u);
  } else {
    EXPECT_EQ(outcome.done, 1u);
  }
  std::set<std::string> placed = {"BIG.BIN"};
  if (outcome.done == 1) placed.insert("A.TXT");
  EXPECT_EQ(Names(Dest()), placed);
  EXPECT_EQ(pc.ReadFile('C', "DEST/BIG.BIN"), "older");

  // The next batch finds the temporary's name free again.
  watch.stopAtPiece = 0;
  EXPECT_EQ(Copy({{"C:\\SRC\\BIG.BIN", "C:\\DEST\\BIG.BIN"}}).done, 1u);
  EXPECT_EQ(pc.ReadFile('C', "DEST/BIG.BIN"), big);
  EXPECT_EQ(Names(Dest()), placed);
}

// A signal that ends the program in the middle of a file: the files
// before it are in place (with workers, A.TXT may still be in hand while
// the big file's pieces are told), and no temporary outlives the process.
TEST_P(CopyFilesTest, ASignalThatEndsTheProgramLeavesNoTemporary) {
  const std::string big((3u << 20) + 17, 'x');
  pc.WriteFile('C', "SRC/BIG.BIN", big);
  pc.WriteFile('C', "DEST/BIG.BIN", "older");
  pid_t pid = ::fork();
  if (pid == 0) {
    host::dos::stop::Install(host::dos::stop::Mode::kEnd);
    watch.onCopied = [](std::size_t job) {
      if (job == 1) ::raise(SIGTERM);
    };
    Copy({{"C:\\SRC\\A.TXT", "C:\\DEST\\A.TXT"}, {"C:\\SRC\\BIG.BIN", "C:\\DEST\\BIG.BIN"}});
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status));
  if (GetParam() == Way::kThreads && !fs::exists(Dest() / "A.TXT")) {
    EXPECT_EQ(Names(Dest()), (std::set<std::string>{"BIG.BIN"}));
  } else {
    EXPECT_EQ(Names(Dest()), (std::set<std::string>{"A.TXT", "BIG.BIN"}));
    EXPECT_EQ(pc.ReadFile('C', "DEST/A.TXT"), "alpha");
  }
  EXPECT_EQ(pc.ReadFile('C', "DEST/BIG.BIN"), "older");
}

// A second signal ends the program at once while files are still being
// copied ahead of the one in hand: no temporary outlives it, not even one
// made while the marked files were being removed.
TEST_P(CopyFilesTest, ASecondSignalWhileFilesAreCopiedAheadLeavesNoTemporary) {
  std::vector<std::string> sources, destinations;
  for (int i = 0; i < 200; ++i) {
    const std::string name = "F" + std::to_string(i) + ".BIN";
    fs::resize_file(pc.WriteFile('C', "SRC/" + name, name), 256u << 10);
    sources.push_back("C:\\SRC\\" + name);
    destinations.push_back("C:\\DEST\\" + name);
  }
  std::vector<CopyJob> jobs;
  for (std::size_t i = 0; i < sources.size(); ++i) jobs.push_back({sources[i].c_str(), destinations[i].c_str()});
  // The race is narrow: a few rounds make it show.
  for (int round = 0; round < 10; ++round) {
    SCOPED_TRACE(round);
    pid_t pid = ::fork();
    if (pid == 0) {
      host::dos::stop::Install(host::dos::stop::Mode::kTell);
      bool sent = false;
      watch.onCopied = [&](std::size_t job) {
        if (job < 3 || sent) return;
        sent = true;
        ::raise(SIGTERM);  // told: the copy would stop at its next step
        ::raise(SIGINT);   // a second one ends the program here
      };
      dos().CopyFiles(jobs.data(), jobs.size(), watch);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    for (const std::string& name : Names(Dest())) {
      EXPECT_NE(name.rfind("~STF", 0), 0u) << name;
      fs::remove(Dest() / name);
    }
  }
}

TEST_P(CopyFilesTest, StopsAtTheFirstFileItCannotDoAndSaysWhere) {
  fs::create_symlink("/etc/hostname", pc.Root('C') / "SRC/OUT.TXT");  // leads off the drive
  fs::create_symlink("A.TXT", pc.Root('C') / "SRC/IN.TXT");           // stays on it: a file like any
  ASSERT_EQ(::mkfifo((pc.Root('C') / "SRC/PIPE").c_str(), 0600), 0);
  fs::create_directories(Dest() / "DIR.TXT");
  // A directory the host made deeper than DOS would: C:\DEEP\...\ABCDE is
  // 67 characters, so a name of 8.3 in it makes 80.
  fs::create_directories(pc.Root('C') / "DEEP/D0000000/D0000001/D0000002/D0000003/D0000004/D0000005/ABCDE");
  struct Case {
    const char* source;
    const char* destination;
    CopyStage stage;
    int error;
  };
  for (const Case& c : {
           Case{"C:\\SRC\\OUT.TXT", "C:\\DEST\\OUT.TXT", CopyStage::kSource, host::dos::kDosAccessDenied},
           Case{"C:\\SRC\\PIPE", "C:\\DEST\\PIPE", CopyStage::kSource, host::dos::kDosAccessDenied},
           Case{"C:\\SRC\\GONE.TXT", "C:\\DEST\\GONE.TXT", CopyStage::kSource, host::dos::kDosFileNotFound},
           Case{"C:\\NODISK\\A.TXT", "C:\\DEST\\A.TXT", CopyStage::kSource, host::dos::kDosPathNotFound},
           Case{"C:\\SRC\\A.TXT", "C:\\DEST\\NEW\\A.TXT", CopyStage::kDirectory, host::dos::kDosPathNotFound},
           Case{"C:\\SRC\\A.TXT", "C:\\DEST\\DIR.TXT", CopyStage::kPlace, host::dos::kDosAccessDenied},
           Case{"C:\\SRC\\A.TXT",
                "C:\\DEEP\\D0000000\\D0000001\\D0000002\\D0000003\\D0000004\\D0000005\\ABCDE\\ABCDEFGH.TXT",
                CopyStage::kDirectory, host::dos::kDosPathNotFound},
       }) {
    SCOPED_TRACE(c.source + std::string(" to ") + c.destination);
    const CopyOutcome outcome = Copy({{"C:\\SRC\\IN.TXT", "C:\\DEST\\IN.TXT"}, {c.source, c.destination}});
    EXPECT_EQ(outcome.done, 1u);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(outcome.stage, c.stage);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(Names(Dest()), (std::set<std::string>{"IN.TXT", "DIR.TXT"}));
    EXPECT_TRUE(fs::is_directory(Dest() / "DIR.TXT"));
  }
  EXPECT_EQ(pc.ReadFile('C', "DEST/IN.TXT"), "alpha");
  EXPECT_TRUE(fs::is_empty(pc.Root('C') / "DEEP/D0000000/D0000001/D0000002/D0000003/D0000004/D0000005/ABCDE"));
}

// Many files in several directories, so that files after the one in hand
// are under way when the batch stops: it must end as if they had been done
// one by one, with no trace of those after the stop.
TEST_P(CopyFilesTest, ManyFilesEndWhereTheyWouldOneByOne) {
  std::vector<std::string> sources, destinations;
  for (int i = 0; i < 40; ++i) {
    const std::string dir = "D" + std::to_string(i / 15), name = "F" + std::to_string(i) + ".TXT";
    pc.WriteFile('C', "SRC/" + dir + "/" + name, std::string(static_cast<std::size_t>(i) * 1000 + 1, char('a' + i % 26)));
    fs::create_directories(Dest() / dir);
    sources.push_back("C:\\SRC\\" + dir + "\\" + name);
    destinations.push_back("C:\\DEST\\" + dir + "\\" + name);
  }
  fs::remove(pc.Root('C') / "SRC/D1/F25.TXT");
  std::vector<CopyJob> jobs;
  for (std::size_t i = 0; i < sources.size(); ++i) jobs.push_back({sources[i].c_str(), destinations[i].c_str()});

  struct Stop {
    const char* what;
    std::size_t done;
    bool cancelled;
  };
  for (const Stop& stop : {Stop{"a missing source", 25, false}, Stop{"the watcher", 12, true}}) {
    SCOPED_TRACE(stop.what);
    for (const char* dir : {"D0", "D1", "D2"}) {
      fs::remove_all(Dest() / dir);
      fs::create_directories(Dest() / dir);
    }
    if (stop.cancelled) watch.stopAtJob = stop.done;
    const CopyOutcome outcome = Copy(jobs);
    EXPECT_EQ(outcome.done, stop.done);
    EXPECT_EQ(outcome.cancelled, stop.cancelled);
    EXPECT_EQ(outcome.stage, stop.cancelled ? CopyStage::kNone : CopyStage::kSource);
    std::set<std::string> placed = Tree(Dest());
    EXPECT_EQ(placed.size(), stop.done) << "no temporary and nothing after the stop";
    for (std::size_t i = 0; i < stop.done; ++i) {
      const std::string rel = "D" + std::to_string(i / 15) + "/F" + std::to_string(i) + ".TXT";
      EXPECT_EQ(placed.count(rel), 1u) << rel;
      EXPECT_EQ(pc.ReadFile('C', "DEST/" + rel), pc.ReadFile('C', "SRC/" + rel));
    }
  }
}

// A file whose source is what an earlier file of the batch puts in place
// reads the new bytes; of two files with one destination the later wins.
TEST_P(CopyFilesTest, LaterFilesReadWhatEarlierOnesPut) {
  std::vector<std::string> names;
  for (int i = 0; i < 20; ++i) {
    pc.WriteFile('C', "SRC/F" + std::to_string(i) + ".TXT", "filler");
    names.push_back("C:\\SRC\\F" + std::to_string(i) + ".TXT");
    names.push_back("C:\\DEST\\F" + std::to_string(i) + ".TXT");
  }
  pc.WriteFile('C', "DEST/B.TXT", "old");
  std::vector<CopyJob> jobs;
  for (std::size_t i = 0; i < names.size(); i += 2) jobs.push_back({names[i].c_str(), names[i + 1].c_str()});
  jobs.push_back({"C:\\SRC\\A.TXT", "C:\\DEST\\B.TXT"});
  jobs.push_back({"C:\\DEST\\B.TXT", "C:\\DEST\\C.TXT"});
  jobs.push_back({"C:\\SRC\\A.TXT", "C:\\DEST\\D.TXT"});
  jobs.push_back({"C:\\SRC\\B.TXT", "C:\\DEST\\D.TXT"});
  const CopyOutcome outcome = Copy(jobs);
  EXPECT_EQ(outcome.done, jobs.size());
  EXPECT_EQ(pc.ReadFile('C', "DEST/B.TXT"), "alpha");
  EXPECT_EQ(pc.ReadFile('C', "DEST/C.TXT"), "alpha");
  EXPECT_EQ(pc.ReadFile('C', "DEST/D.TXT"), "bravo bravo");
  EXPECT_EQ(Names(Dest()).size(), 23u) << "no temporary left";
}

// A source that is a link into a directory where an earlier file goes reads
// that file's new bytes too, however long the earlier one takes.
TEST_P(CopyFilesTest, ALinkReadsWhatAnEarlierFilePutsWhereItLeads) {
  pc.WriteFile('C', "DEST/X.TXT", "old");
  pc.WriteFile('C', "SRC/BIG.BIN", std::string((2u << 20) + 5, 'n'));
  fs::create_symlink("../DEST/X.TXT", pc.Root('C') / "SRC/LINK.TXT");
  // While the first file is being followed, give a worker every chance to
  // open the link's file ahead of its turn.
  watch.onCopied = [&](std::size_t job) {
    if (job != 0 || watch.pieces != 1) return;
    for (int i = 0; i < 100 && !fs::exists(Dest() / "~STF0001.TMP"); ++i) ::usleep(1000);
  };
  const CopyOutcome outcome = Copy({{"C:\\SRC\\BIG.BIN", "C:\\DEST\\X.TXT"}, {"C:\\SRC\\LINK.TXT", "C:\\DEST\\Y.TXT"}});
  EXPECT_EQ(outcome.done, 2u);
  EXPECT_TRUE(pc.ReadFile('C', "DEST/Y.TXT") == pc.ReadFile('C', "SRC/BIG.BIN")) << "the link was read before its turn";
  EXPECT_EQ(Names(Dest()), (std::set<std::string>{"X.TXT", "Y.TXT"}));
}

// The directory's kept listing, read again while the temporaries stood in
// it, must not go on naming them once they are renamed: each name can be
// created at once after the batch.
TEST_P(CopyFilesTest, TheKeptListingForgetsTheTemporaries) {
  // Long enough in the first file for its directory to be read anew.
  watch.onCopied = [](std::size_t job) {
    if (job == 0) std::this_thread::sleep_for(host::dos::ListingCache::kRecentTrust + std::chrono::milliseconds(50));
  };
  EXPECT_EQ(Copy({{"C:\\SRC\\A.TXT", "C:\\DEST\\A.TXT"}, {"C:\\SRC\\B.TXT", "C:\\DEST\\B.TXT"}}).done, 2u);
  for (const char* name : {"C:\\DEST\\~STF0000.TMP", "C:\\DEST\\~STF0001.TMP"}) {
    SCOPED_TRACE(name);
    int handle = -1;
    ASSERT_EQ(dos().Create(name, 0, &handle), host::dos::kDosOk);
    dos().Close(handle);
    EXPECT_EQ(dos().Delete(name), host::dos::kDosOk);
  }
}

// Another program takes the name a file under way was to be written under:
// its file stays as it is, and the copy goes under another name.
TEST_P(CopyFilesTest, AForeignFileUnderATemporaryNameIsLeftAlone) {
  std::vector<std::string> names;
  for (int i = 0; i < 24; ++i) {
    pc.WriteFile('C', "SRC/F" + std::to_string(i) + ".TXT", "file " + std::to_string(i));
    names.push_back("C:\\SRC\\F" + std::to_string(i) + ".TXT");
    names.push_back("C:\\DEST\\F" + std::to_string(i) + ".TXT");
  }
  std::vector<CopyJob> jobs;
  for (std::size_t i = 0; i < names.size(); i += 2) jobs.push_back({names[i].c_str(), names[i + 1].c_str()});
  // Only the host's batch makes its temporaries without emptying a file.
  if (GetParam() == Way::kPerFile) GTEST_SKIP() << "the per-file calls create by emptying";
  watch.onStarting = [&](std::size_t job) {
    if (job != 1) return;
    for (const char* name : {"~STF0000.TMP", "~STF0010.TMP"}) pc.WriteFile('C', std::string("DEST/") + name, "foreign");
  };
  const CopyOutcome outcome = Copy(jobs);
  EXPECT_EQ(outcome.done, jobs.size());
  EXPECT_EQ(outcome.stage, CopyStage::kNone);
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(pc.ReadFile('C', "DEST/F" + std::to_string(i) + ".TXT"), "file " + std::to_string(i));
  }
  EXPECT_EQ(pc.ReadFile('C', "DEST/~STF0000.TMP"), "foreign");
  EXPECT_EQ(pc.ReadFile('C', "DEST/~STF0010.TMP"), "foreign");
  EXPECT_EQ(Names(Dest()).size(), 26u);
}

// Faults in the host's reads and writes, wherever the batch meets them (a
// worker ahead of the file in hand included): the batch stops at the file
// that failed, says why, and leaves no temporary and the older file as it
// was.
TEST_P(CopyFilesTest, AFailedReadOrWriteStopsTheBatchAtItsFile) {
  fs::resize_file(pc.WriteFile('C', "SRC/BIG.BIN", "big"), 3u << 20);
  pc.WriteFile('C', "DEST/BIG.BIN", "older");
  struct Case {
    const char* faults;
    CopyStage stage;
    int error;
  };
  for (const Case& c : {
           Case{"write=2:fail@~STF", CopyStage::kWrite, host::dos::kDosWriteFault},
           Case{"write=2:short@~STF", CopyStage::kWrite, host::dos::kDosDiskFull},
           Case{"read=2@BIG.BIN", CopyStage::kRead, host::dos::kDosReadFault},
           Case{"read=1@BIG.BIN", CopyStage::kRead, host::dos::kDosReadFault},
       }) {
    SCOPED_TRACE(c.faults);
    host::dos::FaultPlan plan;
    std::string error;
    ASSERT_TRUE(host::dos::ParseFaultPlan(c.faults, &plan, &error)) << error;
    // Every way meets the faults in the table of host calls.
    auto faults = std::make_unique<host::dos::FaultScope>(plan);
    const std::vector<CopyJob> jobs = {{"C:\\SRC\\A.TXT", "C:\\DEST\\A.TXT"},
                                       {"C:\\SRC\\BIG.BIN", "C:\\DEST\\BIG.BIN"}};
    // With the read fault on BIG.BIN alone, A.TXT is put in place first;
    // the write faults count every temporary's writes, so they are asked of
    // the big file alone.
    const bool both = std::string(c.faults).rfind("read", 0) == 0;
    const CopyOutcome outcome = dos().CopyFiles(both ? jobs.data() : jobs.data() + 1, both ? 2 : 1, watch);
    faults.reset();
    EXPECT_EQ(outcome.done, both ? 1u : 0u);
    EXPECT_FALSE(outcome.cancelled);
    EXPECT_EQ(outcome.stage, c.stage);
    EXPECT_EQ(outcome.error, c.error);
    EXPECT_EQ(pc.ReadFile('C', "DEST/BIG.BIN"), "older");
    for (const std::string& name : Names(Dest())) EXPECT_NE(name.rfind("~STF", 0), 0u) << name;
    fs::remove(Dest() / "A.TXT");
  }
}

INSTANTIATE_TEST_SUITE_P(HostAndPerFile, CopyFilesTest, testing::Values(Way::kThreads, Way::kNoThreads, Way::kPerFile),
                         [](const testing::TestParamInfo<Way>& info) {
                           return info.param == Way::kThreads     ? "HostThreads"
                                  : info.param == Way::kNoThreads ? "HostNoThreads"
                                                                  : "PerFile";
                         });

// The copy through the DOS calls never deletes an older file to make room:
// a kill between a delete and a rename would leave the name empty. It puts
// the new file in its place in one step, on a host directory as on an image.
TEST(PerFileCopy, NeverDeletesTheOlderFile) {
  struct Deletes final : host::dos::ForwardingDos {
    using ForwardingDos::ForwardingDos;
    int Delete(const char* path) override {
      deleted.push_back(path);
      return ForwardingDos::Delete(path);
    }
    std::vector<std::string> deleted;
  };
  zktest::VirtualPc pc;
  pc.WriteFile('C', "SRC/A.TXT", "alpha");
  pc.WriteFile('C', "DEST/A.TXT", "older");
  fs::permissions(pc.Root('C') / "DEST/A.TXT", fs::perms::owner_read);
  Deletes dos(pc.dos());
  Watch watch;
  const std::vector<CopyJob> jobs{{"C:\\SRC\\A.TXT", "C:\\DEST\\A.TXT"}};
  const CopyOutcome outcome = dos.CopyFiles(jobs.data(), jobs.size(), watch);
  EXPECT_EQ(outcome.done, 1u);
  EXPECT_EQ(pc.ReadFile('C', "DEST/A.TXT"), "alpha");
  EXPECT_EQ(dos.deleted, std::vector<std::string>{});
}

}  // namespace

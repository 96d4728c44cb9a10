// The copy queue, its space check and the copy run, on a virtual PC.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/dos/faults/faults.h"
#include "host/stf/copy_engine.h"
#include "host/stf/copy_queue.h"
#include "host/stf/inf_source.h"
#include "tests/support/virtual_pc.h"

namespace fs = std::filesystem;

namespace {

using host::stf::CopyQueue;
using host::stf::InfSource;

class Watcher : public host::stf::CopyObserver {
 public:
  void Begin(const host::ui::CopyProgress& start) override {
    beganFiles = start.filesTotal;
    beganBytes = start.bytesTotal;
    began = start;
  }
  bool Progressed(const host::ui::CopyProgress& progress) override {
    ++progressCalls;
    last = progress;
    reports.push_back(progress);
    return cancelAt == 0 || progressCalls < cancelAt;
  }
  bool AskForDisk(const std::string& label, const std::string& path) override {
    asked.push_back(label + "|" + path);
    return onAsk ? onAsk() : false;
  }
  void End(int result) override { ended = result; }
  void Failed(const std::string& reason) override { reasons.push_back(reason); }

  int beganFiles = -1;
  std::uint64_t beganBytes = 0;
  host::ui::CopyProgress began;
  std::vector<host::ui::CopyProgress> reports;
  int progressCalls = 0;
  int cancelAt = 0;  // the Nth progress call answers Cancel
  host::ui::CopyProgress last;
  std::vector<std::string> asked;
  std::function<bool()> onAsk;
  int ended = -1;
  std::vector<std::string> reasons;
};

// Disk 1 is the source directory itself, disk 2 its DISK2 directory. GONE.TXT is named but SetUp
// does not write it; the refusal of [missing] rests on that.
const char kInf[] =
    "[disks]\n"
    "1 = ., \"Disk 1\"\n"
    "2 = DISK2, \"Disk 2\"\n"
    "[main]\n"
    "1, ZKWIN.EXE, from=ZKWIN.EX_\n"
    "1, README.WRI\n"
    "[art]\n"
    "2, PIC.ZKG, dir=SAMPLES\\ART, from=ART\\PIC.ZKG\n"
    "[missing]\n"
    "1, GONE.TXT\n";

// Directories are listed as well as files, with forward slashes, and a missing `dir` gives an
// empty set. Comparing the whole set also catches a temporary file left behind.
std::set<std::string> Listing(const fs::path& dir) {
  std::set<std::string> names;
  if (!fs::exists(dir)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    names.insert(fs::relative(entry.path(), dir).generic_string());
  }
  return names;
}

class CopyTest : public testing::Test {
 protected:
  void SetUp() override {
    pc.WriteFile('C', "SRC/ZKWIN.EX_", "main program");
    pc.WriteFile('C', "SRC/README.WRI", "read me");
    pc.WriteFile('C', "SRC/DISK2/ART/PIC.ZKG", std::string(5000, 'p'));
    std::string reason;
    ASSERT_TRUE(host::stf::ParseInf(kInf, &inf, &reason)) << reason;
  }

  // A failed ASSERT_TRUE returns from this helper only, so the test itself would go on. Sections
  // add up in call order, which the indexes into files() rely on.
  void Queue(const char* section) {
    std::string reason;
    ASSERT_TRUE(queue.AddSection(inf, section, "C:\\SRC", "C:\\DEST", &reason)) << reason;
  }

  fs::path Dest() const { return pc.Root('C') / "DEST"; }

  zktest::VirtualPc pc;
  InfSource inf;
  CopyQueue queue;
  Watcher watcher;
};

TEST_F(CopyTest, CopiesRenamedFilesIntoSubdirectoriesWithTheSourceDate) {
  const auto stamp = fs::file_time_type::clock::now() - std::chrono::hours(24 * 400);
  fs::last_write_time(pc.Root('C') / "SRC/ZKWIN.EX_", stamp);
  Queue("main");
  Queue("ART");
  ASSERT_EQ(queue.files().size(), 3u);
  EXPECT_EQ(queue.files()[2].destination, "C:\\DEST\\SAMPLES\\ART\\PIC.ZKG");

  EXPECT_EQ(host::stf::RunCopy(queue.files(), watcher), host::stf::kCopyDone);
  EXPECT_EQ(watcher.ended, host::stf::kCopyDone);
  EXPECT_EQ(watcher.beganFiles, 3);
  // "main program" is 12 bytes, "read me" 7 and the picture 5000: the gauge's total counts plain
  // file sizes, not allocation units.
  EXPECT_EQ(watcher.beganBytes, 12u + 7u + 5000u);
  EXPECT_EQ(watcher.last.bytesDone, watcher.beganBytes);
  EXPECT_EQ(Listing(Dest()), (std::set<std::string>{"ZKWIN.EXE", "README.WRI", "SAMPLES", "SAMPLES/ART",
                                                     "SAMPLES/ART/PIC.ZKG"}));
  EXPECT_EQ(pc.ReadFile('C', "DEST/ZKWIN.EXE"), "main program");
  EXPECT_EQ(pc.ReadFile('C', "DEST/SAMPLES/ART/PIC.ZKG"), std::string(5000, 'p'));
  // DOS dates are kept to two seconds.
  const auto copied = fs::last_write_time(Dest() / "ZKWIN.EXE");
  EXPECT_LE(std::chrono::abs(copied - stamp), std::chrono::seconds(2));
}

TEST_F(CopyTest, ReplacesAnOlderReadOnlyFile) {
  // Longer than the 7 bytes that replace it, so a tail of the old text would show if the file were
  // written over without being cut.
  pc.WriteFile('C', "DEST/README.WRI", "old text, longer than the new one");
  fs::permissions(Dest() / "README.WRI", fs::perms::owner_read);
  Queue("main");
  EXPECT_EQ(host::stf::RunCopy(queue.files(), watcher), host::stf::kCopyDone);
  EXPECT_EQ(pc.ReadFile('C', "DEST/README.WRI"), "read me");
  EXPECT_EQ(Listing(Dest()), (std::set<std::string>{"ZKWIN.EXE", "README.WRI"}));
}

TEST_F(CopyTest, CancelInTheGaugeLeavesNoHalfFileAndTheOldOneIntact) {
  pc.WriteFile('C', "DEST/README.WRI", "old");
  Queue("main");
  // Calls: before ZKWIN.EXE, after its data, before README.WRI, after its data.
  watcher.cancelAt = 4;
  // The 4th call comes when README.WRI's data is copied but must not yet have taken the old file's
  // place. ZKWIN.EXE was finished before that, and a cancelled run does not take it back.
  EXPECT_EQ(host::stf::RunCopy(queue.files(), watcher), host::stf::kCopyCancelled);
  EXPECT_EQ(watcher.ended, host::stf::kCopyCancelled);
  EXPECT_EQ(pc.ReadFile('C', "DEST/README.WRI"), "old");
  EXPECT_EQ(Listing(Dest()), (std::set<std::string>{"ZKWIN.EXE", "README.WRI"}));
}

TEST_F(CopyTest, AsksForAMissingDiskUntilItIsThereOrCancelled) {
  fs::rename(pc.Root('C') / "SRC/DISK2", pc.Root('C') / "AWAY");
  Queue("art");  // a disk that is not there is queued all the same
  EXPECT_FALSE(queue.files()[0].sized);

  // The prompt names the file it looked for, not the disk's directory.
  EXPECT_EQ(host::stf::RunCopy(queue.files(), watcher), host::stf::kCopyCancelled);
  EXPECT_EQ(watcher.asked, std::vector<std::string>{"Disk 2|C:\\SRC\\DISK2\\ART\\PIC.ZKG"});
  EXPECT_FALSE(fs::exists(Dest() / "SAMPLES/ART/PIC.ZKG"));

  int asks = 0;
  watcher.onAsk = [&] {
    if (++asks == 2) fs::rename(pc.Root('C') / "AWAY", pc.Root('C') / "SRC/DISK2");  // inserted now
    return true;
  };
  EXPECT_EQ(host::stf::RunCopy(queue.files(), watcher), host::stf::kCopyDone);
  EXPECT_EQ(asks, 2);
  EXPECT_EQ(pc.ReadFile('C', "DEST/SAMPLES/ART/PIC.ZKG"), std::string(5000, 'p'));
}

TEST_F(CopyTest, AFileThatCannotBeReadOrWrittenFailsTheCopy) {
  pc.WriteFile('C', "DEST/README.WRI", "old");
  Queue("main");
  struct Case {
    const char* name;
    host::dos::FaultPlan plan;
    const char* reason;
  };
  host::dos::FaultPlan readFault;
  readFault.failRead = 1;  // README.WRI's first read, however many ZKWIN.EXE takes
  readFault.readNameFilter = "README.WRI";
  host::dos::FaultPlan shortWrite;
  shortWrite.failWrite = 2;
  shortWrite.shortWrite = true;
  for (const Case& c : {Case{"read", readFault, "cannot read C:\\SRC\\README.WRI"},
                        Case{"disk full", shortWrite, "the disk is full"}}) {
    SCOPED_TRACE(c.name);
    Watcher w;
    host::dos::FaultScope faults(c.plan);
    EXPECT_EQ(host::stf::RunCopy(queue.files(), w), host::stf::kCopyFailed);
    ASSERT_EQ(w.reasons.size(), 1u);
    EXPECT_NE(w.reasons[0].find(c.reason), std::string::npos) << w.reasons[0];
    EXPECT_EQ(pc.ReadFile('C', "DEST/README.WRI"), "old");
    EXPECT_EQ(Listing(Dest()), (std::set<std::string>{"ZKWIN.EXE", "README.WRI"}));
  }
}

TEST_F(CopyTest, ADirectoryStandingAtAFilesNameFailsTheCopy) {
  // The directory stands where the second file goes: ZKWIN.EXE is copied before the run fails, and
  // the directory stays in the listing.
  fs::create_directories(Dest() / "README.WRI");
  Queue("main");
  EXPECT_EQ(host::stf::RunCopy(queue.files(), watcher), host::stf::kCopyFailed);
  ASSERT_EQ(watcher.reasons.size(), 1u);
  EXPECT_NE(watcher.reasons[0].find("a directory has that name"), std::string::npos);
  EXPECT_EQ(Listing(Dest()), (std::set<std::string>{"ZKWIN.EXE", "README.WRI"}));
}

// A DOS path on C: of exactly `length` characters below `top`.
std::string DeepBelow(const char* top, std::size_t length) {
  // Adds names of up to 8 characters, each costing one more for its backslash. With 10 left, a
  // full name would leave 1, room for a backslash and no name, so 7 are taken and 2 remain. From
  // C:\DEST (7) to 53 the gap goes 46, 37, 28, 19, 10, 2, 0. `length` must not be just one more
  // than the size of `top`.
  std::string path = top;
  while (path.size() < length) {
    const std::size_t left = length - path.size();
    path += "\\" + std::string(left > 9 ? (left == 10 ? 7 : 8) : left - 1, 'D');
  }
  return path;
}

// Where a DOS path of C: lies on the host.
fs::path HostPathOf(const zktest::VirtualPc& pc, std::string dosPath) {
  // Takes the path by value because it is rewritten in place. The first three characters, the
  // drive and its root, are dropped: joining a rooted path to pc.Root('C') would throw the root
  // away. The path must therefore be absolute.
  for (char& c : dosPath) {
    if (c == '\\') c = '/';
  }
  return pc.Root('C') / dosPath.substr(3);
}

// Unlike Listing this leaves directories out, so the tree made for the current directory does not
// count as something copied.
std::vector<std::string> FilesBelow(const fs::path& dir) {
  std::vector<std::string> files;
  if (!fs::exists(dir)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  }
  return files;
}

// Every queued name is measured, as DOS resolves it, before the first file
// moves: SAMPLES\ART below a destination of 53 characters is 65, one past
// what a directory may have, so nothing is copied; at 52 all is.
TEST_F(CopyTest, APathTooLongForDosFailsTheCopyBeforeAnyFileMoves) {
  const std::string fits = DeepBelow("C:\\FITS", 52);
  const std::string tooDeep = DeepBelow("C:\\DEST", 53);
  ASSERT_EQ(tooDeep.size(), 53u);
  {
    CopyQueue q;
    std::string reason;
    ASSERT_TRUE(q.AddSection(inf, "main", "C:\\SRC", fits, &reason)) << reason;
    ASSERT_TRUE(q.AddSection(inf, "art", "C:\\SRC", fits, &reason)) << reason;
    EXPECT_EQ(host::stf::RunCopy(q.files(), watcher), host::stf::kCopyDone);
    EXPECT_EQ(FilesBelow(pc.Root('C') / "FITS").size(), 3u);
  }

  // The same length reached from the current directory by a short name.
  const std::string cwd = DeepBelow("C:\\DEST", 44);
  // The directory must exist before it can be made current. Its 44 characters, a backslash and the
  // 8 of ABCDEFGH come to 53, the same depth as `tooDeep`.
  fs::create_directories(HostPathOf(pc, cwd));
  ASSERT_EQ(pc.dos().ChangeDirectory(cwd.c_str()), host::dos::kDosOk);
  struct Case {
    const char* name;
    std::string destination;
  };
  for (const Case& c : {Case{"absolute", tooDeep}, Case{"relative", "ABCDEFGH"}}) {
    SCOPED_TRACE(c.name);
    CopyQueue q;
    std::string reason;
    // The files of [main] go first in the queue and lie less deep, so a check made file by file
    // would have copied them before reaching the picture.
    ASSERT_TRUE(q.AddSection(inf, "main", "C:\\SRC", c.destination, &reason)) << reason;
    ASSERT_TRUE(q.AddSection(inf, "art", "C:\\SRC", c.destination, &reason)) << reason;
    Watcher w;
    EXPECT_EQ(host::stf::RunCopy(q.files(), w), host::stf::kCopyFailed);
    EXPECT_EQ(w.ended, host::stf::kCopyFailed);
    EXPECT_EQ(w.progressCalls, 0);
    ASSERT_EQ(w.reasons.size(), 1u);
    // The reason gives the name as it was queued, relative or not, but the length as resolved: 53
    // plus the 12 of \SAMPLES\ART is 65.
    EXPECT_NE(w.reasons[0].find(c.destination + "\\SAMPLES\\ART\\PIC.ZKG"), std::string::npos) << w.reasons[0];
    EXPECT_NE(w.reasons[0].find("65"), std::string::npos) << w.reasons[0];
    EXPECT_EQ(FilesBelow(Dest()), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(HostPathOf(pc, tooDeep)));
  }
}

TEST_F(CopyTest, QueuingRefusesUnknownSectionsAndFilesMissingFromTheirDisk) {
  std::string reason;
  EXPECT_FALSE(queue.AddSection(inf, "nosuch", "C:\\SRC", "C:\\DEST", &reason));
  EXPECT_NE(reason.find("no section [nosuch]"), std::string::npos);
  Queue("main");
  EXPECT_FALSE(queue.AddSection(inf, "missing", "C:\\SRC", "C:\\DEST", &reason));
  EXPECT_NE(reason.find("C:\\SRC\\GONE.TXT, which is not on Disk 1"), std::string::npos) << reason;
  EXPECT_EQ(queue.files().size(), 2u);  // the earlier section stays queued
}

TEST_F(CopyTest, SpaceCheckRoundsEachFileUpToTheAllocationUnit) {
  host::dos::DriveInfo info{};
  ASSERT_EQ(pc.dos().GetDriveInfo(2, &info), host::dos::kDosOk);
  const std::uint64_t unit = info.bytesPerCluster;
  // With a unit of one byte there would be no rounding to see.
  ASSERT_GT(unit, 1u);
  std::string summary;
  EXPECT_EQ(queue.Shortfall(&summary), 0);  // nothing queued

  Queue("main");  // two files of a few bytes: one unit each
  Queue("art");   // 5000 bytes
  // Rounds up by whole division: with a unit of 2048, 5000 becomes 7047 / 2048 = 3 units, 6144
  // bytes, and the two small files add 4096, 10240 in all.
  const std::uint64_t needed = 2 * unit + (5000 + unit - 1) / unit * unit;
  struct Case {
    std::uint64_t free;
    std::int32_t shortfall;
  };
  // The result is the bytes needed less the bytes free: one byte too few gives 1, 100 to spare
  // give -100. The queue is filled once, so Shortfall has to ask for the free space at each call.
  for (const Case& c : {Case{needed, 0}, Case{needed - 1, 1}, Case{0, static_cast<std::int32_t>(needed)},
                        Case{needed + 100, -100}}) {
    pc.SetFreeCap('C', c.free);
    pc.Boot();
    EXPECT_EQ(queue.Shortfall(&summary), c.shortfall) << c.free << " free: " << summary;
  }
}

// Two disks, the second not in its drive when the files are queued (as
// with a set of diskettes): what the totals hold and how the bar moves,
// by what the INF says of the second disk's files. The first disk holds
// A.DAT (1000 bytes), the second B.DAT (3000) and C.DAT (500).
TEST(CopyBar, CountsWhatIsToComeNeverGoesBackAndFillsWithTheLastFile) {
  struct Case {
    const char* name;
    std::string lines;         // of the second disk's files
    std::uint64_t bytesTotal;  // what copy begin reports
    int unsized;
    int atDisk2;  // the bar's figure as the second disk's first file starts
  };
  const Case cases[] = {
      {"sizes given", "2, B.DAT, size=3000\n2, C.DAT, size=500\n", 4500, 0, 1000 * 100 / 4500},
      // B.DAT is far longer than said: its share ends at 100 bytes.
      {"a size too small", "2, B.DAT, size=100\n2, C.DAT, size=500\n", 1600, 0, 1000 * 100 / 1600},
      // B.DAT weighs as the average of A.DAT and C.DAT.
      {"a size unknown", "2, B.DAT\n2, C.DAT, size=500\n", 1500, 1, 1000 * 100 / 2250},
      // Only A.DAT's size is known: the others weigh 1000 each.
      {"no size given", "2, B.DAT\n2, C.DAT\n", 1000, 2, 33},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    zktest::VirtualPc pc;
    pc.WriteFile('C', "SRC/A.DAT", std::string(1000, 'a'));
    pc.WriteFile('C', "AWAY/B.DAT", std::string(3000, 'b'));
    pc.WriteFile('C', "AWAY/C.DAT", std::string(500, 'c'));
    InfSource inf;
    std::string reason;
    ASSERT_TRUE(host::stf::ParseInf("[disks]\n1 = .\n2 = DISK2\n[s]\n1, A.DAT\n" + c.lines, &inf, &reason))
        << reason;
    CopyQueue queue;
    ASSERT_TRUE(queue.AddSection(inf, "s", "C:\\SRC", "C:\\DEST", &reason)) << reason;
    Watcher watcher;
    watcher.onAsk = [&] {
      fs::rename(pc.Root('C') / "AWAY", pc.Root('C') / "SRC/DISK2");
      return true;
    };
    ASSERT_EQ(host::stf::RunCopy(queue.files(), watcher), host::stf::kCopyDone);
    EXPECT_EQ(watcher.began.filesTotal, 3);
    EXPECT_EQ(watcher.began.bytesTotal, c.bytesTotal);
    EXPECT_EQ(watcher.began.filesUnsized, c.unsized);
    EXPECT_EQ(pc.ReadFile('C', "DEST/B.DAT"), std::string(3000, 'b'));

    std::uint64_t before = 0;
    int figureBefore = 0;
    std::optional<int> atDisk2;
    for (const host::ui::CopyProgress& p : watcher.reports) {
      EXPECT_GE(p.barDone, before) << "the bar went back";
      EXPECT_LE(p.barDone, p.barTotal);
      EXPECT_EQ(p.barTotal, watcher.began.barTotal);
      const int figure = host::ui::GaugePercent(p);
      EXPECT_GE(figure, figureBefore);
      EXPECT_LT(figure, 100) << "full before the last file is in place";
      before = p.barDone;
      figureBefore = figure;
      if (!atDisk2 && p.file == "C:\\DEST\\B.DAT") atDisk2 = figure;
    }
    EXPECT_EQ(atDisk2, c.atDisk2);
    EXPECT_EQ(watcher.reports.back().bytesDone, 4500u);  // every byte moved, whatever the INF said
    host::ui::CopyProgress done = watcher.reports.back();
    done.filesDone = done.filesTotal;
    EXPECT_EQ(host::ui::GaugePercent(done), 100);
  }
}

// The space check counts what the copy will write: a file of a disk not
// in its drive by its size=, one with none as one allocation unit.
TEST(CopyBar, TheSpaceCheckCountsTheSizesOfDisksNotThere) {
  zktest::VirtualPc pc;
  host::dos::DriveInfo info{};
  ASSERT_EQ(pc.dos().GetDriveInfo(2, &info), host::dos::kDosOk);
  const std::uint64_t unit = info.bytesPerCluster;
  InfSource inf;
  std::string reason;
  ASSERT_TRUE(host::stf::ParseInf("[disks]\n2 = DISK2\n[s]\n2, B.DAT, size=" + std::to_string(10 * unit + 1) +
                                      "\n2, C.DAT\n",
                                  &inf, &reason))
      << reason;
  pc.WriteFile('C', "SRC/README.TXT", "the first disk");
  CopyQueue queue;
  ASSERT_TRUE(queue.AddSection(inf, "s", "C:\\SRC", "C:\\DEST", &reason)) << reason;
  const std::uint64_t needed = 11 * unit + unit;
  pc.SetFreeCap('C', needed - 1);
  pc.Boot();
  std::string summary;
  EXPECT_EQ(queue.Shortfall(&summary), 1) << summary;
  pc.SetFreeCap('C', needed);
  pc.Boot();
  EXPECT_EQ(queue.Shortfall(&summary), 0) << summary;
}

// Queuing accepts a destination on a drive that is not there; the space check is where it comes
// out, with -1 and a summary that names the drive.
TEST_F(CopyTest, SpaceCheckOfAnAbsentDriveFailsItself) {
  std::string reason;
  ASSERT_TRUE(queue.AddSection(inf, "main", "C:\\SRC", "Q:\\DEST", &reason)) << reason;
  std::string summary;
  EXPECT_EQ(queue.Shortfall(&summary), -1);
  EXPECT_NE(summary.find("Q:"), std::string::npos);
}

}  // namespace

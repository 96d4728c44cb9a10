// zkdisk end to end: the real binary over temporary files, mtools and
// fsck.fat as judges of what it writes, images damaged on purpose for check.
#include <fcntl.h>
#include <gtest/gtest.h>

#include <unistd.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/fat_judges.h"

namespace fs = std::filesystem;
using namespace fattest;

namespace {

// Drives the built zkdisk binary through a shell and checks its exit status, its printed text and
// the images it leaves. Each test works in its own scratch directory: it formats an image there,
// fills it with zkdisk or mtools, and reads it back with the other tool where it can, so that an
// error shared by zkdisk's reading and writing can't hide. The damage tests add a second route: a
// good image is read into memory, patched at fixed FAT12 offsets and written back before zkdisk
// sees it again. Those patches count on the exact clusters and root slots that a fresh image gives
// its two files.
const std::string kZkdisk = std::string(ZK_BINARY_DIR) + "/bin/zkdisk";

class ZkdiskTest : public ::testing::Test {
 protected:
  // The test's name and the process id together keep tests that run at once out of each other's
  // files. Removing the directory first clears what a killed run with the same id may have left.
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zk-zkdisk-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "-" +
            std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The arguments reach the shell as they stand, so a caller must Quote each path itself.
  RunResult Zkdisk(const std::string& args) { return Shell(Quote(kZkdisk) + " " + args); }

  // Sets access and modification time alike, to whole seconds. The bytes have to be written first,
  // since writing would move the modification time again.
  void WriteStamped(const fs::path& path, const std::string& bytes, std::time_t when) {
    fs::create_directories(path.parent_path());
    WriteHostFile(path, bytes);
    struct timespec times[2] = {{when, 0}, {when, 0}};
    ::utimensat(AT_FDCWD, path.c_str(), times, 0);
  }

  fs::path dir_;
};

std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  // Minus one lets mktime work out whether daylight saving held on that date; a fixed 0 would put
  // the summer dates an hour off in many zones.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

// One host file together with the name and the contents expected of it on the image. `when` is the
// host's time, before the rounding that FAT forces on it.
struct TreeFile {
  const char* host;  // below the tree
  const char* dos;   // as mtools names it
  std::size_t size;
  std::time_t when;
};

TEST_F(ZkdiskTest, TreePutInReadsBackThroughMtoolsWithNamesAndDates) {
  // The dates probe the limits of a FAT time stamp: 12:34:57 and 08:00:01 have odd seconds, which
  // it can't hold, 1980-01-01 is its earliest day, and 1975 lies before it. The empty file needs
  // no cluster at all.
  const std::vector<TreeFile> files = {
      {"readme.txt", "README.TXT", 1234, LocalTime(1994, 5, 3, 12, 34, 57)},
      {"EMPTY", "EMPTY", 0, LocalTime(1999, 12, 31, 23, 59, 58)},
      {"sub/data.bin", "SUB/DATA.BIN", 30000, LocalTime(2003, 2, 1, 8, 0, 1)},
      {"sub/deeper/x.1", "SUB/DEEPER/X.1", 512, LocalTime(1980, 1, 1, 0, 0, 0)},
      {"sub/deeper/old.dat", "SUB/DEEPER/OLD.DAT", 77, LocalTime(1975, 6, 1, 10, 0, 0)},
  };
  fs::path tree = dir_ / "tree";
  // Seeds follow the table's order from 1, so DATA.BIN is pattern 3 and X.1 is pattern 4; the
  // checks after `get` use those numbers, and reordering the table would break them.
  unsigned seed = 1;
  for (const TreeFile& f : files) WriteStamped(tree / f.host, Pattern(f.size, seed++), f.when);

  // `base` is the byte where the volume starts in the image, and `dosDir` is where put places the
  // tree, empty for the root.
  struct Target {
    const char* size;
    const char* extra;
    std::uint64_t base;
    const char* dosDir;
  };
  // The 32M image is partitioned, its volume starting at sector 63, byte 32256. INST/ALL doesn't
  // exist on the new volume, so put has to create both levels. All three sizes use one path, so
  // format also has to replace an image of another size.
  for (const Target& t : {Target{"1.44M", "--label zkdisk1", 0, ""}, Target{"32M", "", 63 * 512, "INST/ALL"},
                          Target{"1.68M", "--label DMF", 0, ""}}) {
    SCOPED_TRACE(t.size);
    fs::path image = dir_ / "disk.img";
    RunResult format = Zkdisk("format " + Quote(image) + " " + t.size + " " + t.extra);
    ASSERT_EQ(format.status, 0) << format.output;
    RunResult put = Zkdisk("put " + Quote(image) + " " + Quote(tree) + " " + t.dosDir);
    ASSERT_EQ(put.status, 0) << put.output;
    RunResult check = Zkdisk("check " + Quote(image));
    EXPECT_EQ(check.status, 0) << check.output;
    // mtools takes the volume's offset after @@, as in disk.img@@32256; without it, it would read
    // the partition table as a boot sector.
    std::string target = Quote(image) + (t.base ? "@@" + std::to_string(t.base) : "");
    std::string prefix = *t.dosDir ? std::string(t.dosDir) + "/" : "";
    seed = 1;
    for (const TreeFile& f : files) {
      SCOPED_TRACE(f.dos);
      std::string expected = Pattern(f.size, seed++);
      fs::path out = dir_ / "out.bin";
      // Without this, a copy that wrote nothing could pass on the previous file's bytes.
      fs::remove(out);
      RunResult copy = Shell("mcopy -n -m -i " + target + " '::/" + prefix + f.dos + "' " + Quote(out));
      ASSERT_EQ(copy.status, 0) << copy.output;
      EXPECT_EQ(ReadHostFile(out), expected);
      struct stat info {};
      ::stat(out.c_str(), &info);
      // FAT keeps seconds in steps of two, so an odd second rounds down: 12:34:57 comes back as
      // 12:34:56. Halving the epoch time does the same, as zone offsets are whole minutes here.
      // The 1975 file is raised to the first moment of 1980.
      std::time_t want = f.when < LocalTime(1980, 1, 1, 0, 0, 0) ? LocalTime(1980, 1, 1, 0, 0, 0) : f.when / 2 * 2;
      EXPECT_EQ(info.st_mtime, want);
    }
    // Only where the volume starts at byte 0, since the judge is given the whole image and no
    // offset.
    if (t.base == 0) ExpectClean(image);

    // get brings the same tree back out.
    fs::path back = dir_ / "back";
    fs::remove_all(back);
    // The path inside the image ends at SUB, and only that last part is recreated: /INST/ALL/SUB
    // also lands in back/SUB.
    RunResult get = Zkdisk("get " + Quote(image) + " '/" + prefix + "SUB' " + Quote(back));
    ASSERT_EQ(get.status, 0) << get.output;
    EXPECT_EQ(ReadHostFile(back / "SUB" / "DATA.BIN"), Pattern(30000, 3));
    EXPECT_EQ(ReadHostFile(back / "SUB" / "DEEPER" / "X.1"), Pattern(512, 4));
    EXPECT_EQ(fs::file_size(back / "SUB" / "DEEPER" / "OLD.DAT"), 77u);
  }
}

TEST_F(ZkdiskTest, LsListsEntriesInOnDiskOrderWithTheirFields) {
  fs::path image = dir_ / "disk.img";
  ASSERT_EQ(Zkdisk("format " + Quote(image) + " 720K --label ZK").status, 0);
  // mtools writes the entries, so their order is not ours.
  WriteHostFile(dir_ / "b", "bb");
  WriteHostFile(dir_ / "a", "a");
  // The order ZULU.TXT, DIR, ALPHA is neither alphabetical nor directories first, so a listing
  // that sorts would fail the line checks below.
  MustRun("mcopy -i " + Quote(image) + " " + Quote(dir_ / "b") + " ::/ZULU.TXT");
  MustRun("mmd -i " + Quote(image) + " ::/DIR");
  MustRun("mcopy -i " + Quote(image) + " " + Quote(dir_ / "a") + " ::/ALPHA");
  MustRun("mattrib -i " + Quote(image) + " +r +h ::/ALPHA");
  RunResult ls = Zkdisk("ls " + Quote(image));
  ASSERT_EQ(ls.status, 0) << ls.output;
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < ls.output.size()) {
    std::size_t end = ls.output.find('\n', start);
    lines.push_back(ls.output.substr(start, end - start));
    start = end + 1;
  }
  // The label counts as an entry: ZK, ZULU.TXT, DIR and ALPHA make four.
  ASSERT_EQ(lines.size(), 4u) << ls.output;
  EXPECT_EQ(lines[0].substr(0, 12), "ZK          ");
  EXPECT_EQ(lines[1].substr(0, 20), "ZULU.TXT     -----A ");
  EXPECT_NE(lines[1].find(" 2 "), std::string::npos) << lines[1];
  EXPECT_EQ(lines[2].substr(0, 19), "DIR          ----D-");
  EXPECT_EQ(lines[3].substr(0, 19), "ALPHA        RH---A");
  RunResult sub = Zkdisk("ls " + Quote(image) + " DIR");
  EXPECT_EQ(sub.status, 0);
  EXPECT_EQ(sub.output.substr(0, 2), ". ");
  // Recursive: each directory's entries after a line naming it, nested
  // directories below their parents, the rest of the listing unchanged.
  MustRun("mmd -i " + Quote(image) + " ::/DIR/INNER");
  MustRun("mcopy -i " + Quote(image) + " " + Quote(dir_ / "a") + " ::/DIR/INNER/DEEP.TXT");
  RunResult all = Zkdisk("ls " + Quote(image) + " -r");
  ASSERT_EQ(all.status, 0) << all.output;
  EXPECT_EQ(all.output.substr(0, ls.output.size()), ls.output);
  std::size_t dir = all.output.find("\n\\DIR:\n. ");
  std::size_t inner = all.output.find("\n\\DIR\\INNER:\n. ");
  std::size_t deep = all.output.find("\nDEEP.TXT     -----A          1 ");
  // npos is the largest value, so a missing heading could pass one comparison alone. The chain dir
  // < inner < deep, with deep found, proves that all three are there and in order.
  EXPECT_NE(dir, std::string::npos) << all.output;
  EXPECT_LT(dir, inner) << all.output;
  EXPECT_LT(inner, deep) << all.output;
  EXPECT_NE(deep, std::string::npos) << all.output;
  // A recursive listing that starts at DIR opens with its entries and no heading; only the
  // directories below get one.
  RunResult below = Zkdisk("ls " + Quote(image) + " -r DIR");
  EXPECT_EQ(below.status, 0);
  EXPECT_EQ(below.output.substr(0, 2), ". ");
  EXPECT_NE(below.output.find("\n\\DIR\\INNER:\n"), std::string::npos) << below.output;
}

TEST_F(ZkdiskTest, ErrorsNameTheFileAndExitCodesTellThemApart) {
  fs::path image = dir_ / "disk.img";
  ASSERT_EQ(Zkdisk("format " + Quote(image) + " 360K").status, 0);
  fs::create_directories(dir_ / "bad" / "ok");
  WriteHostFile(dir_ / "bad" / "ok" / "fine.txt", "x");
  // The valid fine.txt beside it would show up on the image if put wrote files before it had
  // checked every name.
  WriteHostFile(dir_ / "bad" / "ok" / "much too long.text", "x");
  fs::create_directories(dir_ / "twins");
  // Two files on a case-sensitive host, but one DOS name, so put can't store both.
  WriteHostFile(dir_ / "twins" / "NAME.TXT", "1");
  WriteHostFile(dir_ / "twins" / "name.txt", "2");
  fs::path garbage = dir_ / "garbage.img";
  WriteHostFile(garbage, Pattern(100000, 9));
  // 64 directories below the root are as deep as a listing walks; 65 are not.
  std::string deep;
  // Builds D1/D2/.../D65, with no slash before the first level.
  for (int level = 1; level <= 65; level++) deep += (level > 1 ? "/" : "") + std::string("D") + std::to_string(level);
  fs::create_directories(dir_ / "deep" / deep);
  // Cutting at the last slash drops D65, which leaves a tree of exactly 64 levels.
  fs::create_directories(dir_ / "deep64" / deep.substr(0, deep.rfind('/')));

  struct Case {
    std::string args;
    int status;
    std::string says;  // in the message
  };
  // Status 2 stands for a wrong command line or an image that can't be used, 1 for a name, label
  // or tree that is refused or not found. The put into missing.img expects 1 and NAME.TXT: the
  // tree's names are checked before the image is opened.
  const std::vector<Case> cases = {
      {"", 2, "usage:"},
      {"frobnicate x", 2, "usage:"},
      {"format " + Quote(dir_ / "n.img"), 2, "usage:"},
      {"format " + Quote(dir_ / "n.img") + " 1.44M --label", 2, "usage:"},
      {"format " + Quote(dir_ / "n.img") + " 1.4M", 2, "unknown size"},
      {"format " + Quote(dir_ / "n.img") + " 1.44M --whole", 2, "--whole"},
      {"format " + Quote(dir_ / "n.img") + " 1.44M --label BAD.LABEL", 1, "BAD.LABEL"},
      {"ls", 2, "usage:"},
      {"ls " + Quote(image) + " A B", 2, "usage:"},
      {"ls " + Quote(image) + " -r -r", 2, "usage:"},
      {"get " + Quote(image) + " X", 2, "usage:"},
      {"put " + Quote(image) + " " + Quote(dir_ / "bad"), 1, "much too long.text"},
      {"put " + Quote(image) + " " + Quote(dir_ / "twins"), 1, "NAME.TXT"},
      {"put " + Quote(image) + " " + Quote(dir_ / "none"), 1, "none"},
      {"put " + Quote(image) + " " + Quote(dir_ / "deep"), 1, "D65: more than 64 directories deep below the root"},
      {"ls " + Quote(image) + " NOSUCH", 1, "NOSUCH"},
      {"get " + Quote(image) + " NOSUCH.TXT " + Quote(dir_ / "o"), 1, "NOSUCH.TXT"},
      {"ls " + Quote(garbage), 2, "garbage.img"},
      {"put " + Quote(dir_ / "missing.img") + " " + Quote(dir_ / "twins"), 1, "NAME.TXT"},
      {"check " + Quote(garbage), 2, "garbage.img"},
      {"check " + Quote(dir_ / "missing.img"), 2, "missing.img"},
      {"ls " + Quote(dir_ / "missing.img"), 2, "missing.img"},
  };
  for (const Case& c : cases) {
    RunResult result = Zkdisk(c.args);
    EXPECT_EQ(result.status, c.status) << c.args << "\n" << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << c.args << "\n" << result.output;
  }
  // A refused tree leaves nothing behind: every name is checked first.
  RunResult ls = Zkdisk("ls " + Quote(image));
  EXPECT_EQ(ls.output, "");
  // The deepest tree that is allowed must both go in and be listed, so put's limit and the walk's
  // limit agree.
  ASSERT_EQ(Zkdisk("put " + Quote(image) + " " + Quote(dir_ / "deep64")).status, 0);
  EXPECT_EQ(Zkdisk("ls " + Quote(image) + " -r").status, 0);
  EXPECT_FALSE(fs::exists(dir_ / "n.img") && fs::file_size(dir_ / "n.img") == 0);
}

// Two files on a fresh 1.44M image: A.BIN in clusters 2-4, B.BIN in 5.
class CheckTest : public ZkdiskTest {
 public:
  // With 512-byte clusters, 1500 bytes take three and 100 bytes take one. No label is given, so
  // A.BIN has root slot 0 and B.BIN slot 1. `bytes_` is a copy: patches to it reach zkdisk only
  // once a test writes it back to `image_`.
  void MakeImage() {
    image_ = dir_ / "disk.img";
    ASSERT_EQ(Zkdisk("format " + Quote(image_) + " 1.44M").status, 0);
    WriteStamped(dir_ / "tree" / "A.BIN", Pattern(1500, 1), LocalTime(2000, 1, 1, 0, 0, 0));
    WriteStamped(dir_ / "tree" / "B.BIN", Pattern(100, 2), LocalTime(2000, 1, 1, 0, 0, 0));
    ASSERT_EQ(Zkdisk("put " + Quote(image_) + " " + Quote(dir_ / "tree")).status, 0);
    bytes_ = ReadHostFile(image_);
  }
  // FAT12 packs two 12-bit entries into three bytes, and the neighbour's half byte must survive.
  // The first FAT starts at byte 512 and each copy has 9 sectors. Cluster 3 is odd and starts at
  // byte 3 * 3 / 2 = 4: the value 200 (0x0C8) puts 8 into that byte's high half and 0x0C into byte
  // 5. Cluster 4 is even and takes byte 6 and the low half of byte 7.
  void SetFat(unsigned copy, unsigned cluster, unsigned value) {
    std::size_t at = 512 + copy * 9 * 512 + cluster * 3 / 2;
    auto* p = reinterpret_cast<unsigned char*>(bytes_.data() + at);
    if (cluster & 1) {
      p[0] = static_cast<unsigned char>((p[0] & 0x0F) | ((value << 4) & 0xF0));
      p[1] = static_cast<unsigned char>(value >> 4);
    } else {
      p[0] = static_cast<unsigned char>(value);
      p[1] = static_cast<unsigned char>((p[1] & 0xF0) | ((value >> 8) & 0x0F));
    }
  }
  // Keeps the two copies equal, so that check reports the damage meant and not a difference
  // between them.
  void SetBoth(unsigned cluster, unsigned value) {
    SetFat(0, cluster, value);
    SetFat(1, cluster, value);
  }
  // The root follows the boot sector and two FATs of 9 sectors, at sector 19. In a 32-byte entry,
  // field 26 is the first cluster (2 bytes) and field 28 the size (4 bytes), low byte first.
  void SetRoot(unsigned slot, unsigned field, unsigned value, unsigned width) {
    for (unsigned i = 0; i < width; i++)
      bytes_[19 * 512 + slot * 32 + field + i] = static_cast<char>(value >> (8 * i));
  }
  fs::path image_;
  std::string bytes_;
};

TEST_F(CheckTest, DamageIsReportedWithExitOne) {
  struct Damage {
    const char* name;
    // Works through a CheckTest reference, which is why the patching helpers are public: a test
    // body, in a derived class, couldn't reach protected ones that way.
    void (*apply)(CheckTest&);
    const char* says;
  };
  // A.BIN's chain is 2, 3, 4. Pointing 4 at 2 closes a loop, and starting B.BIN at 3 makes it
  // share A.BIN's tail. A size of 5000 needs 10 clusters, as 9 hold only 4608 bytes. Cluster 3000
  // is past a 1.44M disk's last, 2848, while 200 exists but is free.
  const Damage damages[] = {
      {"loop", [](CheckTest& t) { t.SetBoth(4, 2); }, "A.BIN: its chain loops"},
      {"cross link", [](CheckTest& t) { t.SetRoot(1, 26, 3, 2); }, "B.BIN: cross-linked with \\A.BIN"},
      {"size", [](CheckTest& t) { t.SetRoot(0, 28, 5000, 4); }, "A.BIN: size 5000 needs 10 clusters, its chain has 3"},
      {"lost", [](CheckTest& t) { t.SetBoth(100, 0xFFF); }, "1 lost clusters"},
      {"copies", [](CheckTest& t) { t.SetFat(1, 3, 0xFFF); }, "FAT copies 1 and 2 differ"},
      {"past the end", [](CheckTest& t) { t.SetBoth(3, 3000); }, "outside the data area"},
      {"into free", [](CheckTest& t) { t.SetBoth(3, 200); }, "free cluster 200"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    // A new image for each case, so that damage doesn't add up. The check right after it proves
    // that a later status of 1 comes from the patch.
    MakeImage();
    RunResult clean = Zkdisk("check " + Quote(image_));
    EXPECT_EQ(clean.status, 0) << clean.output;
    d.apply(*this);
    WriteHostFile(image_, bytes_);
    // fsck.fat agrees that something is wrong.
    RunResult judge = Shell("fsck.fat -n " + Quote(image_));
    std::size_t lines = 0;
    for (char c : judge.output) lines += c == '\n';
    // The status alone isn't relied on: a run without complaints prints two lines, the version and
    // the summary, so a third line counts as a finding too.
    EXPECT_TRUE(judge.status != 0 || lines > 2) << judge.output;
    RunResult check = Zkdisk("check " + Quote(image_));
    EXPECT_EQ(check.status, 1) << check.output;
    EXPECT_NE(check.output.find(d.says), std::string::npos) << check.output;
  }
}

// The report marks damage, and put refuses an image with damage a write
// would spread, but writes one with only what a kill may leave.
TEST_F(CheckTest, PutRefusesDamagedImagesOnly) {
  fs::create_directories(dir_ / "more");
  WriteHostFile(dir_ / "more" / "C.BIN", Pattern(700, 3));
  MakeImage();
  SetBoth(100, 0xFFF);  // lost: not damage
  WriteHostFile(image_, bytes_);
  RunResult lost = Zkdisk("check " + Quote(image_));
  EXPECT_EQ(lost.status, 1);
  // Compares the whole output, so any further finding would fail. The status is 1 for lost
  // clusters and for damage alike; the closing line tells them apart.
  EXPECT_EQ(lost.output, image_.string() + ": 1 lost clusters: marked in use but in no file (first at cluster 100)\n" +
                             image_.string() + ": not clean, no damage: the programs write it\n");
  EXPECT_EQ(Zkdisk("put " + Quote(image_) + " " + Quote(dir_ / "more")).status, 0);

  // Starts over, since put has changed the image and `bytes_` still holds the lost cluster.
  MakeImage();
  SetRoot(1, 26, 3, 2);  // B.BIN starts inside A.BIN's chain
  WriteHostFile(image_, bytes_);
  RunResult crossed = Zkdisk("check " + Quote(image_));
  EXPECT_EQ(crossed.status, 1);
  EXPECT_NE(crossed.output.find(": \\B.BIN: cross-linked with \\A.BIN at cluster 3 (damage)\n"), std::string::npos)
      << crossed.output;
  EXPECT_NE(crossed.output.find(": damaged: the programs open it read-only; run fsck.fat\n"), std::string::npos)
      << crossed.output;
  RunResult put = Zkdisk("put " + Quote(image_) + " " + Quote(dir_ / "more"));
  EXPECT_EQ(put.status, 2);
  EXPECT_EQ(put.output, "zkdisk: " + image_.string() +
                            ": is damaged (cross-linked: \\B.BIN, \\A.BIN); not written: run fsck.fat\n");
  // A refusal must leave every byte as it was. Comparing inside EXPECT_TRUE keeps a failure from
  // printing two whole disk images.
  EXPECT_TRUE(ReadHostFile(image_) == bytes_);
}

TEST_F(CheckTest, TruncatedOrBadBootSectorIsUnusable) {
  MakeImage();
  // The boot sector is intact but declares 1474560 bytes, more than the 700000 left in the file.
  WriteHostFile(image_, bytes_.substr(0, 700000));
  RunResult truncated = Zkdisk("check " + Quote(image_));
  EXPECT_EQ(truncated.status, 2) << truncated.output;
  EXPECT_NE(truncated.output.find("truncated"), std::string::npos) << truncated.output;
  // `bytes_` still has its full length, so only this field is wrong: FAT requires a power of two
  // here.
  bytes_[13] = 3;  // sectors per cluster
  WriteHostFile(image_, bytes_);
  RunResult bad = Zkdisk("check " + Quote(image_));
  EXPECT_EQ(bad.status, 2) << bad.output;
  EXPECT_NE(bad.output.find("bad boot sector"), std::string::npos) << bad.output;
}

}  // namespace

// Find first / find next: order, attribute masks, other entries, snapshots.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "tests/support/find_helpers.h"
#include "tests/support/virtual_pc.h"

namespace zktest {
namespace {

using namespace host::dos;
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// Builds real host entries under a virtual PC's drive root, then searches them through the DOS
// calls and checks names, order, attributes and error codes. Most tests walk a whole search with
// FindAll and compare the resulting names. The error and interleaving tests call FindFirst and
// FindNext directly, because there the state kept between two calls is what matters. FindFirst
// must fill a FindData before FindNext can continue from it. The fixture owns the PC, so each test
// starts with its own drives.
class Find : public ::testing::Test {
 protected:
  Dos& dos() { return pc_.dos(); }
  VirtualPc pc_;
};

TEST_F(Find, OrderDotsFirstThenByDosName) {
  pc_.WriteFile('C', "DIR/zeta.txt", "");
  pc_.WriteFile('C', "DIR/Alpha", "");
  pc_.WriteFile('C', "DIR/MID.DAT", "12345");
  fs::create_directory(pc_.Root('C') / "DIR" / "sub");
  pc_.WriteFile('C', "TOP.TXT", "");

  // 0x16 is hidden (0x02), system (0x04) and directory (0x10) together. SUB sorts among the files
  // by its DOS name, so directories are not grouped; only the dot entries come first.
  EXPECT_EQ(Names(FindAll(dos(), "C:\\DIR\\*.*", 0x16)), (Strings{".", "..", "ALPHA", "MID.DAT", "SUB", "ZETA.TXT"}));
  std::vector<Found> files = FindAll(dos(), "C:\\DIR\\*.*", 0);
  EXPECT_EQ(Names(files), (Strings{"ALPHA", "MID.DAT", "ZETA.TXT"}));
  // Index 1 is MID.DAT, written with the five bytes "12345".
  EXPECT_EQ(files[1].size, 5u);
  // A drive's root has no "." or "..".
  EXPECT_EQ(Names(FindAll(dos(), "C:\\*.*", kAttrDirectory)), (Strings{"DIR", "TOP.TXT"}));
  // Relative to the current directory.
  ASSERT_EQ(dos().ChangeDirectory("C:\\DIR"), kDosOk);
  EXPECT_EQ(Names(FindAll(dos(), "*.TXT", 0)), (Strings{"ZETA.TXT"}));
  // A pattern without a dot matches only names without an extension, so MID.DAT and ZETA.TXT stay
  // out.
  EXPECT_EQ(Names(FindAll(dos(), "*", 0)), (Strings{"ALPHA"}));
}

TEST_F(Find, AttributeMasks) {
  pc_.WriteFile('C', "PLAIN.TXT", "");
  pc_.WriteFile('C', "RO.TXT", "");
  ::chmod((pc_.Root('C') / "RO.TXT").c_str(), 0444);
  pc_.WriteFile('C', ".dot", "");
  fs::create_directory(pc_.Root('C') / "SUB");
  ASSERT_EQ(::mkfifo((pc_.Root('C') / "PIPE").c_str(), 0644), 0);

  // Mask bits add entries to the ordinary files and never narrow the result: a read-only file is
  // listed even with mask 0, while a directory, a FIFO or a dot file needs its own bit.
  struct Case {
    std::uint16_t mask;
    Strings names;
  } cases[] = {
      {0, {"PLAIN.TXT", "RO.TXT"}},
      {kAttrReadOnly | kAttrArchive, {"PLAIN.TXT", "RO.TXT"}},
      {kAttrDirectory, {"PLAIN.TXT", "RO.TXT", "SUB"}},
      {kAttrSystem, {"PIPE", "PLAIN.TXT", "RO.TXT"}},
      {kAttrHidden, {"DOT~", "PLAIN.TXT", "RO.TXT"}},
  };
  for (const Case& c : cases) {
    Strings got = Names(FindAll(dos(), "C:\\*.*", c.mask));
    for (std::string& name : got) {
      // The alias of ".dot" goes on after the tilde with characters this test does not pin down,
      // so the name is cut to its fixed part before comparing.
      if (name.rfind("DOT~", 0) == 0) name = "DOT~";
    }
    EXPECT_EQ(got, c.names) << c.mask;
  }
  for (const Found& f : FindAll(dos(), "C:\\*.*", 0x16)) {
    if (f.name == "RO.TXT") {
      EXPECT_EQ(f.attrib, kAttrReadOnly);
    }
    if (f.name == "PIPE") {
      EXPECT_EQ(f.attrib, kAttrSystem);
    }
  }
  int error = 0;
  // The volume bit does not add to the ordinary files as the others do: the search fails although
  // PLAIN.TXT is there.
  FindAll(dos(), "C:\\*.*", kAttrVolume, &error);
  EXPECT_EQ(error, kDosFileNotFound);
}

TEST_F(Find, OtherEntriesNeverOpenOrBlock) {
  // Nobody ever writes to these: opening them the ordinary way would hang.
  ASSERT_EQ(::mkfifo((pc_.Root('C') / "FIFO").c_str(), 0666), 0);
  int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::string sockPath = (pc_.Root('C') / "SOCK").string();
  // Strictly less leaves room for the terminating null that strcpy writes into the fixed-size
  // sun_path.
  ASSERT_LT(sockPath.size(), sizeof addr.sun_path);
  std::strcpy(addr.sun_path, sockPath.c_str());
  // Binding is what creates the SOCK entry in the directory.
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);

  EXPECT_TRUE(FindAll(dos(), "C:\\*.*", 0).empty());
  int h = 0;
  for (int access : {kOpenRead, kOpenWrite, kOpenReadWrite}) {
    EXPECT_EQ(dos().Open("C:\\FIFO", access, &h), kDosAccessDenied);
    EXPECT_EQ(dos().Open("C:\\SOCK", access, &h), kDosAccessDenied);
  }
  // Create would normally truncate an existing file; here it must refuse without opening the FIFO.
  EXPECT_EQ(dos().Create("C:\\FIFO", 0, &h), kDosAccessDenied);
  std::uint8_t attrib = 0;
  ASSERT_EQ(dos().GetAttributes("C:\\FIFO", &attrib), kDosOk);
  EXPECT_EQ(attrib, kAttrSystem);
  // Deleting removes the entry itself.
  EXPECT_EQ(dos().Delete("C:\\FIFO"), kDosOk);
  EXPECT_EQ(dos().Delete("C:\\SOCK"), kDosOk);
  EXPECT_FALSE(fs::exists(fs::symlink_status(pc_.Root('C') / "FIFO")));
  ::close(sock);
}

TEST_F(Find, Errors) {
  pc_.WriteFile('C', "DIR/A.TXT", "");
  int error = 0;
  FindAll(dos(), "C:\\NONE\\*.*", 0, &error);
  EXPECT_EQ(error, kDosPathNotFound);
  FindAll(dos(), "C:\\DIR\\*.EXE", 0, &error);
  EXPECT_EQ(error, kDosFileNotFound);
  FindAll(dos(), "Q:\\*.*", 0, &error);
  EXPECT_EQ(error, kDosPathNotFound);

  FindData data{};
  ASSERT_EQ(dos().FindFirst("C:\\DIR\\*.*", 0, &data), kDosOk);
  // A.TXT was the only match, since mask 0 leaves out the dot entries. Asking again after the end
  // must give the same answer.
  EXPECT_EQ(dos().FindNext(&data), kDosNoMoreFiles);
  EXPECT_EQ(dos().FindNext(&data), kDosNoMoreFiles);
  // A zeroed record that no FindFirst filled must read as a finished search.
  FindData junk{};
  EXPECT_EQ(dos().FindNext(&junk), kDosNoMoreFiles);
}

TEST_F(Find, InterleavedSearchesAndTheBoundOnUnfinishedOnes) {
  for (const char* name : {"A", "B", "C"}) pc_.WriteFile('C', name, "");
  FindData first{};
  FindData second{};
  ASSERT_EQ(dos().FindFirst("C:\\*", 0, &first), kDosOk);
  ASSERT_EQ(dos().FindFirst("C:\\*", 0, &second), kDosOk);
  // Both searches stand at A; advancing one must not move the other, so each reaches B by itself.
  ASSERT_EQ(dos().FindNext(&first), kDosOk);
  EXPECT_STREQ(first.name, "B");
  ASSERT_EQ(dos().FindNext(&second), kDosOk);
  EXPECT_STREQ(second.name, "B");

  // Many abandoned searches: the oldest ones go, the newest still walk.
  std::vector<FindData> abandoned(100);
  for (FindData& d : abandoned) ASSERT_EQ(dos().FindFirst("C:\\*", 0, &d), kDosOk);
  // B and C were still to come for this search, so the error shows that its state was dropped, not
  // that it ran out of names.
  EXPECT_EQ(dos().FindNext(&abandoned.front()), kDosNoMoreFiles);
  ASSERT_EQ(dos().FindNext(&abandoned.back()), kDosOk);
  EXPECT_STREQ(abandoned.back().name, "B");
}

TEST_F(Find, AliasesAreTheSameOnEveryCopyAndOpenTheirEntry) {
  auto populate = [](const fs::path& root) {
    // Several names compete for one 8.3 form: longname.html and LongName.HTML both shorten to
    // LONGNAME.HTM, and the two readme files differ only in case.
    for (const char* name : {"longname.html", "longname.htm", "LongName.HTML", ".config", "two words.txt", "readme.txt",
                             "README.TXT", "a.b.c", "Makefile", "caf\xC3\xA9.txt"}) {
      FILE* f = std::fopen((root / name).c_str(), "w");
      // Each file holds its own host name, so reading through an alias tells which host file it
      // opened.
      std::fputs(name, f);
      std::fclose(f);
    }
  };
  // Created in opposite orders, so their host listing orders may differ.
  pc_.AddDrive('D');
  populate(pc_.Root('C'));
  TempDir reversed;
  pc_.MapDrive('D', reversed.path());
  populate(reversed.path());
  pc_.Boot();

  std::vector<Found> c = FindAll(dos(), "C:\\*.*", 0x16);
  std::vector<Found> d = FindAll(dos(), "D:\\*.*", 0x16);
  // Ten entries need a host file system that tells case apart.
  ASSERT_EQ(c.size(), 10u);
  EXPECT_EQ(Names(c), Names(d));
  for (const Found& f : c) {
    std::string text = ReadDos(dos(), ("C:\\" + f.name).c_str());
    EXPECT_EQ(text, ReadDos(dos(), ("D:\\" + f.name).c_str()));
    // Two failed reads could compare equal above, so error text is ruled out separately.
    EXPECT_EQ(text.find("<error"), std::string::npos) << f.name;
  }
  // The host name that is already a valid DOS name keeps it; readme.txt has to take another alias.
  EXPECT_EQ(ReadDos(dos(), "C:\\README.TXT"), "README.TXT");
  EXPECT_EQ(ReadDos(dos(), "C:\\MAKEFILE"), "Makefile");
}

}  // namespace
}  // namespace zktest

// The INF reader: what it accepts, and every fault it refuses with a reason.
#include "host/stf/inf_source.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/virtual_pc.h"

namespace {

using host::stf::InfSource;
using host::stf::ParseInf;

// The second file line has blanks at its start and around its commas, and its dir= and from= name
// different places, so a mix-up of destination and source would show.
const char kGood[] =
    "; sample\r\n"
    "[disks]\r\n"
    "1 = ., \"Disk One\"\r\n"
    "2 = DISK2\r\n"
    "\r\n"
    "[Install]\r\n"
    "1, ZKWIN.EXE, from=ZKWIN.EX_\r\n"
    "  2 , PIC.ZKG , dir=SAMPLES\\ART , from=ART\\PIC.ZKG\r\n"
    "[empty]\r\n";

TEST(InfSource, ReadsDisksSectionsRenamesAndSubdirectories) {
  InfSource inf;
  std::string reason;
  ASSERT_TRUE(ParseInf(kGood, &inf, &reason)) << reason;
  ASSERT_EQ(inf.disks.size(), 2u);
  EXPECT_EQ(inf.disks[0].directory, "");
  EXPECT_EQ(inf.disks[0].label, "Disk One");
  EXPECT_EQ(inf.disks[1].directory, "DISK2");
  // Disk 2 has no label in the text, so the reader makes one from its key.
  EXPECT_EQ(inf.disks[1].label, "Disk 2");

  const host::stf::InfSection* install = inf.FindSection("install");  // any case
  ASSERT_NE(install, nullptr);
  ASSERT_EQ(install->files.size(), 2u);
  EXPECT_EQ(install->files[0].destination, "ZKWIN.EXE");
  EXPECT_EQ(install->files[0].source, "ZKWIN.EX_");
  EXPECT_EQ(install->files[1].disk, "2");
  // The destination is dir= joined to the name, SAMPLES\ART plus PIC.ZKG, while from= gives the
  // whole source path and takes nothing from dir=.
  EXPECT_EQ(install->files[1].destination, "SAMPLES\\ART\\PIC.ZKG");
  EXPECT_EQ(install->files[1].source, "ART\\PIC.ZKG");
  ASSERT_NE(inf.FindSection("EMPTY"), nullptr);
  EXPECT_TRUE(inf.FindSection("EMPTY")->files.empty());
  // The [disks] header fills the disk list alone and cannot be looked up as a component section.
  EXPECT_EQ(inf.FindSection("disks"), nullptr);
}

// size= in any place after the name, blanks around the figure, up to the
// largest 32-bit length; a line without it has no size.
TEST(InfSource, ReadsTheSizesOfFileLines) {
  InfSource inf;
  std::string reason;
  ASSERT_TRUE(ParseInf("[disks]\n1 = .\n[a]\n"
                       "1, A.TXT, size=0\n"
                       "1, B.TXT, size= 1118 , dir=SUB\n"
                       "1, C.TXT, from=X\\C.TXT, size=4294967295\n"
                       "1, D.TXT\n",
                       &inf, &reason))
      << reason;
  const std::vector<host::stf::InfFile>& files = inf.FindSection("a")->files;
  ASSERT_EQ(files.size(), 4u);
  // A stated length of 0 must stay distinct from no length at all, which is why the size is
  // optional: A.TXT gives 0, D.TXT nullopt.
  EXPECT_EQ(files[0].size, std::optional<std::uint32_t>(0));
  EXPECT_EQ(files[1].size, std::optional<std::uint32_t>(1118));
  EXPECT_EQ(files[1].destination, "SUB\\B.TXT");
  EXPECT_EQ(files[2].size, std::optional<std::uint32_t>(4294967295u));
  EXPECT_EQ(files[3].size, std::nullopt);
}

// The text uses a lone CR, a lone LF and a CR LF as line ends. What follows byte 0x1A is ignored,
// so the control bytes 1 and 2 there do not count as binary data.
TEST(InfSource, EndsAtCtrlZAndTakesAnyLineEnd) {
  InfSource inf;
  std::string reason;
  ASSERT_TRUE(ParseInf("[disks]\r1=.\n[a]\r\n1, A.TXT\x1a garbage \x01\x02", &inf, &reason)) << reason;
  ASSERT_EQ(inf.FindSection("a")->files.size(), 1u);
}

// One text to be refused. The name becomes the last part of the test's name, so googletest needs
// it unique and made of letters, digits and underscores.
struct BadInf {
  const char* name;
  // A std::string rather than a char pointer, since the binary case holds a zero byte: built with
  // a length of 14 it keeps the bytes after the zero, where a pointer would end the text at "1,
  // A".
  std::string text;
  const char* reason;  // part of the reason given
};

class InfRefused : public testing::TestWithParam<BadInf> {};

TEST_P(InfRefused, WithItsReason) {
  InfSource inf;
  inf.disks.push_back({"kept", "", "kept"});  // a refused parse leaves the output alone
  std::string reason;
  EXPECT_FALSE(ParseInf(GetParam().text, &inf, &reason));
  EXPECT_NE(reason.find(GetParam().reason), std::string::npos) << reason;
  EXPECT_EQ(inf.disks.size(), 1u);
}

const std::string kDisks = "[disks]\n1 = .\n";

// Two rows probe limits: 4294967296 is one more than the largest size accepted, and the long line
// has 302 characters and is a comment, so comments are not exempt from the length check. The
// closing lambda names each test after its row, the first being
// Faults/InfRefused.WithItsReason/empty.
INSTANTIATE_TEST_SUITE_P(
    Faults, InfRefused,
    testing::Values(
        BadInf{"empty", "", "no component sections"},
        BadInf{"only_comments", "; nothing\n\n", "no component sections"},
        BadInf{"binary", std::string("[a]\n1, A\0B.TXT\n", 14), "line 2: binary data"},
        BadInf{"text_before_section", "1, A.TXT\n[a]\n", "line 1: text before the first section"},
        BadInf{"unclosed_header", "[a\n", "must end with ]"},
        BadInf{"long_section_name", "[abcdefghijklmn]\n", "bad section name"},
        BadInf{"twice", kDisks + "[a]\n[A]\n", "appears twice"},
        BadInf{"no_name", kDisks + "[a]\n1\n", "a file line is"},
        BadInf{"unknown_disk", kDisks + "[a]\n1, A.TXT\n9, B.TXT\n", "line 5: unknown disk \"9\""},
        BadInf{"no_disks_section", "[a]\n1, A.TXT\n", "unknown disk"},
        BadInf{"parent", kDisks + "[a]\n1, ..\\AUTOEXEC.BAT\n", "leaves the destination"},
        BadInf{"parent_inside", kDisks + "[a]\n1, SUB\\..\\..\\X.TXT\n", "leaves the destination"},
        BadInf{"rooted", kDisks + "[a]\n1, \\WINDOWS\\WIN.INI\n", "leaves the destination"},
        BadInf{"drive", kDisks + "[a]\n1, C:WIN.INI\n", "names a drive"},
        BadInf{"drive_in_dir", kDisks + "[a]\n1, A.TXT, dir=D:\\\n", "names a drive"},
        BadInf{"drive_in_from", kDisks + "[a]\n1, A.TXT, from=A:\\A.TXT\n", "names a drive"},
        BadInf{"parent_in_from", kDisks + "[a]\n1, A.TXT, from=..\\SECRET.TXT\n", "leaves the destination"},
        BadInf{"slash", kDisks + "[a]\n1, SUB/A.TXT\n", "slash"},
        BadInf{"long_name", kDisks + "[a]\n1, LONGFILENAME.TXT\n", "not an 8.3 name"},
        BadInf{"wildcard", kDisks + "[a]\n1, *.*\n", "not an 8.3 name"},
        BadInf{"unknown_field", kDisks + "[a]\n1, A.TXT, to=B.TXT\n", "unknown or repeated field"},
        BadInf{"repeated_field", kDisks + "[a]\n1, A.TXT, dir=X, dir=Y\n", "unknown or repeated field"},
        BadInf{"disk_escapes", "[disks]\n1 = ..\n[a]\n", "disk directory \"..\" leaves the source directory"},
        BadInf{"disk_drive", "[disks]\n1 = A:\\\n[a]\n", "names a drive"},
        BadInf{"disk_twice", "[disks]\n1 = .\n1 = D2\n[a]\n", "described twice"},
        BadInf{"disk_label_unquoted", "[disks]\n1 = ., Disk\n[a]\n", "double quotes"},
        BadInf{"long_line", "[a]\n; " + std::string(300, 'x') + "\n", "longer than 255"},
        BadInf{"size_empty", kDisks + "[a]\n1, A.TXT, size=\n", "size \"\" is not a length in bytes"},
        BadInf{"size_negative", kDisks + "[a]\n1, A.TXT, size=-1\n", "size \"-1\" is not"},
        BadInf{"size_not_decimal", kDisks + "[a]\n1, A.TXT, size=0x10\n", "size \"0x10\" is not"},
        BadInf{"size_past_32_bits", kDisks + "[a]\n1, A.TXT, size=4294967296\n", "size \"4294967296\" is not"},
        BadInf{"size_twice", kDisks + "[a]\n1, A.TXT, size=1, size=1\n", "unknown or repeated field"}),
    [](const testing::TestParamInfo<BadInf>& info) { return std::string(info.param.name); });

TEST(InfSource, ReadThroughTheDosLayer) {
  zktest::VirtualPc pc;
  pc.WriteFile('C', "SRC/ZKWIN.INF", "[disks]\n1=.\n[install]\n1, A.TXT\n");
  // The literal is split after \x7f because a hex escape takes in every hex digit that follows,
  // and the E would join it. The length of 10 keeps the three zero bytes at the end.
  pc.WriteFile('C', "SRC/BINARY.INF", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10));
  InfSource inf;
  std::string reason;
  EXPECT_TRUE(host::stf::ReadInf("c:\\src\\zkwin.inf", &inf, &reason)) << reason;

  EXPECT_FALSE(host::stf::ReadInf("C:\\SRC\\MISSING.INF", &inf, &reason));
  EXPECT_NE(reason.find("cannot open C:\\SRC\\MISSING.INF"), std::string::npos) << reason;
  EXPECT_FALSE(host::stf::ReadInf("C:\\SRC", &inf, &reason));  // a directory
  EXPECT_FALSE(host::stf::ReadInf("C:\\SRC\\BINARY.INF", &inf, &reason));
  EXPECT_NE(reason.find("binary data"), std::string::npos) << reason;
}

}  // namespace

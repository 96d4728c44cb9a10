// What the rules ask of a drive's record beyond files: a batch copy goes
// to the kind of the first drive it touches, and falls back to the
// per-file calls when that kind cannot do it; a change of disk is told to
// both members. The drives here are host directories, one of them seen
// through a kind that forwards every file call and records what it is
// asked.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "host/dos/kinds/host_dir/host_directory_drive.h"
#include "host/dos/rules/dos_rules.h"
#include "tests/support/counting_watch.h"
#include "tests/support/files.h"
#include "tests/support/virtual_pc.h"

namespace host::dos {
namespace {

namespace fs = std::filesystem;

// A host directory behind a record of its own: every call forwarded, the
// batch copies and changes of medium it is asked for recorded. It answers
// a batch with `answer` when one is set, else that it cannot.
class RecordingKind final : public DriveKind {
 public:
  explicit RecordingKind(const fs::path& root) : inner_(CreateHostDirectoryDrive(root.string(), nullptr)) {}

  int Info(DriveInfo* out) override { return inner_->Info(out); }
  int Label(std::string* out) override { return inner_->Label(out); }
  int FindDirectory(const std::vector<std::string>& path, std::vector<std::string>* spelled) override {
    return inner_->FindDirectory(path, spelled);
  }
  int GetDirectoryIdentity(const std::vector<std::string>& path, DirectoryIdentity* out) override {
    return inner_->GetDirectoryIdentity(path, out);
  }
  int Open(const DrivePath& path, int access, std::unique_ptr<DriveFile>* out) override {
    return inner_->Open(path, access, out);
  }
  int Create(const DrivePath& path, std::uint8_t attrib, std::unique_ptr<DriveFile>* out) override {
    ++creates;
    return inner_->Create(path, attrib, out);
  }
  int Delete(const DrivePath& path) override { return inner_->Delete(path); }
  int Rename(const DrivePath& from, const DrivePath& to) override { return inner_->Rename(from, to); }
  int Replace(const DrivePath& from, const DrivePath& to) override { return inner_->Replace(from, to); }
  int MakeDirectory(const DrivePath& path) override { return inner_->MakeDirectory(path); }
  int RemoveDirectory(const DrivePath& path) override { return inner_->RemoveDirectory(path); }
  int GetAttributes(const DrivePath& path, std::uint8_t* out) override { return inner_->GetAttributes(path, out); }
  int SetAttributes(const DrivePath& path, std::uint8_t attrib) override {
    return inner_->SetAttributes(path, attrib);
  }
  int List(const std::vector<std::string>& directory, const std::function<bool(const std::string&)>& wanted,
           std::vector<FoundEntry>* out) override {
    return inner_->List(directory, wanted, out);
  }
  int MarkOnStop(const DrivePath& path, bool remove) override { return inner_->MarkOnStop(path, remove); }

  bool CopyBatch(const CopyJob*, std::size_t, CopyWatch&, const std::vector<DriveKind*>& drives,
                 const BatchPlaceOf&, std::optional<unsigned>, CopyOutcome* out) override {
    askedWith.push_back(drives);
    if (!answer) return false;
    *out = *answer;
    return true;
  }
  void MediumChanged() override { ++changes; }

  std::vector<std::vector<DriveKind*>> askedWith;
  std::optional<CopyOutcome> answer;
  int creates = 0;
  int changes = 0;

 private:
  std::unique_ptr<DriveKind> inner_;
};

// C: a plain host directory; D: one behind a recording kind; E: a set of
// two recording members.
class KindRecord : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"c", "d", "e1", "e2"}) fs::create_directories(dir_.path() / name);
    ASSERT_TRUE(zktest::WriteWhole(dir_.path() / "c" / "ON_C.TXT", "from c"));
    ASSERT_TRUE(zktest::WriteWhole(dir_.path() / "d" / "ON_D.TXT", "from d"));
    std::array<DriveSet, 26> sets;
    sets[2].Add({"c", CreateHostDirectoryDrive((dir_.path() / "c").string(), nullptr)});
    auto d = std::make_unique<RecordingKind>(dir_.path() / "d");
    d_ = d.get();
    sets[3].Add({"d", std::move(d)});
    for (RecordingKind** member : {&e1_, &e2_}) {
      const char* name = member == &e1_ ? "e1" : "e2";
      auto kind = std::make_unique<RecordingKind>(dir_.path() / name);
      *member = kind.get();
      sets[4].Add({name, std::move(kind)});
    }
    RulesSettings settings;
    settings.copyThreads = 2;
    dos_ = MakeDosRules(settings, std::move(sets));
  }
  CopyOutcome Copy(const char* from, const char* to) {
    const CopyJob job{from, to};
    return dos_->CopyFiles(&job, 1, watch_);
  }

  zktest::TempDir dir_;
  RecordingKind* d_ = nullptr;
  RecordingKind* e1_ = nullptr;
  RecordingKind* e2_ = nullptr;
  std::unique_ptr<Dos> dos_;
  zktest::CountingWatch watch_;
};

TEST_F(KindRecord, ABatchGoesToItsFirstDrivesKindAndElseFileByFile) {
  // D first: D's kind is asked, with both drives once, and cannot.
  CopyOutcome outcome = Copy("D:\\ON_D.TXT", "C:\\TO_C.TXT");
  EXPECT_EQ(outcome.done, 1u);
  EXPECT_EQ(outcome.stage, CopyStage::kNone);
  ASSERT_EQ(d_->askedWith.size(), 1u);
  ASSERT_EQ(d_->askedWith[0].size(), 2u);
  EXPECT_EQ(d_->askedWith[0][0], d_);
  EXPECT_EQ(zktest::ReadWhole(dir_.path() / "c" / "TO_C.TXT"), "from d");

  // C first: the host directory's own kind will not copy onto another
  // kind, so the file goes through D's record, a temporary created there.
  outcome = Copy("C:\\ON_C.TXT", "D:\\TO_D.TXT");
  EXPECT_EQ(outcome.done, 1u);
  EXPECT_EQ(outcome.stage, CopyStage::kNone);
  EXPECT_EQ(d_->askedWith.size(), 1u) << "only the first drive's kind is asked";
  EXPECT_EQ(d_->creates, 1);
  EXPECT_EQ(zktest::ReadWhole(dir_.path() / "d" / "TO_D.TXT"), "from c");

  // A kind that takes the batch gives its outcome as the batch's.
  CopyOutcome taken;
  taken.stage = CopyStage::kRead;
  taken.error = kDosReadFault;
  d_->answer = taken;
  outcome = Copy("D:\\ON_D.TXT", "D:\\AGAIN.TXT");
  EXPECT_EQ(outcome.stage, CopyStage::kRead);
  EXPECT_EQ(outcome.error, kDosReadFault);
  ASSERT_EQ(d_->askedWith.size(), 2u);
  EXPECT_EQ(d_->askedWith[1], std::vector<DriveKind*>{d_});
  EXPECT_FALSE(fs::exists(dir_.path() / "d" / "AGAIN.TXT"));
}

TEST_F(KindRecord, AChangeOfDiskIsToldToTheMemberOutAndTheMemberIn) {
  ASSERT_EQ(dos_->ChangeDisk(4, 2), kDosOk);
  EXPECT_EQ(e1_->changes, 1);
  EXPECT_EQ(e2_->changes, 1);
  ASSERT_EQ(dos_->ChangeDisk(4, 1), kDosOk);
  EXPECT_EQ(e1_->changes, 2);
  EXPECT_EQ(e2_->changes, 2);
  // Refused while a file is open: nothing is told.
  int handle = -1;
  ASSERT_TRUE(zktest::WriteWhole(dir_.path() / "e1" / "OPEN.TXT", "x"));
  ASSERT_EQ(dos_->Open("E:\\OPEN.TXT", kOpenRead, &handle), kDosOk);
  EXPECT_EQ(dos_->ChangeDisk(4, 2), kDosAccessDenied);
  EXPECT_EQ(e1_->changes, 2);
  EXPECT_EQ(d_->changes, 0);
  dos_->Close(handle);
}

}  // namespace
}  // namespace host::dos

// The INF source description, the destination checks, the copy queue with
// its space check, and the copy run.
#include <cstdio>
#include <cstring>

#include "host/dos/dos.h"
#include "host/dos/stop/stop_signals.h"
#include "host/stf/copy_engine.h"
#include "host/stf/detection.h"
#include "host/stf/disk_media.h"
#include "host/dos/drive/dos_names.h"
#include "host/dos/drive/dos_paths.h"
#include "host/stf/setup_toolkit.h"
#include "host/stf/toolkit.h"
#include "host/ui/session.h"
#include "host/win16/gauge_keys.h"
#include "host/win16/message_keyboard.h"

namespace host::stf {

namespace {

bool IsNotFound(int err) { return err == dos::kDosFileNotFound || err == dos::kDosPathNotFound; }

// Makes the directory and every missing directory above it.
bool MakeDirectoryPath(const std::string& path, std::string* reason) {
  dos::Dos& dos = dos::System();
  const std::string trimmed = dos::WithoutTrailingSeparator(path);
  if (DirectoryIsPresent(trimmed)) return true;
  std::uint8_t attrib = 0;
  const int err = dos.GetAttributes(trimmed.c_str(), &attrib);
  if (err == dos::kDosOk) {
    *reason = trimmed + " exists and is not a directory";
    return false;
  }
  const std::string parent = dos::DosDirectoryOf(trimmed);
  if (parent.empty() || parent == trimmed) {
    *reason = trimmed + ": the drive is not ready";
    return false;
  }
  if (!MakeDirectoryPath(parent, reason)) return false;
  const int made = dos.MakeDirectory(trimmed.c_str());
  if (made != dos::kDosOk && !DirectoryIsPresent(trimmed)) {
    *reason = "cannot make " + trimmed + " (DOS error " + std::to_string(made) + ")";
    return false;
  }
  return true;
}

// A change of disk made by the host, into the transcript:
//   insert A: 2 "DISK2.IMG"
void ReportInserted(int drive, int member, const std::string& name) {
  if (ui::Transcript* transcript = ui::CurrentTranscript()) {
    transcript->Line("insert " + std::string(1, static_cast<char>('A' + drive)) + ": " + std::to_string(member) +
                     " " + ui::Transcript::Quote(name));
  }
}

// An INF at the root of a drive that holds a set of disks is on the disk
// the program was started from: when the member in the drive lacks it, the
// member that holds it is put in (with or without the host's own choice
// of disks, since no one is asked before the INF is read).
// Whether `directory` ("" for the current one) is the root of `drive`,
// however it is written ("A:\", "A:\.", "\", "." at the root).
bool IsRootOf(const std::string& directory, int drive) {
  dos::Dos& system = dos::System();
  const std::string here = directory.empty() ? std::string(1, static_cast<char>('A' + drive)) + ":." : directory;
  const std::string root = std::string(1, static_cast<char>('A' + drive)) + ":\\";
  dos::DirectoryIdentity a, b;
  if (system.GetDirectoryIdentity(here.c_str(), &a) == dos::kDosOk &&
      system.GetDirectoryIdentity(root.c_str(), &b) == dos::kDosOk) {
    return a == b;
  }
  // A service that cannot tell: the root as it is usually written.
  return (directory.size() == 3 && directory[1] == ':') || (directory.size() == 1 && dos::IsDosSeparator(directory[0]));
}

void PutInTheInfDisk(const std::string& infPath) {
  const int drive = DriveOfPath(infPath);
  if (!IsRootOf(dos::DosDirectoryOf(infPath), drive)) return;
  std::uint8_t attrib = 0;
  if (dos::System().GetAttributes(infPath.c_str(), &attrib) == dos::kDosOk) return;
  const int member = MemberHolding(drive, dos::DosBaseName(infPath));
  if (member == 0 || dos::System().ChangeDisk(drive, member) != dos::kDosOk) return;
  ReportInserted(drive, member, MemberName(drive, member));
}

// Watches a copy run: the front end's gauge and disk request, and the
// transcript's lines.
class FrontEndObserver : public CopyObserver {
 public:
  FrontEndObserver() : frontEnd_(ui::CurrentFrontEnd()), transcript_(ui::CurrentTranscript()) {}

  void Begin(const ui::CopyProgress& start) override {
    if (transcript_) transcript_->CopyBegin(start.filesTotal, start.bytesTotal, start.filesUnsized);
    if (frontEnd_) frontEnd_->CopyBegin(start.filesTotal, start.bytesTotal);
  }
  bool Progressed(const ui::CopyProgress& progress) override {
    // A terminating signal stops the copy as Cancel does, whatever the
    // front end; the run then ends (see EndIfStopped in host/win16).
    if (dos::stop::Requested()) return false;
    if (frontEnd_ == nullptr) return true;
    ui::CopyProgress shown = progress;
    shown.systemMenu = gaugeMenu_;
    const ui::GaugeAction action = frontEnd_->CopyProgressed(shown);
    switch (action.kind) {
      case ui::GaugeAction::Kind::kNone: return true;
      case ui::GaugeAction::Kind::kKey:
        // What a key does in the gauge is the dialog manager's rule.
        if (!win16::GaugeKeyCancels(gaugeMenu_, action.key)) return true;
        break;
      case ui::GaugeAction::Kind::kCancel: break;
      case ui::GaugeAction::Kind::kAbort:
        if (transcript_) transcript_->CopyCancelled();
        return false;
    }
    if (transcript_) transcript_->CopyCancelled();
    if (ui::Recorder* recorder = ui::CurrentRecorder()) recorder->CopyCancelled();
    return false;
  }
  bool AskForDisk(const std::string& label, const std::string& path) override {
    if (transcript_) transcript_->Line("disk " + ui::Transcript::Quote(label) + " " + ui::Transcript::Quote(path));
    if (frontEnd_ == nullptr) {
      if (transcript_) transcript_->MessageAnswered(ui::kIdCancel);
      return false;
    }
    // One wording for every front end, so that a recorded answer replays.
    ui::MessageView prompt;
    prompt.text = "Please insert the disk: " + label + "\nThe file " + path + " cannot be read.";
    const std::string inDrive = InDriveText(DriveOfPath(path));
    if (!inDrive.empty()) prompt.text += "\nNow " + inDrive + "; Retry puts in the next.";
    prompt.style = ui::MessageStyle::kRetryCancel;
    prompt.exclamation = true;
    prompt.owner = "main";
    return win16::RunMessageBox(prompt, false) == ui::kIdRetry;
  }
  void Inserted(int drive, int member, const std::string& name) override { ReportInserted(drive, member, name); }
  void End(int result) override {
    if (frontEnd_) frontEnd_->CopyEnd(result);
    if (transcript_) transcript_->CopyEnd(result);
  }
  void Failed(const std::string& reason) override { ReportFailure("CopyQueueRun", reason); }

 private:
  ui::FrontEnd* frontEnd_;
  ui::Transcript* transcript_;
  ui::SystemMenuView gaugeMenu_;
};

}  // namespace

}  // namespace host::stf

using host::stf::Called;
using host::stf::CurrentToolkit;
using host::stf::ReportFailure;
using host::stf::Text;
using host::stf::Toolkit;

int SourceOpen(const char* infPath, int mode, int flags) {
  Called("SourceOpen");
  (void)mode;
  (void)flags;
  Toolkit& toolkit = CurrentToolkit();
  host::stf::InfSource source;
  std::string reason;
  const std::string path = Text(infPath);
  if (path.empty()) {
    ReportFailure("SourceOpen", "no INF file named");
    return 0;
  }
  host::stf::PutInTheInfDisk(path);
  if (!host::stf::ReadInf(path, &source, &reason)) {
    ReportFailure("SourceOpen", reason);
    return 0;
  }
  toolkit.source = std::move(source);
  toolkit.queue.Clear();
  return 1;
}

void CopyQueueClear(void) {
  Called("CopyQueueClear");
  CurrentToolkit().queue.Clear();
}

int DestinationCreate(const char* directory, int mode) {
  Called("DestinationCreate");
  (void)mode;
  const std::string path = Text(directory);
  std::string reason;
  if (path.empty()) {
    ReportFailure("DestinationCreate", "no directory named");
    return 0;
  }
  if (!host::stf::MakeDirectoryPath(path, &reason)) {
    ReportFailure("DestinationCreate", reason);
    return 0;
  }
  return 1;
}

int DestinationWritable(const char* directory) {
  Called("DestinationWritable");
  host::dos::Dos& dos = host::dos::System();
  const std::string dir = Text(directory);
  if (!host::stf::DirectoryIsPresent(dir)) {
    ReportFailure("DestinationWritable", dir + " is not a directory");
    return 0;
  }
  // The right to create a file is tested by creating one, under a name
  // nothing holds, and deleting it again.
  for (int n = 0; n < 0x10000; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "~WRT%04X.TMP", n);
    const std::string probe = host::dos::JoinDos(dir, name);
    std::uint8_t attrib = 0;
    const int exists = dos.GetAttributes(probe.c_str(), &attrib);
    if (exists == host::dos::kDosOk) continue;  // the name is taken: the next one
    if (!host::stf::IsNotFound(exists)) {
      // The directory itself cannot be looked through (a read fault, a
      // damaged chain): no other name would fare better.
      ReportFailure("DestinationWritable", dir + " cannot be read (DOS error " + std::to_string(exists) + ")");
      return 0;
    }
    int handle = -1;
    const int err = dos.Create(probe.c_str(), 0, &handle);
    if (err != host::dos::kDosOk) {
      ReportFailure("DestinationWritable", "cannot create a file in " + dir + " (DOS error " +
                                               std::to_string(err) + ")");
      return 0;
    }
    dos.Close(handle);
    // A removal that fails is a write that fails: said, after one more try
    // to leave nothing behind.
    const int removed = dos.Delete(probe.c_str());
    if (removed != host::dos::kDosOk) {
      dos.Delete(probe.c_str());
      ReportFailure("DestinationWritable", "cannot remove " + probe + " (DOS error " + std::to_string(removed) + ")");
      return 0;
    }
    return 1;
  }
  ReportFailure("DestinationWritable", "no free name to test " + dir);
  return 0;
}

int CopyQueueAddSection(const char* section, const char* sourceDir, const char* destDir) {
  Called("CopyQueueAddSection");
  Toolkit& toolkit = CurrentToolkit();
  if (!toolkit.source) {
    ReportFailure("CopyQueueAddSection", "no INF source description has been read");
    return 0;
  }
  std::string reason;
  if (!toolkit.queue.AddSection(*toolkit.source, Text(section), Text(sourceDir), Text(destDir), &reason)) {
    ReportFailure("CopyQueueAddSection", reason);
    return 0;
  }
  return 1;
}

std::int32_t CopyQueueShortfall(char* work1, char* work2, char* work3) {
  Called("CopyQueueShortfall");
  if (CurrentToolkit().hooks.copyQueueShortfallResult) return *CurrentToolkit().hooks.copyQueueShortfallResult;
  std::string summary;
  const std::int32_t shortfall = CurrentToolkit().queue.Shortfall(&summary);
  // The work areas hold the figures as text, for whoever looks.
  char* areas[3] = {work1, work2, work3};
  const std::string texts[3] = {std::to_string(shortfall),
                                std::to_string(CurrentToolkit().queue.files().size()), summary};
  for (int i = 0; i < 3; ++i) {
    if (areas[i] == nullptr) continue;
    std::snprintf(areas[i], 32, "%s", texts[i].c_str());
  }
  if (shortfall > 0) ReportFailure("CopyQueueShortfall", "the files do not fit: " + summary);
  if (shortfall < 0 && summary.find("cannot") != std::string::npos) ReportFailure("CopyQueueShortfall", summary);
  return shortfall;
}

int CopyQueueRun(int token) {
  Called("CopyQueueRun");
  Toolkit& toolkit = CurrentToolkit();
  if (toolkit.hooks.copyQueueRunResult) {
    toolkit.queue.Clear();
    return *toolkit.hooks.copyQueueRunResult;
  }
  if (!toolkit.frameOpen || token != toolkit.token) {
    ReportFailure("CopyQueueRun", "no open frame with that token");
    return host::stf::kCopyFailed;
  }
  host::stf::FrontEndObserver observer;
  const std::vector<host::stf::QueuedFile> files = toolkit.queue.files();
  toolkit.queue.Clear();  // a run, whatever its end, empties the queue
  return host::stf::RunCopy(files, observer);
}

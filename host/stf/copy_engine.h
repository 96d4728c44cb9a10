// The copy of a queue: each file written under a temporary name in its
// destination directory and renamed when complete, with the source's date,
// a gauge that can be cancelled, and a request for a disk that is missing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/stf/copy_queue.h"
#include "host/ui/frontend.h"

namespace host::stf {

// Results of a copy run, as the toolkit reports them.
inline constexpr int kCopyDone = 0;
inline constexpr int kCopyFailed = 1;      // a file could not be read or written, or named by DOS
inline constexpr int kCopyCancelled = 48;  // the user ended it before completion

// Who watches the copy: the gauge, the disk request, the reasons.
class CopyObserver {
 public:
  virtual ~CopyObserver() = default;
  // The totals before any file moves: files, the bytes of those whose
  // size is known, how many are not, the bar's measure.
  virtual void Begin(const ui::CopyProgress& start) = 0;
  virtual bool Progressed(const ui::CopyProgress& progress) = 0;  // false: Cancel
  // The disk `label` is asked for: `path` is the file of it the copy looked
  // for (the first it needs). True: Retry.
  virtual bool AskForDisk(const std::string& label, const std::string& path) = 0;
  // The copy put member `member` (from 1) of the drive's set in, `name`
  // being its host file's or directory's base name.
  virtual void Inserted(int drive, int member, const std::string& name) {
    (void)drive;
    (void)member;
    (void)name;
  }
  virtual void End(int result) = 0;
  virtual void Failed(const std::string& reason) = 0;
};

// Copies every queued file, disk by disk in the order of the INF's
// [disks] (in queue order within a disk), so that each disk is asked for
// once. A disk the INF says how to know (volume=, tag=) that is not in its
// drive is put in by the host when the drive holds a set with a member
// that carries it and the host may choose; otherwise the user is asked,
// and Retry puts the next member of a set in (after the last, the first).
// The result is kCopyDone,
// kCopyFailed or kCopyCancelled. A queued file whose full DOS path, or its
// directory's, is past the DOS layer's limits (path_limits.h) fails the
// run before any file is copied. No file ever stands half-written under
// its own name: a failed or cancelled file leaves no temporary behind and
// an older file of that name untouched.
int RunCopy(const std::vector<QueuedFile>& files, CopyObserver& observer);

// Copy buffer size: large, so that big files move in few calls.
inline constexpr std::uint32_t kCopyBufferBytes = 1u << 20;

}  // namespace host::stf

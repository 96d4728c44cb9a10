// The test-only seam: host calls that fail on purpose.
//
// A FaultPlan names which call fails: the Nth open or close of a DOS file,
// the Nth read, the Nth write (short by some bytes, failing, or the program
// killed), the Nth rename, unlink, mkdir or fsync, the Nth allocation.
// Counting starts at 1 from when the plan is installed. A plan sets entries
// of the table of host calls (host/dos/calls/host_calls.h) and nothing
// else, so a program with a plan runs the code it runs without one, the
// batch copy's worker threads included; allocations fail on the memory
// seam (host/dos/faulty_memory.h). The end-to-end tests reach it through
// the variable ZKMEDIA_FAULTS, for example
// "open=3:5@DISKFILE,read=2@WIN.INI,write=4:short,close=1,alloc=7",
// "write=9:kill@WIN.$$$" or "write=9:kill@@c.img" for a test of what a
// kill leaves on the disk.
//
// A name filter aims a fault at the calls made for one DOS file, on every
// kind of drive, by the call tags (host/dos/calls/call_tag.h): "@name"
// counts only calls whose tag's DOS path (as the program gave it) contains
// name, without regard to case; for reads and writes, only those moving
// the file's bytes (a DOS read, write or copy, the batch copy's data), so
// that an image's reads of its directories do not count. A copy's read
// counts on its source, its write on its target; a rename on either name.
// "@@name" instead counts every call on a host file whose name (its last
// component as the host has it now) contains name, whatever it serves:
// the image file of a drive, for a sweep over its every write.
#pragma once

#include <string>

#include "host/dos/calls/host_calls.h"
#include "host/dos/dos.h"

namespace host::dos {

// One kind of call to fail: the Nth counted call (0: none), and whom it
// counts.
struct FaultAt {
  int count = 0;
  std::string name;      // "@name": the calls for DOS files whose path holds it
  std::string hostName;  // "@@name": the calls on host files whose name holds it
};

struct FaultPlan {
  int failOpen = 0;          // Nth open or create of a DOS file fails ...
  int openError = kDosAccessDenied;  // ... with this DOS error
  int failRead = 0;          // Nth read fails (kDosReadFault)
  int failWrite = 0;         // Nth write fails or is short
  bool shortWrite = false;   // short: writes half (at least one byte less)
  bool killWrite = false;    // kill: SIGKILL to the program, the write not made
  int failClose = 0;         // Nth close of a DOS file fails
  int failAlloc = 0;         // Nth allocation of any kind is refused
  // Name filters as above: "@name" in the first, "@@name" in the second
  // (reads and writes only); empty: every call counts.
  std::string openNameFilter;
  std::string readNameFilter;
  std::string writeNameFilter;
  std::string readHostFilter;
  std::string writeHostFilter;
  // The Nth rename, unlink (of a file), mkdir, fsync fails with the DOS
  // error given (the defaults: 5, 5, 5, 29).
  FaultAt rename;
  FaultAt unlink;
  FaultAt mkdir;
  FaultAt fsync;
  int renameError = kDosAccessDenied;
  int unlinkError = kDosAccessDenied;
  int mkdirError = kDosAccessDenied;
  int fsyncError = kDosWriteFault;
};

// Parses "open=N[:err][@name],close=N,read=N[@name|@@name],
// write=N[:short|:fail|:kill][@name|@@name],rename=N[:err][@name],
// unlink=N[:err][@name],mkdir=N[:err][@name],fsync=N[:err][@name|@@name],
// alloc=N": items in any order, each optional; N counts from 1; err is a
// DOS error number; write fails outright unless :short or :kill; :kill ends
// the program by SIGKILL at that write, before any of it is made, so
// nothing of the program cleans up. A failed open gives err (default 5), a
// failed read kDosReadFault, a failed write kDosWriteFault, and a failed
// close kDosInvalidHandle after the file has been closed all the same.
// Anything else gives false with a message beginning "ZKMEDIA_FAULTS".
bool ParseFaultPlan(const std::string& text, FaultPlan* plan, std::string* error);

// Installs a plan's call faults in the table of host calls for as long as
// it lives, counting from 0; the table it found goes back when it goes.
// One at a time: a later one replaces an earlier one while it lives.
class FaultScope {
 public:
  explicit FaultScope(const FaultPlan& plan);
  ~FaultScope();
  FaultScope(const FaultScope&) = delete;
  FaultScope& operator=(const FaultScope&) = delete;

 private:
  HostCalls found_;
};

}  // namespace host::dos

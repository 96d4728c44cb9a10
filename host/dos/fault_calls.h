// The fault plan's reads and writes, set into the table of host calls
// (host_calls.h) for as long as this object lives, so that they strike
// every read and write the host makes on a file: a DOS read or write, the
// batch copy on any of its threads, an image's sectors. A later plan
// replaces an earlier one while it lives; each puts back the table it found.
#pragma once

#include <string>

#include "host/dos/faults.h"
#include "host/dos/host_calls.h"

namespace host::dos {

class CallFaults {
 public:
  explicit CallFaults(const FaultPlan& plan);
  ~CallFaults();
  CallFaults(const CallFaults&) = delete;
  CallFaults& operator=(const CallFaults&) = delete;

 private:
  HostCalls before_;
};

}  // namespace host::dos

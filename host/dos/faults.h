// The test-only seam: DOS and memory services that fail on purpose.
//
// A FaultPlan names which call fails: the Nth open (with a chosen DOS
// error), the Nth read, the Nth write (short by some bytes, failing, or
// the program killed), the Nth close, the Nth allocation. Counting starts at 1 from when the
// plan is installed. Opens, reads and writes may be aimed at one file by a
// part of its DOS name, so that a test keeps hitting the file it means when
// the calls made on other files change. The end-to-end tests reach it
// through the variable ZKMEDIA_FAULTS, for example
// "open=3:5@DISKFILE,read=2@WIN.INI,write=4:short,close=1,alloc=7", or
// "write=9:kill@WIN.$$$" for a test of what a kill leaves on the disk.
#pragma once

#include <memory>
#include <string>

#include "host/dos/dos.h"
#include "host/dos/memory.h"

namespace host::dos {

struct FaultPlan {
  int failOpen = 0;          // Nth Open/Create fails ...
  int openError = kDosAccessDenied;  // ... with this DOS error
  int failRead = 0;          // Nth Read fails (kDosReadFault)
  int failWrite = 0;         // Nth Write fails or is short
  bool shortWrite = false;   // short: writes half (at least one byte less)
  bool killWrite = false;    // kill: SIGKILL to the program, the write not made
  int failClose = 0;         // Nth Close fails
  int failAlloc = 0;         // Nth allocation of any kind is refused
  // Optional name filters, compared without regard to case; empty = every
  // call counts. An open counts only when its DOS path contains the
  // filter; a read or write only on a host file whose name (its last
  // component as the host has it now) contains it.
  std::string openNameFilter;
  std::string readNameFilter;
  std::string writeNameFilter;
};

// Parses "open=N[:err][@name],read=N[@name],write=N[:short|:fail|:kill][@name],
// close=N,alloc=N": items in any order, each optional; N counts from 1; err
// is a DOS error number (default 5); @name (everything after the first @)
// counts only the opens whose DOS path, as the program gave it, or the
// reads and writes on host files whose name, contains name without regard
// to case; write fails outright unless
// :short or :kill; :kill ends the program by SIGKILL at that write, before
// any of it is made, so nothing of the program cleans up. A failed
// read gives kDosReadFault, a failed write kDosWriteFault, and a failed
// close kDosInvalidHandle after the handle has been closed all the same.
// Anything else gives false with a message beginning "ZKMEDIA_FAULTS".
bool ParseFaultPlan(const std::string& text, FaultPlan* plan, std::string* error);

// Decorators that pass every call to `inner` except the planned failures.
// Opens and closes fail in the decorator; reads and writes fail in the
// table of host calls (host_calls.h) while the decorator lives, so they
// strike every read and write on a host file or an image, whoever makes
// it. One decorator at a time.
std::unique_ptr<Dos> CreateFaultyDos(Dos& inner, const FaultPlan& plan);
std::unique_ptr<Memory> CreateFaultyMemory(Memory& inner, const FaultPlan& plan);

}  // namespace host::dos

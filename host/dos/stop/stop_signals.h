// What a terminating signal (SIGINT, SIGTERM, SIGHUP, SIGQUIT) does to a
// program of the virtual PC. Signals are process-wide, so this is too.
//
// Files that must not outlive a stopped run (temporaries, a check file
// being made) are marked; a signal that ends the process removes them and
// restores the terminal first. The handler uses only async-signal-safe
// calls (unlinkat, the restorer, nanosleep, sigaction, raise).
//
// kEnd: the signal ends the process at once, by that signal, after the
// marked files are gone and the terminal is restored.
// kTell: the signal is recorded and the terminal restored; the program
// sees Requested(), stops what it does as a Cancel would, cleans up and
// ends on its own. A second signal while the first is pending ends at once
// as in kEnd.
#pragma once

namespace host::dos::stop {

enum class Mode { kEnd, kTell };

// Installs the handlers; a later call changes the mode.
void Install(Mode mode);
// Puts back the handlers that were there before Install (for tests).
void Uninstall();

// A signal came in kTell mode (0 when none): the run should end.
bool Requested();
int Signal();
// Forgets a recorded signal (for tests).
void ClearRequest();

// An async-signal-safe restore of the terminal, run before anything else
// when a signal arrives; null for none. One at a time.
using Restorer = void (*)();
void SetRestorer(Restorer restorer);

// Marks the entry `name` of the directory open as `dirFd` (which the mark
// duplicates and keeps) for removal on a terminating signal. Returns a
// mark number, or -1 when every mark is taken (the file then is not
// removed by a signal; the caller goes on).
int Mark(int dirFd, const char* name);
// The file no longer needs removing (it is complete, in place or gone).
void Unmark(int mark);
// Removes every marked file now and forgets the marks.
void RemoveMarked();

// Helper threads (a batch copy's workers) make marked files while the
// program's own thread takes the signal. A signal that ends the process
// could then remove the marked files between another thread's mark and
// its creation of the file, or end the process before that thread can
// clean up. So such a thread blocks the stop signals (BlockInThisThread)
// and puts each mark and creation between BeginMaking and EndMaking:
// BeginMaking gives false once a signal is ending the process (make
// nothing then), and a signal ending the process waits for the makings
// under way, up to a second, marks included, before it removes the marked
// files. From then on Mark gives no mark.
void BlockInThisThread();
// Takes the block back: a thread that makes helper threads blocks the
// stop signals around their creation, so that none of them ever takes a
// signal meant for the program's own thread, not even as it starts.
void UnblockInThisThread();
bool BeginMaking();
void EndMaking();

// For a process about to end at once for another reason than a signal
// (the display it draws on gone while Xlib holds the thread): what a
// signal ending the process does before it ends it. No making begins, those
// under way end (up to a second), the marked files are removed and the
// terminal restored. The caller then ends the process itself (_exit).
void PrepareImmediateEnd();

}  // namespace host::dos::stop

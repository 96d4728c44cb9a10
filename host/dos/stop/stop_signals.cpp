// The terminating signals: marked files removed, the terminal restored,
// then the process ends or the program is told. Marks live in a fixed
// table so the handler never allocates or locks.
#include "host/dos/stop/stop_signals.h"

#include <fcntl.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>

namespace host::dos::stop {
namespace {

constexpr int kSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kSignalCount = sizeof kSignals / sizeof kSignals[0];
constexpr int kMarks = 64;
constexpr std::size_t kNameBytes = 256;

// A mark goes free -> filling -> set; the handler takes only set marks,
// so it never reads one half written.
enum MarkState : int { kFree = 0, kFilling = 1, kSet = 2, kTaking = 3 };

struct MarkSlot {
  std::atomic<int> state{kFree};
  int dirFd = -1;
  char name[kNameBytes] = {};
};

MarkSlot g_marks[kMarks];
std::atomic<int> g_mode{static_cast<int>(Mode::kEnd)};
std::atomic<int> g_signal{0};
std::atomic<Restorer> g_restorer{nullptr};
struct sigaction g_before[kSignalCount];
std::atomic<bool> g_installed{false};
std::atomic<bool> g_ending{false};    // a signal is ending the process
std::atomic<bool> g_removing{false};  // and is removing the marked files
std::atomic<int> g_making{0};       // makings under way on helper threads

void TakeMark(MarkSlot& slot, bool unlink) {
  int expected = kSet;
  if (!slot.state.compare_exchange_strong(expected, kTaking)) return;
  if (unlink) ::unlinkat(slot.dirFd, slot.name, 0);
  ::close(slot.dirFd);
  slot.dirFd = -1;
  slot.state.store(kFree);
}

void RemoveAll() {
  for (MarkSlot& slot : g_marks) TakeMark(slot, true);
}

void Restore() {
  Restorer restorer = g_restorer.load();
  if (restorer != nullptr) restorer();
}

[[noreturn]] void EndBy(int sig) {
  struct sigaction fallback {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  sigaction(sig, &fallback, nullptr);
  sigset_t unblock;
  sigemptyset(&unblock);
  sigaddset(&unblock, sig);
  sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
  raise(sig);
  _exit(128 + sig);  // only if the default action did not end the process
}

// No making begins from here on; those under way end, their marks given,
// before the removal. No mark is given once it starts, so none takes a
// slot the removal has passed.
void StopMakingAndRemove() {
  g_ending.store(true);
  struct timespec pause = {0, 1000000};
  for (int waited = 0; waited < 1000 && g_making.load() > 0; ++waited) nanosleep(&pause, nullptr);
  g_removing.store(true);
  RemoveAll();
}

void OnSignal(int sig) {
  int savedErrno = errno;
  Restore();
  if (g_mode.load() == static_cast<int>(Mode::kTell)) {
    int none = 0;
    if (g_signal.compare_exchange_strong(none, sig)) {
      errno = savedErrno;
      return;
    }
  }
  StopMakingAndRemove();
  EndBy(sig);
}

}  // namespace

void Install(Mode mode) {
  g_mode.store(static_cast<int>(mode));
  if (g_installed.exchange(true)) return;
  struct sigaction action {};
  action.sa_handler = OnSignal;
  sigemptyset(&action.sa_mask);
  for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
  // Reads and waits resume; the program looks at Requested() where it waits.
  action.sa_flags = SA_RESTART;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &action, &g_before[i]);
}

void Uninstall() {
  if (!g_installed.exchange(false)) return;
  for (int i = 0; i < kSignalCount; ++i) sigaction(kSignals[i], &g_before[i], nullptr);
}

bool Requested() { return g_signal.load() != 0; }
int Signal() { return g_signal.load(); }
void ClearRequest() { g_signal.store(0); }

void SetRestorer(Restorer restorer) { g_restorer.store(restorer); }

int Mark(int dirFd, const char* name) {
  if (name == nullptr || std::strlen(name) >= kNameBytes || g_removing.load()) return -1;
  for (int i = 0; i < kMarks; ++i) {
    int expected = kFree;
    if (!g_marks[i].state.compare_exchange_strong(expected, kFilling)) continue;
    g_marks[i].dirFd = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
    if (g_marks[i].dirFd < 0) {
      g_marks[i].state.store(kFree);
      return -1;
    }
    std::strncpy(g_marks[i].name, name, kNameBytes - 1);
    g_marks[i].name[kNameBytes - 1] = '\0';
    g_marks[i].state.store(kSet);
    return i;
  }
  return -1;
}

void Unmark(int mark) {
  if (mark < 0 || mark >= kMarks) return;
  TakeMark(g_marks[mark], false);
}

void RemoveMarked() { RemoveAll(); }

void BlockInThisThread() {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int sig : kSignals) sigaddset(&blocked, sig);
  pthread_sigmask(SIG_BLOCK, &blocked, nullptr);
}

void UnblockInThisThread() {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int sig : kSignals) sigaddset(&blocked, sig);
  pthread_sigmask(SIG_UNBLOCK, &blocked, nullptr);
}

bool BeginMaking() {
  g_making.fetch_add(1);
  if (!g_ending.load()) return true;
  g_making.fetch_sub(1);
  return false;
}

void EndMaking() { g_making.fetch_sub(1); }

void PrepareImmediateEnd() {
  // A signal arriving meanwhile ends the process as it would have anyway.
  StopMakingAndRemove();
  Restore();
}

}  // namespace host::dos::stop

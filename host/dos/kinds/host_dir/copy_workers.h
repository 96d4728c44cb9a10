// The threads that move the data of a batch copy while the thread that
// started it follows the files in their order: it reports the progress of
// every file under way, puts each in place and decides where the batch
// stops.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include <pthread.h>

namespace host::dos {

// What a worker tells the following thread about one file.
struct CopyTask {
  std::atomic<std::uint64_t> copied{0};  // bytes written so far
  bool finished = false;                 // guarded by the workers' lock
};

class CopyWorkers {
 public:
  // `work` runs on a worker thread for each task handed over, with a buffer
  // of its own that it may grow; it calls Moved after each piece.
  using Work = std::function<void(CopyTask& task, std::vector<char>& buffer)>;

  // No threads: each task is done at once by the thread that hands it.
  CopyWorkers(unsigned threads, Work work);
  // Stops: tasks not begun are dropped, those begun see Stopping() and end,
  // and every thread is joined.
  ~CopyWorkers();
  CopyWorkers(const CopyWorkers&) = delete;
  CopyWorkers& operator=(const CopyWorkers&) = delete;

  bool Threaded() const { return !threads_.empty(); }
  void Hand(CopyTask* task);
  void Moved();
  bool Stopping() const { return stopping_.load(std::memory_order_relaxed); }
  // Waits until the task is finished or any task has moved data since the
  // count of moves `*seen`, which it brings up to date; true when the task
  // is finished.
  bool Wait(const CopyTask& task, std::uint64_t* seen);

 private:
  static void* Start(void* workers);
  void Serve();

  Work work_;
  std::mutex lock_;
  std::condition_variable handed_;
  std::condition_variable moved_;
  std::deque<CopyTask*> waiting_;
  std::uint64_t moves_ = 0;  // pieces moved by every worker, guarded by the lock
  std::atomic<bool> stopping_{false};
  std::vector<pthread_t> threads_;
  std::vector<char> buffer_;  // the handing thread's, without threads
};

// How many workers a batch gets on this machine (none on one processor).
unsigned CopyWorkerCount();

}  // namespace host::dos

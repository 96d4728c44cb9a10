#include "host/dos/kinds/host_dir/copy_workers.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "host/dos/calls/host_calls.h"
#include "host/dos/stop/stop_signals.h"

namespace host::dos {

namespace {
// More threads than this gain nothing: the files of one directory are
// created and named one at a time by the host anyway.
constexpr unsigned kMostWorkers = 4;
}  // namespace

unsigned CopyWorkerCount() {
  // One processor gains nothing from handing the files over.
  const unsigned processors = std::thread::hardware_concurrency();
  return processors <= 1 ? 0 : std::min(processors, kMostWorkers);
}

CopyWorkers::CopyWorkers(unsigned threads, Work work) : work_(std::move(work)) {
  threads_.reserve(threads);
  // Threads the system will not start are done without: with none at all
  // the handing thread does every file itself. They start through the
  // table of host calls, like every other call the copy makes.
  for (unsigned i = 0; i < threads; ++i) {
    pthread_t thread;
    if (Calls().pthread_create(&thread, nullptr, &CopyWorkers::Start, this) != 0) break;
    threads_.push_back(thread);
  }
}

void* CopyWorkers::Start(void* workers) {
  static_cast<CopyWorkers*>(workers)->Serve();
  return nullptr;
}

CopyWorkers::~CopyWorkers() {
  {
    std::lock_guard<std::mutex> hold(lock_);
    stopping_.store(true, std::memory_order_relaxed);
    waiting_.clear();
  }
  handed_.notify_all();
  for (pthread_t thread : threads_) Calls().pthread_join(thread, nullptr);
}

void CopyWorkers::Hand(CopyTask* task) {
  if (threads_.empty()) {
    task->finished = false;
    work_(*task, buffer_);
    task->finished = true;
    return;
  }
  {
    std::lock_guard<std::mutex> hold(lock_);
    task->finished = false;
    waiting_.push_back(task);
  }
  handed_.notify_one();
}

void CopyWorkers::Moved() {
  if (threads_.empty()) return;
  {
    std::lock_guard<std::mutex> hold(lock_);
    ++moves_;
  }
  moved_.notify_all();
}

bool CopyWorkers::Wait(const CopyTask& task, std::uint64_t* seen) {
  std::unique_lock<std::mutex> hold(lock_);
  moved_.wait(hold, [&] { return task.finished || moves_ != *seen; });
  *seen = moves_;
  return task.finished;
}

void CopyWorkers::Serve() {
  // The program's own thread takes the stop signals: a worker in the middle
  // of making a temporary is waited for, never stopped there by one.
  stop::BlockInThisThread();
  std::vector<char> buffer;
  for (;;) {
    CopyTask* task = nullptr;
    {
      std::unique_lock<std::mutex> hold(lock_);
      handed_.wait(hold, [&] { return Stopping() || !waiting_.empty(); });
      if (Stopping()) return;
      task = waiting_.front();
      waiting_.pop_front();
    }
    work_(*task, buffer);
    {
      std::lock_guard<std::mutex> hold(lock_);
      task->finished = true;
    }
    moved_.notify_all();
  }
}

}  // namespace host::dos

// A fixed set of worker threads that run queued tasks to their end, one task
// per thread at a time. Commands block (key derivation, files, the database)
// while they wait for and hold the vault mutex, so each one keeps its worker
// for its whole run.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace pelko::commands {

class WorkerPool {
 public:
  // `threads` 0 means one worker per logical processor.
  explicit WorkerPool(std::size_t threads = 0);
  ~WorkerPool();  // same as stop()

  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Queues a task. Returns false, without queuing it, once stop() has begun.
  // A task must not throw; the pool does not catch for it.
  bool post(std::function<void()> task);

  // Refuses new tasks, runs every task already queued, and joins the workers.
  // Safe to call more than once; must not be called from a worker.
  void stop();

  std::size_t size() const { return threads_.size(); }

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace pelko::commands

/*
 * Callers append tasks to one shared queue under the mutex, and each thread loops taking the
 * oldest task and running it with the mutex released, so a long task holds up neither posting nor
 * the other workers.
 */
#include "commands/worker_pool.h"

#include <algorithm>

namespace pelko::commands {

WorkerPool::WorkerPool(std::size_t threads) {
  // hardware_concurrency() may return 0 when the count is unknown; without the floor of 1, queued
  // tasks would never run.
  if (threads == 0) threads = std::max(1u, std::thread::hardware_concurrency());
  threads_.reserve(threads);
  for (std::size_t i = 0; i < threads; ++i) threads_.emplace_back([this] { work(); });
}

WorkerPool::~WorkerPool() { stop(); }

bool WorkerPool::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (stopping_) return false;
    queue_.push_back(std::move(task));
  }
  wake_.notify_one();
  return true;
}

void WorkerPool::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (auto& t : threads_) {
    // Skips threads an earlier stop() already joined, as when the destructor follows an explicit
    // call.
    if (t.joinable()) t.join();
  }
}

void WorkerPool::work() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
      // Tasks queued before stop() still run: each owes its caller a reply.
      if (queue_.empty()) return;
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

}  // namespace pelko::commands

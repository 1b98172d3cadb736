/*
 * Runs jobs on a set of threads and passes their answers back to the loop. queue() adds to
 * waiting_, work() pops a job, runs it unlocked and adds the answer to done_, and take_done()
 * empties that. mutex_ guards both lists, and waiting_count_ is refreshed under it so that
 * waiting() needs no lock.
 */
#include "http/worker_pool.h"

#include <pthread.h>

namespace pelko::http {

void WorkerPool::start(std::size_t workers, Run run, std::function<void()> finished) {
  // Named, so that a look at the process's threads (top -H) tells them from
  // the loop (the thread that called serve(), which keeps its name).
  for (std::size_t i = 0; i < std::max<std::size_t>(1, workers); ++i) {
    threads_.emplace_back([this, run, finished] {
      pthread_setname_np(pthread_self(), "http-worker");
      work(run, finished);
    });
  }
}

void WorkerPool::stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (auto& t : threads_) t.join();
  threads_.clear();
}

WorkerPool::Queued WorkerPool::queue(const std::string& client, Job job) {
  Queued queued;
  std::lock_guard lock(mutex_);
  // With max_waiting_ at 100 and 100 waiting, a displaced job leaves 99 and this one makes 100
  // again; a refused job does not enter the line.
  if (waiting_.size() >= max_waiting_) {
    queued.displaced = waiting_.make_room_for(client);
    if (!queued.displaced) queued.refused = std::move(job);
  }
  if (!queued.refused) {
    waiting_.push(client, std::move(job));
    work_ready_.notify_one();
  }
  waiting_count_.store(waiting_.size(), std::memory_order_relaxed);
  return queued;
}

std::vector<Job> WorkerPool::take_expired(ServerClock::time_point now, std::chrono::milliseconds max_wait) {
  std::lock_guard lock(mutex_);
  auto expired = waiting_.take_expired([&](const Job& job) { return now - job.queued > max_wait; });
  waiting_count_.store(waiting_.size(), std::memory_order_relaxed);
  return expired;
}

std::vector<Done> WorkerPool::take_done() {
  std::vector<Done> finished;
  std::lock_guard lock(mutex_);
  finished.swap(done_);
  return finished;
}

void WorkerPool::work(const Run& run, const std::function<void()>& finished) {
  for (;;) {
    std::string client;
    Job job;
    {
      std::unique_lock lock(mutex_);
      work_ready_.wait(lock, [&] { return stopping_ || waiting_.runnable(); });
      // Tested before the line, so jobs still waiting at a stop are left unrun.
      if (stopping_) return;
      auto next = waiting_.pop();
      client = std::move(next->first);
      job = std::move(next->second);
      waiting_count_.store(waiting_.size(), std::memory_order_relaxed);
    }
    const auto started = ServerClock::now();
    // `run` must not throw: an exception that leaves a thread's function ends the process.
    Done d = run(job);
    {
      // The answer is stored before finished() wakes the loop; in the other order take_done()
      // could find nothing.
      std::lock_guard lock(mutex_);
      waiting_.done(client, std::chrono::duration<double>(ServerClock::now() - started).count());
      done_.push_back(std::move(d));
    }
    // The client may take a worker again: one of those that wait may go on.
    work_ready_.notify_one();
    finished();
  }
}

}  // namespace pelko::http

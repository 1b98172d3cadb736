// The hand-off between the event loop and the workers. The loop puts a
// request in its client's line (fair_queue.h); a worker takes the next one
// the line allows, runs it without the lock, and leaves its answer for the
// loop, which it then wakes. Nothing a worker does touches a connection: it
// gets a copy of the request and gives back an answer with the connection's
// descriptor and id, which the loop checks still name the same connection.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "http/fair_queue.h"
#include "http/http_message.h"
#include "http/server_connection.h"

namespace pelko::http {

struct Job {
  int fd = -1;
  std::uint64_t id = 0;
  Request request;
  bool head_only = false;  // authorize the head; the body is still unread
  ServerClock::time_point queued;
};

struct Done {
  int fd = -1;
  std::uint64_t id = 0;
  Response response;
  bool head_only = false;
  bool refused = false;  // head_only: `response` is the refusal
  Request head;          // head_only: handed back to read its body
  std::string account;   // head_only: whose share the body takes
};

class WorkerPool {
 public:
  // `run` does a job on a worker thread; `finished` is called there after
  // each answer is left for the loop (it wakes the loop).
  using Run = std::function<Done(Job&)>;
  WorkerPool(std::size_t workers_per_client, std::size_t max_waiting)
      : waiting_(workers_per_client), max_waiting_(max_waiting) {}
  ~WorkerPool() { stop(); }
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void start(std::size_t workers, Run run, std::function<void()> finished);
  // Ends the workers once each has finished its job; answers not yet taken
  // are dropped. Loop thread.
  void stop();

  // Puts the job in its client's line. With the line full, the client that
  // holds most of it gives up its newest request (`displaced`), or, when
  // that is this client, this job is given back (`refused`). Either is to
  // be answered 503 unrun.
  struct Queued {
    std::optional<Job> refused;
    std::optional<Job> displaced;
  };
  Queued queue(const std::string& client, Job job);

  // Takes out the jobs that have waited longer than `max_wait` by `now`.
  std::vector<Job> take_expired(ServerClock::time_point now, std::chrono::milliseconds max_wait);

  // The answers the workers have left since the last call.
  std::vector<Done> take_done();

  // Requests waiting for a worker; callable from any thread.
  std::size_t waiting() const { return waiting_count_.load(std::memory_order_relaxed); }

 private:
  void work(const Run& run, const std::function<void()>& finished);

  std::mutex mutex_;
  std::condition_variable work_ready_;  // with `mutex_`: a job may be taken, or `stopping_`
  // Guarded by `mutex_`: the line of jobs, the answers left for the loop,
  // and whether the workers are to end.
  FairQueue<Job> waiting_;
  std::vector<Done> done_;
  bool stopping_ = false;

  const std::size_t max_waiting_;
  // `waiting_.size()` as last seen under the lock, for `waiting()`.
  std::atomic<std::size_t> waiting_count_{0};
  // Started and joined by the loop thread only.
  std::vector<std::thread> threads_;
};

}  // namespace pelko::http

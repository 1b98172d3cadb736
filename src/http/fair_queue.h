// The waiting line for the workers, shared fairly among clients.
//
// A client is whoever the server counts a request under: a signed-in
// account, or a client network. Each client waits in a line of its own, and
// a free worker takes the oldest request of the client that has used the
// least worker time, of two such the one running fewer requests now
// (start-time fair queuing). A client that comes back after a pause starts
// level with those busy now, with no credit for the time it was away; one
// that was busy keeps what it used for as long as the others have not caught
// up. A client never holds more than `running_per_client` workers at once,
// even when others leave workers free, so that however many connections and
// addresses it sends from, its requests cannot take the workers, or the
// database connections they hold, from everyone else.
//
// Not thread-safe: the server calls it under its own lock.
#pragma once

#include <algorithm>
#include <cstddef>
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace pelko::http {

template <typename Job>
class FairQueue {
 public:
  explicit FairQueue(std::size_t running_per_client) : running_per_client_(std::max<std::size_t>(1, running_per_client)) {}

  // Requests waiting, of every client.
  std::size_t size() const { return waiting_; }
  std::size_t waiting_of(const std::string& client) const {
    const auto it = clients_.find(client);
    return it == clients_.end() ? 0 : it->second.waiting.size();
  }

  void push(const std::string& client, Job job) {
    auto it = clients_.try_emplace(client).first;
    Client& c = it->second;
    if (!c.active()) c.used = std::max(c.used, level());
    c.waiting.push_back(std::move(job));
    ++waiting_;
    reindex(it);
  }

  // Whether some client waits and may take a worker now.
  bool runnable() const { return !ready_.empty(); }

  // The next request to run, and its client; nothing when no waiting client
  // may take a worker now. The caller reports its end with `done`.
  std::optional<std::pair<std::string, Job>> pop() {
    if (ready_.empty()) return std::nullopt;
    const auto it = clients_.find(std::get<2>(*ready_.begin()));
    Client& c = it->second;
    std::pair<std::string, Job> next{it->first, std::move(c.waiting.front())};
    c.waiting.pop_front();
    --waiting_;
    ++c.running;
    reindex(it);
    return next;
  }

  // A request of `client` ended after `seconds` of a worker's time.
  void done(const std::string& client, double seconds) {
    const auto it = clients_.find(client);
    if (it == clients_.end()) return;
    Client& c = it->second;
    c.used += seconds;
    highest_ = std::max(highest_, c.used);
    if (c.running > 0) --c.running;
    reindex(it);
  }

  // Takes out every waiting request `expired` holds true for, oldest first
  // within each client (each client's line is in the order it came).
  template <typename Expired>
  std::vector<Job> take_expired(Expired expired) {
    std::vector<Job> out;
    std::vector<std::string> touched;
    for (auto& [name, c] : clients_) {
      while (!c.waiting.empty() && expired(c.waiting.front())) {
        out.push_back(std::move(c.waiting.front()));
        c.waiting.pop_front();
        --waiting_;
        if (touched.empty() || touched.back() != name) touched.push_back(name);
      }
    }
    for (const auto& name : touched) {
      if (const auto it = clients_.find(name); it != clients_.end()) reindex(it);
    }
    return out;
  }

  // With the line full, makes room for a request of `client`: takes out
  // the newest request of the client with the most waiting, when it holds
  // more than `client` would with this one. Nothing when `client` itself
  // holds the most: its request is the one to refuse.
  std::optional<Job> make_room_for(const std::string& client) {
    const std::size_t would_hold = waiting_of(client) + 1;
    auto most = clients_.end();
    for (auto it = clients_.begin(); it != clients_.end(); ++it) {
      if (most == clients_.end() || it->second.waiting.size() > most->second.waiting.size()) most = it;
    }
    if (most == clients_.end() || most->first == client || most->second.waiting.size() <= would_hold) return std::nullopt;
    Job job = std::move(most->second.waiting.back());
    most->second.waiting.pop_back();
    --waiting_;
    reindex(most);
    return job;
  }

 private:
  struct Client {
    std::deque<Job> waiting;
    std::size_t running = 0;
    double used = 0;  // worker seconds, on the queue's own clock
    // Where the client stands in `ready_` and `active_`, when it does.
    std::optional<std::tuple<double, std::size_t>> in_ready;
    std::optional<double> in_active;
    bool active() const { return running > 0 || !waiting.empty(); }
  };
  using Iterator = typename std::unordered_map<std::string, Client>::iterator;

  // Where a client that becomes busy starts: level with the least used of
  // those busy now, or, with none busy, with the most used of all.
  double level() const { return active_.empty() ? highest_ : active_.begin()->first; }

  // Puts the client where it now belongs in `ready_` and `active_`, and
  // forgets one that is idle with no more used than a newcomer would start
  // with (it would come back at that level anyway).
  void reindex(Iterator it) {
    Client& c = it->second;
    if (c.in_ready) ready_.erase({std::get<0>(*c.in_ready), std::get<1>(*c.in_ready), it->first});
    if (c.in_active) active_.erase({*c.in_active, it->first});
    c.in_ready.reset();
    c.in_active.reset();
    if (!c.waiting.empty() && c.running < running_per_client_) {
      ready_.insert({c.used, c.running, it->first});
      c.in_ready.emplace(c.used, c.running);
    }
    if (c.active()) {
      active_.insert({c.used, it->first});
      c.in_active = c.used;
      return;
    }
    if (c.used <= level()) {
      clients_.erase(it);
    } else if (++idle_kept_ > kIdleKept) {
      forget_idle();
    }
  }

  // Idle clients are kept while others catch up with them; this bounds how
  // many, should the others never catch up.
  static constexpr std::size_t kIdleKept = 4096;
  void forget_idle() {
    // Only those already put where they belong: none stands in either index.
    std::erase_if(clients_, [](const auto& entry) {
      return !entry.second.active() && !entry.second.in_ready && !entry.second.in_active;
    });
    idle_kept_ = 0;
  }

  std::size_t running_per_client_;
  std::unordered_map<std::string, Client> clients_;
  // Clients that wait and may take a worker: least used, then fewest running, first.
  std::set<std::tuple<double, std::size_t, std::string>> ready_;
  // Clients with requests waiting or running, least used first.
  std::set<std::pair<double, std::string>> active_;
  std::size_t waiting_ = 0;
  double highest_ = 0;  // the most any client has used
  std::size_t idle_kept_ = 0;
};

}  // namespace pelko::http

// What clients hold of the server's caps, and which connections give way when
// one runs short. Three things are counted: open connections per client
// network, bytes of bodies being received or handled, and bytes of answers
// written out but not yet taken; the last two both per client network and per
// account (from every network together). A connection records what it holds
// (server_connection.h) so that closing it gives all of it back.
//
// Loop thread only: no lock.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "http/http_server.h"
#include "http/server_connection.h"

namespace pelko::http {

// Bytes (or connections) held per client network or account, and in all.
class Shares {
 public:
  std::size_t total() const { return total_; }
  std::size_t of(const std::string& key) const {
    const auto it = held_.find(key);
    return it == held_.end() ? 0 : it->second;
  }
  void add(const std::string& key, std::size_t n) {
    held_[key] += n;
    total_ += n;
  }
  void remove(const std::string& key, std::size_t n) {
    total_ -= n;
    if (auto it = held_.find(key); it != held_.end() && (it->second -= n) == 0) held_.erase(it);
  }

 private:
  std::unordered_map<std::string, std::size_t> held_;
  std::size_t total_ = 0;
};

class Budgets {
 public:
  explicit Budgets(const ServerLimits& limits) : limits_(limits) {}

  // ---- connections per client network
  bool network_full(const std::string& network) const {
    return connections_.of(network) >= limits_.max_connections_per_address;
  }
  // Counts the connection under `client`; false when that client already
  // holds as many connections as it may.
  bool count_under(Connection& c, const std::string& client);
  void uncount(Connection& c);

  // ---- bodies
  // The refusal (429) a body of `length` meets against its network's and its
  // account's shares; 0 when it fits both.
  int body_share_refusal(const std::string& network, const std::string& account, std::size_t length) const;
  void reserve_body(Connection& c, const std::string& network, std::string account, std::size_t length);
  void release_body(Connection& c);
  std::size_t bodies_held() const { return bodies_per_client_.total(); }

  // ---- answers not yet taken
  // The client network, or the account (from every network together),
  // holds its whole share already.
  bool network_answers_spent(const std::string& network) const {
    return answers_per_client_.of(network) >= limits_.answer_budget_per_client_bytes;
  }
  bool account_answers_spent(const std::string& account) const {
    return !account.empty() && answers_per_account_.of(account) >= limits_.answer_budget_per_account_bytes;
  }
  // An answer of `size` bytes for this connection would go over a share
  // held in part already (an answer larger than a whole share is let
  // through when nothing else is held).
  bool answer_over_share(const Connection& c, std::size_t size) const;
  // Takes the share of the answer the connection is about to write.
  void reserve_answer(Connection& c);
  void release_answer(Connection& c);
  std::size_t answers_held() const { return answers_per_client_.total(); }

  // Gives back everything the connection holds.
  void release_all(Connection& c) {
    release_body(c);
    release_answer(c);
    uncount(c);
  }

  // Whether bodies and answers given back since this last held true come
  // to `at_least` bytes; when they do, they are counted afresh.
  bool take_freed(std::size_t at_least);

 private:
  const ServerLimits& limits_;
  Shares connections_;  // open connections per client network
  Shares bodies_per_client_;
  Shares bodies_per_account_;
  Shares answers_per_client_;
  Shares answers_per_account_;
  std::size_t freed_ = 0;
};

// What runs short, when connections are closed to make room.
enum class Short { connections, bodies, answers };

// The descriptors of up to `count` connections that hold what runs short,
// those least worth keeping first: for places, idle connections (the longest
// idle first), then those slowest in their phase; for the body budget, the
// slowest senders past their grace; for the answer budget, the slowest takers.
std::vector<int> least_worth_keeping(const std::unordered_map<int, std::unique_ptr<Connection>>& connections,
                                     Short what, std::size_t count, ServerClock::time_point now,
                                     std::chrono::milliseconds body_rate_grace);

}  // namespace pelko::http

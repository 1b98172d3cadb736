/*
 * Moves connections and bytes in and out of the tallies per network and account, and ranks which
 * connections to close when a cap runs short. Each reservation notes its key and size in the
 * connection, and the matching release takes back exactly those, even if the connection's own
 * network or account has changed since. The share checks reserve nothing themselves. Released
 * bytes also gather in one count, which take_freed() tests and resets.
 */
#include "http/budgets.h"

#include <algorithm>
#include <tuple>

namespace pelko::http {

// Checks the new client's cap before giving up the old place, so a refusal leaves the connection
// counted where it was. The same client passes at once; otherwise a connection at the cap would be
// refused because of its own place.
bool Budgets::count_under(Connection& c, const std::string& client) {
  if (c.client == client) return true;
  if (network_full(client)) return false;
  uncount(c);
  connections_.add(client, 1);
  c.client = client;
  return true;
}

// An empty client means not counted, so a second call does nothing; Shares::remove() would lower
// the total regardless.
void Budgets::uncount(Connection& c) {
  if (c.client.empty()) return;
  connections_.remove(c.client, 1);
  c.client.clear();
}

// A body may fill a share exactly: with 60 of 100 bytes held, 40 more pass and 41 get 429.
int Budgets::body_share_refusal(const std::string& network, const std::string& account, std::size_t length) const {
  if (bodies_per_client_.of(network) + length > limits_.body_budget_per_client_bytes) return 429;
  if (!account.empty() && bodies_per_account_.of(account) + length > limits_.body_budget_per_account_bytes) return 429;
  return 0;
}

void Budgets::reserve_body(Connection& c, const std::string& network, std::string account, std::size_t length) {
  bodies_per_client_.add(network, length);
  if (!account.empty()) bodies_per_account_.add(account, length);
  c.body_reserved = length;
  c.body_client = network;
  c.body_account = std::move(account);
}

void Budgets::release_body(Connection& c) {
  if (c.body_reserved == 0) return;
  bodies_per_client_.remove(c.body_client, c.body_reserved);
  if (!c.body_account.empty()) bodies_per_account_.remove(c.body_account, c.body_reserved);
  freed_ += c.body_reserved;
  c.body_reserved = 0;
  c.body_account.clear();
}

// With a share of 100, 150 bytes pass when none are held, but 95 are refused when 10 are.
bool Budgets::answer_over_share(const Connection& c, std::size_t size) const {
  const std::size_t held = answers_per_client_.of(c.network);
  const std::size_t held_by_account = c.account.empty() ? 0 : answers_per_account_.of(c.account);
  return (held > 0 && held + size > limits_.answer_budget_per_client_bytes) ||
         (held_by_account > 0 && held_by_account + size > limits_.answer_budget_per_account_bytes);
}

void Budgets::reserve_answer(Connection& c) {
  c.answer_reserved = c.out_size();
  c.answer_client = c.network;
  answers_per_client_.add(c.answer_client, c.answer_reserved);
  c.answer_account = c.account;
  if (!c.answer_account.empty()) answers_per_account_.add(c.answer_account, c.answer_reserved);
}

void Budgets::release_answer(Connection& c) {
  if (c.answer_reserved == 0) return;
  answers_per_client_.remove(c.answer_client, c.answer_reserved);
  if (!c.answer_account.empty()) answers_per_account_.remove(c.answer_account, c.answer_reserved);
  freed_ += c.answer_reserved;
  c.answer_reserved = 0;
}

// A count that falls short is kept, and a surplus is dropped: asked for 100, 60 freed gives false,
// 50 more gives true and leaves 0.
bool Budgets::take_freed(std::size_t at_least) {
  if (freed_ < at_least) return false;
  freed_ = 0;
  return true;
}

std::vector<int> least_worth_keeping(const std::unordered_map<int, std::unique_ptr<Connection>>& connections,
                                     Short what, std::size_t count, ServerClock::time_point now,
                                     std::chrono::milliseconds body_rate_grace) {
  struct Candidate {
    int tier;
    double key;
    int fd;
  };
  std::vector<Candidate> found;
  for (const auto& [fd, c] : connections) {
    const auto age = now - c->phase_started;
    switch (what) {
      case Short::connections:
        // A client's head comes in one piece: one that trickles in is slow
        // however young, and the one that crawls most goes first.
        if (c->idle()) {
          found.push_back({0, std::chrono::duration<double>(c->phase_started.time_since_epoch()).count(), fd});
        } else if (!c->waits_for_worker()) {
          found.push_back({1, c->rate(now), fd});
        }
        break;
      case Short::bodies:
        if (c->phase == Phase::body && c->body_reserved > 0 && age > body_rate_grace) {
          found.push_back({0, c->rate(now), fd});
        }
        break;
      case Short::answers:
        if (c->phase == Phase::writing && c->answer_reserved > 0) found.push_back({0, c->rate(now), fd});
        break;
    }
  }
  // Clamped so that the sort's middle stays inside the list when fewer are found than asked for.
  const std::size_t n = std::min(count, found.size());
  std::partial_sort(
      found.begin(), found.begin() + static_cast<std::ptrdiff_t>(n), found.end(),
      [](const Candidate& a, const Candidate& b) { return std::tie(a.tier, a.key) < std::tie(b.tier, b.key); });
  std::vector<int> fds;
  fds.reserve(n);
  for (std::size_t i = 0; i < n; ++i) fds.push_back(found[i].fd);
  return fds;
}

}  // namespace pelko::http

// The pieces of the attack tests that run both straight at the backend and
// through nginx in front of it: bodies trickled in from many connections,
// what other users do meanwhile, and a lock that holds the attacker's calls.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shared_unit_fixture.h"
#include "support/raw_socket.h"

namespace pelko::server::testing {

inline constexpr int kAnnounced = 4 * 1024 * 1024;  // the largest body a write may have

// Where the attack's connections go: the backend itself, or a TLS front.
struct Target {
  int port;
  bool tls = false;
};

// Opens the attack's connections, `per_address` from each of `from`, each
// announcing a large write and sending one byte of it, and waits for the
// `refusals` the server answers at once (each with `refusal_status`); gives
// the rest, which hold their place.
std::vector<std::unique_ptr<::pelko::testing::RawSocket>> trickle(Target target, const std::vector<std::string>& from,
                                                                  int per_address, const std::optional<std::string>& bearer,
                                                                  int refusals, int refusal_status);

// What others do meanwhile: the owner writes and reads back, a newcomer
// signs in. `round` tells the records and the newcomer apart.
void others_go_on(SharedUnitFixture& f, const std::string& round);

// One account's reads of records from `from` in turn, `count` in all, each
// on a connection of its own; gives the connections.
std::vector<std::unique_ptr<::pelko::testing::RawSocket>> reads_from(Target target, const std::vector<std::string>& from,
                                                                     int count, const std::string& bearer);
// Waits until exactly `count` requests wait for a worker (more may wait for
// a moment, before the workers take theirs), for 30 s at most: the number
// waiting then.
std::size_t waiting_for_workers(const BackendServer& server, std::size_t count);
// Each of `readers` gets its page.
void expect_pages(std::vector<std::unique_ptr<::pelko::testing::RawSocket>>& readers);

// A lock on `kayitlar` held by a transaction of the test's own: every call
// that reads or writes records waits for it.
class HeldLock {
 public:
  explicit HeldLock(const BackendFixture& f);
  void release() { tx_.abort(); }

 private:
  std::unique_ptr<pqxx::connection> connection_;
  pqxx::work tx_;
};

}  // namespace pelko::server::testing

/*
 * Puts load on a target through raw sockets and checks what it answers meanwhile. The sockets that
 * trickle and reads_from return are owned by the caller, who keeps them for as long as the load
 * should last. While a HeldLock exists unreleased, reads pile up for waiting_for_workers to count,
 * and expect_pages can succeed only after release. others_go_on uses the same table, so it would
 * wait on that lock too.
 */
#include "attacks.h"

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

namespace pelko::server::testing {

using namespace std::chrono_literals;
using ::pelko::testing::RawSocket;
using ::pelko::testing::status_of;

std::vector<std::unique_ptr<RawSocket>> trickle(Target target, const std::vector<std::string>& from, int per_address,
                                                const std::optional<std::string>& bearer, int refusals,
                                                int refusal_status) {
  std::string head = "POST /rest/v1/kayitlar HTTP/1.1\r\nHost: x\r\napikey: " + std::string(kPublishableKey) +
                     "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(kAnnounced) + "\r\n";
  if (bearer) head += "Authorization: Bearer " + *bearer + "\r\n";
  // The bracket is the single body byte sent, so the request stays unfinished.
  head += "\r\n[";
  std::vector<std::unique_ptr<RawSocket>> held;
  for (const auto& address : from) {
    for (int i = 0; i < per_address; ++i) {
      held.push_back(std::make_unique<RawSocket>(target.port, address.c_str(), 0, target.tls));
      EXPECT_TRUE(held.back()->send(head));
    }
  }
  std::vector<bool> answered(held.size(), false);
  int refused = 0;
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  // Which connections get refused is not known ahead, so each open one is polled for 1 ms in turn.
  // With 2 addresses, 3 connections each and 2 refusals, 4 sockets are returned; with 0 refusals
  // the loop is skipped and all are.
  while (refused < refusals && std::chrono::steady_clock::now() < give_up) {
    for (std::size_t i = 0; i < held.size(); ++i) {
      if (answered[i]) continue;
      if (const auto answer = held[i]->read_response(1ms)) {
        answered[i] = true;
        EXPECT_EQ(status_of(*answer), refusal_status);
        ++refused;
      }
    }
  }
  EXPECT_EQ(refused, refusals);
  std::vector<std::unique_ptr<RawSocket>> waiting;
  for (std::size_t i = 0; i < held.size(); ++i) {
    if (!answered[i]) waiting.push_back(std::move(held[i]));
  }
  return waiting;
}

std::vector<std::unique_ptr<RawSocket>> reads_from(Target target, const std::vector<std::string>& from, int count,
                                                   const std::string& bearer) {
  const std::string read = "GET /rest/v1/kayitlar?select=id&limit=500 HTTP/1.1\r\nHost: x\r\napikey: " +
                           std::string(kPublishableKey) + "\r\nAuthorization: Bearer " + bearer + "\r\n\r\n";
  std::vector<std::unique_ptr<RawSocket>> readers;
  for (int i = 0; i < count; ++i) {
    // Five reads from two addresses use them as 0, 1, 0, 1, 0. The list must not be empty, or the
    // modulo divides by zero.
    readers.push_back(std::make_unique<RawSocket>(target.port, from[static_cast<std::size_t>(i) % from.size()].c_str(), 0,
                                                  target.tls));
    EXPECT_TRUE(readers.back()->send(read));
  }
  return readers;
}

std::size_t waiting_for_workers(const BackendServer& server, std::size_t count) {
  const auto give_up = std::chrono::steady_clock::now() + 30s;
  while (server.usage().waiting_requests != count && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
  return server.usage().waiting_requests;
}

void expect_pages(std::vector<std::unique_ptr<RawSocket>>& readers) {
  for (auto& r : readers) {
    const auto answer = r->read_response(60s);
    // Leaves only this function, not the calling test.
    ASSERT_TRUE(answer);
    EXPECT_EQ(status_of(*answer), 200);
  }
}

HeldLock::HeldLock(const BackendFixture& f) : connection_(f.database()), tx_(*connection_) {
  // This mode blocks even plain SELECTs, and the lock lasts until the transaction ends.
  tx_.exec("LOCK TABLE kayitlar IN ACCESS EXCLUSIVE MODE");
}

// Round 1 writes s1-0 to s1-2; a repeated round would reuse those ids and the newcomer's address.
void others_go_on(SharedUnitFixture& f, const std::string& round) {
  for (int i = 0; i < 3; ++i) {
    const std::string id = "s" + round + "-" + std::to_string(i);
    EXPECT_EQ(f.upsert_records(f.owner, nlohmann::json::array({record_row(kUnit, "statements", id, 1)})).status, 201);
    EXPECT_EQ(f.rest("GET", "kayitlar?select=id&birim=eq." + std::string(kUnit) + "&id=eq." + id, f.owner).json().size(),
              1u);
  }
  const Session newcomer = f.sign_in("yeni" + round + "@example.test");
  EXPECT_FALSE(newcomer.access_token.empty());
}

}  // namespace pelko::server::testing

// The workers' waiting line: who goes next, and what a client may hold.
#include "http/fair_queue.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace pelko::testing {
namespace {

using Queue = http::FairQueue<std::string>;

// Pops every request that may run now.
std::vector<std::string> pop_all(Queue& q) {
  std::vector<std::string> out;
  while (auto next = q.pop()) out.push_back(next->second);
  return out;
}

// Runs what waits one request at a time, each taking its client's `cost`
// seconds of a worker: the requests in the order they ran.
template <typename Cost>
std::vector<std::string> run_one_at_a_time(Queue& q, Cost cost) {
  std::vector<std::string> order;
  while (auto next = q.pop()) {
    order.push_back(next->second);
    q.done(next->first, cost(next->first));
  }
  return order;
}

void push(Queue& q, const std::string& client, const std::vector<std::string>& jobs) {
  for (const auto& job : jobs) q.push(client, job);
}

TEST(FairQueueTest, AClientHoldsNoMoreThanItsShareOfWorkersWhateverItSends) {
  Queue q(2);
  push(q, "many", {"m0", "m1", "m2", "m3", "m4"});
  q.push("one", "o0");
  // Two of the five run, the other client has its turn in between, the rest wait.
  EXPECT_EQ(pop_all(q), (std::vector<std::string>{"m0", "o0", "m1"}));
  EXPECT_EQ(q.size(), 3u);
  EXPECT_FALSE(q.runnable());
  q.done("many", 0.1);
  EXPECT_EQ(pop_all(q), std::vector<std::string>{"m2"});
}

TEST(FairQueueTest, AClientWhoseRequestsCostLessGoesAheadOfOneWhoseCostMore) {
  Queue q(1);
  push(q, "heavy", {"h0", "h1", "h2"});
  push(q, "light", {"l0", "l1", "l2"});
  EXPECT_EQ(run_one_at_a_time(q, [](const std::string& client) { return client == "heavy" ? 1.0 : 0.1; }),
            (std::vector<std::string>{"h0", "l0", "l1", "l2", "h1", "h2"}));
}

TEST(FairQueueTest, AClientBackFromAPauseStartsLevelWithThoseBusyWithNoCreditForIt) {
  Queue q(1);
  push(q, "busy", {"b0", "b1", "b2", "b3"});
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(q.pop());
    q.done("busy", 1.0);
  }
  // "away" was not there while "busy" used its two seconds: it is not owed them.
  push(q, "away", {"a0", "a1"});
  EXPECT_EQ(run_one_at_a_time(q, [](const std::string&) { return 1.0; }),
            (std::vector<std::string>{"a0", "b2", "a1", "b3"}));
}

TEST(FairQueueTest, ExpiredRequestsAreTakenOutOldestFirst) {
  Queue q(1);
  push(q, "a", {"a-old", "a-new"});
  q.push("b", "b-old");
  const auto taken = q.take_expired([](const std::string& job) { return job.ends_with("-old"); });
  EXPECT_EQ(taken.size(), 2u);
  EXPECT_EQ(q.size(), 1u);
  EXPECT_EQ(pop_all(q), std::vector<std::string>{"a-new"});
}

TEST(FairQueueTest, AFullLineIsMadeRoomInByTheClientHoldingMostOfIt) {
  Queue q(1);
  push(q, "flood", {"f0", "f1", "f2", "f3"});
  q.push("other", "o0");
  struct Case {
    const char* newcomer;
    std::optional<std::string> gives_way;
  };
  const Case cases[] = {
      {"new", "f3"},            // the flood gives up its newest
      {"other", "f2"},          // still more than "other" would hold with one more
      {"other", std::nullopt},  // two each: nobody gives way to it
      {"flood", std::nullopt},  // the flood itself: its own request is refused
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.newcomer);
    EXPECT_EQ(q.make_room_for(c.newcomer), c.gives_way);
  }
}

}  // namespace
}  // namespace pelko::testing

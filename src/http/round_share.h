// The loop's own time shared among clients: in one round of the loop (one
// wait for events), the connections of one client (whom its requests wait
// for a worker under) move at most `kRoundShare` bytes of answers and bodies;
// the rest waits for the next round. A client reading large pages on many
// connections would otherwise keep the loop copying its bytes for seconds
// while everyone else's requests and answers wait.
//
// Loop thread only.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>

namespace pelko::http {

class RoundShare {
 public:
  static constexpr std::size_t kRoundShare = 256 * 1024;

  void begin_round() { moved_.clear(); }
  void moved(const std::string& client, std::size_t bytes) { moved_[client] += bytes; }
  // Whether the client has moved its share of this round.
  bool spent(const std::string& client) const {
    const auto it = moved_.find(client);
    return it != moved_.end() && it->second >= kRoundShare;
  }

 private:
  std::unordered_map<std::string, std::size_t> moved_;
};

}  // namespace pelko::http

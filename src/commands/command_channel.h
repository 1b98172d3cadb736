// Transport-neutral command channel. A transport (the window's script message
// handler, the loopback test host) only moves bytes: it turns each message into
// a call here and sends back exactly one envelope.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

namespace pelko::commands {

// Who sent a call, as the transport established it.
struct Caller {
  std::string window_label = "main";  // the window the call came from
  bool main_frame = true;             // sent by the view's main frame
  std::string origin;                 // origin of the calling page, e.g. "pelko://localhost"
  // Sends an event to a channel the page opened for this call (a long-running
  // framework command's progress). Empty when the transport has no channels.
  std::function<void(std::uint32_t channel, std::string payload_json)> send_event;
};

// One reply: on success `json` is the value's JSON text ("null" when the
// command returns nothing); on failure it is the error's JSON text, a
// {"code","message"} object for vault errors or a JSON string for framework
// refusals ("Command x not found", "invalid args ...").
struct Reply {
  bool ok = true;
  std::string json = "null";

  static Reply value(std::string json_text) { return {true, std::move(json_text)}; }
  static Reply error(std::string json_text) { return {false, std::move(json_text)}; }
};

// Called exactly once per call, from any thread.
using ReplyFn = std::function<void(Reply)>;

// The envelope both transports send to the page:
// {"ok":true,"value":<value>} or {"ok":false,"error":<error>}.
// Written around the reply's own text, not into a copy of it: a reply can be
// the whole vault, and a fresh buffer of that size costs as much again.
inline std::string envelope_json(Reply r) {
  constexpr std::string_view kValue = "{\"ok\":true,\"value\":";
  constexpr std::string_view kError = "{\"ok\":false,\"error\":";
  r.json.insert(0, r.ok ? kValue : kError);
  r.json.push_back('}');
  return std::move(r.json);
}

// The host's own commands (vault, template) behind one interface, so that a
// transport can be tested with a fake.
class CommandDispatcher {
 public:
  virtual ~CommandDispatcher() = default;
  // Runs the named command with its arguments, the object the transport read
  // from the call's message (see dispatch_message), and replies exactly once,
  // possibly later and from another thread. The arguments are read once and
  // moved on, never written out and read again: each copy of a recovery key
  // would stay behind in memory.
  virtual void dispatch(const Caller& caller, std::string name, nlohmann::json args, ReplyFn reply) = 0;
};

}  // namespace pelko::commands

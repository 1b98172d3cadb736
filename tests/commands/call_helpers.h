// Calling a dispatcher from a test and waiting for its one reply.
#pragma once

#include <chrono>
#include <future>
#include <memory>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands/command_channel.h"
#include "commands/command_message.h"

namespace pelko::commands::testing {

// Starts a call; the future holds its reply.
inline std::future<Reply> start(CommandDispatcher& d, const std::string& name, const nlohmann::json& args) {
  auto promise = std::make_shared<std::promise<Reply>>();
  auto future = promise->get_future();
  d.dispatch(Caller{}, name, args, [promise](Reply r) { promise->set_value(std::move(r)); });
  return future;
}

// The reply, waited for at most a minute.
inline Reply wait_for_reply(std::future<Reply>& future, const std::string& name) {
  if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << name << ": no reply";
    return Reply::error("\"no reply\"");
  }
  return future.get();
}

inline Reply call(CommandDispatcher& d, const std::string& name,
                  const nlohmann::json& args = nlohmann::json::object()) {
  auto future = start(d, name, args);
  return wait_for_reply(future, name);
}

// A call's message with its arguments text as it stands, the way a transport
// receives it.
inline std::string message_text(const std::string& name, const std::string& args_text) {
  return R"({"cmd":)" + nlohmann::json(name).dump() + R"(,"args":)" + args_text + "}";
}

// Sends a message text the way a transport does.
inline Reply call_message(CommandDispatcher& d, const std::string& name, const std::string& args_text) {
  auto promise = std::make_shared<std::promise<Reply>>();
  auto future = promise->get_future();
  dispatch_message(d, Caller{}, message_text(name, args_text),
                   [promise](Reply r) { promise->set_value(std::move(r)); });
  return wait_for_reply(future, name);
}

// The reply in the envelope form the page receives.
inline std::string envelope(const Reply& r) { return envelope_json(r); }

// The error code of a vault error reply, or "" for any other reply.
inline std::string error_code(const Reply& r) {
  if (r.ok) return "";
  auto j = nlohmann::json::parse(r.json);
  return j.is_object() ? j.value("code", "") : "";
}

}  // namespace pelko::commands::testing

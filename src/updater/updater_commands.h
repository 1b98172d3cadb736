// The updater's framework commands, as the page calls them:
//   "plugin:updater|check"                 {}                 -> null or the update's metadata
//   "plugin:updater|download_and_install"  {rid, onEvent}     -> null once the new program is in place
//   "plugin:resources|close"               {rid}              -> null; forgets an update handle
//   "plugin:app|bundle_type"               {}                 -> "deb" in a build for a distribution
//                                                                package, whose package manager
//                                                                updates it; otherwise null
// The metadata is {rid, currentVersion, version, date, body, rawJson}; `rid` is
// the handle that download_and_install and close take. While downloading, the
// page's channel `onEvent` receives {"event":"Started","data":{"contentLength":N|null}},
// {"event":"Progress","data":{"chunkLength":N}} for every chunk, then
// {"event":"Finished"}; the signature is checked and the program file replaced
// after that. Failures reply with a Turkish text (a JSON string).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include <nlohmann/json.hpp>

#include "commands/command_channel.h"
#include "updater/https_get.h"
#include "updater/update_result.h"
#include "updater/updater_settings.h"

namespace pelko::updater {

class UpdaterCommands {
 public:
  explicit UpdaterCommands(UpdaterSettings settings = compiled_updater_settings());
  // Stops transfers in flight (they reply with a failure) and waits for them.
  ~UpdaterCommands();
  UpdaterCommands(const UpdaterCommands&) = delete;
  UpdaterCommands& operator=(const UpdaterCommands&) = delete;

  static bool handles(std::string_view name);

  // Replies exactly once. Argument errors are answered at once on the calling
  // thread; network and file work runs on a thread of its own, which also
  // sends the progress events and the reply.
  void call(const commands::Caller& caller, std::string_view name, const nlohmann::json& args,
            commands::ReplyFn reply);

 private:
  struct PendingUpdate;

  HttpsGetOptions transfer_options() const;
  commands::Reply check();
  commands::Reply download_and_install(const PendingUpdate& update, const commands::Caller& caller,
                                   std::uint32_t channel);
  void start_download(const commands::Caller& caller, const nlohmann::json& args, commands::ReplyFn reply);
  void close_handle(const nlohmann::json& args, const commands::ReplyFn& reply);
  // False when no thread could be started; the reply has been sent then.
  bool run_in_background(std::function<commands::Reply()> work, commands::ReplyFn reply);

  const UpdaterSettings settings_;
  const Outcome<std::filesystem::path> install_target_;
  std::atomic<bool> stopping_{false};

  std::mutex handles_mutex_;
  std::map<std::uint32_t, std::shared_ptr<PendingUpdate>> handles_;
  std::uint32_t next_rid_ = 1;

  std::mutex install_mutex_;  // one program replacement at a time

  struct Task {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::mutex tasks_mutex_;
  std::list<Task> tasks_;
};

}  // namespace pelko::updater

/*
 * Answers the page's updater commands. A check fetches the release description and stores a newer
 * release under a numeric handle; a download takes that handle, fetches the package, verifies it
 * and replaces the program file. A download has to follow a check, since its address and signature
 * come from the stored release and not from the page. Both run on background threads, and separate
 * mutexes guard the handle table, the task list and the replacement step. Transfers share a stop
 * flag, which the destructor sets before it joins the threads.
 */
#include "updater/updater_commands.h"

#include <optional>
#include <span>
#include <string>

#include "base/json_text.h"
#include "updater/https_get.h"
#include "updater/minisign.h"
#include "updater/program_install.h"
#include "updater/release_description.h"
#include "updater/update_texts.h"

namespace pelko::updater {

namespace {

using commands::Reply;
using nlohmann::json;

constexpr std::string_view kCheck = "plugin:updater|check";
constexpr std::string_view kDownloadAndInstall = "plugin:updater|download_and_install";
constexpr std::string_view kCloseResource = "plugin:resources|close";
constexpr std::string_view kBundleType = "plugin:app|bundle_type";

// The text is encoded as a JSON string, quoted and escaped, so the page can parse an error like
// any other reply.
Reply failure_reply(std::string_view message) { return Reply::error(json_text(json(message))); }

// "plugin:updater|check" gives "check". Without a bar, find returns npos, npos + 1 wraps to 0, and
// the whole name is kept.
std::string_view command_part(std::string_view name) { return name.substr(name.find('|') + 1); }

// The framework's wording for a missing or mistyped argument.
Reply invalid_args(std::string_view name, std::string_view key, const std::string& reason) {
  std::string cmd(command_part(name));
  return failure_reply("invalid args `" + std::string(key) + "` for command `" + cmd + "`: " + reason);
}

// Reads a whole number argument that fits 32 bits (handles and channel ids).
std::optional<std::uint32_t> read_id(std::string_view name, const json& args, std::string_view key,
                                     const commands::ReplyFn& reply) {
  // An empty result means the refusal has already been sent, so callers return without replying
  // again.
  auto it = args.is_object() ? args.find(key) : args.end();
  if (!args.is_object() || it == args.end()) {
    std::string cmd(command_part(name));
    reply(invalid_args(name, key, "command " + cmd + " missing required key " + std::string(key)));
    return std::nullopt;
  }
  // The type test comes first because the conversions need a number. 4294967295 passes;
  // 4294967296, -1 and 1.0 are refused.
  if (!it->is_number_integer() || it->get<std::int64_t>() < 0 || it->get<std::uint64_t>() > UINT32_MAX) {
    reply(invalid_args(name, key, std::string("invalid type: ") + it->type_name() + ", expected u32"));
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(it->get<std::uint64_t>());
}

void send(const commands::Caller& caller, std::uint32_t channel, const json& payload) {
  // A caller without an event function gets no progress, but its download still runs.
  if (caller.send_event) caller.send_event(channel, json_text(payload));
}

}  // namespace

// Shared by the handle table and a running download, so closing the handle in mid-download does
// not free the release in use. `busy` admits one download per handle at a time.
struct UpdaterCommands::PendingUpdate {
  Release release;
  std::atomic<bool> busy{false};
};

// The program's file is found before anything can replace it: once an update
// has been renamed over it, the running process's link names a deleted file.
UpdaterCommands::UpdaterCommands(UpdaterSettings settings)
    : settings_(std::move(settings)), install_target_(resolve_install_target(settings_.install_target)) {}

UpdaterCommands::~UpdaterCommands() {
  // Set before the joins, so that running transfers can end early instead of being waited out.
  stopping_ = true;
  std::list<Task> tasks;
  {
    std::lock_guard lock(tasks_mutex_);
    tasks.swap(tasks_);
  }
  // Joined with the mutex released and before any member is destroyed, since the threads use this
  // object through `this`.
  for (Task& task : tasks) task.thread.join();
}

bool UpdaterCommands::handles(std::string_view name) {
  return name == kCheck || name == kDownloadAndInstall || name == kCloseResource || name == kBundleType;
}

void UpdaterCommands::call(const commands::Caller& caller, std::string_view name, const json& args,
                           commands::ReplyFn reply) {
  if (name == kCheck) {
    run_in_background([this] { return check(); }, std::move(reply));
  } else if (name == kDownloadAndInstall) {
    start_download(caller, args, std::move(reply));
  } else if (name == kCloseResource) {
    close_handle(args, reply);
  } else if (name == kBundleType) {
    // The page says from the start who updates the program; the only
    // distribution package made of it is Debian's.
    reply(Reply::value(settings_.updates_from_package_manager ? R"("deb")" : "null"));
  } else {
    reply(failure_reply("Command " + std::string(name) + " not found"));
  }
}

bool UpdaterCommands::run_in_background(std::function<Reply()> work, commands::ReplyFn reply) {
  // `reply` is copied, not moved, because the handler below still needs it if the thread cannot
  // start.
  auto job = [work = std::move(work), reply]() {
    Reply result;
    // An exception that left a thread's function would end the whole process, so it becomes a
    // failure reply.
    try {
      result = work();
    } catch (...) {
      result = failure_reply(texts::unexpected);
    }
    reply(std::move(result));
  };
  std::lock_guard lock(tasks_mutex_);
  // Finished threads are collected whenever a new one starts, which keeps the list from growing.
  // `done` is set after the reply, so these joins hardly wait.
  for (auto it = tasks_.begin(); it != tasks_.end();) {
    if (it->done->load()) {
      it->thread.join();
      it = tasks_.erase(it);
    } else {
      ++it;
    }
  }
  auto done = std::make_shared<std::atomic<bool>>(false);
  try {
    tasks_.push_back({std::thread([job = std::move(job), done] {
                        job();
                        *done = true;
                      }),
                      done});
    return true;
  } catch (const std::system_error&) {
    reply(failure_reply(texts::unexpected));
    return false;
  }
}

HttpsGetOptions UpdaterCommands::transfer_options() const {
  HttpsGetOptions options;
  options.ca_file = settings_.ca_file;
  options.connect_timeout_seconds = settings_.connect_timeout_seconds;
  options.user_agent = "Pelko/" + settings_.current_version;
  // Points at the member, so the options must not outlive this object; the destructor's joins
  // ensure that.
  options.stop = &stopping_;
  return options;
}

Reply UpdaterCommands::check() {
  // A packaged build leaves updates to the package manager, and a build that
  // could not verify a package offers none; neither asks a server.
  if (settings_.updates_from_package_manager) return failure_reply(texts::from_package_manager);
  // Parsed only to refuse early; the download parses the key again for its own use.
  if (auto key = parse_public_key_setting(settings_.public_key); !key.ok()) return failure_reply(key.error().message);
  auto running = parse_semver(settings_.current_version);
  if (!running) return failure_reply(texts::unexpected);

  HttpsGetOptions options = transfer_options();
  options.max_bytes = settings_.max_description_bytes;
  options.too_large_text = texts::description_too_large;
  options.total_timeout_seconds = settings_.description_timeout_seconds;
  auto body = https_get(settings_.endpoint, options);
  if (!body.ok()) return failure_reply(body.error().message);

  auto release = read_release_description(body.value(), *running, settings_.platform);
  if (!release.ok()) return failure_reply(release.error().message);
  if (!release.value()) return Reply::value("null");

  auto pending = std::make_shared<PendingUpdate>();
  pending->release = std::move(*release.value());
  // Refers to the object, not to the pointer, so moving `pending` into the table below leaves it
  // valid.
  const Release& r = pending->release;
  json metadata = {
      {"currentVersion", settings_.current_version},
      {"version", r.version},
      {"date", r.pub_date ? json(*r.pub_date) : json(nullptr)},
      {"body", r.notes ? json(*r.notes) : json(nullptr)},
      {"rawJson", r.raw},
  };
  {
    std::lock_guard lock(handles_mutex_);
    // Numbering starts at 1, and each check that finds an update takes a new number, even for a
    // release already stored.
    std::uint32_t rid = next_rid_++;
    handles_[rid] = std::move(pending);
    metadata["rid"] = rid;
  }
  return Reply::value(json_text(metadata));
}

void UpdaterCommands::start_download(const commands::Caller& caller, const json& args, commands::ReplyFn reply) {
  auto rid = read_id(kDownloadAndInstall, args, "rid", reply);
  if (!rid) return;
  auto channel = read_id(kDownloadAndInstall, args, "onEvent", reply);
  if (!channel) return;

  std::shared_ptr<PendingUpdate> update;
  {
    std::lock_guard lock(handles_mutex_);
    auto it = handles_.find(*rid);
    if (it != handles_.end()) update = it->second;
  }
  if (!update) return reply(failure_reply(texts::stale_handle));
  // The exchange sets the mark and returns its old value in one step, so of two simultaneous calls
  // just one goes on.
  if (update->busy.exchange(true)) return reply(failure_reply(texts::already_running));

  bool started = run_in_background(
      [this, update, caller, channel = *channel] {
        // Clears the mark on every way out, exceptions included, and before the reply is sent, so
        // the page can retry with the same handle as soon as it hears of a failure.
        struct FreeAgain {
          PendingUpdate& u;
          ~FreeAgain() { u.busy = false; }
        } free_again{*update};
        return download_and_install(*update, caller, channel);
      },
      std::move(reply));
  // The work never ran, so its guard never existed and the mark is cleared here.
  if (!started) update->busy = false;
}

Reply UpdaterCommands::download_and_install(const PendingUpdate& update, const commands::Caller& caller,
                                            std::uint32_t channel) {
  // The key, the target and its permissions are checked first, as they can fail without any
  // download.
  auto key = parse_public_key_setting(settings_.public_key);
  if (!key.ok()) return failure_reply(key.error().message);
  if (!install_target_.ok()) return failure_reply(install_target_.error().message);
  const std::filesystem::path& target = install_target_.value();
  if (auto writable = check_replaceable(target); !writable.ok()) return failure_reply(writable.error().message);

  HttpsGetOptions options = transfer_options();
  options.max_bytes = settings_.max_package_bytes;
  options.too_large_text = texts::package_too_large;
  // A stall limit where the check sets a total one: a large package may take long on a slow line
  // while still moving.
  options.stall_timeout_seconds = settings_.stall_timeout_seconds;
  options.on_start = [&](std::optional<std::uint64_t> length) {
    send(caller, channel, {{"event", "Started"}, {"data", {{"contentLength", length ? json(*length) : json(nullptr)}}}});
  };
  options.on_chunk = [&](std::size_t n) {
    send(caller, channel, {{"event", "Progress"}, {"data", {{"chunkLength", n}}}});
  };
  auto package = https_get(update.release.url, options);
  if (!package.ok()) return failure_reply(package.error().message);
  send(caller, channel, {{"event", "Finished"}});

  // Nothing is written before the package is proven to come from the release key.
  auto signature = decode_base64(update.release.signature);
  if (!signature) return failure_reply(texts::bad_signature_text);
  // A view into the downloaded body, not a copy; `package` has to live until the file is replaced.
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(package.value().data()),
                                      package.value().size());
  if (auto verified = verify_minisign(key.value(), *signature, bytes); !verified.ok())
    return failure_reply(verified.error().message);
  // The last look at the stop flag: past this point a replacement runs to its end, and the
  // destructor waits for it.
  if (stopping_) return failure_reply(texts::stopped);

  // Needed although `busy` exists, because two handles can be downloading at once and both replace
  // the same file.
  std::lock_guard lock(install_mutex_);
  if (auto installed = replace_program_file(target, bytes); !installed.ok())
    return failure_reply(installed.error().message);
  return Reply::value("null");
}

void UpdaterCommands::close_handle(const json& args, const commands::ReplyFn& reply) {
  auto rid = read_id(kCloseResource, args, "rid", reply);
  if (!rid) return;
  // Closing is idempotent: a handle that is already gone needs nothing more.
  {
    std::lock_guard lock(handles_mutex_);
    handles_.erase(*rid);
  }
  reply(Reply::value("null"));
}

}  // namespace pelko::updater

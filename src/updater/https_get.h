// One HTTPS GET with libcurl, for the release description and the package.
// Only https is spoken, also after redirects; the peer's certificate and host
// name are always checked; the body is capped and the transfer can be stopped.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "updater/update_result.h"

namespace pelko::updater {

struct HttpsGetOptions {
  std::filesystem::path ca_file;  // empty: the system's trust store
  std::uint64_t max_bytes = 0;
  std::string_view too_large_text;  // failure text when the body passes max_bytes
  long connect_timeout_seconds = 30;
  long total_timeout_seconds = 0;  // 0: no overall limit
  long stall_timeout_seconds = 0;  // 0: no limit on a transfer that stops moving
  std::string user_agent;
  const std::atomic<bool>* stop = nullptr;  // set from another thread to abort
  // Told once, before the first chunk, with the announced size if any.
  std::function<void(std::optional<std::uint64_t> content_length)> on_start;
  std::function<void(std::size_t chunk_length)> on_chunk;
};

// The body of a 200 answer, or the failure text.
Outcome<std::string> https_get(const std::string& url, const HttpsGetOptions& options);

}  // namespace pelko::updater

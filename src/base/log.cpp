#include "base/log.h"

#include <cstdio>
#include <mutex>

namespace pelko {
namespace {

std::mutex& log_mutex() {
  static std::mutex m;
  return m;
}

ScopedLogCapture* g_capture = nullptr;

}  // namespace

void log_warning(std::string_view target, std::string_view message) {
  std::lock_guard lock(log_mutex());
  if (g_capture != nullptr) {
    g_capture->records_.push_back({"warning", std::string(target), std::string(message)});
    return;
  }
  std::fprintf(stderr, "WARN %.*s: %.*s\n", static_cast<int>(target.size()), target.data(),
               static_cast<int>(message.size()), message.data());
}

ScopedLogCapture::ScopedLogCapture() {
  std::lock_guard lock(log_mutex());
  previous_ = g_capture;
  g_capture = this;
}

ScopedLogCapture::~ScopedLogCapture() {
  std::lock_guard lock(log_mutex());
  g_capture = previous_;
}

std::vector<LogRecord> ScopedLogCapture::records() const {
  std::lock_guard lock(log_mutex());
  return records_;
}

}  // namespace pelko

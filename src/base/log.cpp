/*
 * Routes each log record either to standard error or to the innermost live ScopedLogCapture. Both
 * public functions go through log_record, which makes that choice under one mutex. The same mutex
 * guards the capture pointer and the collected records, so threads may log while a test reads
 * them.
 */
#include "base/log.h"

#include <cstdio>
#include <mutex>

namespace pelko {
namespace {

std::mutex& log_mutex() {
  static std::mutex m;
  return m;
}

// Top of a chain linked through previous_. Captures must be destroyed in reverse order of
// construction, or the pointer would return to one that is already gone.
ScopedLogCapture* g_capture = nullptr;

}  // namespace

void log_record(std::string_view level, std::string_view target, std::string_view message) {
  std::lock_guard lock(log_mutex());
  if (g_capture != nullptr) {
    g_capture->records_.push_back({std::string(level), std::string(target), std::string(message)});
    return;
  }
  // A string_view need not end in a null byte, so the precision arguments bound what is printed.
  std::fprintf(stderr, "%s %.*s: %.*s\n", level == "warning" ? "WARN" : "INFO", static_cast<int>(target.size()),
               target.data(), static_cast<int>(message.size()), message.data());
}

void log_warning(std::string_view target, std::string_view message) { log_record("warning", target, message); }

void log_info(std::string_view target, std::string_view message) { log_record("info", target, message); }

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

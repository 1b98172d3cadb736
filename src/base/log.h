// Log records. Only failures that do not stop an operation are logged as
// warnings (a failed automatic backup, a failed clean-up write), and once at
// start, as information, how the window paints; a record never carries more
// than a fixed text and a code's or a device's name: no path, key or system
// error.
//
// Records go to standard error unless a ScopedLogCapture is alive, which
// collects them for a test instead.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pelko {

void log_warning(std::string_view target, std::string_view message);
void log_info(std::string_view target, std::string_view message);

struct LogRecord {
  std::string level;  // "warning" or "info"
  std::string target;
  std::string message;
};

class ScopedLogCapture {
 public:
  ScopedLogCapture();
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

  std::vector<LogRecord> records() const;

 private:
  friend void log_record(std::string_view, std::string_view, std::string_view);
  std::vector<LogRecord> records_;
  ScopedLogCapture* previous_;
};

}  // namespace pelko

// Sending mail: over SMTP with TLS through libcurl, or, for tests and local
// runs, into a drop folder where each mail becomes one file.
#pragma once

#include <memory>
#include <string>

#include "settings.h"
#include "util/clock.h"

namespace pelko::server {

struct Mail {
  std::string to;  // a checked address (see valid_email)
  std::string subject;
  std::string body;  // UTF-8 plain text
};

class Mailer {
 public:
  virtual ~Mailer() = default;
  // False when the mail could not be handed on.
  virtual bool send(const Mail& mail) = 0;
};

std::unique_ptr<Mailer> make_mailer(const MailSettings& settings, const Clock& clock);

// The whole message in Internet message format: encoded headers, a base64 UTF-8 body.
std::string format_message(const MailSettings& settings, const Mail& mail, TimePoint date);

}  // namespace pelko::server

// The Turkish mail that carries a sign-in code and its paste link.
#pragma once

#include <string>

#include "mail/mailer.h"

namespace pelko::server {

// `link` is the whole paste link: "<sign_in_link>?token=…&type=signup|email".
Mail sign_in_mail(const std::string& to, const std::string& code, const std::string& link);

// The page the paste link opens in a browser: it tells what to do with the
// link and consumes nothing.
std::string sign_in_link_page();

}  // namespace pelko::server

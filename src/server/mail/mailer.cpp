/*
 * Turns a Mail into message text and hands it on, either as a file in a folder or to an SMTP
 * server through libcurl. make_mailer picks the way from the settings, and both mailers build the
 * same text with format_message, taking the date from their clock. Each keeps its own copy of the
 * settings but only a reference to the clock, which must outlive it. A failed delivery is reported
 * as false and is not retried here.
 */
#include "mail/mailer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include "util/crypto.h"

namespace pelko::server {
namespace {

// Standard base64 made from the URL alphabet: the two differing characters are swapped back and
// the end is padded to a multiple of four. The single byte 0xff becomes "_w", then "/w==".
std::string base64(std::string_view bytes) {
  std::string s = base64url(bytes);
  for (auto& c : s) {
    if (c == '-') c = '+';
    if (c == '_') c = '/';
  }
  while (s.size() % 4 != 0) s += '=';
  return s;
}

// RFC 2047 encoded word for header texts outside ASCII.
std::string header_text(const std::string& text) {
  // Control characters fail this test too, so a line break in a subject is encoded and cannot
  // begin a new header line.
  const bool ascii = std::all_of(text.begin(), text.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x20 && u < 0x7f;
  });
  return ascii ? text : "=?UTF-8?B?" + base64(text) + "?=";
}

// gmtime_r gives UTC, which is why the offset is a fixed +0000. The day and month names are the
// English ones mail requires as long as the process stays in the C locale.
std::string rfc5322_date(TimePoint t) {
  const std::time_t secs = std::chrono::system_clock::to_time_t(t);
  std::tm tm{};
  gmtime_r(&secs, &tm);
  char text[64];
  std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S +0000", &tm);
  return text;
}

std::string domain_of(const std::string& address) {
  const auto at = address.rfind('@');
  return at == std::string::npos ? "localhost" : address.substr(at + 1);
}

class DropFolderMailer : public Mailer {
 public:
  DropFolderMailer(MailSettings settings, const Clock& clock) : settings_(std::move(settings)), clock_(clock) {}
  bool send(const Mail& mail) override {
    const auto now = clock_.now();
    const std::string name = iso_utc(now) + "-" + hex(random_bytes(6));
    const auto folder = std::filesystem::path(settings_.drop_folder);
    // Written under a hidden temporary name and renamed when complete, so a reader looking for
    // .eml files never meets half a mail. Both names are in one folder, which keeps the rename
    // within one file system.
    const auto temp = folder / ("." + name + ".tmp");
    const auto final_path = folder / (name + ".eml");
    const std::string text = format_message(settings_, mail, now);
    // O_EXCL refuses a name that already exists instead of overwriting it; mode 0600 keeps the
    // mail, which may carry a sign-in code, to the server's own user.
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A short write counts as a failure, and fsync must succeed before the rename gives the file
    // its final name.
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) && ::fsync(fd) == 0;
    ::close(fd);
    if (!written || ::rename(temp.c_str(), final_path.c_str()) != 0) {
      ::unlink(temp.c_str());
      return false;
    }
    return true;
  }

 private:
  MailSettings settings_;
  const Clock& clock_;
};

// Borrows the text, which must stay alive and unchanged until the transfer ends.
struct Upload {
  const std::string* text;
  std::size_t sent = 0;
};

// libcurl calls this until it returns 0. A text of 1000 bytes read through a buffer of 600 gives
// 600, then 400, then 0.
std::size_t read_upload(char* into, std::size_t size, std::size_t count, void* user) {
  auto* u = static_cast<Upload*>(user);
  const std::size_t n = std::min(size * count, u->text->size() - u->sent);
  std::memcpy(into, u->text->data() + u->sent, n);
  u->sent += n;
  return n;
}

class SmtpMailer : public Mailer {
 public:
  SmtpMailer(MailSettings settings, const Clock& clock) : settings_(std::move(settings)), clock_(clock) {}
  bool send(const Mail& mail) override {
    CURL* curl = curl_easy_init();
    if (curl == nullptr) return false;
    const std::string text = format_message(settings_, mail, clock_.now());
    Upload upload{&text};
    const std::string from = "<" + settings_.from_address + ">";
    // libcurl does not copy this list when the option is set, so it is freed only after the
    // transfer.
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + mail.to + ">").c_str());
    curl_easy_setopt(curl, CURLOPT_URL, settings_.smtp_url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // smtps:// is TLS from the start; smtp:// must upgrade with STARTTLS or fail.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));
    if (!settings_.smtp_user.empty()) {
      curl_easy_setopt(curl, CURLOPT_USERNAME, settings_.smtp_user.c_str());
      curl_easy_setopt(curl, CURLOPT_PASSWORD, settings_.smtp_password.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, read_upload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    // Sending blocks the caller: at most 10 seconds to connect and 30 for the whole transfer.
    // NOSIGNAL keeps libcurl from using signals for timeouts, which would be unsafe with several
    // threads.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode result = curl_easy_perform(curl);
    curl_slist_free_all(recipients);
    curl_easy_cleanup(curl);
    if (result != CURLE_OK) {
      // The cause goes to the operator's log; never the password or the mail.
      std::fprintf(stderr, "pelko-server: a sign-in mail could not be sent: %s\n", curl_easy_strerror(result));
    }
    return result == CURLE_OK;
  }

 private:
  MailSettings settings_;
  const Clock& clock_;
};

}  // namespace

std::string format_message(const MailSettings& settings, const Mail& mail, TimePoint date) {
  std::string m;
  m += "From: " + header_text(settings.from_name) + " <" + settings.from_address + ">\r\n";
  m += "To: <" + mail.to + ">\r\n";
  m += "Subject: " + header_text(mail.subject) + "\r\n";
  m += "Date: " + rfc5322_date(date) + "\r\n";
  m += "Message-ID: <" + hex(random_bytes(16)) + "@" + domain_of(settings.from_address) + ">\r\n";
  m += "MIME-Version: 1.0\r\n";
  m += "Content-Type: text/plain; charset=UTF-8\r\n";
  m += "Content-Transfer-Encoding: base64\r\n";
  m += "\r\n";
  const std::string body = base64(mail.body);
  // Lines hold at most 76 characters, the limit MIME sets for base64. A body of 100 bytes encodes
  // to 136 characters: one line of 76 and one of 60.
  for (std::size_t i = 0; i < body.size(); i += 76) m += body.substr(i, 76) + "\r\n";
  return m;
}

// A drop folder wins even when an SMTP server is set as well.
std::unique_ptr<Mailer> make_mailer(const MailSettings& settings, const Clock& clock) {
  if (!settings.drop_folder.empty()) return std::make_unique<DropFolderMailer>(settings, clock);
  return std::make_unique<SmtpMailer>(settings, clock);
}

}  // namespace pelko::server

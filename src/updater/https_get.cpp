/*
 * Fetches one URL into memory through a libcurl that is opened at run time. https_get sets up a
 * handle and a Transfer, then blocks in easy_perform while curl calls on_write for body data and
 * on_progress to ask whether to stop; both reach the Transfer through the user pointer. A callback
 * can only make curl give up, so curl_failure works out the reason afterwards from the result code
 * and what the Transfer recorded. The caller's hooks may already have run when a failure comes
 * back.
 */
#include "updater/https_get.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <memory>

#include "updater/update_texts.h"

namespace pelko::updater {
namespace {

// libcurl is loaded the first time an update is checked or downloaded, not
// with the program: linked, it and the twelve libraries it brings that
// nothing else here uses (TLS, LDAP, SASL, SSH, RTMP) were loaded before
// main() at every start, the window's included: about 4,300 relocations and
// 30–55 ms of the dynamic loader's time on two busy cores.
struct Curl {
  CURLcode (*global_init)(long flags);
  CURL* (*easy_init)();
  void (*easy_cleanup)(CURL* handle);
  CURLcode (*easy_setopt)(CURL* handle, CURLoption option, ...);
  CURLcode (*easy_perform)(CURL* handle);
  CURLcode (*easy_getinfo)(CURL* handle, CURLINFO info, ...);
};

// Fn is deduced from the table's field and the cast checks nothing, so each field's signature must
// match libcurl's C declaration.
template <class Fn>
bool bind(void* library, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(dlsym(library, name));
  return fn != nullptr;
}

// The library's functions, or null when it cannot be loaded. Kept loaded.
const Curl* curl_library() {
  // The static's initialiser runs once even when several threads arrive together. A failure is
  // remembered too: later calls get null without another attempt.
  static const Curl* loaded = [] () -> const Curl* {
    void* library = dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (!library) return nullptr;
    static Curl api;
    const bool bound = bind(library, "curl_global_init", api.global_init) &&
                       bind(library, "curl_easy_init", api.easy_init) &&
                       bind(library, "curl_easy_cleanup", api.easy_cleanup) &&
                       bind(library, "curl_easy_setopt", api.easy_setopt) &&
                       bind(library, "curl_easy_perform", api.easy_perform) &&
                       bind(library, "curl_easy_getinfo", api.easy_getinfo);
    if (!bound || api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
    return &api;
  }();
  return loaded;
}

struct Transfer {
  const HttpsGetOptions& options;
  const Curl& api;
  CURL* curl;
  std::string body;
  bool started = false;
  // Tells an oversized body apart from other causes of CURLE_WRITE_ERROR.
  bool too_large = false;

  // Runs from the first accepted chunk, when the headers are in and an announced length is known,
  // and again after the transfer; `started` keeps the hook to one call.
  void start() {
    if (started) return;
    started = true;
    if (!options.on_start) return;
    // curl reports an unknown length as -1, while 0 is a real announced length and is passed on.
    curl_off_t length = -1;
    api.easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    options.on_start(length >= 0 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                 : std::nullopt);
  }
};

std::size_t on_write(char* data, std::size_t size, std::size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  std::size_t n = size * count;
  // Tested before appending, so the body stays within the cap: with max_bytes 100 and 90 held, 10
  // more bytes fit and 11 are refused. A cap of 0 refuses any non-empty chunk.
  if (t->body.size() + n > t->options.max_bytes) {
    t->too_large = true;
    return 0;  // makes curl stop with a write error
  }
  t->start();
  t->body.append(data, n);
  if (t->options.on_chunk) t->options.on_chunk(n);
  return n;
}

int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* t = static_cast<Transfer*>(user);
  // A non-zero result makes curl end with CURLE_ABORTED_BY_CALLBACK, which curl_failure reports as
  // stopped.
  return t->options.stop && t->options.stop->load() ? 1 : 0;
}

Failure http_failure(long status) {
  return {std::string(texts::http_status) + std::to_string(status) + ")."};
}

Failure curl_failure(CURLcode code, const Transfer& t, long status) {
  switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: return fail(texts::https_only);
    case CURLE_URL_MALFORMAT: return fail(texts::bad_address);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_CONNECT: return fail(texts::cannot_connect);
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CACERT_BADFILE: return fail(texts::certificate);
    case CURLE_OPERATION_TIMEDOUT: return fail(texts::timed_out);
    case CURLE_HTTP_RETURNED_ERROR: return http_failure(status);
    case CURLE_FILESIZE_EXCEEDED: return fail(t.options.too_large_text);
    case CURLE_WRITE_ERROR: return fail(t.too_large ? t.options.too_large_text : texts::transfer_failed);
    case CURLE_ABORTED_BY_CALLBACK: return fail(texts::stopped);
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING: return fail(texts::transfer_broken);
    default: return fail(texts::transfer_failed);
  }
}

}  // namespace

Outcome<std::string> https_get(const std::string& url, const HttpsGetOptions& options) {
  const Curl* api = curl_library();
  if (!api) return fail(texts::transfer_failed);
  std::unique_ptr<CURL, void (*)(CURL*)> handle(api->easy_init(), api->easy_cleanup);
  if (!handle) return fail(texts::unexpected);
  CURL* c = handle.get();
  Transfer t{options, *api, c, {}};

  // The transport's safety rests on these; a libcurl that refuses one is not used.
  bool safe = api->easy_setopt(c, CURLOPT_URL, url.c_str()) == CURLE_OK &&
              api->easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https") == CURLE_OK &&
              api->easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https") == CURLE_OK &&
              api->easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L) == CURLE_OK &&
              api->easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L) == CURLE_OK &&
              (options.ca_file.empty() ||
               api->easy_setopt(c, CURLOPT_CAINFO, options.ca_file.c_str()) == CURLE_OK);
  if (!safe) return fail(texts::unexpected);
  api->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  api->easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  // Makes a status of 400 or more fail before its error page reaches on_write and the caller's
  // hooks.
  api->easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  api->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
  api->easy_setopt(c, CURLOPT_CONNECTTIMEOUT, options.connect_timeout_seconds);
  if (options.total_timeout_seconds > 0) api->easy_setopt(c, CURLOPT_TIMEOUT, options.total_timeout_seconds);
  if (options.stall_timeout_seconds > 0) {
    // Together these two end a transfer that stays below 1 byte per second for the given time.
    api->easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    api->easy_setopt(c, CURLOPT_LOW_SPEED_TIME, options.stall_timeout_seconds);
  }
  // Refuses an announced length over the cap early; on_write enforces the cap when no length was
  // announced.
  api->easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.max_bytes));
  if (!options.user_agent.empty()) api->easy_setopt(c, CURLOPT_USERAGENT, options.user_agent.c_str());
  api->easy_setopt(c, CURLOPT_WRITEFUNCTION, &on_write);
  api->easy_setopt(c, CURLOPT_WRITEDATA, &t);
  api->easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &on_progress);
  api->easy_setopt(c, CURLOPT_XFERINFODATA, &t);
  // curl leaves the progress callback uncalled unless this is switched off.
  api->easy_setopt(c, CURLOPT_NOPROGRESS, 0L);

  CURLcode code = api->easy_perform(c);
  long status = 0;
  api->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
  if (code != CURLE_OK) return curl_failure(code, t, status);
  // Success in curl's eyes includes answers such as 204, which are failures here.
  if (status != 200) return http_failure(status);
  t.start();  // an empty body still announces its start
  return std::move(t.body);
}

}  // namespace pelko::updater

// http_fuzz [--seconds N] [--seed S] [--round R]
//
// Feeds mutated HTTP requests (http_cases.h) to the server in src/http for a
// fixed time, two ways: to its request-head reader directly (each case whole
// and cut short, as a request arrives in pieces, then on to the backend's
// routes), and through real sockets to servers running a stub application
// or the hosted backend. The backend has no database here: routes that need
// one answer 503 once their input is read, so its query and body parsers
// still run.
//
// It fails (exit 1, with the seed, the round and the bytes) when a request
// with a planted flaw is handed to the application instead of refused; when
// the application is handed a request no strict reader accepts; when an
// answer is not well-formed HTTP, or a well-formed request sent before it on
// the same connection went unanswered; when a connection is neither answered
// nor closed within its deadline; or when a round outlives the watchdog. A
// crash or a sanitizer report ends it with its own message. The seed is
// printed first: --seed replays the same rounds, --round only one of them.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <netinet/in.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "api/backend_app.h"
#include "fuzz/http_cases.h"
#include "http/http_server.h"
#include "http/request_head.h"
#include "mail/mailer.h"

namespace {

namespace fs = std::filesystem;
namespace http = pelko::http;
namespace server = pelko::server;
using namespace pelko::fuzz;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kStubBodyLimit = 64 * 1024;
constexpr auto kAnswerDeadline = std::chrono::seconds(30);
constexpr auto kRoundDeadline = std::chrono::seconds(60);
constexpr int kLanes = 3;

struct Options {
  double seconds = 20;
  std::uint64_t seed = 0;
  std::optional<std::uint64_t> round;
};

std::optional<Options> parse_options(int argc, char** argv) {
  Options o;
  o.seed = (static_cast<std::uint64_t>(std::random_device{}()) << 32) ^ std::random_device{}();
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view arg = argv[i];
    if (arg == "--seconds") {
      o.seconds = std::strtod(argv[i + 1], nullptr);
    } else if (arg == "--seed") {
      o.seed = std::strtoull(argv[i + 1], nullptr, 10);
    } else if (arg == "--round") {
      o.round = std::strtoull(argv[i + 1], nullptr, 10);
    } else {
      return std::nullopt;
    }
  }
  if (argc % 2 == 0) return std::nullopt;
  return o;
}

bool is_tchar(char c) {
  return std::isalnum(static_cast<unsigned char>(c)) != 0 || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// What a strict head reader may return, checked apart from the reader
// itself: nothing here is taken from request_head.cpp.
std::optional<std::string> head_problem(const http::Request& r) {
  if (r.method.empty() || !std::all_of(r.method.begin(), r.method.end(), is_tchar)) return "method is not a token";
  if (r.target.empty() || r.target[0] != '/') return "target is not in origin form";
  for (const char c : r.target) {
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7f) return "byte outside visible ASCII in the target";
  }
  if (r.path + (r.target.find('?') == std::string::npos ? "" : "?" + r.query) != r.target) return "path and query do not make the target";
  std::size_t hosts = 0;
  for (const auto& h : r.headers.all()) {
    if (h.name.empty() || !std::all_of(h.name.begin(), h.name.end(), is_tchar)) return "header name is not a token";
    if (std::any_of(h.name.begin(), h.name.end(), [](char c) { return c >= 'A' && c <= 'Z'; })) return "header name not in lower case";
    for (const char c : h.value) {
      const auto u = static_cast<unsigned char>(c);
      if ((u < 0x20 && c != '\t') || u == 0x7f) return "control byte in the value of " + h.name;
    }
    if (!h.value.empty() && (h.value.front() == ' ' || h.value.front() == '\t' || h.value.back() == ' ' || h.value.back() == '\t')) {
      return "blank around the value of " + h.name;
    }
    hosts += h.name == "host" ? 1 : 0;
  }
  if (hosts > 1 || (r.minor_version == 1 && hosts == 0)) return "not exactly one Host";
  return std::nullopt;
}

// What the server may hand the application: a readable head whose body
// framing is one plain length, for a method some route may serve.
std::optional<std::string> handed_problem(const http::Request& r) {
  if (auto p = head_problem(r)) return p;
  if (r.method == "HEAD") return "HEAD reached the application";
  if (r.headers.find("transfer-encoding")) return "Transfer-Encoding reached the application";
  if (r.headers.count("content-length") > 1) return "more than one Content-Length";
  return std::nullopt;
}

std::optional<std::string> request_problem(const http::Request& r) {
  if (auto p = handed_problem(r)) return p;
  const std::string* length = r.headers.find("content-length");
  if (r.body.size() != (length ? std::strtoull(length->c_str(), nullptr, 10) : 0)) return "body size differs from Content-Length";
  return std::nullopt;
}

// Answers every request with 200 and X-Handled, and keeps the first problem
// it saw in what it was handed.
class StubApp : public http::Application {
 public:
  http::HeadVerdict check_head(const http::Request& head) override {
    note(handed_problem(head), head);
    return {std::nullopt, kStubBodyLimit, false, {}};
  }
  http::Response handle(http::Request& request) override {
    note(request_problem(request), request);
    http::Response r;
    r.content_type = "text/plain";
    r.body = "handled";
    r.set_header("X-Handled", "1");
    return r;
  }
  http::Response refusal(int status, const http::Request*) override {
    http::Response r;
    r.status = status;
    r.body = "refused";
    return r;
  }
  std::optional<std::string> take_problem() {
    std::lock_guard lock(mutex_);
    return std::exchange(problem_, std::nullopt);
  }

 private:
  void note(std::optional<std::string> problem, const http::Request& r) {
    if (!problem) return;
    std::lock_guard lock(mutex_);
    if (!problem_) problem_ = *problem + " (" + printable(r.method + " " + r.target) + ")";
  }
  std::mutex mutex_;
  std::optional<std::string> problem_;
};

// The hosted backend's routes over a database that cannot be reached.
struct Backend {
  server::Settings settings;
  server::Clock clock;
  std::unique_ptr<server::DbPool> db;
  std::unique_ptr<server::Mailer> mailer;
  std::unique_ptr<server::BackendApp> app;

  explicit Backend(const fs::path& mail_folder) {
    settings.publishable_keys = {std::string(kFuzzApiKey)};
    settings.code_key = "http-fuzz-code-key-of-at-least-32-bytes";
    settings.mail.drop_folder = mail_folder.string();
    settings.mail.from_address = "giris@example.test";
    settings.database = "host=/nonexistent/pelko-http-fuzz dbname=none connect_timeout=1";
    db = std::make_unique<server::DbPool>(settings.database, "", server::DbPoolLimits{2},
                                          [this](pqxx::connection_base& c) { server::BackendApp::prepare_connection(c, settings); });
    mailer = server::make_mailer(settings.mail, clock);
    app = std::make_unique<server::BackendApp>(settings, *db, clock, *mailer);
  }
};

// A server on 127.0.0.1 serving in a thread of its own.
class RunningServer {
 public:
  RunningServer(http::Application& app, http::ServerLimits limits) : server_(app, limits) {
    std::string error;
    const auto port = server_.bind("127.0.0.1", 0, error);
    if (!port) {
      std::fprintf(stderr, "http_fuzz: %s\n", error.c_str());
      std::exit(2);
    }
    port_ = *port;
    thread_ = std::thread([this] { server_.serve(); });
  }
  ~RunningServer() {
    server_.stop();
    thread_.join();
  }
  int port() const { return port_; }

 private:
  http::HttpServer server_;
  int port_ = 0;
  std::thread thread_;
};

http::ServerLimits limits_with_timeouts(std::chrono::milliseconds timeout) {
  http::ServerLimits l;
  l.head_timeout = l.body_timeout = l.write_timeout = timeout;
  l.idle_timeout = timeout;
  l.workers = 2;
  return l;
}

struct Answer {
  int status = 0;
  bool handled = false;
  bool closes = false;  // "Connection: close": nothing after it is answered
};

// Splits what a server sent into answers (interim 1xx answers left out).
// Nothing, with `problem` set, when the bytes are not well-formed answers;
// `cut_short_ok` accepts an unfinished last answer.
// `heads[i]`: the i-th request was a HEAD, whose answer's Content-Length
// tells of a body that does not follow.
std::optional<std::vector<Answer>> split_answers(std::string_view s, bool cut_short_ok, std::string& problem,
                                                 const std::vector<bool>& heads = {}) {
  std::vector<Answer> out;
  while (!s.empty()) {
    const auto end = s.find("\r\n\r\n");
    if (end == std::string_view::npos) {
      if (cut_short_ok) return out;
      problem = "answer head without an end";
      return std::nullopt;
    }
    const std::string_view head = s.substr(0, end + 2);
    if (head.size() < 14 || head.substr(0, 9) != "HTTP/1.1 " || head[12] != ' ') {
      problem = "malformed status line";
      return std::nullopt;
    }
    Answer a;
    a.status = std::atoi(std::string(head.substr(9, 3)).c_str());
    std::optional<std::size_t> length;
    for (auto rest = head.substr(head.find("\r\n") + 2); !rest.empty();) {
      const auto eol = rest.find("\r\n");
      const auto line = rest.substr(0, eol);
      rest.remove_prefix(eol + 2);
      const auto colon = line.find(": ");
      if (colon == std::string_view::npos || line.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos) {
        problem = "malformed answer header";
        return std::nullopt;
      }
      const auto name = line.substr(0, colon);
      if (name == "Content-Length") length = std::strtoull(std::string(line.substr(colon + 2)).c_str(), nullptr, 10);
      if (name == "X-Handled") a.handled = true;
      if (name == "Connection" && line.substr(colon + 2) == "close") a.closes = true;
    }
    s.remove_prefix(end + 4);
    const bool to_head = a.status / 100 != 1 && out.size() < heads.size() && heads[out.size()];
    const bool bodyless = a.status / 100 == 1 || a.status == 204 || a.status == 304 || to_head;
    if (!bodyless && !length) {
      problem = "answer without Content-Length";
      return std::nullopt;
    }
    const std::size_t n = bodyless ? 0 : *length;
    if (s.size() < n) {
      if (cut_short_ok) return out;
      problem = "answer body shorter than its Content-Length";
      return std::nullopt;
    }
    s.remove_prefix(n);
    if (a.status / 100 != 1) out.push_back(a);
  }
  return out;
}

// Which of the requests in `bytes` are HEADs, in the order the server reads
// them, as far as it can read them.
std::vector<bool> head_requests(std::string_view bytes) {
  std::vector<bool> out;
  while (!bytes.empty()) {
    http::Request req;
    const auto h = http::parse_request_head(bytes, req);
    // A head the server cannot read is refused, without a body for a HEAD.
    if (h.kind != http::HeadResult::complete) {
      if (bytes.starts_with("HEAD ")) out.push_back(true);
      break;
    }
    out.push_back(req.method == "HEAD");
    const auto framing = http::body_framing(req);
    if (framing.status != 0 || framing.length > bytes.size() - h.consumed) break;
    bytes.remove_prefix(h.consumed + framing.length);
  }
  return out;
}

// ---- one connection ------------------------------------------------------

enum class Delivery { whole, pieces, pieces_then_silence, reset };

struct Exchange {
  std::string received;
  bool reset_seen = false;  // the connection was reset: the last answer may be lost
  bool closed = false;      // the server closed (or reset) it within the deadline
};

int connect_to(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<std::uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (fd < 0 || ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    std::perror("http_fuzz: connect");
    std::exit(2);
  }
  return fd;
}

Exchange exchange(int port, const std::string& bytes, Delivery delivery, Rng& rng) {
  const int fd = connect_to(port);
  Exchange ex;
  std::size_t sent = 0;
  const std::size_t stop_at = delivery == Delivery::whole || delivery == Delivery::pieces
                                  ? bytes.size()
                                  : static_cast<std::size_t>(rng() % (bytes.size() + 1));
  while (sent < stop_at) {
    std::size_t n = stop_at - sent;
    if (delivery != Delivery::whole) n = std::min<std::size_t>(n, 1 + rng() % 40);
    const auto r = ::send(fd, bytes.data() + sent, n, MSG_NOSIGNAL);
    if (r <= 0) break;  // the server refused and closed early
    sent += static_cast<std::size_t>(r);
    if (delivery != Delivery::whole && rng() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(rng() % 2000));
  }
  if (delivery == Delivery::reset) {
    const linger abort{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(fd);
    ex.closed = true;
    return ex;
  }
  // Whole requests are followed by end of input, so the server closes once
  // it has answered them; a request left unfinished waits for its timeout.
  if (delivery != Delivery::pieces_then_silence) ::shutdown(fd, SHUT_WR);
  const auto deadline = Clock::now() + kAnswerDeadline;
  char buffer[16 * 1024];
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
    const auto r = ::recv(fd, buffer, sizeof buffer, 0);
    if (r > 0) {
      ex.received.append(buffer, static_cast<std::size_t>(r));
      continue;
    }
    ex.reset_seen = r < 0;
    ex.closed = r == 0 || errno == ECONNRESET;
    break;
  }
  ::close(fd);
  return ex;
}

// ---- rounds --------------------------------------------------------------

struct Lane {
  StubApp stub;
  Backend backend;
  // Patient servers for rounds whose answers are checked one by one; quick
  // ones, whose timeouts close what slow or silent clients leave open.
  RunningServer stub_patient, stub_quick, backend_patient, backend_quick;

  explicit Lane(const fs::path& mail_folder)
      : backend(mail_folder),
        stub_patient(stub, limits_with_timeouts(std::chrono::seconds(20))),
        stub_quick(stub, limits_with_timeouts(std::chrono::milliseconds(150))),
        backend_patient(*backend.app, limits_with_timeouts(std::chrono::seconds(20))),
        backend_quick(*backend.app, limits_with_timeouts(std::chrono::milliseconds(150))) {}
};

// What the rounds saw, printed at the end so that a run that only ever met
// one kind of outcome shows it.
struct Tally {
  std::atomic<std::uint64_t> read_heads{0}, backend_calls{0}, handled{0}, refused{0}, cut_off{0};
};
Tally tally;

struct Failure {
  std::string what;
  std::string bytes;
};

const std::vector<std::string>& rendered_seeds() {
  static const std::vector<std::string> all = [] {
    std::vector<std::string> out;
    for (const auto& r : seed_requests()) out.push_back(r.render());
    return out;
  }();
  return all;
}

Case tail_case(Rng& rng) {
  const auto seeds = seed_requests();
  const auto& seed = seeds[rng() % seeds.size()];
  const auto& other = rendered_seeds()[rng() % rendered_seeds().size()];
  switch (rng() % 4) {
    case 0: return refused_case(seed, rng);
    case 1: return content_case(seed, rng);
    case 2: return blind_case(seed.render(), other, rng);
    default: return blind_case(refused_case(seed, rng).bytes, other, rng);
  }
}

// The reader on its own: the whole case, then cut short, then the backend's
// routes with what it read.
std::optional<Failure> parser_round(Lane& lane, Rng& rng) {
  const Case c = tail_case(rng);
  http::Request req;
  const auto h = http::parse_request_head(c.bytes, req);
  auto fail = [&](const std::string& what) { return Failure{what + " [" + c.what + "]", c.bytes}; };
  if (h.kind == http::HeadResult::complete) {
    if (h.consumed > c.bytes.size() || h.consumed < 4 || c.bytes.compare(h.consumed - 4, 4, "\r\n\r\n") != 0) {
      return fail("head ends where no blank line ends it");
    }
    if (auto p = head_problem(req)) return fail("reader accepted a head: " + *p);
    for (int i = 0; i < 3; ++i) {
      http::Request part;
      if (http::parse_request_head(std::string_view(c.bytes).substr(0, rng() % h.consumed), part).kind ==
          http::HeadResult::complete) {
        return fail("a head cut short was read as complete");
      }
    }
  }
  if (h.kind == http::HeadResult::complete) ++tally.read_heads;
  const auto framing = h.kind == http::HeadResult::complete ? http::body_framing(req) : http::BodyFraming{};
  if (c.refusal == Refusal::head && h.kind == http::HeadResult::complete) return fail("flawed head was read");
  if (c.refusal == Refusal::framing && h.kind == http::HeadResult::complete && framing.status == 0) {
    return fail("flawed body framing was accepted");
  }
  if (h.kind != http::HeadResult::complete || framing.status != 0) return std::nullopt;

  server::BackendApp& app = *lane.backend.app;
  const auto verdict = app.check_head(req);
  http::Response answer;
  if (verdict.refusal) {
    answer = *verdict.refusal;
  } else if (framing.length <= std::min(verdict.body_limit, http::ServerLimits{}.max_body_bytes) &&
             c.bytes.size() - h.consumed >= framing.length) {
    req.body = c.bytes.substr(h.consumed, framing.length);
    req.peer_address = "127.0.0.1";
    answer = app.handle(req);
    ++tally.backend_calls;
  } else {
    return std::nullopt;
  }
  std::string problem;
  const auto answers = split_answers(http::serialize(answer, rng() % 2 == 0), false, problem);
  if (!answers || answers->size() != 1) return fail("backend answer is not one well-formed answer: " + problem);
  return std::nullopt;
}

// Well-formed requests, then perhaps a flawed or blindly changed one, on one
// connection.
std::optional<Failure> socket_round(Lane& lane, Rng& rng) {
  const auto& seeds = rendered_seeds();
  const std::size_t intact = rng() % 3;
  std::string bytes;
  for (std::size_t i = 0; i < intact; ++i) bytes += seeds[rng() % seeds.size()];
  std::optional<Case> tail;
  if (rng() % 4 != 0) {
    tail = tail_case(rng);
    bytes += tail->bytes;
  }
  const std::string what = std::to_string(intact) + " well-formed, then " + (tail ? tail->what : "nothing");
  const bool to_stub = rng() % 3 != 0;
  static constexpr Delivery kDeliveries[] = {Delivery::whole, Delivery::whole, Delivery::pieces, Delivery::pieces,
                                             Delivery::pieces_then_silence, Delivery::reset};
  const Delivery delivery = kDeliveries[rng() % std::size(kDeliveries)];
  const bool checked = delivery == Delivery::whole || delivery == Delivery::pieces;
  RunningServer& target = to_stub ? (checked ? lane.stub_patient : lane.stub_quick)
                                  : (checked ? lane.backend_patient : lane.backend_quick);
  const Exchange ex = exchange(target.port(), bytes, delivery, rng);
  auto fail = [&](const std::string& why) {
    return Failure{why + " [" + what + (to_stub ? ", stub" : ", backend") + "]", bytes};
  };
  if (auto p = lane.stub.take_problem()) return fail("the stub was handed a bad request: " + *p);
  if (!ex.closed) return fail("connection neither answered nor closed in time");
  std::string problem;
  const auto answers = split_answers(ex.received, ex.reset_seen || !checked, problem, head_requests(bytes));
  if (!answers) return fail(problem);
  const auto handled = static_cast<std::size_t>(
      std::count_if(answers->begin(), answers->end(), [](const Answer& a) { return a.handled; }));
  tally.handled += handled;
  tally.refused += static_cast<std::size_t>(
      std::count_if(answers->begin(), answers->end(), [](const Answer& a) { return a.status >= 400; }));
  tally.cut_off += ex.reset_seen || !checked ? 1 : 0;
  if (!checked) return std::nullopt;

  // A route may refuse a well-formed request before its body and close.
  const auto closing = std::find_if(answers->begin(), answers->end(), [](const Answer& a) { return a.closes; });
  const auto expected = std::min<std::size_t>(intact, static_cast<std::size_t>(closing - answers->begin()) + 1);
  if (!ex.reset_seen && answers->size() < expected) return fail("a well-formed request went unanswered");
  if (to_stub) {
    for (std::size_t i = 0; i < std::min(intact, answers->size()); ++i) {
      if (!(*answers)[i].handled) return fail("a well-formed request was refused");
    }
  }
  if (tail && tail->refusal != Refusal::none) {
    if (answers->size() > intact + 1 || (to_stub && handled > intact)) return fail("flawed request was answered");
    if (answers->size() == intact + 1 && (*answers)[intact].status < 400) return fail("flawed request was answered");
  }
  return std::nullopt;
}

std::optional<Failure> run_round(Lane& lane, std::uint64_t seed, std::uint64_t round) {
  std::seed_seq mix{static_cast<std::uint32_t>(seed), static_cast<std::uint32_t>(seed >> 32),
                    static_cast<std::uint32_t>(round), static_cast<std::uint32_t>(round >> 32)};
  Rng rng(mix);
  return rng() % 2 == 0 ? parser_round(lane, rng) : socket_round(lane, rng);
}

// Ends the program when a lane's round outlives kRoundDeadline.
class Watchdog {
 public:
  explicit Watchdog(std::uint64_t seed) : seed_(seed), thread_([this] { watch(); }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  void started(int lane, std::uint64_t round) {
    std::lock_guard lock(mutex_);
    rounds_[static_cast<std::size_t>(lane)] = {round, Clock::now()};
  }

 private:
  void watch() {
    std::unique_lock lock(mutex_);
    while (!wake_.wait_for(lock, std::chrono::seconds(1), [this] { return done_; })) {
      for (const auto& [round, since] : rounds_) {
        if (since != Clock::time_point{} && Clock::now() - since > kRoundDeadline) {
          std::fprintf(stderr, "http_fuzz: round %llu hung (seed %llu); replay with --seed %llu --round %llu\n",
                       static_cast<unsigned long long>(round), static_cast<unsigned long long>(seed_),
                       static_cast<unsigned long long>(seed_), static_cast<unsigned long long>(round));
          std::_Exit(1);
        }
      }
    }
  }
  std::uint64_t seed_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  std::pair<std::uint64_t, Clock::time_point> rounds_[kLanes] = {};
  std::thread thread_;
};

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (!options) {
    std::fprintf(stderr, "usage: http_fuzz [--seconds N] [--seed S] [--round R]\n");
    return 2;
  }
  std::printf("http_fuzz: seed %llu\n", static_cast<unsigned long long>(options->seed));
  std::fflush(stdout);
  const fs::path mail = fs::temp_directory_path() / ("pelko-http-fuzz-" + std::to_string(::getpid()));
  fs::create_directories(mail);

  std::atomic<std::uint64_t> next_round{options->round.value_or(0)};
  std::atomic<std::uint64_t> rounds_run{0};
  std::atomic<bool> failed{false};
  std::mutex report;
  const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(options->seconds));
  {
    Watchdog watchdog(options->seed);
    std::vector<std::thread> lanes;
    const int lane_count = options->round ? 1 : kLanes;
    for (int i = 0; i < lane_count; ++i) {
      lanes.emplace_back([&, i] {
        Lane lane(mail);
        while (!failed && (options->round ? rounds_run == 0 : Clock::now() < end)) {
          const std::uint64_t round = next_round++;
          watchdog.started(i, round);
          const auto failure = run_round(lane, options->seed, round);
          ++rounds_run;
          if (failure && !failed.exchange(true)) {
            std::lock_guard lock(report);
            std::fprintf(stderr, "http_fuzz: %s\n  round %llu, bytes: %s\n  replay: http_fuzz --seed %llu --round %llu\n",
                         failure->what.c_str(), static_cast<unsigned long long>(round),
                         printable(failure->bytes).c_str(), static_cast<unsigned long long>(options->seed),
                         static_cast<unsigned long long>(round));
          }
        }
      });
    }
    for (auto& t : lanes) t.join();
  }
  fs::remove_all(mail);
  if (failed) return 1;
  std::printf(
      "http_fuzz: %llu rounds, no fault: %llu heads read whole, %llu backend calls, %llu answers from the stub, "
      "%llu refusals, %llu connections cut short\n",
      static_cast<unsigned long long>(rounds_run.load()), static_cast<unsigned long long>(tally.read_heads.load()),
      static_cast<unsigned long long>(tally.backend_calls.load()), static_cast<unsigned long long>(tally.handled.load()),
      static_cast<unsigned long long>(tally.refused.load()), static_cast<unsigned long long>(tally.cut_off.load()));
  return 0;
}

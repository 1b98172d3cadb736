// Prints how fast the hosted backend answers what the clients do most, over
// loopback against a throwaway PostgreSQL cluster it starts itself (default
// settings, durable commits): sign-in verify, token refresh, the token check
// of an authorised call, a 200-row record upsert (~400-byte ciphertexts), a
// 500-row page and the database's plan for it, 8 writers on 8 units and on
// one unit, an error report, the clean-up of 100,000 expired rows, and a
// load run of 50, 100 and 200 clients, each its own account with its own
// unit, writing, reading pages and running sync-like passes; the load run
// of 200 clients again through nginx with the shipped site, beside the
// direct one; and what one account reading large pages from 40 addresses
// does to everyone else's calls.
// Usage: server-bench [--load-only | --attack-only] [--site <nginx site>]
//   --load-only    the load runs and the attack alone
//   --attack-only  the attack alone
//   --site         run through this nginx site instead of the shipped one (to compare two)
// Needs PostgreSQL's server programs, and nginx for the run through it; run
// as root or as a normal user.
#include <arpa/inet.h>
#include <fcntl.h>
#include <sys/epoll.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <latch>
#include <map>
#include <fstream>
#include <mutex>
#include <optional>
#include <tuple>
#include <regex>
#include <string>
#include <thread>
#include <vector>

// The client reads answers in large pieces, so that its own cost does not
// crowd out the server it measures.
#define CPPHTTPLIB_RECV_BUFSIZ size_t(65536u)
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "api/backend_app.h"
#include "auth/caller.h"
#include "backend_server.h"
#include "maintenance/cleanup.h"
#include "rest/query.h"
#include "rest/sql.h"
#include "rest/table_schema.h"
#include "util/crypto.h"
#ifdef PELKO_BENCH_THROUGH_NGINX
#include "nginx_front.h"
#else
namespace pelko::server::testing {
class NginxFront {};
}  // namespace pelko::server::testing
#endif

namespace {

using namespace pelko::server;
using json = nlohmann::json;
using Steady = std::chrono::steady_clock;

constexpr const char* kKey = "server-bench-publishable-key-000000000000";

double ms_since(Steady::time_point start) {
  return std::chrono::duration<double, std::milli>(Steady::now() - start).count();
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

void print(const char* what, const std::vector<double>& samples, const char* target) {
  std::printf("%-38s median %8.2f ms  best %8.2f ms  (%zu runs; target %s)\n", what, median(samples),
              *std::min_element(samples.begin(), samples.end()), samples.size(), target);
}

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "server-bench: %s\n", what.c_str());
  std::exit(1);
}

// A cluster in a temporary folder, reached by its socket there; stopped and removed at the end.
class Cluster {
 public:
  Cluster() {
    std::string bin;
    for (const auto& e : std::filesystem::directory_iterator("/usr/lib/postgresql")) {
      if (std::filesystem::exists(e.path() / "bin/initdb") && e.path().string() + "/bin" > bin) bin = e.path().string() + "/bin";
    }
    if (bin.empty()) fail("PostgreSQL's server programs are not installed (apt-get install postgresql)");
    dir_ = std::filesystem::temp_directory_path() / ("pelko-bench-pg-" + hex(random_bytes(4)));
    std::filesystem::create_directories(dir_);
    as_ = getuid() == 0 ? "runuser -u postgres -- " : "";
    if (getuid() == 0) run("chown postgres " + dir_.string());
    pg_ctl_ = as_ + bin + "/pg_ctl -D " + dir_.string() + "/data";
    run(as_ + bin + "/initdb -D " + dir_.string() + "/data -U postgres -A trust -E UTF8 --locale=C.UTF-8 >/dev/null");
    run(pg_ctl_ + " -l " + dir_.string() + "/log -w -o \"-c listen_addresses='' -k " + dir_.string() +
        " -c max_connections=100\" start >/dev/null");
    conninfo_ = "host=" + dir_.string() + " user=postgres dbname=postgres";
  }
  ~Cluster() {
    std::system((pg_ctl_ + " -m fast stop >/dev/null 2>&1").c_str());
    std::filesystem::remove_all(dir_);
  }
  const std::string& conninfo() const { return conninfo_; }

 private:
  static void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) fail("failed: " + command);
  }
  std::filesystem::path dir_;
  std::string as_;
  std::string pg_ctl_;
  std::string conninfo_;
};

struct Bench {
  Settings settings;
  Clock clock;
  std::unique_ptr<BackendServer> server;
  std::thread serving;
  std::filesystem::path mail;

  // nginx's address when the run goes through it ("https://127.0.0.1:<port>").
  std::string front;

  // To the backend itself, or through nginx.
  httplib::Client client(bool through_front = false) {
    httplib::Client c(through_front ? front : "http://127.0.0.1:" + std::to_string(server->port()));
    c.set_keep_alive(true);
    c.set_tcp_nodelay(true);  // else each POST body waits for the delayed ACK of its head
    c.enable_server_certificate_verification(false);  // the front's test certificate
    return c;
  }
  static httplib::Headers headers(const std::string& bearer, const std::string& prefer = "") {
    httplib::Headers h{{"apikey", kKey}, {"Authorization", "Bearer " + bearer}};
    if (!prefer.empty()) h.emplace("Prefer", prefer);
    return h;
  }
  std::string code_for(const std::string& email) {
    std::string newest;
    for (const auto& e : std::filesystem::directory_iterator(mail)) {
      if (e.path().extension() == ".eml" && e.path().string() > newest) newest = e.path().string();
    }
    std::ifstream in(newest);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove(newest);
    if (text.find("To: <" + email + ">") == std::string::npos) fail("the mail went elsewhere");
    // The body is base64: decode it to find the code.
    const std::string b64 = text.substr(text.find("\r\n\r\n") + 4);
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string body;
    unsigned value = 0;
    int bits = 0;
    for (char c : b64) {
      const auto at = alphabet.find(c);
      if (at == std::string::npos) continue;
      value = (value << 6) | static_cast<unsigned>(at);
      if ((bits += 6) >= 8) body += static_cast<char>((value >> (bits -= 8)) & 0xff);
    }
    std::smatch m;
    if (!std::regex_search(body, m, std::regex("kodun: ([0-9]{6})"))) fail("no code in the mail");
    return m[1];
  }
};

// A record as the program seals it: ~400 characters, or `bytes` of content.
std::string sealed_record(std::size_t bytes = 280) {
  return "v1." + base64url(random_bytes(12)) + "." + base64url(random_bytes(bytes));
}

json record_rows(const std::string& unit, const std::string& prefix, int count, std::size_t bytes = 280) {
  json rows = json::array();
  for (int i = 0; i < count; ++i) {
    rows.push_back({{"birim", unit}, {"varlik", "statements"}, {"id", prefix + std::to_string(i)},
                    {"sifreli", sealed_record(bytes)}, {"anahtar_surumu", 1}, {"silindi", false}});
  }
  return rows;
}

const char* verdict(bool met) { return met ? "\u2713" : "\u2717"; }

const std::string kPageSelect = "select=varlik,id,sifreli,anahtar_surumu,silindi,surum";

std::string page_query(const std::string& unit, long long after) {
  return kPageSelect + "&birim=eq." + unit + "&surum=gt." + std::to_string(after) + "&order=surum.asc&limit=500";
}

// The statement the server runs for a page of `kayitlar`, as its REST layer
// builds it, under EXPLAIN ANALYZE.
void explain_page(const std::string& database, const std::string& user, const std::string& unit) {
  using namespace pelko::server::rest;
  const auto& table = *find_table("kayitlar");
  const auto query = parse_query(page_query(unit, 0));
  SqlParams p;
  std::string sql = "SELECT " + json_ready_select_sql(selected_columns(table, query.select)) +
                    " FROM kayitlar WHERE (birim IN (SELECT birim FROM uyelikler WHERE kullanici = " + p.add(user) +
                    "::uuid)) AND ";
  sql += where_sql(table, query.filters, p);
  sql += order_sql(table, query.order);
  sql += " LIMIT 500";
  pqxx::connection c(database);
  pqxx::work tx(c);
  // With the statistics a running server has (autovacuum analyses a table as it grows).
  tx.exec("ANALYZE kayitlar");
  std::printf("plan of a 500-row page (its rows then become JSON in the server):\n");
  for (const auto& row : p.exec(tx, "EXPLAIN (ANALYZE, BUFFERS) " + sql)) {
    std::printf("    %s\n", row[0].c_str());
  }
}

double percentile(std::vector<double>& v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// One client of the load run: its own account, unit and connection.
struct LoadClient {
  std::string access;
  std::string user;
  std::string unit;
  long long seen = 0;  // the highest `surum` a pass has pulled
  int written = 0;
};

// Signs in `count` accounts, each with a unit of its own holding 600 rows.
std::vector<LoadClient> load_clients(Bench& b, int count, const std::string& prefix = "yuk") {
  auto client = b.client();
  std::vector<LoadClient> out;
  for (int i = 0; i < count; ++i) {
    const std::string email = prefix + std::to_string(i) + "@example.test";
    client.Post("/auth/v1/otp", {{"apikey", kKey}}, json{{"email", email}}.dump(), "application/json");
    const auto r = client.Post("/auth/v1/verify", {{"apikey", kKey}},
                               json{{"type", "email"}, {"email", email}, {"token", b.code_for(email)}}.dump(),
                               "application/json");
    if (!r || r->status != 200) fail("a load client could not sign in");
    const auto session = json::parse(r->body);
    LoadClient c{session["access_token"], session["user"]["id"], random_uuid()};
    const json member = {{"birim", c.unit}, {"eposta", email}, {"kullanici", c.user}, {"rol", "sahip"},
                         {"sarili_anahtar", sealed_record()}, {"anahtar_surumu", 1}};
    if (client.Post("/rest/v1/birimler", Bench::headers(c.access), json{{"id", c.unit}}.dump(), "application/json")->status != 201 ||
        client.Post("/rest/v1/uyelikler", Bench::headers(c.access), member.dump(), "application/json")->status != 201) {
      fail("a load client's unit could not be made");
    }
    for (int k = 0; k < 3; ++k) {
      const auto w = client.Post("/rest/v1/kayitlar?on_conflict=birim,varlik,id",
                                 Bench::headers(c.access, "resolution=merge-duplicates,return=minimal"),
                                 record_rows(c.unit, "ilk" + std::to_string(k) + "-", 200).dump(), "application/json");
      if (!w || w->status != 201) fail("a load client's rows could not be written");
    }
    out.push_back(std::move(c));
  }
  return out;
}

struct Phase {
  const char* name;
  // One call (or, for a pass, the calls of one pass) of a client; false on a failure.
  std::function<bool(httplib::Client&, LoadClient&)> run;
};

struct Figures {
  double calls_per_second = 0;
  double p50 = 0;
  double p95 = 0;
  double p99 = 0;
  int failures = 0;
  // Of the call that opened each client's connection, before the timed ones.
  double opening_p50 = 0;
  double opening_p99 = 0;
};

// Every client runs `rounds` of the phase at once, straight at the backend
// or through nginx. Each first opens its connection with a call that needs
// no worker (through nginx: the TLS handshake), timed on its own: the
// program keeps its connection alive, so a handshake is paid once per
// connection, not on one call in every `rounds`.
Figures load_phase(Bench& b, std::vector<LoadClient>& clients, const Phase& phase, int rounds, bool through_front) {
  std::vector<std::vector<double>> latencies(clients.size());
  std::vector<double> openings(clients.size());
  std::atomic<int> failures{0};
  std::latch opened(static_cast<std::ptrdiff_t>(clients.size()) + 1);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < clients.size(); ++i) {
    threads.emplace_back([&, i] {
      auto c = b.client(through_front);
      c.set_read_timeout(60, 0);
      const auto opening = Steady::now();
      const auto r = c.Get("/giris");
      if (!r || r->status != 200) ++failures;
      openings[i] = ms_since(opening);
      opened.arrive_and_wait();
      for (int k = 0; k < rounds; ++k) {
        const auto t = Steady::now();
        if (!phase.run(c, clients[i])) ++failures;
        latencies[i].push_back(ms_since(t));
      }
    });
  }
  opened.arrive_and_wait();
  const auto start = Steady::now();
  for (auto& t : threads) t.join();
  const double seconds = ms_since(start) / 1000;
  std::vector<double> all;
  for (auto& l : latencies) all.insert(all.end(), l.begin(), l.end());
  return {static_cast<double>(all.size()) / seconds, percentile(all, 0.5), percentile(all, 0.95), percentile(all, 0.99),
          failures.load(), percentile(openings, 0.5), percentile(openings, 0.99)};
}

void print_figures(std::size_t clients, const char* phase, const Figures& f) {
  std::printf("  %3zu clients  %-15s %8.0f calls/s  p50 %7.1f  p95 %7.1f  p99 %7.1f ms%s%s\n", clients, phase,
              f.calls_per_second, f.p50, f.p95, f.p99, f.failures > 0 ? "  FAILURES: " : "",
              f.failures > 0 ? std::to_string(f.failures).c_str() : "");
}

void print_load_average(const char* when) {
  double load[3] = {0, 0, 0};
  getloadavg(load, 3);
  std::printf("  load average %s: %.2f %.2f %.2f\n", when, load[0], load[1], load[2]);
}

void load_run(Bench& b, bool through_front) {
  std::printf("load run (each client its own account and unit)\n");
  print_load_average("before");
  const std::string upsert = "/rest/v1/kayitlar?on_conflict=birim,varlik,id";
  const std::string merge = "resolution=merge-duplicates,return=minimal";
  const Phase write{"write 20 rows", [&](httplib::Client& c, LoadClient& me) {
                      const auto r = c.Post(upsert, Bench::headers(me.access, merge),
                                            record_rows(me.unit, "y" + std::to_string(me.written++) + "-", 20).dump(),
                                            "application/json");
                      return r && r->status == 201;
                    }};
  const Phase read{"read page", [&](httplib::Client& c, LoadClient& me) {
                     const auto r = c.Get("/rest/v1/kayitlar?" + page_query(me.unit, 0), Bench::headers(me.access));
                     return r && r->status == 200;
                   }};
  // What a pass with one local change sends: the memberships, the unit's new
  // rows since the last pass, then the change.
  const Phase pass{"sync-like pass", [&](httplib::Client& c, LoadClient& me) {
                     const auto m = c.Get("/rest/v1/uyelikler?select=birim,rol,sarili_anahtar,anahtar_surumu&kullanici=eq." + me.user,
                                          Bench::headers(me.access));
                     const auto r = c.Get("/rest/v1/kayitlar?" + page_query(me.unit, me.seen), Bench::headers(me.access));
                     if (!m || m->status != 200 || !r || r->status != 200) return false;
                     for (const auto& row : json::parse(r->body)) me.seen = std::max(me.seen, row["surum"].get<long long>());
                     const auto w = c.Post(upsert, Bench::headers(me.access, merge),
                                           record_rows(me.unit, "g" + std::to_string(me.written++) + "-", 1).dump(),
                                           "application/json");
                     return w && w->status == 201;
                   }};
  std::vector<LoadClient> clients = load_clients(b, 200);
  for (const int count : {50, 100, 200}) {
    std::vector<LoadClient> some(clients.begin(), clients.begin() + count);
    for (const Phase* phase : {&write, &read, &pass}) {
      const auto f = load_phase(b, some, *phase, 10, false);
      print_figures(some.size(), phase->name, f);
      if (count == 200 && phase != &pass) {
        std::printf("%*s%s p99 <= 500 ms\n", 68, "", verdict(f.p99 <= 500));
      }
    }
  }
  print_load_average("after");
  if (!through_front) return;
  // The same 200 clients through nginx, each with its own TLS connection
  // kept alive as the program keeps its own, each phase right after the
  // same phase run directly, so that both meet the same load of the machine.
  std::printf("200 clients through nginx (the shipped site; nginx.conf as Debian ships it; the site's per-address\n"
              "limits lifted, as every client here comes from 127.0.0.1), beside a direct run just before\n");
  print_load_average("before");
  for (const Phase* phase : {&write, &read}) {
    const auto direct = load_phase(b, clients, *phase, 10, false);
    const auto f = load_phase(b, clients, *phase, 10, true);
    std::printf("  %-15s direct p50 %7.1f p99 %7.1f ms   through nginx p50 %7.1f p99 %7.1f ms%s%s  %s p99 <= 500 ms\n",
                phase->name, direct.p50, direct.p99, f.p50, f.p99, f.failures > 0 ? "  FAILURES: " : "",
                f.failures > 0 ? std::to_string(f.failures).c_str() : "", verdict(f.p99 <= 500));
    std::printf("  %-15s opening each connection: direct p50 %7.1f p99 %7.1f ms   through nginx (TLS) p50 %7.1f p99 %7.1f ms\n",
                "", direct.opening_p50, direct.opening_p99, f.opening_p50, f.opening_p99);
  }
  print_load_average("after");
}

// The attacker: `connections` HTTP/1.1 connections, each from one of
// `addresses` addresses of 127.0.0.0/8 in turn, each asking for `request`
// again as soon as it has read the last answer whole. One thread drives
// them all, so that reading costs the machine what the bytes cost and the
// attacker's threads do not crowd the server's out of the processors.
class Attacker {
 public:
  Attacker(int port, int addresses, int connections, std::string request)
      : port_(port), request_(std::move(request)), epoll_(epoll_create1(EPOLL_CLOEXEC)) {
    for (int i = 0; i < connections; ++i) conns_.push_back({-1, "127.0.20." + std::to_string(1 + i % addresses), {}, 0, 0});
    thread_ = std::thread([this] { run(); });
  }
  ~Attacker() {
    stop_ = true;
    thread_.join();
    for (auto& c : conns_) {
      if (c.fd >= 0) ::close(c.fd);
    }
    ::close(epoll_);
  }
  long pages() const { return pages_; }
  long refused() const { return refused_; }

 private:
  struct Conn {
    int fd;
    std::string from;
    std::string head;
    std::size_t body_left;
    int status;
  };
  void start(std::size_t i) {
    Conn& c = conns_[i];
    if (c.fd < 0) {
      c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_in addr{};
      addr.sin_family = AF_INET;
      inet_pton(AF_INET, c.from.c_str(), &addr.sin_addr);
      ::bind(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
      addr.sin_port = htons(static_cast<uint16_t>(port_));
      inet_pton(AF_INET, "127.0.0.1", &addr.sin_addr);
      if (::connect(c.fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return drop(i);
      fcntl(c.fd, F_SETFL, O_NONBLOCK);
      epoll_event ev{};
      ev.events = EPOLLIN;
      ev.data.u64 = i;
      epoll_ctl(epoll_, EPOLL_CTL_ADD, c.fd, &ev);
    }
    c.head.clear();
    c.body_left = 0;
    c.status = 0;
    if (::send(c.fd, request_.data(), request_.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(request_.size())) drop(i);
  }
  void drop(std::size_t i) {
    if (conns_[i].fd >= 0) ::close(conns_[i].fd);
    conns_[i].fd = -1;
  }
  // Reads what came; starts the next request once an answer is whole.
  void readable(std::size_t i) {
    Conn& c = conns_[i];
    char chunk[256 * 1024];
    for (;;) {
      const auto n = ::recv(c.fd, chunk, sizeof chunk, 0);
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return drop(i);
      if (n < 0) return;
      std::size_t used = 0;
      if (c.status == 0) {
        c.head.append(chunk, static_cast<std::size_t>(n));
        const auto end = c.head.find("\r\n\r\n");
        if (end == std::string::npos) continue;
        c.status = std::stoi(c.head.substr(9, 3));
        const auto at = c.head.find("Content-Length: ");
        c.body_left = at < end ? std::stoul(c.head.substr(at + 16)) : 0;
        const std::size_t got = c.head.size() - end - 4;
        c.body_left -= std::min(c.body_left, got);
        used = static_cast<std::size_t>(n);
      } else {
        used = std::min(c.body_left, static_cast<std::size_t>(n));
        c.body_left -= used;
      }
      if (c.body_left == 0) {
        ++(c.status == 200 ? pages_ : refused_);
        if (c.head.find("Connection: close") != std::string::npos) drop(i);
        return start(i);
      }
    }
  }
  void run() {
    for (std::size_t i = 0; i < conns_.size(); ++i) start(i);
    std::vector<epoll_event> events(256);
    while (!stop_) {
      const int n = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), 100);
      for (int k = 0; k < n; ++k) readable(static_cast<std::size_t>(events[static_cast<std::size_t>(k)].data.u64));
      for (std::size_t i = 0; i < conns_.size(); ++i) {
        if (conns_[i].fd < 0) start(i);  // a connection the server closed comes back
      }
    }
  }
  int port_;
  std::string request_;
  int epoll_;
  std::vector<Conn> conns_;
  std::atomic<bool> stop_{false};
  std::atomic<long> pages_{0}, refused_{0};
  std::thread thread_;
};

// The latencies of what everyone else does, for a while.
struct OthersFigures {
  std::vector<double> writes, sign_ins, visits;
  std::map<int, int> failed;  // by status (0: no answer)
};

// Ten accounts write 20 rows and read a page as new visitors (each a new
// connection), and a newcomer signs in after another, for `how_long`.
OthersFigures others_meanwhile(Bench& b, std::vector<LoadClient>& others, std::chrono::seconds how_long, int& signed_in) {
  OthersFigures f;
  std::mutex mutex;
  const auto until = Steady::now() + how_long;
  std::vector<std::thread> threads;
  for (auto& me : others) {
    threads.emplace_back([&] {
      auto c = b.client();
      c.set_read_timeout(60, 0);
      std::vector<double> writes, visits;
      std::map<int, int> failed;
      while (Steady::now() < until) {
        auto t = Steady::now();
        const auto w = c.Post("/rest/v1/kayitlar?on_conflict=birim,varlik,id",
                              Bench::headers(me.access, "resolution=merge-duplicates,return=minimal"),
                              record_rows(me.unit, "d" + std::to_string(me.written++) + "-", 20).dump(), "application/json");
        if (w && w->status == 201) {
          writes.push_back(ms_since(t));
        } else {
          ++failed[w ? w->status : 0];
        }
        t = Steady::now();
        auto visitor = b.client();
        visitor.set_read_timeout(60, 0);
        const auto r = visitor.Get("/rest/v1/kayitlar?" + page_query(me.unit, 0), Bench::headers(me.access));
        if (r && r->status == 200) {
          visits.push_back(ms_since(t));
        } else {
          ++failed[r ? r->status : 0];
        }
      }
      std::lock_guard lock(mutex);
      f.writes.insert(f.writes.end(), writes.begin(), writes.end());
      f.visits.insert(f.visits.end(), visits.begin(), visits.end());
      for (const auto& [status, n] : failed) f.failed[status] += n;
    });
  }
  threads.emplace_back([&] {
    auto c = b.client();
    c.set_read_timeout(60, 0);
    while (Steady::now() < until) {
      const std::string email = "gelen" + std::to_string(signed_in++) + "@example.test";
      const auto t = Steady::now();
      auto r = c.Post("/auth/v1/otp", {{"apikey", kKey}}, json{{"email", email}}.dump(), "application/json");
      if (r && r->status == 200) {
        r = c.Post("/auth/v1/verify", {{"apikey", kKey}},
                   json{{"type", "email"}, {"email", email}, {"token", b.code_for(email)}}.dump(), "application/json");
      }
      std::lock_guard lock(mutex);
      if (r && r->status == 200) {
        f.sign_ins.push_back(ms_since(t));
      } else {
        ++f.failed[r ? r->status : 0];
      }
    }
  });
  for (auto& t : threads) t.join();
  return f;
}

// One signed-in account reads pages of 3.9 MB from 40 addresses on 320
// connections: what everyone else's calls take without it and meanwhile.
void attack_run(Bench& b) {
  std::printf("one account reading 3.9 MB pages from 40 addresses on 320 connections; everyone else meanwhile\n");
  print_load_average("before");
  auto attacker = load_clients(b, 1, "saldiran").front();
  auto writer = b.client();
  for (int batch = 0; batch < 5; ++batch) {
    const auto w = writer.Post("/rest/v1/kayitlar?on_conflict=birim,varlik,id",
                               Bench::headers(attacker.access, "resolution=merge-duplicates,return=minimal"),
                               record_rows(attacker.unit, "b" + std::to_string(batch) + "-", 200, 2900).dump(), "application/json");
    if (!w || w->status != 201) fail("the attacker's rows could not be written");
  }
  auto others = load_clients(b, 10, "diger");
  int signed_in = 0;
  const auto without = others_meanwhile(b, others, std::chrono::seconds(8), signed_in);

  const std::string page = "GET /rest/v1/kayitlar?select=id,sifreli&birim=eq." + attacker.unit +
                           "&limit=1000 HTTP/1.1\r\nHost: x\r\napikey: " + kKey + "\r\nAuthorization: Bearer " +
                           attacker.access + "\r\n\r\n";
  std::optional<Attacker> attacker_connections;
  attacker_connections.emplace(b.server->port(), 40, 320, page);
  // Under way before everyone else is measured.
  while (attacker_connections->pages() < 40) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto attack_started = Steady::now();
  const long pages_before = attacker_connections->pages();
  const auto during = others_meanwhile(b, others, std::chrono::seconds(8), signed_in);
  const double attack_seconds = ms_since(attack_started) / 1000;
  const auto pages_during = static_cast<double>(attacker_connections->pages() - pages_before);
  const long refused = attacker_connections->refused();
  attacker_connections.reset();
  std::printf("  %-22s %26s   %26s   p99 ratio\n", "everyone else's", "without the attack", "during it");
  for (auto [name, before, meanwhile] : {std::tuple{"write 20 rows", without.writes, during.writes},
                                         std::tuple{"sign-in (ask + verify)", without.sign_ins, during.sign_ins},
                                         std::tuple{"new visitor's page", without.visits, during.visits}}) {
    const double p99_before = percentile(before, 0.99), p99_during = percentile(meanwhile, 0.99);
    const double ratio = p99_before > 0 ? p99_during / p99_before : 0;
    std::printf("  %-22s p50 %7.1f p99 %7.1f ms   p50 %7.1f p99 %7.1f ms   %5.2f  %s <= 2x\n", name,
                percentile(before, 0.5), p99_before, percentile(meanwhile, 0.5), p99_during, ratio, verdict(ratio <= 2));
  }
  for (const auto& [what, figures] : {std::pair{"without the attack", &without}, std::pair{"during it", &during}}) {
    for (const auto& [status, n] : figures->failed) std::printf("  everyone else's calls failed %s: %d with %d\n", what, n, status);
  }
  std::printf("  the attacker meanwhile: %.0f pages/s (%.0f MB/s), %ld refused (429/503)\n", pages_during / attack_seconds,
              pages_during * 3.9 / attack_seconds, refused);
  print_load_average("after");
}

// One client at a time: sign-in, tokens, a page and its plan, writers, reports, clean-up.
void single_client_figures(Bench& b) {
  auto client = b.client();

  // Sign-in: ask (not timed), verify (timed).
  std::vector<double> verify;
  json session;
  for (int i = 0; i < 60; ++i) {
    const std::string email = "bench" + std::to_string(i) + "@example.test";
    client.Post("/auth/v1/otp", {{"apikey", kKey}}, json{{"email", email}}.dump(), "application/json");
    const std::string body = json{{"type", "email"}, {"email", email}, {"token", b.code_for(email)}}.dump();
    const auto start = Steady::now();
    const auto r = client.Post("/auth/v1/verify", {{"apikey", kKey}}, body, "application/json");
    verify.push_back(ms_since(start));
    if (!r || r->status != 200) fail("verify failed");
    if (i == 0) session = json::parse(r->body);
  }
  print("sign-in verify", verify, "<= 20 ms");

  std::vector<double> refresh;
  json tokens = session;
  for (int i = 0; i < 100; ++i) {
    const std::string body = json{{"refresh_token", tokens["refresh_token"]}}.dump();
    const auto start = Steady::now();
    const auto r = client.Post("/auth/v1/token?grant_type=refresh_token", {{"apikey", kKey}}, body, "application/json");
    refresh.push_back(ms_since(start));
    if (!r || r->status != 200) fail("refresh failed");
    tokens = json::parse(r->body);
  }
  print("token refresh", refresh, "<= 10 ms");
  const std::string access = tokens["access_token"];
  const std::string me = tokens["user"]["id"];

  // The token check alone (what every authorised call does first), then a whole small authorised call.
  {
    pqxx::connection c(b.settings.database);
    BackendApp::prepare_connection(c, b.settings);
    std::vector<double> check;
    for (int i = 0; i < 500; ++i) {
      pqxx::read_transaction tx(c);
      const auto start = Steady::now();
      const auto caller = caller_for_token(tx, access, b.clock.now());
      check.push_back(ms_since(start));
      if (!caller) fail("the token check refused a live token");
    }
    print("token check of an authorised call", check, "<= 1 ms");
  }
  std::vector<double> small_call;
  for (int i = 0; i < 200; ++i) {
    const auto start = Steady::now();
    const auto r = client.Get("/rest/v1/profiller?select=kullanici&kullanici=eq." + me, Bench::headers(access));
    small_call.push_back(ms_since(start));
    if (!r || r->status != 200) fail("an authorised read failed");
  }
  print("authorised small read (whole call)", small_call, "none");

  // Units: one per writer, each with the signed-in user as owner.
  auto make_unit = [&](int n) {
    char id[40];
    std::snprintf(id, sizeof id, "0b0b0b0b-0000-4000-8000-%012d", n);
    const json member = {{"birim", id}, {"eposta", tokens["user"]["email"]}, {"kullanici", me}, {"rol", "sahip"},
                         {"sarili_anahtar", sealed_record()}, {"anahtar_surumu", 1}};
    if (client.Post("/rest/v1/birimler", Bench::headers(access), json{{"id", id}}.dump(), "application/json")->status != 201 ||
        client.Post("/rest/v1/uyelikler", Bench::headers(access), member.dump(), "application/json")->status != 201) {
      fail("a unit could not be made");
    }
    return std::string(id);
  };
  std::vector<std::string> units;
  for (int i = 0; i < 8; ++i) units.push_back(make_unit(i));
  const std::string upsert_path = "/rest/v1/kayitlar?on_conflict=birim,varlik,id";
  const std::string upsert_prefer = "resolution=merge-duplicates,return=minimal";

  std::vector<double> upsert;
  for (int i = 0; i < 30; ++i) {
    const std::string body = record_rows(units[0], "u" + std::to_string(i) + "-", 200).dump();
    const auto start = Steady::now();
    const auto r = client.Post(upsert_path, Bench::headers(access, upsert_prefer), body, "application/json");
    upsert.push_back(ms_since(start));
    if (!r || r->status != 201) fail("an upsert failed");
  }
  print("200-row upsert (~400-byte texts)", upsert, "<= 40 ms");

  std::vector<double> page;
  for (int i = 0; i < 30; ++i) {
    const auto start = Steady::now();
    const auto r = client.Get("/rest/v1/kayitlar?select=varlik,id,sifreli,anahtar_surumu,silindi,surum&birim=eq." +
                                  units[0] + "&surum=gt." + std::to_string(i * 10) + "&order=surum.asc&limit=500",
                              Bench::headers(access));
    page.push_back(ms_since(start));
    if (!r || r->status != 200 || json::parse(r->body).size() != 500) fail("a page failed");
  }
  print("500-row page", page, "<= 25 ms");
  std::printf("%*s%s 500-row page <= 25 ms\n", 68, "", verdict(median(page) <= 25));
  explain_page(b.settings.database, me, units[0]);

  auto writers = [&](const char* what, bool one_unit, const char* target) {
    constexpr int kWriters = 8;
    constexpr int kBatches = 15;
    std::atomic<int> failures{0};
    const auto start = Steady::now();
    std::vector<std::thread> threads;
    for (int w = 0; w < kWriters; ++w) {
      threads.emplace_back([&, w] {
        auto c = b.client();
        const std::string& unit = units[one_unit ? 1 : static_cast<std::size_t>(w)];
        for (int i = 0; i < kBatches; ++i) {
          const std::string body = record_rows(unit, std::string(what).substr(0, 1) + std::to_string(w) + "-" + std::to_string(i) + "-", 200).dump();
          const auto r = c.Post(upsert_path, Bench::headers(access, upsert_prefer), body, "application/json");
          if (!r || r->status != 201) ++failures;
        }
      });
    }
    for (auto& t : threads) t.join();
    const double seconds = ms_since(start) / 1000;
    if (failures > 0) fail("a concurrent write failed");
    std::printf("%-38s %8.0f rows/s  (%d writers x %d batches of 200; target %s)\n", what,
                kWriters * kBatches * 200 / seconds, kWriters, kBatches, target);
  };
  writers("8 writers on 8 units", false, ">= 10000 rows/s");
  writers("8 writers on one unit", true, ">= 3000 rows/s");

  std::vector<double> report;
  const std::string report_body =
      json{{"platform", "windows"}, {"surum", "0.2.3"}, {"tur", "TypeError"}, {"mesaj", "x is undefined"},
           {"yigin", std::string(1500, 's')}, {"yer", "global"}}
          .dump();
  for (int i = 0; i < 200; ++i) {
    const auto start = Steady::now();
    const auto r = client.Post("/rest/v1/hata_raporlari", Bench::headers(kKey, "return=minimal"), report_body, "application/json");
    report.push_back(ms_since(start));
    if (!r || r->status != 201) fail("a report was refused");
  }
  print("error report insert", report, "<= 5 ms");

  // 100,000 expired rows: codes, pairing rows and rate counters, then one clean-up pass.
  {
    pqxx::connection c(b.settings.database);
    pqxx::work tx(c);
    const std::string past = iso_utc(b.clock.now() - std::chrono::hours(2));
    tx.exec_params(
        "INSERT INTO auth.codes (email, code_mac, link_mac, created_at, expires_at) "
        "SELECT 'x' || g || '@example.test', md5(g::text), md5('l' || g), $1::timestamptz, $1::timestamptz "
        "FROM generate_series(1, 40000) g",
        past);
    tx.exec_params(
        "INSERT INTO eslestirmeler (id, olusturan, olusturma) SELECT gen_random_uuid(), $2::uuid, $1::timestamptz "
        "FROM generate_series(1, 30000)",
        past, me);
    tx.exec_params(
        "INSERT INTO auth.rate_counters (bucket, window_start, window_end, hits) "
        "SELECT 'bench:' || g, $1::timestamptz, $1::timestamptz, 1 FROM generate_series(1, 30000) g",
        past);
    tx.commit();
  }
  const auto start = Steady::now();
  const auto removed = clean_up_expired(b.server->db(), b.clock, b.settings);
  const double cleanup_ms = ms_since(start);
  std::printf("%-38s %8.2f ms  (%lld rows removed; target <= 2000 ms)\n", "clean-up of 100,000 expired rows", cleanup_ms,
              removed.total());
}

}  // namespace

constexpr const char* kUsage = "usage: server-bench [--load-only | --attack-only] [--site <nginx site>]\n";

int main(int argc, char** argv) {
  bool load_only = false;
  bool attack_only = false;
  std::string site;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      std::fputs("\nTimes the hosted backend against a PostgreSQL cluster of its own (see the top of\n"
                 "bench/server_bench.cpp for what it runs).\n"
                 "  --load-only    the load runs and the attack alone\n"
                 "  --attack-only  the attack alone\n"
                 "  --site         the nginx site to run through, instead of packaging/server/nginx/pelko-server.conf\n",
                 stdout);
      return 0;
    }
    if (a == "--load-only") {
      load_only = true;
    } else if (a == "--attack-only") {
      load_only = attack_only = true;
    } else if (a == "--site" && i + 1 < argc) {
      site = argv[++i];
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  Cluster cluster;
  {
    pqxx::connection admin(cluster.conninfo());
    pqxx::nontransaction t(admin);
    t.exec("CREATE DATABASE pelko_bench");
  }
  Bench b;
  b.mail = std::filesystem::temp_directory_path() / ("pelko-bench-mail-" + hex(random_bytes(4)));
  std::filesystem::create_directories(b.mail);
  b.settings.listen_port = 0;
  b.settings.database = cluster.conninfo().substr(0, cluster.conninfo().find(" dbname=")) + " dbname=pelko_bench";
  b.settings.publishable_keys = {kKey};
  b.settings.code_key = hex(random_bytes(32));
  b.settings.mail.drop_folder = b.mail.string();
  b.settings.mail.from_address = "giris@example.test";
  for (int* limit : {&b.settings.limits.codes_per_address_per_minute, &b.settings.limits.codes_per_address_per_hour,
                     &b.settings.limits.codes_per_address_per_hour_all_clients, &b.settings.limits.codes_per_client_per_hour,
                     &b.settings.limits.verifies_per_client_per_hour, &b.settings.limits.reports_per_client_per_hour}) {
    *limit = 1000000;
  }
  // The load run's clients all come from 127.0.0.1, where real ones would each come from an address of their own.
  b.settings.http.max_connections_per_address = 1024;
  b.settings.trusted_proxies = {"127.0.0.1"};  // nginx, when the run goes through it
  b.server = std::make_unique<BackendServer>(b.settings, b.clock, false);
  b.serving = std::thread([&] { b.server->serve(); });
  if (!load_only) single_client_figures(b);

  const auto nginx_folder = std::filesystem::temp_directory_path() / ("pelko-bench-nginx-" + hex(random_bytes(4)));
  std::unique_ptr<pelko::server::testing::NginxFront> nginx;
#ifdef PELKO_BENCH_THROUGH_NGINX
  if (access(pelko::server::testing::kNginx, X_OK) == 0) {
    std::filesystem::create_directories(nginx_folder);
    pelko::server::testing::NginxOptions front;
    front.backend_ports = {b.server->port()};
    front.as_debian_ships = true;
    front.site_file = site;
    // Every client of the run comes from 127.0.0.1: its per-address limits would hold them all as one.
    front.site_changes = {{"limit_conn pelko_conn 64;", "limit_conn pelko_conn 60000;"}, {"rate=20r/s;", "rate=1000000r/s;"}};
    nginx = std::make_unique<pelko::server::testing::NginxFront>(nginx_folder, front);
    if (!nginx->running()) fail("nginx did not start with the site: " + nginx->log());
    b.front = "https://127.0.0.1:" + std::to_string(nginx->port());
  } else {
    std::printf("(nginx is not installed: no run through it)\n");
  }
#else
  std::printf("(built without the tests' nginx front: no run through nginx)\n");
#endif

  if (!attack_only) load_run(b, nginx != nullptr);
  attack_run(b);

  nginx.reset();
  std::filesystem::remove_all(nginx_folder);
  b.server->stop();
  b.serving.join();
  b.server.reset();
  std::filesystem::remove_all(b.mail);
  return 0;
}

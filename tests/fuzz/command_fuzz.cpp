// command_fuzz [--seconds N] [--seed S]
//
// Feeds mutated command calls to the real dispatcher over an open vault that
// also holds rows no command would write (not JSON, a BLOB, a bad key), and
// mutated backup files to the backup reader and to backup_restore, for a
// fixed time. It fails (exit 1, with the seed and the call) when a call gets
// no reply within a minute, when a refused call changed the vault's records,
// or when the vault no longer opens; a crash ends it with the signal. The seed
// is printed first, so a failure replays with --seed (the environment
// variable PELKO_FUZZ_SEED does the same).
//
// Commands that may rightly destroy or replace the vault's keys (vault_wipe,
// vault_create, recovery_renew) are left out, and every path a call names is
// kept inside the program's own temporary folder.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/file_io.h"
#include "base/json_parse.h"
#include "commands/app_commands.h"
#include "commands/command_message.h"
#include "commands/vault_state.h"
#include "vault/backup/backup_file.h"
#include "vault/crypto/device_protection.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using pelko::commands::AppCommands;
using pelko::commands::Caller;
using pelko::commands::Reply;

struct Options {
  double seconds = 20;
  std::uint64_t seed = 0;
};

std::optional<Options> parse_options(int argc, char** argv) {
  Options o;
  o.seed = std::random_device{}();
  o.seed = (o.seed << 32) ^ std::random_device{}();
  if (const char* env = std::getenv("PELKO_FUZZ_SEED"); env != nullptr && *env != '\0') {
    o.seed = std::strtoull(env, nullptr, 10);
  }
  for (int i = 1; i < argc; i += 2) {
    const std::string_view arg = argv[i];
    if (i + 1 >= argc) return std::nullopt;
    if (arg == "--seconds") {
      o.seconds = std::strtod(argv[i + 1], nullptr);
    } else if (arg == "--seed") {
      o.seed = std::strtoull(argv[i + 1], nullptr, 10);
    } else {
      return std::nullopt;
    }
  }
  return o;
}

class Fuzzer {
 public:
  Fuzzer(std::uint64_t seed, fs::path root) : rng_(seed), root_(std::move(root)) {}

  // Creates and opens the vault with a few records and takes one backup.
  bool set_up() {
    fs::create_directories(root_ / "out");
    fs::create_directories(root_ / "in");
    commands_ = AppCommands::create(root_ / "data", 2);
    if (!call("vault_create", "{}")->ok || !call("vault_open", "{}")->ok) return false;
    const json records = {
        {{"entity", "owners"}, {"id", "o1"}, {"data", {{"ad", "Ayşe"}, {"renk", "#aabbcc"}}}},
        {{"entity", "cards"}, {"id", "c1"}, {"data", {{"limit", 25000.5}, {"kesim", 14}, {"etiket", json::array({1, 2})}}}},
        {{"entity", "payments"}, {"id", "p1"}, {"data", {{"amount", 100}, {"date", "2026-01-15"}}}},
    };
    if (!call("records_write", json{{"upserts", records}, {"deletes", json::array()}}.dump())->ok) return false;
    if (!call("backup_export", json{{"path", (root_ / "out" / "tohum.tmb").string()}}.dump())->ok) return false;
    auto bytes = pelko::read_whole_file(root_ / "out" / "tohum.tmb");
    if (!bytes) return false;
    backup_ = std::move(*bytes);
    if (!write_odd_rows()) return false;
    seeds_ = {
        {"vault_status", "{}"},
        {"records_list", "{}"},
        {"records_open", "{}"},
        {"records_version", "{}"},
        {"records_write", json{{"upserts", records}, {"deletes", json::array()}}.dump()},
        {"records_write", R"({"upserts":[["owners","o2",{"ad":"Mehmet","n":[1,2.5,null,true]}]],"deletes":[["cards","c9"]]})"},
        {"records_write", R"({"upserts":[],"deletes":[{"entity":"payments","id":"p1"}]})"},
        {"records_write", R"({"upserts":[{"entity":"payments","id":"p1","data":{"amount":101}}],"deletes":[]})"},
        {"vault_open", "{}"},
        {"vault_lock", "{}"},
        {"recovery_reveal", "{}"},
        {"recovery_open", R"({"recoveryKey":"ABCD-EFGH-JKMN-PQRS-TVWX-YZ23-4567-89AB"})"},
        {"backup_export", json{{"path", (root_ / "out" / "yedek.tmb").string()}}.dump()},
        {"backup_restore", json{{"path", (root_ / "in" / "bozuk.tmb").string()}}.dump()},
        {"backup_restore", json{{"path", (root_ / "in" / "bozuk.tmb").string()}, {"salvage", true}}.dump()},
        {"backup_summary", json{{"path", (root_ / "in" / "bozuk.tmb").string()}}.dump()},
        {"backup_list", "{}"},
        {"vault_salvage", "{}"},
        {"sablon_kaydet", json{{"path", (root_ / "out" / "sablon.csv").string()}, {"metin", "Tür;Ad\r\n"}}.dump()},
    };
    auto content = vault_content();
    if (!content) return false;
    content_ = *content;
    return true;
  }

  // Rows no command would write, stored behind the commands' back as another
  // program or an old fault could leave them: every call must cope with them,
  // and listing must keep answering.
  bool write_odd_rows() {
    static const char* const rows[] = {
        R"('obligations', 'metin', 'merhaba')",
        R"('obligations', 'artik', '{"kind":"loan"}x')",
        R"('obligations', 'utf8', CAST(x'7b2261223a22ff227d' AS TEXT))",
        R"('obligations', 'vekil', '{"a":"\ud800"}')",
        R"('obligations', 'nan', '{"a":NaN}')",
        R"('obligations', 'blob', x'7b7d')",
        R"('obligations', 'sekme' || char(9), '{}')",
        R"(CAST(x'ff' AS TEXT), 'utf8', '{}')",
        R"('obligations', 'dizi', '[1,2]')",
    };
    std::lock_guard hold(commands_->vault().mutex);
    sqlite3* db = commands_->vault().store.unlocked->conn.get();
    for (const char* row : rows) {
      const std::string sql =
          std::string("INSERT INTO records (entity, id, data, updated_at) VALUES (") + row + ", '2020-01-01T00:00:00.000Z')";
      if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    }
    return true;
  }

  // One round: a mutated call, or a mutated backup file. False on a failure
  // (already reported).
  bool round(std::uint64_t n) {
    const auto pick = rng_() % 10;
    if (pick < 3) return backup_round(n);
    const auto& [name, args] = seeds_[rng_() % seeds_.size()];
    std::string mutated_name = rng_() % 20 == 0 ? mutate(name) : name;
    if (mutated_name == "vault_wipe" || mutated_name == "vault_create" || mutated_name == "recovery_renew") return true;
    std::string mutated_args = mutate(args);
    if (!paths_stay_inside(mutated_args)) return true;
    return checked_call(n, mutated_name, mutated_args);
  }

  // The vault opens again and holds what it held.
  bool reopens(std::uint64_t n) {
    if (!call("vault_lock", "{}")->ok) return fail(n, "vault_lock failed", "");
    const auto opened = call("vault_open", "{}");
    if (!opened || !opened->ok) return fail(n, "the vault no longer opens", opened ? opened->json : "no reply");
    const auto content = vault_content();
    if (!content || *content != content_) return fail(n, "the records changed across a reopen", "");
    return true;
  }

  void shut_down() {
    if (commands_) commands_->shutdown();
  }

 private:
  bool backup_round(std::uint64_t n) {
    std::vector<std::uint8_t> bytes = mutate_backup();
    // The reader alone, as restore and the restore panel use it.
    (void)pelko::vault::parse_backup_file(bytes);
    if (rng_() % 4 != 0) return true;
    const fs::path file = root_ / "in" / "bozuk.tmb";
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return checked_call(n, "backup_restore", json{{"path", file.string()}}.dump());
  }

  // Sends the call; a refused call must leave the records as they were, an
  // accepted one sets the records to compare with from now on.
  bool checked_call(std::uint64_t n, const std::string& name, const std::string& args) {
    const auto reply = call(name, args);
    if (!reply) return fail(n, "no reply within a minute to " + name, args);
    const auto content = vault_content();
    if (!content) return fail(n, "the vault cannot be listed after " + name, args);
    if (!reply->ok && *content != content_) return fail(n, "a refused " + name + " changed the records", args);
    content_ = *content;
    return true;
  }

  // The records, opening the vault first when a call locked it.
  std::optional<std::string> vault_content() {
    auto listed = call("records_list", "{}");
    if (listed && !listed->ok) {
      call("vault_open", "{}");
      listed = call("records_list", "{}");
    }
    if (!listed || !listed->ok) return std::nullopt;
    return listed->json;
  }

  // Sends the arguments text as it stands inside a call's message, as the
  // page's transport receives it. A message is JSON text, so a mutated name
  // that is not UTF-8 arrives with its broken bytes replaced.
  std::optional<Reply> call(const std::string& name, const std::string& args) {
    auto promise = std::make_shared<std::promise<Reply>>();
    auto future = promise->get_future();
    const std::string quoted_name = json(name).dump(-1, ' ', false, json::error_handler_t::replace);
    const std::string message = R"({"cmd":)" + quoted_name + R"(,"args":)" + args + "}";
    dispatch_message(*commands_, Caller{}, message, [promise](Reply r) { promise->set_value(std::move(r)); });
    if (future.wait_for(std::chrono::seconds(60)) != std::future_status::ready) return std::nullopt;
    return future.get();
  }

  // Every "path" a call names that still reads as JSON stays below the root,
  // so that no mutation writes outside the program's folder.
  bool paths_stay_inside(const std::string& args) const {
    const auto parsed = pelko::parse_json_bounded(args);
    if (!parsed.value || !parsed.value->is_object()) return true;
    const auto path = parsed.value->find("path");
    if (path == parsed.value->end() || !path->is_string()) return true;
    const std::string& text = path->get_ref<const std::string&>();
    const std::string inside = root_.string() + "/";
    return text.starts_with(inside) && text.find("..") == std::string::npos;
  }

  std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(rng_() % n); }

  // One to four edits of the text: bytes flipped, inserted, removed or
  // repeated, spans nested deep, numbers and strings swapped for extreme ones.
  std::string mutate(std::string text) {
    static const std::vector<std::string> pieces = {
        "{", "}", "[", "]", "\"", "\\", ",", ":", "null", "true", "-0", "1e999", "18446744073709551616",
        "-9223372036854775809", "0.1e-400", "\\u0000", "\\ud800", "\xff", "\xc3", "\xe2\x82", "\"payments\"",
        R"({"entity":"payments","id":"p1"})", R"("data":[])", R"("upserts":{})", std::string(1, '\0')};
    const std::size_t edits = 1 + below(4);
    for (std::size_t e = 0; e < edits; ++e) {
      const std::size_t at = below(text.size() + 1);
      switch (rng_() % 9) {
        case 0:
          if (!text.empty()) text[below(text.size())] = static_cast<char>(rng_());
          break;
        case 1:
          text.insert(at, pieces[below(pieces.size())]);
          break;
        case 2:
          text.erase(at, below(16));
          break;
        case 3: {
          const std::size_t from = below(text.size() + 1);
          text.insert(at, text.substr(from, below(64)));
          break;
        }
        case 4: {
          // Nesting around the bound, or far past it.
          const std::size_t depth = rng_() % 3 == 0 ? 20'000 + below(60'000) : 120 + below(16);
          const char open = rng_() % 2 == 0 ? '[' : '{';
          std::string deep;
          for (std::size_t i = 0; i < depth; ++i) deep += open == '[' ? "[" : R"({"a":)";
          for (std::size_t i = 0; i < depth; ++i) deep += open == '[' ? ']' : '}';
          text.insert(at, deep);
          break;
        }
        case 5: {
          // A long string near the per-record limit.
          const std::size_t size = (std::size_t{1} << 20) - 16 + below(32);
          text.insert(at, "\"" + std::string(size, 'x') + "\"");
          break;
        }
        case 6:
          text.insert(at, std::to_string(static_cast<std::int64_t>(rng_())));
          break;
        case 7:
          text = text.substr(0, at);
          break;
        default:
          text.insert(at, pieces[below(pieces.size())] + pieces[below(pieces.size())]);
          break;
      }
    }
    return text;
  }

  // The seed backup with its header text mutated (and its length kept
  // right, so the header's JSON is read), or with raw bytes edited.
  std::vector<std::uint8_t> mutate_backup() {
    std::vector<std::uint8_t> bytes = backup_;
    const std::uint32_t n = static_cast<std::uint32_t>(bytes[8]) | static_cast<std::uint32_t>(bytes[9]) << 8 |
                            static_cast<std::uint32_t>(bytes[10]) << 16 | static_cast<std::uint32_t>(bytes[11]) << 24;
    switch (rng_() % 4) {
      case 0: {
        std::string header(bytes.begin() + 12, bytes.begin() + 12 + n);
        header = mutate(std::move(header));
        std::vector<std::uint8_t> out(bytes.begin(), bytes.begin() + 8);
        const auto size = static_cast<std::uint32_t>(header.size());
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(size >> (8 * i)));
        out.insert(out.end(), header.begin(), header.end());
        out.insert(out.end(), bytes.begin() + 12 + n, bytes.end());
        return out;
      }
      case 1:
        for (std::size_t e = 0, edits = 1 + below(8); e < edits; ++e) {
          bytes[below(bytes.size())] = static_cast<std::uint8_t>(rng_());
        }
        return bytes;
      case 2:
        bytes.resize(below(bytes.size() + 1));
        return bytes;
      default:
        // The header length alone.
        bytes[8 + below(4)] = static_cast<std::uint8_t>(rng_());
        return bytes;
    }
  }

  bool fail(std::uint64_t n, const std::string& what, const std::string& args) {
    std::fprintf(stderr, "command_fuzz: round %llu: %s\n  arguments (first 300 bytes): %s\n",
                 static_cast<unsigned long long>(n), what.c_str(), args.substr(0, 300).c_str());
    return false;
  }

  std::mt19937_64 rng_;
  fs::path root_;
  std::unique_ptr<AppCommands> commands_;
  std::vector<std::uint8_t> backup_;
  std::vector<std::pair<std::string, std::string>> seeds_;
  std::string content_;
};

}  // namespace

int main(int argc, char** argv) {
  const auto options = parse_options(argc, argv);
  if (!options) {
    std::fputs("usage: command_fuzz [--seconds N] [--seed S]\n", stderr);
    return 2;
  }
  std::printf("command_fuzz: seed %llu (replay with --seed %llu)\n", static_cast<unsigned long long>(options->seed),
              static_cast<unsigned long long>(options->seed));
  std::fflush(stdout);

  std::string pattern = (fs::temp_directory_path() / "pelko-fuzz-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path root = pattern;
  int status = 0;
  {
    pelko::vault::ScopedDeviceSecretPath secret(root / "config" / "device.key");
    Fuzzer fuzzer(options->seed, root);
    if (!fuzzer.set_up()) {
      std::fputs("command_fuzz: the vault could not be set up\n", stderr);
      status = 1;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(options->seconds);
    std::uint64_t rounds = 0;
    while (status == 0 && std::chrono::steady_clock::now() < end) {
      ++rounds;
      if (!fuzzer.round(rounds) || (rounds % 50 == 0 && !fuzzer.reopens(rounds))) status = 1;
    }
    if (status == 0 && !fuzzer.reopens(rounds)) status = 1;
    fuzzer.shut_down();
    std::printf("command_fuzz: %llu rounds, %s\n", static_cast<unsigned long long>(rounds),
                status == 0 ? "no failure" : "FAILED");
  }
  std::error_code ec;
  fs::remove_all(root, ec);
  return status;
}

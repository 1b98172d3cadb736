#include "operator_setup.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>
#include <vector>

#include <libpq-fe.h>
#include <nlohmann/json.hpp>
#include <pqxx/pqxx>

#include "support/temp_dir.h"
#include "util/crypto.h"

namespace pelko::server::testing {
namespace {

namespace fs = std::filesystem;
using ::pelko::testing::read_text;
using ::pelko::testing::write_text;

const fs::path kSourceTree = PELKO_SOURCE_DIR;
const fs::path kReadmeDebian = kSourceTree / "debian" / "pelko-server.README.Debian";
const fs::path kServiceUnit = kSourceTree / "packaging" / "server" / "pelko-server.service";
// What the package installs as /etc/pelko/server.json (debian/rules).
const fs::path kPackagedSettings = kSourceTree / "src" / "server" / "settings.example.json";
constexpr const char* kCredentialFolder = "/run/credentials/pelko-server.service/";

// The sections of README.Debian whose steps come before nginx and systemd.
const std::vector<std::string> kSectionsFollowed = {"The database", "The secrets", "The settings"};

// What a section of README.Debian asks for: its commands (the lines the
// document marks with a root prompt) and the settings it lists (a JSON
// object set in as a block).
struct Section {
  std::vector<std::string> commands;
  std::string settings;
};

// The document's sections by title ("1. The database" is "The database"):
// a title is a line underlined with dashes.
std::map<std::string, Section> sections_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::map<std::string, Section> sections;
  Section* current = nullptr;
  bool in_settings = false;
  static const std::regex title(R"(^[0-9]+\. (.+)$)");
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::smatch found;
    if (i + 1 < lines.size() && std::regex_match(lines[i], found, title) &&
        lines[i + 1] == std::string(lines[i].size(), '-')) {
      current = &sections[found[1]];
      continue;
    }
    if (current == nullptr) continue;
    const std::string& line = lines[i];
    if (line.rfind("    # ", 0) == 0) current->commands.push_back(line.substr(6));
    if (line == "    {") in_settings = true;
    if (in_settings) current->settings += line + "\n";
    if (line == "    }") in_settings = false;
  }
  return sections;
}

// Each field of a libpq connection string, by keyword.
std::optional<std::map<std::string, std::string>> conninfo_fields(const std::string& conninfo) {
  char* error = nullptr;
  PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &error);
  if (options == nullptr) {
    PQfreemem(error);
    return std::nullopt;
  }
  std::map<std::string, std::string> fields;
  for (const PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
    if (o->val != nullptr) fields[o->keyword] = o->val;
  }
  PQconninfoFree(options);
  return fields;
}

std::string conninfo_text(const std::map<std::string, std::string>& fields) {
  std::string text;
  for (const auto& [key, value] : fields) {
    std::string quoted;
    for (char c : value) {
      if (c == '\'' || c == '\\') quoted += '\\';
      quoted += c;
    }
    text += (text.empty() ? "" : " ") + key + "='" + quoted + "'";
  }
  return text;
}

// libpq's environment that reaches the cluster as its connection string does.
std::optional<std::vector<std::string>> libpq_environment(const std::map<std::string, std::string>& cluster) {
  static const std::map<std::string, std::string> names = {
      {"host", "PGHOST"}, {"hostaddr", "PGHOSTADDR"}, {"port", "PGPORT"},         {"user", "PGUSER"},
      {"password", "PGPASSWORD"}, {"dbname", "PGDATABASE"}, {"sslmode", "PGSSLMODE"}};
  std::vector<std::string> env;
  for (const auto& [key, value] : cluster) {
    const auto name = names.find(key);
    if (name == names.end()) return std::nullopt;
    env.push_back(name->second + "=" + value);
  }
  return env;
}

// `line` with every whole word `word` replaced.
std::string with_word_replaced(const std::string& line, const std::string& word, const std::string& by) {
  return std::regex_replace(line, std::regex("\\b" + word + "\\b"), by);
}

// Runs `script` with bash, stopping at the first command that fails;
// nothing, or what it printed when it failed.
std::optional<std::string> run_script(const fs::path& folder, const std::string& script,
                                      const std::vector<std::string>& env) {
  const fs::path file = folder / "steps.sh", log = folder / "steps.log";
  write_text(file, script);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  const std::string path = file.string();
  const char* argv[] = {"/bin/bash", path.c_str(), nullptr};
  posix_spawn_file_actions_t output;
  posix_spawn_file_actions_init(&output);
  posix_spawn_file_actions_addopen(&output, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&output, 1, 2);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &output, nullptr, const_cast<char* const*>(argv), envp.data());
  posix_spawn_file_actions_destroy(&output);
  if (spawned != 0) return "bash could not be started";
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return std::nullopt;
  return "the steps failed:\n" + script + "\nThey printed:\n" + read_text(log);
}

// The test's values for the document's placeholders.
std::optional<std::string> placeholder_value(const std::string& placeholder, const std::string& publishable_key) {
  static const std::map<std::string, std::string> values = {
      {"<this server's name>", "api.example.test"},
      {"<mail server>", "mail.example.test"},
      {"<mail account>", "giris@example.test"},
      {"<the address sign-in mails come from>", "giris@example.test"},
  };
  if (placeholder == "<the desktop program's publishable key>") return publishable_key;
  const auto value = values.find(placeholder);
  if (value == values.end()) return std::nullopt;
  return value->second;
}

// The unit's LoadCredential= lines: credential name, file.
std::vector<std::pair<std::string, std::string>> unit_credentials() {
  std::vector<std::pair<std::string, std::string>> credentials;
  std::istringstream unit(read_text(kServiceUnit));
  static const std::regex load(R"(^LoadCredential=([^:]+):(.+)$)");
  for (std::string line; std::getline(unit, line);) {
    std::smatch found;
    if (std::regex_match(line, found, load)) credentials.emplace_back(found[1], found[2]);
  }
  return credentials;
}

// The commands of the followed sections as one bash script, run as the
// document says except where this setup stands in (operator_setup.h), and
// the settings the sections list; or why they cannot be followed.
std::optional<std::string> steps_script(const fs::path& root, const std::string& name, const fs::path& edited,
                                        std::string& script, std::string& settings_changes) {
  const auto sections = sections_of(read_text(kReadmeDebian));
  script = "set -euo pipefail\neditor() { printf '%s\\n' \"$1\" >> " + edited.string() + "; }\n";
  const std::string as_postgres = "runuser -u postgres -- ";
  for (const std::string& title : kSectionsFollowed) {
    const auto section = sections.find(title);
    if (section == sections.end() || section->second.commands.empty()) {
      return "README.Debian has no section \"" + title + "\" with commands";
    }
    for (std::string command : section->second.commands) {
      if (command.rfind(as_postgres, 0) == 0) command = with_word_replaced(command.substr(as_postgres.size()), "pelko", name);
      command = std::regex_replace(command, std::regex("(^|[ =])/etc/"), "$1" + (root / "etc").string() + "/");
      script += command + "\n";
    }
    settings_changes += section->second.settings;
  }
  return std::nullopt;
}

// What the operator types into each file the steps opened in the editor:
// the settings the document lists, with the test's values for its
// placeholders, and a password for the mail account.
std::optional<std::string> make_edits(const fs::path& edited, const fs::path& etc, const std::string& settings_changes,
                                      const std::string& publishable_key) {
  std::istringstream edits(read_text(edited));
  for (std::string file; std::getline(edits, file);) {
    if (file == (etc / "server.json").string()) {
      std::string changes = settings_changes;
      static const std::regex placeholder("<[^<>\"]+>");
      for (std::smatch found; std::regex_search(changes, found, placeholder);) {
        const auto value = placeholder_value(found[0], publishable_key);
        if (!value) return "README.Debian's settings hold a placeholder this test has no value for: " + found[0].str();
        changes.replace(static_cast<std::size_t>(found.position(0)), static_cast<std::size_t>(found.length(0)), *value);
      }
      auto settings = nlohmann::json::parse(read_text(file));
      settings.merge_patch(nlohmann::json::parse(changes));
      write_text(file, settings.dump(2) + "\n");
    } else if (file == (etc / "smtp.password").string()) {
      write_text(file, "a test SMTP password\n");
    } else {
      return "README.Debian opens " + file + " in the editor; this test does not know what goes in it";
    }
  }
  return std::nullopt;
}

// systemd's part: the secrets the unit loads, which must be readable by
// their owner alone as the document promises, copied to `credentials`.
std::optional<std::string> hand_over_credentials(const fs::path& root, const fs::path& credentials) {
  const auto loaded = unit_credentials();
  if (loaded.empty()) return "the unit loads no credential";
  fs::create_directories(credentials);
  for (const auto& [name, file] : loaded) {
    const fs::path secret = root / fs::path(file).relative_path();
    struct stat st {};
    if (::stat(secret.c_str(), &st) != 0) return "the steps did not make " + file + ", which the unit loads as a credential";
    if ((st.st_mode & 077) != 0) return "the steps leave " + file + " readable by others than its owner";
    fs::copy_file(secret, credentials / name, fs::copy_options::overwrite_existing);
  }
  return std::nullopt;
}

// The settings file as the test reads it: its credential folder in
// `credentials`, its database on the test cluster under the name the steps
// gave the role and the database.
std::optional<std::string> settings_seen_by_the_test(const fs::path& file, const fs::path& credentials,
                                                     const std::map<std::string, std::string>& cluster,
                                                     const std::string& name, const fs::path& seen) {
  auto settings = nlohmann::json::parse(read_text(file));
  const std::string folder = kCredentialFolder;
  const std::function<void(nlohmann::json&)> rebase = [&](nlohmann::json& value) {
    if (value.is_structured()) {
      for (auto& inner : value) rebase(inner);
    } else if (value.is_string() && value.get<std::string>().rfind(folder, 0) == 0) {
      value = (credentials / value.get<std::string>().substr(folder.size())).string();
    }
  };
  rebase(settings);
  auto database = conninfo_fields(settings.value("database", std::string()));
  if (!database) return "the settings' database is not a connection string";
  for (const char* key : {"host", "hostaddr", "port"}) {
    database->erase(key);
    if (cluster.contains(key)) (*database)[key] = cluster.at(key);
  }
  for (const char* key : {"dbname", "user"}) {
    if (database->contains(key)) (*database)[key] = with_word_replaced(database->at(key), "pelko", name);
  }
  settings["database"] = conninfo_text(*database);
  write_text(seen, settings.dump(2));
  return std::nullopt;
}

}  // namespace

OperatorSetup::OperatorSetup(const std::string& cluster, const fs::path& root, const std::string& publishable_key)
    : cluster_(cluster), name_("pelko_op_" + hex(random_bytes(6))) {
  try {
    follow(root, publishable_key);
  } catch (const std::exception& e) {
    failure_ = e.what();
  }
}

OperatorSetup::~OperatorSetup() {
  if (!made_) return;
  try {
    pqxx::connection admin(cluster_);
    pqxx::nontransaction t(admin);
    t.exec("DROP DATABASE IF EXISTS " + t.quote_name(name_) + " WITH (FORCE)");
    t.exec("DROP ROLE IF EXISTS " + t.quote_name(name_));
  } catch (const std::exception&) {
    // Left behind, they go with the throwaway cluster.
  }
}

void OperatorSetup::follow(const fs::path& root, const std::string& publishable_key) {
  const auto cluster = conninfo_fields(cluster_);
  const auto cluster_env = cluster ? libpq_environment(*cluster) : std::nullopt;
  if (!cluster_env) {
    failure_ = "the test cluster's connection string is not one this setup can hand to libpq's tools: " + cluster_;
    return;
  }
  // The machine as the package leaves it: its settings file in /etc/pelko.
  const fs::path etc = root / "etc" / "pelko";
  fs::create_directories(etc);
  fs::copy_file(kPackagedSettings, etc / "server.json", fs::copy_options::overwrite_existing);

  const fs::path edited = root / "edited-files";
  const fs::path credentials = root / fs::path(kCredentialFolder).relative_path();
  const fs::path seen = root / "server.json-as-the-test-reads-it";
  std::string script, settings_changes;
  std::vector<std::string> env = {"PATH=/usr/bin:/bin", "LC_ALL=C.UTF-8"};
  env.insert(env.end(), cluster_env->begin(), cluster_env->end());
  failure_ = steps_script(root, name_, edited, script, settings_changes);
  if (failure_) return;
  made_ = true;  // the steps may make the role and the database from here on
  failure_ = run_script(root, script, env);
  if (!failure_) failure_ = make_edits(edited, etc, settings_changes, publishable_key);
  if (!failure_) failure_ = hand_over_credentials(root, credentials);
  if (!failure_) failure_ = settings_seen_by_the_test(etc / "server.json", credentials, *cluster, name_, seen);
  if (failure_) return;
  std::string error;
  auto settings = load_settings(seen.string(), error);
  if (!settings) {
    failure_ = "the settings the steps leave are refused: " + error;
    return;
  }
  settings_ = std::move(*settings);
}

}  // namespace pelko::server::testing

/*
 * Runs UpdaterCommands from check to installed file against an HTTPS server on the loopback
 * address, with a target in a temporary folder. The server's handlers read the description and
 * package from members of the test fixture at each request, so a test changes what is offered by
 * assigning them or calling offer(). Tests build the updater from settings() and send commands
 * through call(), which waits for the reply and gathers the events. An install needs the rid that
 * a check returned, so the check goes first.
 */
#include "updater/updater_commands.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <chrono>
#include <future>
#include <mutex>

#include "support/temp_dir.h"
#include "updater/support/loopback_servers.h"
#include "updater/support/test_signer.h"
#include "updater/support/test_tls.h"
#include "updater/update_texts.h"

namespace pelko::updater {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::LoopbackServer;
using pelko::testing::read_text;
using pelko::testing::TempDir;
using pelko::testing::write_text;
using testing::TestSigner;

struct Event {
  std::uint32_t channel;
  json payload;
};

struct CallResult {
  commands::Reply reply;
  std::vector<Event> events;

  // A failed reply becomes a text instead of an exception, so a test that expects an object fails
  // and prints the reason.
  json value() const { return reply.ok ? json::parse(reply.json) : json("failed: " + reply.json); }
  // The failure text arrives as a JSON string, and parsing removes its quotes and escapes. A
  // success gives a text that no case expects.
  std::string failure() const { return reply.ok ? "no failure" : json::parse(reply.json).get<std::string>(); }
};

// Turns a command that replies through a callback into a blocking call. Events may come from
// another thread, hence the mutex. The callbacks refer to locals of this function, so no event may
// be sent after the reply, and the events can then be read without the lock.
CallResult call(UpdaterCommands& updater, std::string_view name, const json& args) {
  std::mutex mutex;
  CallResult result;
  commands::Caller caller;
  caller.send_event = [&](std::uint32_t channel, std::string payload) {
    std::lock_guard lock(mutex);
    result.events.push_back({channel, json::parse(payload)});
  };
  // Takes a single reply: a second set_value would throw.
  std::promise<commands::Reply> replied;
  auto reply = replied.get_future();
  updater.call(caller, name, args, [&](commands::Reply r) { replied.set_value(std::move(r)); });
  if (reply.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
    ADD_FAILURE() << name << " did not reply";
    std::abort();  // the worker still refers to this frame
  }
  result.reply = reply.get();
  return result;
}

// Random content includes zero bytes and line ends in all likelihood, so treating a package as
// text somewhere on the way would spoil it. libsodium must have been started before.
std::string random_bytes(std::size_t n) {
  std::string bytes(n, '\0');
  randombytes_buf(bytes.data(), n);
  return bytes;
}

// GoogleTest builds a new fixture object for each test, so keys, port, folder and request count
// are not shared between tests.
class UpdaterCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_GE(sodium_init(), 0);
    tls_ = testing::make_test_tls(tmp_.path());
    server_ = LoopbackServer::https(tls_);
    // The handlers run on the server's threads and read the members without a lock, so tests
    // change these strings only between calls, when no request is under way.
    server_->routes().Get("/guncelleme/latest.json", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(description_, "application/json");
    });
    server_->routes().Get("/paket/pelko", [this](const httplib::Request&, httplib::Response& res) {
      res.set_content(served_package_, "application/octet-stream");
    });
    server_->start();

    fs::create_directories(tmp_.path() / "kurulu");
    target_ = tmp_.path() / "kurulu" / "pelko";
    write_text(target_, "old program");
    fs::permissions(target_, static_cast<fs::perms>(0755));

    // 204,800 bytes are enough to arrive in several pieces, which the progress test relies on.
    package_ = random_bytes(200 * 1024);
    served_package_ = package_;
    // Needs the server to exist, because the package's address is built from its port.
    offer("0.2.4", signer_.sign(package_));
  }

  // The description carries the signature file as base64, so the file, which has base64 lines of
  // its own, is encoded once more. Another path lets a test offer a package that the server does
  // not have.
  void offer(const std::string& version, const std::string& signature_file,
             const std::string& path = "/paket/pelko") {
    description_ = json{{"version", version},
                        {"notes", "Yenilikler"},
                        {"pub_date", "2025-03-01T10:00:00Z"},
                        {"platforms",
                         {{"linux-x86_64",
                           {{"url", server_->base_url() + path},
                            {"signature", testing::encode_base64(signature_file)}}}}}}
                       .dump();
  }

  // A setup that succeeds: 0.2.3 is older than the 0.2.4 offered by default, and the client gets
  // the test authority as its CA file. Tests start from this and change single fields.
  UpdaterSettings settings() const {
    UpdaterSettings s;
    s.endpoint = server_->base_url() + "/guncelleme/latest.json";
    s.public_key = signer_.public_key_setting();
    s.current_version = "0.2.3";
    s.platform = "linux-x86_64";
    s.ca_file = tls_.ca_cert;
    s.install_target = target_;
    return s;
  }

  // Counting the entries also catches a partly downloaded or temporary file left beside the
  // program.
  void expect_target_untouched() const {
    EXPECT_EQ(read_text(target_), "old program");
    EXPECT_EQ(std::distance(fs::directory_iterator(target_.parent_path()), fs::directory_iterator()), 1);
  }

  TempDir tmp_;
  testing::TestTls tls_;
  std::unique_ptr<LoopbackServer> server_;
  TestSigner signer_;
  fs::path target_;
  std::string package_;
  std::string served_package_;
  std::string description_;
};

TEST_F(UpdaterCommandsTest, FindsTheUpdateDownloadsWithProgressAndInstalls) {
  UpdaterCommands updater(settings());
  json update = call(updater, "plugin:updater|check", json::object()).value();
  ASSERT_TRUE(update.is_object()) << update;
  EXPECT_EQ(update["version"], "0.2.4");
  EXPECT_EQ(update["currentVersion"], "0.2.3");
  EXPECT_EQ(update["date"], "2025-03-01T10:00:00Z");
  EXPECT_EQ(update["body"], "Yenilikler");
  EXPECT_EQ(update["rawJson"]["version"], "0.2.4");
  ASSERT_TRUE(update["rid"].is_number_unsigned());

  // The rid is the handle of the update just found; onEvent is a channel number chosen here, which
  // must come back with each event.
  auto installed = call(updater, "plugin:updater|download_and_install", {{"rid", update["rid"]}, {"onEvent", 7}});
  ASSERT_TRUE(installed.reply.ok) << installed.reply.json;
  EXPECT_EQ(installed.reply.json, "null");
  EXPECT_EQ(read_text(target_), package_);
  EXPECT_EQ(fs::status(target_).permissions() & fs::perms::mask, static_cast<fs::perms>(0755));

  const auto& events = installed.events;
  // Four means Started, at least two Progress events and Finished, so a package reported in one
  // piece would fail.
  ASSERT_GE(events.size(), 4u);  // Started, several chunks, Finished
  EXPECT_EQ(events.front().payload, (json{{"event", "Started"}, {"data", {{"contentLength", package_.size()}}}}));
  EXPECT_EQ(events.back().payload, (json{{"event", "Finished"}}));
  std::size_t received = 0;
  // Skips the first and last event. Writing i + 1 on the left avoids subtracting from an unsigned
  // size. The chunk lengths must add up to the announced 204,800 bytes, with nothing lost or
  // counted twice.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i].payload["event"], "Progress");
    received += events[i].payload["data"]["chunkLength"].get<std::size_t>();
  }
  EXPECT_EQ(received, package_.size());
  for (const Event& e : events) EXPECT_EQ(e.channel, 7u);

  // A closed handle cannot be installed any more.
  EXPECT_EQ(call(updater, "plugin:resources|close", {{"rid", update["rid"]}}).reply.json, "null");
  EXPECT_EQ(call(updater, "plugin:updater|download_and_install", {{"rid", update["rid"]}, {"onEvent", 7}}).failure(),
            texts::stale_handle);
}

TEST_F(UpdaterCommandsTest, OffersNothingForTheSameOrAnOlderVersion) {
  UpdaterCommands updater(settings());
  // Both offers are properly signed, so the version alone decides. Having no update is a success
  // with null, not a failure.
  for (const char* version : {"0.2.3", "0.2.2"}) {
    SCOPED_TRACE(version);
    offer(version, signer_.sign(package_));
    auto result = call(updater, "plugin:updater|check", json::object());
    EXPECT_TRUE(result.reply.ok);
    EXPECT_EQ(result.reply.json, "null");
  }
}

TEST_F(UpdaterCommandsTest, RefusesAPackageThatFailsItsSignatureAndKeepsTheProgram) {
  TestSigner stranger;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string failure;
  };
  // The check succeeds in all four rows, and the fault comes out at the download. In the first row
  // the signature fits package_ while the server sends the changed served_package_; in the last
  // the signature is good but the address leads nowhere.
  const Case cases[] = {
      {"corrupted in transit", [&] { served_package_[1000] ^= 0x40; }, std::string(texts::signature_mismatch)},
      {"signed by an unknown key", [&] { offer("0.2.4", stranger.sign(package_)); },
       std::string(texts::unknown_signer)},
      {"signature is not a signature file", [&] { offer("0.2.4", "not a signature"); },
       std::string(texts::bad_signature_text)},
      {"package missing on the server", [&] { offer("0.2.4", signer_.sign(package_), "/paket/yok"); },
       std::string(texts::http_status) + "404)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the change of the previous row before making the next one; otherwise the corrupted
    // package would stay in place for the rows after it.
    served_package_ = package_;
    offer("0.2.4", signer_.sign(package_));
    c.arrange();
    UpdaterCommands updater(settings());
    json update = call(updater, "plugin:updater|check", json::object()).value();
    // Reports and goes on with the next row. Looking up rid in a value that is not an object would
    // throw.
    if (!update.is_object()) {
      ADD_FAILURE() << update;
      continue;
    }
    auto result = call(updater, "plugin:updater|download_and_install", {{"rid", update["rid"]}, {"onEvent", 1}});
    EXPECT_EQ(result.failure(), c.failure);
    expect_target_untouched();
  }
}

TEST_F(UpdaterCommandsTest, CheckRefusesUnsafeOrBrokenSources) {
  auto plain = LoopbackServer::http();
  plain->routes().Get("/guncelleme/latest.json", [this](const httplib::Request&, httplib::Response& res) {
    res.set_content(description_, "application/json");
  });
  plain->start();
  // The first address is HTTPS here, so looking at the configured endpoint is not enough: the rule
  // has to hold for the redirect's target too.
  server_->routes().Get("/yonlendir", [&](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(plain->base_url() + "/guncelleme/latest.json");
  });

  struct Case {
    const char* name;
    std::function<void(UpdaterSettings&)> change;
    std::string failure;
  };
  // Each row changes one setting of a working setup. Without the CA file the client does not know
  // the test authority, and a limit of 64 bytes is far below the description, whose encoded
  // signature alone is longer.
  const Case cases[] = {
      {"plain http", [&](UpdaterSettings& s) { s.endpoint = plain->base_url() + "/guncelleme/latest.json"; },
       std::string(texts::https_only)},
      {"redirect to plain http", [&](UpdaterSettings& s) { s.endpoint = server_->base_url() + "/yonlendir"; },
       std::string(texts::https_only)},
      {"certificate not trusted", [](UpdaterSettings& s) { s.ca_file.clear(); }, std::string(texts::certificate)},
      {"description too large", [](UpdaterSettings& s) { s.max_description_bytes = 64; },
       std::string(texts::description_too_large)},
      {"no description there", [&](UpdaterSettings& s) { s.endpoint = server_->base_url() + "/yok.json"; },
       std::string(texts::http_status) + "404)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    UpdaterSettings s = settings();
    c.change(s);
    UpdaterCommands updater(s);
    EXPECT_EQ(call(updater, "plugin:updater|check", json::object()).failure(), c.failure);
  }
  // The count is taken before routing, so zero means that no request reached the plain server, not
  // merely that its answer was thrown away.
  EXPECT_EQ(plain->requests(), 0);
}

// A packaged build, with or without a key, and a build without a key say
// why they offer nothing, and ask no server; a packaged build tells the page
// so before any check.
TEST_F(UpdaterCommandsTest, BuildsThatDoNotUpdateThemselvesAskNoServer) {
  struct Case {
    bool from_package_manager;
    bool with_key;
    std::string_view failure;
    json bundle_type;
  };
  // In the last row both reasons apply, and the package manager's message must win over the
  // missing key. A build that is not packaged reports null as its bundle type.
  const Case cases[] = {
      {false, false, texts::no_public_key, nullptr},
      {true, true, texts::from_package_manager, "deb"},
      {true, false, texts::from_package_manager, "deb"},
  };
  for (const Case& c : cases) {
    UpdaterSettings s = settings();
    s.updates_from_package_manager = c.from_package_manager;
    if (!c.with_key) s.public_key.clear();
    UpdaterCommands updater(s);
    EXPECT_EQ(call(updater, "plugin:app|bundle_type", json::object()).value(), c.bundle_type);
    EXPECT_EQ(call(updater, "plugin:updater|check", json::object()).failure(), c.failure);
  }
  // One count for the three rows together, covering both the bundle type query and the check.
  EXPECT_EQ(server_->requests(), 0);
}

TEST_F(UpdaterCommandsTest, ArgumentErrorsUseTheFrameworkWording) {
  UpdaterCommands updater(settings());
  struct Case {
    const char* name;
    json args;
    const char* failure;
  };
  // Messages name the command without its plugin prefix. A rid given as the text "1" is refused,
  // not converted. In the third row no check has handed out rid 1, yet the complaint is about
  // onEvent, so arguments are examined before the handle is looked up.
  const Case cases[] = {
      {"plugin:updater|download_and_install", {{"onEvent", 1}},
       "invalid args `rid` for command `download_and_install`: command download_and_install missing required key rid"},
      {"plugin:updater|download_and_install", {{"rid", "1"}, {"onEvent", 1}},
       "invalid args `rid` for command `download_and_install`: invalid type: string, expected u32"},
      {"plugin:updater|download_and_install", {{"rid", 1}},
       "invalid args `onEvent` for command `download_and_install`: command download_and_install missing required "
       "key onEvent"},
      {"plugin:resources|close", json::object(),
       "invalid args `rid` for command `close`: command close missing required key rid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.dump());
    EXPECT_EQ(call(updater, c.name, c.args).failure(), c.failure);
  }
  // Called on the class, without an updater. A name under the known prefix is not enough: install
  // alone is not handled, though download_and_install works above.
  EXPECT_TRUE(UpdaterCommands::handles("plugin:updater|check"));
  EXPECT_TRUE(UpdaterCommands::handles("plugin:app|bundle_type"));
  EXPECT_FALSE(UpdaterCommands::handles("plugin:updater|install"));
}

}  // namespace
}  // namespace pelko::updater

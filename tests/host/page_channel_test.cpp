// The page's messages: who may call what, and what each framework command answers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "commands/call_limits.h"
#include "host/page_channel.h"
#include "host/permissions.h"

namespace {

using namespace pelko::commands;
using namespace pelko::host;
using nlohmann::json;

// Sends page messages through a real PageChannel and checks the replies, with fakes standing
// behind it. A message is parsed and its caller checked, then a framework command is answered
// through the services and other names go to the dispatcher. The fakes record what reaches them,
// so a test can also prove that a refused call went no further. They reply before returning, and
// the harness depends on that.
struct FakeDispatcher : CommandDispatcher {
  std::vector<std::pair<std::string, json>> calls;
  void dispatch(const Caller&, std::string name, json args, ReplyFn reply) override {
    calls.emplace_back(name, std::move(args));
    reply(Reply::value("\"dispatched\""));
  }
};

// Only the origin is set; the window label and frame flag keep their defaults, which must describe
// the main frame of the main window for app_caller to be accepted.
Caller caller_from(std::string origin) {
  Caller c;
  c.origin = std::move(origin);
  return c;
}

Caller app_caller() { return caller_from("pelko://localhost"); }

// The service callbacks hold a pointer to this object, so it must stay where it was built: a
// copy's channel would still use the first one's members.
struct Harness {
  std::optional<FileDialogOptions> dialog_options;
  std::optional<std::string> documents = "/home/ayse/Belgeler";
  std::vector<std::string> log;  // order of replies and side effects
  std::vector<std::string> updater_calls;
  bool with_updater = false;
  FakeDispatcher dispatcher;
  PageChannel channel{FrameworkCommands(services())};

  Harness() { channel.set_dispatcher(&dispatcher); }

  // The callbacks read documents and with_updater when called, not when built, so a test can
  // change either after the harness exists.
  FrameworkServices services() {
    FrameworkServices s;
    s.open_file_dialog = [this](FileDialogOptions o, ReplyFn reply) {
      dialog_options = std::move(o);
      reply(Reply::value("\"/home/ayse/yedek.TMB\""));
    };
    s.restart = [this] { log.push_back("restart"); };
    s.documents_folder = [this] { return documents; };
    // While the flag is off no name is claimed, as in a program without an updater.
    s.updater_handles = [this](std::string_view name) {
      return with_updater && (name.starts_with("plugin:updater|") || name == "plugin:resources|close");
    };
    s.updater_call = [this](const Caller&, std::string_view name, const json&, ReplyFn reply) {
      updater_calls.emplace_back(name);
      reply(Reply::value("null"));
    };
    return s;
  }

  // The reply must come before handle returns, because the callback writes to a local variable by
  // reference. Each reply is also logged, which lets a test compare its place with that of a side
  // effect.
  Reply send(const std::string& message, const Caller& caller = app_caller()) {
    std::optional<Reply> got;
    channel.handle(caller, message, [&](Reply r) {
      log.push_back("reply");
      EXPECT_FALSE(got) << "replied twice";
      got = std::move(r);
    });
    EXPECT_TRUE(got) << "no reply";
    // After a missing reply the test goes on with an error holding valid JSON, so value_of can
    // still parse it.
    return got.value_or(Reply::error("null"));
  }
  Reply call(const std::string& cmd, const json& args = json::object(), const Caller& caller = app_caller()) {
    return send(json{{"cmd", cmd}, {"args", args}}.dump(), caller);
  }
};

// A reply carries JSON text, so a string in it has quotes and escapes until it is parsed here.
json value_of(const Reply& r) { return json::parse(r.json); }

TEST(Permissions, AllowsTableNamesOnlyToTheMainWindowOnTheAppOrigin) {
  const char* allowed[] = {"plugin:dialog|open",  "plugin:process|restart",         "plugin:app|version",
                           "plugin:path|join",    "plugin:path|resolve_directory",  "plugin:resources|close",
                           "plugin:updater|check", "plugin:updater|download_and_install", "plugin:app|bundle_type"};
  // Near misses matter here: a capital letter or a trailing space is enough for refusal, so names
  // are compared exactly. "vault_status" is refused because this check covers framework commands
  // only.
  const char* refused[] = {"plugin:process|exit", "plugin:window|close", "plugin:window|title", "plugin:dialog|save",
                           "plugin:fs|read_file", "plugin:Dialog|open", "plugin:app|version ", "vault_status"};
  for (const char* name : allowed) EXPECT_TRUE(framework_command_allowed(app_caller(), name)) << name;
  for (const char* name : refused) EXPECT_FALSE(framework_command_allowed(app_caller(), name)) << name;

  Caller other_window = app_caller();
  other_window.window_label = "ayarlar";
  Caller sub_frame = app_caller();
  sub_frame.main_frame = false;
  Caller foreign[] = {other_window, sub_frame, caller_from("https://example.com"),
                      caller_from("pelko://localhost.evil"), caller_from("http://ipc.localhost"), caller_from("")};
  for (const Caller& c : foreign) {
    SCOPED_TRACE(c.window_label + " " + c.origin);
    EXPECT_FALSE(is_app_caller(c));
    EXPECT_FALSE(framework_command_allowed(c, "plugin:dialog|open"));
  }
}

TEST(PageChannel, RefusesEverythingFromAnotherOriginOrWindow) {
  Harness h;
  Caller foreign = caller_from("https://example.com");
  Caller other_window = app_caller();
  other_window.window_label = "ikinci";
  // One caller has the wrong origin and the other the wrong window, and each tries both a
  // dispatcher command and a framework one, so neither path can skip the check.
  for (const Caller& c : {foreign, other_window}) {
    for (const char* cmd : {"records_list", "plugin:app|version"}) {
      Reply r = h.call(cmd, json::object(), c);
      EXPECT_FALSE(r.ok);
      EXPECT_EQ(value_of(r), "Command " + std::string(cmd) + " not allowed by ACL");
    }
  }
  EXPECT_TRUE(h.dispatcher.calls.empty());
}

// The page shows this refusal in Turkish by its shape; its tests read the same sample.
TEST(PageChannel, WritesItsRefusalAsThePageReadsIt) {
  std::ifstream in(PELKO_FIXTURES_DIR "/host-refusals.json");
  const json rows = json::parse(in);
  const auto row = std::find_if(rows.begin(), rows.end(), [](const json& r) { return r["kind"] == "not_allowed"; });
  // Stops the test before the iterator is used below, since the end iterator must not be read.
  ASSERT_NE(row, rows.end());
  EXPECT_EQ(acl_refusal("plugin:updater|check"), (*row)["host"].get<std::string>());
}

TEST(PageChannel, HandsVaultCommandsToTheDispatcher) {
  Harness h;
  Reply r = h.call("records_write", {{"upserts", json::array()}, {"deletes", json::array()}});
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(value_of(r), "dispatched");
  ASSERT_EQ(h.dispatcher.calls.size(), 1u);
  EXPECT_EQ(h.dispatcher.calls[0].first, "records_write");
  EXPECT_EQ(h.dispatcher.calls[0].second, (json{{"upserts", json::array()}, {"deletes", json::array()}}));

  // A message without args is valid, and the dispatcher then receives an empty object, not null.
  Reply no_args = h.send(R"({"cmd":"vault_status"})");
  EXPECT_TRUE(no_args.ok);
  EXPECT_EQ(h.dispatcher.calls.back().second, json::object());
}

TEST(PageChannel, MalformedMessagesAreRefusedWithoutDispatch) {
  Harness h;
  // The samples are empty text, a value that isn't an object, a missing name, a name of the wrong
  // type, args that aren't an object, and JSON cut short. Each is answered with a plain string.
  for (const char* m : {"", "[]", "{}", R"({"cmd":5})", R"({"cmd":"vault_status","args":[1]})", "{\"cmd\":"}) {
    Reply r = h.send(m);
    EXPECT_FALSE(r.ok) << m;
    EXPECT_TRUE(value_of(r).is_string()) << m;
  }
  EXPECT_TRUE(h.dispatcher.calls.empty());
}

// Neither is read into a value: deep nesting would overflow the stack when
// the arguments are written out for the dispatcher.
TEST(PageChannel, MessagesPastTheNestingBoundOrSizeLimitAreInvalidInput) {
  Harness h;
  const std::string deep = R"({"cmd":"records_write","args":{"x":)" + std::string(70'000, '[') +
                           std::string(70'000, ']') + "}}";
  // The filler alone is as long as the limit, so the text around it puts the message over.
  const std::string large = R"({"cmd":"records_write","args":{"x":")" +
                            std::string(kMaxCallMessageBytes, 'x') + "\"}}";
  for (const std::string* m : {&deep, &large}) {
    Reply r = h.send(*m);
    EXPECT_FALSE(r.ok);
    // Unlike the malformed messages above, these get an object with a code as their error.
    EXPECT_EQ(value_of(r)["code"], "invalid_input");
  }
  EXPECT_TRUE(h.dispatcher.calls.empty());
}

TEST(PageChannel, VaultCommandsBeforeSetupHaveNoState) {
  Harness h;
  // The harness sets a dispatcher when built, so it is taken away again to get the state before
  // setup.
  h.channel.set_dispatcher(nullptr);
  Reply r = h.call("vault_status");
  EXPECT_FALSE(r.ok);
  EXPECT_NE(value_of(r).get<std::string>().find("`state`"), std::string::npos);
}

TEST(FrameworkCommands, AnswersTheCommandsThePageCalls) {
  Harness h;
  EXPECT_EQ(value_of(h.call("plugin:app|version")), "0.2.3");
  EXPECT_EQ(value_of(h.call("plugin:path|resolve_directory", {{"directory", "document"}})), "/home/ayse/Belgeler");
  EXPECT_EQ(value_of(h.call("plugin:path|join", {{"paths", {"/home/ayse/Belgeler", "Pelko yedek 2026-11-14.tmb"}}})),
            "/home/ayse/Belgeler/Pelko yedek 2026-11-14.tmb");

  // The JSON library reads a braced list as an object when each item is a pair starting with a
  // string. The extra braces around the filter therefore make a list holding one object.
  Reply picked = h.call("plugin:dialog|open",
                        {{"options",
                          {{"title", "Pelko yedeğini seç"},
                           {"multiple", false},
                           {"directory", false},
                           {"filters", {{{"name", "Pelko yedeği"}, {"extensions", {"tmb"}}}}}}}});
  EXPECT_EQ(value_of(picked), "/home/ayse/yedek.TMB");
  ASSERT_TRUE(h.dialog_options);
  EXPECT_EQ(h.dialog_options->title, "Pelko yedeğini seç");
  EXPECT_FALSE(h.dialog_options->multiple);
  ASSERT_EQ(h.dialog_options->filters.size(), 1u);
  EXPECT_EQ(h.dialog_options->filters[0].name, "Pelko yedeği");
  EXPECT_EQ(h.dialog_options->filters[0].extensions, std::vector<std::string>{"tmb"});
}

TEST(FrameworkCommands, RestartRepliesBeforeRestarting) {
  Harness h;
  Reply r = h.call("plugin:process|restart");
  EXPECT_TRUE(r.ok);
  EXPECT_EQ(r.json, "null");
  // Both callbacks write to the same log, so it shows their order. A restart that came first could
  // end the program with the page's call still unanswered.
  EXPECT_EQ(h.log, (std::vector<std::string>{"reply", "restart"}));
}

TEST(FrameworkCommands, RefusalsAndFailures) {
  struct Case {
    const char* cmd;
    json args;
    const char* error;
  };
  // "not allowed" comes from the permission table, "not found" from a permitted name that nothing
  // handles, as with the updater check here. Argument errors use the short name after the bar, so
  // "plugin:path|join" appears as `join`.
  const Case cases[] = {
      {"plugin:process|exit", json::object(), "Command plugin:process|exit not allowed by ACL"},
      {"plugin:window|close", json::object(), "Command plugin:window|close not allowed by ACL"},
      {"plugin:window|title", json::object(), "Command plugin:window|title not allowed by ACL"},
      {"plugin:updater|check", json::object(), "Command plugin:updater|check not found"},
      {"plugin:path|join", json::object(),
       "invalid args `paths` for command `join`: command join missing required key paths"},
      {"plugin:path|join", {{"paths", {"a", 1}}}, "invalid args `paths` for command `join`: expected a list of strings, found array"},
      {"plugin:dialog|open", json::object(),
       "invalid args `options` for command `open`: command open missing required key options"},
      {"plugin:dialog|open", {{"options", {{"multiple", "yes"}}}},
       "invalid args `options` for command `open`: multiple: expected a boolean, found string"},
      {"plugin:path|resolve_directory", {{"directory", "desktop"}},
       "invalid args `directory` for command `resolve_directory`: unknown directory desktop"},
  };
  for (const Case& c : cases) {
    // A new harness for each case keeps dialog_options empty at the start, so the last check
    // proves that bad options never opened a dialog.
    Harness h;
    Reply r = h.call(c.cmd, c.args);
    EXPECT_FALSE(r.ok) << c.cmd;
    EXPECT_EQ(value_of(r), c.error);
    EXPECT_FALSE(h.dialog_options);
  }

  Harness homeless;
  homeless.documents.reset();
  EXPECT_EQ(value_of(homeless.call("plugin:path|resolve_directory", {{"directory", "document"}})), "unknown path");
}

TEST(FrameworkCommands, UpdaterNamesGoToTheUpdaterWhenBuiltIn) {
  Harness h;
  // The fake now claims any name starting with "plugin:updater|", so it would take the bogus one
  // too if the permission table let it through.
  h.with_updater = true;
  EXPECT_TRUE(h.call("plugin:updater|check").ok);
  EXPECT_TRUE(h.call("plugin:resources|close", {{"rid", 1}}).ok);
  EXPECT_FALSE(h.call("plugin:updater|bogus").ok);  // outside the table: never reaches it
  EXPECT_EQ(h.updater_calls, (std::vector<std::string>{"plugin:updater|check", "plugin:resources|close"}));
}

TEST(PageChannel, OriginOfUri) {
  const std::pair<const char*, const char*> cases[] = {
      {"pelko://localhost/index.html", "pelko://localhost"},
      {"pelko://localhost", "pelko://localhost"},
      {"pelko://localhost?x=1", "pelko://localhost"},
      {"pelko://localhost.evil/index.html", "pelko://localhost.evil"},
      {"pelko://localhost@evil/", "pelko://localhost@evil"},
      {"data:text/html,<p>", ""},
      {"about:blank", ""},
  };
  for (const auto& [uri, origin] : cases) EXPECT_EQ(origin_of(uri), origin) << uri;
}

}  // namespace

// The loopback server in-process, over a small table of page files.
#include "testhost/loopback_server.h"

#include <thread>

#include <gtest/gtest.h>
#include <httplib.h>

namespace pelko::assets {
const AssetTable& fixture_testhost_assets();
}

namespace {

using pelko::commands::Caller;
using pelko::commands::CommandDispatcher;
using pelko::commands::Reply;
using pelko::commands::ReplyFn;

struct NoCommands : CommandDispatcher {
  void dispatch(const Caller&, std::string, std::string, ReplyFn reply) override { reply(Reply::value("null")); }
};

TEST(LoopbackServer, ServesPageFilesByThePathAsSent) {
  NoCommands commands;
  pelko::testhost::LoopbackServer server(commands, "00", &pelko::assets::fixture_testhost_assets());
  const auto port = server.bind(0);
  ASSERT_TRUE(port);
  std::thread serving([&] { server.serve(); });

  httplib::Client client("127.0.0.1", *port);
  client.set_url_encode(false);  // the paths below are sent exactly as written
  const httplib::Headers own = {{"Host", "127.0.0.1:" + std::to_string(*port)}};
  struct Case {
    const char* path;
    const char* body;
  };
  const Case cases[] = {
      // The name holds a literal "%25": decoded once it is found, decoded twice it would not be.
      {"/indirim-%2525.txt", "Kampanya: %25 indirim\n"},
      {"/?token=00", "<!doctype html>\n<title>Sayfa</title>\n"},
  };
  for (const auto& c : cases) {
    auto res = client.Get(c.path, own);
    ASSERT_TRUE(res) << c.path;
    EXPECT_EQ(res->status, 200) << c.path;
    EXPECT_EQ(res->body, c.body) << c.path;
  }

  server.stop();
  serving.join();
}

}  // namespace

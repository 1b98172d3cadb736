// Serves the command dispatcher (and the page's assets, when built in) over
// HTTP on 127.0.0.1 for tests. A call is POST /ipc with the header
// "X-Pelko-Token: <token>" and the body {"cmd": <name>, "args": {…}}; the
// answer is the same envelope the window transport sends,
// {"ok":true,"value":…} or {"ok":false,"error":…}.
//
// Every request must name this server's own address in Host (and in Origin,
// when a browser sends one), so that another site in the same browser cannot
// reach it through DNS rebinding or a cross-site post; a call without the
// right token is refused with 403 as well. Both are judged on the head,
// before any byte of the body is read, and a body larger than the largest
// call is refused (413) unread. Replies are sent as they are, never
// compressed: a large record list goes out at once.
//
// The HTTP layer (src/http) keeps slow and idle clients off the worker
// threads, answers pipelined requests in order and ends promptly on stop().
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "assets/asset_table.h"
#include "commands/command_channel.h"
#include "testhost/backend_relay.h"

namespace pelko::http {
class HttpServer;
}

namespace pelko::testhost {

class LoopbackApplication;

class LoopbackServer {
 public:
  // Serves the page's files from `page` when given, and relays the page's
  // backend calls to `backend` when given; `commands` and `page` must outlive
  // the server.
  LoopbackServer(commands::CommandDispatcher& commands, std::string token, const assets::AssetTable* page = nullptr,
                 const std::optional<BackendAddress>& backend = std::nullopt);
  ~LoopbackServer();

  // Listens on 127.0.0.1:`port` (0: any free port). The bound port, or nothing.
  std::optional<int> bind(int port);
  // The page's address with the token: "http://127.0.0.1:<port>/?token=<hex>".
  std::string page_address() const;
  // Answers requests until stop(); connections made after bind() wait for it.
  void serve();
  // Ends serve() (at once, or before it starts); callable from any thread,
  // more than once.
  void stop();

 private:
  std::unique_ptr<LoopbackApplication> app_;
  std::unique_ptr<http::HttpServer> server_;
};

}  // namespace pelko::testhost

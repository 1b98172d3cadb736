// Serves the command dispatcher (and the page's assets, when built in) over
// HTTP on 127.0.0.1 for tests. A call is POST /ipc with the header
// "X-Pelko-Token: <token>" and the body {"cmd": <name>, "args": {…}}; the
// answer is the same envelope the window transport sends,
// {"ok":true,"value":…} or {"ok":false,"error":…}.
//
// Every request must name this server's own address in Host (and in Origin,
// when a browser sends one), so that another site in the same browser cannot
// reach it through DNS rebinding or a cross-site post; a call without the
// right token is refused with 403 as well.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "assets/asset_table.h"
#include "commands/command_channel.h"
#include "testhost/backend_relay.h"

namespace httplib {
class Server;
}

namespace pelko::testhost {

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
  // Ends serve(); callable from any thread, more than once.
  void stop();

 private:
  bool from_own_origin(const std::string& host, const std::optional<std::string>& origin) const;

  commands::CommandDispatcher& commands_;
  std::string token_;
  int port_ = 0;
  std::unique_ptr<httplib::Server> server_;
  enum class Serving { not_yet, starting, ended };
  std::atomic<Serving> serving_{Serving::not_yet};
  std::atomic<bool> stop_requested_{false};
};

}  // namespace pelko::testhost

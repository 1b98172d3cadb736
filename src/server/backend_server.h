// The whole backend in one object: it migrates the database, opens the
// connection pool, and serves HTTP(S) until stopped. The program, the tests
// and the benchmark all start the backend through it.
#pragma once

#include <memory>
#include <stdexcept>

#include "db/db_pool.h"
#include "http/http_server.h"
#include "settings.h"
#include "util/clock.h"

namespace pelko::server {

class BackendApp;
class Mailer;
class CleanupTask;
class ProcessRegistration;

class BackendServer {
 public:
  // Throws std::runtime_error with a message for the operator when the
  // database, the TLS files or the address cannot be used, or when the
  // processes already serving the database have other keys or leave it too
  // few connections for this one's pool (db/process_registry.h).
  BackendServer(const Settings& settings, const Clock& clock, bool run_cleanup = true);
  ~BackendServer();

  int port() const { return port_; }
  void serve();  // until stop()
  void stop();
  DbPool& db() { return *db_; }
  http::ServerUsage usage() const { return http_->usage(); }

 private:
  const Settings& settings_;
  std::unique_ptr<ProcessRegistration> registration_;
  std::unique_ptr<DbPool> db_;
  std::unique_ptr<Mailer> mailer_;
  std::unique_ptr<BackendApp> app_;
  std::unique_ptr<http::HttpServer> http_;
  std::unique_ptr<CleanupTask> cleanup_;
  int port_ = 0;
};

// The settings' connection string with its password, for a direct connection.
std::string connection_string(const Settings& settings);

// Brings the database's schema up to date (the server also does at start).
// Throws std::runtime_error with a message for the operator.
void migrate_database(const Settings& settings);

}  // namespace pelko::server

#include "db/db_pool.h"

namespace pelko::server {

std::string conninfo_value(const std::string& value) {
  std::string out = "'";
  for (char c : value) {
    if (c == '\'' || c == '\\') out += '\\';
    out += c;
  }
  return out + "'";
}

DbPool::DbPool(std::string conninfo, const std::string& password, std::size_t size,
               std::function<void(pqxx::connection&)> on_connect, std::chrono::milliseconds wait)
    : conninfo_(std::move(conninfo)), on_connect_(std::move(on_connect)), wait_(wait), slots_(size) {
  if (!password.empty()) conninfo_ += " password=" + conninfo_value(password);
  for (auto& s : slots_) idle_.push_back(&s);
}

DbPool::~DbPool() = default;

pqxx::connection& DbPool::Lease::connection() {
  if (!slot_->connection || !slot_->connection->is_open()) {
    slot_->connection.reset();
    try {
      auto c = std::make_unique<pqxx::connection>(pool_.conninfo_);
      if (pool_.on_connect_) pool_.on_connect_(*c);
      slot_->connection = std::move(c);
    } catch (const pqxx::broken_connection&) {
      throw DbUnavailable("the database cannot be reached");
    }
  }
  return *slot_->connection;
}

DbPool::Lease DbPool::acquire() {
  std::unique_lock lock(mutex_);
  if (!freed_.wait_for(lock, wait_, [&] { return !idle_.empty(); })) {
    throw DbUnavailable("every database connection stayed busy");
  }
  Slot* slot = idle_.back();
  idle_.pop_back();
  return Lease(*this, slot);
}

void DbPool::give_back(Slot* slot) {
  {
    std::lock_guard lock(mutex_);
    idle_.push_back(slot);
  }
  freed_.notify_one();
}

}  // namespace pelko::server

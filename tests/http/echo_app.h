// A small application behind the HTTP layer, and a fixture that serves it on
// loopback, for the HTTP layer's tests.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "http/http_server.h"

namespace pelko::testing {

using namespace std::chrono_literals;

// Answers "<method> <path> <body length> <client address>"; "/locked" is
// refused before its body and "/early" answered from its head alone;
// "/signed" has its head authorized on a worker, which lets only
// "X-Token: good" through, counting its body under one account; a head with
// "X-Account" names the account it waits for a worker under; "/big"
// answers `kBigAnswer` bytes; "/hold" keeps its worker until `release()`.
class EchoApp : public http::Application {
 public:
  http::HeadVerdict check_head(const http::Request& head) override {
    http::HeadVerdict v;
    v.body_limit = 1024;
    if (head.path == "/locked") v.refusal = answer(401, "locked");
    if (head.path == "/early") v.refusal = answer(204, "");
    v.authorize_before_body = head.path == "/signed";
    if (const auto* account = head.headers.find("x-account")) v.account = *account;
    return v;
  }
  http::Authorization authorize(const http::Request& head) override {
    const auto* token = head.headers.find("x-token");
    if (token != nullptr && *token == "good") return {std::nullopt, "account"};
    return {answer(401, "no token"), {}};
  }
  static constexpr std::size_t kBigAnswer = 8 * 1024 * 1024;  // more than the system buffers of a connection
  http::Response handle(http::Request& request) override {
    ++handled;
    http::Response r;
    r.content_type = "text/plain";
    if (request.path == "/big") {
      r.body.assign(kBigAnswer, 'b');
      return r;
    }
    if (request.path == "/hold") {
      std::unique_lock lock(hold_mutex_);
      ++holding_;
      held_.notify_all();
      held_.wait(lock, [this] { return released_; });
    }
    r.body = request.method + " " + request.path + " " + std::to_string(request.body.size()) + " " +
             request.client_address;
    return r;
  }
  static http::Response answer(int status, std::string body) {
    http::Response r;
    r.status = status;
    r.body = std::move(body);
    return r;
  }
  http::Response refusal(int status, const http::Request*) override {
    http::Response r;
    r.status = status;
    r.body = "refused";
    return r;
  }
  // True once `count` workers are held in "/hold", false when `wait` passed first.
  bool holding_within(std::chrono::milliseconds wait, int count = 1) {
    std::unique_lock lock(hold_mutex_);
    return held_.wait_for(lock, wait, [this, count] { return holding_ >= count; });
  }
  void release() {
    std::lock_guard lock(hold_mutex_);
    released_ = true;
    held_.notify_all();
  }
  std::atomic<int> handled{0};

 private:
  std::mutex hold_mutex_;
  std::condition_variable held_;
  int holding_ = 0;
  bool released_ = false;
};

class HttpServerTest : public ::testing::Test {
 protected:
  void start(http::ServerLimits limits, std::set<std::string> trusted_proxies = {}) {
    server_ = std::make_unique<http::HttpServer>(app_, limits, nullptr, std::move(trusted_proxies));
    std::string error;
    const auto port = server_->bind("127.0.0.1", 0, error);
    ASSERT_TRUE(port) << error;
    port_ = *port;
    serving_ = std::thread([this] { server_->serve(); });
  }
  void TearDown() override {
    app_.release();
    if (server_) {
      server_->stop();
      serving_.join();
    }
  }
  static std::string get(const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: x\r\n\r\n";
  }

  EchoApp app_;
  std::unique_ptr<http::HttpServer> server_;
  std::thread serving_;
  int port_ = 0;
};

}  // namespace pelko::testing

/*
 * Drives a router with real worker threads over a table of three small commands and checks the
 * reply to each kind of call: answered, unknown, badly formed, ended by an exception, or sent
 * after shutdown. The commands share one mutex with the tests, which shows whether a failed
 * command released it and lets a test hold a command back. Most calls block on a future until the
 * reply arrives; the counting test uses a bare callback instead.
 */
#include "commands/command_router.h"

#include <atomic>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <gtest/gtest.h>

#include "base/json_text.h"
#include "call_helpers.h"

namespace pelko::commands {
namespace {

using nlohmann::json;
using testing::call;
using testing::envelope;

// A small table standing in for the real commands: one that echoes its
// argument, one that fails abnormally while holding a mutex.
struct Fixture {
  std::mutex mutex;
  // Two of the handlers capture this, so the fixture must outlive the router. Each test declares
  // it first, which destroys it last.
  std::vector<CommandEntry> table() {
    return {
        {"echo",
         [](CommandArgs& args) {
           auto text = args.text("text");
           if (!args.ok()) return argument_refusal(args);
           return Reply::value(json_text(text));
         }},
        {"fails",
         [this](CommandArgs&) -> Reply {
           // Unwinding releases the guard when the exception leaves the handler; otherwise a later
           // "holds" would wait on the mutex forever.
           std::lock_guard hold(mutex);
           throw std::runtime_error("boom");
         }},
        {"holds", [this](CommandArgs&) {
           std::lock_guard hold(mutex);
           return Reply::value("null");
         }},
    };
  }
};

TEST(CommandRouter, NamesMatchByteForByte) {
  Fixture f;
  CommandRouter router(f.table(), 2);
  EXPECT_EQ(envelope(call(router, "echo", {{"text", "ş"}})), R"({"ok":true,"value":"ş"})");
  // Each name is a near miss of "echo" in case, blanks or length, so trimming or prefix matching
  // would show up here.
  for (std::string name : {"Echo", "echo ", " echo", "ech", "echo\n", ""}) {
    EXPECT_EQ(call(router, name).json, json_text("Command " + name + " not found")) << name;
  }
}

TEST(CommandRouter, ArgumentsThatAreNotOneObjectAreRefused) {
  Fixture f;
  CommandRouter router(f.table(), 1);
  // json() is null, which is refused too and does not count as an empty object.
  for (const json& args : {json::array(), json("x"), json(), json(7)}) {
    const Reply r = call(router, "echo", args);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.json, R"("invalid args for command `echo`: expected a JSON object")") << args.dump();
  }
}

TEST(CommandRouter, AbnormalEndRepliesOnceAndLeavesTheMutexUsable) {
  Fixture f;
  CommandRouter router(f.table(), 2);
  const Reply failed = call(router, "fails");
  EXPECT_FALSE(failed.ok);
  EXPECT_EQ(failed.json, R"("command `fails` ended abnormally")");
  EXPECT_EQ(call(router, "holds").json, "null");
}

TEST(CommandRouter, EveryCallGetsExactlyOneReply) {
  Fixture f;
  std::atomic<int> replies{0};
  constexpr int kCalls = 400;
  {
    CommandRouter router(f.table(), 4);
    std::vector<std::thread> senders;
    for (int t = 0; t < 4; ++t) {
      senders.emplace_back([&] {
        // Each of the 4 threads sends 100 calls: 34 "fails", 33 "holds" and 33 "nope". A lost
        // reply leaves the total under 400, a doubled one takes it over.
        for (int i = 0; i < kCalls / 4; ++i) {
          const char* name = i % 3 == 0 ? "fails" : i % 3 == 1 ? "holds" : "nope";
          router.dispatch(Caller{}, name, nlohmann::json::object(), [&](Reply) { replies++; });
        }
      });
    }
    for (auto& s : senders) s.join();
    router.shutdown();  // every accepted call has replied when this returns
  }
  EXPECT_EQ(replies.load(), kCalls);
}

TEST(CommandRouter, CallsAfterShutdownAreRefusedWithOneReply) {
  Fixture f;
  CommandRouter router(f.table(), 1);
  router.shutdown();
  EXPECT_EQ(call(router, "holds").json, R"("command `holds` refused: the application is closing")");
  // An unknown name is still reported as not found after shutdown, not as refused for closing.
  EXPECT_EQ(call(router, "nope").json, R"("Command nope not found")");
}

// Without a count the router still has a worker, even where the processor
// count is unknown, and answers.
TEST(CommandRouter, AnswersWithTheDefaultWorkerCount) {
  Fixture f;
  CommandRouter router(f.table());
  EXPECT_GE(router.worker_count(), 1u);
  EXPECT_EQ(envelope(call(router, "echo", {{"text", "a"}})), R"({"ok":true,"value":"a"})");
}

TEST(CommandRouter, WaitingForTheMutexDoesNotBlockDispatch) {
  Fixture f;
  CommandRouter router(f.table(), 2);
  std::unique_lock hold(f.mutex);
  // The mutex is already held, so a handler run on this thread inside dispatch would never let
  // start return.
  auto pending = testing::start(router, "holds", nlohmann::json::object());
  // The dispatcher returned although the command cannot run yet.
  EXPECT_EQ(pending.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout);
  // Unlock before get(), which has no time limit and would otherwise wait forever for the blocked
  // worker.
  hold.unlock();
  EXPECT_EQ(pending.get().json, "null");
}

}  // namespace
}  // namespace pelko::commands

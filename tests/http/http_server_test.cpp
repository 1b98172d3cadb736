// The HTTP layer with a small application in front: what reaches a handler
// and what never does.
#include <memory>
#include <regex>
#include <vector>

#include <gtest/gtest.h>

#include "echo_app.h"
#include "support/raw_socket.h"

namespace pelko::testing {
namespace {

// Sixteen unfinished heads stand against two workers. If a head kept a worker while it came in,
// eight rounds of up to 1.5 s would add up to 12 s, longer than the 10 s the normal client waits
// for its answer.
TEST_F(HttpServerTest, SlowClientsHoldNoWorkerAndAreCutOffAtTheHeadDeadline) {
  http::ServerLimits limits;
  limits.workers = 2;
  limits.head_timeout = 1500ms;
  start(limits);

  // Many more clients than workers, each sending its head a byte at a time.
  std::vector<std::unique_ptr<RawSocket>> slow;
  for (int i = 0; i < 16; ++i) {
    slow.push_back(std::make_unique<RawSocket>(port_));
    // The request line is complete but the blank line that ends a head never comes, so the server
    // cannot treat this as a request.
    ASSERT_TRUE(slow.back()->send("GET /slow HTTP/1.1\r\n"));
  }
  RawSocket normal(port_);
  ASSERT_TRUE(normal.send(get("/normal")));
  const auto answer = normal.read_response(10s);
  ASSERT_TRUE(answer) << "a complete request waited behind slow clients";
  // The echoed body reads method, target, number of body bytes received and client address. Other
  // tests here compare against the same form.
  EXPECT_EQ(body_of(*answer), "GET /normal 0 127.0.0.1");

  // The outcome of this send is not checked: if the normal answer took long, the deadline may
  // already have closed some of these connections.
  for (auto& s : slow) s->send("X-A: 1\r\n");
  // The head never completes: each slow client is closed at the deadline, unanswered.
  for (auto& s : slow) EXPECT_TRUE(s->closed_by_server(10s));
  // The one request counted is /normal; an incomplete head must never reach the application.
  EXPECT_EQ(app_.handled, 1);
}

TEST_F(HttpServerTest, AnOversizedBodyIsRefusedFromItsHeadAlone) {
  start({});
  // The head announces 10 MiB that are never sent: the refusal must not wait
  // for them. A route that answers from the head alone does not take them
  // either; a route's own refusal stands.
  for (const auto& [path, status] : {std::pair{"/upload", 413}, std::pair{"/early", 413}, std::pair{"/locked", 401}}) {
    SCOPED_TRACE(path);
    // Each path needs a connection of its own, as the server closes it after the refusal.
    RawSocket client(port_);
    ASSERT_TRUE(client.send(std::string("POST ") + path + " HTTP/1.1\r\nHost: x\r\nContent-Length: 10485760\r\n\r\n"));
    const auto answer = client.read_response(10s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(status_of(*answer), status);
    // With 10 MiB still announced and unread, the server could find the next request only by
    // taking in the whole body. It gives up the connection instead, and says so in the answer.
    EXPECT_NE(answer->find("Connection: close"), std::string::npos);
    EXPECT_TRUE(client.closed_by_server(10s));
  }
  // Even /early, which could answer without its body, must not count as handled.
  EXPECT_EQ(app_.handled, 0);
}

TEST_F(HttpServerTest, ARefusedHeadHasItsBodyDroppedAndTheConnectionGoesOn) {
  start({});
  RawSocket client(port_);
  // Body and next request go out in one write, so the server must skip exactly 100 bytes. One too
  // few and the next request line would start with a "b", one too many and it would lose its "G".
  ASSERT_TRUE(client.send("POST /locked HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'b') +
                          get("/after")));
  const auto answer = client.read_response(10s);
  ASSERT_TRUE(answer);
  EXPECT_EQ(status_of(*answer), 401);
  const auto next = client.read_response(10s);
  ASSERT_TRUE(next);
  EXPECT_EQ(body_of(*next), "GET /after 0 127.0.0.1");
  // The refusal of /locked is made without running the handler, so /after alone is counted.
  EXPECT_EQ(app_.handled, 1);
}

// Closing a TCP socket that still has unread input can make the system send a reset, and the
// client may then lose an answer already on its way. The server therefore has to deal with the
// surplus input before it closes, or these clients would see no status at all.
TEST_F(HttpServerTest, RequestsTooLargeSentWholeAtOnceAreAnsweredNotReset) {
  start({});
  std::string many_fields;
  // Fields are 28 to 31 bytes long, depending on the digits of the index, and come to 60,890
  // bytes. No single field is large: it is their sum that goes over the cap.
  for (int i = 0; i < 2000; ++i) many_fields += "X-F" + std::to_string(i) + ": " + std::string(20, 'v') + "\r\n";
  struct Case {
    const char* what;
    std::string request;
    int status;
    bool goes_on;  // the connection serves a request after it
  };
  // In the last case Content-Length is 102400, exactly the 100 * 1024 bytes sent, so that "/after"
  // starts where the body ends.
  const Case cases[] = {
      {"64 KB of header fields", "GET / HTTP/1.1\r\nHost: x\r\n" + many_fields + "\r\n", 431, false},
      {"a 64 KB target", "GET /" + std::string(64 * 1024, 'a') + " HTTP/1.1\r\nHost: x\r\n\r\n", 414, false},
      {"a 100 KB body where 1 KB is taken",
       "POST /up HTTP/1.1\r\nHost: x\r\nContent-Length: 102400\r\n\r\n" + std::string(100 * 1024, 'b'), 413, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RawSocket client(port_);
    // Sent whole before anything is read, as a proxy or a plain client does.
    ASSERT_TRUE(client.send(c.request + get("/after")));
    const auto answer = client.read_response(10s);
    ASSERT_TRUE(answer);
    EXPECT_EQ(status_of(*answer), c.status);
    // After a refused body the connection can go on, because the announced length tells where the
    // next request begins. The 10 MiB body of the earlier test gets the same 413 but is closed on,
    // as there the bytes never come.
    if (c.goes_on) {
      const auto next = client.read_response(10s);
      ASSERT_TRUE(next);
      EXPECT_EQ(body_of(*next), "GET /after 0 127.0.0.1");
    } else {
      EXPECT_TRUE(client.closed_by_server(10s));
    }
  }
}

TEST_F(HttpServerTest, ARefusedHeadWithoutABodyKeepsTheConnection) {
  start({});
  RawSocket client(port_);
  // Without a Content-Length there is nothing to drop: the second request begins right after the
  // blank line of the refused one.
  ASSERT_TRUE(client.send(get("/locked") + get("/after")));
  const auto first = client.read_response();
  const auto second = client.read_response();
  ASSERT_TRUE(first && second);
  EXPECT_EQ(status_of(*first), 401);
  EXPECT_EQ(body_of(*second), "GET /after 0 127.0.0.1");
}

TEST_F(HttpServerTest, PipelinedRequestsAreAnsweredInTheirOrder) {
  start({});
  RawSocket client(port_);
  std::string burst;
  for (int i = 0; i < 5; ++i) {
    // The bodies are 0, 10, 20, 30 and 40 bytes long. Differing lengths tie an answer to its
    // request, and a body cut at the wrong place would spoil the request behind it.
    const std::string body(static_cast<std::size_t>(i * 10), 'b');
    burst += "POST /r" + std::to_string(i) + " HTTP/1.1\r\nHost: x\r\nContent-Length: " + std::to_string(body.size()) +
             "\r\n\r\n" + body;
  }
  ASSERT_TRUE(client.send(burst));
  for (int i = 0; i < 5; ++i) {
    const auto answer = client.read_response();
    ASSERT_TRUE(answer) << "request " << i << " was dropped";
    EXPECT_EQ(body_of(*answer), "POST /r" + std::to_string(i) + " " + std::to_string(i * 10) + " 127.0.0.1");
  }
}

// A head that breaks the rules leaves it unclear where its message ends, so the server must not
// look for another request behind it. With lengths 1 and 2 both given, for instance, the next
// request could start at either of two places.
TEST_F(HttpServerTest, UnreadableHeadsAreRefusedAndTheConnectionClosed) {
  start({});
  struct Case {
    const char* what;
    std::string bytes;
    int status;
  };
  const Case cases[] = {
      {"no Host", "GET / HTTP/1.1\r\n\r\n", 400},
      {"two Hosts", "GET / HTTP/1.1\r\nHost: a\r\nHost: b\r\n\r\n", 400},
      {"two Hosts in HTTP/1.0", "GET / HTTP/1.0\r\nHost: a\r\nhost: b\r\n\r\n", 400},
      {"unknown version", "GET / HTTP/2.0\r\nHost: x\r\n\r\n", 505},
      {"bare LF line ends", "GET / HTTP/1.1\nHost: x\n\n", 400},
      {"blank before the colon", "GET / HTTP/1.1\r\nHost : x\r\n\r\n", 400},
      {"folded header line", "GET / HTTP/1.1\r\nHost: x\r\nX-A: 1\r\n  2\r\n\r\n", 400},
      {"absolute target", "GET http://x/ HTTP/1.1\r\nHost: x\r\n\r\n", 400},
      {"chunked body", "POST / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 411},
      {"two lengths", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\n", 400},
      {"signed length", "POST / HTTP/1.1\r\nHost: x\r\nContent-Length: +1\r\n\r\nx", 400},
      {"head over the cap", "GET / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n", 431},
      {"unmet expectation", "GET / HTTP/1.1\r\nHost: x\r\nExpect: magic\r\n\r\n", 417},
      // A refused HEAD is answered without a body like any HEAD: its client
      // would read one as the start of the next answer.
      {"HEAD with a signed length", "HEAD / HTTP/1.1\r\nHost: x\r\nContent-Length: +1\r\n\r\n", 400},
      {"HEAD sent in chunks", "HEAD / HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n\r\n", 411},
      {"HEAD with an unmet expectation", "HEAD / HTTP/1.1\r\nHost: x\r\nExpect: magic\r\n\r\n", 417},
      {"HEAD without Host", "HEAD / HTTP/1.1\r\n\r\n", 400},
      {"HEAD over the cap", "HEAD / HTTP/1.1\r\nHost: x\r\nX-Big: " + std::string(20000, 'a') + "\r\n\r\n", 431},
  };
  for (const auto& c : cases) {
    RawSocket client(port_);
    ASSERT_TRUE(client.send(c.bytes)) << c.what;
    // The flag tells the reader to stop after the head of the answer, as a body is not to be
    // expected for HEAD.
    const auto answer = client.read_response(10s, /*bodyless=*/c.bytes.starts_with("HEAD "));
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(status_of(*answer), c.status) << c.what;
    // This checks two things at once: the server closes, and no byte comes after the answer. A
    // body wrongly sent for one of the HEAD cases would turn up here.
    EXPECT_EQ(client.rest_until_closed(10s), std::string()) << c.what;
  }
  EXPECT_EQ(app_.handled, 0);
}

TEST_F(HttpServerTest, HeadIsAnsweredAsGetWithoutItsBodyAndEveryAnswerIsDated) {
  start({});
  RawSocket client(port_);
  // The GET is sent right behind the HEAD so that a body wrongly sent for /page would be read as
  // the start of the second answer and fail the test.
  ASSERT_TRUE(client.send("HEAD /page HTTP/1.1\r\nHost: x\r\n\r\n" + get("/after")));
  const auto head = client.read_response(10s, /*bodyless=*/true);
  ASSERT_TRUE(head);
  EXPECT_EQ(status_of(*head), 200);
  // The length of what GET would have answered, which does not follow: the
  // next bytes are the next answer.
  EXPECT_NE(head->find("\r\nContent-Length: " + std::to_string(std::string("GET /page 0 127.0.0.1").size()) + "\r\n"),
            std::string::npos);
  const auto next = client.read_response();
  ASSERT_TRUE(next);
  EXPECT_EQ(body_of(*next), "GET /after 0 127.0.0.1");
  // The pattern checks the form of the date and not its value. The line ends on both sides make it
  // match a whole header line.
  const std::regex dated("\r\nDate: (Mon|Tue|Wed|Thu|Fri|Sat|Sun), \\d{2} [A-Z][a-z]{2} \\d{4} \\d{2}:\\d{2}:\\d{2} GMT\r\n");
  EXPECT_TRUE(std::regex_search(*head, dated)) << *head;
  EXPECT_TRUE(std::regex_search(*next, dated)) << *next;
}

TEST_F(HttpServerTest, ExpectContinueGetsTheInterimAnswerBeforeTheBody) {
  start({});
  RawSocket client(port_);
  // The body is held back until the interim answer has come. A server that waited for the body
  // first would leave both sides waiting for each other.
  ASSERT_TRUE(client.send("POST /up HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 5\r\n\r\n"));
  const auto interim = client.read_response();
  ASSERT_TRUE(interim);
  EXPECT_EQ(status_of(*interim), 100);
  ASSERT_TRUE(client.send("hello"));
  // The 100 is not the answer to the request: the final one follows on the same connection once
  // the five bytes are in.
  const auto answer = client.read_response();
  ASSERT_TRUE(answer);
  EXPECT_EQ(body_of(*answer), "POST /up 5 127.0.0.1");
}

TEST_F(HttpServerTest, IdleKeptAliveConnectionsAreClosed) {
  http::ServerLimits limits;
  limits.idle_timeout = 300ms;
  start(limits);
  RawSocket client(port_);
  ASSERT_TRUE(client.send(get("/once")));
  // Reading the answer first puts the connection between two requests, which is the state the idle
  // timeout is set for here.
  ASSERT_TRUE(client.read_response());
  EXPECT_TRUE(client.closed_by_server(10s));
}

TEST_F(HttpServerTest, ConnectionsBeyondThePerAddressCapAreClosedAtOnce) {
  http::ServerLimits limits;
  limits.max_connections_per_address = 3;
  start(limits);
  std::vector<std::unique_ptr<RawSocket>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<RawSocket>(port_));
    ASSERT_TRUE(held.back()->send(get("/held")));
    // Waiting for the answer makes sure the server has accepted and counted this connection before
    // the next one opens, so that "extra" is surely the fourth.
    ASSERT_TRUE(held.back()->read_response());
  }
  RawSocket extra(port_);
  EXPECT_TRUE(extra.closed_by_server(10s));
  held.pop_back();
  // A freed place can be taken again.
  bool answered = false;
  // The server notices the closed connection in its own time, so the first attempts may still be
  // turned away. A failed attempt closes its own socket before the next one starts and so does not
  // keep the place taken.
  for (int attempt = 0; attempt < 50 && !answered; ++attempt) {
    RawSocket again(port_);
    answered = again.send(get("/again")) && again.read_response(1s).has_value();
    if (!answered) std::this_thread::sleep_for(20ms);
  }
  EXPECT_TRUE(answered);
}

TEST_F(HttpServerTest, AHeadThatNeedsAuthorizationIsCheckedBeforeItsBodyIsRead) {
  start({});
  // The announced length of 5 matches the "hello" sent later; the token and the Expect line are
  // what differ between the three connections.
  const auto head = [](const char* token, bool expect) {
    return std::string("POST /signed HTTP/1.1\r\nHost: x\r\nX-Token: ") + token + "\r\n" +
           (expect ? "Expect: 100-continue\r\n" : "") + "Content-Length: 5\r\n\r\n";
  };
  {
    RawSocket client(port_);
    ASSERT_TRUE(client.send(head("good", true)));
    const auto interim = client.read_response();
    ASSERT_TRUE(interim);
    EXPECT_EQ(status_of(*interim), 100);
    ASSERT_TRUE(client.send("hello"));
    const auto answer = client.read_response();
    ASSERT_TRUE(answer);
    EXPECT_EQ(body_of(*answer), "POST /signed 5 127.0.0.1");
  }
  {
    // Refused before the body: a client that waits for "100 Continue" is closed, as it sends none.
    RawSocket client(port_);
    ASSERT_TRUE(client.send(head("bad", true)));
    const auto refused = client.read_response();
    ASSERT_TRUE(refused);
    EXPECT_EQ(status_of(*refused), 401);
    EXPECT_TRUE(client.closed_by_server(10s));
  }
  {
    // One that sends its body anyway has it dropped and the connection goes on.
    RawSocket client(port_);
    // Without Expect the client is bound to send its body, so the server knows that the next five
    // bytes belong to the refused request. With Expect they could be either the body or a new
    // request.
    ASSERT_TRUE(client.send(head("bad", false)));
    const auto refused = client.read_response();
    ASSERT_TRUE(refused);
    EXPECT_EQ(status_of(*refused), 401);
    // The body leaves only after the refusal was read, which shows that the 401 did not wait for
    // it.
    ASSERT_TRUE(client.send("hello" + get("/after")));
    const auto next = client.read_response();
    ASSERT_TRUE(next);
    EXPECT_EQ(body_of(*next), "GET /after 0 127.0.0.1");
  }
  // The two are /signed with the good token and /after; neither refusal reached the handler.
  EXPECT_EQ(app_.handled, 2);
}

TEST_F(HttpServerTest, ABodySlowerThanTheFloorRateIsCutOff) {
  http::ServerLimits limits;
  limits.min_body_bytes_per_second = 100'000;
  limits.body_rate_grace = 200ms;
  start(limits);
  RawSocket trickle(port_);
  // Three bytes over the 200 ms of grace make 15 bytes a second, far below the floor of 100,000.
  // The other 997 bytes never come, so nothing but the server can end this.
  ASSERT_TRUE(trickle.send("POST /slow HTTP/1.1\r\nHost: x\r\nContent-Length: 1000\r\n\r\nabc"));
  EXPECT_TRUE(trickle.closed_by_server(10s));
  EXPECT_EQ(app_.handled, 0);
}

TEST_F(HttpServerTest, OneClientAddressHoldsOnlyItsShareOfTheBodyBudget) {
  http::ServerLimits limits;
  // One body of 1000 bytes fits in 1500, two from the same address would need 2000.
  limits.body_budget_per_client_bytes = 1500;
  start(limits);
  const auto announce = [](int length) {
    return "POST /up HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: " + std::to_string(length) +
           "\r\n\r\n";
  };
  // The interim answer tells that the body's share is taken.
  RawSocket holder(port_, "127.0.0.2");
  ASSERT_TRUE(holder.send(announce(1000)));
  const auto interim = holder.read_response();
  ASSERT_TRUE(interim);
  ASSERT_EQ(status_of(*interim), 100);

  RawSocket second(port_, "127.0.0.2");
  // The holder has not sent a byte of its body yet, so a 429 here shows that the announced length
  // is what counts, from the moment the head is accepted.
  ASSERT_TRUE(second.send(announce(1000)));
  const auto refused = second.read_response();
  ASSERT_TRUE(refused);
  EXPECT_EQ(status_of(*refused), 429);

  RawSocket other(port_, "127.0.0.3");
  ASSERT_TRUE(other.send(announce(1000)));
  // This takes the interim 100 off the connection, so that the next read gets the final answer.
  ASSERT_TRUE(other.read_response());
  ASSERT_TRUE(other.send(std::string(1000, 'o')));
  const auto served = other.read_response();
  ASSERT_TRUE(served);
  EXPECT_EQ(body_of(*served), "POST /up 1000 127.0.0.3");

  // Once the body is in and answered, the share is free again.
  ASSERT_TRUE(holder.send(std::string(1000, 'h')));
  // The holder's answer has to be read before the third client asks, or its 1000 bytes might still
  // be counted and the third refused.
  ASSERT_TRUE(holder.read_response());
  RawSocket third(port_, "127.0.0.2");
  ASSERT_TRUE(third.send(announce(1000)));
  const auto again = third.read_response();
  ASSERT_TRUE(again);
  EXPECT_EQ(status_of(*again), 100);
}

TEST_F(HttpServerTest, ConnectionsFromATrustedProxyAreCountedUnderTheForwardedAddress) {
  http::ServerLimits limits;
  limits.max_connections_per_address = 2;
  start(limits, {"127.0.0.1"});
  const auto from = [](const char* client) {
    return std::string("GET /p HTTP/1.1\r\nHost: x\r\nX-Forwarded-For: ") + client + "\r\n\r\n";
  };
  struct Case {
    const char* what;
    std::vector<const char*> held;  // each a connection kept open
    const char* refused;            // one more, over its network's cap
  };
  // In both cases the first two held connections fill one network's cap of 2 and the third belongs
  // to another network. The refused address falls in the first network: for IPv6 all but the third
  // share 2001:db8:5:6::/64.
  const Case cases[] = {
      {"IPv4", {"192.0.2.1", "192.0.2.1", "192.0.2.2"}, "192.0.2.1"},
      // One IPv6 host may send from any address of its /64.
      {"IPv6", {"2001:db8:5:6::1", "2001:db8:5:6:ffff::2", "2001:db8:5:7::1"}, "2001:db8:5:6:1:2:3:4"},
  };
  // The two cases use different networks, so connections of the first that the server has not yet
  // let go cannot count against the second.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The proxy itself may hold more connections than one client may.
    std::vector<std::unique_ptr<RawSocket>> held;
    for (const char* client : c.held) {
      held.push_back(std::make_unique<RawSocket>(port_));
      ASSERT_TRUE(held.back()->send(from(client)));
      const auto answer = held.back()->read_response();
      ASSERT_TRUE(answer) << client;
      // The echoed address is the forwarded one. With three connections held at a cap of 2, the
      // third would fail here if they were counted under the proxy.
      EXPECT_EQ(body_of(*answer), std::string("GET /p 0 ") + client);
    }
    RawSocket third(port_);
    ASSERT_TRUE(third.send(from(c.refused)));
    const auto refused = third.read_response();
    ASSERT_TRUE(refused);
    // Unlike a direct connection over the cap, which is closed without a word, this one gets an
    // answer: the client's address is known only once the head has been read.
    EXPECT_EQ(status_of(*refused), 429);
    EXPECT_TRUE(third.closed_by_server(10s));
  }
}

}  // namespace
}  // namespace pelko::testing

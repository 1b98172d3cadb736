// What a request meets between its head and its answer: the checks of its
// head (framing, the client's caps, the application's verdict), its body's
// shares of the budgets, the wait for a worker, and the answer it is given,
// or the refusal in its place.
#include <algorithm>

#include "http/client_address.h"
#include "http/request_head.h"
#include "http/server_loop.h"

namespace pelko::http {

Response ServerLoop::own_refusal(int status, const Request* head) {
  Response r = app_.refusal(status, head);
  if ((status == 503 || status == 429) &&
      !std::any_of(r.headers.begin(), r.headers.end(), [](const auto& h) { return h.first == "Retry-After"; })) {
    r.set_header("Retry-After", std::to_string(limits_.retry_after_seconds));
  }
  return r;
}

void ServerLoop::respond(Connection& c, Response&& response, bool close) {
  budgets_.release_answer(c);
  c.out = serialize_head(response, close);
  const bool bodyless = c.head_request || response.status == 204 || response.status == 304;
  c.out_body = bodyless ? std::string() : std::move(response.body);
  c.out_sent = 0;
  budgets_.reserve_answer(c);
  c.close_after_write = close;
  c.interim = false;
  const auto now = ServerClock::now();
  enter(c, Phase::writing, now);
  c.deadline = now + limits_.write_timeout;
}

// A refusal before the head could be read whole, or of a head whose body
// cannot be told apart from what follows it: the connection ends after it,
// gently, as more of the request may still be on its way. A head that cannot
// be read still names its method first: a HEAD's refusal goes without a body
// there too.
void ServerLoop::refuse(Connection& c, int status, const Request* head) {
  if (head == nullptr) c.head_request = c.in.starts_with("HEAD ");
  respond(c, own_refusal(status, head), true);
  c.linger = true;
}

// An answer given before the body was read. A body no larger than any route
// takes is then read and dropped, holding none of the body budget, so that
// the client (or a proxy still sending it) reads the answer rather than a
// reset, and the connection serves the next request. A larger body is not
// waited for, nor is the body of a client waiting for "100 Continue", which
// sends none: the connection ends after the answer.
void ServerLoop::answer_before_body(Connection& c, Response&& response) {
  ++c.served;
  const bool droppable = c.body_length <= limits_.max_body_bytes && !c.expect_continue;
  const bool close = !droppable || !c.keep_alive || response.close;
  respond(c, std::move(response), close);
  if (close) {
    c.linger = c.body_length > 0 && !c.expect_continue;
  } else {
    c.discard = c.body_length;
  }
}

void ServerLoop::refuse_before_body(Connection& c, int status, const Request& head) {
  answer_before_body(c, own_refusal(status, &head));
}

void ServerLoop::on_head(Connection& c, Request&& req) {
  // No answer to a HEAD carries a body, a refusal no more than the rest: its
  // client reads the next answer where that body would begin.
  c.head_request = req.method == "HEAD";
  const auto framing = body_framing(req);
  if (framing.status != 0) return refuse(c, framing.status, &req);
  c.body_length = framing.length;
  const auto expect = expects_continue(req);
  c.expect_continue = expect.has_value();
  c.keep_alive = wants_keep_alive(req) && c.served + 1 < limits_.max_requests_per_connection;
  req.peer_address = c.peer;
  req.client_address = client_address(req, trusted_proxies_);
  c.network = client_network(req.client_address);
  if (!budgets_.count_under(c, c.network)) {
    // Not counted under its client, the connection cannot stay.
    auto refusal = own_refusal(429, &req);
    refusal.close = true;
    return answer_before_body(c, std::move(refusal));
  }
  // HEAD is GET whose answer leaves its body out: the application sees a GET.
  if (c.head_request) req.method = "GET";
  if (expect && !*expect) return refuse(c, 417, &req);
  // Answers its clients have not taken: a network that holds its share
  // waits; with the whole budget held, the slowest takers make room.
  if (budgets_.network_answers_spent(c.network)) return refuse_before_body(c, 429, req);
  if (!make_room(Short::answers, 1)) return refuse_before_body(c, 503, req);
  auto verdict = app_.check_head(req);
  // A route that answers from the head alone (a preflight, say) still does
  // not take a body larger than any route accepts; a refusal stands as it is.
  if (verdict.refusal && verdict.refusal->status < 400 && framing.length > limits_.max_body_bytes) {
    return refuse_before_body(c, 413, req);
  }
  if (verdict.refusal) return answer_before_body(c, std::move(*verdict.refusal));
  if (framing.length > std::min(verdict.body_limit, limits_.max_body_bytes)) return refuse_before_body(c, 413, req);
  c.account = verdict.account;
  c.queue_client = verdict.account.empty() ? "network " + c.network : "account " + verdict.account;
  // An account that has not taken the answers it holds waits, from
  // whichever network it asks.
  if (budgets_.account_answers_spent(c.account)) return refuse_before_body(c, 429, req);
  if (verdict.authorize_before_body && framing.length > 0) {
    enter(c, Phase::authorizing, ServerClock::now());
    set_events(c, 0);
    queue(c, Job{c.fd, c.id, std::move(req), true, ServerClock::now()});
    return;
  }
  start_body(c, std::move(req), std::move(verdict.account));
}

// Takes the body's shares of the budget and reads it.
void ServerLoop::start_body(Connection& c, Request&& req, std::string account) {
  const std::size_t length = c.body_length;
  if (!account.empty()) {
    c.account = account;
    c.queue_client = "account " + account;
  }
  if (length > 0) {
    const std::string network = client_network(req.client_address);
    if (const int status = budgets_.body_share_refusal(network, account, length); status != 0) {
      return refuse_before_body(c, status, req);
    }
    if (!make_room(Short::bodies, length)) return refuse_before_body(c, 503, req);
    budgets_.reserve_body(c, network, std::move(account), length);
  }
  c.request = std::move(req);
  const auto now = ServerClock::now();
  c.deadline = now + limits_.body_timeout;
  if (c.expect_continue && length > c.in.size()) {
    c.out = "HTTP/1.1 100 Continue\r\n\r\n";
    c.out_body.clear();
    c.out_sent = 0;
    c.interim = true;
    c.close_after_write = false;
    enter(c, Phase::writing, now);
    return;
  }
  enter(c, Phase::body, now);
}

void ServerLoop::dispatch(Connection& c) {
  // The head stays with the connection, for a refusal in place of the answer.
  Job job{c.fd, c.id, c.request, false, ServerClock::now()};
  if (c.in.size() == c.body_length) {
    job.request.body = std::move(c.in);
    c.in.clear();
  } else {
    job.request.body = c.in.substr(0, c.body_length);
    c.in.erase(0, c.body_length);
  }
  enter(c, Phase::working, ServerClock::now());
  set_events(c, 0);
  queue(c, std::move(job));
}

void ServerLoop::queue(Connection& c, Job&& job) {
  auto queued = workers_.queue(c.queue_client, std::move(job));
  if (queued.refused) return unrun(c, *queued.refused);
  if (queued.displaced) unrun(*queued.displaced);
}

// A job answered 503 without being run (too many waiting, or waited too long).
void ServerLoop::unrun(Job& job) {
  const auto it = connections_.find(job.fd);
  if (it == connections_.end() || it->second->id != job.id) return;
  unrun(*it->second, job);
  advance(*it->second);
}

void ServerLoop::unrun(Connection& c, Job& job) {
  if (job.head_only) {
    refuse_before_body(c, 503, job.request);
  } else {
    finish(c, own_refusal(503, &c.request));
  }
}

void ServerLoop::finish(Connection& c, Response&& response) {
  budgets_.release_body(c);
  ++c.served;
  // Requests that passed the check of their head together may bring more
  // than the budget back: an answer that does not fit is not kept, and its
  // client is told to come back.
  const std::size_t size = c.head_request ? 0 : response.body.size();
  if (budgets_.answer_over_share(c, size)) {
    response = own_refusal(429, &c.request);
  } else if (!make_room(Short::answers, size) && budgets_.answers_held() > 0) {
    response = own_refusal(503, &c.request);
  }
  const bool close = !c.keep_alive || response.close;
  respond(c, std::move(response), close);
}

Done ServerLoop::run(Job& job) {
  Done d{job.fd, job.id, {}, job.head_only, false, {}, {}};
  try {
    if (ServerClock::now() - job.queued > limits_.max_queue_wait) {
      // Its client has waited long enough: tell it to come back rather than
      // make the requests behind it wait longer still.
      d.refused = job.head_only;
      d.response = own_refusal(503, &job.request);
    } else if (job.head_only) {
      auto authorization = app_.authorize(job.request);
      if (authorization.refusal) {
        d.refused = true;
        d.response = std::move(*authorization.refusal);
      }
      d.account = std::move(authorization.account);
    } else {
      d.response = app_.handle(job.request);
    }
  } catch (...) {
    d.refused = job.head_only;
    d.response = app_.refusal(500, &job.request);
  }
  if (job.head_only) d.head = std::move(job.request);
  return d;
}

}  // namespace pelko::http

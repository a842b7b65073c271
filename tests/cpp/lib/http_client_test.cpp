/*
 * Runs the HTTP client against a local HTTPS server whose answers are set up per route as JSON.
 * The tests cover certificate checks, redirects, the cap on the body, streaming through callbacks,
 * error statuses and servers that stall or break off. One server serves the whole suite and keeps
 * a list of the requests it saw; taking the list also empties it, so a test can count what it
 * caused. A result holds either the head and body or a failure with its kind, and the tests
 * compare both with what the server saw.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "lib/http_client.h"
#include "support/https_server.h"

using namespace std::chrono_literals;

namespace vl {
namespace {

using Kind = HttpFailure::Kind;

class HttpClientTest : public ::testing::Test {
 protected:
  // The server is started once for the suite, so routes stay until a test sets its own.
  static void SetUpTestSuite() { server = new testing::HttpsServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  // Drops the requests of the previous test, so the counts start from zero.
  void SetUp() override { server->take_requests(); }

  // Allows two host names on the server's port and trusts the server's own CA. Tests change a copy
  // to loosen or tighten one setting.
  static HttpConfig config() {
    return HttpConfig{
        .allowed = allow_prefixes({server->url("/"), server->url("/", "www.localhost")}),
        .ca_file = server->ca_file(),
        .connect_timeout = 5s,
        .read_timeout = 5s,
        .deadline = 10s,
    };
  }
  static std::string url(std::string_view path, std::string_view host = "localhost") { return server->url(path, host); }
  // Builds a route that answers with a redirect; the target is sent exactly as given, so a test
  // can also send a relative one.
  static Json redirect(const std::string& to, int status = 302) {
    return {{"status", status}, {"headers", {{"location", to}}}};
  }

  static testing::HttpsServer* server;
};
testing::HttpsServer* HttpClientTest::server = nullptr;

TEST_F(HttpClientTest, GetsTheBodyAndSendsOnlyTheGivenHeaders) {
  // With early hints switched on, the client must still return the final status 200 and its
  // headers.
  server->set_routes({{"/a", {{"body", "hello"}, {"headers", {{"X-Thing", "Yes"}}}, {"earlyHints", true}}}});
  auto c = config();
  c.headers = {"Accept: application/json", "User-Agent: VesperLumen/9.9.9"};
  auto r = HttpClient(c).get(url("/a"));
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_EQ(r->head.status, 200);
  EXPECT_EQ(r->body, "hello");
  EXPECT_EQ(r->received, 5u);
  EXPECT_FALSE(r->cut);
  // The server sends "X-Thing"; the lookup by a lower-case name must find it.
  EXPECT_EQ(r->head.header("x-thing"), "Yes");
  EXPECT_EQ(r->head.header("content-length"), "5");

  Json seen = server->take_requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["method"], "GET");
  EXPECT_EQ(seen[0]["headers"]["accept"], "application/json");
  EXPECT_EQ(seen[0]["headers"]["user-agent"], "VesperLumen/9.9.9");
  EXPECT_FALSE(seen[0]["headers"].contains("accept-encoding"));  // nothing that would make it compress
}

TEST_F(HttpClientTest, RefusesServersItCannotVerifyAndPlainHttp) {
  server->set_routes({{"/a", {{"body", "secret"}}}});
  // Every address is allowed here, so a refusal can only come from the connection and not from the
  // list of prefixes.
  auto any = [](std::string_view) { return true; };
  struct Case {
    const char* what;
    std::string url;
    std::string ca_file;
  };
  // An empty ca_file leaves the system's own authorities, which do not know the test server. The
  // second case trusts the CA but uses a host name that the certificate lacks.
  const Case cases[] = {
      {"a CA the system does not know", url("/a"), ""},
      {"a host name the certificate does not carry", "https://nosan.localhost:" + std::to_string(server->port()) + "/a",
       server->ca_file()},
      {"plain http", "http://localhost:" + std::to_string(server->port()) + "/a", server->ca_file()},
  };
  for (const auto& c : cases) {
    auto cfg = config();
    cfg.allowed = any;
    cfg.ca_file = c.ca_file;
    auto r = HttpClient(cfg).get(c.url);
    ASSERT_FALSE(r) << c.what;
    EXPECT_EQ(r.error().kind, Kind::Transport) << c.what;
    EXPECT_FALSE(r.error().text.empty()) << c.what;
  }
  EXPECT_EQ(server->take_requests().size(), 0u);  // no request ever reached the handler
}

TEST_F(HttpClientTest, FollowsRedirectsByHandOnlyWhereAllowed) {
  // The chain from /r1 has three redirects and ends at /end. The one from /q1 would need a fourth,
  // from /q4, and is stopped there. The targets switch between the two allowed hosts, so each hop
  // is checked anew.
  server->set_routes({
      {"/r1", redirect(url("/r2", "www.localhost"))},
      {"/r2", redirect(url("/r3"), 301)},
      {"/r3", redirect(url("/end", "www.localhost"), 307)},
      {"/q1", redirect(url("/q2"))},
      {"/q2", redirect(url("/q3"))},
      {"/q3", redirect(url("/q4"))},
      {"/q4", redirect(url("/end"))},
      {"/away", redirect(url("/end", "other.localhost"))},
      {"/relative", redirect("/end")},
      {"/nowhere", {{"status", 302}}},
      {"/end", {{"body", "end"}}},
  });
  struct Case {
    const char* path;
    std::optional<Kind> failure;  // none: the answer "end"
    int requests;                 // that the server saw
  };
  // The fourth request of /q1 is still sent, as its answer is what shows that there is one
  // redirect too many. "/end" alone matches no allowed prefix, so a relative target counts as not
  // allowed and is not resolved. In the last three cases nothing is sent after the first request.
  const Case cases[] = {
      {"/r1", std::nullopt, 4},  // three redirects, the fourth request answers
      {"/q1", Kind::TooManyRedirects, 4},
      {"/away", Kind::NotAllowed, 1},
      {"/relative", Kind::NotAllowed, 1},
      {"/nowhere", Kind::MissingLocation, 1},
  };
  for (const auto& c : cases) {
    auto r = HttpClient(config()).get(url(c.path));
    if (c.failure) {
      ASSERT_FALSE(r) << c.path;
      EXPECT_EQ(r.error().kind, *c.failure) << c.path;
      // The client's own count of requests must agree with what the server saw.
      EXPECT_EQ(r.error().requests, c.requests) << c.path;
    } else {
      ASSERT_TRUE(r) << c.path << ": " << r.error().text;
      EXPECT_EQ(r->body, "end");
    }
    EXPECT_EQ(server->take_requests().size(), static_cast<std::size_t>(c.requests)) << c.path;
  }
  auto away = HttpClient(config()).get(url("/away"));
  EXPECT_EQ(away.error().text, url("/end", "other.localhost"));  // names the refused target
}

TEST_F(HttpClientTest, TakesAtMostTheCapAndNeverDecodes) {
  const std::string not_gzip = "not really gzip";  // decoding it would fail
  // Without an HttpBody the cap is 65,536 bytes. A body of exactly that size is whole, and one
  // byte more sets `cut`.
  server->set_routes({
      {"/exact", {{"fill", {{"text", "abc"}, {"bytes", 65536}}}}},
      {"/over", {{"fill", {{"text", "abc"}, {"bytes", 65537}}}}},
      {"/chunked", {{"fill", {{"text", "z"}, {"bytes", 100}}}, {"contentLength", nullptr}}},
      {"/gz", {{"body", not_gzip}, {"headers", {{"content-encoding", "gzip"}}}}},
  });
  HttpClient client(config());
  auto exact = client.get(url("/exact"));
  ASSERT_TRUE(exact);
  EXPECT_EQ(exact->body.size(), 65536u);
  EXPECT_FALSE(exact->cut);

  auto over = client.get(url("/over"));
  ASSERT_TRUE(over) << over.error().text;  // cut, not a failure
  EXPECT_TRUE(over->cut);
  EXPECT_EQ(over->body.size(), 65536u);
  // Counts the bytes taken up to the cap, not the 65,537 that the server offered.
  EXPECT_EQ(over->received, 65536u);

  // This route sends no length, so the client cannot know beforehand that 100 bytes are coming and
  // has to stop while they arrive.
  auto chunked = client.get(url("/chunked"), HttpBody{.cap = 10});
  ASSERT_TRUE(chunked);
  EXPECT_TRUE(chunked->cut);
  EXPECT_EQ(chunked->body, std::string(10, 'z'));

  auto gz = client.get(url("/gz"));
  ASSERT_TRUE(gz) << gz.error().text;
  // The header says gzip, but the bytes are handed over as they came.
  EXPECT_EQ(gz->body, not_gzip);
}

TEST_F(HttpClientTest, StreamsToTheCallerUntilItRefuses) {
  constexpr int kBytes = 300'000;
  server->set_routes({{"/big", {{"fill", {{"text", "0123456789"}, {"bytes", kBytes}}}, {"chunkBytes", 65536}}}});
  HttpClient client(config());

  std::string seen_length;
  std::size_t total = 0;
  int pieces = 0;
  // With on_data set, the pieces go to the callback and the returned body stays empty. The cap
  // lies well above the 300,000 bytes, so it plays no part here.
  auto streamed = client.get(url("/big"), HttpBody{
                                              .cap = 1'000'000,
                                              .on_head = [&](const HttpHead& h) -> Status {
                                                seen_length = h.header("content-length").value_or("");
                                                // on_head must run before the first piece, so a
                                                // caller can refuse by the announced length before
                                                // it stores anything.
                                                EXPECT_EQ(total, 0u);
                                                return ok();
                                              },
                                              .on_data = [&](std::string_view piece) -> Status {
                                                total += piece.size();
                                                ++pieces;
                                                return ok();
                                              },
                                          });
  ASSERT_TRUE(streamed) << streamed.error().text;
  EXPECT_EQ(seen_length, std::to_string(kBytes));
  EXPECT_EQ(total, static_cast<std::size_t>(kBytes));
  EXPECT_EQ(streamed->received, static_cast<std::uint64_t>(kBytes));
  EXPECT_TRUE(streamed->body.empty());
  // How the body is divided is up to the transport, so the test asks for more than one piece and
  // not for a number.
  EXPECT_GT(pieces, 1);

  bool data_seen = false;
  auto refused_head = client.get(url("/big"), HttpBody{
                                                  .on_head = [](const HttpHead&) -> Status { return fail("too big"); },
                                                  .on_data = [&](std::string_view) -> Status {
                                                    data_seen = true;
                                                    return ok();
                                                  },
                                              });
  ASSERT_FALSE(refused_head);
  // An error from a callback ends the transfer with the kind Stopped and keeps the callback's own
  // message, which sets it apart from a failure of the network. After a refused head no data may
  // be passed on.
  EXPECT_EQ(refused_head.error().kind, Kind::Stopped);
  EXPECT_EQ(refused_head.error().text, "too big");
  EXPECT_FALSE(data_seen);

  // The same holds when the refusal comes in the middle of the body.
  auto refused_data = client.get(url("/big"), HttpBody{
                                                  .cap = 1'000'000,
                                                  .on_data = [](std::string_view) -> Status { return fail("disk full"); },
                                              });
  ASSERT_FALSE(refused_data);
  EXPECT_EQ(refused_data.error().kind, Kind::Stopped);
  EXPECT_EQ(refused_data.error().text, "disk full");
}

TEST_F(HttpClientTest, AnswersErrorStatusesWithoutReadingTheirBody) {
  server->set_routes({{"/gone", {{"status", 410}, {"fill", {{"text", "x"}, {"bytes", 1'000'000}}}}}});
  // This callback would turn the request into a failure if it were called, so a successful result
  // shows that on_head is skipped for status 410. The large body is not returned either.
  auto refuse = [](const HttpHead&) -> Status { return fail("not for errors"); };
  auto r = HttpClient(config()).get(url("/gone"), HttpBody{.on_head = refuse});
  ASSERT_TRUE(r) << r.error().text;
  EXPECT_EQ(r->head.status, 410);
  EXPECT_TRUE(r->body.empty());
}

// A time-out that a case needs the head to beat is the fixture's five seconds, so that
// a busy machine's slow handshake never passes for a server that went silent.
TEST_F(HttpClientTest, GivesUpOnSilentSlowAndBrokenServers) {
  // /hang sends 10 of 1000 bytes and then falls silent, /drop closes after 100, and /short
  // announces 10 bytes but sends 3. These three fail inside the body, while /late, /garbage and
  // /hangup fail before there is a head.
  server->set_routes({
      {"/late", {{"delayMs", 60'000}, {"body", "late"}}},
      {"/hang", {{"fill", {{"text", "h"}, {"bytes", 1000}}}, {"hangAfter", 10}}},
      {"/trickle", {{"fill", {{"text", "t"}, {"bytes", 1000}}}, {"chunkBytes", 1}, {"chunkDelayMs", 100}}},
      {"/drop", {{"fill", {{"text", "d"}, {"bytes", 1000}}}, {"dropAfter", 100}}},
      {"/short", {{"body", "abc"}, {"contentLength", 10}}},
      {"/garbage", {{"raw", "hello there\r\n\r\n"}}},
      {"/hangup", {{"drop", true}}},
  });
  // `in_body` tells whether the failure came after the head. An empty `text` is found in any
  // message, so those cases check the kind and the place alone.
  struct Case {
    std::string url;
    bool in_body;
    std::string text;  // part of the message, when given
    std::function<void(HttpConfig&)> adjust = [](HttpConfig&) {};
  };
  // /trickle sends one byte every 100 ms and would need about 100 seconds for its 1000 bytes. Each
  // gap is far below the read time-out of five seconds, so only the deadline can end it. The last
  // address has a port on which nothing listens.
  const Case cases[] = {
      {url("/late"), false, "nothing arrived for 300 ms", [](HttpConfig& c) { c.read_timeout = 300ms; }},
      {url("/hang"), true, "nothing arrived for 5 seconds"},
      // never silent for long, but past the deadline
      {url("/trickle"), true, "timed out after", [](HttpConfig& c) { c.deadline = 5s; }},
      {url("/drop"), true, ""},
      {url("/short"), true, ""},
      {url("/garbage"), false, ""},
      {url("/hangup"), false, ""},
      {"https://localhost:" + std::to_string(testing::unused_port()) + "/", false, ""},
  };
  for (const auto& c : cases) {
    auto cfg = config();
    // The unused port is outside the fixture's prefixes, so the list is opened for the failure to
    // come from the connection.
    cfg.allowed = [](std::string_view) { return true; };
    // Runs after the defaults are in place, so a case changes one limit and keeps the others.
    c.adjust(cfg);
    auto r = HttpClient(cfg).get(c.url);
    ASSERT_FALSE(r) << c.url;
    EXPECT_EQ(r.error().kind, Kind::Transport) << c.url;
    EXPECT_EQ(r.error().in_body, c.in_body) << c.url << ": " << r.error().text;
    EXPECT_NE(r.error().text.find(c.text), std::string::npos) << c.url << ": " << r.error().text;
  }
}

}  // namespace
}  // namespace vl

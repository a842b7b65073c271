/*
 * Tests the update check from its text rules up to whole fetches over HTTPS. The first tests call
 * the helpers for links, versions, text cleaning and JSON directly, with tables of inputs and
 * results. The FetchUpdateInfo tests then set routes on one local server shared by the suite, run
 * fetch_update_info against it, and compare the returned info or the exact error message. Where it
 * matters they also count the requests the server saw, which requires the record to be emptied
 * between checks.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/update_check.h"
#include "support/https_server.h"

using namespace std::chrono_literals;

namespace vl {
namespace {

// Enough for the link rules, which look at text and need no server.
const UpdateSite kSite{.host = "vesperlumen.example"};

TEST(IsSiteUrl, AcceptsOnlyHttpsLinksOnTheTwoHosts) {
  // The prefix is 28 bytes, so the path gets 472 letters and the link is exactly 500 bytes, the
  // longest accepted. One more letter is refused.
  const std::string long_path(500 - std::string("https://vesperlumen.example/").size(), 'a');
  struct Case {
    std::string text;
    bool site;
  };
  // The scheme and host are compared as written, so upper case is refused. The host must be
  // followed by the end of the text, a slash, a question mark or a hash; that is why
  // "vesperlumen.example.evil" and an added port fail. An @ is refused even in the path, as are
  // spaces, DEL and non-ASCII characters.
  const Case cases[] = {
      {"https://vesperlumen.example", true},
      {"https://vesperlumen.example/updates/latest.json", true},
      {"https://www.vesperlumen.example/dl/vl.tar.gz", true},
      {"https://vesperlumen.example?x=1", true},
      {"https://vesperlumen.example#top", true},
      {"https://vesperlumen.example/" + long_path, true},  // 500 bytes
      {"https://vesperlumen.example/" + long_path + "a", false},
      {"http://vesperlumen.example/", false},
      {"HTTPS://vesperlumen.example/", false},
      {"https://VesperLumen.example/", false},
      {"https://vesperlumen.example:443/", false},
      {"https://vesperlumen.example./", false},
      {"https://user@vesperlumen.example/", false},
      {"https://vesperlumen.example/a@b", false},
      {"https://vesperlumen.example.evil/", false},
      {"https://evil.example/?vesperlumen.example", false},
      {"https://wwww.vesperlumen.example/", false},
      {" https://vesperlumen.example/", false},
      {"https://vesperlumen.example/a b", false},
      {"https://vesperlumen.example/\x7f", false},
      {"https://vesperlumen.example/\u00e9", false},
      {"", false},
  };
  for (const auto& c : cases) EXPECT_EQ(is_site_url(kSite, c.text), c.site) << c.text;
  // site_link trims before it checks, so white space that is_site_url refuses is accepted here and
  // left out of the result.
  EXPECT_EQ(site_link(kSite, "  https://vesperlumen.example/x \n"), "https://vesperlumen.example/x");
  EXPECT_EQ(site_link(kSite, "https://other.example/x"), std::nullopt);
  EXPECT_EQ(site_link(kSite, ""), std::nullopt);
}

TEST(ParseAppVersion, ReadsThreeNumbersAndAReleaseFlag) {
  struct Case {
    const char* text;
    std::optional<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, bool>> parsed;
  };
  // Lower-case v's in front are skipped, however many the table gives, but a capital V is not. A
  // "-" or "+" after the third number clears the release flag, even with nothing behind it. The
  // largest 64-bit number still parses; one more gives no version instead of wrapping round to 0.
  const Case cases[] = {
      {"0.1.0", {{0, 1, 0, true}}},
      {"v1.2.3", {{1, 2, 3, true}}},
      {"vv1.2.3", {{1, 2, 3, true}}},
      {" \t1.2.3\n", {{1, 2, 3, true}}},
      {"01.002.0003", {{1, 2, 3, true}}},
      {"1.2.3-rc.1", {{1, 2, 3, false}}},
      {"1.2.3+build.5", {{1, 2, 3, false}}},
      {"1.2.3-", {{1, 2, 3, false}}},
      {"18446744073709551615.0.0", {{18446744073709551615ull, 0, 0, true}}},
      {"18446744073709551616.0.0", std::nullopt},
      {"V1.2.3", std::nullopt},
      {"1.2", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"1..3", std::nullopt},
      {"1.2.x", std::nullopt},
      {"1.2.3 -rc", std::nullopt},
      {"+1.2.3", std::nullopt},
      {"-1.2.3", std::nullopt},
      {"1.2.\u0663", std::nullopt},  // an Arabic-Indic digit is no digit here
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    auto v = parse_app_version(c.text);
    // Must be an ASSERT: once both sides agree, a parsed version guarantees that c.parsed can be
    // dereferenced below.
    ASSERT_EQ(v.has_value(), c.parsed.has_value()) << c.text;
    if (v) {
      EXPECT_EQ(std::tuple(v->major, v->minor, v->patch, v->release), *c.parsed) << c.text;
    }
  }
  // Leading zeros do not change a number, and an empty part is no number at all, just as "1..3" is
  // no version.
  EXPECT_EQ(next_version_part("007"), 7u);
  EXPECT_EQ(next_version_part(""), std::nullopt);
}

TEST(IsNewer, ComparesNumbersThenRelease) {
  struct Case {
    const char* offered;
    const char* running;
    bool newer;
  };
  // Parts compare as numbers, so 0.10.0 is newer than 0.9.0 although it sorts first as text. With
  // equal numbers a release beats a pre-release, but rc.2 is not newer than rc.1, because the text
  // of the suffix plays no part.
  const Case cases[] = {
      {"1.2.3", "0.1.0", true},      {"0.1.0", "0.1.0", false},        {"0.1.0-rc.1", "0.1.0", false},
      {"0.1.0", "0.1.0-beta", true}, {"0.1.0-rc.2", "0.1.0-rc.1", false}, {"0.2.0-rc.1", "0.1.9", true},
      {"0.1.0", "0.1.1", false},     {"1.0.0", "0.99.99", true},       {"0.10.0", "0.9.0", true},
  };
  // Both results are dereferenced unchecked, so a new case here needs versions that parse.
  for (const auto& c : cases)
    EXPECT_EQ(is_newer(*parse_app_version(c.offered), *parse_app_version(c.running)), c.newer)
        << c.offered << " vs " << c.running;
}

TEST(CleanText, DropsControlsCutsThenTrims) {
  struct Case {
    std::string text;
    std::size_t max;
    std::string expected;
  };
  // The order of the three steps shows in the results. "  x  " cut to 3 is "  x", which trims to
  // "x"; trimming first would give the same here, but "abc  def" cut to 5 leaves "abc  ", and just
  // a trim after the cut removes those spaces. Newlines survive, while tabs and carriage returns
  // are dropped.
  const Case cases[] = {
      {"a\tb\nc\r\n", 100, "ab\nc"},
      {"x\x7fy\u0085z\u00a0", 100, "xyz"},  // DEL and NEL dropped; a trailing no-break space trimmed
      {"2025-01-01 (a long date text)", 20, "2025-01-01 (a long d"},
      {"  x  ", 3, "x"},          // cut first, so the result is shorter
      {"abc  def", 5, "abc"},
      {"\u0d05\u0d06\u0d07", 2, "\u0d05\u0d06"},  // counted in characters, not bytes
      {"\x01\x02\x03" "abc", 3, "abc"},              // dropped characters do not count
  };
  for (const auto& c : cases) EXPECT_EQ(clean_text(c.text, c.max), c.expected) << c.text;
}

TEST(LatestFromJson, ReadsEveryKeyStrictly) {
  // Unknown keys are ignored whatever their type: "other", "download" and "extra" hold no strings,
  // yet the document is read.
  auto all = latest_from_json(R"( {"version":"1.2.3","released":"today","notes":"n","page":"p",
      "downloads":{"windows":"w","macos":"m","linux":"l","other":5},"download":7,"extra":[1]} )");
  ASSERT_TRUE(all) << all.error();
  EXPECT_EQ(all->version, "1.2.3");
  EXPECT_EQ(all->released, "today");
  EXPECT_EQ(all->notes, "n");
  EXPECT_EQ(all->page, "p");
  EXPECT_EQ(all->downloads.for_windows, "w");
  EXPECT_EQ(all->downloads.for_macos, "m");
  EXPECT_EQ(all->downloads.for_linux, "l");
  // Missing keys are no error at this level and leave empty strings. The refusal of a feed without
  // a version comes later, in fetch_update_info.
  auto empty = latest_from_json("{}");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->version, "");

  // A known key must hold the right type, and null does not count as missing. A repeated key fails
  // at either level, so it can't matter which of two values would win. Text after the object and
  // an object that is not closed fail too.
  const char* invalid[] = {
      R"({"version":"1.2.3","version":"1.2.4"})",
      R"({"downloads":{"linux":"a","linux":"b"}})",
      R"({"version":null})",
      R"({"version":1})",
      R"({"notes":["a"]})",
      R"({"released":false})",
      R"({"page":{}})",
      R"({"downloads":"https://x"})",
      R"({"downloads":null})",
      R"({"downloads":{"windows":5}})",
      R"({"downloads":{"linux":null}})",
      R"(["1.2.3"])",
      R"({"version":"1.2.3"} x)",
      R"({"version":"1.2.3")",
      "",
  };
  for (const char* text : invalid) EXPECT_FALSE(latest_from_json(text)) << text;
}

TEST(UpdateInfoJson, WritesEveryKeyInOrder) {
  // Comparing the dumped text, not the parsed value, is what checks the key order. An absent
  // download is written as null, whereas unset released and notes stay as empty strings.
  OJson j = update_info_json(UpdateInfo{.current = "0.1.0", .newer = true, .version = "1.0.0", .page = "https://p"});
  EXPECT_EQ(j.dump(),
            R"({"current":"0.1.0","newer":true,"version":"1.0.0","released":"","notes":"",)"
            R"("download":null,"page":"https://p"})");
}

TEST(ReleaseUpdateSite, TheDefaultBuildHonestlyReportsBeingOffline) {
  UpdateSite site = release_update_site();
  EXPECT_FALSE(site.host.empty());
  EXPECT_EQ(site.connect_timeout, 5s);
  EXPECT_EQ(site.read_timeout, 10s);
  // The skip leaves the test here, after the host and time-outs were checked for every build. The
  // ".invalid" domain is reserved and does not resolve, so the fetch below must fail without a
  // server.
  if (!site.host.ends_with(".invalid")) GTEST_SKIP() << "this build names a real site";
  auto r = fetch_update_info(site, "0.1.0");
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Could not reach " + site.host + ".");
}

// Against the local HTTPS server: the site is "localhost:PORT" and "www.localhost:PORT".
class FetchUpdateInfo : public ::testing::Test {
 protected:
  // Starting the server once for the suite spares each test that work. Routes and recorded
  // requests therefore outlive a test unless they are replaced or taken.
  static void SetUpTestSuite() { server = new testing::HttpsServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }
  // Throws away requests left by the previous test, so that counts start from zero.
  void SetUp() override { server->take_requests(); }

  // Returns a fresh value on each call, so a test can change its copy without affecting the
  // others. The CA file is what lets the client accept the server's certificate.
  static UpdateSite site() {
    return UpdateSite{.host = server->host(), .ca_file = server->ca_file(), .read_timeout = 10s, .deadline = 30s};
  }
  static std::string url(std::string_view path, std::string_view host = "localhost") { return server->url(path, host); }
  // Serves one feed answer and runs the check against it.
  static Result<std::optional<UpdateInfo>> check(const Json& feed_route, std::string_view running = "0.1.0") {
    // The route has to be in place before the fetch, which runs to its end in the next line.
    server->set_routes({{"/updates/latest.json", feed_route}});
    return fetch_update_info(site(), running);
  }
  static Json feed(const Json& doc) { return {{"body", doc.dump()}}; }
  static Json redirect(const std::string& to) { return {{"status", 302}, {"headers", {{"location", to}}}}; }
  // Gives a text for success as well, so a check that expected a failure prints a readable
  // difference instead of asking a successful result for its error.
  static std::string message(const Result<std::optional<UpdateInfo>>& r) { return r ? "(no failure)" : r.error().message; }

  static testing::HttpsServer* server;
};
// A static member declared in the class needs this one definition outside it. It stays null until
// SetUpTestSuite runs.
testing::HttpsServer* FetchUpdateInfo::server = nullptr;

TEST_F(FetchUpdateInfo, FindsANewerVersionAndItsLinuxDownload) {
  // The values are chosen to be changed on the way: the version loses its spaces and its v, the
  // date text is cut to 20 characters, and the tab in the notes disappears while the newline
  // stays. The download link uses the www host, which counts as the site.
  auto r = check(feed({
      {"version", " v1.2.3 "},
      {"released", "2025-03-01, a Saturday!"},
      {"notes", "Faster.\tSafer.\nAnd kinder."},
      {"downloads", {{"windows", url("/dl/setup.exe")}, {"linux", url("/dl/vl.tar.gz", "www.localhost")}}},
      {"page", url("/releases/1.2.3")},
  }));
  ASSERT_TRUE(r) << r.error();
  ASSERT_TRUE(*r);
  EXPECT_EQ(update_info_json(**r), OJson({
                                       {"current", "0.1.0"},
                                       {"newer", true},
                                       {"version", "1.2.3"},
                                       {"released", "2025-03-01, a Saturd"},
                                       {"notes", "Faster.Safer.\nAnd kinder."},
                                       {"download", url("/dl/vl.tar.gz", "www.localhost")},
                                       {"page", url("/releases/1.2.3")},
                                   }));
  // Taken after the single check, so a size of 1 shows that the feed was fetched once. The user
  // agent carries the running version that was passed in.
  Json seen = server->take_requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["path"], "/updates/latest.json");
  EXPECT_EQ(seen[0]["headers"]["accept"], "application/json");
  EXPECT_EQ(seen[0]["headers"]["user-agent"], "VesperLumen/0.1.0");
}

TEST_F(FetchUpdateInfo, JudgesTheOfferedVersion) {
  struct Case {
    Json version;
    const char* running;
    std::optional<bool> newer;  // none: "has no valid version"
  };
  // A suffix matters in both directions: a pre-release offered to its own release is not newer,
  // but the release offered to a beta is. Offered text that does not parse is a failure, unlike an
  // unreadable running version.
  const Case cases[] = {
      {"0.1.0", "0.1.0", false},
      {"0.1.0-rc.1", "0.1.0", false},
      {"0.1.0", "0.1.0-beta", true},
      {"vv2.0.0", "0.1.0", true},
      {"1.0.0", "not a version", false},  // a running version that does not parse is never older
      {"1.2", "0.1.0", std::nullopt},
      {"V1.2.3", "0.1.0", std::nullopt},
      {"", "0.1.0", std::nullopt},
  };
  for (const auto& c : cases) {
    auto r = check(feed({{"version", c.version}}), c.running);
    if (!c.newer) {
      EXPECT_EQ(message(r), "The update file has no valid version.") << c.version;
      continue;
    }
    // Two levels are checked: the fetch succeeded, and it found a feed. Without both, the
    // dereferences below would be invalid.
    ASSERT_TRUE(r && *r) << c.version << ": " << message(r);
    EXPECT_EQ((*r)->newer, *c.newer) << c.version << " vs " << c.running;
    EXPECT_EQ((*r)->current, c.running);
  }
  // A feed with no version key ends in the same message as an empty version.
  EXPECT_EQ(message(check(feed({{"notes", "no version"}}))), "The update file has no valid version.");
}

TEST_F(FetchUpdateInfo, KeepsOnlyLinksOnTheSite) {
  // The download link has the right port but another host name. It is dropped without failing the
  // check, and the page link beside it is kept.
  auto r = check(feed({
      {"version", "1.0.0"},
      {"downloads", {{"linux", "https://" + server->host("other.localhost") + "/vl.tar.gz"}}},
      {"page", url("/releases")},
  }));
  ASSERT_TRUE(r && *r) << message(r);
  EXPECT_EQ((*r)->download, std::nullopt);
  EXPECT_EQ((*r)->page, url("/releases"));
}

TEST_F(FetchUpdateInfo, CleansAndCutsTheVersionText) {
  // The control character goes first and does not count towards the limit. What remains is cut to
  // 64 characters: 10 of "1.0.0-beta" and 54 x's. The long suffix still parses as a pre-release.
  auto r = check(feed({{"version", "1.0.0-beta\u0007" + std::string(100, 'x')}}));
  ASSERT_TRUE(r && *r) << message(r);
  EXPECT_EQ((*r)->version, "1.0.0-beta" + std::string(54, 'x'));
}

TEST_F(FetchUpdateInfo, NoFeedYetIsNoFailure) {
  // Both statuses give a successful result with nothing in it, which callers must tell apart from
  // an error. The body sent along is not parsed as a feed.
  for (int status : {404, 410}) {
    auto r = check({{"status", status}, {"body", "not here"}});
    ASSERT_TRUE(r) << status << ": " << r.error();
    EXPECT_EQ(*r, std::nullopt) << status;
  }
  const std::string site_name = server->host();
  // These statuses are failures, and the message names the host with its port and the status.
  for (int status : {400, 403, 500, 503})
    EXPECT_EQ(message(check({{"status", status}})), site_name + " answered with an error (" + std::to_string(status) + ").");
}

TEST_F(FetchUpdateInfo, ReportsUnreadableAndInvalidFeeds) {
  struct Case {
    const char* what;
    Json route;
    const char* expected;
  };
  // Two messages divide the cases: bytes that arrive as text but break the feed's rules are "not
  // valid", while bad encoding or a body that ends early "could not be read". In the last case the
  // JSON is complete by itself; it fails because the announced length of 400 is not reached.
  const Case cases[] = {
      {"duplicate key", {{"body", R"({"version":"1.0.0","version":"2.0.0"})"}}, "The update file is not valid."},
      {"version null", {{"body", R"({"version":null})"}}, "The update file is not valid."},
      {"notes a number", {{"body", R"({"version":"1.0.0","notes":12})"}}, "The update file is not valid."},
      {"downloads a text", {{"body", R"({"version":"1.0.0","downloads":"x"})"}}, "The update file is not valid."},
      {"an HTML page", {{"body", "<html>hello</html>"}}, "The update file is not valid."},
      {"empty", {{"body", ""}}, "The update file is not valid."},
      {"not UTF-8", {{"bodyBase64", "eyJ2ZXJzaW9uIjoiMS4wLjAiLCJub3RlcyI6Iv8ifQ=="}}, "The update file could not be read."},
      {"cut off in the body", {{"body", R"({"version":"1.0.0"})"}, {"contentLength", 400}}, "The update file could not be read."},
  };
  for (const auto& c : cases) EXPECT_EQ(message(check(c.route)), c.expected) << c.what;
}

TEST_F(FetchUpdateInfo, ReadsAtMost64KiB) {
  constexpr std::size_t kCap = 65536;
  const std::string head = R"({"version":"1.0.0","notes":")";
  // Pads the notes so that the whole document has the requested size; the 2 stands for the closing
  // quote and brace. The head is 28 bytes, so a document of 65536 bytes holds 65506 n's.
  auto doc_of = [&](std::size_t size) { return head + std::string(size - head.size() - 2, 'n') + "\"}"; };

  auto exact = check({{"body", doc_of(kCap)}});
  EXPECT_TRUE(exact && *exact) << message(exact);
  // The body is 71,000 bytes, but just spaces lie beyond the cap, so the part that is read is
  // still a whole document.
  auto white_after = check({{"body", doc_of(1000) + std::string(70'000, ' ')}});
  EXPECT_TRUE(white_after && *white_after) << message(white_after);
  // One byte over the cap loses the closing brace. The result is reported as broken JSON, with no
  // message of its own for size.
  EXPECT_EQ(message(check({{"body", doc_of(kCap + 1)}})), "The update file is not valid.");
  // A three-byte character that starts two bytes before the cap is split by it.
  std::string split = head + std::string(kCap - 2 - head.size(), 'n') + "\u0d05" + "\"}";
  // Two of the character's three bytes fall inside the cap. Incomplete UTF-8 makes this a reading
  // error, not a parsing error like the case above.
  EXPECT_EQ(message(check({{"body", split}})), "The update file could not be read.");
}

TEST_F(FetchUpdateInfo, FollowsRedirectsOnlyWithinTheSite) {
  const std::string site_name = server->host();
  const std::string ok_feed = Json{{"version", "1.0.0"}}.dump();
  const std::string moved = "The update file moved somewhere that is not " + site_name + ".";
  const std::string too_many = "The update file redirected too many times.";
  const std::string port = std::to_string(server->port());
  struct Case {
    const char* what;
    Json routes;
    std::string expected;  // empty: the feed is read
    int requests;
  };
  // Three redirects are followed, which makes four requests with the first. A fourth redirect is
  // answered but not followed, and the limit is judged before its location, so a missing one still
  // gives the "too many" message. A target off the site ends the check after one request. Relative
  // paths are refused as well, not resolved against the current address. The other-port case puts
  // a 1 in front of the real port.
  const Case cases[] = {
      {"three within the site",
       {{"/updates/latest.json", redirect(url("/a", "www.localhost"))},
        {"/a", redirect(url("/b"))},
        {"/b", redirect(url("/c", "www.localhost"))},
        {"/c", {{"body", ok_feed}}}},
       "", 4},
      {"a fourth redirect",
       {{"/updates/latest.json", redirect(url("/a"))},
        {"/a", redirect(url("/b"))},
        {"/b", redirect(url("/c"))},
        {"/c", redirect(url("/d"))},
        {"/d", {{"body", ok_feed}}}},
       too_many, 4},
      {"a fourth without location",
       {{"/updates/latest.json", redirect(url("/a"))},
        {"/a", redirect(url("/b"))},
        {"/b", redirect(url("/c"))},
        {"/c", {{"status", 302}}}},
       too_many, 4},
      {"to plain http", {{"/updates/latest.json", redirect("http://" + site_name + "/a")}}, moved, 1},
      {"to another host", {{"/updates/latest.json", redirect(url("/a", "other.localhost"))}}, moved, 1},
      {"to another port", {{"/updates/latest.json", redirect("https://localhost:1" + port + "/a")}}, moved, 1},
      {"with a user part", {{"/updates/latest.json", redirect("https://me@" + site_name + "/a")}}, moved, 1},
      {"to an upper-case host", {{"/updates/latest.json", redirect("https://LOCALHOST:" + port + "/a")}}, moved, 1},
      {"to a relative path", {{"/updates/latest.json", redirect("/a")}}, moved, 1},
      {"without location", {{"/updates/latest.json", {{"status", 301}}}}, moved, 1},
  };
  for (const auto& c : cases) {
    server->set_routes(c.routes);
    auto r = fetch_update_info(site(), "0.1.0");
    if (c.expected.empty())
      EXPECT_TRUE(r && *r) << c.what << ": " << message(r);
    else
      EXPECT_EQ(message(r), c.expected) << c.what;
    // Besides checking that a refused target was not requested, this empties the record for the
    // next case.
    EXPECT_EQ(server->take_requests().size(), static_cast<std::size_t>(c.requests)) << c.what;
  }
}

TEST_F(FetchUpdateInfo, CannotReachWhatItCannotTrustOrThatStaysSilent) {
  const std::string unreachable = "Could not reach " + server->host() + ".";
  server->set_routes({{"/updates/latest.json", feed({{"version", "1.0.0"}})}});
  // The same feed would succeed with the test CA, so the missing CA file alone causes this
  // failure.
  auto untrusted = site();
  untrusted.ca_file.clear();  // the system's store does not know the test CA
  EXPECT_EQ(message(fetch_update_info(untrusted, "0.1.0")), unreachable);

  // Silent before the head: far longer than the read time-out, however slow the machine.
  auto impatient = site();
  // 300 ms against an answer delayed by 60 seconds: the read time-out ends the wait well before
  // the 30-second deadline of site().
  impatient.read_timeout = 300ms;
  server->set_routes({{"/updates/latest.json", {{"delayMs", 60'000}, {"body", "{}"}}}});
  EXPECT_EQ(message(fetch_update_info(impatient, "0.1.0")), unreachable);
  // Silent in the body: the read time-out leaves the head seconds to arrive first.
  auto silent_body = site();
  silent_body.read_timeout = 5s;
  // The head arrives here and the body then stalls, so the message changes from not reaching the
  // site to not reading the file.
  server->set_routes({{"/updates/latest.json", {{"body", std::string(100, ' ')}, {"hangAfter", 10}}}});
  EXPECT_EQ(message(fetch_update_info(silent_body, "0.1.0")), "The update file could not be read.");
  // An answer that is not HTTP has no usable head and is reported like a failed connection.
  server->set_routes({{"/updates/latest.json", {{"raw", "nonsense\r\n\r\n"}}}});
  EXPECT_EQ(message(fetch_update_info(site(), "0.1.0")), unreachable);

  auto offline = site();
  // The expected message is built from this changed host, not from the server's, because the error
  // names the site that was asked.
  offline.host = "localhost:" + std::to_string(testing::unused_port());
  EXPECT_EQ(message(fetch_update_info(offline, "0.1.0")), "Could not reach " + offline.host + ".");
}

}  // namespace
}  // namespace vl

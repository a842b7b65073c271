/*
 * Follows the path from catalogue text to the list the page gets: parse_catalogue reads the
 * document, catalogue_download decides whether an entry can be offered, and remote_from_catalogue
 * builds the offer. The plain tests call these directly, without a network. The RemoteBibles tests
 * run the remote_bibles command against a local HTTPS server, setting its routes before each call
 * and in some cases reading back the requests it saw. The whole suite shares that server, so
 * routes and recorded requests carry over unless they are replaced or taken.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "bible/catalogue.h"
#include "bible/catalogue_client.h"
#include "catalogue_env.h"

using namespace std::chrono_literals;

namespace vl::bible {
namespace {

// The trailing slash is part of the rule: without it, files.example.invalid.evil would match as a
// prefix. Names under .invalid never resolve, which is enough for tests that only inspect text.
constexpr std::string_view kFiles = "https://files.example.invalid/";

// Passing nullopt for downloadable stands for an entry that lacks the key, which has to be refused
// just like false.
Remote offered(std::string url, std::optional<bool> downloadable = true) {
  return Remote{.title = "T", .language = "English", .downloadable = downloadable, .download_url = std::move(url)};
}

TEST(CatalogueFilter, OffersOnlyDownloadableBibleFilesOnTheDownloadHost) {
  struct Case {
    const char* what;
    Remote entry;
    std::optional<std::string> id;
  };
  const std::string f(kFiles);
  // The id is the last path segment without ".sqlite", so v1/files/kjv_1611.sqlite gives kjv_1611.
  // Accepted ids here hold lower-case letters, digits and underscores. The name crossrefs has that
  // form too and is refused all the same, since a Bible stored under it would clash with the cross
  // reference file.
  const Case cases[] = {
      {"in a folder", offered(f + "v1/files/kjv_1611.sqlite"), "kjv_1611"},
      {"at the top", offered(f + "web.sqlite"), "web"},
      {"a digit id", offered(f + "x/7.sqlite"), "7"},
      {"downloadable false", offered(f + "web.sqlite", false), std::nullopt},
      {"downloadable missing", offered(f + "web.sqlite", std::nullopt), std::nullopt},
      {"no url", Remote{.title = "T", .language = "English", .downloadable = true}, std::nullopt},
      {"on the catalogue host", offered("https://api.example.invalid/web.sqlite"), std::nullopt},
      {"another host", offered("https://files.example.invalid.evil/web.sqlite"), std::nullopt},
      {"host in other case", offered("https://FILES.example.invalid/web.sqlite"), std::nullopt},
      {"plain http", offered("http://files.example.invalid/web.sqlite"), std::nullopt},
      {"upper case id", offered(f + "Web.sqlite"), std::nullopt},
      {"a dash", offered(f + "web-2.sqlite"), std::nullopt},
      {"a dot", offered(f + "web.2.sqlite"), std::nullopt},
      {"a query", offered(f + "web.sqlite?v=2"), std::nullopt},
      {"suffix in upper case", offered(f + "web.SQLITE"), std::nullopt},
      {"no suffix", offered(f + "web"), std::nullopt},
      {"the suffix alone", offered(f + "files/.sqlite"), std::nullopt},
      {"a folder", offered(f + "web.sqlite/"), std::nullopt},
      {"the cross references", offered(f + "crossrefs.sqlite"), std::nullopt},
      {"an escaped slash", offered(f + "..%2Fweb.sqlite"), std::nullopt},
  };
  for (const auto& c : cases) {
    auto d = catalogue_download(c.entry, kFiles);
    if (!c.id) {
      EXPECT_FALSE(d) << c.what;
      continue;
    }
    ASSERT_TRUE(d) << c.what;
    EXPECT_EQ(d->id, *c.id) << c.what;
    EXPECT_EQ(d->url, *c.entry.download_url) << c.what;
  }
}

TEST(CatalogueFilter, OfferTakesNamesCodesAndRevisionFromTheEntry) {
  struct Case {
    const char* what;
    std::optional<std::string> abbreviation;
    std::string language;
    std::optional<std::int64_t> revision;
    std::string abbr, lang;
    std::int64_t expected_revision;
  };
  // An absent abbreviation becomes the id in capitals and an absent revision becomes 0, while an
  // empty abbreviation and a negative revision pass through unchanged.
  const Case cases[] = {
      {"no abbreviation: the id in capitals", std::nullopt, "English", 3, "KJV_1611", "en", 3},
      {"an empty abbreviation stays", "", "Malayalam", std::nullopt, "", "ml", 0},
      {"language in capitals", "K", "MALAYALAM", -1, "K", "ml", -1},
      {"a trailing space is another language", "K", "Malayalam ", 5, "K", "", 5},
      {"an unknown language", "K", "Latin", 5, "K", "", 5},
  };
  for (const auto& c : cases) {
    Remote e = offered(std::string(kFiles) + "kjv_1611.sqlite");
    e.title = "King James";
    e.abbreviation = c.abbreviation;
    e.language = c.language;
    e.revision = c.revision;
    auto r = remote_from_catalogue(e, kFiles);
    ASSERT_TRUE(r) << c.what;
    EXPECT_EQ(to_json(*r).dump(),
              OJson({{"id", "kjv_1611"}, {"name", "King James"}, {"abbr", c.abbr}, {"lang", c.lang},
                     {"revision", c.expected_revision}})
                  .dump())
        << c.what;
  }
  // The builder applies the download filter itself, so its callers get no offer for a refused
  // entry.
  EXPECT_FALSE(remote_from_catalogue(offered(std::string(kFiles) + "kjv.sqlite", false), kFiles));
}

TEST(CatalogueDocument, OneBadEntryFailsTheWholeCatalogue) {
  // For the optional fields null counts the same as an absent key, and an unknown key such as
  // extra is ignored.
  auto good = parse_catalogue(
      R"([{"title":"A","language":"English","abbreviation":null,"revision":null,"downloadable":null,)"
      R"("download_url":null,"extra":{"ignored":[1]}},{"title":"B","language":"Tamil","revision":-4}])");
  ASSERT_TRUE(good) << good.error();
  ASSERT_EQ(good->size(), 2u);
  EXPECT_EQ((*good)[0].title, "A");
  EXPECT_FALSE((*good)[0].revision);
  EXPECT_EQ((*good)[1].revision, -4);
  EXPECT_TRUE(parse_catalogue("[]").value().empty());

  // The first text has a good entry ahead of the bad one, which shows that no partial list comes
  // back. Others are valid JSON of the wrong shape, and one is a complete array with more text
  // after it.
  for (const char* bad : {
           R"([{"title":"A","language":"English"},{"language":"English"}])",  // no title
           R"([{"title":"A"}])",                                              // no language
           R"([{"title":"A","language":"English","revision":"3"}])",
           R"([{"title":"A","language":"English","revision":1.5}])",
           R"([{"title":"A","language":"English","downloadable":"yes"}])",
           R"([{"title":7,"language":"English"}])",
           R"(["A"])",
           R"({"title":"A","language":"English"})",
           R"([{"title":"A","language":"English"}] [])",
           "",
           "<html>",
       }) {
    EXPECT_FALSE(parse_catalogue(bad)) << bad;
  }
}

class RemoteBibles : public testing::CatalogueEnv {
 protected:
  Result<OJson> remote() { return call("remote_bibles"); }
  static Json redirect(const std::string& to) { return {{"status", 302}, {"headers", {{"location", to}}}}; }
};

TEST_F(RemoteBibles, ListsTheOffersInCatalogueOrderWithoutTheBuiltInVersions) {
  // The last argument is removable: kjv goes in as built in and is left out of the answer, while
  // web is a download and stays listed, with the title and revision of the catalogue and not those
  // of the installed file.
  install("kjv", testing::english_bible("Built in"), false);
  install("web", testing::english_bible("Downloaded before"), true);
  Json catalogue = Json::array({
      entry("tamil", {{"title", "Tamil Bible"}, {"language", "Tamil"}, {"abbreviation", "TB"}, {"revision", 9}}),
      entry("kjv"),  // comes with the program
      entry("web", {{"revision", 2}}),
      entry("hidden", {{"downloadable", false}}),
      entry("plain", {{"download_url", "http://www.localhost:1/files/plain.sqlite"}}),
      entry("tamil", {{"title", "Tamil again"}}),  // not deduplicated
  });
  server->set_routes({{"/v1/bibles", {{"body", catalogue.dump()}}}});
  auto r = remote();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->dump(), R"([{"id":"tamil","name":"Tamil Bible","abbr":"TB","lang":"ta","revision":9},)"
                       R"({"id":"web","name":"Bible web","abbr":"WEB","lang":"en","revision":2},)"
                       R"({"id":"tamil","name":"Tamil again","abbr":"TAMIL","lang":"en","revision":1}])");
  // Building the list takes exactly one request; a fetch for each entry would raise the count.
  Json seen = server->take_requests();
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0]["path"], "/v1/bibles");
  EXPECT_EQ(seen[0]["host"], server->host());
  EXPECT_FALSE(seen[0]["headers"].contains("accept-encoding"));

  // The second call gives the new body, so the list is fetched again and not cached.
  server->set_routes({{"/v1/bibles", {{"body", "[]"}}}});
  EXPECT_EQ(remote().value().dump(), "[]");
}

TEST_F(RemoteBibles, ReadsAtMostFourMebibytesOfCatalogue) {
  constexpr std::size_t kCap = 4 * 1024 * 1024;
  // JSON allows white space after the value, so the padding brings the body to exactly 4,194,304
  // bytes without changing its meaning.
  std::string fits = "[]" + std::string(kCap - 2, ' ');
  server->set_routes({{"/v1/bibles", {{"body", fits}}}});
  auto r = remote();
  ASSERT_TRUE(r) << r.error();
  EXPECT_EQ(r->dump(), "[]");

  // One byte over the cap has to be an error: the first 4 MiB alone would parse as the same empty
  // list, so quietly cutting the body would go unnoticed.
  server->set_routes({{"/v1/bibles", {{"body", fits + " "}}}});
  auto cut = remote();
  ASSERT_FALSE(cut);
  EXPECT_TRUE(cut.error().message.starts_with("The Bible catalog was not understood: ")) << cut.error();
}

TEST_F(RemoteBibles, FollowsRedirectsWithinTheServiceOnly) {
  const std::string list = Json::array({entry("web")}).dump();
  const std::string files = server->url("/", "www.localhost");
  struct Case {
    const char* what;
    Json routes;
    std::optional<std::string> error;  // none: the list
    std::size_t requests;
  };
  // Three redirects cost 1 + 3 = 4 requests. With four, the last redirect is refused and /d is not
  // asked for, which also makes 4. Where a location is refused, /list is still served, so a count
  // of 1 proves that the client did not follow it. A relative location is refused even though it
  // would lead back to the same host.
  const Case cases[] = {
      {"to the download host",
       {{"/v1/bibles", redirect(files + "list")}, {"/list", {{"body", list}}}},
       std::nullopt,
       2},
      {"three times",
       {{"/v1/bibles", redirect(files + "a")},
        {"/a", redirect(server->url("/b"))},
        {"/b", redirect(files + "c")},
        {"/c", {{"body", list}}}},
       std::nullopt,
       4},
      {"four times",
       {{"/v1/bibles", redirect(files + "a")},
        {"/a", redirect(server->url("/b"))},
        {"/b", redirect(files + "c")},
        {"/c", redirect(server->url("/d"))},
        {"/d", {{"body", list}}}},
       "Could not reach the Bible catalog: The server redirected too many times.",
       4},
      {"to a foreign host",
       {{"/v1/bibles", redirect(server->url("/list", "other.localhost"))}, {"/list", {{"body", list}}}},
       "Could not reach the Bible catalog: The server sent us somewhere we do not trust.",
       1},
      {"to a relative location",
       {{"/v1/bibles", redirect("/list")}, {"/list", {{"body", list}}}},
       "Could not reach the Bible catalog: The server sent us somewhere we do not trust.",
       1},
      {"without a location",
       {{"/v1/bibles", {{"status", 301}}}},
       "Could not reach the Bible catalog: The server sent a bad redirect.",
       1},
  };
  for (const auto& c : cases) {
    server->set_routes(c.routes);
    auto r = remote();
    if (c.error) {
      ASSERT_FALSE(r) << c.what;
      EXPECT_EQ(r.error().message, *c.error) << c.what;
    } else {
      ASSERT_TRUE(r) << c.what << ": " << r.error();
      EXPECT_EQ((*r)[0]["id"], "web") << c.what;
    }
    // Taking the requests also clears them, so this has to run after every case, or the next count
    // would include this one's.
    EXPECT_EQ(server->take_requests().size(), c.requests) << c.what;
  }
}

TEST_F(RemoteBibles, ReportsWhatKeptTheCatalogueAway) {
  const std::string reach = "Could not reach the Bible catalog: Could not reach the Bible server: ";
  const std::string unclear = "The Bible catalog was not understood: ";
  struct Case {
    const char* what;
    Json route;  // for /v1/bibles; null: none (404)
    std::string prefix;
    // Does nothing by default; a case sets it when the route alone cannot cause the failure.
    std::function<void(BibleDownloadConfig&)> adjust = [](BibleDownloadConfig&) {};
  };
  // The trickling server sends 1,000 bytes at 50 ms each, about 50 s in all. Each byte comes well
  // inside the 5 s read timeout, so only the catalogue deadline can end it. The silent server
  // tests the other limit, a 60 s delay against a 300 ms read timeout. The body cut short is a
  // complete "[]" that promises 40 bytes, so it must count as a failed transfer and not as an
  // empty catalogue.
  const Case cases[] = {
      {"no catalogue", nullptr, reach + "the server answered with status 404"},
      {"a server error", {{"status", 500}, {"body", "[]"}}, reach + "the server answered with status 500"},
      {"a dropped connection", {{"drop", true}}, reach},
      {"a refused connection", nullptr, reach,
       [](BibleDownloadConfig& c) {
         c.site.api_prefix = "https://localhost:" + std::to_string(vl::testing::unused_port()) + "/";
       }},
      {"a silent server", {{"delayMs", 60'000}, {"body", "[]"}}, reach + "nothing arrived for 300 ms",
       [](BibleDownloadConfig& c) { c.site.read_timeout = 300ms; }},
      // the deadline leaves the head seconds to arrive, so that it ends the trickle
      {"a trickling server",
       {{"fill", {{"text", " "}, {"bytes", 1000}}}, {"chunkBytes", 1}, {"chunkDelayMs", 50}},
       reach,
       [](BibleDownloadConfig& c) { c.site.catalogue_deadline = 5s; }},
      {"a web page", {{"body", "<!doctype html><p>Hello</p>"}, {"headers", {{"content-type", "text/html"}}}}, unclear},
      {"an entry without a title", {{"body", R"([{"language":"English"}])"}}, unclear},
      {"a body cut short", {{"body", "[]"}, {"contentLength", 40}}, reach},
  };
  for (const auto& c : cases) {
    server->set_routes(c.route.is_null() ? Json::object() : Json{{"/v1/bibles", c.route}});
    // A fresh config for each case keeps one adjustment from reaching the next. use() has to
    // follow the adjustment, because it registers the commands anew with the config it is given.
    auto cfg = config();
    c.adjust(cfg);
    use(cfg);
    int logged_before = vl::testing::error_line_count();
    auto r = remote();
    ASSERT_FALSE(r) << c.what;
    EXPECT_TRUE(r.error().message.starts_with(c.prefix)) << c.what << ": " << r.error();
    // Some prefixes already include the reason and others stop at the general part, so the length
    // is compared with the general part to make sure that a reason follows in either case.
    const std::string& base = c.prefix.starts_with(reach) ? reach : unclear;
    EXPECT_GT(r.error().message.size(), base.size()) << c.what;  // with the reason
    EXPECT_EQ(vl::testing::error_line_count(), logged_before) << c.what;  // answered, not logged
  }
}

}  // namespace
}  // namespace vl::bible

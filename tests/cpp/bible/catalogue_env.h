// The Bible commands against a catalogue service on the local HTTPS test
// server: the catalogue on localhost, the files on www.localhost.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "bible/bible_commands.h"
#include "bible_env.h"
#include "support/https_server.h"

namespace vl::bible::testing {

class CatalogueEnv : public BibleEnv {
 protected:
  static void SetUpTestSuite() { server = new vl::testing::HttpsServer(); }
  static void TearDownTestSuite() {
    delete server;
    server = nullptr;
  }

  CatalogueEnv() {
    server->set_routes(Json::object());
    server->take_requests();
    use(config());
  }

  static BibleDownloadConfig config() {
    using namespace std::chrono_literals;
    BibleDownloadConfig c;
    c.site = BibleCatalogueSite{
        .api_prefix = server->url("/"),
        .download_prefix = server->url("/", "www.localhost"),
        .ca_file = server->ca_file(),
        .connect_timeout = 5s,
        .read_timeout = 5s,
        .catalogue_deadline = 20s,
        .file_deadline = 60s,
    };
    return c;
  }

  // The commands from now on use this service.
  void use(const BibleDownloadConfig& c) {
    registry = CommandRegistry();
    register_bible_commands(registry, c);
  }

  static std::string file_url(const std::string& id) { return server->url("/files/" + id + ".sqlite", "www.localhost"); }

  // A catalogue entry that offers the id, with keys replaced or added.
  static Json entry(const std::string& id, Json changes = Json::object()) {
    Json e = {{"title", "Bible " + id},
              {"abbreviation", nullptr},
              {"language", "English"},
              {"revision", 1},
              {"downloadable", true},
              {"download_url", file_url(id)}};
    e.update(changes);
    return e;
  }

  static vl::testing::HttpsServer* server;
};
inline vl::testing::HttpsServer* CatalogueEnv::server = nullptr;

}  // namespace vl::bible::testing

/*
 * Binds three command names to the functions behind them; each body reads its arguments, makes one
 * call and answers in JSON. The catalogue and download commands run on the blocking pool, because
 * they can hold their thread for a whole network exchange, while a removal takes a worker. A
 * command with nothing to report answers null.
 */
#include "bible/catalogue_client.h"
#include "bible/download_commands.h"

namespace vl::bible {

void register_download_commands(CommandRegistry& registry, BibleDownloadConfig config) {
  // Each body keeps its own copy: the registry outlives the caller's config.
  registry.add({"remote_bibles", Pool::Blocking, [site = config.site](CommandCall& call) -> Result<OJson> {
                  // Starting from an array makes an empty offer answer [] and not null.
                  OJson list = OJson::array();
                  for (const auto& r : VL_TRY(remote_bibles_blocking(call.dbs(), site))) list.push_back(to_json(r));
                  return list;
                }});
  registry.add({"download_bible", Pool::Blocking, [config](CommandCall& call) -> Result<OJson> {
                  auto id = VL_TRY(call.arg<std::string>("id"));
                  VL_CHECK(download_bible(call.dbs(), call.host(), config, id));
                  return OJson(nullptr);
                }});
  registry.add({"remove_bible", Pool::Worker, [](CommandCall& call) -> Result<OJson> {
                  auto id = VL_TRY(call.arg<std::string>("id"));
                  VL_CHECK(remove_bible(call.dbs(), id));
                  return OJson(nullptr);
                }});
}

}  // namespace vl::bible

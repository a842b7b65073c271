// The page draws with its own copy of the default theme until the back end's
// themes arrive; the two must not drift apart.
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "themes/theme.h"
#include "themes/theme_json.h"

namespace vl::themes {
namespace {

// What web/js/theme-model.js exports, as JSON printed by node.
Json page_theme_model() {
  const std::string script =
      "const { pathToFileURL } = await import(\"node:url\");"
      "const m = await import(pathToFileURL(process.argv[1]).href);"
      "console.log(JSON.stringify({ theme: m.FALLBACK_THEME, shape: m.blankLayer(\"x\", \"shape\"),"
      " lyrics: m.blankLayer(\"t1\", \"lyrics\") }));";
  const std::string command =
      "node --input-type=module -e '" + script + "' '" VL_SOURCE_DIR "/web/js/theme-model.js' 2>&1";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(::popen(command.c_str(), "r"), &::pclose);
  if (!pipe) return nullptr;
  std::string out;
  char buf[4096];
  while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe.get())) out.append(buf, n);
  auto parsed = Json::parse(out, nullptr, false);
  EXPECT_FALSE(parsed.is_discarded()) << out;
  return parsed;
}

Json layer_json(Layer layer) {
  Theme holder;
  holder.layers.push_back(std::move(layer));
  return Json::parse(serialize_theme(holder))["layers"][0];
}

TEST(PageThemeModel, FallbackThemeAndBlankLayersEqualTheBackEndsDefaults) {
  Json page = page_theme_model();
  ASSERT_TRUE(page.is_object());
  // JSON numbers compare by value, so the page's 10 equals the back end's 10.0.
  EXPECT_EQ(page["theme"], Json::parse(serialize_theme(default_theme())));
  Layer shape = default_layer();
  shape.id = "x";
  EXPECT_EQ(page["shape"], layer_json(shape));
  Layer lyrics = default_layer();
  lyrics.id = "t1";
  lyrics.kind = "lyrics";
  EXPECT_EQ(page["lyrics"], layer_json(lyrics));
}

}  // namespace
}  // namespace vl::themes

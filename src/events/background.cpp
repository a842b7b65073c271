/*
 * Turns a requested background into one stored shape and moves it between JSON, the Bg struct and
 * the bg_ columns that events and event_items share. A write starts in JsonReader, which checks
 * field types only, and goes on to apply_background, which has normalize_background judge the
 * values before the row is touched. Reads go through bg_from_row, which takes the stored values as
 * they are, and leave as JSON through bg_json. Callers pass in the connection, so locking it is up
 * to them.
 */
#include "events/background.h"

#include "core/text.h"
#include "events/row_columns.h"

namespace vl::events {

std::string_view table_name(BgTable table) { return table == BgTable::Events ? "events" : "event_items"; }

std::optional<std::string> normalize_hex_color(std::string_view text) {
  std::string c = text::lower(text::trim_view(text));
  // " #FFAA00 " arrives here as "#ffaa00" and passes; "#fa0" has size 4 and is refused. The size
  // test also keeps the loop's indexes in range.
  if (c.size() != 7 || c[0] != '#') return std::nullopt;
  for (std::size_t i = 1; i < 7; ++i) {
    char d = c[i];
    if (!((d >= '0' && d <= '9') || (d >= 'a' && d <= 'f'))) return std::nullopt;
  }
  return c;
}

Result<Bg> bg_from_row(const sqlite::Statement& row) {
  Bg bg;
  bg.mode = VL_TRY(text_column(row, "bg_mode"));
  bg.color = VL_TRY(opt_text_column(row, "bg_color"));
  bg.media_id = VL_TRY(opt_int_column(row, "bg_media"));
  bg.dim = VL_TRY(int_column(row, "bg_dim"));
  bg.text = VL_TRY(opt_text_column(row, "bg_text"));
  bg.fit = VL_TRY(opt_text_column(row, "bg_fit"));
  return bg;
}

Result<std::optional<Bg>> stored_background(sqlite::Connection& db, BgTable table, std::int64_t id) {
  // A bound parameter cannot stand for a table name, so it is joined in; table_name yields only
  // its two literals.
  auto st = VL_TRY(db.prepare("SELECT bg_mode, bg_color, bg_media, bg_dim, bg_text, bg_fit FROM " +
                              std::string(table_name(table)) + " WHERE id=?"));
  st.bind(1, id);
  if (!VL_TRY(st.step())) return std::optional<Bg>();
  return std::optional<Bg>(VL_TRY(bg_from_row(st)));
}

namespace {

// The stored shape of a background, or the operator's message.
Result<Bg> normalize_background(sqlite::Connection& db, const Bg& in) {
  // Judged before the mode, so a bad text colour is refused even with "inherit", which would drop
  // it. A blank one counts as not given.
  std::optional<std::string> text;
  if (in.text && !text::is_blank(*in.text)) {
    text = normalize_hex_color(*in.text);
    if (!text) return fail("Choose a valid text colour.");
  }
  if (in.mode == "inherit") return bg_default();
  if (in.mode == "color") {
    auto color = normalize_hex_color(in.color.value_or(""));
    if (!color) return fail("Choose a colour.");
    // Starting from a fresh Bg leaves media_id and fit empty and dim at 0, whatever the request
    // carried for them.
    Bg out;
    out.mode = "color";
    out.color = color;
    out.text = text;
    return out;
  }
  if (in.mode != "media") return fail("Unknown background type.");
  if (!in.media_id) return fail("Choose an image.");
  auto st = VL_TRY(db.prepare("SELECT kind FROM media WHERE id=?"));
  st.bind(1, *in.media_id);
  if (!VL_TRY(st.step())) return fail("That image is no longer in the library.");
  auto kind = VL_TRY(st.read_text(0));
  // A sound file cannot be shown behind the words.
  if (kind != "image" && kind != "video") return fail("Choose a picture or a video for the background.");
  // Only a media background keeps its dim, so the range is checked only here.
  if (in.dim < 0 || in.dim > 80) return fail("Darkening must be between 0 and 80%.");
  std::string fit = in.fit.value_or("cover");
  if (fit != "cover" && fit != "contain" && fit != "stretch") return fail("Unknown fit option.");
  Bg out;
  out.mode = "media";
  out.media_id = in.media_id;
  out.dim = in.dim;
  out.text = text;
  out.fit = fit;
  return out;
}
}  // namespace

OJson bg_json(const Bg& bg) {
  OJson o = OJson::object();
  o["mode"] = bg.mode;
  o["color"] = json_or_null(bg.color);
  o["media_id"] = json_or_null(bg.media_id);
  o["dim"] = bg.dim;
  o["text"] = json_or_null(bg.text);
  o["fit"] = json_or_null(bg.fit);
  return o;
}

Status apply_background(sqlite::Connection& db, BgTable table, std::int64_t id, const Bg& background) {
  auto bg = VL_TRY(normalize_background(db, background));
  auto tx = VL_TRY(sqlite::Transaction::begin(db));
  auto st = VL_TRY(db.prepare("UPDATE " + std::string(table_name(table)) +
                              " SET bg_mode=?1, bg_color=?2, bg_media=?3, bg_dim=?4, bg_text=?5, bg_fit=?6 WHERE id=?7"));
  st.bind_all(bg.mode, bg.color, bg.media_id, bg.dim, bg.text, bg.fit, id);
  VL_CHECK(st.run());
  // SQLite counts matched rows even when their values stay the same, so 0 means no such id. Read
  // this before the media update below, which replaces the count.
  if (db.changes() == 0) return fail("Not found");
  if (bg.media_id) {
    auto touch = VL_TRY(db.prepare("UPDATE media SET last_used = strftime('%Y-%m-%d %H:%M:%f', 'now') WHERE id=?"));
    touch.bind(1, *bg.media_id);
    VL_CHECK(touch.run());
  }
  return tx.commit();
}

}  // namespace vl::events

namespace vl {
Result<events::Bg> JsonReader<events::Bg>::read(const Json& v) {
  events::Bg bg;
  bg.mode = VL_TRY(required_field<std::string>(v, "mode"));
  bg.color = VL_TRY(optional_field<std::string>(v, "color"));
  bg.media_id = VL_TRY(optional_field<std::int64_t>(v, "media_id"));
  // A missing dim keeps the struct's 0. The range is left to normalize_background.
  if (auto it = v.find("dim"); it != v.end()) {
    auto dim = read_i64(*it);
    if (!dim) return fail("dim: " + dim.error().message);
    bg.dim = *dim;
  }
  bg.text = VL_TRY(optional_field<std::string>(v, "text"));
  bg.fit = VL_TRY(optional_field<std::string>(v, "fit"));
  return bg;
}
}  // namespace vl

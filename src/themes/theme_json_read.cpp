// Reading the theme's JSON form. Only the kind of each value is checked here;
// the path in a complaint ("layers[0].opacity: ...") says where it was.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <expected>

#include "themes/theme_fields.h"
#include "themes/theme_json.h"

namespace vl::themes {
namespace {

// Layers inside layers: a group's members may still name children for
// validation to refuse, and nothing deeper is read.
constexpr int kMaxLayerDepth = 3;

// The path grows from the inside out: complain() leaves it empty, and each enclosing level adds
// its own step through within().
struct Complaint {
  std::string path;
  std::string message;
};
using Read = std::expected<void, Complaint>;

std::unexpected<Complaint> complain(std::string message) { return std::unexpected(Complaint{{}, std::move(message)}); }

// Puts the step (a key, or "[i]") in front of a nested complaint's path.
Read within(std::string step, Read r) {
  if (r) return r;
  Complaint c = std::move(r).error();
  // The dot goes only before a key: "[0]" and "opacity" give "[0].opacity", then "layers" in front
  // of that gives "layers[0].opacity".
  if (!c.path.empty() && c.path.front() != '[') step.push_back('.');
  c.path = step + c.path;
  return std::unexpected(std::move(c));
}

// On failure `into` keeps what it had.
template <class T>
Read take(Result<T> r, T& into) {
  if (!r) return complain(std::move(r).error().message);
  into = std::move(*r);
  return {};
}

Read read_value(const Json& v, std::string& into) { return take(read_string(v), into); }
Read read_value(const Json& v, std::int64_t& into) { return take(read_i64(v), into); }
Read read_value(const Json& v, bool& into) { return take(read_bool(v), into); }
Read read_value(const Json& v, double& into) {
  // Read into a local first, so that a number refused as not finite leaves `into` untouched.
  double d = 0;
  if (auto r = take(read_f64(v), d); !r) return r;
  if (!std::isfinite(d)) return complain("invalid value: " + describe_json(v) + ", expected a finite f64");
  into = d;
  return {};
}
template <class T>
Read read_value(const Json& v, std::optional<T>& into) {
  // A null clears the field even if the default had a value, whereas an absent key keeps the
  // default.
  if (v.is_null()) {
    into.reset();
    return {};
  }
  T value{};
  if (auto r = read_value(v, value); !r) return r;
  into = std::move(value);
  return {};
}

Read expect_object(const Json& v, const char* record) {
  if (v.is_object()) return {};
  return complain(fmt::format("invalid type: {}, expected struct {}", describe_json(v), record));
}

class ThemeReader {
 public:
  // Overwrites only the fields whose keys occur, so `out` must already hold the defaults. On a
  // complaint it is left half read and must be dropped.
  Read theme(const Json& v, Theme& out) {
    if (auto r = expect_object(v, "Theme"); !r) return r;
    for (const auto& [key, value] : v.items()) {
      Read r;
      if (key == "background") {
        r = background(value, out.background);
      } else if (key == "layers") {
        r = layers(value, out.layers, 1);
      } else {
        r = plain(fields::kTheme, key, value, out);
      }
      if (!r) return within(key, std::move(r));
    }
    return {};
  }

 private:
  // Finds the key in the record's table; the type of the member found there then selects the
  // read_value overload.
  template <class R, std::size_t N>
  static Read plain(const std::array<fields::Field<R>, N>& table, std::string_view key, const Json& value,
                    R& record) {
    auto field = std::find_if(table.begin(), table.end(), [&](const auto& f) { return f.key == key; });
    if (field == table.end()) return {};  // not a key of this record: skipped
    return std::visit([&](auto member) { return read_value(value, record.*member); }, field->member);
  }

  static Read background(const Json& v, Background& out) {
    if (auto r = expect_object(v, "Background"); !r) return r;
    for (const auto& [key, value] : v.items()) {
      if (auto r = plain(fields::kBackground, key, value, out); !r) return within(key, std::move(r));
    }
    return {};
  }

  Read layers(const Json& v, std::vector<Layer>& out, int depth) {
    if (!v.is_array()) return complain("invalid type: " + describe_json(v) + ", expected a sequence");
    // A list replaces the default layers instead of adding to them, so an empty list gives a theme
    // without layers.
    out.clear();
    // Must come before the depth test, since the written form gives each layer a "children" key,
    // empty or not. A layer at depth 3 may thus carry an empty list, whose depth would be 4, but
    // not a single entry.
    if (v.empty()) return {};
    if (depth > kMaxLayerDepth) return complain("layers are nested deeper than a theme can hold");
    out.reserve(std::min(v.size(), kMaxLayersRead));
    for (std::size_t i = 0; i < v.size(); ++i) {
      // The count runs over the whole theme, not per list: 200 layers with 40 children among them
      // reach 240 and pass, and one more anywhere is refused.
      if (++layers_read_ > kMaxLayersRead) {
        return complain(fmt::format("more than {} layers; a theme holds at most 60", kMaxLayersRead));
      }
      Layer layer;
      if (auto r = this->layer(v[i], layer, depth); !r) return within(fmt::format("[{}]", i), std::move(r));
      out.push_back(std::move(layer));
    }
    return {};
  }

  // Calls layers() again for "children", one level deeper; kMaxLayerDepth there ends the
  // recursion.
  Read layer(const Json& v, Layer& out, int depth) {
    if (auto r = expect_object(v, "Layer"); !r) return r;
    for (const auto& [key, value] : v.items()) {
      Read r = key == "children" ? layers(value, out.children, depth + 1) : plain(fields::kLayer, key, value, out);
      if (!r) return within(key, std::move(r));
    }
    return {};
  }

  // Never reset, so a reader serves for one theme only.
  std::size_t layers_read_ = 0;
};

// Joins path and message into one error text. The path is empty when the outermost value itself is
// wrong, for example not an object, and then the message stands alone.
Result<Theme> finish(Read r, Theme theme) {
  if (r) return theme;
  const Complaint& c = r.error();
  return fail(c.path.empty() ? c.message : c.path + ": " + c.message);
}

}  // namespace

Result<Theme> deserialize_theme_value(const Json& value) {
  // The defaults are filled in before reading, which is how keys absent from the JSON get their
  // values.
  Theme theme = default_theme();
  ThemeReader reader;
  Read r = reader.theme(value, theme);
  return finish(std::move(r), std::move(theme));
}

Result<Theme> deserialize_theme_text(std::string_view text) {
  // The JSON parser would pass over a byte-order mark; only white space may
  // stand around the value.
  if (text.starts_with("\xEF\xBB\xBF")) return fail("invalid JSON: a byte-order mark before the value");
  auto value = parse_json_strict(text, kMaxThemeJsonDepth);
  if (!value) return fail(std::move(value).error());
  return deserialize_theme_value(*value);
}

}  // namespace vl::themes

// Writing the theme's JSON form: as text (stored, exported) and as a value
// (command results), both from the one table of keys.
#include <fmt/format.h>

#include <cmath>
#include <iterator>

#include "core/json_text.h"
#include "themes/theme_fields.h"
#include "themes/theme_json.h"

namespace vl::themes {
namespace {

// Shortest text that reads back as the same double; a whole number keeps ".0"
// so that a reader sees a float.
void write_float(std::string& out, double v) {
  // JSON has no spelling for infinity or NaN.
  if (!std::isfinite(v)) {
    out += "null";
    return;
  }
  std::size_t start = out.size();
  fmt::format_to(std::back_inserter(out), "{}", v);
  // Searches from `start`, as a "." or "e" in the text written earlier would otherwise count. "3"
  // becomes "3.0", while "0.5" and "1e+30" stay as they are.
  if (out.find_first_of(".e", start) == std::string::npos) out += ".0";
}

// One overload for each type a field can have, chosen when the table's member pointer is visited.
// The optional one calls back into the others for its value. ValueBuilder mirrors this set, and a
// type handled differently in the two would make the text and the value disagree.
struct TextWriter {
  std::string& out;
  void operator()(const std::string& v) const { vl::append_json_string(out, v); }
  void operator()(std::int64_t v) const { fmt::format_to(std::back_inserter(out), "{}", v); }
  void operator()(double v) const { write_float(out, v); }
  void operator()(bool v) const { out += v ? "true" : "false"; }
  template <class T>
  void operator()(const std::optional<T>& v) const {
    if (v) {
      (*this)(*v);
    } else {
      out += "null";
    }
  }
};

void write_key(std::string& out, std::string_view key) {
  out.push_back('"');
  out += key;  // keys are plain ASCII names
  out += "\":";
}

// Writes the fields in the table's order, without braces and without a trailing comma. Callers put
// a comma straight after it for their own keys, so a table must not be empty, or the text would
// start with "{,".
template <class R, std::size_t N>
void write_fields(std::string& out, const R& record, const std::array<fields::Field<R>, N>& table) {
  bool first = true;
  for (const auto& field : table) {
    if (!first) out.push_back(',');
    first = false;
    write_key(out, field.key);
    std::visit([&](auto member) { TextWriter{out}(record.*member); }, field.member);
  }
}

// Declared ahead because write_layers and write_layer call each other; an empty children list ends
// the recursion.
void write_layer(std::string& out, const Layer& layer);

void write_layers(std::string& out, const std::vector<Layer>& layers) {
  out.push_back('[');
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (i) out.push_back(',');
    write_layer(out, layers[i]);
  }
  out.push_back(']');
}

// Writes "children" even for a layer without any, so a plain layer ends in "children":[].
void write_layer(std::string& out, const Layer& layer) {
  out.push_back('{');
  write_fields(out, layer, fields::kLayer);
  out.push_back(',');
  write_key(out, "children");
  write_layers(out, layer.children);
  out.push_back('}');
}

struct ValueBuilder {
  OJson operator()(const std::string& v) const { return v; }
  OJson operator()(std::int64_t v) const { return v; }
  OJson operator()(double v) const { return std::isfinite(v) ? OJson(v) : OJson(nullptr); }
  OJson operator()(bool v) const { return v; }
  template <class T>
  OJson operator()(const std::optional<T>& v) const {
    return v ? (*this)(*v) : OJson(nullptr);
  }
};

// Adds the keys in the same table order that write_fields follows, so that both forms list them
// alike.
template <class R, std::size_t N>
OJson fields_value(const R& record, const std::array<fields::Field<R>, N>& table) {
  OJson obj = OJson::object();
  for (const auto& field : table) {
    obj.emplace(field.key, std::visit([&](auto member) { return ValueBuilder{}(record.*member); }, field.member));
  }
  return obj;
}

// Recurses through the children as write_layers does, and likewise puts "children" after the
// table's fields.
OJson layers_value(const std::vector<Layer>& layers) {
  OJson list = OJson::array();
  for (const Layer& layer : layers) {
    OJson obj = fields_value(layer, fields::kLayer);
    obj.emplace("children", layers_value(layer.children));
    list.push_back(std::move(obj));
  }
  return list;
}

}  // namespace

// The table's fields come first, then the background, then the layers. theme_json_value repeats
// this order by hand, so a change here must be made there too, or its dump no longer equals this
// text.
void write_theme(std::string& out, const Theme& theme) {
  out.push_back('{');
  write_fields(out, theme, fields::kTheme);
  out.push_back(',');
  write_key(out, "background");
  out.push_back('{');
  write_fields(out, theme.background, fields::kBackground);
  out += "},";
  write_key(out, "layers");
  write_layers(out, theme.layers);
  out.push_back('}');
}

std::string serialize_theme(const Theme& theme) {
  std::string out;
  // An estimate that only saves reallocations: two layers reserve 1024 + 2800 = 3824 bytes.
  // Children are not counted, and the string grows if they need more.
  out.reserve(1024 + 1400 * theme.layers.size());
  write_theme(out, theme);
  return out;
}

OJson theme_json_value(const Theme& theme) {
  OJson obj = fields_value(theme, fields::kTheme);
  obj.emplace("background", fields_value(theme.background, fields::kBackground));
  obj.emplace("layers", layers_value(theme.layers));
  return obj;
}

OJson theme_row_json_value(const ThemeRow& row) {
  OJson obj = OJson::object();
  obj.emplace("id", row.id);
  obj.emplace("name", row.name);
  obj.emplace("theme", theme_json_value(row.theme));
  return obj;
}

}  // namespace vl::themes

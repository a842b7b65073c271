// JSON types and strict readers for command arguments and records.
#pragma once
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace vl {

using Json = nlohmann::json;
// Results whose key order matters are built as ordered JSON.
using OJson = nlohmann::ordered_json;

// Deepest nesting of objects and lists that parse_json_strict accepts unless
// told otherwise: more than any record of the program, far less than what
// writing, copying or comparing a value (which recurse once per level) can take.
inline constexpr std::size_t kMaxJsonDepth = 128;

// Parses text as JSON, refusing an object that names a key twice, a NUL
// character, and objects and lists nested deeper than max_depth.
Result<Json> parse_json_strict(std::string_view text, std::size_t max_depth = kMaxJsonDepth);

// What a value is, as the readers' messages name it: "floating point `1.5`".
std::string describe_json(const Json& v);

// "verse_start" -> "verseStart"; one-word names stay as they are.
std::string camel_case(std::string_view snake);

// Strict value readers. Their messages describe what was found and what was expected.
Result<std::int64_t> read_i64(const Json& v);
Result<std::int32_t> read_i32(const Json& v);
Result<std::uint32_t> read_u32(const Json& v);
Result<double> read_f64(const Json& v);
Result<bool> read_bool(const Json& v);
Result<std::string> read_string(const Json& v);

template <class T> struct JsonReader;
template <> struct JsonReader<std::int64_t> { static Result<std::int64_t> read(const Json& v) { return read_i64(v); } };
template <> struct JsonReader<std::int32_t> { static Result<std::int32_t> read(const Json& v) { return read_i32(v); } };
template <> struct JsonReader<std::uint32_t> { static Result<std::uint32_t> read(const Json& v) { return read_u32(v); } };
template <> struct JsonReader<double> { static Result<double> read(const Json& v) { return read_f64(v); } };
template <> struct JsonReader<bool> { static Result<bool> read(const Json& v) { return read_bool(v); } };
template <> struct JsonReader<std::string> { static Result<std::string> read(const Json& v) { return read_string(v); } };
template <> struct JsonReader<Json> { static Result<Json> read(const Json& v) { return v; } };
template <class T> struct JsonReader<std::vector<T>> {
  static Result<std::vector<T>> read(const Json& v) {
    if (!v.is_array()) return fail(std::string("invalid type: ") + std::string(v.type_name()) + ", expected a sequence");
    std::vector<T> out;
    out.reserve(v.size());
    for (const auto& e : v) out.push_back(VL_TRY(JsonReader<T>::read(e)));
    return out;
  }
};
template <class T> struct JsonReader<std::optional<T>> {
  static Result<std::optional<T>> read(const Json& v) {
    if (v.is_null()) return std::optional<T>();
    return std::optional<T>(VL_TRY(JsonReader<T>::read(v)));
  }
};

// Field readers for record objects (keys as stored, no case mapping). A field that
// is null counts as absent. Errors name the field.
template <class T>
Result<std::optional<T>> optional_field(const Json& obj, std::string_view key) {
  if (!obj.is_object()) return fail("invalid type: " + std::string(obj.type_name()) + ", expected an object");
  auto it = obj.find(key);
  if (it == obj.end() || it->is_null()) return std::optional<T>();
  auto v = JsonReader<T>::read(*it);
  if (!v) return fail(std::string(key) + ": " + v.error().message);
  return std::optional<T>(std::move(*v));
}

template <class T>
Result<T> required_field(const Json& obj, std::string_view key) {
  auto v = VL_TRY(optional_field<T>(obj, key));
  if (!v) return fail("missing field `" + std::string(key) + "`");
  return std::move(*v);
}

}  // namespace vl

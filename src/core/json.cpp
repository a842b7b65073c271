/*
 * Parses JSON text strictly into a DOM and converts single values to C++ types, with errors that
 * say what was found and what was expected. parse_json_strict feeds the text to StrictSax, which
 * keeps the open containers on a stack and puts each new value into the top one. A callback that
 * returns false stops the parser, and the text in error_ becomes the failure. The read functions
 * take a value from such a DOM and word a mismatch through describe_json.
 */
#include "core/json.h"

#include <cmath>
#include <limits>
#include <set>

#include <fmt/format.h>

#include "core/text.h"

namespace vl {
namespace {

// The reader's message quotes the token it stopped in, which may be a whole
// pasted text: only its start is quoted.
std::string with_token_cut(std::string message, const std::string& last_token) {
  static constexpr std::string_view kLastRead = "; last read: '";
  std::size_t at = message.find(kLastRead);
  if (at == std::string::npos || last_token.size() <= text::kExcerptChars) return message;
  at += kLastRead.size();
  // The token is cut only where it really follows the marker; otherwise the message stays as it
  // is.
  if (message.compare(at, last_token.size(), last_token) != 0) return message;
  return message.replace(at, last_token.size(), text::excerpt(last_token));
}

// Builds the DOM like nlohmann's own parser, but remembers the keys of each open
// object so that a repeated key fails the parse.
class StrictSax : public nlohmann::json_sax<Json> {
 public:
  StrictSax(Json& root, std::size_t max_depth) : root_(root), max_depth_(max_depth) {}

  bool null() override { return put(Json(nullptr)); }
  bool boolean(bool v) override { return put(Json(v)); }
  bool number_integer(number_integer_t v) override { return put(Json(v)); }
  bool number_unsigned(number_unsigned_t v) override { return put(Json(v)); }
  bool number_float(number_float_t v, const string_t&) override { return put(Json(v)); }
  bool string(string_t& v) override { return put(Json(v)); }
  // JSON text never produces binary values, but the interface demands the method.
  bool binary(binary_t& v) override { return put(Json::binary(v)); }
  bool start_object(std::size_t) override {
    if (too_deep()) return false;
    Json* obj = place(Json::object());
    stack_.push_back(obj);
    keys_.emplace_back();
    return true;
  }
  bool key(string_t& k) override {
    // In {"a":1,"a":2} the second "a" is already in the set, so the parse ends with "duplicate
    // field `a`". Each open object has its own set, so nested objects may reuse a key.
    if (!keys_.back().insert(k).second) {
      error_ = "duplicate field `" + text::excerpt(k) + "`";
      return false;
    }
    pending_key_ = k;
    return true;
  }
  bool end_object() override {
    stack_.pop_back();
    keys_.pop_back();
    return true;
  }
  bool start_array(std::size_t) override {
    if (too_deep()) return false;
    Json* arr = place(Json::array());
    stack_.push_back(arr);
    // An array has no keys, but its empty set keeps keys_ level with stack_, so the inner object's
    // set is never mistaken for the outer one's.
    keys_.emplace_back();
    return true;
  }
  bool end_array() override {
    stack_.pop_back();
    keys_.pop_back();
    return true;
  }
  bool parse_error(std::size_t, const std::string& last_token, const nlohmann::detail::exception& ex) override {
    if (error_.empty()) error_ = with_token_cut(ex.what(), last_token);
    return false;
  }
  const std::string& error() const { return error_; }

 private:
  bool too_deep() {
    // Counts the containers already open: with a limit of 2, [[1]] passes and the third bracket of
    // [[[1]]] fails. A limit of 0 still allows a bare number or string.
    if (stack_.size() < max_depth_) return false;
    error_ = fmt::format("nesting deeper than {} levels", max_depth_);
    return true;
  }
  bool put(Json v) {
    place(std::move(v));
    return true;
  }
  // Stores the value and returns where it now lives, so that a container can be pushed as the new
  // top. With nothing open, the value is the root itself.
  Json* place(Json v) {
    if (stack_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& top = *stack_.back();
    if (top.is_object()) {
      // The key was checked for repeats in key(), so this makes a new entry and overwrites
      // nothing.
      Json& slot = top[pending_key_];
      slot = std::move(v);
      return &slot;
    }
    top.push_back(std::move(v));
    return &top.back();
  }

  Json& root_;
  std::size_t max_depth_;
  // These pointers reach into the DOM and stay valid because only the top container grows: an
  // array can move its elements only when none of them is still open.
  std::vector<Json*> stack_;
  std::vector<std::set<std::string>> keys_;
  std::string pending_key_;
  std::string error_;
};

}  // namespace

// Names the kind of value for error texts. Scalars show their value, long strings only an excerpt,
// and containers just their kind, so a large input cannot flood the message.
std::string describe_json(const Json& v) {
  switch (v.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return fmt::format("boolean `{}`", v.get<bool>());
    case Json::value_t::number_integer: return fmt::format("integer `{}`", v.get<std::int64_t>());
    case Json::value_t::number_unsigned: return fmt::format("integer `{}`", v.get<std::uint64_t>());
    case Json::value_t::number_float: return fmt::format("floating point `{}`", v.get<double>());
    case Json::value_t::string: return fmt::format("string \"{}\"", text::excerpt(v.get_ref<const std::string&>()));
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    default: return "value";
  }
}

namespace {

// Tells a wrong kind from a number that does not fit: for i32, "5" in quotes is an invalid type
// and 3000000000 an invalid value. A float such as 1.0 is refused as a type too, not rounded.
template <class T>
Result<T> read_integer(const Json& v, const char* expected) {
  auto type_error = [&] { return fail("invalid type: " + describe_json(v) + ", expected " + expected); };
  auto range_error = [&] { return fail("invalid value: " + describe_json(v) + ", expected " + expected); };
  // Must come before the signed test, which is also true for unsigned values: one above the int64
  // maximum would turn negative there.
  if (v.is_number_unsigned()) {
    auto u = v.get<std::uint64_t>();
    if (u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return range_error();
    return static_cast<T>(u);
  }
  if (v.is_number_integer()) {
    auto i = v.get<std::int64_t>();
    if constexpr (std::is_unsigned_v<T>) {
      // Negatives go first, because the cast below would turn -1 into a huge positive number.
      if (i < 0) return range_error();
      if (static_cast<std::uint64_t>(i) > std::numeric_limits<T>::max()) return range_error();
    } else {
      if (i < std::numeric_limits<T>::min() || i > std::numeric_limits<T>::max()) return range_error();
    }
    return static_cast<T>(i);
  }
  return type_error();
}

}  // namespace

Result<Json> parse_json_strict(std::string_view text, std::size_t max_depth) {
  // The reader takes a NUL for the end of the text; JSON never holds one raw.
  if (auto at = text.find('\0'); at != std::string_view::npos)
    return fail(fmt::format("invalid JSON: a NUL character at byte {}", at));
  Json root;
  StrictSax sax(root, max_depth);
  // The two flags demand that nothing follows the value and that comments count as errors.
  bool ok = Json::sax_parse(text.begin(), text.end(), &sax, nlohmann::detail::input_format_t::json, true, false);
  if (!ok) return fail(sax.error().empty() ? "invalid JSON" : sax.error());
  return root;
}

// Makes "book_name" into "bookName". Leading underscores vanish without raising a letter ("_id"
// gives "id"), doubled ones act as one, and a digit after an underscore uses up the capital:
// "part_2x" gives "part2x".
std::string camel_case(std::string_view snake) {
  std::string out;
  out.reserve(snake.size());
  bool upper = false;
  for (char c : snake) {
    if (c == '_') {
      upper = !out.empty();
      continue;
    }
    if (upper && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    upper = false;
    out.push_back(c);
  }
  return out;
}

Result<std::int64_t> read_i64(const Json& v) { return read_integer<std::int64_t>(v, "i64"); }
Result<std::int32_t> read_i32(const Json& v) { return read_integer<std::int32_t>(v, "i32"); }
Result<std::uint32_t> read_u32(const Json& v) { return read_integer<std::uint32_t>(v, "u32"); }

// Integers are accepted too; beyond 2^53 they may lose their last digits.
Result<double> read_f64(const Json& v) {
  if (v.is_number()) return v.get<double>();
  return fail("invalid type: " + describe_json(v) + ", expected f64");
}

Result<bool> read_bool(const Json& v) {
  if (v.is_boolean()) return v.get<bool>();
  return fail("invalid type: " + describe_json(v) + ", expected a boolean");
}

Result<std::string> read_string(const Json& v) {
  if (v.is_string()) return v.get<std::string>();
  return fail("invalid type: " + describe_json(v) + ", expected a string");
}

}  // namespace vl

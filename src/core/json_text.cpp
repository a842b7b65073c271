/*
 * Turns an ordered JSON value into compact text by appending to a single string. json_text starts
 * a recursive walk that goes one call deeper per nested list or object, and strings and object
 * keys share one escaping routine. Strings with invalid UTF-8, floating point numbers and ordinary
 * byte arrays are handed to the library's dump(), so their text matches it exactly. A byte array
 * with the private subtype is taken as finished JSON and copied in unparsed.
 */
#include "core/json_text.h"

#include <fmt/format.h>

#include <string_view>

namespace vl {
namespace {

// Marks the byte arrays of json_text_value: ASCII "jsontext".
constexpr std::uint64_t kJsonTextSubtype = 0x6a736f6e74657874;

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool valid_utf8(std::string_view s) {
  std::size_t i = 0;
  const std::size_t n = s.size();
  while (i < n) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
      ++i;
      continue;
    }
    std::size_t len = 0;
    unsigned char lo = 0x80, hi = 0xBF;
    // The lead byte fixes the length, and a few leads narrow the second byte. C0 and C1 could only
    // start overlong forms, so two-byte leads begin at C2. E0 80 80 fails because E0 needs a
    // second byte of at least A0, and ED A0 80, a surrogate, fails because ED allows at most 9F.
    if (c >= 0xC2 && c <= 0xDF) len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text is invalid; this check also keeps the reads below
    // in bounds.
    if (i + len > n) return false;
    auto second = static_cast<unsigned char>(s[i + 1]);
    if (second < lo || second > hi) return false;
    for (std::size_t k = 2; k < len; ++k) {
      auto b = static_cast<unsigned char>(s[i + k]);
      if (b < 0x80 || b > 0xBF) return false;
    }
    i += len;
  }
  return true;
}

void write_string(std::string& out, std::string_view s) {
  // The loop below copies bytes unchanged, so it may only see valid UTF-8. dump() replaces bad
  // sequences and adds the quotes itself.
  if (!valid_utf8(s)) {
    out += OJson(std::string(s)).dump(-1, ' ', false, OJson::error_handler_t::replace);
    return;
  }
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    auto c = static_cast<unsigned char>(s[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    // Plain bytes are copied in runs. For a"b the quote flushes a, the escape follows, and b is
    // left for the append after the loop.
    out.append(s.substr(run, i - run));
    run = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default: out += fmt::format("\\u{:04x}", c);
    }
  }
  out.append(s.substr(run));
  out.push_back('"');
}

void write(std::string& out, const OJson& v) {
  switch (v.type()) {
    case OJson::value_t::null: out += "null"; break;
    case OJson::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
    case OJson::value_t::number_integer: {
      fmt::format_int digits(v.get<std::int64_t>());
      out.append(digits.data(), digits.size());
      break;
    }
    // Kept apart from signed numbers, as values above the signed 64-bit maximum would come out
    // negative.
    case OJson::value_t::number_unsigned: {
      fmt::format_int digits(v.get<std::uint64_t>());
      out.append(digits.data(), digits.size());
      break;
    }
    case OJson::value_t::string: write_string(out, v.get_ref<const std::string&>()); break;
    case OJson::value_t::array: {
      out.push_back('[');
      bool first = true;
      for (const auto& e : v) {
        if (!first) out.push_back(',');
        first = false;
        write(out, e);
      }
      out.push_back(']');
      break;
    }
    case OJson::value_t::object: {
      out.push_back('{');
      bool first = true;
      for (const auto& [key, e] : v.items()) {
        if (!first) out.push_back(',');
        first = false;
        write_string(out, key);
        out.push_back(':');
        write(out, e);
      }
      out.push_back('}');
      break;
    }
    case OJson::value_t::binary:
      if (is_json_text_value(v)) {
        const auto& bytes = v.get_binary();
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        break;
      }
      [[fallthrough]];
    default:  // floating point numbers and other byte arrays: as dump() writes them
      out += v.dump(-1, ' ', false, OJson::error_handler_t::replace);
  }
}

}  // namespace

// The text is not checked here; a malformed one would spoil the whole answer it is placed in.
OJson json_text_value(std::string_view text) {
  return OJson::binary(std::vector<std::uint8_t>(text.begin(), text.end()), kJsonTextSubtype);
}

bool is_json_text_value(const OJson& value) {
  return value.is_binary() && value.get_binary().has_subtype() && value.get_binary().subtype() == kJsonTextSubtype;
}

void append_json_string(std::string& out, std::string_view s) { write_string(out, s); }

std::string json_text(const OJson& value) {
  std::string out;
  write(out, value);
  return out;
}

}  // namespace vl

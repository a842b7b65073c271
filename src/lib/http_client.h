// The one HTTP client of the program's outside services: guarded HTTPS GETs.
//
// Every request verifies the server's certificate and host name, speaks only
// https (redirects too), never decodes content (so byte caps count what arrives)
// and is bounded by a connect time-out, a read time-out (longest silence) and an
// overall deadline. Redirects are followed here by hand, up to a number of
// requests, and every URL, the first one and each redirect target, must pass the
// caller's check before it is asked for.
#pragma once
#include <chrono>
#include <cstdint>
#include <expected>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/result.h"

namespace vl {

struct HttpHead {
  long status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // names in lower case, in the order sent
  // The first header of that name (give it in lower case).
  std::optional<std::string> header(std::string_view name) const;
};

struct HttpResponse {
  HttpHead head;
  std::string body;          // the body of a 2xx answer, unless it went to on_data
  std::uint64_t received = 0;  // body bytes taken
  bool cut = false;            // the body went on past the cap and the rest was not read
};

struct HttpFailure {
  enum class Kind {
    NotAllowed,        // a URL failed the caller's check; text is that URL
    Transport,         // no usable answer; text is the client's description
    MissingLocation,   // a redirect answer without "location"
    TooManyRedirects,  // the last allowed request was answered with a redirect
    Stopped,           // on_head or on_data refused; text is their message
  };
  Kind kind;
  std::string text;
  int requests = 0;      // requests sent
  bool in_body = false;  // a transport failure after a 2xx head had arrived
};

using HttpResult = std::expected<HttpResponse, HttpFailure>;

// Whether a URL may be requested.
using UrlCheck = std::function<bool(std::string_view url)>;
// Accepts a URL that begins with one of the prefixes, byte for byte.
UrlCheck allow_prefixes(std::vector<std::string> prefixes);

struct HttpConfig {
  UrlCheck allowed;      // nothing is requested without one
  std::string ca_file;   // the certificates to trust; empty: the system's store
  std::chrono::milliseconds connect_timeout{10'000};
  std::chrono::milliseconds read_timeout{30'000};
  std::chrono::milliseconds deadline{120'000};  // for each request as a whole
  int max_requests = 4;                          // redirects included
  std::vector<std::string> headers;              // "Name: value", sent with every request
};

// What happens to the body of a 2xx answer (other answers' bodies are not read).
struct HttpBody {
  std::uint64_t cap = 65'536;  // at most this many bytes are taken
  // Called once with the head, before any body byte; an error stops the request.
  std::function<Status(const HttpHead&)> on_head;
  // When set, takes the body piece by piece instead of HttpResponse::body; an
  // error stops the request.
  std::function<Status(std::string_view)> on_data;
};

class HttpClient {
 public:
  explicit HttpClient(HttpConfig config);

  // The final answer, whatever its status (a redirect only when the request
  // budget is not yet spent is followed), or why there is none.
  HttpResult get(std::string url, const HttpBody& body = {}) const;

 private:
  HttpResult request(const std::string& url, const HttpBody& body, int number) const;
  HttpConfig config_;
};

}  // namespace vl

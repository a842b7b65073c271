/*
 * Sends HTTPS GETs through libcurl and follows redirects itself. HttpClient::get checks each URL,
 * calls request for one exchange and loops while the answer is a redirect. request sets up a fresh
 * handle and a Transfer on its stack; libcurl's callbacks fill that Transfer with head, body and
 * the reason for any stop. Since a callback can stop libcurl only with a generic error code,
 * request reads the Transfer's flags first to tell a refusal, a silence or a wanted stop from a
 * real failure.
 */
#include "lib/http_client.h"

#include <curl/curl.h>

#include <memory>
#include <mutex>

#include <fmt/format.h>

#include "core/text.h"

namespace vl {
namespace {

using Clock = std::chrono::steady_clock;

// libcurl's global set-up has to come before the first handle; call_once covers clients built on
// several threads at once.
void global_init_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
  void operator()(CURL* c) const { curl_easy_cleanup(c); }
};
struct SlistDeleter {
  void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

bool is_redirect(long status) { return status >= 300 && status <= 399; }
bool is_success(long status) { return status >= 200 && status <= 299; }

std::string_view trim_ows(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  // Header lines arrive with their line ending, so the blank line that ends a head trims to
  // nothing.
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
    s.remove_suffix(1);
  return s;
}

// 30000 ms reads "30 seconds", while 1500 ms stays "1500 ms" instead of being rounded.
std::string seconds_text(std::chrono::milliseconds ms) {
  if (ms.count() % 1000 == 0) return fmt::format("{} seconds", ms.count() / 1000);
  return fmt::format("{} ms", ms.count());
}

// The state of one transfer, shared with libcurl's callbacks.
struct Transfer {
  CURL* curl = nullptr;
  const HttpBody* body = nullptr;
  std::chrono::milliseconds read_timeout{};
  HttpHead head;
  // Set by a final answer only, not by an interim 1xx one.
  bool head_done = false;
  bool skip_body = false;  // not a 2xx answer: its body is not read
  std::optional<std::string> refused;  // on_head or on_data stopped the transfer with this message
  bool cut = false;
  bool silent_too_long = false;
  std::string data;
  std::uint64_t received = 0;
  Clock::time_point last_activity = Clock::now();
  // Bytes down plus bytes up at the last progress call that saw a change.
  curl_off_t last_now = 0;

  // Ends a head: decides whether the body is wanted and tells the caller.
  bool finish_head() {
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status >= 100 && status <= 199) return true;  // an interim answer (103): the real one follows
    head_done = true;
    head.status = status;
    if (!is_success(status)) {
      // The head still counts as accepted here. If a body follows, on_data stops at its first
      // piece; an empty one lets the transfer end normally.
      skip_body = true;
      return true;
    }
    if (body->on_head) {
      auto r = body->on_head(head);
      if (!r) {
        refused = std::move(r).error().message;
        return false;
      }
    }
    return true;
  }

  // libcurl hands over one whole header line per call, the status line and the closing blank line
  // included. Any return other than the line's size aborts the transfer.
  std::size_t on_header(std::string_view line) {
    last_activity = Clock::now();
    if (line.starts_with("HTTP/")) {  // a new answer begins (an interim one may come first)
      head = HttpHead{};
      return line.size();
    }
    std::string_view content = trim_ows(line);
    if (content.empty()) return finish_head() ? line.size() : 0;
    auto colon = content.find(':');
    if (colon == std::string_view::npos) return line.size();
    // Names are lowered here because HttpHead::header compares them exactly.
    head.headers.emplace_back(text::ascii_lower(trim_ows(content.substr(0, colon))),
                              std::string(trim_ows(content.substr(colon + 1))));
    return line.size();
  }

  std::size_t on_data(std::string_view piece) {
    last_activity = Clock::now();
    if (skip_body) return 0;  // stops the transfer; not counted as a failure
    std::size_t taken = piece.size();
    // With cap 10, 8 bytes received and a piece of 5, 2 bytes are taken and cut is set. A body of
    // exactly cap bytes is not cut. As received never passes cap, the subtraction cannot wrap.
    if (received + taken > body->cap) {
      taken = static_cast<std::size_t>(body->cap - received);
      cut = true;
    }
    if (taken > 0) {
      std::string_view part = piece.substr(0, taken);
      if (body->on_data) {
        auto r = body->on_data(part);
        if (!r) {
          refused = std::move(r).error().message;
          return 0;
        }
      } else {
        data.append(part);
      }
      // Counted only after on_data has accepted the piece, so a refused one is left out.
      received += taken;
    }
    // Returning less than the piece's size makes libcurl end with CURLE_WRITE_ERROR, which request
    // recognises by the cut flag.
    return cut ? 0 : piece.size();
  }

  // Called by libcurl at least once a second: ends a transfer that has been silent too long.
  int on_progress(curl_off_t now_down, curl_off_t now_up) {
    curl_off_t now = now_down + now_up;
    auto t = Clock::now();
    if (now != last_now) {
      last_now = now;
      last_activity = t;
      return 0;
    }
    if (t - last_activity > read_timeout) {
      silent_too_long = true;
      return 1;
    }
    return 0;
  }
};

std::size_t header_cb(char* data, std::size_t size, std::size_t count, void* user) {
  return static_cast<Transfer*>(user)->on_header(std::string_view(data, size * count));
}
std::size_t write_cb(char* data, std::size_t size, std::size_t count, void* user) {
  return static_cast<Transfer*>(user)->on_data(std::string_view(data, size * count));
}
int progress_cb(void* user, curl_off_t, curl_off_t now_down, curl_off_t, curl_off_t now_up) {
  return static_cast<Transfer*>(user)->on_progress(now_down, now_up);
}

}  // namespace

std::optional<std::string> HttpHead::header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (key == name) return value;
  return std::nullopt;
}

// The match is purely textual: a prefix that names a host should end in a slash, or longer host
// names beginning with it match too.
UrlCheck allow_prefixes(std::vector<std::string> prefixes) {
  return [prefixes = std::move(prefixes)](std::string_view url) {
    for (const auto& p : prefixes)
      if (url.starts_with(p)) return true;
    return false;
  };
}

HttpClient::HttpClient(HttpConfig config) : config_(std::move(config)) { global_init_once(); }

// number is the request about to be sent, counted from 1. With max_requests 4, a redirect
// answering the fourth ends in TooManyRedirects with 4 requests. A refused URL was not sent, hence
// number - 1.
HttpResult HttpClient::get(std::string url, const HttpBody& body) const {
  using Kind = HttpFailure::Kind;
  for (int number = 1;; ++number) {
    if (!config_.allowed || !config_.allowed(url))
      return std::unexpected(HttpFailure{Kind::NotAllowed, url, number - 1});
    auto answer = request(url, body, number);
    // Every 3xx status counts as a redirect, so a 304 without a location ends as MissingLocation.
    if (!answer || !is_redirect(answer->head.status)) return answer;
    auto location = answer->head.header("location");
    if (!location) return std::unexpected(HttpFailure{Kind::MissingLocation, "", number});
    if (number >= config_.max_requests) return std::unexpected(HttpFailure{Kind::TooManyRedirects, "", number});
    url = std::move(*location);
  }
}

HttpResult HttpClient::request(const std::string& url, const HttpBody& body, int number) const {
  auto transport = [number](std::string text, bool in_body = false) {
    return std::unexpected(HttpFailure{HttpFailure::Kind::Transport, std::move(text), number, in_body});
  };
  std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
  if (!curl) return transport("could not start an HTTP request");
  curl_slist* list = nullptr;
  for (const auto& h : config_.headers) {
    curl_slist* next = curl_slist_append(list, h.c_str());
    if (!next) {
      // A failed append leaves the old list with its caller, who must free it.
      curl_slist_free_all(list);
      return transport("could not start an HTTP request");
    }
    list = next;
  }
  // libcurl does not copy this list, so it has to live until the transfer is over.
  std::unique_ptr<curl_slist, SlistDeleter> headers(list);

  Transfer t;
  t.curl = curl.get();
  t.body = &body;
  t.read_timeout = config_.read_timeout;
  char error[CURL_ERROR_SIZE] = {};
  CURLcode setup = CURLE_OK;
  // The first option that fails blocks the later ones, and the single check below then keeps the
  // transfer from starting with, say, certificate checks not set.
  auto set = [&](CURLoption option, auto value) {
    if (setup == CURLE_OK) setup = curl_easy_setopt(curl.get(), option, value);
  };
  set(CURLOPT_ERRORBUFFER, error);
  set(CURLOPT_URL, url.c_str());
  set(CURLOPT_HTTPGET, 1L);
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_PROTOCOLS_STR, "https");
  set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
  set(CURLOPT_FOLLOWLOCATION, 0L);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (!config_.ca_file.empty()) set(CURLOPT_CAINFO, config_.ca_file.c_str());
  set(CURLOPT_HTTP_CONTENT_DECODING, 0L);
  set(CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(config_.connect_timeout.count()));
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(config_.deadline.count()));
  set(CURLOPT_HTTPHEADER, headers.get());
  set(CURLOPT_HEADERFUNCTION, header_cb);
  set(CURLOPT_HEADERDATA, &t);
  set(CURLOPT_WRITEFUNCTION, write_cb);
  set(CURLOPT_WRITEDATA, &t);
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, progress_cb);
  set(CURLOPT_XFERINFODATA, &t);
  if (setup != CURLE_OK) return transport(curl_easy_strerror(setup));

  CURLcode rc = curl_easy_perform(curl.get());
  // This and the silence test come before rc, which would only say that a callback failed.
  if (t.refused) return std::unexpected(HttpFailure{HttpFailure::Kind::Stopped, std::move(*t.refused), number});
  bool in_body = t.head_done && is_success(t.head.status);
  if (t.silent_too_long) return transport("nothing arrived for " + seconds_text(config_.read_timeout), in_body);
  // Stopping at the cap or at an unwanted body is a usable answer although libcurl reports a write
  // error.
  bool chose_to_stop = rc == CURLE_WRITE_ERROR && (t.cut || t.skip_body);
  // The error buffer is more precise than the code's general text, but may be empty.
  if (rc != CURLE_OK && !chose_to_stop) return transport(error[0] ? error : curl_easy_strerror(rc), in_body);
  if (!t.head_done) return transport("the server sent no answer");
  return HttpResponse{std::move(t.head), std::move(t.data), t.received, t.cut};
}

}  // namespace vl

// The local HTTPS test server (tests/support/https-server.js) as a child process:
// a fresh test CA per server, routes set from the test, and the requests it saw.
#pragma once
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "core/json.h"

extern char** environ;

namespace vl::testing {

// A loopback port on which nothing listens (a refused connection).
inline int unused_port() {
  // The port in addr stays 0, so bind lets the system pick a free one and getsockname then reads
  // it back. The socket is bound but never put into the listening state.
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    throw std::runtime_error("no free port");
  ::close(fd);
  return ntohs(addr.sin_port);
}

// Owns one node process, its folder and the two pipe ends that lead to it, so it cannot be copied.
// The exchange is one JSON line out and one JSON line back, paired only by their order, and
// buffer_ has no lock: calls on one object must not overlap.
class HttpsServer {
 public:
  HttpsServer() {
    ::signal(SIGPIPE, SIG_IGN);  // a server that died must fail the test, not kill it
    std::string pattern = (std::filesystem::temp_directory_path() / "vl-https-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
    int in[2], out[2];
    // Close-on-exec leaves the child only the copies that dup2 makes as its descriptors 0 and 1.
    // Were in[1] inherited too, the child would hold its own input open and never see it end,
    // which is how the destructor asks it to stop.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    std::string script = std::string(VL_SOURCE_DIR) + "/tests/support/https-server.js";
    std::string folder = dir_.string();
    char* argv[] = {const_cast<char*>("node"), script.data(), folder.data(), nullptr};
    int rc = ::posix_spawnp(&pid_, "node", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // With this process's copies of the child's ends closed, a server that dies gives end of file
    // on from_child_, so read_line fails at once instead of waiting out its time limit.
    to_child_ = in[1];
    from_child_ = out[0];
    if (rc != 0) throw std::runtime_error("could not start node");
    // The server speaks first, so waiting for this line also waits until it has a port to report.
    // A missing key makes at() throw.
    Json hello = Json::parse(read_line());
    port_ = hello.at("port").get<int>();
    ca_file_ = hello.at("caFile").get<std::string>();
  }

  ~HttpsServer() {
    ::close(to_child_);  // the server stops when its input ends
    int status = 0;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // waitpid answers 0 while the child still runs. It is asked every 10 ms for about 5 seconds;
    // after that the child is killed and waited for once more, so that no zombie stays behind.
    while (::waitpid(pid_, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > until) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(from_child_);
    // The error_code form keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  HttpsServer(const HttpsServer&) = delete;
  HttpsServer& operator=(const HttpsServer&) = delete;

  int port() const { return port_; }
  const std::string& ca_file() const { return ca_file_; }
  // "name:port", a host the certificate names (localhost, www.localhost, other.localhost).
  std::string host(std::string_view name = "localhost") const { return std::string(name) + ":" + std::to_string(port_); }
  std::string url(std::string_view path, std::string_view name = "localhost") const {
    return "https://" + host(name) + std::string(path);
  }

  void set_routes(const Json& routes) {
    Json answer = call(Json{{"routes", routes}});
    // An answer without "ok" counts as a refusal.
    if (!answer.value("ok", false)) throw std::runtime_error("routes refused: " + answer.dump());
  }
  // Lets the answers that wait at this gate (route key "gate") go on.
  void open_gate(std::string_view name) {
    Json answer = call(Json{{"open", name}});
    if (!answer.value("ok", false)) throw std::runtime_error("gate refused: " + answer.dump());
  }
  // The requests since the last call: [{method, path, host, headers}].
  Json take_requests() { return call(Json{{"requests", true}}).at("requests"); }

 private:
  Json call(const Json& message) {
    std::string line = message.dump() + "\n";
    // A pipe may take only part of a long line, so writing goes on from where it stopped. With
    // SIGPIPE ignored, a dead server shows up here as -1.
    for (std::size_t at = 0; at < line.size();) {
      ssize_t n = ::write(to_child_, line.data() + at, line.size() - at);
      if (n <= 0) throw std::runtime_error("the test server went away");
      at += static_cast<std::size_t>(n);
    }
    return Json::parse(read_line());
  }

  std::string read_line() {
    for (;;) {
      // A read may bring half a line or more than one, so what follows the newline is kept for the
      // next call: "ab\ncd" returns "ab" and leaves "cd".
      if (auto nl = buffer_.find('\n'); nl != std::string::npos) {
        std::string line = buffer_.substr(0, nl);
        buffer_.erase(0, nl + 1);
        return line;
      }
      pollfd p{from_child_, POLLIN, 0};
      // The 30 seconds apply to each wait for more bytes, not to the whole line.
      if (::poll(&p, 1, 30'000) <= 0) throw std::runtime_error("the test server does not answer");
      char chunk[4096];
      ssize_t n = ::read(from_child_, chunk, sizeof chunk);
      if (n <= 0) throw std::runtime_error("the test server stopped");
      buffer_.append(chunk, static_cast<std::size_t>(n));
    }
  }

  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int to_child_ = -1;
  int from_child_ = -1;
  int port_ = 0;
  std::string ca_file_;
  std::string buffer_;
};

}  // namespace vl::testing

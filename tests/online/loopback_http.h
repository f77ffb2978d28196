#pragma once
// Small HTTP helpers on 127.0.0.1 for the online tests, each on a thread of its own:
//   RecordingHttpServer  keeps every request it gets and answers 200 {} (the push service's place)
//   FaultProxy           stands between the game and the real backend and spoils what passes:
//                        cuts replies, garbles bodies, answers 502 pages, stalls, hangs up
// Both pick a free port, take one connection at a time and stop when they go.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace hv::test {

struct RecordedRequest {
  std::string head;  // request line and headers
  std::string body;
  bool hasHeader(std::string_view line) const {
    return head.find(std::string(line) + "\r\n") != std::string::npos;
  }
};

namespace loopback {

inline int listenOnFreePort(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  ::listen(fd, 16);
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  port = ntohs(addr.sin_port);
  return fd;
}

// Waits up to `ms` for `fd` to be readable; false on the time-out or when `stop` is set.
inline bool readable(int fd, int ms, const std::atomic<bool>& stop) {
  for (int waited = 0; waited < ms && !stop; waited += 50) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 50) > 0) return true;
  }
  return false;
}

// Reads one HTTP message (head, then Content-Length bytes of body; or until the peer closes when
// `untilClose`). Empty head when nothing came within `ms`.
inline RecordedRequest readMessage(int fd, const std::atomic<bool>& stop, bool untilClose = false,
                                   int ms = 20000) {
  RecordedRequest message;
  std::string data;
  char buffer[65536];
  std::size_t headEnd = std::string::npos;
  std::size_t length = 0;
  while (readable(fd, ms, stop)) {
    const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) break;
    data.append(buffer, std::size_t(n));
    if (headEnd == std::string::npos && (headEnd = data.find("\r\n\r\n")) != std::string::npos) {
      std::string lowerHead = data.substr(0, headEnd);
      for (auto& c : lowerHead) c = char(std::tolower(static_cast<unsigned char>(c)));
      if (const auto cl = lowerHead.find("content-length:"); cl != std::string::npos)
        length = std::stoul(lowerHead.substr(cl + 15));
    }
    if (!untilClose && headEnd != std::string::npos && data.size() >= headEnd + 4 + length) break;
  }
  if (headEnd == std::string::npos) {
    message.head = data;
    return message;
  }
  message.head = data.substr(0, headEnd + 2);
  message.body = data.substr(headEnd + 4);
  return message;
}

inline void sendAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::send(fd, data.data(), data.size(), MSG_NOSIGNAL);
    if (n <= 0) return;
    data.remove_prefix(std::size_t(n));
  }
}

inline int connectTo(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(std::uint16_t(port));
  if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace loopback

// A loop that accepts connections and hands each to `serve`, one at a time.
class LoopbackServer {
 public:
  LoopbackServer() : fd_(loopback::listenOnFreePort(port_)) {}
  virtual ~LoopbackServer() { stopServing(); }
  int port() const { return port_; }
  std::string url(std::string_view path = "/") const {
    return "http://127.0.0.1:" + std::to_string(port_) + std::string(path);
  }

 protected:
  void startServing() {
    thread_ = std::thread([this] {
      while (!stop_) {
        if (!loopback::readable(fd_, 100, stop_)) continue;
        const int client = ::accept(fd_, nullptr, nullptr);
        if (client < 0) continue;
        serve(client);
        ::close(client);
      }
    });
  }
  void stopServing() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }
  virtual void serve(int client) = 0;
  std::atomic<bool> stop_{false};

 private:
  int port_ = 0;
  int fd_ = -1;
  std::thread thread_;
};

class RecordingHttpServer final : public LoopbackServer {
 public:
  RecordingHttpServer() { startServing(); }
  ~RecordingHttpServer() override { stopServing(); }
  std::vector<RecordedRequest> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }

 private:
  void serve(int client) override {
    auto request = loopback::readMessage(client, stop_);
    if (request.head.empty()) return;
    {
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    loopback::sendAll(client,
                      "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\n"
                      "Connection: close\r\n\r\n{}");
  }
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
};

class FaultProxy final : public LoopbackServer {
 public:
  enum class Mode {
    pass,        // forwards as it is
    cutReply,    // forwards the request, sends back half of the reply, hangs up
    garbleBody,  // forwards, then replaces the reply's body with text that is not JSON
    badGateway,  // answers 502 with an HTML page, without asking the backend
    stall,       // takes the request and never answers
    hangUp,      // takes the request and hangs up without a word
  };
  explicit FaultProxy(int backendPort) : backendPort_(backendPort) { startServing(); }
  ~FaultProxy() override { stopServing(); }
  void setMode(Mode mode) { mode_ = mode; }
  int forwarded() const { return forwarded_; }

 private:
  void serve(int client) override {
    auto request = loopback::readMessage(client, stop_);
    if (request.head.empty()) return;
    const Mode mode = mode_;
    if (mode == Mode::hangUp) return;
    if (mode == Mode::stall) {
      while (!stop_ && !loopback::readable(client, 100, stop_)) {
      }
      return;
    }
    if (mode == Mode::badGateway) {
      loopback::sendAll(client,
                        "HTTP/1.1 502 Bad Gateway\r\nContent-Type: text/html\r\nContent-Length: 22\r\n"
                        "Connection: close\r\n\r\n<html>502 proxy</html>");
      return;
    }
    const int server = loopback::connectTo(backendPort_);
    if (server < 0) return;
    // One request per connection, so the reply ends when the backend hangs up.
    std::string head = request.head;
    head.insert(head.find("\r\n") + 2, "Connection: close\r\n");
    loopback::sendAll(server, head + "\r\n" + request.body);
    auto reply = loopback::readMessage(server, stop_, true);
    ::close(server);
    ++forwarded_;
    std::string whole = reply.head + "\r\n" + reply.body;
    if (mode == Mode::cutReply) whole = whole.substr(0, reply.head.size() + 2 + reply.body.size() / 2);
    if (mode == Mode::garbleBody) {
      std::string garbled = "{\"objectId\": \"x\", \"cut";
      garbled.resize(reply.body.size(), ' ');
      whole = reply.head + "\r\n" + garbled;
    }
    loopback::sendAll(client, whole);
  }
  int backendPort_;
  std::atomic<Mode> mode_{Mode::pass};
  std::atomic<int> forwarded_{0};
};

}  // namespace hv::test

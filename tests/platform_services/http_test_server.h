/*
 * Three kinds of thread meet here: the test's own, one that accepts connections, and one for each
 * connection, which reads a whole request, records it and replies. Routes and recorded requests
 * are shared under one mutex, while the stop flag and the count of hang-ups are atomic. Threads
 * that wait for input wake every 20 ms to look at the stop flag, which lets the destructor join
 * them all.
 */
#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for network tests. One thread per connection, every reply
// closes its connection. Routes:
//   /hello     200 "hello" with the header "X-Reply: yes"
//   /echo      200: method, the X-Test header, the Content-Type, then the body, one per line
//   /file      200 with kFileSize bytes of a pattern
//   /missing   404 "no such page"
//   /redirect  302 to /hello
//   /slow      never answers; the server notes when the client hangs up
// and any path given to serve(), before those.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace hv::test {

class HttpTestServer {
 public:
  static constexpr std::size_t kFileSize = 200000;

  struct Request {
    std::string method;
    std::string path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
  };

  // Steps of 7 through 26 letters (a, h, o, v, c, ...) visit each letter before repeating, so a
  // lost or shifted byte shows up in a comparison.
  static std::string fileContent() {
    std::string s(kFileSize, '\0');
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<char>('a' + (i * 7) % 26);
    return s;
  }

  HttpTestServer() {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free port, so servers can run side by side; getsockname()
    // below reads back which one it was.
    address.sin_port = 0;
    bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener_, 16);
    socklen_t length = sizeof address;
    getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    // Started last, as the thread uses the listening socket at once.
    acceptor_ = std::thread([this] { acceptLoop(); });
  }

  ~HttpTestServer() {
    // The order matters: once the acceptor has been joined, connections_ can no longer grow and is
    // free to walk through. The listener closes last, when nothing polls it.
    stop_ = true;
    acceptor_.join();
    for (auto& t : connections_) t.join();
    close(listener_);
  }

  std::string url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

  // Answers GET `path` (the whole path with its query) with 200 and `body`.
  void serve(const std::string& path, const std::string& body) {
    std::lock_guard lock(mutex_);
    routes_[path] = body;
  }

  // Returns a copy, as connection threads may add to the list while the test looks at it.
  std::vector<Request> requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
  }
  int hangUps() const { return hangUps_; }

 private:
  void acceptLoop() {
    while (!stop_) {
      pollfd p{listener_, POLLIN, 0};
      // Waiting in accept() itself would never notice stop_, and the destructor would hang.
      if (::poll(&p, 1, 20) <= 0) continue;
      const int client = accept(listener_, nullptr, nullptr);
      // The new thread owns the socket from here on and closes it through finish().
      if (client >= 0) connections_.emplace_back([this, client] { serve(client); });
    }
  }

  // Reads until the client hangs up or the server stops; false when either happened first.
  bool readMore(int fd, std::string& buffer) {
    while (!stop_) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      char chunk[4096];
      const ssize_t n = recv(fd, chunk, sizeof chunk, 0);
      // 0 means the client closed its side, a negative value an error; both end the connection.
      if (n <= 0) return false;
      buffer.append(chunk, static_cast<std::size_t>(n));
      return true;
    }
    return false;
  }

  void serve(int fd) {
    std::string buffer;
    std::size_t end;
    // A request may arrive in pieces, and the buffer may already hold part of the body when the
    // blank line is found.
    while ((end = buffer.find("\r\n\r\n")) == std::string::npos) {
      if (!readMore(fd, buffer)) return finish(fd);
    }
    Request request;
    const std::string head = buffer.substr(0, end);
    std::size_t lineEnd = head.find("\r\n");
    const std::string first = head.substr(0, lineEnd);
    request.method = first.substr(0, first.find(' '));
    // The text between the first and the last space: in "GET /hello HTTP/1.1" they are at 3 and
    // 10, which gives the 6 characters of "/hello".
    request.path = first.substr(first.find(' ') + 1, first.rfind(' ') - first.find(' ') - 1);
    // lineEnd is the line break before the next header. The head was cut before the blank line, so
    // the last header finds no further break and ends the loop.
    while (lineEnd != std::string::npos && lineEnd < head.size()) {
      const std::size_t next = head.find("\r\n", lineEnd + 2);
      const std::string line =
          head.substr(lineEnd + 2, next == std::string::npos ? std::string::npos : next - lineEnd - 2);
      // The first colon divides name and value; later ones, as in a host with a port, stay in the
      // value.
      const std::size_t colon = line.find(':');
      if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        // Header names ignore case, so lookups need a single form. tolower() requires a value in
        // the range of unsigned char.
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        while (!value.empty() && value.front() == ' ') value.erase(0, 1);
        request.headers[name] = value;
      }
      lineEnd = next;
    }
    const std::size_t length =
        request.headers.contains("content-length") ? std::stoul(request.headers["content-length"]) : 0;
    // The 4 skips the blank line's "\r\n\r\n". The buffer holds at least that much, so the
    // subtraction cannot go below zero.
    while (buffer.size() - (end + 4) < length) {
      if (!readMore(fd, buffer)) return finish(fd);
    }
    request.body = buffer.substr(end + 4, length);
    {
      // Recorded before the reply goes out: a client that has its answer can count on finding its
      // request in requests().
      std::lock_guard lock(mutex_);
      requests_.push_back(request);
    }
    respond(fd, request);
  }

  void respond(int fd, const Request& r) {
    if (r.path == "/slow") {
      std::string ignored;
      // Anything more the client sends is dropped; the loop ends when it hangs up or the server
      // stops.
      while (readMore(fd, ignored)) {
      }
      // An end caused by the server's own stop is not a hang-up of the client.
      if (!stop_) ++hangUps_;
      return finish(fd);
    }
    std::string status = "200 OK";
    std::string extra;
    std::string body;
    std::optional<std::string> routed;
    {
      std::lock_guard lock(mutex_);
      // Copies the body, so the lock is not held while sending.
      if (auto it = routes_.find(r.path); it != routes_.end()) routed = it->second;
    }
    if (routed) {
      body = *routed;
    } else if (r.path == "/hello") {
      extra = "X-Reply: yes\r\n";
      body = "hello";
    } else if (r.path == "/echo") {
      // A header that was not sent gives an empty line, which keeps the lines of the reply in
      // fixed places.
      auto get = [&](const char* name) { return r.headers.contains(name) ? r.headers.at(name) : ""; };
      body = r.method + "\n" + get("x-test") + "\n" + get("content-type") + "\n" + r.body;
    } else if (r.path == "/file") {
      body = fileContent();
    } else if (r.path == "/redirect") {
      status = "302 Found";
      extra = "Location: /hello\r\n";
    } else {
      status = "404 Not Found";
      body = "no such page";
    }
    const std::string reply = "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
                              "\r\nConnection: close\r\n" + extra + "\r\n" + body;
    for (std::size_t sent = 0; sent < reply.size();) {
      // send() may take only part of a large reply, hence the loop. MSG_NOSIGNAL turns a write to
      // a closed connection into an error instead of a signal that would end the test program.
      const ssize_t n = send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;
      sent += static_cast<std::size_t>(n);
    }
    finish(fd);
  }

  // Each connection ends here exactly once, whichever way serve() or respond() leaves.
  static void finish(int fd) {
    shutdown(fd, SHUT_RDWR);
    close(fd);
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::atomic<int> hangUps_{0};
  std::thread acceptor_;
  std::vector<std::thread> connections_;  // touched by the acceptor thread only, until joined
  // Guards requests_ and routes_; mutable because requests() is const.
  mutable std::mutex mutex_;
  std::vector<Request> requests_;
  std::map<std::string, std::string> routes_;
};

}  // namespace hv::test

#pragma once
// HTTP(S) requests, uploads and downloads, run by libcurl's multi interface and polled once a
// frame. Replies arrive as callbacks on the calling thread, only from inside poll(). libcurl is
// opened by the first request (see CurlLibrary), so a game that stays offline never maps it.
//
//   RequestId id = net.request({.method = "POST", .url = u, .headers = {{"Content-Type",
//   "application/json"}},
//                               .body = json}, [](const HttpReply& r) { ... });
//   net.cancel(id);   // its callback never runs
//   net.poll();       // once a frame
//
// Nothing here writes a request's headers or body (which may hold keys) to the log. https
// certificates and host names are always verified against the system's certificate store.
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace hv {

struct CurlLibrary;

struct HttpHeader {
  std::string name;
  std::string value;
  bool operator==(const HttpHeader&) const = default;
};

// One part of a multipart/form-data upload: a text value, or the content of a file.
struct FormPart {
  std::string name{};
  std::string value{};
  std::optional<std::filesystem::path> file{};
  std::string fileName{};  // the name sent for a file part; the file's own name when empty
  std::string contentType{};
};

struct HttpRequest {
  std::string method = "GET";
  std::string url{};
  std::vector<HttpHeader> headers{};
  std::string body{};
  std::optional<std::filesystem::path> bodyFile{};  // the body is this file's content
  std::vector<FormPart> form{};                     // a multipart/form-data body
  // The reply body is written to this file, which appears only when a 2xx reply arrived whole.
  std::optional<std::filesystem::path> downloadTo{};
  int timeoutMs = 30000;  // the whole request; 0 waits for ever
  int connectTimeoutMs = 10000;
  bool followRedirects = true;  // false: a redirect is the reply
};

struct HttpReply {
  long status = 0;  // 0 when no HTTP answer came
  std::vector<HttpHeader> headers{};
  std::string body{};   // empty for a download to a file
  std::string error{};  // why no answer came (refused, timed out, bad file); empty otherwise

  bool ok() const { return error.empty() && status >= 200 && status < 300; }
  // The value of a reply header, the name compared without case.
  std::optional<std::string> header(std::string_view name) const;
};

using RequestId = std::uint64_t;

class Net {
 public:
  using Callback = std::function<void(const HttpReply&)>;

  // The network library is opened by the first request; one that cannot be opened fails every
  // request with the reason.
  explicit Net(std::string libraryFile = "libcurl.so.4");
  ~Net();  // drops every pending request; no callback runs
  Net(const Net&) = delete;
  Net& operator=(const Net&) = delete;

  // Starts a request; its callback runs once, from a later poll().
  RequestId request(HttpRequest request, Callback callback);
  // A request that is refused before anything is sent: its callback gets a reply with no status
  // and `error`, from a later poll(), as a failed request's would.
  RequestId refuse(std::string error, Callback callback);
  // Drops a request that has not been answered yet; false when there is none by that id.
  bool cancel(RequestId id);
  // Moves every transfer on without waiting and runs the callbacks of finished ones.
  void poll();
  // Requests started and not yet delivered or cancelled.
  std::size_t pendingCount() const;

 private:
  struct Transfer;
  struct Delivery {
    RequestId id;
    Callback callback;
    HttpReply reply;
  };

  void finish(Transfer& transfer, int code);
  // Opens the network library on first use; false (with openError_) when it cannot be used.
  bool opened();

  std::string libraryFile_;
  std::shared_ptr<const CurlLibrary> curl_;
  std::string openError_;
  void* multi_ = nullptr;
  RequestId nextId_ = 1;
  std::unordered_map<RequestId, std::unique_ptr<Transfer>> transfers_;
  std::deque<Delivery> ready_;
  bool polling_ = false;
};

}  // namespace hv

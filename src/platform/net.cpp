/*
 * Runs HTTP transfers through libcurl's multi interface without blocking the caller. request()
 * builds a Transfer, gives its easy handle to the shared multi handle and keeps it in transfers_;
 * poll() drives the handles, lets finish() settle each completed one and moves its callback and
 * reply to ready_, from which the callbacks run. A request that fails before it starts goes
 * straight to ready_, so its failure reaches the caller the same way as an answer. Until its
 * delivery begins, a pending id is in transfers_ or in ready_, not in both.
 */
#include "platform/net.h"

#include "platform/curl_library.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

namespace hv {
namespace {

CURLM* multiOf(void* m) {
  return static_cast<CURLM*>(m);
}

// The sizes are compared first because this form of std::equal would read past the end of a
// shorter `b`. The casts keep bytes above 127 from reaching tolower() as negative values, which is
// undefined.
bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// Also removes the line end that libcurl leaves on header lines: " text/html\r\n" becomes
// "text/html".
std::string trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

// When a header is repeated, as Set-Cookie may be, the first one received wins; the others are
// found only in `headers`.
std::optional<std::string> HttpReply::header(std::string_view name) const {
  for (const auto& h : headers) {
    if (sameName(h.name, name)) return h.value;
  }
  return std::nullopt;
}

// Owns everything one request uses. libcurl keeps pointers to this object and to errorBuffer, so
// it must stay at one address from prepare() until the easy handle is gone; holding it by
// unique_ptr ensures that even when the map rehashes.
struct Net::Transfer {
  explicit Transfer(const CurlLibrary& library) : curl(&library) {}

  const CurlLibrary* curl;
  RequestId id = 0;
  Callback callback;
  CURL* easy = nullptr;
  curl_slist* headerList = nullptr;
  curl_mime* mime = nullptr;
  std::FILE* upload = nullptr;
  std::FILE* download = nullptr;
  std::filesystem::path downloadTo;
  std::filesystem::path partFile;
  HttpReply reply;
  char errorBuffer[CURL_ERROR_SIZE] = {};

  ~Transfer() {
    // The easy handle goes first, because it still refers to the form, the header list and the
    // open files freed below it.
    if (easy) curl->easy_cleanup(easy);
    if (mime) curl->mime_free(mime);
    if (headerList) curl->slist_free_all(headerList);
    if (upload) std::fclose(upload);
    if (download) std::fclose(download);
    // Still set unless finish() renamed the file, so a cancelled, failed or non-2xx download
    // leaves no ".part" file behind.
    if (!partFile.empty()) {
      std::error_code ec;
      std::filesystem::remove(partFile, ec);
    }
  }

  static size_t onBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t bytes = size * count;
    // A short write, on a full disk for instance, returns fewer bytes than were given, which makes
    // libcurl end the transfer with an error.
    if (t->download) return std::fwrite(data, 1, bytes, t->download);
    t->reply.body.append(data, bytes);
    return bytes;
  }

  static size_t onHeader(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const std::string_view line(data, size * count);
    if (line.starts_with("HTTP/")) {
      t->reply.headers.clear();  // a new reply begins (after a redirect or a 100 Continue)
    } else if (const auto colon = line.find(':'); colon != std::string_view::npos) {
      // Splits at the first colon, so later colons stay in the value. Lines without a colon, such
      // as the blank one that ends the headers, are dropped.
      t->reply.headers.push_back({trim(line.substr(0, colon)), trim(line.substr(colon + 1))});
    }
    // Any other count would make libcurl abort the transfer.
    return size * count;
  }

  static size_t onUpload(char* buffer, size_t size, size_t count, void* self) {
    return std::fread(buffer, 1, size * count, static_cast<Transfer*>(self)->upload);
  }

  // Sets the transfer up; an error text when a file it needs cannot be used.
  std::optional<std::string> prepare(const HttpRequest& request);
};

// Of the three body sources the first one set wins: form, then bodyFile, then body. It may return
// early with handles and files open, since the destructor releases whatever was set by then.
std::optional<std::string> Net::Transfer::prepare(const HttpRequest& r) {
  easy = curl->easy_init();
  if (!easy) return std::string("could not start a transfer");
  curl->easy_setopt(easy, CURLOPT_URL, r.url.c_str());
  curl->easy_setopt(easy, CURLOPT_PRIVATE, this);
  curl->easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
  // Keeps libcurl from using signals for its timeouts, which would affect the whole process.
  curl->easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl->easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl->easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl->easy_setopt(easy, CURLOPT_FOLLOWLOCATION, r.followRedirects ? 1L : 0L);
  curl->easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl->easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl->easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl->easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl->easy_setopt(easy, CURLOPT_USERAGENT, "Harvora");
  // Negative timeouts are raised to 0, so -5 means no limit on the whole request.
  curl->easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(r.timeoutMs, 0)));
  curl->easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(r.connectTimeoutMs, 0)));
  curl->easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
  curl->easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl->easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  curl->easy_setopt(easy, CURLOPT_HEADERDATA, this);

  // Without this, curl waits up to a second for a "100 Continue" before sending a large body.
  headerList = curl->slist_append(headerList, "Expect:");
  for (const auto& h : r.headers) {
    // libcurl takes "Name:" as an order to remove that header; "Name;" is its form for sending one
    // with no value.
    const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
    headerList = curl->slist_append(headerList, line.c_str());
  }
  curl->easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);

  if (!r.form.empty()) {
    mime = curl->mime_init(easy);
    for (const auto& part : r.form) {
      curl_mimepart* p = curl->mime_addpart(mime);
      curl->mime_name(p, part.name.c_str());
      if (part.file) {
        // The regular-file check turns away directories and the like, which would otherwise only
        // fail while the form is being sent.
        if (curl->mime_filedata(p, part.file->c_str()) != CURLE_OK ||
            !std::filesystem::is_regular_file(*part.file)) {
          return "cannot read the upload file " + part.file->string();
        }
        // Must follow mime_filedata(), which sets the part's file name from the path and would
        // overwrite this one.
        if (!part.fileName.empty()) curl->mime_filename(p, part.fileName.c_str());
      } else {
        // The explicit size keeps zero bytes inside the value.
        curl->mime_data(p, part.value.data(), part.value.size());
      }
      if (!part.contentType.empty()) curl->mime_type(p, part.contentType.c_str());
    }
    curl->easy_setopt(easy, CURLOPT_MIMEPOST, mime);
  } else if (r.bodyFile) {
    std::error_code ec;
    // Also fails for a missing file, so `ec` covers that before fopen() is tried. The size is
    // announced to the server below.
    const auto size = std::filesystem::file_size(*r.bodyFile, ec);
    upload = ec ? nullptr : std::fopen(r.bodyFile->c_str(), "rb");
    if (!upload) return "cannot read the upload file " + r.bodyFile->string();
    curl->easy_setopt(easy, CURLOPT_POST, 1L);
    curl->easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::onUpload);
    curl->easy_setopt(easy, CURLOPT_READDATA, this);
    curl->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
  } else if (!r.body.empty() || r.method == "POST" || r.method == "PUT" || r.method == "PATCH") {
    // The size has to be set before COPYPOSTFIELDS, which copies that many bytes; without it the
    // copy would stop at the first zero byte. An empty POST gets size 0 here and so sends an empty
    // body.
    curl->easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    curl->easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, r.body.c_str());
  }
  if (r.method == "HEAD") {
    curl->easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (r.method != "GET" || !r.body.empty() || r.bodyFile || !r.form.empty()) {
    // Replaces only the method word. It is needed for a GET with a body too, since setting a body
    // makes libcurl switch to POST.
    curl->easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
  }

  if (r.downloadTo) {
    downloadTo = *r.downloadTo;
    // The data goes to a neighbour in the same folder, "a.png.part" for "a.png", so that finish()
    // can put it in place with a plain rename.
    partFile = downloadTo;
    partFile += ".part";
    download = std::fopen(partFile.c_str(), "wb");
    if (!download) {
      // Nothing was created, so the destructor must not remove whatever has that name.
      partFile.clear();
      return "cannot write the download file " + downloadTo.string();
    }
  }
  return std::nullopt;
}

Net::Net(std::string libraryFile) : libraryFile_(std::move(libraryFile)) {}

Net::~Net() {
  if (!curl_) return;
  // Each easy handle leaves the multi handle before it is cleaned up. The map is then cleared by
  // hand because the members would otherwise be destroyed only after global_cleanup().
  for (auto& [id, transfer] : transfers_) curl_->multi_remove_handle(multiOf(multi_), transfer->easy);
  transfers_.clear();
  ready_.clear();
  curl_->multi_cleanup(multiOf(multi_));
  curl_->global_cleanup();
}

bool Net::opened() {
  if (curl_) return true;
  if (!openError_.empty()) return false;  // tried once; every request after says the same
  auto library = CurlLibrary::open(libraryFile_, openError_);
  if (!library) return false;
  if (library->global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {  // counted by libcurl: every Net may
    openError_ = "the network library " + libraryFile_ + " would not start";
    return false;
  }
  multi_ = library->multi_init();
  if (!multi_) {
    library->global_cleanup();
    openError_ = "the network library " + libraryFile_ + " would not start";
    return false;
  }
  // Set last, so a non-null curl_ means that the multi handle exists too; the destructor and
  // poll() rely on this.
  curl_ = std::move(library);
  return true;
}

RequestId Net::request(HttpRequest request, Callback callback) {
  if (!opened()) return refuse(openError_, std::move(callback));
  const RequestId id = nextId_++;
  auto transfer = std::make_unique<Transfer>(*curl_);
  transfer->id = id;
  transfer->callback = std::move(callback);
  if (auto error = transfer->prepare(request)) {
    HttpReply reply;
    reply.error = *error;
    // The callback is queued rather than called, so it never runs inside request(). The id is
    // valid and can still be cancelled.
    ready_.push_back(Delivery{id, std::move(transfer->callback), std::move(reply)});
    return id;
  }
  if (curl_->multi_add_handle(multiOf(multi_), transfer->easy) != CURLM_OK) {
    HttpReply reply;
    reply.error = "could not start the transfer";
    ready_.push_back(Delivery{id, std::move(transfer->callback), std::move(reply)});
    return id;
  }
  transfers_.emplace(id, std::move(transfer));
  return id;
}

RequestId Net::refuse(std::string error, Callback callback) {
  const RequestId id = nextId_++;
  HttpReply reply;
  reply.error = std::move(error);
  ready_.push_back(Delivery{id, std::move(callback), std::move(reply)});
  return id;
}

bool Net::cancel(RequestId id) {
  if (const auto it = transfers_.find(id); it != transfers_.end()) {
    curl_->multi_remove_handle(multiOf(multi_), it->second->easy);
    transfers_.erase(it);  // closes the connection and removes a partial download
    return true;
  }
  const auto queued =
      std::find_if(ready_.begin(), ready_.end(), [id](const Delivery& d) { return d.id == id; });
  // Also the result for a reply whose callback is running, as poll() takes it off the queue first.
  if (queued == ready_.end()) return false;
  ready_.erase(queued);
  return true;
}

std::size_t Net::pendingCount() const {
  return transfers_.size() + ready_.size();
}

// Turns libcurl's result into the final reply. A failed transfer loses its status, headers and
// partial body, so that half an answer cannot pass for a whole one.
void Net::finish(Transfer& t, int code) {
  long status = 0;
  curl_->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  t.reply.status = status;
  if (code != CURLE_OK) {
    t.reply.error = t.errorBuffer[0] ? t.errorBuffer : curl_->easy_strerror(static_cast<CURLcode>(code));
    t.reply.status = 0;
    t.reply.headers.clear();
    t.reply.body.clear();
  }
  if (t.download) {
    // fclose() writes out the last buffered bytes, so a full disk may show only here. It must come
    // before the rename.
    const bool flushed = std::fclose(t.download) == 0;
    t.download = nullptr;
    if (!flushed && t.reply.error.empty())
      t.reply.error = "cannot write the download file " + t.downloadTo.string();
    // A 404 passes this by without an error text; its body stays in the ".part" file and is
    // deleted with the transfer.
    if (t.reply.ok()) {
      std::error_code ec;
      std::filesystem::rename(t.partFile, t.downloadTo, ec);
      if (ec) {
        t.reply.error = "cannot write the download file " + t.downloadTo.string() + ": " + ec.message();
      } else {
        t.partFile.clear();
      }
    }
  }
}

void Net::poll() {
  if (polling_) return;  // a callback that polls again would deliver out of order
  polling_ = true;
  int running = 0;
  // Without an opened library there may still be refused requests in ready_, which the last loop
  // delivers.
  if (curl_) curl_->multi_perform(multiOf(multi_), &running);
  int left = 0;
  while (CURLMsg* message = curl_ ? curl_->multi_info_read(multiOf(multi_), &left) : nullptr) {
    if (message->msg != CURLMSG_DONE) continue;
    Transfer* raw = nullptr;
    curl_->easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
    // Read before the handle is removed, because libcurl's message does not outlive that.
    const CURLcode code = message->data.result;
    curl_->multi_remove_handle(multiOf(multi_), message->easy_handle);
    const auto it = transfers_.find(raw->id);
    finish(*it->second, code);
    ready_.push_back(Delivery{raw->id, std::move(it->second->callback), std::move(it->second->reply)});
    transfers_.erase(it);
  }
  // One at a time from the queue: a callback may cancel a later reply, or throw and leave the
  // rest for the next poll.
  struct Reset {
    // Clears polling_ even when a callback throws; otherwise every later poll() would return at
    // once.
    bool& flag;
    ~Reset() { flag = false; }
  } reset{polling_};
  while (!ready_.empty()) {
    // Moved out and popped before the call, so the callback may change the queue through request()
    // or cancel() without touching the reply it is reading.
    Delivery delivery = std::move(ready_.front());
    ready_.pop_front();
    if (delivery.callback) delivery.callback(delivery.reply);
  }
}

}  // namespace hv

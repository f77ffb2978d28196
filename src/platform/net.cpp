#include "platform/net.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

namespace hv {
namespace {

CURLM* multiOf(void* m) {
  return static_cast<CURLM*>(m);
}

bool sameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

std::string trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return std::string(s);
}

}  // namespace

std::optional<std::string> HttpReply::header(std::string_view name) const {
  for (const auto& h : headers) {
    if (sameName(h.name, name)) return h.value;
  }
  return std::nullopt;
}

struct Net::Transfer {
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
    if (easy) curl_easy_cleanup(easy);
    if (mime) curl_mime_free(mime);
    if (headerList) curl_slist_free_all(headerList);
    if (upload) std::fclose(upload);
    if (download) std::fclose(download);
    if (!partFile.empty()) {
      std::error_code ec;
      std::filesystem::remove(partFile, ec);
    }
  }

  static size_t onBody(char* data, size_t size, size_t count, void* self) {
    auto* t = static_cast<Transfer*>(self);
    const size_t bytes = size * count;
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
      t->reply.headers.push_back({trim(line.substr(0, colon)), trim(line.substr(colon + 1))});
    }
    return size * count;
  }

  static size_t onUpload(char* buffer, size_t size, size_t count, void* self) {
    return std::fread(buffer, 1, size * count, static_cast<Transfer*>(self)->upload);
  }

  // Sets the transfer up; an error text when a file it needs cannot be used.
  std::optional<std::string> prepare(const HttpRequest& request);
};

std::optional<std::string> Net::Transfer::prepare(const HttpRequest& r) {
  easy = curl_easy_init();
  if (!easy) return std::string("could not start a transfer");
  curl_easy_setopt(easy, CURLOPT_URL, r.url.c_str());
  curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, r.followRedirects ? 1L : 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(easy, CURLOPT_USERAGENT, "Harvora");
  curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max(r.timeoutMs, 0)));
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::max(r.connectTimeoutMs, 0)));
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);

  // Without this, curl waits up to a second for a "100 Continue" before sending a large body.
  headerList = curl_slist_append(headerList, "Expect:");
  for (const auto& h : r.headers) {
    const std::string line = h.value.empty() ? h.name + ";" : h.name + ": " + h.value;
    headerList = curl_slist_append(headerList, line.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);

  if (!r.form.empty()) {
    mime = curl_mime_init(easy);
    for (const auto& part : r.form) {
      curl_mimepart* p = curl_mime_addpart(mime);
      curl_mime_name(p, part.name.c_str());
      if (part.file) {
        if (curl_mime_filedata(p, part.file->c_str()) != CURLE_OK ||
            !std::filesystem::is_regular_file(*part.file)) {
          return "cannot read the upload file " + part.file->string();
        }
        if (!part.fileName.empty()) curl_mime_filename(p, part.fileName.c_str());
      } else {
        curl_mime_data(p, part.value.data(), part.value.size());
      }
      if (!part.contentType.empty()) curl_mime_type(p, part.contentType.c_str());
    }
    curl_easy_setopt(easy, CURLOPT_MIMEPOST, mime);
  } else if (r.bodyFile) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(*r.bodyFile, ec);
    upload = ec ? nullptr : std::fopen(r.bodyFile->c_str(), "rb");
    if (!upload) return "cannot read the upload file " + r.bodyFile->string();
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::onUpload);
    curl_easy_setopt(easy, CURLOPT_READDATA, this);
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(size));
  } else if (!r.body.empty() || r.method == "POST" || r.method == "PUT" || r.method == "PATCH") {
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(r.body.size()));
    curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, r.body.c_str());
  }
  if (r.method == "HEAD") {
    curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
  } else if (r.method != "GET" || !r.body.empty() || r.bodyFile || !r.form.empty()) {
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, r.method.c_str());
  }

  if (r.downloadTo) {
    downloadTo = *r.downloadTo;
    partFile = downloadTo;
    partFile += ".part";
    download = std::fopen(partFile.c_str(), "wb");
    if (!download) {
      partFile.clear();
      return "cannot write the download file " + downloadTo.string();
    }
  }
  return std::nullopt;
}

Net::Net() {
  curl_global_init(CURL_GLOBAL_DEFAULT);  // counted by libcurl, so every Net may call it
  multi_ = curl_multi_init();
}

Net::~Net() {
  for (auto& [id, transfer] : transfers_) curl_multi_remove_handle(multiOf(multi_), transfer->easy);
  transfers_.clear();
  ready_.clear();
  curl_multi_cleanup(multiOf(multi_));
  curl_global_cleanup();
}

RequestId Net::request(HttpRequest request, Callback callback) {
  const RequestId id = nextId_++;
  auto transfer = std::make_unique<Transfer>();
  transfer->id = id;
  transfer->callback = std::move(callback);
  if (auto error = transfer->prepare(request)) {
    HttpReply reply;
    reply.error = *error;
    ready_.push_back(Delivery{id, std::move(transfer->callback), std::move(reply)});
    return id;
  }
  if (curl_multi_add_handle(multiOf(multi_), transfer->easy) != CURLM_OK) {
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
    curl_multi_remove_handle(multiOf(multi_), it->second->easy);
    transfers_.erase(it);  // closes the connection and removes a partial download
    return true;
  }
  const auto queued =
      std::find_if(ready_.begin(), ready_.end(), [id](const Delivery& d) { return d.id == id; });
  if (queued == ready_.end()) return false;
  ready_.erase(queued);
  return true;
}

std::size_t Net::pendingCount() const {
  return transfers_.size() + ready_.size();
}

void Net::finish(Transfer& t, int code) {
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  t.reply.status = status;
  if (code != CURLE_OK) {
    t.reply.error = t.errorBuffer[0] ? t.errorBuffer : curl_easy_strerror(static_cast<CURLcode>(code));
    t.reply.status = 0;
    t.reply.headers.clear();
    t.reply.body.clear();
  }
  if (t.download) {
    const bool flushed = std::fclose(t.download) == 0;
    t.download = nullptr;
    if (!flushed && t.reply.error.empty())
      t.reply.error = "cannot write the download file " + t.downloadTo.string();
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
  curl_multi_perform(multiOf(multi_), &running);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multiOf(multi_), &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    Transfer* raw = nullptr;
    curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &raw);
    const CURLcode code = message->data.result;
    curl_multi_remove_handle(multiOf(multi_), message->easy_handle);
    const auto it = transfers_.find(raw->id);
    finish(*it->second, code);
    ready_.push_back(Delivery{raw->id, std::move(it->second->callback), std::move(it->second->reply)});
    transfers_.erase(it);
  }
  // One at a time from the queue: a callback may cancel a later reply, or throw and leave the
  // rest for the next poll.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{polling_};
  while (!ready_.empty()) {
    Delivery delivery = std::move(ready_.front());
    ready_.pop_front();
    if (delivery.callback) delivery.callback(delivery.reply);
  }
}

}  // namespace hv

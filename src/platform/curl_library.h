#pragma once
// libcurl, opened when the first request is made rather than when the game starts. The library
// and the TLS, Kerberos and LDAP libraries it pulls in cost some 7 MB of resident memory in every
// process that maps them; a player who never goes online never pays it.
#include <curl/curl.h>

#include <memory>
#include <string>

namespace hv {

// The entry points the game calls, resolved from one opened libcurl.
struct CurlLibrary {
  CURLcode (*global_init)(long flags);
  void (*global_cleanup)();
  CURL* (*easy_init)();
  CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...);
  CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...);
  void (*easy_cleanup)(CURL* easy);
  const char* (*easy_strerror)(CURLcode code);
  curl_slist* (*slist_append)(curl_slist* list, const char* text);
  void (*slist_free_all)(curl_slist* list);
  curl_mime* (*mime_init)(CURL* easy);
  void (*mime_free)(curl_mime* mime);
  curl_mimepart* (*mime_addpart)(curl_mime* mime);
  CURLcode (*mime_name)(curl_mimepart* part, const char* name);
  CURLcode (*mime_filedata)(curl_mimepart* part, const char* file);
  CURLcode (*mime_filename)(curl_mimepart* part, const char* name);
  CURLcode (*mime_data)(curl_mimepart* part, const char* data, size_t size);
  CURLcode (*mime_type)(curl_mimepart* part, const char* type);
  CURLM* (*multi_init)();
  CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy);
  CURLMcode (*multi_perform)(CURLM* multi, int* running);
  CURLMsg* (*multi_info_read)(CURLM* multi, int* left);
  CURLMcode (*multi_cleanup)(CURLM* multi);

  // Opens `file` (a library name the dynamic linker looks up, or a path) and resolves every entry
  // point; null with `error` saying which step failed. The library stays mapped for the rest of the
  // process once opened: TLS libraries leave exit handlers behind that must find their code.
  static std::shared_ptr<const CurlLibrary> open(const std::string& file, std::string& error);
  // The library name the game was built against.
  static constexpr const char* kDefaultFile = "libcurl.so.4";

  // Whether `file` is mapped into this process already (without opening it).
  static bool isMapped(const std::string& file);
};

}  // namespace hv

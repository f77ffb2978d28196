/*
 * Loads libcurl at run time and fills a table of function pointers from it. open() maps the
 * library, looks up each entry point by name and hands out the table only when all were found, so
 * holders of a CurlLibrary need not test single pointers. isMapped() asks the dynamic linker about
 * a library without loading it.
 */
#include "platform/curl_library.h"

#include <dlfcn.h>

namespace hv {
namespace {

// F is deduced from the struct member, so the declared pointer type is taken on trust: a wrong
// signature there would not be noticed here. `into` is written only on success.
template <class F>
bool resolve(void* handle, const char* name, F& into, std::string& error) {
  void* symbol = dlsym(handle, name);
  if (!symbol) {
    error = std::string("it has no ") + name;
    return false;
  }
  into = reinterpret_cast<F>(symbol);
  return true;
}

}  // namespace

std::shared_ptr<const CurlLibrary> CurlLibrary::open(const std::string& file, std::string& error) {
  // RTLD_NOW makes unresolved functions fail here instead of in a later call, and RTLD_LOCAL keeps
  // the library's symbols out of other libraries' lookups.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
  if (!handle) {
    // dlerror() may return null, which must not be added to a string.
    const char* why = dlerror();
    error = "cannot open the network library " + file + ": " + (why ? why : "not found");
    return nullptr;
  }
  auto lib = std::make_shared<CurlLibrary>();
  std::string missing;
  // The chain stops at the first failure, so `missing` names that entry point.
  const bool ok = resolve(handle, "curl_global_init", lib->global_init, missing) &&
                  resolve(handle, "curl_global_cleanup", lib->global_cleanup, missing) &&
                  resolve(handle, "curl_easy_init", lib->easy_init, missing) &&
                  resolve(handle, "curl_easy_setopt", lib->easy_setopt, missing) &&
                  resolve(handle, "curl_easy_getinfo", lib->easy_getinfo, missing) &&
                  resolve(handle, "curl_easy_cleanup", lib->easy_cleanup, missing) &&
                  resolve(handle, "curl_easy_strerror", lib->easy_strerror, missing) &&
                  resolve(handle, "curl_slist_append", lib->slist_append, missing) &&
                  resolve(handle, "curl_slist_free_all", lib->slist_free_all, missing) &&
                  resolve(handle, "curl_mime_init", lib->mime_init, missing) &&
                  resolve(handle, "curl_mime_free", lib->mime_free, missing) &&
                  resolve(handle, "curl_mime_addpart", lib->mime_addpart, missing) &&
                  resolve(handle, "curl_mime_name", lib->mime_name, missing) &&
                  resolve(handle, "curl_mime_filedata", lib->mime_filedata, missing) &&
                  resolve(handle, "curl_mime_filename", lib->mime_filename, missing) &&
                  resolve(handle, "curl_mime_data", lib->mime_data, missing) &&
                  resolve(handle, "curl_mime_type", lib->mime_type, missing) &&
                  resolve(handle, "curl_multi_init", lib->multi_init, missing) &&
                  resolve(handle, "curl_multi_add_handle", lib->multi_add_handle, missing) &&
                  resolve(handle, "curl_multi_remove_handle", lib->multi_remove_handle, missing) &&
                  resolve(handle, "curl_multi_perform", lib->multi_perform, missing) &&
                  resolve(handle, "curl_multi_info_read", lib->multi_info_read, missing) &&
                  resolve(handle, "curl_multi_cleanup", lib->multi_cleanup, missing);
  dlclose(handle);  // RTLD_NODELETE: the code stays where the pointers point
  if (!ok) {
    error = "cannot use the network library " + file + ": " + missing;
    return nullptr;
  }
  return lib;
}

bool CurlLibrary::isMapped(const std::string& file) {
  // RTLD_NOLOAD gives a handle only if the library is already loaded, but still raises its
  // reference count; the dlclose below balances that.
  void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD);
  if (!handle) return false;
  dlclose(handle);
  return true;
}

}  // namespace hv

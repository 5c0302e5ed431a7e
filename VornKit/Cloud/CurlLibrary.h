#pragma once
// libcurl, opened on the first request or address it reads rather than at
// every start (SharedLibrary.h). Internal to the kit.

#include "VornKit/Platform/SharedLibrary.h"

#include <curl/curl.h>

#define VORN_CURL_FUNCTIONS(function)                                                                \
  function(curl_global_init) function(curl_easy_init) function(curl_easy_cleanup)                    \
  function(curl_easy_setopt) function(curl_easy_getinfo) function(curl_easy_strerror)                \
  function(curl_multi_init) function(curl_multi_cleanup) function(curl_multi_add_handle)             \
  function(curl_multi_remove_handle) function(curl_multi_perform) function(curl_multi_poll)          \
  function(curl_multi_wakeup) function(curl_multi_info_read) function(curl_slist_append)             \
  function(curl_slist_free_all) function(curl_url) function(curl_url_cleanup) function(curl_url_get) \
  function(curl_url_set) function(curl_free)

namespace vorn {

struct CurlFunctions {
  VORN_CURL_FUNCTIONS(VORN_LIBRARY_FUNCTION)

  void bind(SharedLibrary& library) { VORN_CURL_FUNCTIONS(VORN_LIBRARY_BIND) }
};

// The process's libcurl, opened and set up (curl_global_init) by the first
// call, from any thread.
const LibraryFunctions<CurlFunctions>& curlLibrary();

}  // namespace vorn

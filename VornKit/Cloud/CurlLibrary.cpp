#include "VornKit/Cloud/CurlLibrary.h"

namespace vorn {

const LibraryFunctions<CurlFunctions>& curlLibrary() {
  static const LibraryFunctions<CurlFunctions> library(VORN_LIBCURL_SONAME);
  // Before any other call into libcurl, and once.
  static const bool setUp =
      library.functions() != nullptr && library.functions()->curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)setUp;
  return library;
}

}  // namespace vorn

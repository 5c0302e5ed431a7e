#include "VornKit/Cloud/CurlLibrary.h"

#include "VornKit/Utilities/CryptoLibrary.h"

namespace vorn {

const LibraryFunctions<CurlFunctions>& curlLibrary() {
  // libcurl's TLS sets up the same libcrypto: the kit's set-up comes first.
  (void)cryptoLibrary();
  static const LibraryFunctions<CurlFunctions> library(VORN_LIBCURL_SONAME);
  // Before any other call into libcurl, and once.
  static const bool setUp =
      library.functions() != nullptr && library.functions()->curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)setUp;
  return library;
}

}  // namespace vorn

#include "VornKit/Utilities/CryptoLibrary.h"

#include <stdexcept>

namespace vorn {

const LibraryFunctions<CryptoFunctions>& cryptoLibrary() {
  static const LibraryFunctions<CryptoFunctions> library(VORN_LIBCRYPTO_SONAME);
  // Before any other call into libcrypto, and once: the first set-up decides
  // whether it registers its exit handler.
  static const bool setUp = library.functions() != nullptr &&
                            library.functions()->OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
  (void)setUp;
  return library;
}

const CryptoFunctions& loadedCrypto(std::string_view feature) {
  const auto& library = cryptoLibrary();
  if (const CryptoFunctions* functions = library.functions()) {
    return *functions;
  }
  throw std::runtime_error(
      libraryUnavailableDescription(feature, feature, library.library().fileName(), VornLanguage::en));
}

}  // namespace vorn

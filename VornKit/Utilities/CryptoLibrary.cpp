#include "VornKit/Utilities/CryptoLibrary.h"

#include <stdexcept>

namespace vorn {

const LibraryFunctions<CryptoFunctions>& cryptoLibrary() {
  static const LibraryFunctions<CryptoFunctions> library(VORN_LIBCRYPTO_SONAME);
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

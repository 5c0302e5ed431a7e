/*
 * Makes random values and SHA-256 digests and passes both through one base64url encoder, whose
 * output needs no escaping in a URL. A failing random source or a library that cannot be loaded
 * throws, so callers never get a partly random value.
 */
#include "VornKit/Cloud/VornCreditsAccount/VornPKCECrypto.h"

#include "VornKit/Cloud/VornCreditsAccount/VornCreditsError.h"
#include "VornKit/Localization/VornText.h"
#include "VornKit/Utilities/CryptoLibrary.h"

#include <openssl/sha.h>
#include <sys/random.h>

#include <cerrno>

namespace vorn::VornPKCECrypto {

std::string randomBase64URL(size_t byteCount) {
  std::string bytes(byteCount, '\0');
  size_t filled = 0;
  // getrandom may give fewer bytes than asked for or be interrupted by a signal; the loop then
  // goes on behind the bytes already filled.
  while (filled < byteCount) {
    const ssize_t got = ::getrandom(bytes.data() + filled, byteCount - filled, 0);
    if (got > 0) {
      filled += static_cast<size_t>(got);
    } else if (got < 0 && errno != EINTR) {
      throw VornCreditsError::signInFailed(
          vornText("This system could not provide secure random numbers for sign-in.",
                   "Bu sistem oturum açma için güvenli rastgele sayı sağlayamadı."));
    }
  }
  return base64URL(bytes);
}

std::string sha256Base64URL(std::string_view text) {
  const auto& library = cryptoLibrary();
  const CryptoFunctions* crypto = library.functions();
  if (crypto == nullptr) {
    throw VornCreditsError::signInFailed(
        libraryUnavailableDescription("Sign-in", "Oturum açma", library.library().fileName(), VornLanguage::current()));
  }
  unsigned char digest[SHA256_DIGEST_LENGTH];
  unsigned int length = 0;
  crypto->EVP_Digest(text.data(), text.size(), digest, &length, crypto->EVP_sha256(), nullptr);
  return base64URL(std::string_view(reinterpret_cast<const char*>(digest), length));
}

std::string base64URL(std::string_view bytes) {
  static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string encoded;
  // The exact size, rounded up: 32 bytes give (128 + 2) / 3 = 43.
  encoded.reserve((bytes.size() * 4 + 2) / 3);
  size_t index = 0;
  // The step through unsigned char stops bytes from 0x80 up from being sign-extended into the
  // neighbouring bits of a group.
  auto byte = [&](size_t at) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[at])); };
  for (; index + 3 <= bytes.size(); index += 3) {
    // Three bytes become 24 bits, read as four 6-bit indexes: "Man" is 0x4D616E, which gives 19,
    // 22, 5, 46 and so "TWFu".
    const unsigned group = byte(index) << 16 | byte(index + 1) << 8 | byte(index + 2);
    encoded.push_back(alphabet[group >> 18 & 63]);
    encoded.push_back(alphabet[group >> 12 & 63]);
    encoded.push_back(alphabet[group >> 6 & 63]);
    encoded.push_back(alphabet[group & 63]);
  }
  // Leftover bytes are filled up with zero bits: "M" gives two characters, "TQ", and "Ma" three,
  // "TWE".
  const size_t rest = bytes.size() - index;
  if (rest == 1) {
    const unsigned group = byte(index) << 16;
    encoded.push_back(alphabet[group >> 18 & 63]);
    encoded.push_back(alphabet[group >> 12 & 63]);
  } else if (rest == 2) {
    const unsigned group = byte(index) << 16 | byte(index + 1) << 8;
    encoded.push_back(alphabet[group >> 18 & 63]);
    encoded.push_back(alphabet[group >> 12 & 63]);
    encoded.push_back(alphabet[group >> 6 & 63]);
  }
  return encoded;
}

}  // namespace vorn::VornPKCECrypto

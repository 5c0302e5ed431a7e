/*
 * Makes one Diffie-Hellman key pair, turns the peer's public value into an AES-128 key, and
 * encrypts and decrypts secrets under that key. The constructor fills privateKey_ and publicKey_;
 * agree() combines privateKey_ with the peer's value, fills key_ and sets agreed_; seal() and
 * open() then read both. Numbers are computed as libcrypto BIGNUMs in owning pointers and kept
 * between calls as big-endian bytes. Failures in libcrypto throw while a key is made or a secret
 * sealed, whereas open() reports a failed decryption as no result.
 */
#include "VornKit/Platform/SecretTransferCipher.h"

#include "VornKit/Utilities/CryptoLibrary.h"

#include <string.h>

#include <memory>
#include <stdexcept>

namespace vorn::secretService {
namespace {

// 1024 bits / 8; a shared secret of exactly this many bytes has no leading zero byte.
constexpr int primeBytes = 128;
// The AES block, which is also the length of a CBC IV and the most that PKCS#7 padding can add.
constexpr int blockBytes = 16;

// libcrypto's functions; without them no key can be made or agreed.
const CryptoFunctions& crypto() { return loadedCrypto("Secret encryption"); }

// The deleters free what libcrypto made, so it is loaded.
struct BignumFree {
  // The clearing variant wipes the digits before freeing them, since some of these numbers are the
  // private exponent and the shared secret.
  void operator()(BIGNUM* number) const { crypto().BN_clear_free(number); }
};
using Bignum = std::unique_ptr<BIGNUM, BignumFree>;
struct ContextFree {
  void operator()(BN_CTX* context) const { crypto().BN_CTX_free(context); }
};
struct KeyContextFree {
  void operator()(EVP_PKEY_CTX* context) const { crypto().EVP_PKEY_CTX_free(context); }
};
struct CipherContextFree {
  void operator()(EVP_CIPHER_CTX* context) const { crypto().EVP_CIPHER_CTX_free(context); }
};

// Takes ownership of a libcrypto result. Null is treated as a failed allocation, so callers can
// use the number without a check of their own.
Bignum required(BIGNUM* number) {
  if (number == nullptr) {
    throw std::bad_alloc();
  }
  return Bignum(number);
}

Bignum prime(const CryptoFunctions& library) { return required(library.BN_get_rfc2409_prime_1024(nullptr)); }

// Reads the bytes as an unsigned big-endian number. Empty input gives 0, which agree() refuses as
// a peer key.
Bignum fromBytes(const CryptoFunctions& library, std::string_view bytes) {
  return required(
      library.BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()), nullptr));
}

// BN_num_bytes is a macro over BN_num_bits.
int byteCount(const CryptoFunctions& library, const BIGNUM* number) { return (library.BN_num_bits(number) + 7) / 8; }

// Writes the shortest form: 256 has 9 bits, so (9 + 7) / 8 = 2 bytes, and 0 gives an empty string.
std::string toBytes(const CryptoFunctions& library, const BIGNUM* number) {
  std::string bytes(static_cast<size_t>(byteCount(library, number)), '\0');
  library.BN_bn2bin(number, reinterpret_cast<unsigned char*>(bytes.data()));
  return bytes;
}

// libcrypto reports success as exactly 1; both 0 and negative results therefore throw.
void check(int status, const char* what) {
  if (status != 1) {
    throw std::runtime_error(std::string("secret transfer cipher: ") + what + " failed");
  }
}

}  // namespace

SecretTransferCipher::SecretTransferCipher() {
  const CryptoFunctions& library = crypto();
  const Bignum p = prime(library);
  const std::unique_ptr<BN_CTX, ContextFree> context(library.BN_CTX_new());
  const Bignum upper = required(library.BN_dup(p.get()));
  check(library.BN_sub_word(upper.get(), 3), "key range");
  // A private exponent in [2, p - 2].
  const Bignum exponent = required(library.BN_new());
  // The draw is from 0 up to, but not including, p - 3, and adding 2 shifts it into range. With p
  // = 23 it yields 0 to 19, hence 2 to 21.
  check(library.BN_priv_rand_range(exponent.get(), upper.get()), "private key");
  check(library.BN_add_word(exponent.get(), 2), "private key");
  const Bignum generator = required(library.BN_new());
  check(library.BN_set_word(generator.get(), 2), "generator");
  const Bignum publicValue = required(library.BN_new());
  check(library.BN_mod_exp(publicValue.get(), generator.get(), exponent.get(), p.get(), context.get()), "public key");
  privateKey_ = toBytes(library, exponent.get());
  publicKey_ = toBytes(library, publicValue.get());
}

// explicit_bzero is used because a plain memset of memory about to be freed may be optimized away.
SecretTransferCipher::~SecretTransferCipher() {
  ::explicit_bzero(privateKey_.data(), privateKey_.size());
  ::explicit_bzero(key_.data(), key_.size());
}

SecretTransferCipher::Agreement SecretTransferCipher::agree(std::string_view peerPublicKey) {
  const CryptoFunctions& library = crypto();
  const Bignum p = prime(library);
  const Bignum peer = fromBytes(library, peerPublicKey);
  // 1 < peer < p - 1: the other values give a secret anyone can guess.
  const Bignum highest = required(library.BN_dup(p.get()));
  check(library.BN_sub_word(highest.get(), 1), "key range");
  // With p = 23 this refuses 0, 1, 22 and anything larger, and lets 2 to 21 through.
  if (library.BN_cmp(peer.get(), library.BN_value_one()) <= 0 || library.BN_cmp(peer.get(), highest.get()) >= 0) {
    return Agreement::invalidPeerKey;
  }
  const std::unique_ptr<BN_CTX, ContextFree> context(library.BN_CTX_new());
  const Bignum exponent = fromBytes(library, privateKey_);
  const Bignum shared = required(library.BN_new());
  // Both ends reach the same number: raising 2^a to b and 2^b to a each give 2^(ab) mod p.
  check(library.BN_mod_exp(shared.get(), peer.get(), exponent.get(), p.get(), context.get()), "shared secret");
  // About one secret in 256 is this short. Returning here leaves key_ and agreed_ as they were.
  if (byteCount(library, shared.get()) != primeBytes) {
    return Agreement::ambiguousSecret;
  }
  std::array<unsigned char, primeBytes> secret{};
  // The length check above guarantees that exactly 128 bytes are written, filling the array.
  library.BN_bn2bin(shared.get(), secret.data());

  // HKDF-SHA256 without salt (a hash length of zeros) and without info.
  const std::unique_ptr<EVP_PKEY_CTX, KeyContextFree> hkdf(library.EVP_PKEY_CTX_new_id(EVP_PKEY_HKDF, nullptr));
  size_t length = key_.size();
  // The steps are chained into a flag instead of throwing one by one, so that the shared secret is
  // wiped on failure too.
  const bool derived = hkdf != nullptr && library.EVP_PKEY_derive_init(hkdf.get()) == 1 &&
                       library.EVP_PKEY_CTX_set_hkdf_md(hkdf.get(), library.EVP_sha256()) == 1 &&
                       library.EVP_PKEY_CTX_set1_hkdf_key(hkdf.get(), secret.data(), primeBytes) == 1 &&
                       library.EVP_PKEY_derive(hkdf.get(), key_.data(), &length) == 1 && length == key_.size();
  ::explicit_bzero(secret.data(), secret.size());
  check(derived ? 1 : 0, "key derivation");
  // Set last, so a first agreement that fails part-way leaves seal() and open() refusing to work.
  agreed_ = true;
  return Agreement::agreed;
}

SecretTransferCipher::Sealed SecretTransferCipher::seal(std::string_view plain) const {
  if (!agreed_) {
    throw std::logic_error("secret transfer cipher: no key agreed");
  }
  const CryptoFunctions& library = crypto();
  Sealed sealed;
  sealed.parameters.resize(blockBytes);
  auto* iv = reinterpret_cast<unsigned char*>(sealed.parameters.data());
  // A new IV for each call makes equal secrets encrypt to different bytes.
  check(library.RAND_bytes(iv, blockBytes), "random IV");
  const std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> cipher(library.EVP_CIPHER_CTX_new());
  check(cipher != nullptr ? 1 : 0, "cipher context");
  check(library.EVP_EncryptInit_ex(cipher.get(), library.EVP_aes_128_cbc(), nullptr, key_.data(), iv), "encryption");
  // Room for the longest padding, cut to size below: 20 bytes reserve 36 and end as 32, while 16
  // bytes use all 32.
  sealed.value.resize(plain.size() + blockBytes);
  auto* out = reinterpret_cast<unsigned char*>(sealed.value.data());
  int written = 0;
  int last = 0;
  check(library.EVP_EncryptUpdate(cipher.get(), out, &written, reinterpret_cast<const unsigned char*>(plain.data()),
                                  static_cast<int>(plain.size())),
        "encryption");
  check(library.EVP_EncryptFinal_ex(cipher.get(), out + written, &last), "encryption");
  sealed.value.resize(static_cast<size_t>(written + last));
  return sealed;
}

std::optional<std::string> SecretTransferCipher::open(std::string_view parameters, std::string_view value) const {
  // Padding always adds at least one byte, so even an empty secret encrypts to one whole block.
  if (!agreed_ || parameters.size() != blockBytes || value.empty() || value.size() % blockBytes != 0) {
    return std::nullopt;
  }
  const CryptoFunctions& library = crypto();
  const std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree> cipher(library.EVP_CIPHER_CTX_new());
  if (cipher == nullptr || library.EVP_DecryptInit_ex(cipher.get(), library.EVP_aes_128_cbc(), nullptr, key_.data(),
                                                      reinterpret_cast<const unsigned char*>(parameters.data())) != 1) {
    return std::nullopt;
  }
  std::string plain(value.size(), '\0');
  auto* out = reinterpret_cast<unsigned char*>(plain.data());
  int written = 0;
  int last = 0;
  // The final step fails when the padding is malformed, the usual sign of a wrong key; what was
  // decrypted so far is wiped.
  if (library.EVP_DecryptUpdate(cipher.get(), out, &written, reinterpret_cast<const unsigned char*>(value.data()),
                                static_cast<int>(value.size())) != 1 ||
      library.EVP_DecryptFinal_ex(cipher.get(), out + written, &last) != 1) {
    ::explicit_bzero(plain.data(), plain.size());
    return std::nullopt;
  }
  // Drops the padding: a 32-byte value sealed from 20 bytes shrinks back to 20.
  plain.resize(static_cast<size_t>(written + last));
  return plain;
}

}  // namespace vorn::secretService
